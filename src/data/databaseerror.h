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
    const QString& driverText() const { return m_driverText; }
    int nativeCode() const { return m_nativeCode; }

private:
    QString m_driverText;
    int m_nativeCode;
};

// A failure of the driver for lack of memory (SQLITE_NOMEM).
inline bool isMemoryFailure(const DatabaseError& error)
{
    return (error.nativeCode() & 0xff) == 7;
}
