#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace kovar::tools {

// One line of an import file, read and checked for form: the values a request takes from it.
// Whether the request may be stored is for the save rules to say.
struct ImportLine
{
    int line = 0;                // the file line the record starts on
    qint64 material = 0;
    double quantidade = 0;
    QDate previsaoEntrega;       // null when the column is empty or absent
    QString observacao;
    QString marca;
    QVariant conta;              // account or commitment code; null when empty
    QVariant objetoCusto;        // null when empty
};

// A refusal of one line, printed as "line N: message"; line 0 stands for the file as a whole.
struct LineRefusal
{
    int line = 0;
    QString message;
    QString text() const { return line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(message) : message; }
};

} // namespace kovar::tools
