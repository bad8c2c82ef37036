/*
 * Describes two reports purely as data: each builder fills a ReportLayout with its query and with
 * bands of fixed texts and column fields, and draws nothing. A heading in the page header stands
 * over its column only because both repeat the same left value, so the two have to be moved
 * together. The layouts are built on the first call and then shared as constants.
 */
#include "reports/datareports.h"

namespace {

ReportFont arial(double pointSize, bool bold)
{
    return ReportFont{QStringLiteral("Arial"), pointSize, bold};
}

ReportItem text(const char* content, int left, int top, int width, int height, const ReportFont& font)
{
    return ReportItem{ReportItem::Kind::Text, QString::fromUtf8(content), QRect(left, top, width, height), font};
}

// Data fields use the report's default font, Arial 8.25.
ReportItem field(const char* column, int left, int top, int width, int height)
{
    return ReportItem{ReportItem::Kind::Field, QString::fromUtf8(column), QRect(left, top, width, height),
                      arial(8.25, false)};
}

ReportLayout customerReport()
{
    ReportLayout r;
    // runReport finds an open preview by this name, so two reports with one name would take over
    // each other's window.
    r.name = QStringLiteral("DataReport1");
    r.caption = QStringLiteral("Customer Information Report");
    r.statement = QStringLiteral("select * from customer_table order by ID");
    // The rightmost field ends at 7200 + 1728 = 8928 twips, inside this width.
    r.width = 9135;
    r.reportHeader = {1230, {text("Customer Information Sheet", 1440, 288, 6765, 720, arial(24, true))}};
    const ReportFont heading = arial(9, true);
    r.pageHeader = {
        576,
        {text("Customer Name", 144, 144, 1290, 285, heading), text("Address", 2592, 144, 1305, 285, heading),
         text("Contact Person", 4752, 144, 1584, 285, heading), text("Contact Number", 7200, 144, 1728, 285, heading)}};
    // Fields as tall as the band let the rows follow without a gap: 240 twips is 12 points, room
    // for one line of 8.25 point text.
    r.detail = {240,
                {field("Customer_Name", 144, 0, 2016, 240), field("Address", 2592, 0, 1440, 240),
                 field("Contact_Person", 4752, 0, 2160, 240), field("Contact_Number", 7200, 0, 1728, 240)}};
    r.reportFooter = {369, {}};
    return r;
}

ReportLayout productReport()
{
    ReportLayout r;
    r.name = QStringLiteral("DataReport2");
    r.caption = QStringLiteral("Product Report");
    r.statement = QStringLiteral("select * from product_table order by ID");
    r.width = 8715;
    r.reportHeader = {1350, {text("Product Information Sheet", 1152, 432, 6765, 720, arial(24, true))}};
    const ReportFont heading = arial(8.25, true);
    r.pageHeader = {480,
                    {text("Code", 0, 144, 1152, 240, heading), text("Article", 1152, 144, 2016, 240, heading),
                     text("Mktg_Price", 3168, 144, 1152, 288, heading),
                     text("Cost_Price", 4320, 144, 1020, 240, heading),
                     text("Selling_Price", 5328, 144, 1440, 240, heading), text("QTY", 6480, 144, 870, 240, heading),
                     text("Status", 7200, 144, 1440, 240, heading)}};
    // The fields are at most 288 twips high, which leaves at least 72 twips between one row's
    // fields and the next.
    r.detail = {360,
                {field("Code", 0, 0, 1152, 288), field("Article", 1152, 0, 2010, 285),
                 field("Mktg_Price", 3168, 0, 1155, 285), field("Cost_Price", 4320, 0, 1008, 288),
                 field("Selling_Price", 5328, 0, 1152, 288), field("QTY", 6480, 0, 720, 285),
                 field("Status", 7200, 0, 1440, 288)}};
    r.reportFooter = {360, {}};
    return r;
}

} // namespace

const ReportLayout& DataReport1()
{
    // Initialised once, even with several threads calling, and alive until the program ends, so
    // callers may hold on to the reference.
    static const ReportLayout layout = customerReport();
    return layout;
}

const ReportLayout& DataReport2()
{
    static const ReportLayout layout = productReport();
    return layout;
}
