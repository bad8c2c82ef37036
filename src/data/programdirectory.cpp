/*
 * Works out the program's folder afresh on each call: a process-wide override wins over the
 * executable's own folder.
 */
#include "data/programdirectory.h"

#include <QCoreApplication>

namespace {
QString& overrideDirectory()
{
    // Built on first use, so even another file's static initialiser may call in.
    static QString directory;
    return directory;
}
} // namespace

QString programDirectory()
{
    if (!overrideDirectory().isEmpty())
        return overrideDirectory();
    return QCoreApplication::applicationDirPath();
}

void setProgramDirectoryOverride(const QString& directory)
{
    overrideDirectory() = directory;
}
