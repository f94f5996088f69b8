/*
 * Checks the widgets that show a route's clients: the detailed and compact cards, the filtered
 * list, the footer counters and the opening of an address in a map. Clients are seeded in a
 * database, and the card helpers wait for loading to end, so assertions see the settled state. Map
 * requests go to a recording opener and messages are read from the message bar's history, so no
 * real application is launched. The last test renders the widgets in light and dark and checks
 * both their texts and their pixels.
 */
#include "modules/route/controllers/ExecuteRouteController.h"
#include "modules/route/widgets/AbrirEnderecoNoMapa.h"
#include "modules/route/widgets/CardClienteDetalhadoWidget.h"
#include "modules/route/widgets/CardClienteListaWidget.h"
#include "modules/route/widgets/InfoRowWidget.h"
#include "modules/route/widgets/ListaClientesFiltradosWidget.h"
#include "modules/route/widgets/RodapeResumosWidget.h"
#include "modules/route/widgets/StatusChipWidget.h"

#include "platform/RecordingUrlOpener.h"
#include "support/Screenshots.h"
#include "support/route/RotaSeed.h"
#include "widgets/MessageBar.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Gives the photo tests bytes that really decode: a single-colour image encoded in memory.
QByteArray png(const QColor &cor) {
    QImage imagem(40, 40, QImage::Format_RGB32);
    imagem.fill(cor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return bytes;
}

// Flattens the info rows to "label=value" so that one list comparison catches a missing, extra or
// reordered row. Hidden rows are included, since visibility is not checked here.
QStringList rotulos(const QWidget &widget) {
    QStringList lista;
    for (const InfoRowWidget *row : widget.findChildren<InfoRowWidget *>())
        lista << row->rotulo() + "=" + row->valor();
    return lista;
}

// False both for a hidden child and for one that does not exist. Visibility is asked relative to
// the parent, so the parent itself need not be on screen.
bool visivel(const QWidget &pai, const char *nome) {
    const QWidget *w = pai.findChild<QWidget *>(nome);
    return w && w->isVisibleTo(&pai);
}

class ClientCardsTest : public testing::Test {
protected:
    // A fixed style keeps rendering from depending on the desktop's own. The message history
    // outlives a single test, so it is cleared here; otherwise the size checks would count
    // messages left by earlier tests.
    void SetUp() override {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        MessageBar::clearHistory();
    }

    Cliente cliente(qint64 id) { return *seed.helper().getCliente(id); }
    // Runs the event loop until the card reports that loading is over, for at most 60 seconds. A
    // timeout is recorded as a fatal failure, but it leaves only this helper: the calling test
    // goes on with the card.
    template <typename Card> void esperar(const Card &card) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card.carregando(); }, 60000));
    }
    // Returns the card after its loading has ended, so callers can read the address, avatar and
    // phone type at once. Without a status argument the card is built with an empty one.
    std::unique_ptr<CardClienteDetalhadoWidget> detalhado(qint64 id, std::optional<StatusVisita> status = {},
                                                          std::optional<QString> justificativa = {}) {
        auto card = std::make_unique<CardClienteDetalhadoWidget>(
            cliente(id), status, &ExecuteRouteController::formatarEnderecoCompleto, justificativa,
            seed.helper(), opener);
        esperar(*card);
        return card;
    }
    // Same arrangement for the compact card, whose tap callback counts in toques. That lets a test
    // prove that pressing an inner button did not also count as a tap on the card.
    std::unique_ptr<CardClienteListaWidget> compacto(qint64 id, std::optional<StatusVisita> status = {}) {
        auto card = std::make_unique<CardClienteListaWidget>(
            cliente(id), status, [this] { ++toques; }, &ExecuteRouteController::formatarEnderecoCompleto,
            std::nullopt, seed.helper(), opener);
        esperar(*card);
        return card;
    }
    qint64 foto(qint64 id, const QByteArray &bytes) {
        return seed.db->insertRow(
            "clientes_fotos",
            {{"id_cliente", id}, {"foto", bytes}, {"padrao", 1}, {"data_criacao", RotaSeed::kCriacao}});
    }
    // The creation date can be overridden to make reading the row fail: "nunca" is not a date,
    // while the default is the seed's valid one.
    qint64 telefone(qint64 id, const QString &numero, const QVariant &tipo,
                    const QString &criacao = RotaSeed::kCriacao) {
        return seed.db->insertRow("telefones_cliente", {{"id_cliente", id},
                                                        {"telefone", numero},
                                                        {"padrao", 1},
                                                        {"desc_tipo_telefone", tipo},
                                                        {"data_criacao", criacao}});
    }

    // The framework builds a new fixture for each test, so the database seed, the recorded links
    // and the tap count start afresh.
    RotaSeed seed;
    RecordingUrlOpener opener;
    int toques = 0;
};

// The comparison ignores case and outer spaces: "  mercado BOM " counts as a repeat of "Mercado
// Bom", while "Bom Preço" differs from its legal name and stays.
TEST_F(ClientCardsTest, FantasyNameHiddenOnTheDetailedCardWhenItRepeatsTheLegalName) {
    const qint64 repetido = seed.cliente("Mercado Bom", {{"nome_fantasia", "  mercado BOM "}});
    const qint64 proprio = seed.cliente("Mercado Bom Ltda", {{"nome_fantasia", "Bom Preço"}});
    const qint64 vazio = seed.cliente("", {{"nome_fantasia", ""}});
    // The temporary card lives until the end of the whole expression, so the label found in it is
    // still valid here. Keeping that pointer for a later line would leave it dangling.
    EXPECT_FALSE(detalhado(repetido)->findChild<QLabel *>("nomeFantasia"));
    EXPECT_TRUE(compacto(repetido)->findChild<QLabel *>("nomeFantasia"))
        << "the compact card always shows it";
    EXPECT_EQ(detalhado(proprio)->findChild<QLabel *>("nomeFantasia")->text(), "Bom Preço");
    // The avatar's accessible name carries the initial of the client's name, with "?" standing in
    // when the name is empty.
    EXPECT_EQ(detalhado(vazio)->findChild<QLabel *>("avatar")->accessibleName(), "?");
    EXPECT_EQ(compacto(vazio)->findChild<QLabel *>("avatar")->accessibleName(), "?");
    EXPECT_EQ(detalhado(proprio)->findChild<QLabel *>("avatar")->accessibleName(), "M");
}

TEST_F(ClientCardsTest, DetailedCardRowsFollowThePresentFields) {
    // An empty state registration still produces the row "IE=", whereas clients seeded without
    // that field get no such row. Being present, not being filled in, is what decides.
    const qint64 completo = seed.cliente("Completo", {{"cnpj", "12.345.678/0001-90"},
                                                      {"inscricao_estadual", ""},
                                                      {"telefone", "(81) 3333-4444"},
                                                      {"horario_atendimento", "08:00-18:00"}});
    // The stored row has bare digits while the record has punctuation. The card shows the record's
    // number and takes just the type from this row, giving "(81) 3333-4444 (Comercial)".
    telefone(completo, "8133334444", "Comercial");
    EXPECT_EQ(rotulos(*detalhado(completo)),
              (QStringList{"CNPJ=12.345.678/0001-90", "IE=", "Telefone=(81) 3333-4444 (Comercial)",
                           "Horário preferencial=08:00-18:00"}));

    const qint64 semTipo = seed.cliente("Sem tipo", {{"telefone", "1111"}});
    EXPECT_EQ(rotulos(*detalhado(semTipo)), QStringList{"Telefone=1111"}) << "no default phone row";
    const qint64 tipoVazio = seed.cliente("Tipo vazio", {{"telefone", "2222"}});
    // An empty type must not leave empty brackets after the number.
    telefone(tipoVazio, "2222", QString());
    EXPECT_EQ(rotulos(*detalhado(tipoVazio)), QStringList{"Telefone=2222"});
    const qint64 falha = seed.cliente("Falha", {{"telefone", "3333"}});
    telefone(falha, "3333", "Celular", "nunca");
    EXPECT_EQ(rotulos(*detalhado(falha)), QStringList{"Telefone=3333"})
        << "a failing read shows the number alone";
    const qint64 semTelefone = seed.cliente("Sem telefone");
    // The phone row depends on the number in the client's record. A default entry in the phone
    // table cannot create it, only add a type to it.
    telefone(semTelefone, "4444", "Celular");
    EXPECT_TRUE(rotulos(*detalhado(semTelefone)).isEmpty()) << "no phone in the record, no row";
}

TEST_F(ClientCardsTest, SituationBoxIsRedForABlockedClient) {
    const qint64 bloqueado =
        seed.cliente("Bloqueado", {{"descricao_situacao", "Inadimplente"}, {"bloqueado", 1}});
    const qint64 ativo = seed.cliente("Ativo", {{"descricao_situacao", "Ativo"}});
    const qint64 semSituacao = seed.cliente("Sem situação");
    // Both outcomes run through the same checks. For the detailed card the property and the style
    // sheet must agree on the red colour; for the compact card just the property is compared.
    for (const auto &[id, vermelho] : {std::pair{bloqueado, true}, std::pair{ativo, false}}) {
        auto card = detalhado(id);
        auto *box = card->findChild<QFrame *>("situacaoBox");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->property("bloqueado").toBool(), vermelho);
        EXPECT_EQ(box->styleSheet().contains("#D32F2F"), vermelho);
        EXPECT_TRUE(card->findChild<QLabel *>("situacaoTexto")->text().startsWith("Situação: "));
        auto lista = compacto(id);
        EXPECT_EQ(lista->findChild<QFrame *>("situacaoBox")->property("bloqueado").toBool(), vermelho);
    }
    // With no situation text the box is not created at all, so the lookup by name finds nothing.
    EXPECT_FALSE(detalhado(semSituacao)->findChild<QFrame *>("situacaoBox"));
}

TEST_F(ClientCardsTest, PhotosDecodeOrFallBack) {
    const qint64 comFoto = seed.cliente("Com foto");
    foto(comFoto, png(Qt::red));
    const qint64 quebrada = seed.cliente("Quebrada");
    // These bytes are stored as a photo but do not decode. The two cards then differ: the detailed
    // one falls back to the letter and the compact one to "vazio". With no photo stored, both show
    // the letter.
    foto(quebrada, QByteArray("não é imagem"));
    const qint64 semFoto = seed.cliente("Sem foto");
    EXPECT_EQ(detalhado(comFoto)->avatar(), "foto");
    EXPECT_EQ(compacto(comFoto)->avatar(), "foto");
    EXPECT_EQ(detalhado(quebrada)->avatar(), "letra");
    EXPECT_EQ(compacto(quebrada)->avatar(), "vazio");
    EXPECT_EQ(detalhado(semFoto)->avatar(), "letra");
    EXPECT_EQ(compacto(semFoto)->avatar(), "letra");
}

TEST_F(ClientCardsTest, AddressComesFromThePreferredRowElseTheRecordAndOpensTheMap) {
    // The record's own street is filled in as well, so the expected "Rua São João, 12" shows that
    // the address row wins over it.
    const qint64 comLinha = seed.cliente("Com linha", {{"endereco", "Rua do registro"}});
    seed.db->insertRow(
        "enderecos_cliente",
        {{"id_cliente", comLinha}, {"endereco", "Rua São João"}, {"numero", "12"}, {"padrao", 1}});
    const qint64 doRegistro = seed.cliente("Do registro", {{"endereco", "Rua B"}, {"cep", "01001000"}});
    const qint64 nada = seed.cliente("Nada");

    auto card = detalhado(comLinha);
    EXPECT_EQ(card->enderecoTexto(), "Rua São João, 12");
    EXPECT_FALSE(visivel(*card, "enderecoCarregando"));
    card->findChild<QPushButton *>("abrirMapaButton")->click();
    ASSERT_EQ(opener.opened.size(), 1);
    // Comparing just the end of the link leaves the map's base address out of the test. The
    // encoded text must be the very line shown on the card, comma included.
    EXPECT_TRUE(opener.opened[0]
                    .toString(QUrl::FullyEncoded)
                    .endsWith("destination=Rua%20S%C3%A3o%20Jo%C3%A3o%2C%2012"));

    EXPECT_EQ(detalhado(doRegistro)->enderecoTexto(), "Rua B, CEP: 01001000");
    auto vazio = detalhado(nada);
    // The card is shown so that a missing address box is the card's own decision and not a side
    // effect of the card being hidden.
    vazio->show();
    EXPECT_FALSE(visivel(*vazio, "enderecoBox"));
    EXPECT_FALSE(visivel(*vazio, "enderecoCarregando")) << "nothing once loading is over";

    auto lista = compacto(comLinha);
    lista->findChild<QPushButton *>("mapaButton")->click();
    // The opener is shared by both cards, so the count goes from 1 to 2 with the compact card's
    // click.
    EXPECT_EQ(opener.opened.size(), 2);
    EXPECT_EQ(toques, 0) << "the map button is not a tap on the card";
}

// Goes through the outcomes of a map request in order. The opener and the history keep growing
// during the test, so each expected size includes the steps before it.
TEST_F(ClientCardsTest, MapFailuresGoToTheScreensMessageBar) {
    QWidget tela;
    tela.show();
    // Blank text stops before the opener is asked and is not treated as an error, so no message
    // appears either.
    abrirEnderecoNoMapaExterno(&tela, "   ", opener);
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(MessageBar::history().isEmpty());

    // An opener that answers "not opened" leads to a warning, while one that fails leads to an
    // error message carrying the failure's text. The two are told apart by background colour.
    opener.answer = RecordingUrlOpener::Answer::notOpened;
    abrirEnderecoNoMapaExterno(&tela, "Rua A", opener);
    ASSERT_EQ(MessageBar::history().size(), 1);
    EXPECT_EQ(MessageBar::history()[0].text, "Não foi possível abrir o aplicativo de mapas.");
    EXPECT_EQ(MessageBar::history()[0].background, MessageBar::warningColor());
    EXPECT_EQ(MessageBar::history()[0].durationMs, 4000);

    opener.answer = RecordingUrlOpener::Answer::fails;
    abrirEnderecoNoMapaExterno(&tela, "Rua A", opener);
    ASSERT_EQ(MessageBar::history().size(), 2);
    EXPECT_EQ(MessageBar::history()[1].text, "Erro ao abrir mapa: PlatformException(launch_error)");
    EXPECT_EQ(MessageBar::history()[1].background, MessageBar::errorColor());

    abrirEnderecoNoMapaExterno(nullptr, "Rua A", opener);
    EXPECT_EQ(MessageBar::history().size(), 2) << "no screen, no message";
    abrirEnderecoNoMapaExterno(&tela, "Rua A", opener, "http://mapas.example");
    // The opener records attempts, not successes: the refused call, the failing call and the one
    // without a screen make 3. The blank text and the http base never reached it.
    EXPECT_EQ(opener.opened.size(), 3) << "a base that is not https opens nothing";
}

// Tapping the active filter clears it, and tapping another one selects it. The skipped counter is
// no filter: it opens its list when the count is above 0 and does nothing at 0.
TEST_F(ClientCardsTest, FooterTilesSelectFiltersAndOpenTheSkippedList) {
    struct Caso {
        std::optional<QString> ativo;
        int pulados;
        const char *tile;
        QString esperado; // "filtro:<value or none>", "pulados" or "" for nothing
    };
    const QList<Caso> casos = {
        {QStringLiteral("atendido"), 0, "atendido", "filtro:none"},
        {QStringLiteral("atendido"), 0, "pendente", "filtro:pendente"},
        {std::nullopt, 0, "nao_atendido", "filtro:nao_atendido"},
        {QStringLiteral("nao_atendido"), 0, "nao_atendido", "filtro:none"},
        {std::nullopt, 0, "pulado", ""},
        {std::nullopt, 3, "pulado", "pulados"},
    };
    for (const Caso &caso : casos) {
        // Starts empty for each case, so a tap that triggers no callback is seen as "". The prefix
        // tells a filter change from the opening of the skipped list.
        QString chamado;
        RodapeResumosWidget rodape(
            1, 2, 3, caso.pulados, caso.ativo,
            [&](std::optional<QString> f) { chamado = "filtro:" + f.value_or("none"); },
            [&] { chamado = "pulados"; });
        rodape.tile(caso.tile)->tap();
        EXPECT_EQ(chamado, caso.esperado) << caso.tile << " " << caso.ativo.value_or("-").toStdString();
    }
    // Empty callbacks are enough here because no tile is tapped; just appearance is read. The
    // first count belongs to "pendente", as the 4 checked below shows.
    RodapeResumosWidget rodape(4, 2, 1, 0, QStringLiteral("atendido"), {}, {});
    EXPECT_TRUE(rodape.tile("atendido")->selecionado());
    EXPECT_EQ(rodape.tile("atendido")->cor(), QColor(0x81, 0xC7, 0x84));
    EXPECT_FALSE(rodape.tile("pendente")->selecionado());
    EXPECT_EQ(rodape.tile("pendente")->cor(), QColor(0xBD, 0xBD, 0xBD));
    EXPECT_EQ(rodape.tile("pulado")->cor(), QColor(0x9E, 0x9E, 0x9E)) << "grey at 0";
    EXPECT_EQ(rodape.tile("pendente")->rotulo(), "PENDENTE");
    EXPECT_EQ(rodape.tile("nao_atendido")->rotulo(), "NÃO ATENDIDO");
    EXPECT_EQ(rodape.tile("pulado")->rotulo(), "PULADOS");
    EXPECT_EQ(rodape.tile("pendente")->contagem(), 4);
    // With 2 skipped clients the tile takes its own colour in place of the grey used at 0.
    RodapeResumosWidget comPulados(0, 0, 0, 2, std::nullopt, {}, {});
    EXPECT_EQ(comPulados.tile("pulado")->cor(), QColor(0xAB, 0x47, 0xBC));
}

TEST_F(ClientCardsTest, FilteredListHandsBackPositionsInTheWholeRoute) {
    QList<Cliente> todos;
    for (const char *nome : {"A", "B", "C", "D", "E"})
        todos << cliente(seed.cliente(nome));
    // Stored in the database but left out of the whole route, so this client has no position to
    // report.
    const Cliente estranho = cliente(seed.cliente("Fora"));
    QList<int> posicoes;
    // The filtered list holds route entries 2 and 4, which sit at 0 and 1 in the filter. The
    // callback must receive 2 and 4, because the caller works with the whole route. Just the first
    // client has a status; the second has none and its chip must read "Pendente".
    ListaClientesFiltradosWidget lista(
        {todos[2], todos[4], estranho}, {{*todos[2].id, StatusVisita::comPedido}}, todos,
        [&](int p) { posicoes << p; }, &ExecuteRouteController::formatarEnderecoCompleto, {}, seed.helper(),
        opener);
    ASSERT_EQ(lista.cards().size(), 3);
    lista.show();
    // Real mouse clicks are sent to all three cards. The third belongs to the outsider, so three
    // clicks give two positions.
    for (CardClienteListaWidget *card : lista.cards())
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(posicoes, (QList<int>{2, 4})) << "a client missing from the route is ignored";
    EXPECT_EQ(lista.cards()[0]->findChild<StatusChipWidget *>()->texto(), "Com Pedido");
    EXPECT_EQ(lista.cards()[1]->findChild<StatusChipWidget *>()->texto(), "Pendente");
    EXPECT_TRUE(lista.findChildren<QLabel *>().size() > 0);
    // The hint has no object name to look up here, so the labels are searched for its exact text.
    bool dica = false;
    for (const QLabel *label : lista.findChildren<QLabel *>())
        dica |= label->text() == "Toque em um cliente para visualizar detalhes e ações";
    EXPECT_TRUE(dica);
}

// Renders two detailed cards, then a whole screen with list and footer. The first client has
// photo, phone type and address row; the second has none of these, so its card shows the letter
// avatar and the address from its record.
TEST_F(ClientCardsTest, RendersInLightAndDark) {
    const qint64 comFoto = seed.cliente("Mercearia São Jorge Ltda", {{"nome_fantasia", "Mercearia do Jorge"},
                                                                     {"cnpj", "12.345.678/0001-90"},
                                                                     {"inscricao_estadual", "123456789"},
                                                                     {"telefone", "(81) 3333-4444"},
                                                                     {"horario_atendimento", "08:00-12:00"},
                                                                     {"descricao_situacao", "Ativo"}});
    foto(comFoto, png(QColor(0x43, 0xA0, 0x47)));
    telefone(comFoto, "8133334444", "Comercial");
    seed.db->insertRow("enderecos_cliente", {{"id_cliente", comFoto},
                                             {"endereco", "Rua da Aurora"},
                                             {"numero", "100"},
                                             {"bairro", "Boa Vista"},
                                             {"cidade", "Recife"},
                                             {"uf", "PE"},
                                             {"padrao", 1}});
    const qint64 bloqueado =
        seed.cliente("Distribuidora Norte", {{"cnpj", "98.765.432/0001-10"},
                                             {"endereco", "Av. Norte"},
                                             {"numero", "5"},
                                             {"descricao_situacao", "Bloqueado por débito"},
                                             {"bloqueado", 1}});
    const qint64 terceiro = seed.cliente("Padaria Central", {{"cidade", "Olinda"}});

    for (const auto &[id, nome] :
         {std::pair{comFoto, "route-card-detailed"}, std::pair{bloqueado, "route-card-blocked"}}) {
        auto card = detalhado(id, id == comFoto ? std::optional(StatusVisita::comPedido) : std::nullopt);
        // The height comes from the card's own size hint, so the rendering has room for the
        // content this client has.
        card->resize(560, card->sizeHint().height());
        card->show();
        // A blocked client's state is told in red; an active one's is not.
        QLabel *situacao = nullptr;
        for (QLabel *l : card->findChildren<QLabel *>())
            if (l->text().startsWith("Situação: "))
                situacao = l;
        ASSERT_NE(situacao, nullptr) << nome;
        // Red must be found for the blocked client and must be absent for the active one, in the
        // light and the dark rendering alike.
        for (const auto &shot : Screenshots::renderLightAndDark(*card, nome))
            EXPECT_EQ(Screenshots::anyPixel(shot, *card, *situacao, Screenshots::isRed), id == bloqueado)
                << nome << " " << shot.dark;
        // Unlike the shared helper for rows, this keeps just those visible on the card, which is
        // what a user would see in the picture.
        QStringList linhas;
        for (const InfoRowWidget *info : card->findChildren<InfoRowWidget *>())
            if (info->isVisibleTo(card.get()))
                linhas << info->rotulo() + " " + info->valor();
        if (id == comFoto) {
            EXPECT_EQ(card->avatar(), "foto");
            // The exact sequence is compared, so an additional or reordered text fails too. The
            // info rows are not among these texts and are compared separately through linhas.
            EXPECT_THAT(Screenshots::shownTexts(*card),
                        testing::ElementsAre("Mercearia São Jorge Ltda", "Mercearia do Jorge", "Endereço",
                                             "Rua da Aurora, 100, Boa Vista, Recife, PE", "Abrir no mapa",
                                             "Situação: Ativo"));
            EXPECT_EQ(linhas, (QStringList{"CNPJ 12.345.678/0001-90", "IE 123456789",
                                           "Telefone (81) 3333-4444 (Comercial)",
                                           "Horário preferencial 08:00-12:00"}));
        } else {
            EXPECT_EQ(card->avatar(), "letra");
            EXPECT_THAT(Screenshots::shownTexts(*card),
                        testing::ElementsAre("Distribuidora Norte", "Endereço", "Av. Norte, 5",
                                             "Abrir no mapa", "Situação: Bloqueado por débito"));
            EXPECT_EQ(linhas, QStringList{"CNPJ 98.765.432/0001-10"});
        }
    }

    QList<Cliente> todos = {cliente(comFoto), cliente(bloqueado), cliente(terceiro)};
    QWidget tela;
    // The layout belongs to the window, and adding the list and the footer to it makes the window
    // their parent. They are therefore deleted with tela and must not be deleted by hand.
    auto *coluna = new QVBoxLayout(&tela);
    coluna->setContentsMargins(0, 0, 0, 0);
    auto *lista = new ListaClientesFiltradosWidget(
        todos,
        {{comFoto, StatusVisita::comPedido},
         {bloqueado, StatusVisita::semPedido},
         {terceiro, StatusVisita::visitado}},
        todos, [](int) {}, &ExecuteRouteController::formatarEnderecoCompleto,
        {{bloqueado, QStringLiteral("Fechado")}}, seed.helper(), opener);
    // The stretch factor gives spare height to the list, so the footer stays at the bottom at its
    // natural size.
    coluna->addWidget(lista, 1);
    coluna->addWidget(new RodapeResumosWidget(2, 1, 1, 0, QStringLiteral("atendido"), {}, {}));
    tela.resize(560, 620);
    tela.show();
    // The cards load after they are built, so the rendering has to wait for them; otherwise it
    // could capture cards still loading.
    for (CardClienteListaWidget *card : lista->cards())
        esperar(*card);
    auto *rodape = tela.findChild<RodapeResumosWidget *>();
    for (const auto &shot : Screenshots::renderLightAndDark(tela, "route-list-footer")) {
        // The chosen counter, "ATENDIDO", is the framed one.
        const auto borda = [&](const char *chave) {
            QWidget &tile = *rodape->tile(chave);
            return Screenshots::colourAt(shot, tela, tile, {1, tile.height() / 2});
        };
        EXPECT_NE(borda("atendido"), borda("pendente")) << shot.dark;
        EXPECT_EQ(borda("pendente"), borda("pulado")) << shot.dark;
    }
    // Just a subset is required, since the list and footer show more texts than these. "Olinda" is
    // there because the third client has a city and no street, which makes the city its whole
    // address line.
    EXPECT_THAT(
        Screenshots::shownTexts(tela),
        testing::IsSupersetOf({"Mercearia São Jorge Ltda", "Situação: Ativo", "Distribuidora Norte",
                               "Situação: Bloqueado por débito", "Padaria Central", "Olinda", "ATENDIDO"}));
}

} // namespace
