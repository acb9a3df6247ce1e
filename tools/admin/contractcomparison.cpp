/*
 * Turns two catalog descriptions into the list of differences that forms the comparison's verdict.
 * compare merges and sorts the object keys of both sides, so the same pair of databases always
 * yields the same list. An object found on both sides goes to compareAttributes. An object found
 * on one side only is reported as missing or unexpected, unless reportedWithItsRelation finds that
 * its relation is already reported. text renders each difference as one line.
 */
#include "contractcomparison.h"

#include <QSet>

namespace kovar::admin {

namespace {

// Values short enough to show beside each other; longer ones (view definitions) are only said to
// differ.
bool showable(const QString &value)
{
    // Eighty characters on a single line: "numeric(15,4)" is shown, while a multi-line view
    // definition is only said to differ.
    return value.size() <= 80 && !value.contains(QLatin1Char('\n'));
}

QString shown(const QString &value)
{
    // An attribute absent on one side reads as empty through QMap::value, so it is shown as
    // "(none)".
    return value.isEmpty() ? QStringLiteral("(none)") : value;
}

} // namespace

QString ContractDifference::text() const
{
    switch (kind) {
    case Missing:
        return QStringLiteral("missing: %1").arg(object);
    case Unexpected:
        return QStringLiteral("not in the contract: %1").arg(object);
    case Differs:
        return QStringLiteral("differs: %1: %2").arg(object, detail);
    case Deployment:
        break;
    }
    // Deployment falls out of the switch to here; its object is empty, so the detail carries the
    // whole message.
    return QStringLiteral("deployment: %1").arg(detail);
}

bool ContractComparison::reportedWithItsRelation(const QString &object, const CatalogDescription &expected,
                                                 const CatalogDescription &found)
{
    static const QStringList childKinds = {QStringLiteral("column "), QStringLiteral("constraint "),
                                           QStringLiteral("trigger "), QStringLiteral("rule "),
                                           QStringLiteral("policy ")};
    static const QStringList relationKinds = {QStringLiteral("table "), QStringLiteral("view "),
                                              QStringLiteral("materialized view "), QStringLiteral("foreign table ")};
    for (const QString &kind : childKinds) {
        if (!object.startsWith(kind))
            continue;
        // Keeps the first two dot-separated parts: "column
        // kovar_mat.solicitacao_compra.quantidade" gives "kovar_mat.solicitacao_compra", which is
        // then tried as "table ...", "view ..." and the other relation kinds. If such a relation
        // is on exactly one side, its own line already covers this child.
        const QString name = object.mid(kind.size()).section(QLatin1Char('.'), 0, 1);
        for (const QString &relation : relationKinds) {
            const QString key = relation + name;
            if (expected.objects.contains(key) != found.objects.contains(key))
                return true;
        }
    }
    return false;
}

QList<ContractDifference> ContractComparison::compareAttributes(const QString &object,
                                                                const CatalogDescription::Attributes &expected,
                                                                const CatalogDescription::Attributes &found)
{
    QList<ContractDifference> differences;
    // The union of attribute names, with the expected side's first; an attribute on one side only
    // is compared against an empty value.
    QStringList attributes = expected.keys();
    for (const QString &attribute : found.keys()) {
        if (!attributes.contains(attribute))
            attributes << attribute;
    }
    for (const QString &attribute : attributes) {
        const QString want = expected.value(attribute);
        const QString have = found.value(attribute);
        if (want == have)
            continue;
        // A body is never shown, however short; other values appear side by side only when both
        // are showable.
        const QString detail = showable(want) && showable(have) && attribute != QLatin1String("body")
            ? QStringLiteral("%1 is %2, the contract has %3").arg(attribute, shown(have), shown(want))
            : QStringLiteral("%1 differs from the contract's").arg(attribute);
        differences.append({ContractDifference::Differs, object, detail});
    }
    return differences;
}

QList<ContractDifference> ContractComparison::compare(const CatalogDescription &expected, const CatalogDescription &found)
{
    QList<ContractDifference> differences;
    QStringList objects = expected.objects.keys();
    for (const QString &object : found.objects.keys()) {
        if (!expected.objects.contains(object))
            objects << object;
    }
    objects.sort();
    for (const QString &object : objects) {
        const bool wanted = expected.objects.contains(object);
        const bool present = found.objects.contains(object);
        if (wanted && present) {
            differences += compareAttributes(object, expected.objects.value(object), found.objects.value(object));
            continue;
        }
        if (reportedWithItsRelation(object, expected, found))
            continue;
        differences.append({wanted ? ContractDifference::Missing : ContractDifference::Unexpected, object, QString()});
    }
    return differences;
}

} // namespace kovar::admin
