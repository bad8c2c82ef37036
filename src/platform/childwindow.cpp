#include "platform/childwindow.h"

#include <QMdiSubWindow>

void ChildWindow::hideWindow()
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->hide();
    else
        hide();
}
