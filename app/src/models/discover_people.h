#pragma once
// The small rules of the discover tab and of its suggested people: a
// person's follow state changed at once when the user (un)follows anyone,
// the follower label, initials and colour of a suggested person, the role
// texts, the event cards' day and title, and the friend line of a gym found
// by the search.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace discover {

// The same map when the person is someone else or already in that state;
// else a copy with "is_following" set and "follower_count" moved by one
// (never below 0; a missing count counts as 0).
QJsonObject personWithFollow(const QJsonObject& person, const QString& userId, bool following);
// The list itself when no person changes; else a copy with the first person
// that changes replaced (later ones are not looked at).
QList<QJsonObject> peopleWithFollow(const QList<QJsonObject>& people, const QString& userId, bool following,
                                    bool* changed = nullptr);

// "999 follower", "1.0k follower", "1.5k follower".
QString followerLabel(int count);
// "follower_count", else "friends_count", else 0.
int followerCountOf(const QJsonObject& person);
// "?" for an empty username, the one letter upper-cased, else the first two upper-cased.
QString personInitials(const QString& username);
// 0..4: the same username always gives the same index.
int personPaletteIndex(const QString& username);
// "Personal Trainer", "Nutrizionista", "Atleta" (translated).
QString suggestedRoleLabel(const QString& role);
// The tag beside a found user's name: none for "client" (and no role),
// "Trainer", "Nutrizionista" (translated), else the role as it is.
std::optional<QString> userRoleTag(const QString& role);

// "7 Mar" / "1 Dic" ("1 Dec" in English) of an ISO date or date-time, in
// the zone the text names (local without one); none when missing or unreadable.
std::optional<QString> eventDayMonth(const QString& eventDate, bool english);
// The date pill: the day and month, then " · " and the time as stored when there is one.
std::optional<QString> eventDatePill(const QJsonObject& event, bool english);
// "event_title" when not blank, else "content", else "Evento" (translated).
QString eventCardTitle(const QJsonObject& event);
// "1 partecipante" / "{n} partecipanti" (translated).
QString participantsLabel(int count);

// The gym card's friend line: "Anna è qui" for one friend with a name,
// "{n} amici qui" otherwise (n = friends_here, also 1 without a name); none for 0.
std::optional<QString> gymFriendsLine(int friendsHere, const QStringList& friendNames);
// "via Roma 3, Milano" / "Milano"; empty without a city.
QString gymPlaceLine(const QString& address, const QString& city);

}  // namespace discover
