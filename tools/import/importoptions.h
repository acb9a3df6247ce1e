#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kovar::tools {

// What the import command was asked to do.
struct ImportOptions
{
    QString file;
    QString conninfo;                   // libpq connection string of the database
    std::optional<qint64> lot;          // add to this open lot; otherwise a new lot
    // The header of a new lot; null values keep the lot's defaults.
    QVariant company;
    QVariant warehouse;
    QVariant requester;
    QVariant serviceOrder;
    int type = 1;                       // 1 stock, 2 direct application
    QString description;
    QDate date;                         // null: today
    bool dryRun = false;

    // Reads the command line (without the program name). Throws UsageError.
    static ImportOptions parse(const QStringList &arguments);
    static QString usage();
};

class UsageError
{
public:
    explicit UsageError(QString message) : m_message(std::move(message)) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace kovar::tools
