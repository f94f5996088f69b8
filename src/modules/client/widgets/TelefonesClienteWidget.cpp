#include "modules/client/widgets/TelefonesClienteWidget.h"

#include "database/DatabaseHelper.h"
#include "modules/client/widgets/ClienteSecaoHeader.h"
#include "platform/Clock.h"
#include "shared/theme/ThemeMetrics.h"

#include <QDebug>
#include <QVBoxLayout>

using namespace ThemeMetrics;

TelefonesClienteWidget::TelefonesClienteWidget(std::optional<qint64> idCliente, qint64 codFilial,
                                               const std::optional<QList<TelefoneCliente>> &telefones,
                                               OnChanged onChanged, QWidget *parent, DatabaseHelper *database)
    : QWidget(parent)
    , idCliente_(idCliente)
    , codFilial_(codFilial)
    , entrada_(telefones)
    , onChanged_(std::move(onChanged))
    , database_(database ? *database : DatabaseHelper::instance())
    , vazio_(new QLabel(tr("Nenhum telefone cadastrado"), this))
    , paginas_(new PagedCardView(this))
    , cartoes_({.paginas = paginas_,
                .vazio = vazio_,
                .mostrar =
                    [this](TelefoneCard *card, const TelefoneCliente &telefone, bool podeRemover,
                           bool podeDefinirPadrao, bool preencher) {
                        card->mostrar(telefone, tiposTelefone_, podeRemover, podeDefinirPadrao, preencher);
                    },
                .notificar =
                    [this] {
                        if (onChanged_)
                            onChanged_(cartoes_.valores());
                    },
                .mensagemUnicoPadrao = tr("Não é possível remover o único telefone padrão"),
                .voltarUmAoRemover = true}) {
    setObjectName(QStringLiteral("telefonesClienteWidget"));
    auto *header = new ClienteSecaoHeader(tr("Telefones"), tr("Adicionar telefone"), this);
    connect(header, &ClienteSecaoHeader::adicionar, this, &TelefonesClienteWidget::adicionarTelefone);
    vazio_->setObjectName(QStringLiteral("semTelefones"));
    vazio_->setProperty("role", "hint");
    vazio_->setAlignment(Qt::AlignCenter);
    paginas_->setObjectName(QStringLiteral("telefonesPaginas"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceS);
    layout->addWidget(header);
    layout->addWidget(vazio_);
    layout->addWidget(paginas_);

    if (telefones && !telefones->isEmpty())
        cartoes_.copiar(*telefones);
    cartoes_.rebuild();
    carregarTiposTelefone();
}

int TelefonesClienteWidget::paginaAtual() const {
    return paginas_->currentIndex();
}

void TelefonesClienteWidget::setTelefones(const std::optional<QList<TelefoneCliente>> &telefones) {
    const bool mudou =
        ListaComPadrao::mudou(entrada_, telefones, [](const TelefoneCliente &a, const TelefoneCliente &b) {
            return a.id == b.id && a.idTelefone == b.idTelefone;
        });
    entrada_ = telefones;
    if (mudou && telefones && !telefones->isEmpty())
        cartoes_.copiar(*telefones);
}

void TelefonesClienteWidget::carregarTiposTelefone() {
    try {
        QList<TipoTelefone> tipos = database_.getAllTiposTelefone(codFilial_);
        // A branch without its own types offers every branch's.
        if (tipos.isEmpty())
            tipos = database_.getAllTiposTelefone();
        tiposTelefone_ = tipos;
    } catch (const std::exception &e) {
        qWarning().noquote() << "❌ [TELEFONES WIDGET] Erro ao carregar tipos de telefone: " +
                                    QString::fromUtf8(e.what());
    }
    cartoes_.rebuild();
}

void TelefonesClienteWidget::adicionarTelefone() {
    TelefoneCliente novo;
    novo.idCliente = idCliente_.value_or(0);
    novo.padrao = cartoes_.isEmpty();
    novo.dataCriacao = Clock::system().now();
    novo.sincronizado = false;
    cartoes_.adicionar(novo);
}
