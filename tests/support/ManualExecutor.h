#pragma once

#include "utils/WorkerTask.h"

#include <QList>
#include <QPointer>

#include <functional>

// An executor whose work waits until the test releases it, in any order; the work and its
// answer then run at once on the test's thread. An answer whose owner is gone is dropped, as
// with the worker pool.
class ManualExecutor {
public:
    worker::Executor executor() {
        return [this](QObject *owner, std::function<void()> work, std::function<void()> done) {
            pendentes_.append({QPointer<QObject>(owner), std::move(work), std::move(done)});
        };
    }
    // Runs every piece of work as soon as it is given.
    static worker::Executor imediato() {
        return [](QObject *, std::function<void()> work, std::function<void()> done) {
            work();
            done();
        };
    }

    int pendentes() const { return int(pendentes_.size()); }
    void liberar(int indice) {
        Tarefa tarefa = pendentes_.takeAt(indice);
        tarefa.work();
        if (tarefa.owner)
            tarefa.done();
    }
    void liberarUltima() { liberar(pendentes() - 1); }
    void liberarTodas() {
        while (!pendentes_.isEmpty())
            liberar(0);
    }

private:
    struct Tarefa {
        QPointer<QObject> owner;
        std::function<void()> work;
        std::function<void()> done;
    };
    QList<Tarefa> pendentes_;
};
