/*
 * Builds the reference lists a test can hand to the fake ERP and registers each as a paged GET
 * route. The serve functions pass a path, a list key and a page size to one helper, which leaves
 * paging and authorisation to the server. The row functions hold no state and build fresh JSON on
 * every call, so a test can alter its copy freely.
 */
#include "support/erp/FakeErpReferenceData.h"

namespace fakeerp {

namespace {

// The reference returned is to a list the server keeps, so use it only while the server lives.
// Only the default limit is set here; a "limit" in the request can still override it.
FakeErpPagedList &serve(FakeErpServer &erp, const char *path, const QString &listKey, const QJsonArray &rows,
                        int limit) {
    return erp.servePagedList(QString::fromLatin1(path), listKey, rows,
                              FakeErpPagedList::Options{.defaultLimit = limit});
}

} // namespace

FakeErpPagedList &serveUsuarios(FakeErpServer &erp, const QJsonArray &rows, const QString &listKey) {
    return serve(erp, "users", listKey, rows, 100);
}

FakeErpPagedList &serveVendedores(FakeErpServer &erp, const QJsonArray &rows) {
    return serve(erp, "vendedores", QStringLiteral("vendedores"), rows, 100);
}

FakeErpPagedList &serveLojas(FakeErpServer &erp, const QJsonArray &rows) {
    return serve(erp, "lojas", QStringLiteral("lojas"), rows, 200);
}

FakeErpPagedList &serveFormasPagamento(FakeErpServer &erp, const QJsonArray &rows) {
    return serve(erp, "formas-pagamento", QStringLiteral("formasPagamento"), rows, 200);
}

FakeErpPagedList &serveCondicoesPagamento(FakeErpServer &erp, const QJsonArray &rows) {
    return serve(erp, "condicoes-pagamento", QStringLiteral("condicoesPagamento"), rows, 200);
}

FakeErpPagedList &serveTabelasPreco(FakeErpServer &erp, const QJsonArray &rows) {
    return serve(erp, "tabelas-preco", QStringLiteral("tabelasPreco"), rows, 200);
}

// Person ids come as a number, as text and as padded text (" 102 "), so a reader has to convert
// and trim them. The third row has no login, only an e-mail.
QJsonArray usuarios() {
    return {
        QJsonObject{{"nome", "Ana Souza"},
                    {"login", "ana"},
                    {"idPessoa", 10},
                    {"idUsuarioHadrel", 100},
                    {"ativo", true}},
        QJsonObject{{"name", "bruno@empresa.com"}, {"usuario", "bruno"}, {"id_pessoa", "11"}, {"sit", "A"}},
        QJsonObject{{"desc_usuario", "Carla Lima"}, {"email", "carla@empresa.com"}, {"id_usuario", " 102 "}},
    };
}

// Person ids 10 and 11 are those of the first two rows of usuarios(), so sellers and users can be
// matched; keep them in step.
QJsonArray vendedores() {
    return {
        QJsonObject{{"idPessoaHadrel", 10}, {"nome", "Ana Souza"}, {"codPessoa", "V10"}},
        QJsonObject{{"id_pessoa_hadrel", "11"},
                    {"name", "Bruno Reis"},
                    {"cod_pessoa", 11},
                    {"ultima_sincronizacao", "2024-03-01T08:00:00.000Z"}},
    };
}

// One CNPJ is punctuated and the other is bare digits, and the branch code is a number in one row
// and text in the other.
QJsonArray lojas() {
    return {
        QJsonObject{{"nomeFantasia", "Matriz"}, {"codFilial", 1}, {"cnpj", "12.345.678/0001-99"}},
        QJsonObject{
            {"razao_social", "Filial Norte Ltda"}, {"cod_filial", "2"}, {"cnpj_filial", "12345678000270"}},
    };
}

QJsonArray formasPagamento() {
    return {
        QJsonObject{{"idFormaHadrel", 1}, {"codForma", "AV"}, {"descricao", "A vista"}, {"codFilial", 1}},
        QJsonObject{{"id_forma", "2"}, {"cod_forma", "BO"}, {"descricao", "Boleto"}, {"cod_filial", 1}},
    };
}

// "parcelas" agrees with the length of "detalhes" in both rows, though the second gives it as
// text. Interest "1,5" is text with a decimal comma, while the discount 0.5 is a number.
QJsonArray condicoesPagamento() {
    return {
        QJsonObject{{"idCondicaoHadrel", 1},
                    {"codCondicao", "30"},
                    {"descricao", "30 dias"},
                    {"parcelas", 1},
                    {"codFilial", 1},
                    {"detalhes", QJsonArray{QJsonObject{{"parcela", 1}, {"dias", 30}}}}},
        QJsonObject{{"id_condicao", 2},
                    {"cod_condicao", "3060"},
                    {"descricao", "30/60"},
                    {"parcelas", "2"},
                    {"cod_filial", 1},
                    {"detalhes", QJsonArray{QJsonObject{{"parcela", 1}, {"dias", 30}, {"juros", "1,5"}},
                                            QJsonObject{{"parcela", 2}, {"dias", 60}, {"desconto", 0.5}}}}},
    };
}

QJsonArray tabelasPreco() {
    return {
        QJsonObject{{"codTabela", "T1"}, {"descTabela", "Varejo"}, {"tipo", "+"}, {"percentual", 10}},
        QJsonObject{{"cod_tabela", "T2"}, {"descricao", "Atacado"}, {"tipo", "-"}, {"percentual", "5,5"}},
    };
}

QJsonObject usuario(int i) {
    return {{"nome", QStringLiteral("Usuario %1").arg(i)},
            {"login", QStringLiteral("u%1").arg(i)},
            {"idPessoa", 1000 + i}};
}

QJsonObject vendedor(int i) {
    return {{"idPessoaHadrel", 1000 + i}, {"nome", QStringLiteral("Vendedor %1").arg(i)}};
}

// The number is padded to 12 digits after "99", so loja(7) has the 14-digit CNPJ "99000000000007".
// Its check digits are not computed.
QJsonObject loja(int i) {
    return {{"nomeFantasia", QStringLiteral("Loja %1").arg(i)},
            {"codFilial", i},
            {"cnpj", QStringLiteral("99%1").arg(i, 12, 10, QLatin1Char('0'))}};
}

QJsonObject formaPagamento(int i) {
    return {{"idFormaHadrel", i},
            {"codForma", QStringLiteral("F%1").arg(i)},
            {"descricao", QStringLiteral("Forma %1").arg(i)},
            {"codFilial", 1}};
}

QJsonObject condicaoPagamento(int i) {
    return {{"idCondicaoHadrel", i},
            {"codCondicao", QStringLiteral("C%1").arg(i)},
            {"descricao", QStringLiteral("Condicao %1").arg(i)},
            {"codFilial", 1},
            {"detalhes", QJsonArray{QJsonObject{{"parcela", 1}, {"dias", 30}}}}};
}

// tabelaPreco(1) has the code "T1", as the first row of tabelasPreco() does, so joining both sets
// gives a duplicate code.
QJsonObject tabelaPreco(int i) {
    return {{"codTabela", QStringLiteral("T%1").arg(i)}, {"descTabela", QStringLiteral("Tabela %1").arg(i)}};
}

} // namespace fakeerp
