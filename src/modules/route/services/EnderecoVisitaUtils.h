#pragma once

#include "models/Cliente.h"
#include "models/EnderecoCliente.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class DatabaseHelper;

// The address shown for a client during a route visit, written as one line, and the link to a
// web map service's directions page for it.
class EnderecoVisitaUtils {
public:
    using Fallback = std::function<QString(const Cliente &)>;

    // The client's default address, else the first of its addresses (default first, then by
    // id); none without an id, without addresses, or when the reads fail (nothing is reported).
    static std::optional<EnderecoCliente> carregarEnderecoPreferidoCliente(DatabaseHelper &database,
                                                                           std::optional<qint64> idCliente);
    // The line of the address row when it has one, else `fallback(cliente)`.
    static QString formatarEnderecoResolvido(const Cliente &cliente,
                                             const std::optional<EnderecoCliente> &endereco,
                                             const Fallback &fallback);
    // The line of an address row: street, number, complement, district, city (the attached
    // city's name when one is attached), state, "CEP: " and postal code, "Ref.: " and reference,
    // each trimmed and only when not blank, joined by ", ".
    static QString textoEnderecoTabela(const EnderecoCliente &endereco);

    // The directions page for the trimmed text, the text percent-encoded as one URI component
    // so that no character of it can change the link. None for a blank text or a base address
    // that is not https.
    static std::optional<QUrl> linkMapa(const QString &texto, const QString &base = mapaBase());
    // The map service's base address (a build setting).
    static QString mapaBase();
    // UTF-8 bytes; letters, digits and - _ . ! ~ * ' ( ) kept, everything else %XX.
    static QByteArray codificarComponente(const QString &texto);
};
