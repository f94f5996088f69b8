/*
 * Builds a fixed set of demo clients and a few past orders, the same on each run apart from the
 * order dates. Each row of a small table goes through montar(), which derives ids, address, phones
 * and documents from the row's position by arithmetic, so nothing is random. The result is built
 * once, on the first clientes() call, and vinculosErp() and pedidosDoServidor() read it from
 * there. Orders also take prices and packagings from the catalogue and the seller from the
 * company's people. Clients and products are numbered from 1, while the lists behind them start at
 * 0.
 */
#include "support/demo/DemoClientes.h"

#include "support/demo/DemoCatalogo.h"
#include "support/demo/DemoCidades.h"
#include "support/demo/DemoEmpresa.h"

#include <QTimeZone>

#include <stdexcept>

namespace demo {

namespace {

// A town that clients are placed in. Its name must be spelled as in the municipality list, accents
// included, because montar() looks it up by exact match and throws when it finds nothing.
struct Praca {
    const char *cidade;
    const char *ddd;
    const char *cep; // the first five digits
};

// Dados::praca holds positions in this table, from 0 (Campinas) to 17 (Boituva), so a new town
// goes at the end; one put in the middle would move clients to a neighbouring entry.
const Praca kPracas[] = {
    {"Campinas", "19", "13015"},   {"Valinhos", "19", "13270"},     {"Vinhedo", "19", "13280"},
    {"Sumaré", "19", "13170"},     {"Americana", "19", "13465"},    {"Hortolândia", "19", "13183"},
    {"Indaiatuba", "19", "13330"}, {"Piracicaba", "19", "13400"},   {"Limeira", "19", "13480"},
    {"Paulínia", "19", "13140"},   {"Jundiaí", "11", "13201"},      {"Sorocaba", "15", "18010"},
    {"Votorantim", "15", "18110"}, {"Itu", "11", "13300"},          {"Salto", "11", "13320"},
    {"Tatuí", "15", "18270"},      {"Itapetininga", "15", "18200"}, {"Boituva", "15", "18550"},
};

struct Dados {
    const char *fantasia;
    const char *razao; // a person's name for a client with a CPF
    bool pessoaFisica;
    // An index into kPracas, from 0; montar() does not check it.
    int praca;
    bool atacado; // buys under the wholesale table
    // Must not be empty: the first store becomes the client's own codFilial and that of its
    // orders.
    QList<int> filiais;
};

// The position in this table, counted from 1, is the seed of ids, address, phones and documents,
// and pedidosDoServidor() names its clients by it. Inserting or moving a row therefore changes the
// clients after it, and a row added at the end takes over the block that falls on the last one.
// The QList member makes the table initialised at run time, so clientes() must not be called from
// a static initialiser in another source file.
const Dados kClientes[] = {
    {"Supermercado Bom Preço", "Bom Preço Supermercados Ltda", false, 0, true, {1, 2}},
    {"Mercearia São Jorge", "Mercearia São Jorge Ltda ME", false, 0, false, {1}},
    {"Padaria Pão Dourado", "Panificadora Pão Dourado Ltda", false, 1, false, {1}},
    {"Empório Villa Nova", "Empório Villa Nova Comércio de Alimentos Ltda", false, 2, false, {1}},
    {"Atacadão do Bairro", "Comercial Atacadão do Bairro Ltda", false, 3, true, {1}},
    {"Restaurante Sabor Caseiro", "Sabor Caseiro Restaurante Ltda", false, 4, false, {1}},
    {"Supermercado Estrela", "Estrela Comércio de Alimentos Ltda", false, 11, true, {2}},
    {"Mercado Dois Irmãos", "Mercado Dois Irmãos Ltda ME", false, 12, false, {2}},
    {"Lanchonete Ponto Certo", "Ponto Certo Lanchonete Ltda", false, 11, false, {2}},
    {"Padaria Santa Rita", "Panificadora Santa Rita Ltda", false, 13, false, {2}},
    {"Supermercado Paulista", "Supermercados Paulista Ltda", false, 10, true, {1, 2}},
    {"Mercado Central de Salto", "Mercado Central Salto Ltda", false, 14, false, {2}},
    {"Hotel Fazenda Boa Vista", "Boa Vista Hotelaria Ltda", false, 13, false, {2}},
    {"Cantina Nonna Rosa", "Cantina Nonna Rosa Ltda", false, 0, false, {1}},
    {"Armazém do Povo", "Armazém do Povo Comércio Ltda", false, 5, true, {1}},
    {"Quitanda Verde Vida", "Verde Vida Hortifruti Ltda ME", false, 6, false, {1}},
    {"Supermercado Real", "Real Supermercados Ltda", false, 7, true, {1, 2}},
    {"Mercearia Família Silva", "José Carlos da Silva", true, 7, false, {1}},
    {"Padaria Trigo de Ouro", "Trigo de Ouro Panificadora Ltda", false, 8, false, {1}},
    {"Distribuidora Irmãos Prado", "Irmãos Prado Distribuição Ltda", false, 8, true, {1}},
    {"Restaurante Fogão a Lenha", "Fogão a Lenha Restaurante Ltda", false, 9, false, {1}},
    {"Mercado Vila Rica", "Vila Rica Mercado Ltda ME", false, 15, false, {2}},
    {"Supermercado Nova Era", "Nova Era Supermercados Ltda", false, 16, true, {2}},
    {"Empório Santa Clara", "Ana Paula Ferreira", true, 17, false, {2}},
    {"Lanchonete do Terminal", "Lanchonete do Terminal Ltda", false, 0, false, {1}},
    {"Mercado Bela Vista", "Bela Vista Comércio de Alimentos Ltda", false, 11, false, {2}},
    {"Padaria Flor do Campo", "Flor do Campo Panificadora Ltda", false, 10, false, {1, 2}},
    {"Supermercado União", "União Supermercados Ltda", false, 4, true, {1}},
    {"Restaurante Tempero Mineiro", "Tempero Mineiro Restaurante Ltda", false, 11, false, {2}},
    {"Mercearia Boa Esperança", "Antônio Pereira Gomes", true, 12, false, {2}},
    {"Cantina Colégio São Francisco", "Associação Educacional São Francisco", false, 0, false, {1}},
    {"Mercado Popular", "Mercado Popular de Sumaré Ltda", false, 3, false, {1}},
    {"Padaria Nossa Senhora Aparecida", "Panificadora Aparecida Ltda", false, 14, false, {2}},
    {"Supermercado Compre Bem", "Compre Bem Supermercados Ltda", false, 6, true, {1}},
    {"Restaurante Beira Rio", "Beira Rio Restaurante Ltda", false, 7, false, {1}},
    {"Atacarejo Sorocabano", "Atacarejo Sorocabano Ltda", false, 11, true, {2}},
    {"Mercado Recanto Verde", "Recanto Verde Comércio Ltda ME", false, 1, false, {1}},
    {"Pizzaria Forno Antigo", "Forno Antigo Pizzaria Ltda", false, 13, false, {2}},
    {"Mercearia Dona Benta", "Benedita Alves Rocha", true, 5, false, {1}},
    {"Supermercado Santa Fé", "Santa Fé Supermercados Ltda", false, 10, true, {1, 2}},
    {"Padaria Pão Quente", "Pão Quente Panificadora Ltda", false, 15, false, {2}},
    {"Lanchonete Sabor da Praça", "Sabor da Praça Lanchonete Ltda ME", false, 8, false, {1}},
    {"Mercado Jardim América", "Jardim América Mercado Ltda", false, 11, false, {2}},
    {"Restaurante Cozinha da Vó", "Cozinha da Vó Restaurante Ltda", false, 2, false, {1}},
    {"Hortifruti Campo Belo", "Campo Belo Hortifruti Ltda", false, 17, false, {2}},
    {"Supermercado Modelo", "Modelo Supermercados Ltda", false, 0, true, {1, 2}},
    {"Mercado São Bento", "São Bento Comércio de Alimentos Ltda", false, 16, false, {2}},
    {"Empório Grão de Ouro", "Grão de Ouro Empório Ltda", false, 9, false, {1}},
};

// Picked by position modulo the length of the array. With 12 streets and 6 districts a street
// comes with the same district each time; clients 1 and 13 share both, yet their house numbers,
// 237 and 1881, differ.
const char *const kRuas[] = {"Rua XV de Novembro",   "Avenida Brasil",         "Rua Barão de Jaguara",
                             "Rua Sete de Setembro", "Avenida Getúlio Vargas", "Rua São José",
                             "Rua Tiradentes",       "Avenida Independência",  "Rua Dom Pedro II",
                             "Rua Marechal Deodoro", "Avenida Santos Dumont",  "Rua Campos Sales"};
const char *const kBairros[] = {"Centro",          "Vila Nova",     "Jardim América",
                                "Vila Industrial", "Jardim Europa", "Parque São Jorge"};
// As there are 12 names, clients twelve places apart share one; the CPF and the mobile number
// given with it still come from the client's own position.
const char *const kResponsaveis[] = {"Carlos Eduardo Souza", "Fernanda Oliveira",     "Ricardo Almeida",
                                     "Juliana Santos",       "Marcos Vinícius Rocha", "Patrícia Lima",
                                     "Roberto Carvalho",     "Camila Ribeiro",        "Luiz Fernando Dias",
                                     "Aline Martins",        "Sérgio Tavares",        "Renata Moreira"};

// A mail-box name from the shop's name: lower-case ASCII letters only.
QString caixaPostal(const QString &fantasia) {
    QString out;
    // Form D splits "ç" into a plain "c" and a combining mark, and the mark is no letter, so "Bom
    // Preço" becomes "bompreco". Without the split the whole "ç" would fail the ASCII test and be
    // lost.
    for (const QChar c : fantasia.normalized(QString::NormalizationForm_D))
        if (c.isLetter() && c.unicode() < 128)
            out.append(c.toLower());
    return out;
}

// The state is fixed because montar() looks for towns in São Paulo only. `id` is an offset that
// goes into both id ranges: 30 gives 100030 and 700030.
QJsonObject endereco(int id, int tipo, const char *descricao, const QString &rua, const QString &numero,
                     const QString &bairro, const Municipio &cidade, const QString &cep, bool padrao) {
    // Entry ids far above those the store gives the application's uploads.
    return QJsonObject{{"id", 100000 + id},
                       {"idPesEndHadrel", 700000 + id},
                       {"codPesEnd", tipo},
                       {"idTipoEnd", tipo},
                       {"descTipoEndereco", QString::fromUtf8(descricao)},
                       {"endereco", rua},
                       {"numero", numero},
                       {"bairro", bairro},
                       {"cidade", cidade.nome},
                       {"uf", "SP"},
                       {"cep", cep},
                       {"ibge", QString::number(cidade.ibge)},
                       {"padrao", padrao}};
}

// Turns row `i`, counted from 1, into a whole client. The main address, the phone and the e-mail
// are computed once here and put in both the client record and its contacts, so the two agree.
ClienteDemo montar(int i, const Dados &d) {
    const Praca &praca = kPracas[d.praca];
    const std::optional<Municipio> cidade = municipio(QString::fromUtf8(praca.cidade), 35);
    if (!cidade)
        throw std::runtime_error("município da demonstração fora da lista");
    const QString fantasia = QString::fromUtf8(d.fantasia);
    const QString rua = QString::fromUtf8(kRuas[i % std::size(kRuas)]);
    // Multiplying by 137 scatters the numbers, and the remainder keeps them from 100 to 1899:
    // client 14 gets 100 + 1918 % 1800 = 218.
    const QString numero = QString::number(100 + (i * 137) % 1800);
    const QString bairro = QString::fromUtf8(kBairros[i % std::size(kBairros)]);
    // The last three digits are padded with zeros, so client 1 in Campinas gets 13015-007.
    const QString cep = QStringLiteral("%1-%2")
                            .arg(QString::fromLatin1(praca.cep))
                            .arg(i * 7 % 1000, 3, 10, QLatin1Char('0'));
    const QString ddd = QString::fromLatin1(praca.ddd);
    // `%` binds before `+`, so the middle group stays between 200 and 999 and the last between
    // 1000 and 9999, which fixes the digit counts without padding. Client 1 gets 200 + 13 and 1000
    // + 71, that is (19) 3213-1071.
    const QString fixo =
        QStringLiteral("(%1) 3%2-%3").arg(ddd).arg(200 + i * 13 % 800).arg(1000 + i * 71 % 9000);
    // Mobile numbers have a digit more, a 9 before a group of 8100 to 9899: client 1 gets (19)
    // 98137-1053. It goes to the responsible person and, for clients in even positions, to the
    // contacts as well.
    const QString celular =
        QStringLiteral("(%1) 9%2-%3").arg(ddd).arg(8100 + i * 37 % 1800).arg(1000 + i * 53 % 9000);
    const QString email = QStringLiteral("compras@%1.example").arg(caixaPostal(fantasia));

    // Ids run in ranges of their own: client 1 is 101 in `id`, 50001 in `idPessoaHadrel` and 3001
    // in `codPessoa`. idPessoa() reads `idPessoaHadrel` back, and the links and orders refer to
    // the client by it.
    QJsonObject registro{
        {"id", 100 + i},
        {"idPessoaHadrel", 50000 + i},
        {"codPessoa", 3000 + i},
        {"razaoSocial", QString::fromUtf8(d.razao)},
        {"nomeFantasia", fantasia},
        {"tipoPessoa", d.pessoaFisica ? "F" : "J"},
        {"telefone", fixo},
        {"email", email},
        {"endereco", rua},
        {"numero", numero},
        {"bairro", bairro},
        {"cidade", cidade->nome},
        {"uf", "SP"},
        {"cep", cep},
        {"ibge", QString::number(cidade->ibge)},
        {"codFilial", d.filiais.first()},
        {"regimeTributario", d.atacado ? "Regime Normal" : "Simples Nacional"},
    };
    // The office has blocked the last client.
    const bool bloqueado = i == int(std::size(kClientes));
    // Positions count from 1, so the last one equals the length of the table. The flag, the
    // situation's id and its text come from the same test and must keep agreeing.
    registro.insert("bloqueado", bloqueado);
    registro.insert("idSituacao", bloqueado ? 2 : 1);
    registro.insert("descricaoSituacao", bloqueado ? "Bloqueado pelo financeiro" : "Ativo");
    if (d.pessoaFisica) {
        // The base must fit in nine digits; 48 clients reach 310440304, far below the 520000000
        // where the responsible persons' CPFs start, so the two groups cannot meet.
        registro.insert("cpf", cpf(310000000 + i * 9173));
    } else {
        // Each client is a company of its own, so the root moves by 7919 (41007919 for client 1)
        // and the branch stays 1.
        registro.insert("cnpj", cnpj(41000000 + i * 7919, 1));
        registro.insert("inscricaoEstadual", QStringLiteral("%1.%2.%3.%4")
                                                 .arg(200 + i, 3, 10, QLatin1Char('0'))
                                                 .arg(i * 31 % 1000, 3, 10, QLatin1Char('0'))
                                                 .arg(i * 57 % 1000, 3, 10, QLatin1Char('0'))
                                                 .arg(110 + i, 3, 10, QLatin1Char('0')));
    }

    // The offset is ten times the position, which leaves room for ten addresses to a client before
    // its ids run into the next one's. Type 1 is the code that tiposEnderecoErp() gives to PADRÃO,
    // and 3 that of ENTREGA.
    QJsonArray enderecos{endereco(i * 10, 1, "PADRÃO", rua, numero, bairro, *cidade, cep, true)};
    // Every third client has a delivery address too, in the same town and with the same CEP, but
    // not marked as the default. Client 3 has the offsets 30 and 31.
    if (i % 3 == 0)
        enderecos.append(endereco(i * 10 + 1, 3, "ENTREGA", QStringLiteral("Rua das Indústrias"),
                                  QString::number(20 + i), QStringLiteral("Distrito Industrial"), *cidade,
                                  cep, false));
    // Type 1 is Comercial in tiposTelefoneErp(), and the 4 below is WhatsApp; `codTelefone`
    // instead counts the client's own phones.
    QJsonArray telefones{QJsonObject{{"id", 100000 + i * 10},
                                     {"idTelefoneHadrel", 800000 + i * 10},
                                     {"codTelefone", 1},
                                     {"idTipoTelefone", 1},
                                     {"descTipoTelefone", "Comercial"},
                                     {"telefone", fixo},
                                     {"padrao", true}}};
    // Clients in even positions get the mobile as a second number, so client 2 has entries 100020
    // and 100021.
    if (i % 2 == 0)
        telefones.append(QJsonObject{{"id", 100000 + i * 10 + 1},
                                     {"idTelefoneHadrel", 800000 + i * 10 + 1},
                                     {"codTelefone", 2},
                                     {"idTipoTelefone", 4},
                                     {"descTipoTelefone", "WhatsApp"},
                                     {"telefone", celular},
                                     {"padrao", false}});
    // There is one e-mail to a client, so the position itself serves as the offset, without the
    // factor of ten.
    const QJsonArray emails{QJsonObject{{"id", 100000 + i},
                                        {"idEmailHadrel", 900000 + i},
                                        {"codEmail", 1},
                                        {"email", email},
                                        {"padrao", true}}};

    // The ids are those of formasPagamentoErp(). Wholesale clients pay by boleto or Pix; retail
    // ones may also pay cash.
    QJsonArray formas{QJsonObject{{"idForma", 2}, {"descForma", "Boleto Bancário"}},
                      QJsonObject{{"idForma", 3}, {"descForma", "Pix"}}};
    if (!d.atacado)
        formas.append(QJsonObject{{"idForma", 1}, {"descForma", "Dinheiro"}});
    // Again the ids must agree with condicoesPagamentoErp(). Only wholesale clients can split a
    // payment, over 30 and 60 days.
    QJsonArray condicoes{QJsonObject{{"idCondicao", 1}, {"descCondicao", "À vista"}},
                         QJsonObject{{"idCondicao", 2}, {"descCondicao", "30 dias"}}};
    if (d.atacado)
        condicoes.append(QJsonObject{{"idCondicao", 3}, {"descCondicao", "30/60"}});
    // Exactly one table to a client. pedidosDoServidor() compares the code of the first entry with
    // the catalogue's constant to choose its prices, so the same constants are used here.
    const QJsonArray tabelas{
        d.atacado ? QJsonObject{{"idTabela", 2}, {"descTabela", "Atacado"}, {"codTabela", kTabelaAtacado}}
                  : QJsonObject{{"idTabela", 1}, {"descTabela", "Varejo"}, {"codTabela", kTabelaVarejo}}};
    const QString responsavel = QString::fromUtf8(kResponsaveis[i % std::size(kResponsaveis)]);

    return ClienteDemo{
        .indice = i,
        .registro = registro,
        .contatos = QJsonObject{{"enderecos", enderecos}, {"telefones", telefones}, {"emails", emails}},
        .dados = QJsonObject{{"responsavel", QJsonObject{{"nome", responsavel},
                                                         {"cpf", cpf(520000000 + i * 4391)},
                                                         {"telefone", celular},
                                                         {"cidade", cidade->nome},
                                                         {"uf", "SP"}}},
                             {"formasPagamento", formas},
                             {"condicoesPagamento", condicoes},
                             {"tabelasPreco", tabelas}},
        .filiais = d.filiais,
    };
}

QList<ClienteDemo> montarTodos() {
    QList<ClienteDemo> lista;
    int i = 0;
    // Raising `i` before the call makes the first client number 1.
    for (const Dados &d : kClientes)
        lista.append(montar(++i, d));
    return lista;
}

} // namespace

const QList<ClienteDemo> &clientes() {
    // Built by the first caller and shared from then on. If montar() throws, the list stays unset
    // and the next call tries again.
    static const QList<ClienteDemo> lista = montarTodos();
    return lista;
}

QJsonArray vinculosErp() {
    QJsonArray rows;
    // One row for each pair of client and store: 48 clients, six of them in both stores, make 54
    // rows.
    for (const ClienteDemo &c : clientes())
        for (const int filial : c.filiais)
            rows.append(QJsonObject{{"idPessoaHadrel", c.idPessoa()},
                                    {"codFilial", filial},
                                    {"ativo", true},
                                    {"updatedAt", QStringLiteral("2025-01-06T12:00:00.000Z")}});
    return rows;
}

// Prices, packagings and clients are looked up rather than written down, so the orders follow the
// catalogue and the client table. Amounts carry no discount or surcharge, which is why `subtotal`
// and `valorTotal` are equal.
QList<QJsonObject> pedidosDoServidor(const QDateTime &agora) {
    const struct {
        int cliente; // index into clientes(), from 1
        int diasAtras;
        const char *status;
        // The highest index used is 307, so the catalogue must have at least that many products.
        QList<int> produtos; // indexes into produtos(), from 1
    } pedidos[] = {
        {1, 2, "finalizado", {1, 28, 136, 199}}, {11, 4, "finalizado", {3, 55, 200}},
        {2, 6, "fechado", {19, 100, 271}},       {17, 9, "fechado", {10, 64, 145, 222, 307}},
        {27, 12, "cancelado", {46, 118}},        {46, 15, "finalizado", {2, 29, 91, 154}},
    };
    const QList<Produto> &catalogo = produtos();
    // The orders belong to the first entry of pessoas(), so that entry has to stay a seller.
    const Pessoa &vendedor = pessoas().first();
    QList<QJsonObject> lista;
    int n = 0;
    for (const auto &p : pedidos) {
        // Counts orders from 1 and ends up in their ids: the first is demo-pedido-0001, 90001 and
        // PV90001.
        ++n;
        const ClienteDemo &cliente = clientes().at(p.cliente - 1);
        const bool atacado =
            cliente.dados.value("tabelasPreco").toArray().first().toObject().value("codTabela") ==
            kTabelaAtacado;
        QJsonArray itens;
        double total = 0;
        int k = 0;
        for (const int indice : p.produtos) {
            const Produto &produto = catalogo.at(indice - 1);
            const double preco = atacado ? precoAtacado(produto) : produto.preco;
            // Whole packagings only, one to three of them. In the first order (n = 1) the first
            // product gets 1 + 2 % 3 = 3 packagings and the second 1 + 3 % 3 = 1, so with 12 units
            // in each that is 36 and 12.
            const int quantidade = produto.porEmbalagem * (1 + (++k + n) % 3);
            total += preco * quantidade;
            itens.append(QJsonObject{{"idProdutoHadrel", produto.idProdutoHadrel},
                                     {"quantidade", quantidade},
                                     {"precoUnitario", preco},
                                     {"descontoPercentual", 0},
                                     {"descontoValor", 0},
                                     {"acrescimoPercentual", 0},
                                     {"acrescimoValor", 0},
                                     {"valorTotal", preco * quantidade}});
        }
        // Only the day of this moment goes into `dataPedido`, whose time is written as 10:30 in
        // the format itself. `updatedAt` keeps the clock time of `agora`, adds an hour and
        // converts to UTC.
        const QDateTime quando = agora.addDays(-p.diasAtras);
        lista.append(QJsonObject{
            {"idPedidoApp", QStringLiteral("demo-pedido-%1").arg(n, 4, 10, QLatin1Char('0'))},
            {"idVendedor", vendedor.idPessoa},
            {"idCliente", cliente.idPessoa()},
            {"codFilial", cliente.filiais.first()},
            {"dataPedido", quando.toString(QStringLiteral("yyyy-MM-ddT10:30:00.000"))},
            {"tipo", "VENDA"},
            {"subtotal", total},
            {"valorTotal", total},
            {"status", QString::fromLatin1(p.status)},
            {"syncStatus", "synced"},
            {"observacoes", n == 3 ? QStringLiteral("Entregar pela manhã") : QString()},
            {"updatedAt",
             quando.addSecs(3600).toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz'Z'"))},
            {"idPedVendaHadrel", 90000 + n},
            {"codPedVendaHadrel", QStringLiteral("PV%1").arg(90000 + n)},
            {"itens", itens},
        });
    }
    return lista;
}

} // namespace demo
