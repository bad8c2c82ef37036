/*
 * Lowers the soft address-space limit of the process for the lifetime of an object, then restores
 * the saved limits.
 */
#include "memorylimit.h"

#include <QFile>
#include <QTest>

namespace {
// The address space in use now (VmSize), in bytes.
qint64 addressSpaceInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/status");
    // The kernel reports kB, so "VmSize: 2048 kB" gives 2048 * 1024 = 2097152 bytes.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    qFatal("no VmSize in /proc/self/status");
}
} // namespace

MemoryLimit::MemoryLimit(qint64 headroom)
{
    getrlimit(RLIMIT_AS, &m_saved);
    rlimit limit = m_saved;
    // The hard limit stays as it was, so the destructor can raise the soft one again.
    limit.rlim_cur = rlim_t(addressSpaceInUse() + headroom);
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        qFatal("cannot limit the address space");
}

MemoryLimit::~MemoryLimit()
{
    setrlimit(RLIMIT_AS, &m_saved);
}
