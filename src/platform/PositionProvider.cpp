#include "platform/PositionProvider.h"

namespace {

// Desktops without a position source: the service is simply off.
class SemPosicao : public PositionProvider {
public:
    bool servicoAtivo() override { return false; }
    Permissao verificarPermissao() override { return Permissao::concedida; }
    Permissao solicitarPermissao() override { return Permissao::concedida; }
    Posicao posicaoAtual(std::chrono::milliseconds) override {
        throw std::runtime_error("sem fonte de posição");
    }
};

} // namespace

PositionProvider &PositionProvider::instance() {
    static SemPosicao provider;
    return provider;
}
