#pragma once

#include <QString>
#include <QStringList>

namespace kovar::db {

// A statement text with named parameters (":name"), parsed once into the text the server
// receives, where every name is replaced by a positional "$n". A name is matched without regard
// to case and is one parameter however often it appears (every occurrence reuses the same $n).
// String literals ('...' with '' inside, E'...' with backslash escapes, dollar-quoted $tag$...$tag$),
// quoted identifiers, -- and /* */ comments, "::" casts and ":=" are never parameters.
class SqlStatement
{
public:
    SqlStatement() = default;
    static SqlStatement parse(const QString &text);

    struct Parts
    {
        QString serverText;
        QStringList names;
        bool empty;
    };

    // The text with $1, $2... in place of the named parameters.
    const QString &serverText() const { return m_serverText; }
    // Parameter names in the order they first appear, as first written.
    const QStringList &paramNames() const { return m_names; }
    // True when the text holds nothing but blanks and comments (such a statement does nothing).
    bool isEmpty() const { return m_empty; }

private:
    QString m_serverText;
    QStringList m_names;
    bool m_empty = true;
};

// "name" -> "\"name\"" with inner double quotes doubled, for identifiers chosen by the user.
QString quoteIdentifier(const QString &name);

} // namespace kovar::db
