#pragma once

#include "models/Cliente.h"
#include "models/Loja.h"
#include "modules/client/screens/ClientFormPage.h"
#include "modules/client/services/ClienteListaEstado.h"
#include "modules/client/widgets/ClienteCardDelegate.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ClienteListaModel;
class DatabaseHelper;
class GlassCard;
class Navigator;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class RodapeStatusClientesWidget;
class RouteObserver;
class SenhaBloqueioService;
class ToggleSwitch;

// The seller's list of every client on this device: one card per client with its status, NFe
// and upload-error marks, a search over the lists in memory, the status filter of the footer,
// and, with a store selected, the store links behind the lock PIN. Opens the client form for a
// new or an existing client and loads again whenever a page opened above it closes.
class ClientListPage : public QWidget {
    Q_OBJECT
public:
    struct Dependencias {
        DatabaseHelper *database = nullptr; // the process's one by default
        // The selected store, read at each load, build and link change.
        std::function<std::optional<Loja>()> loja;
        Navigator *navigator = nullptr;      // opens the client form; none: the form is not opened
        RouteObserver *observador = nullptr; // the process's one by default
        SenhaBloqueioService *senha = nullptr;
        // What the client form needs besides the store (lookups, position, map).
        std::function<ClientFormPage::Dependencias()> formulario;
    };

    explicit ClientListPage(Dependencias dependencias, QWidget *parent = nullptr);
    ~ClientListPage() override;

    void carregarClientes();
    // The card's "Vinculado:" switch turned to `vincular`.
    void alterarVinculoLoja(const Cliente &cliente, bool vincular);
    void mostrarProblemasNFe(const Cliente &cliente);
    // The upload-error dialog: the client's own reason and its refused contacts, read with the
    // card's other details on a worker; before they arrive the dialog waits for them.
    void mostrarErroEnvio(const Cliente &cliente);
    void abrirFormulario(const std::optional<Cliente> &cliente);

    const ClienteListaEstado &estado() const { return estado_; }
    bool carregando() const { return carregando_; }
    // Only the first screenful is on show while the whole list is read.
    bool mostrandoPrevia() const { return previa_; }
    QListView *lista() const { return lista_; }
    ClienteCardDelegate *delegate() const { return delegate_; }
    ClienteListaModel *model() const { return model_; }
    RodapeStatusClientesWidget *rodape() const { return rodape_; }
    QMenu *menuAberto() const { return menu_; }

signals:
    void backRequested();
    // The first clients of the page's first load are on show, ahead of the whole list.
    void primeiraTelaMostrada();
    // The client list of a load is on show.
    void carregamentoConcluido();
    // The responsible names or the default addresses of a load arrived.
    void complementoCarregado();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildTopo();
    QWidget *buildBusca();
    QWidget *buildVinculados();
    QWidget *buildCorpo();
    void agendarRecarga();
    void lerTudo(int carga, const std::optional<Loja> &loja);
    void mostrarCarga(ClienteListaEstado::Preparo preparo, const QList<qint64> &vinculados, int versao,
                      const std::optional<Loja> &loja);
    void carregarComplementos();
    void onBuscaChanged(const QString &texto);
    // Hands the state's list on show to the model when it changed, else redraws the cards.
    void sincronizarModelo();
    void atualizarTela();
    void acionado(const QModelIndex &index, ClienteCardDelegate::Area area);
    void posicionarBotaoNovo();
    std::optional<Loja> lojaAtual() const;

    Dependencias dependencias_;
    DatabaseHelper &database_;
    ClienteListaEstado estado_;
    bool carregando_ = true;
    bool previa_ = false;
    int cargaAtual_ = 0; // numbers the loads; a first screenful is shown only for the newest
    bool recargaAgendada_ = false;
    bool temLoja_ = false;

    QLabel *subtitulo_ = nullptr;
    QLineEdit *busca_ = nullptr;
    QToolButton *limparBusca_ = nullptr;
    QLabel *resultado_ = nullptr;
    QWidget *vinculadosCard_ = nullptr;
    QLabel *vinculadosContagem_ = nullptr;
    QLabel *vinculadosIcone_ = nullptr;
    ToggleSwitch *somenteVinculados_ = nullptr;
    QStackedWidget *corpo_ = nullptr;
    QWidget *carregandoView_ = nullptr;
    QWidget *vazioView_ = nullptr;
    QLabel *vazioIcone_ = nullptr;
    QLabel *vazioMensagem_ = nullptr;
    QLabel *vazioDica_ = nullptr;
    QListView *lista_ = nullptr;
    ClienteListaModel *model_ = nullptr;
    ClienteCardDelegate *delegate_ = nullptr;
    QToolButton *novo_ = nullptr;
    RodapeStatusClientesWidget *rodape_ = nullptr;
    QPointer<QMenu> menu_;
    std::optional<qint64> erroAguardado_; // the client whose error dialog waits for its details
};
