// The home screen's notices of records that did not reach the ERP: read from the reason each
// record keeps, so they outlive the run that met them (and a restart) and go once the records are
// corrected or sent. One notice for the records not sent, one apart, in a calm tone, for the
// orders that only wait for the ERP; each names its first records and opens the whole list. A
// refused cancellation, which nothing here corrects, can be dismissed once settled with the
// office, from the notice or the list; so can a change saved here that did not reach the ERP.
#include "screens/HomePage.h"
#include "screens/HomePageShared.h"

#include "database/DatabaseHelper.h"
#include "providers/AppStateProvider.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/ErrorText.h"
#include "utils/WorkerTask.h"
#include "widgets/ClickableFrame.h"
#include "widgets/MessageBar.h"
#include "widgets/OverlayConfirmDialog.h"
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
    for (const Dispensa dispensa : {Dispensa::cancelamento, Dispensa::alteracao}) {
        auto *botao =
            new QPushButton(RegistrosPendentesDialog::rotuloDispensa(dispensa), recusasAviso_.frame);
        botao->setObjectName(dispensa == Dispensa::cancelamento
                                 ? QStringLiteral("recusasAvisoDispensar")
                                 : QStringLiteral("recusasAvisoDispensarAlteracoes"));
        botao->setToolTip(RegistrosPendentesDialog::dicaDispensa(dispensa));
        connect(botao, &QPushButton::clicked, this, [this, dispensa] { perguntarDispensa(dispensa, this); });
        recusasAviso_.botoes->addWidget(botao, 0, Qt::AlignLeft);
        (dispensa == Dispensa::cancelamento ? recusasDispensar_ : alteracoesDispensar_) = botao;
    }
    esperasIcone_ = new QLabel; // drawn in the theme's calm tone by refreshColors
    esperasAviso_ = buildAvisoRegistros(QStringLiteral("esperasAviso"), esperasIcone_);
    // The office's values a change of the seller's replaced are only read: dismissed from the
    // calm notice that tells them.
    avisosDispensar_ =
        new QPushButton(RegistrosPendentesDialog::rotuloDispensa(Dispensa::aviso), esperasAviso_.frame);
    avisosDispensar_->setObjectName(QStringLiteral("esperasAvisoDispensarAvisos"));
    avisosDispensar_->setToolTip(RegistrosPendentesDialog::dicaDispensa(Dispensa::aviso));
    connect(avisosDispensar_, &QPushButton::clicked, this,
            [this] { perguntarDispensa(Dispensa::aviso, this); });
    esperasAviso_.botoes->addWidget(avisosDispensar_, 0, Qt::AlignLeft);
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
                    listaRegistros_->mostrar(recusas_);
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
    mostrar(recusasAviso_, RegistroRecusado::titulo(naoEnviados), naoEnviados);
    mostrar(esperasAviso_, esperas.isEmpty() ? QString() : RegistroRecusado::tituloEsperas(esperas), esperas);
    recusasDispensar_->setVisible(!dispensaveis(Dispensa::cancelamento).isEmpty());
    alteracoesDispensar_->setVisible(!dispensaveis(Dispensa::alteracao).isEmpty());
    avisosDispensar_->setVisible(!dispensaveis(Dispensa::aviso).isEmpty());
}

void HomePage::abrirListaRegistros() {
    if (recusas_.isEmpty() || listaRegistros_)
        return;
    auto *lista = new RegistrosPendentesDialog(this);
    lista->setAttribute(Qt::WA_DeleteOnClose);
    lista->mostrar(recusas_);
    connect(lista, &RegistrosPendentesDialog::dispensarPedidos, this,
            [this, lista](Dispensa dispensa) { perguntarDispensa(dispensa, lista); });
    listaRegistros_ = lista;
    lista->open();
}

QList<RegistroRecusado> HomePage::dispensaveis(Dispensa dispensa) const {
    // Every one the notice counts, shown or behind "E mais": the question lists each.
    QList<RegistroRecusado> registros;
    for (const RegistroRecusado &r : RegistroRecusado::ordenados(recusas_))
        if (r.dispensa() == dispensa)
            registros.append(r);
    return registros;
}

namespace {

QString minusculaInicial(QString texto) {
    if (!texto.isEmpty())
        texto[0] = texto.at(0).toLower();
    return texto;
}

// The question before a dismissal: what goes, and each record it dismisses with the words the
// seller settles by (the server's, for a refusal).
QString perguntaDaDispensa(RegistroRecusado::Dispensa dispensa, const QList<RegistroRecusado> &registros) {
    const auto tr = [](const char *texto) { return HomePage::tr(texto); };
    const auto linhaDe = [](const RegistroRecusado &r) {
        if (RegistroRecusado::encerradoAntesDaAlteracao(r.situacao)) {
            QString oQue = RegistroRecusado::rotulo(r.situacao);
            oQue[0] = oQue.at(0).toLower();
            return QStringLiteral("• %1: %2").arg(r.registro, oQue);
        }
        return QStringLiteral("• %1: “%2”").arg(r.registro, RegistroRecusado::motivoCurto(r.motivo));
    };
    if (dispensa == RegistroRecusado::Dispensa::aviso) {
        QStringList linhas;
        for (const RegistroRecusado &r : registros)
            linhas.append(QStringLiteral("• %1: %2").arg(r.registro, r.motivo.trimmed()));
        return (registros.size() == 1 ? tr("O aviso sai; o pedido fica como está e nada é enviado:")
                                      : tr("Os avisos saem; cada pedido fica como está e nada é enviado:")) +
               QStringLiteral("\n\n") + linhas.join(QLatin1Char('\n'));
    }
    if (dispensa == RegistroRecusado::Dispensa::cancelamento) {
        QStringList linhas;
        for (const RegistroRecusado &r : registros)
            linhas.append(linhaDe(r));
        return (registros.size() == 1
                    ? tr("Depois de resolver com o escritório, este cancelamento deixa de ser enviado, e o "
                         "pedido volta à situação do ERP na próxima sincronização:")
                    : tr("Depois de resolver com o escritório, estes cancelamentos deixam de ser enviados, e "
                         "cada pedido volta à situação do ERP na próxima sincronização:")) +
               QStringLiteral("\n\n") + linhas.join(QLatin1Char('\n'));
    }
    // A refused change gives way to the ERP's copy, and so does an order the ERP closed or
    // cancelled first: each as its own state says.
    QStringList recusadas;
    QStringList encerradas;
    int fechadas = 0;
    for (const RegistroRecusado &r : registros) {
        const bool encerrada = RegistroRecusado::encerradoAntesDaAlteracao(r.situacao);
        (encerrada ? encerradas : recusadas).append(linhaDe(r));
        fechadas += r.situacao == RegistroRecusado::Situacao::fechadoAntesDaAlteracao;
    }
    QStringList partes;
    if (!recusadas.isEmpty())
        partes.append(
            (recusadas.size() == 1
                 ? tr("Depois de resolver com o escritório, esta alteração deixa de ser enviada, e a "
                      "cópia do pedido no ERP substitui o que foi salvo neste computador na próxima "
                      "sincronização:")
                 : tr("Depois de resolver com o escritório, estas alterações deixam de ser enviadas, "
                      "e a cópia de cada pedido no ERP substitui o que foi salvo neste computador na "
                      "próxima sincronização:")) +
            QStringLiteral("\n\n") + recusadas.join(QLatin1Char('\n')));
    if (!encerradas.isEmpty()) {
        const int n = int(encerradas.size());
        const QString oQue =
            n == 1 ? (fechadas == 1 ? tr("O ERP fechou este pedido") : tr("O ERP cancelou este pedido"))
            : fechadas == n ? tr("O ERP fechou estes pedidos")
            : fechadas == 0 ? tr("O ERP cancelou estes pedidos")
                            : tr("O ERP fechou ou cancelou cada um destes pedidos");
        partes.append(oQue +
                      (n == 1 ? tr(" antes de receber a alteração. O aviso sai, nada é enviado, e a cópia do "
                                   "pedido no ERP substitui o que foi salvo neste computador na próxima "
                                   "sincronização:")
                              : tr(" antes de receber a alteração. Os avisos saem, nada é enviado, e a cópia "
                                   "de cada pedido no ERP substitui o que foi salvo neste computador na "
                                   "próxima sincronização:")) +
                      QStringLiteral("\n\n") + encerradas.join(QLatin1Char('\n')));
    }
    return partes.join(QStringLiteral("\n\n"));
}

} // namespace

void HomePage::perguntarDispensa(Dispensa dispensa, QWidget *sobre) {
    const QList<RegistroRecusado> registros = dispensaveis(dispensa);
    if (registros.isEmpty() || dispensando_)
        return;
    // The seller dismisses only what the question showed.
    const int n = int(registros.size());
    QString titulo;
    QString nome;
    switch (dispensa) {
    case Dispensa::cancelamento:
        titulo = n == 1 ? tr("Dispensar o cancelamento recusado")
                        : tr("Dispensar %1 cancelamentos recusados").arg(n);
        nome = QStringLiteral("dispensarCancelamentosPergunta");
        break;
    case Dispensa::alteracao:
        titulo = n == 1 ? tr("Dispensar a alteração não enviada")
                        : tr("Dispensar %1 alterações não enviadas").arg(n);
        nome = QStringLiteral("dispensarAlteracoesPergunta");
        break;
    case Dispensa::aviso:
        titulo = n == 1 ? tr("Dispensar o aviso lido") : tr("Dispensar %1 avisos lidos").arg(n);
        nome = QStringLiteral("dispensarAvisosPergunta");
        break;
    }
    // A dialog of its own, with its own edge: asked from the records list, it stands over it.
    auto *pergunta =
        new OverlayConfirmDialog(titulo, perguntaDaDispensa(dispensa, registros), tr("Dispensar"), sobre);
    pergunta->setObjectName(nome);
    pergunta->setAttribute(Qt::WA_DeleteOnClose);
    connect(pergunta, &QDialog::finished, this, [this, dispensa, registros](int resposta) {
        if (resposta == QDialog::Accepted && ativa())
            dispensar(dispensa, registros);
    });
    pergunta->open();
}

void HomePage::dispensar(Dispensa dispensa, const QList<RegistroRecusado> &registros) {
    DatabaseHelper *database = &context_.database;
    // One dismissal at a time: a second click would find the orders already dismissed and read
    // them as changed.
    dispensando_ = true;
    for (QPushButton *botao : {recusasDispensar_, alteracoesDispensar_, avisosDispensar_})
        botao->setEnabled(false);
    struct Resultado {
        QStringList erros;
        int naoDispensados = 0; // no longer read as the question showed them when written
    };
    worker::run(
        this,
        [database, registros] {
            // Each order on its own: one that fails keeps the others' dismissal.
            Resultado resultado;
            for (const RegistroRecusado &r : registros) {
                try {
                    if (!database->dispensarRegistro(r))
                        ++resultado.naoDispensados;
                } catch (const std::exception &e) {
                    resultado.erros.append(errorText(e));
                }
            }
            return resultado;
        },
        [this, dispensa](WorkerOutcome<Resultado> outcome) {
            dispensando_ = false;
            for (QPushButton *botao : {recusasDispensar_, alteracoesDispensar_, avisosDispensar_})
                botao->setEnabled(true);
            if (!ativa())
                return;
            QStringList falhas = outcome.ok() ? outcome.value->erros : QStringList{errorText(outcome.error)};
            if (outcome.ok() && outcome.value->naoDispensados > 0)
                falhas.append(
                    outcome.value->naoDispensados == 1
                        ? tr("1 pedido mudou desde a leitura")
                        : tr("%1 pedidos mudaram desde a leitura").arg(outcome.value->naoDispensados));
            if (!falhas.isEmpty()) {
                const QString oQue = dispensa == Dispensa::cancelamento ? tr("os cancelamentos recusados")
                                     : dispensa == Dispensa::alteracao  ? tr("as alterações não enviadas")
                                                                        : tr("os avisos lidos");
                qWarning().noquote() << "⚠️ [HOME] Não dispensados:" << oQue << falhas;
                MessageBar::error(this, tr("Não foi possível dispensar %1: ").arg(oQue) +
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
    // How many the notice holds that were not sent, counted as the notice counts them (the waits
    // for the ERP the run's own message counts already).
    const int naoEnviados = int(
        std::count_if(pendente.registros.cbegin(), pendente.registros.cend(), [&](const RegistroRecusado &r) {
            return !r.espera() && noAviso.contains(RegistroRecusado::linha(r));
        }));
    if (!noAviso.isEmpty()) {
        const QString onde =
            noAviso.size() == 1
                ? tr("O registro e o que fazer estão no aviso da tela inicial.")
                : tr("Os registros e o que fazer com cada um estão no aviso da tela inicial.");
        mensagem += QLatin1Char(' ') + (naoEnviados > 0 ? RegistroRecusado::titulo(naoEnviados) +
                                                              QStringLiteral(": ") + minusculaInicial(onde)
                                                        : onde);
    }
    if (!fora.isEmpty())
        mensagem += QLatin1Char(' ') + fora.join(QLatin1Char(' '));
    if (!pendente.posfacio.isEmpty())
        mensagem += QLatin1Char(' ') + pendente.posfacio;
    MessageBar::warning(this, mensagem, pendente.duracaoMs);
}
