// The start-up checks of the places an unsent record keeps why it waits: its reason
// (erro_envio) and the reason's kind (erro_tipo), with the kinds that files of earlier versions
// told by their words.

#include "database/DatabaseMigrations.h"

#include "database/Database.h"
#include "database/DatabaseStartupGuards.h"
#include "models/TipoMotivo.h"

using namespace Qt::StringLiterals;
using namespace startupchecks;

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
    verificarEaplicarMigracaoErroTipoPedido(db);
    for (const QString &table :
         {u"clientes"_s, u"enderecos_cliente"_s, u"emails_cliente"_s, u"telefones_cliente"_s})
        columnCheck(db, u"⚠️ Aviso ao verificar migração erro_tipo de "_s + table + u": "_s, table,
                    Needs::Table, {{u"erro_tipo"_s, u"TEXT"_s}});
    guarded(db, u"⚠️ Aviso ao verificar o tipo dos motivos de cancelamento: "_s, [&] {
        if (!db.tableExists(u"pedidos"_s))
            return;
        // The words earlier versions began a cancellation's reason with, and the kind each said;
        // the one answer no run changes (an id that is not a number) read as a failure there.
        struct Prefixo {
            QString texto;
            QString tipo;
            QString excetoInicio; // after the words: the text that makes it an answer instead
        };
        const Prefixo prefixos[] = {
            {u"Cancelamento recusado pelo servidor: "_s, tipomotivo::texto(TipoMotivo::recusa), {}},
            {u"Cancelamento não enviado: "_s, tipomotivo::texto(TipoMotivo::falha),
             u"o servidor informou o pedido com o id "_s},
        };
        for (const Prefixo &p : prefixos) {
            const QVariantList inicio{qint64(p.texto.size()), p.texto};
            if (!db.scalar(u"SELECT EXISTS (SELECT 1 FROM pedidos WHERE substr(erro_envio, 1, ?) = ?)"_s,
                           inicio)
                     .toBool())
                continue;
            const qint64 depois = p.texto.size() + 1;
            db.update(u"UPDATE pedidos SET erro_tipo = CASE WHEN ? <> '' AND substr(erro_envio, ?, ?) = ? "
                      u"THEN ? ELSE ? END, erro_envio = substr(erro_envio, ?) "
                      u"WHERE substr(erro_envio, 1, ?) = ?"_s,
                      {p.excetoInicio, depois, qint64(p.excetoInicio.size()), p.excetoInicio,
                       tipomotivo::texto(TipoMotivo::resposta), p.tipo, depois, inicio.at(0), inicio.at(1)});
        }
    });
}
