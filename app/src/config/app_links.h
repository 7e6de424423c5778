#pragma once
// Outside addresses the program prints or opens: the app's download page
// (document footers, share texts) and WhatsApp's click-to-chat page.

#include <QString>

namespace AppLinks {

// The build setting MOVARA_DOWNLOAD_URL (with its scheme), overridden at
// run time by the environment variable of the same name.
QString downloadPageUrl();
// The download page without its scheme and "://".
QString downloadPageWithoutScheme();
// WhatsApp's click-to-chat origin (no trailing slash).
QString whatsAppOrigin();

}  // namespace AppLinks
