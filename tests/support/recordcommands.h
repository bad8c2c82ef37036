#pragma once

#include <QString>
#include <QStringList>

class MessageRecorder;
class QObject;

// Runs the commands of a record window by name, answering the boxes each one shows:
// "add", "edit", "save", "cancel", "close", "click" (the first list row), "delete yes", "delete no",
// "find TEXT" (a match is expected) and "find! TEXT" (no match). FIND types TEXT into searchField first.
void runRecordCommands(QObject* window, MessageRecorder& messages, const QStringList& steps,
                       const QString& searchField);

// "T" or "F" per control, enabled or not, in order.
QString enabledFlags(QObject* window, const QStringList& controls);
