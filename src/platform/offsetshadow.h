#pragma once

#include <QPointer>
#include <QWidget>

// The dark offset shadow behind a widget, drawn by a sibling widget that follows it. A graphics effect would do
// the same by rendering the whole widget into a pixmap on every repaint, which costs a large list over 100 ms
// per paint and keeps it from scrolling by moving pixels.
class OffsetShadow : public QWidget
{
public:
    // Puts a shadow behind target (which must have a parent), offset down and right; it lives as long as target.
    static void cast(QWidget* target, const QPoint& offset, const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    OffsetShadow(QWidget* target, const QPoint& offset, const QColor& color);
    void follow();

    QPointer<QWidget> m_target;
    QPoint m_offset;
    QColor m_color;
};
