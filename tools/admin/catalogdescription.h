#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace kovar::admin {

class AdminConnection;

// What a database offers, as the contract names it: schemas, extensions, tables, views,
// sequences and their columns, constraints, indexes, triggers, routines and their signatures,
// types, the privileges of kovar_user and of everyone, the database's own settings and the
// contract version. Each object is a key ("column kovar_mat.solicitacao_compra.quantidade")
// with named attributes ("type" -> "numeric(15,4)"); the rows a table holds are no part of it.
// Column order is no part of it either: the module reads columns by name.
struct CatalogDescription
{
    using Attributes = QMap<QString, QString>;
    QMap<QString, Attributes> objects;

    static CatalogDescription read(AdminConnection &connection);
};

// A login that is a member of kovar_user, as the deployment rules look at it. Roles belong to the
// whole server, so only what holds in every database of it is looked at (its companies are the
// business of each database).
struct LoginFacts
{
    QString name;
    bool inherits = false;
    bool bindsOutOfLog = false; // log_parameter_max_length = 0 for its sessions
};

// The facts about roles that a database-to-database comparison cannot see (roles belong to the
// whole server).
struct RoleFacts
{
    bool suiteRoleExists = false;
    bool suiteRoleCanLogIn = false;
    bool rolePasswordStored = false;
    QList<LoginFacts> logins;

    static RoleFacts read(AdminConnection &connection);
};

} // namespace kovar::admin
