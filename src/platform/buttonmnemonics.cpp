/*
 * Clicks a button of the active window when Alt and its marked key are pressed. The filter sits on
 * the application, so keys reach it before the focused widget does. A key can arrive twice, as a
 * shortcut override and then as a press; buttonFor is asked afresh each time, and nothing is
 * remembered between the two.
 */
#include "platform/buttonmnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>

ButtonMnemonics::ButtonMnemonics(QWidget* frame, std::function<QWidget*()> activeWindow)
    : QObject(frame), m_frame(frame), m_activeWindow(std::move(activeWindow))
{
    qApp->installEventFilter(this);
}

QAbstractButton* ButtonMnemonics::buttonFor(QObject* receiver, const QKeyEvent* key) const
{
    if (key->modifiers() != Qt::AltModifier || key->key() < Qt::Key_0 || key->key() > Qt::Key_Z)
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(receiver);
    // Keys sent to dialogs and other top-level windows, or to objects that are not widgets, pass
    // through untouched.
    if (!widget || widget->window() != m_frame)
        return nullptr;
    QWidget* active = m_activeWindow ? m_activeWindow() : nullptr;
    if (!active || !active->isVisible())
        return nullptr;
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key->key())));
    QAbstractButton* match = nullptr;
    for (QAbstractButton* button : active->findChildren<QAbstractButton*>()) {
        // A caption without a marked letter gives an empty sequence, which never equals the
        // pressed one.
        if (!button->isVisible() || !button->isEnabled() || QKeySequence::mnemonic(button->text()) != pressed)
            continue;
        if (match)
            return nullptr; // shared by two buttons
        match = button;
    }
    return match;
}

bool ButtonMnemonics::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    QAbstractButton* button = buttonFor(watched, key);
    if (!button)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Keeps the menu bar's shortcut from taking the key; the key press that follows clicks the button.
        event->accept();
        return true;
    }
    // click() alone moves no focus; moving it first lets the field being edited lose focus before
    // the button's handlers run.
    button->setFocus(Qt::ShortcutFocusReason);
    button->click();
    return true;
}
