/*
 * Runs a save on a second thread, where a try-lock of the connection's mutex decides whether
 * start() returns after the save or before it.
 */
#include "support/sync/ConcurrentSave.h"

#include "database/Database.h"

#include <QSemaphore>

#include <mutex>

void ConcurrentSave::start(std::function<void()> save) {
    // Assigning to a std::thread that is still joinable ends the program, so an earlier save is
    // finished first.
    join();
    QSemaphore decidido;
    thread_ = std::thread([this, &decidido, save = std::move(save)] {
        std::unique_lock lock(db_.mutex(), std::try_to_lock);
        if (lock.owns_lock()) {
            save();
            lock.unlock();
            decidido.release();
            return;
        }
        // Released before save(), because a caller that holds the mutex must get out of start()
        // before the save can go on.
        decidido.release();
        save();
    });
    decidido.acquire();
}

void ConcurrentSave::join() {
    if (thread_.joinable())
        thread_.join();
}
