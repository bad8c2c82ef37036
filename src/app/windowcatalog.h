#pragma once

#include <QString>

class ChildWindow;

// The kinds of child window the main window's menu shows; one instance of each kind at a time.
namespace WindowKind {
inline const QString outgoing = QStringLiteral("outgoing");                 // frmsupplierdelivery
inline const QString incoming = QStringLiteral("incoming");                 // frmproductmaintenance
inline const QString olderProduct = QStringLiteral("olderproduct");         // frmproductmaintenance1, on no menu
inline const QString customerDelivery = QStringLiteral("customerdelivery"); // frmincomingdeliveries
inline const QString customerReturn = QStringLiteral("customerreturn");     // frmcustomerreturn
inline const QString supplierDelivery = QStringLiteral("supplierdelivery"); // frmsupplierdelivery1, no menu entry
inline const QString stockOnHand = QStringLiteral("stockonhand");           // frmstockonhand
inline const QString product = QStringLiteral("product");                   // frmProduct
inline const QString customer = QStringLiteral("customer");                 // frmcustomermaintenance
inline const QString supplier = QStringLiteral("supplier");                 // frmsuppliermaintenance
inline const QString employee = QStringLiteral("employee");                 // frmemployeesmaintenance
inline const QString security = QStringLiteral("security");                 // frmsecuritymaintenance
} // namespace WindowKind

// A new, unloaded window of the given kind, without parent; nullptr for a kind that has no window yet.
ChildWindow* createChildWindow(const QString& kind);
