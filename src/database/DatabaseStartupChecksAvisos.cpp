// The start-up check of what an order tells the seller until read: the values the ERP changed
// (alteracoes_erp) and the office's values a change of the seller's replaced (aviso_escritorio),
// kept as values (ValorAlterado).

#include "database/DatabaseMigrations.h"

#include "database/Database.h"
#include "database/DatabaseStartupGuards.h"
#include "models/ValorAlterado.h"

using namespace Qt::StringLiterals;
using namespace startupchecks;

namespace {

// Earlier versions kept these as sentences, several joined in one text. A sentence is never read
// apart (its values may hold any mark): the whole text becomes one value that tells it as it was,
// until the seller dismisses it; a blank one goes. Each row only while it still holds that text.
void guardarComoValores(Database &db, const QString &coluna, ValorAlterado::Quem quem) {
    // Few orders tell anything at a time: the seller dismisses them once read.
    QList<std::pair<QVariant, QString>> aConverter;
    for (const QVariantList &linha :
         db.queryTable(u"SELECT id, %1 FROM pedidos WHERE %1 IS NOT NULL"_s.arg(coluna)).rows)
        if (const QString texto = linha.value(1).toString(); !ValorAlterado::emValores(texto))
            aConverter.append({linha.value(0), texto});
    if (aConverter.isEmpty())
        return;
    db.transaction([&] {
        for (const auto &[id, texto] : aConverter) {
            const std::optional<QString> valores = ValorAlterado::texto(ValorAlterado::ler(texto, quem));
            db.update(u"UPDATE pedidos SET %1 = ? WHERE id = ? AND %1 = ?"_s.arg(coluna),
                      {valores ? QVariant(*valores) : QVariant(), id, texto});
        }
    });
}

} // namespace

void DatabaseMigrations::verificarEaplicarMigracaoAvisosDoPedido(Database &db) {
    guarded(db, u"⚠️ Aviso ao verificar os avisos dos pedidos: "_s, [&] {
        if (!db.tableExists(u"pedidos"_s))
            return;
        for (const auto &[coluna, quem] : {std::pair{u"alteracoes_erp"_s, ValorAlterado::Quem::erp},
                                           std::pair{u"aviso_escritorio"_s, ValorAlterado::Quem::escritorio}})
            if (db.columnExists(u"pedidos"_s, coluna))
                guardarComoValores(db, coluna, quem);
    });
}
