#include "platform/ui/QtFileDialogs.h"

#include "support/QtTestPrinters.h"
#include "support/Screenshots.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Qt's own dialog (the offscreen platform has no native one): the filters in the order asked,
// the file dates as the application writes dates, and the chosen file handed back.
TEST(QtFileDialogsTest, OpenOffersTheFiltersInOrderWithDatesInPortuguese) {
    // Qt's own texts in Portuguese, as the application installs them, for this test only.
    struct TextosDoQt {
        QTranslator tradutor;
        TextosDoQt() {
            if (tradutor.load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_",
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                QCoreApplication::installTranslator(&tradutor);
        }
        ~TextosDoQt() { QCoreApplication::removeTranslator(&tradutor); }
    } textos;
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QDateTime quando(QDate(2025, 3, 5), QTime(14, 7));
    for (const char *nome : {"backup_tarnelo.db", "backup_tarnelo_20251215_082019.db", "notas.txt"}) {
        QFile arquivo(pasta.filePath(nome));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("x");
        arquivo.flush();
        ASSERT_TRUE(arquivo.setFileTime(quando, QFileDevice::FileModificationTime));
    }
    QStringList filtros;
    QStringList datas;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filtros = dialog->nameFilters();
        dialog->setDirectory(pasta.path());
        auto *lista = dialog->findChild<QAbstractItemView *>(QStringLiteral("treeView"));
        ASSERT_NE(lista, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return lista->model()->rowCount(lista->rootIndex()) > 0; }, 60000));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return lista->model()->rowCount(lista->rootIndex()) == 2; }, 60000));
        for (int linha = 0; linha < lista->model()->rowCount(lista->rootIndex()); ++linha)
            datas << lista->model()->index(linha, 0, lista->rootIndex()).data().toString() + " " +
                         lista->model()->index(linha, 3, lista->rootIndex()).data().toString();
        dialog->resize(dialog->minimumSize());
        Screenshots::renderLightAndDark(*dialog, "seletor-arquivo-backup");
        // Every name, size, type and date whole: each column as wide as its longest entry needs.
        const QHeaderView *colunas = qobject_cast<QTreeView *>(lista)->header();
        for (int linha = 0; linha < lista->model()->rowCount(lista->rootIndex()); ++linha)
            for (int coluna = 0; coluna < colunas->count(); ++coluna) {
                const QModelIndex indice = lista->model()->index(linha, coluna, lista->rootIndex());
                EXPECT_GE(colunas->sectionSize(coluna), lista->sizeHintForIndex(indice).width())
                    << indice.data().toString().toStdString();
            }
        // Typed as a person would: selectFile leaves a focused name field alone.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText("backup_tarnelo.db");
        static_cast<QDialog *>(dialog)->accept();
        if (dialog->isVisible()) // never left waiting
            dialog->reject();
    });
    QtFileDialogs dialogs;
    const std::optional<PickedFile> escolhido =
        dialogs.openFile({"Selecionar arquivo de backup (.db)",
                          {{"Banco de dados", {"db"}}, {"Todos os arquivos", {}}},
                          true});
    EXPECT_EQ(filtros, (QStringList{"Banco de dados (*.db)", "Todos os arquivos (*)"}));
    datas.sort(); // the dialog's own order follows the system's collation
    EXPECT_EQ(datas, (QStringList{"backup_tarnelo.db 05/03/2025 14:07",
                                  "backup_tarnelo_20251215_082019.db 05/03/2025 14:07"}))
        << "the first filter shows databases";
    ASSERT_TRUE(escolhido.has_value());
    EXPECT_EQ(escolhido->name, "backup_tarnelo.db");
    EXPECT_EQ(QFileInfo(escolhido->path), QFileInfo(pasta.filePath("backup_tarnelo.db")));
}

// Every dialog starts in the documents folder, made when it is missing, else in the home folder:
// never in the process's working folder, where Qt starts a dialog whose folder does not exist.
TEST(QtFileDialogsTest, DialogsStartInTheDocumentsFolderElseTheHomeFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("trabalho"));
    QFile file(root.filePath("arquivo"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct WorkingFolder {
        QString before = QDir::currentPath();
        ~WorkingFolder() { QDir::setCurrent(before); }
    } working;
    ASSERT_TRUE(QDir::setCurrent(root.filePath("trabalho")));

    const struct {
        const char *name;
        QString documents;
        QString start;
    } cases[] = {
        {"documents folder missing", root.filePath("Documentos"), root.filePath("Documentos")},
        {"documents folder cannot be made", root.filePath("arquivo/Documentos"), QDir::homePath()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FixedDocumentsLocation documents(c.documents);
        QtFileDialogs dialogs(nullptr, documents);
        QStringList seen;
        const auto look = [&] {
            QTimer::singleShot(0, [&] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                seen << QFileInfo(dialog->directory().absolutePath()).canonicalFilePath() + " " +
                            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
                dialog->reject();
            });
        };
        look();
        EXPECT_FALSE(dialogs.openFile({"Abrir", {}, false}).has_value());
        look();
        EXPECT_FALSE(dialogs.saveFile({"Salvar", "backup_tarnelo.db", {}}).has_value());
        const QString start = QFileInfo(c.start).canonicalFilePath();
        EXPECT_EQ(seen, (QStringList{start + " ", start + " backup_tarnelo.db"}));
    }
}

} // namespace
