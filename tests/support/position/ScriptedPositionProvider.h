#pragma once

#include "platform/PositionProvider.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

// A position provider whose answers a test sets: the service switch, the permission as checked
// and as answered to each request, and the reading (or the failure text). Counts the requests.
// A reading is answered at once, or, with `adiar`, when the test calls responder().
class ScriptedPositionProvider : public PositionProvider {
public:
    bool ativo = true;
    Permissao permissao = Permissao::concedida;
    QList<Permissao> respostas; // one per request, in order; granted once they run out
    std::optional<Posicao> posicao = Posicao{-23.5, -46.25};
    QString falha = QStringLiteral("Tempo esgotado");
    bool adiar = false;
    int pedidos = 0;
    int leituras = 0;
    std::chrono::milliseconds ultimoLimite{0};

    bool servicoAtivo() override { return ativo; }
    Permissao verificarPermissao() override { return permissao; }
    Permissao solicitarPermissao() override {
        ++pedidos;
        permissao = respostas.isEmpty() ? Permissao::concedida : respostas.takeFirst();
        return permissao;
    }
    void pedirPosicao(std::chrono::milliseconds limite, QObject *contexto, Lida lida,
                      Falhou falhou) override {
        ++leituras;
        ultimoLimite = limite;
        pendente_ = [this, guarda = QPointer<QObject>(contexto), lida, falhou] {
            if (!guarda)
                return;
            if (posicao)
                lida(*posicao);
            else
                falhou(falha);
        };
        if (!adiar)
            responder();
    }
    // Answers the reading held back by `adiar`.
    void responder() {
        if (!pendente_)
            return;
        const std::function<void()> pendente = std::exchange(pendente_, nullptr);
        pendente();
    }

private:
    std::function<void()> pendente_;
};
