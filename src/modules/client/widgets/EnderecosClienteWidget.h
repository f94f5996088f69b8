#pragma once

#include "models/EnderecoCliente.h"
#include "models/TipoEndereco.h"
#include "modules/client/widgets/EnderecoCardWidget.h"

#include <QWidget>

#include <functional>
#include <optional>

class BusyIndicator;
class ClienteSecaoHeader;
class DatabaseHelper;
class PagedCardView;
class QLabel;

// The addresses section of the client form: the client's addresses one card at a time, the
// address types of the branch, and the rules of the list (EnderecosRegras): always one address
// once loaded, one default address standing first, default types only on it. Hands the whole
// working list to the form after every change; writes nothing (the form's save does).
//
// Each card follows its address when the list reorders, so what the user typed stays on the card
// of that address until atualizarTodosEnderecos collects it.
class EnderecosClienteWidget : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QList<EnderecoCliente> &)>;

    // codFilial: the selected store's branch code (the form passes 1 without one). enderecos: the
    // form's list, none when it holds no address. The types load right after construction.
    EnderecosClienteWidget(std::optional<qint64> idCliente, qint64 codFilial,
                           const std::optional<QList<EnderecoCliente>> &enderecos, OnChanged onChanged,
                           QWidget *parent = nullptr,
                           const EnderecoCardWidget::Dependencias &dependencias = {});

    // The form's list after a rebuild; taken over only when it differs in rows or street fields.
    void setEnderecos(const std::optional<QList<EnderecoCliente>> &enderecos);

    // Collects every card's fields into the list, keeps one default and hands the list on. The
    // form calls it before saving.
    void atualizarTodosEnderecos();

    QList<EnderecoCliente> enderecos() const { return enderecos_; }
    QList<TipoEndereco> tiposEndereco() const { return tiposEndereco_; }
    bool carregando() const { return carregando_; }
    int paginaAtual() const;
    EnderecoCardWidget *card(int posicao) const;

signals:
    // The types' load has ended (found, empty or failed).
    void tiposCarregados();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The cards' height follows the window's.
    void ajustarAlturaCartoes();
    void carregarTiposEndereco();
    void criarEnderecoPadrao();
    void adicionarEndereco();
    void atualizarEndereco(EnderecoCardWidget *card, const EnderecoCliente &endereco);
    void definirComoPadrao(EnderecoCardWidget *card);
    void removerEndereco(EnderecoCardWidget *card);
    int posicaoDo(const EnderecoCardWidget *card) const;
    EnderecoCardWidget *novoCard();
    void recriarCards();
    void mostrarCards();
    void notificar();

    std::optional<qint64> idCliente_;
    qint64 codFilial_;
    std::optional<QList<EnderecoCliente>> entrada_;
    OnChanged onChanged_;
    EnderecoCardWidget::Dependencias dependencias_;
    DatabaseHelper &database_;
    QList<EnderecoCliente> enderecos_;
    QList<TipoEndereco> tiposEndereco_;
    bool carregando_ = false;

    ClienteSecaoHeader *header_;
    BusyIndicator *progresso_;
    QLabel *vazio_;
    PagedCardView *paginas_;
};
