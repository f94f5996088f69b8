// The home screen's manual synchronisation: one run behind the progress dialog, its outcome and
// failures (rate limit, ERP re-login, required update), the cooldown after it, kept in the
// preferences across starts, the close question while it runs, and the notices it leaves brought
// into view.
#include "screens/HomePage.h"
#include "screens/HomePageShared.h"

#include "modules/sync/services/SyncRunner.h"
#include "modules/sync/services/SyncService.h"
#include "platform/Clock.h"
#include "platform/PreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "providers/SyncRateLimitProvider.h"
#include "services/AppUpdateRequiredException.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/DateTimeCodec.h"
#include "utils/ErrorText.h"
#include "widgets/DialogPlacement.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/SyncProgressDialog.h"
#include <QCoreApplication>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

using namespace homepage;

bool HomePage::manualSyncEmCooldown() const {
    return cooldownManualAte_ && context_.clock.now() < *cooldownManualAte_;
}

bool HomePage::manualSyncBloqueadoPorCooldown() const {
    return manualSyncEmCooldown() && !cooldownLiberadoUmaVez_;
}

std::optional<QString> HomePage::formatarContadorCooldown() const {
    if (!manualSyncEmCooldown())
        return std::nullopt;
    const qint64 restante = context_.clock.now().msecsTo(*cooldownManualAte_);
    if (restante < 1000)
        return std::nullopt;
    const qint64 segundos = restante / 1000;
    return QStringLiteral("%1:%2").arg(segundos / 60).arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

QString HomePage::textoNovaTentativa(const std::optional<QDateTime> &ate) const {
    const qint64 segundos = ate ? context_.clock.now().secsTo(*ate) : 0;
    if (segundos <= 0)
        return tr("Tente novamente.");
    const qint64 minutos = (segundos + 59) / 60;
    return minutos == 1 ? tr("Nova tentativa disponível em 1 minuto.")
                        : tr("Nova tentativa disponível em %1 minutos.").arg(minutos);
}

bool HomePage::sincronizacaoExigeReloginDrevant(std::exception_ptr error) {
    QString texto;
    try {
        std::rethrow_exception(error);
    } catch (const DrevantReauthRequiredException &) {
        return true;
    } catch (const PlainError &e) {
        texto = e.message();
    } catch (const std::exception &e) {
        texto = QString::fromUtf8(e.what());
    } catch (...) {
        return false;
    }
    return texto.contains(QStringLiteral("Token de autenticação não fornecido")) ||
           texto.contains(QStringLiteral("Faça login na API do Drevant")) ||
           (texto.contains(QStringLiteral("Faça login novamente")) &&
            texto.contains(QStringLiteral("Drevant")));
}

void HomePage::aoPressionarSync() {
    if (!ativa() || sincronizando_)
        return;
    const bool aguardando = context_.syncRateLimit.isWaitingForRetry();
    // The user does not wait for the automatic retry: it is dropped and this run goes ahead,
    // cooldown or not.
    if (aguardando)
        context_.syncRateLimit.cancelRetry();
    sincronizar(false, aguardando);
}

void HomePage::sincronizar(bool aposReloginRemote, bool doEsperaRetry) {
    if (!ativa() || sincronizando_)
        return;
    if (!aposReloginRemote) {
        if (manualSyncEmCooldown() && !cooldownLiberadoUmaVez_ && !doEsperaRetry)
            return;
        cooldownLiberadoUmaVez_ = false; // the logo's override is used up
    }
    const bool aplicaCooldown = !aposReloginRemote;
    sincronizando_ = true;
    avisosAntesDaSincronizacao_ = palavrasDosAvisos();
    progresso_ = SyncProgressDialog::inicio();
    abrirProgresso();
    refreshSyncButton();

    const AppStateProvider &app = context_.appState;
    SyncRunArgs args;
    if (app.vendedor()) {
        if (app.vendedor()->idPessoa) {
            args.idPessoa = app.vendedor()->idPessoa;
        } else if (app.vendedor()->codigo) {
            bool ok = false;
            const qint64 codigo = app.vendedor()->codigo->trimmed().toLongLong(&ok);
            if (ok)
                args.idPessoa = codigo;
        }
    }
    if (app.usuario())
        args.nomeUsuario = app.usuario()->nome;
    args.cancelarRetry = true;

    QPointer<HomePage> self(this);
    bool iniciada = false;
    try {
        iniciada = syncRunner_ && syncRunner_->iniciar(
                                      args, this,
                                      [self](const SyncProgress &progress) {
                                          if (self)
                                              self->aoProgresso(progress);
                                      },
                                      [self, aposReloginRemote, aplicaCooldown](const SyncOutcome &outcome) {
                                          if (self)
                                              self->aoTerminar(outcome, aposReloginRemote, aplicaCooldown);
                                      });
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [HOME] Sincronização não iniciada:" << texto(e);
    }
    // A run already under way (the automatic retry) refuses this one: an ordinary failure.
    if (!iniciada)
        aoTerminar({std::nullopt, std::make_exception_ptr(PlainError(SyncService::mensagemEmAndamento()))},
                   aposReloginRemote, aplicaCooldown);
}

void HomePage::aoProgresso(const SyncProgress &progress) {
    // The automatic retry reports here too, with no dialog open: the values are only kept.
    progresso_ = progress;
    if (ativa() && progressoDialog_)
        progressoDialog_->setProgress(progress);
}

namespace {

// The screen's own parts (title bar, body, bottom bar): the dialogs parented here are windows
// of their own and stay enabled.
void permitirEntrada(QWidget &page, bool permitir) {
    for (int i = 0; i < page.layout()->count(); ++i)
        if (QWidget *parte = page.layout()->itemAt(i)->widget())
            parte->setEnabled(permitir);
}

} // namespace

void HomePage::abrirProgresso() {
    auto *dialog = new SyncProgressDialog(this);
    dialog->setProgress(progresso_);
    progressoDialog_ = dialog;
    connect(dialog, &SyncProgressDialog::fecharPedido, this, [this] {
        perguntarParada([this](bool parar) {
            if (parar)
                window()->close();
        });
    });
    // Not modal: a modal window keeps the system's close request from the main window, which
    // is then dropped without a word. The screen under the dialog takes no input instead.
    permitirEntrada(*this, false);
    dialog->show();
}

void HomePage::fecharProgresso() {
    // This run's own dialog, never "whatever is in front" (that may be another dialog).
    if (SyncProgressDialog *dialog = progressoDialog_) {
        progressoDialog_.clear();
        dialog->accept();
        dialog->deleteLater();
        permitirEntrada(*this, true);
    }
}

void HomePage::confirmLeave(std::function<void(bool)> answer) {
    // Only a manual run showing its progress asks: one asked to stop already is ending, and the
    // automatic retry's, which shows nothing, stops with the application as on any stop request.
    if (!ativa() || !progressoDialog_) {
        answer(true);
        return;
    }
    perguntarParada(std::move(answer));
}

MessageDialog *HomePage::perguntaParada() const {
    return perguntaParada_;
}

void HomePage::perguntarParada(std::function<void(bool fechar)> resposta) {
    aguardandoParada_.append(std::move(resposta));
    if (perguntaParada_)
        return; // asked already: the answer given there answers this request too
    abrirPerguntaParada(false);
}

void HomePage::abrirPerguntaParada(bool terminada) {
    auto *pergunta =
        terminada
            ? new MessageDialog(tr("Sincronização encerrada"),
                                tr("A sincronização terminou e não há mais nada a interromper.\n\nDeseja "
                                   "fechar agora ou manter a janela aberta?"),
                                this)
            : new MessageDialog(tr("Sincronização em andamento"),
                                tr("A sincronização ainda não terminou. O que já foi sincronizado fica "
                                   "guardado, e o restante fica para a próxima sincronização.\n\nDeseja "
                                   "interromper a sincronização e fechar?"),
                                this);
    pergunta->setObjectName(terminada ? QStringLiteral("fecharAposSincronizacaoPergunta")
                                      : QStringLiteral("pararSincronizacaoPergunta"));
    pergunta->setAttribute(Qt::WA_DeleteOnClose);
    if (terminada) {
        pergunta->addButton(tr("Manter aberta"), false, MessageDialog::ButtonStyle::Text,
                            QStringLiteral("manterAbertaButton"));
        pergunta->addButton(tr("Fechar"), true, MessageDialog::ButtonStyle::Filled,
                            QStringLiteral("fecharAgoraButton"));
    } else {
        pergunta->addButton(tr("Interromper e fechar"), true, MessageDialog::ButtonStyle::Destructive,
                            QStringLiteral("interromperEFecharButton"));
        pergunta->addButton(tr("Continuar sincronizando"), false, MessageDialog::ButtonStyle::Filled,
                            QStringLiteral("continuarSincronizandoButton"));
    }
    // Asked over the run's progress, it sits inside that dialog: wider, it stood out past its
    // edges and covered them.
    if (SyncProgressDialog *progresso = progressoDialog_; progresso && progresso->isVisible())
        placeInsideDialog(*pergunta, *progresso);
    perguntaParada_ = pergunta;
    connect(pergunta, &QDialog::finished, this, [this, terminada](int resultado) {
        const bool fechar = resultado == QDialog::Accepted;
        // Stopped as on the system's request: the dialog closes, the run ends at its next safe
        // point, incomplete. A run that ended meanwhile (its end not heard yet) has nothing left to
        // stop; the window still closes, as asked.
        if (fechar && !terminada)
            pararSincronizacao();
        for (const std::function<void(bool)> &aguardando : std::exchange(aguardandoParada_, {}))
            aguardando(fechar);
    });
    pergunta->open();
}

void HomePage::perguntarDeNovoAposFim() {
    MessageDialog *emAndamento = perguntaParada_;
    if (!emAndamento || !emAndamento->isVisible())
        return;
    // Its words would say that a finished run is running: the same requests get a question true
    // of a run that has ended, and its answer.
    disconnect(emAndamento, &QDialog::finished, this, nullptr);
    emAndamento->hide();
    emAndamento->deleteLater();
    abrirPerguntaParada(true);
}

void HomePage::pararSincronizacao() {
    // The automatic retry's run too, which shows no dialog.
    const bool parada = syncRunner_ && syncRunner_->parar();
    if (!ativa() || !sincronizando_)
        return;
    fecharProgresso();
    // The run's end may never be heard (the event loop is over): the notice is on at the next
    // start. Not for a run that had ended already (its end not heard yet): it may have completed.
    if (parada)
        context_.syncRateLimit.marcarSincronizacaoParcial();
}

void HomePage::aoTerminar(const SyncOutcome &outcome, bool aposReloginRemote, bool aplicaCooldown) {
    if (!ativa())
        return;
    QPointer<HomePage> self(this);
    // One reading of the clock: the message and the button name the same end of the pause.
    const std::optional<QDateTime> fimCooldown =
        aplicaCooldown ? std::optional(context_.clock.now().addSecs(kCooldownSecs)) : std::nullopt;
    try {
        fecharProgresso();
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        // A run whose steps stopped early, or whose records the server refused, went through its
        // steps but is not clean, and the message says what happened, in short. Where trying
        // again helps (a step stopped early: no completion recorded) the incomplete-run notice
        // stays on and the message says when the button allows it: this run's cooldown, or one
        // still running. A run that leaves only records completed (its time moves): they wait for
        // a correction, the office or the next run instead, their own notice lists them, and the
        // message, shown once the notice has read them, sends the seller there (carregarRecusas).
        if (outcome.result && !outcome.result->sucesso) {
            const bool incompleta = !outcome.result->incompletos.isEmpty();
            if (incompleta)
                context_.syncRateLimit.marcarSincronizacaoParcial();
            else
                context_.syncRateLimit.marcarSincronizacaoCompleta();
            const QString depois =
                incompleta ? textoNovaTentativa(fimCooldown ? fimCooldown : cooldownManualAte_) : QString();
            if (outcome.result->recusas.isEmpty())
                MessageBar::warning(
                    this, outcome.result->mensagem + (incompleta ? QLatin1Char(' ') + depois : QString()),
                    5000);
            else
                mensagemPendente_ =
                    MensagemPendente{outcome.result->mensagem, outcome.result->recusas, depois, 8000};
        } else {
            // Complete; records that only wait for the ERP are named, with nothing to do.
            context_.syncRateLimit.marcarSincronizacaoCompleta();
            const bool esperas = outcome.result && !outcome.result->recusas.isEmpty();
            MessageBar::success(this,
                                outcome.result ? outcome.result->mensagem : SyncService::mensagemConcluida(),
                                esperas ? 5000 : 3000);
        }
        carregarDados(lojaSelecionada_ ? lojaSelecionada_->id : std::nullopt);
        carregarUltimaSincronizacao();
        carregarPedidosAEnviar(); // reads the records again, for the notices
        AvisosDaSincronizacao avisos{geracaoRecusas_, {}};
        if (outcome.result)
            for (const RegistroRecusado &r : outcome.result->recusas)
                avisos.nomeados.append(r.registro);
        avisosDaSincronizacao_ = avisos;
    } catch (...) {
        try {
            if (tratarFalha(std::current_exception(), aposReloginRemote))
                return; // the repeat after the re-login runs and ends on its own
        } catch (const std::exception &e) {
            qWarning().noquote() << "⚠️ [HOME] Falha ao mostrar o resultado da sincronização:"
                                 << texto(e);
        } catch (...) {
            qWarning().noquote() << "⚠️ [HOME] Falha ao mostrar o resultado da sincronização.";
        }
    }
    if (!self || !ativa())
        return;
    sincronizando_ = false;
    if (fimCooldown)
        aplicarCooldownAposSyncManual(*fimCooldown);
    refreshSyncButton();
    perguntarDeNovoAposFim();
}

bool HomePage::tratarFalha(std::exception_ptr error, bool aposReloginRemote) {
    SyncRateLimitProvider &rateLimit = context_.syncRateLimit;
    QString mensagem;
    try {
        std::rethrow_exception(error);
    } catch (const AppUpdateRequiredException &e) {
        rateLimit.marcarSincronizacaoParcial();
        mostrarDialogoAtualizacao(e.message(), e.downloadUrl());
        return false;
    } catch (const RateLimitException &) {
        mensagem = QStringLiteral("429");
    } catch (const DrevantReauthRequiredException &e) {
        mensagem = e.message();
    } catch (const PlainError &e) {
        mensagem = e.message();
    } catch (const std::exception &e) {
        mensagem = errorText(e); // the message of a typed failure, never its type's name
    } catch (...) {
        mensagem = tr("erro desconhecido");
    }

    if (mensagem.contains(QStringLiteral("Muitas requisições")) ||
        mensagem.contains(QStringLiteral("RATE_LIMIT")) || mensagem.contains(QStringLiteral("429"))) {
        rateLimit.setWaitingForRetry();
        rateLimit.marcarSincronizacaoParcial();
        MessageBar::show(this, tr("Muitas requisições. Aguarde o retry automático em 15 minutos."),
                         AppTheme::current().colors.secondary, 5000);
        return false;
    }
    if (sincronizacaoExigeReloginDrevant(error)) {
        rateLimit.marcarSincronizacaoParcial();
        if (aposReloginRemote) {
            MessageBar::error(
                this,
                tr("Ainda não foi possível sincronizar. Verifique usuário, senha e conexão e tente de novo."),
                5000);
            return false;
        }
        const std::optional<Usuario> usuario = context_.appState.usuario();
        QPointer<HomePage> self(this);
        const bool conectado =
            context_.reloginDrevant &&
            context_.reloginDrevant(this, usuario ? std::optional(usuario->usuario) : std::nullopt);
        if (!self || !ativa())
            return true; // gone meanwhile: nothing more to show or to change
        if (conectado) {
            sincronizando_ = false;
            sincronizar(true);
            return true;
        }
        MessageBar::error(
            this, tr("Para sincronizar, é necessário conectar ao servidor com usuário e senha."), 5000);
        return false;
    }
    rateLimit.marcarSincronizacaoParcial();
    MessageBar::error(this, tr("Erro na sincronização: ") + mensagem);
    return false;
}

void HomePage::mostrarDialogoAtualizacao(const QString &mensagem, const QString &downloadUrl) {
    MessageDialog dialog(tr("Atualização necessária para sincronizar"), mensagem, this);
    dialog.setObjectName(QStringLiteral("atualizacaoDialog"));
    dialog.addButton(tr("Fechar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("fecharButton"));
    dialog.addButton(tr("Baixar atualização"), true, MessageDialog::ButtonStyle::Filled,
                     QStringLiteral("baixarButton"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only a web address goes to the browser: a server must not make us open files or programs.
    const QUrl url(downloadUrl.trimmed(), QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (url.isValid() && (esquema == QLatin1String("http") || esquema == QLatin1String("https")) &&
        !url.host().isEmpty() && context_.abrirUrl)
        context_.abrirUrl(url);
}

void HomePage::aplicarCooldownAposSyncManual(const QDateTime &ate) {
    cooldownManualAte_ = ate;
    refreshSyncButton();
    persistirCooldownManualSync(ate);
    agendarTickerCooldownManual();
}

void HomePage::agendarTickerCooldownManual() {
    tickerCooldownManual_->stop();
    if (!cooldownManualAte_)
        return;
    if (context_.clock.now() < *cooldownManualAte_) {
        tickerCooldownManual_->start();
        return;
    }
    cooldownManualAte_.reset();
    if (ativa())
        refreshSyncButton();
    persistirCooldownManualSync(std::nullopt);
}

void HomePage::tickCooldownManual() {
    if (!ativa())
        return;
    if (cooldownManualAte_ && context_.clock.now() < *cooldownManualAte_) {
        refreshSyncButton(); // the counter moves on
        return;
    }
    tickerCooldownManual_->stop();
    cooldownManualAte_.reset();
    refreshSyncButton();
    persistirCooldownManualSync(std::nullopt);
}

void HomePage::persistirCooldownManualSync(const std::optional<QDateTime> &ate) {
    // A preference failure leaves the cooldown in memory only.
    try {
        if (ate)
            context_.preferences.setString(QString::fromLatin1(kCooldownKey),
                                           DateTimeCodec::toIso(ate->toLocalTime()));
        else
            context_.preferences.remove(QString::fromLatin1(kCooldownKey));
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [HOME] Fim do intervalo de sincronização não gravado:" << texto(e);
    }
}

void HomePage::carregarCooldownManualSyncPrefs() {
    if (!ativa())
        return;
    try {
        const QString chave = QString::fromLatin1(kCooldownKey);
        const std::optional<QString> texto = context_.preferences.getString(chave);
        if (!texto)
            return;
        const std::optional<QDateTime> ate = DateTimeCodec::fromIso(*texto);
        const QDateTime agora = context_.clock.now();
        if (!ate || !ate->isValid() || *ate <= agora) {
            context_.preferences.remove(chave);
            return;
        }
        // An end further ahead than one cooldown means the clock was set back: never block longer.
        const QDateTime limite = agora.addSecs(kCooldownSecs);
        cooldownManualAte_ = *ate > limite ? limite : *ate;
        refreshSyncButton();
        agendarTickerCooldownManual();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [HOME] Intervalo de sincronização não lido:" << texto(e);
    }
}

QStringList HomePage::palavrasDosAvisos() const {
    QStringList palavras;
    for (const AvisoRegistros *aviso : {&recusasAviso_, &esperasAviso_})
        palavras.append(aviso->frame->isVisibleTo(this)
                            ? aviso->titulo->text() + QLatin1Char('\n') + aviso->texto->text()
                            : QString());
    return palavras;
}

void HomePage::trazerAvisosAoAlcance() {
    // The first read from the run's end on (the reload after the grant query may overtake the
    // run's own); one started before it is dropped before it shows.
    if (!avisosDaSincronizacao_ || geracaoRecusas_ < avisosDaSincronizacao_->leitura)
        return;
    const AvisosDaSincronizacao avisos = *std::exchange(avisosDaSincronizacao_, std::nullopt);
    const QStringList agora = palavrasDosAvisos();
    QList<QWidget *> alvos;
    const AvisoRegistros *todos[] = {&recusasAviso_, &esperasAviso_};
    for (int i = 0; i < 2; ++i) {
        if (agora.at(i).isEmpty())
            continue;
        const bool esperas = todos[i] == &esperasAviso_;
        const bool nomeado = std::any_of(recusas_.cbegin(), recusas_.cend(), [&](const RegistroRecusado &r) {
            return r.espera() == esperas && avisos.nomeados.contains(r.registro);
        });
        if (nomeado || agora.at(i) != avisosAntesDaSincronizacao_.value(i))
            alvos.append(todos[i]->frame);
    }
    if (alvos.isEmpty())
        return;
    // The notices have just changed: the body takes their size now, not at its next layout pass,
    // so that their place is known.
    scroll_->widget()->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The lower first, then the upper: both in view where they fit, the upper one always.
    for (auto alvo = alvos.crbegin(); alvo != alvos.crend(); ++alvo)
        scroll_->ensureWidgetVisible(*alvo, 0, ThemeMetrics::kSpaceL);
}
