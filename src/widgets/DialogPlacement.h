#pragma once

class QWidget;

// Keeps a dialog inside the window it belongs to (and the screen): shrunk, its minimum size
// included, where the window is smaller than the dialog (its content must scroll then), and
// centred over the window as far as the window's edges allow. Qt centres a dialog over its
// parent whatever their sizes, so a dialog taller than the window opened above the window's top
// edge, with its title bar beyond reach. Called once the dialog is shown; a dialog without a
// shown parent window is left where Qt put it.
void placeInsideWindow(QWidget &dialog);

// Sizes and places a dialog that asks about what another dialog shows (the close question over a
// run's progress) inside that dialog: as wide as its room (its content less a margin on each side),
// as tall as the dialog's text needs at that width, centred on it. Where the dialog needs more
// width or height than that room, the other one grows to hold it (kept inside its own window)
// until the dialog is answered. Called before the dialog is shown; both are windows of their own.
void placeInsideDialog(QWidget &dialog, QWidget &over);
