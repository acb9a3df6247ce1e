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

-- What the server holds for every session of the suite's role on the requests and their lots,
-- whatever client writes them: the approval a save may give, the columns that purchasing moves
-- on, and the closing stamp. The suite's own processes (which run as the owner) are not bound.

-- True when the lot's requests allow a reopening: every one is awaiting approval (P, no approval
-- date). Runs as the owner: a request of the lot that the session cannot see still counts.
create function kovar_mat.lote_pode_reabrir(p_id_solicitacao_lote integer) returns boolean
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
  select not exists (select 1
                       from kovar_mat.solicitacao_compra s
                      where s.id_solicitacao_lote = p_id_solicitacao_lote
                        and not coalesce(s.aprovado = 'P' and s.data_aprovacao is null, false))
$$;

-- An approval flag set where there was none: S only for a material whose identification asks for
-- no confirmation and that is released for purchase, by the session's own user at the server's
-- moment; P (awaiting approval, which grants nothing) with no approver or date.
create function kovar_mat.aprovacao_automatica_valida(
  p_codigo_material integer, p_aprovado text, p_autorizante text, p_data_aprovacao timestamp)
returns boolean
language sql volatile
as $$
  select case p_aprovado
           when 'S' then coalesce(i.confirma, 0) = 0 and coalesce(i.compra, 0) = 1 and m.data_visto is not null
                         and upper(p_autorizante) = upper(session_user::text)
                         and (p_data_aprovacao is null or kovar.momento_do_servidor(p_data_aprovacao))
           when 'P' then p_autorizante is null and p_data_aprovacao is null
           else false
         end
    from kovar_mat.material m
    join kovar_mat.identificacao i on i.codigo_identificacao = m.codigo_identificacao
   where m.codigo_material = p_codigo_material
$$;

create function kovar_mat.solicitacao_compra_valida_aprovacao() returns trigger
language plpgsql
as $$
begin
  if not kovar.sessao_da_suite() then
    return new;
  end if;
  if tg_op = 'INSERT' then
    if coalesce(new.numero_processo, 0) <> 0 or coalesce(new.ordem_compra, 0) <> 0
       or new.id_item_compra is not null or new.data_baixa is not null then
      raise exception 'A solicitação de compra %/% não pode ser incluída com processo, ordem de compra ou baixa: o setor de compras os registra.',
                      new.ano_solicitacao, new.numero_solicitacao
        using errcode = '42501';
    end if;
  else
    if (new.ano_processo, new.numero_processo, new.ordem_compra, new.id_item_compra, new.data_baixa)
       is distinct from (old.ano_processo, old.numero_processo, old.ordem_compra, old.id_item_compra, old.data_baixa) then
      raise exception 'O processo, a ordem de compra e a baixa da solicitação de compra %/% são registrados pelo setor de compras.',
                      old.ano_solicitacao, old.numero_solicitacao
        using errcode = '42501';
    end if;
    if (new.aprovado, new.data_aprovacao, new.autorizante)
       is not distinct from (old.aprovado, old.data_aprovacao, old.autorizante) then
      return new;
    end if;
    if old.aprovado is not null then
      raise exception 'A aprovação da solicitação de compra %/% não pode ser alterada.',
                      old.ano_solicitacao, old.numero_solicitacao
        using errcode = '42501';
    end if;
  end if;
  if new.aprovado is null then
    if new.data_aprovacao is not null or new.autorizante is not null then
      raise exception 'A solicitação de compra %/% não pode ter aprovador nem data de aprovação sem estar aprovada.',
                      new.ano_solicitacao, new.numero_solicitacao
        using errcode = '42501';
    end if;
    return new;
  end if;
  if not coalesce(kovar_mat.aprovacao_automatica_valida(new.codigo_material, new.aprovado, new.autorizante,
                                                        new.data_aprovacao), new.aprovado = 'P' and new.autorizante is null
                                                                            and new.data_aprovacao is null) then
    raise exception 'A solicitação de compra %/% não pode ser gravada com a aprovação "%": o material exige confirmação, não está liberado para compra, ou o aprovador e a data não são os da sessão.',
                    new.ano_solicitacao, new.numero_solicitacao, new.aprovado
      using errcode = '42501';
  end if;
  return new;
end;
$$;

create trigger solicitacao_compra_aprovacao
  before insert or update on kovar_mat.solicitacao_compra
  for each row execute function kovar_mat.solicitacao_compra_valida_aprovacao();

-- The closing stamp: written only with the session's own user and the server's moment, over no
-- other stamp.
create function kovar_mat.solicitacao_lote_valida_fechamento() returns trigger
language plpgsql
as $$
begin
  if not kovar.sessao_da_suite()
     or (tg_op = 'UPDATE' and (new.usuario_fechamento, new.data_fechamento)
                              is not distinct from (old.usuario_fechamento, old.data_fechamento)) then
    return new;
  end if;
  if new.usuario_fechamento is null and new.data_fechamento is null then
    return new; -- a reopening: solicitacao_lote_reabertura judges it when the transaction commits
  end if;
  if (tg_op = 'UPDATE' and (old.usuario_fechamento is not null or old.data_fechamento is not null))
     or upper(new.usuario_fechamento) is distinct from upper(session_user::text)
     or new.data_fechamento is null or not kovar.momento_do_servidor(new.data_fechamento) then
    raise exception 'O fechamento da solicitação de compra % só pode ser registrado pelo próprio usuário, com a data e a hora do servidor.',
                    new.id_solicitacao_lote
      using errcode = '42501';
  end if;
  return new;
end;
$$;

create trigger solicitacao_lote_fechamento
  before insert or update on kovar_mat.solicitacao_lote
  for each row execute function kovar_mat.solicitacao_lote_valida_fechamento();

-- A reopening is judged on the requests as the transaction leaves them, at its commit: the
-- module checks them itself after writing the lot (and shows its own refusal), and a reopening
-- is refused however its statements are ordered.
create function kovar_mat.solicitacao_lote_valida_reabertura() returns trigger
language plpgsql
as $$
begin
  if kovar.sessao_da_suite() and not kovar_mat.lote_pode_reabrir(new.id_solicitacao_lote) then
    raise exception 'A solicitação de compra % só pode ser reaberta com todas as solicitações aguardando aprovação.',
                    new.id_solicitacao_lote
      using errcode = '42501';
  end if;
  return null;
end;
$$;

create constraint trigger solicitacao_lote_reabertura
  after update on kovar_mat.solicitacao_lote
  deferrable initially deferred
  for each row
  when (new.usuario_fechamento is null and new.data_fechamento is null
        and (old.usuario_fechamento is not null or old.data_fechamento is not null))
  execute function kovar_mat.solicitacao_lote_valida_reabertura();

-- The login's permission flags on the tables the module writes.
create trigger solicitacao_lote_permissao
  before insert or update or delete on kovar_mat.solicitacao_lote
  for each statement execute function kovar.exige_permissao_operacao();
create trigger solicitacao_compra_permissao
  before insert or update or delete on kovar_mat.solicitacao_compra
  for each statement execute function kovar.exige_permissao_operacao();
create trigger solicitacao_compra_anexos_permissao
  before insert or update or delete on kovar_mat.solicitacao_compra_anexos
  for each statement execute function kovar.exige_permissao_operacao();
