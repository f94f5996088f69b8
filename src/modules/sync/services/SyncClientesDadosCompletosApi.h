#pragma once

#include "database/MultiRowInsert.h"
#include "models/EmailCliente.h"
#include "models/EnderecoCliente.h"
#include "models/Responsavel.h"
#include "models/TabelaPreco.h"
#include "models/TelefoneCliente.h"
#include "platform/Clock.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class Database;
class DatabaseHelper;
class DrevantApiService;
class SyncNextRequest;

// Step 22: what hangs off a client (contacts, photos, responsible person, authorised payment
// forms, conditions and price tables) for the clients still marked as waiting for it (the client
// download marks each client it writes, in the same transaction), those this run's download
// changed and those still missing contacts, fetched from "clientes/dados-completos-batch" 50
// clients a request (10 after the server refuses a request as too large).
//
// The answer is read with strict JSON types, and what the server got wrong costs only itself: an
// entry of the wrong shape is passed over, a kind of the wrong shape (`"emails": {}`) leaves
// that kind of that client as it was, and a client object of the wrong shape leaves that client;
// each is logged, and the rest of the client and of the answer is applied. Each entry is read
// whole before anything of it is written, and each write is one statement or one routine of its
// own, so an entry that fails leaves nothing behind without a savepoint of its own. Each answer
// is applied in one transaction, each client in a savepoint, so a write that fails leaves that
// client's rows as they were and keeps the rest of the answer for the next run.
//
// A client's mark is cleared in the transaction that applies its data, or once an answer read
// to its end leaves it out (the server does not know it); a slice that fails keeps its clients
// marked for the next run. The contact merges never overwrite a contact the device still has to
// send: a pending row that matches only takes the ERP ids it lacks.
class SyncClientesDadosCompletosApi {
public:
    static constexpr int kLote = 50;
    static constexpr int kLoteReduzido = 10;
    static constexpr int kMaxIncompletos = 250;

    // The counters "emails", "telefones", "enderecos", "fotos", "responsaveis",
    // "formasPagamento", "condicoesPagamento", "tabelasPreco" (entries applied). A rate limit
    // leaves as RateLimitException; other failures are logged.
    static QMap<QString, int> sincronizarDadosCompletos(DatabaseHelper &db, DrevantApiService &api,
                                                        const QSet<qint64> &idPessoasModificados,
                                                        const Clock &clock = Clock::system());

    struct Resultado {
        QMap<QString, int> contadores;
        // The ERP person ids asked for whose data did not arrive (their slice failed); they stay
        // marked for the next run.
        QList<qint64> pendentes{};
        // False when a read of the selection failed: clients waiting for their data may have been
        // left out (they stay marked).
        bool selecaoCompleta = true;
        bool completo() const { return pendentes.isEmpty() && selecaoCompleta; }
    };
    // The same, also telling which clients are left for the next run.
    static Resultado sincronizar(DatabaseHelper &db, DrevantApiService &api,
                                 const QSet<qint64> &idPessoasModificados,
                                 const Clock &clock = Clock::system());

    // A phone as the merges compare it: its digits. (Addresses compare by the upload's address
    // key, SyncClientesEnviarEnderecosApi::_chaveEndereco.)
    static QString _normalizarTelefone(const QString &telefone);

    // Called with the client's id after the phone merge has read the client's phones and before
    // it writes any.
    static void setGanchoAntesDeGravarParaTeste(std::function<void(qint64 idCliente)> gancho);

private:
    static QMap<QString, int> zeros();
    // Throws when the read fails.
    static QSet<qint64> _idPessoasComDadosRelacionadosIncompletos(DatabaseHelper &db);
    static QJsonObject _bodyBatch(const QList<qint64> &idPessoas);

    // Runs one entry of an applier: its failure is logged and the merge goes on with the next
    // entry. No savepoint: the entry is read whole before it writes, and what it writes is one
    // statement or one routine that undoes itself on failure.
    static void porEntrada(Database &database, const char *tipo, const std::function<void()> &aplicar);
    // The value as an object; JsonTypeError naming `tipo` otherwise.
    static QJsonObject objeto(const QJsonValue &valor, const char *tipo);
    // An entry's failure, called inside the handler that caught it: logged, unless SQLite ended
    // the whole transaction, which then goes on up.
    static void ignorar(Database &database, const char *tipo, const std::exception &error);

    // What the step reads once for all its answers.
    struct Selecao {
        QMap<qint64, qint64> localPorPessoa; // the local client id by ERP person id
        // Every client matches its price tables against the same few local ones; the step
        // writes none of them.
        QList<TabelaPreco> tabelasPreco;
    };
    // A slice and the one after it (empty after the last).
    struct Lotes {
        QList<qint64> este;
        QList<qint64> seguinte;
    };
    // One slice: request (unless `proximo` already has it on its way) and apply; a
    // payload-too-large answer is retried in sub-slices. Once the slice's answer is in, the next
    // slice is asked for on `proximo` while this one is applied. Answers the slice's clients
    // whose data did not arrive.
    static QList<qint64> processarLote(DatabaseHelper &db, DrevantApiService &api, const Lotes &lotes,
                                       SyncNextRequest &proximo, const Selecao &selecao,
                                       QMap<QString, int> &contadores, const Clock &clock);
    // Applies the answer's clients in order, in one transaction; a client whose writes fail
    // undoes the whole answer (it throws). Answers the clients asked for (`pedidos`) whose data
    // did not arrive; a malformed answer throws.
    static QList<qint64> aplicarResposta(DatabaseHelper &db, const QJsonObject &resposta,
                                         const QList<qint64> &pedidos, const Selecao &selecao,
                                         QMap<QString, int> &contadores, const Clock &clock);

    // A client's stored authorised payment form, condition or price table: its row id and the
    // columns other than the ERP id, by the ERP id.
    struct Guardada {
        qint64 id = 0;
        QVariantList valores;
    };
    using Guardadas = QHash<qint64, Guardada>;
    // What the answer's clients hold locally, by local client id: read once for the whole
    // answer, inside its transaction, so nothing changes under the merges but their own writes.
    struct Locais {
        QHash<qint64, QList<EmailCliente>> emails;
        QHash<qint64, QList<TelefoneCliente>> telefones;
        QHash<qint64, QList<EnderecoCliente>> enderecos;
        QHash<qint64, Responsavel> responsaveis;
        QHash<qint64, Guardadas> formas, condicoes, tabelas;
        QList<TabelaPreco> tabelasPreco; // the local price tables themselves
    };
    static Locais lerLocais(DatabaseHelper &db, const QJsonArray &clientes, const Selecao &selecao);
    // One of the three authorisation tables (defined below).
    struct TabelaAutorizacao;
    // The answer's new rows, inserted many to a statement (one row at a time, a new contact costs
    // more than SQLite's own work on it): a table's rows go in once every client of the answer is
    // merged, or before any other write to that table, so the table's writes keep their order. A
    // statement the database refuses goes row by row; a refused row then gets the insert the
    // merge gives it on its own (addresses and e-mails fold into the equal row), and a row still
    // refused costs only its entry: it is logged and taken off its counter.
    class Novas {
    public:
        Novas(DatabaseHelper &db, QMap<QString, int> &contadores, const Clock &clock);
        void inserir(const EnderecoCliente &endereco);
        void inserir(const TelefoneCliente &telefone);
        void inserir(const EmailCliente &email);
        void inserir(const Responsavel &responsavel);
        void inserir(const TabelaAutorizacao &tabela, const QVariantList &valores);
        // Before another write to the table: its waiting rows go in first.
        void antesDe(const QString &tabela);
        // Every waiting row, inside the answer's transaction.
        void gravar();

    private:
        struct Fila;
        // The table's queue, made with `tipo` (as the log names an entry) and `contador` the first
        // time; `sozinha` is the row's own insert for when the database refuses it among others.
        void inserir(const QString &tabela, const char *tipo, const QString &contador,
                     const std::function<MultiRowInsert()> &inseridor, const QVariantList &valores,
                     std::function<void()> sozinha);
        // A whole model as a new row of its table.
        template <typename Model>
        void inserirModelo(const Model &linha, const char *tipo, const char *contador,
                           std::function<void()> sozinha);
        void gravar(Fila &fila);

        DatabaseHelper &db_;
        QMap<QString, int> &contadores_;
        const Clock &clock_;
        QList<std::shared_ptr<Fila>> filas_;
    };
    // The client an answer's object is applied to.
    struct Alvo {
        DatabaseHelper &db;
        qint64 idPessoa;
        qint64 idCliente;
        const Locais &locais;
        const Clock &clock;
        Novas &novas;
    };
    // Adds the entries applied to `contadores`; runs inside the caller's transaction.
    static void aplicarCliente(const Alvo &alvo, const QJsonObject &cliente, QMap<QString, int> &contadores);

    static int _processarFotos(DatabaseHelper &db, qint64 idCliente, const QJsonArray &fotos,
                               const Clock &clock);
    static int _processarResponsavel(DatabaseHelper &db, qint64 idCliente, const QJsonObject &responsavel,
                                     const std::optional<Responsavel> &atual, Novas &novas);

    // A wanted authorisation: its ERP id and the other columns, in the table's order.
    struct Autorizacao {
        qint64 id = 0;
        QVariantList valores;
    };
    // One of the three authorisation tables: its ERP id column and the other columns the server
    // gives, with its statements, made once.
    struct TabelaAutorizacao {
        TabelaAutorizacao(const QString &tabela, const QString &coluna, const QStringList &outras,
                          const char *contador);
        QString tabela, coluna;
        QStringList outras;
        QString contador; // the counter its rows feed
        // cabecalho and linha: a MultiRowInsert's head and row.
        QString ler, cabecalho, linha, atualizar, apagar;
    };
    static const TabelaAutorizacao &formasPagamento();
    static const TabelaAutorizacao &condicoesPagamento();
    static const TabelaAutorizacao &tabelasPreco();
    static QHash<qint64, Guardadas> lerAutorizacoes(Database &database, const TabelaAutorizacao &tabela,
                                                    const QList<qint64> &idClientes);
    // The wanted rows of a list whose entries are an ERP id and a description, both required.
    static QList<Autorizacao> lerIdEDescricao(Database &database, const QJsonArray &lista, const char *tipo,
                                              QLatin1StringView chaveId, QLatin1StringView chaveDescricao);
    static int _processarFormasPagamento(Database &database, qint64 idCliente, const QJsonArray &formas,
                                         const Guardadas &guardadas, Novas &novas);
    static int _processarCondicoesPagamento(Database &database, qint64 idCliente, const QJsonArray &condicoes,
                                            const Guardadas &guardadas, Novas &novas);
    static int _processarTabelasPreco(Database &database, qint64 idCliente, const QJsonArray &tabelas,
                                      const QList<TabelaPreco> &locais, const Guardadas &guardadas,
                                      Novas &novas);
    // Makes the client's rows of `tabela` the wanted ones, writing only the rows that differ, so
    // that a run over unchanged data keeps every row and id. Returns the wanted rows applied (a
    // repeated id counts once).
    static int gravarAutorizacoes(Database &database, const TabelaAutorizacao &tabela, qint64 idCliente,
                                  const QList<Autorizacao> &desejadas, const Guardadas &guardadas,
                                  Novas &novas);

    // The merge the three contact kinds share over the client's rows as read before it (`locais`);
    // `regras` says how an entry is read, which rows are the same contact and what an update takes.
    template <typename Regras>
    static int mesclarContatos(DatabaseHelper &db, qint64 idCliente, const QJsonArray &entradas,
                               const QList<typename Regras::Linha> &locais, const Clock &clock,
                               Regras &regras, Novas &novas);
    static int _processarEnderecos(DatabaseHelper &db, qint64 idCliente, const QJsonArray &enderecos,
                                   const QList<EnderecoCliente> &locais, const Clock &clock, Novas &novas);
    static int _processarTelefones(DatabaseHelper &db, qint64 idCliente, const QJsonArray &telefones,
                                   const QList<TelefoneCliente> &locais, const Clock &clock, Novas &novas);
    static int _processarEmails(DatabaseHelper &db, qint64 idCliente, const QJsonArray &emails,
                                const QList<EmailCliente> &locais, const Clock &clock, Novas &novas);
};
