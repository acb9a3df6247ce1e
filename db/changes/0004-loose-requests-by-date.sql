-- The lot browser reads a period's loose requests by date first. With the company first, the
-- planner priced the range as if its rows lay all over the table and, on a table stored in date
-- order, read every loose request of every period through the lot index instead.
drop index kovar_mat.solicitacao_compra_avulsa;
create index solicitacao_compra_avulsa on kovar_mat.solicitacao_compra (data, codigo_empresa)
  where id_solicitacao_lote is null;
