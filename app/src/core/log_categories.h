#pragma once
// The program's logging categories, one per area. A log line's bracketed
// tag names its area ("[API]" and "[WS]" are the network's, "[SyncQueue]"
// the offline queue's); a tag of no listed area, or a line without a tag,
// is "movara.app". Each category is on from its info messages up: the
// environment's QT_LOGGING_RULES turns one off ("movara.network.info=false")
// or its debug messages on.

#include <QLoggingCategory>
#include <QString>

namespace core {

Q_DECLARE_LOGGING_CATEGORY(lcMain)       // movara.main: start-up, the host, the shell, fonts, modules
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)    // movara.network: REST, websocket, warm-up, images
Q_DECLARE_LOGGING_CATEGORY(lcSync)       // movara.sync: the offline queue, local boxes, optimistic writes
Q_DECLARE_LOGGING_CATEGORY(lcAuth)       // movara.auth: sign-in, invitations, links and opened files
Q_DECLARE_LOGGING_CATEGORY(lcPush)       // movara.push: push messages and notifications
Q_DECLARE_LOGGING_CATEGORY(lcFiscal)     // movara.fiscal: receipts and fiscal printers
Q_DECLARE_LOGGING_CATEGORY(lcDesk)       // movara.desk: the front desk, renewals, access, imports
Q_DECLARE_LOGGING_CATEGORY(lcChat)       // movara.chat: conversations, shares, voice notes
Q_DECLARE_LOGGING_CATEGORY(lcMedia)      // movara.media: video, photos, sounds
Q_DECLARE_LOGGING_CATEGORY(lcDiet)       // movara.diet: diet, meals, planner
Q_DECLARE_LOGGING_CATEGORY(lcWorkout)    // movara.workout: sessions, builders, the library, plans
Q_DECLARE_LOGGING_CATEGORY(lcCommunity)  // movara.community: feed, posts, challenges, coach
Q_DECLARE_LOGGING_CATEGORY(lcApp)        // movara.app: everything else

// The category of a line by its leading tag (case does not matter).
const QLoggingCategory& categoryOfLine(const QString& line);
// Whether a category is one of the program's (its name starts with "movara.").
bool isProgramCategory(const char* name);

}  // namespace core
