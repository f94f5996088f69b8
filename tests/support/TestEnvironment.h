#pragma once

// What every test binary's main sets up, so that each test starts from what a fresh process
// would give it, whatever ran before it in the same process and in whatever order:
// - before each test: an empty data directory of its own (database, preferences and every
//   other local file live there) and an empty in-memory secret store (never the desktop keyring);
// - after each test: the work it left on the worker pools is waited for, its leftover windows
//   and pending deletions are gone, and the process-wide objects are back as they started (the
//   database connection and its lifecycle, the preference and secret stores, the HTTP client, the
//   ERP session's tokens, a planned synchronisation rerun, test hooks, the message history, the
//   theme); then its data directory is removed.
class TestEnvironment {
public:
    // Headless platform, the sellers' time zone and configuration and runtime folders of the
    // process's own, before Qt starts.
    static void prepareProcess();
    // Registers the per-test set-up and clean-up with GoogleTest; after the application object
    // exists, before RUN_ALL_TESTS.
    static void install();
};
