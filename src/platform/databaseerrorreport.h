#pragma once

#include <exception>
#include <QString>

class DatabaseError;

// The one report of a database failure outside ignore-errors handlers: a critical box titled
// "Database Error" naming the action and quoting the driver.
void reportDatabaseError(const QString& action, const DatabaseError& error);

// Runs a command; a DatabaseError is reported for the action and false returned.
template <class Command> bool runReported(const QString& action, Command&& command);

#include "data/databaseerror.h"

template <class Command> bool runReported(const QString& action, Command&& command)
{
    try {
        command();
        return true;
    } catch (const DatabaseError& error) {
        reportDatabaseError(action, error);
        return false;
    }
}
