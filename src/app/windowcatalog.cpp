#include "app/windowcatalog.h"

#include "platform/childwindow.h"

ChildWindow* createChildWindow(const QString& kind)
{
    // One line per window kind, for example:
    //     if (kind == WindowKind::customer)
    //         return new frmcustomermaintenance;
    Q_UNUSED(kind);
    return nullptr;
}
