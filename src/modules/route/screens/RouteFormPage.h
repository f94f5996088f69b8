#pragma once

#include "models/Rota.h"

#include <QWidget>

#include <optional>

class AppStateProvider;
class BusyButton;
class ClientesRotaDelegate;
class ClientesRotaModel;
class Clock;
class DatabaseHelper;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class RouteFormController;
class RouteTitleBar;

// "Nova Rota" / "Editar Rota": the route's name, its frequency with the next-run preview, and
// the store's clients to switch into the route and put in visit order. Emits `fechar` after a
// successful save and on the back action (which saves nothing).
class RouteFormPage : public QWidget {
    Q_OBJECT
public:
    RouteFormPage(std::optional<Rota> rota, DatabaseHelper &db, AppStateProvider &appState,
                  const Clock &clock, QWidget *parent = nullptr);

    RouteFormController &controller() { return *controller_; }
    RouteTitleBar *titleBar() const { return titleBar_; }
    QListView *clientesView() const { return clientesView_; }
    ClientesRotaModel *clientesModel() const { return model_; }
    // The start-date picker (now ± 365 days); a chosen day becomes the start.
    void escolherDataInicio();

signals:
    void fechar();

private:
    QWidget *buildFormulario();
    QWidget *buildFrequencia(QWidget *parent);
    QWidget *buildClientes(QWidget *parent);
    void atualizar();
    void salvar();
    static QLabel *erroLabel(const char *nome, QWidget *parent);
    static void mostrarErro(QLabel *label, const std::optional<QString> &erro);

    const Clock &clock_;
    RouteFormController *controller_;
    RouteTitleBar *titleBar_;
    QStackedWidget *corpo_;
    QLineEdit *nome_ = nullptr;
    QLabel *nomeErro_ = nullptr;
    QComboBox *tipo_ = nullptr;
    QWidget *diaSemanaBox_ = nullptr;
    QComboBox *diaSemana_ = nullptr;
    QLabel *diaSemanaErro_ = nullptr;
    QWidget *intervaloBox_ = nullptr;
    QLineEdit *intervalo_ = nullptr;
    QLabel *intervaloErro_ = nullptr;
    QLabel *dataInicio_ = nullptr;
    QWidget *diaMesBox_ = nullptr;
    QLineEdit *diaMes_ = nullptr;
    QLabel *diaMesErro_ = nullptr;
    QFrame *previa_ = nullptr;
    QLabel *previaTexto_ = nullptr;
    QLineEdit *busca_ = nullptr;
    QStackedWidget *caixa_ = nullptr;
    QListView *clientesView_ = nullptr;
    QLabel *clientesVazio_ = nullptr;
    ClientesRotaModel *model_ = nullptr;
    ClientesRotaDelegate *delegate_ = nullptr;
    BusyButton *salvar_ = nullptr;
};
