#pragma once

#include <functional>
#include <QObject>

class QAbstractButton;
class QKeyEvent;
class QWidget;

// Alt and a letter press the button of the active window whose caption marks that letter (Alt+A for "&ADD"), even
// where a menu title of the frame marks the same letter. Where no enabled button of the active window has the
// letter, or two do (CANCEL and CLOSE), Qt's own handling stays: the menu, or moving the focus between the two.
class ButtonMnemonics : public QObject
{
    Q_OBJECT
public:
    // frame: the main window whose key events are watched; activeWindow: the child window whose buttons count.
    ButtonMnemonics(QWidget* frame, std::function<QWidget*()> activeWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* buttonFor(QObject* receiver, const QKeyEvent* key) const;

    QWidget* m_frame;
    std::function<QWidget*()> m_activeWindow;
};
