/*
 * Creates the observer on the first call and returns that object afterwards.
 */
#include "app/RouteObserver.h"

RouteObserver &routeObserver() {
    static RouteObserver observer;
    return observer;
}
