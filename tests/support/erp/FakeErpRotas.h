#pragma once

#include "support/erp/FakeErpServer.h"

// The server copy of routes: POST "rotas/backup" keeps the last "rotas" sent per
// (id_pessoa_vendedor, cod_filial) and answers {"quantidade_rotas": n}; GET "rotas/backup" by
// those two query values answers {"rotas": [...]} (empty when nothing was sent). Tests script
// other answers on the same routes with then().
void serveRotasBackup(FakeErpServer &erp);
