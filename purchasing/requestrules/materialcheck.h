#pragma once

#include <purchasing/records/saverefusal.h>

#include <QString>
#include <QVariant>

#include <optional>

namespace kovar::purchasing {

// The checks of a request's material as the request editor runs them when its material field is
// left: blocked, stocked (in the typed warehouse, or any) within an active group, requestable by
// the session user, released for purchase by its identification. It reads the database through
// the data layer and returns its verdict as data, so a program without a screen uses it as it is.
class MaterialCheck
{
public:
    struct Input
    {
        QString codigoMaterial;       // the material field's text
        int tipo = 0;                 // the request type chosen (1 stock, 2 direct application, 0 none)
        QString codigoAlmoxarifado;   // the warehouse field's text, empty when none
        int utilizaBaixaSolicitCompra = 0;
    };

    struct Verdict
    {
        std::optional<SaveRefusal> refusal;
        int codigoFamilia = 0;
        int codigoGrupo = 0;
    };

    // The material's names as the request shows them.
    struct Description
    {
        bool found = false;
        QVariant material, codigoFamilia, familia, codigoGrupo, grupo, unidadeMedida;
        QVariant efetuaCompra; // COMPRA of the identification, null without one
    };

    // Blocked, stock record with an active group, permission; the first failing gives the refusal
    // (focus on the material field). Otherwise the family and group of the material.
    static Verdict check(const Input &input);

    static Description describe(qint64 codigoMaterial);
    // The identification does not allow buying the material (also when it has none).
    static std::optional<SaveRefusal> releaseRefusal(const Description &description);

    // The request type against the material: a direct-application material (not a service) on a
    // stock request. The refusal's field is the type radio; the caller puts the type back to 2.
    static std::optional<SaveRefusal> typeRefusal(qint64 codigoMaterial, int tipo);

    // The material's lead time in days (0 without one).
    static int leadTimeDays(qint64 codigoMaterial);

    // Family and group of a material, when it exists.
    static std::optional<std::pair<int, int>> familiaGrupo(qint64 codigoMaterial);

    // A code typed into a digits-only field; nothing for an empty or unreadable text, or for a
    // number past the range of the integer columns that hold codes.
    static std::optional<qint64> code(const QString &text);
};

} // namespace kovar::purchasing
