#pragma once

#include "platform/PositionProvider.h"

#include <QList>
#include <QString>

#include <optional>

// A position provider whose answers a test sets: the service switch, the permission as checked
// and as answered to each request, and the reading (or the failure text). Counts the requests.
class ScriptedPositionProvider : public PositionProvider {
public:
    bool ativo = true;
    Permissao permissao = Permissao::concedida;
    QList<Permissao> respostas; // one per request, in order; granted once they run out
    std::optional<Posicao> posicao = Posicao{-23.5, -46.25};
    QString falha = QStringLiteral("Tempo esgotado");
    int pedidos = 0;
    std::chrono::milliseconds ultimoLimite{0};

    bool servicoAtivo() override { return ativo; }
    Permissao verificarPermissao() override { return permissao; }
    Permissao solicitarPermissao() override {
        ++pedidos;
        permissao = respostas.isEmpty() ? Permissao::concedida : respostas.takeFirst();
        return permissao;
    }
    Posicao posicaoAtual(std::chrono::milliseconds limite) override {
        ultimoLimite = limite;
        if (!posicao)
            throw std::runtime_error(falha.toStdString());
        return *posicao;
    }
};
