#pragma once

#include <QLabel>

// A label for a text from the database: shown as plain text on one line, so that no stored text can widen the
// window. Where the space ends, the text is cut short with "...", or, for a label that must show its text whole (a
// quantity), drawn in a smaller font, just small enough to fit; only a text too long even for the smallest
// readable font is cut.
class StoredTextLabel : public QLabel
{
public:
    enum class Overflow
    {
        Cut,
        Shrink
    };
    StoredTextLabel(const QString& objectName, const QFont& font, const QColor& colour, Overflow overflow,
                    QWidget* parent);

    // Its size follows the label's own font, whatever font a long text is drawn in.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What the label draws at its present width, and in which font.
    QString shownText() const;
    QFont shownFont() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString line() const;

    Overflow m_overflow;
};
