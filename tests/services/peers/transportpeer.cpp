// The transport-management peer's operations (transport.h): each records what it received and
// answers through gSOAP's own serializers.

#include "peerserver.h"

#include "soapH.h"
#include "Cargas.nsmap"

namespace {

// A text the peer writes itself, so that reading it back proves our reader against its writer.
const char *const kMessage = "Carga recebida: ação «ok» & <fim> \"aspas\" 'apóstrofo' — 日本語 Ελληνικά";

// Records every member of a CargaIntegracao under path, such as "cargaIntegracao.Motorista.Nome".
// Absent pointers become null, so a missing optional stays distinct from an empty value. A null
// load records only path itself as null.
void recordLoad(peer::Record &record, const std::string &path, const ns2__CargaIntegracao *carga)
{
    if (!carga) {
        record.null(path);
        return;
    }
    record.number(path + ".Numero", carga->Numero);
    record.text(path + ".Observacao", carga->Observacao);
    record.text(path + ".Descricao", carga->Descricao);
    record.text(path + ".Filial", carga->Filial);
    record.text(path + ".Destinatario", carga->Destinatario);
    // The decimals are xsd__decimal strings, recorded as text so that no digit is lost.
    record.text(path + ".ValorFrete", carga->ValorFrete);
    record.text(path + ".ValorMercadoria", carga->ValorMercadoria);
    record.number(path + ".Identificador", carga->Identificador);
    record.number(path + ".Volumes", carga->Volumes);
    // DataCriacao is a required member, so its address is never null; DataPrevista is an optional
    // pointer and may be.
    record.time(path + ".DataCriacao", &carga->DataCriacao);
    record.time(path + ".DataPrevista", carga->DataPrevista);
    record.boolean(path + ".Ativo", carga->Ativo);
    record.number(path + ".Tipo", static_cast<int>(carga->Tipo));
    if (carga->Arquivo)
        record.bytes(path + ".Arquivo", carga->Arquivo->__ptr, carga->Arquivo->__size);
    else
        record.null(path + ".Arquivo");
    // An absent Motorista records a single null under ".Motorista", with no entries for Nome or
    // CPF.
    if (carga->Motorista) {
        record.text(path + ".Motorista.Nome", carga->Motorista->Nome);
        record.text(path + ".Motorista.CPF", carga->Motorista->CPF);
    } else {
        record.null(path + ".Motorista");
    }
    if (!carga->Pedidos) {
        record.null(path + ".Pedidos");
        return;
    }
    // The count comes first, then each order under its index, such as
    // "cargaIntegracao.Pedidos.0.NumeroPedido". A null entry in the vector is recorded as null
    // under its index.
    record.number(path + ".Pedidos.count", static_cast<long long>(carga->Pedidos->Pedido.size()));
    for (size_t i = 0; i < carga->Pedidos->Pedido.size(); ++i) {
        const ns2__Pedido *pedido = carga->Pedidos->Pedido[i];
        const std::string item = path + ".Pedidos." + std::to_string(i);
        if (!pedido) {
            record.null(item);
            continue;
        }
        record.text(item + ".NumeroPedido", pedido->NumeroPedido);
        record.text(item + ".Peso", pedido->Peso);
    }
}

// Builds the protocols 0 to count - 1, so a count of 3 gives {0, 1, 2}. A count of zero or less
// gives an empty array; reserve is guarded because a negative int converted to size_t would ask
// for a huge capacity.
ns5__ArrayOfint *protocols(struct soap *soap, int count)
{
    auto *array = soap_new_ns5__ArrayOfint(soap);
    array->int_.reserve(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i)
        array->int_.push_back(i);
    return array;
}

// Fills the members every Retorno class shares and leaves Objeto to the caller. It takes an
// already allocated result of any such type, so one template serves all four. The message is
// allocated in the soap context and lives until soap_end.
template <typename Result>
Result *newResult(struct soap *soap, Result *result)
{
    result->CodigoMensagem = 200;
    result->Mensagem = soap_new_std__string(soap);
    *result->Mensagem = kMessage;
    result->Status = true;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    struct soap *soap = soap_new();
    const int code = peer::serve(soap, argc, argv);
    soap_free(soap);
    return code;
}

int ns1__EcoarCarga(struct soap *soap, ns2__CargaIntegracao *cargaIntegracao, struct ns1__EcoarCargaResponse &response)
{
    peer::Record record(soap, "EcoarCarga");
    recordLoad(record, "cargaIntegracao", cargaIntegracao);
    // Objeto is the load gSOAP read from the request, so the answer is that same object serialized
    // back.
    auto *result = newResult(soap, soap_new_ns4__RetornoOfCargaIntegracao(soap));
    result->Objeto = cargaIntegracao;
    response.EcoarCargaResult = result;
    return SOAP_OK;
}

int ns1__AgruparCargas(struct soap *soap, ns5__ArrayOfint *ProtocoloCargas, struct ns1__AgruparCargasResponse &response)
{
    peer::Record record(soap, "AgruparCargas");
    auto *result = newResult(soap, soap_new_ns4__RetornoOfint(soap));
    // An absent array is recorded as null, and no count is written.
    if (!ProtocoloCargas) {
        record.null("ProtocoloCargas");
    } else {
        const std::vector<int> &items = ProtocoloCargas->int_;
        // The sum is kept in a long long so that adding many ints cannot overflow. For {5, 7, 9}
        // the record holds count 3, sum 21, first 5 and last 9, and Objeto is 3. An empty array
        // records only count 0 and sum 0.
        long long sum = 0;
        for (int item : items)
            sum += item;
        record.number("ProtocoloCargas.count", static_cast<long long>(items.size()));
        record.number("ProtocoloCargas.sum", sum);
        if (!items.empty()) {
            record.number("ProtocoloCargas.first", items.front());
            record.number("ProtocoloCargas.last", items.back());
        }
        result->Objeto = static_cast<int>(items.size());
    }
    response.AgruparCargasResult = result;
    return SOAP_OK;
}

int ns1__ListarProtocolos(struct soap *soap, int quantidade, struct ns1__ListarProtocolosResponse &response)
{
    peer::Record record(soap, "ListarProtocolos");
    record.number("quantidade", quantidade);
    auto *result = newResult(soap, soap_new_ns4__RetornoOfArrayOfint(soap));
    result->Objeto = protocols(soap, quantidade);
    response.ListarProtocolosResult = result;
    return SOAP_OK;
}

int ns1__AverbarCarga(struct soap *soap, int protocoloIntegracaoCarga, std::string *motivo, struct ns1__AverbarCargaResponse &response)
{
    peer::Record record(soap, "AverbarCarga");
    record.number("protocoloIntegracaoCarga", protocoloIntegracaoCarga);
    record.text("motivo", motivo);
    // A non-empty reason becomes a sender fault with that faultstring and the given detail text.
    // The record's destructor runs on this path too, so the call is still logged. An empty or
    // absent motivo succeeds, with Objeto true.
    if (motivo && !motivo->empty())
        return soap_sender_fault(soap, motivo->c_str(), "<Protocolo>recusado</Protocolo>");
    response.AverbarCargaResult = newResult(soap, soap_new_ns4__RetornoOfboolean(soap));
    response.AverbarCargaResult->Objeto = true;
    return SOAP_OK;
}

int ns1__InterromperResposta(struct soap *soap, int quantidade, struct ns1__InterromperRespostaResponse &response)
{
    peer::Record record(soap, "InterromperResposta");
    record.number("quantidade", quantidade);
    auto *result = newResult(soap, soap_new_ns4__RetornoOfArrayOfint(soap));
    result->Objeto = protocols(soap, quantidade);
    response.InterromperRespostaResult = result;
    // Comes after the answer is built and before returning, so it cuts the HTTP answer gSOAP
    // writes next, counted from its first byte.
    peer::cutAnswerAfter(soap, 1024); // the HTTP header and the beginning of the envelope only
    return SOAP_OK;
}

int ns1__RegistrarCarga(struct soap *soap, ns2__Carga *carga, struct ns1__RegistrarCargaResponse &response)
{
    peer::Record record(soap, "RegistrarCarga");
    // soap_type() gives the class gSOAP built from the element's xsi:type. A derived load is
    // recorded in full under "carga", a base load by its Numero only, and a null carga records
    // just the operation and action.
    if (carga && carga->soap_type() == SOAP_TYPE_ns2__CargaIntegracao) {
        record.text("carga.class", std::string("CargaIntegracao"));
        recordLoad(record, "carga", static_cast<ns2__CargaIntegracao *>(carga));
    } else if (carga) {
        record.text("carga.class", std::string("Carga"));
        record.number("carga.Numero", carga->Numero);
    }
    response.RegistrarCargaResult = carga;
    return SOAP_OK;
}

int ns1__Aguardar(struct soap *soap, struct ns1__AguardarResponse &response)
{
    {
        // The inner block destroys the record, which writes its line before the wait. The test can
        // then see the call logged while the peer still holds the connection.
        peer::Record record(soap, "Aguardar");
    }
    peer::waitForHangUp(soap);
    response.AguardarResult = nullptr;
    return SOAP_EOF; // the client is gone: nothing to answer
}
