/*
 * Checks how a position is kept inside free-text client notes as a [GEOLOC:latitude,longitude]
 * tag. One table runs each text through detection, reading, removal and replacement, so the four
 * operations are held to the same idea of a tag. The other tests cover how numbers are written
 * into the tag, the rounded form meant for display, and long notes.
 */
#include "modules/client/services/ClienteGeolocHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Posicao = ClienteGeolocHelper::Posicao;
// The expected value for notes from which no position can be read.
const std::optional<Posicao> kNenhuma;

// One notes text through the four text operations.
struct TextCase {
    const char *name;
    QString texto;
    // True as soon as an opening tag is present, even if it has no closing bracket or its numbers
    // cannot be read. It therefore does not promise a position.
    bool tem;
    std::optional<Posicao> posicao;
    // A closed tag is removed even when its content is unreadable, but an unclosed one stays as
    // text. Blanks and line breaks around the tag collapse into one line break: "a [tag] b"
    // becomes "a\nb".
    QString semTag;
    QString comNovaTag; // after adicionarGeolocalizacao(texto, -23.5, -46.25)
};

TEST(ClienteGeolocHelperTest, TextOperationsOverTheNotes) {
    // Must match the coordinates passed to adicionarGeolocalizacao in the loop, since the expected
    // texts end with it.
    const QString nova = "[GEOLOC:-23.5,-46.25]";
    const TextCase cases[] = {
        {"plain line", "Cliente novo", false, kNenhuma, "Cliente novo", "Cliente novo\n" + nova},
        {"line then tag", "Cliente novo\n[GEOLOC:-23.5,-46.25]", true, Posicao{-23.5, -46.25}, "Cliente novo",
         "Cliente novo\n" + nova},
        {"tag replaced, line kept once", "Cliente novo\n[GEOLOC:-10.0,-40.0]", true, Posicao{-10, -40},
         "Cliente novo", "Cliente novo\n" + nova},
        {"only a tag", "[GEOLOC:1.0,2.0]", true, Posicao{1, 2}, "", nova},
        {"empty notes", "", false, kNenhuma, "", nova},
        {"tag between two lines", "antes\n[GEOLOC:1.0,2.0]\ndepois", true, Posicao{1, 2}, "antes\ndepois",
         "antes\ndepois\n" + nova},
        {"blanks inside the tag", "[GEOLOC: -23.5 , -46.25 ]", true, Posicao{-23.5, -46.25}, "", nova},
        {"semicolon", "[GEOLOC:-23.5;-46.25]", true, kNenhuma, "", nova},
        {"two tags: the first counts", "a [GEOLOC:1.0,2.0] b [GEOLOC:3.0,4.0]", true, Posicao{1, 2},
         "a\nb [GEOLOC:3.0,4.0]", "a\nb [GEOLOC:3.0,4.0]\n" + nova},
        {"no closing bracket", "x [GEOLOC:1.0,2.0", true, kNenhuma, "x [GEOLOC:1.0,2.0",
         "x [GEOLOC:1.0,2.0\n" + nova},
        {"three numbers", "[GEOLOC:1,2,3]", true, kNenhuma, "", nova},
        {"exponent and sign", "[GEOLOC:+2.5e1,-1E-2]", true, Posicao{25, -0.01}, "", nova},
        {"nan", "[GEOLOC:nan,1]", true, kNenhuma, "", nova},
        {"infinity", "[GEOLOC:inf,1]", true, kNenhuma, "", nova},
        {"hexadecimal", "[GEOLOC:0x1A,1]", true, kNenhuma, "", nova},
        {"out of range", "[GEOLOC:1e999,1]", true, kNenhuma, "", nova},
        {"not a number", "[GEOLOC:abc,1]", true, kNenhuma, "", nova},
        {"empty piece", "[GEOLOC:,1]", true, kNenhuma, "", nova},
        {"full-width digits", "[GEOLOC:１,2]", true, kNenhuma, "", nova},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClienteGeolocHelper::temGeolocalizacao(c.texto), c.tem);
        EXPECT_EQ(ClienteGeolocHelper::extrairGeolocalizacao(c.texto), c.posicao);
        EXPECT_EQ(ClienteGeolocHelper::removerGeolocalizacao(c.texto), c.semTag);
        EXPECT_EQ(ClienteGeolocHelper::adicionarGeolocalizacao(c.texto, -23.5, -46.25), c.comNovaTag);
    }
}

TEST(ClienteGeolocHelperTest, TagNumbersAreTheShortestTextThatReadsBack) {
    // Values keep at least one decimal and never use an exponent: 1e-7 is written as 0.0000001 and
    // 1e21 in full. The last one also shows that reading does not limit values to real latitudes.
    const struct {
        double valor;
        const char *texto;
    } cases[] = {{-23.0, "-23.0"}, {-46.633308, "-46.633308"}, {0.1 + 0.2, "0.30000000000000004"},
                 {0.0, "0.0"},     {1e-7, "0.0000001"},        {1e21, "1000000000000000000000.0"}};
    for (const auto &c : cases) {
        EXPECT_EQ(ClienteGeolocHelper::numeroDaTag(c.valor), c.texto);
        // Writes the tag into empty notes and reads it back. The comparison is exact, because a
        // digit lost at each save would make the position drift.
        const std::optional<Posicao> lida = ClienteGeolocHelper::extrairGeolocalizacao(
            ClienteGeolocHelper::adicionarGeolocalizacao("", c.valor, c.valor));
        ASSERT_TRUE(lida) << c.texto;
        EXPECT_EQ(lida->latitude, c.valor) << "exact round trip of " << c.texto;
    }
    // Not-a-number has no text form, so the result is empty; a position with such a part must not
    // produce a tag.
    EXPECT_EQ(ClienteGeolocHelper::numeroDaTag(std::nan("")), "");
    EXPECT_EQ(ClienteGeolocHelper::adicionarGeolocalizacao("x", std::numeric_limits<double>::infinity(), 1),
              "x")
        << "a position that could not be read back leaves the notes alone";
}

TEST(ClienteGeolocHelperTest, DisplayHasSixDecimals) {
    EXPECT_EQ(ClienteGeolocHelper::formatarGeolocalizacaoParaExibicao(-23.5, -46.25),
              "Lat: -23.500000, Lon: -46.250000");
    // The seventh decimal is rounded, not cut: 0.0000006 is shown as 0.000001. The display text is
    // therefore no source for the exact value.
    EXPECT_EQ(ClienteGeolocHelper::formatarGeolocalizacaoParaExibicao(-46.633308, 0.0000006),
              "Lat: -46.633308, Lon: 0.000001");
}

TEST(ClienteGeolocHelperTest, LongNotesEndingInATag) {
    // The line break before the tag goes with it, leaving exactly the 10000 letters.
    const QString notas = QString(10000, QLatin1Char('n')) + "\n[GEOLOC:-23.5,-46.25]";
    EXPECT_EQ(ClienteGeolocHelper::extrairGeolocalizacao(notas), (Posicao{-23.5, -46.25}));
    EXPECT_EQ(ClienteGeolocHelper::removerGeolocalizacao(notas), QString(10000, QLatin1Char('n')));
}

} // namespace
