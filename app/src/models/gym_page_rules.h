#pragma once
// The plain rules of a gym's public page and of an event post's sheet: the
// counters' texts, the maps search, the trainer stack, today's hours, the
// editing rights and the event's date, end and participation.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

struct GymDayHours;

namespace gym_page {

// 999 → "999", 1000 → "1.0k", 12345 → "12k", 2500000 → "2.5M".
QString formatCount(qint64 n);

// What the maps search looks for: the address, else the city, else
// "lat,lng"; ", Italia" appended unless the text names Italy or is
// coordinates. None when there is nothing to search.
std::optional<QString> mapsSearchText(const QJsonObject& profile);
// The Google Maps search link of that text.
QString mapsSearchLink(const QString& text);

// The overlapping avatars' row: up to four avatars and a "+n" bubble.
struct TrainerStack {
    int avatars = 0;
    int more = 0;  // 0: no bubble
    int width = 0; // logical px
};
TrainerStack trainerStack(int trainerCount);

// The week entry today stands for (0 Monday … 6 Sunday) from the ISO weekday 1..7.
int todayIndex(int isoWeekday);
// "Oggi chiuso", "Oggi 07:00 – 22:00".
QString todayHoursLabel(const GymDayHours& today);

// The rights the page reads from the profile. A value that is not a
// boolean counts as absent; an absent one takes the legacy rule.
struct Viewer {
    QString userId;
    QString role;
    std::optional<QString> staffGymId;  // the staff member's gym
};
std::optional<bool> flagOf(const QJsonObject& profile, const char* key);
bool legacyCanEdit(const QJsonObject& profile, const std::optional<Viewer>& viewer);
bool isManager(const QJsonObject& profile, const std::optional<Viewer>& viewer);
bool canEditSite(const QJsonObject& profile, const std::optional<Viewer>& viewer);
bool canEditBrand(const QJsonObject& profile, const std::optional<Viewer>& viewer);

// A card's copy of a post: "like_count" and "comment_count" always present
// (else "likes_count" / "comments_count", else 0).
QJsonObject cardCopy(const QJsonObject& post);

}  // namespace gym_page

namespace event_post {

// "2025-03-07" → "07/03/2025"; any other form unchanged.
QString formatDate(const QString& date);
// The event is over once the local now passes its day at "event_time"
// (23:59 without one); an unreadable date never is.
bool isExpired(const QString& date, const QString& time, const QDateTime& now);
// "3 partecipanti", "1 partecipante", "3 / 20 partecipanti".
QString participantsText(qint64 count, std::optional<qint64> max);
// The event's title: "event_title" with more than blanks, else "banner_headline", else "Evento".
QString titleOf(const QJsonObject& post);
// Full: a maximum reached by someone not taking part.
bool isFull(const QJsonObject& post);
// The link of the event's calendar file.
QString calendarLink(const QString& baseUrl, const QString& postId);

}  // namespace event_post
