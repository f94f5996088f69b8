/*
 * Works out the size and position of dialogs from the geometry of the window around them.
 * placeInsideWindow() shrinks a dialog to its parent's window and centres it there.
 * placeInsideDialog() fits a question into another dialog, and where that one has to grow it goes
 * through placeInsideWindow() in turn.
 */
#include "widgets/DialogPlacement.h"

#include "shared/theme/ThemeMetrics.h"
#include "widgets/WindowBounds.h"

#include <QDialog>
#include <QLayout>
#include <QWidget>

#include <algorithm>

void placeInsideWindow(QWidget &dialog) {
    const QWidget *parent = dialog.parentWidget();
    const QWidget *window = parent ? parent->window() : nullptr;
    if (!window || window == &dialog || !window->isVisible())
        return;
    QRect bounds = windowBounds(*window);
    // Room for the dialog's own frame where the platform draws one.
    const int margem = ThemeMetrics::kSpaceL;
    bounds.adjust(margem, margem, -margem, -margem);
    // A window no larger than two margins leaves no room to fit into, so the dialog stays as it
    // is.
    if (bounds.isEmpty())
        return;
    const QSize size = dialog.size().boundedTo(bounds.size());
    // The minimum is lowered first because resize() cannot go below it: a minimum height of 700
    // with 600 of room becomes 600.
    dialog.setMinimumSize(dialog.minimumSize().boundedTo(size));
    dialog.resize(size);
    QRect placed(QPoint(), size);
    placed.moveCenter(window->geometry().center());
    dialog.move(inside(placed, bounds).topLeft());
}

namespace {

// The frame the platform draws around a window: both dialogs get the same.
QMargins moldura(const QWidget &janela) {
    const QRect g = janela.geometry();
    const QRect f = janela.frameGeometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

} // namespace

void placeInsideDialog(QWidget &dialog, QWidget &over) {
    const int margem = ThemeMetrics::kSpaceL;
    // The question is not shown yet and has no frame of its own to measure, so it borrows this
    // one.
    const QMargins frame = moldura(over);
    // The room inside `over` for the dialog's frame and content.
    const auto sala = [&] {
        return over.geometry().marginsRemoved(QMargins(margem, margem, margem, margem)).marginsRemoved(frame);
    };
    dialog.ensurePolished();
    QLayout *layout = dialog.layout();
    if (layout)
        layout->activate();
    const int larguraMinima = layout ? layout->totalMinimumSize().width() : dialog.minimumSizeHint().width();
    // Taken before any growth: it is the size to return to, and comparing with it tells whether a
    // restore is needed.
    const QSize antes = over.size();
    if (sala().width() < larguraMinima) {
        // sala() reads the live geometry: with 300 of room and 420 needed, the other dialog grows
        // by 120.
        over.resize(over.width() + larguraMinima - sala().width(), over.height());
        placeInsideWindow(over);
    }
    // placeInsideWindow() may have shrunk the other dialog again, so the layout's minimum width
    // still wins.
    const int largura = std::max(sala().width(), larguraMinima);
    const int altura = layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(largura)
                                                             : dialog.sizeHint().height();
    if (sala().height() < altura) {
        over.resize(over.width(), over.height() + altura - sala().height());
        placeInsideWindow(over);
    }
    // Grown for the question only: answered, the other one takes its own size again.
    if (auto *pergunta = qobject_cast<QDialog *>(&dialog); pergunta && over.size() != antes)
        QObject::connect(pergunta, &QDialog::finished, &over, [&over, antes] {
            over.resize(antes);
            placeInsideWindow(over);
        });
    // Equal minimum and maximum pin the width for which the height was computed; the height may
    // still grow.
    dialog.setMinimumSize(largura, altura);
    dialog.setMaximumWidth(largura);
    dialog.resize(largura, altura);
    QRect colocado(QPoint(), QSize(largura, altura));
    colocado.moveCenter(sala().center());
    // A window's position is its frame's.
    dialog.move(colocado.topLeft() - QPoint(frame.left(), frame.top()));
}
