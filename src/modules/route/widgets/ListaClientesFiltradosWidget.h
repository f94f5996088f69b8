#pragma once

#include "models/Cliente.h"
#include "modules/route/models/StatusVisita.h"
#include "modules/route/services/EnderecoVisitaUtils.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class CardClienteListaWidget;
class DatabaseHelper;
class UrlOpener;

// The clients of one footer filter of the route run, one compact card each, below a hint. A
// tap hands back the client's position in the whole route (its first one).
class ListaClientesFiltradosWidget : public QWidget {
    Q_OBJECT
public:
    ListaClientesFiltradosWidget(QList<Cliente> clientesFiltrados, QHash<qint64, StatusVisita> statusClientes,
                                 QList<Cliente> todosClientes, std::function<void(int)> onClienteSelecionado,
                                 EnderecoVisitaUtils::Fallback formatarEndereco,
                                 QHash<qint64, std::optional<QString>> justificativas, DatabaseHelper &db,
                                 UrlOpener &opener, QWidget *parent = nullptr);

    QList<CardClienteListaWidget *> cards() const { return cards_; }
    // What a tap on the card of `cliente` does.
    void selecionar(const Cliente &cliente);

private:
    QList<Cliente> todosClientes_;
    std::function<void(int)> onClienteSelecionado_;
    QList<CardClienteListaWidget *> cards_;
};
