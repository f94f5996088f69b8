// Which failures of a record's upload are the server refusing the record, and which failed on
// the way (the record waits for a server that answers).

#include "modules/sync/services/SyncRecusas.h"

#include "platform/Clock.h"
#include "platform/HttpError.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/ErpAnswerError.h"
#include "shared/errors/PayloadTooLargeException.h"
#include "shared/errors/RateLimitException.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(SyncRecusasTest, OnlyTheServersOwnWordAboutTheRecordIsARefusal) {
    ManualClock clock;
    const struct {
        const char *nome;
        std::function<void()> falha;
        bool recusa;
    } cases[] = {
        {"success false", [] { throw RecusaDoServidor("Pedido já faturado"); }, true},
        {"400 with the server's message", [] { throw ErpAnswerError("CPF inválido", 400, true); }, true},
        {"409 with the server's message", [] { throw ErpAnswerError("Duplicado", 409, true); }, true},
        {"422 with the server's message", [] { throw ErpAnswerError("Sem crédito", 422, true); }, true},
        {"body too large", [] { throw PayloadTooLargeException("Payload muito grande"); }, true},
        {"400 without a message of the server",
         [] { throw ErpAnswerError("Erro na requisição: 400", 400, false); }, false},
        {"403 says nothing of the record", [] { throw ErpAnswerError("Sem permissão", 403, true); }, false},
        {"404", [] { throw ErpAnswerError("Pedido não encontrado", 404, true); }, false},
        {"408", [] { throw ErpAnswerError("Tempo esgotado", 408, true); }, false},
        {"429", [] { throw ErpAnswerError("Muitas requisições", 429, true); }, false},
        {"500", [] { throw ErpAnswerError("Falha interna", 500, true); }, false},
        {"a page that is not the API's",
         [] { throw ErpAnswerError("Erro ao processar resposta da API: ...", 200, false); }, false},
        {"a redirect", [] { throw ErpAnswerError("Erro ao processar resposta da API: ...", 301, false); },
         false},
        {"a time-out", [] { throw HttpError(HttpFailureKind::Timeout); }, false},
        {"a rate limit", [&clock] { throw RateLimitException::standard(clock); }, false},
        {"an answer of another shape", [] { throw std::runtime_error("lista sem resposta válida"); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        try {
            c.falha();
            ADD_FAILURE() << "no failure";
        } catch (const std::exception &e) {
            EXPECT_EQ(SyncRecusas::eRecusa(e), c.recusa);
        }
    }
}

} // namespace
