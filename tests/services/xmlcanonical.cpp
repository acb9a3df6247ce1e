/*
 * Turns an XML byte array into comparable lines by streaming it once with QXmlStreamReader,
 * keeping a stack of prefix-to-URI scopes and a nesting depth. Each start element becomes an
 * indented line with its expanded name and sorted, expanded attributes. Each non-blank text
 * becomes an indented quoted line. A parse error is appended as a last line, not thrown.
 */
#include "xmlcanonical.h"

#include <QHash>
#include <QXmlStreamReader>

#include <vector>

namespace kovar::test {

QStringList canonicalXml(const QByteArray &xml)
{
    static const QString xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    QStringList lines;
    QXmlStreamReader reader(xml);
    // Starts with one empty scope so scopes.back() is valid at the root. Each start element pushes
    // a copy with its own declarations added, and each end element pops it.
    std::vector<QHash<QString, QString>> scopes{{}};
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            QHash<QString, QString> scope = scopes.back();
            for (const auto &declaration : reader.namespaceDeclarations())
                scope.insert(declaration.prefix().toString(), declaration.namespaceUri().toString());
            scopes.push_back(scope);
            QStringList attributes;
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                QString value = attribute.value().toString();
                if (attribute.namespaceUri() == xsi && attribute.name() == QLatin1String("type")) {
                    const int colon = value.indexOf(QLatin1Char(':'));
                    // For "q1:Pedido" the prefix q1 is looked up in the current scope, giving
                    // "{uri}Pedido". With no colon, colon is -1: the empty (default) prefix is
                    // looked up and mid(0) keeps the whole value. An unbound prefix gives
                    // "{}name".
                    value = QStringLiteral("{%1}%2").arg(scope.value(colon < 0 ? QString() : value.left(colon)), value.mid(colon + 1));
                }
                attributes.append(QStringLiteral("{%1}%2=\"%3\"").arg(attribute.namespaceUri().toString(),
                                                                        attribute.name().toString(), value));
            }
            // Sorting makes the source attribute order irrelevant.
            attributes.sort();
            lines.append(QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("<{%1}%2 %3")
                                                                      .arg(reader.namespaceUri().toString(), reader.name().toString(),
                                                                           attributes.join(QLatin1Char(' ')))
                                                                      .trimmed());
            ++depth;
        } else if (reader.isEndElement()) {
            --depth;
            scopes.pop_back();
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            lines.append(QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("\"%1\"").arg(reader.text().toString()));
        }
    }
    // Malformed input gives lines that differ from any valid document instead of an exception.
    if (reader.hasError())
        lines.append(QStringLiteral("XML ERROR: ") + reader.errorString());
    return lines;
}

} // namespace kovar::test
