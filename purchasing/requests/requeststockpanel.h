#pragma once

#include <QList>
#include <QObject>

class QLabel;
class QToolButton;
class QWidget;

namespace kovar::purchasing {

class EditedRequest;

// The request editor's stock panel ("GrupoEstoque" on the general page): the material's stock,
// consumption and pending figures for the request's warehouse, company and date, and beside them
// the button that lists the pending requests, shown only when there are any.
class RequestStockPanel : public QObject
{
    Q_OBJECT

public:
    // Builds the panel on `page`; the figures are read for `request`.
    RequestStockPanel(QWidget *page, const EditedRequest &request, QObject *parent);

    // The figures of a material (0: none, every figure zero).
    void MostraEstoque(double codigoMaterial);
    // Lists the requests and purchases still pending for the material.
    void B_SolicitacoesPendentesClick();

private:
    const EditedRequest &m_request;
    QList<QLabel *> m_stockTexts;
    QToolButton *m_bSolicitacoesPendentes = nullptr;
};

} // namespace kovar::purchasing
