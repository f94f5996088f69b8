/*
 * Checks how a client's visit address is picked, written as one line and turned into a map link.
 * The fixture tests store address rows in a seeded database and run loading and formatting
 * together, so they see just the final line. The other two tests call the text and link functions
 * directly with tables of input and expected output, without a database.
 */
#include "modules/route/services/EnderecoVisitaUtils.h"

#include "support/route/RotaSeed.h"

#include <gtest/gtest.h>

namespace {

// The prefix marks text that came from the client's own record, so "próprio:Em branco" proves that
// the fallback ran and not an address row.
QString fallback(const Cliente &cliente) {
    return QStringLiteral("próprio:") + cliente.razaoSocial;
}

class EnderecoVisitaUtilsTest : public testing::Test {
protected:
    qint64 endereco(qint64 cliente, const QString &rua, bool padrao) {
        return seed.db->insertRow("enderecos_cliente",
                                  {{"id_cliente", cliente}, {"endereco", rua}, {"padrao", padrao ? 1 : 0}});
    }
    // The client is read back from the database and dereferenced unchecked, so the id must belong
    // to a seeded client. The loaded address may be empty; the formatter then has to call the
    // fallback.
    QString linhaDe(qint64 cliente) {
        const Cliente c = *seed.helper().getCliente(cliente);
        return EnderecoVisitaUtils::formatarEnderecoResolvido(
            c, EnderecoVisitaUtils::carregarEnderecoPreferidoCliente(seed.helper(), c.id), fallback);
    }

    RotaSeed seed;
};

TEST_F(EnderecoVisitaUtilsTest, PreferredAddressIsTheDefaultElseTheLowestIdElseTheClientsOwn) {
    const qint64 comPadrao = seed.cliente("Com padrão");
    endereco(comPadrao, "Rua 1", false);
    endereco(comPadrao, "Rua 2", false);
    endereco(comPadrao, "Rua Padrão", true);
    const qint64 semPadrao = seed.cliente("Sem padrão");
    endereco(semPadrao, "Rua B", false);
    // Ids are rewritten against insertion order: "Rua B" goes in first but gets 900, "Rua A" gets
    // 800. Expecting "Rua A" therefore proves that the lowest id decides, not the oldest insert.
    seed.db->execute("UPDATE enderecos_cliente SET id = 900 WHERE endereco = 'Rua B'");
    endereco(semPadrao, "Rua A", false);
    seed.db->execute("UPDATE enderecos_cliente SET id = 800 WHERE endereco = 'Rua A'");
    const qint64 semEndereco = seed.cliente("Sem endereço");
    const qint64 emBranco = seed.cliente("Em branco");
    seed.db->insertRow("enderecos_cliente", {{"id_cliente", emBranco}, {"endereco", "  "}, {"padrao", 1}});
    const qint64 ilegivel = seed.cliente("Ilegível");
    // The creation date cannot be parsed, which makes reading this otherwise usable default row
    // fail.
    seed.db->insertRow(
        "enderecos_cliente",
        {{"id_cliente", ilegivel}, {"endereco", "Rua X"}, {"padrao", 1}, {"data_criacao", "quando?"}});

    EXPECT_EQ(linhaDe(comPadrao), "Rua Padrão");
    EXPECT_EQ(linhaDe(semPadrao), "Rua A");
    EXPECT_EQ(linhaDe(semEndereco), "próprio:Sem endereço");
    EXPECT_EQ(linhaDe(emBranco), "próprio:Em branco");
    EXPECT_EQ(linhaDe(ilegivel), "próprio:Ilegível") << "a failing read falls back quietly";
    EXPECT_FALSE(EnderecoVisitaUtils::carregarEnderecoPreferidoCliente(seed.helper(), std::nullopt));
}

TEST(EnderecoVisitaTextoTest, AddressRowLineTrimsAndSkipsBlankParts) {
    struct Caso {
        EnderecoCliente endereco;
        QString esperado;
    };
    // A selected city replaces the typed one, so "Recife" gives way to "Olinda". A selected city
    // with an empty description still replaces it, leaving "Rua A" with no city.
    const Cidade cidade{.descCidade = "Olinda"};
    const QList<Caso> casos = {
        {{.endereco = " Rua das Flores ",
          .numero = "12",
          .complemento = "  ",
          .bairro = "Centro",
          .cidade = "Recife",
          .uf = "PE",
          .cep = " 01001000 ",
          .pontoReferencia = "Próx. ao posto"},
         "Rua das Flores, 12, Centro, Recife, PE, CEP: 01001000, Ref.: Próx. ao posto"},
        {{.endereco = "Rua A", .cidade = "Recife", .cidadeSelecionada = cidade}, "Rua A, Olinda"},
        {{.endereco = "Rua A", .cidade = "Recife", .cidadeSelecionada = Cidade{.descCidade = ""}}, "Rua A"},
        {{.complemento = "Sala 2", .cep = ""}, "Sala 2"},
        {{}, ""},
    };
    for (const Caso &caso : casos)
        EXPECT_EQ(EnderecoVisitaUtils::textoEnderecoTabela(caso.endereco), caso.esperado);
}

TEST(EnderecoVisitaLinkTest, TheTextIsOneEncodedComponentOfAnHttpsLink) {
    const QString base = "https://mapas.example";
    const QString prefixo = base + "/maps/dir/?api=1&destination=";
    struct Caso {
        QString texto;
        QString destino;
    };
    // Characters with a meaning in a URL must be escaped, or "&" would start another parameter and
    // "#" a fragment. Outer spaces are trimmed first, so "  100%  " ends as "100%25".
    const QList<Caso> casos = {
        {"Rua São João, 12 - Centro", "Rua%20S%C3%A3o%20Jo%C3%A3o%2C%2012%20-%20Centro"},
        {"A&B #2/3?x+y", "A%26B%20%232%2F3%3Fx%2By"},
        {"!~*'()", "!~*'()"},
        {"  100%  ", "100%25"},
    };
    for (const Caso &caso : casos) {
        const std::optional<QUrl> link = EnderecoVisitaUtils::linkMapa(caso.texto, base);
        ASSERT_TRUE(link) << caso.texto.toStdString();
        EXPECT_EQ(link->toString(QUrl::FullyEncoded), prefixo + caso.destino);
        EXPECT_EQ(link->toEncoded(), (prefixo + caso.destino).toUtf8());
        EXPECT_EQ(link->host(), "mapas.example") << "nothing in the text changes the host";
    }
    EXPECT_FALSE(EnderecoVisitaUtils::linkMapa("   ", base));
    EXPECT_FALSE(EnderecoVisitaUtils::linkMapa("Rua A", "http://mapas.example")) << "only https";
    EXPECT_FALSE(EnderecoVisitaUtils::linkMapa("Rua A", "javascript:alert(1)"));
    // A slash at the end of the base must not be doubled before "maps".
    EXPECT_EQ(EnderecoVisitaUtils::linkMapa("Rua A", "https://mapas.example/")->toString(QUrl::FullyEncoded),
              "https://mapas.example/maps/dir/?api=1&destination=Rua%20A");
    EXPECT_TRUE(EnderecoVisitaUtils::mapaBase().startsWith("https://"));
}

} // namespace
