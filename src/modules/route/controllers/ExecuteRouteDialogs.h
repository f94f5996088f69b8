#pragma once

#include "models/Cliente.h"

#include <QList>
#include <QString>

#include <optional>

// The counts the finish dialog, the route summary and the execution footer show.
struct ResumoExecucao {
    int clientes = 0;  // clients of the route
    int visitados = 0; // clients with an outcome, whatever it is
    int comPedido = 0; // outcome "with order"
    int semPedido = 0; // outcome "without order"
    int pendentes = 0; // clients minus visited (a skipped client without outcome is pending)
    int pulados = 0;   // skipped clients still without an outcome

    bool operator==(const ResumoExecucao &) const = default;
};

// The salesperson's answer to "Sem Pedido": the justification chosen or typed, if any.
struct RespostaSemPedido {
    std::optional<QString> justificativa;
};

// What the salesperson chose in the list of skipped clients.
struct EscolhaPulado {
    enum class Acao { verCliente, iniciarPedido };
    Acao acao = Acao::verCliente;
    qint64 idCliente = 0;
};

// The questions the route execution asks the salesperson. The screen answers them with modal
// dialogs; tests answer from a script. Each call returns once the dialog is closed.
class ExecuteRouteDialogs {
public:
    virtual ~ExecuteRouteDialogs() = default;

    // "Rota já executada": today's run is finished; true for "Sim, Resetar".
    virtual bool confirmarReset(int quantidadePedidos) = 0;
    // "Todos os clientes foram atendidos": true for "Finalizar Rota".
    virtual bool oferecerFinalizar() = 0;
    // "Encerrar Rota" with the counts; true to finish the run.
    virtual bool confirmarEncerrar(const ResumoExecucao &resumo) = 0;
    // "Resumo da Rota", closed with "OK".
    virtual void mostrarResumo(const ResumoExecucao &resumo) = 0;
    // "Sem Pedido" for the client; none when cancelled or dismissed.
    virtual std::optional<RespostaSemPedido> perguntarSemPedido(const Cliente &cliente) = 0;
    // "Clientes Pulados (n)" over the skipped clients still pending; none when closed.
    virtual std::optional<EscolhaPulado> escolherPulado(const QList<Cliente> &pulados) = 0;
};
