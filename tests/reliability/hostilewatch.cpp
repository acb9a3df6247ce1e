#include "hostilewatch.h"
#include "hostileinputs.h"

#include <platform/ui/exceptionguard.h>
#include <platform/ui/messagerecorder.h>
#include <tests/support/testdatabase.h>

#include <libpq-fe.h>

namespace kovar::reliability::test {

namespace {

// The registers that no input may change, and the canary. Requests and lots are compared by
// their counts and digests too: the tests that store a row remove it in their cleanup().
const char *const DigestSql =
    "select concat_ws('|',"
    " (select md5(string_agg(c::text, ',' order by id)) from public.tst_hostile_canary c),"
    " (select md5(string_agg(m::text, ',' order by codigo_material)) from kovar_mat.material m),"
    " (select md5(string_agg(a::text, ',' order by codigo_almoxarifado)) from kovar_mat.almoxarifado a),"
    " (select md5(string_agg(f::text, ',' order by codigo_funcionario)) from kovar_rh.funcionario f),"
    " (select md5(string_agg(e::text, ',' order by codigo_empresa)) from kovar_fis.empresa e),"
    " (select count(*) from kovar_mat.solicitacao_compra),"
    " (select count(*) from kovar_mat.solicitacao_lote),"
    " (select count(*) from kovar_mat.solicitacao_compra_anexos))";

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
    const QString digest = registersDigest();
    if (digest != m_digest)
        return QStringLiteral("the registers or the canary changed: %1 -> %2").arg(m_digest, digest);
    return QString();
}

QString HostileWatch::registersDigest() const
{
    return scalar(QString::fromLatin1(DigestSql));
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
