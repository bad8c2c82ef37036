#pragma once

#include "data/databaseconnection.h"
#include "data/databaseerror.h"

#include <exception>
#include <new>

// How many skipped steps failed for lack of memory, so far in this run: an ignore-errors handler skips a failing step
// silently, but a caller may still tell the user that a window could not be filled for lack of memory.
int memoryFailuresSkipped();
void noteMemoryFailureSkipped();

// True while an ignore-errors step or command runs: what it sets off (a lookup a box's new text starts, say) must
// skip its failures silently too instead of reporting them.
bool ignoringErrors();

// Marks the time an ignore-errors step runs; ignoreErrors and IgnoreErrorsCommand hold one.
class IgnoringErrors
{
public:
    IgnoringErrors();
    ~IgnoringErrors();
    IgnoringErrors(const IgnoringErrors&) = delete;
    IgnoringErrors& operator=(const IgnoringErrors&) = delete;
};

// Marks a command that reports its failures, run from inside an ignore-errors step (a menu's safety net, say): the
// innermost handler decides, so what this command sets off reports again.
class ReportingErrors
{
public:
    ReportingErrors();
    ~ReportingErrors();
    ReportingErrors(const ReportingErrors&) = delete;
    ReportingErrors& operator=(const ReportingErrors&) = delete;

private:
    int m_outerDepth;
};

// A whole command run in ignore-errors mode (a list click and the lookups it sets off): nothing it sets off reports a
// failure, and it waits at most once for another program's lock.
class IgnoreErrorsCommand
{
public:
    IgnoreErrorsCommand() = default;

private:
    IgnoringErrors m_ignoring;
    OneLockWait m_oneWait;
};

// Runs one step of a handler that skips failing steps silently; true when the step succeeded.
template <class Step> bool ignoreErrors(Step&& step) noexcept
{
    const IgnoringErrors ignoring;
    try {
        step();
        return true;
    } catch (const std::bad_alloc&) {
        noteMemoryFailureSkipped();
    } catch (const DatabaseError& error) {
        if (isMemoryFailure(error))
            noteMemoryFailureSkipped();
    } catch (...) {
    }
    return false;
}
