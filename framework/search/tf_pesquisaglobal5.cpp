/*
 * Search dialog variant 5, built on WordSearchDialog. Open wraps the caller's SQL, with an
 * optional order field, binds any named parameters, opens it, and sets up the search controls
 * according to the style. m_tag records the style so that showEvent puts the focus in the word or
 * in the grid. A Localizar tool button runs the search and is enabled only while a word is typed;
 * afterSearch confirms a search that leaves a single row.
 */
#include "tf_pesquisaglobal5.h"

#include "searchstatement.h"

#include <platform/db/query.h>
#include <platform/ui/exceptionguard.h>

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace kovar::framework {

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : WordSearchDialog(QStringLiteral("F_PesquisaGlobal5"), WordSearch::operatorsVariant5(), parent)
{
    m_localiza = new QToolButton(this);
    m_localiza->setObjectName(QStringLiteral("B_Localiza"));
    m_localiza->setText(QStringLiteral("&Localizar"));
    m_localiza->setToolTip(QStringLiteral("Localiza um registro"));
    m_localiza->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_localiza->setAutoRaise(true);
    m_localiza->setEnabled(false);
    toolBarLayout()->insertWidget(2, m_localiza);
    toolBarLayout()->addStretch(1);
    Pesquisar1()->setText(QStringLiteral("&Localizar"));

    // Only a mouse click is refused for an empty word: Enter and F3 still search.
    connect(Word_Search(), &QLineEdit::textChanged, this,
            [this](const QString &text) { m_localiza->setEnabled(!text.isEmpty()); });
    ui::guardedConnect(m_localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });

    setDesignSize(QSize(540, 438));
    // Focus is set here once; showEvent sets it again each time the dialog appears.
    Word_Search()->setFocus();
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    // An empty map binds no parameters, so this overload suits statements that have none.
    return Open(SQL, QVariantMap(), ResultField, DefaultField, DefaultOperator, Style, OrderField);
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, const QVariantMap &Params, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString &OrderField)
{
    struct CloseOnExit
    {
        db::Query &query;
        ~CloseOnExit() { query.close(); }
    } closeOnExit{Query()};

    Query().close();
    Query().setSql(SearchStatement::wrapped(SQL, OrderField));
    // The values are bound after setSql and before open, so they apply to the wrapped text that is
    // about to run.
    for (auto it = Params.cbegin(); it != Params.cend(); ++it)
        Query().paramByName(it.key()).setValue(it.value());
    Query().open();

    const bool wordSearch = Style == pgStyle::pgWordSearch;
    m_localiza->setVisible(wordSearch);
    Panel1()->setVisible(wordSearch);
    Pesquisar1()->setEnabled(wordSearch);
    // The false argument is where this variant differs from variant 2's call to fillLists.
    if (wordSearch)
        fillLists(DefaultField, DefaultOperator, false);
    // m_tag is read in showEvent, which runs inside exec below, so it has to be set first.
    m_tag = wordSearch ? 1 : 0;

    if (exec() != QDialog::Accepted)
        return QVariant();
    return currentValue(ResultField);
}

void TF_PesquisaGlobal5::showEvent(QShowEvent *event)
{
    WordSearchDialog::showEvent(event);
    if (m_tag == 1) {
        Word_Search()->setFocus();
        // Selecting the word means the first key typed replaces the previous search.
        Word_Search()->selectAll();
    } else {
        DBGrid1()->setFocus();
    }
}

// Return searches only while the word field itself has the focus and the panel is shown.
bool TF_PesquisaGlobal5::enterSearches(const QWidget *focused) const
{
    return Panel1()->isVisible() && focused == Word_Search();
}

} // namespace kovar::framework
