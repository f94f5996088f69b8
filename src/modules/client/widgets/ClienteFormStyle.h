#pragma once

#include <QColor>
#include <QString>

class QWidget;

// The signal colours of the client form's sections (situation, public body, geolocation, the
// default item of a list), in the shade that reads on the current theme, and the tinted boxes
// built from them. Sections call these again when the palette changes.
namespace ClienteFormStyle {

enum class Tom { vermelho, azul, verde, laranja, primario, neutro };

// Text and icon colour of a tone on the current theme.
QColor cor(Tom tom);
// Style sheet of a box tinted in a tone: faint fill, light border, rounded corners.
QString caixaTingida(const QString &seletor, Tom tom, int raio);

// Sets a widget's own style sheet only when it differs. Sections restyle on palette changes,
// and setting a style sheet changes the palette again: an unconditional set would never end.
void aplicarEstilo(QWidget *widget, const QString &styleSheet);

} // namespace ClienteFormStyle
