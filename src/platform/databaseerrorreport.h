#pragma once

#include "data/databaseerror.h"
#include "platform/ignoreerrors.h"

#include <exception>
#include <new>
#include <QString>

// The one report of a failed command outside ignore-errors handlers: a critical box naming the action and giving the
// reason, titled "Database Error" when the database failed and "Error" when something else did (memory, a password
// hash). A command that writes says that nothing was changed, which its transaction makes true; a refresh (after a
// save that did commit, say) does not.
enum class FailureKind
{
    NothingChanged,
    Refresh
};
inline const QString DatabaseErrorTitle = QStringLiteral("Database Error");
inline const QString ErrorTitle = QStringLiteral("Error");
void reportFailure(const QString& action, const QString& reason, FailureKind kind = FailureKind::NothingChanged,
                   const QString& title = DatabaseErrorTitle);
void reportDatabaseError(const QString& action, const DatabaseError& error);

// The reason a failure gives, for every kind of failure a command can raise.
QString failureReason(const DatabaseError& error);
QString failureReason(const std::bad_alloc&);
QString failureReason(const std::exception& error);

// The title its report takes: the driver running out of memory is no fault of the database.
QString failureTitle(const DatabaseError& error);
QString failureTitle(const std::exception&);

// A typed value as a message quotes it: in quotation marks, its first line only and at most 80 characters.
QString quotedValue(const QString& typed);

// Runs a command; any failure it raises (database, memory, other) is reported for the action and false returned.
template <class Command>
bool runReported(const QString& action, Command&& command, FailureKind kind = FailureKind::NothingChanged)
{
    const ReportingErrors reporting;
    try {
        command();
        return true;
    } catch (const DatabaseError& error) {
        reportFailure(action, failureReason(error), kind, failureTitle(error));
    } catch (const std::bad_alloc& error) {
        reportFailure(action, failureReason(error), kind, failureTitle(error));
    } catch (const std::exception& error) {
        reportFailure(action, failureReason(error), kind, failureTitle(error));
    }
    return false;
}

// Runs a refresh of lists or entries after a command: reported, without claiming that nothing was changed.
template <class Command> bool runRefreshReported(const QString& action, Command&& command)
{
    return runReported(action, std::forward<Command>(command), FailureKind::Refresh);
}
