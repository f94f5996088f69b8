/*
 * Sets up three paged lists on the fake ERP server and builds sample rows for them. The serving
 * functions go through one helper, which fixes the page size, and hand back the list so that a
 * test can add faults or change its rows. The row builders depend on nothing but the index, so the
 * same i gives the same row in each run.
 */
#include "support/erp/FakeErpLocalidades.h"

#include "utils/DateTimeCodec.h"

namespace fakeerp {

namespace {

FakeErpPagedList &serve(FakeErpServer &erp, const char *path, const char *listKey, const QJsonArray &rows) {
    return erp.servePagedList(QString::fromLatin1(path), QString::fromLatin1(listKey), rows,
                              FakeErpPagedList::Options{.defaultLimit = 500});
}

} // namespace

FakeErpPagedList &serveCidades(FakeErpServer &erp, const QJsonArray &rows) {
    FakeErpPagedList &list = serve(erp, "cidades", "cidades", rows);
    list.setFilter([](const QJsonObject &row, const LoggedRequest &request) {
        const std::optional<QString> since = request.queryValue(QStringLiteral("updatedSince"));
        const QJsonValue changed = row.value("updatedAt");
        if (!since || !changed.isString())
            return true;
        // A date that can't be parsed, on either side, keeps the row; a row changed at exactly the
        // asked time is kept too.
        const auto from = DateTimeCodec::fromIso(*since);
        const auto at = DateTimeCodec::fromIso(changed.toString());
        return !from || !at || *at >= *from;
    });
    return list;
}

FakeErpPagedList &serveTiposEndereco(FakeErpServer &erp, const QJsonArray &rows) {
    return serve(erp, "tipos-endereco", "tiposEndereco", rows);
}

FakeErpPagedList &serveTiposTelefone(FakeErpServer &erp, const QJsonArray &rows) {
    return serve(erp, "tipos-telefone", "tiposTelefone", rows);
}

QJsonObject cidade(int i) {
    // Odd cities use camelCase keys and even ones snake_case, so one list holds both spellings.
    // City 27 gets state 11 + 0 = 11, city 28 gets 12.
    const bool camel = i % 2 == 1;
    return QJsonObject{
        {camel ? "idCidade" : "id_cidade", i},
        {camel ? "idUf" : "id_uf", 11 + i % 27},
        {camel ? "codCidade" : "cod_cidade", i},
        {camel ? "descCidade" : "desc_cidade", QStringLiteral("Cidade %1").arg(i)},
        {"ibge", QString::number(1100000 + i)},
        {"situacao", "A"},
    };
}

QJsonObject tipoEndereco(int i) {
    // Branches alternate: types 1, 2, 3 get branches 1, 2, 1.
    return QJsonObject{{"idTipoEnderecoHadrel", i},
                       {"codFilial", 1 + (i - 1) % 2},
                       {"codTipoEnd", i},
                       {"descTipoEndereco", QStringLiteral("Tipo %1").arg(i)}};
}

QJsonObject tipoTelefone(int i) {
    return QJsonObject{{"id_tipo_telefone_hadrel", i},
                       {"cod_filial", 1 + (i - 1) % 2},
                       {"cod_tip_tel", i},
                       {"desc_tipo_telefone", QStringLiteral("Telefone %1").arg(i)},
                       {"sgl_tip_tel", QStringLiteral("T%1").arg(i)}};
}

} // namespace fakeerp
