/*
 * Turns a failure kind into the fixed text of what() and stores the detail beside it.
 */
#include "platform/HttpError.h"

HttpError::HttpError(HttpFailureKind kind, const QString &detail)
    : std::runtime_error(textFor(kind).toStdString())
    , kind_(kind)
    , detail_(detail) {}

QString HttpError::textFor(HttpFailureKind kind) {
    switch (kind) {
    case HttpFailureKind::Timeout:
        return QStringLiteral("Falha HTTP: tempo de espera esgotado");
    case HttpFailureKind::Connection:
        return QStringLiteral("Falha HTTP: conexão recusada, perdida ou endereço não resolvido");
    case HttpFailureKind::Tls:
        return QStringLiteral("Falha HTTP: conexão segura (TLS) não estabelecida");
    // Falls to the general text below; with no default label, a compiler can warn about a kind
    // that was added but not handled.
    case HttpFailureKind::Other:
        break;
    }
    return QStringLiteral("Falha HTTP: requisição não concluída");
}
