#pragma once

// The demo tenant's company: a food distributor's group with two stores (branches 1 and 2),
// the people of its ERP (three sellers and an office user), its payment forms and conditions,
// and its address and phone types, as the ERP API and the identity platform give them.

#include <QJsonArray>
#include <QList>
#include <QString>

namespace demo {

struct Pessoa {
    QString nome;
    QString email;
    qint64 idPessoa = 0;
    qint64 idUsuario = 0;
    bool vendedor = false;
    QList<int> filiais; // the branches the ERP grants
};

QString nomeGrupo();
QString cnpjEmpresa(); // the principal CNPJ, punctuated
// Everyone of the ERP's user list; the first is the seller of the demo login.
const QList<Pessoa> &pessoas();

QJsonArray usuariosErp();
QJsonArray vendedoresErp();
QJsonArray lojasErp();
// The stores as the identity platform lists them for the group.
QJsonArray lojasPivra();
// Per branch: the forms and conditions share their ERP ids across branches.
QJsonArray formasPagamentoErp();
QJsonArray condicoesPagamentoErp();
QJsonArray tiposEnderecoErp();
QJsonArray tiposTelefoneErp();
// The branches a person may work in: {"codFilial", "nome"} per branch.
QJsonArray filiaisDe(const Pessoa &pessoa);

// Documents with their check digits, punctuated: a CNPJ of the 8-digit root and the 4-digit
// branch, a CPF of 9 digits.
QString cnpj(int raiz, int filial);
QString cpf(int base);

} // namespace demo
