/*
 * Counts skipped memory failures and tracks, through scope objects, how deeply ignore-errors steps
 * are nested.
 */
#include "platform/ignoreerrors.h"

namespace {
int g_memoryFailures = 0;
int g_ignoringDepth = 0;
} // namespace

int memoryFailuresSkipped()
{
    return g_memoryFailures;
}

void noteMemoryFailureSkipped()
{
    ++g_memoryFailures;
}

bool ignoringErrors()
{
    return g_ignoringDepth > 0;
}

IgnoringErrors::IgnoringErrors()
{
    ++g_ignoringDepth;
}

IgnoringErrors::~IgnoringErrors()
{
    --g_ignoringDepth;
}

ReportingErrors::ReportingErrors() : m_outerDepth(g_ignoringDepth)
{
    // Zero, not one less: however deep the nesting, failures report until the destructor.
    g_ignoringDepth = 0;
}

ReportingErrors::~ReportingErrors()
{
    g_ignoringDepth = m_outerDepth;
}
