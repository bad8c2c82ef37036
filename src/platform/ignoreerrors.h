#pragma once

#include "data/databaseerror.h"

#include <exception>
#include <new>

// How many skipped steps failed for lack of memory, so far in this run: an ignore-errors handler skips a failing step
// silently, but a caller may still tell the user that a window could not be filled for lack of memory.
int memoryFailuresSkipped();
void noteMemoryFailureSkipped();

// Runs one step of a handler that skips failing steps silently; true when the step succeeded.
template <class Step> bool ignoreErrors(Step&& step) noexcept
{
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
