#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace kovar::db {

class Database;

enum class UpdateKind { Modify, Insert, Delete };

// The insert, modify and delete statements that write the cached changes of a dataset. In them
// ":FIELD" takes the record's new value of FIELD and ":OLD_FIELD" the value as it was read
// (names without regard to case). A statement that is empty or only a comment does nothing:
// the change stays in memory only.
class UpdateSql : public QObject
{
    Q_OBJECT

public:
    explicit UpdateSql(QObject *parent = nullptr);

    QStringList &modifySql() { return m_modify; }
    QStringList &insertSql() { return m_insert; }
    QStringList &deleteSql() { return m_delete; }
    QStringList &sql(UpdateKind kind);
    const QStringList &sql(UpdateKind kind) const;
    void setSql(UpdateKind kind, const QStringList &lines) { sql(kind) = lines; }

    // Gives the value of a field of the record being written: its new value, or with `old` the
    // value as read. A name that is no field of the record gives an invalid QVariant.
    using ValueLookup = std::function<QVariant(const QString &fieldName, bool old)>;

    // Runs the statement of `kind` with the record's values and returns the rows it touched.
    // Throws DbError RecordChangedMessage when the statement touches no row (a modify or delete
    // whose row changed, an insert whose condition no longer holds), and DbError
    // when the statement names a parameter that is no field. Normally called by
    // Query::applyUpdates().
    int apply(UpdateKind kind, Database &database, const ValueLookup &valueOf) const;

private:
    QStringList m_modify;
    QStringList m_insert;
    QStringList m_delete;
};

} // namespace kovar::db
