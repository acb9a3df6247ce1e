#include "closingreportstore.h"

#include "closingreportstatement.h"
#include "relatoriofechamento.h"

#include <platform/db/dberror.h>
#include <platform/db/query.h>
#include <session/sessionerror.h>
#include <session/userfilefolder.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace kovar::purchasing {

namespace {

const QString ReportFileName = QStringLiteral("Relatorio.pdf");

QStringList updateStatement()
{
    return {QStringLiteral("UPDATE KOVAR_MAT.SOLICITACAO_LOTE"),
            QStringLiteral("   SET RELATORIO_APROVACAO = :RELATORIO_APROVACAO"),
            QStringLiteral(" WHERE ID_SOLICITACAO_LOTE = :ID_SOLICITACAO_LOTE")};
}

QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw kovar::session::SessionError(
            QStringLiteral("Não foi possível ler o relatório \"%1\": %2").arg(QDir::toNativeSeparators(fileName),
                                                                              file.errorString()));
    const QByteArray content = file.readAll();
    if (content.isEmpty())
        throw kovar::session::SessionError(
            QStringLiteral("O relatório \"%1\" ficou vazio.").arg(QDir::toNativeSeparators(fileName)));
    return content;
}

} // namespace

ClosingReportStore::ClosingReportStore(const QString &databaseName)
    : m_databaseName(databaseName)
{
}

QString ClosingReportStore::reportFile()
{
    return QDir(privateFolder()).filePath(ReportFileName);
}

QString ClosingReportStore::privateFolder()
{
    try {
        return kovar::session::UserFileFolder::path();
    } catch (const kovar::session::SessionError &error) {
        throw kovar::session::SessionError(
            QStringLiteral("Não foi possível gravar o relatório \"%1\": %2").arg(ReportFileName, error.message()));
    }
}

int ClosingReportStore::writeReport(int lot, const QString &fileName) const
{
    kovar::db::Query report(m_databaseName);
    report.setObjectName(QStringLiteral("Q_Relatorio"));
    report.setSql(ClosingReportStatement::sql());
    report.paramByName(QStringLiteral("ID_SOLICITACAO_LOTE")).setAsInteger(lot);
    report.open();

    RelatorioFechamento painter;
    painter.setDataSet(&report);
    // A file left by an earlier closing is replaced; one that cannot be removed or written is a
    // failure of this closing, never a stale report stored in its place.
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        throw kovar::session::SessionError(
            QStringLiteral("Não foi possível substituir o relatório \"%1\".").arg(QDir::toNativeSeparators(fileName)));
    try {
        painter.writePdf(fileName);
    } catch (const kovar::db::DbError &) {
        throw; // the server's own failure, for the error window as it is
    } catch (const std::runtime_error &) {
        throw kovar::session::SessionError(
            QStringLiteral("Não foi possível gravar o relatório \"%1\".").arg(QDir::toNativeSeparators(fileName)));
    }
    return report.recordCount();
}

void ClosingReportStore::store(int lot) const
{
    // The report is written to a file of this closing's own first and stored from there: two
    // sessions of one user closing lots at the same moment share the user's folder, and one must
    // never store the report that the other just wrote under the common name.
    const QString folder = privateFolder();
    QTemporaryFile own(QDir(folder).filePath(QStringLiteral("Relatorio-XXXXXX.pdf")));
    if (!own.open())
        throw kovar::session::SessionError(
            QStringLiteral("Não foi possível gravar o relatório \"%1\": %2")
                .arg(QDir::toNativeSeparators(QDir(folder).filePath(ReportFileName)), own.errorString()));
    own.close();
    writeReport(lot, own.fileName());
    const QByteArray content = readFile(own.fileName());
    // The common name then holds this report, left in place for the user, owner-only and
    // replaced in one step.
    kovar::session::UserFileFolder::writeFile(ReportFileName, content);
    update(lot, &content);
}

void ClosingReportStore::clear(int lot) const
{
    update(lot, nullptr);
}

void ClosingReportStore::update(int lot, const QByteArray *content) const
{
    kovar::db::Query statement(m_databaseName);
    statement.setSql(updateStatement());
    kovar::db::Param &report = statement.paramByName(QStringLiteral("RELATORIO_APROVACAO"));
    if (content)
        report.setAsBytes(*content);
    else
        report.setNull(kovar::db::DataType::Bytes);
    statement.paramByName(QStringLiteral("ID_SOLICITACAO_LOTE")).setAsInteger(lot);
    if (statement.execSql() != 1)
        throw kovar::session::SessionError(
            QStringLiteral("O lote %1 não foi encontrado para gravar o relatório de fechamento.").arg(lot));
}

} // namespace kovar::purchasing
