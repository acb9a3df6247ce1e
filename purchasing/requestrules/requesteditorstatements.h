#pragma once

#include <QString>
#include <QStringList>

namespace kovar::purchasing {

// The statements of the single request editor and of its checks, one line per list entry. Every
// value is a named parameter; none is ever written into the text.
class RequestEditorStatements
{
public:
    // Look-ups of the header and of the general page.
    static QStringList empresaPermitida();        // :p_codigo_empresa
    static QStringList almoxarifado();            // :CODIGO_EMPRESA, :CODIGO_ALMOXARIFADO
    static QStringList funcionario();             // :funcionario
    static QStringList ordemServicoAberta();      // :sequencial_ordem_servico
    static QStringList permissaoEmpenho();        // :username

    // The material: stock record with an active group (the two optional lines switched by the
    // request type and a typed warehouse), the user's permission, its descriptions, its type.
    static QStringList materialNoEstoque(bool somenteEstoque, bool comAlmoxarifado); // :COD_MATERIAL[, :CODIGO_ALMOXARIFADO]
    static QStringList validacao();               // q_validacao: :cod_material
    static QStringList pesquisaMaterial();        // Q_Pesquisa_Material: :material
    static QStringList tipoMaterial();            // :cod_material
    static QStringList familiaGrupoMaterial();    // :cod_material
    static QStringList utilizaLeadTime();
    static QStringList leadTime();                // Q_Lead_Time: :material

    // Accounts and cost objects.
    static QStringList checagem();                // Q_Checagem: :familia, :grupo
    static QStringList checagem2();               // Q_Checagem2: :familia, :grupo
    static QStringList checagem3();               // Q_Checagem3: :familia, :grupo, :empenho
    // Q_Verifica_conta_contabil: the accounts a request of a company may use for a material of a
    // family and group; its last line filters one account (:CODIGO_EMPENHO) or is empty.
    static QStringList contasPermitidas(bool umaConta);
    static QString filtroContaPermitida();
    static QStringList empenho();                 // :empenho
    static QStringList contaContabil();           // Q_ContaContabil: :codigo_empenho, :codigo_empresa
    static QStringList objetoCusto();             // :objeto

    // The stock panel.
    static QStringList estoque();

    // The pending-requests consultation: :p_codigo_material, :p_codigo_empresa and
    // :p_codigo_almoxarifado (0: any), :p_data_base, :p_ano_solicitacao, :p_numero_solicitacao.
    static QStringList solicitacoesPendentes();

    // Attachments.
    static QStringList anexos();
    static QStringList anexosInsert();
    static QStringList anexosModify();
    static QStringList anexosDelete();
    static QStringList anexoNovo();

    // Searches (the shared search dialog wraps them; parameters are bound by the caller).
    static QStringList pesquisaEmpresa();
    static QStringList pesquisaAlmoxarifado();    // :codigo_empresa
    static QStringList pesquisaFuncionario();
    static QStringList pesquisaOrdemServico();
    static QStringList pesquisaMaterialLista(bool somenteEstoque, bool porAlmoxarifado); // [:codigo_almoxarifado]
    static QStringList pesquisaContaContabil();   // :CODIGO_EMPRESA, :CODIGO_FAMILIA, :CODIGO_GRUPO
    static QStringList pesquisaEmpenho();
    static QStringList pesquisaObjetoCusto(bool restritoAConta); // :username[, :codigo_conta_contabil]
};

} // namespace kovar::purchasing
