/*
 * Turns lesson objects from JSON into what the booking calendar and the day sheet show, and keeps
 * no state of its own. Small readers take the id, day, places and member status from a lesson and
 * cope with missing or mistyped fields. On top of them toPlaced and toCells make the grid entries,
 * pillText lays out a pill with the help of pillLook and pillLines, and controlFor chooses a row's
 * action. After a change, patchedLesson returns an edited copy and replaceLesson swaps a lesson in
 * a list by its id.
 */
#include "widgets/booking/course_booking_model.h"

#include "config/course_colors.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "models/model_readers.h"
#include "widgets/calendar/agenda_common.h"
#include "widgets/calendar_paint.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QStringList>
#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

namespace course_booking {

namespace {

using L = QLatin1StringView;

// Numbers and booleans are turned into text too; null, missing keys, lists and objects give an
// empty text.
QString lessonText(const QJsonObject& lesson, L key) {
    const QJsonValue v = lesson.value(key);
    if (v.isString()) return v.toString();
    if (v.isDouble() || v.isBool()) return json::textOf(v);
    return QString();
}

QString userStatus(const QJsonObject& lesson) { return lessonText(lesson, L("user_status")); }

// "spots_available" as a whole number; none when missing, null or not a number.
std::optional<int> spotsAvailable(const QJsonObject& lesson) {
    const std::optional<double> d = models::read::decimal(lesson.value(L("spots_available")));
    if (!d || !std::isfinite(*d)) return std::nullopt;
    // The fraction is cut and the value limited before the cast, because casting a double outside
    // the range of int is undefined. 2.9 becomes 2.
    return int(std::clamp(std::trunc(*d), -1.0e9, 1.0e9));
}

// Qt counts Monday as 1, so a Wednesday (3) goes back two days and a Monday stays.
QDate mondayOf(const QDate& day) { return day.addDays(1 - day.dayOfWeek()); }

}  // namespace

// A week is the seven days from Monday. A month is six whole weeks, 42 days, from the Monday on or
// before its first day, so a month starting on a Wednesday begins two days early and the grid
// keeps the same number of rows.
AgendaRange visibleRange(CalendarView view, const QDate& anchor) {
    if (view == CalendarView::week) {
        const QDate monday = mondayOf(anchor);
        return {monday, monday.addDays(6)};
    }
    const QDate first = mondayOf(QDate(anchor.year(), anchor.month(), 1));
    return {first, first.addDays(41)};
}

QString rangeLabel(CalendarView view, const QDate& anchor) {
    if (view == CalendarView::month)
        return agendaMonthsFull().at(anchor.month() - 1) + QLatin1Char(' ') + QString::number(anchor.year());
    const AgendaRange r = visibleRange(view, anchor);
    const QStringList months = agendaMonthsShort();
    const QString dash = QStringLiteral(" – ");
    // A week inside one month names the month once. A week across two months names both, and the
    // year is that of the last day.
    if (r.first.month() == r.last.month() && r.first.year() == r.last.year())
        return QString::number(r.first.day()) + dash + QString::number(r.last.day()) + QLatin1Char(' ') +
               months.at(r.last.month() - 1) + QLatin1Char(' ') + QString::number(r.last.year());
    return QString::number(r.first.day()) + QLatin1Char(' ') + months.at(r.first.month() - 1) + dash +
           QString::number(r.last.day()) + QLatin1Char(' ') + months.at(r.last.month() - 1) + QLatin1Char(' ') +
           QString::number(r.last.year());
}

// Moves the anchor by n weeks or months, backwards when n is negative. A week step keeps the
// weekday.
QDate shiftAnchor(CalendarView view, const QDate& anchor, int n) {
    if (view == CalendarView::week) return anchor.addDays(qint64(n) * 7);
    // Month steps start from the first, a day each month has. From the 31st, addMonths would fall
    // back to the last day of a shorter month.
    const QDate first(anchor.year(), anchor.month(), 1);
    return first.addMonths(n);
}

QString isoDay(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

// --- reading a lesson ------------------------------------------------------------------

std::optional<QDate> lessonDay(const QJsonObject& lesson) {
    const QJsonValue v = lesson.value(L("date"));
    if (!v.isString()) return std::nullopt;
    const QString text = v.toString().trimmed();
    QDate d = QDate::fromString(text, Qt::ISODate);
    // Text longer than the ten characters of a plain date gets a second try as date and time. The
    // date is taken as written, without a change of time zone.
    if (!d.isValid() && text.size() > 10) {
        const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (at.isValid()) d = at.date();
    }
    if (!d.isValid()) return std::nullopt;
    return d;
}

// A missing or null id gives an empty text, which replaceLesson takes as not identifiable.
QString lessonIdText(const QJsonObject& lesson) {
    const QJsonValue v = lesson.value(L("id"));
    if (v.isUndefined() || v.isNull()) return QString();
    return json::textOf(v);
}

// Reads the id as a number from either a JSON number or a string of digits. " 42 " gives 42, while
// "42a" gives none.
std::optional<qint64> lessonId(const QJsonObject& lesson) {
    const QJsonValue v = lesson.value(L("id"));
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The limit lies below 2^53, up to which a double holds each whole number exactly. A
        // larger id could have been rounded to that of another lesson.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e15) return std::nullopt;
        return qint64(std::trunc(d));
    }
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

// Booked and waiting read the same field, so a lesson is never both.
bool isBooked(const QJsonObject& lesson) { return userStatus(lesson) == QLatin1String("enrolled"); }
bool isWaiting(const QJsonObject& lesson) { return userStatus(lesson) == QLatin1String("waitlisted"); }

// Only an explicit false closes a lesson; a missing or mistyped value leaves it bookable.
bool isBookable(const QJsonObject& lesson) {
    const QJsonValue v = lesson.value(L("bookable"));
    return !v.isBool() || v.toBool();
}

// No count means unlimited places and so not full. Zero and negative counts are full.
bool isFull(const QJsonObject& lesson) {
    const std::optional<int> spots = spotsAvailable(lesson);
    return spots && *spots < 1;
}

// Only a booked lesson can have a changed time to confirm; for the others the flag is ignored.
bool timeChanged(const QJsonObject& lesson) { return isBooked(lesson) && lesson.value(L("reconfirm_pending")).toBool(); }

QString courseNameOf(const QJsonObject& lesson) {
    const QString name = lessonText(lesson, L("course_name"));
    return name.isEmpty() ? AppLang::t(QStringLiteral("Corso")) : name;
}

QColor lessonColor(const QJsonObject& lesson) {
    const QJsonValue type = lesson.value(L("course_type"));
    return colorForCourseType(type.isString() ? std::optional<QString>(type.toString()) : std::nullopt);
}

// --- the grids -----------------------------------------------------------------------------

std::optional<QString> pillSubtitle(const QJsonObject& lesson) {
    // The member's own state comes before the number of places, so a booked lesson that is full
    // says "Prenotato".
    if (isBooked(lesson)) return AppLang::t(QStringLiteral("Prenotato"));
    if (isWaiting(lesson)) return AppLang::t(QStringLiteral("In lista"));
    const std::optional<int> spots = spotsAvailable(lesson);
    // Unlimited places get no subtitle at all.
    if (!spots) return std::nullopt;
    if (*spots > 0) return QString::number(*spots) + QStringLiteral(" liberi");
    return AppLang::t(QStringLiteral("Al completo"));
}

// Makes the entries of the time grid. The whole lesson travels along as the event's data, which
// pillLook and pillLines read later. Lessons without a readable day are left out, so the result
// can be shorter than the input.
QList<CalendarPlacedEvent> toPlaced(const QList<QJsonObject>& lessons) {
    QList<CalendarPlacedEvent> out;
    out.reserve(lessons.size());
    for (const QJsonObject& lesson : lessons) {
        const std::optional<QDate> day = lessonDay(lesson);
        if (!day) continue;
        QString start = lessonText(lesson, L("start_time"));
        QString end = lessonText(lesson, L("end_time"));
        // fromHhmm is given a time in any case: a missing start or end counts as midnight.
        if (start.isEmpty()) start = QStringLiteral("00:00");
        if (end.isEmpty()) end = QStringLiteral("00:00");
        out.append(CalendarPlacedEvent::fromHhmm(lessonIdText(lesson), *day, courseNameOf(lesson), pillSubtitle(lesson),
                                                 lessonColor(lesson), lesson, start, end));
    }
    return out;
}

QList<CalendarCellEvent> toCells(const QList<QJsonObject>& lessons) {
    QList<CalendarCellEvent> out;
    out.reserve(lessons.size());
    for (const QJsonObject& lesson : lessons) {
        const std::optional<QDate> day = lessonDay(lesson);
        if (!day) continue;
        // Cells carry only a colour, grey for a lesson that can no longer be booked.
        out.append({lessonIdText(lesson), *day, isBookable(lesson) ? lessonColor(lesson) : QColor::fromRgba(kPastGrey)});
    }
    return out;
}

// Decides which lines fit below the name from the height alone. With a trainer, a height of 50
// shows the trainer but no state, and 60 shows both. Without a trainer the state already shows
// from 32.
PillLines pillLines(const CalendarPlacedEvent& event, double height) {
    PillLines lines;
    const QString trainer = lessonText(event.data, L("trainer_name")).trimmed();
    lines.trainer = height >= 46 && !trainer.isEmpty();
    if (height >= (lines.trainer ? 58 : 32)) {
        const bool past = !isBookable(event.data);
        // "Passato" replaces the subtitle only when the member has no state of their own, so a
        // past booking still reads "Prenotato".
        if (past && !isBooked(event.data) && !isWaiting(event.data)) lines.third = AppLang::t(QStringLiteral("Passato"));
        else lines.third = event.subtitle;
    }
    return lines;
}

namespace {

// The name's lines at one size: whole words, greedily, the first line
// `first` wide and the others `rest` wide. None when a word does not fit
// its line or the name needs more than maxLines.
std::optional<QStringList> wrapName(const QString& name, const QFont& font, double first, double rest, int maxLines) {
    // The number of finished lines is also the index of the line being filled, which is how the
    // first line gets its own width.
    const auto widthOf = [&](qsizetype line) { return line == 0 ? first : rest; };
    const auto fits = [&](const QString& text, qsizetype line) {
        return calendar_paint::textWidth(text, font) <= widthOf(line);
    };
    QStringList lines;
    QString current;
    for (const QString& word : name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (fits(joined, lines.size())) {
            current = joined;
            continue;
        }
        // The word does not fit behind the others, so the line is closed and the word is measured
        // again for the next line, whose width may differ.
        if (!current.isEmpty()) {
            lines.append(current);
            current.clear();
        }
        // Too wide even on a line of its own: this size fails, and the caller can try a smaller
        // one.
        if (!fits(word, lines.size())) return std::nullopt;
        current = word;
    }
    if (!current.isEmpty()) lines.append(current);
    if (lines.size() > maxLines) return std::nullopt;
    return lines;
}

// The name cut to `keep` lines of whole words: the line where the room ends,
// or where a word is wider than its line, ends the name with "…" there (a
// word is never broken across lines).
QStringList cutName(const QString& name, const QFont& font, double first, double rest, int keep) {
    const QFontMetricsF metrics(font);
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lines;
    qsizetype at = 0;
    while (at < words.size() && lines.size() < keep) {
        const double width = lines.isEmpty() ? first : rest;
        QString line = words.at(at);
        qsizetype next = at + 1;
        while (next < words.size() && calendar_paint::textWidth(line + QLatin1Char(' ') + words.at(next), font) <= width)
            line += QLatin1Char(' ') + words.at(next++);
        // The last line is reached when the room is used up or the words are. The test below also
        // stops at a single word wider than its line.
        const bool lastLine = lines.size() + 1 == keep || next == words.size();
        // The remaining words are joined before cutting, so the "…" stands for everything left
        // out. elidedText returns text that fits unchanged, so an ending that fits gets no "…".
        if (lastLine || calendar_paint::textWidth(line, font) > width) {
            lines.append(metrics.elidedText(QStringList(words.mid(at)).join(QLatin1Char(' ')), Qt::ElideRight, width));
            break;
        }
        lines.append(line);
        at = next;
    }
    return lines;
}

// The state line at `at`, `width` wide with `room` below it, whole where
// any of the tries below holds it (the first line always shows); else its
// short form the same way; else cut with "…" at the smallest size.
QList<PillTextLine> stateLines(const QString& text, QPointF at, double width, double room, bool shortened = false) {
    constexpr double kLine = 14;
    struct Size {
        double pixels;
        double advance;
    };
    constexpr Size large{10.5, 13}, smaller{9.5, 12}, smallest{8.5, 11};
    const auto placed = [&](const QStringList& lines, const Size& s) {
        QList<PillTextLine> out;
        for (qsizetype i = 0; i < lines.size(); ++i)
            out.append({lines.at(i), QRectF(QPointF(at.x(), at.y() + i * s.advance), QSizeF(width, kLine)), calendar_paint::font(s.pixels, 700)});
        return out;
    };
    // One line, then whole words on the lines there is room for, a size
    // smaller each time; the smallest only when the others cannot hold it.
    constexpr int kAll = std::numeric_limits<int>::max();
    const std::pair<Size, int> tries[] = {{large, 1}, {smaller, 1}, {large, kAll}, {smaller, kAll}, {smallest, 1}, {smallest, kAll}};
    for (const auto& [s, most] : tries) {
        // The first line needs 14 and each further one its advance: a room of 40 at the large size
        // gives floor(26 / 13) + 1 = 3 lines. A room below 14 still gives one.
        const int maxLines = std::min(most, std::max(1, int(std::floor((room - kLine) / s.advance)) + 1));
        if (const std::optional<QStringList> lines = wrapName(text, calendar_paint::font(s.pixels, 700), width, width, maxLines))
            return placed(*lines, s);
    }
    // The short form goes through the same tries. The flag lets this happen once, so the recursion
    // ends.
    if (!shortened)
        if (const std::optional<QString> brief = shortState(text)) return stateLines(*brief, at, width, room, true);
    return placed({QFontMetricsF(calendar_paint::font(smallest.pixels, 700)).elidedText(text, Qt::ElideRight, width)}, smallest);
}

}  // namespace

// Compares with the translated text, because the state arrives here already translated. Of the
// states only "Al completo" has a short form.
std::optional<QString> shortState(const QString& state) {
    if (state == AppLang::t(QStringLiteral("Al completo"))) return AppLang::t(QStringLiteral("Pieno"));
    return std::nullopt;
}

// Works out where each text of a pill goes, without painting. It goes from top to bottom, with y
// as the running edge: mark and name first, then the trainer, then the state in what is left.
PillText pillText(const CalendarPlacedEvent& event, const QRectF& box) {
    PillText out;
    const PillLook look = pillLook(event);
    const QRectF r = box.adjusted(1, 1, -1, -1);
    const double x = r.left() + 6;
    const double top = r.top() + 3;
    double titleX = x;
    if (look.booked || look.waiting) {
        // The mark takes 10 and a gap of 3 before the name. Only the first line moves over by
        // these 13; the following lines start at the left edge again.
        out.mark = QRectF(x, top + 2.5, 10, 10);
        titleX += 13;
    }
    // Held at zero, so a very narrow pill does not give rectangles of negative width.
    const double firstWidth = std::max(0.0, r.right() - 5 - titleX);
    const double restWidth = std::max(0.0, r.right() - 5 - x);
    const double room = r.bottom() - 2 - top;
    const QString name = event.title.simplified();

    // The largest size at which the whole name fits in whole words; else,
    // at the smallest, the name cut with "…" (never a word broken in two).
    struct Size {
        double pixels;
        double advance;
    };
    constexpr Size sizes[] = {{11.5, 15}, {10.5, 13.5}, {9.5, 12}, {8.5, 11}, {8, 10}};
    const auto linesAt = [&](const Size& s) {
        // The first line needs 1.25 times its font size and each further one the advance. A room
        // of 45 at 11.5 gives floor((45 - 14.375) / 15) + 1 = 3 lines.
        return std::max(1, int(std::floor((room - s.pixels * 1.25) / s.advance)) + 1);
    };
    std::optional<QStringList> lines;
    Size chosen = sizes[0];
    // The sizes run from large to small, so the first that holds the whole name is the largest
    // that does.
    for (const Size& s : sizes) {
        lines = wrapName(name, calendar_paint::font(s.pixels, 800), firstWidth, restWidth, linesAt(s));
        if (lines) {
            chosen = s;
            break;
        }
    }
    if (!lines) chosen = sizes[std::size(sizes) - 1];
    const QFont titleFont = calendar_paint::font(chosen.pixels, 800);
    if (!lines) {
        lines = cutName(name, titleFont, firstWidth, restWidth, linesAt(chosen));
        out.titleCut = true;
    }
    double y = top;
    for (qsizetype i = 0; i < lines->size(); ++i) {
        const double left = i == 0 ? titleX : x;
        out.title.append({lines->at(i), QRectF(left, y, i == 0 ? firstWidth : restWidth, chosen.advance + 1), titleFont});
        y += chosen.advance;
    }

    // The lines under the name, in the height the name leaves.
    const double taken = y - top - 15;
    // pillLines counts on a name of one line, 15 high. Only the height beyond that is taken off:
    // two lines at 11.5 use 30, so a box of 60 is judged as 45 and shows the state but no trainer.
    const PillLines below = pillLines(event, box.height() - std::max(0.0, taken));
    if (below.trainer) {
        const QString trainer = event.data.value(L("trainer_name")).toString().trimmed();
        out.trainer = PillTextLine{trainer, QRectF(x, y, restWidth, 14), calendar_paint::font(10.5, 600)};
        y += 13;
    }
    // The state gets the room below the current y, which is smaller when a trainer line was placed
    // above it.
    if (below.third) out.third = stateLines(*below.third, QPointF(x, y), restWidth, r.bottom() - 2 - y);
    return out;
}

PillLook pillLook(const CalendarPlacedEvent& event) {
    PillLook look;
    look.booked = isBooked(event.data);
    look.waiting = isWaiting(event.data);
    look.moved = timeChanged(event.data);
    look.dim = !isBookable(event.data);
    // Past lessons lose their course colour. This comes before the booked look below, so a past
    // booking is grey and faint, but its booked flag stays set and pillText still leaves room for
    // the mark.
    look.color = look.dim ? QColor::fromRgba(kPastGrey) : event.color;
    if (look.dim) {
        look.fill = 0.10;
        look.border = 0.25;
    } else if (look.booked) {
        look.fill = 0.42;
        look.border = 0.90;
    }
    return look;
}

// Swaps in a newer copy of a lesson at the same position. Ids are compared as text. It returns
// false when the lesson has no id or is not in the list, and the list is then unchanged.
bool replaceLesson(QList<QJsonObject>& lessons, const QJsonObject& lesson) {
    const QString id = lessonIdText(lesson);
    if (id.isEmpty()) return false;
    for (QJsonObject& l : lessons) {
        if (lessonIdText(l) != id) continue;
        l = lesson;
        return true;
    }
    return false;
}

// --- the day sheet ---------------------------------------------------------------------

QList<QJsonObject> sortedByStart(QList<QJsonObject> lessons) {
    // Comparing as text puts times in order as long as the hours have two digits: "09:30" comes
    // before "10:00". A lesson without a start goes first, and lessons with the same start keep
    // their order.
    std::stable_sort(lessons.begin(), lessons.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return lessonText(a, L("start_time")).compare(lessonText(b, L("start_time"))) < 0;
    });
    return lessons;
}

QString placesText(const QJsonObject& lesson) {
    const std::optional<int> spots = spotsAvailable(lesson);
    // A count that is missing is worded as unlimited, the same reading isFull uses.
    if (!spots) return AppLang::t(QStringLiteral("Posti illimitati"));
    if (*spots < 1) return AppLang::t(QStringLiteral("Al completo"));
    if (*spots == 1) return QStringLiteral("1 posto");
    return QString::number(*spots) + QStringLiteral(" posti");
}

// Chooses the single control for a row. A running request comes first, then whether the lesson is
// still bookable, then the member's state. A lesson without a readable id never counts as busy.
LessonControl controlFor(const QJsonObject& lesson, std::optional<qint64> busyLessonId) {
    const std::optional<qint64> id = lessonId(lesson);
    if (busyLessonId && id && *id == *busyLessonId) return LessonControl::busy;
    const bool booked = isBooked(lesson);
    const bool waiting = isWaiting(lesson);
    if (isBookable(lesson)) {
        if (!booked && !waiting) return isFull(lesson) ? LessonControl::waitingList : LessonControl::book;
        if (waiting) return LessonControl::waitingBadge;
        // A booking whose time moved has to be confirmed, so "Conferma" stands in the place of
        // "Annulla".
        return timeChanged(lesson) ? LessonControl::reconfirm : LessonControl::cancel;
    }
    if (booked) return LessonControl::bookedPast;
    if (waiting) return LessonControl::waitingPast;
    return LessonControl::past;
}

// Matches the server's English texts exactly. Any other text, or none, gives the general message,
// so a new server text needs its own line here to be told apart.
QString friendlyEnrollError(const std::optional<QString>& detail) {
    const QString d = detail.value_or(QString());
    if (d == QLatin1String("Already enrolled in this lesson")) return AppLang::t(QStringLiteral("Sei già prenotato a questa lezione"));
    if (d == QLatin1String("Already on waitlist for this lesson")) return AppLang::t(QStringLiteral("Sei già in lista d'attesa"));
    if (d == QLatin1String("Class is full and waitlist is disabled"))
        return AppLang::t(QStringLiteral("Classe piena e lista d'attesa non disponibile"));
    return AppLang::t(QStringLiteral("Impossibile prenotare questa lezione"));
}

// Returns a changed copy and leaves the given lesson alone. Without a status the field is set to
// null, which the readers take as neither booked nor waiting.
QJsonObject patchedLesson(const QJsonObject& lesson, int change, const std::optional<QString>& status) {
    QJsonObject copy = lesson;
    if (status) copy.insert(QStringLiteral("user_status"), *status);
    else copy.insert(QStringLiteral("user_status"), QJsonValue(QJsonValue::Null));
    const QJsonValue spots = copy.value(L("spots_available"));
    // A count that is not a number is left as it is, so a lesson with unlimited places stays
    // unlimited.
    if (spots.isDouble()) {
        const double d = spots.toDouble();
        const int now = std::isfinite(d) ? int(std::clamp(std::trunc(d), -1.0e9, 1.0e9)) : 0;
        // Never goes below zero: 5 with -1 gives 4, and 0 with -1 stays 0.
        copy.insert(QStringLiteral("spots_available"), std::max(0, now + change));
    }
    return copy;
}

}  // namespace course_booking
