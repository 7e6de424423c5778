#pragma once
// The agendas of professionals (trainers, nutritionists) and of a gym's
// team: the own agenda for a date range, busy blocks (once or every week)
// with edits of one occurrence, the following ones or the whole series, the
// personal calendar feed outside calendar programs subscribe to, and the
// gym's team calendar with free slots, bookings for a client and the client
// search. One request per method; nothing is caught, so failures reach the
// caller as http::HttpError and replies of the wrong shape as
// json::JsonTypeError. No state of its own.

#include "models/date_range.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class ApiClient;

class ProCalendarService {
public:
    // Which occurrences of a repeating busy block an edit applies to. The
    // agenda asks only for a repeating block and uses "this" otherwise.
    static inline const QString kScopeThis = QStringLiteral("this");
    static inline const QString kScopeFuture = QStringLiteral("future");
    static inline const QString kScopeAll = QStringLiteral("all");

    explicit ProCalendarService(ApiClient& api) : m_api(api) {}

    // ---- Own agenda and busy blocks ----
    QCoro::Task<QJsonObject> getMyAgenda(const DateRange& range);
    // The reply's "warnings" are shown by the agenda.
    QCoro::Task<QJsonObject> createBusyBlock(const QJsonObject& body);
    // occurrenceDate: the date the agenda received for the chosen occurrence.
    QCoro::Task<QJsonObject> updateBusyBlock(const QString& blockId, const QJsonObject& body,
                                             const std::optional<QString>& occurrenceDate, const QString& scope);
    QCoro::Task<void> deleteBusyBlock(const QString& blockId, const std::optional<QString>& occurrenceDate,
                                      const QString& scope);
    // The busy block's path with its scope (and occurrence date when given).
    static QString scopedBusyBlockPath(const QString& blockId, const std::optional<QString>& occurrenceDate,
                                       const QString& scope);

    // ---- Calendar feed ----
    // With rotate, the backend issues a new token: links of the old one stop working.
    QCoro::Task<QJsonObject> getCalendarFeed(bool rotate = false);
    // The base URL, "/api/calendar/feed/", the token and ".ics".
    static QString feedUrlFor(const QString& token);
    // The feed link with its leading "http://" or "https://" as "webcal://".
    static QString webcalUrlFor(const QString& token);
    // Google Calendar's page for adding a calendar by URL, for the webcal link.
    static QString googleSubscribeUriFor(const QString& token);

    // ---- Team calendar ----
    QCoro::Task<QJsonObject> getTeamCalendar(const DateRange& range);
    // The member's free slots on that date for that kind of meeting.
    QCoro::Task<QJsonObject> getTeamSlots(const QDate& date, const QString& kind, const QString& memberId);
    QCoro::Task<QJsonObject> bookForClient(const QJsonObject& body);
    // The text trimmed goes as "q"; an empty one sends no query.
    QCoro::Task<QList<QJsonObject>> searchClients(const QString& text);

private:
    ApiClient& m_api;
};
