#include "app/windowcatalog.h"

#include "inquiry/frmproduct.h"
#include "inquiry/frmstockonhand.h"
#include "maintenance/frmcustomermaintenance.h"
#include "maintenance/frmemployeesmaintenance.h"
#include "maintenance/frmsecuritymaintenance.h"
#include "maintenance/frmsuppliermaintenance.h"
#include "stock/frmcustomerreturn.h"
#include "stock/frmincomingdeliveries.h"
#include "stock/frmproductmaintenance.h"
#include "stock/frmproductmaintenance1.h"
#include "stock/frmsupplierdelivery.h"
#include "stock/frmsupplierdelivery1.h"

ChildWindow* createChildWindow(const QString& kind)
{
    if (kind == WindowKind::outgoing)
        return new frmsupplierdelivery;
    if (kind == WindowKind::incoming)
        return new frmproductmaintenance;
    if (kind == WindowKind::customerDelivery)
        return new frmincomingdeliveries;
    if (kind == WindowKind::customerReturn)
        return new frmcustomerreturn;
    if (kind == WindowKind::supplierDelivery)
        return new frmsupplierdelivery1;
    if (kind == WindowKind::olderProduct)
        return new frmproductmaintenance1;
    if (kind == WindowKind::product)
        return new frmProduct;
    if (kind == WindowKind::stockOnHand)
        return new frmstockonhand;
    if (kind == WindowKind::customer)
        return new frmcustomermaintenance;
    if (kind == WindowKind::employee)
        return new frmemployeesmaintenance;
    if (kind == WindowKind::security)
        return new frmsecuritymaintenance;
    if (kind == WindowKind::supplier)
        return new frmsuppliermaintenance;
    return nullptr;
}
