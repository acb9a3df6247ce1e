/*
 * Provides two SQL texts for the collision programs; both functions only build strings and run
 * nothing themselves. materialAndWarehouse yields at most one row with one text column: the
 * material code and the warehouse code joined by a space. otherWarehouse yields one row with a
 * single value.
 */
#pragma once

#include <QString>

namespace kovar::test {

// The statements the collision programs use to find what their requests are made of: a stock
// material that the request save rules accept for `appUser` in a warehouse of company 1 (one row,
// "material warehouse"), and another warehouse of that company.
struct AcceptedMaterial
{
    static QString materialAndWarehouse(const QString &appUser)
    {
        // Ordering by material, then warehouse, with limit 1 picks the lowest accepted pair. Every
        // filter must hold for that one material: active stock, active group, the user's
        // purchase-request right on the group (user matched case-insensitively), an approval chain
        // of company 1 for the group, a default unit conversion and no blocking history.
        return QStringLiteral(
                   "select m.codigo_material || ' ' || e.codigo_almoxarifado from kovar_mat.material m"
                   "  join kovar_mat.estoque e on e.codigo_material = m.codigo_material and e.ativo = 1"
                   "  join kovar_mat.almoxarifado a on a.codigo_almoxarifado = e.codigo_almoxarifado"
                   "   and a.codigo_empresa = 1"
                   "  join kovar_mat.grupo g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo"
                   "  join kovar_mat.grupo_usuario u on u.codigo_familia = m.codigo_familia"
                   "   and u.codigo_grupo = m.codigo_grupo"
                   "  join kovar_mat.identificacao i on i.codigo_identificacao = m.codigo_identificacao"
                   " where g.ativo = 1 and u.solicita_compra = 1 and upper(u.usuario) = upper('%1') and i.compra = 1"
                   "   and m.data_visto is not null and m.tipo_material in ('M', 'S')"
                   "   and coalesce(m.aplicacao_direta, 0) = 0 and m.situacao <> 'B'"
                   "   and not exists (select 1 from kovar_mat.historico_bloqueio_material h"
                   "                    where h.codigo_material = m.codigo_material)"
                   "   and exists (select 1 from kovar_mat.conversao_unidade c"
                   "                where c.codigo_material = m.codigo_material and c.unidade_default = 1)"
                   "   and exists (select 1 from kovar_ger.alcada_wf_grupo r join kovar_ger.alcada_wf w using (id_alcada_wf)"
                   "                where w.codigo_empresa = 1 and r.codigo_familia = m.codigo_familia"
                   "                  and r.codigo_grupo = m.codigo_grupo)"
                   " order by m.codigo_material, e.codigo_almoxarifado limit 1")
            .arg(appUser);
    }

    static QString otherWarehouse(int warehouse)
    {
        // min over no rows yields null, so when company 1 has no other warehouse the single row
        // holds null.
        return QStringLiteral("select min(codigo_almoxarifado) from kovar_mat.almoxarifado"
                              " where codigo_empresa = 1 and codigo_almoxarifado <> %1")
            .arg(warehouse);
    }
};

} // namespace kovar::test
