#include "platform/entrychoice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

EntryChoice* EntryChoice::of(QComboBox* box)
{
    if (auto* existing = box->findChild<EntryChoice*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new EntryChoice(box);
}

EntryChoice::EntryChoice(QComboBox* box) : QObject(box), m_box(box)
{
    box->installEventFilter(this);
    watchPopup();
    connect(box, &QComboBox::activated, this, &EntryChoice::activated);
}

void EntryChoice::watchPopup()
{
    // A box may be given another view; watch the one it has now.
    QAbstractItemView* view = m_box->view();
    if (!view || view == m_watchedView)
        return;
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    m_watchedView = view;
}

void EntryChoice::choose(int index)
{
    if (index < 0 || index >= m_box->count())
        return;
    m_box->setCurrentIndex(index);
    emit chosen(index);
}

bool EntryChoice::eventFilter(QObject* watched, QEvent* event)
{
    // Qt emits activated() while it handles the input event that caused it, so the event in hand says whether the
    // user chose: every input event to the box or its pop-up sets the answer anew.
    const bool onBox = watched == m_box;
    switch (event->type()) {
    case QEvent::ShortcutOverride: // the pop-up takes Enter as its shortcut, before the key press
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool modified = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (onBox) {
            const int k = key->key();
            m_choosing =
                !modified && (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown);
        } else {
            const int k = key->key();
            m_choosing = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Select;
        }
        break;
    }
    case QEvent::Wheel:
        m_choosing = onBox;
        break;
    case QEvent::MouseButtonRelease:
        m_choosing = !onBox; // a click on an entry of the pop-up
        break;
    case QEvent::MouseButtonPress:
        m_choosing = false;
        break;
    case QEvent::FocusOut:
        // Leaving the box finishes typing; the pop-up loses the focus while it closes on a choice.
        if (onBox)
            m_choosing = false;
        break;
    case QEvent::Show:
        if (onBox)
            watchPopup();
        break;
    default:
        break;
    }
    return false;
}

void EntryChoice::activated(int index)
{
    const bool chosenByUser = m_choosing;
    m_choosing = false;
    if (chosenByUser)
        emit chosen(index);
}
