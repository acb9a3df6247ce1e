/*
 * Search dialog variant 2, built on WordSearchDialog, which supplies the grid, the panel and
 * search(). It adds a search button inside the panel. Open wraps the caller's SQL, opens it, and
 * shows or hides the search controls according to the style before running the dialog modally.
 */
#include "tf_pesquisaglobal2.h"

#include "searchstatement.h"

#include <platform/db/query.h>
#include <platform/ui/exceptionguard.h>

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kovar::framework {

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : WordSearchDialog(QStringLiteral("F_PesquisaGlobal2"), WordSearch::operatorsVariant2(), parent)
{
    m_pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), Panel1());
    m_pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    m_pesquisa->setAutoDefault(false);
    panelLayout()->addWidget(m_pesquisa);
    toolBarLayout()->addStretch(1);
    // The panel button and B_PesquisaClick both end in search().
    ui::guardedConnect(m_pesquisa, &QPushButton::clicked, this, [this] { B_PesquisaClick(); });
    setDesignSize(QSize(705, 440));
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    struct CloseOnExit
    {
        db::Query &query;
        ~CloseOnExit() { query.close(); }
    } closeOnExit{Query()};

    // The query is closed before setSql, so the new text replaces an open statement; CloseOnExit
    // closes it again on every way out.
    Query().close();
    Query().setSql(SearchStatement::wrapped(SQL));
    Query().open();

    // Any style other than pgWordSearch hides the button and the panel and disables F3, leaving
    // only the grid for choosing.
    const bool wordSearch = Style == pgStyle::pgWordSearch;
    m_pesquisa->setVisible(wordSearch);
    Panel1()->setVisible(wordSearch);
    Pesquisar1()->setEnabled(wordSearch);
    if (wordSearch)
        fillLists(DefaultField, DefaultOperator, true);

    if (exec() != QDialog::Accepted)
        return QVariant();
    // currentValue receives the caller's 1-based ResultField.
    return currentValue(ResultField);
}

void TF_PesquisaGlobal2::showEvent(QShowEvent *event)
{
    WordSearchDialog::showEvent(event);
    // Focus goes to the word only when it can be used; otherwise the base class keeps the focus it
    // chose.
    if (Word_Search()->isVisibleTo(this) && Word_Search()->isEnabled())
        Word_Search()->setFocus();
}

} // namespace kovar::framework
