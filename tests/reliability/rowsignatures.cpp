/*
 * Builds the SQL that lets the test database sign and audit lot and request rows. A signature
 * function per table turns a whole row into one text: each listed column as text, in list order,
 * joined by '|'. An after-row trigger per table writes each insert, update or delete into
 * kovar_mat.tst_escrita, with the session's application_name as tag, a row key, and the signatures
 * before and after. installAudit returns all of it as one script. ofValues signs column values
 * given as JSON, so a value a session read can be compared with an audited "antes".
 */
#include "rowsignatures.h"

namespace kovar::reliability::test {

namespace {

// The signature expression over the row variable `row`: every column as text, null as "~".
QString signatureOf(const QStringList &columns, const QString &row)
{
    // Null becomes '~' because concat_ws drops null arguments, which would shift later columns;
    // with it every column keeps its place, e.g. columns {a, b} give concat_ws('|',
    // coalesce(CAST(r.a AS text), '~'), coalesce(CAST(r.b AS text), '~')).
    QStringList parts;
    for (const QString &column : columns)
        parts << QStringLiteral("coalesce(CAST(%1.%2 AS text), '~')").arg(row, column);
    return QStringLiteral("concat_ws('|', %1)").arg(parts.join(QStringLiteral(", ")));
}

// The function takes the table's whole row type, so the trigger can pass old or new and ofValues
// can pass a record built from JSON.
QString signatureFunction(const QString &name, const QString &table, const QStringList &columns)
{
    return QStringLiteral("create function kovar_mat.%1(r kovar_mat.%2) returns text language sql stable"
                          " as $$ select %3 $$;")
        .arg(name, table, signatureOf(columns, QStringLiteral("r")));
}

// The key expression writes "$" for the row; it becomes old for DELETE and new otherwise, e.g.
// "'L' || $.id_solicitacao_lote" reads old.id_solicitacao_lote on a delete. antes stays null on
// INSERT and depois on DELETE; security definer runs the insert with the function owner's rights,
// not the writing session's.
QString auditTrigger(const QString &table, const QString &function, const QString &key)
{
    const QString body = QStringLiteral(
        "create function kovar_mat.tst_anota_%1() returns trigger language plpgsql security definer as $$"
        " begin"
        "   insert into kovar_mat.tst_escrita (etiqueta, tabela, operacao, chave, antes, depois)"
        "   values (current_setting('application_name'), tg_table_name, tg_op,"
        "           case when tg_op = 'DELETE' then %3 else %4 end,"
        "           case when tg_op <> 'INSERT' then kovar_mat.%2(old) end,"
        "           case when tg_op <> 'DELETE' then kovar_mat.%2(new) end);"
        "   return null;"
        " end $$;"
        "create trigger tst_anota_%1 after insert or update or delete on kovar_mat.%1"
        "  for each row execute function kovar_mat.tst_anota_%1();");
    // Each replace works on its own copy, because QString::replace changes the string it is called
    // on.
    return body.arg(table, function, QString(key).replace(QStringLiteral("$"), QStringLiteral("old")),
                    QString(key).replace(QStringLiteral("$"), QStringLiteral("new")));
}

} // namespace

// The signature joins the columns in this order, so reordering changes every signature the
// function produces.
QStringList RowSignatures::lotColumns()
{
    return {QStringLiteral("descricao"), QStringLiteral("codigo_empresa"), QStringLiteral("data_solicitacao"),
            QStringLiteral("data_criacao"), QStringLiteral("usuario_criacao"), QStringLiteral("origem"),
            QStringLiteral("tipo"), QStringLiteral("codigo_almoxarifado"), QStringLiteral("codigo_funcionario"),
            QStringLiteral("sequencial_ordem_servico"), QStringLiteral("prioridade"), QStringLiteral("uso_interno"),
            QStringLiteral("data_fechamento"), QStringLiteral("usuario_fechamento")};
}

QStringList RowSignatures::requestColumns()
{
    return {QStringLiteral("codigo_objeto_custo"), QStringLiteral("codigo_material"), QStringLiteral("ano_processo"),
            QStringLiteral("numero_processo"), QStringLiteral("data"), QStringLiteral("quantidade"),
            QStringLiteral("previsao_entrega"), QStringLiteral("aprovado"), QStringLiteral("autorizante"),
            QStringLiteral("marca"), QStringLiteral("codigo_usuario"), QStringLiteral("tipo"), QStringLiteral("forma"),
            QStringLiteral("codigo_objeto_custo_orcamento"), QStringLiteral("codigo_empenho"),
            QStringLiteral("observacao"), QStringLiteral("codigo_funcionario"), QStringLiteral("uso_interno"),
            QStringLiteral("codigo_unidade_medida"), QStringLiteral("codigo_empresa"), QStringLiteral("prioridade"),
            QStringLiteral("codigo_almoxarifado"), QStringLiteral("sequencial_ordem_servico")};
}

// The signature functions come first and the audit table before the triggers that write into it
// and call those functions.
QString RowSignatures::installAudit()
{
    return signatureFunction(QStringLiteral("tst_assinatura_lote"), QStringLiteral("solicitacao_lote"), lotColumns())
        + signatureFunction(QStringLiteral("tst_assinatura_solicitacao"), QStringLiteral("solicitacao_compra"),
                            requestColumns())
        + QStringLiteral("create table kovar_mat.tst_escrita (id bigserial primary key, etiqueta text, tabela text,"
                         " operacao text, chave text, antes text, depois text);")
        + auditTrigger(QStringLiteral("solicitacao_lote"), QStringLiteral("tst_assinatura_lote"),
                       QStringLiteral("'L' || $.id_solicitacao_lote"))
        + auditTrigger(QStringLiteral("solicitacao_compra"), QStringLiteral("tst_assinatura_solicitacao"),
                       QStringLiteral("'R' || $.ano_solicitacao || '/' || $.numero_solicitacao"));
}

// jsonb_populate_record fills a row of the table's type, leaving absent columns null and casting
// each text to its column's type; the signature then renders the values as a stored row would.
QString RowSignatures::ofValues(bool lot)
{
    const QString table = lot ? QStringLiteral("solicitacao_lote") : QStringLiteral("solicitacao_compra");
    const QString function = lot ? QStringLiteral("tst_assinatura_lote") : QStringLiteral("tst_assinatura_solicitacao");
    return QStringLiteral("select kovar_mat.%1(jsonb_populate_record(null::kovar_mat.%2, CAST(:valores AS jsonb)))")
        .arg(function, table);
}

} // namespace kovar::reliability::test
