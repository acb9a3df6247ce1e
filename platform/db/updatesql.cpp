#include "updatesql.h"

#include "database.h"
#include "dberror.h"
#include "params.h"
#include "sqlstatement.h"

#include <libpq-fe.h>

namespace kovar::db {

UpdateSql::UpdateSql(QObject *parent)
    : QObject(parent)
{
}

QStringList &UpdateSql::sql(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Insert: return m_insert;
    case UpdateKind::Delete: return m_delete;
    case UpdateKind::Modify: break;
    }
    return m_modify;
}

const QStringList &UpdateSql::sql(UpdateKind kind) const
{
    return const_cast<UpdateSql *>(this)->sql(kind);
}

int UpdateSql::apply(UpdateKind kind, Database &database, const ValueLookup &valueOf) const
{
    const QString text = sql(kind).join(QLatin1Char('\n'));
    const SqlStatement statement = SqlStatement::parse(text);
    // A statement of comments only keeps the change in memory.
    if (statement.isEmpty())
        return 0;
    Params params(statement.paramNames());
    for (Param &param : params) {
        const QString name = param.name();
        QVariant value;
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive))
            value = valueOf(name.mid(4), true);
        if (!value.isValid())
            value = valueOf(name, false);
        if (!value.isValid())
            throw DbError(QStringLiteral("Parameter '%1' of the update statement is no field of the dataset").arg(name),
                          QString(), text);
        param.setValue(value);
    }
    const ResultPtr result = database.executeServerText(statement.serverText(), &params, text);
    const int rows = QByteArray(PQcmdTuples(result.get())).toInt();
    // A write that touched no row lost the change: the row was changed or removed meanwhile, or,
    // for an insert that depends on another row (INSERT ... SELECT ... WHERE), that row was.
    if (rows == 0)
        throw DbError(DbError::RecordChangedMessage, DbError::RecordChangedState, text);
    return rows;
}

} // namespace kovar::db
