/*
 * Creates, writes and reads the table of steps that brought a database to its contract version.
 */
#include "contractversiontable.h"

#include "adminconnection.h"

namespace kovar::admin {

const QString ContractVersionTable::Name = QStringLiteral("kovar.versao_contrato");

void ContractVersionTable::create(AdminConnection &connection)
{
    connection.exec(QStringLiteral(
        "create table if not exists kovar.versao_contrato ("
        "  versao       integer primary key,"
        "  passo        text not null,"
        "  aplicado_em  timestamp with time zone not null default now())"));
    // Revoking everything from public before granting select lets every login read the version but
    // not change it.
    connection.exec(QStringLiteral("revoke all on kovar.versao_contrato from public"));
    connection.exec(QStringLiteral("grant select on kovar.versao_contrato to public"));
}

void ContractVersionTable::record(AdminConnection &connection, int version, const QString &step)
{
    // versao is the primary key, so the database refuses a second row for the same version.
    connection.exec(QStringLiteral("insert into kovar.versao_contrato (versao, passo) values ($1, $2)"),
                    {QString::number(version), step});
}

QString ContractVersionTable::recorded(AdminConnection &connection)
{
    // max over no rows is null, so an empty table gives a null string.
    return connection.scalar(QStringLiteral("select max(versao)::text from kovar.versao_contrato"));
}

} // namespace kovar::admin
