#pragma once

// The system's requests to stop (SIGTERM at a shutdown or logout, SIGINT, SIGHUP) end the
// event loop as a normal close does, instead of ending the process where it stands: main then
// writes the closing line of the log, closes the database, and the process's temporary folder
// goes with the static objects. The signal handler only writes the signal's number into a pipe
// (the one thing a handler may safely do); the loop reads it through a socket notifier, logs
// it and leaves exec() with code 0. Without the window's leave check: the system will not wait
// for an answer. A synchronisation under way is asked to stop rather than waited for (the home
// screen at QCoreApplication::aboutToQuit, its SyncService again as it goes), so the process
// ends within seconds whatever the run was doing.
class StopSignals {
public:
    // Installs the handlers once, for the life of the process; needs the application object.
    // Answers false (and logs why) when they could not be installed.
    static bool install();
};
