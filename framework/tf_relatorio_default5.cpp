/*
 * Builds the module's standard report page: A4 portrait with equal margins, a header band with a
 * logo image and a bold right-aligned title above a rule, and a footer band with a rule, the
 * product line, the print date and the page number. The logo is loaded lazily: CarregaLogo runs
 * before printing and before each page header, and the logo item's tag marks it as tried. Preview
 * runs the report in a modal print preview whose paint requests call Print, and adds a command
 * that writes the report to a PDF file.
 */
#include "tf_relatorio_default5.h"

#include <platform/ui/desktopservices.h>
#include <platform/ui/exceptionguard.h>
#include <session/helperroutines.h>

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

namespace kovar::framework {

namespace {

constexpr int HeaderHeight = 57;
constexpr int FooterHeight = 22;
constexpr int FooterTextTop = 5;
constexpr int FooterTextHeight = 14;

} // namespace

TF_Relatorio_Default5::TF_Relatorio_Default5(QObject *parent)
    : BandReport(parent)
    , m_reportTitle(QStringLiteral("Visualização"))
    , m_logoSource([] { return kovar::session::LogotipoEmpresa(); })
{
    setObjectName(QStringLiteral("F_Relatorio_Default5"));
    const QMarginsF margins(MarginMillimetres, MarginMillimetres, MarginMillimetres, MarginMillimetres);
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins);
    createPageBands(QStringLiteral("QRBand2"), HeaderHeight, QStringLiteral("QRBand4"), FooterHeight);
    buildHeader();
    buildFooter();
}

TF_Relatorio_Default5::~TF_Relatorio_Default5() = default;

void TF_Relatorio_Default5::buildHeader()
{
    ReportItem *logo = pageHeader()->addItemAt(ReportItem::Kind::Image, QStringLiteral("QRImage1"),
                                               QRect(0, 0, 140, 50));
    // Tag 0 means the logo has not been tried yet; CarregaLogo sets it to 1.
    logo->setTag(0);
    ReportItem *title = pageHeader()->addItemAt(ReportItem::Kind::Label, QStringLiteral("QRLabel1"),
                                                QRect(PortraitBandWidth - 400, 18, 400, 22));
    title->setCaption(QStringLiteral("Título do Relatório"));
    title->setAlignment(Qt::AlignRight);
    title->setAlignedToBandRight(true);
    title->setBold(true);
    title->setFontPixelSize(16);
    pageHeader()->addItemAt(ReportItem::Kind::Line, QStringLiteral("QRShape2"),
                            QRect(0, HeaderHeight - 3, PortraitBandWidth, 2));
}

void TF_Relatorio_Default5::buildFooter()
{
    pageFooter()->addItemAt(ReportItem::Kind::Line, QStringLiteral("ShapeRodape"), QRect(0, 1, PortraitBandWidth, 2));
    // Each footer text shares the same top, 14-unit height and 10-pixel font; only kind, position,
    // caption and alignment differ.
    const auto text = [this](ReportItem::Kind kind, const QString &name, int left, int width,
                             const QString &caption, Qt::Alignment alignment) {
        ReportItem *item = pageFooter()->addItemAt(kind, name, QRect(left, FooterTextTop, width, FooterTextHeight));
        item->setCaption(caption);
        item->setAlignment(alignment);
        item->setFontPixelSize(10);
    };
    text(ReportItem::Kind::Label, QStringLiteral("QRLabel4"), 0, 230,
         QStringLiteral(" KOVAR - Sistemas Corporativos"), Qt::AlignLeft);
    text(ReportItem::Kind::Label, QStringLiteral("QRLabel5"), 290, 50, QStringLiteral("Emissão:"), Qt::AlignLeft);
    text(ReportItem::Kind::SysDateTime, QStringLiteral("QRSysData1"), 342, 130, QString(), Qt::AlignLeft);
    text(ReportItem::Kind::Label, QStringLiteral("QRLabel6"), 618, 48, QStringLiteral("Página:"), Qt::AlignLeft);
    text(ReportItem::Kind::SysPageNumber, QStringLiteral("QRSysData2"), 668, 50, QString(), Qt::AlignRight);
}

ReportItem *TF_Relatorio_Default5::footerItem(const QString &name) const
{
    // Only direct children of the footer band are searched, so an item nested deeper returns null.
    return pageFooter()->findChild<ReportItem *>(name, Qt::FindDirectChildrenOnly);
}

void TF_Relatorio_Default5::CarregaLogo()
{
    ReportItem *logo = item(QStringLiteral("QRImage1"));
    // This returns when the item is absent, disabled or already tried, so the source is called at
    // most once even though this runs before each page header.
    if (!logo || !logo->isEnabled() || logo->tag() != 0)
        return;
    // The tag is set before the source is called, so a source that throws is not tried again on
    // every page.
    logo->setTag(1);
    try {
        // An empty LogoSource leaves the image untouched.
        if (m_logoSource)
            logo->setImage(m_logoSource());
    } catch (...) {
        // A logo that cannot be read must not stop the report: the header prints without it.
        logo->setImage(QImage());
    }
}

QString TF_Relatorio_Default5::documentTitle() const
{
    // The document title follows the header title's caption, so a descendant that renames QRLabel1
    // also renames the printed document.
    return item(QStringLiteral("QRLabel1"))->caption();
}

void TF_Relatorio_Default5::Preview()
{
    QPrinter printer(QPrinter::HighResolution);
    // The printer takes the report's own layout, so a listing turned to landscape also previews in
    // landscape.
    printer.setPageLayout(pageLayout());
    QPrintPreviewDialog dialog(&printer);
    dialog.setObjectName(QStringLiteral("PreviewDialog"));
    dialog.setWindowTitle(m_reportTitle);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     kovar::ui::guarded([this](QPrinter *target) { Print(target); }));

    // Saving as a PDF file is the preview's first way out, as the suite's users expect.
    auto *savePdf = new QAction(QStringLiteral("Salvar PDF"), &dialog);
    savePdf->setObjectName(QStringLiteral("SalvarPDF"));
    // Capturing the dialog by reference holds because the action is the dialog's child and goes
    // away with it.
    QObject::connect(savePdf, &QAction::triggered, &dialog, kovar::ui::guarded([this, &dialog] {
        const QString fileName = kovar::ui::DesktopServices::getSaveFileName(
            &dialog, m_reportTitle, QString(), QStringLiteral("PDF (*.pdf)"));
        // A cancelled save dialog returns an empty name, and then nothing is written.
        if (!fileName.isEmpty())
            writePdf(fileName);
    }));
    if (auto *toolBar = dialog.findChild<QToolBar *>()) {
        // On an empty tool bar value(0) is null, and insertAction then appends the command at the
        // end.
        QAction *first = toolBar->actions().value(0);
        toolBar->insertAction(first, savePdf);
        toolBar->insertSeparator(first);
    }
    if (auto *preview = dialog.findChild<QPrintPreviewWidget *>())
        preview->setZoomMode(QPrintPreviewWidget::FitInView);
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}

} // namespace kovar::framework
