// A session that ends in the middle of a synchronisation, wherever that is: inside each step
// that calls the ERP API, at each of its requests that a step handles by itself. The refresh is
// refused, so the run must end there as a re-login (the first re-login exception, not one a
// later request raises after the first was swallowed), record no completion, and the run after
// the password must complete.

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "support/LogFileCapture.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpCatalogo.h"
#include "support/erp/FakeErpClientes.h"
#include "support/erp/FakeErpClientesLojas.h"
#include "support/erp/FakeErpDadosCompletos.h"
#include "support/erp/FakeErpLocalidades.h"
#include "support/erp/FakeErpPedidos.h"
#include "support/erp/FakeErpReferenceData.h"
#include "support/order/OrderSeed.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;
using Request = std::function<bool(const LoggedRequest &)>;

constexpr qint64 kPessoa = OrderSeed::kPessoaVendedor;
constexpr qint64 kPessoaCliente = 7001;
constexpr qint64 kRemotoCliente = 70;
constexpr qint64 kOutroVendedor = 999;
const QString kSessaoExpirada = QStringLiteral("Sessão expirada. Informe usuário e senha para sincronizar.");

// A request by method and path under the application base (a regular expression), and
// optionally a query key it carries (with that value, when given).
Request pedido(const QByteArray &method, const QString &path, const QString &key = {},
               const std::optional<QString> &value = std::nullopt) {
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(FakeErpServer::appBase() + QLatin1Char('/')) + path));
    return [=](const LoggedRequest &r) {
        if (r.method != method || !pattern.match(r.path).hasMatch())
            return false;
        if (key.isEmpty())
            return true;
        const std::optional<QString> found = r.queryValue(key);
        return found && (!value || *found == *value);
    };
}

// The n-th request (from 1) that `request` accepts.
Request enesimo(int n, Request request) {
    auto seen = std::make_shared<int>(0);
    return [=](const LoggedRequest &r) { return request(r) && ++*seen == n; };
}

// The first request `request` accepts after one that `before` accepts.
Request depoisDe(Request before, Request request) {
    auto seen = std::make_shared<bool>(false);
    return [=](const LoggedRequest &r) {
        if (before(r))
            *seen = true;
        return *seen && request(r);
    };
}

struct Caso {
    const char *nome;
    int etapa; // the step the run must end in
    std::function<Request()> quando;
    std::function<void(class SyncSessionEndTest &)> preparar{};
};

// A small company with something to do in every step: new and changed clients, contacts and a
// store link waiting to go up, two pages of clients, a catalogue, the seller's orders on the
// server, an order to send, one to cancel and one waiting for its ERP code.
class SyncSessionEndTest : public testing::TestWithParam<Caso> {
public:
    SyncSessionEndTest() {
        seed.prepararPedidos();
        sql("UPDATE lojas SET tenant_cnpj = ? WHERE id = ?", {ErpClientRig::cnpjDigits(), seed.loja});
        sql("UPDATE produtos SET id_produto_hadrel = 900 WHERE id = ?", {seed.produtoUnidade});
        sql("UPDATE produtos SET id_produto_hadrel = 901 WHERE id = ?", {seed.produtoCaixa});
        // The client the seller sells to: known to the ERP, changed here, with a new address,
        // e-mail and phone and a store link to send.
        sql("UPDATE clientes SET id_pessoa = ?, id_remoto = ?, sincronizado = 0 WHERE id = ?",
            {kPessoaCliente, kRemotoCliente, seed.cliente1});
        db.insertEnderecoCliente({.idCliente = seed.cliente1,
                                  .endereco = "Rua Nova",
                                  .numero = "10",
                                  .cidade = "Campinas",
                                  .cep = "13010-000"},
                                 rig.clock);
        db.insertEmailCliente({.idCliente = seed.cliente1, .email = "compras@mercado.example"}, rig.clock);
        db.insertTelefoneCliente({.idCliente = seed.cliente1, .telefone = "(19) 3232-1000"}, rig.clock);
        sql("UPDATE clientes_lojas SET pendente_sync = 1, edited_at = '2024-03-05T12:00:00.000Z' "
            "WHERE id_cliente = ?",
            {seed.cliente1});
        db.insertCliente({.razaoSocial = "Cliente Novo",
                          .cpf = QString("123.456.789-09"),
                          .dataCriacao = rig.clock.now(),
                          .sincronizado = false,
                          .novoCliente = true});

        // Orders: one to send, one cancelled here, one sent before whose ERP code never came.
        seed.pedidoFinalizado("P1", rig.clock.now());
        const qint64 cancelado = seed.pedidoFinalizado("C1", rig.clock.now());
        const qint64 semCodigo = seed.pedidoFinalizado("E1", rig.clock.now());
        const qint64 idCancelado = pedidos.put(registroPedido("C1", kOutroVendedor));
        idSemCodigo = pedidos.put(registroPedido("E1", kOutroVendedor));
        sql("UPDATE pedidos SET status = 'cancelado', sincronizado = 0, id_ped_venda_hadrel = ? WHERE id = ?",
            {idCancelado, cancelado});
        sql("UPDATE pedidos SET status = 'enviado', sincronizado = 0, id_ped_venda_hadrel = ? WHERE id = ?",
            {idSemCodigo, semCodigo});
        idDoVendedor = pedidos.put(registroPedido("D1", kPessoa));

        rig.signIn();
        rig.api.setTimeouts({.request = HttpTimeouts::withTotal(5s)});
        servir();
    }

    // Every list the run asks for; the longer ones take two pages or batches.
    void servir() {
        fakeerp::serveUsuarios(rig.erp, fakeerp::usuarios());
        fakeerp::serveVendedores(rig.erp, fakeerp::vendedores());
        fakeerp::serveLojas(rig.erp, fakeerp::lojas());
        fakeerp::serveFormasPagamento(rig.erp, fakeerp::formasPagamento());
        fakeerp::serveCondicoesPagamento(rig.erp, fakeerp::condicoesPagamento());
        fakeerp::serveTabelasPreco(rig.erp, fakeerp::tabelasPreco());
        fakeerp::serveProdutos(rig.erp, FakeErpServer::generate(20, fakeerp::produto));
        fakeerp::serveFotos(rig.erp, FakeErpServer::generate(5, fakeerp::foto));
        fakeerp::serveEmbalagens(rig.erp, FakeErpServer::generate(5, fakeerp::embalagem));
        fakeerp::servePrecosTabela(
            rig.erp, FakeErpServer::generate(10, [](int i) { return fakeerp::precoTabela(i, 20, 2); }));
        fakeerp::serveEstoque(rig.erp,
                              FakeErpServer::generate(1500, [](int i) { return fakeerp::estoque(i, 20); }));
        fakeerp::serveCidades(rig.erp, FakeErpServer::generate(10, fakeerp::cidade));
        fakeerp::serveTiposEndereco(rig.erp, FakeErpServer::generate(4, fakeerp::tipoEndereco));
        fakeerp::serveTiposTelefone(rig.erp, FakeErpServer::generate(4, fakeerp::tipoTelefone));

        for (int i = 1; i <= 260; ++i)
            clientes.add(fakeerp::cliente(i));
        clientes.add({{"id", kRemotoCliente},
                      {"idPessoaHadrel", kPessoaCliente},
                      {"razaoSocial", "Mercado Central Ltda"},
                      {"cnpj", "12.345.678/0001-90"}});
        vinculos.setRows(QJsonArray{fakeerp::vinculo(kPessoaCliente, 2, true, "2024-03-05T11:00:00.000Z")},
                         {});
    }

    QJsonObject registroPedido(const QString &codigo, qint64 vendedor) const {
        return {{"idPedidoApp", codigo},
                {"idVendedor", vendedor},
                {"idCliente", kPessoaCliente},
                {"codFilial", 2},
                {"dataPedido",
                 rig.clock.now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))}, // the order's
                {"tipo", "VENDA"},
                {"valorTotal", 51.8},
                {"subtotal", 51.8},
                {"status", "finalizado"},
                {"syncStatus", "synced"},
                {"updatedAt", "2024-03-05T13:00:00.000Z"},
                {"itens", QJsonArray{QJsonObject{{"idProduto", 905},
                                                 {"idProdutoHadrel", 900},
                                                 {"quantidade", 2},
                                                 {"precoUnitario", 25.9},
                                                 {"valorTotal", 51.8}}}}};
    }

    void sql(const QString &statement, const QVariantList &values = {}) {
        db.database()->update(statement, values);
    }

    // One whole run; the last step reported is kept.
    SyncResult rodar() {
        SyncService service(SyncService::Services{
            db, rig.api, rig.auth, rateLimit, rig.clock, [] { return false; },
            [] { return PivraManagedAppUpdateDecision{}; }, SyncOperations::standard()});
        return service.sincronizar({.idPessoa = kPessoa, .nomeUsuario = QStringLiteral("ana")},
                                   [this](const SyncProgress &p) { etapa = p.step; });
    }
    bool completa() { return db.getUltimaSincronizacao(SyncControlKeys::sincronizacaoCompleta).has_value(); }

    DatabaseHelper &db = DatabaseHelper::instance();
    OrderSeed seed;
    ErpClientRig rig;
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
    fakeerp::FakeErpClientStore clientes{rig.erp};
    fakeerp::FakeErpDadosCompletos dados{rig.erp};
    fakeerp::FakeErpClientesLojas vinculos{rig.erp};
    FakeErpPedidos pedidos{rig.erp};
    qint64 idSemCodigo = 0;  // the server's copy of the order waiting for its ERP code
    qint64 idDoVendedor = 0; // the seller's order the download brings
    int etapa = 0;
};

void PrintTo(const Caso &c, std::ostream *os) {
    *os << c.nome;
}

TEST_P(SyncSessionEndTest, EndsTheRunAsAReloginInsideItsStepAndTheNextRunCompletes) {
    const Caso &caso = GetParam();
    if (caso.preparar)
        caso.preparar(*this);
    rig.erp.expireSessionWhen(caso.quando());
    LogFileCapture log;

    try {
        rodar();
        ADD_FAILURE() << "the run went on without the session";
    } catch (const DrevantReauthRequiredException &e) {
        EXPECT_EQ(e.message(), kSessaoExpirada) << "the session's end was swallowed before this";
    }
    EXPECT_TRUE(rig.erp.sessionExpired()) << "the request never came";
    EXPECT_EQ(etapa, caso.etapa) << "the run did not end in the step the session ended in";
    EXPECT_FALSE(completa());
    for (const QString &line : log.finish())
        EXPECT_FALSE(line.contains("Exception") && !line.contains("Exception: ")) << line.toStdString();

    // After the password.
    rig.signIn(QStringLiteral("access-99"), QStringLiteral("refresh-99"));
    const SyncResult r = rodar();
    // The order whose ERP code never came waits for the ERP, and says so.
    EXPECT_EQ(r.mensagem,
              "Sincronização concluída. Um pedido aguarda a entrada no ERP: nada a corrigir e nada "
              "a reenviar.")
        << r.incompletos.join(", ").toStdString() <<
        [&] {
            std::string s;
            for (const RegistroRecusado &x : r.recusas)
                s += "\n" + RegistroRecusado::linha(x).toStdString();
            return s;
        }()
        << [&] {
               std::string s;
               for (const Pedido &p : db.getAllPedidos())
                   s += "\n" + p.codigo.value_or("").toStdString() + " " + p.status.toStdString() + " " +
                        p.erroEnvio.value_or("").toStdString();
               return s;
           }();
    EXPECT_TRUE(completa());
}

const Caso kCasos[] = {
    {"Usuarios", 1, [] { return pedido("GET", "users"); }},
    {"Vendedores", 2, [] { return pedido("GET", "vendedores"); }},
    {"Lojas", 3, [] { return pedido("GET", "lojas"); }},
    {"NovoCliente", 4, [] { return pedido("POST", "clientes"); }},
    {"ClienteAlterado", 4, [] { return pedido("PUT", R"(clientes/\d+)"); }},
    {"TotalDeClientes", 5, [] { return pedido("GET", "clientes", "limit", "1"); },
     [](SyncSessionEndTest &t) {
         // A recent download: this one is a delta, and asks the ERP's total first.
         t.db.registrarSincronizacaoEm(QStringLiteral("clientes_api_since"), t.rig.clock.now().toUTC());
         t.db.registrarSincronizacaoEm(QStringLiteral("clientes_last_full_sync"), t.rig.clock.now().toUTC());
     }},
    {"SegundaPaginaDeClientes", 5, [] { return pedido("GET", "clientes", "page", "2"); }},
    {"MapaDeClientesDosContatos", 6, [] { return pedido("GET", "clientes", "limit", "200"); }},
    {"Enderecos", 6, [] { return pedido("GET", R"(clientes/\d+/enderecos)"); }},
    {"Emails", 7, [] { return pedido("POST", R"(clientes/\d+/emails)"); }},
    {"Telefones", 8, [] { return pedido("POST", R"(clientes/\d+/telefones)"); }},
    {"Produtos", 9, [] { return pedido("GET", "produtos", "page"); }},
    {"Fotos", 10, [] { return pedido("GET", "produtos/fotos"); }},
    {"Embalagens", 11, [] { return pedido("GET", "produtos/embalagens"); }},
    {"FormasDePagamento", 12, [] { return pedido("GET", "formas-pagamento"); }},
    {"CondicoesDePagamento", 13, [] { return pedido("GET", "condicoes-pagamento"); }},
    {"TabelasDePreco", 14, [] { return pedido("GET", "tabelas-preco"); }},
    {"PrecosPorTabela", 15, [] { return pedido("GET", "tabelas-preco/produtos"); }},
    {"EstoquePorCursor", 16, [] { return enesimo(2, pedido("GET", "produtos/estoque")); }},
    {"EstoquePorPagina", 16, [] { return pedido("GET", "produtos/estoque", "page", "2"); },
     [](SyncSessionEndTest &t) {
         fakeerp::serveEstoque(t.rig.erp,
                               FakeErpServer::generate(1500, [](int i) { return fakeerp::estoque(i, 20); }),
                               fakeerp::EstoqueModo::pagina);
     }},
    {"EnvioDeVinculos", 17, [] { return pedido("POST", "clientes-lojas/sync"); }},
    {"VinculosDoServidor", 17, [] { return pedido("GET", "clientes-lojas"); }},
    {"Cidades", 18, [] { return pedido("GET", "cidades"); }},
    {"TiposDeEndereco", 19, [] { return pedido("GET", "tipos-endereco"); }},
    {"TiposDeTelefone", 20, [] { return pedido("GET", "tipos-telefone"); }},
    {"ListaDePedidos", 21, [] { return pedido("GET", "pedidos", "page"); }},
    {"LoteDePedidos", 21, [] { return pedido("POST", "pedidos/batch"); }},
    {"BuscaDoPedidoAEnviar", 21, [] { return pedido("GET", "pedidos", "idPedidoApp", "P1"); }},
    {"CriacaoDoPedido", 21, [] { return pedido("POST", "pedidos"); }},
    // The first order read by its id: the one the run created, read back.
    {"LeituraDoPedidoAtualizado", 21, [] { return pedido("GET", R"(pedidos/\d+)"); }},
    {"LeituraDoPedidoCriado", 21,
     [] { return depoisDe(pedido("POST", "pedidos"), pedido("GET", R"(pedidos/\d+)")); }},
    {"ConfirmacaoRecente", 21, [] { return pedido("GET", "pedidos", "syncStatus"); }},
    {"ConfirmacaoSemCodigo", 21, [] { return enesimo(2, pedido("POST", "pedidos/batch")); }},
    {"ConfirmacaoPedidoAPedido", 21,
     [] { return depoisDe(pedido("POST", "pedidos/batch"), pedido("GET", R"(pedidos/\d+)")); },
     [](SyncSessionEndTest &t) {
         // Nothing for the download to fetch, and the confirmation's group answered with an
         // error: its orders are read one by one.
         t.pedidos.change(t.idDoVendedor, {{"idVendedor", kOutroVendedor}});
         t.rig.erp.appRoute("POST", "pedidos/batch").then(ScriptedReply::json(500, "{}"));
     }},
    {"BuscaDoCancelamento", 21, [] { return pedido("GET", "pedidos", "idPedidoApp", "C1"); }},
    {"Cancelamento", 21, [] { return pedido("DELETE", R"(pedidos/\d+)"); }},
    {"DadosCompletos", 22, [] { return pedido("POST", "clientes/dados-completos-batch"); }},
    {"PartesDoLoteDeDadosCompletos", 22,
     [] { return enesimo(2, pedido("POST", "clientes/dados-completos-batch")); },
     [](SyncSessionEndTest &t) { t.dados.setMaxIds(40); }},
};

INSTANTIATE_TEST_SUITE_P(Requests, SyncSessionEndTest, testing::ValuesIn(kCasos),
                         [](const testing::TestParamInfo<Caso> &info) {
                             return std::string(info.param.nome);
                         });

} // namespace
