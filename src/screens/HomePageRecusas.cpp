// The home screen's notice of records the ERP refused: read from the reason each record keeps,
// so it outlives the run that met the refusal (and a restart) and goes once the records are
// corrected or sent. Syncing again cannot help them: the notice says what to correct.
#include "screens/HomePage.h"
#include "screens/HomePageShared.h"

#include "database/DatabaseHelper.h"
#include "providers/AppStateProvider.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/ErrorText.h"
#include "utils/WorkerTask.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainLabel.h"

#include <QDebug>
#include <QHBoxLayout>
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
    texts->addWidget(recusasTitulo_);
    texts->addWidget(recusasTexto_);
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
    recusasTitulo_->setText(total == 1 ? tr("O servidor recusou um registro")
                                       : tr("O servidor recusou %1 registros").arg(total));
    QStringList linhas;
    for (const RegistroRecusado &r : std::as_const(recusas_)) {
        if (linhas.size() == RegistroRecusado::kMostrados)
            break;
        linhas.append(r.registro + QStringLiteral(": ") + RegistroRecusado::motivoCurto(r.motivo));
    }
    if (total > linhas.size())
        linhas.append(tr("e mais %1.").arg(total - linhas.size()));
    linhas.append(total == 1 ? tr("Corrija-o e sincronize novamente para enviá-lo.")
                             : tr("Corrija-os e sincronize novamente para enviá-los."));
    recusasTexto_->setText(linhas.join(QLatin1Char('\n')));
}
