// One save of a purchase request through every save rule, against the same statements run bare
// over libpq.
//
// Two saves are measured, inside the transaction a save runs in (rolled back at the end, so the
// scale data stays as it was):
//  - a stock request added to a stored lot of the scale data, the material being the lot's first
//    item's (approval rules by family and group, compared with that item; stock account and
//    warehouse cost object);
//  - a direct-application request added to a lot created in the transaction with one stored
//    direct-application request (approval rules by cost object, compared with it; the cost
//    object's permission; the account's cost-object table and validity; the account field).
// The request editor is a stand-in that runs the editor's account statements.
//
// For each save it counts the statements and the round trips, records the statements with their
// bound values, and replays them bare over libpq on the same session: one by one, and grouped in
// the same round trips. The target compares the rules with the grouped replay.

#include <purchasing/requestrules/requesteditorstate.h>
#include <purchasing/requestrules/requestlotvalues.h>
#include <purchasing/requestrules/requestsaverules.h>

#include <bench/benchoptions.h>
#include <bench/benchsamples.h>
#include <bench/benchsession.h>
#include <platform/db/database.h>
#include <platform/db/field.h>
#include <platform/db/params.h>
#include <platform/db/query.h>
#include <platform/db/valueconvert.h>
#include <session/tdatamodule_library.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

using namespace kovar::purchasing;

namespace {

using kovar::bench::BenchSession;
using kovar::bench::median;

// A statement as the data layer sent it: server text, values as text, and the round trip it
// travelled in.
struct Recorded
{
    QByteArray text;
    std::vector<QByteArray> values;
    std::vector<unsigned int> types;
    qint64 roundTrip = 0;
};

// The request editor, standing in with the statements its account routines run.
class BenchEditor : public RequestEditorState
{
public:
    BenchEditor(kovar::db::Query &request, int unified, bool visible)
        : m_request(request), m_unified(unified), m_visible(visible)
    {
    }
    int utilizaBaixaSolicitCompra() const override { return 1; }
    int planoContasUnificado() const override { return m_unified; }
    bool classificacaoConsumoVisible() const override { return m_visible; }
    QString accountText() const override { return m_request.fieldByName("CODIGO_EMPENHO")->asString(); }
    QString requesterText() const override { return m_request.fieldByName("CODIGO_FUNCIONARIO")->asString(); }
    QDate deliveryDate() const override { return m_request.fieldByName("PREVISAO_ENTREGA")->asDate(); }
    QString deliveryDateText() const override { return deliveryDate().toString("dd/MM/yyyy"); }

    AccountClassification verificaContaContabil(const QVariant &codigoEmpenho) override
    {
        kovar::db::Query q(kovar::session::TDataModule_Library::databaseAlias());
        q.setSql(QStringList{
            "SELECT E.CODIGO_EMPENHO, CC.POSSUI_CENTRO_CUSTO,",
            "       (SELECT COUNT(*) FROM KOVAR_FIS.CONTA_CONTABIL_OBJETO_CUSTO X",
            "         WHERE X.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO,",
            "       (SELECT MIN(X.CODIGO_OBJETO_CUSTO) FROM KOVAR_FIS.CONTA_CONTABIL_OBJETO_CUSTO X",
            "         WHERE X.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL HAVING COUNT(*) = 1) CODIGO_OBJETO_CUSTO,",
            "       CC.CODIGO_CONTA_CONTABIL, CC.CONTA",
            "  FROM KOVAR_GER.EMPENHO E",
            "  JOIN KOVAR_FIS.CONTA_CONTABIL CC ON E.CODIGO_EMPENHO = CC.CONTA",
            " WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO",
            "   AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA OR CC.CODIGO_EMPRESA IN",
            "        (SELECT F.CODIGO_EMPRESA FROM KOVAR_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))"});
        q.paramByName("CODIGO_EMPENHO").setValue(codigoEmpenho);
        q.paramByName("CODIGO_EMPRESA").setValue(m_request.fieldValue("CODIGO_EMPRESA"));
        q.open();
        if (q.isEmpty())
            return AccountClassification();
        return AccountClassification{true, int(q.fieldByName("POSSUI_CENTRO_CUSTO")->asInteger()),
                                     int(q.fieldByName("POSSUI_OBJETO_CUSTO")->asInteger()),
                                     q.fieldValue("CODIGO_OBJETO_CUSTO"), q.fieldValue("CODIGO_CONTA_CONTABIL")};
    }

    std::optional<SaveRefusal> checkAccountField() override
    {
        if (m_request.fieldByName("TIPO")->asInteger() == 1)
            return std::nullopt; // the editor checks the account of direct-application requests only
        kovar::db::Query q(kovar::session::TDataModule_Library::databaseAlias());
        q.setSql(QStringList{"SELECT /*PRG #1598*/ Codigo_Empenho, ativo FROM KOVAR_GER.Empenho",
                             "WHERE Codigo_Empenho = :empenho"});
        q.paramByName("empenho").setValue(m_request.fieldValue("CODIGO_EMPENHO"));
        q.open();
        if (q.isEmpty() || q.fieldByName("ativo")->asInteger() == 0)
            return SaveRefusal{"Empenho Desativado!!", kovar::ui::MessageKind::Warning, RequestEditorField::Account, false};
        return std::nullopt;
    }

    void presentRefusal(const SaveRefusal &) override {}

private:
    kovar::db::Query &m_request;
    int m_unified;
    bool m_visible;
};

// One request of the scenario, as the editor leaves it before the save.
struct Scenario
{
    const char *name;
    int lot;
    int tipo;
    int material;
    int costObject;
    int account;
    int warehouse;
    QDateTime lotDate;
};

std::unique_ptr<kovar::db::Query> requestOf(const Scenario &s)
{
    auto request = std::make_unique<kovar::db::Query>(kovar::session::TDataModule_Library::databaseAlias());
    request->setSql(QStringList{
        "SELECT V.*, OC.DESCRICAO DESC_OBJETO_CUSTO_ORCAMENTO",
        "  FROM KOVAR_MAT.V_SOLICITACAO_COMPRA_USUARIO V",
        "  LEFT JOIN KOVAR_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = V.CODIGO_OBJETO_CUSTO_ORCAMENTO",
        " WHERE V.ID_SOLICITACAO_LOTE = :ID_SOLICITACAO_LOTE AND 1 = 0"});
    request->paramByName("ID_SOLICITACAO_LOTE").setAsInteger(s.lot);
    request->setCachedUpdates(true);
    request->open();
    request->insert();
    return request;
}

// Fills what the editor shows and the user types, the same before every run.
void fill(kovar::db::Query &r, const Scenario &s, PGconn *conn)
{
    r.setFieldValue("CODIGO_EMPRESA", 1);
    r.setFieldValue("ID_SOLICITACAO_LOTE", s.lot);
    r.setFieldValue("TIPO", s.tipo);
    r.setFieldValue("CODIGO_MATERIAL", s.material);
    r.setFieldValue("CODIGO_ALMOXARIFADO", s.warehouse);
    r.setFieldValue("CODIGO_FUNCIONARIO", 1);
    r.setFieldValue("QUANTIDADE", 3);
    r.setFieldValue("CODIGO_UNIDADE_MEDIDA", "UN");
    r.setFieldValue("DATA", s.lotDate);
    r.setFieldValue("PREVISAO_ENTREGA", s.lotDate.addDays(10));
    r.setFieldValue("CODIGO_OBJETO_CUSTO_ORCAMENTO", s.costObject);
    r.setFieldValue("DESC_OBJETO_CUSTO_ORCAMENTO", "OBJETO");
    r.setFieldValue("CODIGO_EMPENHO", s.account);
    r.fieldByName("APROVADO")->clear();
    r.fieldByName("DATA_APROVACAO")->clear();
    r.fieldByName("AUTORIZANTE")->clear();
    const QByteArray material = QByteArray::number(s.material);
    r.setFieldValue("CODIGO_FAMILIA", BenchSession::scalar(conn, "select codigo_familia from kovar_mat.material where codigo_material = $1", {material}).toInt());
    r.setFieldValue("CODIGO_GRUPO", BenchSession::scalar(conn, "select codigo_grupo from kovar_mat.material where codigo_material = $1", {material}).toInt());
}

struct Measured
{
    qint64 statements = 0;
    qint64 roundTrips = 0;
    double rulesMs = 0;
    double bareGroupedMs = 0;
    double bareOneByOneMs = 0;
};

double replayOneByOne(PGconn *conn, const std::vector<Recorded> &recorded)
{
    QElapsedTimer timer;
    timer.start();
    for (const Recorded &r : recorded) {
        std::vector<const char *> values;
        for (const QByteArray &v : r.values)
            values.push_back(v.isNull() ? nullptr : v.constData());
        PGresult *res = PQexecParams(conn, r.text.constData(), int(values.size()), r.types.data(), values.data(),
                                     nullptr, nullptr, 0);
        PQclear(BenchSession::checked(res));
    }
    return timer.nsecsElapsed() / 1e6;
}

double replayGrouped(PGconn *conn, const std::vector<Recorded> &recorded)
{
    QElapsedTimer timer;
    timer.start();
    for (size_t i = 0; i < recorded.size();) {
        size_t end = i + 1;
        while (end < recorded.size() && recorded[end].roundTrip == recorded[i].roundTrip)
            ++end;
        if (end - i == 1) {
            replayOneByOne(conn, std::vector<Recorded>{recorded[i]});
            i = end;
            continue;
        }
        PQenterPipelineMode(conn);
        for (size_t k = i; k < end; ++k) {
            std::vector<const char *> values;
            for (const QByteArray &v : recorded[k].values)
                values.push_back(v.isNull() ? nullptr : v.constData());
            PQsendQueryParams(conn, recorded[k].text.constData(), int(values.size()), recorded[k].types.data(),
                              values.data(), nullptr, nullptr, 0);
        }
        PQpipelineSync(conn);
        for (size_t k = i; k < end; ++k) {
            while (PGresult *res = PQgetResult(conn))
                PQclear(BenchSession::checked(res));
        }
        PGresult *sync = PQgetResult(conn);
        PQclear(sync);
        PQexitPipelineMode(conn);
        i = end;
    }
    return timer.nsecsElapsed() / 1e6;
}

// The statements that take the longest bare, one by one (median of a few runs), with their start.
void printSlowest(PGconn *conn, const std::vector<Recorded> &recorded)
{
    std::vector<std::pair<double, size_t>> times;
    for (size_t i = 0; i < recorded.size(); ++i) {
        std::vector<double> runs;
        for (int k = 0; k < 5; ++k)
            runs.push_back(replayOneByOne(conn, std::vector<Recorded>{recorded[i]}));
        times.emplace_back(median(runs), i);
    }
    std::sort(times.rbegin(), times.rend());
    for (size_t k = 0; k < std::min<size_t>(3, times.size()); ++k) {
        const QByteArray text = recorded[times[k].second].text.simplified().left(90);
        std::printf("  slowest bare: %7.3f ms  %s\n", times[k].first, text.constData());
    }
}

Measured measure(const Scenario &s, PGconn *conn, int runs)
{
    kovar::db::Database &db = kovar::db::Database::byAlias(kovar::session::TDataModule_Library::databaseAlias());
    std::unique_ptr<kovar::db::Query> request = requestOf(s);
    const bool visible = !(s.tipo == 1);
    BenchEditor editor(*request, 1, visible);
    RequestSaveRules rules;
    RequestLotValues lot;
    lot.idSolicitacaoLote = s.lot;
    lot.codigoEmpresa = 1;
    lot.dataSolicitacao = s.lotDate;

    // One recorded run: it must pass every rule.
    std::vector<Recorded> recorded;
    fill(*request, s, conn);
    db.resetTraffic();
    db.setStatementObserver([&](const QByteArray &text, const kovar::db::Params *params) {
        Recorded r{text, {}, {}, db.traffic().roundTrips};
        for (int i = 0; params && i < params->count(); ++i) {
            const kovar::db::Param &p = (*params)[i];
            r.values.push_back(p.isNull() ? QByteArray() : kovar::db::serverTextOf(p.value(), p.dataType()));
            r.types.push_back(kovar::db::serverTypeOf(p.dataType()));
        }
        recorded.push_back(r);
    });
    const std::optional<SaveRefusal> refusal = rules.check(*request, lot, editor);
    db.setStatementObserver({});
    if (refusal)
        throw std::runtime_error(std::string(s.name) + " refused: " + refusal->message.toStdString());
    Measured m;
    m.statements = db.traffic().statements;
    m.roundTrips = db.traffic().roundTrips;

    std::vector<double> rulesTimes, groupedTimes, oneByOneTimes;
    for (int i = 0; i < runs + 3; ++i) {
        fill(*request, s, conn);
        QElapsedTimer timer;
        timer.start();
        rules.check(*request, lot, editor);
        const double rulesMs = timer.nsecsElapsed() / 1e6;
        const double grouped = replayGrouped(conn, recorded);
        const double oneByOne = replayOneByOne(conn, recorded);
        if (i < 3)
            continue; // warming
        rulesTimes.push_back(rulesMs);
        groupedTimes.push_back(grouped);
        oneByOneTimes.push_back(oneByOne);
    }
    m.rulesMs = median(rulesTimes);
    m.bareGroupedMs = median(groupedTimes);
    m.bareOneByOneMs = median(oneByOneTimes);

    std::printf("\n%s: lot %d, material %d\n", s.name, s.lot, s.material);
    printSlowest(conn, recorded);
    std::printf("  statements %lld, round trips %lld (bare one by one: %zu round trips)\n",
                static_cast<long long>(m.statements), static_cast<long long>(m.roundTrips), recorded.size());
    std::printf("  rules, median:                          %8.3f ms\n", m.rulesMs);
    std::printf("  bare libpq, same round trips, median:   %8.3f ms   ratio %.3f\n", m.bareGroupedMs,
                m.rulesMs / m.bareGroupedMs);
    std::printf("  bare libpq, one by one, median:         %8.3f ms   ratio %.3f\n", m.bareOneByOneMs,
                m.rulesMs / m.bareOneByOneMs);
    return m;
}

// A stored lot of company 1 whose first item is a material of family 10, group 1; the stock
// request adds a material of the same group that the lot's warehouse stocks and that is bought
// without confirmation.
Scenario stockScenario(PGconn *conn)
{
    const QString row = BenchSession::scalar(conn, R"SQL(
select l.id_solicitacao_lote || ' ' || r.codigo_material || ' ' || l.codigo_almoxarifado || ' '
       || to_char(l.data_solicitacao, 'YYYY-MM-DD')
  from kovar_mat.solicitacao_lote l
  join lateral (select s.codigo_material from kovar_mat.solicitacao_compra s
                 where s.id_solicitacao_lote = l.id_solicitacao_lote
                 order by s.ano_solicitacao, s.numero_solicitacao limit 1) s on true
  join kovar_mat.material m on m.codigo_material = s.codigo_material
  join lateral (select r.codigo_material from kovar_mat.material r
                  join kovar_mat.estoque e on e.codigo_material = r.codigo_material
                 where r.codigo_familia = m.codigo_familia and r.codigo_grupo = m.codigo_grupo
                   and e.codigo_almoxarifado = l.codigo_almoxarifado and r.codigo_identificacao = 1
                 order by r.codigo_material desc limit 1) r on true
 where l.codigo_empresa = 1 and l.tipo = 1 and m.codigo_familia = 10 and m.codigo_grupo = 1
 order by l.id_solicitacao_lote desc
 limit 1)SQL");
    const QStringList parts = row.split(' ');
    if (parts.size() != 4)
        throw std::runtime_error("no stored stock lot of company 1 found: build the scale data first");
    return Scenario{"stock request added to a stored lot", parts[0].toInt(), 1, parts[1].toInt(), 102, 3101,
                    parts[2].toInt(), QDateTime(QDate::fromString(parts[3], Qt::ISODate), QTime(0, 0))};
}

// A direct-application lot made inside the transaction, holding one stored request.
Scenario directScenario(PGconn *conn, const Scenario &stock)
{
    const QByteArray material = QByteArray::number(stock.material);
    const QString lot = BenchSession::scalar(conn, "select nextval('kovar_mat.sq_solicitacao_lote')");
    BenchSession::exec(conn,
                       "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, "
                       "descricao, tipo, codigo_almoxarifado, codigo_funcionario, origem) "
                       "values ($1::integer, 1, date_trunc('day', localtimestamp), 'BENCH', 2, $2::integer, 1, 'L')",
                       {lot.toUtf8(), QByteArray::number(stock.warehouse)});
    BenchSession::exec(conn,
                       "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, "
                       "id_solicitacao_lote, codigo_empresa, data, codigo_material, quantidade, tipo, origem, "
                       "codigo_almoxarifado, codigo_funcionario, codigo_objeto_custo_orcamento, aprovado) "
                       "values (2001, nextval('kovar_mat.sq_solicitacao_compra'), $1::integer, 1, "
                       "date_trunc('day', localtimestamp), $2::integer, 1, 2, 'L', $3::integer, 1, 102, 'S')",
                       {lot.toUtf8(), material, QByteArray::number(stock.warehouse)});
    return Scenario{"direct-application request added to a lot with a stored one", lot.toInt(), 2, stock.material,
                    103, 3101, stock.warehouse, QDateTime(QDate::currentDate(), QTime(0, 0))};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        const kovar::bench::BenchOptions options(app.arguments());
        const QString conninfo = options.required("--db", "usage: bench_saverules --db CONNINFO [--runs N]");
        const int runs = options.number("--runs", 30, 5);
        PGconn *conn = BenchSession::connectAsUser(conninfo, 1);

        kovar::session::TDataModule_Library module;
        kovar::session::DataModule_Library = &module;
        module.Database1().adoptHandle(conn);

        std::printf("requests in the database: %s\n",
                    qPrintable(BenchSession::scalar(conn, "select count(*) from kovar_mat.solicitacao_compra")));
        // The save runs inside the detail screen's transaction; nothing of it is kept.
        module.Database1().startTransaction();
        const Scenario stock = stockScenario(conn);
        const Scenario direct = directScenario(conn, stock);
        const Measured a = measure(stock, conn, runs);
        const Measured b = measure(direct, conn, runs);
        module.Database1().rollback();

        const qint64 statements = std::max(a.statements, b.statements);
        const double ratio = std::max(a.rulesMs / a.bareGroupedMs, b.rulesMs / b.bareGroupedMs);
        std::printf("\nTARGET saverules_statements %lld <= 30\n", static_cast<long long>(statements));
        std::printf("TARGET saverules_time_ratio %.3f <= 1.3\n", ratio);

        module.Database1().detachHandle();
        kovar::session::DataModule_Library = nullptr;
        PQfinish(conn);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_saverules: %s\n", error.what());
        return 1;
    }
    return 0;
}
