// Pictures of the lot closing: the first page of the closing report of a demo lot.

#include "picturecontext.h"
#include "pictureregistry.h"

#include <platform/db/field.h>
#include <platform/db/query.h>
#include <purchasing/closing/closingreportstore.h>
#include <session/tdatamodule_library.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace kovar::screens {

namespace {

// The demo lot with the most requests: its first page is a full one. Nothing is stored: the
// report is only written to a file.
QVariant fullestLot()
{
    db::Query lots(session::TDataModule_Library::databaseAlias());
    lots.setSql(QStringLiteral("SELECT s.id_solicitacao_lote FROM kovar_mat.v_solicitacao_compra_usuario s"
                               " WHERE s.id_solicitacao_lote IS NOT NULL"
                               " GROUP BY s.id_solicitacao_lote ORDER BY count(*) DESC, 1 LIMIT 1"));
    lots.open();
    return lots.isEmpty() ? QVariant() : lots.fieldValue(QStringLiteral("id_solicitacao_lote"));
}

const PictureRegistry::Entry closingReport(QStringLiteral("closing_report"), [](PictureContext &context) {
    const QVariant lot = fullestLot();
    if (lot.isNull()) {
        context.fail(QStringLiteral("the demo data has no lot with requests"));
        return;
    }
    QTemporaryDir temp;
    const QString pdf = temp.filePath(QStringLiteral("Relatorio.pdf"));
    purchasing::ClosingReportStore().writeReport(lot.toInt(), pdf);
    context.pictureFile([&pdf](const QString &png) {
        // pdftoppm adds the extension itself.
        const QFileInfo target(png);
        const QString prefix = target.absolutePath() + QLatin1Char('/') + target.completeBaseName();
        QProcess pdftoppm;
        pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                                    QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                    QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix});
        return pdftoppm.waitForFinished(60000) && pdftoppm.exitStatus() == QProcess::NormalExit
            && pdftoppm.exitCode() == 0;
    });
});

} // namespace

} // namespace kovar::screens
