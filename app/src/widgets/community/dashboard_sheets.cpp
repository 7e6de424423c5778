/*
 * Turns a notification's JSON into what a list shows for it (colour, icon, label, header, gym
 * name) and into a description of what a tap on it should do. The type string drives both halves:
 * a table lookup picks the look, a chain of checks picks the tap, and the tap also depends on the
 * viewer's role. Extra fields come from the notification's data, read through one tolerant parser.
 * Nothing here navigates or opens anything: the tap is returned as a value for the caller to carry
 * out. No mutable state is kept, so the functions can be called in any order.
 */
#include "widgets/community/dashboard_sheets.h"

#include "config/app_colors.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "providers/push_service.h"
#include "utils/person_labels.h"

#include <QJsonDocument>

#include <initializer_list>

namespace {

// Tints by what they say.
enum class NotifTint { green, red, orange, blue, violet, pink, grey, accent };

// The values are 0xAARRGGBB, all fully opaque: 0xFF4ADE80 is alpha 255, red 74, green 222, blue
// 128. The switch has no default, so a compiler that checks enum switches can point out a tint
// added without a colour.
QColor notifTintColor(NotifTint tint) {
    switch (tint) {
    case NotifTint::green: return QColor::fromRgba(0xFF4ADE80);   // done, approved, paid
    case NotifTint::red: return QColor::fromRgba(0xFFF87171);     // cancelled, refused, denied
    case NotifTint::orange: return QColor::fromRgba(0xFFFB923C);  // waiting for someone, warnings, changes
    case NotifTint::blue: return QColor::fromRgba(0xFF60A5FA);    // bookings, comments, credentials
    case NotifTint::violet: return QColor::fromRgba(0xFFA78BFA);  // mentions, friend requests
    case NotifTint::pink: return QColor::fromRgba(0xFFF472B6);    // likes
    case NotifTint::grey: return QColor::fromRgba(0xFF9E9E9E);    // withdrawn, unknown
    case NotifTint::accent: break;                                // welcome, milestones
    }
    // Reached by accent, which takes the app's primary colour at call time instead of a constant.
    return AppColors::primary();
}

// One look shared by several types. The table is constexpr, so labels stay raw UTF-8 literals here
// and become translated strings only when a row is picked.
struct NotifKindRow {
    std::initializer_list<const char*> types;
    const char* label;
    NotifTint tint;
    AppGlyph icon;
};

// First match wins.
constexpr NotifKindRow kNotifKindRows[] = {
    {{"subscription_changed", "payment_info", "payout_orphaned", "gym_invite_paperwork_done"}, "Pagamenti",
     NotifTint::green, AppIcons::wallet},
    {{"offer"}, "Offerta", NotifTint::green, AppIcons::offer},
    {{"pt_pack_request", "pt_pack_activated"}, "Pacchetto PT", NotifTint::green, AppIcons::ptPack},
    {{"pt_pack_request_declined"}, "Pacchetto PT", NotifTint::red, AppIcons::ptPack},
    {{"certificate_pending"}, "Certificato", NotifTint::orange, AppIcons::documentText},
    {{"certificate_approved"}, "Certificato", NotifTint::green, AppIcons::award},
    {{"certificate_rejected"}, "Certificato", NotifTint::red, AppIcons::close},
    {{"appointment_pending", "appointment_pending_reminder"}, "Appuntamento", NotifTint::orange,
     AppIcons::calendarPending},
    {{"appointment_payment_confirm"}, "Incasso", NotifTint::green, AppIcons::receiptText},
    {{"appointment_confirmed", "appointment_scheduled"}, "Appuntamento", NotifTint::blue, AppIcons::calendar},
    {{"appointment_canceled", "appointment_declined"}, "Appuntamento", NotifTint::red, AppIcons::calendar},
    {{"nutrition_appointment_booked"}, "Nutrizione", NotifTint::green, AppIcons::salad},
    {{"nutrition_appointment_canceled"}, "Nutrizione", NotifTint::red, AppIcons::salad},
    {{"diet_self_change"}, "Dieta", NotifTint::orange, AppIcons::salad},
    {{"community_like", "chat_post_like"}, "Mi piace", NotifTint::pink, AppIcons::like},
    {{"community_comment"}, "Commento", NotifTint::blue, AppIcons::message},
    {{"community_mention"}, "Menzione", NotifTint::violet, AppIcons::mention},
    {{"automated_message", "whatsapp_pending", "message"}, "Messaggio", NotifTint::green, AppIcons::message},
    {{"gym_invite_received"}, "Invito", NotifTint::orange, AppIcons::userAdd},
    {{"gym_invite_accepted"}, "Invito", NotifTint::green, AppIcons::tickCircle},
    {{"gym_invite_rejected"}, "Invito", NotifTint::red, AppIcons::close},
    {{"gym_invite_cancelled"}, "Invito", NotifTint::grey, AppIcons::calendar},
    {{"friend_request"}, "Richiesta amicizia", NotifTint::violet, AppIcons::userAdd},
    {{"course_pending"}, "Corso da approvare", NotifTint::orange, AppIcons::calendarPending},
    {{"course_approved"}, "Corso approvato", NotifTint::green, AppIcons::tickCircle},
    {{"course_rejected"}, "Corso non approvato", NotifTint::red, AppIcons::close},
    {{"lesson_moved"}, "Orario cambiato", NotifTint::orange, AppIcons::calendar},
    {{"lesson_cancelled"}, "Lezione cancellata", NotifTint::red, AppIcons::calendar},
    {{"schedule_changed"}, "Calendario", NotifTint::orange, AppIcons::calendarPending},
    {{"course", "course_enrolled", "workout"}, "Allenamento", NotifTint::blue, AppIcons::workout},
    {{"event_participation"}, "Evento", NotifTint::blue, AppIcons::calendar},
    {{"facility_booked", "waitlist_spot"}, "Struttura", NotifTint::blue, AppIcons::calendar},
    {{"gate_grace_warning"}, "Accesso palestra", NotifTint::orange, AppIcons::attention},
    {{"gate_denied"}, "Accesso negato", NotifTint::red, AppIcons::shieldLock},
    {{"welcome"}, "Benvenuto", NotifTint::accent, AppIcons::profile},
    {{"staff_password_reset_request"}, "Sicurezza", NotifTint::orange, AppIcons::security},
    {{"send_credentials_link"}, "Credenziali", NotifTint::blue, AppIcons::shieldLock},
    {{"report_acknowledged"}, "Segnalazione", NotifTint::green, AppIcons::tickCircle},
    {{"achievement"}, "Traguardo", NotifTint::accent, AppIcons::award},
};

// Translating on each lookup, not once in the table, makes the label follow the language in force
// at the time of the call.
NotificationKind notifKindOf(const char* label, NotifTint tint, AppGlyph icon) {
    return {notifTintColor(tint), icon, AppLang::t(QString::fromUtf8(label))};
}

}  // namespace

// Scans the table from the top and compares whole strings, case included.
// "pt_pack_request_declined" therefore passes over the green "pt_pack_request" row and gets its
// own red one, though the shorter type is its prefix.
NotificationKind notifKind(const QString& type) {
    // An empty type can match no row, so the scan is skipped.
    if (!type.isEmpty()) {
        for (const NotifKindRow& row : kNotifKindRows)
            for (const char* t : row.types)
                if (type == QLatin1String(t)) return notifKindOf(row.label, row.tint, row.icon);
    }
    // The fallback for an empty type and for one the table doesn't list: a grey "Notifica", so a
    // type added on the server still shows something.
    return notifKindOf("Notifica", NotifTint::grey, AppIcons::message);
}

// The data field may arrive as a JSON object or as a string holding one; {"post_id":"7"} gives the
// same result either way. Everything else, such as null, a number, blank text or malformed JSON,
// gives an empty object, so callers can look up keys without checking first.
QJsonObject notificationData(const QJsonObject& notification) {
    const QJsonValue data = notification.value(QLatin1String("data"));
    if (data.isObject()) return data.toObject();
    if (!data.isString() || data.toString().trimmed().isEmpty()) return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data.toString().toUtf8(), &error);
    // Text that parses but holds an array at the top level is also answered with an empty object.
    return error.error == QJsonParseError::NoError && doc.isObject() ? doc.object() : QJsonObject();
}

// The label is put in capitals after translation. Only "gate_denied" goes on to add a person, in
// the form "ACCESSO NEGATO: Anna"; the name itself keeps its case.
QString notifHeader(const QJsonObject& notification) {
    const QJsonValue typeValue = notification.value(QLatin1String("type"));
    // A type that isn't a string is treated as empty and so gets the fallback label.
    const QString type = typeValue.isString() ? typeValue.toString() : QString();
    const QString label = notifKind(type).label.toUpper();
    if (type != QLatin1String("gate_denied")) return label;
    const QString name = staffLabel(notificationData(notification), QString()).trimmed();
    // Without a name the colon is dropped too, so the header never ends in ": ".
    return name.isEmpty() ? label : label + QStringLiteral(": ") + name;
}

// Gives a gym's name only when the notification belongs to a gym other than the user's own
// account; an empty result means there is nothing to show.
QString otherGymName(const QJsonObject& notification, const QString& userId) {
    const QJsonValue gym = notification.value(QLatin1String("gym_id"));
    if (gym.isUndefined() || gym.isNull()) return {};
    // The id is turned into text so that it can be compared with userId.
    const QString gymId = json::textOf(gym);
    // With an empty userId the comparison is skipped, and the gym counts as another one.
    if (!userId.isEmpty() && gymId == userId) return {};
    const QJsonValue name = notification.value(QLatin1String("gym_name"));
    return name.isString() ? name.toString() : QString();
}

// --- tap routing -----------------------------------------------------------------

namespace {

// Whole-string, case-sensitive match, so "course" in a list doesn't cover "course_pending".
bool notifTapTypeIn(const QString& type, std::initializer_list<const char*> types) {
    for (const char* t : types)
        if (type == QLatin1String(t)) return true;
    return false;
}

// The role's page for its appointments (the professionals' agenda or the desk).
std::optional<QString> notifAppointmentsRoute(const QString& role) {
    if (role == QLatin1String("trainer")) return QStringLiteral("/trainer/profile");
    if (role == QLatin1String("nutritionist")) return QStringLiteral("/nutritionist/schedule");
    if (role == QLatin1String("staff")) return QStringLiteral("/staff");
    // Other roles have no such page. The callers handle this differently: one goes on with an
    // empty route, the other offers booking instead.
    return std::nullopt;
}

// A missing route becomes an empty string while the action stays go, so whoever carries out the
// tap has to expect an empty route.
NotificationTap notifGo(const std::optional<QString>& route) {
    NotificationTap tap;
    tap.action = NotificationTap::Action::go;
    tap.route = route.value_or(QString());
    return tap;
}

// Fields not passed keep the defaults of NotificationTap; callers add the special ones, such as
// lessonId or link, afterwards.
NotificationTap notifTapWith(NotificationTap::Action action, const QString& id = QString(), const QString& name = QString()) {
    NotificationTap tap;
    tap.action = action;
    tap.id = id;
    tap.name = name;
    return tap;
}

}  // namespace

// A missing role and an unlisted one both end at "/profile".
QString gymTransferRouteFor(const std::optional<QString>& role) {
    const QString r = role.value_or(QString());
    if (r == QLatin1String("owner")) return QStringLiteral("/owner/settings");
    if (r == QLatin1String("trainer")) return QStringLiteral("/trainer/profile");
    if (r == QLatin1String("nutritionist")) return QStringLiteral("/nutritionist/profile");
    if (r == QLatin1String("staff")) return QStringLiteral("/staff/settings");
    return QStringLiteral("/profile");
}

// Checks the type group by group and returns at the first match. A default NotificationTap comes
// back when the type has no destination or when an id the action can't do without is missing.
NotificationTap notificationTapFor(const QJsonObject& notification, const std::optional<QString>& role) {
    using A = NotificationTap::Action;
    const QJsonObject data = notificationData(notification);
    // Captures data by reference, which is fine because the lambda is used only inside this call.
    const auto param = [&data](const char* key) { return json::textOf(data.value(QLatin1String(key))); };
    const QJsonValue typeValue = notification.value(QLatin1String("type"));
    // Unlike the header, this accepts a type that isn't a string and compares its text form.
    const QString type = typeValue.isUndefined() || typeValue.isNull() ? QString() : json::textOf(typeValue);
    const QString r = role.value_or(QString());
    const PushRoutes routes = pushRoutesFor(role);
    if (notifTapTypeIn(type, {"chat_message", "automated_message", "new_message", "whatsapp_pending", "chat_post_like"})) {
        const QString conversation = param("conversation_id");
        // Without a conversation id the tap still leads somewhere: the inbox instead of one chat.
        return conversation.isEmpty() ? notifTapWith(A::openInbox) : notifTapWith(A::openChat, conversation);
    }
    if (type == QLatin1String("diet_self_change")) {
        const QString client = param("client_id");
        if (client.isEmpty()) return {};
        return notifTapWith(A::chatWithUser, client, param("client_name"));
    }
    if (notifTapTypeIn(type, {"community_comment", "community_like", "community_event", "community_mention",
                              "event_participation", "new_comment", "new_post", "post_liked"})) {
        // The community page opens even when no post is named. The comment id is read only along
        // with a post id, since a comment can't be found without its post.
        NotificationTap tap = notifGo(routes.community);
        const QString post = param("post_id");
        if (!post.isEmpty()) {
            tap.pendingPostId = post;
            tap.pendingCommentId = param("comment_id");
        }
        return tap;
    }
    if (type == QLatin1String("appointment_payment_confirm")) {
        NotificationTap tap = notifGo(notifAppointmentsRoute(r));
        // Set for every role, also where the role has no appointments page and the route is empty.
        tap.bumpRequests = true;
        return tap;
    }
    if (notifTapTypeIn(type, {"appointment", "appointment_scheduled", "appointment_confirmed", "appointment_canceled",
                              "appointment_declined", "appointment_pending", "appointment_pending_reminder",
                              "appointment_accepted", "nutrition_appointment", "nutrition_appointment_booked",
                              "nutrition_appointment_canceled", "facility_booked", "facility_booking",
                              "1on1_appointment"})) {
        // Trainers, nutritionists and staff go to their own page; everyone else gets the booking
        // action.
        if (const std::optional<QString> route = notifAppointmentsRoute(r)) return notifGo(route);
        return notifTapWith(A::bookAppointment);
    }
    if (type == QLatin1String("friend_request")) return notifTapWith(A::friends);
    if (type == QLatin1String("certificate_pending")) {
        // Roles without a documents page get a default tap instead of a go with an empty route.
        if (!routes.documents) return {};
        return notifGo(routes.documents);
    }
    if (notifTapTypeIn(type, {"certificate_rejected", "medical_cert_expiring", "medical_cert_expired"}))
        return notifGo(routes.profile);
    if (notifTapTypeIn(type, {"course_pending", "course_approved", "course_rejected"})) return notifGo(routes.courses);
    if (type == QLatin1String("lesson_moved")) {
        bool ok = false;
        // The id must be a whole number that fits 64 bits. " 42 " gives lesson 42; an empty text,
        // "abc" or a number too large clears ok, and the tap falls back to course booking.
        const qint64 lesson = param("lesson_id").trimmed().toLongLong(&ok);
        if (!ok) return notifTapWith(A::courseBooking);
        NotificationTap tap = notifTapWith(A::lessonReconfirm);
        tap.lessonId = lesson;
        return tap;
    }
    if (type == QLatin1String("lesson_cancelled")) return notifTapWith(A::courseBooking);
    if (notifTapTypeIn(type, {"course", "course_enrolled"})) return notifGo(routes.home);
    if (type == QLatin1String("waitlist_spot")) {
        const QString entry = param("waitlist_id");
        // Without an entry id the tap goes to the role's home page.
        return entry.isEmpty() ? notifGo(routes.home) : notifTapWith(A::waitlist, entry);
    }
    if (type == QLatin1String("send_credentials_link")) {
        const QString link = param("link");
        // An empty link gives a default tap, so openLink always carries some text.
        if (link.isEmpty()) return {};
        NotificationTap tap = notifTapWith(A::openLink);
        tap.link = link;
        return tap;
    }
    if (type == QLatin1String("gym_invite_received")) {
        const QString invite = param("invite_id");
        return invite.isEmpty() ? NotificationTap{} : notifTapWith(A::gymInvite, invite);
    }
    if (notifTapTypeIn(type, {"gym_invite_cancelled", "gym_invite_accepted", "gym_invite_rejected"}))
        return notifTapWith(A::refreshInvites);
    if (type == QLatin1String("gym_invite_paperwork_done")) {
        const QString invite = param("invite_id");
        return invite.isEmpty() ? NotificationTap{} : notifTapWith(A::paymentChoice, invite);
    }
    if (type == QLatin1String("staff_password_reset_request")) {
        const QString staff = param("staff_id");
        if (staff.isEmpty()) return {};
        const QString username = param("staff_username");
        // The id is required but the username isn't: "?" stands in for a missing one, so the name
        // is never empty.
        return notifTapWith(A::staffPasswordReset, staff, username.isEmpty() ? QStringLiteral("?") : username);
    }
    if (type == QLatin1String("gym_transfer")) return notifGo(gymTransferRouteFor(role));
    // Reached also by types that have a look of their own in the table but no destination, such as
    // "welcome", "offer" and "achievement".
    return {};
}
