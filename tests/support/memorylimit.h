#pragma once

#include <QtGlobal>
#include <sys/resource.h>

// While it lives, the process may use only `headroom` bytes of address space beyond what it uses now: a larger
// allocation fails as on a machine out of memory (operator new throws std::bad_alloc, malloc and mmap fail).
class MemoryLimit
{
public:
    explicit MemoryLimit(qint64 headroom);
    ~MemoryLimit();
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;

private:
    rlimit m_saved;
};
