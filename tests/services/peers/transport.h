// The transport-management peer: a document/literal (wrapped) service shaped like the .NET
// services the module's transport bindings talk to. gSOAP's soapcpp2 generates the WSDL, the
// schemas and every serializer from these declarations.

//gsoap ns1 service name: Cargas
//gsoap ns1 service type: ICargas
//gsoap ns1 service style: document
//gsoap ns1 service encoding: literal
//gsoap ns1 service namespace: http://tempuri.org/
//gsoap ns1 service location: http://127.0.0.1/Cargas.svc
//gsoap ns1 schema namespace: http://tempuri.org/
//gsoap ns1 schema form: qualified
//gsoap ns1 service method-action: EcoarCarga http://tempuri.org/ICargas/EcoarCarga
//gsoap ns1 service method-action: AgruparCargas http://tempuri.org/ICargas/AgruparCargas
//gsoap ns1 service method-action: ListarProtocolos http://tempuri.org/ICargas/ListarProtocolos
//gsoap ns1 service method-action: AverbarCarga http://tempuri.org/ICargas/AverbarCarga
//gsoap ns1 service method-action: InterromperResposta http://tempuri.org/ICargas/InterromperResposta
//gsoap ns1 service method-action: Aguardar http://tempuri.org/ICargas/Aguardar
//gsoap ns1 service method-action: RegistrarCarga http://tempuri.org/ICargas/RegistrarCarga

//gsoap ns2 schema namespace: http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga
//gsoap ns2 schema form: qualified
//gsoap ns3 schema namespace: http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Enumeradores
//gsoap ns3 schema form: qualified
//gsoap ns4 schema namespace: http://schemas.datacontract.org/2004/07/SGT.WebService
//gsoap ns4 schema form: qualified
//gsoap ns5 schema namespace: http://schemas.microsoft.com/2003/10/Serialization/Arrays
//gsoap ns5 schema form: qualified

#import "stlvector.h"

typedef std::string xsd__decimal;
typedef long long xsd__long;
typedef short xsd__short;

class xsd__base64Binary
{
public:
    unsigned char *__ptr;
    int __size;
};

enum class ns3__TipoDocumentoRetorno { Nenhum, PDF, XML, Todos };

class ns2__Motorista
{
public:
    std::string Nome 1;
    std::string *CPF 0;
};

class ns2__Pedido
{
public:
    std::string NumeroPedido 1;
    xsd__decimal *Peso 0;
};

class ns2__ArrayOfPedido
{
public:
    std::vector<ns2__Pedido *> Pedido 0;
};

class ns5__ArrayOfint
{
public:
    std::vector<int> int_ 0;
};

// The base class of a load; CargaIntegracao derives from it.
class ns2__Carga
{
public:
    int Numero 1;
    std::string *Observacao 0;
};

class ns2__CargaIntegracao : public ns2__Carga
{
public:
    std::string Descricao 1;
    std::string *Filial 0;
    std::string *Destinatario nullptr 1;
    xsd__decimal ValorFrete 1;
    xsd__decimal *ValorMercadoria 0;
    xsd__long Identificador 1;
    xsd__short Volumes 1;
    time_t DataCriacao 1;
    time_t *DataPrevista 0;
    bool Ativo 1;
    ns3__TipoDocumentoRetorno Tipo 1;
    xsd__base64Binary *Arquivo 0;
    ns2__Motorista *Motorista 0;
    ns2__ArrayOfPedido *Pedidos 0;
};

class ns4__RetornoOfCargaIntegracao
{
public:
    int CodigoMensagem 1;
    std::string *DataRetorno 0;
    std::string *Mensagem 0;
    ns2__CargaIntegracao *Objeto 0;
    bool Status 1;
};

class ns4__RetornoOfint
{
public:
    int CodigoMensagem 1;
    std::string *DataRetorno 0;
    std::string *Mensagem 0;
    int Objeto 1;
    bool Status 1;
};

class ns4__RetornoOfArrayOfint
{
public:
    int CodigoMensagem 1;
    std::string *DataRetorno 0;
    std::string *Mensagem 0;
    ns5__ArrayOfint *Objeto 0;
    bool Status 1;
};

class ns4__RetornoOfboolean
{
public:
    int CodigoMensagem 1;
    std::string *DataRetorno 0;
    std::string *Mensagem 0;
    bool Objeto 1;
    bool Status 1;
};

// Every response is wrapped as the .NET tooling wraps it: <OperationResponse><OperationResult>.
struct ns1__EcoarCargaResponse { ns4__RetornoOfCargaIntegracao *EcoarCargaResult nullptr 0; };
struct ns1__AgruparCargasResponse { ns4__RetornoOfint *AgruparCargasResult nullptr 0; };
struct ns1__ListarProtocolosResponse { ns4__RetornoOfArrayOfint *ListarProtocolosResult nullptr 0; };
struct ns1__AverbarCargaResponse { ns4__RetornoOfboolean *AverbarCargaResult nullptr 0; };
struct ns1__InterromperRespostaResponse { ns4__RetornoOfArrayOfint *InterromperRespostaResult nullptr 0; };
struct ns1__AguardarResponse { ns4__RetornoOfboolean *AguardarResult nullptr 0; };
struct ns1__RegistrarCargaResponse { ns2__Carga *RegistrarCargaResult nullptr 0; };

// Records the load it received and answers it back.
int ns1__EcoarCarga(ns2__CargaIntegracao *cargaIntegracao, struct ns1__EcoarCargaResponse &response);
// Records the protocols it received; the result counts them.
int ns1__AgruparCargas(ns5__ArrayOfint *ProtocoloCargas, struct ns1__AgruparCargasResponse &response);
// Answers the protocols 0 to quantidade - 1.
int ns1__ListarProtocolos(int quantidade, struct ns1__ListarProtocolosResponse &response);
// Refuses with a fault whose string is the reason given.
int ns1__AverbarCarga(int protocoloIntegracaoCarga, std::string *motivo, struct ns1__AverbarCargaResponse &response);
// Answers like ListarProtocolos but closes the connection half-way through the answer.
int ns1__InterromperResposta(int quantidade, struct ns1__InterromperRespostaResponse &response);
// Takes the base class, so that a derived load must say its class (xsi:type); records the class
// it read and answers the load back as it came.
int ns1__RegistrarCarga(ns2__Carga *carga, struct ns1__RegistrarCargaResponse &response);
// Never answers: waits until the client gives up and closes the connection.
int ns1__Aguardar(struct ns1__AguardarResponse &response);
