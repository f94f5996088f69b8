#pragma once

#include "models/RotaExecucao.h"

#include <QWidget>

class Clock;
class DatabaseHelper;
class QVBoxLayout;
class RouteHistoryController;
class RouteTitleBar;

// "Histórico de Execuções": the runs of a date window with their route, state and times. "Ver
// detalhes" asks for the details screen through `verDetalhes`; "Atualizar" and F5 reload.
class RouteHistoryPage : public QWidget {
    Q_OBJECT
public:
    RouteHistoryPage(DatabaseHelper &db, Clock &clock, QWidget *parent = nullptr);

    RouteHistoryController &controller() { return *controller_; }
    RouteTitleBar *titleBar() const { return titleBar_; }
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
    RouteTitleBar *titleBar_;
    QVBoxLayout *corpo_;
    QWidget *atual_ = nullptr;
};
