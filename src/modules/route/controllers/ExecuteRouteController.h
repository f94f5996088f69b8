#pragma once

#include "models/Cliente.h"
#include "models/Rota.h"
#include "models/RotaExecucao.h"
#include "modules/order/OrderFormLauncher.h"
#include "modules/route/controllers/ExecuteRouteDialogs.h"
#include "modules/route/models/StatusVisita.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

class AppStateProvider;
class Clock;
class DatabaseHelper;

// The outcomes of a run's clients in the order in which each client first got one: the save
// writes the rows in that order.
class StatusVisitas {
public:
    std::optional<StatusVisita> value(qint64 idCliente) const;
    bool contains(qint64 idCliente) const { return valores_.contains(idCliente); }
    // A client that already has an outcome keeps its place.
    void set(qint64 idCliente, StatusVisita status);
    void clear();
    int size() const { return int(ordem_.size()); }
    const QList<qint64> &ids() const { return ordem_; }
    int count(StatusVisita status) const;
    QHash<qint64, StatusVisita> toHash() const { return valores_; }

private:
    QList<qint64> ordem_;
    QHash<qint64, StatusVisita> valores_;
};

// The day's run of one route, as the execution screen works it: which clients it visits, what
// happened at each, where the salesperson stands, and the run's rows in rota_execucao and
// rota_execucao_status. Holds no widget: the screen draws from it and hands it the user's
// actions; questions go through ExecuteRouteDialogs, messages and navigation out as signals.
//
// Reads run on worker threads. Every write of the run (save, reset, skip, finish) goes through
// one process-wide lane that runs one write at a time in the order asked, each in one
// transaction, so overlapping saves never race on a (run, client) row and the table always
// holds one whole snapshot: the last one asked for.
class ExecuteRouteController : public QObject {
    Q_OBJECT
public:
    enum class Cor { erro, aviso, roxo, cinza };
    Q_ENUM(Cor)

    ExecuteRouteController(Rota rota, DatabaseHelper &database, AppStateProvider &appState, Clock &clock,
                           ExecuteRouteDialogs &dialogs, OrderFormLauncher &pedidos,
                           QObject *parent = nullptr);

    // Starts the load (once, when the screen opens).
    void carregar();

    const Rota &rota() const { return rota_; }
    const QList<Cliente> &clientes() const { return clientes_; }
    const StatusVisitas &statusVisitas() const { return statusVisitas_; }
    const QHash<qint64, qint64> &pedidosPorCliente() const { return pedidosPorCliente_; }
    // The client's order on the route can only be looked at (Pedido::somenteConsulta), as read
    // with the route's orders.
    bool pedidoSomenteConsulta(qint64 idCliente) const { return pedidosSomenteConsulta_.contains(idCliente); }
    const QHash<qint64, std::optional<QString>> &justificativas() const { return justificativas_; }
    const QSet<qint64> &clientesPulados() const { return clientesPulados_; }
    bool carregando() const { return carregando_; }
    int indiceAtual() const { return indiceAtual_; }
    const std::optional<RotaExecucao> &execucao() const { return execucao_; }

    bool temStatus(qint64 idCliente) const { return statusVisitas_.contains(idCliente); }
    std::optional<QString> justificativa(qint64 idCliente) const;
    ResumoExecucao resumo() const;

    // Writes the run and every outcome; `depois` runs once that write is done (also when it
    // failed: a failed save is only logged), provided this controller still lives.
    void salvarEstadoExecucao(std::function<void()> depois = {});
    // Shows the client at position p and saves without waiting.
    void irParaCliente(int posicao);
    // Offers to finish once no client is without an outcome.
    void perguntarFinalizarRota();
    // Confirms and finishes the run; on success the application returns to its first screen.
    void encerrarRota();
    void mostrarResumo();
    // The screen is closing: an open run is saved (not awaited; the write completes anyway).
    void aoFecharTela();

    // ---- Footer filter ("pendente", "atendido", "nao_atendido"; none: one client at a time) ----
    const std::optional<QString> &filtro() const { return filtro_; }
    static QString filtroLabel(const std::optional<QString> &filtro);
    // The clients the filter lists, in route order; clients visited without an outcome of
    // their own kind are listed only without a filter.
    QList<Cliente> clientesFiltrados() const;
    // The footer's choice. Showing one client, a filter also moves to the first client it
    // lists; in a list it only changes the list.
    void escolherFiltro(std::optional<QString> filtro);
    void limparFiltro();
    // A tap in the filtered list: that client, one at a time.
    void selecionarDaLista(int posicao);
    // The first position holding the current client (a route may hold a client twice).
    int posicaoMostrada() const;
    // The first position holding `idCliente`, or -1.
    int posicaoDe(qint64 idCliente) const;

    // ---- Visit actions ----
    // Opens the order form for the client and records how it was left.
    void iniciarPedido(const Cliente &cliente);
    // Asks for the justification of a visit without an order and records it.
    void marcarSemPedido(const Cliente &cliente);
    // Skips the current client and moves to the next one still without an outcome.
    void pularCliente();
    // The skipped clients still pending, to look at or to start an order from.
    void mostrarClientesPulados();
    QList<Cliente> clientesPuladosPendentes() const;

    // The client's own address as one line: endereco, numero, complemento, bairro, cidade and
    // uf as stored (not trimmed) when not empty, then "CEP: " and the postal code.
    static QString formatarEnderecoCompleto(const Cliente &cliente);
    // Where an open run resumes: the first client without an outcome from the saved position
    // on, else before it, else the saved position itself (the last client when the list has
    // since become shorter).
    int posicaoRetomada(int salva) const;

    // Blocks until every write of the lane is done (tests, shutdown).
    static void aguardarGravacoes();
    // Test seam: called on the writing thread before each outcome row of a save is written,
    // with the row's index; a hook that throws fails that save.
    using GanchoGravacao = std::function<void(int linha)>;
    static void setGanchoGravacaoParaTeste(GanchoGravacao gancho);

signals:
    void changed();
    void mensagem(const QString &texto, ExecuteRouteController::Cor cor, int duracaoMs);
    // Back to the route list (a finished run was not reset).
    void fecharTela();
    // Back to the application's first screen (the run was finished).
    void voltarAoInicio();

protected:
    void notificar() { emit changed(); }
    void mostrar(const QString &texto, Cor cor, int duracaoMs = 4000) {
        emit mensagem(texto, cor, duracaoMs);
    }

private:
    struct Inicio;
    struct Resto;
    void concluirInicio(Inicio inicio);
    void concluirCarga(QList<Cliente> clientes, Resto resto);
    void falhaCarga(const QString &texto);
    bool temSelecao() const;
    bool algumSemStatus() const;
    // What follows an outcome: the next client, or the summary (after the no-order dialog on
    // the last client), or the offer to finish once every client has an outcome.
    void proximoPasso(bool aposSemPedido);
    void abrirFormulario(const Cliente &cliente, std::optional<Pedido> pedido);
    void marcarPedidos(const QList<Pedido> &pedidos);
    bool correspondeFiltro(const Cliente &cliente, const QString &filtro) const;

    Rota rota_;
    DatabaseHelper &database_;
    AppStateProvider &appState_;
    Clock &clock_;
    ExecuteRouteDialogs &dialogs_;
    OrderFormLauncher &pedidos_;

    QList<Cliente> clientes_;
    StatusVisitas statusVisitas_;
    QHash<qint64, qint64> pedidosPorCliente_;
    QSet<qint64> pedidosSomenteConsulta_; // by client, as pedidosPorCliente_
    QHash<qint64, std::optional<QString>> justificativas_;
    QSet<qint64> clientesPulados_;
    bool carregando_ = true;
    int indiceAtual_ = 0;
    std::optional<RotaExecucao> execucao_;
    std::optional<QString> filtro_;
};
