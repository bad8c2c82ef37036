/*
 * Drives a record window through short text steps and reads back which of its controls are
 * enabled. A step becomes clicks and typed text through the widget helpers, and a message box it
 * will raise is announced to the recorder before the click that raises it.
 */
#include "recordcommands.h"

#include "messagerecorder.h"
#include "platform/listview.h"
#include "widgethelpers.h"

void runRecordCommands(QObject* window, MessageRecorder& messages, const QStringList& steps, const QString& searchField)
{
    static const QHash<QString, QString> buttons = {
        {"add", "cmdadd"}, {"edit", "CMDEDIT"}, {"cancel", "CMDCANCEL"}, {"close", "CMDCLOSE"}};
    for (const QString& step : steps) {
        if (buttons.contains(step)) {
            click(window, buttons[step]);
        } else if (step == "save") {
            messages.expect();
            click(window, "cmdsave");
        } else if (step == "click") {
            control<ListView>(window, "ListView1")->clickRow(0);
        } else if (step == "delete yes" || step == "delete no") {
            // The question gets its answer queued first; only Yes leads to a second box, so only
            // then is another one expected.
            messages.expect(step == "delete yes" ? MessageBox::Answer::Yes : MessageBox::Answer::No);
            if (step == "delete yes")
                messages.expect();
            click(window, "cmddelete");
        } else if (step.startsWith("find ") || step.startsWith("find! ")) {
            const bool miss = step.startsWith("find!");
            // The text starts after the prefix: "find Bolt" is cut at 5 and "find! Bolt" at 6,
            // both giving "Bolt".
            typeInto(window, searchField, step.mid(miss ? 6 : 5));
            if (miss)
                messages.expect();
            click(window, "cmdfind");
        } else {
            QFAIL(qPrintable("unknown command " + step));
        }
    }
}

QString enabledFlags(QObject* window, const QStringList& controls)
{
    QString out;
    for (const QString& name : controls)
        out += isEnabled(window, name) ? 'T' : 'F';
    return out;
}
