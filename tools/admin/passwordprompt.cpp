/*
 * Reads a password from standard input. On a terminal it prompts on stderr with echo turned off
 * and asks twice; otherwise it takes one line as it is.
 */
#include "passwordprompt.h"

#include "adminerror.h"

#include <cstdio>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace kovar::admin {

namespace {

QString readLine()
{
    std::string line;
    // Reads byte by byte up to a newline or the end of input; a CRLF line loses its carriage
    // return.
    for (int c = std::fgetc(stdin); c != EOF && c != '\n'; c = std::fgetc(stdin))
        line.push_back(char(c));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromUtf8(line.data(), qsizetype(line.size()));
}

QString typed(const QString &prompt)
{
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios saved {};
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    const QString line = readLine();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::fputc('\n', stderr);
    return line;
}

} // namespace

QString PasswordPrompt::read(const QString &login)
{
    if (!isatty(STDIN_FILENO))
        return readLine();
    const QString first = typed(QStringLiteral("password for %1: ").arg(login));
    // An empty first entry skips the confirmation, and the caller treats it as no password.
    if (first.isEmpty())
        return first;
    if (typed(QStringLiteral("again: ")) != first)
        throw AdminError(QStringLiteral("the two passwords differ; nothing was changed"));
    return first;
}

} // namespace kovar::admin
