// One order document of 200 items, each of its own product with a 640×480 JPEG photo: the
// reads, the layout and the PDF bytes, in the plain layout or with the photos.
//
// Usage: PedidoPdfBench padrao|fotos [repetitions]   (default fotos, 1)
// Prints the time of one document and the file size.

#include "database/DatabaseHelper.h"
#include "modules/order/services/PedidoPdfService.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kItens = 200;
const QString kCriacao = QStringLiteral("2024-03-05T14:07:09.120");

QByteArray jpeg(int semente) {
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(semente * 37 % 360, 160, 220));
    QPainter painter(&image);
    painter.setBrush(QColor::fromHsv(semente * 91 % 360, 200, 120));
    painter.drawEllipse(QRect(120, 60, 400, 360));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

Pedido preencher(Database &db) {
    Pedido pedido;
    db.transaction([&] {
        const qint64 vendedor =
            db.insertRow(QStringLiteral("vendedores"), {{QStringLiteral("nome"), QStringLiteral("Ana")},
                                                        {QStringLiteral("data_criacao"), kCriacao}});
        const qint64 loja =
            db.insertRow(QStringLiteral("lojas"), {{QStringLiteral("nome"), QStringLiteral("Centro")},
                                                   {QStringLiteral("codigo"), QStringLiteral("3")},
                                                   {QStringLiteral("data_criacao"), kCriacao}});
        const qint64 cliente = db.insertRow(QStringLiteral("clientes"),
                                            {{QStringLiteral("razao_social"), QStringLiteral("Mercado Ltda")},
                                             {QStringLiteral("data_criacao"), kCriacao}});
        pedido = Pedido{.idVendedor = vendedor,
                        .idLoja = loja,
                        .idCliente = cliente,
                        .dataPedido = QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)),
                        .status = QStringLiteral("finalizado"),
                        .dataCriacao = QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)),
                        .clienteSnapshot = QStringLiteral("Mercado Ltda")};
        pedido.id = db.insertRow(QStringLiteral("pedidos"), pedido.toMap());
        for (int i = 0; i < kItens; ++i) {
            const qint64 produto =
                db.insertRow(QStringLiteral("produtos"),
                             {{QStringLiteral("descricao"), QStringLiteral("Produto %1 de teste").arg(i)},
                              {QStringLiteral("codigo"), QStringLiteral("P%1").arg(i)},
                              {QStringLiteral("unidade"), QStringLiteral("CX")},
                              {QStringLiteral("fracao_qtde"), 12.0},
                              {QStringLiteral("data_criacao"), kCriacao}});
            db.insertRow(QStringLiteral("produtos_fotos"), {{QStringLiteral("id_produto"), produto},
                                                            {QStringLiteral("foto"), jpeg(i)},
                                                            {QStringLiteral("padrao"), 1},
                                                            {QStringLiteral("data_criacao"), kCriacao}});
            db.insertRow(QStringLiteral("pedidos_itens"),
                         {{QStringLiteral("id_pedido"), *pedido.id},
                          {QStringLiteral("id_produto"), produto},
                          {QStringLiteral("quantidade"), 1 + i % 7},
                          {QStringLiteral("preco_unitario"), 9.9},
                          {QStringLiteral("valor_total"), 9.9 * (1 + i % 7)}});
        }
    });
    return pedido;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool fotos = argc < 2 || QString::fromLocal8Bit(argv[1]) != QLatin1String("padrao");
    const int repetitions = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1;
    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());

    DatabaseHelper &helper = DatabaseHelper::instance();
    const Pedido pedido = preencher(*helper.database());
    PedidoPdfService service(helper);
    QByteArray pdf;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repetitions; ++i)
        pdf = service.gerarPdfBytes(pedido,
                                    fotos ? LayoutRelatorioPedido::comFotos : LayoutRelatorioPedido::padrao);
    if (repetitions > 0)
        std::printf("%s: %.1f ms per document, %lld bytes\n", fotos ? "comFotos" : "padrao",
                    timer.nsecsElapsed() / 1e6 / repetitions, static_cast<long long>(pdf.size()));
    helper.closeAndReset();
    return 0;
}
