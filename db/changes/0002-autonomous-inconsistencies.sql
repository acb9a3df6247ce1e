-- The inconsistencies that a failed posting to accounting records survive the posting's failure:
-- kovar_fis.pkg_inconsistencia_contabil_registra writes them over a loopback dblink connection,
-- in a transaction of its own. Needs the server's contrib package (dblink) and a superuser to
-- apply; the server must let the database's owner in over its Unix socket without a password
-- (db/README.md, "Loopback writes").

create schema kovar_loopback;
create extension dblink schema kovar_loopback;
revoke all on schema kovar_loopback from public;
revoke execute on all functions in schema kovar_loopback from public;

-- A value of a libpq connection string, quoted: between single quotes, with its quotes and
-- backslashes escaped.
create function kovar_fis.valor_conexao(p_valor text) returns text
language sql immutable
as $$
  select '''' || replace(replace(p_valor, '\', '\\'), '''', '\''') || ''''
$$;

-- The connection string of a loopback connection to this database as the current role (inside
-- the package: its owner). It goes over the server's first Unix socket, where the server lets the
-- owner in without a password (peer or trust in pg_hba.conf); a server without a socket is
-- reached over TCP on the local host, with the password from the ~/.pgpass of the account the
-- server runs under. No password is ever part of the string (db/README.md, "Loopback writes").
create function kovar_fis.conexao_loopback() returns text
language sql stable
as $$
  select concat_ws(' ',
           'host=' || kovar_fis.valor_conexao(coalesce(
             nullif(btrim(split_part(current_setting('unix_socket_directories'), ',', 1), ' "'), ''),
             'localhost')),
           'port=' || kovar_fis.valor_conexao(current_setting('port')),
           'dbname=' || kovar_fis.valor_conexao(current_database()),
           'user=' || kovar_fis.valor_conexao(current_user),
           'application_name=kovar_loopback')
$$;

-- A posting to accounting calls this for every inconsistency it finds, before it raises its
-- error (whose message carries CTB_ONLINE). That error undoes the posting's statement (and the
-- caller may roll back its whole transaction), so the row is written over a loopback connection
-- in a transaction of its own, as the suite's server does with an autonomous transaction: it is
-- there for grava_inconsistencia whatever becomes of the posting. The row carries the calling
-- session's id, as the loopback is a session of its own.
create or replace function kovar_fis.pkg_inconsistencia_contabil_registra(
  p_codigo_empresa double precision, p_data timestamp, p_chave double precision,
  p_especie text, p_documento text, p_descricao_erro text)
returns void
language plpgsql volatile security definer set search_path = pg_catalog, pg_temp
as $$
declare
  v_insert text;
begin
  -- Values as quoted literals; the date in ISO form, which every DateStyle reads alike.
  v_insert := format('insert into kovar_fis.inconsistencia_contabil_pendente'
                     ' (sessao, codigo_empresa, data, chave, especie, documento, descricao_erro)'
                     ' values (%L, %L, %L::timestamp, %L, %L, %L, %L)',
                     kovar.sessao_id(), p_codigo_empresa::integer,
                     to_char(p_data, 'YYYY-MM-DD HH24:MI:SS.US'), p_chave::bigint,
                     p_especie, p_documento, p_descricao_erro);
  perform kovar_loopback.dblink_exec(kovar_fis.conexao_loopback(), v_insert, true);
exception
  when sqlclient_unable_to_establish_sqlconnection then
    raise exception 'A inconsistência contábil não pôde ser registrada: o servidor recusou a conexão de retorno (dblink) ao banco.'
      using detail = sqlerrm,
            hint = 'The server must let the owner of the suite database in over its Unix socket without a password (db/README.md, "Loopback writes").';
end;
$$;

-- New functions are everyone's until revoked. The loopback's connection string names the server's
-- socket: it is the owner's business.
revoke execute on function kovar_fis.valor_conexao(text), kovar_fis.conexao_loopback() from public;
grant execute on function kovar_fis.valor_conexao(text) to kovar_user;
