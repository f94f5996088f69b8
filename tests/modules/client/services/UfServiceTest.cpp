/*
 * Checks two ways to find a state's two-letter code. EstadosIbge reads it from the first two
 * digits of a municipality code, while UfService starts from a local state id and uses the codes
 * of that state's cities in the database. UfService remembers the answers it found, so the tests
 * change rows behind its back to see what is cached.
 */
#include "modules/client/services/UfService.h"
#include "database/DatabaseHelper.h"
#include "modules/client/services/EstadosIbge.h"

#include <gtest/gtest.h>

namespace {

TEST(EstadosIbgeTest, EveryStateByItsPrefixAndNothingElse) {
    // Each entry joins prefix and state, so "35SP" is tested as code "3500108" with the answer
    // "SP".
    const QStringList ufs = {"11RO", "12AC", "13AM", "14RR", "15PA", "16AP", "17TO", "21MA", "22PI",
                             "23CE", "24RN", "25PB", "26PE", "27AL", "28SE", "29BA", "31MG", "32ES",
                             "33RJ", "35SP", "41PR", "42SC", "43RS", "50MS", "51MT", "52GO", "53DF"};
    for (const QString &entry : ufs)
        EXPECT_EQ(EstadosIbge::ufPorCodigoMunicipio(entry.left(2) + "00108"), entry.mid(2))
            << entry.toStdString();
    for (const char *code : {"3400000", "9900000", "", "3", "10", "00", "x"})
        EXPECT_EQ(EstadosIbge::ufPorCodigoMunicipio(code), std::nullopt) << code;
    EXPECT_EQ(EstadosIbge::ufPorCodigoMunicipio(" 3-5.50308"), "SP") << "only the digits count";
    EXPECT_EQ(EstadosIbge::ufPorCodigoMunicipio("３５"), std::nullopt) << "full-width digits are not digits";
}

class UfServiceTest : public testing::Test {
protected:
    void SetUp() override {
        DatabaseHelper::instance().resetLocalDatabase();
        db = DatabaseHelper::instance().database();
    }
    void cidade(qint64 idCidade, qint64 idUf, const QString &nome, const QVariant &ibge,
                const char *situacao = "A") {
        db->insertRow("cidades", {{"id_cidade", idCidade},
                                  {"id_uf", idUf},
                                  {"desc_cidade", nome},
                                  {"ibge", ibge},
                                  {"situacao", situacao},
                                  {"data_criacao", "2024-01-01T00:00:00.000"}});
    }

    std::shared_ptr<Database> db;
    // This member is built before SetUp() resets the database, so the service has to follow the
    // helper to the current database.
    UfService service{DatabaseHelper::instance()};
};

TEST_F(UfServiceTest, FirstActiveCityByNameWithAKnownPrefixDecidesAndIsCached) {
    // In name order Adamantina gives no code and Barueri an unknown prefix, so Campinas answers
    // with 35. Americana sorts before Barueri and would give "PR" if inactive cities were read.
    cidade(1, 7, "Adamantina", QVariant());    // no code
    cidade(2, 7, "Barueri", "34xxxxx");        // prefix without a state
    cidade(3, 7, "Campinas", "3509502");       // decides
    cidade(4, 7, "Americana", "4100000", "I"); // inactive, not read
    cidade(5, 8, "Curitiba", "4106902");
    EXPECT_EQ(service.buscarUfPorIdUf(7), "SP");
    // The new prefix 41 belongs to "PR", so a second read would change the answer.
    db->execute("UPDATE cidades SET ibge = '4100001' WHERE id_cidade = 3");
    EXPECT_EQ(service.buscarUfPorIdUf(7), "SP") << "cached for the run";
    // State 9 has no cities and is left out of the map instead of getting an empty entry.
    EXPECT_EQ(service.carregarUfsParaIdUfs({7, 8, 9}), (QHash<qint64, QString>{{7, "SP"}, {8, "PR"}}));

    DatabaseHelper::instance().resetLocalDatabase();
    db = DatabaseHelper::instance().database();
    cidade(1, 7, "Curitiba", "4106902");
    EXPECT_EQ(service.buscarUfPorIdUf(7), "PR") << "a new database is read afresh";
}

TEST_F(UfServiceTest, AStateWithoutAnswerIsAskedAgain) {
    cidade(1, 7, "Adamantina", QVariant());
    cidade(2, 7, "Barueri", "");
    EXPECT_EQ(service.buscarUfPorIdUf(7), std::nullopt);
    // Had the empty answer been cached, this repaired code would go unnoticed.
    db->execute("UPDATE cidades SET ibge = '3505708' WHERE id_cidade = 2");
    EXPECT_EQ(service.buscarUfPorIdUf(7), "SP");
}

TEST_F(UfServiceTest, AFailingReadGivesNone) {
    db->execute("DROP TABLE cidades");
    EXPECT_EQ(service.buscarUfPorIdUf(7), std::nullopt);
    EXPECT_TRUE(service.carregarUfsParaIdUfs({7}).isEmpty());
}

} // namespace
