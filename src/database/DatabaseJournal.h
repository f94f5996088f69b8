#pragma once

#include <QByteArray>
#include <QStringList>

class Database;

// What depends on the journal of the local database file. The application's connection writes
// through SQLite's write-ahead log: readers never wait for a writer, and each commit costs one
// disk sync of the log. Until a checkpoint copies them over, the latest commits live only in the
// log beside the file ("-wal", with its index "-shm"), so whatever reads or replaces the file's
// bytes goes through here.
class DatabaseJournal {
public:
    // The files SQLite keeps beside a database: the write-ahead log and its index, and the
    // rollback journal.
    static const QStringList &companionSuffixes();

    // Turns the write-ahead log on for the connection's file (the header keeps it) and makes each
    // commit wait until the disk holds it (synchronous = FULL), so a saved order survives a power
    // cut. Once a commit leaves about 10 MB in the log a connection of its own copies it into the
    // file, without waiting for readers and off the committing connection's lock (see
    // Database::copyLogPast). Where the file system cannot share the log's index the file keeps
    // its journal, with a warning. Runs outside any transaction.
    static void useWriteAheadLog(Database &db);

    // Copies every commit still in the log into the database file and empties the log, so that
    // the file alone holds the whole database. A reader on the newest state may keep the log
    // from being emptied, which is harmless; one on an older state keeps commits from being
    // copied: after the connection's busy wait that throws DatabaseError, as does an open
    // transaction of this connection. A copy of the log under way ends first. A file in the
    // rollback journal needs nothing.
    static void checkpointIntoFile(Database &db);

    // The first bytes of a copy of a database file (the 100-byte header or more), set to name the
    // rollback journal (header bytes 18 and 19 = 1) where they name the write-ahead log (2): a
    // copy read alone, by any version, then needs no log beside it and creates none.
    static void markRollbackJournal(QByteArray &header);
};
