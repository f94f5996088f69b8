// The order list's card menu and the actions it offers: open, duplicate, finalise, cancel,
// delete, export, and the finalisation of every draft at once.
#include "modules/order/screens/OrderListPage.h"

#include "database/DatabaseHelper.h"
#include "modules/order/PedidoAcaoDoVendedor.h"
#include "platform/Clock.h"
#include "providers/AppStateProvider.h"
#include "shared/theme/AppTheme.h"
#include "utils/ErrorText.h"
#include "widgets/BusyIndicator.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/PaintedIcons.h"
#include "widgets/ThemedIcon.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QMenu>
#include <QPushButton>
#include <QtConcurrent>

// Joins two sources: PedidoLista::entradasMenu decides which keys appear and in what order, and
// the table below gives each key its label, icon and colour. A key without a row in the table adds
// nothing to the menu. The menu is returned without being opened, so showing it is left to the
// caller.
QMenu *OrderListPage::criarMenu(const Pedido &pedido) {
    struct Entrada {
        const char *chave;
        QString rotulo;
        IconPainter icone;
        QColor cor;
    };
    // The theme colour is read when the menu is built, so each new menu follows the theme in force
    // at that moment.
    const QColor padrao = AppTheme::current().colors.onSurface;
    // The order form opens an order that cannot be changed read-only: its entry says so.
    const bool consulta = pedido.somenteConsulta();
    const QColor azul(0x21, 0x96, 0xF3), verde(0x4C, 0xAF, 0x50), vermelho(0xF4, 0x43, 0x36),
        laranja(0xFF, 0x98, 0x00);
    // The keys tie three places together: entradasMenu returns them, this table matches them and
    // executarAcao branches on them, so a renamed key has to change in all three. For a read-only
    // order only the label and icon of "editar" differ; its key, and so the action it runs, stays
    // the same.
    const Entrada entradas[] = {
        {"editar", consulta ? tr("Consultar") : tr("Editar"),
         consulta ? &PaintedIcons::eye : &PaintedIcons::pencil, padrao},
        {"duplicar", tr("Duplicar"), &PaintedIcons::copy, azul},
        {"finalizar", tr("Finalizar"), &PaintedIcons::checkCircle, verde},
        {"excluir", tr("Excluir"), &PaintedIcons::trash, vermelho},
        {"refinalizar", tr("Re-finalizar"), &PaintedIcons::refresh, azul},
        {"cancelar", tr("Cancelar"), &PaintedIcons::cancelCircle, vermelho},
        {"salvar_pdf", tr("Salvar PDF"), &PaintedIcons::save, azul},
        {"imprimir", tr("Imprimir"), &PaintedIcons::print, laranja},
        {"compartilhar", tr("Compartilhar"), &PaintedIcons::share, laranja},
        {"email", tr("Enviar por Email"), &PaintedIcons::mail, azul},
    };
    // The menu deletes itself when it closes. If it is never shown, the page deletes it as its
    // parent.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menuPedido"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString &chave :
         PedidoLista::entradasMenu(pedido.status, pedido.idPedVendaHadrel, pedido.aguardaEstadoErp())) {
        // An empty key stands for a separator between groups, not for an action.
        if (chave.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        for (const Entrada &e : entradas) {
            if (chave != QLatin1String(e.chave))
                continue;
            QAction *acao = menu->addAction(e.icone(e.cor), e.rotulo);
            acao->setData(chave);
            acao->setObjectName(QStringLiteral("acao_") + chave);
            // The order and the key are captured by value, because the references passed in may be
            // gone by the time an entry is triggered. The action therefore receives the order as
            // it was when the menu was built; the later steps that write are the ones that can
            // refuse it.
            connect(acao, &QAction::triggered, this, [this, pedido, chave] { executarAcao(pedido, chave); });
        }
    }
    return menu;
}

// Order actions go straight to their method, while document actions first ask for a layout. The
// last branch takes whatever key is left, and inside it anything other than the three named keys
// becomes email, so a new action that is not a document needs its own branch above.
void OrderListPage::executarAcao(const Pedido &pedido, const QString &chave) {
    using A = PedidoExportador::Acao;
    if (chave == QLatin1String("editar"))
        abrirPedido(pedido);
    else if (chave == QLatin1String("duplicar"))
        duplicarPedido(pedido);
    else if (chave == QLatin1String("finalizar"))
        finalizarPedido(pedido);
    else if (chave == QLatin1String("refinalizar"))
        refinalizarPedido(pedido);
    else if (chave == QLatin1String("cancelar"))
        cancelarPedido(pedido);
    else if (chave == QLatin1String("excluir"))
        deletarPedido(pedido);
    else {
        const A acao = chave == QLatin1String("salvar_pdf")     ? A::salvarPdf
                       : chave == QLatin1String("imprimir")     ? A::imprimir
                       : chave == QLatin1String("compartilhar") ? A::escolherCompartilhamento
                                                                : A::email;
        // The layout arrives after this method has returned, when the user closes the dialog,
        // hence the guarded pointer and the copies of the order and action. A cancelled dialog
        // delivers no layout and nothing is exported.
        const QPointer<OrderListPage> self(this);
        escolherLayoutExportacao([self, pedido, acao](std::optional<PedidoExportador::Layout> layout) {
            if (self && layout)
                self->exportar(pedido, acao, *layout);
        });
    }
}

// ---- Order actions

void OrderListPage::depoisDoFormulario() {
    // Both users of this method ignore the form's result, so the list is read again even when the
    // form was closed without saving.
    carregarPedidos();
}

void OrderListPage::abrirPedido(const Pedido &pedido) {
    if (!contexto_.formulario)
        return;
    // The form reports back later, when the page may already be destroyed. The QPointer is null by
    // then and the reload is skipped.
    const QPointer<OrderListPage> self(this);
    contexto_.formulario->abrir({.pedido = pedido, .clienteInicial = {}, .idRota = {}, .onSaved = {}},
                                [self](OrderFormLauncher::Resultado) {
                                    if (self)
                                        self->depoisDoFormulario();
                                });
}

// Writes the copy first and then reads it back by its new id, so the form opens on the stored
// order and not on the one that was copied. The list is reloaded when that form reports back,
// through depoisDoFormulario. If the write or the read throws, the form is not opened.
void OrderListPage::duplicarPedido(const Pedido &pedido) {
    std::optional<Pedido> copia;
    try {
        // The time comes from the clock given in the context, so a replaced clock also decides the
        // time handed to the copy.
        const qint64 id = PedidoLista::duplicar(contexto_.database, pedido, contexto_.clock.now());
        MessageBar::success(this, tr("Pedido duplicado com sucesso!"));
        copia = contexto_.database.getPedido(id);
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao duplicar pedido: ") + errorText(e));
        return;
    }
    if (copia)
        abrirPedido(*copia);
}

// Works in two steps: the items are checked before the question is asked, and the status is
// written only once the dialog is accepted. The method itself returns as soon as the dialog is
// open.
void OrderListPage::finalizarPedido(const Pedido &pedido) {
    try {
        // The id is tested first, so an order that has none is never dereferenced and gets the
        // same warning as an order without items.
        if (!pedido.id || contexto_.database.getPedidoItensByPedido(*pedido.id).isEmpty()) {
            MessageBar::warning(this, tr("Não é possível finalizar um pedido sem itens."));
            return;
        }
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao finalizar pedido: ") + errorText(e));
        return;
    }
    auto *dialog = new MessageDialog(
        tr("Finalizar Pedido"),
        tr("Deseja finalizar este pedido? Após finalizado, ele poderá ser sincronizado."), this);
    dialog->setObjectName(QStringLiteral("dialogoFinalizar"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnCancelar"));
    dialog->addButton(tr("Finalizar"), true, MessageDialog::ButtonStyle::Filled,
                      QStringLiteral("btnFinalizar"));
    // The handler keeps its own copy of the order, since the caller's reference does not have to
    // last until the user answers. The stored order may have changed while the dialog was open; in
    // that case the write can refuse it.
    connect(dialog, &QDialog::accepted, this, [this, pedido] {
        try {
            PedidoLista::escreverStatus(contexto_.database, pedido, QStringLiteral("finalizado"));
        } catch (const AcaoRecusada &recusa) {
            // A refusal is kept apart from other failures: it is shown as a warning and reloads
            // the list, while an error leaves the list as it is.
            recusar(recusa);
            return;
        } catch (const std::exception &e) {
            MessageBar::error(this, tr("Erro ao finalizar pedido: ") + errorText(e));
            return;
        }
        MessageBar::success(this, tr("Pedido finalizado com sucesso!"));
        carregarPedidos();
    });
    abrirDialogo(dialog);
}

// Asks, then hands the order to PedidoLista::refinalizar instead of writing a status directly as
// finalizarPedido and cancelarPedido do. Refusals and errors are handled the same way as there.
void OrderListPage::refinalizarPedido(const Pedido &pedido) {
    auto *dialog =
        new MessageDialog(tr("Re-finalizar Pedido"),
                          tr("Deseja re-finalizar este pedido?\n\nNa próxima sincronização, o pedido será "
                             "comparado com a cópia do Hadrel, e só será enviado o que está salvo neste "
                             "computador e falta nessa cópia. Se a cópia do Hadrel já tiver tudo, nada será "
                             "enviado. As alterações que o escritório fez no Hadrel são mantidas."),
                          this);
    dialog->setObjectName(QStringLiteral("dialogoRefinalizar"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitleIcon(PaintedIcons::refresh(QColor(0x21, 0x96, 0xF3)));
    dialog->addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnCancelar"));
    QPushButton *sim = dialog->addButton(tr("Sim, Re-finalizar"), true, MessageDialog::ButtonStyle::Filled,
                                         QStringLiteral("btnRefinalizar"));
    // The same blue as the title icon: #2196F3 is 0x21, 0x96, 0xF3. A change to one needs the
    // other.
    sim->setStyleSheet(QStringLiteral("background: #2196F3; color: white;"));
    connect(dialog, &QDialog::accepted, this, [this, pedido] {
        try {
            PedidoLista::refinalizar(contexto_.database, pedido);
        } catch (const AcaoRecusada &recusa) {
            recusar(recusa);
            return;
        } catch (const std::exception &e) {
            MessageBar::error(this, tr("Erro ao re-finalizar pedido: ") + errorText(e));
            return;
        }
        MessageBar::show(this,
                         tr("Pedido re-finalizado! Na próxima sincronização, ele será comparado com a "
                            "cópia do Hadrel."),
                         MessageBar::infoColor());
        carregarPedidos();
    });
    abrirDialogo(dialog);
}

// Cancelling is a status write through the same function as finalising, with "cancelado" as the
// new status; the removal of an order is done by deletarPedido.
void OrderListPage::cancelarPedido(const Pedido &pedido) {
    auto *dialog = new MessageDialog(
        tr("Cancelar Pedido"),
        tr("Deseja realmente cancelar este pedido? O cancelamento será sincronizado com o hadrel."), this);
    dialog->setObjectName(QStringLiteral("dialogoCancelar"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The way out is labelled "Não" here, because "Cancelar" would read as the action being
    // confirmed.
    dialog->addButton(tr("Não"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnNao"));
    QPushButton *sim = dialog->addButton(tr("Sim, Cancelar"), true, MessageDialog::ButtonStyle::Filled,
                                         QStringLiteral("btnSimCancelar"));
    sim->setStyleSheet(QStringLiteral("background: #F44336; color: white;"));
    connect(dialog, &QDialog::accepted, this, [this, pedido] {
        try {
            PedidoLista::escreverStatus(contexto_.database, pedido, QStringLiteral("cancelado"));
        } catch (const AcaoRecusada &recusa) {
            recusar(recusa);
            return;
        } catch (const std::exception &e) {
            MessageBar::error(this, tr("Erro ao cancelar pedido: ") + errorText(e));
            return;
        }
        // The success is shown in the warning style, since the user still has to synchronise for
        // the cancellation to reach the ERP.
        MessageBar::warning(this, tr("Pedido cancelado! Sincronize para atualizar no hadrel."));
        carregarPedidos();
    });
    abrirDialogo(dialog);
}

// The shared answer to a refusal in the four confirmed actions on one order. It is called from
// inside their catch blocks, so the exception lives only until this returns and no reference to it
// may be kept.
void OrderListPage::recusar(const AcaoRecusada &recusa) {
    // Nothing was written: the list shows the order as it is stored now.
    MessageBar::warning(this, recusa.message());
    carregarPedidos();
}

// Unlike the other confirmed actions, a successful deletion shows no message; the reloaded list is
// the only feedback.
void OrderListPage::deletarPedido(const Pedido &pedido) {
    auto *dialog =
        new MessageDialog(tr("Confirmar exclusão"), tr("Deseja realmente excluir este pedido?"), this);
    dialog->setObjectName(QStringLiteral("dialogoExcluir"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnCancelar"));
    dialog->addButton(tr("Excluir"), true, MessageDialog::ButtonStyle::Destructive,
                      QStringLiteral("btnExcluir"));
    connect(dialog, &QDialog::accepted, this, [this, pedido] {
        try {
            PedidoLista::excluir(contexto_.database, pedido);
        } catch (const AcaoRecusada &recusa) {
            recusar(recusa);
            return;
        } catch (const std::exception &e) {
            // There is no return here: the list is read again after a failed deletion too.
            MessageBar::error(this, tr("Erro ao excluir pedido: ") + errorText(e));
        }
        carregarPedidos();
    });
    abrirDialogo(dialog);
}

// Returns at once and delivers the choice through the callback when the dialog finishes, whichever
// way it was closed. The connection belongs to the page, so the callback is not called once the
// page has been destroyed.
void OrderListPage::escolherLayoutExportacao(
    std::function<void(std::optional<PedidoExportador::Layout>)> escolhido) {
    using L = PedidoExportador::Layout;
    auto *dialog = new MessageDialog(
        tr("Layout do relatório"),
        tr("Padrão: relatório tabular (recomendado).\nCom fotos: layout com fotos dos produtos."), this);
    dialog->setObjectName(QStringLiteral("dialogoLayout"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Starts empty and is shared by the three handlers below, which run after this method has
    // returned; a local variable would no longer exist.
    auto escolha = std::make_shared<std::optional<L>>();
    dialog->addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnCancelar"));
    QPushButton *padrao = dialog->addButton(tr("Padrão"), true, MessageDialog::ButtonStyle::Filled,
                                            QStringLiteral("btnPadrao"));
    QPushButton *fotos = dialog->addButton(tr("Com fotos"), true, MessageDialog::ButtonStyle::Text,
                                           QStringLiteral("btnComFotos"));
    // pressed comes before the click that closes the dialog.
    connect(padrao, &QPushButton::pressed, dialog, [escolha] { *escolha = L::padrao; });
    connect(fotos, &QPushButton::pressed, dialog, [escolha] { *escolha = L::comFotos; });
    // Both layout buttons accept the dialog, so the result code cannot tell them apart and the
    // layout is taken from the shared value. The code is still needed: pressing "Com fotos",
    // dragging off the button and then cancelling leaves comFotos stored, yet the callback gets
    // none because the dialog was not accepted.
    connect(dialog, &QDialog::finished, this, [escolha, escolhido](int resultado) {
        escolhido(resultado == QDialog::Accepted ? *escolha : std::nullopt);
    });
    abrirDialogo(dialog);
}

// A failure can come back in two ways, as an exception thrown during the call or as a text passed
// to the callback, and both end in mostrarErroDocumento with the action that failed.
void OrderListPage::exportar(const Pedido &pedido, PedidoExportador::Acao acao,
                             PedidoExportador::Layout layout) {
    using A = PedidoExportador::Acao;
    if (!contexto_.exportador)
        return;
    try {
        // The callback may run after the page is gone, so it holds a QPointer and drops the error
        // in that case.
        contexto_.exportador->exportar(this, pedido, acao, layout,
                                       [self = QPointer<OrderListPage>(this), acao](const QString &erro) {
                                           if (self)
                                               self->mostrarErroDocumento(acao, erro);
                                       });
    } catch (const std::exception &e) {
        // The log keeps the raw exception text, while the user sees the wording from errorText.
        qWarning().noquote() << "❌ [PEDIDOS] documento:" << e.what();
        mostrarErroDocumento(acao, errorText(e));
        return;
    }
    // Reached only when the call did not throw. Printing is the one action confirmed here, and the
    // callback can still report an error for it.
    if (acao == A::imprimir)
        MessageBar::success(this, tr("Impressão iniciada"), 2000);
}

// Picks the wording by action. An action without a branch here shows no message.
void OrderListPage::mostrarErroDocumento(PedidoExportador::Acao acao, const QString &erro) {
    using A = PedidoExportador::Acao;
    if (acao == A::salvarPdf)
        MessageBar::error(this, tr("Erro ao salvar PDF: ") + erro);
    else if (acao == A::imprimir)
        MessageBar::error(this, tr("Erro ao imprimir pedido: ") + erro);
    else if (acao == A::email)
        MessageBar::error(this, tr("Erro ao compartilhar por email: ") + erro);
}

// ---- Screen actions

void OrderListPage::finalizarTodosPedidos() {
    // Every shown draft, also those on pages not read yet, under the filters of the load shown.
    QList<qint64> rascunhos;
    // Without a seller or store there is no query to repeat, so the list of drafts stays empty and
    // the user gets the same warning as when no draft matches.
    if (consulta_) {
        try {
            rascunhos = PedidoLista::rascunhosMostrados(contexto_.database, consulta_->idVendedor,
                                                        consulta_->idLoja, consulta_->filtros);
        } catch (const std::exception &e) {
            MessageBar::error(this, tr("Erro ao carregar pedidos: ") + errorText(e));
            return;
        }
    }
    if (rascunhos.isEmpty()) {
        MessageBar::warning(this, tr("Não há pedidos em rascunho para finalizar"));
        return;
    }
    // The number shown is the size of the id list that is written after confirmation. Drafts
    // created while the dialog is open are therefore not included.
    auto *dialog = new MessageDialog(tr("Finalizar Todos os Pedidos"),
                                     tr("Deseja finalizar ") + QString::number(rascunhos.size()) +
                                         tr(" pedido(s) em rascunho?\n\nApenas pedidos em rascunho serão "
                                            "finalizados. Outros status não serão alterados."),
                                     this);
    dialog->setObjectName(QStringLiteral("dialogoFinalizarTodos"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnCancelar"));
    QPushButton *todos = dialog->addButton(tr("Finalizar Todos"), true, MessageDialog::ButtonStyle::Filled,
                                           QStringLiteral("btnFinalizarTodos"));
    todos->setStyleSheet(QStringLiteral("background: #4CAF50; color: white;"));
    connect(dialog, &QDialog::accepted, this, [this, rascunhos] {
        // A modal progress that the user cannot close while the orders are written.
        auto *progresso = new MessageDialog(tr("Finalizar Todos os Pedidos"), QString(), this);
        progresso->setObjectName(QStringLiteral("progressoFinalizarTodos"));
        progresso->setAttribute(Qt::WA_DeleteOnClose);
        progresso->setDismissible(false);
        progresso->addContent(new BusyIndicator(progresso, 48));
        // open() returns immediately, so the event loop keeps running to animate the indicator and
        // receive the watcher's signal.
        progresso->open();
        // The worker gets a plain pointer and its own list of ids, so it never touches the page.
        // The database has to outlive the run, even if the page does not.
        DatabaseHelper *db = &contexto_.database;
        // Owned by the page: if the page is destroyed first, the watcher goes with it and the
        // handler never runs, while the work already started carries on.
        auto *watcher = new QFutureWatcher<PedidoLista::ResultadoFinalizarTodos>(this);
        const QPointer<QDialog> guarda(progresso);
        // Connected before setFuture, so that a run that ends very quickly cannot finish
        // unnoticed.
        connect(watcher, &QFutureWatcher<PedidoLista::ResultadoFinalizarTodos>::finished, this,
                [this, watcher, guarda] {
                    // Deleted later and not at once, because this code runs inside the watcher's
                    // own signal and still reads its result below.
                    watcher->deleteLater();
                    if (guarda)
                        guarda->done(QDialog::Accepted);
                    const PedidoLista::ResultadoFinalizarTodos r = watcher->result();
                    // A single skipped or failed order is enough to turn the message to the
                    // warning colour.
                    const bool limpo = r.ignorados == 0 && r.erros == 0;
                    MessageBar::show(this, r.mensagem(),
                                     limpo ? MessageBar::successColor() : MessageBar::warningColor());
                    carregarPedidos();
                    // Emitted after the reload has been requested, not after it has ended;
                    // pedidosCarregados announces that.
                    emit finalizacaoConcluida();
                });
        watcher->setFuture(QtConcurrent::run([db, rascunhos] {
            QList<Pedido> pedidos;
            try {
                // The orders are read again by id, so finalizarTodos works on what is stored now
                // and not on what the list showed.
                pedidos = db->getPedidosByIds(rascunhos);
            } catch (const std::exception &e) {
                qWarning().noquote() << "❌ [PEDIDOS] finalizar todos:" << e.what();
                // When the read fails, the whole batch is reported in the last count: 5 drafts
                // give 0, 0 and 5. The exception is turned into a result here because it would
                // otherwise surface from result() in the page's handler.
                return PedidoLista::ResultadoFinalizarTodos{0, 0, int(rascunhos.size())};
            }
            PedidoLista::ResultadoFinalizarTodos r = PedidoLista::finalizarTodos(*db, pedidos);
            // Keeps the total equal to what the user confirmed: with 5 ids and 4 orders found, 1
            // is added to the errors.
            r.erros += int(rascunhos.size() - pedidos.size()); // gone since the load
            return r;
        }));
    });
    abrirDialogo(dialog);
}

// The checks run in order: a staff user needs at least one valid local seller, then any user needs
// a current seller, and only then is the form opened.
void OrderListPage::abrirNovoPedido() {
    if (contexto_.appState.isStaff()) {
        QList<Vendedor> validos;
        try {
            validos = PedidoLista::vendedoresLocaisValidos(contexto_.database);
        } catch (const std::exception &e) {
            // A failed read is only logged. It leaves the list empty, so the staff user is shown
            // the same dialog as when there are no sellers.
            qWarning().noquote() << "❌ [PEDIDOS] vendedores:" << e.what();
        }
        if (validos.isEmpty()) {
            auto *dialog = new MessageDialog(tr("Vendedor obrigatorio"),
                                             tr("Usuario staff precisa escolher um vendedor local para criar "
                                                "pedido. Sincronize os vendedores antes de fazer pedidos."),
                                             this);
            dialog->setObjectName(QStringLiteral("dialogoVendedorObrigatorio"));
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->addButton(tr("Entendi"), true, MessageDialog::ButtonStyle::Filled,
                              QStringLiteral("btnEntendi"));
            abrirDialogo(dialog);
            return;
        }
    }
    // Also applies to staff: having valid sellers to choose from does not replace a current one.
    if (!contexto_.appState.vendedor()) {
        MessageBar::warning(this, tr("Vendedor nao encontrado. Sincronize os dados primeiro."));
        return;
    }
    if (!contexto_.formulario)
        return;
    const QPointer<OrderListPage> self(this);
    // The request is empty, without an order, which sets this call apart from abrirPedido. The
    // list is reloaded when the form reports back, whatever its result.
    contexto_.formulario->abrir({}, [self](OrderFormLauncher::Resultado) {
        if (self)
            self->depoisDoFormulario();
    });
}
