#pragma once

#include <QString>
#include <QStringList>

namespace kovar::tools {

// A tool's walk through its command line, one argument at a time: an option takes its value
// either after "=" in the same argument (--db=...) or as the next argument. `Error` is the tool's
// usage error, made from its message, thrown when an option's value is missing.
template <typename Error>
class OptionWalk
{
public:
    OptionWalk(const QStringList &arguments, qsizetype first) : m_arguments(arguments), m_next(first) {}

    // Moves to the next argument; false after the last one.
    bool advance()
    {
        if (m_next >= m_arguments.size())
            return false;
        m_argument = m_arguments.at(m_next++);
        m_inline = m_argument.startsWith(QLatin1String("--")) && m_argument.contains(QLatin1Char('='));
        if (m_inline) {
            m_value = m_argument.section(QLatin1Char('='), 1);
            m_argument = m_argument.section(QLatin1Char('='), 0, 0);
        }
        return true;
    }

    // The current argument, without a value given after "=".
    QString argument() const { return m_argument; }

    // The current option's value: the one after "=", or else the next argument.
    QString value()
    {
        if (m_inline)
            return m_value;
        if (m_next >= m_arguments.size())
            throw Error(QStringLiteral("%1 needs a value").arg(m_argument));
        return m_arguments.at(m_next++);
    }

private:
    const QStringList &m_arguments;
    qsizetype m_next;
    QString m_argument;
    QString m_value;
    bool m_inline = false;
};

} // namespace kovar::tools
