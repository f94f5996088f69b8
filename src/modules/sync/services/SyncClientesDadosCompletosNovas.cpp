// The complete-data batch's new rows: a first synchronisation adds every contact, responsible
// person and authorisation of its clients, and one insert a row paid for opening the table's
// indexes and its AUTOINCREMENT counter each time; queued here, an answer's rows of a table go in
// many to a statement.

#include "modules/sync/services/SyncClientesDadosCompletosApi.h"

#include "database/Database.h"
#include "database/DatabaseHelper.h"
#include "database/RowModelAccess.h"
#include "database/modules/DatabaseClientes.h"

#include <utility>

struct SyncClientesDadosCompletosApi::Novas::Fila {
    QString tabela;
    const char *tipo;
    QString contador;
    MultiRowInsert linhas;
    // Per waiting row: its own insert, for when the database refuses it among others (empty: the
    // statement's own one-row insert was all it gets).
    QList<std::function<void()>> sozinhas;
};

SyncClientesDadosCompletosApi::Novas::Novas(DatabaseHelper &db, QMap<QString, int> &contadores,
                                            const Clock &clock)
    : db_(db)
    , contadores_(contadores)
    , clock_(clock) {}

void SyncClientesDadosCompletosApi::Novas::inserir(const QString &tabela, const char *tipo,
                                                   const QString &contador,
                                                   const std::function<MultiRowInsert()> &inseridor,
                                                   const QVariantList &valores,
                                                   std::function<void()> sozinha) {
    Fila *fila = nullptr;
    for (const std::shared_ptr<Fila> &f : std::as_const(filas_))
        if (f->tabela == tabela)
            fila = f.get();
    if (!fila) {
        filas_.append(std::make_shared<Fila>(Fila{tabela, tipo, contador, inseridor(), {}}));
        fila = filas_.last().get();
    }
    fila->linhas.add(valores);
    fila->sozinhas.append(std::move(sozinha));
}

template <typename Model>
void SyncClientesDadosCompletosApi::Novas::inserirModelo(const Model &linha, const char *tipo,
                                                         const char *contador,
                                                         std::function<void()> sozinha) {
    inserir(
        Model::schema().table(), tipo, QLatin1String(contador),
        [this] { return RowModelAccess::newRows<Model>(*db_.database()); },
        RowModelAccess::newRowValues(linha), std::move(sozinha));
}

void SyncClientesDadosCompletosApi::Novas::inserir(const EnderecoCliente &endereco) {
    // Refused among others, the address gets the upsert: it may be an equal address under
    // another ERP id, which takes its values.
    inserirModelo(endereco, "endereço", "enderecos", [this, endereco] {
        DatabaseClientes::insertEnderecoCliente(*db_.database(), endereco, clock_);
    });
}

void SyncClientesDadosCompletosApi::Novas::inserir(const TelefoneCliente &telefone) {
    inserirModelo(telefone, "telefone", "telefones", {});
}

void SyncClientesDadosCompletosApi::Novas::inserir(const EmailCliente &email) {
    // Refused among others, the e-mail gets the upsert: the client may have it already.
    inserirModelo(email, "e-mail", "emails",
                  [this, email] { DatabaseClientes::insertEmailCliente(*db_.database(), email, clock_); });
}

void SyncClientesDadosCompletosApi::Novas::inserir(const Responsavel &responsavel) {
    inserirModelo(responsavel, "responsável", "responsaveis", {});
}

void SyncClientesDadosCompletosApi::Novas::inserir(const TabelaAutorizacao &tabela,
                                                   const QVariantList &valores) {
    inserir(tabela.tabela, "autorização do cliente", tabela.contador,
            [this, &tabela] { return MultiRowInsert(*db_.database(), tabela.cabecalho, tabela.linha); },
            valores, {});
}

void SyncClientesDadosCompletosApi::Novas::antesDe(const QString &tabela) {
    for (const std::shared_ptr<Fila> &fila : std::as_const(filas_))
        if (fila->tabela == tabela)
            gravar(*fila);
}

void SyncClientesDadosCompletosApi::Novas::gravar() {
    for (const std::shared_ptr<Fila> &fila : std::as_const(filas_))
        gravar(*fila);
}

void SyncClientesDadosCompletosApi::Novas::gravar(Fila &fila) {
    if (fila.linhas.pending() == 0)
        return;
    Database &database = *db_.database();
    const QList<std::function<void()>> sozinhas = std::exchange(fila.sozinhas, {});
    fila.linhas.flush([&](qsizetype linha, const std::exception &error) {
        const std::function<void()> &sozinha = sozinhas.at(linha);
        if (!sozinha) {
            ignorar(database, fila.tipo, error);
            --contadores_[fila.contador];
            return;
        }
        try {
            sozinha();
        } catch (const std::exception &deNovo) {
            ignorar(database, fila.tipo, deNovo);
            --contadores_[fila.contador];
        }
    });
}
