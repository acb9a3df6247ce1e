#pragma once

#include "pgstyle.h"
#include "wordsearchdialog.h"

class QPushButton;

namespace kovar::framework {

// Search dialog, variant 2: as variant 5 without an order field and without the single-match
// confirmation; a ROWID column stays visible and searchable; the search button sits in the panel.
class TF_PesquisaGlobal2 : public WordSearchDialog
{
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);

    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    QPushButton *B_Pesquisa() const { return m_pesquisa; }
    void B_PesquisaClick() { search(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *m_pesquisa = nullptr;
};

} // namespace kovar::framework
