#include "deploymentfacts.h"

#include "adminconnection.h"

namespace kovar::admin {

namespace {

// The suite's role, its logins (members that can log in, directly or through other roles) and
// this database, as every statement below names them.
const char *const Scope = R"SQL(
with recursive suite as (select oid from pg_roles where rolname = 'kovar_user'),
members(oid) as (select m.member from pg_auth_members m join suite s on m.roleid = s.oid
                 union
                 select m.member from pg_auth_members m join members on m.roleid = members.oid),
logins as (select r.* from pg_roles r where r.rolcanlogin and r.oid in (select oid from members)),
this_db as (select oid, datdba, datacl from pg_database where datname = current_database())
)SQL";

// The attributes that give a role rights beyond any database's privileges.
const char *const StrongAttributes =
    "concat_ws(',', case when r.rolsuper then 'SUPERUSER' end, case when r.rolcreaterole then 'CREATEROLE' end,"
    "          case when r.rolcreatedb then 'CREATEDB' end, case when r.rolreplication then 'REPLICATION' end,"
    "          case when r.rolbypassrls then 'BYPASSRLS' end)";

const char *const SuiteRoleSql = R"SQL(
select r.rolcanlogin::text, %1,
       coalesce((select string_agg(g.rolname, ',' order by g.rolname)
                   from pg_auth_members m join pg_roles g on g.oid = m.roleid where m.member = r.oid), '')
  from pg_roles r join suite s on s.oid = r.oid
)SQL";

// From PostgreSQL 16 on a role may be granted the same role by several grantors, one row each.
const char *const MembersSql = R"SQL(
select r.rolname, r.rolcanlogin::text, bool_or(m.admin_option)::text
  from pg_auth_members m join suite s on s.oid = m.roleid join pg_roles r on r.oid = m.member
 group by r.rolname, r.rolcanlogin
 order by r.rolname
)SQL";

// A superuser has every role's privileges: its being a login of the suite is said by its
// attribute, not again as inheriting. The roles a login belongs to are followed up to, not past,
// kovar_user (whose own memberships are said of it).
const char *const LoginsSql = R"SQL(
select r.rolname, (not r.rolsuper and pg_has_role(r.oid, 'kovar_user', 'USAGE'))::text,
       exists (select 1 from pg_db_role_setting s cross join lateral unnest(s.setconfig) c
                where s.setrole = r.oid and c = 'log_parameter_max_length=0'
                  and s.setdatabase in (0, (select oid from this_db)))::text,
       %1,
       (with recursive up(oid) as (select m.roleid from pg_auth_members m
                                    where m.member = r.oid and m.roleid <> (select oid from suite)
                                   union
                                   select m.roleid from pg_auth_members m join up on m.member = up.oid
                                    where m.roleid <> (select oid from suite))
        select coalesce(string_agg(g.rolname, ',' order by g.rolname), '')
          from up join pg_roles g on g.oid = up.oid
         where g.rolname like 'pg\_%' or g.rolsuper or g.rolcreaterole or g.rolcreatedb or g.rolreplication
            or g.rolbypassrls)
  from logins r
 order by r.rolname
)SQL";

// What each login's sessions here start with: a setting for the login in this database wins over
// one for the login, which wins over this database's, which wins over one for every role.
const char *const LoginSettingsSql = R"SQL(
select distinct on (r.rolname, split_part(c, '=', 1))
       r.rolname, split_part(c, '=', 1), substr(c, length(split_part(c, '=', 1)) + 2)
  from logins r
  join pg_db_role_setting s on s.setrole in (0, r.oid) and s.setdatabase in (0, (select oid from this_db))
 cross join lateral unnest(s.setconfig) c
 order by r.rolname, split_part(c, '=', 1), s.setrole = 0, s.setdatabase = 0
)SQL";

const char *const DatabaseSettingsSql = R"SQL(
select split_part(c, '=', 1), substr(c, length(split_part(c, '=', 1)) + 2)
  from pg_db_role_setting s cross join lateral unnest(s.setconfig) c
 where s.setrole = 0 and s.setdatabase = (select oid from this_db)
)SQL";

const char *const DatabaseGrantsSql = R"SQL(
select pg_get_userbyid(g.grantee), g.privilege_type, g.is_grantable::text,
       (g.grantee in (select oid from logins))::text
  from this_db d cross join lateral aclexplode(d.datacl) g
 where g.grantee not in (0, d.datdba)
 order by 1, 2
)SQL";

const char *const DatabaseOwnerSql = R"SQL(
select pg_get_userbyid(d.datdba),
       (d.datdba in (select oid from suite) or d.datdba in (select oid from members))::text
  from this_db d
)SQL";

bool yes(const QString &value)
{
    return value == QLatin1String("true");
}

QStringList list(const QString &value)
{
    return value.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QList<QStringList> scoped(AdminConnection &connection, const char *statement)
{
    QString text = QString::fromUtf8(statement);
    text.replace(QStringLiteral("%1"), QString::fromUtf8(StrongAttributes));
    return connection.rows(QString::fromUtf8(Scope) + text);
}

bool rolePasswordIsStored(AdminConnection &connection)
{
    return connection.scalar(QStringLiteral("select (to_regclass('kovar.role_senha') is not null)::text")) == QLatin1String("true")
        && !connection.scalar(QStringLiteral("select 1 from kovar.role_senha where papel = 'kovar_user'")).isNull();
}

void readLogins(AdminConnection &connection, DeploymentFacts &facts)
{
    for (const QStringList &row : scoped(connection, LoginsSql)) {
        facts.logins.append({row.value(0), yes(row.value(1)), yes(row.value(2)), list(row.value(3)), list(row.value(4)),
                             {}});
    }
    for (const QStringList &row : scoped(connection, LoginSettingsSql)) {
        for (LoginFacts &login : facts.logins) {
            if (login.name == row.value(0))
                login.settings.insert(row.value(1), row.value(2));
        }
    }
}

void readDatabase(AdminConnection &connection, DeploymentFacts &facts)
{
    for (const QStringList &row : scoped(connection, DatabaseSettingsSql))
        facts.databaseSettings.insert(row.value(0), row.value(1));
    for (const QStringList &row : scoped(connection, DatabaseGrantsSql))
        facts.databaseGrants.append({row.value(0), row.value(1), yes(row.value(2)), yes(row.value(3))});
    const QStringList owner = scoped(connection, DatabaseOwnerSql).value(0);
    facts.databaseOwner = owner.value(0);
    facts.databaseOwnedBySuite = yes(owner.value(1));
}

} // namespace

DeploymentFacts DeploymentFacts::read(AdminConnection &connection)
{
    DeploymentFacts facts;
    readDatabase(connection, facts);
    facts.rolePasswordStored = rolePasswordIsStored(connection);
    const QStringList role = scoped(connection, SuiteRoleSql).value(0);
    facts.suiteRoleExists = !role.isEmpty();
    if (!facts.suiteRoleExists)
        return facts;
    facts.suiteRoleCanLogIn = yes(role.value(0));
    facts.suiteRoleAttributes = list(role.value(1));
    facts.suiteRoleMemberships = list(role.value(2));
    for (const QStringList &row : scoped(connection, MembersSql))
        facts.members.append({row.value(0), yes(row.value(1)), yes(row.value(2))});
    readLogins(connection, facts);
    return facts;
}

} // namespace kovar::admin
