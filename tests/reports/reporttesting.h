#pragma once

#include "reports/reportpaginator.h"
#include "testdatabase.h"

#include <memory>

// Reads a report's rows as its command does and binds them to the layout.
inline std::shared_ptr<const ReportData> readReport(TestDatabase& t, const ReportLayout& layout)
{
    t.db().Query(layout.statement);
    auto data = std::make_shared<const ReportData>(layout, t.db().result());
    t.db().CloseResult();
    return data;
}

inline PageSetup sheet(QPageSize::PageSizeId size, QPageLayout::Orientation orientation = QPageLayout::Portrait)
{
    PageSetup setup;
    setup.pageSize = QPageSize(size);
    setup.orientation = orientation;
    return setup;
}

// Adds n rows that the report prints, named "<prefix> 1" ... in the column the report prints first.
inline void addReportRows(TestDatabase& t, const ReportLayout& layout, int n, const QString& prefix = "Row")
{
    const bool customers = layout.statement.contains("customer_table");
    t.db().transaction([&] {
        for (int i = 1; i <= n; ++i) {
            const QString name = QStringLiteral("%1 %2").arg(prefix).arg(i);
            if (customers)
                t.insert("customer_table", {"customer_name", "address", "contact_person", "contact_number"},
                         {name, "1 Road", "Ann", "555-1"});
            else
                t.insert("product_table", {"code", "article", "qty", "status"}, {name, "Bolt", "5", "on going"});
        }
    });
}
