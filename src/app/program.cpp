#include "app/program.h"

#include "app/frmsecurity.h"
#include "app/shellart.h"

#include <QApplication>
#include <QIcon>

int runProgram(QApplication& app)
{
    // The windows say when the program ends: the hidden login must not keep it alive, nor the last visible
    // window's close end it behind their back.
    app.setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(shelvesPicture(QSize(32, 32), false)));
    frmsecurity login;
    if (!login.Load())
        return 1;
    QObject::connect(&login, &frmsecurity::programEnd, &app, [] { QCoreApplication::exit(0); });
    login.show();
    return app.exec();
}
