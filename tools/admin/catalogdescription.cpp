#include "catalogdescription.h"

#include "adminconnection.h"

namespace kovar::admin {

namespace {

// One statement, one row per attribute of an object: (key, attribute, value). Objects that belong
// to an extension are the extension's, described by its name alone.
const char *const DescriptionSql = R"SQL(
with ext as (select objid from pg_depend where deptype = 'e'),
nsp as (select oid, nspname from pg_namespace
         where nspname !~ '^pg_' and nspname <> 'information_schema'),
rel as (select c.oid, c.relname, c.relkind, n.nspname,
               case c.relkind when 'v' then 'view' when 'm' then 'materialized view' when 'S' then 'sequence'
                              when 'f' then 'foreign table' else 'table' end as kind,
               c.relacl, c.relowner
          from pg_class c join nsp n on n.oid = c.relnamespace
         where c.relkind in ('r', 'p', 'v', 'm', 'S', 'f') and c.oid not in (select objid from ext)),
fun as (select p.oid, n.nspname, p.proname, p.proacl, p.proowner,
               n.nspname || '.' || p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')' as sig,
               p.prokind, p.provolatile, p.prosecdef, p.proisstrict, p.proconfig, p.prosrc, l.lanname
          from pg_proc p join nsp n on n.oid = p.pronamespace join pg_language l on l.oid = p.prolang
         where p.oid not in (select objid from ext)),
suite_role as (select oid from pg_roles where rolname = 'kovar_user')
select 'schema ' || nspname, 'exists', 'yes' from nsp
 where nspname <> 'public' and oid not in (select objid from ext)
union all
select 'extension ' || extname, 'exists', 'yes' from pg_extension where extname <> 'plpgsql'
union all
select kind || ' ' || nspname || '.' || relname, 'exists', 'yes' from rel
union all
select 'column ' || r.nspname || '.' || r.relname || '.' || a.attname, v.attribute, v.value
  from rel r join pg_attribute a on a.attrelid = r.oid and a.attnum > 0 and not a.attisdropped
  left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum
 cross join lateral (values ('type', format_type(a.atttypid, a.atttypmod)),
                            ('not null', a.attnotnull::text),
                            ('default', coalesce(pg_get_expr(d.adbin, d.adrelid), '')),
                            ('identity', a.attidentity::text),
                            ('generated', a.attgenerated::text)) v(attribute, value)
 where r.relkind <> 'S'
union all
select r.kind || ' ' || r.nspname || '.' || r.relname, 'definition', pg_get_viewdef(r.oid, true)
  from rel r where r.relkind in ('v', 'm')
union all
select 'constraint ' || r.nspname || '.' || r.relname || '.' || c.conname, 'definition', pg_get_constraintdef(c.oid)
  from pg_constraint c join rel r on r.oid = c.conrelid
union all
select 'index ' || r.nspname || '.' || i.relname, 'definition', pg_get_indexdef(x.indexrelid)
  from pg_index x join rel r on r.oid = x.indrelid join pg_class i on i.oid = x.indexrelid
union all
select 'trigger ' || r.nspname || '.' || r.relname || '.' || t.tgname, 'definition', pg_get_triggerdef(t.oid)
  from pg_trigger t join rel r on r.oid = t.tgrelid where not t.tgisinternal
union all
select 'sequence ' || r.nspname || '.' || r.relname, v.attribute, v.value
  from rel r join pg_sequence s on s.seqrelid = r.oid
 cross join lateral (values ('type', format_type(s.seqtypid, null)), ('increment', s.seqincrement::text),
                            ('cycle', s.seqcycle::text)) v(attribute, value)
union all
select 'routine ' || f.sig, v.attribute, v.value
  from fun f
 cross join lateral (values ('result', coalesce(pg_get_function_result(f.oid), '')), ('kind', f.prokind::text),
                            ('language', f.lanname::text), ('volatility', f.provolatile::text),
                            ('security definer', f.prosecdef::text), ('strict', f.proisstrict::text),
                            ('settings', coalesce(array_to_string(f.proconfig, ', '), '')),
                            ('body', md5(f.prosrc))) v(attribute, value)
union all
select 'type ' || n.nspname || '.' || t.typname, 'definition',
       case t.typtype
         when 'e' then (select string_agg(e.enumlabel, ', ' order by e.enumsortorder) from pg_enum e where e.enumtypid = t.oid)
         when 'd' then format_type(t.typbasetype, t.typtypmod)
         else t.typtype::text end
  from pg_type t join nsp n on n.oid = t.typnamespace
 where t.typtype in ('e', 'd') and t.oid not in (select objid from ext)
union all
-- The privileges of the suite's role and of everyone; the owner's own depend on who installed.
select 'privileges of ' || r.kind || ' ' || r.nspname || '.' || r.relname, 'granted',
       coalesce(string_agg(case when g.grantee = 0 then 'public' else 'kovar_user' end || ' ' || g.privilege_type, ', '
                           order by g.grantee, g.privilege_type), '')
  from rel r
  left join lateral aclexplode(coalesce(r.relacl, acldefault(case when r.relkind = 'S' then 's' else 'r' end::"char", r.relowner))) g
    on g.grantee = 0 or g.grantee = (select oid from suite_role)
 group by r.kind, r.nspname, r.relname
union all
select 'privileges of routine ' || f.sig, 'granted',
       coalesce(string_agg(case when g.grantee = 0 then 'public' else 'kovar_user' end || ' ' || g.privilege_type, ', '
                           order by g.grantee, g.privilege_type), '')
  from fun f
  left join lateral aclexplode(coalesce(f.proacl, acldefault('f', f.proowner))) g
    on g.grantee = 0 or g.grantee = (select oid from suite_role)
 group by f.sig
union all
select 'privileges of schema ' || n.nspname, 'granted',
       coalesce(string_agg(case when g.grantee = 0 then 'public' else 'kovar_user' end || ' ' || g.privilege_type, ', '
                           order by g.grantee, g.privilege_type), '')
  from pg_namespace n join nsp on nsp.oid = n.oid
  left join lateral aclexplode(coalesce(n.nspacl, acldefault('n', n.nspowner))) g
    on g.grantee = 0 or g.grantee = (select oid from suite_role)
 where n.oid not in (select objid from ext)
 group by n.nspname
union all
select 'setting ' || split_part(c, '=', 1), 'value', substr(c, length(split_part(c, '=', 1)) + 2)
  from pg_db_role_setting s cross join lateral unnest(s.setconfig) c
 where s.setrole = 0 and s.setdatabase = (select oid from pg_database where datname = current_database())
)SQL";

bool tableExists(AdminConnection &connection, const QString &name)
{
    return connection.scalar(QStringLiteral("select (to_regclass($1) is not null)::text"), {name}) == QLatin1String("true");
}

} // namespace

CatalogDescription CatalogDescription::read(AdminConnection &connection)
{
    CatalogDescription description;
    for (const QStringList &row : connection.rows(QString::fromUtf8(DescriptionSql)))
        description.objects[row.value(0)][row.value(1)] = row.value(2);
    const QString version = tableExists(connection, QStringLiteral("kovar.versao_contrato"))
        ? connection.scalar(QStringLiteral("select max(versao)::text from kovar.versao_contrato"))
        : QString();
    description.objects[QStringLiteral("contract version")][QStringLiteral("version")] =
        version.isNull() ? QStringLiteral("none") : version;
    return description;
}

RoleFacts RoleFacts::read(AdminConnection &connection)
{
    RoleFacts facts;
    const QStringList role = connection.rows(QStringLiteral(
        "select r.rolcanlogin::text from pg_roles r where r.rolname = 'kovar_user'")).value(0);
    facts.suiteRoleExists = !role.isEmpty();
    facts.suiteRoleCanLogIn = role.value(0) == QLatin1String("true");
    facts.rolePasswordStored = tableExists(connection, QStringLiteral("kovar.role_senha"))
        && !connection.scalar(QStringLiteral("select 1 from kovar.role_senha where papel = 'kovar_user'")).isNull();
    if (!facts.suiteRoleExists)
        return facts;
    const QList<QStringList> logins = connection.rows(QStringLiteral(
        "select r.rolname, r.rolinherit::text,"
        "       exists (select 1 from pg_db_role_setting s cross join lateral unnest(s.setconfig) c"
        "                where s.setrole = r.oid and c = 'log_parameter_max_length=0'"
        "                  and s.setdatabase in (0, (select oid from pg_database where datname = current_database())))::text"
        "  from pg_roles r"
        " where r.rolcanlogin and not r.rolsuper and r.rolname <> 'kovar_user'"
        "   and pg_has_role(r.oid, 'kovar_user', 'MEMBER')"
        " order by r.rolname"));
    for (const QStringList &login : logins) {
        facts.logins.append({login.value(0), login.value(1) == QLatin1String("true"),
                             login.value(2) == QLatin1String("true")});
    }
    return facts;
}

} // namespace kovar::admin
