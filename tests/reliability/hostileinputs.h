#pragma once

#include <QFlags>
#include <QList>
#include <QString>

namespace kovar::reliability::test {

// One input a user, a pasted text or an import file can bring to a field of the module, chosen
// to break what pastes values into statements, paths or fixed-size storage.
struct HostileInput
{
    // The kinds of field the input is meant for (every input also goes to every code field).
    enum Kind {
        Text = 0x1,
        Number = 0x2,
        Date = 0x4,
        Path = 0x8,
    };
    Q_DECLARE_FLAGS(Kinds, Kind)

    QString name;
    QString text;
    Kinds kinds;

    // PostgreSQL text holds every character but NUL.
    bool storable() const { return !text.contains(QChar(u'\0')); }
};

// The one table of hostile inputs that every place of the module is driven with.
class HostileInputs
{
public:
    static const QList<HostileInput> &all();
    // The inputs fit for a field of one of `kinds`.
    static QList<HostileInput> of(HostileInput::Kinds kinds);

    // Adds the column "text" (QString) and one row per input fit for `kinds`, named after the
    // input and prefixed with `place` when given. Call it from a test's _data().
    static void addRows(HostileInput::Kinds kinds, const QString &place = QString());

    // Words of raw database error texts: none of them may reach a message the user reads.
    static QStringList databaseErrorMarkers();
    // The first marker found in `text`, or an empty string.
    static QString databaseErrorIn(const QString &text);
};

} // namespace kovar::reliability::test

Q_DECLARE_OPERATORS_FOR_FLAGS(kovar::reliability::test::HostileInput::Kinds)
