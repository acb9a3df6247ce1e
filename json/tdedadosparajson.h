#pragma once

#include "tjsontipocampo.h"

#include <QString>

namespace kovar::json {

// One mapping of the bank-slip vocabulary: which dataset column feeds which JSON field of the
// service, and as which JSON type. A column name is empty when no column supplies the field; a
// field name is empty in the lists whose entry key already is the field name.
class TDeDadosParaJSON
{
public:
    TDeDadosParaJSON(const QString &ANomeColunaDataSet, const QString &ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon);

    QString NomeColunaDataSet() const { return m_nomeColunaDataSet; }
    QString NomeColunaAPI() const { return m_nomeColunaAPI; }
    TJSONTipoCampo TipoDoCampoJSON() const { return m_tipoDoCampoJSON; }

    void SetNomeColunaDataSet(const QString &value);
    void SetNomeColunaAPI(const QString &value);
    void SetTipoDoCampoJSON(TJSONTipoCampo value);

private:
    QString m_nomeColunaDataSet;
    QString m_nomeColunaAPI;
    TJSONTipoCampo m_tipoDoCampoJSON;
};

} // namespace kovar::json
