/*
 * Checks the product and order models against their stored rows, and the rules an order derives
 * from its own fields. validRows() gives one full row per table. The round-trip test uses those
 * rows as they are, while the strict and lenient tests fetch one through caseFor(), overwrite one
 * column and run fromMap and toMap on it. The remaining tests build models directly and check
 * new-order defaults, the packaging text, which orders wait or are read-only, and the order code.
 */
#include "models/Pedido.h"
#include "models/PedidoHistorico.h"
#include "models/PedidoItem.h"
#include "models/Produto.h"
#include "models/ProdutoEmbalagem.h"
#include "models/ProdutoEstoque.h"
#include "models/ProdutoFoto.h"
#include "models/ProdutoTabelaPreco.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Kept as text because rows are compared in their stored form. The unnamed namespace keeps this
// name and ModelCase apart from the same names in other test sources.
const QString kCriacao = QStringLiteral("2024-03-05T14:07:09.120");

// Binds a row to the model that reads it, so a test can pick a table by name without knowing the
// model's type.
struct ModelCase {
    QString table;
    QVariantMap row;
    std::function<QVariantMap(const QVariantMap &)> roundTrip; // fromMap then toMap
};

// The model type is fixed here and disappears from the result, which lets all the tables share one
// list. An error thrown by fromMap passes straight through to the caller.
template <typename Model> std::function<QVariantMap(const QVariantMap &)> roundTripOf() {
    return [](const QVariantMap &row) { return Model::fromMap(row).toMap(); };
}

// A valid stored row of each table, every column present.
QList<ModelCase> validRows() {
    const QVariant null;
    // Real columns are written with a decimal point, as in 12.0, because the round-trip test
    // compares types too. The photo gives its length, 6, so that the zero byte and the x after it
    // are kept. The stock balance is negative, which is a valid value. A new column must be added
    // to its row here, or the written map will hold a key that the stored one lacks.
    return {
        {"produtos",
         {{"id", 1LL},
          {"descricao", "Café 500g"},
          {"codigo", "CF5"},
          {"codigo_barras", "789"},
          {"unidade", "UN"},
          {"preco", 12.5},
          {"fracao_qtde", null},
          {"id_produto_hadrel", 70LL},
          {"data_criacao", kCriacao},
          {"ultima_sincronizacao", null},
          {"sincronizado", 1LL}},
         roundTripOf<Produto>()},
        {"produtos_fotos",
         {{"id", 2LL},
          {"id_produto", 1LL},
          {"cod_filial", 3LL},
          {"cod_foto", 9LL},
          {"descricao", null},
          {"foto", QByteArray("\x89PNG\0x", 6)},
          {"padrao", null},
          {"data_criacao", kCriacao},
          {"ultima_sincronizacao", "2024-03-06T08:00:00.000Z"},
          {"sincronizado", 0LL}},
         roundTripOf<ProdutoFoto>()},
        {"produto_embalagens",
         {{"id", 3LL},
          {"id_produto", 1LL},
          {"cod_barra", "1789"},
          {"embalagem", 12.0},
          {"preco_venda", null},
          {"preco_pacote", 140.4},
          {"descricao_etiqueta", "Fardo"},
          {"inativo", 0LL}},
         roundTripOf<ProdutoEmbalagem>()},
        {"produtos_tabelas_preco",
         {{"id", 4LL},
          {"id_produto", 1LL},
          {"id_tabela_preco", 2LL},
          {"preco", 11.9},
          {"data_criacao", kCriacao},
          {"ultima_sincronizacao", null},
          {"sincronizado", 1LL}},
         roundTripOf<ProdutoTabelaPreco>()},
        {"produtos_estoque",
         {{"id", 5LL},
          {"id_produto", 1LL},
          {"cod_filial", 3LL},
          {"saldo_atual", -2.5},
          {"data_criacao", kCriacao},
          {"ultima_sincronizacao", null},
          {"sincronizado", 0LL}},
         roundTripOf<ProdutoEstoque>()},
        {"pedidos",
         {{"id", 6LL},
          {"codigo", "1230503ABCD"},
          {"id_vendedor", 1LL},
          {"id_loja", 2LL},
          {"cod_filial", 3LL},
          {"id_cliente", 4LL},
          {"id_tabela_preco", null},
          {"id_rota", 5LL},
          {"id_forma", 6LL},
          {"id_condicao", null},
          {"data_pedido", "2024-03-05T10:00:00.000"},
          {"valor_total", 90.0},
          {"subtotal", 100.0},
          {"desconto", 10.0},
          {"desconto_percentual", 10.0},
          {"acrescimo", 0.0},
          {"acrescimo_percentual", 0.0},
          {"frete", 0.0},
          {"seguro", 0.0},
          {"outras_despesas", 0.0},
          {"observacoes", null},
          {"status", "finalizado"},
          {"tipo", "BONIFICACAO"},
          {"data_criacao", kCriacao},
          {"ultima_sincronizacao", null},
          {"sincronizado", 0LL},
          {"id_ped_venda_hadrel", 900LL},
          {"cod_ped_venda_hadrel", "PV-900"},
          {"id_pessoa_cliente", 55LL},
          {"erro_envio", "Aguardando paridade"},
          {"cliente_snapshot", "12345678000190 · Mercado"},
          {"servidor_updated_at", "2024-03-06T08:00:00.000Z"},
          {"alterado_via_erp", 1LL},
          {"erro_tipo", "aguarda_erp"},
          {"alterado_apos_envio", 1LL},
          {"conteudo_enviado", "{}"},
          {"aviso_escritorio", QString::fromUtf8("o escritório tinha alterado Frete para “R$ 9.00”")},
          {"conteudo_em_envio", "{}"},
          {"alteracoes_erp", QString::fromUtf8("Frete de “R$ 0.00” para “R$ 9.00”")},
          {"sem_tabela_preco", 1LL}},
         roundTripOf<Pedido>()},
        {"pedidos_itens",
         {{"id", 7LL},
          {"id_pedido", 6LL},
          {"id_produto", 1LL},
          {"quantidade", 2.0},
          {"preco_unitario", 12.5},
          {"preco_negociado", 12.0},
          {"desconto_percentual", null},
          {"desconto_valor", 1.0},
          {"acrescimo_percentual", null},
          {"acrescimo_valor", null},
          {"valor_frete", null},
          {"valor_seguro", null},
          {"valor_outras_despesas", null},
          {"valor_total", 24.0},
          {"observacoes", "sem gelo"}},
         roundTripOf<PedidoItem>()},
        {"historico_pedidos",
         {{"id", 8LL},
          {"id_pedido", 6LL},
          {"id_ped_venda_hadrel", null},
          {"data_alteracao", kCriacao},
          {"tipo_alteracao", "status"},
          {"campo_alterado", "status"},
          {"valor_anterior", "enviado"},
          {"valor_novo", "cancelado"},
          {"descricao", null},
          {"origem", "erp"},
          {"usuario_hadrel", null}},
         roundTripOf<PedidoHistorico>()},
    };
}

// Returns a copy, since the list lives only for the duration of the call. Each call builds new
// rows, so a caller may overwrite columns without affecting the next case.
ModelCase caseFor(const QString &table) {
    for (const ModelCase &m : validRows())
        if (m.table == table)
            return m;
    // The returned case has an empty roundTrip, and calling that throws std::bad_function_call. A
    // misspelt table name therefore also ends the test that asked for it.
    ADD_FAILURE() << "no row for " << table.toStdString();
    return {};
}

TEST(ProductOrderModelsTest, StoredRowComesBackUnchangedThroughEveryModel) {
    for (const ModelCase &c : validRows()) {
        const QVariantMap written = c.roundTrip(c.row);
        EXPECT_EQ(written, c.row) << c.table.toStdString();
        // QVariant equality compares numbers across types, so a real 12.0 written back as the
        // integer 12 would pass the check above. Comparing type ids catches that.
        for (auto it = c.row.begin(); it != c.row.end(); ++it) {
            // Nulls are skipped because an empty value may or may not carry a type, and both mean
            // that nothing is stored.
            if (!it.value().isNull()) {
                EXPECT_EQ(written.value(it.key()).typeId(), it.value().typeId())
                    << (c.table + "." + it.key()).toStdString();
            }
        }
    }
}

TEST(ProductOrderModelsTest, StrictColumnsRejectMissingOrForeignValues) {
    struct Case {
        QString table;
        QString column;
        QVariant value;
    };
    // Strictness depends on the column, not only on the value. The real 1.0 is refused as
    // id_vendedor and 3.0 as a stock cod_filial although both are whole numbers, while the next
    // test accepts 7.0 as a product id. A null tipo and an integer one are errors, yet unknown
    // text is not. Amounts given as text, such as "90" or "11,9", are not converted.
    const Case cases[] = {
        {"produtos", "descricao", QVariant()},
        {"produtos", "id_produto_hadrel", "70"}, // only numbers are truncated
        {"produtos", "data_criacao", "05/03/2024"},
        {"produtos_fotos", "padrao", "1"},
        {"produto_embalagens", "embalagem", QVariant()},
        {"produtos_tabelas_preco", "preco", "11,9"},
        {"produtos_estoque", "cod_filial", 3.0},
        {"pedidos", "status", QVariant()},
        {"pedidos", "tipo", QVariant()},
        {"pedidos", "tipo", 1LL},
        {"pedidos", "valor_total", "90"},
        {"pedidos", "data_pedido", "ontem"},
        {"pedidos", "ultima_sincronizacao", "ontem"}, // only the server's change time is lenient
        {"pedidos", "sincronizado", QVariant()},
        {"pedidos", "id_vendedor", 1.0},
        {"pedidos_itens", "valor_total", QVariant()},
        {"pedidos_itens", "id", 7.0}, // lenient ids are a product and packaging matter
        {"historico_pedidos", "origem", QVariant()},
    };
    for (const Case &c : cases) {
        ModelCase m = caseFor(c.table);
        // Only this column differs from a valid row, so the error must name it and no other.
        m.row[c.column] = c.value;
        const std::string where = (c.table + "." + c.column).toStdString();
        try {
            m.roundTrip(m.row);
            // Reached only if the changed row was read and written without an error. The loop then
            // goes on to the next case.
            ADD_FAILURE() << where << " accepted " << c.value.toString().toStdString();
        } catch (const RowConversionError &e) {
            EXPECT_EQ(e.table(), c.table) << where;
            EXPECT_EQ(e.column(), c.column) << where;
        }
    }
}

TEST(ProductOrderModelsTest, DefaultsAndLenientColumnsReadAsDocumented) {
    struct Case {
        QString table;
        QString column;
        QVariant stored;
        // An invalid QVariant here means that the column must be written back as null.
        QVariant read; // as toMap writes it back
    };
    // Product ids given as reals are cut, not rounded: 7.9 becomes 7. Text in a product's own id
    // reads as no id. The order type must match exactly, so lower-case "bonificacao" falls back to
    // VENDA. A null amount becomes 0.0 on an order but stays null for an item's discount. An
    // unreadable server change time reads as null, and the ERP flag reads as 0 for anything but
    // the integer one, even the text "1". An order date with a space and no seconds is rewritten
    // in the full form.
    const Case cases[] = {
        {"produtos", "id", 7.0, 7LL},
        {"produtos", "id", 7.9, 7LL},
        {"produtos", "id", "sete", QVariant()},
        {"produtos", "id_produto_hadrel", 7.0, 7LL},
        {"produtos", "preco", 12LL, 12.0},
        {"produtos", "fracao_qtde", QVariant(), QVariant()},
        {"produto_embalagens", "id", 3.0, 3LL},
        {"produto_embalagens", "embalagem", 6LL, 6.0},
        {"produto_embalagens", "inativo", QVariant(), QVariant()},
        {"produtos_fotos", "padrao", 2LL, 0LL},
        {"produtos_estoque", "saldo_atual", 4LL, 4.0},
        {"pedidos", "tipo", "bonificacao", "VENDA"},
        {"pedidos", "tipo", "", "VENDA"},
        {"pedidos", "tipo", "BONIFICACAO", "BONIFICACAO"},
        {"pedidos", "valor_total", QVariant(), 0.0},
        {"pedidos", "frete", QVariant(), 0.0},
        {"pedidos", "subtotal", 100LL, 100.0},
        {"pedidos", "servidor_updated_at", "não é data", QVariant()},
        {"pedidos", "servidor_updated_at", QVariant(), QVariant()},
        {"pedidos", "alterado_via_erp", QVariant(), 0LL},
        {"pedidos", "alterado_via_erp", 2LL, 0LL},
        {"pedidos", "alterado_via_erp", "1", 0LL},
        {"pedidos", "alterado_apos_envio", QVariant(), 0LL},
        {"pedidos", "alterado_apos_envio", 2LL, 0LL},
        {"pedidos", "sem_tabela_preco", QVariant(), 0LL},
        {"pedidos", "data_pedido", "2024-03-05 10:00", "2024-03-05T10:00:00.000"},
        {"pedidos_itens", "desconto_valor", QVariant(), QVariant()},
        {"pedidos_itens", "quantidade", 3LL, 3.0},
    };
    for (const Case &c : cases) {
        ModelCase m = caseFor(c.table);
        m.row[c.column] = c.stored;
        const QVariantMap written = m.roundTrip(m.row);
        const std::string where = (c.table + "." + c.column + " from " + c.stored.toString()).toStdString();
        // Compares the value only. An integer 12 stored in preco would match 12.0 even if it were
        // written back as an integer, which is why the type is checked next.
        EXPECT_EQ(written.value(c.column), c.read) << where;
        if (c.read.isValid()) {
            EXPECT_EQ(written.value(c.column).typeId(), c.read.typeId()) << where;
        } else {
            // There is no type to compare when nothing is expected, so being null is enough.
            EXPECT_TRUE(written.value(c.column).isNull()) << where;
        }
    }
}

TEST(ProductOrderModelsTest, NewOrderWritesItsDefaults) {
    // Only the seller, shop and customer are given, so each value checked below comes from the
    // model's defaults.
    const Pedido pedido{.idVendedor = 1, .idLoja = 2, .idCliente = 3};
    const QVariantMap map = pedido.toMap();
    // An unset id is left out of the map, not written as null.
    EXPECT_FALSE(map.contains("id"));
    for (const char *amount : {"valor_total", "subtotal", "desconto", "desconto_percentual", "acrescimo",
                               "acrescimo_percentual", "frete", "seguro", "outras_despesas"})
        EXPECT_EQ(map.value(amount), 0.0) << amount;
    // A new order starts as an unsynchronised draft of type VENDA. The read-only test below
    // expects a draft to remain editable.
    EXPECT_EQ(map.value("status"), "rascunho");
    EXPECT_EQ(map.value("tipo"), "VENDA");
    EXPECT_EQ(map.value("sincronizado"), 0LL);
    EXPECT_EQ(map.value("alterado_via_erp"), 0LL);
    EXPECT_TRUE(map.value("codigo").isNull());
    EXPECT_TRUE(map.value("servidor_updated_at").isNull());
    EXPECT_TRUE(map.value("erro_tipo").isNull());
    EXPECT_EQ(map.value("alterado_apos_envio"), 0LL);
    EXPECT_TRUE(map.value("conteudo_enviado").isNull());
    EXPECT_TRUE(map.value("aviso_escritorio").isNull());
    EXPECT_TRUE(map.value("conteudo_em_envio").isNull());
    EXPECT_TRUE(map.value("alteracoes_erp").isNull());
    EXPECT_EQ(map.value("sem_tabela_preco"), 0LL);
    // The count matches the pedidos row in validRows(). Adding a column to the schema means
    // updating this number, that row and, if the column has a default, the checks above.
    EXPECT_EQ(Pedido::schema().columnNames().size(), 40);
}

TEST(ProductOrderModelsTest, PackagingDisplayText) {
    struct Case {
        std::optional<QString> etiqueta;
        double embalagem;
        QString expected;
    };
    // The label wins once its outer spaces and tabs are trimmed. If nothing is left, or there is
    // no label, the text is built from the quantity. Whole quantities show no decimals (12, not
    // 12.0), fractions keep just the digits they need, and a million is spelt out instead of
    // becoming 1e+06, which Qt's default number format would give.
    const Case cases[] = {
        {QString("  Fardo 6x1L \t"), 6.0, "Fardo 6x1L"},
        {QString("   "), 12.0, "Caixa 12 un"},
        {QString(""), 12.0, "Caixa 12 un"},
        {std::nullopt, 12.0, "Caixa 12 un"},
        {std::nullopt, 2.5, "Caixa 2.5 un"},
        {std::nullopt, 0.75, "Caixa 0.75 un"},
        {std::nullopt, 0.1, "Caixa 0.1 un"},
        {std::nullopt, 1000000.0, "Caixa 1000000 un"},
    };
    for (const Case &c : cases) {
        // Designated initialisers must follow the order in which the fields are declared, so
        // reordering the model's members breaks lines like this one.
        const ProdutoEmbalagem embalagem{.embalagem = c.embalagem, .descricaoEtiqueta = c.etiqueta};
        EXPECT_EQ(embalagem.descricaoExibicao(), c.expected) << c.embalagem;
    }
}

// A dismissed refusal waits for the ERP's state: a cancellation stored as one the server took, a
// change stored as an order sent and not yet read back. The same kind on any other order, or
// another kind, waits for nothing.
TEST(ProductOrderModelsTest, OnlyADismissedCancellationOrChangeWaitsForTheErpsState) {
    // The two waiting rows come first, and the next two repeat their statuses with the flag
    // reversed: a dismissed "cancelado" waits only when synchronised, a dismissed "enviado" only
    // when not. The last two rows have a matching status and flag but another kind or none, so the
    // kind is needed as well.
    const struct {
        std::optional<TipoMotivo> tipo;
        const char *status;
        bool sincronizado;
        bool aguarda;
    } cases[] = {
        {TipoMotivo::dispensado, "cancelado", true, true},
        {TipoMotivo::dispensado, "enviado", false, true},
        {TipoMotivo::dispensado, "cancelado", false, false},
        {TipoMotivo::dispensado, "enviado", true, false},
        {TipoMotivo::dispensado, "erro_sync", false, false},
        {TipoMotivo::dispensado, "finalizado", false, false},
        {TipoMotivo::dispensado, "sincronizado", true, false},
        {TipoMotivo::alteracaoRecusada, "enviado", false, false},
        {std::nullopt, "cancelado", true, false},
    };
    for (const auto &c : cases) {
        // Everything else keeps its default, so the answer can depend only on the status, the flag
        // and the kind.
        const Pedido pedido{.status = c.status, .sincronizado = c.sincronizado, .erroTipo = c.tipo};
        EXPECT_EQ(pedido.aguardaEstadoErp(), c.aguarda)
            << c.status << " sincronizado " << c.sincronizado << " tipo "
            << (c.tipo ? tipomotivo::texto(*c.tipo).toStdString() : "-");
    }
}

// Read-only is what the ERP closed or cancelled, with or without its number, and what waits for
// the ERP's state: nothing on this computer closes an order, so "fechado" is the ERP's whatever
// else the row says; "cancelado" is the ERP's once read back (synchronised), while a cancellation
// made here and not yet taken is the seller's own, which stands until a run sends it: read-only
// too, though not the ERP's. The form's banner tells closed from cancelled by the same two rules.
TEST(ProductOrderModelsTest, ReadOnlyIsWhatTheErpClosedOrCancelledWithOrWithoutItsNumber) {
    // The expected columns are separate because read-only is wider than closed or cancelled by the
    // ERP. A dismissed change is neither, yet it is read-only.
    const struct {
        const char *nome;
        const char *status;
        bool sincronizado;
        std::optional<qint64> idErp;
        std::optional<TipoMotivo> tipo;
        bool fechado;
        bool cancelado;
        bool somenteConsulta;
    } cases[] = {
        {"closed by the ERP with its number", "fechado", true, 900, {}, true, false, true},
        {"closed by the ERP without a number", "fechado", true, {}, {}, true, false, true},
        {"closed, saved over here by an earlier version", "fechado", false, {}, {}, true, false, true},
        {"cancelled by the ERP with its number", "cancelado", true, 901, {}, false, true, true},
        {"cancelled by the ERP without a number", "cancelado", true, {}, {}, false, true, true},
        // The seller's own cancellation stands until a run sends it: nothing saved here may undo it.
        {"cancelled here, not yet taken, with a number", "cancelado", false, 902, {}, false, false, true},
        {"cancelled here, not yet taken, without a number", "cancelado", false, {}, {}, false, false, true},
        {"cancelled here, refused by the server", "cancelado", false, 906, TipoMotivo::recusa, false, false,
         true},
        {"dismissed cancellation", "cancelado", true, 903, TipoMotivo::dispensado, false, false, true},
        {"dismissed change", "enviado", false, 904, TipoMotivo::dispensado, false, false, true},
        {"closed before a change reached it",
         "fechado",
         true,
         {},
         TipoMotivo::encerradoAntesDaAlteracao,
         true,
         false,
         true},
        {"synchronised", "sincronizado", true, 905, {}, false, false, false},
        {"sent, without a number", "enviado", false, {}, {}, false, false, false},
        {"upload error", "erro_sync", false, {}, TipoMotivo::recusa, false, false, false},
        {"draft", "rascunho", false, {}, {}, false, false, false},
    };
    // A closed order stays closed whatever the flag, the number or the kind says. A cancelled one
    // counts as the ERP's only when it is synchronised and not dismissed: the row with 903 is
    // "cancelado" and synchronised, but its dismissed kind makes canceladoNoErp() false. It
    // remains read-only, as do cancellations made here. A refused upload under "erro_sync" stays
    // editable, while the same refusal on a cancellation does not.
    for (const auto &c : cases) {
        // A case without an ERP number leaves the optional empty, not zero, so both forms of the
        // same order must give the same answers.
        const Pedido pedido{.status = c.status,
                            .sincronizado = c.sincronizado,
                            .idPedVendaHadrel = c.idErp,
                            .erroTipo = c.tipo};
        EXPECT_EQ(pedido.fechadoNoErp(), c.fechado) << c.nome;
        EXPECT_EQ(pedido.canceladoNoErp(), c.cancelado) << c.nome;
        EXPECT_EQ(pedido.somenteConsulta(), c.somenteConsulta) << c.nome;
    }
}

TEST(ProductOrderModelsTest, OrderCodeIsNumberDayMonthAndFourCharacters) {
    struct Case {
        qint64 numero;
        QDate data;
        QString prefixo;
    };
    // The prefix is the number as it stands, then the day and the month in two digits each: 7 on
    // 31 December gives 7, 31, 12, so "73112", and 0 on 9 January gives "00901". The year does not
    // appear, and a minus sign is kept. The largest number is one above 2 to the 53rd, which a
    // double cannot hold exactly, so the number must stay an integer all the way to the text.
    const Case cases[] = {
        {7, QDate(2024, 12, 31), "73112"},
        {0, QDate(2025, 1, 9), "00901"},
        {123, QDate(2024, 3, 5), "1230503"},
        {-42, QDate(2024, 3, 5), "-420503"},
        {9007199254740993LL, QDate(2024, 3, 5), "90071992547409930503"},
    };
    // The anchors make the pattern cover the whole suffix, so a lower-case letter, a sign or a
    // fifth character fails.
    const QRegularExpression sufixo(QStringLiteral("^[A-Z0-9]{4}$"));
    for (const Case &c : cases) {
        // The time is one minute before midnight, so a shift to another time zone could move the
        // date and show up as a wrong day in the prefix.
        const QString codigo = Pedido::gerarCodigo(c.numero, QDateTime(c.data, QTime(23, 59)));
        EXPECT_TRUE(codigo.startsWith(c.prefixo)) << codigo.toStdString();
        // Together with the prefix check this leaves no room for a separator: "73112" has 5
        // characters, so the whole code has 9.
        EXPECT_EQ(codigo.size(), c.prefixo.size() + 4) << codigo.toStdString();
        EXPECT_TRUE(sufixo.match(codigo.mid(c.prefixo.size())).hasMatch()) << codigo.toStdString();
    }
}

TEST(ProductOrderModelsTest, OrderCodeDrawsEveryCharacterOfTheAlphabetFromTheGivenSource) {
    const QDateTime data(QDate(2024, 3, 5), QTime(9, 0));
    // Two generators with the same seed give the same sequence. Equal codes show that the suffix
    // comes from the generator passed in, and not from a global one.
    QRandomGenerator a(42), b(42);
    EXPECT_EQ(Pedido::gerarCodigo(1, data, a), Pedido::gerarCodigo(1, data, b)) << "the source decides";

    // A fixed seed makes every run draw the same characters, so this test cannot fail by chance on
    // one run and pass on the next.
    QRandomGenerator random(7);
    QSet<QChar> vistos;
    // For number 1 on 5 March the prefix is "10503", 5 characters, so mid(5) leaves just the
    // random part. 500 codes of 4 characters make 2000 draws, about 55 for each of the 36
    // characters, which is plenty for all of them to turn up.
    for (int i = 0; i < 500; ++i)
        for (const QChar c : Pedido::gerarCodigo(1, data, random).mid(5))
            vistos.insert(c);
    // 26 letters and 10 digits make 36. The count alone would accept other characters, and the
    // loop below alone would accept a partial alphabet, so both checks are needed to show that the
    // full set is used and nothing else.
    EXPECT_EQ(vistos.size(), 36);
    for (const QChar c : vistos)
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << QString(c).toStdString();
}

} // namespace
