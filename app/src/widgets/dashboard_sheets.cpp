/*
 * Turns a raw notification object into what the list shows: a tint, an icon, a header line and the
 * name of another gym. A fixed table maps the type string to its look, and notifKind scans it from
 * the top, with a grey entry when nothing matches. notifHeader builds on that lookup and, for
 * denied access alone, reads the payload through notificationData to add a person's name. No
 * function here keeps state, and missing or malformed fields lead to empty results or the grey
 * entry.
 */
#include "widgets/dashboard_sheets.h"

#include "config/app_colors.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "utils/person_labels.h"

#include <QJsonDocument>

#include <initializer_list>

namespace {

// Tints by what they say.
enum class NotifTint { green, red, orange, blue, violet, pink, grey, accent };

// There is no default case: accent breaks out of the switch and gets the app's primary colour, the
// one tint that is not a fixed value here. A new tint without its own case would get that colour
// too.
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
    return AppColors::primary();
}

// One row of the table: every type in the list shares the label, tint and icon. The label is the
// Italian source text, which is translated only when a row is picked.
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

// Translation happens here on each call and not in the constant table, so a label follows the
// language in use at the moment of the call. The label is read as UTF-8.
NotificationKind notifKindOf(const char* label, NotifTint tint, AppGlyph icon) {
    return {notifTintColor(tint), icon, AppLang::t(QString::fromUtf8(label))};
}

}  // namespace

NotificationKind notifKind(const QString& type) {
    // An empty type skips the table and gets the grey entry at the end. As an example,
    // "gym_invite_rejected" passes the rows above it and stops at the red "Invito" with the close
    // icon.
    if (!type.isEmpty()) {
        for (const NotifKindRow& row : kNotifKindRows)
            for (const char* t : row.types)
                if (type == QLatin1String(t)) return notifKindOf(row.label, row.tint, row.icon);
    }
    return notifKindOf("Notifica", NotifTint::grey, AppIcons::message);
}

// The payload may arrive as an object or as a string that holds JSON, and both end up as an
// object. A missing key, null, a number or a blank string gives an empty object.
QJsonObject notificationData(const QJsonObject& notification) {
    const QJsonValue data = notification.value(QLatin1String("data"));
    if (data.isObject()) return data.toObject();
    if (!data.isString() || data.toString().trimmed().isEmpty()) return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data.toString().toUtf8(), &error);
    // Text that parses but is not an object counts as no data: "[1,2]" gives an empty object, just
    // like broken JSON.
    return error.error == QJsonParseError::NoError && doc.isObject() ? doc.object() : QJsonObject();
}

// A type that is missing or not a string becomes the empty type, so the header is the upper-case
// form of the translated "Notifica".
QString notifHeader(const QJsonObject& notification) {
    const QJsonValue typeValue = notification.value(QLatin1String("type"));
    const QString type = typeValue.isString() ? typeValue.toString() : QString();
    const QString label = notifKind(type).label.toUpper();
    if (type != QLatin1String("gate_denied")) return label;
    // Only the label went through toUpper, so the name keeps its own capitals: in Italian the
    // result has the form "ACCESSO NEGATO: " and then the name. With a blank name the label stands
    // alone, without the colon.
    const QString name = staffLabel(notificationData(notification), QString()).trimmed();
    return name.isEmpty() ? label : label + QStringLiteral(": ") + name;
}

// Gives a name only when the notification belongs to a gym other than the user. Without a gym id
// the result is empty even if a gym name is present.
QString otherGymName(const QJsonObject& notification, const QString& userId) {
    const QJsonValue gym = notification.value(QLatin1String("gym_id"));
    if (gym.isUndefined() || gym.isNull()) return {};
    const QString gymId = json::textOf(gym);
    // The ids are compared as text. An empty userId matches no gym here, so the name is then
    // returned for any gym id that is not null.
    if (!userId.isEmpty() && gymId == userId) return {};
    const QJsonValue name = notification.value(QLatin1String("gym_name"));
    return name.isString() ? name.toString() : QString();
}
