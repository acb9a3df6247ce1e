-- Demo data of the single request editor: an open loose stock request whose material has other
-- pending requests (so the stock panel offers them), and an open loose direct-application
-- service request charged to a service order, with an account, a cost object and an attachment.

select set_config('kovar.demo_user', lower(current_setting('kovar.app_user')), false);

do $$
declare
  v_dia    timestamp := date_trunc('day', localtimestamp) - interval '2 days';
  v_numero integer;
begin
  -- Another approved request of the same material and warehouse, still pending.
  insert into kovar_mat.solicitacao_compra (
    ano_solicitacao, numero_solicitacao, codigo_empresa, data, codigo_material, quantidade, codigo_unidade_medida,
    previsao_entrega, tipo, forma, origem, prioridade, codigo_almoxarifado, codigo_funcionario,
    codigo_objeto_custo_orcamento, codigo_objeto_custo, codigo_empenho, aprovado, data_aprovacao, autorizante)
  values (extract(year from v_dia)::integer, nextval('kovar_mat.sq_solicitacao_compra'), 1, v_dia - interval '5 days',
          1044, 40, 'UN', v_dia + interval '5 days', 1, 1, 'P', 0, 2, 4, 102, 102, 1302, 'S', v_dia - interval '4 days',
          'maria');

  insert into kovar_mat.solicitacao_compra (
    ano_solicitacao, numero_solicitacao, codigo_empresa, data, codigo_material, quantidade, codigo_unidade_medida,
    marca, observacao, previsao_entrega, tipo, forma, origem, prioridade, uso_interno, codigo_almoxarifado,
    codigo_funcionario, codigo_objeto_custo_orcamento, codigo_objeto_custo, codigo_empenho, aprovado)
  values (extract(year from v_dia)::integer, nextval('kovar_mat.sq_solicitacao_compra'), 1, v_dia, 1044, 25, 'UN',
          'PIRELLI', 'REPOSIÇÃO DO ESTOQUE DA MANUTENÇÃO ELÉTRICA', v_dia + interval '10 days', 1, 1, 'P', 1,
          'ESTOQUE MÍNIMO ATINGIDO', 2, 1, 102, 102, 1302, 'P');

  v_numero := nextval('kovar_mat.sq_solicitacao_compra');
  insert into kovar_mat.solicitacao_compra (
    ano_solicitacao, numero_solicitacao, codigo_empresa, data, codigo_material, quantidade, codigo_unidade_medida,
    observacao, previsao_entrega, tipo, forma, origem, prioridade, codigo_almoxarifado, codigo_funcionario,
    sequencial_ordem_servico, codigo_objeto_custo_orcamento, codigo_objeto_custo, codigo_empenho, aprovado)
  values (extract(year from v_dia)::integer, v_numero, 1, v_dia, 1207, 12, 'H',
          'USINAGEM DO EIXO DA PRENSA 02 CONFORME DESENHO ANEXO', v_dia + interval '20 days', 2, 1, 'P', 0, 2, 1,
          5001, 102, 102, 3103, 'P');

  insert into kovar_mat.solicitacao_compra_anexos (id_solicitacao_compra_anexos, ano_solicitacao, numero_solicitacao,
                                                   nome_arquivo, observacao, anexo, enviar_fornecedor, usuario, data)
  values (nextval('kovar_mat.sq_solicitacao_compra_anexos'), extract(year from v_dia)::integer, v_numero,
          'desenho_eixo_prensa02.txt', 'DESENHO DO EIXO', convert_to('Eixo da prensa 02: diâmetro 80 mm, comprimento 620 mm.' || E'\n', 'UTF8'),
          1, current_setting('kovar.demo_user'), v_dia),
         (nextval('kovar_mat.sq_solicitacao_compra_anexos'), extract(year from v_dia)::integer, v_numero,
          'orcamento_anterior.txt', 'ORÇAMENTO DE REFERÊNCIA', convert_to('Orçamento de 2025: R$ 1.850,00' || E'\n', 'UTF8'),
          0, current_setting('kovar.demo_user'), v_dia);
end;
$$;
