#include "helperroutines.h"

#include "sessionerror.h"
#include "tdatamodule_library.h"

#include <platform/db/dberror.h>
#include <platform/db/field.h>
#include <platform/db/query.h>
#include <platform/db/valueconvert.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QWidget>

namespace kovar::session {

namespace {

// A temporary query on the shared connection; it lives for one statement.
class TempQuery : public db::Query
{
public:
    explicit TempQuery(const QStringList &lines)
        : db::Query(TDataModule_Library::databaseAlias())
    {
        setSql(lines);
    }
};

QString trimmedName(const QString &name)
{
    // Trims blanks and control characters alike, as names typed into code can carry either.
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && name.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && name.at(end - 1).unicode() <= 0x20)
        --end;
    return name.mid(begin, end - begin);
}

void requireIdentifier(const QString &what, const QString &name)
{
    if (!isPlainIdentifier(name))
        throw SessionError(QStringLiteral("BuscaCampo: \"%1\" is not a valid %2 name").arg(name, what));
}

} // namespace

bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression identifier(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    return identifier.match(name).hasMatch();
}

QDateTime DataHoraServidor()
{
    // Truncated, never rounded: a cast to timestamp(0) rounds, which in the last half second of
    // a day gives tomorrow's date.
    TempQuery q({QStringLiteral("select date_trunc('second', clock_timestamp())::timestamp \"Data\"")});
    q.open();
    return q.fieldByName(QStringLiteral("Data"))->asDateTime();
}

QString UsuarioAtual()
{
    TempQuery q({QStringLiteral("select session_user \"USER\"")});
    q.open();
    return q.fieldByName(QStringLiteral("USER"))->asString();
}

QVariant EmpresaAtual()
{
    TempQuery q({QStringLiteral("select KOVAR.PKG_KOVAR_Get_Empresa() EMPRESA")});
    q.open();
    // A session without a company reads as 0, like any null read as an integer.
    return QVariant(int(q.fieldByName(QStringLiteral("EMPRESA"))->asInteger()));
}

double ProximoSequencial(const QString &sequenceName)
{
    const QString name = trimmedName(sequenceName);
    const QString missing = QStringLiteral("Sequence %1 não existe!").arg(name);
    // The name goes to the server as a bound value, never as statement text; a name that cannot
    // be a sequence is refused without asking.
    if (!isPlainIdentifier(name))
        throw SessionError(missing);
    try {
        TempQuery q({QStringLiteral("SELECT nextval(:sequencia::regclass) SEQUENCIAL")});
        q.paramByName(QStringLiteral("sequencia")).setAsString(name);
        q.open();
        return q.fieldByName(QStringLiteral("SEQUENCIAL"))->asFloat();
    } catch (const std::exception &) {
        throw SessionError(missing);
    }
}

QVariant ValorConfig(const QString &column)
{
    if (!isPlainIdentifier(column) || column.contains(QLatin1Char('.')))
        throw SessionError(QStringLiteral("ValorConfig: \"%1\" is not a valid column name").arg(column));
    TempQuery q({QStringLiteral("SELECT %1 FROM KOVAR.CONFIG_KOVAR").arg(column)});
    q.open();
    if (q.isEmpty())
        return QVariant();
    return q.fieldByName(column)->value();
}

QVariant BuscaCampo(const QString &table, const QString &field, const QString &keyField,
                    const QString &condition, const QVariant &keyValue)
{
    return BuscaCampo(table, field, keyField, condition, keyValue, QVariantMap());
}

QVariant BuscaCampo(const QString &table, const QString &field, const QString &keyField,
                    const QString &condition, const QVariant &keyValue, const QVariantMap &conditionParams)
{
    requireIdentifier(QStringLiteral("table"), table);
    requireIdentifier(QStringLiteral("field"), field);
    requireIdentifier(QStringLiteral("key field"), keyField);

    QStringList lines{QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :1").arg(field, table, keyField)};
    if (!condition.isEmpty())
        lines.append(QStringLiteral("AND (%1)").arg(condition));
    TempQuery q(lines);

    // The key travels as text, in the data layer's own form (a float key 100000 as "100000", not
    // "1e+05", which an integer column refuses). Empty text is the null of the suite's original
    // server, which matches no row; sending it as null keeps that meaning for numeric keys too.
    const QString keyText = keyValue.isNull() ? QString() : db::textOf(keyValue);
    // No stored value holds NUL, and libpq would cut the key there and look up its head.
    if (keyText.contains(QChar(u'\0')))
        return QVariant();
    if (keyText.isEmpty())
        q.paramByName(QStringLiteral("1")).setNull(db::DataType::String);
    else
        q.paramByName(QStringLiteral("1")).setAsString(keyText);
    for (auto it = conditionParams.cbegin(); it != conditionParams.cend(); ++it)
        q.paramByName(it.key()).setValue(it.value());
    try {
        q.open();
    } catch (const db::DbError &error) {
        // The key is compared as text: a text the key column cannot hold ("12a", "1e309", a
        // number past the column's range) is no key of any row. The server reports it as a data
        // exception (SQLSTATE class 22); any other failure is a real one.
        if (!error.sqlState().startsWith(QLatin1String("22")))
            throw;
        return QVariant();
    }
    if (q.isEmpty())
        return QVariant();
    return q.field(0)->value();
}

QString RazaoSocialEmpresa(double companyCode)
{
    if (companyCode <= 0)
        return QStringLiteral("<Todas>");
    TempQuery q({QStringLiteral("select RAZAO_SOCIAL NOME from KOVAR_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q.paramByName(QStringLiteral("empresa")).setAsFloat(companyCode);
    q.open();
    if (q.isEmpty())
        return QString();
    return q.fieldByName(QStringLiteral("NOME"))->asString().toUpper();
}

QImage LogotipoEmpresa()
{
    try {
        TempQuery q({QStringLiteral("SELECT LOGOTIPO FROM KOVAR_FIS.EMPRESA"),
                     QStringLiteral(" WHERE CODIGO_EMPRESA = KOVAR.PKG_KOVAR_GET_EMPRESA()")});
        q.open();
        if (q.isEmpty())
            return QImage();
        const db::Field *logo = q.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logo->isNull())
            return QImage();
        QImage image;
        image.loadFromData(logo->asBytes());
        return image;
    } catch (...) {
        // A report heading without a logo is better than no report: every failure means "none".
        return QImage();
    }
}

QStringList MaterialBloqueadoStatement()
{
    return {
        QStringLiteral("SELECT H.TIPO"),
        QStringLiteral("FROM KOVAR_MAT.HISTORICO_BLOQUEIO_MATERIAL H"),
        QStringLiteral("WHERE H.ID_HISTORICO_BLOQUEIO_MATERIAL = (SELECT MAX(H2.ID_HISTORICO_BLOQUEIO_MATERIAL)"),
        QStringLiteral("FROM KOVAR_MAT.HISTORICO_BLOQUEIO_MATERIAL H2"),
        QStringLiteral("WHERE H2.CODIGO_MATERIAL = :CODIGO_MATERIAL)"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT M.SITUACAO TIPO"),
        QStringLiteral("FROM KOVAR_MAT.MATERIAL M"),
        QStringLiteral("WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
        QStringLiteral("AND NOT EXISTS (SELECT 1 FROM KOVAR_MAT.HISTORICO_BLOQUEIO_MATERIAL H3 WHERE H3.CODIGO_MATERIAL = :CODIGO_MATERIAL)"),
    };
}

bool MaterialBloqueadoResult(const db::Query &opened)
{
    if (opened.isEmpty())
        return false;
    return opened.fieldByName(QStringLiteral("tipo"))->asString() == QLatin1String("B");
}

bool MaterialBloqueado(double materialCode)
{
    TempQuery q(MaterialBloqueadoStatement());
    q.paramByName(QStringLiteral("codigo_material")).setAsFloat(materialCode);
    q.open();
    return MaterialBloqueadoResult(q);
}

namespace {

// Controls whose inner parts (scroll bars, a spin box's line edit, a view's viewport) are not
// controls of the form: they are switched as a whole and never recursed into.
bool isLeafControl(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractButton *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
        || (qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w));
}

bool isGrid(const QWidget *w)
{
    return w->inherits("kovar::ui::Grid") || w->inherits("QTableView");
}

// The first matching rule of the table: read-only for single-line text edits (their text stays
// readable), enabled for every other kind of control, nothing for anything else.
void applyRule(QWidget *w, bool enabled)
{
    if (w->inherits("kovar::ui::DateEdit") || w->inherits("kovar::ui::DbDateEdit")) {
        w->setEnabled(enabled);
        return;
    }
    if (w->inherits("kovar::ui::DbEdit")) {
        static_cast<QLineEdit *>(w)->setReadOnly(!enabled);
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        // A line edit with an input mask is a masked edit: disabled, not read-only.
        if (edit->inputMask().isEmpty())
            edit->setReadOnly(!enabled);
        else
            edit->setEnabled(enabled);
        return;
    }
    const bool switched = qobject_cast<QAbstractButton *>(w) || w->inherits("QPlainTextEdit")
        || w->inherits("QTextEdit") || qobject_cast<QAbstractSpinBox *>(w)
        || w->inherits("kovar::ui::RadioGroup") || w->inherits("kovar::ui::DbRadioGroup")
        || w->inherits("kovar::ui::DbLookupCombo") || isGrid(w);
    if (switched)
        w->setEnabled(enabled);
}

QList<QWidget *> controlsOf(QWidget *container)
{
    if (auto *scroll = qobject_cast<QScrollArea *>(container))
        return scroll->widget() ? QList<QWidget *>{scroll->widget()} : QList<QWidget *>{};
    return container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void HabilitaControles(QWidget *container, bool enabled)
{
    if (!container)
        return;
    for (QWidget *control : controlsOf(container)) {
        if (control->isWindow())
            continue; // a dialog owned by the container is not one of its controls
        if (!isLeafControl(control) && !controlsOf(control).isEmpty())
            HabilitaControles(control, enabled);
        applyRule(control, enabled);
    }
}

bool DataSetAlterado(const db::Query *query)
{
    if (!query || !query->active())
        return false;
    const db::DataSetState state = query->state();
    if (state != db::DataSetState::Insert && query->isEmpty())
        return false;
    for (const db::Field *field : query->fields()) {
        if (field->dataType() == db::DataType::Bytes) {
            if (field->isModified())
                return true;
            continue;
        }
        if (state == db::DataSetState::Edit && field->value().toString() != field->oldValue().toString())
            return true;
        if (state == db::DataSetState::Insert && !field->isNull())
            return true;
    }
    return false;
}

QVariant IIf(const QVariant &condition, const QVariant &ifTrue, const QVariant &ifFalse)
{
    return condition.toBool() ? ifTrue : ifFalse;
}

QString ParametrosSessaoBDE()
{
    TempQuery q({QStringLiteral("select * from kovar.kovar_session where name like '*BDE*%' order by n_value")});
    q.open();
    QString text;
    for (q.first(); !q.eof(); q.next()) {
        QString name = q.fieldByName(QStringLiteral("name"))->asString();
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        text += name + QLatin1Char('=') + q.fieldByName(QStringLiteral("c_value"))->asString()
            + QStringLiteral("\r\n");
    }
    q.close();
    q.setSql(QStringList{QStringLiteral("delete from kovar.kovar_session where name like '*BDE*%'")});
    q.execSql();
    return text;
}

} // namespace kovar::session
