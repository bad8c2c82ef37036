#pragma once

#include <QString>

// The advisory lock that says who is working on a database file: a lock file beside it, held shared by every
// running program and exclusively by a restore. SQLite's own locks cannot tell, since an idle connection holds
// none. The lock belongs to the open file, so a program that ends in any way, a crash included, leaves none behind;
// the lock file itself stays (removing it would race with a process that has just opened it).
class DatabaseLock
{
public:
    enum class Mode
    {
        Shared,
        Exclusive
    };
    enum class Result
    {
        Locked,
        Busy,  // another process holds a lock that excludes this one
        Failed // the lock file cannot be made or opened; errorText() says why
    };

    DatabaseLock() = default;
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    // The lock file of a database: its name with ".inuse" added.
    static QString lockFilePath(const QString& databasePath);

    // Takes the lock without waiting, making the lock file when there is none. An exclusive lock clears what an
    // earlier holder said it was doing.
    Result tryLock(const QString& databasePath, Mode mode);
    // Tries again for up to timeoutMs while the lock is Busy.
    Result lock(const QString& databasePath, Mode mode, int timeoutMs);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }

    // The exclusive holder says what it is doing, for the programs it keeps waiting to read with activity(): one
    // word such as "converting". Nothing (and no restore's) reads as empty. Silently not said when the lock file
    // is someone else's and read-only.
    void setActivity(const QByteArray& word);
    static QByteArray activity(const QString& databasePath);
    const QString& errorText() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};
