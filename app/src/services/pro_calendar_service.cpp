/*
 * Turns typed arguments into backend paths, queries and JSON bodies, hands them to the shared
 * ApiClient and passes the resulting task through an adapter that shapes the reply. The request
 * methods are plain functions that return this task, not coroutines, so paths and queries are
 * built before they return. Busy-block edits share one path builder, and the feed links build on
 * each other: feed address, webcal form, Google page.
 */
#include "services/pro_calendar_service.h"

#include "config/api_config.h"
#include "services/api_client.h"
#include "services/client_service_replies.h"

#include <QUrl>

namespace cr = client_replies;

namespace pro_calendar_detail {

// Shared by the own agenda and the team calendar, so both send a range under the same names and in
// the same date form.
http::QueryParameters rangeQuery(const DateRange& range) {
    return {{QStringLiteral("from"), wireDate(range.from)}, {QStringLiteral("to"), wireDate(range.to)}};
}

const QString kGoogleCalendarRender = QStringLiteral("https://calendar.google.com/calendar/render");

}  // namespace pro_calendar_detail

namespace procal = pro_calendar_detail;

QCoro::Task<QJsonObject> ProCalendarService::getMyAgenda(const DateRange& range) {
    return cr::asObject(m_api.get(QStringLiteral("/api/pro/agenda"), procal::rangeQuery(range)));
}

QCoro::Task<QJsonObject> ProCalendarService::createBusyBlock(const QJsonObject& body) {
    return cr::asObject(m_api.post(QStringLiteral("/api/pro/busy"), body));
}

QString ProCalendarService::scopedBusyBlockPath(const QString& blockId, const std::optional<QString>& occurrenceDate,
                                                const QString& scope) {
    // The first parameter is joined with "?", so the path from ApiConfig must not carry a query of
    // its own. Scope "this" with a date ends in "?scope=this&date=" and that date.
    QString path = ApiConfig::proBusyBlock(blockId) + QStringLiteral("?scope=") + http::encodeQueryComponent(scope);
    // Only a missing date leaves the parameter out; an empty string still sends it.
    if (occurrenceDate) path += QStringLiteral("&date=") + http::encodeQueryComponent(*occurrenceDate);
    return path;
}

QCoro::Task<QJsonObject> ProCalendarService::updateBusyBlock(const QString& blockId, const QJsonObject& body,
                                                             const std::optional<QString>& occurrenceDate,
                                                             const QString& scope) {
    return cr::asObject(m_api.put(scopedBusyBlockPath(blockId, occurrenceDate, scope), body));
}

QCoro::Task<void> ProCalendarService::deleteBusyBlock(const QString& blockId,
                                                      const std::optional<QString>& occurrenceDate,
                                                      const QString& scope) {
    return cr::asNothing(m_api.del(scopedBusyBlockPath(blockId, occurrenceDate, scope)));
}

QCoro::Task<QJsonObject> ProCalendarService::getCalendarFeed(bool rotate) {
    // Rotation replaces the token, so it goes out as a POST, here without a body; the read below
    // is a GET and can be repeated freely.
    if (rotate) return cr::asObject(m_api.post(QStringLiteral("/api/pro/calendar-feed/rotate")));
    return cr::asObject(m_api.get(QStringLiteral("/api/pro/calendar-feed")));
}

QString ProCalendarService::feedUrlFor(const QString& token) {
    return ApiConfig::baseUrl() + QStringLiteral("/api/calendar/feed/") + cr::seg(token) + QStringLiteral(".ics");
}

QString ProCalendarService::webcalUrlFor(const QString& token) {
    const QString feed = feedUrlFor(token);
    // Each prefix includes its slashes, so cutting its 8 or 7 characters leaves the host first.
    // The match is case-sensitive, and a base URL with neither prefix comes back unchanged.
    for (const QLatin1StringView scheme : {QLatin1StringView("https://"), QLatin1StringView("http://")})
        if (feed.startsWith(scheme)) return QStringLiteral("webcal://") + feed.mid(scheme.size());
    return feed;
}

QString ProCalendarService::googleSubscribeUriFor(const QString& token) {
    // The whole webcal link is one value of "cid", so it is encoded to keep its own characters
    // from being read as part of the outer address.
    return procal::kGoogleCalendarRender + QStringLiteral("?cid=") + http::encodeQueryComponent(webcalUrlFor(token));
}

QCoro::Task<QJsonObject> ProCalendarService::getTeamCalendar(const DateRange& range) {
    return cr::asObject(m_api.get(QStringLiteral("/api/team/calendar"), procal::rangeQuery(range)));
}

// kind and memberId are neighbours of the same type, so swapped arguments compile without a
// warning.
QCoro::Task<QJsonObject> ProCalendarService::getTeamSlots(const QDate& date, const QString& kind,
                                                          const QString& memberId) {
    return cr::asObject(m_api.get(QStringLiteral("/api/team/calendar/slots"),
                                  {{QStringLiteral("member_id"), memberId}, {QStringLiteral("date"), wireDate(date)},
                                   {QStringLiteral("kind"), kind}}));
}

QCoro::Task<QJsonObject> ProCalendarService::bookForClient(const QJsonObject& body) {
    return cr::asObject(m_api.post(QStringLiteral("/api/team/calendar/book"), body));
}

QCoro::Task<QList<QJsonObject>> ProCalendarService::searchClients(const QString& text) {
    const QString q = text.trimmed();
    http::QueryParameters query;
    // "  anna " searches for "anna", and text made only of blanks sends the same request as no
    // text.
    if (!q.isEmpty()) query.append({QStringLiteral("q"), q});
    return cr::asObjectList(m_api.get(QStringLiteral("/api/team/calendar/clients"), query));
}
