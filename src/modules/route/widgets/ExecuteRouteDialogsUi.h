#pragma once

#include "modules/route/controllers/ExecuteRouteDialogs.h"

class QWidget;
class RouteDialog;

// The route execution's questions as modal dialogs over the execution screen.
class ExecuteRouteDialogsUi : public ExecuteRouteDialogs {
public:
    explicit ExecuteRouteDialogsUi(QWidget *parent);

    bool confirmarReset(int quantidadePedidos) override;
    bool oferecerFinalizar() override;
    bool confirmarEncerrar(const ResumoExecucao &resumo) override;
    void mostrarResumo(const ResumoExecucao &resumo) override;
    std::optional<RespostaSemPedido> perguntarSemPedido(const Cliente &cliente) override;
    std::optional<EscolhaPulado> escolherPulado(const QList<Cliente> &pulados) override;

    // The dialogs themselves (not yet shown), for the screen tests.
    static RouteDialog *resetDialog(int quantidadePedidos, QWidget *parent);
    static RouteDialog *finalizarDialog(QWidget *parent);
    static RouteDialog *encerrarDialog(const ResumoExecucao &resumo, QWidget *parent);
    static RouteDialog *resumoDialog(const ResumoExecucao &resumo, QWidget *parent);

private:
    QWidget *parent_;
};
