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

-- Session state lives in custom settings of the session, so two sessions never share it.
create function kovar.pkg_kovar_set_empresa(p_codigo_empresa double precision) returns void
language sql volatile
as $$
  select set_config('kovar.empresa', coalesce(kovar.codigo(p_codigo_empresa)::text, ''), false)
$$;

-- The company set for this session; null while none is set.
create function kovar.pkg_kovar_get_empresa() returns integer
language sql stable
as $$
  select nullif(current_setting('kovar.empresa', true), '')::integer
$$;

-- Permission flags: 1 when the session may not insert, update or delete. A flag set for the
-- session overrides the one stored for the user; null when neither exists (callers read 0).
create function kovar.pkg_kovar_flag(p_flag text) returns integer
language plpgsql stable
as $$
declare
  v_sessao text := nullif(current_setting('kovar.' || p_flag, true), '');
  v_flag   integer;
begin
  if v_sessao is not null then
    return v_sessao::integer;
  end if;
  select case p_flag when 'no_insert' then p.no_insert
                     when 'no_update' then p.no_update
                     when 'no_delete' then p.no_delete end
    into v_flag
    from kovar.usuario_permissao p
   where p.usuario = lower(session_user::text);
  return v_flag;
end;
$$;

create function kovar.pkg_kovar_get_no_insert() returns integer
language sql stable as $$ select kovar.pkg_kovar_flag('no_insert') $$;
create function kovar.pkg_kovar_get_no_update() returns integer
language sql stable as $$ select kovar.pkg_kovar_flag('no_update') $$;
create function kovar.pkg_kovar_get_no_delete() returns integer
language sql stable as $$ select kovar.pkg_kovar_flag('no_delete') $$;

-- Restricts (1) or frees (0) an operation for this session only; null returns to the user's flag.
create function kovar.pkg_kovar_set_flag(p_flag text, p_valor double precision) returns void
language plpgsql volatile
as $$
begin
  if p_valor is not null and p_valor not in (0, 1) then
    raise exception 'Valor de permissão inválido: % (use 0 ou 1)', p_valor using errcode = '22023';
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
