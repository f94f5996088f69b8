// The home screen's notice of records that did not reach the ERP: read from the reason each
// record keeps, so it outlives the run that met it (and a restart) and goes once the records are
// corrected or sent. Each line says what the seller can do, in the run's own words; a refused
// cancellation, which nothing here corrects, can be dismissed once settled with the office.
#include "screens/HomePage.h"
#include "screens/HomePageShared.h"

#include "database/DatabaseHelper.h"
#include "providers/AppStateProvider.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/ErrorText.h"
#include "utils/WorkerTask.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainLabel.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;
using namespace homepage;

QWidget *HomePage::buildRecusasAviso() {
    recusasAviso_ = new QFrame(this);
    recusasAviso_->setObjectName(QStringLiteral("recusasAviso"));
    auto *row = new QHBoxLayout(recusasAviso_);
    row->setContentsMargins(kSpaceL, kSpaceM, kSpaceL, kSpaceM);
    row->setSpacing(kSpaceM);
    row->addWidget(
        new IconLabel(&PaintedIcons::syncProblem, &AppTheme::Colors::error, kIconSize + 6, recusasAviso_), 0,
        Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    recusasTitulo_ = new PlainLabel(QString(), "cardTitle", recusasAviso_);
    recusasTitulo_->setObjectName(QStringLiteral("recusasAvisoTitulo"));
    recusasTexto_ = new PlainLabel(QString(), nullptr, recusasAviso_);
    recusasTexto_->setObjectName(QStringLiteral("recusasAvisoTexto"));
    recusasDispensar_ = new QPushButton(tr("Dispensar cancelamentos recusados"), recusasAviso_);
    recusasDispensar_->setObjectName(QStringLiteral("recusasAvisoDispensar"));
    recusasDispensar_->setToolTip(tr("Depois de resolver com o escritório: o pedido deixa de esperar o "
                                     "cancelamento e volta a seguir o ERP."));
    connect(recusasDispensar_, &QPushButton::clicked, this, &HomePage::dispensarCancelamentosRecusados);
    texts->addWidget(recusasTitulo_);
    texts->addWidget(recusasTexto_);
    texts->addWidget(recusasDispensar_, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    recusasAviso_->hide();
    return recusasAviso_;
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
                return;
            }
            recusas_ = std::move(*outcome.value);
            refreshRecusas();
            emit recusasCarregadas();
        });
}

void HomePage::refreshRecusas() {
    recusasAviso_->setVisible(!recusas_.isEmpty());
    if (recusas_.isEmpty())
        return;
    const int total = int(recusas_.size());
    recusasTitulo_->setText(RegistroRecusado::titulo(recusas_));
    recusasTexto_->setText(RegistroRecusado::linhas(recusas_, total).join(QLatin1Char('\n')));
    recusasDispensar_->setVisible(!cancelamentosDispensaveis().isEmpty());
}

QList<RegistroRecusado> HomePage::cancelamentosDispensaveis() const {
    // Every one the notice counts, shown or behind "E mais": the question lists each.
    QList<RegistroRecusado> cancelamentos;
    for (const RegistroRecusado &r : RegistroRecusado::ordenados(recusas_))
        if (r.idPedido)
            cancelamentos.append(r);
    return cancelamentos;
}

void HomePage::dispensarCancelamentosRecusados() {
    const QList<RegistroRecusado> cancelamentos = cancelamentosDispensaveis();
    if (cancelamentos.isEmpty())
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
        tr("Dispensar"), this);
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
