-- The lot browser reads a lot's requests, their situation columns and materials from one index.
create index solicitacao_compra_lote_situacao on kovar_mat.solicitacao_compra
  (id_solicitacao_lote, ano_solicitacao, numero_solicitacao)
  include (codigo_empresa, aprovado, ordem_compra, data_baixa, numero_processo, data_aprovacao, autorizante,
           codigo_material, codigo_unidade_medida, sequencial_ordem_servico)
  where id_solicitacao_lote is not null;
