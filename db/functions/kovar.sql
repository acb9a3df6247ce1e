-- Session package of the suite (current company, permission flags), company permission, session
-- formats and the translation of server error messages into the text a user should read.
--
-- Codes are taken as double precision: the callers bind numbers of every kind (integer, numeric,
-- floating point, untyped), and all of them convert to double precision implicitly.

-- The integer code that a number stands for; null when it is no valid code (fractional or out
-- of range), so that it matches no row.
create function kovar.codigo(p_valor double precision) returns integer
language sql immutable
as $$
  select case when p_valor = trunc(p_valor) and p_valor between -2147483648 and 2147483647
              then p_valor::integer end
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

-- The company set for this session; null while none is set.
create function kovar.pkg_kovar_get_empresa() returns integer
language sql stable
as $$
  select nullif(current_setting('kovar.empresa', true), '')::integer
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
create function kovar.pkg_kovar_flag(p_flag text) returns integer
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

create function kovar.pkg_kovar_get_no_insert() returns integer
language sql stable as $$ select kovar.pkg_kovar_flag('no_insert') $$;
create function kovar.pkg_kovar_get_no_update() returns integer
language sql stable as $$ select kovar.pkg_kovar_flag('no_update') $$;
create function kovar.pkg_kovar_get_no_delete() returns integer
language sql stable as $$ select kovar.pkg_kovar_flag('no_delete') $$;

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
create function kovar.pkg_kovar_set_flag(p_flag text, p_valor double precision) returns void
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

create function kovar.pkg_kovar_set_no_insert(p_valor double precision) returns void
language sql volatile as $$ select kovar.pkg_kovar_set_flag('no_insert', p_valor) $$;
create function kovar.pkg_kovar_set_no_update(p_valor double precision) returns void
language sql volatile as $$ select kovar.pkg_kovar_set_flag('no_update', p_valor) $$;
create function kovar.pkg_kovar_set_no_delete(p_valor double precision) returns void
language sql volatile as $$ select kovar.pkg_kovar_set_flag('no_delete', p_valor) $$;

-- 1 when the session user may work with the company, else 0 (also for null or unknown codes).
create function kovar.permissao_empresa(p_codigo_empresa double precision) returns integer
language sql stable
as $$
  select case when exists (select 1
                             from kovar.usuario_empresa ue
                            where ue.usuario = lower(session_user::text)
                              and ue.codigo_empresa = p_codigo_empresa)
              then 1 else 0 end
$$;

-- Formats of the session: ISO dates read as day/month/year when typed, the suite's time zone.
create function kovar.set_nls_parameters() returns void
language plpgsql volatile
as $$
begin
  perform set_config('datestyle', 'ISO, DMY', false);
  perform set_config('intervalstyle', 'postgres', false);
  perform set_config('timezone', 'America/Sao_Paulo', false);
end;
$$;

-- The text a user should read for a raw error message of the server or of the connection.
-- The module hands over its whole report of a failure: the server's message, then the lines
-- "DETAIL: ", "HINT: ", "SQLSTATE: " and "STATEMENT: " of the parts it has, the failed statement
-- last (over as many lines as it takes). The detail, the SQLSTATE and the statement are technical
-- information, which the error window keeps for "Copiar informações técnicas"; the user reads the
-- translation of a common failure, or else the server's message alone. Common failures are
-- recognised by their wording (the server's messages are in English on this installation, and the
-- keys are named in the detail) and by their SQLSTATE; never by the statement, whose text may hold
-- any words.
create function kovar.pkg_erro_mensagem_erro(p_mensagem text) returns text
language plpgsql immutable
as $$
declare
  m       text := split_part(p_mensagem, E'\nSTATEMENT: ', 1);
  estado  text := substring(m from 'SQLSTATE\W*([0-9A-Z]{5})');
  nome    text[];
begin
  if m is null then
    return null;
  end if;

  if m ~* '(server closed the connection|no connection to the server|connection to server .* failed'
          '|could not receive data from server|could not send data to server|terminating connection'
          '|connection not open|lost synchronization with server|ssl connection has been closed)'
     or estado like '08%' or estado in ('57P01', '57P02', '57P03') then
    return 'A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.';
  end if;

  if m ~* 'duplicate key value violates unique constraint' or estado = '23505' then
    nome := regexp_match(m, 'Key \(([^)]*)\)=\(([^)]*)\)');
    return 'Registro já cadastrado! Já existe um registro com '
           || coalesce('o mesmo valor em ' || upper(nome[1]) || ' (' || nome[2] || ')', 'os mesmos dados')
           || '. Verifique!';
  end if;

  if m ~* 'update or delete on table .* violates foreign key constraint' or estado = '23503' and m ~* 'still referenced' then
    nome := regexp_match(m, 'still referenced from table "([^"]*)"');
    return 'Este registro não pode ser excluído nem ter sua chave alterada, pois está sendo utilizado'
           || coalesce(' em ' || upper(nome[1]), ' por outros registros') || '.';
  end if;

  if m ~* 'violates foreign key constraint' or estado = '23503' then
    nome := regexp_match(m, 'Key \(([^)]*)\)=\(([^)]*)\) is not present in table "([^"]*)"');
    return 'O código informado não está cadastrado'
           || coalesce(': ' || upper(nome[1]) || ' = ' || nome[2] || ' não existe em ' || upper(nome[3]), '')
           || '. Verifique!';
  end if;

  if m ~* 'violates not-null constraint' or estado = '23502' then
    nome := regexp_match(m, 'null value in column "([^"]*)"');
    return 'Campo de preenchimento obrigatório não informado'
           || coalesce(': ' || upper(nome[1]), '') || '.';
  end if;

  if m ~* 'violates check constraint' or estado = '23514' then
    nome := regexp_match(m, 'violates check constraint "([^"]*)"');
    return 'Valor inválido: o registro não atende à regra '
           || coalesce(upper(nome[1]), 'de validação') || ' do banco de dados. Verifique os dados informados!';
  end if;

  if m ~* 'permission denied' or estado = '42501' then
    nome := regexp_match(m, 'permission denied for (?:table|relation|sequence|view|schema|function) (\S+)');
    return 'Usuário sem permissão para realizar esta operação'
           || coalesce(' em ' || upper(nome[1]), '') || '. Procure o administrador do sistema.';
  end if;

  if m ~* 'value too long for type' or estado = '22001' then
    nome := regexp_match(m, 'value too long for type [a-z ]*\((\d+)\)');
    return 'O valor informado é maior do que o campo permite'
           || coalesce(' (máximo de ' || nome[1] || ' caracteres)', '') || '. Verifique!';
  end if;

  return split_part(split_part(split_part(m, E'\nDETAIL: ', 1), E'\nHINT: ', 1), E'\nSQLSTATE: ', 1);
end;
$$;
