#pragma once

#include "editorconfiguration.h"
#include "requesteditorstate.h"

#include <QList>

#include <functional>
#include <memory>

namespace kovar::db {
class Query;
}

namespace kovar::purchasing {

// The request editor's state for a program that saves requests without a screen (a bulk import):
// the configuration read once, the record standing for the editor's fields, the same account and
// cost-object rules the editor runs, and refusals collected instead of shown. The save rules of a
// request read it exactly as they read the editor.
class HeadlessRequestEditorState : public RequestEditorState
{
public:
    HeadlessRequestEditorState(kovar::db::Query &request, const EditorConfiguration &configuration);

    // Reads the configuration row now, as the editor does when it shows.
    static std::unique_ptr<HeadlessRequestEditorState> fromConfiguration(kovar::db::Query &request);

    int utilizaBaixaSolicitCompra() const override { return m_configuration.utilizaBaixaSolicitCompra; }
    int planoContasUnificado() const override { return m_configuration.planoContasUnificado; }
    // Hidden, as on the screen, for a stock request under the unified chart of accounts.
    bool classificacaoConsumoVisible() const override;
    QString accountText() const override;
    QString requesterText() const override;
    QDate deliveryDate() const override;
    QString deliveryDateText() const override;

    AccountClassification verificaContaContabil(const QVariant &codigoEmpenho) override;
    std::optional<SaveRefusal> checkAccountField() override;
    // Keeps the refusal (and hands it to the observer, when there is one).
    void presentRefusal(const SaveRefusal &refusal) override;

    const QList<SaveRefusal> &refusals() const { return m_refusals; }
    void setRefusalObserver(std::function<void(const SaveRefusal &)> observer) { m_observer = std::move(observer); }

private:
    QString text(const QString &field) const;

    kovar::db::Query &m_request;
    EditorConfiguration m_configuration;
    QList<SaveRefusal> m_refusals;
    std::function<void(const SaveRefusal &)> m_observer;
};

} // namespace kovar::purchasing
