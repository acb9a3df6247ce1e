-- Volume generator: :n purchase requests over :n/10 lots and :n/5 new materials, dated over the
-- last three years, with two stock movements per request. Lots and requests are stored as a site
-- records them: a lot's number grows with its date, and the rows go in in date order, so that the
-- lots and requests of a period lie together as on a site's disk rather than one to a page all
-- over the table. Runs on a database loaded with the
-- demo data (it reuses its companies, warehouses, employees and groups). Set-based: the rows
-- are consistent by construction, so foreign-key triggers are off while they are inserted and
-- the secondary indexes are built once at the end.

\set ON_ERROR_STOP 1
set session_replication_role = replica;
set work_mem = '256MB';
set maintenance_work_mem = '1GB';
set synchronous_commit = off;

select greatest(:n::bigint, 1) as n,
       greatest(:n::bigint / 10, 1) as lotes,
       greatest(:n::bigint / 5, 1) as materiais,
       coalesce((select max(codigo_material) from kovar_mat.material), 0) + 1 as mat0,
       nextval('kovar_mat.sq_solicitacao_lote') as lote0,
       nextval('kovar_mat.sq_solicitacao_compra') as num0,
       date_trunc('day', localtimestamp) as hoje
\gset

drop index kovar_mat.solicitacao_compra_lote, kovar_mat.solicitacao_compra_lote_situacao,
           kovar_mat.solicitacao_compra_empresa_data,
           kovar_mat.solicitacao_compra_avulsa, kovar_mat.solicitacao_compra_material,
           kovar_mat.solicitacao_lote_empresa_data, kovar_mat.solicitacao_lote_data,
           kovar_mat.movimento_estoque_material, kovar_mat.material_nome_trgm;

-- Materials in the active stock groups, named from a small vocabulary so that word searches
-- find realistic numbers of rows.
insert into kovar_mat.material (codigo_material, nome, codigo_familia, codigo_grupo, codigo_almoxarifado,
                                aplicacao_direta, tipo_material, situacao, codigo_unidade_medida,
                                codigo_identificacao, data_visto, lead_time, estoque_minimo, estoque_maximo, xyz)
select :mat0 + g - 1,
       w.palavras[1 + g % 40] || ' ' || w.palavras[1 + (g / 40) % 40] || ' ' || w.medidas[1 + (g / 1600) % 12] || ' REF ' || g,
       gr.grupos[1 + g % 9][1], gr.grupos[1 + g % 9][2],
       1 + g % 2, 0, 'M', 'A', 'UN', 1 + g % 2, timestamp '2020-01-01', 10, 5, 50,
       (array['X', 'Y', 'Z'])[1 + g % 3]
  from generate_series(1::bigint, :materiais) g,
       (select array['PARAFUSO', 'PORCA', 'ARRUELA', 'ROLAMENTO', 'CORREIA', 'POLIA', 'ENGRENAGEM', 'EIXO', 'BUCHA',
                     'MANCAL', 'RETENTOR', 'ANEL', 'MOLA', 'PINO', 'CHAVETA', 'FILTRO', 'MANGUEIRA', 'CONEXAO',
                     'VALVULA', 'REGISTRO', 'CABO', 'FIO', 'DISJUNTOR', 'CONTATOR', 'RELE', 'SENSOR', 'MOTOR',
                     'BOMBA', 'LUVA', 'OCULOS', 'BOTINA', 'PAPEL', 'CANETA', 'TONER', 'OLEO', 'GRAXA', 'TINTA',
                     'SOLVENTE', 'ADESIVO', 'FITA'] as palavras,
               array['3 MM', '6 MM', '10 MM', '1/4 POL', '1/2 POL', '1 POL', '2 POL', '10 A', '220 V', 'INOX',
                     'ACO CARBONO', 'GALVANIZADO'] as medidas) w,
       (select array[array[10, 1], array[10, 2], array[10, 3], array[20, 1], array[20, 2], array[30, 2],
                     array[40, 1], array[50, 1], array[50, 2]] as grupos) gr;

insert into kovar_mat.conversao_unidade (codigo_material, unidade_medida_conversao, unidade_default, fator_conversao)
select :mat0 + g - 1, 'UN', 1, 1 from generate_series(1::bigint, :materiais) g;

insert into kovar_mat.estoque (codigo_material, codigo_almoxarifado, id_endereco_almoxarifado, estoque_minimo, estoque_maximo, ativo)
select :mat0 + g - 1, 1 + g % 2, (1 + g % 2) * 100 + 1, 5, 50, 1 from generate_series(1::bigint, :materiais) g
union all
select :mat0 + g - 1, 4, 401, 2, 20, 1 from generate_series(1::bigint, :materiais) g where g % 2 = 0;

-- Lots: company 2 for one in five, the rest company 1; the date, warehouse and requester follow
-- the lot number, so the requests below can repeat them without a join. The first lot is three
-- years old, the last one from today.
insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao, data_criacao,
                                        usuario_criacao, origem, tipo, codigo_almoxarifado, codigo_funcionario,
                                        prioridade, data_fechamento, usuario_fechamento)
select :lote0 + l,
       case when l % 5 = 0 then 2 else 1 end,
       timestamp :'hoje' - ((:lotes - 1 - l) * 1096 / :lotes) * interval '1 day',
       'LOTE DE VOLUME ' || l,
       timestamp :'hoje' - ((:lotes - 1 - l) * 1096 / :lotes) * interval '1 day' + interval '9 hours',
       'joao', 'L', 1,
       case when l % 5 = 0 then 4 else 1 + l % 2 end,
       case when l % 5 = 0 then 8 else 1 + l % 4 end,
       l % 2,
       case when l % 3 <> 0 then timestamp :'hoje' - ((:lotes - 1 - l) * 1096 / :lotes) * interval '1 day' + interval '17 hours' end,
       case when l % 3 <> 0 then 'joao' end
  from generate_series(0::bigint, :lotes - 1) l;

-- Requests: nine in ten belong to a lot (spread evenly over the lots, on the lot's date), one in
-- ten is loose. The situation follows the request number. They go in by date.
insert into kovar_mat.solicitacao_compra (
  ano_solicitacao, numero_solicitacao, id_solicitacao_lote, codigo_empresa, data, codigo_material, quantidade,
  codigo_unidade_medida, previsao_entrega, tipo, forma, origem, prioridade, codigo_almoxarifado, codigo_funcionario,
  codigo_objeto_custo_orcamento, codigo_objeto_custo, codigo_empenho, aprovado, data_aprovacao, autorizante,
  ano_processo, numero_processo, ordem_compra, data_baixa)
select extract(year from x.dia)::integer, :num0 + g, x.lote, x.empresa, x.dia,
       :mat0 + (g * 7919) % :materiais, 1 + g % 20, 'UN', x.dia + interval '15 days', 1, 1,
       case when x.lote is not null then 'L' when g % 3 = 0 then 'C' else 'P' end,
       g % 2, x.almox, x.func, 102, 102, 1302,
       s.aprovado,
       case when s.aprovado in ('S', 'N') then x.dia + interval '1 day' end,
       case when s.aprovado in ('S', 'N') then 'maria' end,
       case when s.processo then extract(year from x.dia)::integer end,
       case when s.processo then 1000 + g % 5000 end,
       case when s.comprada then 700 + g % 45 else 0 end,
       case when s.baixada then x.dia + interval '20 days' end
  from generate_series(1::bigint, :n) g
 cross join lateral (
   select case when g % 10 = 0 then null else :lote0 + (g % :lotes) end as lote,
          g % :lotes as l
 ) k
 cross join lateral (
   select k.lote,
          case when k.lote is null then case when g % 50 = 0 then 2 else 1 end
               when k.l % 5 = 0 then 2 else 1 end as empresa,
          case when k.lote is null then timestamp :'hoje' - ((g * 104729) % 1096) * interval '1 day' + (g % 10) * interval '1 hour'
               else timestamp :'hoje' - ((:lotes - 1 - k.l) * 1096 / :lotes) * interval '1 day' end as dia,
          case when k.lote is null then case when g % 50 = 0 then 4 else 1 + g % 2 end
               when k.l % 5 = 0 then 4 else 1 + k.l % 2 end as almox,
          case when k.lote is null then case when g % 50 = 0 then 8 else 1 + g % 4 end
               when k.l % 5 = 0 then 8 else 1 + k.l % 4 end as func
 ) x
 cross join lateral (
   select (array['P', 'P', 'S', 'S', 'S', 'S', 'N', null, 'S', 'S', 'P'])[1 + g % 11] as aprovado,
          g % 11 in (4, 5, 8) as processo,
          g % 11 in (5, 8) as comprada,
          g % 11 = 9 as baixada
 ) s
 order by x.dia, g;

-- Stock movements: two per request, a receipt for every ten, over the same three years.
insert into kovar_mat.movimento_estoque (codigo_material, codigo_almoxarifado, codigo_empresa, data_movimento,
                                         tipo_movimento, quantidade, custo_unitario, documento)
select :mat0 + (g * 104729) % :materiais,
       1 + ((g * 104729) % :materiais + 1) % 2,
       1,
       timestamp :'hoje' - ((g * 15485863) % 1096) * interval '1 day' + (g % 9 + 8) * interval '1 hour',
       case when g % 10 = 0 then 'E' else 'S' end,
       case when g % 10 = 0 then 50 else 1 + g % 5 end,
       case when g % 10 = 0 then 10 + g % 90 else 0 end,
       'VOL ' || g
  from generate_series(1::bigint, 2 * :n) g;

select setval('kovar_mat.sq_solicitacao_lote', :lote0 + :lotes),
       setval('kovar_mat.sq_solicitacao_compra', :num0 + :n),
       setval(pg_get_serial_sequence('kovar_mat.solicitacao_compra', 'id_solicitacao_compra'),
              (select max(id_solicitacao_compra) from kovar_mat.solicitacao_compra))
\gset

create index solicitacao_compra_lote on kovar_mat.solicitacao_compra (id_solicitacao_lote);
create index solicitacao_compra_lote_situacao on kovar_mat.solicitacao_compra
  (id_solicitacao_lote, ano_solicitacao, numero_solicitacao)
  include (codigo_empresa, aprovado, ordem_compra, data_baixa, numero_processo, data_aprovacao, autorizante,
           codigo_material, codigo_unidade_medida, sequencial_ordem_servico)
  where id_solicitacao_lote is not null;
create index solicitacao_compra_empresa_data on kovar_mat.solicitacao_compra (codigo_empresa, data);
create index solicitacao_compra_avulsa on kovar_mat.solicitacao_compra (data, codigo_empresa)
  where id_solicitacao_lote is null;
create index solicitacao_compra_material on kovar_mat.solicitacao_compra (codigo_material, codigo_empresa);
create index solicitacao_lote_empresa_data on kovar_mat.solicitacao_lote (codigo_empresa, data_solicitacao);
create index solicitacao_lote_data on kovar_mat.solicitacao_lote (data_solicitacao);
create index movimento_estoque_material on kovar_mat.movimento_estoque (codigo_material, data_movimento);
create index material_nome_trgm on kovar_mat.material using gin (upper(nome) gin_trgm_ops);

set session_replication_role = origin;
vacuum analyze;
