/*
 * Sorts the exception of a failed upload into a TipoMotivo by its class and, for API answers, by
 * status and the presence of a server message. contarFalha is the full path: it lets an ended
 * session through, asks tipo for the kind, updates the step's count and list, and logs one line.
 * The checks run from the most specific to the general, and whatever none of them recognises is a
 * failure on the way.
 */
#include "modules/sync/services/SyncRecusas.h"

#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/ErpAnswerError.h"
#include "shared/errors/PayloadTooLargeException.h"
#include "utils/ErrorText.h"
#include "utils/LogText.h"

#include <QDebug>

bool SyncRecusas::eRecusa(const std::exception &error) {
    // These two types are refusals by themselves, with no status to check.
    if (dynamic_cast<const RecusaDoServidor *>(&error) ||
        dynamic_cast<const PayloadTooLargeException *>(&error))
        return true;
    const auto *resposta = dynamic_cast<const ErpAnswerError *>(&error);
    if (!resposta || !resposta->serverMessage())
        return false;
    const int status = resposta->status();
    // With a server message, 409 or 422 is a refusal, while 404 and 500 are not.
    return status >= 400 && status <= 499 && status != 401 && status != 403 && status != 404 &&
           status != 408 && status != 429;
}

TipoMotivo SyncRecusas::tipo(const std::exception &error) {
    // Asked first, so the checks below see only failures that are not refusals.
    if (eRecusa(error))
        return TipoMotivo::recusa;
    // IdNaoNumerico and CopiaIlegivel derive from RespostaDuradoura and must be tested before it;
    // otherwise both would come out as the general kind.
    if (dynamic_cast<const IdNaoNumerico *>(&error))
        return TipoMotivo::idNaoNumerico;
    if (dynamic_cast<const CopiaIlegivel *>(&error))
        return TipoMotivo::copiaIlegivel;
    if (dynamic_cast<const SemCorrespondencia *>(&error))
        return TipoMotivo::semCorrespondencia;
    if (dynamic_cast<const RespostaDuradoura *>(&error))
        return TipoMotivo::resposta;
    // A 403 in the API's own words is a permission only the office changes. A 404 that reaches
    // here contradicts what a look-up found (the next run may read otherwise), a 401 is the
    // session's, 408 and 429 say the server did not get to the record, and 5xx and pages that are
    // not the API's say nothing of it.
    const auto *resposta = dynamic_cast<const ErpAnswerError *>(&error);
    // A 403 without the server's own message does not pass and stays a failure on the way.
    if (resposta && resposta->serverMessage() && resposta->status() == 403)
        return TipoMotivo::resposta;
    return TipoMotivo::falha;
}

TipoMotivo SyncRecusas::contarFalha(const std::exception &error, const QString &registro, SyncCount &contagem,
                                    const QString &nome, bool cancelamento, std::optional<qint64> pedido) {
    // Comes before any change to contagem, so an ended session leaves the step's counts untouched.
    DrevantReauthRequiredException::rethrowIfReauth(error);
    const TipoMotivo kind = tipo(error);
    // Returns before the naming below: a record that simply stays pending marks the step
    // incomplete but is not listed in recusas.
    if (kind == TipoMotivo::falha) {
        contagem.complete = false;
        logPendente(registro, texto(error));
        return kind;
    }
    if (kind == TipoMotivo::recusa)
        ++contagem.recusados;
    // Without a name the record is still counted and logged, just not listed.
    if (!nome.isEmpty()) {
        // The list gets the server's words alone, while the log lines below use the whole text,
        // including any prefix added here.
        RegistroRecusado nomeado{nome, palavrasDoServidor(error),
                                 RegistroRecusado::situacaoDe(kind, cancelamento)};
        nomeado.pedidoNomeado = pedido;
        contagem.recusas.append(nomeado);
    }
    if (kind == TipoMotivo::idNaoNumerico)
        qWarning().noquote() << "⚠️ [SYNC API]" << registro
                             << "não enviado: o servidor tem o pedido com um id que não é um número:"
                             << LogText::outside(texto(error));
    else if (kind == TipoMotivo::copiaIlegivel)
        qWarning().noquote() << "⚠️ [SYNC API]" << registro
                             << "não enviado: a cópia do pedido no servidor não pôde ser lida:"
                             << LogText::outside(texto(error));
    else
        logRecusa(registro, texto(error));
    return kind;
}

QString SyncRecusas::palavrasDoServidor(const std::exception &error) {
    // Only this type keeps the server's words apart from its text; for other errors the two are
    // the same.
    if (const auto *recusa = dynamic_cast<const RecusaDoServidor *>(&error))
        return recusa->palavrasDoServidor();
    return texto(error);
}

QString SyncRecusas::texto(const std::exception &error) {
    // The dynamic_cast also catches the types derived from PlainError, so their message is used as
    // it stands.
    if (const auto *plain = dynamic_cast<const PlainError *>(&error))
        return plain->message();
    return errorText(error);
}

// This and the two functions below only write a line; counting is left to contarFalha or to the
// caller.
void SyncRecusas::logRecusa(const QString &registro, const QString &texto) {
    qWarning().noquote() << "⚠️ [SYNC API]" << registro
                         << "recusado pelo servidor:" << LogText::outside(texto);
}

void SyncRecusas::logPendente(const QString &registro, const QString &texto) {
    qWarning().noquote() << "⚠️ [SYNC API]" << registro
                         << "não enviado, fica pendente:" << LogText::outside(texto);
}

void SyncRecusas::logRecusaAntesDoEnvio(const QString &registro, const QString &texto) {
    qWarning().noquote() << "⚠️ [SYNC API]" << registro
                         << "recusado antes do envio:" << LogText::outside(texto);
}
