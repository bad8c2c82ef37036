#include "platform/statusnotice.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>

namespace {
QString g_lastNotice;
}

void showStatusNotice(QWidget* from, const QString& text, int milliseconds)
{
    g_lastNotice = text;
    for (QWidget* w = from; w; w = w->parentWidget()) {
        if (auto* main = qobject_cast<QMainWindow*>(w)) {
            if (QStatusBar* bar = main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
                bar->showMessage(text, milliseconds);
            return;
        }
    }
}

QString rowGoneNotice()
{
    return QStringLiteral("That row was deleted by another program. The list has been refreshed.");
}

QString lastStatusNotice()
{
    return g_lastNotice;
}
