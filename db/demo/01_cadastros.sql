-- Demo data, reference part: companies, users, cost objects, ledger, employees, materials,
-- warehouses and approval rules. Dates are relative to the day of loading.

update kovar.config_kovar
   set utiliza_baixa_solicit_compra = 1, plano_contas_unificado = 1, utiliza_grupo_contas = 0,
       utiliza_lead_time = 0, utiliza_replicacao_dados = 0, data_solicitacao_compra = 1;

insert into kovar_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, cidade, uf) values
  (1, 'Kovar Indústria e Comércio Ltda', 'Kovar Matriz', '12.345.678/0001-90', 'São Paulo', 'SP'),
  (2, 'Kovar Indústria e Comércio Ltda - Filial Campinas', 'Kovar Campinas', '12.345.678/0002-71', 'Campinas', 'SP'),
  (3, 'Transportadora Rio Verde S.A.', 'Rio Verde', '98.765.432/0001-10', 'Goiânia', 'GO');
insert into kovar_fis.filial (codigo_empresa, codigo_empresa_filial) values (1, 2);

-- The login the host uses (the setting kovar.app_user) is the first requester.
select set_config('kovar.demo_user', lower(current_setting('kovar.app_user')), false);

insert into kovar.usuario_empresa (usuario, codigo_empresa)
select current_setting('kovar.demo_user'), e from unnest(array[1, 2]) e
union all select 'maria', e from unnest(array[1, 2, 3]) e
union all select 'ana', 1
union all select 'carlos', 1
union all select 'pedro', 3;

insert into kovar.usuario_permissao (usuario, no_insert, no_update, no_delete) values
  (current_setting('kovar.demo_user'), 0, 0, 0),
  ('maria', 0, 0, 0),
  ('ana', 1, 0, 0),
  ('carlos', 0, 1, 0),
  ('pedro', 0, 0, 1);

insert into kovar_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa, ativo) values
  (101, 'ADMINISTRAÇÃO', 1, 1),
  (102, 'MANUTENÇÃO MECÂNICA', 1, 1),
  (103, 'MANUTENÇÃO ELÉTRICA', 1, 1),
  (104, 'PRODUÇÃO - LINHA 1', 1, 1),
  (105, 'PRODUÇÃO - LINHA 2', 1, 1),
  (106, 'ALMOXARIFADO CENTRAL', 1, 1),
  (107, 'TECNOLOGIA DA INFORMAÇÃO', 1, 1),
  (108, 'LOGÍSTICA', 1, 1),
  (109, 'PROJETO EXPANSÃO 2019 (ENCERRADO)', 1, 0),
  (201, 'FILIAL - ADMINISTRAÇÃO', 2, 1),
  (202, 'FILIAL - MANUTENÇÃO', 2, 1),
  (301, 'FROTA PESADA', 3, 1),
  (302, 'OFICINA', 3, 1);

insert into kovar_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa, codigo_objeto_custo,
                                  alterar_empenho_solicit_compra) values
  (1, 'JOÃO DA SILVA', current_setting('kovar.demo_user'), 1, 102, 1),
  (2, 'MARIA APARECIDA OLIVEIRA', 'maria', 1, 101, 1),
  (3, 'ANA PAULA SOUZA', 'ana', 1, 104, 0),
  (4, 'CARLOS EDUARDO PEREIRA', 'carlos', 1, 103, 1),
  (5, 'PEDRO HENRIQUE LIMA', 'pedro', 3, null, 1),
  (6, 'FERNANDA COSTA', null, 1, 105, 0),
  (7, 'RICARDO ALMEIDA', null, 1, 108, 0),
  (8, 'LUCIANA MARTINS', null, 2, 201, 0),
  (9, 'ROBERTO CARVALHO', null, 2, 202, 0),
  (10, 'JULIANA RIBEIRO', null, 3, 301, 0),
  (11, 'MARCOS ANTÔNIO ROCHA', null, 1, 106, 0),
  (12, 'PATRÍCIA GOMES', null, 1, 107, 0);

insert into kovar_ger.objeto_custo_funcionario (codigo_funcionario, codigo_objeto_custo) values
  (1, 103), (1, 104), (1, 106), (1, 201), (1, 202),
  (2, 107), (2, 108), (2, 301),
  (3, 105),
  (4, 102),
  (5, 302);

-- Chart of accounts of the head office (its branch uses it too) and of the carrier.
insert into kovar_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, descricao,
                                      codigo_conta_contabil_pai, possui_centro_custo) values
  (1, 1, 3, 'DESPESAS', null, 0),
  (2, 1, 31, 'DESPESAS OPERACIONAIS', 1, 0),
  (3, 1, 3101, 'MATERIAL DE MANUTENÇÃO', 2, 1),
  (4, 1, 3102, 'MATERIAL DE ESCRITÓRIO', 2, 1),
  (5, 1, 3103, 'SERVIÇOS DE TERCEIROS', 2, 1),
  (6, 1, 3104, 'COMBUSTÍVEIS E LUBRIFICANTES', 2, 0),
  (7, 1, 3105, 'MATERIAL DE INFORMÁTICA', 2, 1),
  (8, 1, 3106, 'EPI E SEGURANÇA DO TRABALHO', 2, 1),
  (10, 1, 1, 'ATIVO', null, 0),
  (11, 1, 13, 'ESTOQUES', 10, 0),
  (12, 1, 1301, 'ESTOQUE DE MATÉRIA-PRIMA', 11, 0),
  (13, 1, 1302, 'ESTOQUE DE MATERIAIS DE MANUTENÇÃO', 11, 0),
  (14, 1, 1303, 'ESTOQUE DE MATERIAL DE CONSUMO', 11, 0),
  (20, 3, 3, 'DESPESAS', null, 0),
  (21, 3, 3101, 'MATERIAL DE MANUTENÇÃO DA FROTA', 20, 1),
  (22, 3, 3104, 'COMBUSTÍVEIS E LUBRIFICANTES', 20, 0),
  (23, 3, 1, 'ATIVO', null, 0),
  (24, 3, 1303, 'ESTOQUE DE MATERIAL DE CONSUMO', 23, 0);

-- Account 3101 allows two cost objects, 3102 exactly one, 3105 one; the others any.
insert into kovar_fis.conta_contabil_objeto_custo (codigo_conta_contabil, codigo_objeto_custo) values
  (3, 102), (3, 103), (4, 101), (7, 107), (21, 301), (21, 302);

insert into kovar_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro) values
  (3, 'DESPESAS', 1, 1),
  (31, 'DESPESAS OPERACIONAIS', 1, 1),
  (3101, 'MATERIAL DE MANUTENÇÃO', 1, 1),
  (3102, 'MATERIAL DE ESCRITÓRIO', 1, 1),
  (3103, 'SERVIÇOS DE TERCEIROS', 1, 1),
  (3104, 'COMBUSTÍVEIS E LUBRIFICANTES', 1, 1),
  (3105, 'MATERIAL DE INFORMÁTICA', 1, 1),
  (3106, 'EPI E SEGURANÇA DO TRABALHO', 1, 1),
  (1, 'ATIVO', 1, 1),
  (13, 'ESTOQUES', 1, 1),
  (1301, 'ESTOQUE DE MATÉRIA-PRIMA', 1, 1),
  (1302, 'ESTOQUE DE MATERIAIS DE MANUTENÇÃO', 1, 1),
  (1303, 'ESTOQUE DE MATERIAL DE CONSUMO', 1, 1),
  (3199, 'DESPESAS DIVERSAS (DESATIVADA)', 0, 1),
  (5001, 'EMPENHO ORÇAMENTÁRIO DE INVESTIMENTO', 1, 2),
  (9001, 'CONTRATO DE MANUTENÇÃO PREDIAL', 1, 1);

insert into kovar_man.ordem_servico (sequencial_ordem_servico, codigo_empresa, data_abertura, descricao_ordem_servico,
                                     data_pre_encerramento, data_encerramento)
select 5000 + n,
       case when n <= 14 then 1 when n <= 17 then 2 else 3 end,
       date_trunc('day', localtimestamp) - (n * 9 || ' days')::interval + interval '8 hours',
       (array['TROCA DE ROLAMENTOS DA PRENSA 02', 'REVISÃO DO COMPRESSOR DE AR', 'MANUTENÇÃO PREVENTIVA TORNO CNC',
              'REPARO NO QUADRO ELÉTRICO GERAL', 'SUBSTITUIÇÃO DE CORREIAS DA ESTEIRA', 'PINTURA DO GALPÃO 3',
              'LUBRIFICAÇÃO GERAL LINHA 1', 'TROCA DE ILUMINAÇÃO DO PÁTIO', 'REPARO NA EMPILHADEIRA 04',
              'CALIBRAÇÃO DE INSTRUMENTOS', 'REFORMA DO REFEITÓRIO', 'MANUTENÇÃO DO SISTEMA HIDRÁULICO',
              'TROCA DE FILTROS DA CABINE DE PINTURA', 'INSPEÇÃO DE CALDEIRA', 'MANUTENÇÃO DA PONTE ROLANTE',
              'REVISÃO DOS AR-CONDICIONADOS', 'REPARO DA BOMBA DE RECALQUE', 'REVISÃO DO CAMINHÃO PLACA RVD-1020',
              'TROCA DE PNEUS DA CARRETA 12', 'MANUTENÇÃO DO TACÓGRAFO'])[n],
       case when n in (5, 11) then date_trunc('day', localtimestamp) - (n * 4 || ' days')::interval end,
       case when n in (8, 12, 19) then date_trunc('day', localtimestamp) - (n * 3 || ' days')::interval end
  from generate_series(1, 20) n;

insert into kovar_mat.unidade_medida (codigo_unidade_medida, descricao) values
  ('UN', 'UNIDADE'), ('PC', 'PEÇA'), ('KG', 'QUILOGRAMA'), ('L', 'LITRO'), ('M', 'METRO'),
  ('CX', 'CAIXA'), ('PAR', 'PAR'), ('H', 'HORA'), ('JG', 'JOGO'), ('RL', 'ROLO'), ('PCT', 'PACOTE'),
  ('SV', 'SERVIÇO');

insert into kovar_mat.identificacao (codigo_identificacao, descricao, confirma, compra) values
  (1, 'COMPRA DIRETA (SEM APROVAÇÃO)', 0, 1),
  (2, 'COMPRA COM APROVAÇÃO', 1, 1),
  (3, 'ITEM NÃO COMPRÁVEL', 0, 0),
  (4, 'CONTROLE ESPECIAL', null, 1);

insert into kovar_mat.familia (codigo_familia, nome) values
  (10, 'MATERIAIS DE MANUTENÇÃO'), (20, 'MATERIAL DE ESCRITÓRIO'), (30, 'INFORMÁTICA'),
  (40, 'EQUIPAMENTOS DE PROTEÇÃO'), (50, 'COMBUSTÍVEIS E LUBRIFICANTES'), (60, 'SERVIÇOS'),
  (70, 'PRODUTOS ACABADOS'), (80, 'MATÉRIA-PRIMA');

insert into kovar_mat.grupo (codigo_familia, codigo_grupo, nome, ativo, codigo_empenho, conta_contabil) values
  (10, 1, 'ROLAMENTOS', 1, 3101, 1302),
  (10, 2, 'CORREIAS E POLIAS', 1, 3101, 1302),
  (10, 3, 'MATERIAL ELÉTRICO', 1, 3101, 1302),
  (10, 4, 'FERRAMENTAS', 1, 3101, 1302),
  (10, 9, 'PEÇAS OBSOLETAS', 0, 3101, 1302),
  (20, 1, 'PAPELARIA', 1, 3102, 1303),
  (20, 2, 'SUPRIMENTOS DE IMPRESSÃO', 1, 3102, 1303),
  (30, 1, 'HARDWARE', 1, 3105, 1303),
  (30, 2, 'PERIFÉRICOS', 1, 3105, 1303),
  (40, 1, 'PROTEÇÃO INDIVIDUAL', 1, 3106, 1303),
  (50, 1, 'LUBRIFICANTES', 1, 3104, 1303),
  (50, 2, 'COMBUSTÍVEIS', 1, 3104, 1303),
  (60, 1, 'SERVIÇOS DE MANUTENÇÃO', 1, 3103, null),
  (60, 2, 'SERVIÇOS GERAIS', 1, 3103, null),
  (70, 1, 'PRODUTOS ACABADOS', 1, null, 1301),
  (80, 1, 'AÇO E METAIS', 1, 3101, 1301),
  (80, 2, 'PLÁSTICOS', null, null, 1301);

-- Group permissions: maria may request everything; the demo user everything but informatics
-- (so its permission message can be seen) and the obsolete group (inactive group message).
insert into kovar_mat.grupo_usuario (codigo_familia, codigo_grupo, usuario, solicita_compra)
select g.codigo_familia, g.codigo_grupo, u.usuario,
       case when u.usuario = current_setting('kovar.demo_user') and g.codigo_familia = 30 then 0 else 1 end
  from kovar_mat.grupo g
 cross join (values (current_setting('kovar.demo_user')), ('maria')) u(usuario)
union all
select g.codigo_familia, g.codigo_grupo, u.usuario, 1
  from kovar_mat.grupo g
  join (values ('ana', 10), ('ana', 20), ('ana', 40), ('carlos', 10), ('carlos', 50), ('carlos', 60),
               ('pedro', 50), ('pedro', 60)) u(usuario, familia)
    on u.familia = g.codigo_familia;

insert into kovar_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, codigo_empenho, codigo_objeto_custo) values
  (10, 3, 3101, 103),
  (60, 1, 3101, 102),
  (60, 1, 3103, 102),
  (30, 1, 3105, 107);

insert into kovar_mat.grupo_conta_contabil (codigo_familia, codigo_grupo, codigo_empresa, conta_estoque)
select g.codigo_familia, g.codigo_grupo, e.codigo_empresa,
       case when e.codigo_empresa = 3 then 24
            when g.conta_contabil = 1301 then 12
            when g.conta_contabil = 1302 then 13 else 14 end
  from kovar_mat.grupo g
 cross join (values (1), (3)) e(codigo_empresa)
 where g.conta_contabil is not null;

insert into kovar_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa, codigo_objeto_custo, ativo) values
  (1, 'ALMOXARIFADO CENTRAL', 1, 106, 1),
  (2, 'ALMOXARIFADO DA MANUTENÇÃO', 1, 102, 1),
  (3, 'ALMOXARIFADO DE TI', 1, 107, 1),
  (4, 'ALMOXARIFADO FILIAL CAMPINAS', 2, 201, 1),
  (5, 'DEPÓSITO DA FROTA', 3, 301, 1),
  (6, 'ALMOXARIFADO ANTIGO (DESATIVADO)', 1, 106, 0);

insert into kovar_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, descricao)
select a * 100 + k, a, 'RUA ' || chr(64 + k) || ' - PRATELEIRA ' || k
  from generate_series(1, 6) a, generate_series(1, 4) k;

-- Materials: every family and group, named from a few base names and specifications.
select setseed(0.2024);

with base(codigo_familia, codigo_grupo, nomes, specs, unidade, tipo, aplicacao_direta, almox) as (
  values
  (10, 1, array['ROLAMENTO RÍGIDO DE ESFERAS', 'ROLAMENTO AUTOCOMPENSANTE', 'ROLAMENTO DE ROLOS CÔNICOS', 'MANCAL COM ROLAMENTO'],
          array['6201', '6202', '6204', '6205', '6305', '22210', '30205'], 'PC', 'M', 0, 2),
  (10, 2, array['CORREIA EM V', 'CORREIA SINCRONIZADORA', 'POLIA DE ALUMÍNIO'],
          array['A-32', 'A-45', 'B-52', 'B-60', 'HTD 8M'], 'PC', 'M', 0, 2),
  (10, 3, array['CABO FLEXÍVEL', 'DISJUNTOR TRIPOLAR', 'CONTATOR', 'LÂMPADA LED TUBULAR', 'RELÉ TÉRMICO'],
          array['2,5 MM', '10 A', '25 A', '18 W', '40 A'], 'UN', 'M', 0, 2),
  (10, 4, array['JOGO DE CHAVES COMBINADAS', 'ALICATE UNIVERSAL', 'FURADEIRA DE IMPACTO', 'TALHA MANUAL'],
          array['8 PÇS', '8 POL', '650 W', '1 T'], 'UN', 'M', 1, 2),
  (10, 9, array['PEÇA DE REPOSIÇÃO DESCONTINUADA'], array['MOD. A', 'MOD. B', 'MOD. C'], 'PC', 'M', 0, 2),
  (20, 1, array['PAPEL SULFITE A4', 'CANETA ESFEROGRÁFICA', 'PASTA SUSPENSA', 'GRAMPEADOR DE MESA', 'BLOCO DE ANOTAÇÕES'],
          array['AZUL', 'PRETA', 'KRAFT', '26/6', '100 FLS'], 'CX', 'M', 0, 1),
  (20, 2, array['TONER PARA IMPRESSORA', 'CARTUCHO DE TINTA', 'CILINDRO FOTOCONDUTOR'],
          array['PRETO', 'CIANO', 'MAGENTA', 'AMARELO'], 'UN', 'M', 0, 1),
  (30, 1, array['NOTEBOOK', 'MEMÓRIA RAM', 'SSD', 'SWITCH DE REDE'],
          array['14 POL', '8 GB', '480 GB', '24 PORTAS'], 'UN', 'M', 1, 3),
  (30, 2, array['MOUSE ÓPTICO', 'TECLADO ABNT2', 'MONITOR LED', 'HEADSET'],
          array['USB', 'SEM FIO', '24 POL', 'ESTÉREO'], 'UN', 'M', 0, 3),
  (40, 1, array['LUVA DE VAQUETA', 'ÓCULOS DE PROTEÇÃO', 'PROTETOR AURICULAR', 'BOTINA DE SEGURANÇA', 'CAPACETE'],
          array['TAM. P', 'TAM. M', 'TAM. G', 'INCOLOR', 'N. 40'], 'PAR', 'M', 0, 1),
  (50, 1, array['ÓLEO HIDRÁULICO', 'GRAXA DE LÍTIO', 'ÓLEO DE MOTOR', 'ÓLEO DE ENGRENAGEM'],
          array['ISO 68', 'NLGI 2', '15W40', 'ISO 220'], 'L', 'M', 0, 1),
  (50, 2, array['ÓLEO DIESEL', 'GASOLINA', 'ARLA 32'], array['S10', 'COMUM', 'GRANEL'], 'L', 'M', 0, 1),
  (60, 1, array['SERVIÇO DE USINAGEM', 'SERVIÇO DE SOLDA', 'REBOBINAMENTO DE MOTOR', 'CALIBRAÇÃO DE INSTRUMENTO'],
          array['EXTERNO', 'EM CAMPO', 'ATÉ 10 CV', 'COM LAUDO'], 'H', 'S', 0, 2),
  (60, 2, array['SERVIÇO DE LIMPEZA', 'SERVIÇO DE JARDINAGEM', 'DEDETIZAÇÃO'],
          array['MENSAL', 'AVULSO'], 'SV', 'S', 0, 1),
  (70, 1, array['PRENSA HIDRÁULICA KOVAR', 'ESTEIRA TRANSPORTADORA KOVAR'], array['PH-20', 'PH-40', 'ET-6M'], 'UN', 'P', 0, 1),
  (80, 1, array['CHAPA DE AÇO CARBONO', 'BARRA REDONDA SAE 1045', 'TUBO DE AÇO INOX', 'CANTONEIRA'],
          array['3 MM', '1 POL', '2 POL', '1.1/2 X 3/16'], 'KG', 'M', 1, 1),
  (80, 2, array['GRANULADO DE POLIPROPILENO', 'CHAPA DE ACRÍLICO'], array['NATURAL', 'PRETO', '3 MM'], 'KG', 'M', 0, 1)
), nomes as (
  select b.*, n.nome_base, s.spec, n.i, s.j
    from base b
   cross join lateral unnest(b.nomes) with ordinality n(nome_base, i)
   cross join lateral unnest(b.specs) with ordinality s(spec, j)
), numerados as (
  select nomes.*, 1000 + row_number() over (order by codigo_familia, codigo_grupo, i, j) as codigo
    from nomes
)
insert into kovar_mat.material (codigo_material, nome, codigo_familia, codigo_grupo, codigo_almoxarifado,
                                aplicacao_direta, tipo_material, situacao, codigo_unidade_medida,
                                codigo_identificacao, data_visto, lead_time, estoque_minimo, estoque_maximo, xyz)
select codigo,
       nome_base || ' ' || spec,
       codigo_familia, codigo_grupo, almox,
       case when aplicacao_direta = 1 then 1 when codigo % 5 = 0 then null else 0 end,
       tipo,
       case when codigo % 37 = 0 then 'B' else 'A' end,
       unidade,
       case when codigo % 47 = 0 then 3 when codigo % 3 = 0 then 1 when codigo % 29 = 0 then 4 else 2 end,
       case when codigo % 43 = 0 then null
            else date_trunc('day', localtimestamp) - ((codigo % 400) + 200 || ' days')::interval end,
       5 + (codigo % 4) * 5,
       10 + codigo % 20,
       50 + (codigo % 10) * 10,
       (array['X', 'Y', 'Z'])[1 + codigo % 3]
  from numerados;

-- Blocked by history: the latest entry decides (some were blocked and released again).
insert into kovar_mat.historico_bloqueio_material (codigo_material, tipo, data, usuario, motivo)
select m.codigo_material, h.tipo, date_trunc('day', localtimestamp) - (h.dias || ' days')::interval, 'maria', h.motivo
  from kovar_mat.material m
 cross join lateral (values ('B', 120, 'FORNECEDOR DESQUALIFICADO'), ('D', 60, 'FORNECEDOR HOMOLOGADO')) h(tipo, dias, motivo)
 where m.codigo_material % 31 = 0
union all
select m.codigo_material, 'B', date_trunc('day', localtimestamp) - interval '30 days', 'maria', 'ITEM EM REVISÃO TÉCNICA'
  from kovar_mat.material m
 where m.codigo_material % 41 = 0
 order by 1, 3;

-- Units: the material's own unit is the default, except for a few materials without any default.
insert into kovar_mat.conversao_unidade (codigo_material, unidade_medida_conversao, unidade_default, fator_conversao)
select m.codigo_material, m.codigo_unidade_medida, 1, 1
  from kovar_mat.material m
 where m.codigo_material % 53 <> 0
union all
select m.codigo_material, 'CX', 0, 12
  from kovar_mat.material m
 where m.codigo_unidade_medida in ('UN', 'PC') ;

-- Stock records: every stock material in its default warehouse; maintenance and office materials
-- also in the branch; fuels and lubricants also in the carrier's depot.
insert into kovar_mat.estoque (codigo_material, codigo_almoxarifado, id_endereco_almoxarifado,
                               estoque_minimo, estoque_maximo, ativo)
select m.codigo_material, m.codigo_almoxarifado, m.codigo_almoxarifado * 100 + 1 + m.codigo_material % 4,
       case when m.codigo_material % 2 = 0 then 5 + m.codigo_material % 7 end,
       case when m.codigo_material % 2 = 0 then 40 + m.codigo_material % 30 end,
       case when m.codigo_material % 59 = 0 then 0 else 1 end
  from kovar_mat.material m
 where m.tipo_material <> 'P'
union all
select m.codigo_material, 4, 401, 2, 20, 1
  from kovar_mat.material m
 where m.codigo_familia in (10, 20, 40) and m.codigo_material % 2 = 1
union all
select m.codigo_material, 5, 501, 100, 5000, 1
  from kovar_mat.material m
 where m.codigo_familia = 50;

insert into kovar_mat.parametro_materiais (codigo_empresa, ativar_alcadas_compras) values (1, 1), (2, 0), (3, null);

-- Approval rules. Company 1: cost objects 102 and 103 share their levels, 104 differs, 101 and
-- 105 go by value; maintenance groups share levels, tools differ, office supplies by value.
-- Groups of services, raw material and products have no rule.
insert into kovar_ger.alcada_wf (id_alcada_wf, codigo_empresa, descricao) values
  (1, 1, 'ALÇADAS DE COMPRAS - MATRIZ'), (2, 2, 'ALÇADAS DE COMPRAS - FILIAL'), (3, 3, 'ALÇADAS DE COMPRAS - FROTA');

insert into kovar_ger.alcada_wf_custo (id_alcada_wf_custo, id_alcada_wf, codigo_objeto_custo, alcada_valor,
                                       nivel_1, nivel_2, nivel_3, nivel_4) values
  (1, 1, 102, 0, 'maria', 'pedro', null, null),
  (2, 1, 103, 0, 'maria', 'pedro', null, null),
  (3, 1, 104, 0, 'carlos', 'maria', 'pedro', null),
  (4, 1, 101, 1, null, null, null, null),
  (5, 1, 105, 1, null, null, null, null),
  (6, 1, 106, 0, 'maria', null, null, null),
  (7, 1, 107, 0, 'maria', null, null, null),
  (8, 2, 201, 0, 'maria', null, null, null),
  (9, 2, 202, 0, 'maria', null, null, null),
  (10, 3, 301, 0, 'pedro', 'maria', null, null);

insert into kovar_ger.alcada_wf_custo_valor (id_alcada_wf_custo, alcada_valor, nivel_1, nivel_2, nivel_3, nivel_4) values
  (4, 1000, 'maria', null, null, null), (4, 10000, 'maria', 'pedro', null, null),
  (5, 5000, 'carlos', null, null, null), (5, 50000, 'carlos', 'maria', null, null);

insert into kovar_ger.alcada_wf_grupo (id_alcada_wf_grupo, id_alcada_wf, codigo_familia, codigo_grupo, alcada_valor,
                                       nivel_1, nivel_2, nivel_3, nivel_4) values
  (1, 1, 10, 1, 0, 'maria', 'pedro', null, null),
  (2, 1, 10, 2, 0, 'maria', 'pedro', null, null),
  (3, 1, 10, 3, 0, 'maria', 'pedro', null, null),
  (4, 1, 10, 4, 0, 'carlos', 'maria', null, null),
  (5, 1, 20, 1, 1, null, null, null, null),
  (6, 1, 20, 2, 1, null, null, null, null),
  (7, 1, 40, 1, 0, 'maria', null, null, null),
  (8, 1, 50, 1, 0, 'maria', 'pedro', null, null),
  (9, 1, 50, 2, 0, 'maria', 'pedro', null, null),
  (10, 1, 30, 1, 0, 'maria', null, null, null),
  (11, 1, 30, 2, 0, 'maria', null, null, null),
  (12, 3, 50, 1, 0, 'pedro', null, null, null),
  (13, 3, 50, 2, 0, 'pedro', null, null, null);

insert into kovar_ger.alcada_wf_grupo_valor (id_alcada_wf_grupo, alcada_valor, nivel_1, nivel_2, nivel_3, nivel_4) values
  (5, 500, 'maria', null, null, null), (5, 5000, 'maria', 'pedro', null, null),
  (6, 500, 'maria', null, null, null), (6, 5000, 'maria', 'pedro', null, null);
