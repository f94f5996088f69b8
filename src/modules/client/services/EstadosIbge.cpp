/*
 * Maps IBGE codes to state abbreviations through a fixed table. A municipality code is reduced to
 * its first two digits, which go through the same lookup as a state code.
 */
#include "modules/client/services/EstadosIbge.h"

namespace {

struct Estado {
    int codigo;
    const char *uf;
};

// The codes have gaps (17 is followed by 21, 33 by 35), so the table is searched by value and not
// indexed.
constexpr Estado kEstados[] = {
    {11, "RO"}, {12, "AC"}, {13, "AM"}, {14, "RR"}, {15, "PA"}, {16, "AP"}, {17, "TO"},
    {21, "MA"}, {22, "PI"}, {23, "CE"}, {24, "RN"}, {25, "PB"}, {26, "PE"}, {27, "AL"},
    {28, "SE"}, {29, "BA"}, {31, "MG"}, {32, "ES"}, {33, "RJ"}, {35, "SP"}, {41, "PR"},
    {42, "SC"}, {43, "RS"}, {50, "MS"}, {51, "MT"}, {52, "GO"}, {53, "DF"},
};

} // namespace

std::optional<QString> EstadosIbge::ufPorCodigoEstado(int codigo) {
    for (const Estado &estado : kEstados)
        if (estado.codigo == codigo)
            return QString::fromLatin1(estado.uf);
    return std::nullopt;
}

std::optional<QString> EstadosIbge::ufPorCodigoMunicipio(const QString &ibge) {
    int digitos = 0;
    int codigo = 0;
    for (const QChar c : ibge) {
        // Only ASCII digits count: a full-width or Arabic-Indic digit is not part of a code.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        // For "3550308" the value goes from 3 to 35, and the lookup returns "SP" without reading
        // the rest.
        codigo = codigo * 10 + (c.unicode() - '0');
        if (++digitos == 2)
            return ufPorCodigoEstado(codigo);
    }
    return std::nullopt;
}
