#pragma once

#include "modules/route/services/EnderecoVisitaUtils.h"

class QWidget;
class UrlOpener;

// Opens the map service's directions page for `texto` in the application the platform has for
// it. A blank text opens nothing. When the platform does not open it, or fails, the message
// goes to the message bar of `tela` while that screen still exists (none when it is gone).
void abrirEnderecoNoMapaExterno(QWidget *tela, const QString &texto, UrlOpener &opener,
                                const QString &base = EnderecoVisitaUtils::mapaBase());
