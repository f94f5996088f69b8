#pragma once

#include <QString>

#include <optional>

// The messages of the client's identifying fields when the form is saved: none for a valid field.
// A person type other than "F" (none included) is checked as a company.
namespace ClienteDadosValidacao {

struct Campos {
    std::optional<QString> tipoPessoa;
    QString razaoSocial;
    QString cpf;
    QString inscricaoEstadual;
    // The duplicate texts while another local client has the number.
    std::optional<QString> avisoCnpjDuplicado;
    std::optional<QString> avisoCpfDuplicado;
};

struct Mensagens {
    std::optional<QString> cnpj;
    std::optional<QString> razaoSocial;
    std::optional<QString> cpf;
    std::optional<QString> inscricaoEstadual;

    bool valido() const { return !cnpj && !razaoSocial && !cpf && !inscricaoEstadual; }
    bool operator==(const Mensagens &) const = default;
};

Mensagens validar(const Campos &campos);

// "Este CNPJ já está cadastrado: "X"." for another client's name.
QString avisoCnpjDuplicado(const QString &razaoSocial);
QString avisoCpfDuplicado(const QString &razaoSocial);

} // namespace ClienteDadosValidacao
