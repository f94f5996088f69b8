#pragma once

class ReorderableList;

// Drags row `from` of the list by its handle and drops it on gap `gap` (0 before the first
// row), with the mouse events a user's drag sends.
void dragRow(ReorderableList *list, int from, int gap);
