#include "newdatabasefile.h"

#include "toolerror.h"
#include "tooloutput.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the signal handler removes: the temporary file and SQLite's journal beside it. Plain buffers, since a
// handler may not allocate.
char g_removeOnSignal[2][4096];
const int HandledSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previousActions[std::size(HandledSignals)];

extern "C" void removeAndDie(int signalNumber)
{
    for (const char* path : g_removeOnSignal)
        if (path[0])
            unlink(path);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool existsOrLinks(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink(); // a dangling link would be followed by the rename
}

void requireFolder(const QString& target)
{
    const QFileInfo folder(QFileInfo(target).absolutePath());
    if (!folder.isDir())
        throw ToolError{
            QStringLiteral("cannot create %1: the folder %2 does not exist").arg(target, folder.filePath())};
}

void refuseExisting(const QString& target)
{
    if (existsOrLinks(target))
        throw ToolError{QStringLiteral("%1 already exists and is not overwritten").arg(target)};
    requireFolder(target);
}

// What a killed run (SIGKILL, a power cut) left in the folder: temporary files named as this class names them that
// no running tool holds. Another run's file is empty until it holds its lock, so an empty one is left alone until
// it is an hour old. Says what it removed.
void removeStaleTemporaries(const QString& folder)
{
    static const QRegularExpression temporaryName(QStringLiteral(R"(^\..+\.[0-9a-f]{8}\.tmp$)"));
    const QFileInfoList candidates =
        QDir(folder).entryInfoList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& candidate : candidates) {
        if (candidate.isSymLink() || !temporaryName.match(candidate.fileName()).hasMatch())
            continue;
        const QByteArray name = QFile::encodeName(candidate.absoluteFilePath());
        const int fd = open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status = {};
        const bool stale = flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &status) == 0 &&
                           (status.st_size > 0 || status.st_mtime < QDateTime::currentSecsSinceEpoch() - 3600);
        if (stale && unlink(name.constData()) == 0) {
            unlink((name + "-journal").constData());
            printLine(stdout, QStringLiteral("Removed %1, left unfinished by an earlier run that was ended")
                                  .arg(candidate.absoluteFilePath()));
        }
        close(fd);
    }
}

class SignalsBlocked
{
public:
    SignalsBlocked()
    {
        sigset_t handled;
        sigemptyset(&handled);
        for (const int signalNumber : HandledSignals)
            sigaddset(&handled, signalNumber);
        sigprocmask(SIG_BLOCK, &handled, &m_previous);
    }
    ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &m_previous, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t m_previous;
};

} // namespace

NewDatabaseFile::NewDatabaseFile(const QString& target, Existing existing) : m_target(target)
{
    if (existing == Existing::Refuse)
        refuseExisting(m_target);
    else
        requireFolder(m_target);
    removeStaleTemporaries(QFileInfo(m_target).absolutePath());
    // No signal may end the tool between the file's creation and the handler's knowing its name.
    const SignalsBlocked blocked;
    const QFileInfo info(m_target);
    // A hidden name in the same folder, so the final move is a rename within one file system.
    for (int attempt = 0; attempt < 20 && m_temporary.isEmpty(); ++attempt) {
        const QString candidate = QStringLiteral("%1/.%2.%3.tmp")
                                      .arg(info.absolutePath(), info.fileName())
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QByteArray name = QFile::encodeName(candidate);
        if (name.size() >= qsizetype(sizeof g_removeOnSignal[0]) - 16)
            throw ToolError{QStringLiteral("cannot create %1: the path is too long").arg(m_target)};
        // Mode 0666 less the umask: the same permissions as any other new file of the user's.
        const int fd = open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw ToolError{QStringLiteral("cannot create %1: %2").arg(m_target, errorText(errno))};
        }
        // Held while the file is worked on: it tells another run's clean-up that the file is not left over.
        flock(fd, LOCK_EX | LOCK_NB);
        m_lock = fd;
        m_temporary = candidate;
    }
    if (m_temporary.isEmpty())
        throw ToolError{QStringLiteral("cannot create %1: no free temporary name in its folder").arg(m_target)};

    std::strcpy(g_removeOnSignal[0], QFile::encodeName(m_temporary).constData());
    std::strcpy(g_removeOnSignal[1], QFile::encodeName(journalOf(m_temporary)).constData());
    struct sigaction action = {};
    action.sa_handler = removeAndDie;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(HandledSignals); ++i)
        sigaction(HandledSignals[i], &action, &g_previousActions[i]);
}

NewDatabaseFile::~NewDatabaseFile()
{
    if (!m_moved)
        removeTemporary();
    releaseLock();
    for (size_t i = 0; i < std::size(HandledSignals); ++i)
        sigaction(HandledSignals[i], &g_previousActions[i], nullptr);
}

void NewDatabaseFile::removeTemporary()
{
    QFile::remove(journalOf(m_temporary));
    QFile::remove(m_temporary);
    g_removeOnSignal[0][0] = g_removeOnSignal[1][0] = '\0';
    releaseLock();
}

void NewDatabaseFile::releaseLock()
{
    if (m_lock >= 0) {
        close(m_lock);
        m_lock = -1;
    }
}

void NewDatabaseFile::moveIntoPlace()
{
    const int error = moveWithoutReplacing(m_temporary, m_target);
    if (error != 0) {
        removeTemporary();
        if (error == EEXIST)
            throw ToolError{QStringLiteral("%1 already exists and is not overwritten").arg(m_target)};
        throw ToolError{QStringLiteral("cannot create %1: %2").arg(m_target, errorText(error))};
    }
    m_moved = true;
    g_removeOnSignal[0][0] = g_removeOnSignal[1][0] = '\0';
    releaseLock();
}

int moveWithoutReplacing(const QString& fromPath, const QString& toPath)
{
    const QByteArray from = QFile::encodeName(fromPath);
    const QByteArray to = QFile::encodeName(toPath);
    // renameat2 with RENAME_NOREPLACE fails rather than replace a file created since the first check.
    int rc = renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        // A file system without that flag: a hard link cannot replace an existing file either.
        rc = link(from.constData(), to.constData());
        if (rc == 0) {
            unlink(from.constData());
        } else if (errno == EPERM || errno == ENOTSUP || errno == ENOSYS) {
            // Nor hard links (FAT, some network shares): a last check, then a plain rename.
            if (existsOrLinks(toPath)) {
                errno = EEXIST;
                rc = -1;
            } else {
                rc = rename(from.constData(), to.constData());
            }
        }
    }
    if (rc != 0)
        return errno;
    // The new name must survive a power cut as surely as the file's contents, which SQLite has synced.
    const int folder =
        open(QFile::encodeName(QFileInfo(toPath).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return 0;
}

QString journalOf(const QString& path)
{
    return path + QStringLiteral("-journal");
}
