#include "app/windowcatalog.h"

#include "inquiry/frmproduct.h"
#include "inquiry/frmstockonhand.h"
#include "maintenance/frmcustomermaintenance.h"
#include "stock/frmproductmaintenance.h"
#include "stock/frmproductmaintenance1.h"
#include "stock/frmsupplierdelivery.h"

ChildWindow* createChildWindow(const QString& kind)
{
    if (kind == WindowKind::outgoing)
        return new frmsupplierdelivery;
    if (kind == WindowKind::incoming)
        return new frmproductmaintenance;
    if (kind == WindowKind::olderProduct)
        return new frmproductmaintenance1;
    if (kind == WindowKind::product)
        return new frmProduct;
    if (kind == WindowKind::stockOnHand)
        return new frmstockonhand;
    if (kind == WindowKind::customer)
        return new frmcustomermaintenance;
    return nullptr;
}
