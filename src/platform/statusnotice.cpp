/*
 * Words short notices and shows them in a main window's status bar. showStatusNotice also keeps
 * each text in g_lastNotice, which lastStatusNotice returns.
 */
#include "platform/statusnotice.h"

#include <QDir>
#include <QLocale>
#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>

namespace {
QString g_lastNotice;
}

void showStatusNotice(QWidget* from, const QString& text, int milliseconds)
{
    g_lastNotice = text;
    QMainWindow* main = nullptr;
    // Runs on to the topmost parent, each match replacing the one before, so the outermost main
    // window wins; a null from finds none.
    for (QWidget* w = from; w; w = w->parentWidget())
        if (auto* window = qobject_cast<QMainWindow*>(w))
            main = window;
    if (!main)
        return;
    // Looked up rather than taken from QMainWindow::statusBar(), which would create a missing bar.
    if (QStatusBar* bar = main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->showMessage(text, milliseconds);
}

QString exportedNotice(int rows, const QString& path)
{
    // One arg call fills all the places in a single pass, so a "%1" within the path stays as it
    // is.
    return QStringLiteral("Exported %1 %2 to %3")
        .arg(QLocale().toString(rows), rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"),
             QDir::toNativeSeparators(path));
}

QString savedNotice(int pages, const QString& path)
{
    return QStringLiteral("Saved %1 %2 to %3")
        .arg(QLocale().toString(pages), pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"),
             QDir::toNativeSeparators(path));
}

QString rowGoneNotice()
{
    return QStringLiteral("That row was deleted by another program. The list has been refreshed.");
}

QString lastStatusNotice()
{
    return g_lastNotice;
}
