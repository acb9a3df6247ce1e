#pragma once

#include <QString>
#include <QVariant>

namespace kovar::purchasing {

// The verdict of a look-up of the lot header on leaving its code edit: what to write, or the
// refusal to show (a warning; the focus stays in the edit and the action is cancelled). A refused
// code still writes what the look-up found, which is nothing: the name of the code typed before
// must not stay beside a code that has none.
struct LookupVerdict
{
    enum class Action {
        Keep,   // nothing to do (no code, or 0)
        Clear,  // the code was emptied: clear what it described
        Write,  // write `value` (the description, or the code as found)
        Refuse, // unknown code: write `value` (null), then show `message`
    };
    Action action = Action::Keep;
    QVariant value;
    QString message;
};

// The three look-ups of the lot header. Codes are compared as the suite compares them; the
// company is always sent as a bound value.
class LotHeaderLookup
{
public:
    static QString almoxarifadoMessage() { return QStringLiteral("Almoxarifado não cadastrado!"); }
    static QString funcionarioMessage() { return QStringLiteral("Funcionário não cadastrado!"); }
    static QString ordemServicoMessage() { return QStringLiteral("Ordem Serviço não cadastrada!"); }

    // The warehouse's name, among the warehouses of the lot's company.
    static LookupVerdict almoxarifado(const QVariant &codigo, const QVariant &empresa);
    // The employee's name, of any company.
    static LookupVerdict funcionario(const QVariant &codigo);
    // The service order's own code when it belongs to the lot's company; its closing dates are
    // not looked at. A refused code is to be emptied.
    static LookupVerdict ordemServico(const QVariant &codigo, const QVariant &empresa);
};

} // namespace kovar::purchasing
