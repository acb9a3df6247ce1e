/*
 * Writes, through an administrative connection, the approval rules, groups, materials, lots and
 * stored requests of company 1 that the request save rules are tested against, each chosen to hit
 * one case. create() lays the base: cost objects, family 91 with groups 1 to 8, materials, units,
 * stock records and five lots. createAuthorityCases() adds groups 11 to 19, more cost objects,
 * rule sets 1 and 2, and seven more lots. The second call relies on the first: it reuses family 91
 * and material 910101, and it reads the session setting that create() stores on the same
 * connection.
 */
#include "saverulesfixture.h"

#include <tests/support/testdatabase.h>

#include <libpq-fe.h>

namespace kovar::purchasing::test {

// Runs two statements on one connection. The first records the login and the second reads it back.
// Employee 1 is linked to all five cost objects, so the app login may charge any of them. Cost
// object 9009 and group 5 get no rule row at all, which makes them the cases with no rules. Groups
// 6 and 7 do get rules but differ in their active flag.
void SaveRulesFixture::create(PGconn *admin, const QString &appUser)
{
    using kovar::test::exec;
    // set_config with false keeps the value for the rest of the session, not only the current
    // transaction. The inserts below, and those of createAuthorityCases, read it back through
    // current_setting('kovar.fixture_user'). Because of that they must run on this same connection
    // after this call, or current_setting fails for lack of the setting. The login name is
    // lowercased, so the grupo_usuario rows hold it in lowercase.
    exec(admin, QStringLiteral("select set_config('kovar.fixture_user', '%1', false)").arg(appUser.toLower()));
    // Rules 9001 and 9002 share the levels maria, pedro, while 9003 has only carlos. Rule 9004 is
    // by value (alcada_valor 1) with one value row of 1000 for maria; the groups mirror these as
    // 9101 to 9104. Group 8 is the only one with solicita_compra 0. Material 910109's latest
    // history row is a block, and 910101's is a release. Every family 91 material but 910110 gets
    // a default "UN" unit, and all get a non-default "CX" with factor 12. Each non-product
    // material gets a stock row, 910113 in warehouse 2. Lot 9910001 gets no request. Lot 9910005
    // receives 9100042, the group 3 material, before 9100041.
    exec(admin, QStringLiteral(R"SQL(
insert into kovar_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa, ativo) values
  (9001, 'REGRAS A', 1, 1), (9002, 'REGRAS B', 1, 1), (9003, 'REGRAS OUTRAS', 1, 1),
  (9004, 'REGRAS POR VALOR', 1, 1), (9009, 'SEM REGRAS', 1, 1);
insert into kovar_ger.objeto_custo_funcionario (codigo_funcionario, codigo_objeto_custo)
select 1, c from unnest(array[9001, 9002, 9003, 9004, 9009]) c;

insert into kovar_ger.alcada_wf_custo (id_alcada_wf_custo, id_alcada_wf, codigo_objeto_custo, alcada_valor,
                                       nivel_1, nivel_2, nivel_3, nivel_4) values
  (9001, 1, 9001, 0, 'maria', 'pedro', null, null),
  (9002, 1, 9002, 0, 'maria', 'pedro', null, null),
  (9003, 1, 9003, 0, 'carlos', null, null, null),
  (9004, 1, 9004, 1, null, null, null, null);
insert into kovar_ger.alcada_wf_custo_valor (id_alcada_wf_custo, alcada_valor, nivel_1) values (9004, 1000, 'maria');

insert into kovar_mat.familia (codigo_familia, nome) values (91, 'FAMILIA DE TESTE');
insert into kovar_mat.grupo (codigo_familia, codigo_grupo, nome, ativo, codigo_empenho, conta_contabil) values
  (91, 1, 'NIVEIS A', 1, 3101, 1302), (91, 2, 'NIVEIS B', 1, 3101, 1302), (91, 3, 'NIVEIS OUTROS', 1, 3101, 1302),
  (91, 4, 'POR VALOR', 1, 3101, 1302), (91, 5, 'SEM REGRAS', 1, 3101, 1302), (91, 6, 'DESATIVADO', 0, 3101, 1302),
  (91, 7, 'SEM SITUACAO', null, 3101, 1302), (91, 8, 'NAO PERMITIDO', 1, 3101, 1302);
insert into kovar_mat.grupo_usuario (codigo_familia, codigo_grupo, usuario, solicita_compra)
select 91, g, current_setting('kovar.fixture_user'), case when g = 8 then 0 else 1 end from generate_series(1, 8) g;
insert into kovar_mat.grupo_conta_contabil (codigo_familia, codigo_grupo, codigo_empresa, conta_estoque)
select 91, g, 1, 14 from generate_series(1, 8) g;

insert into kovar_ger.alcada_wf_grupo (id_alcada_wf_grupo, id_alcada_wf, codigo_familia, codigo_grupo, alcada_valor,
                                       nivel_1, nivel_2, nivel_3, nivel_4) values
  (9101, 1, 91, 1, 0, 'maria', 'pedro', null, null),
  (9102, 1, 91, 2, 0, 'maria', 'pedro', null, null),
  (9103, 1, 91, 3, 0, 'carlos', null, null, null),
  (9104, 1, 91, 4, 1, null, null, null, null),
  (9106, 1, 91, 6, 0, 'maria', 'pedro', null, null),
  (9107, 1, 91, 7, 0, 'maria', 'pedro', null, null),
  (9108, 1, 91, 8, 0, 'maria', 'pedro', null, null);
insert into kovar_ger.alcada_wf_grupo_valor (id_alcada_wf_grupo, alcada_valor, nivel_1) values (9104, 1000, 'maria');

insert into kovar_mat.material (codigo_material, nome, codigo_familia, codigo_grupo, codigo_almoxarifado,
                                aplicacao_direta, tipo_material, situacao, codigo_unidade_medida,
                                codigo_identificacao, data_visto) values
  (910101, 'TESTE NIVEIS A', 91, 1, 1, 0, 'M', 'A', 'UN', 1, '2025-01-01'),
  (910102, 'TESTE NIVEIS B', 91, 2, 1, 0, 'M', 'A', 'UN', 1, '2025-01-01'),
  (910103, 'TESTE NIVEIS OUTROS', 91, 3, 1, 0, 'M', 'A', 'UN', 1, '2025-01-01'),
  (910104, 'TESTE POR VALOR', 91, 4, 1, 0, 'M', 'A', 'UN', 1, '2025-01-01'),
  (910105, 'TESTE SEM REGRAS', 91, 5, 1, 0, 'M', 'A', 'UN', 2, '2025-01-01'),
  (910106, 'TESTE GRUPO DESATIVADO', 91, 6, 1, 0, 'M', 'A', 'UN', 1, '2025-01-01'),
  (910107, 'TESTE APLICACAO DIRETA', 91, 1, 1, 1, 'M', 'A', 'UN', 1, '2025-01-01'),
  (910108, 'TESTE PRODUTO', 91, 1, 1, 0, 'P', 'A', 'UN', 1, '2025-01-01'),
  (910109, 'TESTE BLOQUEADO', 91, 1, 1, 0, 'M', 'A', 'UN', 1, '2025-01-01'),
  (910110, 'TESTE SEM UNIDADE', 91, 1, 1, 0, 'M', 'A', 'UN', 1, '2025-01-01'),
  (910111, 'TESTE NAO LIBERADO', 91, 1, 1, 0, 'M', 'A', 'UN', 1, null),
  (910112, 'TESTE NAO COMPRAVEL', 91, 1, 1, 0, 'M', 'A', 'UN', 3, '2025-01-01'),
  (910113, 'TESTE OUTRO ALMOXARIFADO', 91, 1, 2, 0, 'M', 'A', 'UN', 1, '2025-01-01'),
  (910114, 'TESTE SEM CONFIRMACAO', 91, 1, 1, 0, 'M', 'A', 'UN', 4, '2025-01-01'),
  (910115, 'TESTE NAO PERMITIDO', 91, 8, 1, 0, 'M', 'A', 'UN', 1, '2025-01-01'),
  (910116, 'TESTE GRUPO SEM SITUACAO', 91, 7, 1, 0, 'M', 'A', 'UN', 1, '2025-01-01');
insert into kovar_mat.historico_bloqueio_material (codigo_material, tipo, data, usuario, motivo) values
  (910109, 'D', '2025-01-01', 'maria', 'LIBERADO'), (910109, 'B', '2025-02-01', 'maria', 'BLOQUEADO'),
  (910101, 'B', '2025-01-01', 'maria', 'BLOQUEADO'), (910101, 'D', '2025-02-01', 'maria', 'LIBERADO');
insert into kovar_mat.conversao_unidade (codigo_material, unidade_medida_conversao, unidade_default, fator_conversao)
select codigo_material, 'UN', 1, 1 from kovar_mat.material where codigo_familia = 91 and codigo_material <> 910110
union all select codigo_material, 'CX', 0, 12 from kovar_mat.material where codigo_familia = 91;
insert into kovar_mat.estoque (codigo_material, codigo_almoxarifado, ativo)
select codigo_material, case when codigo_material = 910113 then 2 else 1 end, 1
  from kovar_mat.material where codigo_familia = 91 and tipo_material <> 'P';

insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao, tipo,
                                        codigo_almoxarifado, codigo_funcionario, prioridade, origem) values
  (9910001, 1, '2026-03-10', 'LOTE VAZIO', 1, 1, 1, 0, 'L'),
  (9910002, 1, '2026-03-10', 'LOTE ESTOQUE', 1, 1, 1, 0, 'L'),
  (9910003, 1, '2026-03-10', 'LOTE APLICACAO DIRETA', 2, 1, 1, 0, 'L'),
  (9910004, 1, '2026-03-10', 'LOTE QUE SERA ESVAZIADO', 2, 1, 1, 0, 'L'),
  (9910005, 1, '2026-03-10', 'LOTE ORDENADO', 1, 1, 1, 0, 'L');
insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, id_solicitacao_lote, codigo_empresa,
                                          data, codigo_material, quantidade, tipo, origem, codigo_almoxarifado,
                                          codigo_funcionario, codigo_objeto_custo_orcamento, aprovado) values
  (2001, 9100010, 9910002, 1, '2026-03-10', 910101, 1, 1, 'L', 1, 1, 106, 'S'),
  (2001, 9100020, 9910003, 1, '2026-03-10', 910101, 1, 2, 'L', 1, 1, 9001, 'S'),
  (2001, 9100030, 9910004, 1, '2026-03-10', 910101, 1, 2, 'L', 1, 1, 9003, 'S'),
  (2001, 9100042, 9910005, 1, '2026-03-10', 910103, 1, 1, 'L', 1, 1, 106, 'S'),
  (2001, 9100041, 9910005, 1, '2026-03-10', 910101, 1, 1, 'L', 1, 1, 106, 'S');
)SQL"));
}

// Adds the approval-authority cases on top of create(). It takes no login of its own: the
// grupo_usuario rows read the setting that create() stored on this connection, so it needs that
// same connection, already set up by create(). Each new lot holds exactly one stored request whose
// cost object or material carries the rules under test. Stock lots point at a group material and
// direct-application lots point at material 910101 with a cost object from this batch.
void SaveRulesFixture::createAuthorityCases(PGconn *admin)
{
    // Each of cost objects 9011 to 9015 and groups 11, 12, 13, 17 and 18 is marked by value
    // (alcada_valor 1) and gets its thresholds from the value tables. For 9015 and group 17 that
    // means two rows, 1000 for maria and 5000 for maria, pedro. Rows with id_alcada_wf 2 place
    // carlos beside set 1 for 9018 and group 15, while 9019 and group 16 exist only in set 2. Cost
    // object 9020 has two rows in set 1 itself. Materials are generated as 910110 plus the group
    // number, so group 17 becomes 910127 and every one of them gets a "UN" unit and a stock row in
    // warehouse 1.
    kovar::test::exec(admin, QStringLiteral(R"SQL(
insert into kovar_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa, ativo) values
  (9011, 'VALOR MIL MARIA', 1, 1), (9012, 'VALOR MIL MARIA B', 1, 1), (9013, 'VALOR DOIS MIL', 1, 1),
  (9014, 'VALOR MIL JOANA', 1, 1), (9015, 'VALOR MIL E CINCO MIL', 1, 1), (9016, 'NIVEL 3', 1, 1),
  (9017, 'NIVEL 4', 1, 1), (9018, 'TAMBEM OUTRA EMPRESA', 1, 1), (9019, 'SO OUTRA EMPRESA', 1, 1),
  (9020, 'DOIS CONJUNTOS', 1, 1);
insert into kovar_ger.objeto_custo_funcionario (codigo_funcionario, codigo_objeto_custo)
select 1, c from generate_series(9011, 9020) c;

-- Rule set 2 is company 2's.
insert into kovar_ger.alcada_wf_custo (id_alcada_wf_custo, id_alcada_wf, codigo_objeto_custo, alcada_valor,
                                       nivel_1, nivel_2, nivel_3, nivel_4) values
  (9011, 1, 9011, 1, null, null, null, null),
  (9012, 1, 9012, 1, null, null, null, null),
  (9013, 1, 9013, 1, null, null, null, null),
  (9014, 1, 9014, 1, null, null, null, null),
  (9015, 1, 9015, 1, null, null, null, null),
  (9016, 1, 9016, 0, 'maria', 'pedro', 'ana', null),
  (9017, 1, 9017, 0, 'maria', 'pedro', null, 'bruno'),
  (9018, 1, 9018, 0, 'maria', 'pedro', null, null),
  (9058, 2, 9018, 0, 'carlos', null, null, null),
  (9059, 2, 9019, 0, 'maria', 'pedro', null, null),
  (9020, 1, 9020, 0, 'maria', 'pedro', null, null),
  (9021, 1, 9020, 0, 'carlos', null, null, null);
insert into kovar_ger.alcada_wf_custo_valor (id_alcada_wf_custo, alcada_valor, nivel_1, nivel_2) values
  (9011, 1000, 'maria', null), (9012, 1000, 'maria', null), (9013, 2000, 'maria', null),
  (9014, 1000, 'joana', null), (9015, 1000, 'maria', null), (9015, 5000, 'maria', 'pedro');

insert into kovar_mat.grupo (codigo_familia, codigo_grupo, nome, ativo, codigo_empenho, conta_contabil) values
  (91, 11, 'VALOR MIL MARIA', 1, 3101, 1302), (91, 12, 'VALOR MIL MARIA B', 1, 3101, 1302),
  (91, 13, 'VALOR DOIS MIL', 1, 3101, 1302), (91, 14, 'NIVEL 3', 1, 3101, 1302),
  (91, 15, 'TAMBEM OUTRA EMPRESA', 1, 3101, 1302), (91, 16, 'SO OUTRA EMPRESA', 1, 3101, 1302),
  (91, 17, 'VALOR MIL E CINCO MIL', 1, 3101, 1302), (91, 18, 'VALOR MIL JOANA', 1, 3101, 1302),
  (91, 19, 'NIVEL 4', 1, 3101, 1302);
insert into kovar_mat.grupo_usuario (codigo_familia, codigo_grupo, usuario, solicita_compra)
select 91, g, current_setting('kovar.fixture_user'), 1 from generate_series(11, 19) g;
insert into kovar_mat.grupo_conta_contabil (codigo_familia, codigo_grupo, codigo_empresa, conta_estoque)
select 91, g, 1, 14 from generate_series(11, 19) g;

insert into kovar_ger.alcada_wf_grupo (id_alcada_wf_grupo, id_alcada_wf, codigo_familia, codigo_grupo, alcada_valor,
                                       nivel_1, nivel_2, nivel_3, nivel_4) values
  (9111, 1, 91, 11, 1, null, null, null, null),
  (9112, 1, 91, 12, 1, null, null, null, null),
  (9113, 1, 91, 13, 1, null, null, null, null),
  (9114, 1, 91, 14, 0, 'maria', 'pedro', 'ana', null),
  (9115, 1, 91, 15, 0, 'maria', 'pedro', null, null),
  (9155, 2, 91, 15, 0, 'carlos', null, null, null),
  (9156, 2, 91, 16, 0, 'maria', 'pedro', null, null),
  (9117, 1, 91, 17, 1, null, null, null, null),
  (9118, 1, 91, 18, 1, null, null, null, null),
  (9119, 1, 91, 19, 0, 'maria', 'pedro', null, 'bruno');
insert into kovar_ger.alcada_wf_grupo_valor (id_alcada_wf_grupo, alcada_valor, nivel_1, nivel_2) values
  (9111, 1000, 'maria', null), (9112, 1000, 'maria', null), (9113, 2000, 'maria', null),
  (9117, 1000, 'maria', null), (9117, 5000, 'maria', 'pedro'), (9118, 1000, 'joana', null);

insert into kovar_mat.material (codigo_material, nome, codigo_familia, codigo_grupo, codigo_almoxarifado,
                                aplicacao_direta, tipo_material, situacao, codigo_unidade_medida,
                                codigo_identificacao, data_visto)
select 910110 + g, 'TESTE ALCADA ' || g, 91, g, 1, 0, 'M', 'A', 'UN', 1, date '2025-01-01'
  from generate_series(11, 19) g;
insert into kovar_mat.conversao_unidade (codigo_material, unidade_medida_conversao, unidade_default, fator_conversao)
select codigo_material, 'UN', 1, 1 from kovar_mat.material where codigo_material between 910121 and 910129;
insert into kovar_mat.estoque (codigo_material, codigo_almoxarifado, ativo)
select codigo_material, 1, 1 from kovar_mat.material where codigo_material between 910121 and 910129;

insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao, tipo,
                                        codigo_almoxarifado, codigo_funcionario, prioridade, origem) values
  (9910011, 1, '2026-03-10', 'LOTE VALOR', 1, 1, 1, 0, 'L'),
  (9910012, 1, '2026-03-10', 'LOTE VALOR AMPLO', 1, 1, 1, 0, 'L'),
  (9910013, 1, '2026-03-10', 'LOTE DIRETO VALOR', 2, 1, 1, 0, 'L'),
  (9910014, 1, '2026-03-10', 'LOTE DIRETO VALOR AMPLO', 2, 1, 1, 0, 'L'),
  (9910015, 1, '2026-03-10', 'LOTE DIRETO DOIS CONJUNTOS', 2, 1, 1, 0, 'L'),
  (9910016, 1, '2026-03-10', 'LOTE DIRETO OUTRA EMPRESA', 2, 1, 1, 0, 'L'),
  (9910017, 1, '2026-03-10', 'LOTE OUTRA EMPRESA', 1, 1, 1, 0, 'L');
insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, id_solicitacao_lote, codigo_empresa,
                                          data, codigo_material, quantidade, tipo, origem, codigo_almoxarifado,
                                          codigo_funcionario, codigo_objeto_custo_orcamento, aprovado) values
  (2001, 9100110, 9910011, 1, '2026-03-10', 910121, 1, 1, 'L', 1, 1, 106, 'S'),
  (2001, 9100120, 9910012, 1, '2026-03-10', 910127, 1, 1, 'L', 1, 1, 106, 'S'),
  (2001, 9100130, 9910013, 1, '2026-03-10', 910101, 1, 2, 'L', 1, 1, 9011, 'S'),
  (2001, 9100140, 9910014, 1, '2026-03-10', 910101, 1, 2, 'L', 1, 1, 9015, 'S'),
  (2001, 9100150, 9910015, 1, '2026-03-10', 910101, 1, 2, 'L', 1, 1, 9020, 'S'),
  (2001, 9100160, 9910016, 1, '2026-03-10', 910101, 1, 2, 'L', 1, 1, 9018, 'S'),
  (2001, 9100170, 9910017, 1, '2026-03-10', 910125, 1, 1, 'L', 1, 1, 106, 'S');
)SQL"));
}

} // namespace kovar::purchasing::test
