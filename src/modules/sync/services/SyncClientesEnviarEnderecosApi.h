#pragma once

#include "models/EnderecoCliente.h"
#include "modules/sync/models/SyncRun.h"
#include "platform/Clock.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <optional>

class DatabaseHelper;
class DrevantApiService;

// Step 6: client addresses created or changed on this device go to the ERP API. Each pending
// address updates the server address it matches (by ERP address id, else by address key) or is
// created; the ERP ids that come back are stored on the row. An address whose five key parts
// are all blank is never sent: no search could find it again, so each run would create it anew.
class SyncClientesEnviarEnderecosApi {
public:
    static constexpr const char *kCodPaisPadrao = "01058";

    // Answers how many addresses were written back after an accepted answer (counted as
    // SyncClientesContatosEnvio::executar counts). Never throws.
    static SyncCount enviarEnderecosPendentes(DatabaseHelper &db, DrevantApiService &api,
                                              const std::optional<QString> &nomeUsuario,
                                              const Clock &clock = Clock::system());

    // ---- Helpers ----
    static std::optional<QJsonObject> _encontrarEnderecoExistente(const QList<QJsonObject> &servidor,
                                                                  const EnderecoCliente &endereco);
    static QString _chaveEndereco(const EnderecoCliente &endereco);
    static QString _chaveEnderecoMap(const QJsonObject &endereco);
    // The one address key (the contact merge of the complete client data uses it too).
    static QString _normalizarChaveEndereco(const QJsonValue &endereco, const QJsonValue &numero,
                                            const QJsonValue &bairro, const QJsonValue &cidade,
                                            const QJsonValue &cep);
    static std::optional<qint64> _intValue(const QJsonObject &map, QLatin1StringView key,
                                           QLatin1StringView fallback = {});
    // The request body (16 members); codPais "01058" when the row has none.
    static QJsonObject _buildEnderecoData(const EnderecoCliente &endereco,
                                          const std::optional<QString> &nomeUsuario);
};
