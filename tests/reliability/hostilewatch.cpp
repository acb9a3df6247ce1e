#include "hostilewatch.h"
#include "hostileinputs.h"

#include <platform/ui/exceptionguard.h>
#include <platform/ui/messagerecorder.h>
#include <tests/support/testdatabase.h>

#include <libpq-fe.h>

namespace kovar::reliability::test {

namespace {

// The tables that no input may change, each digested whole (every column of every row, in a fixed
// order): the canary, the reference registers the look-ups read, and the requests, lots and
// attachments. A row a test writes on purpose is left out by its key (`ignoreRequest`) or is
// removed again before the watch looks. An empty table digests to "empty", so that no table
// drops out of the list unseen.
const char *const WatchedTables[] = {
    "public.tst_hostile_canary",
    "kovar_mat.material",
    "kovar_mat.almoxarifado",
    "kovar_mat.familia",
    "kovar_mat.grupo",
    "kovar_rh.funcionario",
    "kovar_fis.empresa",
    "kovar_ger.objeto_custo",
    "kovar_ger.empenho",
    "kovar_man.ordem_servico",
    "kovar_mat.solicitacao_lote",
    "kovar_mat.solicitacao_compra",
    "kovar_mat.solicitacao_compra_anexos",
};

QString digestSql(const QString &ignoredRequest)
{
    QStringList parts;
    for (const char *table : WatchedTables) {
        const QString name = QString::fromLatin1(table);
        QString where;
        if (!ignoredRequest.isEmpty() && (name.endsWith(QLatin1String(".solicitacao_compra"))
                                          || name.endsWith(QLatin1String(".solicitacao_compra_anexos"))))
            where = QStringLiteral(" where not (") + ignoredRequest + QLatin1Char(')');
        parts << QStringLiteral("'%1=' || coalesce((select md5(string_agg(t::text, E'\\n' order by t::text))"
                                " from %1 t%2), 'empty')").arg(name, where);
    }
    return QStringLiteral("select ") + parts.join(QStringLiteral(" || '|' || "));
}

} // namespace

void HostileWatch::createCanary(PGconn *admin)
{
    kovar::test::exec(admin, QStringLiteral(
        "create table if not exists public.tst_hostile_canary (id integer primary key, texto text not null);"
        "insert into public.tst_hostile_canary values (1, 'CANARIO'), (2, 'D''AGUA') on conflict do nothing;"
        "grant select on public.tst_hostile_canary to public"));
}

HostileWatch::HostileWatch(PGconn *admin)
    : m_admin(admin)
    , m_digest(registersDigest())
    , m_messages(std::make_unique<kovar::ui::MessageRecorder>())
{
    kovar::ui::setUnhandledExceptionHandler([this](const QString &message) { m_unhandled << message; });
}

HostileWatch::~HostileWatch()
{
    kovar::ui::setUnhandledExceptionHandler({});
}

QStringList HostileWatch::shownTexts() const
{
    QStringList texts;
    for (const kovar::ui::MessageRequest &request : m_messages->shown())
        texts << request.text;
    return texts;
}

QString HostileWatch::problem() const
{
    // The error window may report a refusal in the system's words, never the server's text.
    for (const QString &text : m_unhandled + shownTexts()) {
        const QString marker = HostileInputs::databaseErrorIn(text);
        if (!marker.isEmpty())
            return QStringLiteral("a message shows a database error (%1): %2").arg(marker, text.left(400));
    }
    // A digest that could not be read would compare equal to the next failure: it fails.
    if (!digestRead(m_digest))
        return QStringLiteral("the registers could not be digested before the input: %1").arg(m_digest.left(400));
    const QString digest = registersDigest();
    if (!digestRead(digest))
        return QStringLiteral("the registers could not be digested after the input: %1").arg(digest.left(400));
    if (digest != m_digest)
        return QStringLiteral("the registers or the canary changed: %1 -> %2").arg(m_digest, digest);
    return QString();
}

QString HostileWatch::registersDigest() const
{
    return scalar(digestSql(m_ignoredRequest));
}

bool HostileWatch::digestRead(const QString &digest)
{
    return digest.contains(QLatin1String("kovar_mat.solicitacao_compra=")) && !digest.startsWith(QLatin1Char('<'));
}

void HostileWatch::ignoreRequest(int year, int number)
{
    m_ignoredRequest = QStringLiteral("t.ano_solicitacao = %1 and t.numero_solicitacao = %2").arg(year).arg(number);
    rebase();
}

QString HostileWatch::scalar(const QString &sql) const
{
    return scalar(sql, QString());
}

QString HostileWatch::scalar(const QString &sql, const QString &param) const
{
    const QByteArray value = param.toUtf8();
    const char *values[] = {value.constData()};
    const int count = param.isNull() ? 0 : 1;
    PGresult *res = PQexecParams(m_admin, sql.toUtf8().constData(), count, nullptr, count ? values : nullptr,
                                 nullptr, nullptr, 0);
    QString result;
    if (PQresultStatus(res) != PGRES_TUPLES_OK)
        result = QStringLiteral("<failed: %1>").arg(QString::fromUtf8(PQresultErrorMessage(res)));
    else if (PQntuples(res) == 0)
        result = QStringLiteral("<no row>");
    else if (PQgetisnull(res, 0, 0))
        result = QStringLiteral("<null>");
    else
        result = QString::fromUtf8(PQgetvalue(res, 0, 0));
    PQclear(res);
    return result;
}

} // namespace kovar::reliability::test
