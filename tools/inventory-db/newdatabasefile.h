#pragma once

#include <QString>

// A database file built beside its final place and moved there only when complete, never over an existing file:
// a failure, an exception or an interrupting signal leaves neither a half-written database nor the temporary file.
// One that a kill or a power cut left is removed by the next run that makes a file in that folder.
class NewDatabaseFile
{
public:
    enum class Existing
    {
        Refuse,
        Allow // the caller moves the existing file away before moveIntoPlace
    };
    // Refuses (ToolError) when target exists (unless allowed) or its folder does not, or when the folder is not
    // writable.
    explicit NewDatabaseFile(const QString& target, Existing existing = Existing::Refuse);
    ~NewDatabaseFile();
    NewDatabaseFile(const NewDatabaseFile&) = delete;
    NewDatabaseFile& operator=(const NewDatabaseFile&) = delete;

    // The file to build the database in (empty, in the target's folder).
    const QString& temporaryPath() const { return m_temporary; }
    // Moves the finished file to the target; refuses (ToolError) if a file of that name appeared meanwhile.
    void moveIntoPlace();

private:
    void removeTemporary();
    void releaseLock();

    QString m_target;
    QString m_temporary;
    bool m_moved = false;
    int m_lock = -1; // the temporary file, locked while this run works on it
};

// The rollback journal SQLite keeps beside a database file while a save is under way.
QString journalOf(const QString& path);

// Renames from to to within one file system, failing with EEXIST rather than replacing a file there, and makes the
// rename durable. Returns 0 or the errno value.
int moveWithoutReplacing(const QString& from, const QString& to);
