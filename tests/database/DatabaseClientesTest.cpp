/*
 * Exercises the client data layer end to end: lookups, dependents, photos, store links and the
 * exchange of those links with a server. Tests set up rows with raw inserts or with
 * DatabaseClientes itself, call it through its static functions or through helper(), and then read
 * the tables back. Expected timestamps come from the same fixture clock that is handed to the
 * code, so they can be compared exactly as long as they are computed before the clock advances.
 * The link tests revolve around one clientes_lojas row per client and store, whose active flag,
 * pending flag and edit times are written both by local edits and by server changes.
 */
#include "database/modules/DatabaseClientes.h"
#include "database/ClientesTestFixture.h"
#include "utils/DateTimeCodec.h"

#include <QTimeZone>

#include <functional>

namespace {

class ClientesTest : public ClientesTestFixture {
protected:
    // The three fixed columns are inserted after extra is copied, so they win over equal keys in
    // it. The code is a QVariant so that a test can also create a store with no code.
    qint64 loja(const QString &nome, const QVariant &codigo, const QVariantMap &extra = {}) {
        QVariantMap values = extra;
        values.insert("nome", nome);
        values.insert("codigo", codigo);
        values.insert("data_criacao", kCriacao);
        return row("lojas", values);
    }
    // An empty result means the pair has no row at all, which differs from a row that exists with
    // ativo 0. Since only the first row is returned, duplicates have to be ruled out with a
    // separate count.
    std::optional<DbRow> vinculo(qint64 idCliente, qint64 idLoja) {
        return db->queryFirst("SELECT * FROM clientes_lojas WHERE id_cliente = ? AND id_loja = ?",
                              {idCliente, idLoja});
    }
    // The return value has two meanings: the new row's id for a first link, but the number of
    // updated rows when the pair already exists. The link date follows the clock, so advancing it
    // before a re-link changes data_vinculacao.
    qint64 vincular(qint64 idCliente, qint64 idLoja) {
        return DatabaseClientes::insertClienteLoja(
            *db, {.idCliente = idCliente, .idLoja = idLoja, .dataVinculacao = clock.now()}, clock);
    }
    QStringList nomes(const QList<Cliente> &clientes) {
        QStringList result;
        for (const Cliente &c : clientes)
            result << c.razaoSocial;
        return result;
    }
    // Reads the clock on each call, so the result is the edit time of the last write only while
    // the clock has not advanced since then.
    QString agoraUtc() const { return DateTimeCodec::toIso(clock.now().toUTC()); }
};

// The searched text may be punctuated freely, but the stored text is matched only in certain
// shapes, and these differ by document. Blanks in a stored CPF are tolerated while blanks in a
// stored CNPJ are not, and a slash inside a stored CPF prevents the match. A change to either
// lookup must keep that difference.
TEST_F(ClientesTest, CnpjAndCpfLookupsCompareDigitsAgainstTheStoredPunctuation) {
    const qint64 soDigitos = cliente("CNPJ só dígitos", {{"cnpj", "12345678000190"}});
    cliente("CNPJ com espaços", {{"cnpj", "98 765 432 0001 10"}});
    const qint64 formatado = cliente("CNPJ formatado", {{"cnpj", "11.222.333/0001-44"}});
    const qint64 cpfEspacos = cliente("CPF com espaços", {{"cpf", "123 456 789 09"}});
    cliente("CPF com barra", {{"cpf", "987/654/321-00"}});

    struct Case {
        const char *name;
        // The lookup is held back in a lambda so that it runs inside the loop, where its failure
        // is reported with the case name.
        std::function<std::optional<Cliente>()> lookup;
        std::optional<qint64> expected;
    };
    // The optional last argument leaves one client out, so that a client being edited is not
    // reported as its own duplicate. Searching 12345678000190 while excluding soDigitos finds
    // nothing; excluding formatado instead still finds soDigitos.
    const Case cases[] = {
        {"formatted CNPJ, stored digits",
         [&] { return DatabaseClientes::getClienteByCnpj(*db, "12.345.678/0001-90"); }, soDigitos},
        {"digits, stored formatted",
         [&] { return DatabaseClientes::getClienteByCnpj(*db, "11222333000144"); }, formatado},
        {"stored CNPJ with blanks",
         [&] { return DatabaseClientes::getClienteByCnpj(*db, "98.765.432/0001-10"); }, std::nullopt},
        {"CNPJ of the client being edited",
         [&] { return DatabaseClientes::getClienteByCnpj(*db, "12345678000190", soDigitos); }, std::nullopt},
        {"CNPJ, another client excluded",
         [&] { return DatabaseClientes::getClienteByCnpj(*db, "12345678000190", formatado); }, soDigitos},
        {"CPF, stored with blanks", [&] { return DatabaseClientes::getClienteByCpf(*db, "123.456.789-09"); },
         cpfEspacos},
        {"stored CPF with a slash", [&] { return DatabaseClientes::getClienteByCpf(*db, "987.654.321-00"); },
         std::nullopt},
        {"CPF of the client being edited",
         [&] { return DatabaseClientes::getClienteByCpf(*db, "12345678909", cpfEspacos); }, std::nullopt},
        {"CNPJ digits are not a CPF",
         [&] { return DatabaseClientes::getClienteByCpf(*db, "12345678000190"); }, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<Cliente> found = c.lookup();
        // The id of a Cliente is itself optional, so both branches give an optional and a missing
        // client compares equal to an expected nullopt.
        EXPECT_EQ(found ? found->id : std::nullopt, c.expected) << c.name;
    }

    // Without a digit there is nothing to look for: not even the table is read.
    const auto vazio = Database::open(":memory:");
    // A null string, blanks alone, and letters with punctuation all reduce to zero digits.
    for (const QString &texto : {QString(), QStringLiteral("   "), QStringLiteral("abc./-")}) {
        EXPECT_FALSE(DatabaseClientes::getClienteByCnpj(*vazio, texto).has_value());
        EXPECT_FALSE(DatabaseClientes::getClienteByCpf(*vazio, texto).has_value());
    }
}

TEST_F(ClientesTest, ClientsOfAStoreAreTheActivelyLinkedOnesOnceByName) {
    // Zeta is linked to both stores and is inserted first, so the test would notice a client
    // repeated per link or a list left in insertion order.
    const qint64 centro = loja("Centro", "1"), norte = loja("Norte", "2");
    const qint64 zeta = cliente("Zeta"), desvinculado = cliente("Desvinculado"),
                 outra = cliente("Outra loja");
    for (const auto &[c, l] : {std::pair{zeta, centro},
                               {clienteB, centro},
                               {clienteA, centro},
                               {desvinculado, centro},
                               {outra, norte},
                               {zeta, norte}})
        vincular(c, l);
    // Unlinking an active pair keeps its row and marks it inactive, so the store queries have to
    // filter on the flag and not merely on the row's presence.
    DatabaseClientes::deleteClienteLoja(*db, desvinculado, centro, clock);

    EXPECT_EQ(nomes(DatabaseClientes::getClientesByLoja(*db, centro)),
              QStringList({"Cliente A", "Cliente B", "Zeta"}));
    // No order is expected of the bare ids, hence both sides are sorted before the comparison.
    QList<qint64> ids = DatabaseClientes::getIdsClientesByLoja(*db, centro);
    std::sort(ids.begin(), ids.end());
    QList<qint64> esperados = {zeta, clienteB, clienteA};
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(ids, esperados) << "the same clients, ids alone";
    // The full list ignores links: the unlinked client and the one from the other store both
    // appear.
    EXPECT_EQ(nomes(helper().getAllClientes()),
              QStringList({"Cliente A", "Cliente B", "Desvinculado", "Outra loja", "Zeta"}));
}

// Rows in the eight dependent tables go away with the client, whereas a store link, route stop,
// visit or order blocks the delete. A blocked delete must leave the dependents untouched too, not
// just the client.
TEST_F(ClientesTest, ClientDeleteTakesItsDependentsOrIsRefusedWhole) {
    const QStringList dependentes = {"responsaveis",
                                     "clientes_formas_pagamento",
                                     "clientes_condicoes_pagamento",
                                     "clientes_tabelas_preco",
                                     "enderecos_cliente",
                                     "emails_cliente",
                                     "telefones_cliente",
                                     "clientes_fotos"};
    // Writes exactly one row into each table named in dependentes, which is why the expected total
    // is the size of that list. A table added to the list needs an insert here as well.
    const auto comDependentes = [&](const QString &nome) {
        const qint64 id = cliente(nome);
        DatabaseClientes::insertResponsavel(*db, {.idCliente = id, .nome = "Maria"});
        DatabaseClientes::insertClienteFormaPagamento(*db, id, 1, "Boleto");
        DatabaseClientes::insertClienteCondicaoPagamento(*db, id, 2, "30 dias");
        DatabaseClientes::insertClienteTabelaPreco(*db, id, 3, "Atacado", "AT");
        DatabaseClientes::insertEnderecoCliente(*db, {.idCliente = id, .endereco = "Rua A"}, clock);
        DatabaseClientes::insertEmailCliente(*db, {.idCliente = id, .email = "a@b.com"}, clock);
        DatabaseClientes::insertTelefoneCliente(*db, {.idCliente = id, .telefone = "1133334444"}, clock);
        DatabaseClientes::insertClienteFoto(*db, {.idCliente = id, .dataCriacao = clock.now()});
        return id;
    };
    // Table names cannot be bound as SQL parameters, so they are concatenated from the fixed list
    // above; the client id is still bound.
    const auto linhas = [&](qint64 id) {
        int total = 0;
        for (const QString &t : dependentes)
            total += db->scalar("SELECT COUNT(*) FROM " + t + " WHERE id_cliente = ?", {id}).toInt();
        return total;
    };

    const qint64 livre = comDependentes("Livre");
    // Confirms that all eight rows exist first; without this, the zero after the delete would
    // prove nothing.
    EXPECT_EQ(linhas(livre), dependentes.size());
    EXPECT_EQ(helper().deleteCliente(livre), 1);
    EXPECT_EQ(linhas(livre), 0);
    EXPECT_FALSE(helper().getCliente(livre).has_value());

    const qint64 lojaId = loja("Centro", "1");
    const qint64 vendedor = row("vendedores", {{"nome", "Ana"}, {"data_criacao", kCriacao}});
    const qint64 rota =
        row("rotas",
            {{"nome", "Rota"}, {"id_vendedor", vendedor}, {"id_loja", lojaId}, {"data_criacao", kCriacao}});
    const qint64 execucao =
        row("rota_execucao",
            {{"id_rota", rota}, {"data_execucao", kCriacao}, {"data_ultima_atualizacao", kCriacao}});
    // Each entry adds a single kind of reference to a fresh client, so every kind must block the
    // delete by itself. The route and its execution are created beforehand because the rows below
    // point to them.
    const std::pair<QString, std::function<void(qint64)>> referencias[] = {
        {"store link", [&](qint64 id) { vincular(id, lojaId); }},
        {"route stop",
         [&](qint64 id) {
             row("rotas_clientes",
                 {{"id_rota", rota}, {"id_cliente", id}, {"ordem", 1}, {"data_criacao", kCriacao}});
         }},
        {"route visit",
         [&](qint64 id) {
             row("rota_execucao_status", {{"id_execucao", execucao},
                                          {"id_cliente", id},
                                          {"status", "visitado"},
                                          {"data_atualizacao", kCriacao}});
         }},
        {"order",
         [&](qint64 id) {
             row("pedidos", {{"id_vendedor", vendedor},
                             {"id_loja", lojaId},
                             {"id_cliente", id},
                             {"data_pedido", kCriacao},
                             {"data_criacao", kCriacao}});
         }},
    };
    for (const auto &[nome, referir] : referencias) {
        const qint64 id = comDependentes(nome);
        referir(id);
        EXPECT_THROW(helper().deleteCliente(id), DatabaseError) << nome.toStdString();
        EXPECT_TRUE(helper().getCliente(id).has_value()) << nome.toStdString();
        // A delete that removed dependents before hitting the reference, without undoing it, would
        // show a smaller total here.
        EXPECT_EQ(linhas(id), dependentes.size()) << nome.toStdString();
    }
    // Deleting a client that is already gone answers 0 rows and does not throw.
    EXPECT_EQ(helper().deleteCliente(livre), 0);
}

TEST_F(ClientesTest, ClientWritesAddTheMissingPersonCodeColumnAndRewriteEveryColumn) {
    // Puts the table in the state of a database without this column; the insert has to add it
    // before it can store codPessoa 70.
    db->execute("ALTER TABLE clientes DROP COLUMN cod_pessoa");
    Cliente cliente{.id = 40,
                    .idPessoa = 7,
                    .codPessoa = 70,
                    .razaoSocial = "Novo",
                    .cnpj = "1",
                    .dataCriacao = clock.now(),
                    .novoCliente = true};
    EXPECT_EQ(helper().insertCliente(cliente), 40);
    // Comparing whole maps covers every mapped field at once, so a column left out of the insert
    // or of the read shows up here.
    EXPECT_EQ(helper().getCliente(40)->toMap(), cliente.toMap());

    // Fields emptied here must reach the database as NULL. An update that skipped absent values
    // would leave cnpj at "1" and fail the comparison below.
    cliente.codPessoa.reset();
    cliente.cnpj.reset();
    cliente.novoCliente = false;
    cliente.ultimaSincronizacao = clock.now().toUTC();
    // The column is dropped again so that the update must add it by itself; relying on a
    // remembered check from the earlier insert would fail.
    db->execute("ALTER TABLE clientes DROP COLUMN cod_pessoa");
    EXPECT_EQ(helper().updateCliente(cliente), 1);
    EXPECT_EQ(helper().getCliente(40)->toMap(), cliente.toMap());
    EXPECT_EQ(helper().getClienteByIdPessoa(7)->id, 40);

    // An update without an id, or with an id that has no row, changes nothing and answers 0. It
    // must not fall back to inserting.
    cliente.id.reset();
    EXPECT_EQ(helper().updateCliente(cliente), 0);
    cliente.id = 41;
    EXPECT_EQ(helper().updateCliente(cliente), 0);
    // Person 7 already belongs to client 40, and two clients may not share one person id.
    EXPECT_THROW(helper().insertCliente(
                     Cliente{.idPessoa = 7, .razaoSocial = "Mesma pessoa", .dataCriacao = clock.now()}),
                 DatabaseError);
}

// The order is the marked photo first, then ascending codFoto, with a missing code ahead of any
// number. Among 5, 2 and no code, the photo without a code wins; once 9 is marked it wins despite
// having the highest code.
TEST_F(ClientesTest, DefaultPhotoIsTheMarkedOneElseTheLowestCode) {
    const auto foto = [&](std::optional<qint64> codFoto, bool padrao, const QString &descricao) {
        return DatabaseClientes::insertClienteFoto(*db, {.idCliente = clienteA,
                                                         .codFoto = codFoto,
                                                         .descricao = descricao,
                                                         .foto = QByteArray("img"),
                                                         .padrao = padrao,
                                                         .dataCriacao = clock.now()});
    };
    EXPECT_FALSE(helper().getClienteFotoPadrao(clienteA).has_value());
    foto(5, false, "cinco");
    foto(2, false, "dois");
    const qint64 semCodigo = foto(std::nullopt, false, "sem código");
    EXPECT_EQ(helper().getClienteFotoPadrao(clienteA)->id, semCodigo);
    const qint64 marcada = foto(9, true, "marcada");
    EXPECT_EQ(helper().getClienteFotoPadrao(clienteA)->id, marcada);
    QStringList ordem;
    for (const ClienteFoto &f : helper().getClienteFotosByCliente(clienteA))
        ordem << *f.descricao;
    EXPECT_EQ(ordem, QStringList({"marcada", "sem código", "dois", "cinco"}));

    // A default photo that cannot be read answers none; the list read fails.
    db->execute("UPDATE clientes_fotos SET data_criacao = 'ontem' WHERE id = ?", {marcada});
    EXPECT_FALSE(helper().getClienteFotoPadrao(clienteA).has_value());
    EXPECT_THROW(helper().getClienteFotosByCliente(clienteA), RowConversionError);
    // The delete counts all four photos, including the one with the unreadable date, since
    // removing rows does not require converting them.
    EXPECT_EQ(helper().deleteClienteFotosByCliente(clienteA), 4);
}

TEST_F(ClientesTest, ResponsiblePersonIsOnePerClient) {
    const qint64 id = helper().insertResponsavel({.idCliente = clienteA, .nome = "Maria", .cpf = "123"});
    // The limit is per client, so a different name and no CPF do not make a second person
    // acceptable.
    EXPECT_THROW(helper().insertResponsavel({.idCliente = clienteA, .nome = "João"}), DatabaseError);
    Responsavel responsavel = *helper().getResponsavelByCliente(clienteA);
    EXPECT_EQ(responsavel.id, id);
    // Clearing one field and filling another checks that the update writes both directions, a
    // value to NULL and NULL to a value.
    responsavel.nome.reset();
    responsavel.estadoCivil = "Casada";
    EXPECT_EQ(helper().updateResponsavel(responsavel), 1);
    EXPECT_EQ(helper().getResponsavelByCliente(clienteA)->toMap(), responsavel.toMap());
    EXPECT_FALSE(helper().getResponsavelByCliente(clienteB).has_value());
    EXPECT_EQ(helper().deleteResponsavel(id), 1);
    EXPECT_EQ(helper().deleteResponsavel(id), 0);
}

TEST_F(ClientesTest, AuthorisedItemsAreListedByDescriptionAndReplacedWhole) {
    // Payment forms, payment terms and price tables must behave alike, so each is reduced to the
    // same three operations plus the name of its description column.
    struct Kind {
        QString description;
        std::function<qint64(qint64 idCliente, qint64 item, const QString &desc)> insert;
        std::function<DbRows(qint64)> list;
        std::function<int(qint64)> remove;
    };
    // These lambdas capture nothing, so helper() has to stay callable without an object of the
    // test class.
    const Kind kinds[] = {
        {"desc_forma",
         [](qint64 c, qint64 i, const QString &d) { return helper().insertClienteFormaPagamento(c, i, d); },
         [](qint64 c) { return helper().getClienteFormasPagamento(c); },
         [](qint64 c) { return helper().deleteClienteFormasPagamento(c); }},
        {"desc_condicao",
         [](qint64 c, qint64 i, const QString &d) {
             return helper().insertClienteCondicaoPagamento(c, i, d);
         },
         [](qint64 c) { return helper().getClienteCondicoesPagamento(c); },
         [](qint64 c) { return helper().deleteClienteCondicoesPagamento(c); }},
        {"desc_tabela",
         [](qint64 c, qint64 i, const QString &d) {
             // Only item 1 receives a table code, which adapts this insert to the signature shared
             // by the three kinds; the check after the loop reads that code back.
             return helper().insertClienteTabelaPreco(c, i, d,
                                                      i == 1 ? std::optional<QString>("T1") : std::nullopt);
         },
         [](qint64 c) { return helper().getClienteTabelasPreco(c); },
         [](qint64 c) { return helper().deleteClienteTabelasPreco(c); }},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.description.toStdString());
        k.insert(clienteA, 1, "Boleto");
        k.insert(clienteA, 2, "A vista");
        k.insert(clienteB, 1, "Boleto");
        // Client and item together form the unique pair; a different description does not make it
        // a new entry.
        EXPECT_THROW(k.insert(clienteA, 1, "Boleto de novo"), DatabaseError);
        const DbRows rows = k.list(clienteA);
        ASSERT_EQ(rows.size(), 2);
        // "A vista" was inserted second yet comes first, which shows the sort by description.
        EXPECT_EQ(rows[0].value(k.description), "A vista");
        EXPECT_EQ(rows[1].value(k.description), "Boleto");
        EXPECT_EQ(rows[1].value("id_cliente"), clienteA);
        EXPECT_EQ(k.remove(clienteA), 2);
        EXPECT_TRUE(k.list(clienteA).isEmpty());
        // Removing the items of one client must not touch the same item held by another.
        EXPECT_EQ(k.list(clienteB).size(), 1);
    }
    // Depends on the row the loop left behind for clienteB, as only clienteA's items were removed.
    EXPECT_EQ(helper().getClienteTabelasPreco(clienteB).first().value("cod_tabela"), "T1");
}

TEST_F(ClientesTest, LocalLinkAndUnlinkMarkThePairPendingWithAUtcEditTime) {
    const qint64 lojaId = loja("Centro", "1");
    // A missing row becomes an empty DbRow, so its fields read as invalid values and the
    // comparison fails cleanly where dereferencing an empty optional would not.
    const auto estado = [&] {
        const DbRow r = vinculo(clienteA, lojaId).value_or(DbRow{});
        return QVariantList{r.value("ativo"), r.value("pendente_sync"), r.value("edited_at"),
                            r.value("data_vinculacao"), r.value("updated_at_remoto")};
    };
    const QString vinculadoEm = DateTimeCodec::toIso(clock.now());

    // Linked with a date in UTC: stored as the local time it stands for.
    const qint64 id = helper().insertClienteLoja(
        {.idCliente = clienteA, .idLoja = lojaId, .dataVinculacao = clock.now().toUTC(), .ativo = 0}, clock);
    EXPECT_GT(id, 0);
    EXPECT_EQ(estado(), QVariantList({1, 1, agoraUtc(), vinculadoEm, QVariant()}));
    EXPECT_TRUE(agoraUtc().endsWith('Z'));

    // Gives the row the look of one already synchronised, so that the pending flag seen next can
    // only come from the unlink itself. The marker "r" shows that local edits leave
    // updated_at_remoto alone.
    db->execute("UPDATE clientes_lojas SET pendente_sync = 0, updated_at_remoto = 'r'");
    clock.advanceSecs(60);
    EXPECT_EQ(helper().deleteClienteLoja(clienteA, lojaId, clock), 1);
    // Unlinking renews the edit time but keeps the original link date; re-linking below renews
    // both.
    EXPECT_EQ(estado(), QVariantList({0, 1, agoraUtc(), vinculadoEm, "r"}));

    clock.advanceSecs(60);
    EXPECT_EQ(vincular(clienteA, lojaId), 1) << "re-linking answers the count";
    EXPECT_EQ(estado(), QVariantList({1, 1, agoraUtc(), DateTimeCodec::toIso(clock.now()), "r"}));
    EXPECT_EQ(vincular(clienteA, lojaId), 1);
    EXPECT_EQ(count("clientes_lojas"), 1);

    // Unlinking a pair with no active row removes it; with no row at all it answers 0.
    helper().deleteClienteLoja(clienteA, lojaId, clock);
    // The previous call made the row inactive, and this second one deletes it, so both calls
    // answer 1 for different reasons.
    EXPECT_EQ(helper().deleteClienteLoja(clienteA, lojaId, clock), 1);
    EXPECT_FALSE(vinculo(clienteA, lojaId).has_value());
    EXPECT_EQ(helper().deleteClienteLoja(clienteA, lojaId, clock), 0);
}

TEST_F(ClientesTest, ServerLinkStateYieldsToANewerPendingEditAndIsAppliedOnce) {
    // The blanks and leading zeros are deliberate: " 001 " still has to match branch number 1.
    const qint64 lojaId = loja("Centro", " 001 ");
    db->execute("UPDATE clientes SET id_pessoa = 500 WHERE id = ?", {clienteA});
    const QString editadoLocal = "2024-06-10T10:00:00.000Z";
    // Rebuilds the row for each case, since an applied change clears the pending flag and records
    // a server time that would influence the next case.
    const auto preparar = [&] {
        db->execute("DELETE FROM clientes_lojas");
        row("clientes_lojas", {{"id_cliente", clienteA},
                               {"id_loja", lojaId},
                               {"data_vinculacao", kCriacao},
                               {"ativo", 1},
                               {"pendente_sync", 1},
                               {"edited_at", editadoLocal}});
    };
    const auto aplicar = [&](bool ativo, const QString &quando) {
        DatabaseClientes::aplicarClienteLojaRemoto(
            *db, {.ativo = ativo, .codFilial = 1, .idPessoa = 500, .updatedAt = quando}, std::nullopt, clock);
    };
    const auto estado = [&] {
        const DbRow r = *vinculo(clienteA, lojaId);
        return QVariantList{r.value("ativo"), r.value("pendente_sync"), r.value("edited_at"),
                            r.value("updated_at_remoto"), r.value("data_vinculacao")};
    };
    // The row exactly as preparar writes it, expected whenever the server change loses.
    const QVariantList intacto = {1, 1, editadoLocal, QVariant(), kCriacao};

    struct Case {
        QString servidor;
        bool aplicado;
    };
    // A change wins only if its instant is strictly later than the local edit at 10:00:00Z; a tie
    // or an unreadable date loses. Instants are compared, not text: 07:00:01-03:00 is 10:00:01Z
    // and wins although it sorts earlier as a string.
    const Case cases[] = {
        {"2024-06-10T09:59:59.000Z", false},
        {"2024-06-10T10:00:00Z", false},
        {"2024-06-10T07:00:00", false}, // local time of the sellers (UTC-3): the same instant
        {"2024-06-10T10:00:01.000Z", true},
        {"2024-06-10T07:00:01-03:00", true},
        {"não é data", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.servidor.toStdString());
        preparar();
        aplicar(false, c.servidor);
        // An applied change stores the server's text as received in both time columns, clears the
        // pending flag and keeps the link date.
        EXPECT_EQ(estado(), c.aplicado ? QVariantList({0, 0, c.servidor, c.servidor, kCriacao}) : intacto);
    }

    // The same server change again, or an older one, is not applied a second time.
    preparar();
    aplicar(false, "2024-06-10T10:00:05Z");
    // Sends the opposite state with the same time, so a second application would be visible as
    // ativo 1. The row is no longer pending here, so the recorded server time is what holds it
    // back. Only the change at 10:00:06 gets through.
    aplicar(true, "2024-06-10T10:00:05Z");
    aplicar(true, "2024-06-10T10:00:04Z");
    EXPECT_EQ(estado()[0], 0);
    aplicar(true, "2024-06-10T10:00:06Z");
    EXPECT_EQ(estado(), QVariantList({1, 0, "2024-06-10T10:00:06Z", "2024-06-10T10:00:06Z", kCriacao}));
}

TEST_F(ClientesTest, ServerLinkStateFindsItsClientAndTheStoreOfItsBranch) {
    db->execute("UPDATE clientes SET id_pessoa = 500, id_remoto = 900 WHERE id = ?", {clienteA});
    db->execute("UPDATE clientes SET id_remoto = 901 WHERE id = ?", {clienteB});
    const QString tenant = "12345678000190";
    // Branch codes repeat between companies: another company's store comes first.
    const qint64 alheia = loja("Outra empresa", "1", {{"tenant_cnpj", "99888777000166"}});
    const qint64 propria = loja("Própria", "0001", {{"tenant_cnpj", tenant}});
    // This code and the ones after it must not be read as branch numbers: only plain digits count,
    // as in "0001" for branch 1. The cases below ask for 2, 3, 5 and 6 and expect no link.
    loja("Decimal", "2.0", {{"tenant_cnpj", tenant}});
    loja("Letra", "3A", {{"tenant_cnpj", tenant}});
    loja("Sinal", "+5", {{"tenant_cnpj", tenant}});
    loja("Hexadecimal", "0x6", {{"tenant_cnpj", tenant}});
    // A conversion that turned a missing or unreadable code into 0 would make this store match
    // branch 0, which the last case rules out.
    loja("Sem código", QVariant(), {{"tenant_cnpj", tenant}});
    const QString quando = "2024-06-10T10:00:00.000Z";

    struct Case {
        const char *name;
        DatabaseClientes::ClienteLojaRemoto remoto;
        std::optional<QString> tenant;
        std::optional<std::pair<qint64, qint64>> vinculo; // (client, store) linked, or nothing
    };
    const Case cases[] = {
        {"tenant's store",
         {.codFilial = 1, .idPessoa = 500, .updatedAt = quando},
         tenant,
         {{clienteA, propria}}},
        {"formatted tenant CNPJ",
         {.codFilial = 1, .idPessoa = 500, .updatedAt = quando},
         "12.345.678/0001-90",
         {{clienteA, propria}}},
        {"no tenant known: first store",
         {.codFilial = 1, .idPessoa = 500, .updatedAt = quando},
         std::nullopt,
         {{clienteA, alheia}}},
        {"by record id when the person id finds nothing",
         {.codFilial = 1, .idClienteRemoto = 901, .idPessoa = 777, .updatedAt = quando},
         tenant,
         {{clienteB, propria}}},
        {"person id first",
         {.codFilial = 1, .idClienteRemoto = 901, .idPessoa = 500, .updatedAt = quando},
         tenant,
         {{clienteA, propria}}},
        {"unknown client",
         {.codFilial = 1, .idClienteRemoto = 999, .idPessoa = 777, .updatedAt = quando},
         tenant,
         {}},
        {"no client ids", {.codFilial = 1, .updatedAt = quando}, tenant, {}},
        {"unknown branch", {.codFilial = 4, .idPessoa = 500, .updatedAt = quando}, tenant, {}},
        {"decimal code is no number", {.codFilial = 2, .idPessoa = 500, .updatedAt = quando}, tenant, {}},
        {"code with a letter is no number",
         {.codFilial = 3, .idPessoa = 500, .updatedAt = quando},
         tenant,
         {}},
        {"a signed code is no number", {.codFilial = 5, .idPessoa = 500, .updatedAt = quando}, tenant, {}},
        {"a hexadecimal code is no number",
         {.codFilial = 6, .idPessoa = 500, .updatedAt = quando},
         tenant,
         {}},
        {"branch 0 is not a missing code",
         {.codFilial = 0, .idPessoa = 500, .updatedAt = quando},
         std::nullopt,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->execute("DELETE FROM clientes_lojas");
        // Gives each case its own time, so the link date checked at the end must come from this
        // very call.
        clock.advanceSecs(1);
        DatabaseClientes::aplicarClienteLojaRemoto(*db, c.remoto, c.tenant, clock);
        const DbRows rows = db->query("SELECT * FROM clientes_lojas");
        // An unknown client or branch is skipped quietly: no row is written and no exception is
        // thrown.
        if (!c.vinculo) {
            EXPECT_TRUE(rows.isEmpty());
            continue;
        }
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].value("id_cliente"), c.vinculo->first);
        EXPECT_EQ(rows[0].value("id_loja"), c.vinculo->second);
        EXPECT_EQ(rows[0].value("ativo"), 1);
        EXPECT_EQ(rows[0].value("pendente_sync"), 0);
        EXPECT_EQ(rows[0].value("edited_at"), quando);
        EXPECT_EQ(rows[0].value("updated_at_remoto"), quando);
        // The server record carries no link date, so a new link takes the current clock time,
        // while edited_at takes the server's time.
        EXPECT_EQ(rows[0].value("data_vinculacao"), DateTimeCodec::toIso(clock.now()));
    }
}

// The clients read for one page serve the next pages of the download, until something else
// writes: a client saved between two pages is found by the second.
TEST_F(ClientesTest, LinkPagesSeeEveryClientAndLinkWrittenBeforeThem) {
    const qint64 lojaId = loja("Centro", "1");
    // Passed to every page call so that clients read for one page can be reused by the next; a
    // fresh object per page would not test the reuse.
    DatabaseClientes::ClientesDosVinculos clientes;
    const auto pagina = [&](qint64 idPessoa) {
        DatabaseClientes::aplicarClientesLojasRemotos(
            *db, {{.codFilial = 1, .idPessoa = idPessoa, .updatedAt = "2024-06-10T10:00:00.000Z"}},
            std::nullopt, clock, clientes);
    };
    db->execute("UPDATE clientes SET id_pessoa = 500 WHERE id = ?", {clienteA});
    pagina(500);
    pagina(501); // no such client yet
    // Written after a page has already looked for person 501 in vain. If the clients held since
    // then were not read again, the next page would miss it.
    const qint64 novo = cliente("Cliente novo", {{"id_pessoa", 501}});
    pagina(501);
    EXPECT_TRUE(vinculo(clienteA, lojaId));
    EXPECT_TRUE(vinculo(novo, lojaId));

    // New links go in at the page's end: a pair listed twice in one page finds its first row.
    db->execute("DELETE FROM clientes_lojas");
    // The first change creates the link at 10:00 and the second deactivates it at 11:00. The
    // second must see the link still waiting to be inserted, otherwise the page would end in a
    // duplicate pair or lose the later state.
    DatabaseClientes::aplicarClientesLojasRemotos(
        *db,
        {{.ativo = true, .codFilial = 1, .idPessoa = 500, .updatedAt = "2024-06-10T10:00:00.000Z"},
         {.ativo = false, .codFilial = 1, .idPessoa = 500, .updatedAt = "2024-06-10T11:00:00.000Z"}},
        std::nullopt, clock, clientes);
    EXPECT_EQ(count("clientes_lojas"), 1);
    EXPECT_EQ(vinculo(clienteA, lojaId)->value("ativo"), 0);
    EXPECT_EQ(vinculo(clienteA, lojaId)->value("updated_at_remoto"), "2024-06-10T11:00:00.000Z");
}

// A new link the database refuses fails its page whole, as the database's own failure: the
// download tells it apart from a page it could not read.
TEST_F(ClientesTest, ALinkTheDatabaseRefusesFailsThePageAsADatabaseError) {
    loja("Centro", "1");
    db->execute("UPDATE clientes SET id_pessoa = 500 WHERE id = ?", {clienteA});
    db->execute("UPDATE clientes SET id_pessoa = 501 WHERE id = ?", {clienteB});
    // Refuses only links of clienteB, letting the first change of the page through. The id is
    // concatenated because a trigger definition cannot take bound parameters.
    db->execute("CREATE TRIGGER recusa_vinculo BEFORE INSERT ON clientes_lojas WHEN NEW.id_cliente = " +
                QString::number(clienteB) + " BEGIN SELECT RAISE(ABORT, 'vínculo recusado'); END");
    const QString quando = "2024-06-10T10:00:00.000Z";
    EXPECT_THROW(DatabaseClientes::aplicarClientesLojasRemotos(
                     *db,
                     {{.codFilial = 1, .idPessoa = 500, .updatedAt = quando},
                      {.codFilial = 1, .idPessoa = 501, .updatedAt = quando}},
                     std::nullopt, clock),
                 DatabaseError);
    // The link for clienteA was acceptable by itself, so a count of 0 shows that the page is
    // written as a whole or not at all.
    EXPECT_EQ(count("clientes_lojas"), 0);
}

TEST_F(ClientesTest, PendingLinksCarryTheClientIdsAndStoreCodeOfExistingStores) {
    db->execute("UPDATE clientes SET id_pessoa = 500, id_remoto = 900 WHERE id = ?", {clienteA});
    const qint64 centro = loja("Centro", "001"), fechada = loja("Fechada", "2");
    // Of the three links made here only this one should be listed: one loses its store and the
    // other has its pending flag cleared.
    const qint64 link = vincular(clienteA, centro);
    vincular(clienteB, fechada);
    vincular(clienteB, centro);
    DatabaseClientes::limparPendenteClienteLojaPorPar(*db, clienteB, centro);
    // With foreign keys enforced, deleting the store would be refused or would affect its link.
    // Switching them off leaves a pending link pointing to a store that does not exist, which the
    // listing must skip.
    db->execute("PRAGMA foreign_keys = OFF");
    db->execute("DELETE FROM lojas WHERE id = ?", {fechada});
    db->execute("PRAGMA foreign_keys = ON");

    const DbRows pendentes = DatabaseClientes::getClienteLojaPendentesSync(*db);
    ASSERT_EQ(pendentes.size(), 1);
    // The whole row is compared, so an added or missing column fails the test. The store code
    // stays the text "001", with its leading zeros.
    const DbRow expected = {{"cl_id", link},    {"id_cliente", clienteA},  {"id_loja", centro},
                            {"ativo", 1},       {"edited_at", agoraUtc()}, {"id_pessoa", 500},
                            {"id_remoto", 900}, {"loja_codigo", "001"}};
    EXPECT_EQ(pendentes.first(), expected);

    DatabaseClientes::limparPendenteClienteLojaPorPar(*db, clienteA, centro);
    EXPECT_TRUE(DatabaseClientes::getClienteLojaPendentesSync(*db).isEmpty());
    // Clearing the pending flag takes the pair off the list without deactivating the link.
    EXPECT_EQ(vinculo(clienteA, centro)->value("ativo"), 1);
}

} // namespace
