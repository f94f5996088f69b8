#pragma once

#include <QString>

// Which way the data of a synchronisation step travels; the progress display shows an arrow
// down for download and up for upload. Compared by identity only: nothing stores it or relies
// on its order.
enum class SyncProgressDirection {
    download, // from the server
    upload,   // to the server
};

// "SyncProgressDirection.download" or "SyncProgressDirection.upload".
QString syncProgressDirectionText(SyncProgressDirection direction);
