#include "data/databaselock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <sys/file.h>
#include <unistd.h>

DatabaseLock::~DatabaseLock()
{
    unlock();
}

QString DatabaseLock::lockFilePath(const QString& databasePath)
{
    // Not "<database>.lock": SQLite's dot-file locking uses that name.
    return databasePath + QStringLiteral(".inuse");
}

DatabaseLock::Result DatabaseLock::tryLock(const QString& databasePath, Mode mode)
{
    unlock();
    m_error.clear();
    const QByteArray path = QFile::encodeName(lockFilePath(databasePath));
    // flock, not fcntl: fcntl locks belong to the process, so closing any other descriptor of the file, or a
    // second lock of the same process, would silently drop or merge them.
    int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); // someone else's lock file; reading locks too
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return Result::Failed;
    }
    while (flock(fd, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return Result::Busy;
        m_error = QString::fromLocal8Bit(std::strerror(error));
        return Result::Failed;
    }
    m_fd = fd;
    if (mode == Mode::Exclusive && ftruncate(m_fd, 0) != 0) {
        // someone else's read-only lock file: it cannot say anything, stale or new
    }
    return Result::Locked;
}

void DatabaseLock::setActivity(const QByteArray& word)
{
    if (m_fd < 0 || ftruncate(m_fd, 0) != 0)
        return;
    const QByteArray line = word + '\n';
    if (pwrite(m_fd, line.constData(), size_t(line.size()), 0) != line.size())
        return; // the waiting programs then say what they say during a restore
}

QByteArray DatabaseLock::activity(const QString& databasePath)
{
    QFile file(lockFilePath(databasePath));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(64).split('\n').first().trimmed();
}

DatabaseLock::Result DatabaseLock::lock(const QString& databasePath, Mode mode, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        const Result result = tryLock(databasePath, mode);
        if (result != Result::Busy || deadline.hasExpired())
            return result;
        QThread::msleep(50);
    }
}

void DatabaseLock::unlock()
{
    if (m_fd >= 0) {
        close(m_fd); // releases the lock
        m_fd = -1;
    }
}
