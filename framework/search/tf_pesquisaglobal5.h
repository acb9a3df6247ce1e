#pragma once

#include "pgstyle.h"
#include "wordsearchdialog.h"

#include <QVariantMap>

namespace kovar::framework {

// The shared search dialog that the purchase-request screens open to fill a code field: the
// caller's statement in a read-only grid, a word search on a chosen column, and one column of
// the confirmed row as the result. A search that leaves exactly one row confirms it at once.
class TF_PesquisaGlobal5 : public WordSearchDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);

    // Runs `SQL` wrapped between the marker lines and shows the dialog modally. Returns column
    // `ResultField` (1-based) of the confirmed row, or Null when the user cancels, closes the
    // window, confirms an empty grid or the cell is empty. A statement the server rejects raises
    // to the caller and nothing is shown.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString &OrderField = QString());
    // The same, with values for the named parameters of `SQL` (":codigo_empresa"); they stay
    // bound through every word search and are never written into the text.
    QVariant Open(const QString &SQL, const QVariantMap &Params, int ResultField, int DefaultField,
                  int DefaultOperator, pgStyle Style, const QString &OrderField = QString());

    QToolButton *B_Localiza() const { return m_localiza; }
    // 1 while the dialog runs in pgWordSearch style, 0 otherwise.
    int tag() const { return m_tag; }

    void B_LocalizaClick() { search(); }

protected:
    void afterSearch() override { confirmSingleMatch(); }
    bool showsRowId() const override { return false; }
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *m_localiza = nullptr;
    int m_tag = 0;
};

} // namespace kovar::framework
