#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>

// The round pictures that stand for a client in the route screens.
namespace ClienteAvatar {

// The first character of the name in upper case, "?" for an empty name.
QString letra(const QString &razaoSocial);
// A filled circle with the letter in white, bold.
QPixmap letraEmCirculo(const QString &razaoSocial, int diametro, const QColor &fundo, int fontePx);
// The image cut to a circle, covering it.
QPixmap fotoEmCirculo(const QImage &imagem, int diametro);
// An empty circle (a photo that could not be decoded).
QPixmap circuloVazio(int diametro, const QColor &cor);

} // namespace ClienteAvatar
