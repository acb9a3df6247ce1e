#pragma once

namespace kovar::purchasing {

// The configuration switches that the request editor and its checks read from the suite's
// configuration row. A missing row or a null value reads as 0 (switched off).
struct EditorConfiguration
{
    int planoContasUnificado = 0;
    int utilizaBaixaSolicitCompra = 0;
    int utilizaReplicacaoDados = 0;
    int dataSolicitacaoCompra = 0;

    static EditorConfiguration read();
    // Read on its own each time a new request's material is checked.
    static int utilizaLeadTime();
};

} // namespace kovar::purchasing
