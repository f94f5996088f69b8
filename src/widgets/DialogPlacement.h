#pragma once

class QWidget;

// Keeps a dialog inside the window it belongs to (and the screen): shrunk, its minimum size
// included, where the window is smaller than the dialog (its content must scroll then), and
// centred over the window as far as the window's edges allow. Qt centres a dialog over its
// parent whatever their sizes, so a dialog taller than the window opened above the window's top
// edge, with its title bar beyond reach. Called once the dialog is shown; a dialog without a
// shown parent window is left where Qt put it.
void placeInsideWindow(QWidget &dialog);
