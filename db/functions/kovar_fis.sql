-- Ledger account package and the accounting inconsistency package.

-- 1 when the account has sub-accounts (a synthetic account), 0 for a leaf account or an unknown
-- code; null for a null code.
create function kovar_fis.pkg_conta_contabil_possui_filhos(p_codigo_conta_contabil double precision)
returns integer
language sql stable
as $$
  select case
           when p_codigo_conta_contabil is null then null
           when exists (select 1
                          from kovar_fis.conta_contabil c
                         where c.codigo_conta_contabil_pai = kovar.codigo(p_codigo_conta_contabil)) then 1
           else 0
         end
$$;

-- The package runs as its owner and touches only the rows of the calling session.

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
create function kovar_fis.pkg_inconsistencia_contabil_registra(
  p_codigo_empresa double precision, p_data timestamp, p_chave double precision,
  p_especie text, p_documento text, p_descricao_erro text)
returns void
language plpgsql volatile security definer set search_path = pg_catalog, pg_temp
as $$
declare
  v_insert text;
begin
  perform kovar.exige_sessao_habilitada();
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

-- Takes pending rows of a session away over the loopback, as they were written: no transaction of a
-- caller ever deletes (or locks) them, so a caller that rolls back after the error window cannot
-- bring them back for a later error, and a loopback never waits for its own caller. Only the
-- package's routines call it.
create function kovar_fis.inconsistencia_contabil_pendente_remove(p_sessao text, p_ids bigint[])
returns void
language plpgsql volatile security definer set search_path = pg_catalog, pg_temp
as $$
begin
  if p_ids is null or cardinality(p_ids) = 0 then
    return;
  end if;
  perform kovar_loopback.dblink_exec(kovar_fis.conexao_loopback(),
    format('delete from kovar_fis.inconsistencia_contabil_pendente where sessao = %L and id = any (%L::bigint[])',
           p_sessao, p_ids), true);
end;
$$;

-- Records the inconsistencies that the failed posting of this session left pending, so that
-- kovar_fis.inconsistencia_contabilizacao shows them (in the caller's transaction); the pending
-- rows go at once. Returns how many were recorded.
create function kovar_fis.pkg_inconsistencia_contabil_grava_inconsistencia() returns integer
language plpgsql volatile security definer set search_path = pg_catalog, pg_temp
as $$
declare
  v_sessao text := kovar.sessao_id();
  v_ids    bigint[];
begin
  perform kovar.exige_sessao_habilitada();
  select array_agg(p.id order by p.id) into v_ids
    from kovar_fis.inconsistencia_contabil_pendente p
   where p.sessao = v_sessao;
  if v_ids is null then
    return 0;
  end if;
  insert into kovar_fis.inconsistencia_contabilizacao_dados
         (sessao, codigo_empresa, data, chave, especie, documento, descricao_erro)
  select v_sessao, p.codigo_empresa, p.data, p.chave, p.especie, p.documento, p.descricao_erro
    from kovar_fis.inconsistencia_contabil_pendente p
   where p.id = any (v_ids)
   order by p.id;
  perform kovar_fis.inconsistencia_contabil_pendente_remove(v_sessao, v_ids);
  return cardinality(v_ids);
end;
$$;

-- Clears the recorded and the pending inconsistencies of this session.
create function kovar_fis.pkg_inconsistencia_contabil_zera_inconsistencia() returns void
language plpgsql volatile security definer set search_path = pg_catalog, pg_temp
as $$
declare
  v_sessao text := kovar.sessao_id();
begin
  perform kovar.exige_sessao_habilitada();
  perform kovar_fis.inconsistencia_contabil_pendente_remove(v_sessao,
    (select array_agg(p.id) from kovar_fis.inconsistencia_contabil_pendente p where p.sessao = v_sessao));
  delete from kovar_fis.inconsistencia_contabilizacao_dados where sessao = v_sessao;
end;
$$;

-- A demo posting to accounting, part of the suite database so that every site can try the error
-- window's way to the accounting inconsistency screen. The suite's postings record every
-- inconsistency they find and then fail with an error whose message carries CTB_ONLINE; this one
-- posts an incoming invoice of the given company that has two, for the calling session only:
--
--     select kovar_fis.pkg_contabilizacao_demo_contabiliza(1)

create function kovar_fis.pkg_contabilizacao_demo_contabiliza(p_codigo_empresa double precision)
returns void
language plpgsql volatile
as $$
declare
  v_data timestamp := timestamp '2026-12-01 00:00:00';
begin
  perform kovar_fis.pkg_inconsistencia_contabil_registra(
    p_codigo_empresa, v_data, 880123, 'NF ENTRADA', '000.123.456',
    'Conta contábil 3.1.01.002 (MATERIAL DE MANUTENÇÃO) exige centro de custo e o item 2 não tem rateio.');
  perform kovar_fis.pkg_inconsistencia_contabil_registra(
    p_codigo_empresa, v_data + interval '1 day', 880124, 'NF ENTRADA', '000.123.457',
    'Histórico padrão 51 não cadastrado para a empresa ' || p_codigo_empresa::integer || '.');
  raise exception 'CTB_ONLINE: os documentos 000.123.456 e 000.123.457 não foram contabilizados; veja as inconsistências.';
end;
$$;
