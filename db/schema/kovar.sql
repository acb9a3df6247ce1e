-- Schemas of the suite and the general schema "kovar": session hand-over, configuration,
-- per-user permissions and the companies each user may work with.

create extension if not exists pgcrypto;
create extension if not exists pg_trgm;

create schema kovar;
create schema kovar_fis;
create schema kovar_rh;
create schema kovar_ger;
create schema kovar_man;
create schema kovar_mat;

-- What the suite's server writes in a transaction of its own (the inconsistencies that a failed
-- posting to accounting found) goes over a loopback connection of dblink, which commits on its
-- own whatever the caller's transaction does. Only the owner's routines reach these functions.
create schema kovar_loopback;
create extension dblink schema kovar_loopback;
revoke all on schema kovar_loopback from public;
revoke execute on all functions in schema kovar_loopback from public;

-- Identifies the current server session. A backend id alone is reused after a disconnect, so
-- the start moment of the backend is part of the key. It runs as its owner because the
-- activity view hides the start moment from a session whose role was changed by SET ROLE.
create function kovar.sessao_id() returns text
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
  select pg_backend_pid()::text || '@' || extract(epoch from a.backend_start)::text
    from pg_stat_activity a
   where a.pid = pg_backend_pid()
$$;

-- Hand-over rows that the host writes for the module. Each session sees and deletes only its
-- own rows: two hosts starting at the same moment never read each other's parameters.
create table kovar.kovar_session_dados (
  id       bigint generated always as identity primary key,
  sessao   text not null default kovar.sessao_id(),
  name     varchar(100) not null,
  c_value  varchar(4000),
  n_value  numeric
);
create index kovar_session_dados_sessao on kovar.kovar_session_dados (sessao);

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

-- The views below run as their owner and filter by session; as security barriers their own
-- conditions are applied before any condition of the caller's, so that no function of the
-- caller's ever sees another session's rows.
create view kovar.kovar_session with (security_barrier) as
  select name, c_value, n_value
    from kovar.kovar_session_dados
   where sessao = kovar.sessao_id()
     and kovar.sessao_habilitada()
  with cascaded check option;

-- The one configuration row of the suite; one column per setting.
create table kovar.config_kovar (
  id                           integer primary key default 1 check (id = 1),
  utiliza_baixa_solicit_compra integer not null default 0 check (utiliza_baixa_solicit_compra in (0, 1)),
  plano_contas_unificado       integer not null default 0 check (plano_contas_unificado in (0, 1)),
  utiliza_grupo_contas         integer not null default 0 check (utiliza_grupo_contas in (0, 1)),
  utiliza_lead_time            integer not null default 0 check (utiliza_lead_time in (0, 1)),
  utiliza_replicacao_dados     integer not null default 0 check (utiliza_replicacao_dados in (0, 1)),
  data_solicitacao_compra      integer not null default 1 check (data_solicitacao_compra in (0, 1))
);
insert into kovar.config_kovar (id) values (1);

-- Operations a database user is denied in the suite's screens (1 = denied). A user without a row
-- is denied nothing.
create table kovar.usuario_permissao (
  usuario    varchar(63) primary key check (usuario = lower(usuario)),
  no_insert  integer not null default 0 check (no_insert in (0, 1)),
  no_update  integer not null default 0 check (no_update in (0, 1)),
  no_delete  integer not null default 0 check (no_delete in (0, 1))
);

-- Companies each database user may work with.
create table kovar.usuario_empresa (
  usuario         varchar(63) not null check (usuario = lower(usuario)),
  codigo_empresa  integer not null,
  primary key (usuario, codigo_empresa)
);
