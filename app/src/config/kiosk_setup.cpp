/*
 * Returns two build macros, which must be string literals, as QStrings.
 */
#include "config/kiosk_setup.h"

#include "build_settings.h"

namespace kiosk_setup {
QString login() { return QStringLiteral(MOVARA_KIOSK_LOGIN); }
QString host() { return QStringLiteral(MOVARA_KIOSK_HOST); }
}  // namespace kiosk_setup
