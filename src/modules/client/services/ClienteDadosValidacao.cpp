/*
 * Checks the identifying fields of the client form and builds the texts for a duplicate CNPJ or
 * CPF. validar works only on the values in Campos: the search for duplicates happens before the
 * call, and its result arrives as the two optional warnings. Each field gets at most one message.
 */
#include "modules/client/services/ClienteDadosValidacao.h"

#include <QCoreApplication>

namespace ClienteDadosValidacao {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("ClienteDadosValidacao", text);
}

// Counts only 0 to 9, so punctuation does not matter: "123.456.789-09" counts as 11.
int digitos(const QString &texto) {
    int n = 0;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++n;
    return n;
}

} // namespace

Mensagens validar(const Campos &campos) {
    const bool pessoaFisica = campos.tipoPessoa == QStringLiteral("F");
    Mensagens m;
    if (campos.avisoCnpjDuplicado && !pessoaFisica) // the field is hidden for a person
        m.cnpj = tr("CNPJ já cadastrado — não é possível salvar duplicado");
    if (campos.razaoSocial.trimmed().isEmpty())
        m.razaoSocial = pessoaFisica ? tr("Informe o nome completo") : tr("Informe a razão social");
    // The order decides which message wins: duplicate, then missing, then wrong length. The
    // duplicate check applies to companies too; the other two only to a person. Only the length is
    // checked here, not the check digits.
    if (campos.avisoCpfDuplicado)
        m.cpf = tr("CPF já cadastrado — não é possível salvar duplicado");
    else if (pessoaFisica && campos.cpf.trimmed().isEmpty())
        m.cpf = tr("Informe o CPF");
    else if (pessoaFisica && digitos(campos.cpf) != 11)
        m.cpf = tr("CPF deve ter 11 dígitos");
    if (!pessoaFisica && campos.inscricaoEstadual.trimmed().isEmpty())
        m.inscricaoEstadual = tr("Inscrição Estadual é obrigatória para NFe (Pessoa Jurídica)");
    return m;
}

QString avisoCnpjDuplicado(const QString &razaoSocial) {
    return tr("Este CNPJ já está cadastrado: ") + QLatin1Char('"') + razaoSocial + QStringLiteral("\".");
}

QString avisoCpfDuplicado(const QString &razaoSocial) {
    return tr("Este CPF já está cadastrado: ") + QLatin1Char('"') + razaoSocial + QStringLiteral("\".");
}

} // namespace ClienteDadosValidacao
