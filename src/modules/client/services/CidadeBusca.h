#pragma once

#include "models/Cidade.h"

#include <QList>
#include <QString>

class DatabaseHelper;

// The search of the city sheet: the database's pattern filter first, then, when that finds
// nothing, an accent- and case-free comparison over every active city.
namespace CidadeBusca {

inline constexpr int kLimiteFiltro = 80;
inline constexpr int kLimiteTolerante = 40;

// Lower case, with the accented vowels of Portuguese and "ç" written plainly; everything else
// (spaces, punctuation, other letters) stays.
QString normalizar(const QString &texto);

// "IBGE 3550308 - Codigo 100", "IBGE 3550308 - ID 7", "ID 7", or empty.
QString descricaoSecundaria(const Cidade &cidade);

// Empty text: the first 80 active cities by name. Otherwise up to 80 cities whose name, IBGE
// code, city code or ERP id matches "%texto%" (the database's LIKE); when none does, the first 40
// active cities (by name) whose normalised name, IBGE code or code contains the normalised text.
// A failed read gives an empty list.
QList<Cidade> pesquisar(DatabaseHelper &database, const QString &texto);

} // namespace CidadeBusca
