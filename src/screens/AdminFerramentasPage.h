#pragma once

#include <QWidget>

class AppStateProvider;
class DatabaseHelper;

// The support user's tools to empty local data, so that the next synchronisation fetches it
// again: the whole database, or all orders, payment forms or payment conditions. Nothing is
// sent to the server. Each asks first; only the red button of its dialog goes ahead.
class AdminFerramentasPage : public QWidget {
    Q_OBJECT
public:
    AdminFerramentasPage(DatabaseHelper &database, AppStateProvider &appState, QWidget *parent = nullptr);

signals:
    void backRequested();

private:
    struct Acao;
    QWidget *buildNote(QWidget *parent);
    QWidget *buildCriticalCard(QWidget *parent);
    QWidget *actionButton(const Acao &acao, QWidget *parent);
    void executar(const Acao &acao);

    DatabaseHelper &database_;
    AppStateProvider &appState_;
};
