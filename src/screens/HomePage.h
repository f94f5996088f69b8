#pragma once

#include "models/Loja.h"
#include "services/LojasPermitidas.h"
#include "widgets/ThemedIcon.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class AppStateProvider;
class Clock;
class DatabaseHelper;
class ElidedLabel;
class MenuCard;
class Navigator;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class SyncRateLimitProvider;

// What the home screen works with. The application passes the process-wide objects; tests pass
// their own database, clock and a scripted grant source.
struct HomeContext {
    Navigator &navigator;
    AppStateProvider &appState;
    SyncRateLimitProvider &syncRateLimit;
    DatabaseHelper &database;
    const Clock &clock;
    // The branches the ERP grants a person; asked on a worker.
    LojasPermitidas::ConsultaFiliais consultaFiliais;
    // Forgets the remembered login, so the next start shows the login form.
    std::function<void()> esquecerLoginLembrado;
};

// The hub the login leads to ("/home"): the store to work in (limited to the branches the ERP
// grants), the seller, the last synchronisation, the finished orders still to send, a warning
// while the last synchronisation stayed incomplete, the four work areas, the settings and the
// logout. It follows every change of the application state.
class HomePage : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kLogoResource = ":/assets/images/Corvenne_semfundo.png";
    static constexpr int kLogoHeight = 32;

    struct MenuEntry {
        const char *id; // object name of its card: "menu_" + id
        IconPainter icon;
        QString title;
        QColor accent;
        // The order list: its closing recounts the orders to send, and its card carries the count.
        bool pedidos = false;
        // Builds the screen; it is pushed on the navigator and closed on its backRequested().
        std::function<QWidget *(const HomeContext &)> page;
    };
    // The menu, in order. Point an entry at its screen here.
    static QList<MenuEntry> menu();

    static QColor badgeColor(int pedidosAEnviar);

    explicit HomePage(HomeContext context, QWidget *parent = nullptr);
    ~HomePage() override;

    // Application state, offered stores and choice, ERP host and orders to send. Also runs after
    // every successful synchronisation. Ends with dadosCarregados(), unless a local read failed
    // (the screen then keeps what it showed).
    void carregarDados();
    void carregarPedidosAEnviar();
    void carregarUltimaSincronizacao();

    const QList<Loja> &lojas() const { return lojas_; }
    const std::optional<Loja> &lojaSelecionada() const { return lojaSelecionada_; }
    bool temMultiplasLojas() const { return temMultiplasLojas_; }
    int pedidosAEnviar() const { return pedidosAEnviar_; }
    const std::optional<QString> &hostDrevant() const { return hostDrevant_; }

signals:
    void dadosCarregados();

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void fecharPaginaAberta();

private:
    QWidget *buildTitleBar();
    QWidget *buildBody();
    QWidget *buildStoreCard();
    QWidget *buildMenu();
    QWidget *buildBottomBar();

    // Keeps the chosen store in step with the application state.
    void onAppStateChanged();
    void aplicarOferta(int geracao, const LojasPermitidas::Oferta &oferta);
    void escolherLoja(int index);
    void lerHostDrevant();
    void abrir(const MenuEntry &entry);
    void abrirConfiguracoes();
    void sair();
    // Still the screen the user works on (not left by logout or deleted).
    bool ativa() const;

    void refresh();
    void refreshColors();
    void refreshStoreCard();
    void refreshMenu();
    void refreshBottomBar();
    void refreshServerIndicator();

    HomeContext context_;

    QList<Loja> lojas_;
    std::optional<Loja> lojaSelecionada_;
    bool temMultiplasLojas_ = false;
    int pedidosAEnviar_ = 0;
    std::optional<QDateTime> ultimaSincronizacao_;
    std::optional<QString> hostDrevant_;
    int geracaoCarga_ = 0; // only the latest load applies its result
    bool encerrada_ = false;

    QFrame *titleBar_ = nullptr;
    QToolButton *logo_ = nullptr;
    QLabel *serverIndicator_ = nullptr;
    QFrame *banner_ = nullptr;
    ElidedLabel *lojaLabel_ = nullptr;
    QComboBox *lojaSelector_ = nullptr;
    QWidget *vendedorLine_ = nullptr;
    QLabel *vendedorLabel_ = nullptr;
    QFrame *vendedorAviso_ = nullptr;
    QLabel *vendedorAvisoText_ = nullptr;
    QWidget *menu_ = nullptr;
    MenuCard *pedidosCard_ = nullptr;
    QFrame *semAcesso_ = nullptr;
    QLabel *semAcessoIcon_ = nullptr;
    QLabel *semAcessoText_ = nullptr;
    QFrame *bottomBar_ = nullptr;
    QLabel *ultimaSincronizacaoIcon_ = nullptr;
    QLabel *ultimaSincronizacaoLabel_ = nullptr;
    QPushButton *syncButton_ = nullptr;
};
