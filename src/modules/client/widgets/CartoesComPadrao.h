#pragma once

#include "modules/client/services/ListaComPadrao.h"
#include "platform/Clock.h"
#include "widgets/MessageBar.h"
#include "widgets/PagedCardView.h"

#include <QLabel>

#include <functional>
#include <optional>

// The working list of a contact section (phones, e-mails) and its cards, one per position in a
// PagedCardView: the default-entry rules of ListaComPadrao, the page to show after each change,
// and which card must refill its fields (another entry now at its position) and which must keep
// what the user is typing (its own entry, edited).
//
// Card is a widget with the callbacks onRemover, onDefinirPadrao and onChanged(const T &); T is
// a contact row of the client (idCliente, padrao, dataCriacao, sincronizado).
template <typename T, typename Card> class CartoesComPadrao {
public:
    struct Config {
        PagedCardView *paginas = nullptr;
        QLabel *vazio = nullptr; // shown instead of the cards while the list is empty
        // Shows an entry on its card: (card, entry, podeRemover, podeDefinirPadrao, preencher).
        std::function<void(Card *, const T &, bool, bool, bool)> mostrar;
        std::function<void()> notificar; // after every change, with valores()
        QString mensagemUnicoPadrao;     // the refusal to remove the only default entry
        // After a removal the view shows the entry before the removed one (phones); otherwise it
        // stays on its page, which then holds the next entry (e-mails).
        bool voltarUmAoRemover = false;
        // The same row of the form's list, by local and ERP id.
        std::function<bool(const T &, const T &)> mesmaLinha;
    };

    explicit CartoesComPadrao(Config config)
        : config_(std::move(config)) {}

    QList<T> valores() const { return ListaComPadrao::valores(itens_); }
    int size() const { return int(itens_.size()); }
    bool isEmpty() const { return itens_.isEmpty(); }

    // The form's list as the section starts.
    void iniciar(const std::optional<QList<T>> &lista) {
        entrada_ = lista;
        if (lista && !lista->isEmpty())
            copiar(*lista);
        rebuild();
    }

    // The form's list after a rebuild; taken over only when it is another list (other length, or
    // another row at some position).
    void receber(const std::optional<QList<T>> &lista) {
        const bool mudou = ListaComPadrao::mudou(entrada_, lista, config_.mesmaLinha);
        entrada_ = lista;
        if (mudou && lista && !lista->isEmpty())
            copiar(*lista);
    }

    // A new entry of the client, not yet synchronised; the default when it is the first.
    void adicionarNovo(std::optional<qint64> idCliente) {
        T novo;
        novo.idCliente = idCliente.value_or(0);
        novo.padrao = isEmpty();
        novo.dataCriacao = Clock::system().now();
        novo.sincronizado = false;
        adicionar(novo);
    }

    // A copy of the form's list; every card refills.
    void copiar(const QList<T> &lista) {
        itens_.clear();
        for (const T &valor : lista)
            itens_.append({valor, proximaChave_++});
        rebuild();
    }

    void adicionar(const T &novo) {
        itens_.append({novo, proximaChave_++});
        rebuild();
        config_.paginas->setCurrentIndex(size() - 1);
        config_.notificar();
    }

    void atualizar(int posicao, const T &editado) {
        const quint64 mostrada = chaveNaPagina(config_.paginas->currentIndex());
        ListaComPadrao::atualizar(itens_, posicao, editado);
        rebuild();
        // The view keeps showing the entry it showed, wherever that moved.
        for (int i = 0; i < size(); ++i)
            if (itens_[i].chave == mostrada)
                config_.paginas->setCurrentIndex(i);
        config_.notificar();
    }

    void definirComoPadrao(int posicao) {
        ListaComPadrao::definirComoPadrao(itens_, posicao);
        rebuild();
        config_.paginas->setCurrentIndex(0);
        config_.notificar();
    }

    void remover(int posicao) {
        const int pagina = config_.paginas->currentIndex();
        if (!ListaComPadrao::remover(itens_, posicao)) {
            MessageBar::error(config_.paginas, config_.mensagemUnicoPadrao, MessageBar::kDefaultDurationMs);
            return;
        }
        rebuild();
        config_.paginas->setCurrentIndex(config_.voltarUmAoRemover ? std::max(posicao - 1, 0) : pagina);
        config_.notificar();
    }

    // Brings the cards in line with the list.
    void rebuild() {
        PagedCardView *paginas = config_.paginas;
        while (paginas->count() > size()) {
            // Later: the card may be the one whose button asked for the removal.
            paginas->takeCard(paginas->count() - 1)->deleteLater();
            chavesMostradas_.removeLast();
        }
        const bool podeRemover = size() >= 2;
        for (int i = 0; i < size(); ++i) {
            if (i == paginas->count()) {
                auto *card = new Card;
                card->onRemover = [this, i] { remover(i); };
                card->onDefinirPadrao = [this, i] { definirComoPadrao(i); };
                card->onChanged = [this, i](const T &valor) { atualizar(i, valor); };
                paginas->addCard(card);
                chavesMostradas_.append(0);
            }
            const ItemComPadrao<T> &item = itens_[i];
            const bool outraEntrada = chavesMostradas_[i] != item.chave;
            chavesMostradas_[i] = item.chave;
            config_.mostrar(static_cast<Card *>(paginas->card(i)), item.valor, podeRemover,
                            !item.valor.padrao, outraEntrada);
        }
        if (config_.vazio)
            config_.vazio->setVisible(isEmpty());
        paginas->setVisible(!isEmpty());
    }

private:
    quint64 chaveNaPagina(int pagina) const {
        return pagina >= 0 && pagina < size() ? itens_[pagina].chave : 0;
    }

    Config config_;
    std::optional<QList<T>> entrada_; // the form's list as last given
    QList<ItemComPadrao<T>> itens_;
    QList<quint64> chavesMostradas_; // the entry each card shows, by position
    quint64 proximaChave_ = 1;
};
