/*
 * Connects the section's frame to cartoes_, which holds the working list, and supplies the phone
 * types. The base class is constructed first, so paginas_ and vazio_ already exist when they are
 * passed on. Changes come back through the notificar callback, which sends the complete list to
 * onChanged_.
 */
#include "modules/client/widgets/TelefonesClienteWidget.h"

#include "database/DatabaseHelper.h"

#include <QDebug>

// Without a database argument the shared instance is used. Either way only a reference is kept, so
// the database must outlive the widget.
TelefonesClienteWidget::TelefonesClienteWidget(std::optional<qint64> idCliente, qint64 codFilial,
                                               const std::optional<QList<TelefoneCliente>> &telefones,
                                               OnChanged onChanged, QWidget *parent, DatabaseHelper *database)
    : SecaoContatosCliente({.secao = QStringLiteral("telefonesClienteWidget"),
                            .vazio = QStringLiteral("semTelefones"),
                            .paginas = QStringLiteral("telefonesPaginas")},
                           {.titulo = tr("Telefones"),
                            .adicionar = tr("Adicionar telefone"),
                            .vazio = tr("Nenhum telefone cadastrado")},
                           parent)
    , idCliente_(idCliente)
    , codFilial_(codFilial)
    , onChanged_(std::move(onChanged))
    , database_(database ? *database : DatabaseHelper::instance())
    , cartoes_({.paginas = paginas_,
                .vazio = vazio_,
                .mostrar =
                    [this](TelefoneCard *card, const TelefoneCliente &telefone, bool podeRemover,
                           bool podeDefinirPadrao, bool preencher) {
                        // tiposTelefone_ is read at each showing, not captured by value, so cards
                        // shown after the types load receive them.
                        card->mostrar(telefone, tiposTelefone_, podeRemover, podeDefinirPadrao, preencher);
                    },
                .notificar =
                    [this] {
                        if (onChanged_)
                            onChanged_(cartoes_.valores());
                    },
                .mensagemUnicoPadrao = tr("Não é possível remover o único telefone padrão"),
                .voltarUmAoRemover = true,
                .mesmaLinha =
                    [](const TelefoneCliente &a, const TelefoneCliente &b) {
                        return a.id == b.id && a.idTelefone == b.idTelefone;
                    }}) {
    cartoes_.iniciar(telefones);
    carregarTiposTelefone();
}

// Both reads go into a local list, so a failure leaves tiposTelefone_ as it was: empty on the
// first load, where the cards show the synchronisation text instead of the combo. The rebuild runs
// in either case, since the cards started by iniciar() were set up before the types were read.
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
