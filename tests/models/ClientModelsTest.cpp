/*
 * Checks how the client models turn a stored row, held as a QVariantMap, into a typed object with
 * fromMap, back into a row with toMap, and into a changed copy with copyWith. The row builders
 * give one valid row per table, and the tests replace or remove a single column before reading it,
 * so a result can be traced to that column. Rows that cannot be read must raise
 * RowConversionError. The tests share only constants and freshly built maps, so they can run in
 * any order.
 */
#include "models/Cliente.h"
#include "models/ClienteFoto.h"
#include "models/ClienteLoja.h"
#include "models/EmailCliente.h"
#include "models/EnderecoCliente.h"
#include "models/Responsavel.h"
#include "models/TelefoneCliente.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The same moment in two forms: the text a row stores and the value a model holds after reading
// it. Change both together, down to the 120 milliseconds, or the copyWith and ClienteLoja tests
// stop agreeing.
const QString kCriacaoTexto = QStringLiteral("2024-03-05T14:07:09.120");
const QDateTime kCriacao(QDate(2024, 3, 5), QTime(14, 7, 9, 120));

using RoundTrip = std::function<QVariantMap(const QVariantMap &)>;
// Hides the model type behind a common signature, so that unrelated model classes can sit in one
// list and be run by one loop.
template <typename Model> RoundTrip roundTripOf() {
    return [](const QVariantMap &row) { return Model::fromMap(row).toMap(); };
}

QVariantMap clienteRow() {
    const QVariant null;
    // The creation time has no zone while the last synchronisation ends in Z. Both must be written
    // back as exactly the same text, milliseconds included.
    return {{"id", 1LL},
            {"id_pessoa", 501LL},
            {"id_remoto", 9001LL},
            {"cod_pessoa", null},
            {"cod_filial", 1LL},
            {"razao_social", "Mercado Bom Preço Ltda"},
            {"nome_fantasia", "Bom Preço"},
            {"cnpj", "12.345.678/0001-90"},
            {"cpf", null},
            {"rg", null},
            {"inscricao_estadual", "ISENTO"},
            {"tipo_pessoa", "J"},
            {"telefone", "(11) 3333-4444"},
            {"email", "compras@bompreco.com.br"},
            {"endereco", "Rua das Flores"},
            {"numero", "12"},
            {"complemento", null},
            {"bairro", "Centro"},
            {"cidade", "São Paulo"},
            {"uf", "SP"},
            {"cep", "01001-000"},
            {"ibge", "3550308"},
            {"observacoes", null},
            {"horario_atendimento", "08:00-18:00"},
            {"regime_tributario", "Simples"},
            {"orgao_publico", 0LL},
            {"data_criacao", kCriacaoTexto},
            {"ultima_sincronizacao", "2024-03-06T11:00:00.000Z"},
            {"sincronizado", 1LL},
            {"novo_cliente", 0LL},
            {"tem_pendencia_financeira", 1LL},
            {"bloqueado", 0LL},
            {"id_situacao", 3LL},
            {"descricao_situacao", "Ativo"},
            {"erro_envio", null},
            {"erro_tipo", null},
            {"aviso_cliente_servidor", 0LL}};
}

QVariantMap enderecoRow() {
    // Only columns belong here. The address object also holds cidadeSelecionada, which has no
    // column, and adding it would break the round trip because toMap leaves it out.
    return {{"id", 2LL},
            {"id_cliente", 1LL},
            {"id_pes_end", 70LL},
            {"cod_pes_end", 71LL},
            {"id_tipo_end", 5LL},
            {"desc_tipo_endereco", "PADRÃO"},
            {"endereco", "Rua A"},
            {"numero", "1"},
            {"complemento", QVariant()},
            {"bairro", "Centro"},
            {"cidade", "SÃO PAULO"},
            {"uf", "SP"},
            {"cep", "01001000"},
            {"ibge", "3550308"},
            {"cod_pais", "1058"},
            {"ponto_referencia", "Em frente à praça"},
            {"padrao", 1LL},
            {"data_criacao", kCriacaoTexto},
            {"ultima_sincronizacao", QVariant()},
            {"sincronizado", 1LL},
            {"erro_envio", QVariant()},
            {"erro_tipo", QVariant()}};
}

// This row carries a filled error text and kind, so the round trip covers those two columns with
// values as well as with null.
QVariantMap telefoneRow() {
    return {{"id", 3LL},
            {"id_cliente", 1LL},
            {"id_telefone", 80LL},
            {"cod_telefone", 81LL},
            {"id_tipo_telefone", 2LL},
            {"desc_tipo_telefone", "Celular"},
            {"telefone", "11999990000"},
            {"padrao", 0LL},
            {"observacao", QVariant()},
            {"data_criacao", kCriacaoTexto},
            {"ultima_sincronizacao", QVariant()},
            {"sincronizado", 0LL},
            {"erro_envio", "Exception: Telefone sem DDD válido."},
            {"erro_tipo", "recusa"}};
}

// The creation time is null here, which this table accepts and clientes refuses. Tests that need
// one set it through with().
QVariantMap emailRow() {
    return {{"id", 4LL},
            {"id_cliente", 1LL},
            {"id_email", QVariant()},
            {"cod_email", QVariant()},
            {"email", "Compras@BomPreco.com.br"},
            {"padrao", 1LL},
            {"data_criacao", QVariant()},
            {"ultima_sincronizacao", QVariant()},
            {"sincronizado", 0LL},
            {"erro_envio", QVariant()},
            {"erro_tipo", QVariant()}};
}

QVariantMap fotoRow() {
    // The explicit length of 10 keeps the bytes from the zero onwards. Without it the array would
    // end at that zero, with 8 bytes.
    return {{"id", 5LL},
            {"id_cliente", 1LL},
            {"cod_filial", 1LL},
            {"cod_foto", QVariant()},
            {"descricao", "Fachada"},
            {"foto", QByteArray("\x89PNG\r\n\x1a\n\x00\xff", 10)},
            {"padrao", 1LL},
            {"data_criacao", kCriacaoTexto},
            {"ultima_sincronizacao", QVariant()},
            {"sincronizado", 1LL}};
}

QVariantMap responsavelRow() {
    return {{"id", 6LL},           {"id_cliente", 1LL},
            {"nome", "Maria"},     {"estado_civil", "Casada"},
            {"rg", QVariant()},    {"cpf", "123.456.789-09"},
            {"endereco", "Rua B"}, {"bairro", "Centro"},
            {"cidade", "Santos"},  {"uf", "SP"},
            {"cep", "11010-000"},  {"numero", "5"},
            {"ibge", "3548500"},   {"cod_pais", "1058"}};
}

// The row serves as both input and expected output, and the table name only labels a failure.
struct ModelCase {
    QString table;
    QVariantMap row;
    RoundTrip roundTrip;
};

// A model takes part in the round-trip test only if it is listed here. ClienteLoja is not, and is
// checked through toMap alone in the last test.
QList<ModelCase> validRows() {
    return {{"clientes", clienteRow(), roundTripOf<Cliente>()},
            {"enderecos_cliente", enderecoRow(), roundTripOf<EnderecoCliente>()},
            {"telefones_cliente", telefoneRow(), roundTripOf<TelefoneCliente>()},
            {"emails_cliente", emailRow(), roundTripOf<EmailCliente>()},
            {"clientes_fotos", fotoRow(), roundTripOf<ClienteFoto>()},
            {"responsaveis", responsavelRow(), roundTripOf<Responsavel>()}};
}

// Takes the map by value, so the caller's row stays as it was. An existing column is replaced, but
// a misspelt name adds a new key without any error.
QVariantMap with(QVariantMap row, const QString &column, const QVariant &value) {
    row.insert(column, value);
    return row;
}

// Leaves the key out altogether, which is a different input from a column that is present and
// null. Removing an unknown name changes nothing.
QVariantMap without(QVariantMap row, const QString &column) {
    row.remove(column);
    return row;
}

} // namespace

// Absent values come back absent (NULL, never ""), photo bytes unchanged, every column kept.
TEST(ClientModelsTest, StoredRowComesBackUnchangedThroughEveryModel) {
    // Map equality compares keys as well as values, so a column that toMap drops or adds fails
    // here just as a changed value does.
    for (const ModelCase &c : validRows())
        EXPECT_EQ(c.roundTrip(c.row), c.row) << c.table.toStdString();
}

TEST(ClientModelsTest, FlagsReadTrueOnlyForTheIntegerOneAndAreWrittenBackAsZeroOrOne) {
    struct Case {
        QVariant stored;
        bool expected;
    };
    // A flag is compared with one, not tested for being non-zero, so 2 and -1 both read as false.
    const Case cases[] = {{1LL, true}, {0LL, false}, {2LL, false}, {-1LL, false}, {QVariant(), false}};
    for (const Case &c : cases) {
        const Cliente cliente = Cliente::fromMap(with(clienteRow(), "sincronizado", c.stored));
        EXPECT_EQ(cliente.sincronizado, c.expected) << c.stored.toString().toStdString();
        // Writing normalises the flag: a stored 2 or null reads as false and goes back as 0, so
        // such a row does not survive a round trip unchanged.
        EXPECT_EQ(cliente.toMap().value("sincronizado"), QVariant(qint64(c.expected ? 1 : 0)));
        EXPECT_EQ(EnderecoCliente::fromMap(with(enderecoRow(), "padrao", c.stored)).padrao, c.expected);
    }
    // A missing flag column reads as false instead of raising an error, unlike a missing
    // razao_social.
    EXPECT_FALSE(Cliente::fromMap(without(clienteRow(), "bloqueado")).bloqueado);
}

TEST(ClientModelsTest, AbsentOptionalValuesStayAbsentNotEmptyText) {
    const QVariantMap cliente =
        Cliente::fromMap(with(clienteRow(), "ultima_sincronizacao", QVariant())).toMap();
    // This check has to come first: value() returns a null QVariant for an unknown key too, so the
    // next line alone could not tell a null column from a dropped one.
    ASSERT_TRUE(cliente.contains("ultima_sincronizacao"));
    EXPECT_TRUE(cliente.value("ultima_sincronizacao").isNull());

    // A missing column and a null one end up alike here: no value in the object, and null when
    // written.
    const EmailCliente email = EmailCliente::fromMap(without(emailRow(), "data_criacao"));
    EXPECT_FALSE(email.dataCriacao.has_value());
    EXPECT_TRUE(email.toMap().value("data_criacao").isNull());

    const EnderecoCliente endereco = EnderecoCliente::fromMap(enderecoRow());
    EXPECT_FALSE(endereco.cidadeSelecionada.has_value());
    EXPECT_FALSE(endereco.toMap().contains("cidadeSelecionada"));
}

TEST(ClientModelsTest, UnreadableRowsFailNamingTableAndColumn) {
    struct Case {
        QString table;
        QString column;
        // The read is wrapped in a function so that it runs inside the try block below, not while
        // the table of cases is being built.
        std::function<void()> read;
    };
    // Text is refused even where it could be converted: "501" is no id and "1" is no flag. A flag
    // holding the integer 2 merely reads as false, so it is the type that raises the error. An id
    // of 1.5 is refused as well, not cut to 1.
    const Case cases[] = {
        {"clientes", "razao_social", [] { Cliente::fromMap(without(clienteRow(), "razao_social")); }},
        {"clientes", "data_criacao",
         [] { Cliente::fromMap(with(clienteRow(), "data_criacao", QVariant())); }},
        {"clientes", "id_pessoa", [] { Cliente::fromMap(with(clienteRow(), "id_pessoa", "501")); }},
        {"clientes", "sincronizado", [] { Cliente::fromMap(with(clienteRow(), "sincronizado", "1")); }},
        {"enderecos_cliente", "id_cliente",
         [] { EnderecoCliente::fromMap(without(enderecoRow(), "id_cliente")); }},
        {"telefones_cliente", "telefone",
         [] { TelefoneCliente::fromMap(without(telefoneRow(), "telefone")); }},
        {"emails_cliente", "email", [] { EmailCliente::fromMap(with(emailRow(), "email", QVariant())); }},
        {"emails_cliente", "ultima_sincronizacao",
         [] { EmailCliente::fromMap(with(emailRow(), "ultima_sincronizacao", "05/03/2024")); }},
        {"clientes_fotos", "data_criacao",
         [] { ClienteFoto::fromMap(with(fotoRow(), "data_criacao", "ontem")); }},
        {"responsaveis", "id_cliente",
         [] { Responsavel::fromMap(with(responsavelRow(), "id_cliente", 1.5)); }},
    };
    for (const Case &c : cases) {
        try {
            c.read();
            // Reached only when the read returned normally. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "read did not fail: " << c.table.toStdString() << "." << c.column.toStdString();
        } catch (const RowConversionError &e) {
            // The error must name the exact column, since that is what leads to the bad value in a
            // wide row.
            EXPECT_EQ(e.table(), c.table);
            EXPECT_EQ(e.column(), c.column);
        }
    }
}

TEST(ClientModelsTest, PhotoValueIsReadAsBytesOrAsNoImage) {
    struct Case {
        const char *name;
        QVariant stored;
        std::optional<QByteArray> expected;
    };
    // A list becomes one byte per integer: 137, 80 and 255 give 89 50 ff in hexadecimal. A single
    // element of another type discards the whole list, so {1, "2"} gives no image, not one byte.
    // An empty list gives an image of zero bytes, which is not the same as none. Text is never
    // taken as a photo.
    const Case cases[] = {
        {"bytes", QByteArray("\x00\x01\xff", 3), QByteArray("\x00\x01\xff", 3)},
        {"list of integers", QVariantList{137, 80, 255LL}, QByteArray("\x89\x50\xff", 3)},
        {"typed integer list", QVariant::fromValue(QList<int>{1, 2}), QByteArray("\x01\x02", 2)},
        {"empty list", QVariantList{}, QByteArray()},
        {"list with a text", QVariantList{1, "2"}, std::nullopt},
        {"list with a real", QVariantList{1, 2.5}, std::nullopt},
        {"text", "iVBORw0KGgo=", std::nullopt},
        {"integer", 7LL, std::nullopt},
        {"absent", QVariant(), std::nullopt},
    };
    for (const Case &c : cases) {
        // An unusable photo must not cost the row: fromMap returns normally here, while an
        // unreadable date in the same table raises an error.
        const ClienteFoto foto = ClienteFoto::fromMap(with(fotoRow(), "foto", c.stored));
        EXPECT_EQ(foto.foto, c.expected) << c.name;
        EXPECT_EQ(foto.descricao, "Fachada") << c.name << ": the other columns are read as usual";
    }
}

TEST(ClientModelsTest, CopyWithReplacesOnlyWhatIsGivenAndNeverClears) {
    const EnderecoCliente endereco = EnderecoCliente::fromMap(enderecoRow());
    // The stored flag is 1, so this shows that a given false is applied and not mistaken for a
    // field left out.
    const EnderecoCliente naoPadrao = endereco.copyWith({.padrao = false});
    EXPECT_FALSE(naoPadrao.padrao);
    EXPECT_EQ(naoPadrao.idPesEnd, 70);
    // An empty optional means "keep", so copyWith cannot clear a value: the id stays 70.
    EXPECT_EQ(endereco.copyWith({.idPesEnd = std::nullopt}).idPesEnd, 70);
    const Cidade santos{.idCidade = 3548, .descCidade = "Santos"};
    const EnderecoCliente outra = endereco.copyWith({.cidade = "Santos", .cidadeSelecionada = santos});
    EXPECT_EQ(outra.cidade, "Santos");
    EXPECT_EQ(outra.cidadeSelecionada->idCidade, 3548);
    EXPECT_EQ(outra.dataCriacao, kCriacao);
    // The chosen city is set on this copy, yet the written row differs from the original only in
    // its cidade column.
    EXPECT_EQ(outra.toMap(), with(endereco.toMap(), "cidade", "Santos"));

    const TelefoneCliente telefone = TelefoneCliente::fromMap(telefoneRow());
    const TelefoneCliente editado = telefone.copyWith({.telefone = "1133334444", .padrao = true});
    EXPECT_EQ(editado.telefone, "1133334444");
    EXPECT_TRUE(editado.padrao);
    EXPECT_EQ(editado.idTelefone, 80);
    EXPECT_EQ(editado.codTelefone, 81);
    EXPECT_EQ(editado.dataCriacao, kCriacao);

    // The stored creation time is filled in first, because with the null of emailRow() the last
    // check could not show that copyWith carries it over.
    const EmailCliente email = EmailCliente::fromMap(with(emailRow(), "data_criacao", kCriacaoTexto));
    const EmailCliente outroEmail = email.copyWith({.idEmail = 33, .email = "b@c.com", .padrao = false});
    EXPECT_EQ(outroEmail.idEmail, 33);
    EXPECT_EQ(outroEmail.email, "b@c.com");
    EXPECT_FALSE(outroEmail.padrao);
    EXPECT_EQ(outroEmail.idCliente, 1);
    EXPECT_EQ(outroEmail.dataCriacao, kCriacao);
}

TEST(ClientModelsTest, NewModelsLeaveIdOutAndWriteTheirDefaults) {
    const ClienteLoja link{.idCliente = 7, .idLoja = 2, .dataVinculacao = kCriacao};
    // There is no id key in this map, so equality also proves that an unset id is left out, while
    // the unset edited_at and updated_at_remoto are written as null.
    const QVariantMap expected = {
        {"id_cliente", 7LL},    {"id_loja", 2LL},          {"data_vinculacao", kCriacaoTexto}, {"ativo", 1LL},
        {"pendente_sync", 0LL}, {"edited_at", QVariant()}, {"updated_at_remoto", QVariant()}};
    EXPECT_EQ(link.toMap(), expected);

    const QVariantMap telefone = TelefoneCliente{.idCliente = 7, .telefone = "11999990000"}.toMap();
    // An unset id must be missing altogether, not present as null.
    EXPECT_FALSE(telefone.contains("id"));
    EXPECT_EQ(telefone.value("padrao"), QVariant(0LL));
    EXPECT_TRUE(telefone.value("data_criacao").isNull());
}
