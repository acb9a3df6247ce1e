#pragma once

#include <QMap>
#include <QString>

namespace kovar::admin {

class AdminConnection;

// What a database offers, as the contract names it: schemas, extensions, tables, views,
// sequences and their columns, constraints, indexes, triggers, rules, row-security policies,
// routines and their signatures, types, publications, their owners (any superuser counts as one),
// every grantee's privileges but an owner's own (columns and default privileges included),
// everyone's privileges on the database, the database's own settings and the contract version.
// Each object is a key ("column kovar_mat.solicitacao_compra.quantidade") with named attributes
// ("type" -> "numeric(15,4)"); the rows a table holds are no part of it. Column order is no part
// of it either: the module reads columns by name.
struct CatalogDescription
{
    using Attributes = QMap<QString, QString>;
    QMap<QString, Attributes> objects;

    static CatalogDescription read(AdminConnection &connection);
};

} // namespace kovar::admin
