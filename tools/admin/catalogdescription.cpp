/*
 * Describes a database as two levels of text, mapping each object key to its attributes and each
 * attribute to its value, so that two databases can be compared entry by entry. read() runs one
 * catalog query that yields a (key, attribute, value) row per attribute and stores each row. It
 * then adds a "contract version" entry taken from kovar.versao_contrato. Values are built from
 * names rather than object identifiers, and a superuser owner reads "a superuser" whichever
 * superuser it is. Routine bodies appear as an md5 hash and privileges as sorted lists.
 */
#include "catalogdescription.h"

#include "adminconnection.h"

namespace kovar::admin {

namespace {

// One statement, one row per attribute of an object: (key, attribute, value). Objects that belong
// to an extension are the extension's, described by its name alone. Every kind of object that
// can change what a session may see or do is here by the catalog, not by a list of the suite's
// names: owners, every grantee's privileges down to columns, row security and its policies, view
// options, rules, the state of triggers, publications and default privileges.
const char *const DescriptionSql = R"SQL(
with ext as (select objid from pg_depend where deptype = 'e'),
-- Who owns an object: "a superuser" for any superuser (install and check may run as different
-- ones), otherwise the role by name, which no object of a database installed by a superuser shows.
who as (select oid, case when rolsuper then 'a superuser' else rolname::text end as name from pg_roles),
nsp as (select oid, nspname, nspowner, nspacl from pg_namespace
         where nspname !~ '^pg_' and nspname <> 'information_schema'),
rel as (select c.oid, c.relname, c.relkind, n.nspname,
               case c.relkind when 'v' then 'view' when 'm' then 'materialized view' when 'S' then 'sequence'
                              when 'f' then 'foreign table' else 'table' end as kind,
               c.relacl, c.relowner, c.reloptions, c.relrowsecurity, c.relforcerowsecurity
          from pg_class c join nsp n on n.oid = c.relnamespace
         where c.relkind in ('r', 'p', 'v', 'm', 'S', 'f') and c.oid not in (select objid from ext)),
fun as (select p.oid, n.nspname, p.proname, p.proacl, p.proowner,
               n.nspname || '.' || p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')' as sig,
               p.prokind, p.provolatile, p.prosecdef, p.proisstrict, p.proconfig, p.prosrc, l.lanname
          from pg_proc p join nsp n on n.oid = p.pronamespace join pg_language l on l.oid = p.prolang
         where p.oid not in (select objid from ext)),
-- Every access control list to describe, with the owner whose own privileges go without saying.
-- Of the database itself only everyone's privileges: which logins may connect is the site's.
acl as (select 'privileges of ' || kind || ' ' || nspname || '.' || relname as object, 'granted' as attribute,
               coalesce(relacl, acldefault(case when relkind = 'S' then 's' else 'r' end::"char", relowner)) as acl,
               relowner as owner, false as public_only
          from rel
        union all
        select 'column ' || r.nspname || '.' || r.relname || '.' || a.attname, 'granted', a.attacl,
               r.relowner, false
          from rel r join pg_attribute a on a.attrelid = r.oid and a.attnum > 0 and not a.attisdropped
         where r.relkind <> 'S'
        union all
        select 'privileges of routine ' || sig, 'granted', coalesce(proacl, acldefault('f', proowner)), proowner, false
          from fun
        union all
        select 'privileges of schema ' || nspname, 'granted', coalesce(nspacl, acldefault('n', nspowner)), nspowner, false
          from nsp where oid not in (select objid from ext)
        union all
        select 'privileges of the database', 'granted', coalesce(datacl, acldefault('d', datdba)), datdba, true
          from pg_database where datname = current_database()),
state(code, word) as (values ('O', 'enabled'), ('D', 'disabled'), ('R', 'on replica only'), ('A', 'always'))
select 'schema ' || nspname, v.attribute, v.value
  from nsp
 cross join lateral (values ('exists', 'yes'), ('owner', (select name from who where who.oid = nspowner))) v(attribute, value)
 where nspname <> 'public' and oid not in (select objid from ext)
union all
select 'extension ' || extname, 'exists', 'yes' from pg_extension where extname <> 'plpgsql'
union all
select kind || ' ' || nspname || '.' || relname, v.attribute, v.value
  from rel
 cross join lateral (values ('exists', 'yes'), ('owner', (select name from who where who.oid = relowner)),
                            ('options', coalesce(array_to_string(reloptions, ', '), ''))) v(attribute, value)
union all
select 'table ' || r.nspname || '.' || r.relname, v.attribute, v.value
  from rel r
 cross join lateral (values ('row security', r.relrowsecurity::text), ('forced row security', r.relforcerowsecurity::text),
                            ('disabled internal triggers',
                             (select count(*) from pg_trigger t where t.tgrelid = r.oid and t.tgisinternal
                                                                  and t.tgenabled = 'D')::text)) v(attribute, value)
 where r.kind = 'table'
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
select 'trigger ' || r.nspname || '.' || r.relname || '.' || t.tgname, v.attribute, v.value
  from pg_trigger t join rel r on r.oid = t.tgrelid join state s on s.code = t.tgenabled
 cross join lateral (values ('definition', pg_get_triggerdef(t.oid)), ('state', s.word)) v(attribute, value)
 where not t.tgisinternal
union all
select 'rule ' || r.nspname || '.' || r.relname || '.' || w.rulename, v.attribute, v.value
  from pg_rewrite w join rel r on r.oid = w.ev_class join state s on s.code = w.ev_enabled
 cross join lateral (values ('definition', pg_get_ruledef(w.oid, true)), ('state', s.word)) v(attribute, value)
 where w.rulename <> '_RETURN'
union all
select 'policy ' || r.nspname || '.' || r.relname || '.' || p.polname, v.attribute, v.value
  from pg_policy p join rel r on r.oid = p.polrelid
 cross join lateral (values ('command', case p.polcmd when 'r' then 'select' when 'a' then 'insert' when 'w' then 'update'
                                                      when 'd' then 'delete' else 'all' end),
                            ('permissive', p.polpermissive::text),
                            ('roles', (select string_agg(case when g = 0 then 'public' else pg_get_userbyid(g)::text end, ', '
                                                         order by 1)
                                         from unnest(p.polroles) g)),
                            ('using', coalesce(pg_get_expr(p.polqual, p.polrelid), '')),
                            ('with check', coalesce(pg_get_expr(p.polwithcheck, p.polrelid), ''))) v(attribute, value)
union all
select 'event trigger ' || e.evtname, v.attribute, v.value
  from pg_event_trigger e join state s on s.code = e.evtenabled
 cross join lateral (values ('event', e.evtevent::text), ('routine', e.evtfoid::regprocedure::text), ('state', s.word),
                            ('tags', coalesce(array_to_string(e.evttags, ', '), ''))) v(attribute, value)
union all
select 'publication ' || p.pubname, v.attribute, v.value
  from pg_publication p
 cross join lateral (values ('all tables', p.puballtables::text),
                            ('operations', concat_ws(', ', case when p.pubinsert then 'insert' end, case when p.pubupdate then 'update' end,
                                                     case when p.pubdelete then 'delete' end,
                                                     case when p.pubtruncate then 'truncate' end))) v(attribute, value)
union all
select 'publication ' || p.pubname || ': table ' || n.nspname || '.' || c.relname, 'exists', 'yes'
  from pg_publication_rel pr join pg_publication p on p.oid = pr.prpubid
  join pg_class c on c.oid = pr.prrelid join pg_namespace n on n.oid = c.relnamespace
union all
select 'publication ' || p.pubname || ': schema ' || n.nspname, 'exists', 'yes'
  from pg_publication_namespace pn join pg_publication p on p.oid = pn.pnpubid join pg_namespace n on n.oid = pn.pnnspid
union all
select 'subscription ' || subname, 'exists', 'yes'
  from pg_subscription where subdbid = (select oid from pg_database where datname = current_database())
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
                            ('body', md5(f.prosrc)),
                            ('owner', (select name from who where who.oid = f.proowner))) v(attribute, value)
union all
select 'type ' || n.nspname || '.' || t.typname, v.attribute, v.value
  from pg_type t join nsp n on n.oid = t.typnamespace
 cross join lateral (values ('definition',
                             case t.typtype
                               when 'e' then (select string_agg(e.enumlabel, ', ' order by e.enumsortorder)
                                                from pg_enum e where e.enumtypid = t.oid)
                               when 'd' then format_type(t.typbasetype, t.typtypmod)
                               else t.typtype::text end),
                            ('owner', (select name from who where who.oid = t.typowner))) v(attribute, value)
 where t.typtype in ('e', 'd') and t.oid not in (select objid from ext)
union all
-- Every grantee's privileges but the owner's own; a grant option shows, as it lets the grantee
-- pass the privilege on.
select a.object, a.attribute,
       coalesce(string_agg(case when g.grantee = 0 then 'public' else pg_get_userbyid(g.grantee)::text end
                           || ' ' || g.privilege_type || case when g.is_grantable then ' with grant option' else '' end,
                           ', ' order by case when g.grantee = 0 then '' else pg_get_userbyid(g.grantee)::text end,
                                         g.privilege_type), '')
  from acl a
  left join lateral aclexplode(a.acl) g on g.grantee <> a.owner and (g.grantee = 0 or not a.public_only)
 group by a.object, a.attribute
union all
-- Default privileges: one object per grant that differs from PostgreSQL's own defaults.
select 'default privilege: ' || case when g.grantee = 0 then 'public' else pg_get_userbyid(g.grantee)::text end
       || ' ' || g.privilege_type || ' on '
       || case d.defaclobjtype when 'r' then 'tables' when 'S' then 'sequences' when 'f' then 'routines'
                               when 'T' then 'types' else 'schemas' end
       || ' created by ' || (select name from who where who.oid = d.defaclrole)
       || coalesce(' in schema ' || (select nspname from pg_namespace where oid = d.defaclnamespace), ''),
       'grant option', g.is_grantable::text
  from pg_default_acl d
 cross join lateral (select * from aclexplode(d.defaclacl)
                     except
                     select * from aclexplode(acldefault(case d.defaclobjtype when 'S' then 's' else d.defaclobjtype end,
                                                         d.defaclrole))) g
 where g.grantee <> d.defaclrole
union all
select 'setting ' || split_part(c, '=', 1), 'value', substr(c, length(split_part(c, '=', 1)) + 2)
  from pg_db_role_setting s cross join lateral unnest(s.setconfig) c
 where s.setrole = 0 and s.setdatabase = (select oid from pg_database where datname = current_database())
)SQL";

// Tells whether a relation of that name exists. to_regclass yields null for an unknown name
// instead of raising an error, and the boolean cast to text is "true" or "false", so only "true"
// counts. The name travels as a bound parameter, and the schema-qualified name read() passes does
// not depend on search_path.
bool tableExists(AdminConnection &connection, const QString &name)
{
    return connection.scalar(QStringLiteral("select (to_regclass($1) is not null)::text"), {name}) == QLatin1String("true");
}

} // namespace

// Where an access list is null, meaning the owner's defaults, the query puts acldefault in its
// place, using 's' for sequences. A table never granted on therefore describes the same as one
// whose grants were set back to the defaults. Each list becomes one "granted" value that leaves
// out grants to the owner, marks those with grant option, and sorts public first, then by grantee
// and privilege, as in "public USAGE, reader SELECT". A null column list gives ''. For the
// database itself only grants to public count, through public_only.
CatalogDescription CatalogDescription::read(AdminConnection &connection)
{
    // Schemas whose names start with pg_ are left out, as is information_schema, and so are
    // objects that pg_depend records as belonging to an extension. Extensions appear by name
    // alone, with plpgsql left out. The public schema gets no existence or owner entry, though its
    // privileges are still described.
    CatalogDescription description;
    // Every row of the query has three columns. Default privileges appear only where they differ
    // from the defaults for that role and kind, since acldefault's grants are removed with except.
    // Database settings are split at the first '=': for "work_mem=64MB", split_part gives
    // "work_mem", eight characters long, and substr from position 10 gives "64MB". A value that
    // itself holds '=' therefore stays whole.
    for (const QStringList &row : connection.rows(QString::fromUtf8(DescriptionSql)))
        description.objects[row.value(0)][row.value(1)] = row.value(2);
    // The table's existence is checked first because querying a missing table would fail the
    // statement, AdminConnection would throw, and inside a transaction such as adopt's the whole
    // transaction would abort. max(versao) is the newest recorded version, as text.
    const QString version = tableExists(connection, QStringLiteral("kovar.versao_contrato"))
        ? connection.scalar(QStringLiteral("select max(versao)::text from kovar.versao_contrato"))
        : QString();
    // A missing table and an empty one both come out as "none", because max over no rows is null
    // and scalar returns that as a null QString. A database without a version therefore differs
    // from any database that records one.
    description.objects[QStringLiteral("contract version")][QStringLiteral("version")] =
        version.isNull() ? QStringLiteral("none") : version;
    // Each table also carries a count of its disabled internal triggers, the triggers that enforce
    // foreign keys, so switching them off shows as a nonzero count. The states of user triggers,
    // rules and event triggers are spelled out through the state codes O, D, R and A, and policy
    // commands are named.
    return description;
}

} // namespace kovar::admin
