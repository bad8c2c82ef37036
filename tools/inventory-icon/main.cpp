// inventory-icon: writes the program's picture as the PNG icons of its desktop entry, one per size, so that the
// menu shows the same picture the windows carry. Run by the build.

#include "app/shellart.h"

#include <cstdio>
#include <QDir>
#include <QGuiApplication>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("Usage: inventory-icon OUTPUT-FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QDir folder(arguments[1]);
    for (const QString& sizeText : arguments.mid(2)) {
        const int size = sizeText.toInt();
        // The icon-theme layout: OUTPUT/48x48/apps/inventory.png.
        const QString path = folder.filePath(QStringLiteral("%1x%1/apps/inventory.png").arg(size));
        if (size < 1 || !QDir().mkpath(QFileInfo(path).path()) ||
            !shelvesPicture(QSize(size, size), false).save(path, "PNG")) {
            std::fprintf(stderr, "inventory-icon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
