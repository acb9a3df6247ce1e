/*
 * Turns the bytes of an import file into checked ImportLine values and LineRefusal entries,
 * collecting faults instead of throwing them to the caller. readFile refuses a missing, oversized
 * or unreadable file, then hands its contents to read. read runs CsvReader, then checks the
 * header, and reads records only when the header passed and at least one record follows. Each
 * record is converted column by column through the value readers, which throw ValueError.
 * readRecord catches that error, so a bad line gets exactly one refusal, for its first faulty
 * value.
 */
#include "importfile.h"

#include "csvreader.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace kovar::tools {

namespace {

const QString Material = QStringLiteral("material");
const QString Quantidade = QStringLiteral("quantidade");
const QString PrevisaoEntrega = QStringLiteral("previsao_entrega");
const QString Observacao = QStringLiteral("observacao");
const QString Marca = QStringLiteral("marca");
const QString Conta = QStringLiteral("conta");
const QString ObjetoCusto = QStringLiteral("objeto_custo");

// The sizes of the request's text columns.
constexpr int ObservacaoSize = 1024;
// Lengths are compared with QString::size, which counts UTF-16 code units rather than bytes.
constexpr int MarcaSize = 60;

// Files larger than this are refused before they are read: far beyond any lot.
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

// Thrown by the value readers below; the record reader turns it into a line refusal.
struct ValueError
{
    QString message;
};

bool isDigits(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

// Leading zeros are accepted: "007" reads as 7.
qint64 code(const QString &column, const QString &text)
{
    if (text.isEmpty())
        throw ValueError{QStringLiteral("%1 is empty").arg(column)};
    // At most 9 digits, so the largest code is 999999999.
    if (!isDigits(text) || text.size() > 9)
        throw ValueError{QStringLiteral("%1 \"%2\" is not a code (digits only)").arg(column, text)};
    return text.toLongLong();
}

// An empty field yields a null QVariant, which ImportLine keeps as "no code".
QVariant optionalCode(const QString &column, const QString &text)
{
    if (text.isEmpty())
        return QVariant();
    return code(column, text);
}

double quantity(const QString &text)
{
    // One decimal separator, comma or point; no thousands separators, which would be ambiguous.
    static const QRegularExpression form(QStringLiteral("^[-+]?[0-9]*([.,][0-9]*)?$"));
    const QString bad = QStringLiteral("quantidade \"%1\" is not a number").arg(text);
    if (text.isEmpty())
        throw ValueError{QStringLiteral("quantidade is empty")};
    // The form alone lets "." or "-" through, because both digit runs may be empty; the second
    // test requires at least one digit. A sign is allowed, so negative quantities pass this
    // reader.
    if (!form.match(text).hasMatch() || !text.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        throw ValueError{bad};
    QString normal = text;
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    const int point = normal.indexOf(QLatin1Char('.'));
    // The integral digits without sign or leading zeros: "-000123,45" gives "123".
    const QString integral = (point < 0 ? normal : normal.left(point)).remove(QRegularExpression(QStringLiteral("^[-+]?0*")));
    // For example, "1,23456" has 5 decimals and is refused.
    if (point >= 0 && normal.size() - point - 1 > 4)
        throw ValueError{QStringLiteral("quantidade \"%1\" has more than 4 decimals").arg(text)};
    // A whole part of 12 digits, such as 123456789012, is refused.
    if (integral.size() > 11)
        throw ValueError{QStringLiteral("quantidade \"%1\" is too large").arg(text)};
    bool ok = false;
    // The text now has a point as its only separator, so "1,5" reads as 1.5.
    const double value = normal.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw ValueError{bad};
    return value;
}

QDate date(const QString &text)
{
    if (text.isEmpty())
        return QDate();
    // The form demands two-digit day and month and a four-digit year, so "1/2/..." is refused even
    // where fromString might accept it.
    static const QRegularExpression form(QStringLiteral("^[0-9]{2}/[0-9]{2}/[0-9]{4}$"));
    const QDate value = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!form.match(text).hasMatch() || !value.isValid())
        throw ValueError{QStringLiteral("previsao_entrega \"%1\" is not a date (dd/mm/yyyy)").arg(text)};
    return value;
}

QString singleLine(const QString &column, const QString &text, int size)
{
    // marca must fit on one line, while observacao goes through memo and may hold line breaks.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        throw ValueError{QStringLiteral("%1 holds a line break").arg(column)};
    if (text.size() > size)
        throw ValueError{QStringLiteral("%1 has %2 characters; at most %3").arg(column).arg(text.size()).arg(size)};
    return text;
}

QString memo(const QString &column, const QString &text, int size)
{
    if (text.size() > size)
        throw ValueError{QStringLiteral("%1 has %2 characters; at most %3").arg(column).arg(text.size()).arg(size)};
    return text;
}

bool hasControlCharacters(const QString &text)
{
    for (const QChar c : text) {
        // A CR counts as a control character here; only LF and tab are let through.
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\t'))
            return true;
    }
    return false;
}

} // namespace

QStringList ImportFile::knownColumns()
{
    return {Material, Quantidade, PrevisaoEntrega, Observacao, Marca, Conta, ObjetoCusto};
}

QStringList ImportFile::requiredColumns()
{
    return {Material, Quantidade};
}

ImportFile ImportFile::readFile(const QString &path)
{
    ImportFile file;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        file.refuse(0, QStringLiteral("%1: no such file").arg(path));
        return file;
    }
    // The size is checked before any byte is read.
    if (info.size() > MaxFileBytes) {
        file.refuse(0, QStringLiteral("%1: the file has %2 bytes; at most %3").arg(path).arg(info.size()).arg(MaxFileBytes));
        return file;
    }
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        file.refuse(0, QStringLiteral("%1: %2").arg(path, input.errorString()));
        return file;
    }
    return read(input.readAll());
}

ImportFile ImportFile::read(const QByteArray &bytes)
{
    ImportFile file;
    CsvTable table;
    try {
        table = CsvReader::read(bytes);
    } catch (const CsvError &error) {
        file.refuse(error.line(), error.message());
        return file;
    }
    file.readHeader(table.header);
    // Once the header is refused, no record is read, because column positions may be wrong.
    if (!file.ok())
        return file;
    if (table.records.isEmpty()) {
        file.refuse(table.header.line, QStringLiteral("the file has a header and no lines"));
        return file;
    }
    // Every record is read even after a refusal, so one run reports every bad line.
    for (const CsvRecord &record : table.records)
        file.readRecord(record);
    return file;
}

void ImportFile::readHeader(const CsvRecord &header)
{
    m_headerLine = header.line;
    const QStringList known = knownColumns();
    for (const QString &raw : header.fields) {
        // Header names match after trimming and lowering case, so "Material " names material.
        const QString name = raw.trimmed().toLower();
        if (!known.contains(name))
            refuse(header.line, QStringLiteral("unknown column \"%1\" (the columns are: %2)").arg(raw.trimmed(), known.join(QStringLiteral(", "))));
        else if (m_columns.contains(name))
            refuse(header.line, QStringLiteral("column \"%1\" appears twice").arg(name));
        // Appended even when unknown or repeated, so each position keeps lining up with the fields
        // of the records.
        m_columns.append(name);
    }
    for (const QString &required : requiredColumns()) {
        if (!m_columns.contains(required))
            refuse(header.line, QStringLiteral("the required column \"%1\" is missing").arg(required));
    }
}

void ImportFile::readRecord(const CsvRecord &record)
{
    // More fields than the header is refused; fewer fields are allowed.
    if (record.fields.size() > m_columns.size()) {
        refuse(record.line, QStringLiteral("the line has %1 fields; the header has %2").arg(record.fields.size()).arg(m_columns.size()));
        return;
    }
    // A spreadsheet may leave out trailing empty fields: those read as empty.
    auto value = [&](const QString &column) {
        const int index = m_columns.indexOf(column);
        return index >= 0 && index < record.fields.size() ? record.fields.at(index).trimmed() : QString();
    };
    // Checked over the raw fields before any value is converted, so such a line gets this single
    // refusal.
    for (const QString &field : record.fields) {
        if (hasControlCharacters(field)) {
            refuse(record.line, QStringLiteral("the line holds control characters"));
            return;
        }
    }
    try {
        // The first ValueError ends the line; the columns after it are not checked.
        ImportLine line;
        line.line = record.line;
        line.material = code(Material, value(Material));
        line.quantidade = quantity(value(Quantidade));
        line.previsaoEntrega = date(value(PrevisaoEntrega));
        line.observacao = memo(Observacao, value(Observacao), ObservacaoSize);
        line.marca = singleLine(Marca, value(Marca), MarcaSize);
        line.conta = optionalCode(Conta, value(Conta));
        line.objetoCusto = optionalCode(ObjetoCusto, value(ObjetoCusto));
        // Appended only when every value passed.
        m_lines.append(line);
    } catch (const ValueError &error) {
        refuse(record.line, error.message);
    }
}

} // namespace kovar::tools
