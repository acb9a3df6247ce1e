-- Stock, consumption, cost and purchasing figures of the materials schema, computed from the
-- stock movements, the purchase requests and the purchase orders.
--
-- Codes come in as double precision (callers bind every kind of number). A null argument gives
-- null; an unknown code, or a material without movements, gives 0 (the last purchase price,
-- which does not exist then, gives null).

-- Stock of a material in a warehouse at a moment: receipts minus issues up to that moment.
create function kovar_mat.estoque_atual_almoxarifado(
  p_codigo_material double precision, p_codigo_almoxarifado double precision, p_momento timestamp)
returns numeric
language sql stable
as $$
  select case
           when p_codigo_material is null or p_codigo_almoxarifado is null or p_momento is null then null
           else coalesce((select sum(case me.tipo_movimento when 'E' then me.quantidade else -me.quantidade end)
                            from kovar_mat.movimento_estoque me
                           where me.codigo_material = kovar.codigo(p_codigo_material)
                             and me.codigo_almoxarifado = kovar.codigo(p_codigo_almoxarifado)
                             and me.data_movimento <= p_momento), 0)
         end
$$;

-- Quantity issued from the company's warehouses between two moments, both included.
create function kovar_mat.saidas(
  p_codigo_material double precision, p_de timestamp, p_ate timestamp, p_codigo_empresa double precision)
returns numeric
language sql stable
as $$
  select case
           when p_codigo_material is null or p_de is null or p_ate is null or p_codigo_empresa is null then null
           else coalesce((select sum(me.quantidade)
                            from kovar_mat.movimento_estoque me
                           where me.codigo_material = kovar.codigo(p_codigo_material)
                             and me.codigo_empresa = kovar.codigo(p_codigo_empresa)
                             and me.tipo_movimento = 'S'
                             and me.data_movimento between p_de and p_ate), 0)
         end
$$;

-- Weighted average cost of a material in the company at a moment (perpetual average): every
-- receipt averages its cost with the stock on hand; issues leave the average as it is. When the
-- stock runs out, the next receipt starts a new average.
create function kovar_mat.custo_medio(
  p_codigo_material double precision, p_momento timestamp, p_codigo_empresa double precision)
returns numeric
language plpgsql stable
as $$
declare
  v_saldo  numeric := 0;
  v_custo  numeric := 0;
  r        record;
begin
  if p_codigo_material is null or p_momento is null or p_codigo_empresa is null then
    return null;
  end if;
  for r in select me.tipo_movimento, me.quantidade, me.custo_unitario
             from kovar_mat.movimento_estoque me
            where me.codigo_material = kovar.codigo(p_codigo_material)
              and me.codigo_empresa = kovar.codigo(p_codigo_empresa)
              and me.data_movimento <= p_momento
            order by me.data_movimento, me.id_movimento_estoque
  loop
    if r.tipo_movimento = 'E' then
      if v_saldo <= 0 then
        v_custo := r.custo_unitario;
        v_saldo := r.quantidade;
      else
        v_custo := (v_saldo * v_custo + r.quantidade * r.custo_unitario) / (v_saldo + r.quantidade);
        v_saldo := v_saldo + r.quantidade;
      end if;
    else
      v_saldo := v_saldo - r.quantidade;
    end if;
  end loop;
  return round(v_custo, 4);
end;
$$;

-- Average monthly consumption over the three whole months before the month of the date.
create function kovar_mat.pkg_solicitacao_compra_consumo_medio_trimestre(
  p_codigo_material double precision, p_data timestamp, p_codigo_empresa double precision)
returns numeric
language sql stable
as $$
  select round(kovar_mat.saidas(p_codigo_material,
                                date_trunc('month', p_data) - interval '3 months',
                                date_trunc('month', p_data) - interval '1 second',
                                p_codigo_empresa) / 3, 4)
$$;

-- Quantity of the material in the other pending requests (approved or awaiting approval, not
-- taken by a purchase item, not bought, not written off) dated up to the end of the date's day.
-- A warehouse or company of 0 (or null) means any; the request given by year and number is left
-- out.
create function kovar_mat.pkg_solicitacao_compra_quantidade_solicitacao(
  p_codigo_material double precision, p_codigo_almoxarifado double precision,
  p_codigo_empresa double precision, p_data timestamp,
  p_ano_solicitacao double precision, p_numero_solicitacao double precision)
returns numeric
language sql stable
as $$
  select case
           when p_codigo_material is null or p_data is null then null
           else coalesce((select sum(s.quantidade)
                            from kovar_mat.solicitacao_compra s
                           where s.codigo_material = kovar.codigo(p_codigo_material)
                             and (coalesce(p_codigo_empresa, 0) = 0 or s.codigo_empresa = kovar.codigo(p_codigo_empresa))
                             and (coalesce(p_codigo_almoxarifado, 0) = 0
                                  or s.codigo_almoxarifado = kovar.codigo(p_codigo_almoxarifado))
                             and s.data < date_trunc('day', p_data) + interval '1 day'
                             and s.aprovado in ('S', 'P')
                             and s.id_item_compra is null
                             and coalesce(s.ordem_compra, 0) = 0
                             and s.data_baixa is null
                             and (s.ano_solicitacao, s.numero_solicitacao)
                                 is distinct from (p_ano_solicitacao::integer, p_numero_solicitacao::integer)), 0)
         end
$$;

-- Unit price of the latest purchase of the material by the company up to the end of the date's
-- day (cancelled orders excluded); null when it was never bought.
create function kovar_mat.pkg_solicitacao_compra_valor_ultima_compra(
  p_codigo_material double precision, p_data timestamp, p_codigo_empresa double precision)
returns numeric
language sql stable
as $$
  select i.valor_unitario
    from kovar_mat.item_compra i
    join kovar_mat.ordem_compra o
      on o.ano_ordem_compra = i.ano_ordem_compra and o.numero_ordem_compra = i.numero_ordem_compra
   where i.codigo_material = kovar.codigo(p_codigo_material)
     and o.codigo_empresa = kovar.codigo(p_codigo_empresa)
     and o.situacao <> 'C'
     and o.data_emissao < date_trunc('day', p_data) + interval '1 day'
   order by o.data_emissao desc, o.ano_ordem_compra desc, o.numero_ordem_compra desc, i.id_item_compra desc
   limit 1
$$;

-- Quantity of the material still to be received on the company's open purchase orders.
-- A company of 0 means any.
create function kovar_mat.pkg_ordem_compra_quantidade_pendente(
  p_codigo_material double precision, p_codigo_empresa double precision)
returns numeric
language sql stable
as $$
  select case
           when p_codigo_material is null or p_codigo_empresa is null then null
           else coalesce((select sum(greatest(i.quantidade - i.quantidade_recebida, 0))
                            from kovar_mat.item_compra i
                            join kovar_mat.ordem_compra o
                              on o.ano_ordem_compra = i.ano_ordem_compra
                             and o.numero_ordem_compra = i.numero_ordem_compra
                           where i.codigo_material = kovar.codigo(p_codigo_material)
                             and (p_codigo_empresa = 0 or o.codigo_empresa = kovar.codigo(p_codigo_empresa))
                             and o.situacao = 'A'), 0)
         end
$$;
