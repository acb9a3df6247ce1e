#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>

namespace kovar::purchasing {

// The nine figures of a material that the request editor shows beside a request: current, minimum
// and maximum stock, this and last month's consumption, the quarter's monthly average, the
// quantities in other pending requests and in open purchase orders, and the last purchase price.
class StockFigures
{
public:
    static constexpr int Count = 9;
    using Values = std::array<double, Count>;

    struct Request
    {
        qint64 codigoMaterial = 0;
        qint64 codigoAlmoxarifado = 0; // 0: the material's stock record or default warehouse
        QVariant data;                 // the request date
        QVariant codigoEmpresa;
        QVariant anoSolicitacao;
        QVariant numeroSolicitacao;
    };

    // All zero for a material code of 0 or less (nothing is read) or without an active stock record.
    static Values read(const Request &request);

    // A figure as shown: "###,##0.00".
    static QString format(double value);
    // The pending-requests figure as shown is not zero under either decimal separator.
    static bool showsPending(const QString &shown);
};

} // namespace kovar::purchasing
