/*
 * Prepares a local database and a matching legacy file so that import tests can check which file
 * row meets which local row. SetUp inserts the local side and keeps the ids that tests need,
 * cadastros() builds the file side, and cadastrosChoices() supplies the manual store mapping the
 * file relies on; the three belong together, and changing a key in one changes what matches in the
 * others. A test writes the builder to the temporary directory and passes the path to run(), which
 * gives back the importer's result. TearDown then checks that no file stayed attached.
 */
#pragma once

#include "database/DatabaseHelper.h"
#include "services/V1BackupImportService.h"
#include "support/DatabaseDump.h"
#include "support/LegacyFileBuilder.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

// The local database the legacy import tests merge into (a store with a CNPJ and one without,
// the seller "João Silva", products, a price table, payment forms and a condition with its
// instalment), and the file of the reference steps with one row per rule.
class V1BackupImportFixture : public testing::Test {
protected:
    using V = QVariantMap;
    // Stamps the rows on both sides, so a date here never tells which side a value came from.
    static inline const QString kCriado = "2023-01-10T10:00:00";

    void SetUp() override {
        // Two opens complete a new file's schema; later opens leave it as it is.
        helper.database();
        helper.closeAndReset();
        db = helper.database();
        // The CNPJ is punctuated here and bare digits in the file, so file store 1 meets this row
        // only if punctuation is ignored.
        matriz = db->insert("INSERT INTO lojas (nome, codigo, cnpj, tenant_cnpj, data_criacao) "
                            "VALUES ('Matriz', '1', '11.222.333/0001-81', '11222333000181', ?)",
                            {kCriado});
        // Having no CNPJ, this store can be pointed at only by a manual choice, as
        // cadastrosChoices() does for file store 5.
        lojaSemCnpj = db->insert("INSERT INTO lojas (nome, codigo, data_criacao) VALUES ('Sem CNPJ', '9', ?)",
                                 {kCriado});
        // File seller 1 writes this name in capitals with a doubled space and pads the code, so it
        // matches only once both are normalised.
        joao = db->insert("INSERT INTO vendedores (id_pessoa, nome, codigo, data_criacao) "
                          "VALUES (77, 'João Silva', '10', ?)",
                          {kCriado});
        // Holds all three product keys (ERP id 500, code P1, barcode 789000), which lets file rows
        // set one key against another.
        produtoP1 = db->insert(
            "INSERT INTO produtos (descricao, codigo, codigo_barras, id_produto_hadrel, data_criacao) "
            "VALUES ('Café', 'P1', '789000', 500, ?)",
            {kCriado});
        produtoP2 = db->insert("INSERT INTO produtos (descricao, codigo, codigo_barras, data_criacao) "
                               "VALUES ('Açúcar', 'P2', '111-222', ?)",
                               {kCriado});
        // Two products with one barcode, so 555 does not identify a single local product.
        for (const char *code : {"P3", "P4"})
            db->execute("INSERT INTO produtos (descricao, codigo, codigo_barras, data_criacao) VALUES (?, ?, "
                        "'555', ?)",
                        {QString("Leite %1").arg(code), code, kCriado});
        db->execute(
            "INSERT INTO tabelas_preco (nome, codigo, data_criacao) VALUES ('Tabela Padrão', 'T1', ?)",
            {kCriado});
        // This form carries a code and a branch while the next has neither, so the file can meet
        // one by code and the other only by description.
        db->execute("INSERT INTO formas_pagamento (codigo, cod_filial, descricao, data_criacao) "
                    "VALUES ('10', 1, 'Boleto', ?)",
                    {kCriado});
        db->execute("INSERT INTO formas_pagamento (descricao, data_criacao) VALUES ('Cartão de crédito', ?)",
                    {kCriado});
        // The id is kept because the instalment below needs it as its parent.
        condicao30 =
            db->insert("INSERT INTO condicoes_pagamento (codigo, cod_filial, descricao, data_criacao) "
                       "VALUES ('30', 1, '30 dias', ?)",
                       {kCriado});
        db->execute("INSERT INTO condicoes_pagamento_detalhe (id_condicao, parcela, dias, data_criacao) "
                    "VALUES (?, 1, 30, ?)",
                    {condicao30, kCriado});
        db->execute("INSERT INTO cidades (id_cidade, cod_filial, desc_cidade, data_criacao) "
                    "VALUES (100, 1, 'São Paulo', ?)",
                    {kCriado});
    }
    void TearDown() override {
        EXPECT_EQ(DatabaseDump::attachedSchemas(*helper.database()), QStringList{"main"});
        helper.closeAndReset();
    }

    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    // The manual map goes from the file's store id to a local store id. The hook is empty by
    // default; a test passes one to interfere right after a child row was refused. A failed import
    // comes back as a result with success false and a message, which is why callers check success
    // before anything else.
    V1BackupImportResult run(const QString &file, const QHash<qint64, qint64> &manual = {},
                             std::function<void(Database &)> childRowErrorHook = {}) {
        V1BackupImportService service(helper);
        service.setChildRowErrorHook(std::move(childRowErrorHook));
        return service.importar(file, V1BackupImportOptions(manual));
    }
    // The default condition "1" is true for every row. Both arguments are pasted into the
    // statement unescaped, so they must be SQL written by the test itself.
    qint64 count(const QString &table, const QString &where = "1") {
        return db->scalar(QString("SELECT count(*) FROM %1 WHERE %2").arg(table, where)).toLongLong();
    }

    // One file row per rule of steps 1 to 8.
    LegacyFileBuilder cadastros() {
        // The builder is returned unwritten so that a test can add rows, drop tables or run SQL on
        // it before writing the file.
        LegacyFileBuilder file;
        // Matches neither local store, so the company row cannot be what makes a store match.
        file.companyCnpj("99.888.777/0001-66");
        // City 100 exists locally, city 200 does not, and the third has no id to be looked up by.
        file.row("cidades", V{{"id_cidade", 100},
                              {"cod_filial", 1},
                              {"desc_cidade", "São Paulo"},
                              {"data_criacao", kCriado}})
            .row("cidades", V{{"id_cidade", 200},
                              {"cod_filial", 1},
                              {"desc_cidade", "Campinas"},
                              {"data_criacao", kCriado}})
            .row("cidades", V{{"id_cidade", QVariant()},
                              {"cod_filial", 1},
                              {"desc_cidade", "Sem id"},
                              {"data_criacao", kCriado}})
            .row("tipos_endereco", V{{"id_tipo_end", 1},
                                     {"cod_filial", 1},
                                     {"cod_tipo_end", 1},
                                     {"desc_endereco", "Comercial"}});
        // Names follow the id, so tests can find an inserted store by name, as with 'Loja 2'.
        const auto loja = [](const QVariant &id, const QVariant &cnpj) {
            return V{{"id", id},
                     {"nome", QString("Loja %1").arg(id.toString())},
                     {"codigo", id},
                     {"cnpj", cnpj},
                     {"data_criacao", kCriado}};
        };
        file.row("lojas", loja(1, "11222333000181"))     // the local store, other punctuation
            .row("lojas", loja(2, "44.555.666/0001-77")) // new
            .row("lojas", loja(3, QVariant()))           // chosen: the local store
            .row("lojas", loja(4, QVariant()))           // chosen: a store that does not exist
            .row("lojas", loja(5, ""))                   // chosen: a local store without CNPJ
            .row("lojas", loja("abc", QVariant()));      // no readable id: passed over
        const auto vendedor = [](int id, const QString &nome, const QString &codigo) {
            return V{{"id", id}, {"nome", nome}, {"codigo", codigo}, {"data_criacao", kCriado}};
        };
        // Row order matters: "maria" with code 20 must come after "Maria", since it is meant to
        // find the seller that row has just inserted. Seller 3 has a blank name, so whatever
        // refers to it has no seller to point to.
        file.row("vendedores", vendedor(1, "JOÃO  SILVA", " 10 "))
            .row("vendedores", vendedor(2, "Maria", "20"))
            .row("vendedores", vendedor(3, "  ", "30"))
            .row("vendedores", vendedor(4, "maria", "20")); // the seller inserted just before
        const auto produto = [](int id, const QVariant &hadrel, const QVariant &codigo,
                                const QVariant &barras) {
            // The description never equals a local one, so only the three keys passed in can
            // produce a match.
            return V{{"id", id},
                     {"descricao", QString("Produto %1").arg(id)},
                     {"id_produto_hadrel", hadrel},
                     {"codigo", codigo},
                     {"codigo_barras", barras},
                     {"data_criacao", kCriado}};
        };
        // The keys are tried as ERP id, then code, then barcode. Product 10 carries 500 and P2 and
        // goes to P1 by its ERP id; product 11 carries P2 and the barcode of P1 and goes to P2 by
        // its code. Products 6 and 7 both normalise to AB1. Product 9 must follow 8, whose ERP id
        // 900 it shares.
        file.row("produtos", produto(1, 500, QVariant(), QVariant()))    // by ERP id
            .row("produtos", produto(2, QVariant(), " P2 ", QVariant())) // by code
            .row("produtos", produto(3, QVariant(), "", "111222"))       // by the one local barcode
            .row("produtos", produto(5, QVariant(), QVariant(), " "))    // no key at all
            .row("produtos", produto(6, QVariant(), QVariant(), "AB-1")) // barcode two file products share
            .row("produtos", produto(7, QVariant(), QVariant(), "ab1"))
            .row("produtos", produto(8, 900, "N1", QVariant()))        // new
            .row("produtos", produto(9, 900, QVariant(), QVariant()))  // the one inserted before
            .row("produtos", produto(10, 500, "P2", QVariant()))       // ERP id before code
            .row("produtos", produto(11, QVariant(), "P2", "789000")); // code before barcode
        // Table 1 meets T1 by its trimmed code despite the other name. Tables 2 and 3 have no code
        // and the same name once case and spacing are ignored, so the second finds the first.
        file.row("tabelas_preco",
                 V{{"id", 1}, {"codigo", " T1 "}, {"nome", "Outro nome"}, {"data_criacao", kCriado}})
            .row("tabelas_preco", V{{"id", 2}, {"nome", "tabela  promo"}, {"data_criacao", kCriado}})
            .row("tabelas_preco", V{{"id", 3}, {"nome", "TABELA PROMO"}, {"data_criacao", kCriado}});
        const auto pagamento = [](int id, const QVariant &codigo, const QVariant &filial,
                                  const QString &descricao) {
            return V{{"id", id},
                     {"codigo", codigo},
                     {"cod_filial", filial},
                     {"descricao", descricao},
                     {"data_criacao", kCriado}};
        };
        // Form 2 has the local code 10 and the same description but another branch, so code and
        // branch have to be compared as a pair.
        file.row("formas_pagamento", pagamento(1, "10", 1, "Outra descrição"))
            .row("formas_pagamento", pagamento(2, "10", 2, "Boleto"))
            .row("formas_pagamento", pagamento(3, QVariant(), QVariant(), "cartão  de crédito"));
        // The branch of the first condition is the text "1", to be matched with the integer 1
        // stored locally.
        file.row("condicoes_pagamento", pagamento(1, "30", "1", "Trinta"))
            .row("condicoes_pagamento", pagamento(2, "60", 1, "60 dias"));
        const auto parcela = [](int condicao, const QVariant &numero) {
            return V{{"id_condicao", condicao}, {"parcela", numero}, {"dias", 30}, {"data_criacao", kCriado}};
        };
        // In turn: an instalment the local condition already has, a second one for it, one whose
        // condition 99 is not in the file, and one under the newly inserted condition 60.
        file.row("condicoes_pagamento_detalhe", parcela(1, 1))
            .row("condicoes_pagamento_detalhe", parcela(1, 2))
            .row("condicoes_pagamento_detalhe", parcela(99, 1))
            .row("condicoes_pagamento_detalhe", parcela(2, 1));
        return file;
    }
    // The keys are file store ids and the values local ones. 9999 names no local store, so one
    // choice is deliberately unusable.
    QHash<qint64, qint64> cadastrosChoices() const { return {{3, matriz}, {4, 9999}, {5, lojaSemCnpj}}; }

    DatabaseHelper &helper = DatabaseHelper::instance();
    // Opened by SetUp and shared with the derived fixtures, so their SetUp must call this one
    // before using it.
    std::shared_ptr<Database> db;
    qint64 matriz = 0;
    qint64 lojaSemCnpj = 0;
    qint64 joao = 0;
    qint64 produtoP1 = 0;
    qint64 produtoP2 = 0;
    qint64 condicao30 = 0;
    QTemporaryDir dir;
};
