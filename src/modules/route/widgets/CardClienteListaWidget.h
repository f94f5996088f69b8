#pragma once

#include "models/Cliente.h"
#include "models/EnderecoCliente.h"
#include "modules/route/models/StatusVisita.h"
#include "modules/route/services/EnderecoVisitaUtils.h"

#include <QFrame>

#include <functional>
#include <optional>

class DatabaseHelper;
class QLabel;
class QProgressBar;
class QWidget;
class UrlOpener;

// A client in a filtered list of the route run: photo or letter, names, outcome pill, address
// with a small map button and the situation. The whole card is one tap target. Like the
// detailed card it shows the client record first and then its photo and preferred address.
class CardClienteListaWidget : public QFrame {
    Q_OBJECT
public:
    CardClienteListaWidget(const Cliente &cliente, std::optional<StatusVisita> status,
                           std::function<void()> onTap, EnderecoVisitaUtils::Fallback formatarEndereco,
                           std::optional<QString> justificativa, DatabaseHelper &db, UrlOpener &opener,
                           QWidget *parent = nullptr);

    const Cliente &cliente() const { return cliente_; }
    bool carregando() const { return carregando_; }
    // "letra", "foto" or "vazio" (a photo that could not be decoded).
    QString avatar() const;
    QString enderecoTexto() const { return endereco_; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Lido;
    void aplicar(const Lido &lido);
    void mostrarEndereco();

    Cliente cliente_;
    std::function<void()> onTap_;
    EnderecoVisitaUtils::Fallback formatarEndereco_;
    UrlOpener &opener_;
    bool carregando_ = true;
    QString endereco_;
    QLabel *avatar_ = nullptr;
    QWidget *enderecoLinha_ = nullptr;
    QLabel *enderecoLabel_ = nullptr;
    QProgressBar *enderecoCarregando_ = nullptr;
};
