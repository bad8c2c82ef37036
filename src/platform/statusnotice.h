#pragma once

#include <QString>

class QWidget;

// A short notice in the main window's status bar, for a few seconds, where no box is wanted: where a saved file
// went, or why a list was refreshed instead of showing a row. The main window is the outermost one that holds
// from, so a window of its own inside it (a report's preview, with a status bar of its own) still reaches it.
// A window outside any main window (a test's, say) has no status bar; the notice is then only remembered.
void showStatusNotice(QWidget* from, const QString& text, int milliseconds = 6000);

// Said when a clicked list row can no longer be read: the window changed nothing and filled its list again.
QString rowGoneNotice();

// Said when a list was exported or a report saved to a file: how much, and the file's full name.
QString exportedNotice(int rows, const QString& path);
QString savedNotice(int pages, const QString& path);

// The last notice given, shown or not, for the tests.
QString lastStatusNotice();
