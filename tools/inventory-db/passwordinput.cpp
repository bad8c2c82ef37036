/*
 * Reads an account's password from standard input, either as one line or by asking twice at a
 * terminal with echo off. Both ways go through readLine and refuseEmpty. The terminal way first
 * saves the settings in g_savedTerminal, which readHidden and the signal handler put back, so that
 * save has to come before either is used.
 */
#include "passwordinput.h"

#include "toolerror.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <sodium.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Global because a signal handler is given nothing but the signal number.
termios g_savedTerminal;

// Ctrl+C at the prompt must not leave the terminal without echo.
extern "C" void restoreTerminalAndDie(int signalNumber)
{
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    // The signal is blocked while its handler runs, so the raised one takes its default action
    // once the handler returns, and the parent process sees a death by signal.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// Restores the terminal on Ctrl+C and the like while it is alive.
class SignalGuard
{
public:
    SignalGuard()
    {
        struct sigaction action = {};
        action.sa_handler = restoreTerminalAndDie;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(HandledSignals); ++i)
            sigaction(HandledSignals[i], &action, &m_previous[i]);
    }
    ~SignalGuard()
    {
        for (size_t i = 0; i < std::size(HandledSignals); ++i)
            sigaction(HandledSignals[i], &m_previous[i], nullptr);
    }
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

private:
    static constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_previous[std::size(HandledSignals)];
};

// Reads one line into a QString and wipes the bytes that held it.
bool readLine(QString* line)
{
    std::string bytes;
    // End of input before any character gives false, while a blank line gives true with empty
    // text; the callers report the two differently.
    const bool got = bool(std::getline(std::cin, bytes)) || !bytes.empty();
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    *line = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    sodium_memzero(bytes.data(), bytes.size());
    return got;
}

QString refuseEmpty(const QString& password)
{
    if (password.isEmpty())
        throw ToolError{QStringLiteral("the password is empty; an account needs one")};
    return password;
}

QString readHidden(const char* prompt)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios hidden = g_savedTerminal;
    hidden.c_lflag &= ~tcflag_t(ECHO);
    hidden.c_lflag |= ECHONL; // the Enter still moves to the next line
    // TCSAFLUSH also drops typed-ahead input not yet read, so the answer begins after the prompt.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    QString line;
    const bool got = readLine(&line);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    if (!got) {
        // No Enter was echoed at end of input, so the prompt's line is ended here.
        std::fputc('\n', stderr);
        throw ToolError{QStringLiteral("no password given")};
    }
    return line;
}

} // namespace

QString passwordFromStandardInput()
{
    QString password;
    if (!readLine(&password))
        throw ToolError{QStringLiteral("no password on standard input")};
    return refuseEmpty(password);
}

QString passwordFromTerminal(const QString& userName, const QString& whatWouldChange)
{
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0)
        throw ToolError{QStringLiteral("standard input is not a terminal; give the password with --password-stdin"),
                        ToolError::Usage};
    const SignalGuard guard;
    const QByteArray prompt = QStringLiteral("Password for %1: ").arg(userName).toLocal8Bit();
    const QString first = readHidden(prompt.constData());
    // An empty first answer is refused before the second prompt; an empty second one simply
    // differs from the first.
    refuseEmpty(first);
    const QString second = readHidden("Repeat the password: ");
    if (first != second)
        throw ToolError{QStringLiteral("the two passwords differ; nothing was %1").arg(whatWouldChange)};
    return first;
}
