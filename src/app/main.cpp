#include "app/program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("inventory"));
    // Ties the windows to the installed desktop entry (inventory.desktop): its icon and name in the task bar.
    QApplication::setDesktopFileName(QStringLiteral("inventory"));
    return runProgram(app);
}
