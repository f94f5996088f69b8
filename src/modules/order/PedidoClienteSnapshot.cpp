/*
 * Puts together an order's client line from a document half and a name half, each of which may
 * come out empty, and joins whichever exist. It holds no state and works only on the values passed
 * in.
 */
#include "modules/order/PedidoClienteSnapshot.h"

namespace {

QString semBrancos(const std::optional<QString> &texto) {
    return texto ? texto->trimmed() : QString();
}

QString soDigitos(const QString &texto) {
    QString digitos;
    // Compares against ASCII 0 to 9, since QChar::isDigit() would also accept digits of other
    // scripts.
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    return digitos;
}

} // namespace

QString PedidoClienteSnapshot::formatarCpf(const QString &d) {
    if (d.size() != 11)
        return d;
    return d.mid(0, 3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
}

QString PedidoClienteSnapshot::formatarCnpj(const QString &d) {
    if (d.size() != 14)
        return d;
    return d.mid(0, 2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
}

QString PedidoClienteSnapshot::docLinha(const Cliente &cliente) {
    QString bruto = semBrancos(cliente.cnpj);
    if (bruto.isEmpty())
        bruto = semBrancos(cliente.cpf);
    if (bruto.isEmpty())
        return {};
    const QString digitos = soDigitos(bruto);
    if (digitos.size() == 11)
        return formatarCpf(digitos);
    if (digitos.size() == 14)
        return formatarCnpj(digitos);
    // Gives back the trimmed text rather than the digits, so "ISENTO 12", with its 2 digits, is
    // kept whole.
    return bruto;
}

std::optional<QString> PedidoClienteSnapshot::fromCliente(const Cliente &cliente) {
    const QString doc = docLinha(cliente);
    QString nome = cliente.razaoSocial.trimmed();
    if (nome.isEmpty())
        nome = semBrancos(cliente.nomeFantasia);
    if (doc.isEmpty() && nome.isEmpty())
        return std::nullopt;
    if (doc.isEmpty())
        return nome;
    if (nome.isEmpty())
        return doc;
    return doc + QStringLiteral(" \u00B7 ") + nome;
}
