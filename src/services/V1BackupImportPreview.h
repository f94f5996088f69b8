#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// What the analysis of a previous-generation database file shows before an import. Each
// record's toMap uses the field names as keys; nested records become maps inside lists.

struct V1BackupPedidoPreview {
    QString codigo;
    QString dataPedido;
    QString cliente; // company name, else trade name; "" when the client is missing
    std::optional<double> valorTotal;

    QVariantMap toMap() const;
};

struct V1BackupLojaPreview {
    qint64 id = 0;
    QString nome;
    QString codigo;
    QString cnpj;                                // digits only
    QList<V1BackupPedidoPreview> pedidosAmostra; // at most 6, newest first

    QVariantMap toMap() const;
};

struct V1BackupProdutoPreview {
    qint64 id = 0;
    QString descricao;
    QString codigo;
    QString codigoBarras; // normalised
    QString unidade;
    std::optional<double> preco;

    QVariantMap toMap() const;
};

struct V1BackupProdutoDuplicadoPreview {
    QString codigoBarras; // normalised
    QList<V1BackupProdutoPreview> produtos;

    QVariantMap toMap() const;
};

struct V1BackupImportPreview {
    QString sourceCompanyCnpj; // digits; "" when the file names no company
    QList<V1BackupLojaPreview> lojas;
    int clientesTotal = 0;
    int clientesComCnpj = 0;
    int clientesComCpf = 0;
    int clientesSemDocumento = 0;
    QStringList documentosDuplicados;
    QList<V1BackupProdutoDuplicadoPreview> produtosDuplicadosPorBarra;

    QVariantMap toMap() const;
};
