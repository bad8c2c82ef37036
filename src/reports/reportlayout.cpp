#include "reports/reportlayout.h"

#include <cmath>

QFont twipFont(const ReportFont& font)
{
    QFont f;
    // Arial where it is installed, else its metric-compatible stand-ins, so the layout's twip positions hold.
    f.setFamilies(QStringList{font.family, QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    f.setPixelSize(int(std::lround(font.pointSize * Twips::perPoint)));
    f.setBold(font.bold);
    // Hinting would snap outlines to a pixel grid of twips that no device has.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}
