// The bulk import against the request editor's save, per request, on the scale database.
//
// Import side: 1,000 lines into one open stock lot, as a dry run (every statement of the real
// import runs, inside its one transaction, which is rolled back at the end). Editor side: the
// save of one request as the lot screen and the editor make it: a new row of the lot's request
// query with its defaults, the material's names, the save rules, the post, the update statement
// and the commit of its own transaction, then the request query read again; the rows it stores
// are deleted afterwards. Both use the same lot and materials, chosen among those that pass the
// rules in that lot.

#include <tools/import/bulkimport.h>
#include <tools/import/importsession.h>

#include <bench/benchoptions.h>
#include <bench/benchtarget.h>
#include <platform/db/database.h>
#include <platform/db/field.h>
#include <platform/db/param.h>
#include <platform/db/query.h>
#include <platform/db/transactionguard.h>
#include <platform/db/updatesql.h>
#include <purchasing/requestrules/headlessrequesteditorstate.h>
#include <purchasing/lots/lotdetailstatements.h>
#include <purchasing/requestrules/materialcheck.h>
#include <purchasing/requestrules/requestlotvalues.h>
#include <purchasing/requestrules/requestsaverules.h>
#include <session/tdatamodule_library.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <stdexcept>

namespace {

using kovar::db::Query;
using kovar::tools::BulkImport;
using kovar::tools::ImportLine;
using kovar::tools::ImportOptions;

const QString Alias = QStringLiteral("Data_Base");

ImportLine lineFor(qint64 material, int number)
{
    ImportLine line;
    line.line = number + 1;
    line.material = material;
    line.quantidade = 1 + number % 7;
    line.previsaoEntrega = QDate::currentDate().addDays(30);
    line.observacao = QStringLiteral("bench");
    return line;
}

// Open stock lots of company 1 that already hold stored requests (so the approval rules' first
// item stays the same while the bench adds), newest first.
QList<qint64> candidateLots()
{
    Query q(Alias);
    q.setSql(QStringLiteral(
        "SELECT l.id_solicitacao_lote FROM kovar_mat.solicitacao_lote l"
        " WHERE l.codigo_empresa = 1 AND l.tipo = 1 AND l.usuario_fechamento IS NULL AND l.data_fechamento IS NULL"
        "   AND EXISTS (SELECT 1 FROM kovar_mat.solicitacao_compra s WHERE s.id_solicitacao_lote = l.id_solicitacao_lote)"
        " ORDER BY l.id_solicitacao_lote DESC LIMIT 20"));
    q.open();
    QList<qint64> lots;
    for (q.first(); !q.eof(); q.next())
        lots << q.fieldValue(QStringLiteral("id_solicitacao_lote")).toLongLong();
    return lots;
}

QList<qint64> stockedMaterials(qint64 lot)
{
    Query q(Alias);
    q.setSql(QStringLiteral(
        "SELECT e.codigo_material FROM kovar_mat.estoque e"
        "  JOIN kovar_mat.solicitacao_lote l ON l.codigo_almoxarifado = e.codigo_almoxarifado"
        " WHERE l.id_solicitacao_lote = CAST(:lote AS integer) AND e.ativo = 1"
        " ORDER BY e.codigo_material LIMIT 120"));
    q.paramByName(QStringLiteral("lote")).setAsInteger(lot);
    q.open();
    QList<qint64> materials;
    for (q.first(); !q.eof(); q.next())
        materials << q.fieldValue(QStringLiteral("codigo_material")).toLongLong();
    return materials;
}

// A lot and the materials that pass every save rule in it (checked by a dry run of one line each).
std::pair<qint64, QList<qint64>> chooseLotAndMaterials()
{
    for (const qint64 lot : candidateLots()) {
        QList<qint64> passing;
        for (const qint64 material : stockedMaterials(lot)) {
            ImportOptions options;
            options.lot = lot;
            options.dryRun = true;
            BulkImport probe(options);
            probe.run({lineFor(material, 0)});
            if (probe.refusals().isEmpty())
                passing << material;
            if (passing.size() == 25)
                break;
        }
        if (passing.size() >= 5)
            return {lot, passing};
    }
    throw std::runtime_error("no open stock lot of company 1 with materials that pass the save rules");
}

double importPerLine(qint64 lot, const QList<qint64> &materials, int count)
{
    QList<ImportLine> lines;
    for (int i = 0; i < count; ++i)
        lines << lineFor(materials.at(i % materials.size()), i);
    ImportOptions options;
    options.lot = lot;
    options.dryRun = true;
    BulkImport import(options);
    QElapsedTimer timer;
    timer.start();
    import.run(lines);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!import.refusals().isEmpty())
        throw std::runtime_error(("the import refused: " + import.refusals().first().text()).toStdString());
    return ms / count;
}

double editorPerSave(qint64 lot, const QList<qint64> &materials, int count)
{
    kovar::db::Database &database = kovar::db::Database::byAlias(Alias);
    kovar::db::UpdateSql update;
    update.setSql(kovar::db::UpdateKind::Insert, kovar::purchasing::LotDetailStatements::solicitacaoCompraInsert());
    Query request(Alias);
    request.setSql(kovar::purchasing::LotDetailStatements::solicitacaoCompra());
    request.setCachedUpdates(true);
    request.setUpdateObject(&update);
    request.paramByName(QStringLiteral("ID_SOLICITACAO_LOTE")).setAsInteger(lot);
    request.open();

    Query lotRow(Alias);
    lotRow.setSql(QStringLiteral("SELECT * FROM kovar_mat.solicitacao_lote WHERE id_solicitacao_lote = CAST(:lote AS integer)"));
    lotRow.paramByName(QStringLiteral("lote")).setAsInteger(lot);
    lotRow.open();
    const auto lotValues = kovar::purchasing::RequestLotValues::fromRow(lotRow);
    const kovar::purchasing::RequestSaveRules rules;

    QList<QPair<QVariant, QVariant>> stored;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const ImportLine line = lineFor(materials.at(i % materials.size()), i);
        kovar::db::TransactionGuard transaction(database);
        request.insert();
        rules.applyDefaults(request, lotValues);
        request.fieldByName(QStringLiteral("CODIGO_MATERIAL"))->setAsInteger(line.material);
        request.fieldByName(QStringLiteral("QUANTIDADE"))->setAsFloat(line.quantidade);
        request.fieldByName(QStringLiteral("PREVISAO_ENTREGA"))->setAsDateTime(line.previsaoEntrega.startOfDay());
        request.setFieldValue(QStringLiteral("OBSERVACAO"), line.observacao);
        const auto names = kovar::purchasing::MaterialCheck::describe(line.material);
        request.setFieldValue(QStringLiteral("CODIGO_FAMILIA"), names.codigoFamilia);
        request.setFieldValue(QStringLiteral("CODIGO_GRUPO"), names.codigoGrupo);
        const auto editor = kovar::purchasing::HeadlessRequestEditorState::fromConfiguration(request);
        if (const auto refusal = rules.check(request, lotValues, *editor))
            throw std::runtime_error(("the editor's save refused: " + refusal->message).toStdString());
        stored << qMakePair(request.fieldValue(QStringLiteral("ANO_SOLICITACAO")), request.fieldValue(QStringLiteral("NUMERO_SOLICITACAO")));
        request.post();
        request.applyUpdates();
        transaction.commit();
        request.commitUpdates();
        // The lot screen reads its requests again after every return from the editor.
        request.close();
        request.open();
    }
    const double ms = timer.nsecsElapsed() / 1e6;

    Query remove(Alias);
    remove.setSql(QStringLiteral("DELETE FROM kovar_mat.solicitacao_compra WHERE ano_solicitacao = :ano AND numero_solicitacao = :numero"));
    for (const auto &[ano, numero] : stored) {
        remove.paramByName(QStringLiteral("ano")).setValue(ano);
        remove.paramByName(QStringLiteral("numero")).setValue(numero);
        remove.execSql();
    }
    return ms / count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        const kovar::bench::BenchOptions options(app.arguments());
        const QString conninfo =
            options.required("--db", "usage: bench_import --db CONNINFO [--lines N] [--editor-saves N]");
        const int lines = options.number("--lines", 1000, 10);
        const int editorSaves = options.number("--editor-saves", 40, 5);
        const kovar::tools::ImportSession session(conninfo, 1);
        const auto [lot, materials] = chooseLotAndMaterials();
        std::printf("lot %lld, %lld materials that pass the save rules\n", static_cast<long long>(lot),
                    static_cast<long long>(materials.size()));
        // Warm both paths once, then measure.
        editorPerSave(lot, materials, 3);
        importPerLine(lot, materials, 20);
        const double editor = editorPerSave(lot, materials, editorSaves);
        const double import = importPerLine(lot, materials, lines);
        std::printf("editor save: %.2f ms per request (%d saves); import: %.2f ms per line (%d lines)\n", editor,
                    editorSaves, import, lines);
        kovar::bench::printTarget("import.per_line_ratio", import / editor, "<=", 1.0,
                                  "bulk import time per line / the editor's save of one request");
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_import: %s\n", error.what());
        return 1;
    }
}
