#pragma once

// The ERP API's complete client data: "POST clientes/dados-completos-batch" answers, for each id
// of the request's "idPessoas" that the store holds, the client object {"idPessoaHadrel": id,
// ...its data} in the order asked; ids it does not hold are left out. A request with more ids
// than the server takes (50, or setMaxIds()) gets the server's 413. Single answers (a 500, a 429,
// success:false) are queued on route() and used before the store answers again.
//
//   fakeerp::FakeErpDadosCompletos dados(rig.erp);
//   dados.set(500001, fakeerp::dadosCompletos(1));
//   dados.route().then(ScriptedReply::json(200, R"({"success":false})"));

#include "support/erp/FakeErpClientes.h"
#include "support/erp/FakeErpServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>

#include <functional>
#include <memory>
#include <mutex>

namespace fakeerp {

class FakeErpDadosCompletos {
public:
    using Hook = std::function<void(const LoggedRequest &request)>;

    explicit FakeErpDadosCompletos(FakeErpServer &erp);

    // The client's lists and objects ("enderecos", "telefones", "emails", "fotos",
    // "responsavel", "formasPagamento", "condicoesPagamento", "tabelasPreco"); the answer adds
    // "idPessoaHadrel".
    void set(qint64 idPessoa, const QJsonObject &dados);
    // The client object exactly as given, for keys of the wrong JSON type.
    void setRaw(qint64 idPessoa, const QJsonObject &cliente);
    QJsonObject dados(qint64 idPessoa) const;
    // From now on the addresses, e-mails and phones come from the client store (what the uploads
    // left there), for every requested person id the store has a client of.
    void answerContactsFrom(FakeErpClientStore &store);
    void setMaxIds(int maxIds);
    // Called on the server's thread before the store answers.
    void setHook(Hook hook);
    // While set, every request gets this reply instead of the store's answer (a server that
    // keeps failing for a whole run); none goes back to the store.
    void failWith(std::optional<ScriptedReply> reply);

    ScriptedLoopbackServer::Route &route() { return route_; }
    // The "idPessoas" of every request, in order.
    QList<QList<qint64>> requests() const;

private:
    struct Shared {
        mutable std::mutex mutex;
        QMap<qint64, QJsonObject> clientes; // as answered
        int maxIds = 50;                    // the server's
        Hook hook;
        std::optional<ScriptedReply> falha;
        FakeErpClientStore *store = nullptr;
    };
    FakeErpServer &erp_;
    ScriptedLoopbackServer::Route &route_;
    std::shared_ptr<Shared> shared_;
};

// A tiny PNG in Base64, different for each i.
QString fotoPng(int i);
// Data of client i: two addresses, a phone, an e-mail, a photo, a responsible person, one
// payment form and condition, and the price table coded "T<i>".
QJsonObject dadosCompletos(int i);
// Data of client i in the proportions of a real tenant, no photos: per client about 1.14
// addresses, 1.25 phones, 0.8 e-mails, 0.67 responsible persons, 1.5 payment forms, 1.33
// conditions and 1.2 of the price tables coded "T1".."T10".
QJsonObject dadosCompletosVariados(int i);
// A tenant of clients 1..total: fakeerp::cliente(i) with an e-mail and a phone in the store, and
// dadosCompletosVariados(i) under its person id.
void addClientes(FakeErpClientStore &store, FakeErpDadosCompletos &dados, int total);

} // namespace fakeerp
