/*
 * Checks how a remembered login is saved, read back and forgotten, without a real store or real
 * waiting. The fixture gives the service a preference store held in memory and a clock that the
 * tests advance, so a test saves, shifts the time or spoils an entry, then reads both loadValid
 * and the raw keys. Two outcomes are kept apart: an expired or refused login is erased, while a
 * malformed entry gives nothing but stays where it is.
 */
#include "modules/auth/services/RememberedPivraLoginService.h"
#include "core/config/AppConfig.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"

#include <gtest/gtest.h>

namespace {

using Service = RememberedPivraLoginService;

class RememberedPivraLoginServiceTest : public testing::Test {
protected:
    void rememberSomeone() {
        // The assertion stops a later nothingStored from passing merely because nothing had been
        // written. It leaves this helper only, not the calling test.
        service.save("12345678000190", false, "vendedor@empresa.com");
        ASSERT_TRUE(prefs.contains(Service::kUserLoginKey));
    }
    bool nothingStored() const {
        for (const QString &key :
             {Service::kUserLoginKey, Service::kCnpjKey, Service::kIssuedAtKey, Service::kExpiresAtKey})
            if (prefs.contains(key))
                return false;
        return true;
    }

    InMemoryPreferenceStore prefs;
    ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 120))};
    // Built from the two members above, so it has to stay declared after them.
    Service service{prefs, clock};
};

TEST_F(RememberedPivraLoginServiceTest, SaveKeepsLoginDigitsAndSevenDays) {
    service.save("12.345.678/0001-90", false, "  vendedor@empresa.com ");
    EXPECT_EQ(prefs.getString(Service::kUserLoginKey), QString("vendedor@empresa.com"));
    EXPECT_EQ(prefs.getString(Service::kCnpjKey), QString("12345678000190"));
    // Issue and expiry lie seven days apart to the millisecond: 5 March 14:07:09.120 gives 12
    // March 14:07:09.120. The write count of 4 is one write per key.
    EXPECT_EQ(prefs.getString(Service::kIssuedAtKey), QString("2024-03-05T14:07:09.120"));
    EXPECT_EQ(prefs.getString(Service::kExpiresAtKey), QString("2024-03-12T14:07:09.120"));
    EXPECT_EQ(prefs.writeCount(), 4);

    const std::optional<RememberedPivraLogin> remembered = service.loadValid();
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->userLogin, "vendedor@empresa.com");
    EXPECT_EQ(remembered->expiresAt, QDateTime(QDate(2024, 3, 12), QTime(14, 7, 9, 120)));
}

TEST_F(RememberedPivraLoginServiceTest, ForgetsInsteadOfRememberingWhatMustNotBeKept) {
    const QString staff = "Ana" + AppConfig::staffEmailSuffix().toUpper();
    const struct {
        const char *why;
        QString cnpj;
        bool isStaff;
        QString login;
    } cases[] = {
        {"staff session", "12345678000190", true, "vendedor@empresa.com"},
        {"staff e-mail in capitals", "12345678000190", false, staff},
        {"13 digits", "1234567800019", false, "vendedor@empresa.com"},
        {"15 digits", "123456780001900", false, "vendedor@empresa.com"},
        {"blank login", "12345678000190", false, "   "},
    };
    for (const auto &c : cases) {
        // A valid login is stored first, so a refused save must erase it and not just skip
        // writing.
        rememberSomeone();
        service.save(c.cnpj, c.isStaff, c.login);
        EXPECT_TRUE(nothingStored()) << c.why;
    }
}

TEST_F(RememberedPivraLoginServiceTest, ExpiresAtTheVeryInstantAndIsThenForgotten) {
    rememberSomeone();
    clock.advanceSecs(Service::kValiditySecs - 1);
    // One second before the limit still counts; at exactly kValiditySecs it is over.
    EXPECT_TRUE(service.loadValid());
    clock.advanceSecs(1);
    EXPECT_FALSE(service.loadValid());
    EXPECT_TRUE(nothingStored());
}

TEST_F(RememberedPivraLoginServiceTest, MalformedEntriesGiveNothingAndStay) {
    const struct {
        const char *why;
        QString key;
        QString value;
    } cases[] = {
        {"unparsable issue time", Service::kIssuedAtKey, "ontem"},
        {"unparsable expiry", Service::kExpiresAtKey, "2024-13-45T00:00:00.000"},
        {"short CNPJ", Service::kCnpjKey, "123"},
        {"blank login", Service::kUserLoginKey, "  "},
        {"staff login", Service::kUserLoginKey, "x" + AppConfig::staffEmailSuffix()},
    };
    for (const auto &c : cases) {
        // Saving again rewrites the four keys, so the entry spoiled by the last case does not
        // reach the next.
        rememberSomeone();
        prefs.setString(c.key, c.value);
        EXPECT_FALSE(service.loadValid()) << c.why;
        EXPECT_EQ(prefs.getString(c.key), c.value) << c.why;
        EXPECT_TRUE(prefs.contains(Service::kExpiresAtKey)) << c.why;
    }
    service.clear();
    EXPECT_TRUE(nothingStored());
    EXPECT_FALSE(service.loadValid());
}

TEST_F(RememberedPivraLoginServiceTest, PreferenceFailuresReachTheCaller) {
    prefs.setFailWrites(true);
    EXPECT_THROW(service.save("12345678000190", false, "vendedor@empresa.com"), PreferenceError);
}

} // namespace
