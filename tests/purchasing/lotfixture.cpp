/*
 * Builds one in-memory list of requests that covers every combination of the situation columns,
 * then writes that list into the database together with the companies, material, warehouse,
 * employee and lots it needs. requests() builds the list once. lots(), requestsOf() and
 * looseRequests() filter it, and create() turns the same list into insert statements, so a test
 * can compare what the screens read against the list.
 */
#include "lotfixture.h"

#include <tests/support/testdatabase.h>

#include <QStringList>

namespace kovar::purchasing::test {

namespace {

// An empty value becomes SQL null and any other value becomes a single-quoted literal; this is how
// a null approval flag is written.
QString sqlText(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(value);
}

// Four flags, two approval dates, three processes, two orders and two write-offs give 96
// combinations. Each combination yields three requests, 288 in all: loose ones numbered 1000–1095,
// one-request lots numbered 2000–2095, and big-lot ones numbered 3000–3095.
QList<FixtureRequest> buildRequests()
{
    QList<FixtureRequest> result;
    const QStringList flags = {QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("N"), QString()};
    int combination = 0;
    for (const QString &aprovado : flags) {
        for (bool approvalDate : {false, true}) {
            for (int processo : {-1, 0, 7}) {
                for (int ordem : {0, 55}) {
                    for (bool baixa : {false, true}) {
                        FixtureRequest r;
                        r.aprovado = aprovado;
                        r.approvalDate = approvalDate;
                        r.processo = processo;
                        r.ordem = ordem;
                        r.baixa = baixa;
                        // Loose, alternating standard and console origin.
                        r.numero = 1000 + combination;
                        // Odd combinations get console origin and even ones standard origin.
                        r.origem = combination % 2 ? QStringLiteral("C") : QStringLiteral("P");
                        result << r;
                        // The only request of its own lot.
                        r.numero = 2000 + combination;
                        r.lote = 8000000 + combination;
                        r.origem = QStringLiteral("L");
                        result << r;
                        // One of the requests of the big lot.
                        r.numero = 3000 + combination;
                        r.lote = LotFixture::BigLot;
                        result << r;
                        ++combination;
                    }
                }
            }
        }
    }
    return result;
}

} // namespace

const QList<FixtureRequest> &LotFixture::requests()
{
    // The function-local static is built on the first call and then shared, so every caller sees
    // the same list in the same order.
    static const QList<FixtureRequest> all = buildRequests();
    return all;
}

QList<int> LotFixture::lots()
{
    QList<int> ids;
    // The ids keep their order of first appearance: 8000000, then BigLot, then 8000001 and onward.
    for (const FixtureRequest &r : requests()) {
        if (r.lote != 0 && !ids.contains(r.lote))
            ids << r.lote;
    }
    // EmptyLot holds no request, so the loop never finds it and it is appended by hand as the last
    // id.
    ids << EmptyLot;
    return ids;
}

QList<FixtureRequest> LotFixture::requestsOf(int lote)
{
    QList<FixtureRequest> result;
    // The list order is kept, so for BigLot the first request, the representative, is number 3000.
    for (const FixtureRequest &r : requests()) {
        if (r.lote == lote)
            result << r;
    }
    return result;
}

QList<FixtureRequest> LotFixture::looseRequests()
{
    return requestsOf(0);
}

void LotFixture::create(PGconn *admin, const QString &appUser)
{
    using kovar::test::exec;
    // The login name is lowercased before it is granted companies 91 and 92. Company 93 gets no
    // grant, which is what makes it hidden.
    exec(admin, QStringLiteral(
        "insert into kovar_fis.empresa (codigo_empresa, razao_social) values"
        " (91, 'LOTE FIXTURE LTDA'), (92, 'OUTRA FIXTURE SA'), (93, 'OCULTA FIXTURE SA');"
        "insert into kovar.usuario_empresa (usuario, codigo_empresa) values ('%1', 91), ('%1', 92);"
        "insert into kovar_mat.unidade_medida (codigo_unidade_medida, descricao) values ('FXUN', 'UNIDADE FIXTURE');"
        "insert into kovar_mat.familia (codigo_familia, nome) values (9101, 'FAMILIA FIXTURE');"
        "insert into kovar_mat.grupo (codigo_familia, codigo_grupo, nome) values (9101, 1, 'GRUPO FIXTURE');"
        "insert into kovar_mat.material (codigo_material, nome, codigo_familia, codigo_grupo, codigo_unidade_medida) values"
        " (910001, 'PARAFUSO, SEXTAVADO ZINCADO M8', 9101, 1, 'FXUN'), (910002, 'PORCA', 9101, 1, 'FXUN');"
        "insert into kovar_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (9101, 'ALMOX FIXTURE', 91);"
        "insert into kovar_rh.funcionario (codigo_funcionario, nome, codigo_empresa) values (910001, 'FUNCIONARIO FIXTURE', 91);")
        .arg(appUser.toLower()));

    QStringList lots;
    for (int lote : LotFixture::lots()) {
        // Every lot, the empty one included, gets the same date, origin, type, warehouse and
        // employee, and a description built from its own id.
        lots << QStringLiteral("(%1, 91, '2001-03-15 00:00:00', 'LOTE %1', 'L', 1, 9101, 910001)").arg(lote);
    }
    exec(admin, QStringLiteral("insert into kovar_mat.solicitacao_lote (id_solicitacao_lote, codigo_empresa,"
                               " data_solicitacao, descricao, origem, tipo, codigo_almoxarifado, codigo_funcionario)"
                               " values ") + lots.join(QLatin1Char(',')));

    QStringList rows;
    for (const FixtureRequest &r : requests()) {
        // The material follows the parity of the number, so request 1001 gets MaterialB and 1000
        // gets MaterialA. A process of -1 is written as null, while the order is always written as
        // a number.
        rows << QStringLiteral("(2001, %1, %2, 91, '2001-03-15 10:00:00', %3, 1, 1, '%4', 910001, 9101, %5, %6, %7, %8, %9)")
                    .arg(r.numero)
                    .arg(r.lote ? QString::number(r.lote) : QStringLiteral("null"))
                    .arg(r.numero % 2 ? LotFixture::MaterialB : LotFixture::MaterialA)
                    .arg(r.origem)
                    .arg(sqlText(r.aprovado))
                    .arg(r.approvalDate ? QStringLiteral("'2001-03-16 09:00:00'") : QStringLiteral("null"))
                    .arg(r.processo < 0 ? QStringLiteral("null") : QString::number(r.processo))
                    .arg(r.ordem)
                    .arg(r.baixa ? QStringLiteral("'2001-03-20 00:00:00'") : QStringLiteral("null"));
    }
    // The lots are inserted before the requests, so each request's id_solicitacao_lote already
    // exists when the rows arrive.
    exec(admin, QStringLiteral("insert into kovar_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao,"
                               " id_solicitacao_lote, codigo_empresa, data, codigo_material, quantidade, tipo, origem,"
                               " codigo_funcionario, codigo_almoxarifado, aprovado, data_aprovacao, numero_processo,"
                               " ordem_compra, data_baixa) values ") + rows.join(QLatin1Char(',')));
}

} // namespace kovar::purchasing::test
