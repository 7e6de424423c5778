#pragma once
// Where the manual set-up command of a turnstile device logs in: the
// device's login user and host name, settings of the build
// (MOVARA_KIOSK_LOGIN, MOVARA_KIOSK_HOST), never typed by the owner.

#include <QString>

namespace kiosk_setup {
QString login();
QString host();
}  // namespace kiosk_setup
