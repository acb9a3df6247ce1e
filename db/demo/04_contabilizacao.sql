-- A demo posting to accounting. The suite's postings record every inconsistency they find and then
-- fail with an error whose message carries CTB_ONLINE; this one posts an incoming invoice of the
-- given company that has two, so that the error window's way to the accounting inconsistency
-- screen can be seen (and tested) from a statement of the module:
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

revoke execute on function kovar_fis.pkg_contabilizacao_demo_contabiliza(double precision) from public;
grant execute on function kovar_fis.pkg_contabilizacao_demo_contabiliza(double precision) to kovar_user;
