-- The server decides what a session of the suite reads and writes: only a session that gave the
-- role password has the role's rights (row-level security on every table, a check in the owner's
-- routines), lots, requests and attachments only of the login's companies and within its
-- permission flags, approvals and closing stamps only as the module's rules give them. The
-- per-session views become security barriers and the request views read with the caller's rights.
-- Server sessions that have enabled the suite's role with its password (kovar.enable_role). A
-- member of kovar_user can take the role with SET ROLE without any password; what it then reads
-- and writes is decided by this table, which only the owner's routines write, and which the
-- row-level security policies of every table of the suite consult (roles.sql). One row per
-- backend id, with a random key that only the session that enabled the role holds (in its setting
-- kovar.sessao_chave): a later session with the same backend id does not know it.
create table kovar.sessao_papel (
  pid            integer primary key,
  chave          text not null,
  usuario        name not null default session_user,
  habilitada_em  timestamp with time zone not null default now()
);

-- True when the current session has enabled the suite's role, or is a superuser's (the suite's
-- own). Runs as the owner: the caller can neither read nor write the table.
create function kovar.sessao_habilitada() returns boolean
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
  select coalesce((select r.rolsuper from pg_authid r where r.rolname = session_user), false)
         or exists (select 1
                      from kovar.sessao_papel s
                     where s.pid = pg_backend_pid()
                       and s.chave = current_setting('kovar.sessao_chave', true))
$$;

-- Refuses a routine that runs as the owner to a session that has not enabled the suite's role (a
-- member of kovar_user that took it with SET ROLE).
create function kovar.exige_sessao_habilitada() returns void
language plpgsql stable
as $$
begin
  if not kovar.sessao_habilitada() then
    raise exception 'A sessão de % não habilitou o papel do sistema.', upper(session_user::text)
      using errcode = '42501', hint = 'Enable the role with kovar.enable_role and the role password first.';
  end if;
end;
$$;

-- Whether the rules the server holds for the suite's sessions bind the current role: kovar_user
-- (or a member that inherits it), not a superuser, whose work (the installer, the suite's own
-- processes) is not the module's.
create function kovar.sessao_da_suite() returns boolean
language sql stable
as $$
  select coalesce((select not r.rolsuper and pg_has_role(r.oid, 'kovar_user', 'MEMBER')
                     from pg_roles r
                    where r.rolname = current_user), false)
$$;

-- The companies the session's login is given; none until the session has enabled the suite's
-- role. Runs as the owner: the row-level security of the lots, requests and attachments reads it.
create function kovar.empresas_usuario() returns integer[]
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
  select coalesce(array_agg(ue.codigo_empresa order by ue.codigo_empresa), '{}')
    from kovar.usuario_empresa ue
   where ue.usuario = lower(session_user::text)
     and kovar.sessao_habilitada()
$$;

-- The company may be chosen only among the login's; the language changes, so the routine is made again.
drop function kovar.pkg_kovar_set_empresa(double precision);
-- Session state lives in custom settings of the session, so two sessions never share it. A
-- session of the suite may choose only a company its login is given.
create function kovar.pkg_kovar_set_empresa(p_codigo_empresa double precision) returns void
language plpgsql volatile
as $$
declare
  v_empresa integer := kovar.codigo(p_codigo_empresa);
begin
  if v_empresa is not null and kovar.sessao_da_suite() and not v_empresa = any (kovar.empresas_usuario()) then
    raise exception 'O usuário % não tem acesso à empresa %.', upper(session_user::text), v_empresa
      using errcode = '42501';
  end if;
  perform set_config('kovar.empresa', coalesce(v_empresa::text, ''), false);
end;
$$;

-- The permission flag stored for the session's login (1 = denied); null when the login has no row.
create function kovar.flag_usuario(p_flag text) returns integer
language sql stable
as $$
  select case p_flag when 'no_insert' then p.no_insert
                     when 'no_update' then p.no_update
                     when 'no_delete' then p.no_delete end
    from kovar.usuario_permissao p
   where p.usuario = lower(session_user::text)
$$;

-- Permission flags: 1 when the session may not insert, update or delete. A flag set for the
-- session may deny more than the one stored for the login, never less; null when neither exists
-- (callers read 0). The setting is the session's own to write, so a value other than the
-- package's is ignored.
create or replace function kovar.pkg_kovar_flag(p_flag text) returns integer
language plpgsql stable
as $$
declare
  v_sessao text := nullif(current_setting('kovar.' || p_flag, true), '');
  v_flag   integer := kovar.flag_usuario(p_flag);
begin
  if v_sessao is null or v_sessao not in ('0', '1') then
    return v_flag;
  end if;
  return greatest(v_sessao::integer, coalesce(v_flag, 0));
end;
$$;

-- The operation a permission flag denies, as the messages name it.
create function kovar.operacao_da_flag(p_flag text) returns text
language sql immutable
as $$
  select case p_flag when 'no_insert' then 'incluir' when 'no_update' then 'alterar' when 'no_delete' then 'excluir' end
$$;

-- Statement trigger of the tables the module writes: a session of the suite whose flag denies
-- the operation is refused by the server, whatever client it uses.
create function kovar.exige_permissao_operacao() returns trigger
language plpgsql
as $$
declare
  v_flag text := case tg_op when 'INSERT' then 'no_insert' when 'UPDATE' then 'no_update' else 'no_delete' end;
begin
  if kovar.sessao_da_suite() and kovar.pkg_kovar_flag(v_flag) = 1 then
    raise exception 'O usuário % não tem permissão para % registros de %.',
                    upper(session_user::text), kovar.operacao_da_flag(v_flag), upper(tg_table_name)
      using errcode = '42501';
  end if;
  return null;
end;
$$;

-- True when a stamp written by a session is the server's present moment as the session reads it
-- (its time zone): not later than now, and not older than the minutes a save takes between
-- reading the moment and writing it.
create function kovar.momento_do_servidor(p_momento timestamp) returns boolean
language sql volatile
as $$
  select p_momento <= clock_timestamp()::timestamp
     and p_momento >= clock_timestamp()::timestamp - interval '10 minutes'
$$;

-- Restricts (1) or frees (0) an operation for this session only; null returns to the user's flag.
-- A session of the suite cannot free what its login is denied.
create or replace function kovar.pkg_kovar_set_flag(p_flag text, p_valor double precision) returns void
language plpgsql volatile
as $$
begin
  if p_valor is not null and p_valor not in (0, 1) then
    raise exception 'Valor de permissão inválido: % (use 0 ou 1)', p_valor using errcode = '22023';
  end if;
  if p_valor = 0 and kovar.sessao_da_suite() and coalesce(kovar.flag_usuario(p_flag), 0) = 1 then
    raise exception 'O usuário % não tem permissão para %; a sessão não pode liberá-la.',
                    upper(session_user::text), kovar.operacao_da_flag(p_flag)
      using errcode = '42501';
  end if;
  perform set_config('kovar.' || p_flag, coalesce(p_valor::integer::text, ''), false);
end;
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

-- Records the inconsistencies that the failed posting of this session left pending, so that
-- kovar_fis.inconsistencia_contabilizacao shows them (in the caller's transaction); the pending
-- rows go at once. Returns how many were recorded.
create or replace function kovar_fis.pkg_inconsistencia_contabil_grava_inconsistencia() returns integer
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
create or replace function kovar_fis.pkg_inconsistencia_contabil_zera_inconsistencia() returns void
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

-- What the server holds for every session of the suite's role on the requests and their lots,
-- whatever client writes them: the approval a save may give, the columns that purchasing moves
-- on, and the closing stamp. The suite's own processes (which run as the owner) are not bound.

-- True when the lot's requests allow a reopening: every one is awaiting approval (P, no approval
-- date). Runs as the owner: a request of the lot that the session cannot see still counts.
create function kovar_mat.lote_pode_reabrir(p_id_solicitacao_lote integer) returns boolean
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
  select not exists (select 1
                       from kovar_mat.solicitacao_compra s
                      where s.id_solicitacao_lote = p_id_solicitacao_lote
                        and not coalesce(s.aprovado = 'P' and s.data_aprovacao is null, false))
$$;

-- An approval flag set where there was none: S only for a material whose identification asks for
-- no confirmation and that is released for purchase, by the session's own user at the server's
-- moment; P (awaiting approval, which grants nothing) with no approver or date.
create function kovar_mat.aprovacao_automatica_valida(
  p_codigo_material integer, p_aprovado text, p_autorizante text, p_data_aprovacao timestamp)
returns boolean
language sql volatile
as $$
  select case p_aprovado
           when 'S' then coalesce(i.confirma, 0) = 0 and coalesce(i.compra, 0) = 1 and m.data_visto is not null
                         and upper(p_autorizante) = upper(session_user::text)
                         and (p_data_aprovacao is null or kovar.momento_do_servidor(p_data_aprovacao))
           when 'P' then p_autorizante is null and p_data_aprovacao is null
           else false
         end
    from kovar_mat.material m
    join kovar_mat.identificacao i on i.codigo_identificacao = m.codigo_identificacao
   where m.codigo_material = p_codigo_material
$$;

create function kovar_mat.solicitacao_compra_valida_aprovacao() returns trigger
language plpgsql
as $$
begin
  if not kovar.sessao_da_suite() then
    return new;
  end if;
  if tg_op = 'INSERT' then
    if coalesce(new.numero_processo, 0) <> 0 or coalesce(new.ordem_compra, 0) <> 0
       or new.id_item_compra is not null or new.data_baixa is not null then
      raise exception 'A solicitação de compra %/% não pode ser incluída com processo, ordem de compra ou baixa: o setor de compras os registra.',
                      new.ano_solicitacao, new.numero_solicitacao
        using errcode = '42501';
    end if;
  else
    if (new.ano_processo, new.numero_processo, new.ordem_compra, new.id_item_compra, new.data_baixa)
       is distinct from (old.ano_processo, old.numero_processo, old.ordem_compra, old.id_item_compra, old.data_baixa) then
      raise exception 'O processo, a ordem de compra e a baixa da solicitação de compra %/% são registrados pelo setor de compras.',
                      old.ano_solicitacao, old.numero_solicitacao
        using errcode = '42501';
    end if;
    if (new.aprovado, new.data_aprovacao, new.autorizante)
       is not distinct from (old.aprovado, old.data_aprovacao, old.autorizante) then
      return new;
    end if;
    if old.aprovado is not null then
      raise exception 'A aprovação da solicitação de compra %/% não pode ser alterada.',
                      old.ano_solicitacao, old.numero_solicitacao
        using errcode = '42501';
    end if;
  end if;
  if new.aprovado is null then
    if new.data_aprovacao is not null or new.autorizante is not null then
      raise exception 'A solicitação de compra %/% não pode ter aprovador nem data de aprovação sem estar aprovada.',
                      new.ano_solicitacao, new.numero_solicitacao
        using errcode = '42501';
    end if;
    return new;
  end if;
  if not coalesce(kovar_mat.aprovacao_automatica_valida(new.codigo_material, new.aprovado, new.autorizante,
                                                        new.data_aprovacao), new.aprovado = 'P' and new.autorizante is null
                                                                            and new.data_aprovacao is null) then
    raise exception 'A solicitação de compra %/% não pode ser gravada com a aprovação "%": o material exige confirmação, não está liberado para compra, ou o aprovador e a data não são os da sessão.',
                    new.ano_solicitacao, new.numero_solicitacao, new.aprovado
      using errcode = '42501';
  end if;
  return new;
end;
$$;

create trigger solicitacao_compra_aprovacao
  before insert or update on kovar_mat.solicitacao_compra
  for each row execute function kovar_mat.solicitacao_compra_valida_aprovacao();

-- The closing stamp: written only with the session's own user and the server's moment, over no
-- other stamp.
create function kovar_mat.solicitacao_lote_valida_fechamento() returns trigger
language plpgsql
as $$
begin
  if not kovar.sessao_da_suite()
     or (tg_op = 'UPDATE' and (new.usuario_fechamento, new.data_fechamento)
                              is not distinct from (old.usuario_fechamento, old.data_fechamento)) then
    return new;
  end if;
  if new.usuario_fechamento is null and new.data_fechamento is null then
    return new; -- a reopening: solicitacao_lote_reabertura judges it when the transaction commits
  end if;
  if (tg_op = 'UPDATE' and (old.usuario_fechamento is not null or old.data_fechamento is not null))
     or upper(new.usuario_fechamento) is distinct from upper(session_user::text)
     or new.data_fechamento is null or not kovar.momento_do_servidor(new.data_fechamento) then
    raise exception 'O fechamento da solicitação de compra % só pode ser registrado pelo próprio usuário, com a data e a hora do servidor.',
                    new.id_solicitacao_lote
      using errcode = '42501';
  end if;
  return new;
end;
$$;

create trigger solicitacao_lote_fechamento
  before insert or update on kovar_mat.solicitacao_lote
  for each row execute function kovar_mat.solicitacao_lote_valida_fechamento();

-- A reopening is judged on the requests as the transaction leaves them, at its commit: the
-- module checks them itself after writing the lot (and shows its own refusal), and a reopening
-- is refused however its statements are ordered.
create function kovar_mat.solicitacao_lote_valida_reabertura() returns trigger
language plpgsql
as $$
begin
  if kovar.sessao_da_suite() and not kovar_mat.lote_pode_reabrir(new.id_solicitacao_lote) then
    raise exception 'A solicitação de compra % só pode ser reaberta com todas as solicitações aguardando aprovação.',
                    new.id_solicitacao_lote
      using errcode = '42501';
  end if;
  return null;
end;
$$;

create constraint trigger solicitacao_lote_reabertura
  after update on kovar_mat.solicitacao_lote
  deferrable initially deferred
  for each row
  when (new.usuario_fechamento is null and new.data_fechamento is null
        and (old.usuario_fechamento is not null or old.data_fechamento is not null))
  execute function kovar_mat.solicitacao_lote_valida_reabertura();

-- The login's permission flags on the tables the module writes.
create trigger solicitacao_lote_permissao
  before insert or update or delete on kovar_mat.solicitacao_lote
  for each statement execute function kovar.exige_permissao_operacao();
create trigger solicitacao_compra_permissao
  before insert or update or delete on kovar_mat.solicitacao_compra
  for each statement execute function kovar.exige_permissao_operacao();
create trigger solicitacao_compra_anexos_permissao
  before insert or update or delete on kovar_mat.solicitacao_compra_anexos
  for each statement execute function kovar.exige_permissao_operacao();

-- Records that the session has given the role's password (kovar.sessao_papel), when it has: a new
-- random key in the table and in the session's own setting. Runs as the owner: no session writes
-- that table itself. Rolled back with the caller's transaction, as the SET ROLE that follows.
create function kovar.habilita_sessao(p_role text, p_password text) returns boolean
language plpgsql volatile security definer set search_path = pg_catalog, pg_temp
as $$
declare
  v_chave text;
begin
  if not kovar.verifica_senha_role(p_role, p_password) then
    return false;
  end if;
  v_chave := encode(public.gen_random_bytes(24), 'hex');
  insert into kovar.sessao_papel (pid, chave) values (pg_backend_pid(), v_chave)
  on conflict (pid) do update set chave = excluded.chave, usuario = excluded.usuario, habilitada_em = excluded.habilitada_em;
  perform set_config('kovar.sessao_chave', v_chave, false);
  return true;
end;
$$;

-- Enables a role of the suite for the session (role names match without regard to case). It runs
-- with the caller's rights: SET ROLE is refused inside a security-definer function. SET ROLE alone
-- gives nothing: the tables' policies let in only a session that habilita_sessao recorded.
create or replace function kovar.enable_role(p_role text, p_password text) returns void
language plpgsql volatile
as $$
begin
  if not kovar.habilita_sessao(p_role, p_password) then
    raise exception 'Não foi possível habilitar o papel %: senha inválida.', upper(coalesce(p_role, ''))
      using errcode = '28P01';
  end if;
  execute format('set role %I', lower(p_role));
end;
$$;

-- The per-session views as security barriers that also ask for an enabled session.
create or replace view kovar.kovar_session with (security_barrier) as
  select name, c_value, n_value
    from kovar.kovar_session_dados
   where sessao = kovar.sessao_id()
     and kovar.sessao_habilitada()
  with cascaded check option;
create or replace view kovar_fis.inconsistencia_contabilizacao with (security_barrier) as
  select codigo_empresa, data, chave, especie, documento, descricao_erro
    from kovar_fis.inconsistencia_contabilizacao_dados
   where sessao = kovar.sessao_id()
     and kovar.sessao_habilitada()
  with cascaded check option;

-- The request views read their tables with the caller's rights, under the tables' policies.
alter view kovar_mat.v_almoxarifado set (security_invoker);
alter view kovar_mat.v_solicitacao_compra_usuario set (security_invoker);
alter view kovar_mat.v_solicitacao_compra_aberto set (security_invoker);

-- Privileges of the new routines and of the table of enabled sessions, as the base files give them.
revoke execute on all functions in schema kovar, kovar_fis, kovar_rh, kovar_ger, kovar_man, kovar_mat from public;
grant execute on function kovar.enable_role(text, text), kovar.verifica_senha_role(text, text),
                           kovar.habilita_sessao(text, text) to public;
grant execute on all functions in schema kovar, kovar_fis, kovar_rh, kovar_ger, kovar_man, kovar_mat to kovar_user;
revoke execute on function kovar_fis.conexao_loopback(),
                           kovar_fis.inconsistencia_contabil_pendente_remove(text, bigint[]) from kovar_user;
grant select on kovar.sessao_papel to kovar_user;
revoke all on kovar.sessao_papel from kovar_user;

-- Row-level security on every table of the suite (the contract version excepted, which anyone may
-- read). A role of the suite sees and writes rows only in a session that gave the role password
-- (kovar.sessao_habilitada); lots, requests and attachments only of the companies the login is
-- given (a row without a company is left to the column's own constraint, whose message says so).
-- The owner's routines are not bound. The session check is a subquery, so that a statement
-- asks it once. A table added later gets the same two policies.
do $$
declare
  t record;
begin
  for t in select n.nspname, c.relname
             from pg_class c
             join pg_namespace n on n.oid = c.relnamespace
            where c.relkind = 'r'
              and n.nspname in ('kovar', 'kovar_fis', 'kovar_rh', 'kovar_ger', 'kovar_man', 'kovar_mat')
              and (n.nspname, c.relname) <> ('kovar', 'versao_contrato')
            order by 1, 2
  loop
    execute format('alter table %I.%I enable row level security', t.nspname, t.relname);
    execute format('create policy papel_habilitado on %I.%I as restrictive to kovar_user'
                   ' using ((select kovar.sessao_habilitada())) with check ((select kovar.sessao_habilitada()))',
                   t.nspname, t.relname);
    if (t.nspname, t.relname) not in (('kovar_mat', 'solicitacao_lote'), ('kovar_mat', 'solicitacao_compra'),
                                      ('kovar_mat', 'solicitacao_compra_anexos')) then
      execute format('create policy acesso on %I.%I to kovar_user using (true)', t.nspname, t.relname);
    end if;
  end loop;
end;
$$;

create policy empresa_do_usuario on kovar_mat.solicitacao_lote to kovar_user
  using (codigo_empresa is null or codigo_empresa = any ((select kovar.empresas_usuario())::integer[]));
create policy empresa_do_usuario on kovar_mat.solicitacao_compra to kovar_user
  using (codigo_empresa is null or codigo_empresa = any ((select kovar.empresas_usuario())::integer[]));
-- An attachment belongs to the company of its request, as the request's own policy shows it.
create policy empresa_do_usuario on kovar_mat.solicitacao_compra_anexos to kovar_user
  using (exists (select 1
                   from kovar_mat.solicitacao_compra s
                  where s.ano_solicitacao = solicitacao_compra_anexos.ano_solicitacao
                    and s.numero_solicitacao = solicitacao_compra_anexos.numero_solicitacao));
