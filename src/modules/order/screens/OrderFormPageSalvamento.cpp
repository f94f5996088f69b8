// The order form page, its end: the save with its client dialogs, the finalisation with the
// export choice, and the leave question. The page's building and drawing are in OrderFormPage.cpp.
#include "modules/order/screens/OrderFormPage.h"

#include "database/DatabaseHelper.h"
#include "modules/order/widgets/ExportarPedidoDialog.h"
#include "utils/ErrorText.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/PaintedIcons.h"

#include <QDebug>
#include <QPointer>
#include <QPushButton>

// Starts the save with the pending-debts question not yet answered. Both callbacks may be empty.
// depois gets the stored order's id, or nullopt when a dialog or the controller ended the save
// without one; falhou gets the text of a thrown error, and depois is then not called.
void OrderFormPage::salvar(std::function<void(std::optional<qint64>)> depois,
                           std::function<void(const QString &erro)> falhou) {
    salvarVerificado(false, std::move(depois), std::move(falhou));
}

// Checks the order and stores it only on V::ok. A blocked client or pending debts open a dialog
// and the method returns before the user answers, so whatever must follow a save belongs in
// depois, not after the call. With debts the method runs twice: the first pass with false ends in
// the question, and Continuar starts a second pass with true.
void OrderFormPage::salvarVerificado(bool pendenciaConfirmada,
                                     std::function<void(std::optional<qint64>)> depois,
                                     std::function<void(const QString &erro)> falhou) {
    // Calling an empty std::function throws, hence the test. The copy of depois lets the dialogs'
    // handlers answer long after this method has returned.
    const auto responder = [depois](std::optional<qint64> id) {
        if (depois)
            depois(id);
    };
    using V = OrderFormController::Verificacao;
    V verificacao = V::ok;
    std::optional<qint64> id;
    try {
        verificacao = controller_->verificarAntesDeSalvar(pendenciaConfirmada);
        // The check and the save share one try, so an error thrown by either takes the same way
        // out. For a verdict other than ok, id stays empty.
        if (verificacao == V::ok)
            id = controller_->salvarPedido();
    } catch (...) {
        // The guarded part reports its own failures; this is whatever escaped it.
        const QString erro = errorText(std::current_exception());
        qWarning().noquote() << "❌ [ORDER FORM] pedido não salvo:" << erro;
        // A caller that passes falhou takes over telling the user, as confirmarSaida does with its
        // question; finalizar passes none and gets the message on the page.
        if (falhou)
            falhou(erro);
        else
            mostrarMensagem(tr("Erro ao salvar pedido: ") + erro, OrderFormController::TipoMensagem::erro,
                            4000);
        return;
    }
    switch (verificacao) {
    case V::clienteBloqueado: {
        auto *dialog =
            new MessageDialog(tr("Cliente Bloqueado"),
                              tr("Este cliente está bloqueado para vendas.\n\nNão é permitido salvar ou "
                                 "faturar pedido para cliente bloqueado."),
                              this);
        dialog->setObjectName(QStringLiteral("dialogoClienteBloqueado"));
        dialog->addButton(tr("OK"), true, MessageDialog::ButtonStyle::Filled, QStringLiteral("btnOk"));
        // finished comes for the button and for Esc alike, so the caller gets its answer however
        // the dialog is closed; accepted alone would miss the second.
        connect(dialog, &QDialog::finished, this, [responder] { responder(std::nullopt); });
        abrirDialogo(dialog);
        return;
    }
    case V::pendenciaFinanceira: {
        auto *dialog =
            new MessageDialog(tr("Pendências Financeiras"),
                              tr("Este cliente possui pendências financeiras.\n\nDeseja continuar mesmo "
                                 "assim?"),
                              this);
        dialog->setObjectName(QStringLiteral("dialogoPendencias"));
        dialog->addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text,
                          QStringLiteral("btnCancelar"));
        dialog->addButton(tr("Continuar"), true, MessageDialog::ButtonStyle::Filled,
                          QStringLiteral("btnContinuar"));
        // Continuing does not store directly: the whole check runs again with the debts confirmed.
        // Any other way of closing answers with no id.
        connect(dialog, &QDialog::finished, this, [this, responder, depois, falhou](int resultado) {
            if (resultado == QDialog::Accepted)
                salvarVerificado(true, depois, falhou);
            else
                responder(std::nullopt);
        });
        abrirDialogo(dialog);
        return;
    }
    case V::ok:
        break;
    // A verdict without a dialog of its own still has to answer, or a caller waiting for the end
    // of the save, such as the busy state in confirmarSaida, would wait for ever.
    default:
        responder(std::nullopt);
        return;
    }
    // Without an id the page stays open and the caller hears nullopt. With one, the page is closed
    // first and the caller answered afterwards, so depois must not count on an open page. A form
    // opened with an idRota closes with true, the others with an empty QVariant.
    if (id)
        fecharCom(controller_->argumentos().idRota ? QVariant(true) : QVariant());
    responder(id);
}

// Asks, saves, finalises the id that the save returned, then offers the export. Saving first makes
// the finalised order include the form's latest edits. An error thrown in the save is shown by
// salvarVerificado, as no falhou is passed.
void OrderFormPage::finalizar() {
    if (dialogoAberto())
        return;
    auto *dialog = new MessageDialog(
        tr("Finalizar Pedido"),
        tr("Deseja finalizar este pedido? Após finalizado, ele poderá ser sincronizado."), this);
    dialog->setObjectName(QStringLiteral("dialogoFinalizar"));
    dialog->addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnCancelar"));
    dialog->addButton(tr("Finalizar"), true, MessageDialog::ButtonStyle::Filled,
                      QStringLiteral("btnFinalizar"));
    connect(dialog, &QDialog::accepted, this, [this] {
        // The save closes the page; what follows runs on the controller and the window.
        const QPointer<QWidget> janela(window());
        const QPointer<OrderFormController> controller(controller_);
        // Copied out of contexto_ because the continuation must not read the page's members. It is
        // a plain pointer, tested only for null, so the exporter has to outlive the export dialog.
        PedidoExportador *exportador = contexto_.exportador;
        salvar([janela, controller, exportador](std::optional<qint64> id) {
            // The tests run left to right: the id is read only if there is one, and the controller
            // is used only if it still exists. A finalisation that returns false ends here, with
            // no export offered.
            if (!id || !controller || !controller->finalizarPedidoSalvo(*id))
                return;
            // The order is read back from the database, so the export gets it as stored after the
            // finalisation and not as the form held it.
            if (janela && exportador)
                if (const std::optional<Pedido> pedido = controller->database().getPedido(*id))
                    mostrarOpcoesExportacao(janela, exportador, *pedido);
        });
    });
    abrirDialogo(dialog);
}

// Uses no page member, because finalizar calls it once the form has closed: the window serves as
// parent and as the place for messages. It returns while the dialog is still open, and the pointer
// is good only until the dialog closes and deletes itself.
QDialog *OrderFormPage::mostrarOpcoesExportacao(QWidget *janela, PedidoExportador *exportador,
                                                const Pedido &pedido) {
    auto *dialog = new ExportarPedidoDialog(janela);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The order is captured by value, since the caller's copy is a local that is gone before the
    // user chooses.
    connect(dialog, &ExportarPedidoDialog::escolhido, janela,
            [janela = QPointer<QWidget>(janela), exportador, pedido](PedidoExportador::Acao acao,
                                                                     PedidoExportador::Layout layout) {
                // Serves both ways an export can fail, the exporter's callback and a thrown
                // exception. If the window is gone by then, the error reaches only the log.
                const auto falhou = [janela](const QString &erro) {
                    qWarning().noquote() << "❌ [ORDER FORM] exportação:" << erro;
                    if (janela)
                        MessageBar::error(janela, tr("Erro ao exportar pedido: ") + erro);
                };
                try {
                    exportador->exportar(janela, pedido, acao, layout, falhou);
                } catch (const std::exception &error) {
                    falhou(QString::fromUtf8(error.what()));
                }
            });
    dialog->open();
    return dialog;
}

// Answers true when the caller may leave and false when it should do nothing more, either because
// the user stays or because the save has already closed the page. Without unsaved changes the
// answer comes at once, before the method returns.
void OrderFormPage::confirmarSaida(std::function<void(bool)> responder) {
    if (!controller_->temAlteracoesNaoSalvas()) {
        responder(true);
        return;
    }
    auto *dialog =
        new MessageDialog(tr("Pedido não salvo"),
                          tr("Você tem alterações não salvas no pedido.\n\nDeseja salvar o pedido antes "
                             "de sair ou sair sem salvar?"),
                          this);
    dialog->setObjectName(QStringLiteral("dialogoPedidoNaoSalvo"));
    QPushButton *sair =
        dialog->addButton(tr("Sair sem salvar"), true, MessageDialog::ButtonStyle::Destructive,
                          QStringLiteral("btnSairSemSalvar"));
    dialog->addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnCancelar"));
    QPushButton *salvarESair = dialog->addButton(
        tr("Salvar e sair"), true, MessageDialog::ButtonStyle::Filled, QStringLiteral("btnSalvarESair"));
    salvarESair->setIcon(PaintedIcons::save(Qt::white));
    // Both leaving buttons are added with true, so the dialog's result cannot tell them apart; the
    // value written here does. It is shared because the handlers run after this method has
    // returned, and it stays 0 on Cancelar or Esc, which answers false.
    auto escolha = std::make_shared<int>(0); // 1 leave, 2 save and leave
    // pressed comes before the click that closes the dialog.
    connect(sair, &QPushButton::pressed, dialog, [escolha] { *escolha = 1; });
    connect(salvarESair, &QPushButton::pressed, dialog, [escolha] { *escolha = 2; });
    connect(dialog, &QDialog::finished, this, [this, escolha, responder] {
        if (*escolha == 1) {
            responder(true);
            return;
        }
        if (*escolha != 2) {
            responder(false);
            return;
        }
        const QPointer<QWidget> janela(window());
        const QPointer<OrderFormPage> pagina(this);
        // A refused save and a thrown error both ask whether to leave anyway; only the text differs.
        const auto perguntarSeSai = [pagina, responder](const QString &texto) {
            // With the page gone there is no parent for the question. The false becomes true in
            // confirmLeave, which sees that the page no longer exists.
            if (!pagina) {
                responder(false);
                return;
            }
            auto *erro = new MessageDialog(tr("Erro ao salvar"), texto, pagina);
            erro->setObjectName(QStringLiteral("dialogoErroSalvar"));
            erro->addButton(tr("Não, voltar"), false, MessageDialog::ButtonStyle::Text,
                            QStringLiteral("btnVoltar"));
            erro->addButton(tr("Sim, sair sem salvar"), true, MessageDialog::ButtonStyle::Destructive,
                            QStringLiteral("btnSairMesmoAssim"));
            connect(erro, &QDialog::finished, pagina,
                    [responder](int resultado) { responder(resultado == QDialog::Accepted); });
            pagina->abrirDialogo(erro);
        };
        // The save shows as busy from the moment it is chosen until it ends (saved, refused or
        // failed), the client's dialogs on the way included; the question that may follow is no
        // longer part of it.
        controller_->setSalvando(true);
        const QPointer<OrderFormController> controller(controller_);
        // The controller may have gone with the page by the time the save ends. Both callbacks of
        // salvar call this first, so the busy state is over before a further question opens.
        const auto terminou = [controller] {
            if (controller)
                controller->setSalvando(false);
        };
        salvar(
            [janela, controller, responder, perguntarSeSai, terminou](std::optional<qint64> id) {
                terminou();
                if (id) {
                    // The save already closed the page with its result.
                    if (janela)
                        MessageBar::success(janela, tr("Pedido salvo com sucesso!"), 2000);
                    // False although the order was saved: the page is already closed, and a true
                    // would ask for it to be left a second time.
                    responder(false);
                    return;
                }
                // The order as stored took no save (a run or the list closed, cancelled or removed
                // it since the load): its refusal told why, and nothing of the seller's can be saved,
                // so asking to leave anyway would only repeat it. The seller asked to leave: the form
                // goes, the refusal staying over the screen it returns to.
                if (controller && controller->recusadoNoArmazenado()) {
                    responder(true);
                    return;
                }
                perguntarSeSai(tr("Não foi possível salvar o pedido. Deseja sair mesmo assim?"));
            },
            [perguntarSeSai, terminou](const QString &erro) {
                terminou();
                perguntarSeSai(tr("Erro ao salvar o pedido: ") + erro + tr("\n\nDeseja sair mesmo assim?"));
            });
    });
    abrirDialogo(dialog);
}

// Turns confirmarSaida's answer into whether the page is, or may be, gone. After a successful save
// podeSair is false but fechada_ makes the answer true; after Cancelar both are false and the page
// stays. self is tested before fechada_ because the page may have been destroyed meanwhile.
void OrderFormPage::confirmLeave(std::function<void(bool)> answer) {
    const QPointer<OrderFormPage> self(this);
    confirmarSaida([self, answer](bool podeSair) { answer(podeSair || !self || self->fechada_); });
}
