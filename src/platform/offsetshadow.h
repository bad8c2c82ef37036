#pragma once

#include <QPointer>
#include <QWidget>

// The dark offset shadow behind a widget, drawn by a sibling widget that follows it. A graphics effect would do
// the same by rendering the widget into a pixmap on every repaint: a couple of milliseconds per box or button
// at each paint, and over 100 ms per paint of a large list, which it also keeps from scrolling by moving pixels.
class OffsetShadow : public QWidget
{
    Q_OBJECT
public:
    // Puts a shadow behind target, offset down and right; it follows target's place, size, visibility and
    // parent (it appears once target has one), and lives as long as target. Nothing when target has one.
    static void cast(QWidget* target, const QPoint& offset, const QColor& color);
    static OffsetShadow* of(const QWidget* target);
    static void remove(QWidget* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    OffsetShadow(QWidget* target, const QPoint& offset, const QColor& color);
    void follow();

    QPointer<QWidget> m_target;
    QPoint m_offset;
    QColor m_color;
    bool m_following = false;
};
