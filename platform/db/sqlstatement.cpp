/*
 * Turns a statement text with :name parameters into server text with $n placeholders, copying
 * every other character as it stands. The anonymous Scanner walks the text once from left to
 * right. run() looks at the current character and hands off to copiers that step over literals,
 * quoted identifiers, comments and dollar quotes whole, so a colon inside them is never taken as a
 * parameter. handleColon() does the numbering, and parse() moves the resulting Parts into a
 * SqlStatement; quoteIdentifier() stands apart from the scan.
 */
#include "sqlstatement.h"

namespace kovar::db {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Scans one SQL text, copying it to the output and turning :name into $n.
class Scanner
{
public:
    explicit Scanner(const QString &text) : m_in(text) { m_out.reserve(text.size() + 8); }

    SqlStatement::Parts run()
    {
        // When copyDollarQuoted() declines, it has not moved m_pos, so the $ falls through to
        // copyCode(1); every other branch advances at least one character, which ends the loop.
        while (m_pos < m_in.size()) {
            const QChar c = m_in.at(m_pos);
            if (c == QLatin1Char('\''))
                copyQuoted(QLatin1Char('\''), isEscapeString());
            else if (c == QLatin1Char('"'))
                copyQuoted(QLatin1Char('"'), false);
            else if (c == QLatin1Char('-') && peek(1) == QLatin1Char('-'))
                copyLineComment();
            else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('*'))
                copyBlockComment();
            else if (c == QLatin1Char('$') && copyDollarQuoted())
                continue;
            else if (c == QLatin1Char(':'))
                handleColon();
            else
                copyCode(1);
        }
        // Literals, dollar quotes and parameters set m_sawCode themselves; only whitespace and
        // comments leave the statement empty.
        return {m_out, m_names, !m_sawCode};
    }

private:
    QChar peek(qsizetype ahead) const
    {
        const qsizetype at = m_pos + ahead;
        return at < m_in.size() ? m_in.at(at) : QChar();
    }

    void copy(qsizetype count)
    {
        m_out += QStringView(m_in).mid(m_pos, count);
        m_pos += count;
    }

    void copyCode(qsizetype count)
    {
        for (qsizetype i = 0; i < count && m_pos + i < m_in.size(); ++i) {
            if (!m_in.at(m_pos + i).isSpace())
                m_sawCode = true;
        }
        copy(count);
    }

    // E'...' strings take backslash escapes; the E must start a word.
    bool isEscapeString() const
    {
        if (m_pos == 0)
            return false;
        const QChar prefix = m_in.at(m_pos - 1);
        if (prefix != QLatin1Char('E') && prefix != QLatin1Char('e'))
            return false;
        // m_pos < 2 means the E is the text's first character and so starts a word; in "type'x'"
        // the e follows a name character and the literal takes no backslash escapes.
        return m_pos < 2 || !isNameChar(m_in.at(m_pos - 2));
    }

    void copyQuoted(QChar quote, bool backslashEscapes)
    {
        m_sawCode = true;
        qsizetype end = m_pos + 1;
        while (end < m_in.size()) {
            const QChar c = m_in.at(end);
            if (backslashEscapes && c == QLatin1Char('\\')) {
                // A backslash skips the next character, so \' does not close the string; end may
                // pass the text's end, which the final qMin clamps.
                end += 2;
                continue;
            }
            if (c == quote) {
                // A doubled quote stands for one quote inside the literal or identifier and does
                // not end it; an unclosed one runs to the end of the text.
                if (end + 1 < m_in.size() && m_in.at(end + 1) == quote) {
                    end += 2;
                    continue;
                }
                ++end;
                break;
            }
            ++end;
        }
        copy(qMin(end, m_in.size()) - m_pos);
    }

    void copyLineComment()
    {
        qsizetype end = m_in.indexOf(QLatin1Char('\n'), m_pos);
        // The newline is left to the main loop, where copyCode treats it as whitespace.
        copy((end < 0 ? m_in.size() : end) - m_pos);
    }

    // PostgreSQL block comments nest.
    void copyBlockComment()
    {
        qsizetype end = m_pos + 2;
        int depth = 1;
        while (end < m_in.size() && depth > 0) {
            if (m_in.at(end) == QLatin1Char('/') && end + 1 < m_in.size() && m_in.at(end + 1) == QLatin1Char('*')) {
                ++depth;
                end += 2;
            } else if (m_in.at(end) == QLatin1Char('*') && end + 1 < m_in.size() && m_in.at(end + 1) == QLatin1Char('/')) {
                --depth;
                end += 2;
            } else {
                ++end;
            }
        }
        copy(qMin(end, m_in.size()) - m_pos);
    }

    // $$...$$ or $tag$...$tag$ (function bodies); false when the $ starts no such quote.
    bool copyDollarQuoted()
    {
        // A $ after a name character, as in a$b, opens no quote. For "$1" the 1 is no name start,
        // tagEnd points at the 1, and the $ is copied as code.
        if (m_pos > 0 && isNameChar(m_in.at(m_pos - 1)))
            return false;
        qsizetype tagEnd = m_pos + 1;
        if (tagEnd < m_in.size() && isNameStart(m_in.at(tagEnd))) {
            while (tagEnd < m_in.size() && isNameChar(m_in.at(tagEnd)))
                ++tagEnd;
        }
        if (tagEnd >= m_in.size() || m_in.at(tagEnd) != QLatin1Char('$'))
            return false;
        const QString tag = m_in.mid(m_pos, tagEnd - m_pos + 1);
        // The search begins past the opening tag so the tag cannot match itself; with no closing
        // tag the rest of the text is taken.
        const qsizetype close = m_in.indexOf(tag, tagEnd + 1);
        const qsizetype end = close < 0 ? m_in.size() : close + tag.size();
        m_sawCode = true;
        copy(end - m_pos);
        return true;
    }

    void handleColon()
    {
        const QChar next = peek(1);
        // "::" is a cast, ":=" an assignment: both are copied whole.
        if (next == QLatin1Char(':') || next == QLatin1Char('=')) {
            copyCode(2);
            return;
        }
        // A lone colon, as in ": x", is copied as code and never starts a parameter.
        if (!isNameChar(next)) {
            copyCode(1);
            return;
        }
        qsizetype end = m_pos + 1;
        while (end < m_in.size() && isNameChar(m_in.at(end)))
            ++end;
        const QString name = m_in.mid(m_pos + 1, end - m_pos - 1);
        // ":Id = :ID" becomes "$1 = $1" with names ["Id"]: numberOf() matches without case and
        // keeps the first spelling.
        m_out += QLatin1Char('$') + QString::number(numberOf(name));
        m_sawCode = true;
        m_pos = end;
    }

    int numberOf(const QString &name)
    {
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return int(i) + 1;
        }
        m_names.append(name);
        return int(m_names.size());
    }

    // A reference: the Scanner must not outlive the text, which parse() guarantees by using it as
    // a temporary.
    const QString &m_in;
    qsizetype m_pos = 0;
    QString m_out;
    QStringList m_names;
    bool m_sawCode = false;
};

} // namespace

SqlStatement SqlStatement::parse(const QString &text)
{
    const Parts parts = Scanner(text).run();
    SqlStatement statement;
    statement.m_serverText = parts.serverText;
    statement.m_names = parts.names;
    statement.m_empty = parts.empty;
    return statement;
}

QString quoteIdentifier(const QString &name)
{
    // a"b becomes "a""b", so the server reads the name back exactly.
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace kovar::db
