// The query peer's operations (queries.h): each records what it received and answers through
// gSOAP's own serializers.

#include "peerserver.h"

#include <cstdlib>
#include <cstring>

#include "soapH.h"
#include "IPQDservice.nsmap"

namespace {

// Holds the characters XML must escape and text in several non-ASCII scripts. gSOAP's serializer
// writes it, so reading it back tests the client on escaped and multibyte text.
const char *const kStreet = "Rua São João & Av. <Brasil> \"Centro\" — Ελληνικά 日本語";

} // namespace

// One context serves every connection. serve's return value becomes the exit code after the
// context is freed.
int main(int argc, char **argv)
{
    struct soap *soap = soap_new();
    const int code = peer::serve(soap, argc, argv);
    soap_free(soap);
    return code;
}

int ns1__ConsultaCep(struct soap *soap, std::string *pHashAut, std::string *cep, std::string *pInfo,
                     struct ns2__CepStructArray &return_)
{
    peer::Record record(soap, "ConsultaCep");
    record.text("pHashAut", pHashAut);
    record.text("cep", cep);
    record.text("pInfo", pInfo);
    // atoi turns a non-numeric or absent pInfo into 0 items; "3" asks for three.
    const int count = pInfo ? std::atoi(pInfo->c_str()) : 0;
    return_.__size = count;
    // At least one element is allocated, so __ptr is not null even when the answer is empty;
    // __size carries the real count.
    return_.__ptr = soap_new_ns2__CepStruct(soap, count > 0 ? count : 1);
    for (int i = 0; i < count; ++i) {
        ns2__CepStruct &item = return_.__ptr[i];
        // Items are numbered from 3550308, so i = 1 gives 3550309. The postal code echoes the one
        // asked, or is empty when none was sent.
        item.cod_USCOREmunic = std::to_string(3550308 + i);
        item.cep = cep ? *cep : std::string();
        item.endereco = kStreet;
        item.uf = "SP";
        item.nome_USCOREmunic = "São Paulo";
        // "Sé" at even indexes and an empty string at odd ones, so a two-item answer holds both.
        item.bairro = i % 2 ? std::string() : std::string("Sé");
    }
    return SOAP_OK;
}

int ns3__ConsultaNotasDestinadas(struct soap *soap, std::string *grupo, std::string *cnpj, std::string *datainicial,
                                 std::string *datafinal, int limit, std::string *customwhere,
                                 struct ns4__NFeStructArray &return_)
{
    peer::Record record(soap, "ConsultaNotasDestinadas");
    record.text("grupo", grupo);
    record.text("cnpj", cnpj);
    record.text("datainicial", datainicial);
    record.text("datafinal", datafinal);
    record.number("limit", limit);
    record.text("customwhere", customwhere);
    // The count asked is also the array size; the allocation below never asks for fewer than one
    // element.
    return_.__size = limit;
    return_.__ptr = soap_new_ns4__NFeStruct(soap, limit > 0 ? limit : 1);
    for (int i = 0; i < limit; ++i) {
        ns4__NFeStruct &item = return_.__ptr[i];
        // A fixed prefix plus 100000000 + i, so every key differs while keeping the same length
        // for i below 900000000.
        item.chave = "3526121234567800019955001" + std::to_string(100000000 + i);
        item.situacao = "Autorizada";
        item.serie = "1";
        item.dtautorizacao = "2026-12-15T10:00:00-03:00";
        item.nomedestinatario = kStreet;
        item.cnpj = cnpj ? *cnpj : std::string();
        item.xmldestinatario = "<NFe><infNFe Id=\"NFe1\"/></NFe>";
        // nnf counts down from INT_MAX and codnf up from INT_MIN: i = 0 gives 2147483647 and
        // -2147483648. INT_MIN is spelled -2147483647 - 1 because 2147483648 does not fit an int
        // literal.
        item.nnf = 2147483647 - i;
        item.codnf = -2147483647 - 1 + i;
        item.eventos = i;
    }
    return SOAP_OK;
}

int ns3__XmlArmazenado(struct soap *soap, std::string *grupo, std::string *chave, xsd__base64Binary &return_)
{
    peer::Record record(soap, "XmlArmazenado");
    record.text("grupo", grupo);
    record.text("chave", chave);
    // A fixed 8-byte answer, copied into memory from soap_malloc; soap_end in serve's loop
    // releases it after the answer has been sent.
    static const unsigned char bytes[] = {0x00, 0xff, 0x3c, 0x3e, 0x26, 0x0d, 0x0a, 0x80};
    return_.__size = sizeof bytes;
    return_.__ptr = static_cast<unsigned char *>(soap_malloc(soap, sizeof bytes));
    std::memcpy(return_.__ptr, bytes, sizeof bytes);
    return SOAP_OK;
}

int ns3__AS_USCOREGetRecords(struct soap *soap, std::string *ProviderName, int Count, int Options, std::string *CommandText,
                       std::string Params, std::string OwnerData, struct ns3__AS_USCOREGetRecordsResponse &response)
{
    // Recorded as "AS_GetRecords", the operation's name on the wire, not the escaped C name.
    peer::Record record(soap, "AS_GetRecords");
    record.text("ProviderName", ProviderName);
    record.number("Count", Count);
    record.number("Options", Options);
    record.text("CommandText", CommandText);
    record.text("Params", Params);
    record.text("OwnerData", OwnerData);
    response.return_ = "<DATAPACKET Version=\"2.0\"/>";
    // The var parameters come back changed ("abc" returns as "abc (lido)"), so the client can tell
    // an answered value from its own. RecsOut echoes Count, with a negative Count giving 0.
    response.Params = Params + " (lido)";
    response.OwnerData = OwnerData + " (lido)";
    response.RecsOut = Count < 0 ? 0 : Count;
    return SOAP_OK;
}
