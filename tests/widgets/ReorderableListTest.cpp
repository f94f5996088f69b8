#include "widgets/ReorderableList.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QList<ReorderableList::Row> linhas(int quantas) {
    QList<ReorderableList::Row> rows;
    for (int i = 0; i < quantas; ++i)
        rows.append({QString::number(i + 1), QStringLiteral("Tabela %1").arg(i + 1), QString()});
    return rows;
}

void enviar(QWidget *viewport, QEvent::Type tipo, QPoint onde, Qt::MouseButtons botoes) {
    QMouseEvent evento(tipo, onde, viewport->mapToGlobal(onde), Qt::LeftButton, botoes, Qt::NoModifier);
    QApplication::sendEvent(viewport, &evento);
}

// The rows replaced under a drag (a load that ends meanwhile): the row held is of the rows that
// went, and the drop moves nothing, rather than a row by a place it no longer has.
TEST(ReorderableListTest, RowsReplacedDuringADragEndItWithoutAMove) {
    ReorderableList lista;
    lista.resize(320, 4 * ReorderableList::kRowHeight);
    lista.setRows(linhas(3));
    lista.show();
    QSignalSpy movidas(&lista, &ReorderableList::rowMoved);
    QWidget *viewport = lista.viewport();
    const QPoint inicio = lista.handleRect(2).center();
    const QPoint fim(inicio.x(), ReorderableList::kRowHeight / 4);
    enviar(viewport, QEvent::MouseButtonPress, inicio, Qt::LeftButton);
    enviar(viewport, QEvent::MouseMove, (inicio + fim) / 2, Qt::LeftButton);

    lista.setRows(linhas(1));
    enviar(viewport, QEvent::MouseMove, fim, Qt::LeftButton);
    enviar(viewport, QEvent::MouseButtonRelease, fim, Qt::NoButton);
    EXPECT_TRUE(movidas.isEmpty()) << "moved row " << movidas.value(0).value(0).toInt()
                                   << " of rows that went";

    // The next drag works as ever.
    lista.setRows(linhas(3));
    const QPoint outro = lista.handleRect(2).center();
    enviar(viewport, QEvent::MouseButtonPress, outro, Qt::LeftButton);
    enviar(viewport, QEvent::MouseMove, (outro + fim) / 2, Qt::LeftButton);
    enviar(viewport, QEvent::MouseMove, fim, Qt::LeftButton);
    enviar(viewport, QEvent::MouseButtonRelease, fim, Qt::NoButton);
    ASSERT_EQ(movidas.size(), 1);
    EXPECT_EQ(movidas.first().value(0).toInt(), 2);
    EXPECT_EQ(movidas.first().value(1).toInt(), 0);
}

} // namespace
