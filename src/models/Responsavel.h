/*
 * Carries one row between the database and the program: fromMap builds it from a row and toMap
 * gives it back, both through the column list in schema().
 */
#pragma once

#include "models/RowSchema.h"

// The responsible person of a client (responsaveis): at most one per client.
struct Responsavel {
    std::optional<qint64> id{};
    // The one field that is not optional: it holds 0 until set.
    qint64 idCliente = 0;
    std::optional<QString> nome{};
    std::optional<QString> estadoCivil{};
    std::optional<QString> rg{};
    std::optional<QString> cpf{};
    std::optional<QString> endereco{};
    std::optional<QString> bairro{};
    std::optional<QString> cidade{};
    std::optional<QString> uf{};
    std::optional<QString> cep{};
    std::optional<QString> numero{};
    std::optional<QString> ibge{};
    std::optional<QString> codPais{};

    static const RowSchema<Responsavel> &schema();
    static Responsavel fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
