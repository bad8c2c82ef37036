#include "platform/databaseerrorreport.h"

#include "platform/messagebox.h"

void reportDatabaseError(const QString& action, const DatabaseError& error)
{
    MessageBox::show(QStringLiteral("%1 failed. Nothing was changed.\n\n%2").arg(action, error.driverText()),
                     QStringLiteral("Database Error"), MessageBox::Icon::Critical);
}
