#pragma once

#include <QFlags>
#include <QList>
#include <QMap>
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
    // Where the module refuses the input: place -> the exact message it refuses it with. At a
    // place not named here the input is stored exactly (as that place keeps text: see its test).
    QMap<QString, QString> refusals = {};

    // The message `place` refuses the input with; empty when the input is stored there.
    // ("{text}" in a message stands for the input as typed.)
    QString refusalAt(const QString &place) const
    {
        return QString(refusals.value(place)).replace(QStringLiteral("{text}"), text.trimmed());
    }

    // PostgreSQL text holds every character but NUL.
    bool storable() const { return !text.contains(QChar(u'\0')); }
};

// The one table of hostile inputs that every place of the module is driven with.
class HostileInputs
{
public:
    // The outcome of a date edit that empties what is no real date: saved without a date.
    static QString emptied() { return QStringLiteral("<emptied>"); }

    static const QList<HostileInput> &all();
    // The inputs fit for a field of one of `kinds`.
    static QList<HostileInput> of(HostileInput::Kinds kinds);

    // Adds the column "text" (QString) and one row per input fit for `kinds`, named after the
    // input and prefixed with `place` when given. Call it from a test's _data().
    static void addRows(HostileInput::Kinds kinds, const QString &place = QString());
    // The same rows with a second column "refusal" (QString): the message `place` refuses the
    // input with, empty where the input must be stored.
    static void addRowsWithOutcome(HostileInput::Kinds kinds, const QString &place);

    // What the look-up `lookup` makes of `input` (the record program's look-up outcome text):
    // "refused: " and the message, or "left" for a code it takes as none; never "found".
    static QString lookupOutcome(const QString &lookup, const HostileInput &input);

    // Words of raw database error texts: none of them may reach a message the user reads.
    static QStringList databaseErrorMarkers();
    // The first marker found in `text`, or an empty string.
    static QString databaseErrorIn(const QString &text);
};

} // namespace kovar::reliability::test

Q_DECLARE_OPERATORS_FOR_FLAGS(kovar::reliability::test::HostileInput::Kinds)
