#pragma once

#include <exception>

// Runs one step of a handler that skips failing steps silently; true when the step succeeded.
template <class Step> bool ignoreErrors(Step&& step) noexcept
{
    try {
        step();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
