/*
 * Covers the state behind the client list: status words, missing invoice data, counters, filter,
 * search and the switch to linked clients. Clients are first turned into prepared items, then
 * loaded together with a preparation version, the linked ids and whether a store is present. After
 * that, each change to filter, search, names or links must show in the displayed indexes. Because
 * a search may build on earlier results, several tests compare a long-used state with a fresh one
 * given the same inputs.
 */
#include "modules/client/services/ClienteListaEstado.h"

#include <gtest/gtest.h>

namespace {

// Has only an id and a name, so it counts as incomplete for an invoice.
Cliente cliente(qint64 id, const QString &nome) {
    Cliente c;
    c.id = id;
    c.razaoSocial = nome;
    return c;
}

// Fills just what the invoice check asks of a person. Without a CNPJ or a company type no state
// registration is required, so this client has no problems to report.
Cliente completo(qint64 id, const QString &nome) {
    Cliente c = cliente(id, nome);
    c.cpf = "5";
    c.endereco = "Rua";
    c.numero = "1";
    c.bairro = "Centro";
    c.cidade = "Cidade";
    c.uf = "SP";
    c.cep = "01000000";
    return c;
}

// The displayed entries are indexes into the loaded items, so this gives the names in the order
// the list shows them.
QStringList nomes(const ClienteListaEstado &estado) {
    QStringList lista;
    for (const int i : estado.exibidos())
        lista << estado.item(i).cliente.razaoSocial;
    return lista;
}

TEST(ClienteListaEstadoTest, StatusWordsAndCounters) {
    const struct {
        bool novo;
        std::optional<qint64> idPessoa;
        bool sincronizado;
        std::optional<QString> erro;
        bool completo;
        const char *status;
    } casos[] = {
        {true, 9, true, std::nullopt, true, "novo"},          // novo wins over the ERP id
        {false, 9, true, std::nullopt, true, "sincronizado"}, //
        {false, 9, false, "", true, "modificado"},            // an empty error is no error
        {false, std::nullopt, true, std::nullopt, true, "desconhecido"},
        {false, std::nullopt, false, " ", false, "desconhecido"}, // a blank error counts
    };
    QList<Cliente> clientes;
    for (int i = 0; i < int(std::size(casos)); ++i) {
        const auto &caso = casos[i];
        Cliente c =
            caso.completo ? completo(i + 1, QString("C%1").arg(i)) : cliente(i + 1, QString("C%1").arg(i));
        c.novoCliente = caso.novo;
        c.idPessoa = caso.idPessoa;
        c.sincronizado = caso.sincronizado;
        c.erroEnvio = caso.erro;
        EXPECT_EQ(ClienteListaRegras::statusSincronizacao(c), caso.status) << i;
        clientes << c;
    }
    ClienteListaEstado estado;
    // The last argument says that there is no store, hence the empty set of linked ids.
    estado.aplicarCarga(ClienteListaEstado::preparar(clientes, {}), estado.versaoPreparo(), {}, false);
    const ClienteListaEstado::Contadores c = estado.contadores();
    // The total exceeds the sum of the three status counters, because the two clients with unknown
    // status have no counter of their own.
    EXPECT_EQ(c.total, 5);
    EXPECT_EQ(c.novos, 1);
    EXPECT_EQ(c.sincronizados, 1);
    EXPECT_EQ(c.modificados, 1);
    EXPECT_EQ(c.incompletos, 1);
    EXPECT_EQ(c.erroSync, 1);

    // Two of the filters are not status words: "incompleto" and "erro_sincronizacao" look at other
    // data, so C4 appears under both although its status is unknown.
    const struct {
        std::optional<QString> filtro;
        QStringList esperados;
    } filtros[] = {{"novo", {"C0"}},
                   {"sincronizado", {"C1"}},
                   {"modificado", {"C2"}},
                   {"incompleto", {"C4"}},
                   {"erro_sincronizacao", {"C4"}},
                   {std::nullopt, {"C0", "C1", "C2", "C3", "C4"}}};
    for (const auto &f : filtros) {
        estado.setFiltro(f.filtro);
        EXPECT_EQ(nomes(estado), f.esperados) << f.filtro.value_or("none").toStdString();
    }
}

TEST(ClienteListaEstadoTest, NfeProblems) {
    // The messages come in a fixed order, and the results are joined with "|" so that one
    // comparison checks both wording and order.
    const QString tudo = "CNPJ não informado|Inscrição Estadual (IE) não informada|Endereço não informado|"
                         "Número do endereço não informado|Bairro não informado|Cidade não informada|"
                         "UF (Estado) não informado|CEP não informado";
    EnderecoCliente padraoCompleto{
        .endereco = "Rua A", .numero = "10", .bairro = "B", .cidade = "C", .uf = "SP", .cep = "01000000"};
    EnderecoCliente padraoSemCep = padraoCompleto;
    padraoSemCep.cep = "";
    // Starts each case from a new client with nothing but id and name, so a case lists only the
    // fields that matter to it.
    const auto com = [](auto ajuste) {
        Cliente c = cliente(1, "X");
        ajuste(c);
        return c;
    };
    const struct {
        const char *caso;
        Cliente cliente;
        std::optional<EnderecoCliente> padrao;
        QString esperado;
    } casos[] = {
        {"company with nothing", com([](Cliente &c) { c.tipoPessoa = "J"; }), std::nullopt, tudo},
        {"person without CPF: no IE asked", com([](Cliente &c) { c.tipoPessoa = "F"; }), padraoCompleto,
         "CPF não informado"},
        {"F with a CNPJ is a company", com([](Cliente &c) {
             // A filled CNPJ outweighs the person type: the missing CPF is not reported, but the
             // state registration is.
             c.tipoPessoa = "F";
             c.cnpj = " 12.345/0001 ";
         }),
         padraoCompleto, "Inscrição Estadual (IE) não informada"},
        {"blank CNPJ on an F is no company", com([](Cliente &c) {
             c.tipoPessoa = "F";
             c.cnpj = "  ";
             c.cpf = "1";
         }),
         padraoCompleto, ""},
        {"default address fills the client", com([](Cliente &c) { c.cpf = "1"; }), padraoCompleto, ""},
        {"empty cep on both", com([](Cliente &c) {
             // An empty text counts as missing, so the check falls back to the default address.
             // That one is empty too, and the problem is reported once.
             c.cpf = "1";
             c.cep = "";
         }),
         padraoSemCep, "CEP não informado"},
        {"own columns first", com([](Cliente &c) {
             // Street and postcode come from the client itself, and there is no default address to
             // supply the other four, which are reported.
             c.cpf = "1";
             c.endereco = "Minha";
             c.cep = "1";
         }),
         std::nullopt,
         "Número do endereço não informado|Bairro não informado|Cidade não informada|UF (Estado) não "
         "informado"},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(ClienteListaRegras::validarDadosNFe(caso.cliente, caso.padrao).join('|'), caso.esperado)
            << caso.caso;
}

class ClienteListaBuscaTest : public testing::Test {
protected:
    void SetUp() override {
        // Documents and phone are stored with punctuation, so that searches with and without it
        // can be tried. The first and third clients also keep the CPF "5" from the helper.
        Cliente a = completo(1, "Mercado Bom Preço");
        a.cnpj = "12.345.678/0001-90";
        a.telefone = "(11) 3333-4444";
        a.bairro = "Vila Mariana";
        Cliente b = completo(2, "Padaria Central");
        b.cpf = "987.654.321-00";
        b.codPessoa = 1234;
        b.email = "contato@padaria.com";
        Cliente c = completo(3, "Açougue Ramal");
        c.telefone = "Ramal ABC";
        c.cidade = "Campinas";
        clientes = {a, b, c};
        // Clients 1 and 3 are linked to a store, but the switch is still off, so the search sees
        // all three.
        estado.aplicarCarga(ClienteListaEstado::preparar(clientes, {}), estado.versaoPreparo(), {1, 3}, true);
    }
    // Setting the text is enough to refresh the displayed list; no other call is needed before
    // reading it.
    QStringList buscar(const QString &texto) {
        estado.setBusca(texto);
        return nomes(estado);
    }
    QList<Cliente> clientes;
    ClienteListaEstado estado;
};

TEST_F(ClienteListaBuscaTest, SearchRules) {
    const QStringList todos = {"Mercado Bom Preço", "Padaria Central", "Açougue Ramal"};
    // A text can match as written or through its digits alone: "345.678/0001" and "12345678000190"
    // both find the same CNPJ, and "654-321" finds 987.654.321-00.
    const struct {
        const char *texto;
        QStringList esperados;
    } casos[] = {
        {"   ", todos},
        {"PADARIA", {"Padaria Central"}},
        {"  vila  ", {"Mercado Bom Preço"}},
        {"12345678000190", {"Mercado Bom Preço"}},
        {"345.678/0001", {"Mercado Bom Preço"}},
        {"654-321", {"Padaria Central"}},
        {"3333 4444", {"Mercado Bom Preço"}},
        {"23", {"Mercado Bom Preço", "Padaria Central"}}, // CNPJ digits, and cod_pessoa 1234
        {"campinas", {"Açougue Ramal"}},
        {"abc", {}}, // the phone is compared as stored, with the lower-cased text
        {"ramal", {"Açougue Ramal"}},
        {"@padaria", {"Padaria Central"}},
        {"-", {"Mercado Bom Preço"}}, // no digits: no digit rule; the CPF is searched by digits only
        {"zuleica", {}},              // nobody's responsible person before the names arrive
    };
    for (const auto &caso : casos)
        EXPECT_EQ(buscar(caso.texto), caso.esperados) << caso.texto;

    // "zuleica" was the last text searched above and found nothing. Asking for it again shows that
    // the earlier empty result is not reused once names arrive.
    estado.adicionarResponsaveis({{3, "Zuleica Lima"}});
    EXPECT_EQ(buscar("zuleica"), QStringList{"Açougue Ramal"}) << "names join the search once loaded";
    estado.substituirEnderecosPadrao({{1, EnderecoCliente{.idCliente = 1, .bairro = "Jardins"}}});
    EXPECT_TRUE(buscar("jardins").isEmpty()) << "addresses are never searched";
}

TEST_F(ClienteListaBuscaTest, TypingGivesTheSameResultAsAFreshSearch) {
    // A longer text only narrows the last result, except where digits come in for the first time:
    // "z1" finds clients through their digits that "z" never found.
    Cliente z = cliente(4, "Zz");
    // The name gives the hit for "z", and this single digit keeps the client in the result for
    // "z1".
    z.cpf = "1";
    clientes << z;
    estado.aplicarCarga(ClienteListaEstado::preparar(clientes, {}), estado.versaoPreparo(), {}, false);
    EXPECT_EQ(buscar("z"), QStringList{"Zz"});
    // The digit 1 occurs in the documents of these three. "Açougue Ramal" stays out, as its CPF is
    // "5" and its phone has no digits.
    EXPECT_EQ(buscar("z1"), QStringList({"Mercado Bom Preço", "Padaria Central", "Zz"}));
    // The same state goes through longer, shorter and unrelated texts in turn, so a result left
    // over from an earlier text would differ from the fresh search.
    for (const char *texto : {"e", "e1", "e1.", "e1", "", "1", "12", "1", "m", "me", "mer", "me", "r", ""}) {
        ClienteListaEstado novo;
        novo.aplicarCarga(ClienteListaEstado::preparar(clientes, {}), novo.versaoPreparo(), {}, false);
        novo.setBusca(texto);
        EXPECT_EQ(buscar(texto), nomes(novo)) << texto;
    }
}

TEST(ClienteListaEstadoTest, TypingAndDeletingOverManyClientsMatchesAFreshSearch) {
    // Enough clients for a narrowed search to look only at the few left, remembered texts found
    // again when deleting, and a filter and names arriving between two keys.
    const QStringList palavras = {"Mercado", "Padaria", "Açougue", "Farmácia", "ÉDEN", "Bazar"};
    QList<Cliente> clientes;
    for (int i = 0; i < 400; ++i) {
        // The words repeat every six clients, and CNPJs and CPFs are mixed, so that terms hit
        // groups of different sizes by name, document, phone or district.
        Cliente c = cliente(i + 1, QString("%1 %2 Ltda").arg(palavras[i % palavras.size()]).arg(i));
        if (i % 3 == 0)
            c.cnpj = QString("%1.345.678/0001-%2").arg(10 + i % 80).arg(i % 100, 2, 10, QChar('0'));
        else
            c.cpf = QString("%1.654.321-00").arg(100 + i);
        c.telefone = QString("(11) 9%1-4444").arg(1000 + i * 7);
        c.bairro = i % 2 ? "Vila Mariana" : "Centro";
        c.codPessoa = 1000 + i;
        c.novoCliente = i % 4 == 0;
        clientes << c;
    }
    // Every fifth client gets a name, 80 in all, so a search by responsible person finds only part
    // of the list.
    QHash<qint64, QString> nomes1;
    for (int i = 0; i < 400; i += 5)
        nomes1.insert(i + 1, QString("Zélia %1").arg(i));

    ClienteListaEstado digitando;
    digitando.aplicarCarga(ClienteListaEstado::preparar(clientes, {}), digitando.versaoPreparo(), {}, false);
    std::optional<QString> filtro;
    bool comNomes = false;
    // Compares the long-used state with one built from nothing under the same filter and names. An
    // ASSERT inside a lambda leaves only the lambda, so the remaining texts are still tried after
    // a mismatch.
    const auto conferir = [&](const QString &texto) {
        digitando.setBusca(texto);
        ClienteListaEstado novo;
        // Here the names go in before the load, while the other state gets them afterwards; both
        // orders must lead to the same list.
        if (comNomes)
            novo.adicionarResponsaveis(nomes1);
        novo.aplicarCarga(ClienteListaEstado::preparar(clientes, {}), novo.versaoPreparo(), {}, false);
        novo.setFiltro(filtro);
        novo.setBusca(texto);
        ASSERT_EQ(nomes(digitando), nomes(novo)) << texto.toStdString();
    };
    // Adds one character at a time and then removes them down to the empty text, so that both
    // narrowing and returning to shorter texts are checked.
    const auto digitarEApagar = [&](const QString &termo) {
        for (int k = 1; k <= termo.size(); ++k)
            conferir(termo.left(k));
        for (int k = termo.size() - 1; k >= 0; --k)
            conferir(termo.left(k));
    };
    for (const char *termo : {"mercado 12", "12.345", "(11) 91", "éden", "ltda", "zélia 1", "a 3", "9"})
        digitarEApagar(QString::fromUtf8(termo));

    // Between two keys: the filter changes, then the names arrive, then the text is deleted.
    conferir("me");
    // This variable feeds the fresh state, so it has to change together with the filter of the
    // other one; the same goes for comNomes below.
    filtro = QString("novo");
    digitando.setFiltro(filtro);
    conferir("mer");
    comNomes = true;
    digitando.adicionarResponsaveis(nomes1);
    // "z" can now also match names such as "Zélia 0". Going to "zé" and back checks that texts
    // repeated after the names arrived give complete results.
    conferir("z");
    conferir("zé");
    conferir("z");
    filtro = std::nullopt;
    digitando.setFiltro(filtro);
    conferir("z");
    conferir("zé");
}

TEST_F(ClienteListaBuscaTest, FilterAndSearchFollowTheLinkedClients) {
    estado.setFiltro(QString("sincronizado"));
    estado.setSomenteVinculados(true);
    // The counters cover only the linked clients 1 and 3, not all that were loaded.
    EXPECT_EQ(estado.contadores().total, 2);
    EXPECT_EQ(estado.filtro(), "sincronizado") << "kept when the switch changes";
    estado.setFiltro(std::nullopt);
    // "Padaria Central" also contains an "a" but is not linked, so it is left out.
    EXPECT_EQ(buscar("a"), QStringList({"Mercado Bom Preço", "Açougue Ramal"}));
    // Linking and unlinking act on the current search at once. Client 2 then appears before client
    // 3, as loaded, not at the end.
    estado.desvincular(1);
    EXPECT_EQ(nomes(estado), QStringList{"Açougue Ramal"});
    EXPECT_EQ(estado.contadores().total, 1);
    estado.vincular(2);
    EXPECT_EQ(nomes(estado), QStringList({"Padaria Central", "Açougue Ramal"}));

    // A reload keeps filter and search; names that arrived meanwhile are taken in.
    estado.setFiltro(QString("incompleto"));
    // Read before the items are prepared. The names arrive between this and the load, so the load
    // receives an older version and must still make "Zacarias" searchable.
    const int versao = estado.versaoPreparo();
    ClienteListaEstado::Preparo itens = ClienteListaEstado::preparar(clientes, {});
    estado.adicionarResponsaveis({{2, "Zacarias"}});
    // The load replaces the linked ids as well: from here only client 2 is linked.
    estado.aplicarCarga(itens, versao, {2}, true);
    EXPECT_EQ(estado.filtro(), "incompleto");
    estado.setFiltro(std::nullopt);
    EXPECT_EQ(buscar("zacarias"), QStringList{"Padaria Central"});
    // Without a store the switch is ignored.
    estado.aplicarCarga(ClienteListaEstado::preparar(clientes, {}), estado.versaoPreparo(), {}, false);
    // The switch is still on and no client is linked, yet all three count because there is no
    // store.
    EXPECT_EQ(estado.contadores().total, 3);
}

} // namespace
