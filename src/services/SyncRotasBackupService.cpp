/*
 * Turns a seller's routes in one store into a JSON list and back, and saves or restores that list
 * through a file the user picks. Writing joins stops with their clients' documents, so that a
 * restore can find the same clients under other ids. Reading goes in two stages: the whole payload
 * is parsed first, then one transaction replaces the routes and points the orders at the new ones.
 * The file functions turn exceptions into failure maps, while the list functions let them through
 * to the caller.
 */
#include "services/SyncRotasBackupService.h"

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "platform/DurableFiles.h"
#include "platform/FileDialogs.h"
#include "platform/Sleeper.h"
#include "shared/errors/PlainError.h"
#include "utils/DateTimeCodec.h"
#include "utils/ErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

// Keeps ASCII digits only, so formatted and bare documents compare equal: "12.345.678/0001-90"
// becomes "12345678000190". No value gives an empty text.
QString digitos(const std::optional<QString> &texto) {
    QString saida;
    for (const QChar c : texto.value_or(QString()))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            saida.append(c);
    return saida;
}

[[noreturn]] void invalido(const QString &motivo) {
    throw PlainError(motivo);
}

// A missing key arrives as undefined, which is not a string either, so this also makes the key
// mandatory; dataDe deals with absence before calling it.
QString textoDe(const QJsonValue &valor, const QString &chave) {
    if (!valor.isString())
        invalido(QStringLiteral("\"%1\" não é texto").arg(chave));
    return valor.toString();
}

// Absent and null both mean no date, but a value that is there and cannot be read throws: a
// damaged date is not quietly replaced by a default.
std::optional<QDateTime> dataDe(const QJsonObject &objeto, const QString &chave) {
    const QJsonValue valor = objeto.value(chave);
    if (valor.isUndefined() || valor.isNull())
        return std::nullopt;
    const std::optional<QDateTime> data = DateTimeCodec::fromIso(textoDe(valor, chave));
    if (!data)
        invalido(QStringLiteral("\"%1\" não é uma data: %2").arg(chave, valor.toString()));
    return data;
}

std::optional<int> inteiroDe(const QJsonObject &objeto, const QString &chave) {
    const QJsonValue valor = objeto.value(chave);
    if (valor.isUndefined() || valor.isNull())
        return std::nullopt;
    if (!valor.isDouble())
        invalido(QStringLiteral("\"%1\" não é um número").arg(chave));
    // Cuts towards zero, so 2.9 is read as 2.
    return int(std::trunc(valor.toDouble()));
}

// A route of the payload, read before anything is written.
struct RotaLida {
    Rota rota;
    QList<std::pair<QJsonObject, RotaCliente>> paradas; // stop object, stop without route and client
};

// Throws on the first part it cannot accept, which is harmless to the stored routes because it
// runs before the transaction opens. What may be missing gets a default: creation date `agora`,
// active, no frequency, no stops.
RotaLida lerRota(const QJsonValue &valor, qint64 idVendedor, qint64 idLoja, const QDateTime &agora) {
    if (!valor.isObject())
        invalido(QStringLiteral("rota não é um objeto"));
    const QJsonObject o = valor.toObject();
    RotaLida lida;
    Rota &r = lida.rota;
    r.nome = textoDe(o.value(QStringLiteral("nome")), QStringLiteral("nome"));
    const QJsonValue tipo = o.value(QStringLiteral("tipo_frequencia"));
    // An unknown frequency name falls back to `nenhuma` instead of refusing the whole payload.
    r.tipoFrequencia = tipo.isString()
                           ? tipoFrequenciaRotaFromName(tipo.toString()).value_or(TipoFrequenciaRota::nenhuma)
                           : TipoFrequenciaRota::nenhuma;
    r.dataCriacao = dataDe(o, QStringLiteral("data_criacao")).value_or(agora);
    const QJsonValue ativa = o.value(QStringLiteral("ativa"));
    // Takes both a JSON boolean and a number. As a number only 1 is active; missing or null counts
    // as 1.
    if (ativa.isBool())
        r.ativa = ativa.toBool();
    else
        r.ativa = inteiroDe(o, QStringLiteral("ativa")).value_or(1) == 1;
    r.diaSemana = inteiroDe(o, QStringLiteral("dia_semana"));
    r.intervaloDias = inteiroDe(o, QStringLiteral("intervalo_dias"));
    r.diaMes = inteiroDe(o, QStringLiteral("dia_mes"));
    r.dataInicio = dataDe(o, QStringLiteral("data_inicio"));
    r.proximaExecucao = dataDe(o, QStringLiteral("proxima_execucao"));
    // Seller and store come from the caller, not from the payload, so a backup made for another
    // seller is restored as this one's.
    r.idVendedor = idVendedor;
    r.idLoja = idLoja;
    const QJsonValue clientes = o.value(QStringLiteral("clientes"));
    if (clientes.isArray()) {
        for (const QJsonValue &p : clientes.toArray()) {
            if (!p.isObject())
                invalido(QStringLiteral("cliente da rota não é um objeto"));
            const QJsonObject parada = p.toObject();
            RotaCliente rc;
            // The position is the one field a stop cannot do without. The client is not looked up
            // here: the raw object is kept beside the stop so that resolverIdCliente can do it
            // inside the transaction.
            const std::optional<int> ordem = inteiroDe(parada, QStringLiteral("ordem"));
            if (!ordem)
                invalido(QStringLiteral("\"ordem\" ausente"));
            rc.ordem = *ordem;
            rc.dataCriacao = dataDe(parada, QStringLiteral("data_criacao")).value_or(agora);
            lida.paradas.append({parada, rc});
        }
    }
    return lida;
}

} // namespace

SyncRotasBackupService &SyncRotasBackupService::instance() {
    static SyncRotasBackupService service(DatabaseHelper::instance(), Clock::system(), Sleeper::system());
    return service;
}

SyncRotasBackupService::SyncRotasBackupService(DatabaseHelper &database, Clock &clock, Sleeper &sleeper)
    : database_(database)
    , clock_(clock)
    , sleeper_(sleeper) {}

QVariantMap SyncRotasBackupService::falha(const QString &mensagem) {
    return {{QStringLiteral("success"), false}, {QStringLiteral("message"), mensagem}};
}

// The template's %1, %2 and %3 stand for routes, stops written and stops skipped, in that order; a
// caller's text must use them so.
QVariantMap SyncRotasBackupService::Contagem::resultado(const QString &mensagem) const {
    return {{QStringLiteral("success"), true},
            {QStringLiteral("message"), mensagem.arg(rotas).arg(clientes).arg(ignorados)},
            {QStringLiteral("quantidadeRotas"), rotas},
            {QStringLiteral("quantidadeClientes"), clientes},
            {QStringLiteral("ignorados"), ignorados}};
}

QString SyncRotasBackupService::nomeArquivo(qint64 idVendedor, qint64 idLoja, const QDateTime &quando) {
    return QStringLiteral("backup_rotas_%1_%2_%3.json")
        .arg(idVendedor)
        .arg(idLoja)
        .arg(quando.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

// Lists the active routes with their stops. The stops are read first and grouped by route, then
// handed to their routes. `quantidade` may be null; otherwise it receives the number of routes in
// the list.
OrderedJson SyncRotasBackupService::montarListaRotasParaPayload(Database &db, qint64 idVendedor,
                                                                qint64 idLoja, int *quantidade) {
    // Every stop of these routes with its client's row (NULLs when the client is gone) in one
    // read: rotas_clientes' columns, a marker, then clientes' columns.
    const DbTable paradas = db.queryTable(
        QStringLiteral("SELECT rc.*, c.id IS NOT NULL AS cliente_presente, c.* FROM rotas_clientes rc "
                       "JOIN rotas r ON r.id = rc.id_rota "
                       "LEFT JOIN clientes c ON c.id = rc.id_cliente "
                       "WHERE r.id_vendedor = ? AND r.id_loja = ? AND r.ativa = 1 "
                       "ORDER BY rc.id_rota, rc.ordem, rc.id"),
        {idVendedor, idLoja});
    // Both tables have an "id" column, so names alone cannot tell them apart; the marker's
    // position does. With five stop columns the marker is at 5, the stop takes values 0 to 4 and
    // the client those from 6 on.
    const qsizetype marca = paradas.columns.indexOf(QStringLiteral("cliente_presente"));
    // These positions count from the start of each slice, so the row values must be cut at the
    // same places before fromValues reads them.
    const QList<qsizetype> posicoesParada = RotaCliente::schema().positionsIn(paradas.columns.mid(0, marca));
    const QList<qsizetype> posicoesCliente = Cliente::schema().positionsIn(paradas.columns.mid(marca + 1));
    QHash<qint64, OrderedJson> clientesPorRota;
    for (const QVariantList &valores : paradas.rows) {
        const RotaCliente parada = RotaCliente::schema().fromValues(posicoesParada, valores.mid(0, marca));
        OrderedJson p = OrderedJson::object();
        p.insert(QStringLiteral("id_cliente"), parada.idCliente);
        p.insert(QStringLiteral("ordem"), parada.ordem);
        p.insert(QStringLiteral("data_criacao"), DateTimeCodec::toIso(parada.dataCriacao));
        // A stop whose client is gone still goes out, with its id and position but no documents.
        if (valores.at(marca).toLongLong() == 1) {
            const Cliente cliente = Cliente::schema().fromValues(posicoesCliente, valores.mid(marca + 1));
            // Only digits are written, and an empty document leaves its key out. These let
            // resolverIdCliente find the client where its id differs.
            if (const QString cnpj = digitos(cliente.cnpj); !cnpj.isEmpty())
                p.insert(QStringLiteral("cnpj"), cnpj);
            if (const QString cpf = digitos(cliente.cpf); !cpf.isEmpty())
                p.insert(QStringLiteral("cpf"), cpf);
        }
        auto it = clientesPorRota.find(parada.idRota);
        if (it == clientesPorRota.end())
            it = clientesPorRota.insert(parada.idRota, OrderedJson::array());
        // The rows come sorted by position and then id, so appending keeps each route's stops in
        // visiting order.
        it->append(std::move(p));
    }

    OrderedJson lista = OrderedJson::array();
    int n = 0;
    for (const Rota &rota : DatabaseRotas::getRotasByVendedorAndLoja(db, idVendedor, idLoja)) {
        // Must agree with the query's "ativa = 1": the stops of an inactive route were not read.
        if (!rota.ativa || !rota.id)
            continue;
        // A route without stops gets an empty list rather than no "clientes" key. `take` moves the
        // list out, since no other route needs it.
        OrderedJson clientes =
            clientesPorRota.contains(*rota.id) ? clientesPorRota.take(*rota.id) : OrderedJson::array();
        const auto data = [](const std::optional<QDateTime> &d) {
            return d ? OrderedJson(DateTimeCodec::toIso(*d)) : OrderedJson();
        };
        OrderedJson r = OrderedJson::object();
        r.insert(QStringLiteral("nome"), rota.nome);
        r.insert(QStringLiteral("id_vendedor"), rota.idVendedor);
        r.insert(QStringLiteral("id_loja"), rota.idLoja);
        r.insert(QStringLiteral("data_criacao"), DateTimeCodec::toIso(rota.dataCriacao));
        r.insert(QStringLiteral("ativa"), true);
        r.insert(QStringLiteral("tipo_frequencia"), tipoFrequenciaRotaName(rota.tipoFrequencia));
        r.insert(QStringLiteral("dia_semana"), rota.diaSemana);
        r.insert(QStringLiteral("intervalo_dias"), rota.intervaloDias);
        r.insert(QStringLiteral("dia_mes"), rota.diaMes);
        r.insert(QStringLiteral("data_inicio"), data(rota.dataInicio));
        r.insert(QStringLiteral("proxima_execucao"), data(rota.proximaExecucao));
        r.insert(QStringLiteral("clientes"), std::move(clientes));
        lista.append(std::move(r));
        ++n;
    }
    if (quantidade)
        *quantidade = n;
    return lista;
}

// `posicoes_` is computed from `tabela_`, so `tabela_` must stay declared first in the class:
// members are initialised in declaration order, not in the order written here.
SyncRotasBackupService::IndiceClientes::IndiceClientes(Database &db)
    : tabela_(DatabaseClientes::getClientesComDocumentos(db))
    , posicoes_(Cliente::schema().positionsIn(tabela_.columns)) {
    // The two documents are the last two values of each row; the rows come by id, so the
    // first row of a document is the one the lookups' scan meets first.
    const qsizetype id = tabela_.columns.indexOf(QStringLiteral("id"));
    const qsizetype cnpj = tabela_.columns.size() - 2;
    const qsizetype cpf = tabela_.columns.size() - 1;
    porId_.reserve(tabela_.rows.size());
    for (qsizetype i = 0; i < tabela_.rows.size(); ++i) {
        const QVariantList &valores = tabela_.rows.at(i);
        porId_.insert(valores.at(id).toLongLong(), i);
        // Keeps the first row of a repeated document: if rows 3 and 8 share a CNPJ, the lookup
        // answers row 3. NULL documents are not text and stay out.
        const auto primeiro = [i](QHash<QString, qsizetype> &hash, const QVariant &documento) {
            if (documento.typeId() == QMetaType::QString && !hash.contains(documento.toString()))
                hash.insert(documento.toString(), i);
        };
        primeiro(porCnpj_, valores.at(cnpj));
        primeiro(porCpf_, valores.at(cpf));
    }
}

// The maps hold row numbers, and a Cliente is built only for a row that is asked for, which spares
// converting the whole table.
std::optional<Cliente> SyncRotasBackupService::IndiceClientes::linha(std::optional<qsizetype> indice) const {
    if (!indice)
        return std::nullopt;
    return Cliente::schema().fromValues(posicoes_, tabela_.rows.at(*indice));
}

namespace {
template <typename Chave>
std::optional<qsizetype> achar(const QHash<Chave, qsizetype> &hash, const Chave &chave) {
    const auto it = hash.constFind(chave);
    return it == hash.cend() ? std::nullopt : std::optional<qsizetype>(*it);
}
} // namespace

std::optional<Cliente> SyncRotasBackupService::IndiceClientes::porId(qint64 id) const {
    return linha(achar(porId_, id));
}

// The empty check matters because a client may have an empty text as document, and that text would
// be in the map; without it a stop with no CNPJ could match that client.
std::optional<Cliente> SyncRotasBackupService::IndiceClientes::porCnpj(const QString &digitos) const {
    return digitos.isEmpty() ? std::nullopt : linha(achar(porCnpj_, digitos));
}

std::optional<Cliente> SyncRotasBackupService::IndiceClientes::porCpf(const QString &digitos) const {
    return digitos.isEmpty() ? std::nullopt : linha(achar(porCpf_, digitos));
}

// Reads the clients' table anew on each call, so it suits a single stop; a loop should build one
// IndiceClientes and use the other overload.
std::optional<qint64> SyncRotasBackupService::resolverIdCliente(Database &db, const QJsonObject &parada) {
    return resolverIdCliente(IndiceClientes(db), parada);
}

// Tries the stop's id first, but accepts it only if the client's document agrees, because the same
// id may be someone else in another database. Then it searches by document. If a stop says id 12
// with a CNPJ that belongs to client 40, the answer is 40; if no client has it, none.
std::optional<qint64> SyncRotasBackupService::resolverIdCliente(const IndiceClientes &clientes,
                                                                const QJsonObject &parada) {
    // A document may also come as a number. Format 'f' without decimals keeps its digits: the
    // default format would turn 12345678000190 into 1.23457e+13, and digitos would then pick the
    // wrong ones out of it.
    const auto texto = [&](const char *chave) {
        const QJsonValue v = parada.value(QLatin1String(chave));
        return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble(), 'f', 0) : QString();
    };
    const QString cnpj = digitos(texto("cnpj"));
    const QString cpf = digitos(texto("cpf"));
    const QJsonValue id = parada.value(QStringLiteral("id_cliente"));
    if (id.isDouble()) {
        if (const std::optional<Cliente> cliente = clientes.porId(qint64(std::trunc(id.toDouble())))) {
            // A full CNPJ decides alone; the CPF is compared only without one. A disagreement does
            // not end the search but falls through to the lookups below.
            if (cnpj.size() == 14) {
                if (digitos(cliente->cnpj) == cnpj)
                    return cliente->id;
            } else if (cpf.size() == 11) {
                if (digitos(cliente->cpf) == cpf)
                    return cliente->id;
            } else {
                // With neither document complete there is nothing to check the id against, so it
                // is taken as it is.
                return cliente->id;
            }
        }
    }
    if (cnpj.size() == 14)
        if (const std::optional<Cliente> cliente = clientes.porCnpj(cnpj))
            return cliente->id;
    // Skipped when the stop has a full CNPJ: one that matched nobody is not replaced by a CPF
    // match.
    if (cpf.size() == 11 && cnpj.size() != 14)
        if (const std::optional<Cliente> cliente = clientes.porCpf(cpf))
            return cliente->id;
    return std::nullopt;
}

// Replaces all the routes of this seller and store with those of the payload and keeps the orders
// linked by route name. An empty `rotas` would simply delete them, so callers refuse it
// beforehand.
SyncRotasBackupService::Contagem
SyncRotasBackupService::aplicarListaRotasFromPayload(Database &db, const QJsonArray &rotas, qint64 idVendedor,
                                                     qint64 idLoja, const QDateTime &agora) {
    // Every route is read before the transaction starts, so a malformed one at the end of the list
    // throws while the database is still untouched.
    QList<RotaLida> lidas;
    for (const QJsonValue &valor : rotas)
        lidas.append(lerRota(valor, idVendedor, idLoja, agora));

    Contagem contagem;
    // The order of steps matters: note each order's route name while the old rows exist, unlink
    // the orders, delete the routes, insert the new ones, link again. An exception on the way must
    // undo all of it, or orders would stay without a route.
    db.transaction([&] {
        // Orders keep pointing at a route of the same name; the old rows must go first, as the
        // orders' foreign key refuses the delete otherwise.
        QList<std::pair<qint64, QString>> pedidos;
        // The name is the only bridge between old and new routes, as the inserted ones get new
        // ids.
        for (const DbRow &row :
             db.query(QStringLiteral(
                          "SELECT p.id AS id, r.nome AS nome FROM pedidos p JOIN rotas r ON r.id = p.id_rota "
                          "WHERE r.id_vendedor = ? AND r.id_loja = ?"),
                      {idVendedor, idLoja}))
            pedidos.append(
                {row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("nome")).toString()});
        for (const auto &[idPedido, nome] : pedidos)
            db.execute(QStringLiteral("UPDATE pedidos SET id_rota = NULL WHERE id = ?"), {idPedido});
        DatabaseRotas::deleteAllRotasForVendedorLoja(db, idVendedor, idLoja);

        // The clients in one read inside the transaction (a query per stop costs seconds on
        // large payloads); nothing here writes to them.
        const IndiceClientes clientes(db);
        QHash<QString, qint64> porNome;
        for (RotaLida &lida : lidas) {
            const qint64 idRota = DatabaseRotas::insertRota(db, lida.rota);
            ++contagem.rotas;
            // When two routes share a name the first one inserted keeps the orders: two called
            // "Centro" with ids 11 and 12 leave them all on 11.
            if (!porNome.contains(lida.rota.nome))
                porNome.insert(lida.rota.nome, idRota);
            for (auto &[objeto, parada] : lida.paradas) {
                const std::optional<qint64> idCliente = resolverIdCliente(clientes, objeto);
                // A stop whose client is not found is counted and left out, but its route stays,
                // even if no stop is left in it.
                if (!idCliente) {
                    ++contagem.ignorados;
                    continue;
                }
                // The two ids lerRota could not know: the route's exists only after insertRota,
                // the client's only after the lookup.
                parada.idRota = idRota;
                parada.idCliente = *idCliente;
                DatabaseRotas::insertRotaCliente(db, parada);
                ++contagem.clientes;
            }
        }
        // An order whose old route name is not in the payload keeps id_rota NULL. Names must match
        // exactly, including case.
        for (const auto &[idPedido, nome] : pedidos)
            if (porNome.contains(nome))
                db.execute(QStringLiteral("UPDATE pedidos SET id_rota = ? WHERE id = ?"),
                           {porNome.value(nome), idPedido});
    });
    return contagem;
}

// Builds the whole file in memory before asking where to put it, so a seller without routes never
// sees the dialog. Errors and a cancelled dialog come back as failure maps, not as exceptions.
QVariantMap SyncRotasBackupService::salvarBackup(FileDialogs &dialogs, qint64 idVendedor, qint64 idLoja) {
    try {
        int quantidade = 0;
        const std::shared_ptr<Database> db = database_.database();
        OrderedJson rotas = montarListaRotasParaPayload(*db, idVendedor, idLoja, &quantidade);
        if (quantidade == 0)
            return falha(QStringLiteral("Nenhuma rota encontrada para fazer backup"));
        // Read once, so the time in the suggested file name and "data_backup" are the same moment,
        // however long the dialog stays open.
        const QDateTime agora = clock_.now();
        OrderedJson arquivo = OrderedJson::object();
        arquivo.insert(QStringLiteral("id_vendedor"), idVendedor);
        arquivo.insert(QStringLiteral("id_loja"), idLoja);
        arquivo.insert(QStringLiteral("data_backup"), DateTimeCodec::toIso(agora));
        arquivo.insert(QStringLiteral("versao_backup"), "2.0");
        arquivo.insert(QStringLiteral("rotas"), std::move(rotas));
        const QByteArray bytes = arquivo.toJson(true);

        sleeper_.sleepFor(std::chrono::milliseconds(100));
        std::optional<QString> caminho;
        // A separate handler, so that a dialog that fails to open is told apart from a write that
        // fails.
        try {
            caminho = dialogs.saveFile({QStringLiteral("Salvar Backup de Rotas"),
                                        nomeArquivo(idVendedor, idLoja, agora),
                                        {{QStringLiteral("JSON"), {QStringLiteral("json")}}}});
        } catch (const std::exception &e) {
            return falha(QStringLiteral("Erro ao abrir diálogo de seleção de arquivo: ") + errorText(e));
        }
        if (!caminho || caminho->isEmpty())
            return falha(QStringLiteral("Operação cancelada pelo usuário"));
        QString destino = *caminho;
        // The comparison is case-sensitive: "rotas" becomes "rotas.json", and "rotas.JSON" becomes
        // "rotas.JSON.json". The message and "caminhoArquivo" give this final path, not the one
        // picked.
        if (!destino.endsWith(QLatin1String(".json")))
            destino += QStringLiteral(".json");

        // A failed write leaves no partial file, and a file already there as it was.
        DurableFiles::writeAll(destino, bytes, FileAccess::Usual);

        // The path is filled in after the count, because a "%1" inside a path put in first would
        // be taken for a placeholder.
        QVariantMap resultado{
            {QStringLiteral("success"), true},
            {QStringLiteral("message"), QStringLiteral("Backup de %1 rota(s) salvo com sucesso!\nArquivo: %2")
                                            .arg(quantidade)
                                            .arg(destino)},
            {QStringLiteral("quantidadeRotas"), quantidade},
            {QStringLiteral("caminhoArquivo"), destino}};
        return resultado;
    } catch (const std::exception &e) {
        return falha(QStringLiteral("Erro ao salvar backup: ") + errorText(e));
    }
}

// Checks the picked file step by step and touches the database only in the last call. Expected
// refusals return their own message; unexpected errors are thrown to the outer handler, which puts
// "Erro ao recuperar backup" before them.
QVariantMap SyncRotasBackupService::recuperarBackup(FileDialogs &dialogs, qint64 idVendedor, qint64 idLoja) {
    try {
        sleeper_.sleepFor(std::chrono::milliseconds(100));
        std::optional<PickedFile> escolhido;
        try {
            escolhido = dialogs.openFile({QStringLiteral("Selecionar Arquivo de Backup de Rotas"),
                                          {{QStringLiteral("JSON"), {QStringLiteral("json")}}}});
        } catch (const std::exception &e) {
            return falha(QStringLiteral("Erro ao abrir seletor de arquivo: ") + errorText(e));
        }
        // No choice means the user cancelled; a choice with an empty path means a file was picked
        // but there is no path to open.
        if (!escolhido)
            return falha(QStringLiteral("Operação cancelada pelo usuário"));
        if (escolhido->path.isEmpty())
            return falha(QStringLiteral("Caminho do arquivo não disponível"));
        QFile arquivo(escolhido->path);
        if (!QFileInfo::exists(escolhido->path))
            return falha(QStringLiteral("Arquivo de backup não encontrado"));
        if (!arquivo.open(QIODevice::ReadOnly))
            throw PlainError(arquivo.errorString());
        QJsonParseError erro{};
        const QJsonDocument doc = QJsonDocument::fromJson(arquivo.readAll(), &erro);
        if (erro.error != QJsonParseError::NoError)
            throw PlainError(QStringLiteral("FormatException: ") + erro.errorString());
        if (!doc.isObject())
            throw PlainError(QStringLiteral("o arquivo não contém um objeto JSON"));
        const QJsonObject objeto = doc.object();
        // A missing key means this is not a route backup, while a null or empty list means a
        // backup with nothing in it; the user gets a different message for each.
        if (!objeto.contains(QStringLiteral("rotas")))
            return falha(QStringLiteral("Arquivo de backup inválido: estrutura não reconhecida"));
        const QJsonValue rotas = objeto.value(QStringLiteral("rotas"));
        // Must come before the routes are applied: replacing with an empty list would delete the
        // existing ones.
        if (rotas.isNull() || (rotas.isArray() && rotas.toArray().isEmpty()))
            return falha(QStringLiteral("Backup vazio ou não contém rotas"));
        if (!rotas.isArray())
            throw PlainError(QStringLiteral("\"rotas\" não é uma lista"));
        // The file's own "id_vendedor", "id_loja" and "versao_backup" are not consulted: the
        // routes go to the seller and store given by the caller.
        return aplicarListaRotasFromPayload(*database_.database(), rotas.toArray(), idVendedor, idLoja,
                                            clock_.now())
            .resultado(
                QStringLiteral("Backup recuperado com sucesso!\n%1 rota(s) criada(s)\n%2 cliente(s) na "
                               "rota\n%3 cliente(s) ignorados (não encontrados)"));
    } catch (const std::exception &e) {
        return falha(QStringLiteral("Erro ao recuperar backup: ") + errorText(e));
    }
}
