#include "inquiry/storedtextlabel.h"

#include <algorithm>
#include <QPainter>

namespace {
// Below this a digit is no longer read at a glance; a longer text is cut instead.
constexpr int SmallestPixelSize = 9;
} // namespace

StoredTextLabel::StoredTextLabel(const QString& objectName, const QFont& font, const QColor& colour, Overflow overflow,
                                 QWidget* parent)
    : QLabel(parent), m_overflow(overflow)
{
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize StoredTextLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QLatin1Char('0')) * 8, metrics.height()};
}

QSize StoredTextLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QLatin1Char('0')) * 3, metrics.height()};
}

QString StoredTextLabel::line() const
{
    return text().contains(QLatin1Char('\n')) || text().contains(QLatin1Char('\r')) ? text().simplified() : text();
}

QFont StoredTextLabel::shownFont() const
{
    QFont shown = font();
    const int room = contentsRect().width();
    const QString text = line();
    if (m_overflow == Overflow::Cut || room <= 0 || QFontMetrics(shown).horizontalAdvance(text) <= room)
        return shown;
    // Text width grows with the font's size but not exactly in step (hinting): scale, then step to the largest
    // size that fits.
    const auto fits = [&](int pixels) {
        shown.setPixelSize(pixels);
        return QFontMetrics(shown).horizontalAdvance(text) <= room;
    };
    const int fullPixels = QFontInfo(font()).pixelSize();
    int pixels = int(qreal(fullPixels) * room / QFontMetrics(font()).horizontalAdvance(text));
    pixels = std::clamp(pixels, SmallestPixelSize, std::max(SmallestPixelSize, fullPixels - 1));
    while (pixels + 1 < fullPixels && fits(pixels + 1))
        ++pixels;
    while (pixels > SmallestPixelSize && !fits(pixels))
        --pixels;
    shown.setPixelSize(pixels);
    return shown;
}

QString StoredTextLabel::shownText() const
{
    const QString text = line();
    const QFontMetrics metrics(shownFont());
    const int room = contentsRect().width();
    // Measured as shownFont measures, so that a text it fitted is never cut by a rounding of its own.
    return metrics.horizontalAdvance(text) <= room ? text : metrics.elidedText(text, Qt::ElideRight, room);
}

void StoredTextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(shownFont());
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
}
