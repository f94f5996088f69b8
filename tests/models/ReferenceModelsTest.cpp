/*
 * Checks how eleven reference models convert between stored rows and objects, along with a few of
 * their calculations. One valid row per table is kept with type-erased conversions, so the same
 * loops can run over unrelated model types. The conversion tests take a fresh set of rows, often
 * overwrite one column, and send the row through fromMap() and toMap(), comparing the outcome or
 * the RowConversionError thrown. The holds() test instead compares a schema's answer with an
 * expected answer worked out here. The remaining tests build models directly and use tables of
 * inputs and expected results for prices, descriptions, tax numbers and store codes.
 */
#include "models/Cidade.h"
#include "models/CondicaoPagamento.h"
#include "models/CondicaoPagamentoDetalhe.h"
#include "models/ConfigPostgres.h"
#include "models/FormaPagamento.h"
#include "models/Loja.h"
#include "models/TabelaPreco.h"
#include "models/TipoEndereco.h"
#include "models/TipoTelefone.h"
#include "models/Usuario.h"
#include "models/Vendedor.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The 120 milliseconds are there so that a conversion dropping the fraction shows up. The text
// form has three fraction digits and no zone suffix, which is how a local QDateTime is written.
const QDateTime kCriacao(QDate(2024, 3, 5), QTime(14, 7, 9, 120));
const QString kCriacaoTexto = QStringLiteral("2024-03-05T14:07:09.120");

// A valid stored row of each model's table, and the model's conversions, by table name.
struct ModelCase {
    // Also the key the later tests look a case up by, and the name expected from
    // RowConversionError::table().
    QString table;
    QVariantMap row;
    std::function<QVariantMap(const QVariantMap &)> roundTrip; // fromMap then toMap
    // Checks the schema's holds() on the row read and on its values changed one at a time.
    std::function<void(const QVariantMap &)> checkHolds;
};

// Hides the model type behind a common signature, so that rows of different models fit in one
// list. An exception from fromMap() passes straight through to the calling test.
template <typename Model> std::function<QVariantMap(const QVariantMap &)> roundTripOf() {
    return [](const QVariantMap &row) { return Model::fromMap(row).toMap(); };
}

// Other forms of a stored value: NULL, the same meaning as another kind, another value.
QVariantList otherForms(const QVariant &value) {
    // These three are tried on every column. In Qt 6 a QVariant made from a null QString is not
    // itself null, so the second form counts as an empty text and not as NULL. The zero can match
    // the written value: a stored ordem_exibicao of 0 must still be held.
    QVariantList forms{QVariant(), QString(), 0LL};
    switch (value.typeId()) {
    case QMetaType::LongLong:
        // For 1 this adds "1", 1.0 and 2: the first two mean the same but differ in kind, the last
        // differs in value.
        forms << value.toString() << value.toDouble() << value.toLongLong() + 1;
        break;
    case QMetaType::Double:
        // For 1.5 this adds 1, "1.5" and 2.0. For 0.0 the integer is numerically equal, so only
        // its kind tells it apart.
        forms << qint64(value.toDouble()) << value.toString() << value.toDouble() + 0.5;
        break;
    case QMetaType::QString:
        // Replacing the T turns an ISO date into its blank-separated form, which must not be held.
        // A text without a capital T, such as "Ana", comes out unchanged and must be held, so this
        // list also yields matching cases.
        forms << value.toString() + QStringLiteral(" ") << value.toString().replace('T', ' ')
              << value.toString().toUtf8();
        break;
    default:
        // A NULL column has no other form of its own, so only the three common ones apply.
        break;
    }
    return forms;
}

// holds() answers what comparing with the values the model writes answers: the same kind and
// value, NULL only for NULL.
template <typename Model> std::function<void(const QVariantMap &)> holdsOf() {
    return [](const QVariantMap &row) {
        const auto &schema = Model::schema();
        const Model model = Model::fromMap(row);
        // The baseline is what the model itself writes, not the row it was read from, since
        // holds() is about the written form.
        const QVariantList written = schema.toValues(model);
        EXPECT_TRUE(schema.holds(written, model));
        // Dropping the first value leaves the list one short and shifts the rest, and such a list
        // must be refused.
        EXPECT_FALSE(schema.holds(written.mid(1), model)) << "a value missing";
        const QStringList columns = schema.columnNames();
        // One index walks both the values and the column names, so toValues() and columnNames()
        // have to keep the same order.
        for (qsizetype i = 0; i < written.size(); ++i) {
            for (const QVariant &other : otherForms(written.at(i))) {
                // A new copy for each form keeps the change to a single column, so a wrong answer
                // points at that column.
                QVariantList stored = written;
                stored[i] = other;
                const QVariant &mine = written.at(i);
                // Two NULLs match whatever their kind, and a NULL never matches a value. Kinds are
                // compared before values because QVariant equality converts between numbers: 1LL
                // == 1.0 is true, yet the two are different stored forms.
                const bool same = other.isNull() == mine.isNull() &&
                                  (other.isNull() || (other.typeId() == mine.typeId() && other == mine));
                EXPECT_EQ(schema.holds(stored, model), same)
                    << columns.at(i).toStdString() << " stored as " << other.typeName() << " \""
                    << other.toString().toStdString() << "\"";
            }
        }
    };
}

// Each row must be written exactly as toMap() writes it, with NULL columns present as keys,
// because one test expects the map back unchanged. A new column in a model needs an entry here
// too. The list is built anew on each call, so tests can alter their rows without affecting one
// another.
QList<ModelCase> validRows() {
    // An invalid QVariant stands for SQL NULL in the rows.
    const QVariant null;
    return {
        {"lojas",
         {{"id", 1LL},
          {"nome", "Loja Centro"},
          {"codigo", "2"},
          {"cnpj", "12.345.678/0001-90"},
          {"tenant_cnpj", "12345678000190"},
          {"data_criacao", kCriacaoTexto},
          {"ultima_sincronizacao", null}},
         roundTripOf<Loja>(),
         holdsOf<Loja>()},
        {"vendedores",
         {{"id", 2LL},
          {"id_pessoa", 77LL},
          {"nome", "Ana"},
          {"codigo", null},
          {"data_criacao", kCriacaoTexto},
          {"ultima_sincronizacao", "2024-03-06T08:00:00.000Z"}},
         roundTripOf<Vendedor>(),
         holdsOf<Vendedor>()},
        {"usuarios",
         {{"id", 3LL},
          {"nome", "Ana"},
          {"usuario", "ana"},
          {"senha_hash", "h"},
          {"id_pessoa", null},
          {"id_usuario_hadrel", 9LL},
          {"horai", "08:00"},
          {"horaf", null},
          {"data_criacao", kCriacaoTexto},
          {"ativo", 1LL}},
         roundTripOf<Usuario>(),
         holdsOf<Usuario>()},
        {"config_postgres",
         {{"id", 4LL},
          {"host", "erp.example"},
          {"port", 8443LL},
          {"cnpj", null},
          {"data_criacao", kCriacaoTexto},
          {"ultima_atualizacao", null}},
         roundTripOf<ConfigPostgres>(),
         holdsOf<ConfigPostgres>()},
        {"cidades",
         {{"id", 5LL},
          {"id_cidade", 10LL},
          {"id_uf", 35LL},
          {"cod_filial", null},
          {"id_pais", 1LL},
          {"cod_cidade", 3550LL},
          {"desc_cidade", "São Paulo"},
          {"ibge", "3550308"},
          {"situacao", "A"}},
         roundTripOf<Cidade>(),
         holdsOf<Cidade>()},
        {"formas_pagamento",
         {{"id", 6LL},
          {"id_forma", 1LL},
          {"codigo", "BOL"},
          {"cod_filial", 1LL},
          {"tenant_cnpj", "1"},
          {"descricao", "Boleto"},
          {"ordem_exibicao", 3LL},
          {"data_criacao", kCriacaoTexto},
          {"ultima_sincronizacao", null},
          {"sincronizado", 0LL}},
         roundTripOf<FormaPagamento>(),
         holdsOf<FormaPagamento>()},
        {"condicoes_pagamento",
         {{"id", 7LL},
          {"id_condicao", 2LL},
          {"codigo", null},
          {"cod_filial", null},
          {"tenant_cnpj", null},
          {"descricao", "30/60"},
          {"parcelas", 2LL},
          {"ordem_exibicao", 0LL},
          {"data_criacao", kCriacaoTexto},
          {"ultima_sincronizacao", null},
          {"sincronizado", 1LL}},
         roundTripOf<CondicaoPagamento>(),
         holdsOf<CondicaoPagamento>()},
        {"condicoes_pagamento_detalhe",
         {{"id", 8LL},
          {"id_condicao", 7LL},
          {"cod_filial", 1LL},
          {"parcela", 1LL},
          {"dias", 30LL},
          {"juros", 1.5},
          {"desconto", 0.0},
          {"data_criacao", kCriacaoTexto},
          {"ultima_sincronizacao", null},
          {"sincronizado", 1LL}},
         roundTripOf<CondicaoPagamentoDetalhe>(),
         holdsOf<CondicaoPagamentoDetalhe>()},
        {"tabelas_preco",
         {{"id", 9LL},
          {"nome", "Atacado"},
          {"codigo", "AT"},
          {"tipo", "-"},
          {"percentual", 7.5},
          {"ordem_exibicao", 1LL},
          {"data_criacao", kCriacaoTexto},
          {"ultima_sincronizacao", null},
          {"sincronizado", 0LL}},
         roundTripOf<TabelaPreco>(),
         holdsOf<TabelaPreco>()},
        {"tipos_endereco",
         {{"id", 10LL},
          {"id_tipo_end", 1LL},
          {"cod_filial", 1LL},
          {"cod_tipo_end", 1LL},
          {"desc_endereco", "PADRÃO"},
          {"situacao", null}},
         roundTripOf<TipoEndereco>(),
         holdsOf<TipoEndereco>()},
        {"tipos_telefone",
         {{"id", 11LL},
          {"id_tipo_telefone", 1LL},
          {"cod_filial", 1LL},
          {"cod_tip_tel", 2LL},
          {"nom_tip_tel", "Celular"},
          {"sgl_tip_tel", "CEL"},
          {"situacao", "A"}},
         roundTripOf<TipoTelefone>(),
         holdsOf<TipoTelefone>()},
    };
}

TEST(ReferenceModelsTest, StoredRowComesBackUnchangedThroughEveryModel) {
    // Map equality covers the keys as well as the values, so a column that toMap() drops or adds
    // fails here too.
    for (const ModelCase &c : validRows())
        EXPECT_EQ(c.roundTrip(c.row), c.row) << c.table.toStdString();
}

TEST(ReferenceModelsTest, AStoredRowHoldsTheModelOnlyInTheFormTheModelWrites) {
    for (const ModelCase &c : validRows()) {
        // The checks inside the lambda name only the column, so the trace adds the table to their
        // messages.
        SCOPED_TRACE(c.table.toStdString());
        c.checkHolds(c.row);
    }
}

TEST(ReferenceModelsTest, NullCreationTimeFailsEveryModelThatHasIt) {
    // Taken by value because the row is changed below.
    for (ModelCase c : validRows()) {
        // The city, address type and phone type rows have no creation time and are skipped.
        if (!c.row.contains("data_criacao"))
            continue;
        // The key stays in the map with a NULL value, so this is a NULL column and not an absent
        // one.
        c.row["data_criacao"] = QVariant();
        try {
            c.roundTrip(c.row);
            // Reached only if nothing was thrown. The failure is not fatal, so the remaining
            // tables are still tried.
            ADD_FAILURE() << c.table.toStdString() << " accepted a NULL data_criacao";
        } catch (const RowConversionError &e) {
            EXPECT_EQ(e.table(), c.table);
            EXPECT_EQ(e.column(), "data_criacao");
        }
    }
}

TEST(ReferenceModelsTest, ValueOfAnotherKindFailsNamingTableAndColumn) {
    struct Case {
        QString table;
        QString column;
        QVariant value;
    };
    // Each case spoils one column of a row that otherwise converts, so the error can come only
    // from that column. For the port, 1LL << 40 is 1099511627776, an integer of the right kind
    // that still has to be refused.
    const Case cases[] = {
        {"lojas", "nome", 5LL},                             // integer in a text column
        {"lojas", "nome", QVariant()},                      // required text NULL
        {"cidades", "id_uf", "35"},                         // text in an integer column
        {"vendedores", "data_criacao", "05/03/2024"},       // not ISO-8601
        {"vendedores", "ultima_sincronizacao", "ontem"},    // an optional date must parse too
        {"vendedores", "ultima_sincronizacao", 20240305LL}, // a date must be text
        {"usuarios", "ativo", QVariant()},                  // a required flag has no default
        {"usuarios", "ativo", "1"},                         // a flag is an integer
        {"config_postgres", "port", 8443.0},                // a real is not an integer
        {"config_postgres", "port", 1LL << 40},             // out of range for the member
        {"condicoes_pagamento_detalhe", "dias", QVariant()},
        {"formas_pagamento", "ordem_exibicao", 1.5}, // only price tables truncate
        {"tipos_telefone", "cod_filial", QVariant()},
    };
    // Table names must be unique in validRows(), as a later insert would replace an earlier one.
    QHash<QString, ModelCase> byTable;
    for (const ModelCase &m : validRows())
        byTable.insert(m.table, m);
    for (const Case &c : cases) {
        // value() returns a copy, so several cases can start from the same valid row. A table name
        // that is not in the hash gives an empty roundTrip, and calling that throws
        // std::bad_function_call, which the handler below does not catch.
        ModelCase m = byTable.value(c.table);
        m.row[c.column] = c.value;
        const std::string where = (c.table + "." + c.column).toStdString();
        try {
            m.roundTrip(m.row);
            ADD_FAILURE() << where << " accepted " << c.value.toString().toStdString();
        } catch (const RowConversionError &e) {
            EXPECT_EQ(e.table(), c.table) << where;
            EXPECT_EQ(e.column(), c.column) << where;
            // The message must contain the joined name, for example "lojas.nome", and not just
            // carry the two parts in accessors.
            EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
        }
    }
}

TEST(ReferenceModelsTest, DefaultsAndLenientColumnsReadAsDocumented) {
    struct Case {
        QString table;
        QString column;
        QVariant stored;
        QVariant read; // as toMap writes it back
    };
    // The price table's order is cut towards zero, so -2.9 gives -2 and not -3, and the text "3"
    // gives the default 0 instead of being parsed. For ativo only 1 means true, so 2 is written
    // back as 0. A date stored with a blank and no fraction is accepted, but comes back with the T
    // and ".000".
    const Case cases[] = {
        {"tabelas_preco", "ordem_exibicao", 2.9, 2LL},
        {"tabelas_preco", "ordem_exibicao", -2.9, -2LL},
        {"tabelas_preco", "ordem_exibicao", QVariant(), 0LL},
        {"tabelas_preco", "ordem_exibicao", "3", 0LL},
        {"tabelas_preco", "percentual", 5LL, 5.0},
        {"tabelas_preco", "percentual", QVariant(), QVariant()},
        {"condicoes_pagamento", "parcelas", QVariant(), 1LL},
        {"condicoes_pagamento", "ordem_exibicao", QVariant(), 0LL},
        {"formas_pagamento", "ordem_exibicao", QVariant(), 0LL},
        {"condicoes_pagamento_detalhe", "juros", QVariant(), 0.0},
        {"condicoes_pagamento_detalhe", "desconto", 2LL, 2.0},
        {"usuarios", "ativo", 0LL, 0LL},
        {"usuarios", "ativo", 2LL, 0LL},
        {"usuarios", "ativo", 1LL, 1LL},
        {"vendedores", "ultima_sincronizacao", "2024-03-05 14:07:09", "2024-03-05T14:07:09.000"},
    };
    QHash<QString, ModelCase> byTable;
    for (const ModelCase &m : validRows())
        byTable.insert(m.table, m);
    for (const Case &c : cases) {
        ModelCase m = byTable.value(c.table);
        m.row[c.column] = c.stored;
        const QVariantMap written = m.roundTrip(m.row);
        EXPECT_EQ(written.value(c.column), c.read)
            << (c.table + "." + c.column).toStdString() << " from " << c.stored.toString().toStdString();
        // The equality above would accept 5LL for 5.0, so the kind is checked separately. An
        // expected NULL has no kind to compare.
        if (c.read.isValid()) {
            EXPECT_EQ(written.value(c.column).typeId(), c.read.typeId());
        }
    }
}

TEST(ReferenceModelsTest, NewRowLeavesIdOutAndWritesAbsentValuesAsNull) {
    // The id is left unset, which marks the row as new.
    const Loja loja{.nome = "Nova", .dataCriacao = kCriacao};
    const QVariantMap map = loja.toMap();
    EXPECT_FALSE(map.contains("id")) << "SQLite assigns the id";
    // value() on a missing key also gives a null QVariant, so the key's presence has to be
    // established first for the NULL check to mean anything.
    ASSERT_TRUE(map.contains("ultima_sincronizacao"));
    EXPECT_TRUE(map.value("ultima_sincronizacao").isNull());
    EXPECT_TRUE(map.value("codigo").isNull()) << "none is NULL, never an empty text";
    EXPECT_EQ(map.value("data_criacao"), kCriacaoTexto);
    // The schema still lists id, although toMap() leaves it out when unset. The comparison also
    // fixes the column order.
    EXPECT_EQ(Loja::schema().columnNames(), QStringList({"id", "nome", "codigo", "cnpj", "tenant_cnpj",
                                                         "data_criacao", "ultima_sincronizacao"}));
}

TEST(ReferenceModelsTest, FormBuiltWithFourValuesTakesItsDefaults) {
    // The fields not named here take the defaults in the struct, and the checks below read those
    // through toMap().
    const FormaPagamento forma{
        .id = std::nullopt, .idForma = 12, .descricao = "PIX", .dataCriacao = kCriacao};
    const QVariantMap map = forma.toMap();
    EXPECT_EQ(map.value("ordem_exibicao"), 0LL);
    EXPECT_EQ(map.value("sincronizado"), 0LL);
    EXPECT_TRUE(map.value("cod_filial").isNull());
    EXPECT_TRUE(map.value("tenant_cnpj").isNull());
}

TEST(ReferenceModelsTest, PriceTableAdjustsPriceByItsPercentage) {
    struct Case {
        std::optional<QString> tipo;
        std::optional<double> percentual;
        double preco;
        double expected;
    };
    // Only "-" turns the percentage into a discount; no type, an empty type and "+" all add it. A
    // negative percentage under "-" therefore raises the price: 100 less -10% is 110. Without a
    // percentage the price is unchanged, and so is a negative price: -5 stays -5, not -5.5.
    const Case cases[] = {
        {std::nullopt, 10.0, 100.0, 110.0},  {QString("+"), 10.0, 100.0, 110.0},
        {QString(""), 10.0, 100.0, 110.0},   {QString("-"), 10.0, 100.0, 90.0},
        {QString("-"), -10.0, 100.0, 110.0}, {QString("-"), std::nullopt, 100.0, 100.0},
        {QString("-"), 0.0, 100.0, 100.0},   {QString("-"), 10.0, 0.0, 0.0},
        {std::nullopt, 10.0, -5.0, -5.0},    {QString("-"), 12.5, 19.99, 19.99 * 0.875},
    };
    for (const Case &c : cases) {
        const TabelaPreco tabela{.nome = "T", .tipo = c.tipo, .percentual = c.percentual};
        // The comparison allows a few units of rounding, which results such as 19.99 * 0.875 need.
        EXPECT_DOUBLE_EQ(tabela.calcularPreco(c.preco), c.expected)
            << c.tipo.value_or("none").toStdString() << " " << c.percentual.value_or(-1) << " " << c.preco;
    }
}

TEST(ReferenceModelsTest, AddressTypeDescriptionIsNormalisedForTheDefaultTest) {
    struct Case {
        QString descricao;
        QString normalizada;
        bool padrao;
    };
    // Letters are upper-cased, certain accented ones folded to their base, and what is then
    // neither A to Z nor a digit is dropped. Ñ is not folded, so "Ñandu" becomes "ANDU". The
    // default test needs the whole result to be PADRAO or PRINCIPAL: the digit kept in
    // "PRINCIPAL1" is enough to fail it.
    const Case cases[] = {
        {"Padrão", "PADRAO", true},
        {"  padrao ", "PADRAO", true},
        {"PA-DRÃO", "PADRAO", true},
        {"PADRÃO", "PADRAO", true},
        {"principal", "PRINCIPAL", true},
        {"Principal 1", "PRINCIPAL1", false},
        {"Residencial", "RESIDENCIAL", false},
        {"", "", false},
        {"Ñandu", "ANDU", false},
        {"Çàéîõü", "CAEIOU", false},
        {"ÀÄÇÈËÌÏÒÖÙÜ", "AACEEIIOOUU", false}, // both ends of every folded range
        {"Åse Æ Ø Ý", "SE", false},
        {QString("PADR\u00C3O\U0001F600"), "PADRAO", true}, // a code point beyond the basic plane is dropped
        {QString("Padra\u0303o"), "PADRAO", true},          // a combining tilde is dropped
        {"Страна", "", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TipoEndereco::normalizarDescricao(c.descricao), c.normalizada) << c.descricao.toStdString();
        const TipoEndereco tipo{.descEndereco = c.descricao};
        // isPadrao() gets the raw description, which shows that it normalises the text itself.
        EXPECT_EQ(tipo.isPadrao(), c.padrao) << c.descricao.toStdString();
    }
}

TEST(ReferenceModelsTest, TenantCnpjIsReducedToItsDigits) {
    struct Case {
        std::optional<QString> cnpj;
        std::optional<QString> expected;
    };
    // A text without digits gives an empty text, while no number at all stays none. Comparing the
    // optionals keeps these two apart.
    const Case cases[] = {
        {QString("12.345.678/0001-90"), QString("12345678000190")},
        {QString("sem dígitos"), QString("")},
        {QString("٣٤"), QString("")}, // digits of other scripts are not ASCII digits
        {std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const ConfigPostgres config{.host = "h", .port = 1, .cnpj = c.cnpj};
        EXPECT_EQ(config.cnpjNormalizado(), c.expected) << c.cnpj.value_or("none").toStdString();
    }
}

TEST(LojaTest, TheStoreCodeReadAsAWholeNumber) {
    // Outer blanks and leading zeros are accepted, so " 7 " and "007" are both 7. Signs, hex,
    // decimals and inner blanks give none, and so does a number above the qint64 maximum of
    // 9223372036854775807, rather than a wrapped or clipped value.
    const struct {
        std::optional<QString> codigo;
        std::optional<qint64> numero;
    } cases[] = {
        {"12", 12},
        {" 7 ", 7},
        {"007", 7},
        {"0", 0},
        {"+7", std::nullopt},
        {"-7", std::nullopt},
        {"0x1F", std::nullopt},
        {"7.0", std::nullopt},
        {"1A", std::nullopt},
        {"1 2", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Loja::codigoNumerico(c.codigo), c.numero) << c.codigo.value_or("none").toStdString();
}

} // namespace
