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

// Runs `falha`, which must throw, and checks what it threw.
void comFalha(const std::function<void()> &falha,
              const std::function<void(const std::exception &)> &verificar) {
    try {
        falha();
        ADD_FAILURE() << "no failure";
    } catch (const std::exception &e) {
        verificar(e);
    }
}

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
        comFalha(c.falha, [&](const std::exception &e) { EXPECT_EQ(SyncRecusas::eRecusa(e), c.recusa); });
    }
}

// What a failure leaves on the record: only an answer in the API's own words is the server's; a
// 403 without them (a proxy's page, a gateway) says nothing of the record, and the next run may
// meet another answer, so it stays a failure on the way.
TEST(SyncRecusasTest, EachFailureLeavesTheKindOfWhatItIs) {
    const struct {
        const char *nome;
        std::function<void()> falha;
        TipoMotivo tipo;
    } cases[] = {
        {"refused", [] { throw RecusaDoServidor("Pedido já faturado"); }, TipoMotivo::recusa},
        {"403 in the API's words", [] { throw ErpAnswerError("Sem permissão", 403, true); },
         TipoMotivo::resposta},
        {"403 not in the API's words", [] { throw ErpAnswerError("Erro na requisição: 403", 403, false); },
         TipoMotivo::falha},
        {"an answer that will not change", [] { throw RespostaDuradoura("Pedido bloqueado"); },
         TipoMotivo::resposta},
        {"an order under an id that is not a number", [] { throw IdNaoNumerico("PV-000006"); },
         TipoMotivo::idNaoNumerico},
        {"500", [] { throw ErpAnswerError("Falha interna", 500, true); }, TipoMotivo::falha},
        {"a time-out", [] { throw HttpError(HttpFailureKind::Timeout); }, TipoMotivo::falha},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        comFalha(c.falha, [&](const std::exception &e) { EXPECT_EQ(SyncRecusas::tipo(e), c.tipo); });
    }
}

} // namespace
