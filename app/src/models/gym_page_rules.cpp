/*
 * Computes texts, links, rights and states for a gym profile and an event post straight from their
 * JSON maps. The functions keep no state between calls apart from one compiled pattern, and they
 * handle missing or wrongly typed values with a fallback rather than an error. In the rights
 * functions an explicit boolean in the profile decides, and the rule based on the viewer's role
 * answers when there is none. The event functions take the date and time as texts, and the current
 * moment is passed in by the caller.
 */
#include "models/gym_page_rules.h"
#include "utils/number_text.h"

#include "core/json.h"
#include "l10n/app_lang.h"
#include "models/gym_hours.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

using L1 = QLatin1StringView;

QString pageText(const QJsonObject& o, const char* key) { return json::textOf(o.value(L1(key))); }

// n / unit with one decimal below 10, none above, then the suffix.
QString scaled(qint64 n, double unit, const char* suffix) {
    const double v = double(n) / unit;
    const QString number = number_text::fixed(v, v < 10 ? 1 : 0);
    return number + QLatin1String(suffix);
}

}  // namespace

namespace gym_page {

QString formatCount(qint64 n) {
    // Negative counts also end here and are written in full.
    if (n < 1000) return QString::number(n);
    if (n < 1000000) return scaled(n, 1000.0, "k");
    return scaled(n, 1000000.0, "M");
}

std::optional<QString> mapsSearchText(const QJsonObject& profile) {
    QString text = pageText(profile, "address").trimmed();
    if (text.isEmpty()) text = pageText(profile, "city").trimmed();
    if (text.isEmpty()) {
        const QJsonValue lat = profile.value(L1("latitude"));
        const QJsonValue lng = profile.value(L1("longitude"));
        // Both coordinates must be JSON numbers; one alone, or one given as a text, leaves nothing
        // to search.
        if (!lat.isDouble() || !lng.isDouble()) return std::nullopt;
        // Twelve significant digits are asked for because the default of six would cut 45.464212
        // to 45.4642.
        text = QString::number(lat.toDouble(), 'g', 12) + QLatin1Char(',') + QString::number(lng.toDouble(), 'g', 12);
    }
    // Compiled on the first call and reused. It keeps the country from being added to a pair such
    // as "45.46,9.19".
    static const QRegularExpression coordinates(QStringLiteral(R"(^-?\d)"));
    const QString lower = text.toLower();
    if (!lower.contains(L1("italia")) && !lower.contains(L1("italy")) && !coordinates.match(text).hasMatch())
        text += QStringLiteral(", Italia");
    return text;
}

QString mapsSearchLink(const QString& text) {
    // Percent-encoding keeps an "&" or "#" in an address from ending the query value. The encoded
    // bytes are plain ASCII, so reading them as Latin-1 loses nothing.
    return QStringLiteral("https://www.google.com/maps/search/?api=1&query=") +
           QString::fromLatin1(QUrl::toPercentEncoding(text));
}

TrainerStack trainerStack(int trainerCount) {
    TrainerStack s;
    s.avatars = std::clamp(trainerCount, 0, 4);
    s.more = std::max(0, trainerCount - 4);
    const int bubbles = s.avatars + (s.more > 0 ? 1 : 0);
    // The first bubble takes 22 and each further one adds 14, so neighbours overlap by 8. Six
    // trainers give 4 avatars and "+2", five bubbles in all: 4 * 14 + 22 = 78.
    s.width = bubbles == 0 ? 0 : (bubbles - 1) * 14 + 22;
    return s;
}

int todayIndex(int isoWeekday) { return std::clamp(isoWeekday - 1, 0, 6); }

QString todayHoursLabel(const GymDayHours& today) {
    if (today.closed) return AppLang::t(QStringLiteral("Oggi chiuso"));
    return AppLang::tArgs(QStringLiteral("Oggi {a} – {b}"),
                          {{QStringLiteral("a"), today.open.value_or(QString())}, {QStringLiteral("b"), today.close.value_or(QString())}});
}

std::optional<bool> flagOf(const QJsonObject& profile, const char* key) {
    const QJsonValue v = profile.value(L1(key));
    // Only a real boolean counts, so 1 or "true" reads as absent. The empty result keeps "not
    // given" apart from an explicit false.
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}

bool legacyCanEdit(const QJsonObject& profile, const std::optional<Viewer>& viewer) {
    if (!viewer) return false;
    const QString owner = pageText(profile, "owner_id");
    // Without the empty test, a viewer with an empty userId would match a profile that has no
    // owner_id.
    if (viewer->role == L1("owner")) return !owner.isEmpty() && owner == viewer->userId;
    if (viewer->role == L1("staff")) {
        // An empty gym id must stop here, since it would equal the empty text read from a profile
        // without "id" or "owner_id".
        if (!viewer->staffGymId || viewer->staffGymId->isEmpty()) return false;
        return *viewer->staffGymId == pageText(profile, "id") || *viewer->staffGymId == owner;
    }
    return false;
}

bool isManager(const QJsonObject& profile, const std::optional<Viewer>& viewer) {
    // An explicit false denies the right even to the owner, because value_or takes the legacy
    // answer only when the flag is absent. The two functions below work the same way.
    return flagOf(profile, "is_manager").value_or(legacyCanEdit(profile, viewer));
}
bool canEditSite(const QJsonObject& profile, const std::optional<Viewer>& viewer) {
    return flagOf(profile, "can_edit_site").value_or(legacyCanEdit(profile, viewer));
}
bool canEditBrand(const QJsonObject& profile, const std::optional<Viewer>& viewer) {
    return flagOf(profile, "can_edit_brand").value_or(legacyCanEdit(profile, viewer));
}

QJsonObject cardCopy(const QJsonObject& post) {
    QJsonObject copy = post;
    const auto countOf = [&post](const char* key, const char* fallback) {
        QJsonValue v = post.value(L1(key));
        // The fallback key is read when the first is missing or null, not when it has the wrong
        // type: null with a "likes_count" of 5 gives 5, while a "like_count" of "5" gives 0.
        if (v.isNull() || v.isUndefined()) v = post.value(L1(fallback));
        return v.isDouble() ? v : QJsonValue(0);
    };
    copy.insert(QStringLiteral("like_count"), countOf("like_count", "likes_count"));
    copy.insert(QStringLiteral("comment_count"), countOf("comment_count", "comments_count"));
    return copy;
}

}  // namespace gym_page

namespace event_post {

QString formatDate(const QString& date) {
    const QStringList parts = date.split(QLatin1Char('-'));
    // Only the number of parts is checked. They are swapped as texts, so leading zeros survive.
    if (parts.size() != 3) return date;
    return parts.at(2) + QLatin1Char('/') + parts.at(1) + QLatin1Char('/') + parts.at(0);
}

bool isExpired(const QString& date, const QString& time, const QDateTime& now) {
    if (date.isEmpty()) return false;
    const QStringList parts = date.split(QLatin1Char('-'));
    if (parts.size() != 3) return false;
    bool y = false, m = false, d = false;
    const QDate day(parts.at(0).toInt(&y), parts.at(1).toInt(&m), parts.at(2).toInt(&d));
    // toInt gives 0 on failure, so the flags are needed to tell unreadable parts from numbers.
    // isValid rejects days that do not exist, such as 30 February.
    if (!y || !m || !d || !day.isValid()) return false;
    // Hour and minute keep their defaults separately: "20:xx" ends at 20:59, and a text without a
    // colon at 23:59.
    int hour = 23, minute = 59;
    const qsizetype colon = time.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const int h = time.left(colon).toInt(&ok);
        if (ok) hour = h;
        const int mi = time.mid(colon + 1).toInt(&ok);
        if (ok) minute = mi;
    }
    const QTime end(hour, minute);
    // An hour such as 25 makes the time invalid, and the event then counts as not expired.
    if (!end.isValid()) return false;
    // The comparison is strict, so at the exact end moment the event is not over yet. The current
    // time is converted first, as the event's day and time are local.
    return now.toLocalTime() > QDateTime(day, end, Qt::LocalTime);
}

QString participantsText(qint64 count, std::optional<qint64> max) {
    // With a maximum the plural is used for a count of 1 too: "1 / 20 partecipanti".
    if (max) return QStringLiteral("%1 / %2 partecipanti").arg(count).arg(*max);
    return QString::number(count) + (count == 1 ? QStringLiteral(" partecipante") : QStringLiteral(" partecipanti"));
}

QString titleOf(const QJsonObject& post) {
    const QString title = pageText(post, "event_title");
    // Trimming serves the test alone; the title is returned with its blanks. The headline is
    // checked for its type only, so an empty text is returned as it is.
    if (!title.trimmed().isEmpty()) return title;
    const QJsonValue headline = post.value(L1("banner_headline"));
    if (headline.isString()) return headline.toString();
    return QStringLiteral("Evento");
}

bool isFull(const QJsonObject& post) {
    const QJsonValue max = post.value(L1("max_participants"));
    if (!max.isDouble()) return false;
    const bool participating = post.value(L1("is_participating")) == QJsonValue(true);
    // A missing count reads as 0, so a maximum of 0 is full for everyone not taking part. Someone
    // already in never sees the event as full.
    return !participating && post.value(L1("participant_count")).toDouble(0) >= max.toDouble();
}

QString calendarLink(const QString& baseUrl, const QString& postId) {
    QString base = baseUrl;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    // The path brings its own leading slash, which is why those at the end of the base were
    // removed. Encoding turns a "/" in the id into "%2F", so the id stays one path segment.
    return base + QStringLiteral("/api/community/posts/") + QString::fromLatin1(QUrl::toPercentEncoding(postId)) +
           QStringLiteral("/calendar.ics");
}

}  // namespace event_post
