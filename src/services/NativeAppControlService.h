#pragma once

class ProcessControl;

// Replaces the running process by a fresh copy of itself (after a backup is restored).
class NativeAppControlService {
public:
    explicit NativeAppControlService(ProcessControl &process);

    // Restarts, or closes the application when no copy can be started for lack of a path.
    // A copy that fails to start throws; this process then keeps running.
    void restartApp();
    // Starts a copy with the same arguments and working directory, then ends this process.
    // False when the executable's path is unknown.
    bool restartCurrentProcess();

private:
    ProcessControl &process_;
};
