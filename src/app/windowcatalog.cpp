/*
 * Turns the name of a window kind into a window object. The concrete window classes are included
 * here alone, so callers of the catalogue need to know only ChildWindow and the WindowKind names.
 */
#include "app/windowcatalog.h"

#include "inquiry/productinquirywindow.h"
#include "inquiry/stockonhandwindow.h"
#include "maintenance/accountwindow.h"
#include "maintenance/customerwindow.h"
#include "maintenance/employeewindow.h"
#include "maintenance/supplierwindow.h"
#include "stock/customerdeliveryjournal.h"
#include "stock/customerreturnjournal.h"
#include "stock/incomingwindow.h"
#include "stock/olderproductwindow.h"
#include "stock/outgoingwindow.h"
#include "stock/supplierdeliveryjournal.h"

// The match is exact, including letter case: "stockonhand" gives a window, "stockOnHand" does not.
// Each call makes another window, so keeping to one of a kind is up to the caller, who also has to
// see to its deletion.
ChildWindow* createChildWindow(const QString& kind)
{
    if (kind == WindowKind::outgoing)
        return new OutGoingWindow;
    if (kind == WindowKind::incoming)
        return new InComingWindow;
    if (kind == WindowKind::customerDelivery)
        return new CustomerDeliveryJournal;
    if (kind == WindowKind::customerReturn)
        return new CustomerReturnJournal;
    if (kind == WindowKind::supplierDelivery)
        return new SupplierDeliveryJournal;
    if (kind == WindowKind::olderProduct)
        return new OlderProductWindow;
    if (kind == WindowKind::product)
        return new ProductInquiryWindow;
    if (kind == WindowKind::stockOnHand)
        return new StockOnHandWindow;
    if (kind == WindowKind::customer)
        return new CustomerWindow;
    if (kind == WindowKind::employee)
        return new EmployeeWindow;
    if (kind == WindowKind::security)
        return new AccountWindow;
    if (kind == WindowKind::supplier)
        return new SupplierWindow;
    // A kind added to WindowKind without a branch above ends here.
    return nullptr;
}
