#pragma once

#include <QString>
#include <stdexcept>

// A failure reported by the database driver: its own text and native result code.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(const QString& driverText, int nativeCode)
        : std::runtime_error(driverText.toStdString()), m_driverText(driverText), m_nativeCode(nativeCode)
    {
    }
    // A server's failure: its message and its five-character SQLSTATE.
    DatabaseError(const QString& driverText, const QString& sqlState)
        : std::runtime_error(driverText.toStdString()), m_driverText(driverText), m_nativeCode(-1),
          m_sqlState(sqlState)
    {
    }
    const QString& driverText() const { return m_driverText; }
    int nativeCode() const { return m_nativeCode; }
    // Empty for a failure of the file.
    const QString& sqlState() const { return m_sqlState; }
    // The server could not be reached or dropped the connection: the next command connects again.
    bool isConnectionLost() const { return m_sqlState.startsWith(QLatin1String("08")); }

private:
    QString m_driverText;
    int m_nativeCode;
    QString m_sqlState;
};

// A failure of the driver for lack of memory (SQLITE_NOMEM).
inline bool isMemoryFailure(const DatabaseError& error)
{
    return (error.nativeCode() & 0xff) == 7;
}
