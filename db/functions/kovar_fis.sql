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

-- A posting to accounting calls this for every inconsistency it finds, before it raises its
-- error (whose message carries CTB_ONLINE).
create function kovar_fis.pkg_inconsistencia_contabil_registra(
  p_codigo_empresa double precision, p_data timestamp, p_chave double precision,
  p_especie text, p_documento text, p_descricao_erro text)
returns void
language sql volatile security definer set search_path = pg_catalog, pg_temp
as $$
  insert into kovar_fis.inconsistencia_contabil_pendente
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  values (p_codigo_empresa, p_data, p_chave, p_especie, p_documento, p_descricao_erro)
$$;

-- Records the inconsistencies that the failed posting of this session left pending, so that
-- kovar_fis.inconsistencia_contabilizacao shows them. Returns how many were recorded.
create function kovar_fis.pkg_inconsistencia_contabil_grava_inconsistencia() returns integer
language plpgsql volatile security definer set search_path = pg_catalog, pg_temp
as $$
declare
  v_sessao text := kovar.sessao_id();
  v_total  integer;
begin
  with movidas as (
    delete from kovar_fis.inconsistencia_contabil_pendente p
     where p.sessao = v_sessao
    returning p.id, p.codigo_empresa, p.data, p.chave, p.especie, p.documento, p.descricao_erro
  )
  insert into kovar_fis.inconsistencia_contabilizacao_dados
         (sessao, codigo_empresa, data, chave, especie, documento, descricao_erro)
  select v_sessao, codigo_empresa, data, chave, especie, documento, descricao_erro
    from movidas
   order by id;
  get diagnostics v_total = row_count;
  return v_total;
end;
$$;

-- Clears the recorded and the pending inconsistencies of this session.
create function kovar_fis.pkg_inconsistencia_contabil_zera_inconsistencia() returns void
language plpgsql volatile security definer set search_path = pg_catalog, pg_temp
as $$
declare
  v_sessao text := kovar.sessao_id();
begin
  delete from kovar_fis.inconsistencia_contabil_pendente where sessao = v_sessao;
  delete from kovar_fis.inconsistencia_contabilizacao_dados where sessao = v_sessao;
end;
$$;
