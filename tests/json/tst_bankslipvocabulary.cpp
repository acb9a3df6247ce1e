// The bank-slip vocabulary: the five lists with their counts, order, types and duplicate keys,
// built and released in their order.

#include <json/bankslipvocabulary.h>

#include <QtTest>

using namespace kovar::json;

// init builds the lists before every test and cleanup releases them after, so a test that resets
// or releases lists leaves nothing changed for the next one.
class tst_BankSlipVocabulary : public QObject
{
    Q_OBJECT

private slots:
    void init() { BankSlipVocabulary::build(); }
    void cleanup() { BankSlipVocabulary::release(); }
    void listsAndCounts_data();
    void listsAndCounts();
    void tituloInListOrder();
    void emptyKeysAreDuplicatesAndLookupFindsTheFirst();
    void listsKeyedByFieldName();
    void releaseClearsEveryListAndSkipsMissingOnes();
    void mappingSettersStoreTheValue();
};

void tst_BankSlipVocabulary::listsAndCounts_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("firstKey");
    QTest::addColumn<QString>("lastKey");
    // The Titulo keys are dataset column names, while the keys of the Cedente, Conta and Convenio
    // rows look like field names.
    QTest::newRow("MapeamentoTitulo") << "MapeamentoTitulo" << 59 << "LOCAL_PAGAMENTO" << "hibrido";
    QTest::newRow("MapeamentoImpressao") << "MapeamentoImpressao" << 1 << "TIPO_IMPRESSAO_PLUGBOLETO" << "TIPO_IMPRESSAO_PLUGBOLETO";
    QTest::newRow("MapeamentoCedente") << "MapeamentoCedente" << 11 << "CedenteRazaoSocial" << "CedenteEmail";
    QTest::newRow("MapeamentoConta") << "MapeamentoConta" << 10 << "ContaCodigoBanco" << "ContaImpressaoAtualizada";
    QTest::newRow("MapeamentoConvenio") << "MapeamentoConvenio" << 15 << "ConvenioNumero" << "ConvenioNossoNumeroBanco";
}

void tst_BankSlipVocabulary::listsAndCounts()
{
    QFETCH(QString, list);
    QFETCH(int, count);
    QFETCH(QString, firstKey);
    QFETCH(QString, lastKey);
    // Lookup by the list's name; a null result stops the test before any dereference.
    const MappingList *mappings = BankSlipVocabulary::list(list);
    QVERIFY(mappings);
    QCOMPARE(mappings->count(), count);
    QCOMPARE(mappings->key(0), firstKey);
    // The last index is count - 1, 58 for the 59 Titulo entries.
    QCOMPARE(mappings->key(count - 1), lastKey);
    // listNames gives the five lists in the order build makes them.
    QCOMPARE(BankSlipVocabulary::listNames(),
             QStringList({"MapeamentoTitulo", "MapeamentoImpressao", "MapeamentoCedente", "MapeamentoConta", "MapeamentoConvenio"}));
}

void tst_BankSlipVocabulary::tituloInListOrder()
{
    // The lists are global owning pointers that build sets and release clears.
    const MappingList &titulo = *MapeamentoTitulo;
    // row counts from 1 as in the table; the loop turns it into the 0-based index.
    struct Expected { int row; const char *column; const char *field; TJSONTipoCampo type; };
    // For each row the key equals the dataset column name, and names are kept exactly as given,
    // including the lowercase "titulocodprotesto".
    const Expected rows[] = {
        {1, "LOCAL_PAGAMENTO", "TituloLocalPagamento", tpString},
        {14, "SacadoEnderecoPais", "SacadoEnderecoPais", tpString},
        {23, "VALOR", "TituloValor", tpMoney},
        {26, "", "TituloCodDesconto", tpString},
        {38, "CODIGO_PROTESTO", "titulocodprotesto", tpString},
        {58, "", "TituloTipoCobranca", tpString},
        {59, "hibrido", "hibrido", tpBoolean},
    };
    for (const Expected &row : rows) {
        const int i = row.row - 1;
        QCOMPARE(titulo.key(i), QString::fromLatin1(row.column));
        QCOMPARE(titulo.mapping(i).NomeColunaDataSet(), QString::fromLatin1(row.column));
        QCOMPARE(titulo.mapping(i).NomeColunaAPI(), QString::fromLatin1(row.field));
        QCOMPARE(titulo.mapping(i).TipoDoCampoJSON(), row.type);
    }
    const MappingList &impressao = *MapeamentoImpressao;
    QCOMPARE(impressao.mapping(0).NomeColunaAPI(), QStringLiteral("TipoImpressao"));
    QCOMPARE(impressao.mapping(0).TipoDoCampoJSON(), tpInteger);
}

void tst_BankSlipVocabulary::emptyKeysAreDuplicatesAndLookupFindsTheFirst()
{
    const MappingList &titulo = *MapeamentoTitulo;
    QList<int> empty;
    for (int i = 0; i < titulo.count(); ++i) {
        if (titulo.key(i).isEmpty())
            empty.append(i + 1);
    }
    // Rows 26, 29 to 34 and 40 to 58 of the table have no column.
    QList<int> expected{26};
    for (int row = 29; row <= 34; ++row)
        expected.append(row);
    for (int row = 40; row <= 58; ++row)
        expected.append(row);
    QCOMPARE(empty, expected);
    // Lookup by the empty key finds index 25, the first of the empty keys at table row 26, and
    // none of the later duplicates.
    QCOMPARE(titulo.indexOf(QString()), 25);
    QCOMPARE(titulo.mapping(titulo.indexOf(QString())).NomeColunaAPI(), QStringLiteral("TituloCodDesconto"));
}

void tst_BankSlipVocabulary::listsKeyedByFieldName()
{
    const MappingList &convenio = *MapeamentoConvenio;
    // One expected type per entry, 15 in all, in list order.
    const QList<TJSONTipoCampo> types{tpString, tpString, tpString, tpString, tpString, tpBoolean, tpString, tpBoolean,
                                      tpInteger, tpInteger, tpString, tpString, tpString, tpString, tpBoolean};
    for (int i = 0; i < convenio.count(); ++i) {
        QCOMPARE(convenio.mapping(i).TipoDoCampoJSON(), types.at(i));
        // Convenio entries carry no names, so the key is the only name the list holds.
        QVERIFY(convenio.mapping(i).NomeColunaDataSet().isEmpty());
        QVERIFY(convenio.mapping(i).NomeColunaAPI().isEmpty());
    }
    // Index 8 is the ninth entry of each list.
    QCOMPARE(convenio.key(8), QStringLiteral("Conta"));
    QCOMPARE(MapeamentoConta->mapping(8).TipoDoCampoJSON(), tpBoolean);
    QCOMPARE(MapeamentoCedente->key(8), QStringLiteral("CedenteEnderecoCidadeIBGE"));
}

void tst_BankSlipVocabulary::releaseClearsEveryListAndSkipsMissingOnes()
{
    // build registers an object with this name under the application, and release removes it.
    QVERIFY(qApp->findChild<QObject *>(QStringLiteral("BankSlipVocabulary")));
    // Resetting one list makes release meet a list that is already missing.
    MapeamentoConta.reset(); // as if it had never been created
    BankSlipVocabulary::release();
    QVERIFY(!MapeamentoTitulo && !MapeamentoImpressao && !MapeamentoCedente && !MapeamentoConta && !MapeamentoConvenio);
    QVERIFY(!qApp->findChild<QObject *>(QStringLiteral("BankSlipVocabulary")));
    // A second release, with no lists and no object left, must not fail.
    BankSlipVocabulary::release(); // nothing left: nothing happens
    // Building again after a release makes the lists in full, with Conta back at 10 entries.
    BankSlipVocabulary::build();
    QCOMPARE(MapeamentoConta->count(), 10);
}

void tst_BankSlipVocabulary::mappingSettersStoreTheValue()
{
    // A mapping made directly, outside the lists, whose three values the setters then replace.
    TDeDadosParaJSON mapping(QStringLiteral("VALOR"), QStringLiteral("TituloValor"), tpMoney);
    mapping.SetNomeColunaDataSet(QStringLiteral("VALOR_TITULO"));
    // An empty API name is stored as it is, not refused.
    mapping.SetNomeColunaAPI(QString());
    mapping.SetTipoDoCampoJSON(tpNumeric);
    QCOMPARE(mapping.NomeColunaDataSet(), QStringLiteral("VALOR_TITULO"));
    QVERIFY(mapping.NomeColunaAPI().isEmpty());
    QCOMPARE(mapping.TipoDoCampoJSON(), tpNumeric);
}

// The vocabulary needs no window, only the application object that owns its registered object.
QTEST_GUILESS_MAIN(tst_BankSlipVocabulary)
#include "tst_bankslipvocabulary.moc"
