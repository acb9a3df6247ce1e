// Data objects: members in schema order, _Specified companions, type checks, and a tree that the
// object owns.

#include <services/runtime/remotableobject.h>
#include <services/runtime/soaperror.h>
#include <services/runtime/typecatalog.h>

#include <QtTest>

using namespace kovar::soap;

namespace {

// Builds a fresh catalog named Test on each call, so no test shares objects or state with another.
// Its three descriptions are the class Node2, an element Node based on it, and the enumeration
// Kind.
std::shared_ptr<const TypeCatalog> catalog()
{
    // Node2 names itself as the type of both Child and Children, so the catalog has to resolve a
    // class that refers to itself. Children is the only member given an item name, Node.
    auto node = std::make_shared<TypeDescription>();
    node->name = QStringLiteral("Node2");
    node->xmlName = QStringLiteral("Node");
    node->xmlNamespace = QStringLiteral("urn:test");
    node->members = {
        {QStringLiteral("Name"), xsd::String, false, false, {}, {}, {}},
        {QStringLiteral("Label"), xsd::String, true, false, {}, {}, {}},
        {QStringLiteral("Weight"), xsd::Decimal, false, false, {}, {}, {}},
        {QStringLiteral("When"), xsd::DateTime, true, false, {}, {}, {}},
        {QStringLiteral("Child"), QStringLiteral("Node2"), true, false, {}, {}, {}},
        {QStringLiteral("Children"), QStringLiteral("Node2"), true, true, QStringLiteral("Node"), {}, {}},
        {QStringLiteral("Small"), xsd::Short, true, false, {}, {}, {}},
        {QStringLiteral("Kind"), QStringLiteral("Kind"), true, false, {}, {}, {}},
    };
    // An element whose only content is its base Node2. elementClassStandsForItsTypeClass relies on
    // it standing in wherever a Node2 is expected.
    auto element = std::make_shared<TypeDescription>();
    element->kind = TypeKind::Element;
    element->name = QStringLiteral("Node");
    element->xmlName = QStringLiteral("Node");
    element->base = QStringLiteral("Node2");
    // Only Nenhum and PDF are valid values, so the text XML used further down is refused.
    auto kind = std::make_shared<TypeDescription>();
    kind->kind = TypeKind::Enumeration;
    kind->name = QStringLiteral("Kind");
    kind->values = {QStringLiteral("Nenhum"), QStringLiteral("PDF")};
    return TypeCatalog::create(QStringLiteral("Test"), {node, element, kind});
}

} // namespace

class tst_RemotableObject : public QObject
{
    Q_OBJECT

private slots:
    void requiredScalarsAreAlwaysSpecified();
    void assignmentSetsTheCompanion();
    void valuesMustFitTheirMember_data();
    void valuesMustFitTheirMember();
    void elementClassStandsForItsTypeClass();
    void theTreeIsOwnedAndFreedOnce();
    void catalogRefusesUnresolvedNames();
};

// Name is flagged like the required members, so it counts as specified from creation and holds an
// empty text. Label is flagged optional and does not.
void tst_RemotableObject::requiredScalarsAreAlwaysSpecified()
{
    auto node = catalog()->newObject(QStringLiteral("Node2"));
    QVERIFY(node->isSpecified(QStringLiteral("Name")));
    QCOMPARE(node->value(QStringLiteral("Name")).toText(), QString());
    QVERIFY(!node->isSpecified(QStringLiteral("Label")));
    QVERIFY(node->value(QStringLiteral("Weight")).isNull()); // an owned decimal only once one is given
    QVERIFY_THROWS_EXCEPTION(SoapError, node->value(QStringLiteral("Unknown")));
}

void tst_RemotableObject::assignmentSetsTheCompanion()
{
    auto node = catalog()->newObject(QStringLiteral("Node2"));
    // Assigning even an empty string marks Label as specified; only setSpecified clears that mark
    // again.
    node->setString(QStringLiteral("Label"), QString());
    QVERIFY(node->isSpecified(QStringLiteral("Label")));
    node->setSpecified(QStringLiteral("Label"), false);
    QVERIFY(!node->isSpecified(QStringLiteral("Label")));
    node->setDecimal(QStringLiteral("Weight"), QStringLiteral("-0.125"));
    // The decimal is kept as the text it was given, so -0.125 reads back unchanged.
    QCOMPARE(node->value(QStringLiteral("Weight")).toDecimal(), QStringLiteral("-0.125"));
}

void tst_RemotableObject::valuesMustFitTheirMember_data()
{
    QTest::addColumn<QString>("member");
    // An index into the values array built in valuesMustFitTheirMember, so the rows here must
    // follow that array's order. For example, row 1 picks integer(40000), which exceeds the int16
    // maximum of 32767.
    QTest::addColumn<int>("value");
    QTest::newRow("text into a decimal") << "Weight" << 0;
    QTest::newRow("int16 out of range") << "Small" << 1;
    QTest::newRow("unknown enumeration value") << "Kind" << 2;
    QTest::newRow("single object into an array") << "Children" << 3;
    QTest::newRow("Boolean into text") << "Name" << 4;
}

void tst_RemotableObject::valuesMustFitTheirMember()
{
    QFETCH(QString, member);
    QFETCH(int, value);
    const auto types = catalog();
    auto node = types->newObject(QStringLiteral("Node2"));
    // Each entry breaks its row's member: 1,5 uses a comma as the separator, XML is not a value of
    // Kind, a lone object is given to the repeated Children, and a Boolean is given to the string
    // Name.
    SoapValue values[] = {SoapValue::text(QStringLiteral("1,5")), SoapValue::integer(40000), SoapValue::text(QStringLiteral("XML")),
                          SoapValue::object(types->newObject(QStringLiteral("Node2"))), SoapValue::boolean(true)};
    // Only the entry picked by the row is moved out of the array.
    QVERIFY_THROWS_EXCEPTION(SoapError, node->set(member, std::move(values[value])));
    // A decimal in exponent notation is refused by SoapValue::decimal itself, before any member is
    // involved, and this is checked on every row.
    QVERIFY_THROWS_EXCEPTION(SoapError, SoapValue::decimal(QStringLiteral("1e5")));
}

// An object created for the element Node is accepted into Child, typed Node2. It has as many
// members as a Node2 because the element adds none of its own.
void tst_RemotableObject::elementClassStandsForItsTypeClass()
{
    const auto types = catalog();
    auto node = types->newObject(QStringLiteral("Node2"));
    node->setObject(QStringLiteral("Child"), types->newObject(QStringLiteral("Node")));
    QCOMPARE(node->value(QStringLiteral("Child")).toObject()->members().size(), node->members().size());
}

void tst_RemotableObject::theTreeIsOwnedAndFreedOnce()
{
    // Freed through std::unique_ptr all the way down: run under a sanitizer or valgrind, a double
    // free or a leak of the tree shows up here.
    std::weak_ptr<const TypeCatalog> watch;
    {
        // The only strong reference to the catalog lives in this block, so it ends at the closing
        // brace along with root.
        const auto types = catalog();
        watch = types;
        auto root = types->newObject(QStringLiteral("Node2"));
        auto child = types->newObject(QStringLiteral("Node2"));
        child->setDateTime(QStringLiteral("When"), QDateTime::currentDateTimeUtc());
        SoapArray children;
        for (int i = 0; i < 3; ++i) {
            auto item = types->newObject(QStringLiteral("Node2"));
            item->setDecimal(QStringLiteral("Weight"), QString::number(i));
            children.push_back(SoapValue::object(std::move(item)));
        }
        // root ends up with its Child set and four array slots: three items whose Weight is 0, 1
        // and 2, and this empty one.
        children.push_back(SoapValue()); // an empty slot is fine
        root->setObject(QStringLiteral("Child"), std::move(child));
        root->setArray(QStringLiteral("Children"), std::move(children));
        // Replacing a member frees what it held.
        root->setArray(QStringLiteral("Children"), SoapArray());
        QCOMPARE(root->value(QStringLiteral("Children")).toArray().size(), size_t(0));
    }
    QVERIFY(watch.expired()); // no object kept its catalog alive: everything was freed
}

// TypeCatalog::create checks names as it builds. It refuses both a member whose type is not in the
// list and a base chain that leads back to itself.
void tst_RemotableObject::catalogRefusesUnresolvedNames()
{
    auto broken = std::make_shared<TypeDescription>();
    broken->name = QStringLiteral("Broken");
    broken->members = {{QStringLiteral("x"), QStringLiteral("Missing"), false, false, {}, {}, {}}};
    QVERIFY_THROWS_EXCEPTION(SoapError, TypeCatalog::create(QStringLiteral("T"), {broken}));
    auto loop = std::make_shared<TypeDescription>();
    loop->name = QStringLiteral("Loop");
    loop->base = QStringLiteral("Loop");
    QVERIFY_THROWS_EXCEPTION(SoapError, TypeCatalog::create(QStringLiteral("T"), {loop}));
}

// Only data objects are exercised, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_RemotableObject)
#include "tst_remotableobject.moc"
