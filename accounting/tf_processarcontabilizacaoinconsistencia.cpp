/*
 * Builds the inconsistency screen in code: a query over the recorded inconsistencies, a data
 * source on it, a read-only grid bound to that source, and a print button. The query is only
 * configured here; the caller opens it. FormCreate() captures the company name and period once,
 * and each print builds a fresh report over the same data set, with a callback that copies those
 * two strings into its header.
 */
#include "tf_processarcontabilizacaoinconsistencia.h"

#include "relatorioinconsistencia.h"

#include <framework/toolbarstrip.h>
#include <platform/db/datasource.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/desktopservices.h>
#include <platform/ui/displayformat.h>
#include <platform/ui/exceptionguard.h>
#include <platform/ui/flatbutton.h>
#include <platform/ui/grid.h>
#include <platform/ui/gridcolumn.h>
#include <session/helperroutines.h>
#include <session/tdatamodule_library.h>

#include <QDir>
#include <QHeaderView>
#include <QPrinter>
#include <QPrinterInfo>
#include <QVBoxLayout>

namespace kovar::accounting {

namespace {

const QString DateFormat = QStringLiteral("dd/mm/yyyy");

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(885, 560);

    kovar::framework::ToolBarStrip *strip = Panel_ToolBar();
    strip->addDivider(QStringLiteral("ToolButton1"), 8);
    m_bImprime = strip->addFlatButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), kovar::ui::Glyphs::Print,
                                      QStringLiteral("Imprimir o relatório"), QSize(65, 26));
    kovar::ui::guardedConnect(m_bImprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });

    // Order matters: the grid binds to m_dataSource, so the query and its source must exist first,
    // and FormCreate() runs once the widgets are in place.
    buildQuery();
    buildGrid();
    FormCreate();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::buildQuery()
{
    m_query = new kovar::db::Query(kovar::session::TDataModule_Library::databaseAlias(), this);
    m_query->setObjectName(QStringLiteral("Q_Inconsistencia"));
    // The grid shows descricao, the error text cut to its first 250 characters; the report prints
    // the full descricao_erro column.
    m_query->setSql(QStringList{QStringLiteral("SELECT i.*,"),
                                QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
                                QStringLiteral("  FROM kovar_fis.inconsistencia_contabilizacao i"),
                                QStringLiteral(" ORDER BY i.data, i.especie")});
    // The document's date is what the column has room for.
    m_query->events().afterOpen = [](kovar::db::Query &query) {
        // Runs after each open, so a reopen such as the launcher's still gets the date format; a
        // null from findField leaves a result without DATA alone.
        if (kovar::db::Field *data = query.findField(QStringLiteral("DATA")))
            data->setDisplayFormat(DateFormat);
    };
    m_dataSource = new kovar::db::DataSource(m_query, this);
    m_dataSource->setObjectName(QStringLiteral("DS_Inconsistencia"));
}

void TF_ProcessarContabilizacaoInconsistencia::buildGrid()
{
    m_grid = new kovar::ui::Grid(clientArea());
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setReadOnly(true);
    // The count summary in the grid's footer shows how many inconsistencies were read.
    m_grid->addColumn(QStringLiteral("cxGrid1DBTableView1CODIGO_EMPRESA"), QStringLiteral("Empresa"),
                      QStringLiteral("CODIGO_EMPRESA"), 76)
        ->setSummary(kovar::ui::GridColumn::Summary::Count, QStringLiteral("Total:,0"));
    m_grid->addColumn(QStringLiteral("cxGrid1DBTableView1DATA"), QStringLiteral("Data"), QStringLiteral("DATA"), 74);
    m_grid->addColumn(QStringLiteral("cxGrid1DBTableView1CHAVE"), QStringLiteral("Chave"), QStringLiteral("CHAVE"), 69);
    m_grid->addColumn(QStringLiteral("cxGrid1DBTableView1ESPECIE"), QStringLiteral("Espécie"),
                      QStringLiteral("ESPECIE"), 126);
    m_grid->addColumn(QStringLiteral("cxGrid1DBTableView1DOCUMENTO"), QStringLiteral("Documento"),
                      QStringLiteral("DOCUMENTO"), 146);
    // The description takes the rest of the width.
    m_grid->addColumn(QStringLiteral("cxGrid1DBTableView1DESCRICAO"), QStringLiteral("Descrição"),
                      QStringLiteral("DESCRICAO"), 885 - 76 - 74 - 69 - 126 - 146 - 24);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The description's starting width works out to 885 - 76 - 74 - 69 - 126 - 146 - 24 = 370;
    // stretching the last section lets it follow the window beyond that.
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setFooterVisible(true);
    m_grid->setDataSource(m_dataSource);
    clientLayout()->addWidget(m_grid);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    TF_Single_Form5::FormCreate();
    const QVariant company = kovar::session::EmpresaAtual();
    // The company name is read once per form and upper-cased for the report's company line.
    sEmpresaContabil = kovar::session::RazaoSocialEmpresa(company.toDouble()).toUpper();
    // The period is the server's date, read once for each end.
    const QString from = kovar::ui::DisplayFormat::formatDateTime(kovar::session::DataHoraServidor(), DateFormat);
    const QString to = kovar::ui::DisplayFormat::formatDateTime(kovar::session::DataHoraServidor(), DateFormat);
    // The period line joins the two formatted dates with " a ", giving one dd/mm/yyyy date on each
    // side.
    sPeriodoContabil = from + QStringLiteral(" a ") + to;
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(RelatorioInconsistencia &report) const
{
    // Called from the report's beforePrint, so the captions carry the strings as they are at print
    // time.
    report.pplbEmpresa()->setCaption(sEmpresaContabil);
    report.pplbPeriodo()->setCaption(sPeriodoContabil);
}

void TF_ProcessarContabilizacaoInconsistencia::prepare(RelatorioInconsistencia &report)
{
    // The report reads the grid's own data set, so it prints the rows the screen shows.
    report.setDataSet(m_dataSource->dataSet());
    // The callback holds a reference to the report, which is a local of its caller and lives
    // through the whole print.
    report.BeforePrint = [this, &report] { RelatorioBeforePrint(report); };
}

void TF_ProcessarContabilizacaoInconsistencia::writeReport(const QString &fileName)
{
    RelatorioInconsistencia report;
    prepare(report);
    // The PDF comes from the same prepared report as printing, so it matches the paper output.
    report.writePdf(fileName);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    // Straight to the printer, without a preview. A machine without a printer gets the report as
    // a PDF file where the user chooses.
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (printerInfo.isNull()) {
        const QString fileName = kovar::ui::DesktopServices::getSaveFileName(
            this, QStringLiteral("Relação Inconsistências Contabilização"),
            QDir::home().filePath(QStringLiteral("Inconsistencias.pdf")), QStringLiteral("PDF (*.pdf)"));
        // An empty name means the save dialog was cancelled, and nothing is written.
        if (!fileName.isEmpty())
            writeReport(fileName);
        return;
    }
    QPrinter printer(printerInfo, QPrinter::HighResolution);
    RelatorioInconsistencia report;
    prepare(report);
    report.Print(&printer);
}

} // namespace kovar::accounting
