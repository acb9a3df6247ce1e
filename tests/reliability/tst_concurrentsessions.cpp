// Several sessions of the module at once on one database, creating, editing and deleting the
// same lots and requests through the lot browser's queries, update objects and save rule, and
// closing and reopening the lots through the closing action. The sessions run first (in
// initTestCase); each test then checks one property of what they left. The test database
// records every committed change of a lot or request row with the operation that made it and the
// row's signature before and after (RowSignatures), so the checks see every column a save
// writes. The same collisions forced in a fixed order are tst_sessioncollisions.

#include "concurrencyworker.h"
#include "rowsignatures.h"

#include <tests/support/testdatabase.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <libpq-fe.h>

#include <memory>

using kovar::reliability::test::RowSignatures;
using kovar::reliability::test::WorkerOrders;
using kovar::test::TestDatabase;

namespace {

struct ConnCloser
{
    void operator()(PGconn *c) const { PQfinish(c); }
};
using ConnPtr = std::unique_ptr<PGconn, ConnCloser>;

const unsigned BaseSeed = 16016;
const int PoolLots = 4;
const int RequestsPerLot = 3;
const int OperationsPerSession = 60;
const int MillisecondsPerSession = 25000;

// The condition under which a closing's report includes request s of a lot kept in `warehouse`:
// its material has an active stock record there, and its company is one of the application user's.
QString includedByAReport(const QString &warehouse)
{
    return QStringLiteral("exists (select 1 from kovar_mat.estoque e"
                          "         where e.codigo_material = s.codigo_material and e.codigo_almoxarifado = %1"
                          "           and e.ativo = 1)"
                          " and exists (select 1 from kovar.usuario_empresa ue"
                          "              where ue.usuario = lower('%2') and ue.codigo_empresa = s.codigo_empresa)")
        .arg(warehouse, TestDatabase::instance().appUser());
}

// One line of a session's log.
struct Entry
{
    int session = 0;
    QString operation;
    QString key;
    QString tag;  // the operation's tag (for "seq": the number taken)
    QString seen; // the row's signature as the session read it
    QString outcome;
    QString detail;
};

// One committed row change that the audit trigger recorded.
struct Change
{
    QString operation; // INSERT, UPDATE, DELETE
    QString before;
    QString after;
};

int sessionCount()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("KOVAR_CONCURRENT_SESSIONS", &ok);
    return ok ? qBound(2, asked, 8) : 4;
}

} // namespace

class tst_ConcurrentSessions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void everySessionFinished();
    void conflictsWereMet();
    void everyLotsRequestsCarryItsHeader();
    void noRequestWithoutItsLot();
    void sequenceNumbersNeverRepeat();
    void noChangeWasLostInSilence();
    void refusedWritesLeftNothing();
    void closedLotsHaveTheirReport();
    void closedLotsKeptTheirRequests();

private:
    void createPool();
    QString adminScalar(const QString &sql) const { return kovar::test::scalar(m_admin.get(), sql); }
    // The committed changes of every row, by operation tag and row key, in their order.
    QHash<QString, QList<Change>> changesByTagAndKey() const;
    QList<Entry> entries(const QString &operation = QString(), const QString &outcome = QString()) const;
    QString reportText(const QString &lot) const;

    ConnPtr m_admin;
    QTemporaryDir m_logs;
    int m_sessions = 0;
    QList<int> m_exitCodes;
    QList<Entry> m_entries;
};

void tst_ConcurrentSessions::initTestCase()
{
    m_admin.reset(PQconnectdb(TestDatabase::instance().adminConninfo().toUtf8().constData()));
    QCOMPARE(PQstatus(m_admin.get()), CONNECTION_OK);
    createPool();

    m_sessions = sessionCount();
    QList<QProcess *> sessions;
    for (int i = 0; i < m_sessions; ++i) {
        auto *process = new QProcess(this);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        // The sessions share one temporary folder, as the sessions of one user on one machine do.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), m_logs.path());
        process->setProcessEnvironment(environment);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--worker"), QString::number(i + 1), QString::number(BaseSeed + i),
                        QString::number(OperationsPerSession), QString::number(MillisecondsPerSession),
                        m_logs.filePath(QStringLiteral("session%1.log").arg(i + 1)), TestDatabase::instance().conninfo()});
        sessions << process;
    }
    for (QProcess *process : sessions) {
        const bool finished = process->waitForFinished(MillisecondsPerSession + 30000);
        if (!finished)
            process->kill(), process->waitForFinished(5000);
        m_exitCodes << (finished && process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1);
    }

    for (int i = 0; i < m_sessions; ++i) {
        QFile file(m_logs.filePath(QStringLiteral("session%1.log").arg(i + 1)));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        while (!file.atEnd()) {
            const QStringList f = QString::fromUtf8(file.readLine()).chopped(1).split(QLatin1Char('\t'));
            Entry e;
            e.session = i + 1;
            e.operation = f.value(0);
            e.key = f.value(1);
            e.tag = f.value(2);
            e.seen = f.value(3);
            e.outcome = f.value(4);
            e.detail = f.value(5);
            m_entries << e;
        }
    }

    QHash<QString, int> outcomes;
    int operations = 0;
    for (const Entry &e : std::as_const(m_entries)) {
        if (e.operation == QLatin1String("seq"))
            continue;
        ++operations;
        ++outcomes[e.outcome];
    }
    for (const Entry &e : entries(QString(), QStringLiteral("refused")))
        qInfo("refused: session %d %s %s: %s", e.session, qPrintable(e.operation), qPrintable(e.key), qPrintable(e.detail));
    qInfo("sessions %d, operations %d (written %d, conflicts detected %d, other refusals %d, rows already gone %d,"
          " errors %d; lots closed %d, reopened %d), seed %u",
          m_sessions, operations, outcomes.value(QStringLiteral("ok")), outcomes.value(QStringLiteral("conflict")),
          outcomes.value(QStringLiteral("refused")), outcomes.value(QStringLiteral("gone")),
          outcomes.value(QStringLiteral("error")), int(entries(QStringLiteral("close-lot"), QStringLiteral("ok")).size()),
          int(entries(QStringLiteral("reopen-lot"), QStringLiteral("ok")).size()), BaseSeed);
}

// Lots of today in company 1 with requests, written as the lot screens leave them. A deferred
// trigger of this database notes every change of a request that commits while its lot is closed.
void tst_ConcurrentSessions::createPool()
{
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "create table kovar_mat.tst_lote_fechado_alterado (id_solicitacao_lote integer, ano_solicitacao integer,"
        "  numero_solicitacao integer, operacao text);"
        "create function kovar_mat.tst_nota_lote_fechado_alterado() returns trigger"
        " language plpgsql security definer as $$"
        " declare"
        "   lote integer := case when tg_op = 'DELETE' then old.id_solicitacao_lote else new.id_solicitacao_lote end;"
        " begin"
        "   if exists (select 1 from kovar_mat.solicitacao_lote l"
        "               where l.id_solicitacao_lote in (lote, old.id_solicitacao_lote)"
        "                 and (l.usuario_fechamento is not null or l.data_fechamento is not null)) then"
        "     insert into kovar_mat.tst_lote_fechado_alterado"
        "     values (lote, coalesce(new.ano_solicitacao, old.ano_solicitacao),"
        "             coalesce(new.numero_solicitacao, old.numero_solicitacao), tg_op);"
        "   end if;"
        "   return null;"
        " end $$;"
        "create constraint trigger tst_lote_fechado_alterado after insert or update or delete"
        "  on kovar_mat.solicitacao_compra deferrable initially deferred"
        "  for each row execute function kovar_mat.tst_nota_lote_fechado_alterado()"));
    const QString employee = adminScalar(QStringLiteral("select codigo_funcionario from kovar_rh.funcionario"
                                                        " where upper(username) = upper('%1')")
                                             .arg(TestDatabase::instance().appUser()));
    const QString warehouse = adminScalar(QStringLiteral("select min(codigo_almoxarifado) from kovar_mat.almoxarifado"
                                                         " where codigo_empresa = 1"));
    // A material stocked in the lot's warehouse, so that the closing reports list the pool's requests.
    const QString material = adminScalar(QStringLiteral("select min(m.codigo_material) from kovar_mat.material m"
                                                        " where coalesce(m.situacao, ' ') <> 'B'"
                                                        "   and exists (select 1 from kovar_mat.estoque e"
                                                        "                where e.codigo_material = m.codigo_material"
                                                        "                  and e.codigo_almoxarifado = %1 and e.ativo = 1)")
                                             .arg(warehouse));
    QVERIFY(!employee.isEmpty() && !warehouse.isEmpty() && !material.isEmpty());
    // The pool's material is stocked in every warehouse the sessions move lots to, the sessions'
    // other materials only in the pool's: the closing reports include some requests of every
    // closed lot and leave others out.
    kovar::test::exec(m_admin.get(), QStringLiteral(
        "insert into kovar_mat.estoque (codigo_material, codigo_almoxarifado, ativo)"
        " select %1, a.codigo_almoxarifado, 1 from kovar_mat.almoxarifado a"
        "  where a.codigo_empresa = 1 and a.codigo_almoxarifado in"
        "        (select codigo_almoxarifado from kovar_mat.almoxarifado where codigo_empresa = 1 order by 1 limit 3)"
        " on conflict (codigo_material, codigo_almoxarifado) do update set ativo = 1").arg(material));
    // The requests' year is the server's, as the requests of the day get it.
    const QString year = adminScalar(QStringLiteral("select extract(year from current_date)"));
    for (int l = 1; l <= PoolLots; ++l) {
        const QString lot = adminScalar(QStringLiteral("select nextval('kovar_mat.sq_solicitacao_lote')"));
        const QString token = QStringLiteral("CONC POOL L%1").arg(l);
        kovar::test::exec(m_admin.get(), QStringLiteral(
            "insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa, data_solicitacao, descricao,"
            " data_criacao, usuario_criacao, origem, tipo, codigo_almoxarifado, codigo_funcionario, prioridade)"
            " values (%1, 1, current_date, '%2', localtimestamp(0), '%3', 'L', 1, %4, %5, 0)")
            .arg(lot, token, TestDatabase::instance().appUser(), warehouse, employee));
        for (int r = 1; r <= RequestsPerLot; ++r) {
            const QString number = adminScalar(QStringLiteral("select nextval('kovar_mat.sq_solicitacao_compra')"));
            const QString remark = QStringLiteral("CONC POOL L%1 R%2").arg(l).arg(r);
            kovar::test::exec(m_admin.get(), QStringLiteral(
                "insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, id_solicitacao_lote,"
                " codigo_empresa, data, codigo_material, quantidade, tipo, forma, origem, prioridade,"
                " codigo_almoxarifado, codigo_funcionario, aprovado, observacao)"
                " values (%1, %2, %3, 1, current_date, %4, 1, 1, 1, 'L', 0, %5, %6, 'P', '%7')")
                .arg(year, number, lot, material, warehouse, employee, remark));
        }
    }
    // A closing that listed nothing would check nothing: every request of the pool is one that a
    // report includes, in whichever of the sessions' warehouses its lot ends (a material stocked
    // there, a company of the user). Which lots end closed depends on how the sessions met, so
    // this is held here, not on them.
    QCOMPARE(adminScalar(QStringLiteral("select count(*) from kovar_mat.solicitacao_compra"
                                        " where observacao like 'CONC POOL L%'"))
                 .toInt(),
             PoolLots * RequestsPerLot);
    QCOMPARE(adminScalar(QStringLiteral(
                 "select count(*) from kovar_mat.solicitacao_compra s"
                 " cross join (select codigo_almoxarifado from kovar_mat.almoxarifado where codigo_empresa = 1"
                 "             order by 1 limit 3) w"
                 " where s.observacao like 'CONC POOL L%' and not (")
                 + includedByAReport(QStringLiteral("w.codigo_almoxarifado")) + QLatin1Char(')')),
             QStringLiteral("0"));
    // From here on every committed change of a lot or request is recorded.
    kovar::test::exec(m_admin.get(), RowSignatures::installAudit());
}

QHash<QString, QList<Change>> tst_ConcurrentSessions::changesByTagAndKey() const
{
    QHash<QString, QList<Change>> changes;
    PGresult *res = PQexec(m_admin.get(), "select etiqueta || ' ' || chave, operacao, antes, depois"
                                          "  from kovar_mat.tst_escrita order by id");
    for (int r = 0; r < PQntuples(res); ++r)
        changes[QString::fromUtf8(PQgetvalue(res, r, 0))].append(
            {QString::fromUtf8(PQgetvalue(res, r, 1)), QString::fromUtf8(PQgetvalue(res, r, 2)),
             QString::fromUtf8(PQgetvalue(res, r, 3))});
    PQclear(res);
    return changes;
}

QList<Entry> tst_ConcurrentSessions::entries(const QString &operation, const QString &outcome) const
{
    QList<Entry> list;
    for (const Entry &e : m_entries) {
        if ((operation.isEmpty() || e.operation == operation) && (outcome.isEmpty() || e.outcome == outcome))
            list << e;
    }
    return list;
}

void tst_ConcurrentSessions::everySessionFinished()
{
    for (int i = 0; i < m_sessions; ++i)
        QVERIFY2(m_exitCodes.value(i) == 0, qPrintable(QStringLiteral("session %1 ended with %2").arg(i + 1).arg(m_exitCodes.value(i))));
    QStringList errors;
    for (const Entry &e : entries(QString(), QStringLiteral("error")))
        errors << QStringLiteral("session %1 %2 %3: %4").arg(e.session).arg(e.operation, e.key, e.detail);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
}

// The sessions work on few rows with pauses between reading and saving, so that they do meet.
void tst_ConcurrentSessions::conflictsWereMet()
{
    QVERIFY(!entries(QString(), QStringLiteral("conflict")).isEmpty());
    QVERIFY(!entries(QStringLiteral("edit-lot"), QStringLiteral("ok")).isEmpty());
    QVERIFY(!entries(QStringLiteral("edit-request"), QStringLiteral("ok")).isEmpty());
}

void tst_ConcurrentSessions::everyLotsRequestsCarryItsHeader()
{
    const QString mismatches = adminScalar(QStringLiteral(
        "select string_agg(s.ano_solicitacao || '/' || s.numero_solicitacao || ' of lot ' || l.id_solicitacao_lote, ', ')"
        "  from kovar_mat.solicitacao_compra s"
        "  join kovar_mat.solicitacao_lote l on l.id_solicitacao_lote = s.id_solicitacao_lote"
        " where l.descricao like 'CONC%'"
        "   and (s.codigo_empresa, s.codigo_funcionario, s.codigo_almoxarifado, s.prioridade, s.tipo)"
        "       is distinct from (l.codigo_empresa, l.codigo_funcionario, l.codigo_almoxarifado, l.prioridade, l.tipo)"
        "    or s.sequencial_ordem_servico is distinct from l.sequencial_ordem_servico"
        "    or s.uso_interno is distinct from l.uso_interno"));
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("requests apart from their lot's header: ") + mismatches));
}

void tst_ConcurrentSessions::noRequestWithoutItsLot()
{
    QCOMPARE(adminScalar(QStringLiteral("select count(*) from kovar_mat.solicitacao_compra s"
                                        " where s.id_solicitacao_lote is not null and not exists"
                                        " (select 1 from kovar_mat.solicitacao_lote l"
                                        "   where l.id_solicitacao_lote = s.id_solicitacao_lote)")),
             QStringLiteral("0"));
}

void tst_ConcurrentSessions::sequenceNumbersNeverRepeat()
{
    QHash<QString, QSet<QString>> taken;
    int numbers = 0;
    for (const Entry &e : entries(QStringLiteral("seq"))) {
        QVERIFY2(!taken[e.key].contains(e.tag), qPrintable(QStringLiteral("%1 %2 taken twice").arg(e.key, e.tag)));
        taken[e.key].insert(e.tag);
        ++numbers;
    }
    QVERIFY(numbers > 0);
    QCOMPARE(adminScalar(QStringLiteral("select count(*) - count(distinct id_solicitacao_compra)"
                                        " from kovar_mat.solicitacao_compra")),
             QStringLiteral("0"));
}

// Every saved write found the row as the session had read it, over every column that the save
// writes: the first change it committed to its row began from the signature the session read.
// A save that began from anything else overwrote a change it never saw. A saved creation stored
// its row, a saved deletion removed it.
void tst_ConcurrentSessions::noChangeWasLostInSilence()
{
    const QHash<QString, QList<Change>> changes = changesByTagAndKey();
    int writes = 0;
    QStringList lost;
    for (const Entry &e : entries(QString(), QStringLiteral("ok"))) {
        const QList<Change> own = changes.value(e.tag + QLatin1Char(' ') + e.key);
        if (own.isEmpty()) {
            lost << QStringLiteral("%1 %2 (%3) was saved but changed nothing").arg(e.operation, e.key, e.tag);
            continue;
        }
        ++writes;
        if (e.operation == QLatin1String("create-lot") || e.operation == QLatin1String("add-request")) {
            if (own.first().operation != QLatin1String("INSERT"))
                lost << QStringLiteral("%1 %2 (%3) stored no new row").arg(e.operation, e.key, e.tag);
            continue;
        }
        if (own.first().before != e.seen)
            lost << QStringLiteral("%1 %2 (%3) read \"%4\" but wrote over \"%5\"")
                        .arg(e.operation, e.key, e.tag, e.seen, own.first().before);
        const bool deleting = e.operation.startsWith(QLatin1String("delete"));
        if (deleting != (own.last().operation == QLatin1String("DELETE")))
            lost << QStringLiteral("%1 %2 (%3) ended with %4").arg(e.operation, e.key, e.tag, own.last().operation);
    }
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QLatin1Char('\n'))));
    QVERIFY(writes > 0);
}

// A conflict or refusal rolled its whole save back: no row change of the operation was committed
// (a refused deletion left the row, a refused closing the stamp and the report), and the session
// checked at once that no transaction stayed open.
void tst_ConcurrentSessions::refusedWritesLeftNothing()
{
    const QHash<QString, QList<Change>> changes = changesByTagAndKey();
    QSet<QString> tagsWithChanges;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        tagsWithChanges.insert(it.key().section(QLatin1Char(' '), 0, 0));
    int refused = 0;
    for (const Entry &e : m_entries) {
        if (e.outcome != QLatin1String("conflict") && e.outcome != QLatin1String("refused"))
            continue;
        ++refused;
        QVERIFY2(!tagsWithChanges.contains(e.tag),
                 qPrintable(QStringLiteral("%1 of %2 (%3) was refused but changed rows").arg(e.operation, e.key, e.tag)));
        if (e.outcome == QLatin1String("conflict"))
            QVERIFY2(e.detail.startsWith(QLatin1String("KV001")), qPrintable(e.detail));
    }
    QVERIFY(refused > 0);
}

// A closed lot holds the report of its own requests; a reopened (or never closed) lot holds none.
void tst_ConcurrentSessions::closedLotsHaveTheirReport()
{
    QVERIFY(!entries(QStringLiteral("close-lot"), QStringLiteral("ok")).isEmpty());
    QVERIFY(!entries(QStringLiteral("reopen-lot"), QStringLiteral("ok")).isEmpty());
    QCOMPARE(adminScalar(QStringLiteral(
                 "select string_agg(id_solicitacao_lote::text, ', ') from kovar_mat.solicitacao_lote"
                 " where descricao like 'CONC%' and (usuario_fechamento is not null or data_fechamento is not null)"
                 "     is distinct from (relatorio_aprovacao is not null)")),
             QString());
    QCOMPARE(adminScalar(QStringLiteral(
                 "select string_agg(id_solicitacao_lote::text, ', ') from kovar_mat.solicitacao_lote"
                 " where descricao like 'CONC%' and relatorio_aprovacao is not null"
                 "   and substr(relatorio_aprovacao, 1, 4) <> '%PDF'::bytea")),
             QString());
    // The report a closing stored lists exactly the requests of that lot that it includes (those
    // whose material has an active stock record in the request's warehouse): every request number
    // it shows is one of them, and each of them is shown.
    const QStringList closed = adminScalar(QStringLiteral(
        "select string_agg(id_solicitacao_lote::text, ',') from kovar_mat.solicitacao_lote"
        " where descricao like 'CONC%' and relatorio_aprovacao is not null")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    int listed = 0;
    for (const QString &lot : closed) {
        const QString text = reportText(lot);
        if (QTest::currentTestFailed())
            return;
        const QStringList included = adminScalar(QStringLiteral(
            "select string_agg(s.ano_solicitacao || '/' || s.numero_solicitacao, ',')"
            "  from kovar_mat.solicitacao_compra s"
            " where s.id_solicitacao_lote = %1 and ").arg(lot)
            + includedByAReport(QStringLiteral("s.codigo_almoxarifado"))).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The lot's own number ("year/lot") heads the report.
        const QStringList lotNumbers = adminScalar(QStringLiteral(
            "select string_agg(distinct ano_solicitacao || '/' || id_solicitacao_lote, ',')"
            "  from kovar_mat.solicitacao_compra where id_solicitacao_lote = %1").arg(lot)).split(QLatin1Char(','));
        static const QRegularExpression number(QStringLiteral("\\b(\\d{4}/\\d+)\\b"));
        QSet<QString> shown;
        for (auto match = number.globalMatch(text); match.hasNext();) {
            const QString found = match.next().captured(1);
            if (!lotNumbers.contains(found))
                shown.insert(found);
        }
        QSet<QString> expected(included.cbegin(), included.cend());
        QVERIFY2(shown == expected, qPrintable(QStringLiteral("the report of lot %1 shows %2, the lot's requests it includes"
                                                               " are %3")
                                                    .arg(lot, QStringList(shown.cbegin(), shown.cend()).join(QLatin1Char(' ')),
                                                         included.join(QLatin1Char(' ')))));
        listed += int(included.size());
    }
    qInfo("closed lots' reports checked: %d, listing %d requests", int(closed.size()), listed);
}

// The text of the lot's stored report; fails the test when pdftotext cannot read it.
QString tst_ConcurrentSessions::reportText(const QString &lot) const
{
    PGresult *res = PQexec(m_admin.get(), QStringLiteral("select relatorio_aprovacao from kovar_mat.solicitacao_lote"
                                                         " where id_solicitacao_lote = %1").arg(lot).toUtf8().constData());
    size_t length = 0;
    unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(PQgetvalue(res, 0, 0)), &length);
    const QByteArray pdf(reinterpret_cast<const char *>(bytes), qsizetype(length));
    PQfreemem(bytes);
    PQclear(res);
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-"), QStringLiteral("-")});
    if (!pdftotext.waitForStarted()) {
        QTest::qFail("pdftotext could not be started", __FILE__, __LINE__);
        return QString();
    }
    pdftotext.write(pdf);
    pdftotext.closeWriteChannel();
    const bool finished = pdftotext.waitForFinished(60000);
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    if (!finished || pdftotext.exitStatus() != QProcess::NormalExit || pdftotext.exitCode() != 0)
        QTest::qFail(qPrintable(QStringLiteral("pdftotext failed on the report of lot %1: %2")
                                    .arg(lot, QString::fromUtf8(pdftotext.readAllStandardError()).simplified())),
                     __FILE__, __LINE__);
    return text;
}

// While a lot is closed its requests stay as the closing left them: no session changed, added or
// deleted one after another session's closing committed.
void tst_ConcurrentSessions::closedLotsKeptTheirRequests()
{
    QCOMPARE(adminScalar(QStringLiteral(
                 "select string_agg(operacao || ' ' || ano_solicitacao || '/' || numero_solicitacao"
                 "                  || ' of lot ' || id_solicitacao_lote, ', ')"
                 "  from kovar_mat.tst_lote_fechado_alterado")),
             QString());
}

int main(int argc, char *argv[])
{
    if (argc == 8 && qstrcmp(argv[1], "--worker") == 0) {
        WorkerOrders orders;
        orders.index = QByteArray(argv[2]).toInt();
        orders.seed = QByteArray(argv[3]).toUInt();
        orders.operations = QByteArray(argv[4]).toInt();
        orders.milliseconds = QByteArray(argv[5]).toInt();
        orders.logFile = QString::fromLocal8Bit(argv[6]);
        orders.conninfo = QString::fromLocal8Bit(argv[7]);
        QApplication app(argc, argv);
        return kovar::reliability::test::runWorker(orders);
    }
    QApplication app(argc, argv);
    tst_ConcurrentSessions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_concurrentsessions.moc"
