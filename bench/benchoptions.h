#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <limits>

namespace kovar::bench {

// A benchmark's command line: options written as `--name VALUE`. Every argument that starts with
// "--" takes the next one as its value; when an option is given twice, the later value holds.
class BenchOptions
{
public:
    // `arguments` as QCoreApplication::arguments() gives them: the program's path first.
    explicit BenchOptions(const QStringList &arguments);

    bool has(const QString &name) const;
    // The option's value, or `fallback` when it is not given.
    QString text(const QString &name, const QString &fallback = QString()) const;
    // Every value of an option that may be given several times, in their order.
    QStringList texts(const QString &name) const;
    // The value as a number, `fallback` when not given, and never less than `minimum` (text that
    // is no number counts as 0).
    int number(const QString &name, int fallback, int minimum = std::numeric_limits<int>::min()) const;
    // The value; throws std::runtime_error with `usage` when the option is missing or empty.
    QString required(const QString &name, const char *usage) const;

private:
    QList<QPair<QString, QString>> m_given;
};

} // namespace kovar::bench
