#pragma once

#include <purchasing/records/saverefusal.h>

#include <QString>
#include <QVariant>

#include <optional>

namespace kovar::purchasing {

// The cost object typed on a request: it must exist and be active. Returns the description to show
// or the refusal (focus on the cost-object field).
class CostObjectCheck
{
public:
    struct Verdict
    {
        std::optional<SaveRefusal> refusal;
        bool emptyDescription = false; // the object does not exist: its description goes
        QVariant descricao;
    };

    static Verdict check(const QString &codigoObjetoCusto);
    static QVariant descricao(const QVariant &codigoObjetoCusto);
};

} // namespace kovar::purchasing
