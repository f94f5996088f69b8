#include "database/modules/DatabaseNaoEnviados.h"

#include "database/Database.h"
#include "database/modules/DatabasePedidos.h"

namespace {

// "sincronizado IS NOT 1": the models read the flag as true only for the integer 1, so a NULL
// left by an older version or an import is still to send. A waiting cancellation is the one the
// home screen counts (Pedido::cancelamentoPendente). An address without street, number,
// neighbourhood, city and postal code stays on the device (the upload has no key to send it by).
const QString kContagens =
    QStringLiteral("SELECT (SELECT COUNT(*) FROM pedidos WHERE ") + DatabasePedidos::aEnviarSql() +
    QStringLiteral("), (SELECT COUNT(*) FROM pedidos WHERE ") + DatabasePedidos::cancelamentoPendenteSql() +
    QStringLiteral(
        "), "
        "(SELECT COUNT(*) FROM clientes WHERE sincronizado IS NOT 1), "
        "(SELECT COUNT(*) FROM enderecos_cliente WHERE sincronizado IS NOT 1 AND "
        "trim(COALESCE(endereco, '') || COALESCE(numero, '') || COALESCE(bairro, '') || "
        "COALESCE(cidade, '') || COALESCE(cep, '')) <> ''), "
        "(SELECT COUNT(*) FROM telefones_cliente WHERE sincronizado IS NOT 1 AND telefone GLOB '*[0-9]*'), "
        "(SELECT COUNT(*) FROM emails_cliente WHERE sincronizado IS NOT 1 AND trim(email) <> ''), "
        "(SELECT COUNT(*) FROM clientes_lojas WHERE pendente_sync = 1), "
        "(SELECT COUNT(*) FROM pedidos WHERE status = 'rascunho'), "
        "(SELECT COUNT(*) FROM rotas), "
        "(SELECT COUNT(*) FROM rota_execucao), "
        "(SELECT COUNT(*) FROM rota_execucao_status)");

} // namespace

DadosNaoEnviados DatabaseNaoEnviados::contar(Database &db) {
    const QVariantList row = db.queryTable(kContagens).rows.value(0);
    const auto at = [&row](int i) { return int(row.value(i).toLongLong()); };
    return {.pedidos = at(0),
            .cancelamentos = at(1),
            .clientes = at(2),
            .enderecos = at(3),
            .telefones = at(4),
            .emails = at(5),
            .vinculos = at(6),
            .rascunhos = at(7),
            .rotas = at(8),
            .execucoesRota = at(9),
            .visitas = at(10)};
}
