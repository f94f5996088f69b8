/*
 * Builds the Qt provider on first use and keeps returning it.
 */
#include "platform/PositionProvider.h"

#include "platform/QtPositionProvider.h"

PositionProvider &PositionProvider::instance() {
    static QtPositionProvider provider;
    return provider;
}
