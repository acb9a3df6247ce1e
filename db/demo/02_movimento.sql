-- Demo data, activity part: six months of stock movements, purchase orders, and request lots and
-- loose requests in every situation of the lot browser. Dates are relative to the day of loading.

select setseed(0.1975);
select set_config('kovar.demo_user', lower(current_setting('kovar.app_user')), false);

-- Stock movements: a receipt about every month and issues about twice a week, for each active
-- stock record of a material (not of services).
insert into kovar_mat.movimento_estoque (codigo_material, codigo_almoxarifado, codigo_empresa, data_movimento,
                                         tipo_movimento, quantidade, custo_unitario, documento)
select e.codigo_material, e.codigo_almoxarifado, a.codigo_empresa,
       date_trunc('day', localtimestamp) - (d || ' days')::interval + ((8 + (e.codigo_material + d) % 9) || ' hours')::interval,
       case when d % 30 = e.codigo_material % 30 then 'E' else 'S' end,
       case when d % 30 = e.codigo_material % 30 then 20 + (e.codigo_material % 7) * 10
            else 1 + (e.codigo_material + d) % 5 end,
       case when d % 30 = e.codigo_material % 30
            then round((5 + (e.codigo_material % 50) * 3.7 + (d % 11) * 0.35)::numeric, 2) else 0 end,
       case when d % 30 = e.codigo_material % 30 then 'NF ' else 'REQ ' end || (100000 + e.codigo_material * 10 + d)
  from kovar_mat.estoque e
  join kovar_mat.almoxarifado a on a.codigo_almoxarifado = e.codigo_almoxarifado
  join kovar_mat.material m on m.codigo_material = e.codigo_material
 cross join generate_series(0, 182) d
 where e.ativo = 1
   and m.tipo_material = 'M'
   and (d % 30 = e.codigo_material % 30 or (d + e.codigo_material) % 4 = 0);

-- Issues never exceed what came in: drop the issues that precede the first receipt.
delete from kovar_mat.movimento_estoque s
 where s.tipo_movimento = 'S'
   and not exists (select 1 from kovar_mat.movimento_estoque r
                    where r.codigo_material = s.codigo_material
                      and r.codigo_almoxarifado = s.codigo_almoxarifado
                      and r.tipo_movimento = 'E'
                      and r.data_movimento <= s.data_movimento);

-- Purchase orders of the last six months: closed (received), open (partly received) and cancelled.
insert into kovar_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, codigo_empresa, data_emissao, fornecedor, situacao)
select extract(year from dt)::integer, 700 + n, case when n % 7 = 0 then 2 when n % 11 = 0 then 3 else 1 end, dt,
       (array['ROLAMENTOS PAULISTA LTDA', 'ELÉTRICA CENTRAL COMÉRCIO', 'PAPELARIA MODELO', 'INFOSHOP TECNOLOGIA',
              'LUBRIFICANTES BRASIL', 'SEGURANÇA TOTAL EPI'])[1 + n % 6],
       case when n % 13 = 0 then 'C' when n > 34 then 'A' else 'F' end
  from generate_series(1, 45) n
 cross join lateral (select date_trunc('day', localtimestamp) - ((46 - n) * 4 || ' days')::interval + interval '10 hours' as dt) x;

insert into kovar_mat.item_compra (ano_ordem_compra, numero_ordem_compra, codigo_material, codigo_almoxarifado,
                                   quantidade, quantidade_recebida, valor_unitario)
select o.ano_ordem_compra, o.numero_ordem_compra, m.codigo_material, m.codigo_almoxarifado,
       q.qtde,
       case when o.situacao = 'F' then q.qtde when o.situacao = 'A' and k = 1 then q.qtde / 2 else 0 end,
       round((5 + (m.codigo_material % 50) * 3.9 + o.numero_ordem_compra % 5)::numeric, 2)
  from kovar_mat.ordem_compra o
 cross join generate_series(1, 3) k
  join kovar_mat.material m
    on m.codigo_material = 1001 + ((o.numero_ordem_compra * 7 + k * 13) % 200)
 cross join lateral (select (10 + (o.numero_ordem_compra + k) % 8 * 5)::numeric as qtde) q
 where m.tipo_material <> 'P';

-- Request lots and their requests. The situation of a lot's requests follows its number, so
-- every situation, open and closed lots, and lots without requests appear.
do $$
declare
  v_utilizador text := current_setting('kovar.demo_user');
  v_lote       integer;
  v_dia        timestamp;
  v_situacao   integer;
  v_empresa    integer;
  v_almox      integer;
  v_func       integer;
  v_tipo       integer;
  v_os         integer;
  v_itens      integer;
  v_material   record;
  v_item       integer;
  n            integer;
  k            integer;
begin
  for n in 1 .. 48 loop
    v_lote := nextval('kovar_mat.sq_solicitacao_lote');
    v_dia := date_trunc('day', localtimestamp) - ((n * 37) % 75 || ' days')::interval;
    v_situacao := n % 9;               -- 0 awaiting .. 8 empty lot
    v_empresa := case when n % 6 = 5 then 2 else 1 end;
    v_almox := case when v_empresa = 2 then 4 else 1 + n % 2 end;
    v_func := case when v_empresa = 2 then 8 else 1 + n % 4 end;
    v_tipo := case when n % 5 = 3 then 2 else 1 end;
    v_os := case when v_tipo = 2 and v_empresa = 1 then 5001 + n % 4 end;
    insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao, data_criacao,
                                            usuario_criacao, origem, tipo, codigo_almoxarifado, codigo_funcionario,
                                            sequencial_ordem_servico, prioridade, uso_interno,
                                            data_fechamento, usuario_fechamento)
    values (v_lote, v_empresa, v_dia,
            (array['REPOSIÇÃO DE ESTOQUE MENSAL', 'MATERIAIS PARA PARADA DE MANUTENÇÃO', 'MATERIAL DE ESCRITÓRIO DO TRIMESTRE',
                   'EPI PARA NOVOS COLABORADORES', 'LUBRIFICANTES DA LINHA 1', 'MATERIAL ELÉTRICO - OBRA DO GALPÃO',
                   'FERRAMENTAS DA OFICINA', 'REPOSIÇÃO DE ROLAMENTOS'])[1 + n % 8] || ' - ' || lpad(n::text, 2, '0'),
            v_dia + interval '9 hours', (select username from kovar_rh.funcionario where codigo_funcionario = v_func),
            'L', v_tipo, v_almox, v_func, v_os, case when n % 4 = 0 then 1 else 0 end,
            case when n % 3 = 0 then 'URGENTE: PARADA PROGRAMADA' end,
            case when v_situacao between 1 and 5 or n % 7 = 0 then v_dia + interval '17 hours' end,
            case when v_situacao between 1 and 5 or n % 7 = 0 then coalesce(v_utilizador, 'joao') end);
    if v_situacao = 8 then
      continue;
    end if;
    v_itens := 2 + n % 5;
    k := 0;
    for v_material in
      select m.codigo_material, m.codigo_unidade_medida, g.codigo_empenho
        from kovar_mat.material m
        join kovar_mat.estoque e on e.codigo_material = m.codigo_material and e.codigo_almoxarifado = v_almox
        join kovar_mat.grupo g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo
       where m.situacao = 'A' and m.data_visto is not null and m.tipo_material in ('M', 'S')
         and (v_tipo = 2 or coalesce(m.aplicacao_direta, 0) = 0)
       order by (m.codigo_material * 7919 + n * 104729) % 1009
       limit v_itens
    loop
      k := k + 1;
      v_item := null;
      if v_situacao = 4 or (v_situacao = 7 and k = 2) then
        select i.id_item_compra into v_item
          from kovar_mat.item_compra i join kovar_mat.ordem_compra o using (ano_ordem_compra, numero_ordem_compra)
         where o.situacao = 'F' order by i.id_item_compra offset (n * 3 + k) % 40 limit 1;
      end if;
      insert into kovar_mat.solicitacao_compra (
        ano_solicitacao, numero_solicitacao, id_solicitacao_lote, codigo_empresa, data, codigo_material, quantidade,
        codigo_unidade_medida, marca, observacao, previsao_entrega, tipo, forma, origem, prioridade, uso_interno,
        codigo_almoxarifado, codigo_funcionario, sequencial_ordem_servico, codigo_objeto_custo_orcamento,
        codigo_objeto_custo, codigo_empenho, aprovado, data_aprovacao, autorizante, ano_processo, numero_processo,
        ordem_compra, data_baixa, id_item_compra)
      select extract(year from v_dia)::integer, nextval('kovar_mat.sq_solicitacao_compra'), v_lote, v_empresa, v_dia,
             v_material.codigo_material, 1 + (n + k) % 12, v_material.codigo_unidade_medida,
             case when k = 1 then 'SKF' end,
             case when k = 2 then 'ENTREGAR NO ALMOXARIFADO ATÉ AS 16H' end,
             v_dia + interval '15 days', v_tipo, 1, 'L', case when n % 4 = 0 then 1 else 0 end,
             case when n % 3 = 0 then 'URGENTE: PARADA PROGRAMADA' end,
             v_almox, v_func, v_os, a.codigo_objeto_custo, a.codigo_objeto_custo,
             case when v_tipo = 2 then v_material.codigo_empenho else 1302 end,
             x.aprovado,
             case when x.aprovado in ('S', 'N') then v_dia + interval '1 day 10 hours' end,
             case when x.aprovado in ('S', 'N') then 'maria' end,
             case when x.processo then extract(year from v_dia)::integer end,
             case when x.processo then 300 + n end,
             case when v_item is not null then (select numero_ordem_compra from kovar_mat.item_compra where id_item_compra = v_item) else 0 end,
             case when v_situacao = 5 or (v_situacao = 7 and k = 3) then v_dia + interval '20 days' end,
             v_item
        from kovar_mat.almoxarifado a
       cross join lateral (
         select case
                  when v_situacao = 0 then 'P'
                  when v_situacao in (1, 3, 4, 5) then 'S'
                  when v_situacao = 2 then 'N'
                  when v_situacao = 6 then null
                  else (array['P', 'S', 'N', 'S', null])[1 + k % 5]
                end as aprovado,
                v_situacao in (3, 4) or (v_situacao = 7 and k in (1, 2)) as processo
       ) x
       where a.codigo_almoxarifado = v_almox;
    end loop;
  end loop;

  -- Loose requests (no lot), of standard and console origin, in every situation.
  for n in 1 .. 70 loop
    v_dia := date_trunc('day', localtimestamp) - ((n * 29) % 80 || ' days')::interval + ((8 + n % 9) || ' hours')::interval;
    v_situacao := n % 7;
    v_empresa := case when n % 10 = 9 then 2 else 1 end;
    v_almox := case when v_empresa = 2 then 4 else 1 + n % 3 end;
    v_func := case when v_empresa = 2 then 9 else 1 + n % 7 end;
    v_item := null;
    if v_situacao = 4 then
      select i.id_item_compra into v_item from kovar_mat.item_compra i
        join kovar_mat.ordem_compra o using (ano_ordem_compra, numero_ordem_compra)
       where o.situacao = 'F' order by i.id_item_compra offset n % 40 limit 1;
    end if;
    insert into kovar_mat.solicitacao_compra (
      ano_solicitacao, numero_solicitacao, id_solicitacao_lote, codigo_empresa, data, codigo_material, quantidade,
      codigo_unidade_medida, observacao, previsao_entrega, tipo, forma, origem, prioridade, codigo_almoxarifado,
      codigo_funcionario, codigo_objeto_custo_orcamento, codigo_objeto_custo, codigo_empenho, aprovado,
      data_aprovacao, autorizante, ano_processo, numero_processo, ordem_compra, data_baixa, id_item_compra)
    select extract(year from v_dia)::integer, nextval('kovar_mat.sq_solicitacao_compra'), null, v_empresa, v_dia,
           m.codigo_material, 1 + n % 9, m.codigo_unidade_medida,
           case when n % 4 = 0 then 'COMPRA EMERGENCIAL' end,
           v_dia + interval '10 days', case when n % 6 = 0 then 2 else 1 end, 1,
           case when n % 3 = 0 then 'C' else 'P' end, n % 2, v_almox, v_func,
           f.codigo_objeto_custo, f.codigo_objeto_custo, g.codigo_empenho,
           x.aprovado,
           case when x.aprovado in ('S', 'N') then v_dia + interval '2 days' end,
           case when x.aprovado in ('S', 'N') then 'maria' end,
           case when v_situacao in (3, 4) then extract(year from v_dia)::integer end,
           case when v_situacao in (3, 4) then 400 + n end,
           coalesce((select numero_ordem_compra from kovar_mat.item_compra where id_item_compra = v_item), 0),
           case when v_situacao = 5 then v_dia + interval '12 days' end,
           v_item
      from kovar_mat.material m
      join kovar_mat.estoque e on e.codigo_material = m.codigo_material and e.codigo_almoxarifado = v_almox
      join kovar_mat.grupo g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo
      join kovar_rh.funcionario f on f.codigo_funcionario = v_func
     cross join lateral (
       select case v_situacao when 0 then 'P' when 1 then 'S' when 2 then 'N' when 6 then null else 'S' end as aprovado
     ) x
     where m.situacao = 'A' and m.tipo_material in ('M', 'S') and coalesce(m.aplicacao_direta, 0) = 0
     order by (m.codigo_material * 7919 + n * 15485863) % 1009
     limit 1;
  end loop;
end;
$$;

-- A few attachments.
insert into kovar_mat.solicitacao_compra_anexos (id_solicitacao_compra_anexos, ano_solicitacao, numero_solicitacao,
                                                 nome_arquivo, observacao, anexo, enviar_fornecedor, usuario, data)
select nextval('kovar_mat.sq_solicitacao_compra_anexos'), s.ano_solicitacao, s.numero_solicitacao,
       'especificacao_' || s.numero_solicitacao || '.txt', 'ESPECIFICAÇÃO TÉCNICA',
       convert_to('Especificação técnica do material ' || s.codigo_material || E'\n', 'UTF8'), 1, 'joao',
       date_trunc('day', s.data)
  from kovar_mat.solicitacao_compra s
 where s.numero_solicitacao % 9 = 0;

analyze;
