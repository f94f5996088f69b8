#pragma once

#include <QString>

// Every ASCII digit 0-9 of the text, in order. Other scripts' digits (full-width, Arabic-Indic)
// do not count: CNPJs, postal codes and phone numbers are written with ASCII digits only.
QString somenteDigitos(const QString &texto);
