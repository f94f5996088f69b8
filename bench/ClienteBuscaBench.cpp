// The order form's client search over 10,000 clients: each keystroke filters the list, resets
// the view's model and paints the visible rows (their photos read on first paint). Typing a
// name narrows the list letter by letter, then deleting widens it again.
//
// Usage: ClienteBuscaBench [rounds]   (default 10; run with QT_QPA_PLATFORM=offscreen)
// Prints the mean and the slowest time of one keystroke.

#include "database/DatabaseHelper.h"
#include "models/Cliente.h"
#include "modules/order/widgets/BuscaClienteSheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());
    DatabaseHelper &helper = DatabaseHelper::instance();

    const QStringList palavras = {QStringLiteral("Mercado"),       QStringLiteral("Padaria"),
                                  QStringLiteral("Farmácia"),      QStringLiteral("Açougue"),
                                  QStringLiteral("Distribuidora"), QStringLiteral("Loja")};
    QList<Cliente> clientes;
    for (int i = 0; i < 10000; ++i) {
        Cliente c;
        c.id = i + 1;
        c.razaoSocial = QStringLiteral("%1 %2 Ltda").arg(palavras[i % palavras.size()]).arg(i);
        c.nomeFantasia = QStringLiteral("Fantasia %1").arg(i * 7);
        c.cnpj = QStringLiteral("%1.%2.%3/0001-%4")
                     .arg(10 + i % 89)
                     .arg(100 + i % 899)
                     .arg(100 + (i * 13) % 899)
                     .arg(10 + i % 89);
        c.bloqueado = i % 17 == 0;
        clientes.append(c);
    }

    BuscaClienteSheet sheet(clientes, helper);
    sheet.resize(600, 700);
    sheet.show();
    QApplication::processEvents();
    auto *busca = sheet.findChild<QLineEdit *>(QStringLiteral("txtBuscaCliente"));
    auto *lista = sheet.findChild<QListView *>(QStringLiteral("listaClientesBusca"));

    const QString termo = QStringLiteral("padaria 12");
    qint64 total = 0;
    qint64 pior = 0;
    int teclas = 0;
    QElapsedTimer timer;
    for (int r = 0; r < rounds; ++r) {
        for (int n = 1; n <= termo.size() * 2; ++n) {
            const int tamanho = n <= termo.size() ? n : termo.size() * 2 - n;
            timer.start();
            busca->setText(termo.left(tamanho));
            lista->viewport()->repaint();
            const qint64 ns = timer.nsecsElapsed();
            total += ns;
            pior = std::max(pior, ns);
            ++teclas;
        }
    }
    if (teclas > 0)
        std::printf("%d keystrokes over %lld clients: %.2f ms mean, %.2f ms slowest\n", teclas,
                    static_cast<long long>(clientes.size()), total / 1e6 / teclas, pior / 1e6);
    helper.closeAndReset();
    return 0;
}
