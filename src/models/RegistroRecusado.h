#pragma once

#include <QList>
#include <QString>

#include <optional>

// A record the ERP refused, named as the seller knows it ("Pedido A-12 de Mercado Sol") beside
// the reason in the server's words. A synchronisation names the records it met in its message;
// the home screen reads the ones still waiting for a correction from the database. Both name
// them here, so the two read alike.
struct RegistroRecusado {
    QString registro;
    QString motivo;

    bool operator==(const RegistroRecusado &) const = default;

    // An order by its code (its local number when it has none) and its client's name.
    static QString pedido(const std::optional<QString> &codigo, qint64 id, const QString &cliente);
    static QString cancelamento(const std::optional<QString> &codigo, qint64 id, const QString &cliente);
    static QString cliente(const QString &razaoSocial);
    // An address by its street and number (its city when it has no street), of its client.
    static QString endereco(const std::optional<QString> &rua, const std::optional<QString> &numero,
                            const std::optional<QString> &cidade, const QString &cliente);
    static QString email(const QString &email, const QString &cliente);
    static QString telefone(const QString &telefone, const QString &cliente);

    // A reason as a message shows it: without the "Exception: " that stored failures begin with
    // nor a closing full stop, on one line, and cut after kMaxMotivo characters.
    static constexpr int kMaxMotivo = 160;
    static QString motivoCurto(const QString &texto);

    // The records named one after another ("Pedido A-1 de X: “motivo”; Cliente Y: “motivo”"), the
    // first `mostrar` of them, then " e mais N" for the rest of `total`.
    static constexpr int kMostrados = 3;
    static QString listar(const QList<RegistroRecusado> &recusas, int total, int mostrar = kMostrados);
};
