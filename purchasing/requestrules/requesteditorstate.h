#pragma once

#include <purchasing/records/saverefusal.h>

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace kovar::purchasing {

// What the account routine of the request editor loads for an account and the request's company.
struct AccountClassification
{
    bool found = false;          // the account query returned a row
    int possuiCentroCusto = 0;   // the account needs a cost object
    int possuiObjetoCusto = 0;   // how many cost objects the account allows
    QVariant codigoObjetoCusto;  // the allowed cost object, when there is exactly one
    QVariant codigoContaContabil;
};

// The request editor as the save rules of a request see it: the configuration it read when it
// showed, the texts its fields show, its account routines and where it shows a refusal. The
// editor screen implements it; a program that saves requests without a screen implements it from
// the configuration and the record.
class RequestEditorState
{
public:
    virtual ~RequestEditorState() = default;

    // Configuration values read when the editor showed.
    virtual int utilizaBaixaSolicitCompra() const = 0;
    virtual int planoContasUnificado() const = 0;

    // Whether the consumption-classification group ("Classificação Consumo") is visible.
    virtual bool classificacaoConsumoVisible() const = 0;

    // The texts of the account and requester fields, as shown.
    virtual QString accountText() const = 0;
    virtual QString requesterText() const = 0;

    // The delivery date field: its date (null when empty) and its text as shown.
    virtual QDate deliveryDate() const = 0;
    virtual QString deliveryDateText() const = 0;

    // The editor's account routine for an account code: loads the account's classification for
    // the request's company and completes the request's cost object from it (the one allowed
    // object, or none when the account takes none).
    virtual AccountClassification verificaContaContabil(const QVariant &codigoEmpenho) = 0;

    // The account field's exit check, run as the user leaving the field would run it; its refusal,
    // if any, is returned rather than shown.
    virtual std::optional<SaveRefusal> checkAccountField() = 0;

    // Shows the refusal's message box and moves the focus as it says. The caller aborts after.
    virtual void presentRefusal(const SaveRefusal &refusal) = 0;
};

} // namespace kovar::purchasing
