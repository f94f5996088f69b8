/*
 * Translates reason kinds to and from their stored texts through a single table, and settles the
 * kind when a reason comes without one. Unknown text falls back to recusa instead of failing, so
 * one unfamiliar kind does not stop a row from being read.
 */
#include "models/TipoMotivo.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<TipoMotivo, QLatin1StringView>, 13> &textos() {
    static const std::array<std::pair<TipoMotivo, QLatin1StringView>, 13> lista{{
        {TipoMotivo::recusa, QLatin1StringView("recusa")},
        {TipoMotivo::correcao, QLatin1StringView("correcao")},
        {TipoMotivo::falha, QLatin1StringView("falha")},
        {TipoMotivo::resposta, QLatin1StringView("resposta")},
        {TipoMotivo::bloqueio, QLatin1StringView("bloqueio")},
        {TipoMotivo::aguardaErp, QLatin1StringView("aguarda_erp")},
        {TipoMotivo::dispensado, QLatin1StringView("dispensado")},
        {TipoMotivo::idNaoNumerico, QLatin1StringView("id_nao_numerico")},
        {TipoMotivo::alteracaoRecusada, QLatin1StringView("alteracao_recusada")},
        {TipoMotivo::encerradoAntesDaAlteracao, QLatin1StringView("encerrado_antes_da_alteracao")},
        {TipoMotivo::aguardaParidade, QLatin1StringView("aguarda_paridade")},
        {TipoMotivo::semCorrespondencia, QLatin1StringView("sem_correspondencia")},
        {TipoMotivo::copiaIlegivel, QLatin1StringView("copia_ilegivel")},
    }};
    return lista;
}

} // namespace

namespace tipomotivo {

QString texto(TipoMotivo tipo) {
    for (const auto &[t, nome] : textos())
        if (t == tipo)
            return QString(nome);
    return QString(textos().front().second); // every kind is in the table: never reached
}

QList<TipoMotivo> todos() {
    QList<TipoMotivo> lista;
    for (const auto &[t, nome] : textos())
        lista.append(t);
    return lista;
}

std::optional<TipoMotivo> doMotivo(const std::optional<QString> &motivo,
                                   const std::optional<TipoMotivo> &tipo) {
    // The reason decides before the kind: a kind stored beside a blank reason is ignored.
    if (!motivo || motivo->trimmed().isEmpty())
        return std::nullopt;
    return tipo.value_or(TipoMotivo::recusa);
}

TipoMotivo ler(const std::optional<QString> &texto) {
    // The match is exact, so "Falha" or "falha " reads as recusa, as does none.
    if (texto)
        for (const auto &[t, nome] : textos())
            if (*texto == nome)
                return t;
    return TipoMotivo::recusa;
}

} // namespace tipomotivo

namespace rowmodel {

std::optional<TipoMotivo> ValueTraits<TipoMotivo>::read(const QVariant &value, ReadFlags) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // ler always gives a kind, so none leaves this reader only for a value that is not text.
    return tipomotivo::ler(value.toString());
}

} // namespace rowmodel
