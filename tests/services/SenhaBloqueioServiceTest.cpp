/*
 * Checks how the lock PIN is stored and verified, on a local database reset before each test. The
 * service saves a salted hash as one text and reads it back to verify; guardar puts a text there
 * directly, so that forms the service does not write itself can be tried. A missing row and an
 * empty text both mean that no PIN is set, and verification then succeeds.
 */
#include "services/SenhaBloqueioService.h"

#include "database/DatabaseHelper.h"

#include <gtest/gtest.h>

namespace {

const QString kLegado123456 =
    QStringLiteral("8d969eef6ecad3c29a3a629280e686cf0c3f5d5a86aff3ca12020c923adc6c92");

class SenhaBloqueioServiceTest : public testing::Test {
protected:
    void SetUp() override {
        helper().resetLocalDatabase();
        db = helper().database();
    }
    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }
    void guardar(const QString &texto) { helper().setSenhaBloqueio(texto); }

    std::shared_ptr<Database> db;
    // New PINs get cost 1000 here instead of the default 600000, which keeps the tests quick.
    SenhaBloqueioService service{helper(), 1000};
};

TEST_F(SenhaBloqueioServiceTest, NoRowOrAnEmptyTextMeansNoPin) {
    EXPECT_FALSE(service.hasSenhaCadastrada());
    EXPECT_TRUE(service.verificarSenha("000000"));
    guardar("");
    EXPECT_FALSE(service.hasSenhaCadastrada());
    EXPECT_TRUE(service.verificarSenha("anything"));
    guardar(kLegado123456);
    EXPECT_TRUE(service.hasSenhaCadastrada());
    service.removerSenha();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM config_senha_bloqueio").toInt(), 0);
    EXPECT_FALSE(service.hasSenhaCadastrada());
}

TEST_F(SenhaBloqueioServiceTest, StoredTextsOfEarlierReleasesStillWork) {
    struct Case {
        QString stored;
        QString typed;
        bool accepted;
    };
    // Unreadable costs, such as abc or a number beyond 32 bits, must give a plain refusal and not
    // an exception.
    const Case cases[] = {
        {kLegado123456, "123456", true},
        {kLegado123456, "123457", false},
        {kLegado123456.toUpper(), "123456", false}, // the earlier form is exactly lower case
        {kLegado123456 + " ", "123456", false},
        {"pbkdf2-sha256$abc$AAAA$AAAA", "123456", false},
        {"pbkdf2-sha256$99999999999$AAAA$AAAA", "123456", false},
        {"texto qualquer", "123456", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        guardar(c.stored);
        EXPECT_EQ(service.verificarSenha(c.typed), c.accepted);
    }
}

TEST_F(SenhaBloqueioServiceTest, NewPinsAreSaltedAndSlowlyHashed) {
    service.salvarSenha("123456");
    const QString primeiro = *helper().getSenhaBloqueioHash();
    service.salvarSenha("123456");
    const QString segundo = *helper().getSenhaBloqueioHash();
    EXPECT_NE(primeiro, segundo) << "a fresh salt on every save";
    EXPECT_FALSE(primeiro.contains("123456"));
    // The second save has replaced this text in the database; confere works from the text alone,
    // which holds its own salt.
    EXPECT_TRUE(SenhaBloqueioService::confere("123456", primeiro));
    EXPECT_TRUE(service.verificarSenha("123456"));
    EXPECT_FALSE(service.verificarSenha("654321"));
    EXPECT_EQ(db->scalar("SELECT cod_filial FROM config_senha_bloqueio").toString(), "app");

    SenhaBloqueioService padrao(helper());
    padrao.salvarSenha("000111");
    EXPECT_TRUE(helper().getSenhaBloqueioHash()->startsWith("pbkdf2-sha256$600000$"));
    EXPECT_TRUE(service.verificarSenha("000111")) << "a stored text carries its own cost";
}

TEST_F(SenhaBloqueioServiceTest, DatabaseErrorsReachTheCaller) {
    // An error mistaken for a missing row would mean "no PIN" and let any typed text pass, so it
    // has to be thrown.
    db->execute("DROP TABLE config_senha_bloqueio");
    EXPECT_THROW(service.hasSenhaCadastrada(), DatabaseError);
    EXPECT_THROW(service.verificarSenha("123456"), DatabaseError);
    EXPECT_THROW(service.salvarSenha("123456"), DatabaseError);
}

} // namespace
