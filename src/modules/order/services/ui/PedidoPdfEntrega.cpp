/*
 * Takes one order's document from the service to the printer, a file or the mail client without
 * blocking the window. Printing, saving and sharing go through emSegundoPlano: one closure runs on
 * a pool thread, a second on this object's thread once the first has ended. The two share a small
 * state block through a shared_ptr, which the first fills and the second reads only afterwards, so
 * no lock is used. Exceptions become text inside the worker closure, because they cannot cross to
 * the second one by themselves.
 */
#include "modules/order/services/ui/PedidoPdfEntrega.h"

#include "database/DatabaseHelper.h"
#include "modules/order/services/PedidoPdfService.h"
#include "modules/order/widgets/CompartilharPedidoDialog.h"
#include "platform/DocumentFileOpener.h"
#include "platform/DocumentPrinter.h"
#include "platform/DocumentsLocation.h"
#include "platform/MailShareSheet.h"
#include "platform/ui/QtDocumentFileOpener.h"
#include "platform/ui/QtDocumentPrinter.h"
#include "platform/ui/QtFileDialogs.h"
#include "utils/ErrorText.h"
#include "utils/ThreadCalls.h"
#include "widgets/BusyDialog.h"
#include "widgets/MessageBar.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString kSemId = QStringLiteral("Erro: Pedido não possui ID. Salve o pedido antes de gerar o PDF.");

// The mail link goes to the platform on the user-interface thread, whoever shares.
bool abrirLinkEmail(const QUrl &url) {
    if (url.scheme() != QLatin1String("mailto"))
        return false;
    bool aberto = false;
    callOnThreadOf(QCoreApplication::instance(), [&] { aberto = QDesktopServices::openUrl(url); });
    return aberto;
}

} // namespace

// Owns what this object creates for itself; plataforma_ keeps raw pointers into it. Members are
// destroyed in reverse order, so compartilhamento goes before dialogs, which it was built with.
struct PedidoPdfEntrega::Proprios {
    std::unique_ptr<PedidoPdfService> service;
    std::unique_ptr<DocumentPrinter> impressora;
    std::unique_ptr<DocumentFileOpener> abridor;
    std::unique_ptr<FileDialogs> dialogs;
    std::unique_ptr<ShareSheet> compartilhamento;

    explicit Proprios(bool comServico) {
        if (comServico)
            service = std::make_unique<PedidoPdfService>(DatabaseHelper::instance());
    }
};

// proprios_ is declared before service_, so the service already exists when the reference is bound
// to it; swapping those members would dereference an unset pointer.
PedidoPdfEntrega::PedidoPdfEntrega(QObject *parent)
    : QObject(parent)
    , proprios_(std::make_unique<Proprios>(true))
    , service_(*proprios_->service) {}

// Neither the service nor the platform objects are owned here, so both must outlive this object.
// Pointers left null in plataforma are filled on first use.
PedidoPdfEntrega::PedidoPdfEntrega(PedidoPdfService &service, Plataforma plataforma, QObject *parent)
    : QObject(parent)
    , proprios_(std::make_unique<Proprios>(false))
    , service_(service)
    , plataforma_(plataforma) {}

// The watchers are children of this object, which is how they are found. The wait sits in the body
// because members such as proprios_ are destroyed right after it.
PedidoPdfEntrega::~PedidoPdfEntrega() {
    // A worker still reads through the service and the platform objects this one may own.
    for (auto *watcher : findChildren<QFutureWatcher<void> *>())
        watcher->waitForFinished();
}

// Without a given printer the desktop one is made once and its pointer stored in plataforma_, so
// later calls skip the branch. There is no lock: call this, abridor() and compartilhamento() from
// this object's thread only.
DocumentPrinter &PedidoPdfEntrega::impressora() {
    if (!plataforma_.impressora) {
        proprios_->impressora = std::make_unique<QtDocumentPrinter>();
        plataforma_.impressora = proprios_->impressora.get();
    }
    return *plataforma_.impressora;
}

DocumentFileOpener &PedidoPdfEntrega::abridor() {
    if (!plataforma_.abridor) {
        proprios_->abridor = std::make_unique<QtDocumentFileOpener>(DocumentsLocation::system());
        plataforma_.abridor = proprios_->abridor.get();
    }
    return *plataforma_.abridor;
}

ShareSheet &PedidoPdfEntrega::compartilhamento() {
    if (!plataforma_.compartilhamento) {
        proprios_->dialogs = std::make_unique<QtFileDialogs>();
        proprios_->compartilhamento = std::make_unique<MailShareSheet>(&abrirLinkEmail, *proprios_->dialogs);
        plataforma_.compartilhamento = proprios_->compartilhamento.get();
    }
    return *plataforma_.compartilhamento;
}

void PedidoPdfEntrega::emSegundoPlano(QWidget *tela, std::function<void()> trabalho,
                                      std::function<void()> depois) {
    QPointer<BusyDialog> progresso;
    if (tela) {
        progresso = new BusyDialog(tr("Gerando PDF..."), tela->window());
        progresso->open();
    }
    // Parented to this object so that the destructor can find it and wait. The signal is connected
    // before setFuture, so a very short job cannot finish unnoticed.
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [watcher, progresso, depois = std::move(depois)] {
        watcher->deleteLater();
        // The modal window goes first, so that a message or print dialog opened by depois is not
        // stuck behind it.
        if (progresso) {
            progresso->hide();
            progresso->deleteLater();
        }
        depois();
    });
    watcher->setFuture(QtConcurrent::run(&longWorkPool(), [trabalho = std::move(trabalho)] {
        // An exception that gets this far is only logged and depois still runs, so a job that
        // wants its failure shown must catch it and store the text itself, as the callers here do.
        try {
            trabalho();
        } catch (const std::exception &error) {
            qWarning().noquote() << "❌ [PDF] trabalho interrompido:" << error.what();
        }
    }));
}

// Reads and lays out the document on the worker, then prints on this object's thread. The three
// failures part ways: a read error goes to concluido, while build and print errors are shown on
// the screen.
void PedidoPdfEntrega::gerarEPdf(QWidget *telaOrigem, const Pedido &pedido, LayoutRelatorioPedido layout,
                                 std::function<void(std::optional<QString>)> concluido) {
    const QPointer<QWidget> tela(telaOrigem);
    const auto fim = [concluido](std::optional<QString> erroLeitura) {
        if (concluido)
            concluido(std::move(erroLeitura));
        else if (erroLeitura)
            qWarning().noquote() << "❌ [PDF] leitura do pedido:" << *erroLeitura;
    };
    // An unsaved order ends here, before any worker starts: concluido runs inside this call and
    // gets no error, as after a successful print.
    if (!pedido.id) {
        if (tela)
            MessageBar::error(tela, kSemId, 4000);
        fim(std::nullopt);
        return;
    }
    struct Estado {
        std::optional<PdfDocumento> documento;
        std::optional<QString> erroLeitura;
        std::optional<QString> erroConstrucao;
    };
    auto estado = std::make_shared<Estado>();
    PedidoPdfService *service = &service_;
    emSegundoPlano(
        tela,
        [service, pedido, layout, estado] {
            DadosPedidoPdf dados;
            try {
                dados = service->reunirDados(pedido);
            } catch (...) {
                estado->erroLeitura = errorText(std::current_exception());
                return;
            }
            try {
                estado->documento = PedidoPdfService::construir(dados, layout);
            } catch (...) {
                estado->erroConstrucao = errorText(std::current_exception());
            }
        },
        [this, tela, estado, fim] {
            if (estado->erroLeitura) {
                fim(estado->erroLeitura);
                return;
            }
            if (estado->erroConstrucao) {
                if (tela)
                    MessageBar::error(tela, tr("Erro ao construir PDF: ") + *estado->erroConstrucao, 5000);
            } else if (tela) {
                // Has a value here, because both error cases were ruled out above. The drawing
                // closure takes its own copy and does not depend on estado.
                const PdfDocumento documento = *estado->documento;
                try {
                    impressora().imprimir(
                        {QStringLiteral("Document"), QPageSize(QPageSize::A4),
                         [documento](QPagedPaintDevice &device) { documento.desenhar(device); }});
                } catch (...) {
                    // Tested again, because the screen may have closed while imprimir ran.
                    if (tela)
                        MessageBar::error(
                            tela, tr("Erro ao salvar PDF: ") + errorText(std::current_exception()), 5000);
                }
            }
            fim(std::nullopt);
        });
}

// The path goes to concluido even when the screen has closed, but abrirAposSalvar then has no
// effect, because opening happens in confirmarGravado, which needs a screen.
void PedidoPdfEntrega::salvarPdf(QWidget *telaOrigem, const Pedido &pedido, LayoutRelatorioPedido layout,
                                 bool abrirAposSalvar,
                                 std::function<void(std::optional<QString>)> concluido) {
    const QPointer<QWidget> tela(telaOrigem);
    gravarEmSegundoPlano(
        tela, pedido, layout,
        [this, tela, abrirAposSalvar, concluido](const QString &arquivo, std::optional<QString> erro) {
            std::optional<QString> resultado;
            if (erro) {
                if (tela)
                    MessageBar::error(tela, tr("Erro ao salvar PDF: ") + *erro);
            } else {
                resultado = arquivo;
                if (tela)
                    confirmarGravado(tela, arquivo, abrirAposSalvar);
            }
            if (concluido)
                concluido(resultado);
        });
}

void PedidoPdfEntrega::confirmarGravado(QWidget *tela, const QString &arquivo, bool abrirAgora) {
    const QString texto = tr("PDF salvo com sucesso!") + QLatin1Char('\n') + arquivo;
    if (abrirAgora) {
        MessageBar::success(tela, texto);
        _abrirPdf(arquivo);
        return;
    }
    // The bar may outlive this object.
    const QPointer<PedidoPdfEntrega> self(this);
    MessageBar::show(tela, texto, MessageBar::successColor(), MessageBar::kDefaultDurationMs, tr("Abrir"),
                     [self, arquivo] {
                         if (self)
                             self->_abrirPdf(arquivo);
                     });
}

// The order's id is not checked here: for an unsaved order gerarPdfArquivo throws, and its text
// arrives in erro like any other failure. arquivo is then empty.
void PedidoPdfEntrega::gravarEmSegundoPlano(
    QWidget *tela, const Pedido &pedido, LayoutRelatorioPedido layout,
    std::function<void(const QString &, std::optional<QString>)> depois) {
    struct Estado {
        QString arquivo;
        std::optional<QString> erro;
    };
    auto estado = std::make_shared<Estado>();
    PedidoPdfService *service = &service_;
    emSegundoPlano(
        tela,
        [service, pedido, layout, estado] {
            try {
                estado->arquivo = service->gerarPdfArquivo(pedido, layout);
            } catch (...) {
                estado->erro = errorText(std::current_exception());
            }
        },
        [estado, depois = std::move(depois)] { depois(estado->arquivo, estado->erro); });
}

void PedidoPdfEntrega::compartilharPedido(QWidget *telaOrigem, const Pedido &pedido,
                                          LayoutRelatorioPedido layout, std::function<void()> concluido) {
    const QPointer<QWidget> tela(telaOrigem);
    auto *dialog = new CompartilharPedidoDialog(telaOrigem);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // WA_DeleteOnClose deletes through the event loop, so the dialog can still be asked for its
    // choice while finished is being handled.
    connect(dialog, &QDialog::finished, this, [this, dialog, tela, pedido, layout, concluido] {
        const CompartilharPedidoDialog::Escolha escolha = dialog->escolha();
        if (escolha == CompartilharPedidoDialog::Escolha::nenhuma) {
            if (concluido)
                concluido();
            return;
        }
        if (tela)
            MessageBar::show(tela, tr("Gerando PDF..."), MessageBar::defaultColor(), 2000);
        gravarEmSegundoPlano(tela, pedido, layout,
                             [this, tela, pedido, layout, escolha, concluido](const QString &arquivo,
                                                                              std::optional<QString> erro) {
                                 if (erro) {
                                     if (tela)
                                         MessageBar::error(tela, tr("Erro ao compartilhar pedido: ") + *erro);
                                 } else if (escolha == CompartilharPedidoDialog::Escolha::abrir) {
                                     _abrirPdf(arquivo);
                                     if (tela)
                                         MessageBar::success(tela, tr("PDF aberto: ") + arquivo, 3000);
                                 } else {
                                     // compartilharEmail takes over concluido and calls it when
                                     // the mail step ends; the return keeps it from running twice.
                                     compartilharEmail(tela, pedido, layout, concluido);
                                     return;
                                 }
                                 if (concluido)
                                     concluido();
                             });
    });
    dialog->open();
}

void PedidoPdfEntrega::compartilharEmail(QWidget *telaOrigem, const Pedido &pedido,
                                         LayoutRelatorioPedido layout, std::function<void()> concluido) {
    const QPointer<QWidget> tela(telaOrigem);
    auto erro = std::make_shared<std::optional<QString>>();
    PedidoPdfService *service = &service_;
    // Resolved before the worker starts, because the lazy creation belongs to this object's
    // thread; the worker then uses only the raw pointer.
    ShareSheet *compartilhamento = &this->compartilhamento();
    emSegundoPlano(
        tela,
        [service, compartilhamento, pedido, layout, erro] {
            try {
                // The summary first: it tells the order as the caller passed it, before any
                // re-queue of the file step.
                const QString texto = service->_gerarTextoPedido(pedido);
                const QString arquivo = service->gerarPdfArquivo(pedido, layout);
                // Order 42 gives "Pedido #42 - " plus the date, day first. The 0 is not reached
                // for an unsaved order, as _gerarTextoPedido has thrown by then.
                const QString assunto = QStringLiteral("Pedido #%1 - %2")
                                            .arg(pedido.id.value_or(0))
                                            .arg(pedido.dataPedido.toString(QStringLiteral("dd/MM/yyyy")));
                // Runs on the worker, which is why abrirLinkEmail hands the link over to the
                // application's thread.
                compartilhamento->compartilhar({arquivo, assunto, texto});
            } catch (...) {
                *erro = errorText(std::current_exception());
            }
        },
        [tela, erro, concluido] {
            if (*erro && tela)
                MessageBar::error(tela, tr("Erro ao compartilhar por email: ") + **erro);
            if (concluido)
                concluido();
        });
}

// Failing to open is no error for the caller, since the file is already written: both a false
// result and an exception end in the log.
void PedidoPdfEntrega::_abrirPdf(const QString &arquivo) {
    try {
        if (!abridor().open(arquivo))
            qInfo().noquote() << "ℹ️ [PDF] nenhum aplicativo abriu" << arquivo;
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [PDF] não foi possível abrir" << arquivo << ":" << error.what();
    }
}

// Only printing can call falhou, and only for a read error; the other choices show their failures
// on the screen themselves. compartilhar goes straight to e-mail, without the dialog of
// compartilharPedido.
void PedidoPdfEntrega::exportar(QWidget *tela, const Pedido &pedido, Acao acao, Layout layout,
                                std::function<void(const QString &)> falhou) {
    switch (acao) {
    case Acao::salvarPdf:
        salvarPdf(tela, pedido, layout);
        break;
    case Acao::abrirPdf:
        salvarPdf(tela, pedido, layout, true);
        break;
    case Acao::compartilhar:
        compartilharEmail(tela, pedido, layout);
        break;
    case Acao::imprimir:
        gerarEPdf(tela, pedido, layout, [falhou](std::optional<QString> erroLeitura) {
            if (erroLeitura && falhou)
                falhou(*erroLeitura);
        });
        break;
    }
}
