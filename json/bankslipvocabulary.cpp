/*
 * Holds the five module-wide bank-slip mapping lists and the object that publishes their sizes.
 * Each list has a slot in kLists naming its global variable and the function that builds it.
 * build(), release(), listNames(), list() and lists() all walk that table, so its order is the
 * order of creation, release and reporting. build() creates the missing lists and then one
 * published object parented to the application. release() empties and frees the lists and deletes
 * that object, whose destructor clears s_published.
 */
#include "bankslipvocabulary.h"

#include <QCoreApplication>

namespace kovar::json {

// Null until build() creates the list, and null again after release().
std::unique_ptr<MappingList> MapeamentoTitulo;
std::unique_ptr<MappingList> MapeamentoImpressao;
std::unique_ptr<MappingList> MapeamentoCedente;
std::unique_ptr<MappingList> MapeamentoConta;
std::unique_ptr<MappingList> MapeamentoConvenio;

namespace {

// A plain pointer: it must stay readable while the library's static objects are destroyed.
BankSlipVocabulary *s_published = nullptr;

// One entry of the title list: the dataset column that keys it, the field name it is written
// under, and the value's type for the writer.
struct Row
{
    QString column;
    QString field;
    TJSONTipoCampo type;
};

// The title document: keyed by the dataset column (empty where no column supplies the field).
const std::vector<Row> &tituloRows()
{
    // Built once on first use and kept for the process. An empty column means the field has no
    // source; JsonDocumentWriter::columnName then returns that empty name, so render() skips the
    // field. Some rows use the field's own name as the column, such as SacadoEnderecoPais, so a
    // dataset column of that name supplies it. All rows are strings except VALOR, written as
    // money, and hibrido, written as a boolean.
    static const std::vector<Row> rows{
        {QStringLiteral("LOCAL_PAGAMENTO"), QStringLiteral("TituloLocalPagamento"), tpString},
        {QStringLiteral("CONTA_CORRENTE_DEFAULT"), QStringLiteral("CedenteContaNumero"), tpString},
        {QStringLiteral("DIGITO_CONTA_CORRENTE_DEFAULT"), QStringLiteral("CedenteContaNumeroDV"), tpString},
        {QStringLiteral("ID_ESPECIE_COBRANCA"), QStringLiteral("CedenteConvenioNumero"), tpString},
        {QStringLiteral("CODIGO_BANCO"), QStringLiteral("CedenteContaCodigoBanco"), tpString},
        {QStringLiteral("CNPJ_CLIENTE"), QStringLiteral("SacadoCPFCNPJ"), tpString},
        {QStringLiteral("EMAIL_FINANCEIRO"), QStringLiteral("SacadoEmail"), tpString},
        {QStringLiteral("ENDERECO_NUMERO_PLUGBOLETO"), QStringLiteral("SacadoEnderecoNumero"), tpString},
        {QStringLiteral("BAIRRO"), QStringLiteral("SacadoEnderecoBairro"), tpString},
        {QStringLiteral("CEP"), QStringLiteral("SacadoEnderecoCep"), tpString},
        {QStringLiteral("CIDADE"), QStringLiteral("SacadoEnderecoCidade"), tpString},
        {QStringLiteral("COMPLEMENTO_CEDENTE"), QStringLiteral("SacadoEnderecoComplemento"), tpString},
        {QStringLiteral("ENDERECO"), QStringLiteral("SacadoEnderecoLogradouro"), tpString},
        {QStringLiteral("SacadoEnderecoPais"), QStringLiteral("SacadoEnderecoPais"), tpString},
        {QStringLiteral("UF"), QStringLiteral("SacadoEnderecoUf"), tpString},
        {QStringLiteral("NOME_CLIENTE"), QStringLiteral("SacadoNome"), tpString},
        {QStringLiteral("SacadoTelefone"), QStringLiteral("SacadoTelefone"), tpString},
        {QStringLiteral("SacadoCelular"), QStringLiteral("SacadoCelular"), tpString},
        {QStringLiteral("DATA_EMISSAO"), QStringLiteral("TituloDataEmissao"), tpString},
        {QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("TituloDataVencimento"), tpString},
        {QStringLiteral("NUMERO_TITULO_BANCO"), QStringLiteral("TituloNossoNumero"), tpString},
        {QStringLiteral("NUMERO_TITULO"), QStringLiteral("TituloNumeroDocumento"), tpString},
        {QStringLiteral("VALOR"), QStringLiteral("TituloValor"), tpMoney},
        {QStringLiteral("ACEITE_COBRANCA"), QStringLiteral("TituloAceite"), tpString},
        {QStringLiteral("TituloDocEspecie"), QStringLiteral("TituloDocEspecie"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloCodDesconto"), tpString},
        {QStringLiteral("DATA_DESCONTO"), QStringLiteral("TituloDataDesconto"), tpString},
        {QStringLiteral("DESCONTO"), QStringLiteral("TituloValorDescontoTaxa"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloCodDesconto2"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloDataDesconto2"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloValorDescontoTaxa2"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloCodigoJuros"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloDataJuros"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloValorJuros"), tpString},
        {QStringLiteral("TituloCodigoMulta"), QStringLiteral("TituloCodigoMulta"), tpString},
        {QStringLiteral("TituloDataMulta"), QStringLiteral("TituloDataMulta"), tpString},
        {QStringLiteral("MULTA"), QStringLiteral("TituloValorMultaTaxa"), tpString},
        {QStringLiteral("CODIGO_PROTESTO"), QStringLiteral("titulocodprotesto"), tpString},
        {QStringLiteral("DIAS_PROTESTO"), QStringLiteral("TituloPrazoProtesto"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloCodBaixaDevolucao"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloPrazoBaixa"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloSacadorAvalista"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloSacadorAvalistaEndereco"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloSacadorAvalistaCidade"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloSacadorAvalistaCEP"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloSacadorAvalistaUF"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloInscricaoSacadorAvalista"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloEmissaoBoleto"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloCategoria"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloPostagemBoleto"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloCodEmissaoBloqueto"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloOutrosAcrescimos"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloInformacoesAdicionais"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloInstrucoes"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloParcela"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloVariacaoCarteira"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloCodigoReferencia"), tpString},
        {QStringLiteral(""), QStringLiteral("TituloTipoCobranca"), tpString},
        {QStringLiteral("hibrido"), QStringLiteral("hibrido"), tpBoolean},
    };
    return rows;
}

// Lists keyed by the service's field name; their mapping objects carry only the type.
void fillByFieldName(MappingList &list, const std::vector<std::pair<QString, TJSONTipoCampo>> &fields)
{
    // Both names are left empty, so the writer falls back to the list key for the column as well
    // as the field. CedenteEmail is read from a column CedenteEmail and written as CedenteEmail.
    for (const auto &[field, type] : fields)
        list.add(field, std::make_unique<TDeDadosParaJSON>(QString(), QString(), type));
}

std::unique_ptr<MappingList> buildTitulo()
{
    auto list = std::make_unique<MappingList>();
    // Rows are added in table order under their column name, each carrying column, field and type.
    for (const Row &row : tituloRows())
        list->add(row.column, std::make_unique<TDeDadosParaJSON>(row.column, row.field, row.type));
    return list;
}

std::unique_ptr<MappingList> buildImpressao()
{
    auto list = std::make_unique<MappingList>();
    // The only entry of this list: one column read as an integer and written under TipoImpressao.
    const QString column = QStringLiteral("TIPO_IMPRESSAO_PLUGBOLETO");
    list->add(column, std::make_unique<TDeDadosParaJSON>(column, QStringLiteral("TipoImpressao"), tpInteger));
    return list;
}

std::unique_ptr<MappingList> buildCedente()
{
    auto list = std::make_unique<MappingList>();
    // Keyed by field name; every entry here is a string.
    fillByFieldName(*list, {{QStringLiteral("CedenteRazaoSocial"), tpString},
                            {QStringLiteral("CedenteNomeFantasia"), tpString},
                            {QStringLiteral("CedenteCPFCNPJ"), tpString},
                            {QStringLiteral("CedenteEnderecoLogradouro"), tpString},
                            {QStringLiteral("CedenteEnderecoNumero"), tpString},
                            {QStringLiteral("CedenteEnderecoComplemento"), tpString},
                            {QStringLiteral("CedenteEnderecoBairro"), tpString},
                            {QStringLiteral("CedenteEnderecoCEP"), tpString},
                            {QStringLiteral("CedenteEnderecoCidadeIBGE"), tpString},
                            {QStringLiteral("CedenteTelefone"), tpString},
                            {QStringLiteral("CedenteEmail"), tpString}});
    return list;
}

std::unique_ptr<MappingList> buildConta()
{
    auto list = std::make_unique<MappingList>();
    // All strings except ContaValidacaoAtiva and ContaImpressaoAtualizada, which are booleans.
    fillByFieldName(*list, {{QStringLiteral("ContaCodigoBanco"), tpString},
                            {QStringLiteral("ContaAgencia"), tpString},
                            {QStringLiteral("ContaAgenciaDV"), tpString},
                            {QStringLiteral("ContaNumero"), tpString},
                            {QStringLiteral("ContaNumeroDV"), tpString},
                            {QStringLiteral("ContaTipo"), tpString},
                            {QStringLiteral("ContaCodigoBeneficiario"), tpString},
                            {QStringLiteral("ContaCodigoEmpresa"), tpString},
                            {QStringLiteral("ContaValidacaoAtiva"), tpBoolean},
                            {QStringLiteral("ContaImpressaoAtualizada"), tpBoolean}});
    return list;
}

std::unique_ptr<MappingList> buildConvenio()
{
    auto list = std::make_unique<MappingList>();
    // Strings except three booleans and the two integers Conta and ConvenioDensidaDeRemessa.
    fillByFieldName(*list, {{QStringLiteral("ConvenioNumero"), tpString},
                            {QStringLiteral("ConvenioDescricao"), tpString},
                            {QStringLiteral("ConvenioCarteira"), tpString},
                            {QStringLiteral("ConvenioEspecie"), tpString},
                            {QStringLiteral("ConvenioPadraoCNAB"), tpString},
                            {QStringLiteral("ConvenioReiniciarDiariamente"), tpBoolean},
                            {QStringLiteral("ConvenioNumeroRemessa"), tpString},
                            {QStringLiteral("ConvenioUtilizaVan"), tpBoolean},
                            {QStringLiteral("Conta"), tpInteger},
                            {QStringLiteral("ConvenioDensidaDeRemessa"), tpInteger},
                            {QStringLiteral("ConvenioApiId"), tpString},
                            {QStringLiteral("ConvenioApiKey"), tpString},
                            {QStringLiteral("ConvenioApiSecret"), tpString},
                            {QStringLiteral("ConvenioEstacao"), tpString},
                            {QStringLiteral("ConvenioNossoNumeroBanco"), tpBoolean}});
    return list;
}

// Links a list's name, as listNames(), list() and lists() report it, to its global variable and
// its builder.
struct ListSlot
{
    const char *name;
    // Points at the global unique_ptr, so build() and release() change the variable that every
    // other reader sees.
    std::unique_ptr<MappingList> *variable;
    std::unique_ptr<MappingList> (*build)();
};

// The lists in their order: created, filled and released in this order.
const ListSlot kLists[] = {
    {"MapeamentoTitulo", &MapeamentoTitulo, buildTitulo},
    {"MapeamentoImpressao", &MapeamentoImpressao, buildImpressao},
    {"MapeamentoCedente", &MapeamentoCedente, buildCedente},
    {"MapeamentoConta", &MapeamentoConta, buildConta},
    {"MapeamentoConvenio", &MapeamentoConvenio, buildConvenio},
};

} // namespace

// Parented to the application object, so the application's teardown deletes it if release() has
// not. The destructor then clears s_published, which turns a later delete in release() into a
// no-op.
BankSlipVocabulary::BankSlipVocabulary()
    : QObject(QCoreApplication::instance())
{
    setObjectName(QStringLiteral("BankSlipVocabulary"));
}

BankSlipVocabulary::~BankSlipVocabulary()
{
    // Only the published object clears the pointer; deleting any other instance leaves it in
    // place.
    if (s_published == this)
        s_published = nullptr;
}

void BankSlipVocabulary::build()
{
    // For example, after release() all five variables are null, so a later build() makes five
    // fresh lists and a new published object.
    for (const ListSlot &slot : kLists) {
        if (!*slot.variable)
            *slot.variable = slot.build();
    }
    // The published object is created after the lists, so its lists property reports them from the
    // start.
    if (!s_published)
        s_published = new BankSlipVocabulary;
}

void BankSlipVocabulary::release()
{
    for (const ListSlot &slot : kLists) {
        // A list never built is skipped; the others are released in table order, MapeamentoTitulo
        // first.
        if (!*slot.variable)
            continue;
        (*slot.variable)->release();
        // The list's own release() runs before reset() frees the list and leaves the variable
        // null.
        slot.variable->reset();
    }
    // delete on a null s_published does nothing. Otherwise the destructor sets it back to null, so
    // build() can publish again.
    delete s_published;
}

QStringList BankSlipVocabulary::listNames()
{
    QStringList names;
    // Names come from the table, so they are listed even for lists that are not built.
    for (const ListSlot &slot : kLists)
        names.append(QString::fromLatin1(slot.name));
    return names;
}

MappingList *BankSlipVocabulary::list(const QString &name)
{
    for (const ListSlot &slot : kLists) {
        // "MapeamentoConta" returns that list, or nullptr before build(); a name not in the table
        // also gives nullptr.
        if (name == QLatin1String(slot.name))
            return slot.variable->get();
    }
    return nullptr;
}

QStringList BankSlipVocabulary::lists() const
{
    QStringList result;
    for (const ListSlot &slot : kLists) {
        // Lists that are still null are left out, so the property shows only what is loaded, as
        // name=count in table order.
        if (*slot.variable)
            result.append(QStringLiteral("%1=%2").arg(QLatin1String(slot.name)).arg((*slot.variable)->count()));
    }
    return result;
}

} // namespace kovar::json
