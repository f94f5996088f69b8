/*
 * Checks the JSON reading helpers directly, with no server or session: key lookup across
 * spellings, lenient conversion of values, and the building of stores, groups and the ERP address
 * from them. Where several keys are given, they are tried in order until one yields a usable
 * value.
 */
#include "modules/auth/services/PivraPayload.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using P = PivraPayload;

// A malformed literal silently becomes an empty object, so it shows up as blank results in the
// checks.
QJsonObject obj(const char *json) {
    return QJsonDocument::fromJson(json).object();
}

TEST(PivraPayloadTest, FindsAKeyUnderItsOtherSpellings) {
    // Precedence runs from the exact key to the capitalised one, then snake_case, then any other
    // casing. A partial name such as "tenant" does not match.
    const struct {
        const char *json;
        const char *expected;
    } cases[] = {
        {R"({"tenantId":"exato","TenantId":"x","tenant_id":"y"})", "exato"},
        {R"({"TenantId":"capital","tenant_id":"y"})", "capital"},
        {R"({"tenant_id":"snake","TENANTID":"y"})", "snake"},
        {R"({"Tenant_ID":"qualquer"})", "qualquer"},
        {R"({"TENANTID":"maiusculas"})", "maiusculas"},
        {R"({"tenant":"outro"})", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(P::readString(obj(c.json), {"tenantId"}), c.expected) << c.json;
    EXPECT_EQ(P::toSnakeCase("operationalAccessAllowed"), "operational_access_allowed");
    // A missing key reads as undefined, which stays distinct from an explicit JSON null.
    EXPECT_TRUE(P::readValue(obj("{}"), "x").isUndefined());
}

TEST(PivraPayloadTest, ReadsTextsNumbersAndFlagsLeniently) {
    const QJsonObject m = obj(R"({"a":"  ","b":" texto ","n":7,"d":12.9,"s":"12","z":"abc","t":" nao ",
        "u":"","v":"SIM","w":0,"lst":[1],"nul":null})");
    EXPECT_EQ(P::readString(m, {"a", "b"}), "texto") << "blanks go on to the next key";
    EXPECT_EQ(P::readString(m, {"nul", "n"}), "7");
    EXPECT_EQ(P::readString(m, {"nada"}), "");

    EXPECT_EQ(P::readInt(m, {"d"}), 12);
    EXPECT_EQ(P::readInt(m, {"s"}), 12);
    EXPECT_EQ(P::readInt(m, {"z", "n"}), 7) << "a text without a number goes on";
    EXPECT_EQ(P::readInt(m, {"b", "nul"}), std::nullopt);

    EXPECT_FALSE(P::readBool(m, {"t", "v"})) << "a non-blank text decides";
    EXPECT_TRUE(P::readBool(m, {"u", "a", "nul", "lst", "v"})) << "blank, null and lists go on";
    EXPECT_FALSE(P::readBool(m, {"w", "v"})) << "zero decides";
    EXPECT_TRUE(P::readBool(obj(R"({"x":"1"})"), {"x"}));
    EXPECT_FALSE(P::readBool(m, {"nada"}));
}

TEST(PivraPayloadTest, ReadsStoresGroupsAndErpAddress) {
    const QJsonObject ctx = obj(R"({"authorizedStoreIds":[" 7 ",""],"drevantHost":"erp.local"})");
    EXPECT_EQ(P::stores(P::erpStores(ctx)), (QList<StoreAccess>{{"7", "Loja 7", "", ""}}));
    EXPECT_EQ(P::readDrevantBaseUrl({}, ctx), "erp.local");
    // An address in the first object wins over the context's own host.
    EXPECT_EQ(P::readDrevantBaseUrl(obj(R"({"drevant":{"baseUrl":"https://raiz"}})"), ctx), "https://raiz");
    EXPECT_EQ(P::readDrevantBaseUrl({}, obj(R"({"drevant":{"url":" http://ctx "}})")), "http://ctx");

    // The numeric ids 15 and 1 become texts, and the tenant id comes from the second object
    // because the group has none.
    const CompanyGroupAccess group = P::groupFromMap(
        obj(R"({"businessGroupId":15,"legalName":"Grupo","lojas":[{"storeId":1,"fantasia":"Centro",
                "cod_filial":"03","cpf_cnpj":"12.345.678/0001-90"}]})"),
        obj(R"({"pivraTenantId":"t9"})"));
    EXPECT_EQ(group,
              (CompanyGroupAccess{"15", "Grupo", "t9", {{"1", "Centro", "03", "12.345.678/0001-90"}}}));
    EXPECT_EQ(P::permissions(QJsonArray{" ver ", "", 3}), (QStringList{"ver", "3"}));
    // The person id is 44 although idVendedor is present with 5.
    EXPECT_EQ(P::readHadrelPersonId(obj(R"({"idVendedor":5,"pessoaId":"44"})")), 44);
}

} // namespace
