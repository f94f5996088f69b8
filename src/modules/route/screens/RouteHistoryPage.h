#pragma once

#include "models/RotaExecucao.h"

#include "modules/route/widgets/RoutePage.h"

class Clock;
class DatabaseHelper;
class RouteHistoryController;

// "Histórico de Execuções": the runs of a date window with their route, state and times. "Ver
// detalhes" asks for the details screen through `verDetalhes`; "Atualizar" and F5 reload.
class RouteHistoryPage : public RoutePage {
    Q_OBJECT
public:
    RouteHistoryPage(DatabaseHelper &db, Clock &clock, QWidget *parent = nullptr);

    RouteHistoryController &controller() { return *controller_; }
    // The filter dialog over this page (modal); returns once it closes.
    void mostrarFiltros();

signals:
    void sair();
    void verDetalhes(const RotaExecucao &execucao);

private:
    void redesenhar();
    QWidget *buildLinha(const RotaExecucao &execucao, const QString &nome);

    Clock &clock_;
    RouteHistoryController *controller_;
};
