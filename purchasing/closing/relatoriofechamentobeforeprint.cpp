/*
 * Fills the closing report before it prints. operator() first puts the company logo into the
 * LogoEmpresa item. It then reads TIPO and PRIORIDADE_COMPRA from the report's current row and
 * turns them, with the user name, into Marks through the static marks(). Those Marks set three
 * check boxes and the footer caption. The logo and the user come from the two injected sources,
 * which the default constructor binds to the session.
 */
#include "relatoriofechamentobeforeprint.h"

#include "relatoriofechamento.h"

#include <framework/reportitem.h>
#include <platform/db/query.h>
#include <session/helperroutines.h>

namespace kovar::purchasing {

using kovar::framework::ReportItem;

RelatorioFechamentoBeforePrint::RelatorioFechamentoBeforePrint()
    : RelatorioFechamentoBeforePrint([] { return kovar::session::LogotipoEmpresa(); },
                                     [] { return kovar::session::UsuarioAtual(); })
{
}

RelatorioFechamentoBeforePrint::RelatorioFechamentoBeforePrint(LogoSource logo, UserSource user)
    : m_logo(std::move(logo))
    , m_user(std::move(user))
{
}

RelatorioFechamentoBeforePrint::Marks RelatorioFechamentoBeforePrint::marks(const QVariant &tipo,
                                                                            const QVariant &prioridadeCompra,
                                                                            const QString &usuario)
{
    Marks marks;
    // A null TIPO becomes 0 and checks neither box; for example, 2 checks only Aplicação Direta.
    const int type = tipo.isNull() ? 0 : tipo.toInt();
    marks.estoque = type == 1;
    marks.aplicacaoDireta = type == 2;
    marks.prioridadeCompra = !prioridadeCompra.isNull() && prioridadeCompra.toInt() != 0;
    marks.nomeUsuario = QStringLiteral("Usuário: ") + usuario;
    return marks;
}

void RelatorioFechamentoBeforePrint::operator()(RelatorioFechamento &report) const
{
    loadLogo(report);
    QVariant tipo;
    QVariant prioridade;
    // A missing, inactive or empty data set leaves both values null, so no box is checked.
    if (kovar::db::Query *row = report.dataSet(); row && row->active() && !row->isEmpty()) {
        tipo = row->fieldValue(QStringLiteral("TIPO"));
        prioridade = row->fieldValue(QStringLiteral("PRIORIDADE_COMPRA"));
    }
    // With no user source the footer still prints the label, followed by an empty name.
    const Marks result = marks(tipo, prioridade, m_user ? m_user() : QString());
    report.item(QStringLiteral("ckbEstoque"))->setChecked(result.estoque);
    report.item(QStringLiteral("ckbAplicacaoDireta"))->setChecked(result.aplicacaoDireta);
    report.item(QStringLiteral("ckbPrioridadeCompra"))->setChecked(result.prioridadeCompra);
    report.item(QStringLiteral("ppNomeUsuario"))->setCaption(result.nomeUsuario);
}

void RelatorioFechamentoBeforePrint::loadLogo(RelatorioFechamento &report) const
{
    ReportItem *logo = report.item(QStringLiteral("LogoEmpresa"));
    // A non-zero tag means the logo was already handled; setting it to 1 below makes later prints
    // of the same report skip the load.
    if (!logo || !logo->isEnabled() || logo->tag() != 0)
        return;
    logo->setTag(1);
    try {
        logo->setImage(m_logo ? m_logo() : QImage());
    } catch (...) {
        // A logo that cannot be read must not stop the report: it prints without one.
        logo->setImage(QImage());
    }
}

} // namespace kovar::purchasing
