/*
 * Exercises the client contact tables (addresses, phones and e-mails) against a real database
 * file. Rows are mostly seeded straight into a table, past the merging done by DatabaseClientes;
 * the operation then runs and the stored row is read back. The main rule under test is identity: a
 * contact is the same one when its ERP id or its normalised content matches a row of that client.
 * Addresses and e-mails then merge into that row, while a duplicate phone is refused. Time comes
 * from the fixture's still clock, so a new creation time differs from the seeded one.
 */
#include "database/ClientesTestFixture.h"
#include "database/modules/DatabaseClientes.h"
#include "models/Cliente.h"
#include "models/ClienteFoto.h"
#include "models/ClienteLoja.h"
#include "models/Responsavel.h"
#include "utils/DateTimeCodec.h"

#include <sqlite3.h>

#include <functional>

namespace {

class ContatosTest : public ClientesTestFixture {
protected:
    // The clock does not move by itself, so this is the exact text an operation stores when it
    // takes the time now.
    QString agora() const { return DateTimeCodec::toIso(clock.now()); }

    qint64 endereco(QVariantMap values) {
        values.insert("id_cliente", values.value("id_cliente", clienteA));
        return row("enderecos_cliente", values);
    }
    qint64 email(qint64 idCliente, const QString &texto, QVariantMap values = {}) {
        values.insert("id_cliente", idCliente);
        values.insert("email", texto);
        return row("emails_cliente", values);
    }
};

// Number and district are fixed to match the seeded rows. ERP ids and creation time stay unset,
// which lets a test see what is kept from the stored row.
EnderecoCliente enderecoDe(qint64 idCliente, const QString &rua, const QString &cidade, const QString &cep) {
    return {.idCliente = idCliente,
            .endereco = rua,
            .numero = "12",
            .bairro = "Centro",
            .cidade = cidade,
            .cep = cep};
}

// Compares in one direction: each model column must be in the table, but a table may have columns
// the model does not know.
TEST_F(ContatosTest, EveryClientModelColumnExistsInItsTable) {
    const QList<std::pair<QString, QStringList>> schemas = {
        {Cliente::schema().table(), Cliente::schema().columnNames()},
        {EnderecoCliente::schema().table(), EnderecoCliente::schema().columnNames()},
        {TelefoneCliente::schema().table(), TelefoneCliente::schema().columnNames()},
        {EmailCliente::schema().table(), EmailCliente::schema().columnNames()},
        {ClienteFoto::schema().table(), ClienteFoto::schema().columnNames()},
        {ClienteLoja::schema().table(), ClienteLoja::schema().columnNames()},
        {Responsavel::schema().table(), Responsavel::schema().columnNames()},
    };
    for (const auto &[table, columns] : schemas)
        for (const QString &column : columns)
            EXPECT_TRUE(db->columnExists(table, column)) << (table + "." + column).toStdString();
}

TEST_F(ContatosTest, AddressInsertWritesIntoTheSameAddressOfTheClient) {
    // The client's stored addresses: one from the ERP, one typed here with accented capitals,
    // one with a blank street.
    enum Stored { Erp, Local, RuaEmBranco, Nova };
    // Runs afresh for each case, because a merge changes the rows. The ids come back in the order
    // of the Stored enum, so ids[Erp] is the ERP row; a further seeded row needs its enum value
    // before Nova, in the same position.
    const auto seed = [&] {
        db->execute("DELETE FROM enderecos_cliente");
        return QList<qint64>{
            endereco({{"id_pes_end", 70},
                      {"cod_pes_end", 71},
                      {"endereco", "Rua das Flores"},
                      {"numero", "12"},
                      {"bairro", "Centro"},
                      {"cidade", "São Paulo"},
                      {"cep", "01001-000"},
                      {"sincronizado", 1},
                      {"data_criacao", kCriacao}}),
            endereco({{"endereco", "Av. Brasil"},
                      {"numero", "12"},
                      {"bairro", "Centro"},
                      {"cidade", "SÃO JOSÉ DOS CAMPOS"},
                      {"cep", "12200-000"}}),
            endereco({{"endereco", "   "},
                      {"numero", "12"},
                      {"bairro", "Centro"},
                      {"cidade", "Santos"},
                      {"cep", "11010-000"}}),
        };
    };
    const EnderecoCliente flores = enderecoDe(clienteA, "Rua das Flores", "São Paulo", "01001-000");
    const EnderecoCliente brasil = enderecoDe(clienteA, "Av. Brasil", "SÃO JOSÉ DOS CAMPOS", "12200-000");

    struct Case {
        const char *name;
        EnderecoCliente model;
        Stored writtenInto;
        // The two ERP columns expected after the write; an invalid QVariant stands for NULL.
        QVariant idPesEnd;
        QVariant codPesEnd;
    };
    // An ERP id finds its row even when the content differs: with id 70 and a new street the ERP
    // row is rewritten, and its cod_pes_end becomes NULL since the model has none. Under the new
    // id 95 the row is found by content instead, so the id is replaced and the stored 71 is kept.
    // A blank street identifies nothing, so it makes a new row even with the rest equal.
    const Case cases[] = {
        {"no ERP id, same address in other case and blanks",
         enderecoDe(clienteA, "  RUA DAS FLORES ", "são paulo ", " 01001-000")
             .copyWith({.complemento = "Fundos"}),
         Erp, 70, 71},
        {"unchanged again, accented capitals", brasil, Local, QVariant(), QVariant()},
        {"same address of another client", enderecoDe(clienteB, "Rua das Flores", "São Paulo", "01001-000"),
         Nova, QVariant(), QVariant()},
        {"blank street", enderecoDe(clienteA, "   ", "Santos", "11010-000"), Nova, QVariant(), QVariant()},
        {"ERP id the client has, new content", brasil.copyWith({.idPesEnd = 70, .endereco = "Rua Nova"}), Erp,
         70, QVariant()},
        {"new ERP id, same address as a local one", brasil.copyWith({.idPesEnd = 90, .codPesEnd = 91}), Local,
         90, 91},
        {"new ERP id, same address under another ERP id", flores.copyWith({.idPesEnd = 95}), Erp, 95, 71},
        {"new ERP id, new address", flores.copyWith({.idPesEnd = 96, .numero = "13"}), Nova, 96, QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<qint64> ids = seed();
        const qint64 written = DatabaseClientes::insertEnderecoCliente(*db, c.model, clock);
        if (c.writtenInto == Nova) {
            EXPECT_FALSE(ids.contains(written));
            EXPECT_EQ(count("enderecos_cliente"), 4);
        } else {
            EXPECT_EQ(written, ids[c.writtenInto]);
            EXPECT_EQ(count("enderecos_cliente"), 3);
        }
        const DbRow stored = byId("enderecos_cliente", written);
        // Blanks and case are ignored for matching, but the text is stored as typed, so the first
        // case leaves the street with its outer blanks.
        EXPECT_EQ(stored.value("endereco"), *c.model.endereco);
        EXPECT_EQ(stored.value("complemento"), nullable(c.model.complemento));
        EXPECT_EQ(stored.value("id_pes_end"), c.idPesEnd);
        EXPECT_EQ(stored.value("cod_pes_end"), c.codPesEnd);
        EXPECT_EQ(stored.value("data_criacao"), agora())
            << "the upsert writes the model's creation time or now";
    }
}

TEST_F(ContatosTest, AddressEditedIntoAnotherAddressMergesIntoIt) {
    const qint64 erp = endereco({{"id_pes_end", 70},
                                 {"cod_pes_end", 71},
                                 {"endereco", "Rua das Flores"},
                                 {"numero", "12"},
                                 {"bairro", "Centro"},
                                 {"cidade", "São Paulo"},
                                 {"cep", "01001-000"},
                                 {"data_criacao", kCriacao}});
    const qint64 local = endereco({{"endereco", "Rua Velha"}, {"numero", "1"}, {"padrao", 1}});
    EnderecoCliente editado = DatabaseClientes::getEnderecosCliente(*db, clienteA).first();
    // The edit must start from the local row; starting from the ERP row would leave nothing to
    // merge.
    ASSERT_EQ(editado.id, local);
    editado = editado.copyWith({.endereco = "RUA DAS FLORES",
                                .numero = "12",
                                .bairro = "Centro",
                                .cidade = "São Paulo",
                                .cep = "01001-000",
                                .pontoReferencia = "Esquina"});
    editado.dataCriacao.reset();

    // Two addresses become one: the edited row disappears and the ERP row takes its content, with
    // 1 returned as for a plain update. The street and default flag come from the edit; the ERP
    // ids 70 and 71 and the creation time come from the surviving row, because the edit carries
    // none of these.
    EXPECT_EQ(DatabaseClientes::updateEnderecoCliente(*db, editado, clock), 1);
    EXPECT_TRUE(byId("enderecos_cliente", local).isEmpty());
    const DbRow merged = byId("enderecos_cliente", erp);
    EXPECT_EQ(merged.value("endereco"), "RUA DAS FLORES");
    EXPECT_EQ(merged.value("ponto_referencia"), "Esquina");
    EXPECT_EQ(merged.value("padrao"), 1);
    EXPECT_EQ(merged.value("id_pes_end"), 70);
    EXPECT_EQ(merged.value("cod_pes_end"), 71);
    EXPECT_EQ(merged.value("data_criacao"), kCriacao);
}

TEST_F(ContatosTest, AddressUpdateWithoutMatchRewritesItsRowAndWithoutIdInserts) {
    const qint64 id = endereco({{"endereco", "Rua Velha"}, {"data_criacao", kCriacao}});
    EnderecoCliente editado = DatabaseClientes::getEnderecosCliente(*db, clienteA).first();
    editado.endereco = "Rua Nova";
    editado.dataCriacao.reset();
    EXPECT_EQ(DatabaseClientes::updateEnderecoCliente(*db, editado, clock), 1);
    EXPECT_EQ(byId("enderecos_cliente", id).value("endereco"), "Rua Nova");
    // A plain rewrite stores the model as it is, so the cleared creation time becomes NULL,
    // whereas a merge keeps the stored one.
    EXPECT_TRUE(byId("enderecos_cliente", id).value("data_criacao").isNull());

    // The return value has two meanings: the number of rows changed when the model has an id, here
    // 0 as no row has it, and the new row's id when the model has none.
    EXPECT_EQ(DatabaseClientes::updateEnderecoCliente(*db, {.id = id + 50, .idCliente = clienteA}, clock), 0);
    const qint64 novo =
        DatabaseClientes::updateEnderecoCliente(*db, enderecoDe(clienteA, "Rua C", "Rio", ""), clock);
    EXPECT_GT(novo, id);
    EXPECT_EQ(byId("enderecos_cliente", novo).value("data_criacao"), agora());
}

TEST_F(ContatosTest, MergeThatCollidesWithAThirdAddressUndoesTheWholeUpdate) {
    const qint64 a = endereco({{"endereco", "Rua A"}});
    const qint64 b = endereco({{"endereco", "Rua B"}});
    const qint64 c = endereco({{"endereco", "Rua C"}, {"id_pes_end", 80}});
    const DbRows before = db->query("SELECT * FROM enderecos_cliente ORDER BY id");

    // A takes C's ERP id and B's street: C is the row found, and B's street collides.
    const EnderecoCliente editado{.id = a, .idCliente = clienteA, .idPesEnd = 80, .endereco = "rua b"};
    // Writing the edit into C would give the client two rows for "Rua B", since case is ignored,
    // so the database refuses it.
    try {
        DatabaseClientes::updateEnderecoCliente(*db, editado, clock);
        ADD_FAILURE() << "the colliding merge was stored";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.isConstraintViolation()) << e.message().toStdString();
    }
    // A must still exist and C must keep its old street: a merge touches two rows, and half of it
    // would lose an address.
    EXPECT_EQ(db->query("SELECT * FROM enderecos_cliente ORDER BY id"), before) << a << b << c;
    // The rollback must also end the transaction, or later work on this connection would run
    // inside it.
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(ContatosTest, EmailInsertWritesIntoTheSameAddressAndKeepsItsDefault) {
    const qint64 stored =
        email(clienteA, "compras@loja.com",
              {{"id_email", 40}, {"cod_email", 41}, {"padrao", 1}, {"data_criacao", kCriacao}});
    // The stored row is the default, and an insert that says otherwise does not take that away, so
    // the client keeps its default e-mail.
    const qint64 written = DatabaseClientes::insertEmailCliente(
        *db, {.idCliente = clienteA, .email = "  Compras@Loja.COM ", .padrao = false}, clock);
    EXPECT_EQ(written, stored);
    EXPECT_EQ(count("emails_cliente"), 1);
    const DbRow row = byId("emails_cliente", stored);
    // Outer blanks are cut before storing, unlike in the street of an address, while the typed
    // capitals replace the old text.
    EXPECT_EQ(row.value("email"), "Compras@Loja.COM");
    EXPECT_EQ(row.value("padrao"), 1);
    EXPECT_EQ(row.value("id_email"), 40);
    EXPECT_EQ(row.value("cod_email"), 41);
    EXPECT_EQ(row.value("data_criacao"), agora());

    // By ERP id even when the text changed; for another client, a row of its own.
    EXPECT_EQ(DatabaseClientes::insertEmailCliente(
                  *db, {.idCliente = clienteA, .idEmail = 40, .email = "novo@loja.com"}, clock),
              stored);
    EXPECT_EQ(byId("emails_cliente", stored).value("email"), "novo@loja.com");
    // The text now belongs to clienteA's row, yet clienteB can hold the same one, as identity is
    // per client.
    EXPECT_NE(
        DatabaseClientes::insertEmailCliente(*db, {.idCliente = clienteB, .email = "novo@loja.com"}, clock),
        stored);
    EXPECT_EQ(count("emails_cliente"), 2);
}

// An update differs from an insert on the default flag: the edit's value is final, so false clears
// the default of the surviving row. Both values are tried against a row seeded with padrao 1.
TEST_F(ContatosTest, EmailEditedIntoAnotherEmailMergesAndTakesTheEditedDefault) {
    for (const bool padraoEditado : {false, true}) {
        SCOPED_TRACE(padraoEditado);
        db->execute("DELETE FROM emails_cliente");
        const qint64 outro = email(clienteA, "vendas@loja.com", {{"padrao", 1}, {"data_criacao", kCriacao}});
        // The edited row came from the ERP: its ERP id moves onto the surviving row.
        const qint64 editadoId = email(clienteA, "antigo@loja.com", {{"id_email", 7}, {"cod_email", 8}});
        const EmailCliente editado{.id = editadoId,
                                   .idCliente = clienteA,
                                   .idEmail = 7,
                                   .codEmail = 8,
                                   .email = " VENDAS@loja.com",
                                   .padrao = padraoEditado};
        EXPECT_EQ(DatabaseClientes::updateEmailCliente(*db, editado, clock), 1);
        EXPECT_TRUE(byId("emails_cliente", editadoId).isEmpty());
        const DbRow merged = byId("emails_cliente", outro);
        EXPECT_EQ(merged.value("email"), "VENDAS@loja.com");
        EXPECT_EQ(merged.value("padrao"), padraoEditado ? 1 : 0);
        EXPECT_EQ(merged.value("id_email"), 7);
        EXPECT_EQ(merged.value("data_criacao"), kCriacao);
    }
    // No other row has this text, so the edit stays in its own row, trimmed.
    const qint64 sozinho = email(clienteA, "so@loja.com");
    EXPECT_EQ(DatabaseClientes::updateEmailCliente(
                  *db, {.id = sozinho, .idCliente = clienteA, .email = " so2@loja.com "}, clock),
              1);
    EXPECT_EQ(byId("emails_cliente", sozinho).value("email"), "so2@loja.com");
}

TEST_F(ContatosTest, SetDefaultLeavesExactlyOneDefaultAmongTheClientsRows) {
    // The three tables follow one rule, so the steps are written once and run with each table's
    // own insert and setter.
    struct Table {
        QString name;
        std::function<qint64(qint64 idCliente, int n)> add;
        std::function<void(qint64 id, qint64 idCliente)> setPadrao;
    };
    const Table tables[] = {
        {"enderecos_cliente",
         [&](qint64 c, int n) {
             return endereco({{"id_cliente", c}, {"endereco", QString("Rua %1").arg(n)}});
         },
         [&](qint64 id, qint64 c) { DatabaseClientes::setEnderecoPadrao(*db, id, c); }},
        {"telefones_cliente",
         [&](qint64 c, int n) {
             return row("telefones_cliente", {{"id_cliente", c}, {"telefone", QString::number(n)}});
         },
         [&](qint64 id, qint64 c) { DatabaseClientes::setTelefonePadrao(*db, id, c); }},
        {"emails_cliente", [&](qint64 c, int n) { return email(c, QString("e%1@x.com").arg(n)); },
         [&](qint64 id, qint64 c) { DatabaseClientes::setEmailPadrao(*db, id, c); }},
    };
    for (const Table &t : tables) {
        SCOPED_TRACE(t.name.toStdString());
        const qint64 a1 = t.add(clienteA, 1), a2 = t.add(clienteA, 2);
        const qint64 b1 = t.add(clienteB, 3), b2 = t.add(clienteB, 4);
        // Gives the ids of the client's default rows as one text: empty when there is none, with a
        // comma when there are two, so one comparison covers both.
        const auto defaults = [&](qint64 c) {
            return db
                ->scalar("SELECT group_concat(id) FROM " + t.name + " WHERE padrao = 1 AND id_cliente = ?",
                         {c})
                .toString();
        };
        // The last call wins within a client: a2 takes over from a1, and the call for clienteB in
        // between must not disturb it.
        t.setPadrao(a1, clienteA);
        t.setPadrao(b2, clienteB);
        t.setPadrao(a2, clienteA);
        EXPECT_EQ(defaults(clienteA), QString::number(a2));
        // Another client's row never becomes a second default of that client; the given client is
        // left without one, as with an id that does not exist.
        t.setPadrao(b2 + 100, clienteA);
        EXPECT_EQ(defaults(clienteA), "");
        // Puts a default back first, so that the next check shows the clearing anew. The row b1
        // belongs to clienteB: clienteA loses its default, b1 gains none and b2 stays.
        t.setPadrao(a1, clienteA);
        t.setPadrao(b1, clienteA);
        EXPECT_EQ(defaults(clienteA), "");
        EXPECT_EQ(defaults(clienteB), QString::number(b2));
    }
}

TEST_F(ContatosTest, PhonesAreListedDefaultFirstAndDuplicatesAreRefused) {
    const qint64 ultimo = DatabaseClientes::insertTelefoneCliente(
        *db, {.idCliente = clienteA, .idTelefone = 5, .telefone = "(11) 9999-0000"}, clock);
    DatabaseClientes::insertTelefoneCliente(*db, {.idCliente = clienteA, .telefone = "1133334444"}, clock);
    DatabaseClientes::setTelefonePadrao(*db, ultimo, clienteA);
    QStringList numeros;
    for (const TelefoneCliente &t : DatabaseClientes::getTelefonesCliente(*db, clienteA))
        numeros << t.telefone;
    EXPECT_EQ(numeros, QStringList({"(11) 9999-0000", "1133334444"}));
    EXPECT_EQ(DatabaseClientes::getTelefonePadraoCliente(*db, clienteA)->id, ultimo);
    EXPECT_EQ(byId("telefones_cliente", ultimo).value("data_criacao"), agora());

    // Phones are compared without their punctuation: the first two both reduce to 1199990000, the
    // number already stored. The third has a new number but repeats ERP id 5. Unlike addresses and
    // e-mails, a repeat is refused and not merged.
    const TelefoneCliente duplicates[] = {
        {.idCliente = clienteA, .telefone = "11 99990000"},
        {.idCliente = clienteA, .telefone = "+(11).9999-0000"},
        {.idCliente = clienteA, .idTelefone = 5, .telefone = "1155556666"},
    };
    for (const TelefoneCliente &t : duplicates) {
        try {
            DatabaseClientes::insertTelefoneCliente(*db, t, clock);
            ADD_FAILURE() << "duplicate stored: " << t.telefone.toStdString();
        } catch (const DatabaseError &e) {
            EXPECT_EQ(e.code(), SQLITE_CONSTRAINT) << t.telefone.toStdString();
        }
    }
    EXPECT_NO_THROW(DatabaseClientes::insertTelefoneCliente(
        *db, {.idCliente = clienteB, .telefone = "11 99990000"}, clock));
    // A model without id changes nothing and gives 0, where the address update would insert a row.
    EXPECT_EQ(DatabaseClientes::updateTelefoneCliente(*db, {.idCliente = clienteA, .telefone = "1"}), 0);
}

TEST_F(ContatosTest, FacadeForwardsContactOperations) {
    // The facade call takes no database or clock; it works on the database the fixture obtained
    // from the same helper, where clienteA exists.
    const qint64 id =
        helper().insertEmailCliente({.idCliente = clienteA, .email = "a@b.com", .padrao = true});
    EXPECT_EQ(helper().getEmailsCliente(clienteA).first().id, id);
    EXPECT_EQ(helper().deleteEmailCliente(id), 1);
    const qint64 end = helper().insertEnderecoCliente(enderecoDe(clienteA, "Rua", "Rio", "1"));
    helper().setEnderecoPadrao(end, clienteA);
    EXPECT_EQ(helper().getEnderecoPadraoCliente(clienteA)->id, end);
    EXPECT_EQ(helper().deleteEnderecoCliente(end), 1);
    EXPECT_TRUE(helper().getEnderecosCliente(clienteA).isEmpty());
}

TEST_F(ContatosTest, WholeTableReadsGiveWhatTheReadsClientByClientGive) {
    // setEnderecoPadrao leaves one default per client, so two are inserted directly here. The
    // whole-table read must then pick the same row as the read for one client, and not merely some
    // default.
    endereco({{"endereco", "Sem padrão"}, {"padrao", 0}});
    endereco({{"endereco", "Primeiro padrão"}, {"padrao", 1}});
    endereco({{"endereco", "Segundo padrão"}, {"padrao", 1}});
    endereco({{"id_cliente", clienteB}, {"endereco", "Outro"}, {"padrao", 0}});
    row("responsaveis", {{"id_cliente", clienteA}, {"nome", "Rita"}});
    row("responsaveis", {{"id_cliente", clienteB}});

    const QHash<qint64, EnderecoCliente> enderecos = DatabaseClientes::getEnderecosPadrao(*db);
    // The address of clienteB is not a default, so that client has no entry; the two defaults of
    // clienteA give one.
    EXPECT_EQ(enderecos.size(), 1);
    EXPECT_EQ(enderecos.value(clienteA).endereco,
              DatabaseClientes::getEnderecoPadraoCliente(*db, clienteA).value().endereco);
    EXPECT_FALSE(DatabaseClientes::getEnderecoPadraoCliente(*db, clienteB));

    const QHash<qint64, QString> nomes = DatabaseClientes::getNomesResponsaveis(*db);
    EXPECT_EQ(nomes, (QHash<qint64, QString>{{clienteA, "Rita"}})) << "a person without a name gives none";
}

} // namespace
