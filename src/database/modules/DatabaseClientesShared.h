#pragma once

// What the files of DatabaseClientes share, and no one else.

#include "models/RowSchema.h"

#include <QVariant>

namespace databaseclientes {

// A stored 0/1 flag: true only for what the row models read as true.
inline bool flagSet(const QVariant &value) {
    return !value.isNull() && rowmodel::ValueTraits<bool>::read(value, {}).value_or(false);
}

} // namespace databaseclientes
