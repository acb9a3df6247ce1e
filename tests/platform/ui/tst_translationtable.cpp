/*
 * Tests the translation table and the language dispatcher that drives it. A Screen widget holds
 * components whose object names match the table's entries, and fill() registers captions, a hint
 * and string ids in up to three languages. apply() writes one language onto a widget tree, and
 * attach() ties a table to a screen and a dispatcher so that each language change is applied
 * again. The tests expect original texts to be restored when a language has no entry, unknown
 * names and a null root to be skipped, grid columns and bands to be translated like widgets, and a
 * table parented to its screen to go away with it.
 */
#include <platform/ui/gridband.h>
#include <platform/ui/gridcolumn.h>
#include <platform/ui/languagedispatcher.h>
#include <platform/ui/translationtable.h>

#include <QAction>
#include <QGroupBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWidget>

using namespace kovar::ui;

// A screen with a few components of the kinds the templates translate.
class Screen : public QWidget
{
public:
    // The object names are the keys the table matches, and the texts set here are the originals
    // the table is expected to remember.
    Screen()
    {
        setObjectName(QStringLiteral("F_Tela"));
        setWindowTitle(QStringLiteral("EntryGrid5"));
        novo = new QToolButton(this);
        novo->setObjectName(QStringLiteral("B_Novo"));
        novo->setText(QStringLiteral("&Novo"));
        novo->setToolTip(QStringLiteral("Cria um novo registro"));
        grava = new QToolButton(this);
        grava->setObjectName(QStringLiteral("B_Grava"));
        grava->setText(QStringLiteral("&Grava"));
        novoAction = new QAction(QStringLiteral("&Novo"), this);
        novoAction->setObjectName(QStringLiteral("Novo1"));
        group = new QGroupBox(QStringLiteral("Tipo"), this);
        group->setObjectName(QStringLiteral("rgTipo"));
    }
    QToolButton *novo;
    QToolButton *grava;
    QAction *novoAction;
    QGroupBox *group;
};

class tst_TranslationTable : public QObject
{
    Q_OBJECT

private slots:
    void dispatcherEmitsOnlyOnChange();
    void switchingLanguages_data();
    void switchingLanguages();
    void missingTextKeepsOriginal();
    void stringsFallBackToPortuguese_data();
    void stringsFallBackToPortuguese();
    void unknownComponentsAreIgnored();
    void gridColumnsAndBands();
    void tableDiesWithScreen();

private:
    static void fill(TranslationTable &table);
};

// An empty string means there is no text for that language. B_Grava has only Portuguese, F_Tela
// only English, rgTipo has no Spanish, and B_Novo has a second entry of kind Hint for its tooltip.
// Two different components (B_Novo and Novo1) carry the same texts. IDS_9 has only Portuguese.
void tst_TranslationTable::fill(TranslationTable &table)
{
    table.add(QStringLiteral("B_Novo"), TranslationTable::Caption, QStringLiteral("&Novo"), QStringLiteral("&Nuevo"),
              QStringLiteral("&New"));
    table.add(QStringLiteral("Novo1"), TranslationTable::Caption, QStringLiteral("&Novo"), QStringLiteral("&Nuevo"),
              QStringLiteral("&New"));
    table.add(QStringLiteral("B_Grava"), TranslationTable::Caption, QStringLiteral("&Grava"));
    table.add(QStringLiteral("rgTipo"), TranslationTable::Caption, QStringLiteral("Tipo"), QString(),
              QStringLiteral("Type"));
    table.add(QStringLiteral("F_Tela"), TranslationTable::Caption, QString(), QString(), QStringLiteral("Screen"));
    table.add(QStringLiteral("B_Novo"), TranslationTable::Hint, QString(), QString(), QStringLiteral("Creates"));
    table.addString(QStringLiteral("IDS_0"), QStringLiteral("Deseja excluir registro?"),
                    QStringLiteral("Desea borrar el registro?"), QStringLiteral("Do you delete record?"));
    table.addString(QStringLiteral("IDS_9"), QStringLiteral("Listagem "));
}

// The dispatcher starts at 1, so setting 1 emits nothing. Setting 3 emits, repeating 3 does not,
// and 7 emits even though it is outside 1..3. That makes two signals, the second carrying 7.
void tst_TranslationTable::dispatcherEmitsOnlyOnChange()
{
    LanguageDispatcher dispatcher;
    QSignalSpy spy(&dispatcher, &LanguageDispatcher::languageChanged);
    QCOMPARE(dispatcher.activeLanguage(), 1);
    dispatcher.setActiveLanguage(1);
    dispatcher.setActiveLanguage(3);
    dispatcher.setActiveLanguage(3);
    dispatcher.setActiveLanguage(7);  // passed on unchecked
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 7);
}

// Spanish has no text for the group, the title or the hint, so those keep their originals.
// Language 5 has no column at all and shows only originals.
void tst_TranslationTable::switchingLanguages_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("novo");
    QTest::addColumn<QString>("novoMenu");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("hint");
    QTest::newRow("portuguese") << 1 << "&Novo" << "&Novo" << "Tipo" << "EntryGrid5" << "Cria um novo registro";
    QTest::newRow("spanish") << 2 << "&Nuevo" << "&Nuevo" << "Tipo" << "EntryGrid5" << "Cria um novo registro";
    QTest::newRow("english") << 3 << "&New" << "&New" << "Type" << "Screen" << "Creates";
    QTest::newRow("language outside 1..3 keeps originals") << 5 << "&Novo" << "&Novo" << "Tipo" << "EntryGrid5"
                                                          << "Cria um novo registro";
}

void tst_TranslationTable::switchingLanguages()
{
    QFETCH(int, language);
    Screen screen;
    LanguageDispatcher dispatcher;
    // The screen is the table's parent and deletes it. The table is filled before attach so that
    // attaching already has entries to apply.
    auto *table = new TranslationTable(&screen);
    fill(*table);
    table->attach(&screen, &dispatcher);

    // Go through English first so that returning proves the originals were kept.
    dispatcher.setActiveLanguage(3);
    dispatcher.setActiveLanguage(language);

    // QTEST compares against the data column of the same name.
    QTEST(screen.novo->text(), "novo");
    QTEST(screen.novoAction->text(), "novoMenu");
    QTEST(screen.group->title(), "group");
    QTEST(screen.windowTitle(), "title");
    QTEST(screen.novo->toolTip(), "hint");
    // B_Grava's only text, Portuguese, equals its original, so the button reads the same in every
    // row.
    QCOMPARE(screen.grava->text(), QStringLiteral("&Grava"));
    QCOMPARE(table->language(), language);
}

// Originals are captured at attach time, not taken from the Portuguese column. Attaching in
// Spanish leaves "Original", Portuguese sets "&Grava", and going back to Spanish restores
// "Original" instead of keeping "&Grava". The title, which has only an English entry, goes back
// and forth the same way.
void tst_TranslationTable::missingTextKeepsOriginal()
{
    Screen screen;
    screen.grava->setText(QStringLiteral("Original"));
    LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(2);
    // This table is on the stack with no parent and is declared after the dispatcher and the
    // screen, so it is destroyed before both.
    TranslationTable table;
    fill(table);
    table.attach(&screen, &dispatcher);  // attaching in Spanish: no Spanish text for B_Grava
    QCOMPARE(screen.grava->text(), QStringLiteral("Original"));
    dispatcher.setActiveLanguage(1);
    QCOMPARE(screen.grava->text(), QStringLiteral("&Grava"));
    dispatcher.setActiveLanguage(2);
    QCOMPARE(screen.grava->text(), QStringLiteral("Original"));
    QCOMPARE(screen.windowTitle(), QStringLiteral("EntryGrid5"));
    dispatcher.setActiveLanguage(3);
    QCOMPARE(screen.windowTitle(), QStringLiteral("Screen"));
    dispatcher.setActiveLanguage(1);
    QCOMPARE(screen.windowTitle(), QStringLiteral("EntryGrid5"));
}

void tst_TranslationTable::stringsFallBackToPortuguese_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("IDS_0 pt") << "IDS_0" << 1 << "Deseja excluir registro?";
    QTest::newRow("IDS_0 es") << "IDS_0" << 2 << "Desea borrar el registro?";
    QTest::newRow("IDS_0 en") << "IDS_0" << 3 << "Do you delete record?";
    QTest::newRow("only pt, asked in en") << "IDS_9" << 3 << "Listagem ";
    QTest::newRow("unknown id is empty") << "IDS_7" << 1 << "";
}

// string(id, language) falls back to Portuguese when the asked language is empty, and gives an
// empty string for an unknown id. After apply(), the one-argument string(id) is expected to use
// the language last applied.
void tst_TranslationTable::stringsFallBackToPortuguese()
{
    QFETCH(QString, id);
    QFETCH(int, language);
    QFETCH(QString, text);
    TranslationTable table;
    fill(table);
    QCOMPARE(table.string(id, language), text);
    Screen screen;
    table.apply(&screen, language);
    QCOMPARE(table.string(id), text);
}

// A name that matches no component and a null root are both expected to change nothing.
void tst_TranslationTable::unknownComponentsAreIgnored()
{
    Screen screen;
    TranslationTable table;
    table.add(QStringLiteral("B_NaoExiste"), TranslationTable::Caption, QStringLiteral("x"), QStringLiteral("y"),
              QStringLiteral("z"));
    table.apply(&screen, 3);
    table.apply(nullptr, 2);
    QCOMPARE(screen.novo->text(), QStringLiteral("&Novo"));
}

// The column and the band are plain children of the screen, found by name like widgets. The column
// has Portuguese and Spanish only, so English shows "Qtde" again. The band has only English, so
// Spanish keeps its original caption.
void tst_TranslationTable::gridColumnsAndBands()
{
    Screen screen;
    auto *column = new GridColumn(QStringLiteral("colQtde"), QStringLiteral("Qtde"), QStringLiteral("QUANTIDADE"),
                                  79, &screen);
    auto *band = new GridBand(QStringLiteral("bandRelacionadas"), QStringLiteral("Solicitações Relacionadas"), &screen);
    TranslationTable table;
    table.add(QStringLiteral("colQtde"), TranslationTable::Caption, QStringLiteral("Qtde"), QStringLiteral("Cantidad"));
    table.add(QStringLiteral("bandRelacionadas"), TranslationTable::Caption, QString(), QString(),
              QStringLiteral("Related requests"));
    table.apply(&screen, 2);
    QCOMPARE(column->caption(), QStringLiteral("Cantidad"));
    QCOMPARE(band->caption(), QStringLiteral("Solicitações Relacionadas"));
    table.apply(&screen, 3);
    QCOMPARE(column->caption(), QStringLiteral("Qtde"));
    QCOMPARE(band->caption(), QStringLiteral("Related requests"));
}

// Leaving the inner block deletes the screen and, as its child, the table, while the dispatcher
// lives on. The later language change must then reach no table.
void tst_TranslationTable::tableDiesWithScreen()
{
    LanguageDispatcher dispatcher;
    {
        Screen screen;
        auto *table = new TranslationTable(&screen);
        fill(*table);
        table->attach(&screen, &dispatcher);
    }
    dispatcher.setActiveLanguage(3);  // no screen left to translate: must not crash
    QCOMPARE(dispatcher.activeLanguage(), 3);
}

QTEST_MAIN(tst_TranslationTable)
#include "tst_translationtable.moc"
