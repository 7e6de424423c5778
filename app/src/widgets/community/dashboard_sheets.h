#pragma once
// The notifications list's pieces shared by every role's bell.
//
// notifKind: what an entry of the notifications list shows for its "type"
// (exact, case-sensitive): a tint, an icon and an upper-case category
// label, translated when English is active. Unknown types, and no type,
// are a grey "Notifica". Built on every call.
//
// notificationData: the routing parameters of a notification: "data" as a
// map, or a text holding a JSON map; anything else (a list, a number, text
// that is not a map) is an empty map.
// notifHeader: the entry's header, the kind's label upper-cased; a
// "gate_denied" entry adds ": " and the person's name from its data
// ("name", "client_name", "member_name", "username": the first not blank).
// otherGymName: the "gym_name" of a notification of another gym ("gym_id"
// present and not the signed-in user's id, or nobody signed in), else empty.

#include "icons/app_glyph.h"

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <optional>

struct NotificationKind {
    QColor color;
    AppGlyph icon;
    QString label;  // already through AppLang::t
};

NotificationKind notifKind(const QString& type);
QJsonObject notificationData(const QJsonObject& notification);
QString notifHeader(const QJsonObject& notification);
QString otherGymName(const QJsonObject& notification, const QString& userId);

// What a tap on a notification of the signed-in user's own gym does, for
// its "type", its data and the user's role ("owner", "trainer",
// "nutritionist", "staff"; anything else, or none, is a client). A decision
// only: the list carries it out.
struct NotificationTap {
    enum class Action {
        none,             // nothing beyond the read mark
        openChat,         // id: the conversation
        openInbox,
        chatWithUser,     // id: the user, name: optional
        go,               // route (empty: stay where one is)
        bookAppointment,  // the appointment booking, without an offer
        friends,
        lessonReconfirm,  // lessonId
        courseBooking,
        waitlist,         // id: the waiting-list entry
        openLink,         // link
        gymInvite,        // id: the invitation
        refreshInvites,   // the list stays open
        paymentChoice,    // id: the invitation
        staffPasswordReset,  // id: the staff member, name: the username ("?" when none)
    };
    Action action = Action::none;
    QString route;
    QString id;
    QString name;
    qint64 lessonId = 0;
    QString link;
    // Set before going to the community route.
    QString pendingPostId;
    QString pendingCommentId;
    // One more pending request for the professional's requests list.
    bool bumpRequests = false;
};

NotificationTap notificationTapFor(const QJsonObject& notification, const std::optional<QString>& role);
// The page a transfer between gyms is handled on, by role.
QString gymTransferRouteFor(const std::optional<QString>& role);
