#include "database/modules/DatabaseNaoEnviados.h"

#include "database/Database.h"
#include "database/modules/DatabasePedidos.h"

#include <QSet>

#include <optional>

namespace {

// One kind of work: the rows of a table that a filter over its own columns picks.
struct Tipo {
    int DadosNaoEnviados::*campo;
    QString tabela;
    QString filtro;
};

// "sincronizado IS NOT 1": the models read the flag as true only for the integer 1, so a NULL
// left by an older version or an import is still to send. A waiting cancellation is the one the
// home screen counts (Pedido::cancelamentoPendente). An address without street, number,
// neighbourhood, city and postal code stays on the device (the upload has no key to send it by).
const QList<Tipo> &tipos() {
    static const QList<Tipo> lista = {
        {&DadosNaoEnviados::pedidos, QStringLiteral("pedidos"), DatabasePedidos::aEnviarSql()},
        {&DadosNaoEnviados::cancelamentos, QStringLiteral("pedidos"),
         DatabasePedidos::cancelamentoPendenteSql()},
        {&DadosNaoEnviados::clientes, QStringLiteral("clientes"), QStringLiteral("sincronizado IS NOT 1")},
        {&DadosNaoEnviados::enderecos, QStringLiteral("enderecos_cliente"),
         QStringLiteral("sincronizado IS NOT 1 AND trim(COALESCE(endereco, '') || COALESCE(numero, '') || "
                        "COALESCE(bairro, '') || COALESCE(cidade, '') || COALESCE(cep, '')) <> ''")},
        {&DadosNaoEnviados::telefones, QStringLiteral("telefones_cliente"),
         QStringLiteral("sincronizado IS NOT 1 AND telefone GLOB '*[0-9]*'")},
        {&DadosNaoEnviados::emails, QStringLiteral("emails_cliente"),
         QStringLiteral("sincronizado IS NOT 1 AND trim(email) <> ''")},
        {&DadosNaoEnviados::vinculos, QStringLiteral("clientes_lojas"), QStringLiteral("pendente_sync = 1")},
        {&DadosNaoEnviados::rascunhos, QStringLiteral("pedidos"), QStringLiteral("status = 'rascunho'")},
        {&DadosNaoEnviados::rotas, QStringLiteral("rotas"), QStringLiteral("1")},
        {&DadosNaoEnviados::execucoesRota, QStringLiteral("rota_execucao"), QStringLiteral("1")},
        {&DadosNaoEnviados::visitas, QStringLiteral("rota_execucao_status"), QStringLiteral("1")},
    };
    return lista;
}

// What a row carries along that is part of it: an order's items, a route's stops.
struct Filhos {
    QString tabela;
    QString chave; // the column naming the row
};

std::optional<Filhos> filhosDe(const QString &tabela) {
    if (tabela == QLatin1String("pedidos"))
        return Filhos{QStringLiteral("pedidos_itens"), QStringLiteral("id_pedido")};
    if (tabela == QLatin1String("rotas"))
        return Filhos{QStringLiteral("rotas_clientes"), QStringLiteral("id_rota")};
    return std::nullopt;
}

// The column where a table writes when a row last changed. A row that differs from the other
// file's only there holds the same work: leaving a route run's screen saves the run again with a
// new time, and that time tells nothing of which side is newer either, since an older state saved
// again reads as the newest.
QString alteracaoDe(const QString &tabela) {
    if (tabela == QLatin1String("rota_execucao"))
        return QStringLiteral("data_ultima_atualizacao");
    if (tabela == QLatin1String("rota_execucao_status"))
        return QStringLiteral("data_atualizacao");
    if (tabela == QLatin1String("clientes_lojas"))
        return QStringLiteral("edited_at");
    return {};
}

QString quoted(const QString &identifier) {
    Database::requireIdentifier(identifier);
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// Compares the same tables in two schemas of one connection; a table or column one side lacks is
// left out of the comparison (a file of an older version lacks columns added since).
class Comparacao {
public:
    Comparacao(Database &db, QString origem, QString outro)
        : db_(db)
        , origem_(std::move(origem))
        , outro_(std::move(outro)) {}

    // Whether `outro` holds row `a` of `origem`'s `tabela`: the same id with the same values (its
    // items or stops alike), the time of its last change aside. Empty when `outro` cannot hold it.
    QString tem(const QString &tabela, const QString &a) {
        QStringList comuns = colunasComuns(tabela);
        if (!comuns.contains(QStringLiteral("id")))
            return {};
        comuns.removeAll(alteracaoDe(tabela));
        const QString b = a + QStringLiteral("_b");
        QString igual = iguais(comuns, a, b);
        if (const std::optional<Filhos> filhos = filhosDe(tabela))
            igual += QStringLiteral(" AND ") + filhosIguais(*filhos, a);
        return QStringLiteral("EXISTS (SELECT 1 FROM %1 AS %2 WHERE %2.\"id\" = %3.\"id\" AND %4)")
            .arg(tabelaEm(outro_, tabela), b, a, igual);
    }

    QString tabelaEm(const QString &schema, const QString &tabela) const {
        return quoted(schema) + QLatin1Char('.') + quoted(tabela);
    }

private:
    static QString iguais(const QStringList &colunas, const QString &a, const QString &b) {
        QStringList partes;
        for (const QString &c : colunas)
            partes << QStringLiteral("%1.%3 IS %2.%3").arg(b, a, quoted(c));
        return partes.join(QStringLiteral(" AND "));
    }

    // The same items (or stops) under the same ids on both sides.
    QString filhosIguais(const Filhos &filhos, const QString &a) {
        const QStringList comuns = colunasComuns(filhos.tabela);
        if (!comuns.contains(QStringLiteral("id")) || !comuns.contains(filhos.chave))
            return QStringLiteral("0");
        const QString fa = a + QStringLiteral("_fa");
        const QString fb = a + QStringLiteral("_fb");
        const QString chave = quoted(filhos.chave);
        return QStringLiteral("(SELECT COUNT(*) FROM %1 AS %3 WHERE %3.%5 = %6.\"id\") = "
                              "(SELECT COUNT(*) FROM %2 AS %4 WHERE %4.%5 = %6.\"id\") AND "
                              "NOT EXISTS (SELECT 1 FROM %1 AS %3 WHERE %3.%5 = %6.\"id\" AND NOT EXISTS "
                              "(SELECT 1 FROM %2 AS %4 WHERE %4.\"id\" = %3.\"id\" AND %7))")
            .arg(tabelaEm(origem_, filhos.tabela), tabelaEm(outro_, filhos.tabela), fa, fb, chave, a,
                 iguais(comuns, fa, fb));
    }

    QStringList colunas(const QString &schema, const QString &tabela) {
        QStringList nomes;
        for (const DbRow &row :
             db_.query(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"), {tabela, schema}))
            nomes << row.value(QStringLiteral("name")).toString();
        return nomes;
    }

    QStringList colunasComuns(const QString &tabela) {
        const QStringList deOutro = colunas(outro_, tabela);
        const QSet<QString> outro(deOutro.cbegin(), deOutro.cend());
        QStringList comuns;
        for (const QString &c : colunas(origem_, tabela))
            if (outro.contains(c))
                comuns << c;
        return comuns;
    }

    Database &db_;
    QString origem_;
    QString outro_;
};

DadosNaoEnviados contarEm(Database &db, const QString &origem, const QString &outro) {
    std::optional<Comparacao> comparacao;
    if (!outro.isEmpty())
        comparacao.emplace(db, origem, outro);
    QStringList contagens;
    for (const Tipo &tipo : tipos()) {
        const QString tabela = quoted(origem) + QLatin1Char('.') + quoted(tipo.tabela);
        QString onde = QLatin1Char('(') + tipo.filtro + QLatin1Char(')');
        if (comparacao)
            if (const QString tem = comparacao->tem(tipo.tabela, QStringLiteral("t")); !tem.isEmpty())
                onde += QStringLiteral(" AND NOT ") + tem;
        contagens << QStringLiteral("(SELECT COUNT(*) FROM %1 AS t WHERE %2)").arg(tabela, onde);
    }
    const QVariantList row =
        db.queryTable(QStringLiteral("SELECT ") + contagens.join(QStringLiteral(", "))).rows.value(0);
    DadosNaoEnviados contados;
    for (qsizetype i = 0; i < tipos().size(); ++i)
        contados.*(tipos().at(i).campo) = int(row.value(i).toLongLong());
    return contados;
}

} // namespace

DadosNaoEnviados DatabaseNaoEnviados::contar(Database &db) {
    return contarEm(db, QStringLiteral("main"), {});
}

DadosNaoEnviados DatabaseNaoEnviados::contarFaltando(Database &db, const QString &origem,
                                                     const QString &outro) {
    return contarEm(db, origem, outro);
}
