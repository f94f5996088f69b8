#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// A company's registration data as the public company-registry lookup answers it. Every field
// is a clean text (trimmed, never empty) or none.
struct CnpjData {
    std::optional<QString> razaoSocial{};
    std::optional<QString> nomeFantasia{};
    std::optional<QString> inscricaoEstadual{};
    std::optional<QString> telefone{};
    std::optional<QString> email{};
    std::optional<QString> logradouro{};
    std::optional<QString> numero{};
    std::optional<QString> complemento{};
    std::optional<QString> bairro{};
    std::optional<QString> cidade{};
    std::optional<QString> uf{};
    std::optional<QString> cep{};
    std::optional<QString> regimeTributario{}; // "Simples Nacional" or none

    static CnpjData fromJson(const QJsonObject &json);

    // A value read as clean text: texts trimmed, numbers and booleans written as text, and none
    // for absent, null, blank, lists and objects.
    static std::optional<QString> safeString(const QJsonValue &value);

    bool operator==(const CnpjData &) const = default;
};
