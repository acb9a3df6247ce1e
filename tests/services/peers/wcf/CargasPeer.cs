// A SOAP peer built with Mono's WCF: a BasicHttpBinding service whose data contracts are shaped
// like the transport-management binding (nested classes, arrays, an enumeration, a class derived
// in another namespace, nullable members, dates with offsets, a fault carrying ExceptionDetail).
// It serves its WSDL and schemas as WCF does (?wsdl, ?xsd=xsd0...), records every request it
// receives as the data-contract serializer reads it (one line of XML per call, in the file its
// first argument names) and stops when its standard input closes.
//
//   mono kovar-peer-wcf.exe PORT RECORD-FILE
using System;
using System.IO;
using System.Runtime.Serialization;
using System.ServiceModel;
using System.ServiceModel.Description;
using System.Text;
using System.Xml;

namespace Kovar.Peer
{
    [DataContract(Namespace = "http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Enumeradores")]
    public enum SituacaoCarga
    {
        [EnumMember] Aberta,
        [EnumMember] EmTransporte,
        [EnumMember] Encerrada,
    }

    [DataContract(Namespace = "http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Enumeradores")]
    public enum FormaAverbacaoCTE
    {
        [EnumMember] Definitiva,
        [EnumMember] Provisoria,
    }

    [DataContract(Namespace = "http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Pessoas")]
    [KnownType(typeof(PessoaJuridica))]
    public class Pessoa
    {
        [DataMember] public string Nome;
    }

    [DataContract(Namespace = "http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Pessoas.Juridica")]
    public class PessoaJuridica : Pessoa
    {
        [DataMember] public string Cnpj;
    }

    [DataContract(Namespace = "http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga")]
    public class Endereco
    {
        [DataMember] public string Cidade;
        [DataMember] public string Uf;
    }

    [DataContract(Namespace = "http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga")]
    public class Pedido
    {
        [DataMember] public string NumeroPedido;
        [DataMember] public decimal Peso;
    }

    [DataContract(Namespace = "http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga")]
    public class Carga
    {
        [DataMember] public int Numero;
        [DataMember] public string Descricao;
        [DataMember] public decimal Peso;
        [DataMember] public double Volume;
        [DataMember] public float Fator;
        [DataMember] public DateTime DataPrevista;
        [DataMember] public DateTimeOffset DataEvento;
        [DataMember] public int? Tentativas;
        [DataMember] public SituacaoCarga Situacao;
        [DataMember] public Pedido[] Pedidos;
        [DataMember] public Pessoa Remetente;
        [DataMember] public Endereco Destino;
        [DataMember] public string[] Etiquetas;
    }

    [DataContract(Namespace = "http://schemas.datacontract.org/2004/07/SGT.WebService")]
    public class RetornoOfCarga
    {
        [DataMember] public int CodigoMensagem;
        [DataMember] public string DataRetorno;
        [DataMember] public string Mensagem;
        [DataMember] public Carga Objeto;
        [DataMember] public bool Status;
    }

    // The result envelopes of the transport-management service, as its WSDL names them.
    [DataContract(Namespace = "http://schemas.datacontract.org/2004/07/SGT.WebService")]
    public class RetornoOfint
    {
        [DataMember] public int CodigoMensagem;
        [DataMember] public string DataRetorno;
        [DataMember] public string Mensagem;
        [DataMember] public int Objeto;
        [DataMember] public bool Status;
    }

    [DataContract(Namespace = "http://schemas.datacontract.org/2004/07/SGT.WebService")]
    public class RetornoOfboolean
    {
        [DataMember] public int CodigoMensagem;
        [DataMember] public string DataRetorno;
        [DataMember] public string Mensagem;
        [DataMember] public bool Objeto;
        [DataMember] public bool Status;
    }

    [ServiceContract(Namespace = "http://tempuri.org/")]
    public interface ICargas
    {
        [OperationContract] RetornoOfCarga EnviarCarga(Carga carga);
        [OperationContract] RetornoOfCarga BuscarCarga(int protocolo);
        [OperationContract] int[] ListarProtocolos(int[] protocolos);
        // Three operations with the signatures of the module's transport-management binding.
        [OperationContract] RetornoOfint AgruparCargas(int[] ProtocoloCargas);
        [OperationContract] RetornoOfboolean AverbarCarga(int protocoloIntegracaoCarga, int codigoBooking, string numeroBooking,
                                                          int codigoOrdemServico, string numeroOrgemServico,
                                                          FormaAverbacaoCTE forma, decimal? novoValorMercadoria);
        [OperationContract] RetornoOfboolean InformarSeparacaoMercadoria(int protocolo, int percentualSeparacao,
                                                                         bool separacaoMercadoriaConfirmada);
        [OperationContract] [FaultContract(typeof(ExceptionDetail))] bool CancelarCarga(int protocolo, string motivo);
    }

    public class Cargas : ICargas
    {
        public static string RecordFile;
        public const string Mensagem = "Carga recebida: ação «ok» & <fim> \"aspas\" 'apóstrofo' — 日本語";

        static void Record<T>(string operation, T value)
        {
            var text = new StringBuilder();
            using (var writer = XmlWriter.Create(text, new XmlWriterSettings { OmitXmlDeclaration = true, NewLineHandling = NewLineHandling.Entitize }))
                new DataContractSerializer(typeof(T)).WriteObject(writer, value);
            File.AppendAllText(RecordFile, operation + " " + text.ToString().Replace("\n", "&#xA;") + "\n");
        }

        public RetornoOfCarga EnviarCarga(Carga carga)
        {
            Record("EnviarCarga", carga);
            return new RetornoOfCarga { CodigoMensagem = 200, DataRetorno = "15/12/2026 10:45:10", Mensagem = Mensagem, Objeto = carga, Status = true };
        }

        public RetornoOfCarga BuscarCarga(int protocolo)
        {
            Record("BuscarCarga", protocolo);
            var carga = new Carga {
                Numero = protocolo,
                Descricao = Mensagem,
                Peso = decimal.MaxValue,
                Volume = 1E-05,
                Fator = float.PositiveInfinity,
                DataPrevista = DateTime.MaxValue,
                DataEvento = new DateTimeOffset(2026, 12, 15, 10, 45, 10, TimeSpan.FromHours(-3)).AddTicks(1234567),
                Tentativas = null,
                Situacao = SituacaoCarga.EmTransporte,
                Pedidos = new[] { new Pedido { NumeroPedido = "P-1", Peso = 0.5m }, new Pedido { NumeroPedido = "P-2", Peso = -7.25m } },
                Remetente = new PessoaJuridica { Nome = "Transportes Ñandú", Cnpj = "12345678000199" },
                Destino = new Endereco { Cidade = "São Paulo", Uf = "SP" },
                Etiquetas = new[] { "frágil", "" },
            };
            return new RetornoOfCarga { CodigoMensagem = 200, DataRetorno = "15/12/2026 10:45:10", Mensagem = "ok", Objeto = carga, Status = true };
        }

        public int[] ListarProtocolos(int[] protocolos)
        {
            Record("ListarProtocolos", protocolos);
            var result = (int[])protocolos.Clone();
            Array.Reverse(result);
            return result;
        }

        public RetornoOfint AgruparCargas(int[] ProtocoloCargas)
        {
            Record("AgruparCargas", ProtocoloCargas);
            return new RetornoOfint { CodigoMensagem = 200, DataRetorno = "15/12/2026 10:45:10", Mensagem = Mensagem,
                                      Objeto = 900000 + ProtocoloCargas.Length, Status = true };
        }

        // Parameters recorded as "name=value" in XML Schema's forms, a null as "name=nil".
        static string Parameter(string name, object value)
        {
            if (value == null)
                return name + "=nil";
            if (value is decimal)
                return name + "=" + XmlConvert.ToString((decimal)value);
            if (value is int)
                return name + "=" + XmlConvert.ToString((int)value);
            if (value is bool)
                return name + "=" + XmlConvert.ToString((bool)value);
            return name + "=" + value.ToString();
        }

        public RetornoOfboolean AverbarCarga(int protocoloIntegracaoCarga, int codigoBooking, string numeroBooking,
                                             int codigoOrdemServico, string numeroOrgemServico, FormaAverbacaoCTE forma,
                                             decimal? novoValorMercadoria)
        {
            Record("AverbarCarga", new[] {
                Parameter("protocoloIntegracaoCarga", protocoloIntegracaoCarga), Parameter("codigoBooking", codigoBooking),
                Parameter("numeroBooking", numeroBooking), Parameter("codigoOrdemServico", codigoOrdemServico),
                Parameter("numeroOrgemServico", numeroOrgemServico), Parameter("forma", forma),
                Parameter("novoValorMercadoria", novoValorMercadoria) });
            return new RetornoOfboolean { CodigoMensagem = 200, DataRetorno = "15/12/2026 10:45:10", Mensagem = Mensagem,
                                          Objeto = forma == FormaAverbacaoCTE.Definitiva, Status = true };
        }

        public RetornoOfboolean InformarSeparacaoMercadoria(int protocolo, int percentualSeparacao, bool separacaoMercadoriaConfirmada)
        {
            Record("InformarSeparacaoMercadoria", new[] {
                Parameter("protocolo", protocolo), Parameter("percentualSeparacao", percentualSeparacao),
                Parameter("separacaoMercadoriaConfirmada", separacaoMercadoriaConfirmada) });
            return new RetornoOfboolean { CodigoMensagem = 422, DataRetorno = null, Mensagem = "Separação registrada",
                                          Objeto = separacaoMercadoriaConfirmada, Status = false };
        }

        public bool CancelarCarga(int protocolo, string motivo)
        {
            Record("CancelarCarga", motivo);
            throw new FaultException<ExceptionDetail>(new ExceptionDetail(new InvalidOperationException("Cancelamento recusado: " + motivo)),
                                                      "Cancelamento recusado: " + motivo);
        }
    }

    static class Program
    {
        static int Main(string[] arguments)
        {
            if (arguments.Length != 2) {
                Console.Error.WriteLine("usage: kovar-peer-wcf.exe PORT RECORD-FILE");
                return 2;
            }
            Cargas.RecordFile = arguments[1];
            var address = new Uri("http://127.0.0.1:" + arguments[0] + "/Cargas.svc");
            var host = new ServiceHost(typeof(Cargas), address);
            host.AddServiceEndpoint(typeof(ICargas), new BasicHttpBinding(), "");
            host.Description.Behaviors.Add(new ServiceMetadataBehavior { HttpGetEnabled = true });
            var debug = host.Description.Behaviors.Find<ServiceDebugBehavior>();
            debug.IncludeExceptionDetailInFaults = false;
            host.Open();
            Console.WriteLine("port " + arguments[0]);
            Console.Out.Flush();
            while (Console.In.Read() >= 0) {
            }
            host.Close();
            return 0;
        }
    }
}
