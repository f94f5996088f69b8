/*
 * Checks the tally of records not yet sent to the server, one kind of record at a time. The
 * fixture creates a store, a seller, a route and a route run for other rows to refer to. Each case
 * then inserts a single row, and the test compares the counts taken just before and just after it.
 * Comparing differences matters because the fixture's own rows count too, and rows from earlier
 * cases stay in the database.
 */
#include "database/modules/DatabaseNaoEnviados.h"

#include "database/ClientesTestFixture.h"

#include <gtest/gtest.h>

namespace {

// Holds the ids that the row builders read, so pedido, rotaNova and execucaoNova give usable rows
// only once SetUp has filled them in.
class DatabaseNaoEnviadosTest : public ClientesTestFixture {
protected:
    // The order matters: rotaNova reads vendedor and loja, and execucaoNova reads rota, so each
    // row must exist before the next is built.
    void SetUp() override {
        ClientesTestFixture::SetUp();
        loja = row("lojas", {{"nome", "Centro"}, {"data_criacao", kCriacao}});
        vendedor = row("vendedores", {{"nome", "Ana"}, {"data_criacao", kCriacao}});
        rota = row("rotas", rotaNova());
        execucao = row("rota_execucao", execucaoNova());
    }
    DadosNaoEnviados contar() { return DatabaseNaoEnviados::contar(*db); }

    // A client the server has, to hang contacts and links on without counting it.
    qint64 clienteEnviado() {
        return cliente(QString("Enviado %1").arg(++enviados), {{"sincronizado", 1}, {"id_pessoa", enviados}});
    }
    // idErp is null unless given, which stands for an order the ERP never received. That is what
    // separates a cancellation still to be sent from one that nobody waits for.
    QVariantMap pedido(const QString &status, int sincronizado, QVariant idErp = {}) {
        return {{"id_vendedor", vendedor},      {"id_loja", loja},
                {"id_cliente", clienteA},       {"data_pedido", kCriacao},
                {"data_criacao", kCriacao},     {"status", status},
                {"sincronizado", sincronizado}, {"id_ped_venda_hadrel", idErp}};
    }

    QVariantMap rotaNova() {
        return {
            {"nome", "Segunda"}, {"id_vendedor", vendedor}, {"id_loja", loja}, {"data_criacao", kCriacao}};
    }
    QVariantMap execucaoNova() {
        return {{"id_rota", rota},
                {"data_execucao", QString("2024-03-%1T08:00:00").arg(10 + ++execucoes)},
                {"data_ultima_atualizacao", kCriacao}};
    }

    qint64 loja = 0;
    qint64 vendedor = 0;
    qint64 rota = 0;
    qint64 execucao = 0;
    // Raised by each clienteEnviado call so that the clients get different names.
    int enviados = 0;
    int execucoes = 0;
};

// Each record adds to the count of its kind exactly when its upload would still send it, or when
// it is work no synchronisation sends.
TEST_F(DatabaseNaoEnviadosTest, CountsWhatEachUploadWouldStillSend) {
    using D = DadosNaoEnviados;
    // values is a function, so any client a case needs is inserted only when its turn comes. An
    // empty added means that the row must leave all the counts as they were.
    const struct {
        const char *what;
        QString table;
        std::function<QVariantMap()> values;
        D added;
    } cases[] = {
        {"finalised order", "pedidos", [&] { return pedido("finalizado", 0); }, {.pedidos = 1}},
        {"refused order", "pedidos", [&] { return pedido("erro_sync", 0); }, {.pedidos = 1}},
        {"cancellation the ERP waits for",
         "pedidos",
         [&] { return pedido("cancelado", 0, 77); },
         {.cancelamentos = 1}},
        {"cancellation of an order the ERP never had", "pedidos", [&] { return pedido("cancelado", 0); }, {}},
        {"cancellation sent", "pedidos", [&] { return pedido("cancelado", 1, 78); }, {}},
        {"order accepted", "pedidos", [&] { return pedido("finalizado", 1); }, {}},
        {"order sent, parity awaited", "pedidos", [&] { return pedido("enviado", 0, 79); }, {}},
        {"draft", "pedidos", [&] { return pedido("rascunho", 0); }, {.rascunhos = 1}},
        // No upload sends a draft, so its flag says nothing of the server having it.
        {"draft flagged as sent", "pedidos", [&] { return pedido("rascunho", 1); }, {.rascunhos = 1}},
        {"draft whose flag was never written",
         "pedidos",
         [&] {
             // Replaces the 0 from pedido with a null. Together with the two cases above, this
             // shows a draft counted with its flag at 0, 1 and null.
             QVariantMap m = pedido("rascunho", 0);
             m["sincronizado"] = QVariant();
             return m;
         },
         {.rascunhos = 1}},
        {"route", "rotas", [&] { return rotaNova(); }, {.rotas = 1}},
        {"route run", "rota_execucao", [&] { return execucaoNova(); }, {.execucoesRota = 1}},
        {"visit outcome",
         "rota_execucao_status",
         [&] {
             // Hangs on the run made in SetUp, so only visitas may move and execucoesRota must
             // not.
             return QVariantMap{{"id_execucao", execucao},
                                {"id_cliente", clienteEnviado()},
                                {"status", "sem_pedido"},
                                {"data_atualizacao", kCriacao}};
         },
         {.visitas = 1}},
        {"route stop",
         "rotas_clientes",
         [&] {
             // Joins the route made in SetUp. A stop has no count of its own and must not raise
             // rotas a second time.
             return QVariantMap{{"id_rota", rota},
                                {"id_cliente", clienteEnviado()},
                                {"ordem", 1},
                                {"data_criacao", kCriacao}};
         },
         {}},
        {"new client",
         "clientes",
         [] {
             return QVariantMap{{"razao_social", "Novo"}, {"data_criacao", kCriacao}, {"novo_cliente", 1}};
         },
         {.clientes = 1}},
        {"changed client",
         "clientes",
         [] {
             // Has a server id but no sent flag, so being known to the server is not enough to
             // leave the count.
             return QVariantMap{{"razao_social", "Mudou"}, {"data_criacao", kCriacao}, {"id_pessoa", 500}};
         },
         {.clientes = 1}},
        {"client whose flag was never written",
         "clientes",
         [] {
             // The null is written explicitly. In SQL a null is not equal to 0, so a plain
             // comparison with 0 would miss this client.
             return QVariantMap{
                 {"razao_social", "Antigo"}, {"data_criacao", kCriacao}, {"sincronizado", QVariant()}};
         },
         {.clientes = 1}},
        {"client as the server has it",
         "clientes",
         [] {
             // Differs from the changed client in the flag that matters here: sincronizado at 1
             // takes it out of the count.
             return QVariantMap{{"razao_social", "Igual"}, {"data_criacao", kCriacao}, {"sincronizado", 1}};
         },
         {}},
        {"address",
         "enderecos_cliente",
         [&] {
             return QVariantMap{{"id_cliente", clienteEnviado()}, {"endereco", "Rua A"}};
         },
         {.enderecos = 1}},
        {"address with its postal code only",
         "enderecos_cliente",
         [&] {
             // A postal code alone is enough content for the address to count, even with no
             // street.
             return QVariantMap{{"id_cliente", clienteEnviado()}, {"cep", "01001-000"}};
         },
         {.enderecos = 1}},
        {"empty default address",
         "enderecos_cliente",
         [&] {
             // Spaces in the street and an empty number are treated as no content, so this default
             // address is not waiting to be sent.
             return QVariantMap{
                 {"id_cliente", clienteEnviado()}, {"padrao", 1}, {"endereco", "  "}, {"numero", ""}};
         },
         {}},
        {"address sent",
         "enderecos_cliente",
         [&] {
             return QVariantMap{{"id_cliente", clienteEnviado()}, {"endereco", "Rua B"}, {"sincronizado", 1}};
         },
         {}},
        {"phone",
         "telefones_cliente",
         [&] {
             return QVariantMap{{"id_cliente", clienteEnviado()}, {"telefone", "(11) 9999-0000"}};
         },
         {.telefones = 1}},
        {"phone without a digit",
         "telefones_cliente",
         [&] {
             // The text is not empty, but a phone needs at least one digit to count.
             return QVariantMap{{"id_cliente", clienteEnviado()}, {"telefone", "sem número"}};
         },
         {}},
        {"phone sent",
         "telefones_cliente",
         [&] {
             return QVariantMap{
                 {"id_cliente", clienteEnviado()}, {"telefone", "11 3333-0000"}, {"sincronizado", 1}};
         },
         {}},
        {"e-mail",
         "emails_cliente",
         [&] {
             return QVariantMap{{"id_cliente", clienteEnviado()}, {"email", "a@b.com"}};
         },
         {.emails = 1}},
        {"blank e-mail",
         "emails_cliente",
         [&] {
             // Three spaces count as no e-mail at all, in the same way as the blank address.
             return QVariantMap{{"id_cliente", clienteEnviado()}, {"email", "   "}};
         },
         {}},
        {"e-mail sent",
         "emails_cliente",
         [&] {
             return QVariantMap{{"id_cliente", clienteEnviado()}, {"email", "c@d.com"}, {"sincronizado", 1}};
         },
         {}},
        {"store link changed here",
         "clientes_lojas",
         [&] {
             // Links use pendente_sync, which runs the opposite way to sincronizado: here 1 means
             // the row is still to be sent.
             return QVariantMap{{"id_cliente", clienteEnviado()},
                                {"id_loja", loja},
                                {"data_vinculacao", kCriacao},
                                {"pendente_sync", 1}};
         },
         {.vinculos = 1}},
        {"store link as the server has it",
         "clientes_lojas",
         [&] {
             // The flag is left out, so this also checks that a link is not pending unless
             // something marks it.
             return QVariantMap{
                 {"id_cliente", clienteEnviado()}, {"id_loja", loja}, {"data_vinculacao", kCriacao}};
         },
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Built before the first count, because values() may insert a client of its own. That
        // client is then in both counts and cannot show up in the difference.
        const QVariantMap values = c.values();
        const D before = contar();
        // The only insert between the two counts, so whatever changes comes from this row.
        row(c.table, values);
        const D after = contar();
        // Every count is compared, not just the expected one, so a row counted under two kinds
        // fails as well. A refused order, for example, must raise pedidos by 1 and leave the other
        // ten differences at 0.
        EXPECT_EQ(after.pedidos - before.pedidos, c.added.pedidos);
        EXPECT_EQ(after.cancelamentos - before.cancelamentos, c.added.cancelamentos);
        EXPECT_EQ(after.clientes - before.clientes, c.added.clientes);
        EXPECT_EQ(after.enderecos - before.enderecos, c.added.enderecos);
        EXPECT_EQ(after.telefones - before.telefones, c.added.telefones);
        EXPECT_EQ(after.emails - before.emails, c.added.emails);
        EXPECT_EQ(after.vinculos - before.vinculos, c.added.vinculos);
        EXPECT_EQ(after.rascunhos - before.rascunhos, c.added.rascunhos);
        EXPECT_EQ(after.rotas - before.rotas, c.added.rotas);
        EXPECT_EQ(after.execucoesRota - before.execucoesRota, c.added.execucoesRota);
        EXPECT_EQ(after.visitas - before.visitas, c.added.visitas);
    }
}

} // namespace
