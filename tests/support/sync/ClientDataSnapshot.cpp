/*
 * Turns the clients' detail tables into comparable text lines and reports how two such lists
 * differ. clientDataSnapshot() runs the query of each entry in kKinds and puts the entry's name in
 * front of every row. The counting and the comparison work on those lines alone and recover the
 * kind from that first field, so they need no database.
 */
#include "support/sync/ClientDataSnapshot.h"

#include "database/Database.h"

#include <QSet>

namespace {

// Each kind: its table and the columns that hold what the ERP sent (the price table through
// the code of the local table it points at).
struct Kind {
    // First field of each line and key of the counts; it must not contain "|", or kindOf() would
    // cut it short.
    const char *name;
    const char *sql;
};

// Each query selects the client's ERP person id first and no local ids, which differ between
// databases. The inner join leaves out rows whose client is gone. Price tables use a LEFT JOIN, so
// a link to an absent local table still gives a line, with NULL as its code. Photos go through
// hex() to make their bytes plain text. A column added here becomes part of every comparison.
const Kind kKinds[] = {
    {"enderecos", "SELECT c.id_pessoa, x.id_pes_end, x.cod_pes_end, x.id_tipo_end, x.desc_tipo_endereco, "
                  "x.endereco, x.numero, x.complemento, x.bairro, x.cidade, x.uf, x.cep, x.ibge, x.cod_pais, "
                  "x.ponto_referencia, x.padrao, x.sincronizado FROM enderecos_cliente x "
                  "JOIN clientes c ON c.id = x.id_cliente"},
    {"telefones", "SELECT c.id_pessoa, x.id_telefone, x.cod_telefone, x.id_tipo_telefone, "
                  "x.desc_tipo_telefone, x.telefone, x.padrao, x.observacao, x.sincronizado "
                  "FROM telefones_cliente x JOIN clientes c ON c.id = x.id_cliente"},
    {"emails", "SELECT c.id_pessoa, x.id_email, x.cod_email, x.email, x.padrao, x.sincronizado "
               "FROM emails_cliente x JOIN clientes c ON c.id = x.id_cliente"},
    {"fotos", "SELECT c.id_pessoa, x.cod_foto, hex(x.foto), x.padrao FROM clientes_fotos x "
              "JOIN clientes c ON c.id = x.id_cliente"},
    {"responsaveis", "SELECT c.id_pessoa, x.nome, x.estado_civil, x.rg, x.cpf, x.endereco, x.bairro, "
                     "x.cidade, x.uf, x.cep, x.numero, x.ibge, x.cod_pais FROM responsaveis x "
                     "JOIN clientes c ON c.id = x.id_cliente"},
    {"formasPagamento", "SELECT c.id_pessoa, x.id_forma, x.desc_forma FROM clientes_formas_pagamento x "
                        "JOIN clientes c ON c.id = x.id_cliente"},
    {"condicoesPagamento", "SELECT c.id_pessoa, x.id_condicao, x.desc_condicao "
                           "FROM clientes_condicoes_pagamento x JOIN clientes c ON c.id = x.id_cliente"},
    {"tabelasPreco",
     "SELECT c.id_pessoa, t.codigo, x.desc_tabela, x.cod_tabela FROM clientes_tabelas_preco x "
     "JOIN clientes c ON c.id = x.id_cliente LEFT JOIN tabelas_preco t ON t.id = x.id_tabela"},
};

QString kindOf(const QString &line) {
    return line.section(QLatin1Char('|'), 0, 0);
}

} // namespace

QStringList clientDataSnapshot(Database &db) {
    QStringList lines;
    for (const Kind &kind : kKinds) {
        const DbTable table = db.queryTable(QString::fromLatin1(kind.sql));
        for (const QVariantList &row : table.rows) {
            QStringList values{QString::fromLatin1(kind.name)};
            // A null is spelled out because toString() would make it an empty text, and the two
            // would then compare as equal.
            for (const QVariant &value : row)
                values.append(value.isNull() ? QStringLiteral("NULL") : value.toString());
            lines.append(values.join(QLatin1Char('|')));
        }
    }
    // The queries set no order, so sorting is what makes equal contents give equal lists.
    lines.sort();
    return lines;
}

QMap<QString, int> clientDataCounts(const QStringList &snapshot) {
    QMap<QString, int> counts;
    // Starting each kind at 0 keeps kinds without lines in the result instead of leaving them out.
    for (const Kind &kind : kKinds)
        counts.insert(QString::fromLatin1(kind.name), 0);
    for (const QString &line : snapshot)
        ++counts[kindOf(line)];
    return counts;
}

// A changed value counts on both sides, since whole lines are compared: one phone with another
// padrao gives "missing telefones 1; extra telefones 1".
QString clientDataDifference(const QStringList &expected, const QStringList &actual) {
    // Counts, by kind, the lines that other does not hold. Called once in each direction: expected
    // against actual finds what is missing, the reverse what is extra. A line that occurs twice
    // and is absent from other adds 2.
    const auto beyond = [](const QStringList &lines, const QStringList &other) {
        const QSet<QString> present(other.cbegin(), other.cend());
        QStringList parts;
        QMap<QString, int> missing;
        for (const QString &line : lines)
            if (!present.contains(line))
                ++missing[kindOf(line)];
        // QMap iterates by key, so the kinds come out in alphabetical order and the text is the
        // same for the same difference.
        for (auto it = missing.cbegin(); it != missing.cend(); ++it)
            parts.append(QStringLiteral("%1 %2").arg(it.key()).arg(it.value()));
        return parts.join(QStringLiteral(", "));
    };
    QStringList text;
    if (const QString missing = beyond(expected, actual); !missing.isEmpty())
        text.append(QStringLiteral("missing ") + missing);
    if (const QString extra = beyond(actual, expected); !extra.isEmpty())
        text.append(QStringLiteral("extra ") + extra);
    return text.join(QStringLiteral("; "));
}
