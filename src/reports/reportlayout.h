#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

// Report layouts are measured in twips: 1440 to the inch, 20 to the point.
namespace Twips {
constexpr int perInch = 1440;
constexpr int perPoint = 20;
} // namespace Twips

struct ReportFont
{
    QString family = QStringLiteral("Arial");
    double pointSize = 8.25;
    bool bold = false;
};

// The font at a scale of one pixel to the twip. Text is measured and painted in twips with it, so a line breaks
// at the same place on the screen, on paper and in a PDF, whatever the device's resolution.
QFont twipFont(const ReportFont& font);

// A fixed text or a column of the current row, placed in its band.
struct ReportItem
{
    enum class Kind
    {
        Text,
        Field
    };
    Kind kind = Kind::Text;
    QString content; // the text, or the column's name
    QRect rect;      // twips: left from the printable area's left edge, top within the band
    ReportFont font;
};

struct ReportBand
{
    int height = 0; // twips
    std::vector<ReportItem> items;
};

// A banded report laid out once: the report header on the first page, the page header at the top of every page,
// one detail band per row, the page footer at the foot of every page, the report footer after the last row.
struct ReportLayout
{
    QString name;      // DataReport1, ...
    QString caption;   // the preview window's caption
    QString statement; // the fixed query that gives the rows
    int margin = Twips::perInch;
    int width = 0; // twips of the printable area the layout was designed for
    ReportBand reportHeader;
    ReportBand pageHeader;
    ReportBand detail;
    ReportBand pageFooter;
    ReportBand reportFooter;
};
