#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace kovar::soap {

// Built-in XML schema types that members, parameters and results may name.
namespace xsd {
inline const QString String = QStringLiteral("string");
inline const QString Int = QStringLiteral("int");
inline const QString Long = QStringLiteral("long");
inline const QString Short = QStringLiteral("short");
inline const QString Boolean = QStringLiteral("boolean");
inline const QString Decimal = QStringLiteral("decimal");
inline const QString Double = QStringLiteral("double");
inline const QString Float = QStringLiteral("float");
inline const QString DateTime = QStringLiteral("dateTime");
inline const QString Base64Binary = QStringLiteral("base64Binary");
inline const QString AnyType = QStringLiteral("anyType");
bool isBuiltIn(const QString &type);
} // namespace xsd

// Flags of a parameter or result element, as the runtime writes and reads them.
enum ElementFlag {
    NoFlags = 0x0,
    Optional = 0x1,
    Nillable = 0x2,
    Unqualified = 0x4,
};
Q_DECLARE_FLAGS(ElementFlags, ElementFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ElementFlags)

// One element of a complex type, in schema order.
struct MemberDescription
{
    QString name;
    QString type;              // a built-in type or a type of the same binding
    bool optional = false;     // the schema lets it be absent: it has a _Specified companion
    bool repeated = false;     // a repeated element: a dynamic array of `type`
    QString itemName;          // element name of each item of a repeated member
    QString arrayType;         // the array type a repeated member is declared with, if any
    QString declaringNamespace; // filled when members are flattened: the namespace of the class that declares it
    bool nillable = false;     // the schema lets it be xsi:nil: a member set to nothing is written as nil
};

enum class TypeKind { Complex, Element, Array, Enumeration };

// One class of a binding: a complex type, an element class deriving from its type class, an
// array type or an enumeration.
struct TypeDescription
{
    TypeKind kind = TypeKind::Complex;
    QString name;              // the class name (RetornoOfboolean2)
    QString xmlName;           // the schema name it is registered under (RetornoOfboolean)
    QString xmlNamespace;
    QString base;              // complex: base type; element: the type class it derives from
    QList<MemberDescription> members; // complex types, own members only
    bool complete = true;      // false while the member list still awaits the provider's description
    bool open = false;         // complex: elements it does not know are stepped over (see EnvelopeReader)
    QString itemType;          // arrays
    QString itemName;          // arrays: element name of the items
    QStringList values;        // enumerations, in schema order
};

enum class ParameterDirection { In, Var, Out };

struct ParameterDescription
{
    QString name;
    QString type;
    ParameterDirection direction = ParameterDirection::In;
    ElementFlags flags;
    QString xmlNamespace;      // `Namespace` annotation: the type lives in another namespace
    QString arrayItemName;     // `ArrayItemName` annotation for array parameters
};

struct OperationDescription
{
    QString name;
    // False while only the name is known: the parameters and the result follow the provider's
    // service description, which the WSDL importer adds.
    bool described = true;
    QList<ParameterDescription> parameters;
    QString resultType;        // empty: the operation returns nothing
    QString returnName;        // `ReturnName` annotation; empty: the first element of the response
    ElementFlags resultFlags;
    QString resultNamespace;
};

enum class InvocationStyle { Rpc, Document, None };

struct InterfaceDescription
{
    QString name;
    QString xmlNamespace;
    QString encoding;          // "utf-8", or empty when the binding registers none
    QString soapAction;        // template; "%operationName%" stands for the operation's name
    InvocationStyle style = InvocationStyle::Rpc;
    QList<OperationDescription> operations;

    const OperationDescription *operation(const QString &name) const;
    QString soapActionFor(const QString &operationName) const;
};

// A unit: its interfaces and its classes, as one description file gives them.
struct BindingDescription
{
    QString unit;
    QList<QPair<QString, QString>> namespaceIds; // short names of namespaces (id, URI), for the files
    QList<InterfaceDescription> interfaces;
    QList<std::shared_ptr<const TypeDescription>> types;

    std::shared_ptr<const TypeDescription> type(const QString &name) const;
};

} // namespace kovar::soap
