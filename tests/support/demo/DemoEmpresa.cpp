/*
 * Holds the demo distributor's own data in constant tables and turns them into JSON rows, the
 * stores in two shapes. Payment forms, conditions, address types and phone types are repeated for
 * each store, while users and sellers are listed once. The stores share one CNPJ root. cnpj() and
 * cpf() compute check digits and punctuation from a bare number and serve the clients' documents
 * too.
 */
#include "support/demo/DemoEmpresa.h"

#include <QJsonObject>

namespace demo {

namespace {

constexpr int kRaizEmpresa = 34567890;

struct Loja {
    int codFilial;
    const char *nome;
};
// The per-store lists below loop over this table, so a new store adds rows to each of them.
const Loja kLojas[] = {{1, "Serra Azul Matriz Campinas"}, {2, "Serra Azul Filial Sorocaba"}};

// The check digit of a document's digits for the weights given (CNPJ and CPF alike).
int digitoVerificador(const QString &digitos, const QList<int> &pesos) {
    int soma = 0;
    // `pesos` needs at least as many entries as there are digits, one weight for each position.
    for (qsizetype i = 0; i < digitos.size(); ++i)
        soma += digitos.at(i).digitValue() * pesos.at(i);
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so they become 0; a
    // remainder of 8 gives 3.
    return resto < 2 ? 0 : 11 - resto;
}

struct Forma {
    int id;
    const char *codigo;
    const char *descricao;
};
// Clients repeat these ids and names in their own payment forms, so a change here has to be made
// there too.
const Forma kFormas[] = {
    {1, "DI", "Dinheiro"}, {2, "BO", "Boleto Bancário"}, {3, "PX", "Pix"}, {4, "CC", "Cartão de Crédito"}};

struct Condicao {
    int id;
    const char *codigo;
    const char *descricao;
    QList<int> dias;
};
// `dias` has one entry for each instalment; paying at once is a single instalment after 0 days.
// Clients carry these ids as well.
const Condicao kCondicoes[] = {{1, "AV", "À vista", {0}},
                               {2, "30", "30 dias", {30}},
                               {3, "3060", "30/60", {30, 60}},
                               {4, "306090", "30/60/90", {30, 60, 90}}};

} // namespace

QString nomeGrupo() {
    return QStringLiteral("Serra Azul Distribuidora");
}

QString cnpjEmpresa() {
    return cnpj(kRaizEmpresa, 1);
}

const QList<Pessoa> &pessoas() {
    // Order matters: the first entry is the seller of the past orders. `filiais` must hold codes
    // from kLojas, since filiaisDe() skips others.
    static const QList<Pessoa> lista{
        {QStringLiteral("Marina Costa"),
         QStringLiteral("marina.costa@serraazul.example"),
         1001,
         11,
         true,
         {1, 2}},
        {QStringLiteral("Rafael Lima"), QStringLiteral("rafael.lima@serraazul.example"), 1002, 12, true, {1}},
        {QStringLiteral("Beatriz Nunes"),
         QStringLiteral("beatriz.nunes@serraazul.example"),
         1003,
         13,
         true,
         {2}},
        {QStringLiteral("Paulo Mendes"),
         QStringLiteral("financeiro@serraazul.example"),
         1010,
         20,
         false,
         {1}},
    };
    return lista;
}

QJsonArray usuariosErp() {
    QJsonArray rows;
    for (const Pessoa &p : pessoas())
        rows.append(QJsonObject{{"nome", p.nome},
                                {"login", p.email},
                                {"email", p.email},
                                {"idPessoa", p.idPessoa},
                                {"idUsuario", p.idUsuario},
                                {"vendedor", p.vendedor ? "S" : "N"},
                                {"ativo", true}});
    return rows;
}

QJsonArray vendedoresErp() {
    QJsonArray rows;
    // The four people are all users, but one is no seller, so three rows come out here.
    for (const Pessoa &p : pessoas())
        if (p.vendedor)
            rows.append(
                QJsonObject{{"idPessoaHadrel", p.idPessoa}, {"codPessoa", p.idPessoa}, {"nome", p.nome}});
    return rows;
}

QJsonArray lojasErp() {
    QJsonArray rows;
    // The store's code doubles as the branch part of its CNPJ, 0001 and 0002 after the same root.
    for (const Loja &l : kLojas)
        rows.append(QJsonObject{{"nomeFantasia", QString::fromUtf8(l.nome)},
                                {"razaoSocial", QStringLiteral("Serra Azul Distribuidora de Alimentos Ltda")},
                                {"codFilial", l.codFilial},
                                {"cnpj", cnpj(kRaizEmpresa, l.codFilial)}});
    return rows;
}

QJsonArray lojasPivra() {
    QJsonArray rows;
    for (const Loja &l : kLojas)
        rows.append(QJsonObject{{"id", QStringLiteral("loja-%1").arg(l.codFilial)},
                                {"name", QString::fromUtf8(l.nome)},
                                {"code", QString::number(l.codFilial)},
                                {"document", cnpj(kRaizEmpresa, l.codFilial)}});
    return rows;
}

QJsonArray formasPagamentoErp() {
    QJsonArray rows;
    // Two stores and four forms give eight rows. An id comes back in each store, so it takes id
    // and `codFilial` together to identify a row.
    for (const Loja &l : kLojas)
        for (const Forma &f : kFormas)
            rows.append(QJsonObject{{"idFormaHadrel", f.id},
                                    {"codForma", f.codigo},
                                    {"descricao", QString::fromUtf8(f.descricao)},
                                    {"codFilial", l.codFilial}});
    return rows;
}

QJsonArray condicoesPagamentoErp() {
    QJsonArray rows;
    for (const Loja &l : kLojas)
        for (const Condicao &c : kCondicoes) {
            // Instalments are numbered from 1: "30/60" gives instalment 1 at 30 days and 2 at 60.
            QJsonArray detalhes;
            for (qsizetype i = 0; i < c.dias.size(); ++i)
                detalhes.append(QJsonObject{{"parcela", int(i + 1)}, {"dias", c.dias.at(i)}});
            rows.append(QJsonObject{{"idCondicaoHadrel", c.id},
                                    {"codCondicao", c.codigo},
                                    {"descricao", QString::fromUtf8(c.descricao)},
                                    {"parcelas", int(c.dias.size())},
                                    {"codFilial", l.codFilial},
                                    {"detalhes", detalhes}});
        }
    return rows;
}

QJsonArray tiposEnderecoErp() {
    // The inner loop runs to a fixed 3, so it has to change together with this array.
    const char *tipos[] = {"PADRÃO", "COBRANÇA", "ENTREGA"};
    QJsonArray rows;
    // The id runs on across stores while `codTipoEnd` starts again: ENTREGA is id 3 in store 1 and
    // 6 in store 2, with code 3 in both.
    int id = 0;
    for (const Loja &l : kLojas)
        for (int t = 0; t < 3; ++t)
            rows.append(QJsonObject{{"idTipoEnderecoHadrel", ++id},
                                    {"codFilial", l.codFilial},
                                    {"codTipoEnd", t + 1},
                                    {"descTipoEndereco", QString::fromUtf8(tipos[t])}});
    return rows;
}

QJsonArray tiposTelefoneErp() {
    // Clients' phones refer to these by position from 1, WhatsApp being 4. The names are read as
    // Latin-1, which suits plain ASCII; an accented one would need fromUtf8().
    const struct {
        const char *nome;
        const char *sigla;
    } tipos[] = {{"Comercial", "COM"}, {"Celular", "CEL"}, {"Residencial", "RES"}, {"WhatsApp", "WPP"}};
    QJsonArray rows;
    int id = 0;
    for (const Loja &l : kLojas)
        for (int t = 0; t < 4; ++t)
            rows.append(QJsonObject{{"idTipoTelefoneHadrel", ++id},
                                    {"codFilial", l.codFilial},
                                    {"codTipoTel", t + 1},
                                    {"descTipoTelefone", QString::fromLatin1(tipos[t].nome)},
                                    {"sglTipoTel", QString::fromLatin1(tipos[t].sigla)}});
    return rows;
}

QJsonArray filiaisDe(const Pessoa &pessoa) {
    QJsonArray rows;
    // The rows follow the order of kLojas, not that of the person's own list.
    for (const Loja &l : kLojas)
        if (pessoa.filiais.contains(l.codFilial))
            rows.append(QJsonObject{{"codFilial", l.codFilial}, {"nome", QString::fromUtf8(l.nome)}});
    return rows;
}

QString cnpj(int raiz, int filial) {
    // Padding fills up short numbers but cuts no long ones: a root over eight digits or a branch
    // over four would leave more digits than weights.
    QString d =
        QStringLiteral("%1%2").arg(raiz, 8, 10, QLatin1Char('0')).arg(filial, 4, 10, QLatin1Char('0'));
    // The first check digit is appended before the second is computed, because the second covers
    // it. For 34567890 and branch 1 the sums are 250 and 243, with remainders 8 and 1, so the
    // digits are 3 and 0.
    d += QString::number(digitoVerificador(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    d += QString::number(digitoVerificador(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
}

QString cpf(int base) {
    // `base` must lie between 0 and 999999999 to make exactly nine digits; the check digits then
    // follow in the same two steps as for a CNPJ.
    QString d = QStringLiteral("%1").arg(base, 9, 10, QLatin1Char('0'));
    d += QString::number(digitoVerificador(d, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
    d += QString::number(digitoVerificador(d, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
}

} // namespace demo
