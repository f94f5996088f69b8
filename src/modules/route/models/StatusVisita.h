#pragma once

#include <QString>

#include <optional>

// The outcome of one client's visit in a route run. A client without a value is pending; a
// skipped client has no value either (its stored word "pulado" is not an outcome).
enum class StatusVisita {
    visitado,
    comPedido,
    semPedido,
};

// The word stored in rota_execucao_status.status: "visitado", "com_pedido", "sem_pedido".
QString statusVisitaPalavra(StatusVisita status);
// The outcome a stored word stands for; none for "pulado" and any other word.
std::optional<StatusVisita> statusVisitaDaPalavra(const QString &palavra);

// The stored word of a skipped client.
inline constexpr const char *kPalavraPulado = "pulado";
