#include "platform/ignoreerrors.h"

namespace {
int g_memoryFailures = 0;
}

int memoryFailuresSkipped()
{
    return g_memoryFailures;
}

void noteMemoryFailureSkipped()
{
    ++g_memoryFailures;
}
