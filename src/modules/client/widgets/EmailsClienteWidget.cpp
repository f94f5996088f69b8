/*
 * Fits the shared contact section and its card list to e-mail entries, by giving them the object
 * names, the texts and the callbacks that fill a card, report a change and tell two rows apart.
 */
#include "modules/client/widgets/EmailsClienteWidget.h"

EmailsClienteWidget::EmailsClienteWidget(std::optional<qint64> idCliente,
                                         const std::optional<QList<EmailCliente>> &emails,
                                         OnChanged onChanged, QWidget *parent)
    : SecaoContatosCliente({.secao = QStringLiteral("emailsClienteWidget"),
                            .vazio = QStringLiteral("semEmails"),
                            .paginas = QStringLiteral("emailsPaginas")},
                           {.titulo = tr("E-mails"),
                            .adicionar = tr("Adicionar e-mail"),
                            .vazio = tr("Nenhum e-mail cadastrado")},
                           parent)
    , idCliente_(idCliente)
    , onChanged_(std::move(onChanged))
    , cartoes_(
          {.paginas = paginas_,
           .vazio = vazio_,
           .mostrar = [](EmailCard *card, const EmailCliente &email, bool podeRemover, bool podeDefinirPadrao,
                         bool preencher) { card->mostrar(email, podeRemover, podeDefinirPadrao, preencher); },
           .notificar =
               [this] {
                   // The lambda reads cartoes_ when it runs, not when it is built, so it must not
                   // be called before cartoes_ is constructed.
                   if (onChanged_)
                       onChanged_(cartoes_.valores());
               },
           // The message's spelling is the one the users know.
           .mensagemUnicoPadrao = tr("Não é possível remover o único email padrão"),
           .voltarUmAoRemover = false,
           .mesmaLinha = [](const EmailCliente &a,
                            const EmailCliente &b) { return a.id == b.id && a.idEmail == b.idEmail; }}) {
    // Loaded in the body, when the callbacks above can already rely on every member.
    cartoes_.iniciar(emails);
}
