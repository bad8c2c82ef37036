/*
 * Turns a ButtonInput value into simulated Qt events on a button found by its name.
 */
#include "buttoninput.h"

#include "widgethelpers.h"

#include <QAbstractButton>
#include <QTest>

void workButton(QObject* window, const QString& buttonName, ButtonInput input)
{
    auto* button = control<QAbstractButton>(window, buttonName);
    QVERIFY2(button->isEnabled(), qPrintable(buttonName + " is disabled"));
    switch (input) {
    case ButtonInput::LeftClick:
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    case ButtonInput::RightPress:
        // This sends a press and a release, but QAbstractButton clicks for the left button only.
        QTest::mouseClick(button, Qt::RightButton);
        break;
    case ButtonInput::Keyboard:
        QTest::keyClick(button, Qt::Key_Space);
        break;
    }
}
