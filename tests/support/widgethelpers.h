#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>

class ListView;

// Finds a named control of a window; fails the test when it is missing.
template <class T> T* control(QObject* window, const QString& objectName)
{
    T* found = window->findChild<T*>(objectName);
    if (!found)
        qFatal("control %s not found", qPrintable(objectName));
    return found;
}

// Clicks a button as a user would: only an enabled button reacts.
void click(QObject* window, const QString& buttonName);
// Types text into a line edit or editable box, replacing what it held, one key at a time
// (a box's own handlers may change the text as it is typed).
void typeInto(QObject* window, const QString& objectName, const QString& text);
// Chooses an entry of a drop-down box by its text, as picking it from the pop-up with the keyboard does.
void chooseEntry(QObject* window, const QString& boxName, const QString& entry);
// The text of a line edit, editable box or text edit.
QString textOf(QObject* window, const QString& objectName);
bool isEnabled(QObject* window, const QString& objectName);
QStringList comboEntries(QObject* window, const QString& boxName);
// The texts of every row of a list, cells joined by "|".
QStringList listRows(ListView* list);
// The texts of one column of a list, row by row.
QStringList listColumn(ListView* list, int column);
