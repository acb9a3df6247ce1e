#pragma once

#include "mappinglist.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace kovar::json {

// The five mapping lists of the bank-slip vocabulary, module-wide, built when the module starts
// and released when it is released (both in list order). A list that does not exist is null.
extern std::unique_ptr<MappingList> MapeamentoTitulo;
extern std::unique_ptr<MappingList> MapeamentoImpressao;
extern std::unique_ptr<MappingList> MapeamentoCedente;
extern std::unique_ptr<MappingList> MapeamentoConta;
extern std::unique_ptr<MappingList> MapeamentoConvenio;

// Builds and releases the lists. While they exist, an object of this class named
// "BankSlipVocabulary" is a child of the application object; its `lists` property gives
// "name=count" for each list, so that what is loaded can be seen from outside the module.
class BankSlipVocabulary : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList lists READ lists)

public:
    // Creates the five lists in their order and fills each in list order. Lists that exist
    // already are left as they are.
    static void build();
    // Frees every mapping object of each list in turn, then the list, and clears its reference;
    // a list that was never created is skipped.
    static void release();

    static QStringList listNames();
    // The list of that name, nullptr when it does not exist.
    static MappingList *list(const QString &name);
    QStringList lists() const;
    ~BankSlipVocabulary() override;

private:
    BankSlipVocabulary();
};

} // namespace kovar::json
