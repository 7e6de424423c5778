/*
 * Turns an agenda entry, a JSON map, into what the calendar draws and links to. The date and time
 * texts are first parsed into a QDate and minutes of the day, and the placed event is then built
 * from those, with colour and title taken from the caller or else from the entry. Missing fields
 * become empty texts, zeros or an invalid date instead of errors. The only state is a few constant
 * tables built on first use; whatever depends on the current language is looked up again at each
 * call.
 */
#include "widgets/calendar/agenda_common.h"

#include "config/course_colors.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "models/model_readers.h"
#include "widgets/external_links.h"
#include "utils/calendar_names.h"

#include <QHash>
#include <QUrlQuery>
#include <algorithm>

#ifndef MOVARA_GOOGLE_CALENDAR_HOST
// Must be a string literal when the build defines it, since QStringLiteral is applied to it below.
#define MOVARA_GOOGLE_CALENDAR_HOST "calendar.google.com"
#endif

namespace {

using L = QLatin1StringView;

// Tests for absence before converting, so that a missing field reads as an empty text.
QString agendaEntryText(const QJsonObject& entry, L key) {
    const QJsonValue v = entry.value(key);
    return models::read::isAbsent(v) ? QString() : json::textOf(v);
}

}  // namespace

// This and the next three lists ask AppLang each time, so a language switch shows at the next
// call; caching them as the grid labels are cached would freeze the first language.
QStringList agendaWeekdaysFull() { return calendar_names::weekdays(AppLang::isEnglish(), calendar_names::Form::full, calendar_names::Case::capitalised); }

QStringList agendaWeekdaysShort() { return calendar_names::weekdays(AppLang::isEnglish(), calendar_names::Form::abbreviated, calendar_names::Case::capitalised); }

QStringList agendaMonthsShort() { return calendar_names::months(AppLang::isEnglish(), calendar_names::Form::abbreviated, calendar_names::Case::capitalised); }

QStringList agendaMonthsFull() { return calendar_names::months(AppLang::isEnglish(), calendar_names::Form::full, calendar_names::Case::capitalised); }

const QStringList& agendaGridWeekdayCaps() {
    // Can be built once and returned by reference because the language argument is fixed to false.
    static const QStringList caps = calendar_names::weekdays(false, calendar_names::Form::abbreviated, calendar_names::Case::upper);
    return caps;
}

const QStringList& agendaGridWeekdayShort() {
    static const QStringList names = calendar_names::weekdays(false, calendar_names::Form::abbreviated, calendar_names::Case::capitalised);
    return names;
}

QColor agendaKindColor(const QJsonObject& entry) {
    const auto kind = models::read::text(entry.value(L("kind")));
    if (kind == QLatin1String("pt")) return QColor(0xFF60A5FAu);
    if (kind == QLatin1String("nutrition")) return QColor(0xFF4ADE80u);
    if (kind == QLatin1String("lesson")) return colorForCourseType(models::read::text(entry.value(L("course_type"))));
    // Grey needs a real JSON true: a text "true" or a number 1 is not a bool, so such an entry
    // stays violet.
    if (kind == QLatin1String("busy"))
        return entry.value(L("is_private")).toBool(false) && entry.value(L("is_private")).isBool() ? QColor(0xFF9CA3AFu)
                                                                                                   : QColor(0xFFA78BFAu);
    return QColor(0xFFFBBF24u);
}

QString agendaKindLabel(const QString& kind) {
    if (kind == QLatin1String("pt")) return AppLang::t(QStringLiteral("Allenamento 1-on-1"));
    if (kind == QLatin1String("nutrition")) return AppLang::t(QStringLiteral("Consulenza nutrizionale"));
    if (kind == QLatin1String("lesson")) return AppLang::t(QStringLiteral("Corso"));
    if (kind == QLatin1String("busy")) return AppLang::t(QStringLiteral("Impegno"));
    return AppLang::t(QStringLiteral("Altro impegno"));
}

QString agendaDayLabel(const QDate& date) {
    if (!date.isValid()) return {};
    // dayOfWeek() and month() count from 1 and the lists from 0. An invalid date gives 0 for both,
    // which would index -1, hence the return above.
    return agendaWeekdaysFull().at(date.dayOfWeek() - 1) + QLatin1Char(' ') + QString::number(date.day()) +
           QLatin1Char(' ') + agendaMonthsShort().at(date.month() - 1);
}

QString agendaHhmm(int minutes) {
    // Written digit by digit: a busy week asks for a thousand of these per frame.
    const int m = std::clamp(minutes, 0, 1440);
    // The clamp keeps h within 0..24, so two digits always suffice: 545 gives h 9 and min 5,
    // written "09:05".
    const int h = m / 60, min = m % 60;
    const QChar digits[5] = {QChar(u'0' + h / 10), QChar(u'0' + h % 10), QChar(u':'), QChar(u'0' + min / 10),
                             QChar(u'0' + min % 10)};
    return QString(digits, 5);
}

int agendaMinutes(const std::optional<QString>& text) {
    if (!text) return 0;
    // The parts before the first ":" and between it and the next one, read in place.
    const QStringView all(*text);
    const qsizetype colon = all.indexOf(u':');
    bool ok = false;
    // Without a colon the whole text is the hours: "9" gives 540, whereas
    // CalendarPlacedEvent::minuteOfHhmm gives 0 for it.
    const int hours = (colon < 0 ? all : all.first(colon)).trimmed().toInt(&ok);
    // Hours past a day (or before it) cannot overflow the minutes.
    int result = ok ? std::clamp(hours, -100000, 100000) * 60 : 0;
    if (colon >= 0) {
        QStringView rest = all.sliced(colon + 1);
        // Seconds are cut off here: "10:30:00" leaves "30", and the result is 630.
        if (const qsizetype next = rest.indexOf(u':'); next >= 0) rest = rest.first(next);
        const int minutes = rest.trimmed().toInt(&ok);
        // toInt has set ok anew for the minutes, so unreadable minutes keep the hours already
        // counted and unreadable hours still let the minutes count: ":30" gives 30.
        if (ok) result += std::clamp(minutes, -100000, 100000);
    }
    return result;
}

QString agendaShortDate(const QDate& date) {
    if (!date.isValid()) return {};
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

namespace {

// The day of a text's first ten characters read as an ISO date, as
// QDate::fromString(text.left(10), Qt::ISODate) reads it; the common
// "YYYY-MM-DD" without building a text.
QDate agendaIsoDay(const QString& text) {
    const auto digit = [&text](qsizetype i) { return text.at(i) >= u'0' && text.at(i) <= u'9'; };
    // The length test comes first because the at() calls after it need ten characters. What
    // follows the tenth is ignored, so "2025-03-04T10:00" gives 4 March.
    if (text.size() >= 10 && text.at(4) == u'-' && text.at(7) == u'-' && digit(0) && digit(1) && digit(2) && digit(3) && digit(5) &&
        digit(6) && digit(8) && digit(9)) {
        const auto number = [&text](qsizetype from, qsizetype n) {
            int v = 0;
            for (qsizetype i = from; i < from + n; ++i) v = v * 10 + (text.at(i).unicode() - u'0');
            return v;
        };
        const int year = number(0, 4);
        // An impossible day such as "2025-02-30" yields an invalid QDate here; year 0 is left to
        // fromString below.
        if (year > 0) return QDate(year, number(5, 2), number(8, 2));
    }
    return QDate::fromString(text.left(10), Qt::ISODate);
}

}  // namespace

CalendarPlacedEvent agendaPlacedEvent(const QJsonObject& entry, const std::optional<QColor>& color,
                                      const std::optional<QString>& label) {
    CalendarPlacedEvent e;
    e.date = agendaIsoDay(agendaEntryText(entry, L("date")));
    e.startMinute = agendaMinutes(models::read::text(entry.value(L("start_time"))));
    const int end = agendaMinutes(models::read::text(entry.value(L("end_time"))));
    // The minimum length is applied before the cap, so the cap wins: 600 to 605 becomes 600 to
    // 615, but a start at 1430 ends at 1440, not 1445. An end before the start is also replaced by
    // the start plus 15.
    e.endMinute = std::min(std::max(end, e.startMinute + 15), 1440);
    e.id = agendaEntryText(entry, L("id"));
    e.title = label ? *label : agendaEntryText(entry, L("title"));
    // Stays unset when absent, so that no subtitle differs from an empty one; a missing title
    // becomes an empty text.
    if (const QJsonValue subtitle = entry.value(L("subtitle")); !models::read::isAbsent(subtitle)) e.subtitle = json::textOf(subtitle);
    e.color = color ? *color : agendaKindColor(entry);
    e.data = entry;
    return e;
}

QString courseTypeLabel(const QString& type) {
    // Keys are matched exactly, case included; "stretch" and "stretching" share one label.
    static const QHash<QString, QString> labels{
        {QStringLiteral("hiit"), QStringLiteral("HIIT")},         {QStringLiteral("yoga"), QStringLiteral("Yoga")},
        {QStringLiteral("dance"), QStringLiteral("Dance")},       {QStringLiteral("pilates"), QStringLiteral("Pilates")},
        {QStringLiteral("stretch"), QStringLiteral("Stretch")},   {QStringLiteral("stretching"), QStringLiteral("Stretch")},
        {QStringLiteral("crossfit"), QStringLiteral("CrossFit")}, {QStringLiteral("spin"), QStringLiteral("Spin")},
        {QStringLiteral("strength"), QStringLiteral("Forza")},    {QStringLiteral("cardio"), QStringLiteral("Cardio")},
        {QStringLiteral("custom"), QStringLiteral("Personalizzato")}};
    return labels.value(type, type);
}

QUrl googleCalendarEventUrl(const QJsonObject& entry) {
    const QString day = agendaEntryText(entry, L("date")).remove(QLatin1Char('-'));
    const QString start = agendaEntryText(entry, L("start_time")).remove(QLatin1Char(':'));
    const QString end = agendaEntryText(entry, L("end_time")).remove(QLatin1Char(':'));
    QUrlQuery query;
    // Encoded by hand so that every reserved character of a value ("&", "+",
    // "#", "/" …) stays inside that value.
    const auto put = [&query](const QString& key, const QString& value) {
        // The percent-encoded form is plain ASCII, so fromLatin1 loses nothing; "A&B" goes in as
        // "A%26B" and cannot start a new parameter.
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    put(QStringLiteral("action"), QStringLiteral("TEMPLATE"));
    put(QStringLiteral("text"), agendaEntryText(entry, L("title")));
    // 2025-03-04 from 09:00 to 10:30 becomes "20250304T090000/20250304T103000". The appended "00"
    // is the seconds, so the times are expected as "HH:MM"; both ends use the same day.
    put(QStringLiteral("dates"), day + QLatin1Char('T') + start + QStringLiteral("00/") + day + QLatin1Char('T') + end +
                                     QStringLiteral("00"));
    const QString details = agendaEntryText(entry, L("subtitle"));
    if (!details.isEmpty()) put(QStringLiteral("details"), details);
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral(MOVARA_GOOGLE_CALENDAR_HOST));
    url.setPath(QStringLiteral("/calendar/render"));
    // The query is already encoded: strict mode reads its percent signs as escapes, where decoded
    // mode would encode them a second time.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

bool openGoogleCalendarEvent(const QJsonObject& entry) {
    // FullyEncoded keeps the escapes in the text; the default form would decode some of them, such
    // as spaces.
    return openWebLink(googleCalendarEventUrl(entry).toString(QUrl::FullyEncoded));
}
