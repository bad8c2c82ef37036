#pragma once

#include <QString>

class QObject;

// How a user works a button: a left click (the press, then the click on release over it), a press of another mouse
// button (the press alone: only the left button clicks), or the space bar (the click alone, without any press).
enum class ButtonInput
{
    LeftClick,
    RightPress,
    Keyboard
};

// Works a named button of a window as the input would; the button must be enabled.
void workButton(QObject* window, const QString& buttonName, ButtonInput input);
