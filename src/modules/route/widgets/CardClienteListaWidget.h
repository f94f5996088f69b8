#pragma once

#include "modules/route/models/StatusVisita.h"
#include "modules/route/widgets/CardClienteBase.h"

#include <functional>

// A client in a filtered list of the route run: photo or letter, names, outcome pill, address
// with a small map button and the situation. The whole card is one tap target. Like the
// detailed card it shows the client record first and then its photo and preferred address.
class CardClienteListaWidget : public CardClienteBase {
    Q_OBJECT
public:
    CardClienteListaWidget(const Cliente &cliente, std::optional<StatusVisita> status,
                           std::function<void()> onTap, EnderecoVisitaUtils::Fallback formatarEndereco,
                           std::optional<QString> justificativa, DatabaseHelper &db, UrlOpener &opener,
                           QWidget *parent = nullptr);

    const Cliente &cliente() const { return cliente_; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> onTap_;
};
