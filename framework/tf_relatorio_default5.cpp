#include "tf_relatorio_default5.h"

#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/ui/desktopservices.h>
#include <platform/ui/exceptionguard.h>
#include <session/helperroutines.h>

#include <QAction>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

#include <stdexcept>

namespace kovar::framework {

namespace {

constexpr double UnitsPerInch = 96.0;
constexpr int HeaderHeight = 57;
constexpr int FooterHeight = 22;
constexpr int FooterTextTop = 5;
constexpr int FooterTextHeight = 14;

QString dateTimeText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

} // namespace

struct TF_Relatorio_Default5::PageState
{
    int number = 0;
    QDateTime printedAt;
    bool onRecord = false;
};

TF_Relatorio_Default5::TF_Relatorio_Default5(QObject *parent)
    : QObject(parent)
    , m_reportTitle(QStringLiteral("Visualização"))
    , m_logoSource([] { return kovar::session::LogotipoEmpresa(); })
{
    setObjectName(QStringLiteral("F_Relatorio_Default5"));
    buildHeader();
    buildFooter();
}

TF_Relatorio_Default5::~TF_Relatorio_Default5() = default;

void TF_Relatorio_Default5::buildHeader()
{
    m_header = new ReportBand(ReportBand::Kind::PageHeader, QStringLiteral("QRBand2"), HeaderHeight, this);
    ReportItem *logo = m_header->addItemAt(ReportItem::Kind::Image, QStringLiteral("QRImage1"),
                                           QRect(0, 0, 140, 50));
    logo->setTag(0);
    ReportItem *title = m_header->addItemAt(ReportItem::Kind::Label, QStringLiteral("QRLabel1"),
                                            QRect(PortraitBandWidth - 400, 18, 400, 22));
    title->setCaption(QStringLiteral("Título do Relatório"));
    title->setAlignment(Qt::AlignRight);
    title->setAlignedToBandRight(true);
    title->setBold(true);
    title->setFontPixelSize(16);
    m_header->addItemAt(ReportItem::Kind::Line, QStringLiteral("QRShape2"),
                        QRect(0, HeaderHeight - 3, PortraitBandWidth, 2));
}

void TF_Relatorio_Default5::buildFooter()
{
    m_footer = new ReportBand(ReportBand::Kind::PageFooter, QStringLiteral("QRBand4"), FooterHeight, this);
    m_footer->addItemAt(ReportItem::Kind::Line, QStringLiteral("ShapeRodape"), QRect(0, 1, PortraitBandWidth, 2));
    const auto text = [this](ReportItem::Kind kind, const QString &name, int left, int width,
                             const QString &caption, Qt::Alignment alignment) {
        ReportItem *item = m_footer->addItemAt(kind, name, QRect(left, FooterTextTop, width, FooterTextHeight));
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

int TF_Relatorio_Default5::bandWidth() const
{
    return m_orientation == QPageLayout::Portrait ? PortraitBandWidth : LandscapeBandWidth;
}

int TF_Relatorio_Default5::pageHeight() const
{
    return m_orientation == QPageLayout::Portrait ? LandscapeBandWidth : PortraitBandWidth;
}

QPageLayout TF_Relatorio_Default5::pageLayout() const
{
    const QMarginsF margins(MarginMillimetres, MarginMillimetres, MarginMillimetres, MarginMillimetres);
    return QPageLayout(QPageSize(QPageSize::A4), m_orientation, margins, QPageLayout::Millimeter);
}

ReportItem *TF_Relatorio_Default5::item(const QString &name) const
{
    return findChild<ReportItem *>(name);
}

ReportItem *TF_Relatorio_Default5::footerItem(const QString &name) const
{
    return m_footer->findChild<ReportItem *>(name, Qt::FindDirectChildrenOnly);
}

void TF_Relatorio_Default5::CarregaLogo()
{
    ReportItem *logo = item(QStringLiteral("QRImage1"));
    if (!logo || !logo->isEnabled() || logo->tag() != 0)
        return;
    logo->setTag(1);
    try {
        if (m_logoSource)
            logo->setImage(m_logoSource());
    } catch (...) {
        // A logo that cannot be read must not stop the report: the header prints without it.
        logo->setImage(QImage());
    }
}

void TF_Relatorio_Default5::Print(QPrinter *printer)
{
    printer->setPageLayout(pageLayout());
    render(printer);
}

void TF_Relatorio_Default5::writePdf(const QString &fileName)
{
    QPdfWriter writer(fileName);
    if (!writer.setPageLayout(pageLayout()))
        throw std::runtime_error("cannot set the page layout of the report");
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("KOVAR - Sistemas Corporativos"));
    writer.setTitle(item(QStringLiteral("QRLabel1"))->caption());
    render(&writer);
}

void TF_Relatorio_Default5::render(QPagedPaintDevice *device)
{
    CarregaLogo();
    QPainter painter;
    if (!painter.begin(device))
        throw std::runtime_error("cannot open the report's output for painting");
    PageState page;
    page.printedAt = QDateTime::currentDateTime();
    beginPage(painter, page);

    ReportBand *detail = detailBand();
    kovar::db::Query *data = m_dataSet;
    if (detail && data && data->active() && !data->isEmpty()) {
        const int detailBottom = pageHeight() - m_footer->height();
        // Walk the records without repainting the screen's grid, and come back to the row the
        // user was on.
        const kovar::db::Bookmark current = data->bookmark();
        data->disableControls();
        try {
            int cursor = detailTop();
            for (data->first(); !data->eof(); data->next()) {
                if (cursor + detail->height() > detailBottom) {
                    endPage(painter, page);
                    device->newPage();
                    beginPage(painter, page);
                    cursor = detailTop();
                }
                page.onRecord = true;
                paintBand(painter, *detail, cursor, page);
                cursor += detail->height();
            }
        } catch (...) {
            data->gotoBookmark(current);
            data->enableControls();
            painter.end();
            throw;
        }
        data->gotoBookmark(current);
        data->enableControls();
    }
    endPage(painter, page);
    painter.end();
    m_lastPageCount = page.number;
}

int TF_Relatorio_Default5::detailTop() const
{
    int top = m_header->height();
    for (const ReportBand *band : pageTopBands())
        top += band->height();
    return top;
}

void TF_Relatorio_Default5::beginPage(QPainter &painter, PageState &page)
{
    ++page.number;
    painter.resetTransform();
    const QPaintDevice *device = painter.device();
    painter.scale(device->logicalDpiX() / UnitsPerInch, device->logicalDpiY() / UnitsPerInch);
    CarregaLogo();
    int top = 0;
    paintBand(painter, *m_header, top, page);
    top += m_header->height();
    for (ReportBand *band : pageTopBands()) {
        paintBand(painter, *band, top, page);
        top += band->height();
    }
}

void TF_Relatorio_Default5::endPage(QPainter &painter, const PageState &page)
{
    paintBand(painter, *m_footer, pageHeight() - m_footer->height(), page);
}

void TF_Relatorio_Default5::paintBand(QPainter &painter, const ReportBand &band, int top,
                                      const PageState &page) const
{
    const QRect area(0, top, bandWidth(), band.height());
    if (band.background() != Qt::white)
        painter.fillRect(area, band.background());
    for (const ReportItem *reportItem : band.items()) {
        if (reportItem->isEnabled())
            paintItem(painter, band, *reportItem, top, page);
    }
}

void TF_Relatorio_Default5::paintItem(QPainter &painter, const ReportBand &band, const ReportItem &reportItem,
                                      int top, const PageState &page) const
{
    Q_UNUSED(band);
    QRect box = reportItem.geometry().translated(0, top);
    if (reportItem.alignedToBandRight())
        box.moveLeft(bandWidth() - box.width());
    switch (reportItem.kind()) {
    case ReportItem::Kind::Line:
        painter.fillRect(QRect(0, box.y(), bandWidth(), std::max(1, box.height() / 2)), Qt::black);
        return;
    case ReportItem::Kind::Image:
        if (!reportItem.image().isNull())
            painter.drawImage(box, reportItem.image());
        return;
    default:
        break;
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(reportItem.fontPixelSize());
    font.setBold(reportItem.bold());
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(box, int(reportItem.alignment() | Qt::AlignVCenter) | Qt::TextSingleLine,
                     itemText(reportItem, page));
}

QString TF_Relatorio_Default5::itemText(const ReportItem &reportItem, const PageState &page) const
{
    switch (reportItem.kind()) {
    case ReportItem::Kind::SysDateTime:
        return dateTimeText(page.printedAt);
    case ReportItem::Kind::SysPageNumber:
        return QString::number(page.number);
    case ReportItem::Kind::DbText: {
        if (!page.onRecord || !m_dataSet)
            return QString();
        const kovar::db::Field *field = m_dataSet->findField(reportItem.fieldName());
        return field ? field->displayText() : QString();
    }
    default:
        return reportItem.caption();
    }
}

void TF_Relatorio_Default5::Preview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    QPrintPreviewDialog dialog(&printer);
    dialog.setObjectName(QStringLiteral("PreviewDialog"));
    dialog.setWindowTitle(m_reportTitle);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     kovar::ui::guarded([this](QPrinter *target) { Print(target); }));

    // Saving as a PDF file is the preview's first way out, as the suite's users expect.
    auto *savePdf = new QAction(QStringLiteral("Salvar PDF"), &dialog);
    savePdf->setObjectName(QStringLiteral("SalvarPDF"));
    QObject::connect(savePdf, &QAction::triggered, &dialog, kovar::ui::guarded([this, &dialog] {
        const QString fileName = kovar::ui::DesktopServices::getSaveFileName(
            &dialog, m_reportTitle, QString(), QStringLiteral("PDF (*.pdf)"));
        if (!fileName.isEmpty())
            writePdf(fileName);
    }));
    if (auto *toolBar = dialog.findChild<QToolBar *>()) {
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
