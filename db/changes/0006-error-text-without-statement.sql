-- The error window shows the user the server's message without the failed statement and its
-- SQLSTATE, which stay in the technical information the user copies; the common failures are
-- recognised by the message and its detail, never by words of the statement.

-- The text a user should read for a raw error message of the server or of the connection.
-- The module hands over its whole report of a failure: the server's message, then the lines
-- "DETAIL: ", "HINT: ", "SQLSTATE: " and "STATEMENT: " of the parts it has, the failed statement
-- last (over as many lines as it takes). The detail, the SQLSTATE and the statement are technical
-- information, which the error window keeps for "Copiar informações técnicas"; the user reads the
-- translation of a common failure, or else the server's message alone. Common failures are
-- recognised by their wording (the server's messages are in English on this installation, and the
-- keys are named in the detail) and by their SQLSTATE; never by the statement, whose text may hold
-- any words.
create or replace function kovar.pkg_erro_mensagem_erro(p_mensagem text) returns text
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
