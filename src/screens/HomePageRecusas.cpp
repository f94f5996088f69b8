// The home screen's notices of records that did not reach the ERP: read from the reason each
// record keeps, so they outlive the run that met them (and a restart) and go once the records are
// corrected or sent. One notice for the records not sent, one apart, in a calm tone, for the
// orders that only wait for the ERP; each names its first records and opens the whole list. A
// refused cancellation, which nothing here corrects, can be dismissed once settled with the
// office, from the notice or the list.
#include "screens/HomePage.h"
#include "screens/HomePageShared.h"

#include "database/DatabaseHelper.h"
#include "providers/AppStateProvider.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/ErrorText.h"
#include "utils/WorkerTask.h"
#include "widgets/ClickableFrame.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainLabel.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace ThemeMetrics;
using namespace homepage;

HomePage::AvisoRegistros HomePage::buildAvisoRegistros(const QString &nome, QWidget *icone) {
    AvisoRegistros aviso;
    // The whole notice opens the list: a click target of its own, which a disabled screen (a run
    // under way) keeps from taking it.
    auto *frame = new ClickableFrame(this);
    connect(frame, &ClickableFrame::clicked, this, &HomePage::abrirListaRegistros);
    aviso.frame = frame;
    aviso.frame->setObjectName(nome);
    auto *row = new QHBoxLayout(aviso.frame);
    row->setContentsMargins(kSpaceL, kSpaceM, kSpaceL, kSpaceM);
    row->setSpacing(kSpaceM);
    icone->setParent(aviso.frame);
    row->addWidget(icone, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    aviso.titulo = new PlainLabel(QString(), "cardTitle", aviso.frame);
    aviso.titulo->setObjectName(nome + QStringLiteral("Titulo"));
    aviso.texto = new PlainLabel(QString(), nullptr, aviso.frame);
    aviso.texto->setObjectName(nome + QStringLiteral("Texto"));
    aviso.verTodos = new QPushButton(tr("Ver a lista completa"), aviso.frame);
    aviso.verTodos->setObjectName(nome + QStringLiteral("VerTodos"));
    aviso.verTodos->setProperty("variant", "text");
    aviso.verTodos->setCursor(Qt::PointingHandCursor);
    connect(aviso.verTodos, &QPushButton::clicked, this, &HomePage::abrirListaRegistros);
    // One under the other: side by side they would not fit a narrow window.
    aviso.botoes = new QVBoxLayout;
    aviso.botoes->setSpacing(kSpaceXs);
    aviso.botoes->addWidget(aviso.verTodos, 0, Qt::AlignLeft);
    texts->addWidget(aviso.titulo);
    texts->addWidget(aviso.texto);
    texts->addLayout(aviso.botoes);
    row->addLayout(texts, 1);
    aviso.frame->hide();
    return aviso;
}

void HomePage::buildAvisosRegistros(QVBoxLayout *column) {
    recusasAviso_ = buildAvisoRegistros(
        QStringLiteral("recusasAviso"),
        new IconLabel(&PaintedIcons::syncProblem, &AppTheme::Colors::error, kIconSize + 6));
    recusasDispensar_ = new QPushButton(tr("Dispensar cancelamentos recusados"), recusasAviso_.frame);
    recusasDispensar_->setObjectName(QStringLiteral("recusasAvisoDispensar"));
    recusasDispensar_->setToolTip(tr("Depois de resolver com o escritório: o pedido deixa de esperar o "
                                     "cancelamento e volta a seguir o ERP."));
    connect(recusasDispensar_, &QPushButton::clicked, this,
            [this] { dispensarCancelamentosRecusados(this); });
    recusasAviso_.botoes->addWidget(recusasDispensar_, 0, Qt::AlignLeft);
    esperasIcone_ = new QLabel; // drawn in the theme's calm tone by refreshColors
    esperasAviso_ = buildAvisoRegistros(QStringLiteral("esperasAviso"), esperasIcone_);
    column->addWidget(recusasAviso_.frame);
    column->addWidget(esperasAviso_.frame);
}

void HomePage::carregarRecusas() {
    if (!ativa())
        return;
    const int geracao = ++geracaoRecusas_;
    // The orders the orders card counts: of the store, and of the seller unless staff.
    const AppStateProvider &app = context_.appState;
    const std::optional<Loja> loja = app.loja() ? app.loja() : lojaSelecionada_;
    const std::optional<qint64> idLoja = loja ? loja->id : std::nullopt;
    std::optional<qint64> idVendedor;
    if (!app.isStaff() && app.vendedor() && app.vendedor()->id)
        idVendedor = app.vendedor()->id;
    DatabaseHelper *database = &context_.database;
    // The contact tables are read whole: off the user-interface thread.
    worker::run(
        this, [database, idLoja, idVendedor] { return database->getRegistrosRecusados(idLoja, idVendedor); },
        [this, geracao](WorkerOutcome<QList<RegistroRecusado>> outcome) {
            if (!ativa() || geracao != geracaoRecusas_)
                return;
            if (!outcome.ok()) {
                qWarning().noquote()
                    << "⚠️ [HOME] Registros recusados não lidos; o aviso fica como estava:"
                    << errorText(outcome.error);
                mostrarMensagemDaSincronizacao(false);
                return;
            }
            recusas_ = std::move(*outcome.value);
            refreshRecusas();
            // The list shows what was read; only then (a change of look repaints the notices,
            // and must not rebuild the list under the application's feet).
            if (listaRegistros_) {
                if (recusas_.isEmpty())
                    listaRegistros_->accept();
                else
                    listaRegistros_->mostrar(recusas_, !cancelamentosDispensaveis().isEmpty());
            }
            mostrarMensagemDaSincronizacao(true);
            emit recusasCarregadas();
        });
}

void HomePage::refreshRecusas() {
    QList<RegistroRecusado> naoEnviados;
    QList<RegistroRecusado> esperas;
    for (const RegistroRecusado &r : recusas_)
        (r.espera() ? esperas : naoEnviados).append(r);
    const auto mostrar = [](const AvisoRegistros &aviso, const QString &titulo,
                            const QList<RegistroRecusado> &registros) {
        aviso.frame->setVisible(!registros.isEmpty());
        if (registros.isEmpty())
            return;
        aviso.titulo->setText(titulo);
        aviso.texto->setText(
            RegistroRecusado::linhas(registros, int(registros.size())).join(QLatin1Char('\n')));
    };
    mostrar(recusasAviso_, RegistroRecusado::titulo(int(naoEnviados.size())), naoEnviados);
    mostrar(esperasAviso_, esperas.isEmpty() ? QString() : RegistroRecusado::tituloEsperas(esperas), esperas);
    recusasDispensar_->setVisible(!cancelamentosDispensaveis().isEmpty());
}

void HomePage::abrirListaRegistros() {
    if (recusas_.isEmpty() || listaRegistros_)
        return;
    auto *lista = new RegistrosPendentesDialog(this);
    lista->setAttribute(Qt::WA_DeleteOnClose);
    lista->mostrar(recusas_, !cancelamentosDispensaveis().isEmpty());
    connect(lista, &RegistrosPendentesDialog::dispensarPedido, this,
            [this, lista] { dispensarCancelamentosRecusados(lista); });
    listaRegistros_ = lista;
    lista->open();
}

QList<RegistroRecusado> HomePage::cancelamentosDispensaveis() const {
    // Every one the notice counts, shown or behind "E mais": the question lists each.
    QList<RegistroRecusado> cancelamentos;
    for (const RegistroRecusado &r : RegistroRecusado::ordenados(recusas_))
        if (r.idPedido)
            cancelamentos.append(r);
    return cancelamentos;
}

void HomePage::dispensarCancelamentosRecusados(QWidget *sobre) {
    const QList<RegistroRecusado> cancelamentos = cancelamentosDispensaveis();
    if (cancelamentos.isEmpty() || dispensando_)
        return;
    // The seller dismisses only what the question showed, each with the server's words.
    QStringList linhas;
    for (const RegistroRecusado &r : cancelamentos)
        linhas.append(QStringLiteral("• %1: “%2”").arg(r.registro, RegistroRecusado::motivoCurto(r.motivo)));
    const int n = int(cancelamentos.size());
    auto *pergunta = new ConfirmDialog(
        n == 1 ? tr("Dispensar o cancelamento recusado") : tr("Dispensar %1 cancelamentos recusados").arg(n),
        (n == 1
             ? tr("Depois de resolver com o escritório, este cancelamento deixa de ser enviado, e o pedido "
                  "volta à situação do ERP na próxima sincronização:")
             : tr("Depois de resolver com o escritório, estes cancelamentos deixam de ser enviados, e cada "
                  "pedido volta à situação do ERP na próxima sincronização:")) +
            QStringLiteral("\n\n") + linhas.join(QLatin1Char('\n')),
        tr("Dispensar"), sobre);
    pergunta->setObjectName(QStringLiteral("dispensarCancelamentosPergunta"));
    pergunta->setAttribute(Qt::WA_DeleteOnClose);
    connect(pergunta, &QDialog::finished, this, [this, cancelamentos](int resposta) {
        if (resposta == QDialog::Accepted && ativa())
            dispensar(cancelamentos);
    });
    pergunta->open();
}

void HomePage::dispensar(const QList<RegistroRecusado> &cancelamentos) {
    DatabaseHelper *database = &context_.database;
    // One dismissal at a time: a second click would find the orders already dismissed and read
    // them as changed.
    dispensando_ = true;
    recusasDispensar_->setEnabled(false);
    struct Resultado {
        QStringList erros;
        int naoDispensados = 0; // no longer a refused cancellation when written
    };
    worker::run(
        this,
        [database, cancelamentos] {
            // Each order on its own: one that fails keeps the others' dismissal.
            Resultado resultado;
            for (const RegistroRecusado &r : cancelamentos) {
                try {
                    if (!database->dispensarCancelamentoRecusado(*r.idPedido, r.motivo))
                        ++resultado.naoDispensados;
                } catch (const std::exception &e) {
                    resultado.erros.append(errorText(e));
                }
            }
            return resultado;
        },
        [this](WorkerOutcome<Resultado> outcome) {
            dispensando_ = false;
            recusasDispensar_->setEnabled(true);
            if (!ativa())
                return;
            QStringList falhas = outcome.ok() ? outcome.value->erros : QStringList{errorText(outcome.error)};
            if (outcome.ok() && outcome.value->naoDispensados > 0)
                falhas.append(
                    outcome.value->naoDispensados == 1
                        ? tr("1 pedido mudou desde a leitura")
                        : tr("%1 pedidos mudaram desde a leitura").arg(outcome.value->naoDispensados));
            if (!falhas.isEmpty()) {
                qWarning().noquote() << "⚠️ [HOME] Cancelamentos recusados não dispensados:" << falhas;
                MessageBar::error(this, tr("Não foi possível dispensar os cancelamentos recusados: ") +
                                            falhas.join(QStringLiteral("; ")));
            }
            // The badge counts them too.
            carregarPedidosAEnviar();
        });
}

void HomePage::mostrarMensagemDaSincronizacao(bool avisoLido) {
    if (!mensagemPendente_)
        return;
    const MensagemPendente pendente = *std::exchange(mensagemPendente_, std::nullopt);
    // The run names its records briefly; where each is, and what to do about it, the notice says.
    // Only what the notice now holds is sent there; a record it does not hold (another store's
    // order) is named here.
    QStringList noAviso;
    QStringList fora;
    for (const RegistroRecusado &r : pendente.registros) {
        const bool listado =
            avisoLido && std::any_of(recusas_.cbegin(), recusas_.cend(),
                                     [&r](const RegistroRecusado &a) { return a.registro == r.registro; });
        (listado ? noAviso : fora).append(RegistroRecusado::linha(r));
    }
    QString mensagem = pendente.texto;
    if (!noAviso.isEmpty())
        mensagem += QLatin1Char(' ') +
                    (noAviso.size() == 1 ? tr("O registro e o que fazer estão no aviso da tela inicial.")
                                         : tr("Os registros e o que fazer com cada um estão no aviso da tela "
                                              "inicial."));
    if (!fora.isEmpty())
        mensagem += QLatin1Char(' ') + fora.join(QLatin1Char(' '));
    if (!pendente.posfacio.isEmpty())
        mensagem += QLatin1Char(' ') + pendente.posfacio;
    MessageBar::warning(this, mensagem, pendente.duracaoMs);
}
