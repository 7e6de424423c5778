// The professionals' agendas, busy blocks and calendar feeds on the fake backend.
#include "support/fake_pro_busy.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"

#include <QHash>
#include <QJsonArray>
#include <QUuid>

#include <algorithm>
#include <memory>

namespace fake {

namespace pro_busy_store {

// One stored block, either a single day or a weekly series. Occurrences are not stored: occursOn
// and eventOf work them out for the days asked for, so an edit to the rule shows on the next read.
struct Rule {
    QString id;
    // The user id. ruleOf and eventsOf compare it, so one professional's requests do not reach
    // another's blocks.
    QString owner;
    QString title;
    QString description;
    bool isPrivate = false;
    // The day of a single block. In a series it is the first occurrence and also fixes the
    // weekday.
    QDate first;
    QString start;
    QString end;
    bool weekly = false;
    // The last day on which the series may occur, inclusive. Empty means it has no end, and single
    // blocks ignore it.
    std::optional<QDate> until;
    // Days taken out of a series when one occurrence is deleted or replaced by a block of its own.
    QSet<QDate> skipped;
};

// The state of one gym, shared by its route handlers and the registry in stores().
struct Store {
    QList<Rule> rules;
    // Suppliers of the other agenda entries. One that returns no value for an account simply adds
    // nothing.
    QList<ProAgendaSource> sources;
    QHash<QString, QString> feedTokens;  // user id -> token
    int nextId = 1;
};
using StorePtr = std::shared_ptr<Store>;

QHash<const FakeGym*, StorePtr>& stores() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* all = new QHash<const FakeGym*, StorePtr>;
    return *all;
}

// Minutes since midnight, or -1 when the text does not read: "09:30" gives 570. "24:00" is
// accepted as 1440 so that a block can end at midnight, but "24:15" gives -1.
int minutesOf(const QString& hhmm) {
    const QStringList parts = hhmm.split(QLatin1Char(':'));
    if (parts.size() != 2) return -1;
    bool okH = false, okM = false;
    const int h = parts.at(0).toInt(&okH), m = parts.at(1).toInt(&okM);
    if (!okH || !okM || h < 0 || h > 24 || m < 0 || m > 59 || (h == 24 && m != 0)) return -1;
    return h * 60 + m;
}

QJsonObject eventOf(const Rule& r, const QDate& day) {
    // Occurrences of a series need ids of their own, so the day is added to the rule's id. The
    // edit and delete routes look up the plain rule id, which travels as "rule_id".
    return {{"id", r.weekly ? r.id + QLatin1Char('-') + day.toString(Qt::ISODate) : r.id},
            {"rule_id", r.id},
            {"date", day.toString(Qt::ISODate)},
            {"start_time", r.start},
            {"end_time", r.end},
            {"kind", "busy"},
            {"title", r.title},
            {"subtitle", r.isPrivate ? QStringLiteral("Privato") : QString()},
            {"description", r.description},
            {"is_private", r.isPrivate},
            {"is_recurring", r.weekly}};
}

bool occursOn(const Rule& r, const QDate& day) {
    if (day < r.first || r.skipped.contains(day)) return false;
    if (!r.weekly) return day == r.first;
    if (r.until && day > *r.until) return false;
    // Days before the first are already ruled out, so the distance is not negative: 14 days on
    // leaves 0 and matches, 10 days on leaves 3 and does not.
    return r.first.daysTo(day) % 7 == 0;
}

QList<QJsonObject> eventsOf(const Store& s, const QString& owner, const QDate& from, const QDate& to) {
    QList<QJsonObject> out;
    // The walk stops 400 days after from, whatever to says, which bounds the work for a huge
    // range. An invalid from gives an empty list.
    for (QDate day = from; day.isValid() && day <= to && from.daysTo(day) <= 400; day = day.addDays(1))
        for (const Rule& r : s.rules)
            if (r.owner == owner && occursOn(r, day)) out.append(eventOf(r, day));
    return out;
}

// The pointer leads into s.rules and must not be used after a rule is added or removed.
Rule* ruleOf(Store& s, const QString& owner, const QString& id) {
    for (Rule& r : s.rules)
        if (r.owner == owner && r.id == id) return &r;
    return nullptr;
}

// The body's fields over a rule; an error text when they do not read.
std::optional<QString> applyBody(Rule& r, const QJsonObject& body) {
    // A field missing from the body keeps its value, so the same function serves new blocks and
    // partial edits. The rule may be half changed when an error comes back, so callers pass a copy
    // or a rule not yet stored.
    if (body.contains("title")) {
        if (!body.value("title").isString()) return QStringLiteral("title deve essere un testo");
        r.title = body.value("title").toString().left(80);
    }
    if (body.contains("description")) r.description = body.value("description").toString().left(500);
    if (body.contains("is_private")) r.isPrivate = body.value("is_private").toBool();
    if (body.contains("start_time")) r.start = body.value("start_time").toString();
    if (body.contains("end_time")) r.end = body.value("end_time").toString();
    if (body.contains("date")) {
        const QDate day = QDate::fromString(body.value("date").toString(), Qt::ISODate);
        if (!day.isValid()) return QStringLiteral("Data non valida");
        r.first = day;
    }
    // Checked on the merged result: a body with a new start alone is measured against the end the
    // rule already had.
    const int start = minutesOf(r.start), end = minutesOf(r.end);
    if (start < 0 || end < 0) return QStringLiteral("Orario non valido");
    // This also refuses an end before the start, so a block cannot run past midnight. From 23:30
    // to 24:00 is 30 minutes and passes.
    if (end - start < 15) return QStringLiteral("L'impegno deve durare almeno 15 minuti");
    return std::nullopt;
}

QString newId(Store& s) { return QStringLiteral("busy-%1").arg(s.nextId++); }

// Overlaps with the owner's other entries of that day, as the backend warns.
QJsonArray warningsFor(const Store& s, const GymAccount& who, const Rule& r) {
    QJsonArray out;
    // Only the first day is compared, for a weekly series too.
    QList<QJsonObject> others = eventsOf(s, who.userId, r.first, r.first);
    for (const ProAgendaSource& source : s.sources)
        if (const auto own = source(who, r.first, r.first)) others += *own;
    const int start = minutesOf(r.start), end = minutesOf(r.end);
    for (const QJsonObject& e : others) {
        // The rule's own occurrences are no conflict with itself.
        if (e.value("rule_id").toString() == r.id) continue;
        const int es = minutesOf(e.value("start_time").toString()), ee = minutesOf(e.value("end_time").toString());
        // Touching ends do not overlap: 10:00–11:00 and 11:00–12:00 give no warning. Entries whose
        // times do not read are passed over.
        if (es < 0 || ee < 0 || es >= end || ee <= start) continue;
        out.append(QStringLiteral("Si sovrappone a \"%1\" (%2–%3)")
                       .arg(e.value("title").toString(), e.value("start_time").toString(), e.value("end_time").toString()));
    }
    return out;
}

// RFC 5545 text: backslash, semicolon, comma and line breaks escaped.
QString icsText(QString text) {
    // Backslashes go first. Done later, this would double the ones the other replacements add,
    // turning an escaped comma back into a bare one after a literal backslash.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char(';'), QStringLiteral("\\;"));
    text.replace(QLatin1Char(','), QStringLiteral("\\,"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    // After the line feed has been replaced, so a CRLF pair comes out as one escaped break.
    text.remove(QLatin1Char('\r'));
    return text;
}

// Lines longer than 75 octets folded with CRLF and a space.
QByteArray icsLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    QByteArray out;
    int used = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        // In UTF-8 the bytes after a character's first have 10 as their top bits. Folding in front
        // of one would split the character over two lines.
        const bool continuation = (uchar(bytes.at(i)) & 0xC0) == 0x80;
        if (used >= 74 && !continuation) {
            out += "\r\n ";
            // The space that opens the folded line counts towards its length.
            used = 1;
        }
        out += bytes.at(i);
        ++used;
    }
    return out + "\r\n";
}

QString icsStamp(const QDate& day, const QString& hhmm) {
    int m = minutesOf(hhmm);
    QDate d = day;
    // An end of "24:00" is written as 00:00 of the next day, since hour 24 is not valid in a
    // calendar time.
    if (m >= 1440) {
        m -= 1440;
        d = d.addDays(1);
    }
    // No zone and no trailing Z, so calendar programs read the value as local time wherever they
    // are.
    return d.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') + QStringLiteral("%1%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0')) +
           QStringLiteral("00");
}

QByteArray feedFile(const Store& s, const GymAccount& who) {
    const QDate today = core::currentDate();
    // The feed covers 30 days back and 90 ahead, well inside the 400-day limit of eventsOf.
    const QDate from = today.addDays(-30), to = today.addDays(90);
    QList<QJsonObject> events = eventsOf(s, who.userId, from, to);
    for (const ProAgendaSource& source : s.sources)
        if (const auto own = source(who, from, to)) events += *own;
    QByteArray out;
    out += icsLine(QStringLiteral("BEGIN:VCALENDAR"));
    out += icsLine(QStringLiteral("VERSION:2.0"));
    out += icsLine(QStringLiteral("PRODID:-//Movara//Agenda//IT"));
    out += icsLine(QStringLiteral("X-WR-CALNAME:") + icsText(QStringLiteral("Movara — ") + who.fullName()));
    for (const QJsonObject& e : events) {
        const QDate day = QDate::fromString(e.value("date").toString(), Qt::ISODate);
        if (!day.isValid()) continue;
        // Private blocks keep their title out of the file as well.
        const bool priv = e.value("is_private").toBool();
        out += icsLine(QStringLiteral("BEGIN:VEVENT"));
        // The UID must differ between events, which holds for a series because its ids include the
        // day. Going through a variant also accepts sources that use numbers as ids.
        out += icsLine(QStringLiteral("UID:") + e.value("id").toVariant().toString() + QStringLiteral("@movara"));
        out += icsLine(QStringLiteral("DTSTAMP:") + icsStamp(today, QStringLiteral("00:00")));
        out += icsLine(QStringLiteral("DTSTART:") + icsStamp(day, e.value("start_time").toString()));
        out += icsLine(QStringLiteral("DTEND:") + icsStamp(day, e.value("end_time").toString()));
        out += icsLine(QStringLiteral("SUMMARY:") + icsText(priv ? QStringLiteral("Impegno privato") : e.value("title").toString()));
        const QString details = e.value("subtitle").toString();
        // The subtitle is what gets written, and it is empty for a block that is not private. The
        // block's own description does not enter the feed.
        if (!priv && !details.isEmpty()) out += icsLine(QStringLiteral("DESCRIPTION:") + icsText(details));
        out += icsLine(QStringLiteral("END:VEVENT"));
    }
    out += icsLine(QStringLiteral("END:VCALENDAR"));
    return out;
}

// Id128 is 32 hex digits without dashes; 20 of them follow the prefix, which makes 24 characters.
QString freshToken() { return QStringLiteral("feed") + QUuid::createUuid().toString(QUuid::Id128).left(20); }

// Each handler keeps its own shared pointer to the store. storeFor relies on these copies to tell
// whether the routes still exist.
void registerRoutes(FakeGym& gym, const StorePtr& s) {
    gym.route("GET", "/api/pro/agenda", [s](const GymCall& call) {
        const QDate today = core::currentDate();
        QDate from = QDate::fromString(call.request.queryValue("from").value_or(QString()), Qt::ISODate);
        QDate to = QDate::fromString(call.request.queryValue("to").value_or(QString()), Qt::ISODate);
        if (!from.isValid()) from = today;
        // Without a usable end, or with one before the start, the answer covers seven days from
        // the start.
        if (!to.isValid() || to < from) to = from.addDays(6);
        QList<QJsonObject> events;
        for (const ProAgendaSource& source : s->sources)
            if (const auto own = source(*call.account, from, to)) events += *own;
        events += eventsOf(*s, call.account->userId, from, to);
        // Date and time are compared as joined text, which matches time order as long as hours
        // have two digits. On a tie the stable sort keeps the sources' entries ahead of the busy
        // blocks, as they were added.
        std::stable_sort(events.begin(), events.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value("date").toString() + a.value("start_time").toString() < b.value("date").toString() + b.value("start_time").toString();
        });
        QJsonArray out;
        for (const QJsonObject& e : events) out.append(e);
        return Reply::json(QJsonObject{{"from", from.toString(Qt::ISODate)}, {"to", to.toString(Qt::ISODate)}, {"events", out}});
    });
    gym.route("POST", "/api/pro/busy", [s](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        Rule r;
        // Taken before the checks, so a refused request leaves a gap in the numbers.
        r.id = newId(*s);
        r.owner = call.account->userId;
        // applyBody lets a missing date pass, which would leave a new rule without a first day.
        if (!body.contains("date")) return Reply::detail(400, QStringLiteral("Data richiesta"));
        if (const auto error = applyBody(r, body)) return Reply::detail(400, *error);
        const QString repeat = body.value("repeat").toString(QStringLiteral("none"));
        if (repeat == QLatin1String("weekly")) {
            r.weekly = true;
            // An endless series wins over an end date sent in the same body.
            if (body.value("repeat_forever").toBool()) r.until.reset();
            else if (body.contains("repeat_until")) {
                const QDate until = QDate::fromString(body.value("repeat_until").toString(), Qt::ISODate);
                if (!until.isValid() || until < r.first) return Reply::detail(400, QStringLiteral("Data di fine non valida"));
                r.until = until;
            } else {
                const int days = body.value("repeat_days").toInt(14);
                if (days < 1 || days > 3660) return Reply::detail(400, QStringLiteral("Durata della ripetizione non valida"));
                // The count includes the first day: the default of 14 ends 13 days later, which
                // gives two weekly occurrences, on days 0 and 7.
                r.until = r.first.addDays(days - 1);
            }
        } else if (repeat != QLatin1String("none")) {
            return Reply::detail(400, QStringLiteral("Ripetizione non valida"));
        }
        // Overlaps are reported but do not stop the block from being stored.
        const QJsonArray warnings = warningsFor(*s, *call.account, r);
        s->rules.append(r);
        return Reply::json(QJsonObject{{"id", r.id}, {"warnings", warnings}});
    });
    gym.route("PUT", "/api/pro/busy/:id", [s](const GymCall& call) {
        Rule* r = ruleOf(*s, call.account->userId, call.param("id"));
        if (!r) return Reply::detail(404, QStringLiteral("Impegno non trovato"));
        const QString scope = call.request.queryValue("scope").value_or(QStringLiteral("this"));
        const QDate occurrence = QDate::fromString(call.request.queryValue("date").value_or(QString()), Qt::ISODate);
        QJsonObject body = call.request.jsonObject();
        // A single block has one occurrence, so it is edited directly and its scope is not looked
        // at.
        if (!r->weekly || scope == QLatin1String("all")) {
            // Edited as a copy, so a body that fails the checks leaves the stored rule as it was.
            Rule changed = *r;
            if (r->weekly && body.contains("date") && occurrence.isValid()) {
                // Moving the whole series: every occurrence by the same days.
                const QDate target = QDate::fromString(body.value("date").toString(), Qt::ISODate);
                if (!target.isValid()) return Reply::detail(400, QStringLiteral("Data non valida"));
                // The body's date is where this occurrence should land, not the new start of the
                // series. Moving an occurrence from Monday to Wednesday is 2 days, so the first
                // day moves by 2 as well.
                body.insert("date", r->first.addDays(occurrence.daysTo(target)).toString(Qt::ISODate));
            }
            if (const auto error = applyBody(changed, body)) return Reply::detail(400, *error);
            *r = changed;
            return Reply::json(QJsonObject{{"id", r->id}});
        }
        if (!occurrence.isValid()) return Reply::detail(400, QStringLiteral("Data dell'occorrenza richiesta"));
        if (scope != QLatin1String("this") && scope != QLatin1String("future"))
            return Reply::detail(400, QStringLiteral("Ambito non valido"));
        // The edited part becomes a rule of its own with a new id, which the answer returns for
        // later edits. For "this" it is a single block, for "future" a weekly series from the
        // occurrence on that keeps the old end.
        Rule split = *r;
        split.id = newId(*s);
        split.skipped.clear();
        split.first = occurrence;
        if (scope == QLatin1String("this")) {
            split.weekly = false;
            split.until.reset();
        }
        // Checked before the original series is touched, so a refused edit does not lose the
        // occurrence.
        if (const auto error = applyBody(split, body)) return Reply::detail(400, *error);
        // The old series must give up the day, or the days from it on, or they would show twice.
        // This has to come before the append, which may move the list's elements and leave r
        // dangling.
        if (scope == QLatin1String("this")) r->skipped.insert(occurrence);
        else r->until = occurrence.addDays(-1);
        s->rules.append(split);
        return Reply::json(QJsonObject{{"id", split.id}});
    });
    gym.route("DELETE", "/api/pro/busy/:id", [s](const GymCall& call) {
        Rule* r = ruleOf(*s, call.account->userId, call.param("id"));
        if (!r) return Reply::detail(404, QStringLiteral("Impegno non trovato"));
        const QString scope = call.request.queryValue("scope").value_or(QStringLiteral("this"));
        const QDate occurrence = QDate::fromString(call.request.queryValue("date").value_or(QString()), Qt::ISODate);
        if (!r->weekly || scope == QLatin1String("all")) {
            // Copied out because r points into the list that is about to shrink.
            const QString id = r->id;
            s->rules.removeIf([&](const Rule& x) { return x.id == id; });
            return Reply::empty();
        }
        if (!occurrence.isValid()) return Reply::detail(400, QStringLiteral("Data dell'occorrenza richiesta"));
        // Cutting at the first occurrence puts the end before the start; the rule stays stored but
        // no longer occurs on any day.
        if (scope == QLatin1String("this")) r->skipped.insert(occurrence);
        else if (scope == QLatin1String("future")) r->until = occurrence.addDays(-1);
        else return Reply::detail(400, QStringLiteral("Ambito non valido"));
        return Reply::empty();
    });
    gym.route("GET", "/api/pro/calendar-feed", [s](const GymCall& call) {
        // The lookup creates an empty entry for a new user, filled at once below. Later calls
        // return the same token, so a subscribed calendar keeps working.
        QString& token = s->feedTokens[call.account->userId];
        if (token.isEmpty()) token = freshToken();
        return Reply::json(QJsonObject{{"token", token}});
    });
    gym.route("POST", "/api/pro/calendar-feed/rotate", [s](const GymCall& call) {
        const QString token = freshToken();
        // Replaces the old token, so the previous feed address answers 404 from now on.
        s->feedTokens.insert(call.account->userId, token);
        return Reply::json(QJsonObject{{"token", token}});
    });
    FakeGym* g = &gym;
    gym.route(
        "GET", "/api/calendar/feed/:file",
        [s, g](const GymCall& call) {
            const QString file = call.param("file");
            if (!file.endsWith(QLatin1String(".ics"))) return Reply::detail(404, QStringLiteral("Not found"));
            const QString token = file.chopped(4);
            // A reverse search from token to user, which gives an empty id when nobody holds the
            // token. This handler identifies the user by the file name and does not read
            // call.account.
            const QString owner = s->feedTokens.key(token);
            if (token.isEmpty() || owner.isEmpty()) return Reply::detail(404, QStringLiteral("Calendario non trovato"));
            const GymAccount* who = g->accountById(owner);
            if (!who) return Reply::detail(404, QStringLiteral("Calendario non trovato"));
            return Reply::text(feedFile(*s, *who), 200, "text/calendar; charset=utf-8");
        },
        GymAccess::open);
}

StorePtr storeFor(FakeGym& gym) {
    // A reference to the registry's own slot, so the assignment below stores the new state there.
    StorePtr& s = stores()[&gym];
    // A count of 1 means that only the registry still holds the store: the handlers went away with
    // their gym. While they live, the same store is returned and the routes are not registered
    // again.
    if (!s || s.use_count() == 1) {
        // A gym at a new address (or the first call): fresh routes.
        s = std::make_shared<Store>();
        registerRoutes(gym, s);
    }
    return s;
}

}  // namespace pro_busy_store

void addProAgendaSource(FakeGym& gym, ProAgendaSource source) {
    // Sources are not compared, so adding the same one twice lists its entries twice.
    pro_busy_store::storeFor(gym)->sources.append(std::move(source));
}

void seedProBusy(FakeGym& gym, const QString& userId, const QList<ProBusySeed>& blocks) {
    const pro_busy_store::StorePtr s = pro_busy_store::storeFor(gym);
    // Seeds skip applyBody: times, length and ids are taken as given, and seeding twice stores the
    // blocks twice.
    for (const ProBusySeed& b : blocks) {
        pro_busy_store::Rule r;
        r.id = b.id;
        r.owner = userId;
        r.title = b.title;
        r.description = b.description;
        r.isPrivate = b.isPrivate;
        r.first = b.first;
        r.start = b.start;
        r.end = b.end;
        r.weekly = b.weekly;
        r.until = b.until;
        s->rules.append(r);
    }
}

QList<QJsonObject> proBusyEvents(const FakeGym& gym, const QString& userId, const QDate& from, const QDate& to) {
    // Reading does not create a store or routes. The result holds the busy blocks alone, without
    // the entries of the agenda sources.
    const pro_busy_store::StorePtr s = pro_busy_store::stores().value(&gym);
    return s ? pro_busy_store::eventsOf(*s, userId, from, to) : QList<QJsonObject>();
}

}  // namespace fake
