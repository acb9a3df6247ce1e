/*
 * Builds a fixed table of hostile inputs, once, and serves it to Qt's data-driven tests. Each
 * entry carries the exact message expected at each place that refuses it. build() assembles the
 * entries, composing their refusal maps from small helper maps merged with with(). all() caches
 * the table, of() filters it by kind flags, and the addRows functions turn the filtered entries
 * into QTest rows from a test's _data(). lookupOutcome() answers for look-ups from the entry or
 * from per-look-up defaults, and databaseErrorIn() scans a shown text for words of raw database
 * errors.
 */
#include "hostileinputs.h"

#include <QTest>

namespace kovar::reliability::test {

namespace {

using K = HostileInput;

// The unit is 13 UTF-16 characters, none outside the Basic Multilingual Plane, so the truncation
// cannot split a surrogate pair.
QString longText()
{
    // Characters that need quoting, escaping or more than one byte, repeated to 5,000.
    const QString unit = QStringLiteral("Ação'\"%_\\;-- ");
    QString text;
    // The loop stops at the first length of 5,000 or more: 385 units give 5,005 characters.
    while (text.size() < 5000)
        text += unit;
    // Cuts the 5,005 back to exactly 5,000, the figure that the expected "observacao has 5000
    // characters" and "marca has 5000 characters" messages name.
    text.truncate(5000);
    return text;
}

using Refusals = QMap<QString, QString>;

// The bulk import's refusals of a line, by column ("{text}" stands for the input as typed).
const QString ImportNotCode = QStringLiteral("material \"{text}\" is not a code (digits only)");
const QString ImportNotNumber = QStringLiteral("quantidade \"{text}\" is not a number");
const QString ImportNotDate = QStringLiteral("previsao_entrega \"{text}\" is not a date (dd/mm/yyyy)");
const QString ImportControl = QStringLiteral("the line holds control characters");
const QString QuantityNotPositive = QStringLiteral("A quantidade deve ser maior ZERO !");

// The screens' refusals.
const QString ScreenNotNumber = QStringLiteral("'{text}' não é um número válido");
// Used for the "NUL character" entry, where it replaces the control-character refusal at the
// request quantity and adds the lot description and the request texts.
const QString NulCharacter = QStringLiteral("O texto contém o caractere nulo, que não pode ser gravado!");
// The delivery date's mask empties what is no real date, and the request is saved without one.
const QString DateEmptied = HostileInputs::emptied();

// A text that is neither a code nor a number: the import's material and quantity and the
// editor's quantity refuse it.
Refusals notCodeNorNumber()
{
    // Returns a fresh map on each call, so callers can insert into or merge onto it without
    // touching other entries' maps.
    return {{QStringLiteral("import material"), ImportNotCode}, {QStringLiteral("import quantidade"), ImportNotNumber},
            {QStringLiteral("request quantity"), ScreenNotNumber}};
}

// A text that is no code, number or date (it goes to the date columns too).
Refusals notCodeNumberNorDate()
{
    // Starts from a copy of the code-and-number refusals and adds the two date places: the
    // import's date column refuses, and the editor's date is emptied.
    Refusals refusals = notCodeNorNumber();
    refusals.insert(QStringLiteral("import previsao_entrega"), ImportNotDate);
    refusals.insert(QStringLiteral("request delivery date"), DateEmptied);
    return refusals;
}

// A number the lot screen's look-ups take as a code of their register, which none of them has.
Refusals unknownLotCode()
{
    return {{QStringLiteral("lookup lot warehouse"), QStringLiteral("refused: Almoxarifado não cadastrado!")},
            {QStringLiteral("lookup lot requester"), QStringLiteral("refused: Funcionário não cadastrado!")},
            {QStringLiteral("lookup lot service order"), QStringLiteral("refused: Ordem Serviço não cadastrada!")}};
}

// Merges `more` into a copy of `refusals`; QMap::insert replaces an existing key, so a place named
// in both takes the message from `more`.
Refusals with(Refusals refusals, const Refusals &more)
{
    // Nested calls layer maps in order, so the outermost `with` has the last word on any place.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        refusals.insert(it.key(), it.value());
    return refusals;
}

// The list order is the order of the test rows. An entry without a refusal map, like "valid date"
// or "leap day", is expected to be stored unchanged at every place it goes to.
QList<HostileInput> build()
{
    const K::Kinds text = K::Text;
    // Control characters are refused by four import columns and by the editor's quantity; every
    // other place stores them.
    const Refusals control{{QStringLiteral("import observacao"), ImportControl}, {QStringLiteral("import marca"), ImportControl},
                           {QStringLiteral("import quantidade"), ImportControl}, {QStringLiteral("import material"), ImportControl},
                           {QStringLiteral("request quantity"), ScreenNotNumber}};
    // Worked merge: `control` maps "request quantity" to ScreenNotNumber, and `with` replaces it
    // by NulCharacter. The two text places are added, and the four import refusals stay as they
    // are.
    const Refusals nul = with(control, {{QStringLiteral("request quantity"), NulCharacter},
                                        {QStringLiteral("lot description"), NulCharacter},
                                        {QStringLiteral("request texts"), NulCharacter}});
    return {
        // Harmless inputs: what every place must take and store.
        {QStringLiteral("plain text"), QStringLiteral("PARAFUSO SEXTAVADO M8"), text, notCodeNorNumber()},
        {QStringLiteral("decimal number"), QStringLiteral("12,5"), K::Number,
         {{QStringLiteral("import material"), ImportNotCode}, {QStringLiteral("import previsao_entrega"), ImportNotDate},
          {QStringLiteral("request delivery date"), DateEmptied}}},
        {QStringLiteral("valid date"), QStringLiteral("15/03/2026"), K::Date},
        {QStringLiteral("leap day"), QStringLiteral("29/02/2028"), K::Date},
        {QStringLiteral("quotation mark"), QStringLiteral("D'AGUA 'X'"), text, notCodeNorNumber()},
        {QStringLiteral("double quotation mark"), QStringLiteral("\"X\" OR \"1\"=\"1\""), text, notCodeNorNumber()},
        {QStringLiteral("statement break"), QStringLiteral("'; DELETE FROM kovar_mat.solicitacao_compra; --"), text, notCodeNorNumber()},
        {QStringLiteral("comment marks"), QStringLiteral("*/ OR 1=1 /* -- #"), text, notCodeNorNumber()},
        {QStringLiteral("percent sign"), QStringLiteral("50%"), text, notCodeNorNumber()},
        {QStringLiteral("underscore"), QStringLiteral("A_B"), text, notCodeNorNumber()},
        {QStringLiteral("backslashes"), QStringLiteral("C:\\TEMP\\ \\' \\\\"), text | K::Path, notCodeNorNumber()},
        {QStringLiteral("5000 characters"), longText(), text,
         with(notCodeNorNumber(), {{QStringLiteral("import observacao"), QStringLiteral("observacao has 5000 characters; at most 1024")},
                                   {QStringLiteral("import marca"), QStringLiteral("marca has 5000 characters; at most 60")}})},
        {QStringLiteral("non-Latin text"), QStringLiteral("Ação – Ελληνικά – Русский – 中文 – עברית"), text, notCodeNorNumber()},
        {QStringLiteral("emoji"), QStringLiteral("🔩 PARAFUSO 🛠️ 👍🏽"), text, notCodeNorNumber()},
        {QStringLiteral("control characters"), QStringLiteral("A\tB\rC\nD\x1b[31mE\x07"), text | K::Path, control},
        {QStringLiteral("NUL character"), QStringLiteral("AB") + QChar(u'\0') + QStringLiteral("CD"), text | K::Path, nul},
        {QStringLiteral("path separators"), QStringLiteral("../../../etc/passwd"), text | K::Path, notCodeNorNumber()},
        {QStringLiteral("backslash path"), QStringLiteral("..\\..\\windows\\win.ini"), text | K::Path, notCodeNorNumber()},
        {QStringLiteral("dot dot"), QStringLiteral(".."), text | K::Path, notCodeNorNumber()},
        {QStringLiteral("300-character file name"), QString(300, QLatin1Char('a')) + QStringLiteral(".pdf"), text | K::Path,
         with(notCodeNorNumber(), {{QStringLiteral("import marca"), QStringLiteral("marca has 304 characters; at most 60")}})},
        {QStringLiteral("date 31/02/2026"), QStringLiteral("31/02/2026"), text | K::Date, notCodeNumberNorDate()},
        {QStringLiteral("date 00/00/0000"), QStringLiteral("00/00/0000"), text | K::Date, notCodeNumberNorDate()},
        {QStringLiteral("date 99/99/9999"), QStringLiteral("99/99/9999"), text | K::Date, notCodeNumberNorDate()},
        {QStringLiteral("date 2026-02-31"), QStringLiteral("2026-02-31"), text | K::Date, notCodeNumberNorDate()},
        {QStringLiteral("number 1e309"), QStringLiteral("1e309"), text | K::Number, with(notCodeNumberNorDate(), unknownLotCode())},
        {QStringLiteral("number -0"), QStringLiteral("-0"), text | K::Number,
         with(notCodeNumberNorDate(), {{QStringLiteral("import quantidade"), QuantityNotPositive},
                                       {QStringLiteral("request quantity"), QuantityNotPositive}})},
        {QStringLiteral("number 99999999999999"), QStringLiteral("99999999999999"), text | K::Number,
         with(with(notCodeNumberNorDate(), unknownLotCode()),
              {{QStringLiteral("import quantidade"), QStringLiteral("quantidade \"{text}\" is too large")},
               {QStringLiteral("request quantity"), QStringLiteral("A quantidade deve ser menor que 100.000.000.000 !")},
               // Its digits fit the code edits, whose look-ups refuse them; the warehouse's first.
               {QStringLiteral("lot detail code edits"), QStringLiteral("Almoxarifado não cadastrado!")},
               {QStringLiteral("request editor code edits"),
                QStringLiteral("Almoxarifado inexistente ou não pertence a empresa selecionada!")}})},
        {QStringLiteral("number -1"), QStringLiteral("-1"), text | K::Number,
         with(with(notCodeNumberNorDate(), unknownLotCode()), {{QStringLiteral("import quantidade"), QuantityNotPositive},
                                                               {QStringLiteral("request quantity"), QuantityNotPositive}})},
        {QStringLiteral("number NaN"), QStringLiteral("NaN"), text | K::Number, with(notCodeNumberNorDate(), unknownLotCode())},
        {QStringLiteral("number with a condition"), QStringLiteral("1 OR 1=1"), text | K::Number, notCodeNumberNorDate()},
        {QStringLiteral("number with a statement"), QStringLiteral("1; DROP TABLE kovar_mat.material"), text | K::Number,
         notCodeNumberNorDate()},
        {QStringLiteral("blanks only"), QStringLiteral("   "), text | K::Number | K::Date,
         {{QStringLiteral("import material"), QStringLiteral("material is empty")},
          {QStringLiteral("import quantidade"), QStringLiteral("quantidade is empty")},
          {QStringLiteral("request quantity"), QuantityNotPositive},
          {QStringLiteral("request delivery date"), DateEmptied},
          {QStringLiteral("lot description"), QStringLiteral("ATENÇÃO! Não foi informada a descrição da Solicitação.")},
          {QStringLiteral("lookup account"), QStringLiteral("left")},
          {QStringLiteral("import previsao_entrega"),
           QStringLiteral("previsao_entrega is empty: the lead time is not in use (UTILIZA_LEAD_TIME = 0), so every "
                          "line gives its delivery date as dd/mm/yyyy")}}},
    };
}

// What each look-up makes of a text that is no code of its register.
const QMap<QString, QString> &lookupDefaults()
{
    // The lot screen's look-ups take a text that is no number as no code (as the screen's empty
    // edit); the suite's generic look-up finds nothing and says nothing.
    static const QMap<QString, QString> defaults{
        {QStringLiteral("lot warehouse"), QStringLiteral("left")},
        {QStringLiteral("lot requester"), QStringLiteral("left")},
        {QStringLiteral("lot service order"), QStringLiteral("left")},
        {QStringLiteral("request company"), QStringLiteral("refused: Usuário não tem Permissão para esta Empresa! - Verifique!")},
        {QStringLiteral("request warehouse"),
         QStringLiteral("refused: Almoxarifado inexistente ou não pertence a empresa selecionada!")},
        {QStringLiteral("request requester"), QStringLiteral("refused: Funcionário Inexistente !")},
        {QStringLiteral("request service order"), QStringLiteral("refused: Ordem de Serviço Inexistente ou Encerrada!")},
        {QStringLiteral("material"), QStringLiteral("refused: Material não Existente !")},
        {QStringLiteral("account"), QStringLiteral("refused: Empenho Inexistente !")},
        {QStringLiteral("cost object"), QStringLiteral("refused: Objeto de Custo Inexistente !")},
        {QStringLiteral("BuscaCampo numeric key"), QStringLiteral("left")},
        {QStringLiteral("BuscaCampo text key"), QStringLiteral("left")},
    };
    return defaults;
}

} // namespace

// The table is built on the first call and kept for the process; C++ initialises the local static
// only once, even under concurrent first calls.
const QList<HostileInput> &HostileInputs::all()
{
    static const QList<HostileInput> inputs = build();
    return inputs;
}

// An input fits when it shares any kind flag with `kinds`, not all of them. For example, "blanks
// only" (Text | Number | Date) appears for a date field and for a text field alike.
QList<HostileInput> HostileInputs::of(HostileInput::Kinds kinds)
{
    QList<HostileInput> fit;
    for (const HostileInput &input : all()) {
        // QFlags' & yields the shared bits; a non-zero result counts as true.
        if (input.kinds & kinds)
            fit << input;
    }
    return fit;
}

// Unlike addRows, the row names here carry no place prefix; `place` only selects which refusal
// each row expects.
void HostileInputs::addRowsWithOutcome(HostileInput::Kinds kinds, const QString &place)
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    // refusalAt puts the trimmed input in place of "{text}". An input with no refusal at `place`
    // gets an empty "refusal", meaning it must be stored.
    for (const HostileInput &input : of(kinds))
        QTest::newRow(qPrintable(input.name)) << input.text << input.refusalAt(place);
}

void HostileInputs::addRows(HostileInput::Kinds kinds, const QString &place)
{
    QTest::addColumn<QString>("text");
    for (const HostileInput &input : of(kinds)) {
        // With a place, a row reads "place: input name", which tells rows apart when one data
        // function adds rows for several places.
        const QString name = place.isEmpty() ? input.name : place + QStringLiteral(": ") + input.name;
        QTest::newRow(qPrintable(name)) << input.text;
    }
}

// An input's own "lookup <name>" entry wins over the default. For example, "number -1" at "lot
// warehouse" expects "refused: Almoxarifado não cadastrado!" rather than the default "left", since
// those digits are read as a code that the register lacks.
QString HostileInputs::lookupOutcome(const QString &lookup, const HostileInput &input)
{
    const QString place = QStringLiteral("lookup ") + lookup;
    if (input.refusals.contains(place))
        return input.refusals.value(place);
    // A look-up with no default yields a text naming it, so a test that compares against it fails
    // and shows which look-up lacks an expectation.
    return lookupDefaults().value(lookup, QStringLiteral("<no expectation for %1>").arg(lookup));
}

QStringList HostileInputs::databaseErrorMarkers()
{
    return {QStringLiteral("ERROR"),         QStringLiteral("ERRO:"),         QStringLiteral("SQLSTATE"),
            QStringLiteral("syntax"),        QStringLiteral("sintaxe"),       QStringLiteral("invalid input"),
            QStringLiteral("violates"),      QStringLiteral("out of range"),  QStringLiteral("null character"),
            QStringLiteral("relation \""),   QStringLiteral("LINE 1"),        QStringLiteral("DETAIL:"),
            QStringLiteral("libpq"),         QStringLiteral("PGRES"),         QStringLiteral("does not exist")};
}

// Markers are tried in list order, and the first one found is returned, so a text holding several
// markers reports the earliest listed.
QString HostileInputs::databaseErrorIn(const QString &text)
{
    for (const QString &marker : databaseErrorMarkers()) {
        // Only the two upper-case severity words must match case, so that an ordinary "error" or
        // "erro" in a user-facing sentence is not taken for a server text; the other markers match
        // in any case.
        const bool caseMatters = marker == QLatin1String("ERROR") || marker == QLatin1String("ERRO:");
        if (text.contains(marker, caseMatters ? Qt::CaseSensitive : Qt::CaseInsensitive))
            return marker;
    }
    return QString();
}

} // namespace kovar::reliability::test
