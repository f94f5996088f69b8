#pragma once

#include "modules/order/PedidoCalculosHelper.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <utility>

// The seven order-level value texts of the order form (freight, insurance, other expenses,
// discount and increase in % and in R$), as typed. The form's state owns one; the values
// section edits it and the summary and the save read it. Texts are kept as typed and read as
// numbers only when used (OrderNumberText::parseDecimal): an unreadable expense counts as 0, an
// unreadable discount or increase as absent.
class PedidoValoresTextos : public QObject {
    Q_OBJECT
public:
    enum class Campo {
        frete,
        seguro,
        outrasDespesas,
        descontoPercentual,
        descontoValor,
        acrescimoPercentual,
        acrescimoValor,
    };
    static constexpr int kCampos = 7;

    explicit PedidoValoresTextos(QObject *parent = nullptr);

    QString texto(Campo campo) const { return textos_[static_cast<int>(campo)]; }
    // Notifies `changed` only when the text differs.
    void setTexto(Campo campo, const QString &texto);
    // The text a stored order's value is shown with (2 decimals), and the value itself: while the
    // field keeps that text, the totals and the save use the value as stored (a percentage keeps
    // its 4 decimals), so that opening an order and saving it changes nothing.
    void carregar(Campo campo, const QString &texto, double armazenado);
    // Empties every field, notifying once.
    void limpar();

    // The numbers the totals use.
    PedidoCalculosHelper::AjustesPedido ajustes() const;

    // Why the field's text is refused (ValorDigitado), empty when the totals use it as shown.
    QString motivoRecusa(Campo campo) const;

signals:
    void changed(PedidoValoresTextos::Campo campo);

private:
    std::optional<double> numero(Campo campo) const;

    std::array<QString, kCampos> textos_{};
    std::array<std::optional<std::pair<QString, double>>, kCampos> carregados_{};
};
