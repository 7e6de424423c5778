#pragma once
// Outside addresses the program prints or opens: the app's download page
// (document footers, share texts), WhatsApp's click-to-chat page and the
// host of the animated emoji of chat messages.

#include <QString>

namespace AppLinks {

// The build setting MOVARA_DOWNLOAD_URL (with its scheme), overridden at
// run time by the environment variable of the same name.
QString downloadPageUrl();
// The download page without its scheme and "://".
QString downloadPageWithoutScheme();
// WhatsApp's click-to-chat origin (no trailing slash).
QString whatsAppOrigin();
// The host that serves the animation files of big single emoji in chats
// (no trailing slash): the build's MOVARA_ANIMATED_EMOJI_URL, overridden at
// run time by the environment variable of that name (the demo backend and
// the tests serve the files themselves).
QString animatedEmojiHost();

}  // namespace AppLinks
