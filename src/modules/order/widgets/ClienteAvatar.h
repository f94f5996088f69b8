#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

// A client's round picture: the photo cut to a circle (cover fit) when its bytes decode, else a
// blue disc with the first letter of the name upper-cased ("?" without a name).
namespace ClienteAvatar {

QPixmap desenhar(const QByteArray &foto, const QString &razaoSocial, int tamanho);

} // namespace ClienteAvatar
