/*
 * Holds one mapping's dataset column, JSON field name and JSON type. The constructor and setters
 * store values unchecked, so empty names stay empty.
 */
#include "tdedadosparajson.h"

namespace kovar::json {

TDeDadosParaJSON::TDeDadosParaJSON(const QString &ANomeColunaDataSet, const QString &ANomeColunaAPI,
                                   TJSONTipoCampo ATipoDoCampoJSon)
    : m_nomeColunaDataSet(ANomeColunaDataSet)
    , m_nomeColunaAPI(ANomeColunaAPI)
    , m_tipoDoCampoJSON(ATipoDoCampoJSon)
{
}

// Changing a mapping in a MappingList leaves the entry's key as it was.
void TDeDadosParaJSON::SetNomeColunaDataSet(const QString &value)
{
    m_nomeColunaDataSet = value;
}

void TDeDadosParaJSON::SetNomeColunaAPI(const QString &value)
{
    m_nomeColunaAPI = value;
}

void TDeDadosParaJSON::SetTipoDoCampoJSON(TJSONTipoCampo value)
{
    m_tipoDoCampoJSON = value;
}

} // namespace kovar::json
