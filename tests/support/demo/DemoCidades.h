#pragma once

// The real Brazilian municipalities (5570, with their IBGE codes) as the demo tenant's ERP API
// lists its cities. The list is compiled into the fake servers' library.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace demo {

struct Municipio {
    int ibge = 0; // 7 digits, the first two the state's IBGE code
    QString nome;

    int codigoUf() const { return ibge / 100000; }
};

// Every municipality, ordered by IBGE code; read once.
const QList<Municipio> &municipios();
// The municipality of that name in the state of that IBGE code (35 is São Paulo).
std::optional<Municipio> municipio(const QString &nome, int codigoUf);
// The ERP API's city row of a municipality; the ERP's own id and code are its place in the list.
QJsonObject cidade(const Municipio &municipio, int idCidade);

} // namespace demo
