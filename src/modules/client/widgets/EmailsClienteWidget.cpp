#include "modules/client/widgets/EmailsClienteWidget.h"

#include "modules/client/widgets/ClienteSecaoHeader.h"
#include "platform/Clock.h"
#include "shared/theme/ThemeMetrics.h"

#include <QVBoxLayout>

using namespace ThemeMetrics;

EmailsClienteWidget::EmailsClienteWidget(std::optional<qint64> idCliente,
                                         const std::optional<QList<EmailCliente>> &emails,
                                         OnChanged onChanged, QWidget *parent)
    : QWidget(parent)
    , idCliente_(idCliente)
    , entrada_(emails)
    , onChanged_(std::move(onChanged))
    , vazio_(new QLabel(tr("Nenhum e-mail cadastrado"), this))
    , paginas_(new PagedCardView(this))
    , cartoes_(
          {.paginas = paginas_,
           .vazio = vazio_,
           .mostrar = [](EmailCard *card, const EmailCliente &email, bool podeRemover, bool podeDefinirPadrao,
                         bool preencher) { card->mostrar(email, podeRemover, podeDefinirPadrao, preencher); },
           .notificar =
               [this] {
                   if (onChanged_)
                       onChanged_(cartoes_.valores());
               },
           // The message's spelling is the one the users know.
           .mensagemUnicoPadrao = tr("Não é possível remover o único email padrão"),
           .voltarUmAoRemover = false}) {
    setObjectName(QStringLiteral("emailsClienteWidget"));
    auto *header = new ClienteSecaoHeader(tr("E-mails"), tr("Adicionar e-mail"), this);
    connect(header, &ClienteSecaoHeader::adicionar, this, &EmailsClienteWidget::adicionarEmail);
    vazio_->setObjectName(QStringLiteral("semEmails"));
    vazio_->setProperty("role", "hint");
    vazio_->setAlignment(Qt::AlignCenter);
    paginas_->setObjectName(QStringLiteral("emailsPaginas"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceS);
    layout->addWidget(header);
    layout->addWidget(vazio_);
    layout->addWidget(paginas_);

    if (emails && !emails->isEmpty())
        cartoes_.copiar(*emails);
    cartoes_.rebuild();
}

int EmailsClienteWidget::paginaAtual() const {
    return paginas_->currentIndex();
}

void EmailsClienteWidget::setEmails(const std::optional<QList<EmailCliente>> &emails) {
    const bool mudou =
        ListaComPadrao::mudou(entrada_, emails, [](const EmailCliente &a, const EmailCliente &b) {
            return a.id == b.id && a.idEmail == b.idEmail;
        });
    entrada_ = emails;
    if (mudou && emails && !emails->isEmpty())
        cartoes_.copiar(*emails);
}

void EmailsClienteWidget::adicionarEmail() {
    EmailCliente novo;
    novo.idCliente = idCliente_.value_or(0);
    novo.padrao = cartoes_.isEmpty();
    novo.dataCriacao = Clock::system().now();
    novo.sincronizado = false;
    cartoes_.adicionar(novo);
}
