/*
 * Starts a program with the given environment and input, polls it until it ends while calling the
 * caller's hook, and kills it once it passes the time limit, reporting its exit code and output.
 */
#include "programrun.h"

#include <QElapsedTimer>
#include <QProcess>

namespace kovar::admin::test {

ProgramOutcome runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                          const QByteArray &input, const std::function<void()> &whileRunning, qint64 watchdogMs)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ProgramOutcome outcome;
    // A program that has not started within 20 s gives the default outcome: exit code -1 and no
    // output.
    if (!process.waitForStarted(20000))
        return outcome;
    process.write(input);
    // Closing standard input lets a program that reads to the end of its input go on instead of
    // waiting for more.
    process.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    // The 40 ms wait of each pass is what sets how often whileRunning is called.
    while (!process.waitForFinished(40)) {
        if (whileRunning)
            whileRunning();
        if (clock.elapsed() > watchdogMs) {
            process.kill();
            process.waitForFinished(5000);
            outcome.err = QStringLiteral("killed by the watchdog");
            return outcome;
        }
    }
    // A crash is reported as -1, the same as a program that never started or was killed.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

} // namespace kovar::admin::test
