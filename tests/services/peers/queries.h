// The postal-code and invoice query peer: two rpc services with section-5 encoding, shaped like
// the query services the module's WS_CEP and WS_MDE bindings talk to. gSOAP's soapcpp2 generates
// both WSDLs, the schemas and every serializer from these declarations.

//gsoap ns1 service name: IPQDCepservice
//gsoap ns1 service type: IPQDCep
//gsoap ns1 service style: rpc
//gsoap ns1 service encoding: encoded
//gsoap ns1 service namespace: urn:U_PQD-IPQDCep
//gsoap ns1 service location: http://127.0.0.1/soap/IPQDCep
//gsoap ns1 service method-action: ConsultaCep urn:U_PQD-IPQDCep#ConsultaCep

//gsoap ns2 schema namespace: urn:ActionWebService

//gsoap ns3 service name: IPQDservice
//gsoap ns3 service type: IPQD
//gsoap ns3 service style: rpc
//gsoap ns3 service encoding: encoded
//gsoap ns3 service namespace: urn:U_PQD-IPQD
//gsoap ns3 service location: http://127.0.0.1/soap/IPQD
//gsoap ns3 service method-action: ConsultaNotasDestinadas urn:U_PQD-IPQD#ConsultaNotasDestinadas
//gsoap ns3 service method-action: AS_USCOREGetRecords urn:U_PQD-IPQD#AS_GetRecords
//gsoap ns3 service method-action: XmlArmazenado urn:U_PQD-IPQD#XmlArmazenado

//gsoap ns4 schema namespace: urn:U_PQD

class xsd__base64Binary
{
public:
    unsigned char *__ptr;
    int __size;
};

struct ns2__CepStruct
{
    std::string cod_USCOREmunic;
    std::string cep;
    std::string endereco;
    std::string uf;
    std::string nome_USCOREmunic;
    std::string bairro;
};

// A SOAP-encoded array (SOAP-ENC:Array of ns2:CepStruct).
struct ns2__CepStructArray
{
    struct ns2__CepStruct *__ptr;
    int __size;
};

struct ns4__NFeStruct
{
    std::string chave;
    std::string situacao;
    std::string serie;
    std::string dtautorizacao;
    std::string dtemissao;
    std::string dtcancelamento;
    std::string docdestinatario;
    std::string nomedestinatario;
    std::string cnpj;
    std::string xmldestinatario;
    std::string email;
    int nnf;
    int codnf;
    int eventos;
};

struct ns4__NFeStructArray
{
    struct ns4__NFeStruct *__ptr;
    int __size;
};

// Records the query and answers `pInfo` addresses (a number) for the postal code asked.
int ns1__ConsultaCep(std::string *pHashAut, std::string *cep, std::string *pInfo, struct ns2__CepStructArray &return_);

// Records the query and answers `limit` invoices addressed to the company asked.
int ns3__ConsultaNotasDestinadas(std::string *grupo, std::string *cnpj, std::string *datainicial, std::string *datafinal,
                                 int limit, std::string *customwhere, struct ns4__NFeStructArray &return_);

// The stored invoice file of a key, as bytes.
int ns3__XmlArmazenado(std::string *grupo, std::string *chave, xsd__base64Binary &return_);

// The generic data-provider call: var parameters come back changed, the out parameter is set.
struct ns3__AS_USCOREGetRecordsResponse
{
    std::string return_;
    std::string Params;
    std::string OwnerData;
    int RecsOut;
};
int ns3__AS_USCOREGetRecords(std::string *ProviderName, int Count, int Options, std::string *CommandText, std::string Params,
                       std::string OwnerData, struct ns3__AS_USCOREGetRecordsResponse &response);
