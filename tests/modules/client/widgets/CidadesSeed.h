#pragma once

#include "database/DatabaseHelper.h"

#include <QVariant>

// Cities for the address tests: accented names, an inactive city, one without IBGE code and city
// code, one without state id whose IBGE code begins "35" (São Paulo), cities sharing a name
// prefix, and 100 plain names. State id 25 is São Paulo, 41 Paraná.
inline void semearCidades(Database &db) {
    int proximoId = 1;
    const auto cidade = [&](const QString &nome, const QVariant &idUf, const QVariant &ibge,
                            const QVariant &cod, const char *situacao = "A", const QVariant &idPais = 1058) {
        db.insertRow("cidades", {{"id_cidade", proximoId++},
                                 {"id_uf", idUf},
                                 {"id_pais", idPais},
                                 {"desc_cidade", nome},
                                 {"ibge", ibge},
                                 {"cod_cidade", cod},
                                 {"situacao", situacao},
                                 {"data_criacao", "2024-01-01T00:00:00.000"}});
    };
    db.execute("BEGIN");
    cidade("São Paulo", 25, "3550308", 100);
    cidade("Campinas", 25, "3509502", 101);
    cidade("Jundiaí", 25, "3525904", 87654);
    cidade("Curitiba", 41, "4106902", 200);
    cidade("Cidade Desativada", 25, "3500105", 103, "I");
    cidade("Sem Código", 25, QVariant(), QVariant());
    cidade("Guarulhos", QVariant(), "3518800", 104);
    cidade("Campo Limpo Paulista", 25, "3509601", 105);
    cidade("Campo Grande", 50, "5002704", 300);
    cidade("Campos do Jordão", 25, "3509700", 106);
    for (int i = 1; i <= 100; ++i)
        cidade(QStringLiteral("Lugar %1").arg(i, 3, 10, QLatin1Char('0')), 41, QVariant(), 5000 + i);
    db.execute("COMMIT");
}
