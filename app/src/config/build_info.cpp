/*
 * Turns two macros of the build settings into QStrings at compile time.
 */
#include "config/build_info.h"

#include "build_settings.h"

namespace BuildInfo {

QString version() { return QStringLiteral(MOVARA_VERSION); }

QString appId() { return QStringLiteral(MOVARA_APP_ID); }

}  // namespace BuildInfo
