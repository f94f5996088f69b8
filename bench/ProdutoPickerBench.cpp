// The product picker over 50,000 products with price-table rows, stock for 5 branches, some
// packagings and photos. Times opening to the first rows painted (the products read on a worker),
// then each keystroke of a search typed letter by letter and deleted again: the filter, the rows
// of the first screenful handed to their products (each reading its price, packagings and
// photo) and their painting.
//
// Usage: ProdutoPickerBench [rounds]   (default 3; run with QT_QPA_PLATFORM=offscreen)

#include "database/DatabaseHelper.h"
#include "modules/order/screens/SelecionarProdutoPage.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3;
    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());
    DatabaseHelper &helper = DatabaseHelper::instance();
    Database &db = *helper.database();
    const QString criacao = QStringLiteral("2024-03-05T14:07:09.120");
    QByteArray png;
    {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const QStringList palavras = {QStringLiteral("Arroz"), QStringLiteral("Feijão"),
                                  QStringLiteral("Óleo"),  QStringLiteral("Açúcar"),
                                  QStringLiteral("Café"),  QStringLiteral("Leite")};
    qint64 tabela = 0;
    db.transaction([&] {
        tabela =
            db.insertRow(QStringLiteral("tabelas_preco"), {{QStringLiteral("nome"), QStringLiteral("Varejo")},
                                                           {QStringLiteral("data_criacao"), criacao}});
        for (int i = 0; i < 50000; ++i) {
            const qint64 id = db.insertRow(
                QStringLiteral("produtos"),
                {{QStringLiteral("descricao"),
                  QStringLiteral("%1 tipo %2").arg(palavras[i % palavras.size()]).arg(i)},
                 {QStringLiteral("codigo"), QStringLiteral("P%1").arg(i)},
                 {QStringLiteral("codigo_barras"), QStringLiteral("789%1").arg(i, 10, 10, QChar(u'0'))},
                 {QStringLiteral("preco"), 1.0 + i % 100},
                 {QStringLiteral("fracao_qtde"), i % 4 == 0 ? QVariant(12.0) : QVariant()},
                 {QStringLiteral("data_criacao"), criacao}});
            db.insertRow(QStringLiteral("produtos_tabelas_preco"),
                         {{QStringLiteral("id_produto"), id},
                          {QStringLiteral("id_tabela_preco"), tabela},
                          {QStringLiteral("preco"), 1.1 + i % 100},
                          {QStringLiteral("data_criacao"), criacao}});
            for (int f = 1; f <= 5; ++f)
                db.insertRow(QStringLiteral("produtos_estoque"), {{QStringLiteral("id_produto"), id},
                                                                  {QStringLiteral("cod_filial"), f},
                                                                  {QStringLiteral("saldo_atual"), 10.0 * f},
                                                                  {QStringLiteral("data_criacao"), criacao}});
            if (i % 10 == 0)
                db.insertRow(QStringLiteral("produto_embalagens"), {{QStringLiteral("id_produto"), id},
                                                                    {QStringLiteral("embalagem"), 6.0},
                                                                    {QStringLiteral("preco_pacote"), 30.0}});
            if (i % 5 == 0)
                db.insertRow(QStringLiteral("produtos_fotos"), {{QStringLiteral("id_produto"), id},
                                                                {QStringLiteral("foto"), png},
                                                                {QStringLiteral("padrao"), 1},
                                                                {QStringLiteral("data_criacao"), criacao}});
        }
    });

    SelecionarProdutoPage::Pedido pedido;
    pedido.tabelaPreco = helper.getTabelaPreco(tabela);
    pedido.idsProdutosNoPedido = [] { return QList<qint64>{}; };
    QElapsedTimer timer;
    timer.start();
    SelecionarProdutoPage page(helper, pedido);
    page.resize(600, 1000);
    page.show();
    // The products arrive from a worker; then the first rows are laid out and painted.
    while (page.carregando())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    page.repaint();
    const double abertura = timer.nsecsElapsed() / 1e6;

    auto *busca = page.findChild<QLineEdit *>(QStringLiteral("txtBuscaProduto"));
    const QString termo = QStringLiteral("feijão tipo 12");
    qint64 total = 0;
    qint64 pior = 0;
    QString termoPior;
    int teclas = 0;
    for (int r = 0; r < rounds; ++r)
        for (int n = 1; n <= termo.size() * 2; ++n) {
            const int tamanho = n <= termo.size() ? n : termo.size() * 2 - n;
            timer.start();
            busca->setText(termo.left(tamanho));
            page.repaint();
            const qint64 ns = timer.nsecsElapsed();
            total += ns;
            if (ns > pior) {
                pior = ns;
                termoPior = termo.left(tamanho);
            }
            ++teclas;
        }
    std::printf(
        "50000 products: %.1f ms to the first rows painted; %d keystrokes: %.2f ms mean, %.2f ms slowest "
        "(at \"%s\")\n",
        abertura, teclas, teclas ? total / 1e6 / teclas : 0.0, pior / 1e6, qPrintable(termoPior));
    helper.closeAndReset();
    return 0;
}
