/*
 * Builds the dialogs of a route's execution and turns their outcome into plain return values. The
 * static functions only assemble a dialog; the overrides run it over parent_ and block until it is
 * closed. Yes/no questions go through sim(), where anything but acceptance is a no. The two
 * questions with richer answers run their own dialog, copy the answer out and then delete it.
 */
#include "modules/route/widgets/ExecuteRouteDialogsUi.h"

#include "modules/route/widgets/ClientesPuladosSheet.h"
#include "modules/route/widgets/ResumoCard.h"
#include "modules/route/widgets/RouteDialog.h"
#include "modules/route/widgets/SemPedidoDialog.h"
#include "shared/theme/AppTheme.h"
#include "widgets/PaintedIcons.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Looks strings up under a fixed context, as the class has no Q_OBJECT of its own and the helpers
// here lie outside it. Changing the context string would detach the existing translations.
QString tr(const char *text) {
    return QCoreApplication::translate("ExecuteRouteDialogsUi", text);
}

const QColor kVerde(0x4C, 0xAF, 0x50);
const QColor kLaranja(0xFF, 0x98, 0x00);

// The large figure is the number of visited clients; the two sub-items split it by whether an
// order was made. The numbers are shown as they come, with no check that they add up.
ResumoCard *cardVisitados(const ResumoExecucao &resumo, QWidget *parent) {
    auto *card = new ResumoCard(ResumoCores::visitados(), &PaintedIcons::checkCircle, tr("Visitados"),
                                QString::number(resumo.visitados), parent);
    card->addSubItem(&PaintedIcons::routeCart, tr("Com pedido"), resumo.comPedido, ResumoCores::comPedido());
    card->addSubItem(&PaintedIcons::removeCircle, tr("Sem pedido"), resumo.semPedido,
                     ResumoCores::semPedido());
    return card;
}

ResumoCard *cardTotal(const ResumoExecucao &resumo, QWidget *parent) {
    return new ResumoCard(ResumoCores::total(), &PaintedIcons::routePeople, tr("Total de clientes"),
                          QString::number(resumo.clientes), parent);
}

ResumoCard *cardPendentes(const ResumoExecucao &resumo, QWidget *parent) {
    return new ResumoCard(ResumoCores::pendentes(), &PaintedIcons::routeClock, tr("Pendentes"),
                          QString::number(resumo.pendentes), parent);
}

// A run that ends without a result counts as Rejected, so closing the dialog without an answer
// never confirms anything. The pointer is not used after run().
bool sim(RouteDialog *dialog) {
    return RouteDialog::run(dialog).value_or(QDialog::Rejected) == QDialog::Accepted;
}

} // namespace

ExecuteRouteDialogsUi::ExecuteRouteDialogsUi(QWidget *parent)
    : parent_(parent) {}

RouteDialog *ExecuteRouteDialogsUi::resetDialog(int quantidadePedidos, QWidget *parent) {
    auto *dialog = new RouteDialog(tr("Rota já executada"), parent);
    dialog->setObjectName(QStringLiteral("resetDialog"));
    dialog->addText(tr("Esta rota já foi executada hoje."), QStringLiteral("font-weight: 700;"));
    // Linked orders change the question: with 3 of them the dialog says how many there are and
    // adds a notice that they are kept. With 0 it only asks.
    if (quantidadePedidos > 0) {
        dialog->addText(tr("Esta rota possui ") + QString::number(quantidadePedidos) +
                        tr(" pedido(s) vinculado(s)."));
        dialog->addText(tr("Deseja mesmo resetar a rota mantendo os pedidos feitos?"));
        auto *aviso = new QFrame(dialog);
        aviso->setObjectName(QStringLiteral("avisoPedidos"));
        // The id in the selector must match the object name set above. QLabel derives from QFrame,
        // so a bare QFrame rule would draw the box around the icon and the text as well; the last
        // rule also clears both labels.
        aviso->setStyleSheet(
            QStringLiteral("QFrame#avisoPedidos { background: rgba(255, 152, 0, 25); "
                           "border: 1px solid rgba(255, 152, 0, 120); border-radius: 8px; }"
                           "QFrame#avisoPedidos QLabel { background: transparent; border: none; }"));
        auto *linha = new QHBoxLayout(aviso);
        linha->setContentsMargins(12, 12, 12, 12);
        linha->setSpacing(8);
        auto *icone = new QLabel(aviso);
        icone->setFixedSize(20, 20);
        icone->setPixmap(PaintedIcons::info(QColor(0xE6, 0x51, 0x00)).pixmap(20, 20));
        linha->addWidget(icone, 0, Qt::AlignTop);
        auto *texto =
            new QLabel(tr("Os pedidos serão preservados, mas o histórico de atendimentos será resetado e "
                          "você poderá iniciar uma nova execução."),
                       aviso);
        texto->setTextFormat(Qt::PlainText);
        texto->setWordWrap(true);
        texto->setStyleSheet(QStringLiteral("color: #E65100; font-size: 13px;"));
        linha->addWidget(texto, 1);
        dialog->body()->addWidget(aviso);
    } else {
        dialog->addText(tr("Deseja mesmo resetar a rota?"));
    }
    dialog->addButton(tr("Cancelar"), QDialog::Rejected, "cancelButton");
    dialog->addColoredButton(tr("Sim, Resetar"), kLaranja, QDialog::Accepted, "confirmButton");
    return dialog;
}

// "Continuar" carries the Rejected code, so oferecerFinalizar() returns false both for that button
// and for a dialog that is dismissed, and the route goes on.
RouteDialog *ExecuteRouteDialogsUi::finalizarDialog(QWidget *parent) {
    auto *dialog = new RouteDialog(tr("Todos os clientes foram atendidos"), parent);
    dialog->setObjectName(QStringLiteral("finalizarDialog"));
    dialog->addText(tr("Não há mais clientes pendentes. Deseja finalizar a rota?"));
    dialog->addButton(tr("Continuar"), QDialog::Rejected, "cancelButton");
    dialog->addColoredButton(tr("Finalizar Rota"), kVerde, QDialog::Accepted, "confirmButton");
    return dialog;
}

RouteDialog *ExecuteRouteDialogsUi::encerrarDialog(const ResumoExecucao &resumo, QWidget *parent) {
    auto *dialog = new RouteDialog(tr("Encerrar Rota"), parent);
    dialog->setObjectName(QStringLiteral("encerrarDialog"));
    dialog->setTitleIcon(&PaintedIcons::flag, kVerde);
    dialog->addText(tr("Deseja encerrar a execução desta rota?"));
    dialog->body()->addWidget(cardTotal(resumo, dialog));
    dialog->body()->addWidget(cardVisitados(resumo, dialog));
    // The pending card appears here only if there is something pending; resumoDialog() shows it
    // even at 0.
    if (resumo.pendentes > 0)
        dialog->body()->addWidget(cardPendentes(resumo, dialog));
    dialog->addButton(tr("Cancelar"), QDialog::Rejected, "cancelButton");
    dialog->addColoredButton(tr("Encerrar Rota"), kVerde, QDialog::Accepted, "confirmButton",
                             &PaintedIcons::routeCheck);
    return dialog;
}

RouteDialog *ExecuteRouteDialogsUi::resumoDialog(const ResumoExecucao &resumo, QWidget *parent) {
    auto *dialog = new RouteDialog(tr("Resumo da Rota"), parent);
    dialog->setObjectName(QStringLiteral("resumoDialog"));
    dialog->setTitleIcon(&PaintedIcons::summary, AppTheme::current().colors.primary, 28);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it together with its cards.
    auto *conteudo = new QWidget;
    auto *coluna = new QVBoxLayout(conteudo);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(12);
    coluna->addWidget(cardTotal(resumo, conteudo));
    coluna->addWidget(cardVisitados(resumo, conteudo));
    coluna->addWidget(cardPendentes(resumo, conteudo));
    // Takes up spare height, so the cards stay together at the top when the dialog is taller than
    // they are.
    coluna->addStretch();
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(conteudo);
    // Must come after the cards are added, as the size hint is computed from them. It gives the
    // scroll area at least the height of its content.
    scroll->setMinimumHeight(conteudo->sizeHint().height());
    dialog->body()->addWidget(scroll);
    dialog->addColoredButton(tr("OK"), AppTheme::current().colors.primary, QDialog::Accepted, "okButton");
    return dialog;
}

bool ExecuteRouteDialogsUi::confirmarReset(int quantidadePedidos) {
    return sim(resetDialog(quantidadePedidos, parent_));
}

bool ExecuteRouteDialogsUi::oferecerFinalizar() {
    return sim(finalizarDialog(parent_));
}

bool ExecuteRouteDialogsUi::confirmarEncerrar(const ResumoExecucao &resumo) {
    return sim(encerrarDialog(resumo, parent_));
}

void ExecuteRouteDialogsUi::mostrarResumo(const ResumoExecucao &resumo) {
    // The result is dropped: the dialog only informs, and "OK" is its one button.
    RouteDialog::run(resumoDialog(resumo, parent_));
}

std::optional<RespostaSemPedido> ExecuteRouteDialogsUi::perguntarSemPedido(const Cliente &cliente) {
    auto *dialog = new SemPedidoDialog(cliente, parent_);
    // exec() runs a nested event loop in which the parent may be destroyed, and the dialog with
    // it. The guard then turns null, and the function returns no answer without touching the dead
    // dialog.
    QPointer<SemPedidoDialog> guarda(dialog);
    const int resultado = dialog->exec();
    if (!guarda)
        return std::nullopt;
    std::optional<RespostaSemPedido> resposta;
    // The answer is read only after acceptance and copied before the dialog is deleted; a
    // cancelled dialog gives nullopt.
    if (resultado == QDialog::Accepted)
        resposta = dialog->resposta();
    delete dialog;
    return resposta;
}

std::optional<EscolhaPulado> ExecuteRouteDialogsUi::escolherPulado(const QList<Cliente> &pulados) {
    auto *sheet = new ClientesPuladosSheet(pulados, parent_);
    QPointer<ClientesPuladosSheet> guarda(sheet);
    // The result code is not needed, as the sheet keeps the choice itself and leaves it empty if
    // none was made. The guard serves as in perguntarSemPedido().
    sheet->exec();
    if (!guarda)
        return std::nullopt;
    // Has to be a copy: escolha() returns a reference to a member of the sheet, which is deleted
    // on the next line.
    const std::optional<EscolhaPulado> escolha = sheet->escolha();
    delete sheet;
    return escolha;
}
