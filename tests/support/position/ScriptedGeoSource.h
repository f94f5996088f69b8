#pragma once

#include "platform/QtPositionProvider.h"

// Qt Positioning sources for QtPositionProvider's tests: what the source does when asked for a
// reading, and what it was asked. The sources live in the support library, so that only it sees
// Qt Positioning.
struct GeoSourceScript {
    enum class Resposta { posicao, posicaoInvalida, erroAcesso, tempoEsgotado, silencio };

    bool existe = true;      // false: the platform has no source
    bool semMetodos = false; // the source reports no positioning method (service off)
    Resposta resposta = Resposta::posicao;
    bool responderJa = false; // answer inside requestUpdate, before it returns
    double latitude = -23.5;
    double longitude = -46.25;

    // What the sources saw.
    int criadas = 0;
    int vivas = 0;
    int ultimoTimeout = -1;
    bool satelitePreferido = false;

    // Makes sources that follow this script; the script must outlive them.
    QtPositionProvider::Fonte fonte();
};
