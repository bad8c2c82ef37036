/*
 * Words failures for the user: the overloads of failureReason and failureTitle pick text by
 * exception type, and reportFailure shows both in one critical box. Memory failures read the same
 * whether the driver or the program ran out.
 */
#include "platform/databaseerrorreport.h"

#include "platform/messagebox.h"

#include <QRegularExpression>

namespace {
const QString NotEnoughMemory = QStringLiteral("There is not enough memory to do this.");
}

void reportFailure(const QString& action, const QString& reason, FailureKind kind, const QString& title)
{
    const QString outcome = kind == FailureKind::NothingChanged ? QStringLiteral("%1 failed. Nothing was changed.")
                                                                : QStringLiteral("%1 failed.");
    // The reason is appended after arg() has run, so a "%1" inside it stays as it is.
    MessageBox::show(outcome.arg(action) + QStringLiteral("\n\n") + reason, title, MessageBox::Icon::Critical);
}

void reportDatabaseError(const QString& action, const DatabaseError& error)
{
    reportFailure(action, failureReason(error), FailureKind::NothingChanged, failureTitle(error));
}

QString failureReason(const DatabaseError& error)
{
    return isMemoryFailure(error) ? NotEnoughMemory : error.driverText();
}

QString failureReason(const std::bad_alloc&)
{
    return NotEnoughMemory;
}

QString failureReason(const std::exception& error)
{
    return QString::fromLocal8Bit(error.what());
}

QString failureTitle(const DatabaseError& error)
{
    return isMemoryFailure(error) ? ErrorTitle : DatabaseErrorTitle;
}

QString failureTitle(const std::exception&)
{
    return ErrorTitle;
}

QString quotedValue(const QString& typed)
{
    constexpr qsizetype MaxShown = 80;
    QString shown = typed;
    bool cut = false;
    // Everything from the first line break on is dropped: "ab", a break and "cd" give "ab…" in
    // quotes.
    const qsizetype lineEnd = shown.indexOf(QRegularExpression(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]")));
    if (lineEnd >= 0) {
        shown.truncate(lineEnd);
        cut = true;
    }
    if (shown.size() > MaxShown) {
        shown.truncate(MaxShown);
        // The limit counts UTF-16 units, so the cut can split a surrogate pair; its stray first
        // half goes too, leaving 79.
        if (shown.back().isHighSurrogate())
            shown.chop(1);
        cut = true;
    }
    return QLatin1Char('"') + shown + (cut ? QStringLiteral("\u2026\"") : QStringLiteral("\""));
}
