/*
 * Builds each navigator key on its first call; later calls share that object.
 */
#include "core/navigator_key.h"

core::NavigatorKey& globalNavigatorKey() {
    static core::NavigatorKey key("globalNavigatorKey");
    return key;
}

core::NavigatorKey& clientShellNavigatorKey() {
    static core::NavigatorKey key("clientShellNavigatorKey");
    return key;
}
