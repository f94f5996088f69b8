#pragma once

#include <QString>

#include <chrono>
#include <functional>

class QObject;

// The device's current position for the client form's position capture: whether a position
// service is on, the permission to use it, and one reading. A platform without a position source
// answers "off"; tests script the answers.
class PositionProvider {
public:
    enum class Permissao { concedida, negada, negadaParaSempre };
    struct Posicao {
        double latitude = 0;
        double longitude = 0;
    };
    using Lida = std::function<void(const Posicao &)>;
    using Falhou = std::function<void(const QString &)>; // the text shown to the user

    virtual ~PositionProvider() = default;

    virtual bool servicoAtivo() = 0;
    virtual Permissao verificarPermissao() = 0;
    virtual Permissao solicitarPermissao() = 0;
    // Asks for one reading with high accuracy, to come within `limite`. Exactly one of `lida` and
    // `falhou` runs, on the calling thread (possibly before this returns), and neither once
    // `contexto` is gone. Needs the calling thread's event loop.
    virtual void pedirPosicao(std::chrono::milliseconds limite, QObject *contexto, Lida lida,
                              Falhou falhou) = 0;

    // The process's provider: the platform's position source through Qt Positioning; "off" when
    // the platform has none.
    static PositionProvider &instance();
};
