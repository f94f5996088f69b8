/*
 * Checks the rules that keep an address list consistent: which address is the default, which type
 * a new or displaced address receives, which types are blocked, and when two lists count as equal.
 * Tests build addresses with endereco() and types with tipo(), call a function of EnderecosRegras,
 * and mostly compare the list through resumo(), so order, type and default mark are checked
 * together. Several functions change the list they are given, so it is built anew before each such
 * scenario. The loaded types are passed as an argument, which lets the tests vary them without a
 * database.
 */
#include "modules/client/services/EnderecosRegras.h"

#include <gtest/gtest.h>

namespace {

// The id is also used as codTipoEnd, so a test built on this helper cannot tell a lookup by id
// from one by code.
TipoEndereco tipo(qint64 id, const QString &desc) {
    return {.idTipoEnd = id, .codFilial = 1, .codTipoEnd = id, .descEndereco = desc};
}

// The endereco() calls below repeat these ids as plain numbers, so changing an id here means
// changing those calls too. PADRÃO and PRINCIPAL are the two descriptions the rules treat as
// default-like; the other three are ordinary types.
const TipoEndereco kPadrao = tipo(1, "PADRÃO");
const TipoEndereco kEntrega = tipo(2, "ENTREGA");
const TipoEndereco kFaturamento = tipo(3, "FATURAMENTO");
const TipoEndereco kPrincipal = tipo(4, "PRINCIPAL");
const TipoEndereco kCobranca = tipo(5, "COBRANÇA");

// The type id is optional because an address may carry just a description. The id and the
// description are set independently, so a case can pair an id with no matching loaded type.
EnderecoCliente endereco(std::optional<qint64> idTipo, const QString &desc, bool padrao,
                         const QString &rua = {}) {
    EnderecoCliente e;
    e.idTipoEnd = idTipo;
    e.descTipoEndereco = desc;
    e.padrao = padrao;
    // An empty street leaves the field as the constructor made it, instead of storing an empty
    // text, which resumo() would print differently from a missing one.
    if (!rua.isEmpty())
        e.endereco = rua;
    return e;
}

// "rua:type:padrao" per address, to compare whole lists at a glance.
QStringList resumo(const QList<EnderecoCliente> &lista) {
    // A missing street or type prints as "-", and an unmarked address ends in a bare colon, as in
    // "a:ENTREGA:". The three-argument arg() fills all places in one pass, so a percent sign
    // inside a street would not be taken for a placeholder.
    QStringList linhas;
    for (const EnderecoCliente &e : lista)
        linhas << QString("%1:%2:%3")
                      .arg(e.endereco.value_or("-"), e.descTipoEndereco.value_or("-"), e.padrao ? "P" : "");
    return linhas;
}

// An address competes for the default place if it is marked or if its type is default-like. One
// winner keeps its type and the others lose the mark and receive an ordinary type: billing if
// free, then the first unused one, then the first one even if that repeats a type.
TEST(EnderecosRegrasTest, OneDefaultLikeAddressIsKept) {
    const QList<TipoEndereco> todos = {kPadrao, kEntrega, kFaturamento, kPrincipal};
    // In the first row b and c are both marked. b comes first and stays, while c loses its mark
    // and moves from ENTREGA to FATURAMENTO, which no other address holds. The last row has a
    // single PRINCIPAL address without a mark, and it is not marked either: with one address
    // nothing is changed.
    const struct {
        const char *caso;
        QList<TipoEndereco> tipos;
        QList<EnderecoCliente> lista;
        QStringList esperado;
    } casos[] = {
        {"two marked defaults: the first stays, the second takes the billing type",
         todos,
         {endereco(2, "ENTREGA", false, "a"), endereco(1, "PADRÃO", true, "b"),
          endereco(2, "ENTREGA", true, "c")},
         {"a:ENTREGA:", "b:PADRÃO:P", "c:FATURAMENTO:"}},
        {"a default type without the mark gives way to the marked one",
         todos,
         {endereco(1, "PADRÃO", true, "a"), endereco(4, "PRINCIPAL", false, "b")},
         {"a:PADRÃO:P", "b:FATURAMENTO:"}},
        {"billing taken by another: the first unused non-default type",
         todos,
         {endereco(1, "PADRÃO", true, "a"), endereco(4, "PRINCIPAL", false, "b"),
          endereco(3, "FATURAMENTO", false, "c")},
         {"a:PADRÃO:P", "b:ENTREGA:", "c:FATURAMENTO:"}},
        {"every non-default type used: the first non-default type",
         {kPadrao, kFaturamento, kPrincipal},
         {endereco(1, "PADRÃO", true, "a"), endereco(4, "PRINCIPAL", false, "b"),
          endereco(3, "FATURAMENTO", false, "c")},
         {"a:PADRÃO:P", "b:FATURAMENTO:", "c:FATURAMENTO:"}},
        {"billing found through its normalised description",
         {kPadrao, tipo(7, " faturamento "), kEntrega},
         {endereco(1, "PADRÃO", true, "a"), endereco(1, "PADRÃO", false, "b")},
         {"a:PADRÃO:P", "b: faturamento :"}},
        {"none marked: the first default-like is marked",
         todos,
         {endereco(2, "ENTREGA", false, "a"), endereco(4, "PRINCIPAL", false, "b"),
          endereco(1, "PADRÃO", false, "c")},
         {"a:ENTREGA:", "b:PRINCIPAL:P", "c:FATURAMENTO:"}},
        {"by description when no loaded type has the id",
         {kEntrega},
         {endereco(std::nullopt, "Padrão", true, "a"), endereco(9, " principal ", false, "b")},
         {"a:Padrão:P", "b:ENTREGA:"}},
        {"no type loaded: the demoted one keeps its type",
         {},
         {endereco(std::nullopt, "PADRÃO", true, "a"), endereco(std::nullopt, "PADRÃO", true, "b")},
         {"a:PADRÃO:P", "b:PADRÃO:"}},
        {"one address is left alone", todos, {endereco(4, "PRINCIPAL", false, "a")}, {"a:PRINCIPAL:"}},
    };
    for (const auto &c : casos) {
        // The rule edits the list in place and the table row is const, so each case works on a
        // copy.
        QList<EnderecoCliente> lista = c.lista;
        EnderecosRegras::garantirTipoPadraoUnico(lista, c.tipos);
        EXPECT_EQ(resumo(lista), c.esperado) << c.caso;
    }
}

// Making an address the default moves it to the front, marks it and leaves its type alone, while
// the previous default loses the mark and receives another type. That type is chosen without
// checking whether it is already in use, unlike in the test above.
TEST(EnderecosRegrasTest, ChoosingTheDefault) {
    const QList<TipoEndereco> tipos = {kPadrao, kEntrega, kFaturamento, kPrincipal};
    // Star on the third: it moves first with its own type; the old default takes billing even
    // though the second already has it.
    QList<EnderecoCliente> lista = {endereco(1, "PADRÃO", true, "a"), endereco(3, "FATURAMENTO", false, "b"),
                                    endereco(2, "ENTREGA", false, "c")};
    // The index counts from zero, so 2 is "c". The others keep their relative order behind it.
    EnderecosRegras::definirComoPadrao(lista, tipos, 2);
    EXPECT_EQ(resumo(lista), (QStringList{"c:ENTREGA:P", "a:FATURAMENTO:", "b:FATURAMENTO:"}));

    // "PRINCIPAL" chosen on the second card comes back marked default.
    lista = {endereco(1, "PADRÃO", true, "a"), endereco(2, "ENTREGA", false, "b")};
    // The edited address arrives already marked, which triggers the same move to the front. The
    // result is true here, where the order changed, and false for the plain edit at the end of
    // this test.
    EXPECT_TRUE(EnderecosRegras::atualizarEndereco(lista, tipos, 1, endereco(4, "PRINCIPAL", true, "b")));
    EXPECT_EQ(resumo(lista), (QStringList{"b:PRINCIPAL:P", "a:FATURAMENTO:"}));

    // The old default's billing type is found by its upper-cased description only, no trimming.
    lista = {endereco(1, "PADRÃO", true, "a"), endereco(2, "ENTREGA", false, "b")};
    // COBRANÇA comes first among the ordinary types, yet the search for billing wins. "
    // FATURAMENTO" upper-cases to a text with a leading space and does not match, so id 7 is taken
    // although it stands later in the list.
    EnderecosRegras::definirComoPadrao(
        lista, {kPadrao, kCobranca, tipo(8, " FATURAMENTO"), tipo(7, "Faturamento")}, 1);
    EXPECT_EQ(resumo(lista), (QStringList{"b:ENTREGA:P", "a:Faturamento:"}));
    lista = {endereco(1, "PADRÃO", true, "a"), endereco(2, "ENTREGA", false, "b")};
    // Without id 7 nothing matches billing exactly, so the choice falls to COBRANÇA, ahead of id
    // 8.
    EnderecosRegras::definirComoPadrao(lista, {kPadrao, kCobranca, tipo(8, " FATURAMENTO")}, 1);
    EXPECT_EQ(resumo(lista), (QStringList{"b:ENTREGA:P", "a:COBRANÇA:"}))
        << "else the first non-default type";

    // With no type loaded the old default keeps its type.
    lista = {endereco(std::nullopt, "PADRÃO", true, "a"), endereco(std::nullopt, "X", false, "b")};
    // The chosen address becomes the default with the type "X": a default need not have a
    // default-like type.
    EnderecosRegras::definirComoPadrao(lista, {}, 1);
    EXPECT_EQ(resumo(lista), (QStringList{"b:X:P", "a:PADRÃO:"}));

    // A plain edit stays in place.
    lista = {endereco(1, "PADRÃO", true, "a"), endereco(2, "ENTREGA", false, "b")};
    EXPECT_FALSE(EnderecosRegras::atualizarEndereco(lista, tipos, 1, endereco(2, "ENTREGA", false, "b2")));
    EXPECT_EQ(resumo(lista), (QStringList{"a:PADRÃO:P", "b2:ENTREGA:"}));
}

TEST(EnderecosRegrasTest, CreatingAddingAndRemoving) {
    // ENTREGA stands first on purpose: code that simply took the first type would fail the check
    // on the created address.
    const QList<TipoEndereco> tipos = {kEntrega, kPadrao, kFaturamento};
    // The second argument comes back as idCliente, 0 here and 7 in the next call.
    EnderecoCliente primeiro = EnderecosRegras::criarEnderecoPadrao(tipos, 0, 1);
    EXPECT_EQ(resumo({primeiro}), QStringList{"-:PADRÃO:P"}) << "the first default type, not the first type";
    EXPECT_EQ(primeiro.idTipoEnd, 1);
    EXPECT_EQ(primeiro.idCliente, 0);
    // With no types loaded the address still gets the description PADRÃO, but no type id, since
    // there is no loaded type to point to.
    EnderecoCliente embutido = EnderecosRegras::criarEnderecoPadrao({}, 7, 3);
    EXPECT_EQ(embutido.idTipoEnd, std::nullopt);
    EXPECT_EQ(embutido.descTipoEndereco, "PADRÃO");
    EXPECT_EQ(embutido.idCliente, 7);
    // When types are loaded but none is default-like, the first loaded type is used instead of the
    // built-in description.
    EXPECT_EQ(EnderecosRegras::criarEnderecoPadrao({kEntrega}, 0, 1).descTipoEndereco, "ENTREGA");

    // The list grows by one address per step, so the suggested type moves through ENTREGA and
    // FATURAMENTO and returns to ENTREGA once both are used. A default-like type is suggested when
    // nothing else is loaded, and with no types there is no suggestion.
    QList<EnderecoCliente> lista = {primeiro};
    EXPECT_EQ(EnderecosRegras::tipoParaNovoEndereco(lista, tipos)->descEndereco, "ENTREGA");
    lista.append(endereco(2, "ENTREGA", false));
    EXPECT_EQ(EnderecosRegras::tipoParaNovoEndereco(lista, tipos)->descEndereco, "FATURAMENTO");
    lista.append(endereco(3, "FATURAMENTO", false));
    EXPECT_EQ(EnderecosRegras::tipoParaNovoEndereco(lista, tipos)->descEndereco, "ENTREGA") << "all used";
    EXPECT_EQ(EnderecosRegras::tipoParaNovoEndereco(lista, {kPadrao})->descEndereco, "PADRÃO");
    EXPECT_FALSE(EnderecosRegras::tipoParaNovoEndereco(lista, {}));

    // A refused removal returns false.
    lista = {endereco(1, "PADRÃO", true, "a")};
    EXPECT_FALSE(EnderecosRegras::removerEndereco(lista, 0)) << "the only default stays";
    lista = {endereco(1, "PADRÃO", true, "a"), endereco(2, "ENTREGA", false, "b")};
    // Removing the default passes the mark to the remaining address, which keeps its ENTREGA type,
    // so a list that still has addresses is not left without a default.
    EXPECT_TRUE(EnderecosRegras::removerEndereco(lista, 0));
    EXPECT_EQ(resumo(lista), QStringList{"b:ENTREGA:P"});
    lista = {endereco(1, "PADRÃO", true, "a"), endereco(2, "ENTREGA", false, "b")};
    EXPECT_TRUE(EnderecosRegras::removerEndereco(lista, 1));
    EXPECT_EQ(resumo(lista), QStringList{"a:PADRÃO:P"});
}

TEST(EnderecosRegrasTest, BlockedTypesAndTheAdoptRule) {
    const QList<TipoEndereco> tipos = {kPadrao, kEntrega, kPrincipal};
    const QList<EnderecoCliente> lista = {endereco(1, "PADRÃO", true), endereco(2, "ENTREGA", false),
                                          endereco(4, "PRINCIPAL", false),
                                          endereco(std::nullopt, "PADRÃO", false)};
    // The last argument is the index of the address being edited. Blocked are the default-like
    // types held by the other addresses: 1 and 4 for the second address. For the first, its own
    // type 1 stays open, and type 2 is not blocked although the second address holds it.
    EXPECT_EQ(EnderecosRegras::tiposBloqueadosParaEndereco(lista, tipos, 1), (QSet<qint64>{1, 4}));
    EXPECT_EQ(EnderecosRegras::tiposBloqueadosParaEndereco(lista, tipos, 0), (QSet<qint64>{4}))
        << "its own kept; no id, nothing to block";

    // The ids and the postal code get values so that the comparisons below differ by one changed
    // value, not by a value that is merely missing.
    EnderecoCliente base = endereco(1, "PADRÃO", true, "Rua A");
    base.id = 5;
    base.idPesEnd = 50;
    base.cep = "01001000";
    // Each call starts from a fresh copy of base, so the changes of one comparison do not leak
    // into the next.
    const auto outro = [&](auto mudar) {
        EnderecoCliente e = base;
        mudar(e);
        return e;
    };
    EXPECT_TRUE(EnderecosRegras::listasIguais({base}, {outro([](EnderecoCliente &e) {
                                                  e.padrao = false;
                                                  e.idTipoEnd = 2;
                                                  e.descTipoEndereco = "ENTREGA";
                                                  e.complemento = "x";
                                                  e.ibge = "1";
                                                  e.pontoReferencia = "y";
                                              })}))
        << "type, mark, complement, IBGE and reference are not compared";
    EXPECT_FALSE(
        EnderecosRegras::listasIguais({base}, {outro([](EnderecoCliente &e) { e.cep = "01001001"; })}));
    EXPECT_FALSE(EnderecosRegras::listasIguais({base}, {outro([](EnderecoCliente &e) { e.idPesEnd = 51; })}));
    // Lists of different length are unequal even when each entry is the same address.
    EXPECT_FALSE(EnderecosRegras::listasIguais({base}, {base, base}));
}

} // namespace
