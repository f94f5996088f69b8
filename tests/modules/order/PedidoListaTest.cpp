/*
 * Runs the order list against a seeded database: loading a period with its counters, filtering and
 * searching, caching, and the actions of an order's menu. Tests write raw rows, call the list's
 * functions and compare with what the tables hold or with what SQLite itself answers. A load reads
 * the period's orders, then narrows them by search and status; the counters follow the search but
 * not the status. Later tests change orders by status, copy or mass finalising and read the rows
 * back to see which columns moved.
 */
#include "modules/order/PedidoLista.h"
#include "database/modules/DatabasePedidos.h"
#include "models/RegistroRecusado.h"
#include "support/order/OrderSeed.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so each one works with its own OrderSeed. The
// helpers write rows directly, which allows states that the normal way of saving might not
// produce.
class PedidoListaTest : public testing::Test {
protected:
    void SetUp() override { seed.prepararPedidos(); }

    // Inserts an order and returns its id. Defaults go in just for missing keys, so a key passed
    // with a null value stays NULL.
    qint64 pedido(QVariantMap values) {
        for (const auto &[k, v] :
             std::initializer_list<std::pair<QString, QVariant>>{{"id_vendedor", seed.vendedor},
                                                                 {"id_loja", seed.loja},
                                                                 {"id_cliente", seed.cliente2},
                                                                 {"data_pedido", "2024-06-10T09:15:00.000"},
                                                                 {"status", "rascunho"}})
            if (!values.contains(k))
                values.insert(k, v);
        return seed.row("pedidos", values);
    }
    // The fixed columns are written over extra, so extra can add columns but can't change the
    // product, the price or the total of quantity x 10.
    qint64 item(qint64 idPedido, double quantidade, QVariantMap extra = {}) {
        extra.insert("id_pedido", idPedido);
        extra.insert("id_produto", seed.produtoUnidade);
        extra.insert("quantidade", quantidade);
        extra.insert("preco_unitario", 10.0);
        extra.insert("valor_total", quantidade * 10);
        return seed.row("pedidos_itens", extra);
    }
    // The raw row, for checks on columns and NULLs that a Pedido might not show as they are
    // stored.
    QVariantMap linha(qint64 id) {
        return seed.db().query("SELECT * FROM pedidos WHERE id = ?", {id}).value(0);
    }
    // The table name is put into the text because SQL can't bind an identifier as a parameter.
    int contar(const char *tabela) {
        return seed.db()
            .scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(tabela)))
            .toInt();
    }
    // Dereferences the result, so the order has to exist.
    Pedido lido(qint64 id) { return *OrderSeed::helper().getPedido(id); }
    // Passes no cache, so the rows come from the database on each call.
    PedidoLista::Carga carregar(PedidoLista::Filtros f) {
        return PedidoLista::carregar(OrderSeed::helper(), seed.vendedor, seed.loja, f);
    }
    // The whole of June 2024. Both end days belong to the period: an order at 08:00 is found with
    // 11 June as first and last day, while midnight of 1 July is outside.
    static PedidoLista::Filtros junho(const QString &busca = {}, std::optional<QString> status = {}) {
        return {QDate(2024, 6, 1), QDate(2024, 6, 30), busca, std::move(status)};
    }

    OrderSeed seed;
};

// One order per status, plus a second draft, an unknown status and an error on a synchronised
// order.
TEST_F(PedidoListaTest, CountersTotalAndStatusFilters) {
    // erro is a QVariant so that NULL, an empty text and a message can be told apart in the row.
    struct Linha {
        const char *status;
        double valor;
        QVariant erro;
    };
    const Linha linhas[] = {
        {"rascunho", 100, {}},   {"rascunho", 50, QString("")}, // an empty text is no error
        {"finalizado", 200, {}}, {"enviado", 10, {}},           {"sincronizado", 1000, "Exception: recusado"},
        {"fechado", 5, {}},      {"cancelado", 700, {}},        {"erro_sync", 1, {}},
        {"desconhecido", 2, {}},
    };
    // Keys are status plus value, such as "rascunho50", because the status alone is not unique
    // here.
    QHash<QString, qint64> ids;
    // One minute more per order gives each its own place, so the newest-first order is certain.
    int minuto = 0;
    for (const Linha &l : linhas)
        ids.insert(
            QString(l.status) + QString::number(l.valor),
            pedido({{"status", l.status},
                    {"valor_total", l.valor},
                    {"erro_envio", l.erro},
                    {"data_pedido", QString("2024-06-10T09:%1:00.000").arg(minuto++, 2, 10, QChar('0'))}}));
    // Outside the period, of another seller and of another store: never counted.
    pedido({{"data_pedido", "2024-07-01T00:00:00.000"}, {"valor_total", 9999}});
    const qint64 outroVendedor = seed.row("vendedores", {{"nome", "Bia"}});
    pedido({{"id_vendedor", outroVendedor}, {"valor_total", 9999}});

    const PedidoLista::Carga tudo = carregar(junho());
    // The synchronised order with an error counts twice, under its status and as a sync error,
    // next to the erro_sync one. The total leaves out the cancelled 700 and comes to 1368; the
    // unknown status has no counter but its 2 is in the total.
    EXPECT_EQ(tudo.contadores, (PedidoLista::Contadores{.rascunho = 2,
                                                        .finalizado = 1,
                                                        .enviado = 1,
                                                        .sincronizado = 1,
                                                        .fechado = 1,
                                                        .cancelado = 1,
                                                        .erroSincronizacao = 2,
                                                        .total = 100 + 50 + 200 + 10 + 1000 + 5 + 1 + 2}));
    // All nine are listed, the cancelled and the unknown one too.
    EXPECT_EQ(tudo.ids().size(), 9);
    EXPECT_EQ(tudo.ids().first(), ids.value("desconhecido2")) << "newest first";

    // The sync error filter goes by the error as well as the status, so the synchronised order
    // with a message appears under two filters.
    const struct {
        std::optional<QString> filtro;
        QList<qint64> esperado;
    } filtros[] = {
        {"sincronizado", {ids.value("sincronizado1000")}},
        {"erro_sincronizacao", {ids.value("erro_sync1"), ids.value("sincronizado1000")}},
        {"cancelado", {ids.value("cancelado700")}},
        {"rascunho", {ids.value("rascunho50"), ids.value("rascunho100")}},
    };
    // The filter is dereferenced for the trace, so each case needs one.
    for (const auto &f : filtros) {
        SCOPED_TRACE(f.filtro->toStdString());
        const PedidoLista::Carga c = carregar(junho({}, f.filtro));
        EXPECT_EQ(c.ids(), f.esperado);
        EXPECT_EQ(c.contadores, tudo.contadores) << "the filter never changes the footer";
    }

    // A period that ends before it starts is empty, not an error and not turned round.
    const PedidoLista::Carga invertido = carregar({QDate(2024, 6, 30), QDate(2024, 6, 1), {}, std::nullopt});
    EXPECT_TRUE(invertido.ids().isEmpty());
    EXPECT_EQ(invertido.contadores, PedidoLista::Contadores{});
    EXPECT_EQ(carregar(junho("   ")).ids().size(), 9) << "blanks search nothing";
    // The orders have no code, so the search has to reach the customer's name.
    EXPECT_EQ(carregar(junho("Padaria")).ids().size(), 9);
    EXPECT_TRUE(carregar(junho("Mercado")).ids().isEmpty());
}

// An order the ERP closed or cancelled before a change saved here reached it counts as the closed
// or cancelled order it is: under its status, out of the total when cancelled, no sync error and
// nothing to send; its card tells it apart (aviso, read in SQL as the order's rule reads
// it). A dismissed change counts as sent, and not to send. A refused change is a sync error still.
TEST_F(PedidoListaTest, AChangeThatDidNotReachTheErpCountsAsTheOrdersOwnState) {
    // Each case is a raw row with the answers expected twice: from the Pedido read back, and from
    // the summary that the list's SQL builds.
    const struct {
        const char *nome;
        QVariantMap linha;
        bool erroEnvio;
        bool aviso;
    } cases[] = {
        {"fechado antes",
         {{"status", "fechado"},
          {"sincronizado", 1},
          {"valor_total", 100},
          {"erro_envio", RegistroRecusado::motivoEncerradoAntesDaAlteracao(false)},
          {"erro_tipo", "encerrado_antes_da_alteracao"}},
         false,
         true},
        {"cancelado antes",
         {{"status", "cancelado"},
          {"sincronizado", 1},
          {"valor_total", 50},
          {"erro_envio", RegistroRecusado::motivoEncerradoAntesDaAlteracao(true)},
          {"erro_tipo", "encerrado_antes_da_alteracao"}},
         false,
         true},
        {"alteração dispensada",
         {{"status", "enviado"}, {"sincronizado", 0}, {"valor_total", 30}, {"erro_tipo", "dispensado"}},
         false,
         false},
        {"alteração recusada",
         {{"status", "erro_sync"},
          {"sincronizado", 0},
          {"alterado_apos_envio", 1},
          {"valor_total", 7},
          {"erro_envio", "Pedido já sincronizado (SYNCED_ORDER)"},
          {"erro_tipo", "alteracao_recusada"}},
         true,
         false},
    };
    int minuto = 0;
    // The date goes in here, a minute later per case, so the position in the list can be worked
    // out from the index.
    for (const auto &c : cases) {
        QVariantMap linha = c.linha;
        linha.insert("data_pedido", QString("2024-06-10T09:%1:00.000").arg(minuto++, 2, 10, QChar('0')));
        const Pedido p = lido(pedido(linha));
        // The rule on the loaded order; the loop below asks the same of the SQL. A case where the
        // two differ would show one thing on the card and another in the counters.
        EXPECT_EQ(PedidoLista::temErroEnvio(p), c.erroEnvio) << c.nome;
        EXPECT_EQ(PedidoLista::temAviso(p), c.aviso) << c.nome;
    }
    const PedidoLista::Carga carga = carregar(junho());
    // 100 + 30 + 7 = 137, without the cancelled 50. The dismissed change counts as sent although
    // its sincronizado is 0.
    EXPECT_EQ(
        carga.contadores,
        (PedidoLista::Contadores{
            .enviado = 1, .fechado = 1, .cancelado = 1, .erroSincronizacao = 1, .total = 100 + 30 + 7}));
    // Stops the test on a wrong size, because the loop below uses the position to index the cases.
    ASSERT_EQ(carga.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < carga.size(); ++i) {
        const auto &c = cases[std::size(cases) - 1 - i]; // newest first
        // posicoes holds indexes into the period's orders, so a load shares the period instead of
        // copying its rows.
        const PedidosListaPeriodo::Resumo &r = carga.periodo->pedidos.at(carga.posicoes.at(i));
        EXPECT_EQ(r.erroEnvio, c.erroEnvio) << c.nome;
        EXPECT_EQ(r.aviso, c.aviso) << c.nome;
    }
    EXPECT_EQ(carregar(junho({}, PedidoLista::kFiltroErroSincronizacao)).size(), 1);
    // The dismissed change has sincronizado 0 as well, but is not counted as waiting to be sent.
    EXPECT_EQ(OrderSeed::helper().countPedidosAEnviar(seed.loja, std::nullopt), 1) << "the refused change";
    EXPECT_EQ(OrderSeed::helper().countCancelamentosPendentes(seed.loja, std::nullopt), 0);
}

// Under each filter the load's rows, counters and drafts are the list's full query's: the
// orders of getPedidosComFiltros in its order, counted per status. Codes and client names hold
// what LIKE treats apart: letter case, '_' as any one character, accents and NULL codes.
TEST_F(PedidoListaTest, TheLoadIsTheFullQueryUnderEveryFilter) {
    // The name holds a literal '_' and the trade name a space in the same place, so "boi_g" has to
    // match both.
    const qint64 outro = seed.cliente("Açougue Boi_Gordo", {{"nome_fantasia", "BOI GORDO"}});
    // Status and code share the index i % 6, and the third of each six is a draft with a NULL
    // code.
    const char *const status[] = {"rascunho", "finalizado", "rascunho", "erro_sync", "enviado", "cancelado"};
    const QVariant codigos[] = {"P_7", "p-8 ÉL", QVariant(), "X9", "Sol 1", "ção"};
    // Customer, ERP code, status and error repeat every 4, 5, 6 and 7 orders, so the 23 rows mix
    // them in many ways. Orders of the same minute also check that ties are sorted as the full
    // query sorts them.
    for (int i = 0; i < 23; ++i)
        pedido(
            {{"status", status[i % 6]},
             {"codigo", i % 6 == 2 ? QVariant() : QVariant(codigos[i % 6].toString() + QString::number(i))},
             {"cod_ped_venda_hadrel",
              i % 5 == 0 ? QVariant(QString("H%1_%2").arg(i).arg(i % 3)) : QVariant()},
             {"id_cliente", i % 4 == 0   ? seed.cliente1
                            : i % 4 == 1 ? outro
                                         : seed.cliente2},
             {"valor_total", 10.5 * i},
             {"erro_envio", i % 7 == 0 ? QVariant("Exception: x") : QVariant()},
             // Runs of three orders at the same minute.
             {"data_pedido", QString("2024-06-10T09:%1:00.000").arg(i / 3, 2, 10, QChar('0'))}});

    const std::optional<QString> semStatus;
    const QString erroSync = PedidoLista::kFiltroErroSincronizacao;
    const struct {
        QString busca;
        std::optional<QString> status;
    } casos[] = {
        {{}, semStatus},     {{}, "rascunho"},    {{}, erroSync},          {"Padaria", semStatus},
        {"Sol", "rascunho"}, {"p_", semStatus},   {"boi_g", semStatus},    {"ÉL", semStatus},
        {"ção", erroSync},   {"h1", "cancelado"}, {"12345678", semStatus}, {"  X9 ", semStatus},
        {"zzz", semStatus},
    };
    // The expected rows, counters and drafts are worked out here from the full query with the
    // plain rules, then compared with the load, cached and fresh.
    for (const auto &c : casos) {
        SCOPED_TRACE(QString("'%1' %2").arg(c.busca, c.status.value_or("-")).toStdString());
        // The full query gets the trimmed text, or none when blank, while the load gets it as
        // typed and has to trim it itself.
        const QString busca = c.busca.trimmed();
        PedidoLista::Contadores contados;
        QList<qint64> esperado;
        QList<qint64> rascunhos;
        for (const Pedido &p : OrderSeed::helper().getPedidosComFiltros(
                 {seed.vendedor, seed.loja, QDate(2024, 6, 1), QDate(2024, 6, 30),
                  busca.isEmpty() ? std::nullopt : std::optional(busca)})) {
            const bool comErro = PedidoLista::temErroSincronizacao(p.status, PedidoLista::temErroEnvio(p));
            // Counted before the status filter is looked at, since the counters describe the
            // search and not the filtered rows.
            contados.rascunho += p.status == "rascunho";
            contados.finalizado += p.status == "finalizado";
            contados.enviado += p.status == "enviado";
            contados.cancelado += p.status == "cancelado";
            contados.erroSincronizacao += comErro;
            // The values are multiples of 0.5, which doubles hold exactly, so this sum can be
            // compared with == whatever the order of adding.
            contados.total += p.status == "cancelado" ? 0 : p.valorTotal;
            // The error filter is a rule over status and error; the others compare the status
            // itself.
            if (!c.status || (*c.status == erroSync ? comErro : p.status == *c.status)) {
                esperado << *p.id;
                // Drafts are taken from the filtered rows, so a filter on "cancelado" leaves this
                // list empty.
                if (p.status == "rascunho")
                    rascunhos << *p.id;
            }
        }

        const PedidoLista::Filtros filtros = junho(c.busca, c.status);
        // Read afresh, and from a cache whose search texts were read in the background.
        const auto cache = std::make_shared<PedidoLista::CachePeriodo>();
        // This load has the same period and no search, so it fills the cache; the next one can
        // then answer the search from what is kept.
        PedidoLista::carregar(OrderSeed::helper(), seed.vendedor, seed.loja, junho(), cache.get());
        EXPECT_EQ(
            PedidoLista::carregar(OrderSeed::helper(), seed.vendedor, seed.loja, filtros, cache.get()).ids(),
            esperado);
        const PedidoLista::Carga carga = carregar(filtros);
        EXPECT_EQ(carga.ids(), esperado);
        EXPECT_EQ(carga.contadores, contados);
        // The summary row has to agree with the order read on its own, so the list can draw a row
        // without loading the whole order.
        for (qsizetype i = 0; i < carga.size(); ++i) {
            const Pedido p = lido(carga.id(i));
            EXPECT_EQ(carga.linha(i).status, p.status);
            EXPECT_EQ(carga.linha(i).erroEnvio, PedidoLista::temErroEnvio(p));
        }
        // Gives the ids of the drafts the list shows under these filters, in the same order as the
        // list.
        EXPECT_EQ(PedidoLista::rascunhosMostrados(OrderSeed::helper(), seed.vendedor, seed.loja, filtros),
                  rascunhos);
    }
}

// The search answers as SQLite's LIKE does, character for character, on each text kept for it:
// byte search and character walk alike.
TEST_F(PedidoListaTest, TheSearchMatchesAsLike) {
    // Compares one term against many texts with SQLite as the reference, and names the first pair
    // that differs.
    const auto confere = [&](const QStringList &textos, const QString &termo) {
        // Cleaned once and used on both sides, so the check is about matching and not about
        // cleaning.
        const QString limpo = DatabasePedidos::limparFiltroBusca(termo);
        TextosBusca busca;
        for (const QString &texto : textos) {
            // An entry has to be opened before its text is added; a new one per text keeps result
            // i tied to text i.
            busca.novaEntrada();
            busca.adicionar(texto.toUtf8());
        }
        QList<bool> encontradas;
        // Fills one answer per entry, in the order they were added.
        PedidoLista::TermoBusca(limpo).marcar(busca, encontradas);
        for (qsizetype i = 0; i < textos.size(); ++i)
            if (encontradas.at(i) !=
                seed.db().scalar("SELECT ? LIKE ?", {textos.at(i), "%" + limpo + "%"}).toBool())
                return ::testing::AssertionFailure()
                       << textos.at(i).toStdString() << " / " << termo.toStdString();
        return ::testing::AssertionSuccess();
    };
    // Texts where bytes and characters part ways: empty, accents, a no-break space, an emoji of
    // four bytes and a NUL in the middle. The explicit length of 5 keeps what follows the NUL.
    const QStringList textos = {"P-102", "abc_DEF",   "xyz",
                                "",      "São Paulo", "a\u00A0b",
                                "😀x",    "AÉ_1",      QString::fromUtf8("a\xC3"),
                                "ab  c", "___",       QString::fromUtf8("ab\0cd", 5)};
    // '_' stands for one character, not one byte, so "_x" has to match the emoji followed by x.
    // LIKE folds letter case for ASCII alone: "P1" may differ in case, but "é" and "É" stay
    // different.
    for (const char *termo :
         {"p-1", "P1", "c_d", "C D", "_",   "__x", "são",     "s_o", "a\u00A0b", "a b", "😀",
          "_x",  "é",  "É",   "1",   "b  ", "",    "ABC_DEF", "x_",  "cd",       "ç"})
        EXPECT_TRUE(confere(textos, QString::fromUtf8(termo)));

    // Bytes that are no UTF-8 are read as SQLite reads them.
    for (const QByteArray &bytes :
         {QByteArray("\xFF\x9A\x80"), QByteArray("\xE1\x9A\x80"), QByteArray("\xC0\xA0x"),
          QByteArray("\x80\x80"
                     "a"),
          QByteArray("a\xC3"), QByteArray("\xF4\x90\x80\x80")})
        for (const QString &termo : {QString(QChar(0x1680)), QStringLiteral("a"), QStringLiteral("_"),
                                     QStringLiteral("__"), QStringLiteral(" x")}) {
            // The bytes go in directly, because text taken from a QString would already be valid
            // UTF-8.
            TextosBusca busca;
            busca.novaEntrada();
            busca.adicionar(bytes);
            QList<bool> encontradas;
            PedidoLista::TermoBusca(termo).marcar(busca, encontradas);
            // The cast makes SQLite treat the same bytes as text without changing them.
            EXPECT_EQ(encontradas.at(0),
                      seed.db().scalar("SELECT CAST(? AS TEXT) LIKE ?", {bytes, "%" + termo + "%"}).toBool())
                << bytes.toHex().toStdString() << " / " << termo.toStdString();
        }

    // And on random texts of the characters that differ.
    const QList<uint> pontos = QString::fromUtf8("aAbB_ 1é\u00A0😀").toUcs4();
    // A fixed seed, so a failing pair comes up again in the next run.
    QRandomGenerator random(7);
    // A text of 0 to max characters; bounded leaves out its upper limit, hence the + 1. The
    // characters are whole code points, so the emoji isn't split into surrogates.
    const auto aleatorio = [&](int max) {
        QList<uint> s;
        for (int n = random.bounded(max + 1); n > 0; --n)
            s << pontos.at(random.bounded(int(pontos.size())));
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(s.constData()), s.size());
    };
    // 200 terms of up to 3 characters against ten texts of up to 8 each; the first mismatch ends
    // the test.
    for (int i = 0; i < 200; ++i) {
        QStringList aleatorios;
        for (int n = 0; n < 10; ++n)
            aleatorios << aleatorio(8);
        ASSERT_TRUE(confere(aleatorios, aleatorio(3)));
    }
}

// A cache keeps the period's orders between loads only while nothing changed: a write here, a
// commit by another connection and another period are all seen by the next load.
TEST_F(PedidoListaTest, TheCacheSeesEveryChange) {
    // Alternates a change with a load through the same cache, and each load has to show the change
    // before it.
    const qint64 a = pedido({{"valor_total", 10}});
    // Shared, so every load without search also reads the search texts in the background.
    const auto cache = std::make_shared<PedidoLista::CachePeriodo>();
    const auto carregarComCache = [&](const PedidoLista::Filtros &f) {
        return PedidoLista::carregar(OrderSeed::helper(), seed.vendedor, seed.loja, f, cache.get());
    };
    const PedidoLista::Carga primeira = carregarComCache(junho());
    EXPECT_EQ(primeira.ids(), QList<qint64>{a});
    // Compares the pointers: the same period object means that nothing was read again, where equal
    // rows would not prove it.
    EXPECT_EQ(carregarComCache(junho()).periodo, primeira.periodo) << "nothing changed: read once";

    // A write through the same connection, which has to make the kept period invalid.
    OrderSeed::helper().marcarStatusPedido(a, "finalizado");
    EXPECT_EQ(carregarComCache(junho()).contadores.finalizado, 1);

    const qint64 b = pedido({{"data_pedido", "2024-06-11T08:00:00.000"}, {"codigo", "B1"}});
    EXPECT_EQ(carregarComCache(junho("b1")).ids(), QList<qint64>{b});

    {
        // A second connection to the same file, closed at the end of the block. Its commit passes
        // by the helper used for loading, so the cache has to notice it from the database.
        const std::shared_ptr<Database> outra = Database::open(seed.db().path());
        outra->execute("UPDATE pedidos SET codigo = 'C2' WHERE id = ?", {b});
    }
    EXPECT_TRUE(carregarComCache(junho("b1")).ids().isEmpty()) << "a commit by another connection";
    EXPECT_EQ(carregarComCache(junho("c2")).ids(), QList<qint64>{b});

    // The cache holds June; another period must not be answered with its rows.
    EXPECT_EQ(carregarComCache({QDate(2024, 6, 11), QDate(2024, 6, 11), {}, std::nullopt}).ids(),
              QList<qint64>{b});

    // A write while the search texts are read in the background is never lost.
    for (int i = 0; i < 20; ++i) {
        // Another period each time, so it is read and its search texts with it.
        const QDate fim(2024, 6, 29 + i % 2);
        // The last day alternates between 29 and 30 June, and this load starts the background
        // reading of the search texts.
        carregarComCache({QDate(2024, 6, 1), fim, {}, std::nullopt});
        // Comes right after the load, so it may fall before, during or after that reading. Texts
        // kept from before it would still hold the previous code, such as R4, and the search for
        // r5 would find nothing.
        seed.db().execute("UPDATE pedidos SET codigo = ? WHERE id = ?", {QString("R%1").arg(i), a});
        EXPECT_EQ(carregarComCache({QDate(2024, 6, 1), fim, QString("r%1").arg(i), std::nullopt}).ids(),
                  QList<qint64>{a})
            << i;
    }
}

// Finalising is offered for drafts and finalised orders, deleting for drafts alone. Finalising
// again and cancelling need a sent or synchronised order that has an ERP id and isn't waiting for
// the ERP's state.
TEST_F(PedidoListaTest, MenuEntriesFollowStatusAndErpId) {
    // Starts with a comma, and the keys before it end with one: joined, the two commas stand for
    // an empty entry between the order's actions and those of its document.
    const QString docs = ",salvar_pdf,imprimir,compartilhar,email";
    const struct {
        const char *status;
        std::optional<qint64> erp;
        QString chaves;
        bool aguardaEstadoErp = false; // a dismissed change: only looked at until the ERP's state comes
    } casos[] = {
        {"rascunho", {}, "editar,duplicar,finalizar,excluir," + docs},
        {"finalizado", {}, "editar,duplicar,finalizar," + docs},
        {"enviado", {}, "editar,duplicar," + docs},
        {"enviado", 77, "editar,duplicar,refinalizar,cancelar," + docs},
        {"sincronizado", 77, "editar,duplicar,refinalizar,cancelar," + docs},
        {"enviado", 77, "editar,duplicar," + docs, true},
        {"erro_sync", 77, "editar,duplicar," + docs},
        {"fechado", 77, "editar,duplicar," + docs},
        {"cancelado", 77, "editar,duplicar," + docs},
    };
    // Compared as one joined text, so the order of the entries is checked with their presence.
    for (const auto &c : casos)
        EXPECT_EQ(PedidoLista::entradasMenu(c.status, c.erp, c.aguardaEstadoErp).join(',').toStdString(),
                  c.chaves.toStdString())
            << c.status << " erp " << c.erp.has_value() << " aguarda " << c.aguardaEstadoErp;
}

// The row starts with values in each column the status change resets, and with money and a
// customer text it has to leave alone.
TEST_F(PedidoListaTest, StatusChangesWriteOnlyTheirColumns) {
    const qint64 id = pedido({{"status", "sincronizado"},
                              {"codigo", "5011006ABCD"},
                              {"valor_total", 90.5},
                              {"subtotal", 100},
                              {"desconto", 9.5},
                              {"frete", 3},
                              {"cliente_snapshot", "123.456.789-01 · Padaria Sol"},
                              {"sincronizado", 1},
                              {"alterado_via_erp", 1},
                              {"erro_envio", "Exception: falhou"},
                              {"ultima_sincronizacao", "2024-06-10T10:00:00.000"},
                              {"servidor_updated_at", "2024-06-10T10:00:01.000"}});
    item(id, 2);
    // Read before the ERP ids are stored, so this copy lacks them. Writing the whole order back
    // from it would wipe them out.
    const Pedido carregado = lido(id);
    // A synchronisation stores the ERP's ids after the list loaded the order.
    seed.db().execute(
        "UPDATE pedidos SET id_ped_venda_hadrel = 321, cod_ped_venda_hadrel = '9001' WHERE id = ?", {id});
    // Taken after the update, so it is the row as the status change finds it.
    const QVariantMap antes = linha(id);

    PedidoLista::escreverStatus(OrderSeed::helper(), carregado, "cancelado");
    QVariantMap depois = linha(id);
    EXPECT_EQ(depois.value("status"), "cancelado");
    EXPECT_EQ(depois.value("sincronizado"), 0);
    EXPECT_EQ(depois.value("alterado_via_erp"), 0);
    for (const char *nulo : {"erro_envio", "ultima_sincronizacao", "servidor_updated_at"})
        EXPECT_TRUE(depois.value(nulo).isNull()) << nulo;
    // Puts the old values back into the six columns checked above; whatever still differs from
    // antes would be a column that must not change.
    for (const char *coluna : {"status", "sincronizado", "alterado_via_erp", "erro_envio",
                               "ultima_sincronizacao", "servidor_updated_at"})
        depois.insert(coluna, antes.value(coluna));
    EXPECT_EQ(depois, antes) << "every other column stays, the ERP ids stored after the load too";
    // The item is still there, so the order was changed in place and its items were not lost.
    EXPECT_EQ(contar("pedidos_itens"), 1);
}

// A copy keeps customer, payment, kind and amounts, and starts over as a draft with a new code,
// the given date and no trace of having been sent.
TEST_F(PedidoListaTest, DuplicateCopiesColumnByColumnInOneTransaction) {
    // The time is passed in, so the dates of the copy can be compared exactly.
    const QDateTime agora(QDate(2024, 6, 12), QTime(15, 45, 10));
    const struct {
        const char *name;
        QVariant observacoes;
        QString esperado;
    } casos[] = {
        {"no notes", {}, "Pedido duplicado"},
        {"empty notes", QString(""), QString::fromUtf8("Cópia de: ")},
        {"notes", "entregar cedo", QString::fromUtf8("Cópia de: entregar cedo")},
    };
    // Seeded and shared by the passes, so the codes are repeatable but the generator moves on from
    // one copy to the next.
    QRandomGenerator random(3);
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.name);
        // The columns that a copy must clear are filled here, otherwise a NULL or 0 in the copy
        // would prove nothing. The ERP id uses the number of orders, which grows with each pass,
        // so it differs each time.
        const qint64 id = pedido({{"status", "sincronizado"},
                                  {"cod_filial", 2},
                                  {"codigo", QString("orig%1").arg(caso.name)},
                                  {"observacoes", caso.observacoes},
                                  {"valor_total", 42.0},
                                  {"subtotal", 40.0},
                                  {"acrescimo", 2.0},
                                  {"tipo", "BONIFICACAO"},
                                  {"id_forma", seed.formaBoleto},
                                  {"sincronizado", 1},
                                  {"alterado_via_erp", 1},
                                  {"alterado_apos_envio", 1},
                                  {"id_ped_venda_hadrel", 900 + contar("pedidos")},
                                  {"cod_ped_venda_hadrel", "9001"},
                                  {"erro_envio", "x"},
                                  {"cliente_snapshot", "snap"},
                                  {"servidor_updated_at", "2024-06-10T10:00:01.000"},
                                  {"ultima_sincronizacao", "2024-06-10T10:00:00.000"}});
        // The first item carries freight and insurance, which the copy drops, and a discount
        // percentage, which it keeps.
        item(id, 1, {{"valor_frete", 1.5}, {"valor_seguro", 2.5}, {"desconto_percentual", 5.0}});
        item(id, 3, {{"observacoes", "segundo"}});
        const qint64 copia = PedidoLista::duplicar(OrderSeed::helper(), lido(id), agora, &random);
        const QVariantMap c = linha(copia);
        const QVariantMap o = linha(id);
        // A fixed start for this order and date, then four characters from A to Z and 0 to 9.
        EXPECT_TRUE(QRegularExpression("^5011206[A-Z0-9]{4}$").match(c.value("codigo").toString()).hasMatch())
            << c.value("codigo").toString().toStdString();
        // NULL and empty notes are not the same: the first gives "Pedido duplicado", the second
        // the prefix with nothing after it.
        EXPECT_EQ(c.value("observacoes").toString(), caso.esperado);
        EXPECT_EQ(c.value("status"), "rascunho");
        EXPECT_EQ(c.value("data_pedido"), "2024-06-12T15:45:10.000");
        EXPECT_EQ(c.value("data_criacao"), "2024-06-12T15:45:10.000");
        EXPECT_EQ(c.value("sincronizado"), 0);
        EXPECT_EQ(c.value("alterado_via_erp"), 0);
        EXPECT_EQ(c.value("alterado_apos_envio"), 0) << "a new order has no change of a sent one";
        // Empty in the copy, so that it can't be taken for the order the ERP already knows.
        for (const char *nulo : {"ultima_sincronizacao", "id_ped_venda_hadrel", "cod_ped_venda_hadrel",
                                 "erro_envio", "cliente_snapshot", "servidor_updated_at"})
            EXPECT_TRUE(c.value(nulo).isNull()) << nulo;
        for (const char *igual : {"id_vendedor", "id_loja", "cod_filial", "id_cliente", "id_forma",
                                  "valor_total", "subtotal", "acrescimo", "tipo", "id_pessoa_cliente"})
            EXPECT_EQ(c.value(igual), o.value(igual)) << igual;
        // Sorted by id, so the items come in the order they were copied, which has to be that of
        // the original.
        const DbRows itens =
            seed.db().query("SELECT * FROM pedidos_itens WHERE id_pedido = ? ORDER BY id", {copia});
        // Ends the test on a wrong count, since the lines below read both positions.
        ASSERT_EQ(itens.size(), 2);
        EXPECT_EQ(itens.at(0).value("desconto_percentual"), 5.0);
        EXPECT_TRUE(itens.at(0).value("valor_frete").isNull());
        EXPECT_TRUE(itens.at(0).value("valor_seguro").isNull());
        EXPECT_EQ(itens.at(1).value("quantidade"), 3.0);
        EXPECT_EQ(itens.at(1).value("observacoes"), "segundo");
    }

    // A failing second item leaves no copy at all.
    const int pedidosAntes = contar("pedidos");
    const int itensAntes = contar("pedidos_itens");
    const qint64 id = pedido({{"codigo", "falha"}});
    item(id, 1);
    item(id, 2);
    // Refuses an item when its order already has one. It is created after the source's two items,
    // which it would have blocked, and lets the copy's first item in, so the failure comes
    // halfway.
    seed.db().executeScript("CREATE TRIGGER falha_item BEFORE INSERT ON pedidos_itens "
                            "WHEN (SELECT count(*) FROM pedidos_itens WHERE id_pedido = NEW.id_pedido) >= 1 "
                            "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END;");
    EXPECT_THROW(PedidoLista::duplicar(OrderSeed::helper(), lido(id), agora), std::exception);
    // The added order is the source itself: the copy's order row and first item were rolled back
    // with the failed second one.
    EXPECT_EQ(contar("pedidos"), pedidosAntes + 1);
    EXPECT_EQ(contar("pedidos_itens"), itensAntes + 2);
}

// The result counts finalised orders, orders skipped for having no items, and errors; an order
// that is no longer a draft falls under none of these.
TEST_F(PedidoListaTest, FinalizeAllSkipsOrdersWithoutItemsOrNoLongerDrafts) {
    QList<Pedido> pedidos;
    for (int i = 0; i < 4; ++i) {
        const qint64 id = pedido({{"codigo", QString("R%1").arg(i)}});
        // The fourth order stays without an item and has to remain a draft.
        if (i < 3)
            item(id, 1);
        pedidos << lido(id);
    }
    // Shown as a draft, sent by a synchronisation before the user confirmed.
    const qint64 enviado = pedido({{"codigo", "E1"}, {"status", "enviado"}, {"sincronizado", 1}});
    item(enviado, 1);
    pedidos << lido(enviado);
    const PedidoLista::ResultadoFinalizarTodos r = PedidoLista::finalizarTodos(OrderSeed::helper(), pedidos);
    // Five orders go in and the message accounts for four, leaving out the one already sent.
    // Without errors there is no line about them.
    EXPECT_EQ(r.mensagem(),
              QString::fromUtf8("3 pedido(s) finalizado(s) com sucesso!\n1 pedido(s) ignorado(s) por "
                                "não terem itens."));
    EXPECT_EQ(seed.db().scalar("SELECT count(*) FROM pedidos WHERE status = 'finalizado'").toInt(), 3);
    EXPECT_EQ(linha(pedidos.at(3).id.value()).value("status"), "rascunho");
    // Neither status nor sync flag moves, so a sent order isn't queued to be sent again.
    EXPECT_EQ(linha(enviado).value("status"), "enviado");
    EXPECT_EQ(linha(enviado).value("sincronizado"), 1);
    // Parts that are zero are left out of the text, so errors alone give one line without a
    // leading break.
    EXPECT_EQ((PedidoLista::ResultadoFinalizarTodos{0, 0, 2}).mensagem(), "2 erro(s) ao finalizar.");
}

// " 77 " is accepted with its blanks, "B7" is refused for its letter, and a seller without a code
// is refused too. Ana Souza is not added here but comes with the seed.
TEST_F(PedidoListaTest, ValidSellersHaveAnErpPersonIdOrANumericCode) {
    seed.row("vendedores", {{"nome", "Zeca"}, {"codigo", " 77 "}});
    seed.row("vendedores", {{"nome", "Bruno"}, {"codigo", "B7"}});
    seed.row("vendedores", {{"nome", "Carla"}});
    QStringList nomes;
    for (const Vendedor &v : PedidoLista::vendedoresLocaisValidos(OrderSeed::helper()))
        nomes << v.nome;
    // Compares the whole list, so a refused seller that slips in fails as well as a missing one.
    EXPECT_EQ(nomes, QStringList({"Ana Souza", "Zeca"}));
}

} // namespace
