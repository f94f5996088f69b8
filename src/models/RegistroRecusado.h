#pragma once

#include "models/Cliente.h"
#include "models/Pedido.h"
#include "models/TipoMotivo.h"

#include <QList>
#include <QString>

#include <optional>

// A record that did not reach the ERP, named as the seller knows it ("Pedido A-12 de Mercado
// Sol"), with what the seller can do about it: correct it (the server refused it, in its words, or
// it cannot go as it is), wait for another record or for the next run (it failed on the way), or
// settle it with the office (a cancellation the server refused, an answer the next run will not
// change, a client the ERP blocks, a change that did not reach the ERP). Some records only wait
// for the ERP (an order the server holds, a dismissed refusal): nothing to do, told apart from
// the rest. A synchronisation names the records it met; the home screen, the order and client
// lists and the forms read the ones still waiting from the database. All of them take their
// words here, from the kind each record stores (TipoMotivo), so they read alike: a kind added
// later needs its words here and nowhere else.
struct RegistroRecusado {
    // In the order the records are shown: what the server refused first, the waits for the ERP
    // last.
    enum class Situacao {
        recusado,             // the server refused it: `motivo` in the server's words
        cancelamentoRecusado, // the server refused the cancellation: nothing here corrects it
        alteracaoRecusada,    // the server refused a change to an order it holds: for the office
        // The ERP closed (or cancelled) the order before taking a change saved here: the seller's
        // values stay, the change did not reach the ERP.
        fechadoAntesDaAlteracao,
        canceladoAntesDaAlteracao,
        respostaDoServidor, // an answer the next run will not change (`motivo`): for the office
        idNaoNumerico,      // a cancellation of an order the server holds under the id `motivo`
        // The server's copy of the order has items this computer cannot read (`motivo` says what):
        // nothing of it reaches the order, and the next run meets the same copy.
        copiaIlegivel,
        corrigir,            // cannot be sent until corrected here: `motivo` says what is missing
        clienteBloqueado,    // an order of a client the ERP blocks: only the office lifts it
        aguardaCorrecao,     // an order whose client (`aguarda`) needs a correction first
        aguardaEnvioCliente, // an order whose client (`aguarda`) failed on the way: it goes first
        aguardaErp,          // an order whose client (`aguarda`) the ERP has not taken in yet
        falhou,              // failed on the way (`motivo`): goes at the next run
        // A client the ERP sent that this computer could not keep (`motivo` says why): asked for
        // again by every run until the office or a correction here settles it.
        naoGuardado,
        // The order took the ERP's copy, which names something this computer does not have
        // (`motivo` says what): that value is left out here.
        semCorrespondencia,
        // Waits for the ERP, with nothing to correct or send:
        recebidoAguardaErp, // an order the server holds; the ERP has not taken it in yet
        // An order the ERP numbered whose change the server holds; the ERP has not taken it yet.
        alteracaoAguardaErp,
        // The order took the ERP's copy, which names a client or branch this computer does not
        // have (`motivo` says which), with nothing of the seller's waiting: the order keeps its own
        // there until a run brings it.
        aguardaValorDoErp,
        // The ERP took the order in with another total (`motivo` gives both): what was sent stays
        // until they agree.
        aguardaParidade,
        // A dismissed refusal (of a cancellation, or of a change to a sent order): the ERP's state
        // replaces what was saved here, once the ERP has taken the order in, else at the next run.
        dispensadoAguardaEntrada,
        dispensadoAguardaSituacao,
        // The seller's change went in place of values the office had given (`motivo` names them):
        // told until the seller has read it.
        escritorioSubstituido,
        // The order took the ERP's copy, which changed values this computer had sent or taken
        // (`motivo` names each, from what to what): told until the seller has read it.
        alteradoNoErp,
    };

    // How a record with a reason of that kind reads. `cancelamento`: the reason is about the
    // order's cancellation; `erpTemPedido`: the ERP has taken the order in (Pedido::erpTemPedido).
    static Situacao situacaoDe(TipoMotivo tipo, bool cancelamento = false, bool erpTemPedido = true);
    // How an order's record of that kind reads: an order the ERP numbered (`numerado`: it has its
    // ERP code) that waits for the ERP waits with a change, never for its taking in; a value of the
    // ERP's this computer lacks holds back the seller's change (`alteradoAposEnvio`: the order
    // carries one), or else only waits for a run to bring it.
    static Situacao situacaoDoPedido(TipoMotivo tipo, bool cancelamento, bool erpTemPedido, bool numerado,
                                     bool alteradoAposEnvio = false);
    // An order's own record as its stored kind tells it (a dismissed cancellation included); none
    // when nothing of it waits. The notice may word an order kept back for its client by that
    // client (DatabaseRecusados).
    static std::optional<Situacao> situacaoDoPedido(const Pedido &pedido);
    // A client's own reason as a record, when it keeps one.
    static std::optional<RegistroRecusado> doCliente(const Cliente &cliente);

    QString registro;
    QString motivo;
    Situacao situacao = Situacao::recusado;
    QString aguarda{}; // the client's name an order waits for
    // The order of a record the seller may dismiss once settled with the office: a refused
    // cancellation, or a change that did not reach the ERP (dispensa()).
    std::optional<qint64> idPedido{};
    // The order a record of an order (or of its cancellation) is of, when the record names one: a
    // run meets an order on several paths and tells it as the notice lists it after the run, once.
    std::optional<qint64> pedidoNomeado{};
    // Of an order the ERP changed (alteradoNoErp): the status the ERP gave it when it closed or
    // cancelled it ("fechado", "cancelado"), which the titles count it by; empty otherwise.
    QString statusDoErp{};

    bool operator==(const RegistroRecusado &) const = default;

    // Whether the server turned it down: refused it, or answered what the next run will not
    // change (a failure on the way, or a record kept back here, is neither).
    static bool doServidor(Situacao situacao);
    bool doServidor() const { return doServidor(situacao); }
    // Whether it only waits for the ERP: information, not a problem; a run that leaves nothing
    // else open is a completed one.
    static bool espera(Situacao situacao);
    bool espera() const { return espera(situacao); }
    // The ERP closed or cancelled the order before a change saved here reached it.
    static bool encerradoAntesDaAlteracao(Situacao situacao);
    // What the seller dismisses of a record once settled with the office, each kind from a button
    // of its own: a refused cancellation, a change saved here that did not reach the ERP (the
    // server refused it, or the ERP closed or cancelled the order first), or, once read, the
    // office's values a change of the seller's replaced. None unless the reader offered it
    // (idPedido).
    enum class Dispensa { cancelamento, alteracao, aviso };
    std::optional<Dispensa> dispensa() const;
    // The kinds whose records only wait for the ERP, and those of a cancellation the seller may
    // dismiss once settled with the office (for the statements that select them).
    static QList<TipoMotivo> tiposDeEspera();
    static QList<TipoMotivo> tiposDispensaveis();
    // The kinds of a reason an order keeps that is no upload error: the waits for the ERP, and an
    // order the ERP closed or cancelled before a change saved here, which reads as the ERP left it.
    static QList<TipoMotivo> tiposSemErroDeEnvio();

    // An order by its code (its local number when it has none) and its client's name.
    static QString pedido(const std::optional<QString> &codigo, qint64 id, const QString &cliente);
    static QString cancelamento(const std::optional<QString> &codigo, qint64 id, const QString &cliente);
    static QString cliente(const QString &razaoSocial);
    // An address by its street and number (its city when it has no street), of its client.
    static QString endereco(const std::optional<QString> &rua, const std::optional<QString> &numero,
                            const std::optional<QString> &cidade, const QString &cliente);
    static QString email(const QString &email, const QString &cliente);
    static QString telefone(const QString &telefone, const QString &cliente);

    // What a stored reason holds of its own words: without what the application writes around
    // them (the "Exception: " stored failures begin with, the order upload's "Erro ao criar pedido
    // na API: " before the server's words, the ERP client's advice after an answer that something
    // was not found), whole, its line breaks kept.
    static QString palavras(const QString &texto);
    // A reason as a line shows it: its words (palavras) on one line, without a closing full stop
    // (the sentence it sits in gives one). Whole, or cut after the last whole word within
    // kMaxMotivo characters, with "…", for the notices' short lines.
    static constexpr int kMaxMotivo = 160;
    static QString motivoInteiro(const QString &texto);
    static QString motivoCurto(const QString &texto);
    // What the order upload writes before the server's words when it refuses a new order or a
    // change to one; palavras leaves them out.
    static QString prefixoFalhaCriar() { return QStringLiteral("Erro ao criar pedido na API: "); }
    static QString prefixoFalhaAtualizar() { return QStringLiteral("Erro ao atualizar pedido na API: "); }
    // The reason an order keeps when the ERP closed or cancelled it before taking a change saved
    // here (TipoMotivo::encerradoAntesDaAlteracao): what the application found, in its words.
    static QString motivoEncerradoAntesDaAlteracao(bool cancelado);

    // What a record of that kind is, as a heading ("Cancelamento recusado pelo servidor").
    static QString rotulo(Situacao situacao);
    // How much of a long reason a line gives: a short line (the notices, a card's look), or all
    // of it (the whole list of records).
    enum class Extensao { curta, inteira };
    // What a record is and what the seller can do, after its name ("recusado pelo servidor:
    // “motivo”. Corrija e sincronize novamente.").
    static QString frase(const RegistroRecusado &registro, Extensao extensao = Extensao::curta);
    // The record and that sentence: the notice's line ("Pedido A-1 de X — recusado pelo
    // servidor: “motivo”. Corrija e sincronize novamente.").
    static QString linha(const RegistroRecusado &registro, Extensao extensao = Extensao::curta);
    // What the server itself said of the record, whole and as it wrote it: none where it said
    // nothing of it (a check of this application, a failure on the way, a wait), and none for an
    // id that is not a number, which the line gives whole.
    static std::optional<QString> detalhe(const RegistroRecusado &registro);
    // The notice's line, then the server's own words (detalhe) when it said any: what a card's or
    // a form's look at one record shows.
    static QString comDetalhe(const RegistroRecusado &registro);
    // The heading and the reason in a few words, for a card's line ("Recusado pelo servidor:
    // “motivo”"); `comRegistro` puts the record's name first.
    static QString resumo(const RegistroRecusado &registro, bool comRegistro = false);
    // The short words an order's card shows of its record: what a wait waits for ("Aguardando
    // entrada no ERP"), or that the ERP closed or cancelled the order before a change saved here
    // reached it; none for any other record (an upload error has the card's button).
    static std::optional<QString> etiqueta(Situacao situacao);

    // The records in the order they are shown: the server's refusals first, the waits for the ERP
    // last, otherwise as given.
    static QList<RegistroRecusado> ordenados(QList<RegistroRecusado> registros);
    // The lines of the first `mostrar` of them (ordenados), then "E mais N." for the rest of
    // `total`.
    static constexpr int kMostrados = 3;
    static QStringList linhas(const QList<RegistroRecusado> &registros, int total, int mostrar = kMostrados);
    // The title of `total` records not sent ("3 registros não foram enviados").
    static QString titulo(int total);
    // The title of records that wait for the ERP ("Um pedido aguarda a entrada no ERP").
    static QString tituloEsperas(const QList<RegistroRecusado> &esperas);
    // The title of these records, the waits told apart ("2 registros não foram enviados; um
    // pedido aguarda a entrada no ERP").
    static QString titulo(const QList<RegistroRecusado> &registros);
};
