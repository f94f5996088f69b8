#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The address of a postal code (CEP) as the public postal-code lookup answers it.
struct CepData {
    std::optional<QString> cep{};
    std::optional<QString> logradouro{};
    std::optional<QString> bairro{};
    std::optional<QString> localidade{}; // the city's name
    std::optional<QString> uf{};
    std::optional<QString> ibge{}; // the municipality's IBGE code, a number in some answers

    // The record of a decoded answer; every field none when the answer says "erro": true.
    // Throws JsonTypeError when one of the text keys holds something other than a text (null
    // counts as absent).
    static CepData fromJson(const QJsonObject &json);

    bool operator==(const CepData &) const = default;
};
