// The start-up checks of the places an unsent record keeps why it waits: its reason
// (erro_envio) and the reason's kind (erro_tipo), with the kinds that files of earlier versions
// told by their words.

#include "database/DatabaseMigrations.h"

#include "database/Database.h"
#include "database/DatabaseStartupGuards.h"
#include "models/TipoMotivo.h"

using namespace Qt::StringLiterals;
using namespace startupchecks;

namespace {

// The words earlier versions began a cancellation's reason with, before its kind was stored
// beside it. Only a reason kept without a kind is theirs: a kind's own text may begin alike (a
// server's refusal in those very words), and a second start finds nothing left to turn.
//   "Cancelamento recusado pelo servidor: X": refused, in the server's words X;
//   "Cancelamento não enviado: o servidor informou o pedido com o id “ID”, que não é um número":
//       an order held under an id no request can carry, ID;
//   "Cancelamento não enviado: X": anything else; the failures on the way, and a 403, read so,
//       and cannot be told apart: the reason goes, and the next run tells what it is.
void converterCancelamentos(Database &db) {
    const QString recusado = u"Cancelamento recusado pelo servidor: "_s;
    const QString naoEnviado = u"Cancelamento não enviado: "_s;
    const QString idAntes = u"o servidor informou o pedido com o id “"_s;
    const QString idDepois = u"”, que não é um número"_s;
    const DbTable linhas = db.queryTable(
        u"SELECT id, erro_envio FROM pedidos WHERE erro_tipo IS NULL AND (substr(erro_envio, 1, ?) = ? OR "
        u"substr(erro_envio, 1, ?) = ?)"_s,
        {qint64(recusado.size()), recusado, qint64(naoEnviado.size()), naoEnviado});
    if (linhas.rows.isEmpty())
        return;
    db.transaction([&] {
        for (const QVariantList &linha : linhas.rows) {
            const QString texto = linha.value(1).toString();
            QVariant motivo;
            QVariant tipo;
            if (texto.startsWith(recusado)) {
                motivo = texto.mid(recusado.size());
                tipo = tipomotivo::texto(TipoMotivo::recusa);
            } else if (const QString resto = texto.mid(naoEnviado.size());
                       resto.startsWith(idAntes) && resto.endsWith(idDepois)) {
                motivo = resto.mid(idAntes.size(), resto.size() - idAntes.size() - idDepois.size());
                tipo = tipomotivo::texto(TipoMotivo::idNaoNumerico);
            }
            db.update(u"UPDATE pedidos SET erro_envio = ?, erro_tipo = ? WHERE id = ? AND erro_tipo IS NULL "
                      u"AND erro_envio = ?"_s,
                      {motivo, tipo, linha.value(0), texto});
        }
    });
}

// The reasons an earlier version kept as failures on the way: it stored a 403 so too, and a 403
// answers the same at every run. Promising the next run for them would be a guess; the records
// stay pending without a reason, and the next run sends them and tells what each is.
void esquecerFalhasAnteriores(Database &db) {
    db.transaction([&] {
        for (const QString &table : {u"pedidos"_s, u"clientes"_s})
            if (db.tableExists(table))
                db.update(
                    u"UPDATE %1 SET erro_envio = NULL, erro_tipo = NULL WHERE erro_tipo = ?"_s.arg(table),
                    {tipomotivo::texto(TipoMotivo::falha)});
    });
}

} // namespace

void DatabaseMigrations::verificarEaplicarMigracaoErroEnvioCliente(Database &db) {
    columnCheck(db, u"⚠️ Aviso ao verificar migração erro_envio cliente: "_s, u"clientes"_s,
                Needs::Nothing, {{u"erro_envio"_s, u"TEXT"_s}});
}

void DatabaseMigrations::verificarEaplicarMigracaoErroEnvioContatos(Database &db) {
    for (const QString &table : {u"enderecos_cliente"_s, u"emails_cliente"_s, u"telefones_cliente"_s})
        columnCheck(db, u"⚠️ Aviso ao verificar migração erro_envio de "_s + table + u": "_s, table,
                    Needs::Table, {{u"erro_envio"_s, u"TEXT"_s}});
}

void DatabaseMigrations::verificarEaplicarMigracaoErroTipoPedido(Database &db) {
    columnCheck(db, u"⚠️ Aviso ao verificar migração erro_tipo de pedidos: "_s, u"pedidos"_s,
                Needs::Table, {{u"erro_tipo"_s, u"TEXT"_s}});
}

void DatabaseMigrations::verificarEaplicarMigracaoErroTipo(Database &db) {
    // A file whose contacts keep no kind was written by a version that stored a 403 as a failure
    // on the way: what it stored so cannot be told from a real one.
    bool arquivoAnterior = false;
    guarded(db, u"⚠️ Aviso ao verificar migração erro_tipo: "_s, [&] {
        arquivoAnterior = db.tableExists(u"enderecos_cliente"_s) &&
                          !db.columnExists(u"enderecos_cliente"_s, u"erro_tipo"_s);
    });
    verificarEaplicarMigracaoErroTipoPedido(db);
    for (const QString &table :
         {u"clientes"_s, u"enderecos_cliente"_s, u"emails_cliente"_s, u"telefones_cliente"_s})
        columnCheck(db, u"⚠️ Aviso ao verificar migração erro_tipo de "_s + table + u": "_s, table,
                    Needs::Table, {{u"erro_tipo"_s, u"TEXT"_s}});
    guarded(db, u"⚠️ Aviso ao verificar o tipo dos motivos de cancelamento: "_s, [&] {
        if (db.tableExists(u"pedidos"_s))
            converterCancelamentos(db);
    });
    if (arquivoAnterior)
        guarded(db, u"⚠️ Aviso ao verificar os motivos de falha de versões anteriores: "_s,
                [&] { esquecerFalhasAnteriores(db); });
}
