/*
 * Works a window's controls by object name as a user would, and reads back their texts, entries
 * and state. The functions find their widget through control(), which ends the program when the
 * name is missing, so the pointers need no check. Text goes in by the kind of widget found, and
 * only line edits and editable boxes get it as keys.
 */
#include "widgethelpers.h"

#include "platform/entrychoice.h"
#include "platform/listview.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>

void click(QObject* window, const QString& buttonName)
{
    // QAbstractButton also takes in check boxes and radio buttons.
    auto* button = control<QAbstractButton>(window, buttonName);
    QVERIFY2(button->isEnabled(), qPrintable(buttonName + " is disabled"));
    button->click();
}

namespace {
// Key by key where the test keyboard has the keys; other letters arrive as one input, as from an input method.
void typeKeys(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    edit->del();
    // Space to tilde counts as typable: "Bolt 5" goes key by key, while "März" is inserted whole
    // because of its ä. An empty text presses no key and leaves the field emptied.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (ascii)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);
}
} // namespace

void typeInto(QObject* window, const QString& objectName, const QString& text)
{
    QWidget* target = control<QWidget>(window, objectName);
    if (auto* box = qobject_cast<QComboBox*>(target)) {
        // Only an editable box has a line edit to type into.
        typeKeys(box->lineEdit(), text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(target)) {
        typeKeys(edit, text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) {
        plain->setPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(target)) {
        rich->setPlainText(text);
    } else {
        QFAIL(qPrintable(objectName + " takes no text"));
    }
}

void chooseEntry(QObject* window, const QString& boxName, const QString& entry)
{
    auto* box = control<QComboBox>(window, boxName);
    const int index = box->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(index >= 0, qPrintable(QStringLiteral("%1 has no entry %2").arg(boxName, entry)));
    // A box that is not on screen cannot show a pop-up, so its entry is chosen directly.
    if (!box->isVisible()) {
        EntryChoice::of(box)->choose(index);
        return;
    }
    // From the box's pop-up, with the keyboard, as a user picks it.
    box->showPopup();
    QVERIFY2(box->view()->isVisible(), qPrintable(boxName + ": the pop-up did not open"));
    // This only moves the highlight; the Return key below is what picks the entry and closes the
    // pop-up.
    box->view()->setCurrentIndex(box->model()->index(index, box->modelColumn()));
    QTest::keyClick(box->view(), Qt::Key_Return);
    QVERIFY2(!box->view()->isVisible(), qPrintable(boxName + ": the pop-up did not close"));
}

QString textOf(QObject* window, const QString& objectName)
{
    // The kinds are tried in turn, labels included; a widget of another kind gives an empty text.
    QWidget* target = control<QWidget>(window, objectName);
    if (auto* box = qobject_cast<QComboBox*>(target))
        return box->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        return edit->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(target))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(target))
        return rich->toPlainText();
    if (auto* label = qobject_cast<QLabel*>(target))
        return label->text();
    return {};
}

bool isEnabled(QObject* window, const QString& objectName)
{
    // Also false when the control itself is enabled but a parent of it is disabled.
    return control<QWidget>(window, objectName)->isEnabled();
}

QStringList comboEntries(QObject* window, const QString& boxName)
{
    auto* box = control<QComboBox>(window, boxName);
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QStringList listColumn(ListView* list, int column)
{
    QStringList out;
    for (int row = 0; row < list->rowCount(); ++row)
        out << list->text(row, column);
    return out;
}

QStringList listRows(ListView* list)
{
    QStringList out;
    for (int row = 0; row < list->rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->text(row, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
