#pragma once

#include <QByteArray>

#include <optional>

// Where an order document takes the installation's logo from: the bytes of the logo file, or
// none when no logo is configured.
class PedidoLogoSource {
public:
    virtual ~PedidoLogoSource() = default;
    virtual std::optional<QByteArray> getLogoBytes() = 0;

    // A source without a logo.
    static PedidoLogoSource &nenhum();
};
