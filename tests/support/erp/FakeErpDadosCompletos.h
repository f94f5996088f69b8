#pragma once

// The ERP API's complete client data: "POST clientes/dados-completos-batch" answers, for each id
// of the request's "idPessoas" that the store holds, the client object {"idPessoaHadrel": id,
// ...its data} in the order asked; ids it does not hold are left out. A request with more ids
// than setMaxIds() allows gets the server's 413. Single answers (a 500, a 429, success:false)
// are queued on route() and used before the store answers again.
//
//   fakeerp::FakeErpDadosCompletos dados(rig.erp);
//   dados.set(500001, fakeerp::dadosCompletos(1));
//   dados.route().then(ScriptedReply::json(200, R"({"success":false})"));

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
    void setMaxIds(int maxIds);
    // Called on the server's thread before the store answers.
    void setHook(Hook hook);

    ScriptedLoopbackServer::Route &route() { return route_; }
    // The "idPessoas" of every request, in order.
    QList<QList<qint64>> requests() const;

private:
    struct Shared {
        mutable std::mutex mutex;
        QMap<qint64, QJsonObject> clientes; // as answered
        int maxIds = 1000;
        Hook hook;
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

} // namespace fakeerp
