-- Roles of the suite and their privileges.
--
-- kovar_user holds every privilege of the suite's users. The login roles are its members without
-- inheriting: a session works on the suite's objects only after it has enabled the role with its
-- password (kovar.enable_role), as the host and the module do right after connecting.
-- Roles are cluster-wide and several suite databases share a cluster, so they are created only
-- when missing. The logins themselves are the site's (the admin command adds them); the demo
-- logins come with the demo data.

do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'kovar_user') then
    create role kovar_user nologin;
  end if;
end;
$$;

-- The role password: only its hash is kept, in a table that only the owner reads.
create table kovar.role_senha (
  papel       name primary key,
  senha_hash  text not null
);
revoke all on kovar.role_senha from public;
-- The installer stores the hash with the password as a bound value, so that no statement text (nor
-- the server's statement log) ever holds the password.

-- True when the password is the role's. Runs as the owner: the caller cannot read the hashes.
create function kovar.verifica_senha_role(p_role text, p_password text) returns boolean
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
  select exists (select 1
                   from kovar.role_senha r
                  where r.papel = lower(p_role)
                    and r.senha_hash = public.crypt(p_password, r.senha_hash))
$$;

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
create function kovar.enable_role(p_role text, p_password text) returns void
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

-- Privileges. Before the role is enabled a login may only enable it.
revoke execute on all functions in schema kovar, kovar_fis, kovar_rh, kovar_ger, kovar_man, kovar_mat from public;
grant usage on schema kovar to public;
grant execute on function kovar.enable_role(text, text), kovar.verifica_senha_role(text, text),
                           kovar.habilita_sessao(text, text) to public;

grant usage on schema kovar, kovar_fis, kovar_rh, kovar_ger, kovar_man, kovar_mat to kovar_user;
grant select on all tables in schema kovar, kovar_fis, kovar_rh, kovar_ger, kovar_man, kovar_mat to kovar_user;
revoke all on kovar.role_senha, kovar.sessao_papel from kovar_user;
revoke all on kovar.kovar_session_dados, kovar_fis.inconsistencia_contabilizacao_dados,
              kovar_fis.inconsistencia_contabil_pendente from kovar_user;
grant execute on all functions in schema kovar, kovar_fis, kovar_rh, kovar_ger, kovar_man, kovar_mat to kovar_user;
-- The loopback's connection string names the server's socket, and pending rows are taken away only
-- by the package: both are the owner's business.
revoke execute on function kovar_fis.conexao_loopback(),
                           kovar_fis.inconsistencia_contabil_pendente_remove(text, bigint[]) from kovar_user;
grant usage, select on all sequences in schema kovar_mat to kovar_user;

-- What the module and the host write.
grant insert, delete on kovar.kovar_session to kovar_user;
grant delete on kovar_fis.inconsistencia_contabilizacao to kovar_user;
grant insert, update, delete on kovar_mat.solicitacao_lote, kovar_mat.solicitacao_compra,
                                kovar_mat.solicitacao_compra_anexos to kovar_user;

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
