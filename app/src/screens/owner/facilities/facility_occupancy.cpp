/*
 * Turns the JSON reply about facilities into what the occupancy calendar shows. install reads the
 * reply into facilities and records per day and facility, and computeDay folds those records, for
 * a list of facility indices, into one aggregate per hour. The remaining functions turn the
 * aggregates into colours, titles and week cells. install must run before computeDay, and the
 * indices from scopeOf fit only the payload they were made from; preparePayload does these steps
 * in the right order. Times are minutes from midnight, and spans include their start but not their
 * end.
 */
#include "screens/owner/facilities/facility_occupancy.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <vector>

namespace facility_occupancy {

namespace {

using L = QLatin1StringView;

// Reads the first two parts around ':' and ignores the rest, so "09:30:00" gives (9, 30). Ranges
// are not checked here: "24:00" comes back as (24, 0), which lets parseEndMin tell the end of the
// day from a clamped hour.
std::optional<std::pair<int, int>> hourAndMinute(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    const QList<QStringView> parts = QStringView(text).split(QLatin1Char(':'));
    if (parts.size() < 2) return std::nullopt;
    bool okHour = false, okMinute = false;
    const int hour = parts.at(0).trimmed().toInt(&okHour);
    const int minute = parts.at(1).trimmed().toInt(&okMinute);
    if (!okHour || !okMinute) return std::nullopt;
    return std::pair<int, int>(hour, minute);
}

// Minutes shared by a span and [a, b). 08:30–10:00 is 510–600, and against hour 9 (540–600) it
// gives 600 - 540 = 60. Without the max, spans that don't meet would give a negative number and
// spoil the sums in computeDay.
int overlap(const Interval& i, int a, int b) { return std::max(0, std::min(i.end, b) - std::max(i.start, a)); }

int clamp60(int v) { return std::clamp(v, 0, 60); }

// The order matters: weekdayOf returns the position in this list, and computeDay looks up the same
// windows with dayOfWeek() - 1, so Monday must stay at 0.
const QStringList& weekdayNames() {
    static const QStringList names{QStringLiteral("monday"),   QStringLiteral("tuesday"), QStringLiteral("wednesday"),
                                   QStringLiteral("thursday"), QStringLiteral("friday"),  QStringLiteral("saturday"),
                                   QStringLiteral("sunday")};
    return names;
}

std::optional<QString> optText(const QJsonValue& v) {
    const QString t = idText(v);
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// Lesson spans of the day, read once.
std::optional<FacilityDay::Lesson> lessonOf(const QJsonObject& l) {
    const std::optional<int> s = _parseMin(l.value(L("start_time")));
    if (!s) return std::nullopt;
    // A lesson with no readable end, or one not after its start, lasts 60 minutes. The cap keeps
    // it within its day: a start at 23:30 (1410) would end at 1470 and is cut to 1440.
    int end = *s + 60;
    if (const std::optional<int> e = _parseMin(l.value(L("end_time"))); e && *e > *s) end = *e;
    end = std::min(end, 1440);
    if (*s >= end) return std::nullopt;
    FacilityDay::Lesson out;
    out.span = {*s, end};
    out.participants = int(std::max<qint64>(0, integerOf(l.value(L("participant_count"))).value_or(0)));
    const std::optional<qint64> max = integerOf(l.value(L("max_capacity")));
    // A maximum below 1 stays unset, so computeDay falls back to the room's maximum or the
    // participants. The title further down still prints the number as it was sent.
    if (max && *max >= 1) out.maxCapacity = int(std::min<qint64>(*max, 1000000));
    OccEntry e;
    e.startMin = *s;
    e.endMin = end;
    QString title = textOf(l.value(L("course_name")));
    if (title.isEmpty()) title = QStringLiteral("Corso");
    if (max) title += QStringLiteral("  \u00B7  ") + QString::number(out.participants) + QLatin1Char('/') + QString::number(*max);
    e.title = title;
    e.isLesson = true;
    e.lessonId = integerOf(l.value(L("id")));
    e.trainerId = optText(l.value(L("trainer_id")));
    e.trainerName = optText(l.value(L("trainer_name")));
    out.entry = std::make_shared<const OccEntry>(std::move(e));
    return out;
}

struct CheckIn {
    int minute = 0;
    QString time;
    QString name;
};

}  // namespace

// ---- readers ------------------------------------------------------------------------

std::optional<double> numberOf(const QJsonValue& v) {
    // Numbers sent as text are accepted too, so " 12.5 " reads as 12.5. Infinite and NaN values
    // count as no number, which keeps them out of the casts and clamps that follow.
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

std::optional<qint64> integerOf(const QJsonValue& v) {
    const std::optional<double> d = numberOf(v);
    if (!d) return std::nullopt;
    // Cuts towards zero, so 7.9 gives 7 and -0.5 gives 0. The bound lies just under 2^53, where
    // doubles still hold whole numbers exactly and the cast to qint64 cannot overflow.
    const double cut = std::trunc(*d);
    if (cut > 9.0e15 || cut < -9.0e15) return std::nullopt;
    return qint64(cut);
}

// The number 12 and the text "12" give the same id, so records match their facility whichever way
// an id was sent. Null, booleans, arrays and objects give an empty text, which callers treat as no
// id.
QString idText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.0e15) return QString::number(qint64(d));
        return QString::number(d);
    }
    return {};
}

QString textOf(const QJsonValue& v) { return v.isString() ? v.toString() : QString(); }

std::optional<int> _parseMin(const QJsonValue& value) {
    const auto hm = hourAndMinute(value);
    if (!hm) return std::nullopt;
    // Hour and minute are clamped separately, so "25:70" becomes 23:59 and a result is always
    // within 0–1439.
    return std::clamp(hm->first, 0, 23) * 60 + std::clamp(hm->second, 0, 59);
}

std::optional<int> parseEndMin(const QJsonValue& value) {
    const auto hm = hourAndMinute(value);
    if (!hm) return std::nullopt;
    // An hour of 24 or more is the end of the day, 1440. The clamp in _parseMin would turn "24:00"
    // into 23:00 and cut the last hour off a window.
    if (hm->first >= 24) return 1440;
    return _parseMin(value);
}

// Joins overlapping and touching spans: 540–600 and 600–660 become 540–660. The sort has to come
// first, because each span is compared only with the last one in the result. The max keeps a long
// span whole when a shorter one lies inside it.
QList<Interval> _merge(QList<Interval> intervals) {
    if (intervals.size() < 2) return intervals;
    std::sort(intervals.begin(), intervals.end(), [](const Interval& a, const Interval& b) { return a.start < b.start; });
    QList<Interval> out;
    out.reserve(intervals.size());
    out.append(intervals.first());
    for (int i = 1; i < intervals.size(); ++i) {
        const Interval& next = intervals.at(i);
        Interval& last = out.last();
        if (next.start <= last.end) last.end = std::max(last.end, next.end);
        else out.append(next);
    }
    return out;
}

// Negative minutes read as "00:00" and anything from 1440 on as "24:00"; 545 gives "09:05".
QString hhmm(int minute) {
    if (minute >= 1440) return QStringLiteral("24:00");
    minute = std::max(0, minute);
    return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
}

// Accepts a whole number from 0 to 6, an English day name in any case, or such a number as text. A
// value like 2.5 or 7 gives none, so the result can index the windows array directly.
std::optional<int> weekdayOf(const QJsonValue& v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d == std::trunc(d) && d >= 0 && d <= 6) return int(d);
        return std::nullopt;
    }
    if (v.isString()) {
        const int i = int(weekdayNames().indexOf(v.toString().toLower()));
        if (i >= 0) return i;
        // A number sent as text reads as that number.
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (ok && n >= 0 && n <= 6) return n;
    }
    return std::nullopt;
}

QString dayIso(const QDate& d) { return d.toString(Qt::ISODate); }

// Anything but an array gives an empty list, and items that are not objects are dropped, so the
// loops in install need no type checks of their own.
QList<QJsonObject> _parseList(const QJsonValue& value) {
    QList<QJsonObject> out;
    if (!value.isArray()) return out;
    const QJsonArray list = value.toArray();
    out.reserve(list.size());
    for (const QJsonValue& item : list)
        if (item.isObject()) out.append(item.toObject());
    return out;
}

double HourAgg::pct() const {
    // No capacity counts as 0, which avoids the division. More people than places is capped: 12 of
    // 10 gives 1.0.
    if (capacity < 1) return 0;
    return std::clamp(double(occupied) / double(capacity), 0.0, 1.0);
}

// ---- the payload ----------------------------------------------------------------------

const DayRecords* OccupancyPayload::day(const QString& iso) const {
    // Looks the day up without creating it. The pointer leads into m_days, so it must not be kept
    // across another install, which clears the map.
    const auto it = m_days.constFind(iso);
    return it == m_days.constEnd() ? nullptr : &*it;
}

// The first facility with the id wins, the same choice byId makes in install.
int OccupancyPayload::facilityIndex(const QString& id) const {
    for (int i = 0; i < m_facilities.size(); ++i)
        if (m_facilities.at(i).id == id) return i;
    return -1;
}

// The order of the sections matters. Facilities come first, because the other records are dropped
// when their facility id is not in byId. Check-ins are read before bookings, which look up their
// check-in times there. Person numbers are shared by bookings and walk-ins, so one member gets the
// same number in both.
void OccupancyPayload::install(const QJsonObject& payload) {
    // The check-ins (most of a large gym's reply) are read into the days below
    // and not kept as they came.
    m_raw = payload;
    m_raw.remove(L("entries"));
    m_days.clear();
    m_facilities.clear();
    m_facilityRecords = _parseList(payload.value(L("facilities")));
    QHash<QString, int> byId;
    for (const QJsonObject& f : m_facilityRecords) {
        FacilityInfo info;
        info.record = f;
        info.id = idText(f.value(L("id")));
        info.name = textOf(f.value(L("name")));
        info.maxParticipants = int(std::clamp<qint64>(integerOf(f.value(L("max_participants"))).value_or(0), 0, 1000000));
        // Without a readable slot length, 60 minutes are used. The lower bound of 1 gives every
        // walk-in visit below a length above zero.
        info.slotMinutes = int(std::clamp<qint64>(integerOf(f.value(L("slot_duration"))).value_or(60), 1, 1440));
        info.corsi = textOf(f.value(L("linked_calendar"))) == QLatin1String("corsi");
        const QJsonValue availability = f.value(L("availability"));
        // Depends only on the array holding something, so it can be true although none of its
        // slots gives a window below.
        info.hasAvailability = availability.isArray() && !availability.toArray().isEmpty();
        for (const QJsonObject& slot : _parseList(availability)) {
            const std::optional<int> day = weekdayOf(slot.value(L("day_of_week")));
            if (!day) continue;
            const std::optional<int> s = _parseMin(slot.value(L("start_time")));
            const std::optional<int> e = parseEndMin(slot.value(L("end_time")));
            // Both times must read and the end must come after the start. A slot such as
            // 22:00–02:00 (1320 and 120) is left out, as windows don't run over midnight.
            if (!s || !e || *s >= *e) continue;
            info.windows[size_t(*day)].append({*s, *e});
        }
        if (!byId.contains(info.id)) byId.insert(info.id, int(m_facilities.size()));
        m_facilities.append(info);
    }

    // Check-ins: booking check-in times and walk-in check-ins per day, facility and person.
    struct PersonCheckIns {
        QString key;
        QList<CheckIn> list;
    };
    QHash<QString, int> personIds;
    // Gives each person key a small number on first sight, so that computeDay can compare ints
    // instead of texts when it counts people.
    const auto personId = [&personIds](const QString& key) {
        const auto it = personIds.constFind(key);
        if (it != personIds.constEnd()) return *it;
        const int id = int(personIds.size());
        personIds.insert(key, id);
        return id;
    };
    QHash<QString, QHash<QString, QString>> checkedInByDay;  // day → booking id → time
    QHash<QString, QHash<QString, QList<PersonCheckIns>>> walkIns;  // day → facility → persons in order
    for (const QJsonObject& c : _parseList(payload.value(L("entries")))) {
        const QString day = textOf(c.value(L("date")));
        if (day.isEmpty()) continue;
        const QString bookingId = idText(c.value(L("booking_id")));
        const QString time = textOf(c.value(L("time")));
        // An entry with a booking id never makes a walk-in, since the booking itself already
        // counts the person. It only supplies the check-in time, and a later entry for the same
        // booking and day replaces an earlier one.
        if (!bookingId.isEmpty()) {
            if (!time.isEmpty()) checkedInByDay[day].insert(bookingId, time);
            continue;
        }
        // Lesson check-ins make no visit of their own: lessons bring their participant_count, and
        // counting both would add the same people twice.
        if (textOf(c.value(L("via"))) == QLatin1String("lesson")) continue;
        const std::optional<int> m = _parseMin(c.value(L("time")));
        if (!m) continue;
        const QString fid = idText(c.value(L("facility_id")));
        if (!byId.contains(fid)) continue;
        QString key = idText(c.value(L("member_id")));
        // A check-in without a member is keyed by its own entry id, so unknown visitors are not
        // joined into one person. The "e:" prefix keeps that id apart from member ids.
        if (key.isEmpty()) key = QStringLiteral("e:") + idText(c.value(L("id")));
        QList<PersonCheckIns>& persons = walkIns[day][fid];
        auto it = std::find_if(persons.begin(), persons.end(), [&](const PersonCheckIns& p) { return p.key == key; });
        if (it == persons.end()) {
            persons.append({key, {}});
            it = persons.end() - 1;
        }
        it->list.append({*m, time, textOf(c.value(L("client_name"))).trimmed()});
    }

    for (const QJsonObject& b : _parseList(payload.value(L("bookings")))) {
        if (idText(b.value(L("status"))) == QLatin1String("canceled")) continue;
        const QString day = textOf(b.value(L("date")));
        const QString fid = idText(b.value(L("facility_id")));
        const auto fi = byId.constFind(fid);
        if (day.isEmpty() || fi == byId.constEnd()) continue;
        const std::optional<int> s = _parseMin(b.value(L("start_time")));
        if (!s) continue;
        int end = *s + 60;
        const std::optional<double> duration = numberOf(b.value(L("duration")));
        // A duration of at least 1 minute goes before end_time, and its fraction is cut. An end
        // not after the start becomes 60 minutes, and everything stops at midnight: 23:00 (1380)
        // with 90 minutes gives 1470, then 1440.
        if (duration && *duration >= 1) end = *s + int(std::min(*duration, 1440.0));
        else if (const std::optional<int> e = _parseMin(b.value(L("end_time")))) end = *e;
        if (end <= *s) end = *s + 60;
        end = std::min(end, 1440);
        const FacilityInfo& f = m_facilities.at(*fi);
        const QString clientId = idText(b.value(L("client_id")));
        const QString bookingId = idText(b.value(L("id")));
        FacilityDay& fd = m_days[day].byFacility[fid];
        fd.busy.append({*s, end});
        // A booking without a client counts as a person of its own through "b:" and its id. Its
        // entry gets no personKey, so entryIdentity tells it apart by title and start instead.
        fd.people.append({{*s, end}, personId(clientId.isEmpty() ? QStringLiteral("b:") + bookingId : clientId)});
        OccEntry e;
        e.startMin = *s;
        e.endMin = end;
        e.title = textOf(b.value(L("client_name"))).trimmed();
        if (e.title.isEmpty()) e.title = QStringLiteral("Prenotazione");
        e.facilityName = textOf(b.value(L("facility_name")));
        if (e.facilityName.isEmpty()) e.facilityName = f.name;
        const QString status = idText(b.value(L("status")));
        e.status = status.isEmpty() ? QStringLiteral("confirmed") : status;
        e.facilityId = fid;
        const auto checked = checkedInByDay.constFind(day);
        // The time from the check-in entries goes before the booking's own checked_in_time, which
        // is used only when the entries have none for that day and booking.
        if (checked != checkedInByDay.constEnd() && checked->contains(bookingId)) e.checkedInAt = checked->value(bookingId);
        else if (const QString t = textOf(b.value(L("checked_in_time"))); !t.isEmpty()) e.checkedInAt = t;
        if (!clientId.isEmpty()) e.personKey = clientId;
        fd.bookingEntries.append(std::make_shared<const OccEntry>(std::move(e)));
    }

    // Walk-in sessions: check-ins of one person less than a slot + 15 min apart make one visit.
    for (auto d = walkIns.begin(); d != walkIns.end(); ++d) {
        for (auto fIt = d->begin(); fIt != d->end(); ++fIt) {
            const FacilityInfo& f = m_facilities.at(byId.value(fIt.key()));
            FacilityDay& fd = m_days[d.key()].byFacility[fIt.key()];
            for (PersonCheckIns& person : *fIt) {
                // The session loop needs rising minutes, since it compares each check-in only with
                // the visit still open. A stable sort keeps check-ins of the same minute in the
                // order they came.
                std::stable_sort(person.list.begin(), person.list.end(),
                                 [](const CheckIn& a, const CheckIn& b) { return a.minute < b.minute; });
                std::optional<std::pair<Interval, QString>> open;
                QString name;
                // Stores the open visit and clears it; with none open it does nothing, so the
                // first check-in can call it too. The visit is added to busy, people and
                // bookingEntries together, because computeDay reads all three. checkedInAt is the
                // time of the visit's first check-in.
                const auto close = [&] {
                    if (!open) return;
                    Interval span = open->first;
                    span.end = std::min(span.end, 1440);
                    if (span.start < span.end) {
                        fd.busy.append(span);
                        fd.people.append({span, personId(person.key)});
                        OccEntry e;
                        e.startMin = span.start;
                        e.endMin = span.end;
                        e.title = name.isEmpty() ? QStringLiteral("Ingresso") : name;
                        e.facilityName = f.name;
                        e.facilityId = f.id;
                        e.checkedInAt = open->second;
                        e.isWalkIn = true;
                        e.personKey = person.key;
                        fd.bookingEntries.append(std::make_shared<const OccEntry>(std::move(e)));
                    }
                    open.reset();
                };
                for (const CheckIn& c : person.list) {
                    // Set before the visit may be closed, so a visit gets the latest name known by
                    // then. A check-in without a name keeps the one found earlier.
                    if (!c.name.isEmpty()) name = c.name;
                    // The gap is measured from the end of the open visit, and exactly 15 minutes
                    // still joins. With 60-minute slots, 09:00 lasts until 600; 10:15 (615) is not
                    // above 615, so it joins and moves the end to 675. A check-in at 11:31 (691)
                    // is above 690 and starts a new visit.
                    if (!open || c.minute > open->first.end + 15) {
                        close();
                        open = std::pair<Interval, QString>(Interval{c.minute, c.minute + f.slotMinutes}, c.time);
                    } else {
                        open->first.end = std::max(open->first.end, c.minute + f.slotMinutes);
                    }
                }
                // No later check-in closes the last visit, so without this call it would be lost.
                close();
            }
        }
    }

    // Lessons, named after the room they are counted in; those naming no room
    // belong to every course room.
    QList<int> corsiRooms;
    // The byId comparison takes only the first facility of each id, so a lesson naming no room is
    // not placed twice under the same id.
    for (int i = 0; i < m_facilities.size(); ++i)
        if (m_facilities.at(i).corsi && byId.value(m_facilities.at(i).id) == i) corsiRooms.append(i);
    const auto placeLesson = [this](const QString& day, FacilityDay::Lesson lesson, const FacilityInfo& f) {
        // The entry is shared and const, so it is copied before the room's name is set. One lesson
        // can stand in several rooms, each showing its own name.
        OccEntry e = *lesson.entry;
        e.facilityName = f.name;
        lesson.entry = std::make_shared<const OccEntry>(std::move(e));
        m_days[day].byFacility[f.id].lessons.append(std::move(lesson));
    };
    for (const QJsonObject& l : _parseList(payload.value(L("lessons")))) {
        const QString day = textOf(l.value(L("date")));
        if (day.isEmpty()) continue;
        std::optional<FacilityDay::Lesson> lesson = lessonOf(l);
        if (!lesson) continue;
        const QString fid = idText(l.value(L("facility_id")));
        // Only an empty id spreads the lesson over the course rooms. An id that is present but
        // unknown places it nowhere.
        if (fid.isEmpty()) {
            for (int room : corsiRooms) placeLesson(day, *lesson, m_facilities.at(room));
        } else if (const auto fi = byId.constFind(fid); fi != byId.constEnd()) {
            placeLesson(day, *lesson, m_facilities.at(*fi));
        }
    }

    for (const QJsonObject& c : _parseList(payload.value(L("closures")))) {
        const QString day = textOf(c.value(L("date")));
        const QString fid = idText(c.value(L("facility_id")));
        if (day.isEmpty() || !byId.contains(fid)) continue;
        FacilityDay& fd = m_days[day].byFacility[fid];
        // Every closure of a known facility is kept here, even when its times don't read. Only
        // those with a valid span reach closureWindows and closureRecords, the two lists
        // computeDay uses.
        fd.closures.append(c);
        const std::optional<int> s = _parseMin(c.value(L("start_time")));
        const std::optional<int> e = _parseMin(c.value(L("end_time")));
        if (s && e && *s < *e) {
            fd.closureWindows.append({*s, *e});
            fd.closureRecords.append({Interval{*s, *e}, c});
        }
    }
}

// Builds the hours of one date over the facilities in scope, adding each facility to the same
// HourAgg. An hour appears in the result only when some facility is open, busy or closed in it, so
// an empty result means there is nothing to show.
DayAgg OccupancyPayload::computeDay(const QDate& date, const QList<int>& scope) const {
    DayAgg result;
    const int dayIndex = date.dayOfWeek() - 1;
    // dayOfWeek() is 0 for an invalid date, which gives -1 here and would index outside the
    // windows.
    if (dayIndex < 0) return result;
    const DayRecords* records = day(dayIso(date));
    static const FacilityDay kEmpty;
    for (int index : scope) {
        if (index < 0 || index >= m_facilities.size()) continue;
        const FacilityInfo& f = m_facilities.at(index);
        const FacilityDay* fdp = nullptr;
        if (records) {
            const auto it = records->byFacility.constFind(f.id);
            if (it != records->byFacility.constEnd()) fdp = &*it;
        }
        // A facility with no records that day still counts through its weekly windows, so it goes
        // on with an empty day instead of being skipped.
        const FacilityDay& fd = fdp ? *fdp : kEmpty;
        std::vector<int> present;
        const QList<Interval>& open = f.windows[size_t(dayIndex)];

        const QList<FacilityDay::Lesson>& lessons = fd.lessons;
        if (open.isEmpty() && fd.busy.isEmpty() && lessons.isEmpty() && fd.closureWindows.isEmpty()) continue;

        QList<Interval> busyRaw = fd.busy;
        for (const FacilityDay::Lesson& l : lessons) busyRaw.append(l.span);
        const QList<Interval> busy = _merge(busyRaw);

        // Hours touched, each once in the order first met.
        QList<int> hours;
        bool seen[24] = {};
        // Marks the hours from the one holding the start up to the end, which is left out:
        // 09:30–11:00 (570–660) touches 9 and 10, but not 11.
        const auto touch = [&](const QList<Interval>& list) {
            for (const Interval& i : list)
                for (int h = i.start / 60; h < 24 && h * 60 < i.end; ++h)
                    if (!seen[h]) {
                        seen[h] = true;
                        hours.append(h);
                    }
        };
        touch(open);
        touch(busy);
        touch(fd.closureWindows);

        for (int h : hours) {
            const int a = h * 60, b = a + 60;
            int openMin = 0, busyMin = 0, closed = 0;
            for (const Interval& i : open) openMin += overlap(i, a, b);
            for (const Interval& i : busy) busyMin += overlap(i, a, b);
            for (const Interval& i : fd.closureWindows) closed += overlap(i, a, b);
            // Windows and closures are not merged, so overlapping ones can add up to more than an
            // hour; the clamp brings them back to 60. busyMin only helps decide whether the hour
            // is idle, while the fill comes from the people counted below.
            openMin = clamp60(openMin);
            busyMin = clamp60(busyMin);
            closed = clamp60(closed);
            const int openNet = clamp60(openMin - closed);
            const bool idle = std::max(busyMin, openNet) < 1;
            // An idle hour is dropped unless a closure touches it. It must be skipped before
            // result[h] below, because that access would create the hour.
            if (idle && closed < 1) continue;

            // Counts distinct people in the hour, so a member with two bookings, or a booking and
            // a walk-in, counts once per facility.
            present.clear();
            for (const FacilityDay::Person& p : fd.people)
                if (p.span.start < b && p.span.end > a && std::find(present.begin(), present.end(), p.key) == present.end())
                    present.push_back(p.key);
            const int people = int(present.size());
            int sumP = 0, sumC = 0;
            for (const FacilityDay::Lesson& l : lessons) {
                if (!(l.span.start < b && l.span.end > a)) continue;
                sumP += l.participants;
                // The capacity of a lesson is its own maximum, else the room's, else its
                // participants, and at least 1. With the participants as capacity the lesson
                // counts as full.
                int cap = 1;
                if (l.maxCapacity) cap = *l.maxCapacity;
                else if (f.maxParticipants >= 1) cap = f.maxParticipants;
                else if (l.participants >= 1) cap = l.participants;
                sumC += cap;
            }
            // A facility without people adds no share, so empty rooms don't lower the percentage.
            // Without a maximum the people are their own capacity, which reads as full. Example: 5
            // people in a room for 20 and a lesson with 8 of 10 give 13 of 30, shown as 43%.
            const int share = people == 0 ? 0 : (f.maxParticipants >= 1 ? f.maxParticipants : people);

            HourAgg& agg = result[h];
            agg.occupied += people + sumP;
            agg.capacity += share + sumC;
            // Minutes are summed over the facilities in scope, so with several of them closedMin
            // and openMin can pass 60.
            agg.closedMin += closed;
            agg.openMin += openNet;
            if (closed > 0)
                for (const auto& [span, record] : fd.closureRecords)
                    if (span.start < b && span.end > a) agg.closures.append(record);
            if (!idle) agg.activeFacilities += 1;
            if (people + sumP > 0) agg.occupiedFacilities += 1;
            // Entries are added to each hour they overlap, so a visit from 09:30 to 10:30 is
            // listed under both 9 and 10.
            for (const EntryRef& e : fd.bookingEntries)
                if (e->startMin < b && e->endMin > a) agg.entries.append(e);
            for (const FacilityDay::Lesson& l : lessons)
                if (l.entry->startMin < b && l.entry->endMin > a) agg.entries.append(l.entry);
        }
    }
    return result;
}

// Without a facility, or with an id the payload doesn't hold, the scope is all facilities.
QList<int> scopeOf(const OccupancyPayload& payload, const std::optional<QString>& facility) {
    const int chosen = facility ? payload.facilityIndex(*facility) : -1;
    if (chosen >= 0) return {chosen};
    QList<int> out;
    for (int i = 0; i < payload.facilities().size(); ++i) out.append(i);
    return out;
}

PreparedPayload preparePayload(const QJsonObject& raw, const QDate& first, const QDate& last, const std::optional<QString>& facility) {
    auto installed = std::make_shared<OccupancyPayload>();
    installed->install(raw);
    PreparedPayload out;
    // Set only when the payload knows the id, so the caller can see whether the days below cover
    // one facility or all of them.
    if (facility && installed->facilityIndex(*facility) >= 0) out.facility = facility;
    const QList<int> scope = scopeOf(*installed, out.facility);
    // Both first and last are included. Every date gets an entry, even one with no hours, so a
    // missing key means the date was outside the range.
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1)) out.days.insert(dayIso(d), installed->computeDay(d, scope));
    out.payload = std::move(installed);
    return out;
}

// ---- what the views show --------------------------------------------------------------

QColor occupancyColor(double r, bool withEntries) {
    // At zero fill, an hour with entries is green and one without is dim. The limits belong to the
    // higher colour: 0.5 is amber and 0.85 is red.
    if (r <= 0) return QColor::fromRgba(withEntries ? kGreen : kDim);
    if (r < 0.5) return QColor::fromRgba(kGreen);
    if (r < 0.85) return QColor::fromRgba(kAmber);
    return QColor::fromRgba(kRed);
}

QColor liveColor(int current, int capacity) {
    if (current <= 0) return QColor::fromRgba(kDim);
    // An unknown capacity gives no ratio, so anyone present shows green. Otherwise the limits are
    // those of occupancyColor: 17 of 20 is 0.85 and already red.
    if (capacity < 1) return QColor::fromRgba(kGreen);
    const double r = double(current) / double(capacity);
    if (r < 0.5) return QColor::fromRgba(kGreen);
    if (r < 0.85) return QColor::fromRgba(kAmber);
    return QColor::fromRgba(kRed);
}

QColor facilityAccentColor(const QString& id) {
    quint32 hash = 0;
    // The same id always gets the same hue. The mask keeps 31 bits at each step and unsigned
    // overflow is well defined. For "12": 49 * 31 + 50 = 1569, and 1569 % 360 gives a hue of 129
    // degrees.
    for (const QChar unit : id) hash = (hash * 31u + unit.unicode()) & 0x7FFFFFFFu;
    return QColor::fromHslF(float(hash % 360u) / 360.0f, 0.55f, 0.6f);
}

QColor facilityAccentColor(const QJsonValue& id) { return facilityAccentColor(idText(id)); }

QString entryIdentity(const OccEntry& e) {
    const QString fid = e.facilityId.value_or(QString());
    // With a person key, the facility and person decide and the time does not, so a member's
    // booking and walk-in there are one. Lessons carry neither key nor facility id, so the same
    // lesson placed in several rooms also keeps one identity.
    if (e.personKey) return fid + QLatin1Char('|') + *e.personKey;
    return fid + QLatin1Char('|') + e.title + QLatin1Char('|') + QString::number(e.startMin) + QLatin1Char('|') +
           (e.isLesson ? QLatin1Char('1') : QLatin1Char('0'));
}

// A single distinct entry shows its title, more show their number. One walk-in among them is
// enough for "presenze". The raw pointers stay valid because agg.entries holds the shared ones.
QString _entriesSummary(const HourAgg& agg) {
    QSet<QString> seen;
    QList<const OccEntry*> distinct;
    for (const EntryRef& e : agg.entries) {
        const QString identity = entryIdentity(*e);
        if (seen.contains(identity)) continue;
        seen.insert(identity);
        distinct.append(e.get());
    }
    if (distinct.size() == 1) return distinct.first()->title;
    const bool walkIn = std::any_of(distinct.begin(), distinct.end(), [](const OccEntry* e) { return e->isWalkIn; });
    return QString::number(distinct.size()) + (walkIn ? QStringLiteral(" presenze") : QStringLiteral(" prenotazioni"));
}

int percentOf(double pct) { return int(std::lround(pct * 100.0)); }

QString hourTitle(const HourAgg& agg) {
    if (agg.isClosed()) return QStringLiteral("Chiuso");
    return QString::number(percentOf(agg.pct())) + QLatin1Char('%');
}

// The fill is weighted over the whole day, not averaged by hour: 2 of 10 and 8 of 10 give 10 of
// 20, so 0.5 and amber. A day with nothing but closures gets no dot, while an open day without
// entries or capacity gets the dim one.
std::optional<QColor> monthDotColor(const DayAgg& day) {
    if (day.isEmpty()) return std::nullopt;
    // Only whether the day has entries matters for its colour.
    bool withEntries = false;
    qint64 capacity = 0, occupied = 0;
    bool active = false;
    for (const HourAgg& h : day) {
        withEntries = withEntries || !h.entries.isEmpty();
        capacity += h.capacity;
        occupied += h.occupied;
        if (h.activeFacilities > 0 || h.openMin > 0) active = true;
    }
    if (capacity <= 0 && !withEntries && !active) return std::nullopt;
    const double r = capacity > 0 ? std::clamp(double(occupied) / double(capacity), 0.0, 1.0) : 0.0;
    return occupancyColor(r, withEntries);
}

}  // namespace facility_occupancy

namespace facility_occupancy {

// Makes one cell per hour present in each day, with days.at(0) taken as the Monday; days past the
// seventh are ignored. minutePairs and events grow together, so the same index means the same
// cell.
WeekCells weekCells(const QDate& monday, const QList<DayAgg>& days, bool oneFacility) {
    WeekCells out;
    for (int i = 0; i < days.size() && i < 7; ++i) {
        const QDate day = monday.addDays(i);
        const QString prefix = dayIso(day) + QLatin1Char('-');
        const DayAgg& agg = days.at(i);
        for (auto it = agg.constBegin(); it != agg.constEnd(); ++it) {
            const int h = it.key();
            const HourAgg& a = it.value();
            out.minutePairs.append({h * 60, h * 60 + 60});
            CalendarPlacedEvent e;
            // Gives ids such as "2025-03-07-9". The '-' before the hour differs from the '|' of
            // the selection keys, so these ids don't read as cell keys.
            e.id = prefix + QString::number(h);
            e.date = day;
            e.startMinute = h * 60;
            e.endMinute = h * 60 + 60;
            const bool closed = a.isClosed();
            e.title = hourTitle(a);
            // A closed hour shows only its title in red, with no subtitle and no fill set, even
            // when it has entries. For several facilities the subtitle counts the occupied among
            // the active ones, as in "1/3 occupate"; for one it sums up the entries.
            if (!closed) {
                if (!oneFacility)
                    e.subtitle = QString::number(a.occupiedFacilities) + QLatin1Char('/') + QString::number(a.activeFacilities) +
                                 QStringLiteral(" occupate");
                else if (!a.entries.isEmpty())
                    e.subtitle = _entriesSummary(a);
                e.fillRatio = a.pct();
            }
            e.color = closed ? QColor::fromRgba(kRed) : occupancyColor(a.pct(), !a.entries.isEmpty());
            // "day" is the position in days, not a date, so together with "hour" it leads back to
            // the HourAgg behind the cell.
            e.data = QJsonObject{{QStringLiteral("day"), i}, {QStringLiteral("hour"), h}, {QStringLiteral("entries"), int(a.entries.size())}};
            out.events.append(e);
        }
    }
    return out;
}

}  // namespace facility_occupancy
