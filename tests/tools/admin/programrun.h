#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace kovar::admin::test {

// What a program run by a test ended in: its exit code (-1 when it crashed, never started or was
// killed) and what it wrote.
struct ProgramOutcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs `program` to its end with `input` on its standard input. `whileRunning` is called every
// 40 ms while it runs (to watch the server or the process list meanwhile). A program that has not
// ended after `watchdogMs` is killed, and its outcome says so, so a hanging tool fails its test
// instead of the whole run.
ProgramOutcome runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                          const QByteArray &input = QByteArray(),
                          const std::function<void()> &whileRunning = std::function<void()>(),
                          qint64 watchdogMs = 240000);

} // namespace kovar::admin::test
