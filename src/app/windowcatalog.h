#pragma once

#include <QString>

class ChildWindow;

// The kinds of child window the main window's menu shows; one instance of each kind at a time.
namespace WindowKind {
inline const QString outgoing = QStringLiteral("outgoing");                 // OutGoingWindow
inline const QString incoming = QStringLiteral("incoming");                 // InComingWindow
inline const QString olderProduct = QStringLiteral("olderproduct");         // OlderProductWindow, on no menu
inline const QString customerDelivery = QStringLiteral("customerdelivery"); // CustomerDeliveryJournal
inline const QString customerReturn = QStringLiteral("customerreturn");     // CustomerReturnJournal
inline const QString supplierDelivery = QStringLiteral("supplierdelivery"); // SupplierDeliveryJournal, no menu entry
inline const QString stockOnHand = QStringLiteral("stockonhand");           // StockOnHandWindow
inline const QString product = QStringLiteral("product");                   // ProductInquiryWindow
inline const QString customer = QStringLiteral("customer");                 // CustomerWindow
inline const QString supplier = QStringLiteral("supplier");                 // SupplierWindow
inline const QString employee = QStringLiteral("employee");                 // EmployeeWindow
inline const QString security = QStringLiteral("security");                 // AccountWindow
} // namespace WindowKind

// A new, unloaded window of the given kind, without parent; nullptr for a kind that has no window yet.
ChildWindow* createChildWindow(const QString& kind);
