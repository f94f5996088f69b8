#pragma once

#include "shared/errors/PlainError.h"

// An answer of the ERP API that is a failure: a status outside 2xx, or a body that is not JSON.
// Its text is the one every PlainError caller reads; the status, and whether the server said
// why in its own words (the API's error envelope with a message), let a caller tell the server
// refusing what was sent from a failure on the way (5xx, a proxy's page, a redirect). `code` is
// the envelope's "error"."code" ("NOT_FOUND"), empty when it gave none.
class ErpAnswerError : public PlainError {
public:
    ErpAnswerError(const QString &message, int status, bool serverMessage, QString code = {})
        : PlainError(message)
        , status_(status)
        , serverMessage_(serverMessage)
        , code_(std::move(code)) {}

    // The advice the client adds, on a line of its own, after an answer that something was not
    // found: the application's words, not the server's.
    static QString conselhoNaoEncontrado() {
        return QStringLiteral("Verifique se os dados foram sincronizados corretamente.");
    }

    int status() const { return status_; }
    bool serverMessage() const { return serverMessage_; }
    const QString &code() const { return code_; }

private:
    int status_;
    bool serverMessage_;
    QString code_;
};
