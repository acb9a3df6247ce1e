#pragma once

#include <QString>

namespace kovar::purchasing::codes {

// Code values of the request and lot records, as the suite database stores them.

// ORIGEM: "P" standard request, "C" console request, "L" lot and request of a lot.
inline const QString OrigemPadrao = QStringLiteral("P");
inline const QString OrigemConsole = QStringLiteral("C");
inline const QString OrigemLote = QStringLiteral("L");

// TIPO
inline constexpr int TipoEstoque = 1;
inline constexpr int TipoAplicacaoDireta = 2;

// PRIORIDADE, stored as a number; the check box of the lot screens writes the texts "1" and "0".
inline constexpr int PrioridadeCompra = 1;
inline constexpr int SemPrioridade = 0;

// APROVADO: null means incomplete, which the list statements show as "I".
inline const QString AprovadoAguardando = QStringLiteral("P");
inline const QString AprovadoSim = QStringLiteral("S");
inline const QString AprovadoNao = QStringLiteral("N");
inline const QString AprovadoIncompleta = QStringLiteral("I");

// FORMA: the only value this module writes.
inline constexpr int FormaModulo = 1;

// Captions shown for the codes.
QString origemCaption(const QString &origem, bool belongsToLot);
QString tipoCaption(int tipo);

} // namespace kovar::purchasing::codes
