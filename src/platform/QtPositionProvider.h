#pragma once

#include "platform/PositionProvider.h"

#include <QCoreApplication>

class QGeoPositionInfoSource;

// Positions from Qt Positioning. A source is made for each question and each reading, so that a
// source that comes or goes (a location service switched on or off) is seen at the next one.
// Desktops have no permission prompt: the permission is always granted; a source that refuses
// access reports it as its failure.
class QtPositionProvider : public PositionProvider {
    Q_DECLARE_TR_FUNCTIONS(QtPositionProvider)
public:
    // Makes a source, or none when the platform has no position source.
    using Fonte = std::function<QGeoPositionInfoSource *()>;

    // The platform's default source.
    QtPositionProvider();
    // `folga`: how long after the asked limit a source that never answers is given up.
    explicit QtPositionProvider(Fonte fonte, std::chrono::milliseconds folga = std::chrono::seconds(2));

    bool servicoAtivo() override;
    Permissao verificarPermissao() override { return Permissao::concedida; }
    Permissao solicitarPermissao() override { return Permissao::concedida; }
    void pedirPosicao(std::chrono::milliseconds limite, QObject *contexto, Lida lida, Falhou falhou) override;

private:
    Fonte fonte_;
    std::chrono::milliseconds folga_;
};
