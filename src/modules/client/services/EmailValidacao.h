#pragma once

#include <QString>

// The check of a client's e-mail address as typed: letters A-Z and a-z, digits, "_", "-" and "."
// before the "@"; after it one or more labels of letters, digits, "_" and "-" each followed by a
// dot, and a last label of 2 to 4 such characters. The whole text must match: a trailing line
// break, a blank or an accented letter fails. The empty text fails.
bool validarEmail(const QString &texto);
