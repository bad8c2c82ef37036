/*
 * Sends each modal message through show(), which either passes it to an installed handler and
 * returns that handler's answer, or runs a QMessageBox and blocks until it is closed.
 */
#include "platform/messagebox.h"

#include <QApplication>
#include <QMessageBox>

namespace {
MessageBox::Handler& testHandler()
{
    // Built on first use, so it exists however early a handler is set; it starts empty, which
    // means real boxes.
    static MessageBox::Handler handler;
    return handler;
}
} // namespace

MessageBox::Answer MessageBox::show(const QString& text, const QString& title, Icon icon, Buttons buttons)
{
    // The handler's answer goes back unchanged, so Answer::Ok to a yes/no question makes askYesNo
    // return false.
    if (testHandler())
        return testHandler()(Shown{text, title, icon, buttons});

    QMessageBox box(QApplication::activeWindow());
    box.setText(text);
    box.setWindowTitle(title);
    switch (icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Any result but Yes counts as No, including closing the box with Escape.
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Answer::Ok;
}

void MessageBox::information(const QString& text, const QString& title)
{
    show(text, title, Icon::Information);
}

void MessageBox::warning(const QString& text, const QString& title)
{
    show(text, title, Icon::Warning);
}

bool MessageBox::askYesNo(const QString& text, const QString& title, Icon icon)
{
    return show(text, title, icon, Buttons::YesNo) == Answer::Yes;
}

void MessageBox::setTestHandler(Handler handler)
{
    testHandler() = std::move(handler);
}
