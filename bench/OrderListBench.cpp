// The order list over 50,000 orders of the seller and store in the shown period (with 50,000
// orders of other sellers, stores and days around them), 20,000 clients and 5,000 client photos.
// Times, each to the first screenful painted: opening the screen, each keystroke of a search,
// a footer tile selected and cleared, a change of the period, and a scroll to the end of the
// rows read (which reads the next ones).
//
// Usage: OrderListBench [rounds]   (default 5; run with QT_QPA_PLATFORM=offscreen)
// Prints the median and the slowest time of each step.

#include "database/DatabaseHelper.h"
#include "modules/order/screens/OrderListPage.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "widgets/StatusCounterTile.h"
#include "widgets/pedidos/RodapeStatusPedidosWidget.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int kPedidos = 50000;
constexpr int kOutros = 50000;
constexpr int kClientes = 20000;
constexpr int kFotos = 5000;
const QString kCriacao = QStringLiteral("2024-03-05T14:07:09.120");
const QDate kHoje(2024, 6, 10);

struct Ids {
    qint64 vendedor = 0;
    qint64 loja = 0;
};

Ids fill(Database &db) {
    Ids ids;
    const char *const status[] = {"rascunho",     "finalizado", "enviado",
                                  "sincronizado", "fechado",    "cancelado"};
    QByteArray png;
    {
        QImage image(96, 96, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    db.transaction([&] {
        ids.vendedor =
            db.insertRow(QStringLiteral("vendedores"), {{QStringLiteral("nome"), QStringLiteral("Ana")},
                                                        {QStringLiteral("id_pessoa"), 501},
                                                        {QStringLiteral("data_criacao"), kCriacao}});
        const qint64 outroVendedor =
            db.insertRow(QStringLiteral("vendedores"), {{QStringLiteral("nome"), QStringLiteral("Bia")},
                                                        {QStringLiteral("data_criacao"), kCriacao}});
        ids.loja = db.insertRow(QStringLiteral("lojas"), {{QStringLiteral("nome"), QStringLiteral("Centro")},
                                                          {QStringLiteral("codigo"), QStringLiteral("3")},
                                                          {QStringLiteral("data_criacao"), kCriacao}});
        const qint64 outraLoja =
            db.insertRow(QStringLiteral("lojas"), {{QStringLiteral("nome"), QStringLiteral("Norte")},
                                                   {QStringLiteral("codigo"), QStringLiteral("4")},
                                                   {QStringLiteral("data_criacao"), kCriacao}});
        QList<qint64> clientes;
        for (int i = 0; i < kClientes; ++i) {
            clientes << db.insertRow(
                QStringLiteral("clientes"),
                {{QStringLiteral("razao_social"), QStringLiteral("Cliente %1 Comercio Ltda").arg(i)},
                 {QStringLiteral("nome_fantasia"), QStringLiteral("Loja %1").arg(i)},
                 {QStringLiteral("cnpj"), QStringLiteral("%1").arg(10000000000000LL + i * 7919LL)},
                 {QStringLiteral("data_criacao"), kCriacao}});
            if (i < kFotos)
                db.insertRow(QStringLiteral("clientes_fotos"),
                             {{QStringLiteral("id_cliente"), clientes.last()},
                              {QStringLiteral("foto"), png},
                              {QStringLiteral("padrao"), 1},
                              {QStringLiteral("data_criacao"), kCriacao}});
        }
        const QDateTime inicio = kHoje.startOfDay();
        for (int i = 0; i < kPedidos + kOutros; ++i) {
            const bool nosso = i < kPedidos;
            // Ours all fall on the shown day; the others on other days, sellers or stores.
            const QDateTime data =
                nosso ? inicio.addSecs(i % 86000) : inicio.addDays(-(i % 20)).addSecs(i % 80000);
            db.insertRow(
                QStringLiteral("pedidos"),
                {{QStringLiteral("codigo"), QStringLiteral("501%1").arg(i)},
                 {QStringLiteral("id_vendedor"), nosso || i % 3 == 0 ? ids.vendedor : outroVendedor},
                 {QStringLiteral("id_loja"), nosso || i % 3 == 1 ? ids.loja : outraLoja},
                 {QStringLiteral("id_cliente"), clientes.at(i % kClientes)},
                 {QStringLiteral("data_pedido"), data.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))},
                 {QStringLiteral("valor_total"), 10.0 + i % 900},
                 {QStringLiteral("status"), QString::fromLatin1(status[i % 6])},
                 {QStringLiteral("erro_envio"),
                  i % 50 == 0 ? QVariant(QStringLiteral("Exception: recusado")) : QVariant()},
                 {QStringLiteral("tipo"), QStringLiteral("VENDA")},
                 {QStringLiteral("data_criacao"), kCriacao}});
        }
    });
    return ids;
}

struct Tempos {
    QList<double> ms;
    void add(double v) { ms << v; }
    double mediana() const {
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.isEmpty() ? 0 : s.at(s.size() / 2);
    }
    double pior() const { return ms.isEmpty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Counts the paints of a widget.
class Pinturas : public QObject {
public:
    int vezes = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++vezes;
        return false;
    }
};

// Runs `acao` and waits until the load it starts has ended and the list has been painted: the
// time to the first screenful (or, with no load, to the next paint). The list is hidden while a
// load runs, so its next paint shows the new rows.
double ate_pintar(const std::unique_ptr<OrderListPage> &page, Pinturas &pinturas,
                  const std::function<void()> &acao) {
    QElapsedTimer timer;
    timer.start();
    const int antes = pinturas.vezes;
    acao();
    while (page->carregando() || pinturas.vezes == antes) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (timer.elapsed() > 10000) {
            std::fprintf(stderr, "no paint after the load\n");
            std::exit(1);
        }
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());
    DatabaseHelper &helper = DatabaseHelper::instance();
    const Ids ids = fill(*helper.database());

    InMemoryPreferenceStore preferences;
    ManualClock clock(QDateTime(kHoje, QTime(18, 0)));
    AppStateProvider appState(preferences, helper, clock);
    appState.setUsuarioLogado(std::nullopt, true);
    appState.setLoja(helper.getLoja(ids.loja));
    appState.setVendedor(helper.getVendedor(ids.vendedor));

    // Qt's one-time start-up (fonts, image plugins, styles) is paid by the application's first
    // screens, not by the order list: one page is opened and closed before timing.
    {
        OrderListPage aquecimento(OrderListPage::Contexto{appState, helper, clock});
        aquecimento.resize(720, 1000);
        aquecimento.show();
        while (aquecimento.carregando())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        aquecimento.repaint();
    }

    Tempos abertura, tecla, tile, periodo, pagina;
    qsizetype mostrados = 0;
    for (int r = 0; r < rounds; ++r) {
        // Each opening starts with no work of the previous page left in the background (the
        // search texts it read for its last period), as when a user comes back to the list.
        QThreadPool::globalInstance()->waitForDone();
        std::unique_ptr<OrderListPage> page;
        Pinturas pinturas;
        abertura.add(ate_pintar(page, pinturas, [&] {
            page = std::make_unique<OrderListPage>(OrderListPage::Contexto{appState, helper, clock});
            page->lista()->viewport()->installEventFilter(&pinturas);
            page->resize(720, 1000);
            page->show();
        }));
        const PedidoLista::Contadores &c = page->contadores();
        mostrados = c.rascunho + c.finalizado + c.enviado + c.sincronizado + c.fechado + c.cancelado;
        auto *busca = page->findChild<QLineEdit *>(QStringLiteral("buscaPedidos"));
        const QString termo = QStringLiteral("Cliente 12");
        for (int n = 1; n <= termo.size(); ++n)
            tecla.add(ate_pintar(page, pinturas, [&] { busca->setText(termo.left(n)); }));
        tecla.add(ate_pintar(page, pinturas, [&] { busca->clear(); }));
        auto *rodape = page->findChild<RodapeStatusPedidosWidget *>();
        for (const char *label : {"RASCUNHO", "ERRO SYNC"}) {
            tile.add(ate_pintar(page, pinturas, [&] { rodape->tile(QString::fromLatin1(label))->click(); }));
            tile.add(ate_pintar(page, pinturas, [&] { rodape->tile(QString::fromLatin1(label))->click(); }));
        }
        // Scrolling to the end of the rows handed to the list hands it the next ones.
        for (int n = 0; n < 3; ++n)
            pagina.add(ate_pintar(page, pinturas, [&] { page->lista()->scrollToBottom(); }));
        periodo.add(ate_pintar(page, pinturas, [&] { page->setDataInicial(kHoje.addDays(-1)); }));
        periodo.add(ate_pintar(page, pinturas, [&] { page->setDataInicial(kHoje); }));
    }
    std::printf("%d orders counted of %d stored; ms to the first screenful painted (median / slowest):\n",
                int(mostrados), kPedidos + kOutros);
    std::printf("  opening        %7.1f / %7.1f\n", abertura.mediana(), abertura.pior());
    std::printf("  search key     %7.1f / %7.1f\n", tecla.mediana(), tecla.pior());
    std::printf("  footer tile    %7.1f / %7.1f\n", tile.mediana(), tile.pior());
    std::printf("  period change  %7.1f / %7.1f\n", periodo.mediana(), periodo.pior());
    std::printf("  scroll to end  %7.1f / %7.1f\n", pagina.mediana(), pagina.pior());
    helper.closeAndReset();
    return 0;
}
