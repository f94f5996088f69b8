#pragma once

#include <chrono>
#include <stdexcept>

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

    virtual ~PositionProvider() = default;

    virtual bool servicoAtivo() = 0;
    virtual Permissao verificarPermissao() = 0;
    virtual Permissao solicitarPermissao() = 0;
    // One reading with high accuracy; throws std::runtime_error (its text shown to the user) when
    // none comes within the limit or the source fails.
    virtual Posicao posicaoAtual(std::chrono::milliseconds limite) = 0;

    // The process's provider: a position source of the platform when one exists, else a provider
    // whose service is off.
    static PositionProvider &instance();
};
