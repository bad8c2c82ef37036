/*
 * Hides a child window together with its frame, and finds where its keyboard focus starts.
 */
#include "platform/childwindow.h"

#include <QMdiSubWindow>

void ChildWindow::hideWindow()
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->hide();
    else
        hide();
}

QWidget* ChildWindow::firstField() const
{
    QWidget* area = m_fieldArea ? m_fieldArea.data() : const_cast<ChildWindow*>(this);
    auto* self = const_cast<ChildWindow*>(this);
    int guard = 0;
    // The focus chain is a ring, so coming back to the area ends the search; the guard bounds it
    // otherwise.
    for (QWidget* w = area->nextInFocusChain(); w && w != area && guard < 10000; w = w->nextInFocusChain(), ++guard) {
        // isVisibleTo ignores whether the window itself is shown yet.
        if (area->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(self) && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

void ChildWindow::focusFirstField()
{
    if (QWidget* field = firstField())
        field->setFocus(Qt::OtherFocusReason);
}
