#pragma once

#include <QImage>
#include <QString>
#include <QVariant>

#include <functional>

namespace kovar::purchasing {

class RelatorioFechamento;

// The closing report's before-print event: loads the company logo once per report (a logo that
// cannot be read leaves the image empty), marks the request type and the purchase priority from
// the report's current row, and names the user in the footer.
class RelatorioFechamentoBeforePrint
{
public:
    // What the event decides from the current row.
    struct Marks
    {
        bool estoque = false;
        bool aplicacaoDireta = false;
        bool prioridadeCompra = false;
        QString nomeUsuario;
    };

    using LogoSource = std::function<QImage()>;
    using UserSource = std::function<QString()>;

    // The session's company logo and user unless replaced.
    RelatorioFechamentoBeforePrint();
    RelatorioFechamentoBeforePrint(LogoSource logo, UserSource user);

    // TIPO 1 marks "Estoque", 2 "Aplicação Direta"; a PRIORIDADE_COMPRA other than 0 marks the
    // priority (null counts as 0).
    static Marks marks(const QVariant &tipo, const QVariant &prioridadeCompra, const QString &usuario);

    void operator()(RelatorioFechamento &report) const;

private:
    void loadLogo(RelatorioFechamento &report) const;

    LogoSource m_logo;
    UserSource m_user;
};

} // namespace kovar::purchasing
