#pragma once

#include <QString>

class QWidget;

// A short notice in the main window's status bar, for a few seconds, where no box is wanted: where a saved file
// went, or why a list was refreshed instead of showing a row. A window outside the main window (a test's,
// say) has no status bar; the notice is then only remembered.
void showStatusNotice(QWidget* from, const QString& text, int milliseconds = 6000);

// Said when a clicked list row can no longer be read: the window changed nothing and filled its list again.
QString rowGoneNotice();

// The last notice given, shown or not, for the tests.
QString lastStatusNotice();
