#include "modules/sync/services/SyncOperations.h"

SyncOperations SyncOperations::standard() {
    SyncOperations ops;
    return ops;
}
