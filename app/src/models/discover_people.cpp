/*
 * Stateless rules that turn the JSON maps of people and events, and plain values of gyms, into
 * what the discover screens show. Follow changes never edit their input: personWithFollow returns
 * an adjusted copy of one person, and peopleWithFollow applies it to a list and reports whether
 * anything changed. The remaining functions build labels, with an empty optional or an empty
 * string meaning that there is nothing to show.
 */
#include "models/discover_people.h"
#include "utils/number_text.h"

#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "utils/calendar_names.h"

#include <QDate>
#include <QDateTime>

namespace discover {

namespace {

using L1 = QLatin1StringView;

}  // namespace

QJsonObject personWithFollow(const QJsonObject& person, const QString& userId, bool following) {
    const QString id = posts::idText(person.value(L1("id")));
    // The empty test comes first so that a person without a usable id never matches an empty
    // userId.
    if (id.isEmpty() || id != userId) return person;
    // Stopping here makes a repeated call harmless: following someone already followed does not
    // raise the count a second time.
    if (posts::flag(person, L1("is_following")) == following) return person;
    QJsonObject next = person;
    next.insert(QStringLiteral("is_following"), following);
    const int count = posts::count(person, L1("follower_count"));
    // Counted in 64 bits: the largest count plus one follow never wraps.
    next.insert(QStringLiteral("follower_count"), following ? qint64(count) + 1 : qint64(std::max(0, count - 1)));
    return next;
}

QList<QJsonObject> peopleWithFollow(const QList<QJsonObject>& people, const QString& userId, bool following,
                                    bool* changed) {
    // Reset before the search, so the caller's flag is definite even when the list is empty or
    // nobody matches.
    if (changed) *changed = false;
    for (qsizetype i = 0; i < people.size(); ++i) {
        QJsonObject next = personWithFollow(people.at(i), userId, following);
        // An equal map means another person or one already in the wanted state, and the search
        // goes on. With the same id listed twice, the second entry is therefore changed when the
        // first is already right.
        if (next == people.at(i)) continue;
        // The list is copied only once a change is certain; otherwise the caller gets the original
        // list back.
        QList<QJsonObject> copy = people;
        copy[i] = std::move(next);
        if (changed) *changed = true;
        return copy;
    }
    return people;
}

QString followerLabel(int count) {
    if (count < 1000) return QString::number(count) + QStringLiteral(" follower");
    return number_text::fixed(count / 1000.0, 1) + QStringLiteral("k follower");
}

int followerCountOf(const QJsonObject& person) {
    const QJsonValue followers = person.value(L1("follower_count"));
    // A number or text here wins even when it is 0. Only a missing, null or otherwise typed value
    // falls back to "friends_count".
    if (followers.isDouble() || followers.isString()) return posts::count(person, L1("follower_count"));
    return posts::count(person, L1("friends_count"));
}

QString personInitials(const QString& username) {
    if (username.isEmpty()) return QStringLiteral("?");
    return username.left(2).toUpper();
}

int personPaletteIndex(const QString& username) {
    // FNV-1a over the UTF-16 units: stable from run to run.
    quint32 h = 2166136261u;
    for (QChar c : username) {
        // Unsigned arithmetic wraps at 32 bits, which the hash relies on. Changing a constant or
        // the order of these two steps would give existing users another colour.
        h ^= c.unicode();
        h *= 16777619u;
    }
    // The remainder is 0 to 4, so the palette needs at least five colours. An empty username skips
    // the loop and gives 1.
    return int(h % 5u);
}

QString suggestedRoleLabel(const QString& role) {
    if (role == L1("trainer")) return AppLang::t(QStringLiteral("Personal Trainer"));
    if (role == L1("nutritionist")) return AppLang::t(QStringLiteral("Nutrizionista"));
    return AppLang::t(QStringLiteral("Atleta"));
}

std::optional<QString> userRoleTag(const QString& role) {
    if (role.isEmpty() || role == L1("client")) return std::nullopt;
    if (role == L1("trainer")) return QStringLiteral("Trainer");
    if (role == L1("nutritionist")) return AppLang::t(QStringLiteral("Nutrizionista"));
    // A role not known here is shown untranslated, where suggestedRoleLabel would call it
    // "Atleta".
    return role;
}

std::optional<QString> eventDayMonth(const QString& eventDate, bool english) {
    const QString text = eventDate.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QDate day = QDate::fromString(text, Qt::ISODate);
    if (!day.isValid()) {
        // Reached only when the text does not read as a date; it is then tried as a date-time,
        // with milliseconds and without.
        QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!at.isValid()) at = QDateTime::fromString(text, Qt::ISODate);
        if (!at.isValid()) return std::nullopt;
        // No conversion to local time is made, so an event at 23:30 UTC on 7 March stays on the
        // 7th wherever the user is.
        day = at.date();
    }
    return QString::number(day.day()) + QLatin1Char(' ') +
           calendar_names::month(day.month(), english, calendar_names::Form::abbreviated, calendar_names::Case::capitalised);
}

std::optional<QString> eventDatePill(const QJsonObject& event, bool english) {
    const std::optional<QString> day = eventDayMonth(posts::text(event, L1("event_date")), english);
    // Without a readable day the time is not shown either.
    if (!day) return std::nullopt;
    const QString time = posts::text(event, L1("event_time"));
    return time.isEmpty() ? *day : *day + QStringLiteral(" · ") + time;
}

QString eventCardTitle(const QJsonObject& event) {
    const QString title = posts::text(event, L1("event_title")).trimmed();
    if (!title.isEmpty()) return title;
    const QString content = posts::text(event, L1("content")).trimmed();
    if (!content.isEmpty()) return content;
    return AppLang::t(QStringLiteral("Evento"));
}

// One has its own text because the plural form differs; 0 uses the plural, "0 partecipanti".
QString participantsLabel(int count) {
    if (count == 1) return AppLang::t(QStringLiteral("1 partecipante"));
    return AppLang::tArgs(QStringLiteral("{n} partecipanti"), {{QStringLiteral("n"), count}});
}

std::optional<QString> gymFriendsLine(int friendsHere, const QStringList& friendNames) {
    if (friendsHere <= 0) return std::nullopt;
    // The name is used only when exactly one friend is there. One friend with a missing or blank
    // name gives "1 amico qui", and three friends give "3 amici qui" whatever names are passed.
    if (friendsHere == 1 && !friendNames.isEmpty() && !friendNames.first().trimmed().isEmpty())
        return AppLang::tArgs(QStringLiteral("{name} è qui"), {{QStringLiteral("name"), friendNames.first().trimmed()}});
    if (friendsHere == 1) return AppLang::t(QStringLiteral("1 amico qui"));
    return AppLang::tArgs(QStringLiteral("{n} amici qui"), {{QStringLiteral("n"), friendsHere}});
}

QString gymPlaceLine(const QString& address, const QString& city) {
    // The city is required: an address alone gives an empty line.
    if (city.trimmed().isEmpty()) return {};
    if (address.trimmed().isEmpty()) return city.trimmed();
    return address.trimmed() + QStringLiteral(", ") + city.trimmed();
}

}  // namespace discover
