// The client list over 50,000 clients (20,000 responsible persons, 50,000 default addresses, a
// store with 30,000 links): load to the first screenful painted, to the whole list, the two
// follow-up reads, and each keystroke of names, punctuated digits and one-letter texts typed and
// deleted, timed from the text change to the filtered model and the first screenful painted into
// an image.
//
// Usage: ClientListBench [clients]   (default 50000; run with QT_QPA_PLATFORM=offscreen)

#include "app/Navigator.h"
#include "app/RouteObserver.h"
#include "database/Database.h"
#include "database/DatabaseHelper.h"
#include "modules/client/screens/ClientListPage.h"
#include "modules/client/widgets/ClienteListaModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Client 1 gives 10000000007919, shown as 10.000.000/0079-19. Steps of 7,919 keep the numbers
// distinct and vary their last digits.
QString cnpj(int i) {
    const QString d = QString("%1").arg(10000000000000LL + qint64(i) * 7919, 14, 10, QChar('0')).right(14);
    return QString("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
}

// Client 3 gives 10000314187, shown as 100.003.141-87. The qint64 is needed within the default
// size, as i * 104729 passes 32 bits from i = 20,506.
QString cpf(int i) {
    const QString d = QString("%1").arg(10000000000LL + qint64(i) * 104729, 11, 10, QChar('0')).right(11);
    return QString("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
}

// Derives every value from i, so equal sizes give equal data and timings can be compared. Client
// ids are set to i + 1, which lets the child rows name them without reading ids back; the clientes
// table must therefore start empty, and idLoja must be an existing store.
void semear(Database &db, int n, qint64 idLoja) {
    const QStringList palavras = {"Mercado",       "Padaria", "Farmácia", "Açougue",
                                  "Distribuidora", "Loja",    "Bazar",    "Papelaria"};
    const QStringList bairros = {"Centro", "Vila Mariana", "Jardim América", "Moema", "Pinheiros", "Lapa"};
    const QStringList cidades = {"São Paulo", "Campinas", "Santos", "Sorocaba", "Ribeirão Preto"};
    db.transaction([&] {
        for (int i = 0; i < n; ++i) {
            const bool empresa = i % 3 != 0;
            // The remainders mix the states a row can show. Of 50,000 clients, 10,000 are new and
            // have no id_pessoa, 25,000 are marked as synchronised and 1,000 carry a sending
            // error. Two in three are companies with a cnpj, the rest persons with a cpf.
            db.execute(
                "INSERT INTO clientes (id, razao_social, nome_fantasia, cnpj, cpf, telefone, email, bairro, "
                "cidade, cod_pessoa, id_pessoa, novo_cliente, sincronizado, erro_envio, data_criacao) "
                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                {i + 1, QString("%1 %2 %3 Ltda").arg(palavras[i % palavras.size()]).arg(i).arg(i % 97),
                 QString("Fantasia %1").arg(i * 7), empresa ? QVariant(cnpj(i)) : QVariant(),
                 empresa ? QVariant() : QVariant(cpf(i)),
                 QString("(%1) 9%2-%3").arg(11 + i % 80).arg(1000 + i % 9000).arg(1000 + (i * 7) % 9000),
                 QString("contato%1@cliente.com.br").arg(i), bairros[i % bairros.size()],
                 cidades[i % cidades.size()], 1000 + i, i % 5 == 0 ? QVariant() : QVariant(i + 1),
                 i % 5 == 0 ? 1 : 0, i % 2, i % 50 == 0 ? QVariant("Falha no envio") : QVariant(),
                 "2025-01-01T08:00:00.000"});
            db.execute("INSERT INTO enderecos_cliente (id_cliente, endereco, numero, bairro, cidade, uf, "
                       "cep, padrao) "
                       "VALUES (?,?,?,?,?,?,?,1)",
                       {i + 1, QString("Rua %1").arg(i), QString::number(i % 999),
                        bairros[i % bairros.size()], cidades[i % cidades.size()], "SP",
                        i % 11 == 0 ? QVariant() : QVariant("01000000")});
            // Remainders 0 and 1 of 5 get a responsible person: 20,000 of 50,000.
            if (i % 5 < 2)
                db.execute("INSERT INTO responsaveis (id_cliente, nome) VALUES (?,?)",
                           {i + 1, QString("Responsável %1").arg(i)});
            // Remainders 0 to 2 of 5 are linked to the store: 30,000 of 50,000.
            if (i % 5 < 3)
                db.execute(
                    "INSERT INTO clientes_lojas (id_cliente, id_loja, data_vinculacao, ativo, pendente_sync) "
                    "VALUES (?,?,?,1,0)",
                    {i + 1, idLoja, "2025-01-01T08:00:00.000"});
        }
    });
}

double ms(qint64 ns) {
    return ns / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    QTemporaryDir dir;
    // Comes before the first DatabaseHelper::instance(), so that the database is made in the
    // temporary folder.
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());
    DatabaseHelper &helper = DatabaseHelper::instance();
    const qint64 idLoja =
        helper.insertLoja({.nome = "Centro", .codigo = "1", .dataCriacao = QDateTime::currentDateTime()});
    semear(*helper.database(), n, idLoja);
    const std::optional<Loja> loja = helper.getLoja(idLoja);

    QStackedWidget stack;
    stack.resize(480, 860);
    stack.show();
    RouteObserver observer;
    Navigator navigator(&stack, &observer);
    // An empty page at the bottom gives the final pop something to return to.
    navigator.push(new QWidget);
    QApplication::processEvents();

    QElapsedTimer timer;
    // Started before the page is built, so its construction counts in the load times. The three
    // load figures all run from here and must not be added up.
    timer.start();
    auto *page = new ClientListPage({.database = &helper,
                                     .loja = [loja] { return loja; },
                                     .navigator = &navigator,
                                     .observador = &observer,
                                     .senha = nullptr,
                                     .formulario = {}});
    int carregou = 0;
    int complementos = 0;
    bool primeiraTela = false;
    qint64 primeiraPintura = 0;
    QEventLoop loop;
    QListView *lista = page->lista();
    // Sized before the page is on the stack, so pintarPrimeiraTela makes it anew at the size the
    // list really has. The keystrokes then paint into that same image.
    QImage imagem(lista->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // The first screenful painted: the page's first clients, or the whole list when it came first.
    const auto pintarPrimeiraTela = [&] {
        // Both signals below call this, and only the first call may paint and set the time.
        if (primeiraTela)
            return;
        primeiraTela = true;
        imagem = QImage(lista->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        lista->viewport()->render(&imagem);
        primeiraPintura = timer.nsecsElapsed();
    };
    // Connected before the push, so that no signal sent while the page is being shown is missed.
    QObject::connect(page, &ClientListPage::primeiraTelaMostrada, &loop, pintarPrimeiraTela);
    QObject::connect(page, &ClientListPage::carregamentoConcluido, &loop, [&] {
        pintarPrimeiraTela();
        ++carregou;
        loop.quit();
    });
    QObject::connect(page, &ClientListPage::complementoCarregado, &loop, [&] {
        ++complementos;
        loop.quit();
    });
    navigator.push(page);
    // A follow-up read also quits the loop, so one that ends first would stop the wait too early;
    // the condition sends it back in.
    while (carregou == 0)
        loop.exec();
    const qint64 listaInteira = timer.nsecsElapsed();
    // Counts reads that already ended during the first wait. The page has to send
    // complementoCarregado twice, or this never ends.
    while (complementos < 2)
        loop.exec();
    const qint64 complementosNs = timer.nsecsElapsed();
    // Let the batched layout and the first details settle, as a person would before typing.
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();

    // The object name must stay the one the page gives its search field, because findChild returns
    // null when nothing matches.
    auto *busca = page->findChild<QLineEdit *>("buscaClientes");
    QList<qint64> tempos;
    QList<qint64> filtros; // the text change to the filtered model, without the painting
    // Slots connected directly to the text change run inside setText, so the first reading
    // includes their filtering. Filtering put off to a timer or a queued call would run in
    // processEvents and drop out of both figures. Each call must change the text, as setText
    // signals nothing when it stays the same.
    const auto teclar = [&](const QString &texto) {
        timer.restart();
        busca->setText(texto);
        filtros.append(timer.nsecsElapsed());
        lista->viewport()->render(&imagem);
        tempos.append(timer.nsecsElapsed());
        QApplication::processEvents(); // the rest of the layout and the detail reads, between keys
    };
    const QStringList termos = {
        "mercado 123", "12.345.678/0001", "(11) 91234", "responsável 42", "a", "e", "z"};
    for (const QString &termo : termos) {
        // Types the term one character at a time, then deletes it down to the empty text, so each
        // term starts from the unfiltered list. The seven terms have 53 characters and give 106
        // keystrokes.
        for (int k = 1; k <= termo.size(); ++k)
            teclar(termo.left(k));
        for (int k = termo.size() - 1; k >= 0; --k)
            teclar(termo.left(k));
    }
    // The lists are sorted separately, so after this the same index no longer means the same
    // keystroke in both.
    std::sort(tempos.begin(), tempos.end());
    std::sort(filtros.begin(), filtros.end());
    // The last keystroke left the field empty, so the row count is again that of the unfiltered
    // list.
    std::printf("%d clients, %d shown after load\n", n, page->model()->rowCount());
    std::printf("load to first paint: %.1f ms; whole list at: %.1f ms; follow-up reads done at: %.1f ms\n",
                ms(primeiraPintura), ms(listaInteira), ms(complementosNs));
    // With 106 samples the median is index 53 and the p90 is index 106 * 9 / 10 = 95, the 96th
    // smallest.
    std::printf("%lld keystrokes: median %.2f ms, p90 %.2f ms, worst %.2f ms\n",
                static_cast<long long>(tempos.size()), ms(tempos.at(tempos.size() / 2)),
                ms(tempos.at(tempos.size() * 9 / 10)), ms(tempos.last()));
    std::printf("  of which filter and model: median %.2f ms, worst %.2f ms\n",
                ms(filtros.at(filtros.size() / 2)), ms(filtros.last()));
    // The page leaves the stack and pending events run while the database is still open; it is
    // closed next, before the temporary folder is deleted.
    navigator.pop();
    QApplication::processEvents();
    helper.closeAndReset();
    return 0;
}
