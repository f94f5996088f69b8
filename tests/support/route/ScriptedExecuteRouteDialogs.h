/*
 * Replaces the route execution's dialogs with immediate answers. Each question follows the same
 * order: it is logged in perguntas with any data it showed, then durante runs through abrir(), and
 * only then is the preset answer read. A test can therefore inspect the log, or still change the
 * answer, from inside durante.
 */
#pragma once

#include "modules/route/controllers/ExecuteRouteDialogs.h"

#include <QList>
#include <QString>

#include <functional>

// Answers the route execution's questions from preset answers and records what was asked.
class ScriptedExecuteRouteDialogs : public ExecuteRouteDialogs {
public:
    bool respostaReset = false;
    bool respostaFinalizar = false;
    bool respostaEncerrar = false;
    // Empty until a test sets it, and returned empty in that case; escolhaPulado works the same
    // way.
    std::optional<RespostaSemPedido> respostaSemPedido;
    std::optional<EscolhaPulado> escolhaPulado;
    QList<QList<Cliente>> puladosMostrados;
    // Runs while a dialog is "open" (a test can close the screen meanwhile).
    std::function<void()> durante;

    QStringList perguntas; // "reset:3", "finalizar", "encerrar", "resumo",
                           // "semPedido:<name>", "pulados:<n>"
    QList<ResumoExecucao> resumos;

    bool confirmarReset(int quantidadePedidos) override {
        perguntas << QStringLiteral("reset:%1").arg(quantidadePedidos);
        abrir();
        return respostaReset;
    }
    bool oferecerFinalizar() override {
        perguntas << QStringLiteral("finalizar");
        abrir();
        return respostaFinalizar;
    }
    bool confirmarEncerrar(const ResumoExecucao &resumo) override {
        perguntas << QStringLiteral("encerrar");
        // mostrarResumo() appends to the same list, so resumos follows the order of those two
        // calls and its positions do not match those in perguntas.
        resumos << resumo;
        abrir();
        return respostaEncerrar;
    }
    void mostrarResumo(const ResumoExecucao &resumo) override {
        perguntas << QStringLiteral("resumo");
        resumos << resumo;
        abrir();
    }

    std::optional<RespostaSemPedido> perguntarSemPedido(const Cliente &cliente) override {
        perguntas << QStringLiteral("semPedido:") + cliente.razaoSocial;
        abrir();
        return respostaSemPedido;
    }
    std::optional<EscolhaPulado> escolherPulado(const QList<Cliente> &pulados) override {
        // Two skipped clients log "pulados:2", and the list itself is kept in puladosMostrados.
        perguntas << QStringLiteral("pulados:%1").arg(pulados.size());
        puladosMostrados << pulados;
        abrir();
        return escolhaPulado;
    }

private:
    // The check is needed because calling an empty std::function throws.
    void abrir() {
        if (durante)
            durante();
    }
};
