// The desk's entrances on the fake backend: today's check-ins (the newest
// first, a limit) and a member's check-in at the desk (once a day), and
// today's day passes: the options on sale, a new pass and the visitors
// of earlier passes.
#include "support/fake_desk_demo.h"

#include "core/wall_clock.h"

#include <QJsonArray>
#include <QJsonObject>
#include <optional>

namespace fake::desk_demo {

// Today's entrances, the newest first: the gym's, as its members' visits tell.
QJsonObject checkinsReply(const Desk& desk, std::optional<int> limit) {
    // The loop reads this list from its end to put the newest first, so it relies on the entrances
    // being in time order. The first value of each pair is a zero-based position in the gym's
    // members.
    const QList<QPair<int, QDateTime>> today = desk.world->entrancesToday();
    QJsonArray recent;
    for (qsizetype i = today.size() - 1; i >= 0; --i) {
        // No limit, zero and a negative number all mean the whole day. A limit that is not a
        // number is read as 0 and so has the same effect.
        if (limit && *limit > 0 && recent.size() >= *limit) break;
        const WorldMember& m = desk.world->members.at(today.at(i).first);
        const QDateTime& at = today.at(i).second;
        recent.append(QJsonObject{{"id", QStringLiteral("c-%1-%2").arg(m.id, at.toString(QStringLiteral("HHmmss")))},
                                  {"member_id", m.id},
                                  {"member_name", m.name()},
                                  {"profile_picture", pictureOf(m)},
                                  {"time", clock(at)},
                                  {"method", "qr"}});
    }
    // The count is the day's total, not the length of the list: with 8 entrances and a limit of 3
    // it is 8 beside 3 rows.
    return {{"count", today.size()}, {"recent", recent}};
}

// Fixed options, the same for every gym. The sale route does not look them up: it copies the
// option's id and name from the request.
QJsonObject dayPassConfig() {
    return {{"enabled", true},
            {"options", QJsonArray{QJsonObject{{"id", "dp-single"}, {"name", "Ingresso singolo"}, {"price", 12}},
                                   QJsonObject{{"id", "dp-course"}, {"name", "Ingresso + corso"}, {"price", 18}},
                                   QJsonObject{{"id", "dp-week"}, {"name", "Settimana di prova"}, {"price", 35}}}},
            {"requires_waiver", true}};
}

void addEntranceRoutes(FakeGym& gym, const DesksPtr& desks) {
    gym.route("GET", "/api/staff/checkins/today", [desks](const GymCall& call) {
        std::optional<int> limit;
        if (const auto l = call.request.queryValue("limit")) limit = l->toInt();
        return Reply::json(checkinsReply(desks->of(call), limit));
    });
    gym.route("POST", "/api/staff/checkin", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QString id = call.request.jsonObject().value("member_id").toString();
        const WorldMember* m = desk.seed(id);
        if (!m) return Reply::detail(404, QStringLiteral("Membro non trovato"));
        // Read before addCheckin, which would otherwise make the answer true on a first entrance.
        // A repeated check-in adds nothing and still succeeds, with already_checked_in true and
        // the present time rather than that of the first entrance.
        const bool already = desk.checkedIn(id);
        const QDateTime at = already ? core::currentDateTime() : addCheckin(desk, *m, core::currentDateTime());
        return ok({{"member_name", fullName(*m)}, {"already_checked_in", already}, {"time", clock(at)}});
    });
    gym.route("GET", "/api/staff/day-pass/today", [desks](const GymCall& call) {
        QJsonArray entries;
        // Passes are stored as finished JSON rows, so they go out just as the sale answered them,
        // in the order they were sold.
        for (const QJsonObject& p : desks->of(call).dayPasses) entries.append(p);
        return Reply::json(QJsonObject{{"entries", entries}});
    });
    gym.route("GET", "/api/staff/day-pass/config", [](const GymCall&) { return Reply::json(dayPassConfig()); });
    gym.route("POST", "/api/staff/day-pass", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QJsonObject body = call.request.jsonObject();
        // The number comes from the desk's nextId, which the signing and photo sessions also draw
        // on, so pass numbers can have gaps.
        const QString passId = QStringLiteral("dp-%1").arg(desk.nextId++);
        const QString passName = body.value("first_name").toString() + QLatin1Char(' ') + body.value("last_name").toString();
        // The id, the visitor's name and the option's name each appear under two keys, which must
        // stay equal. The member fields are null, as the pass is not tied to a member.
        const QJsonObject pass{{"id", passId},
                               {"day_pass_id", passId},
                               {"name", passName},
                               {"member_name", passName},
                               {"member_id", QJsonValue()},
                               {"profile_picture", QJsonValue()},
                               {"option_id", body.value("option_id")},
                               {"option_name", body.value("option_name")},
                               {"day_pass_option", body.value("option_name")},
                               {"payment_method", body.value("payment_method")},
                               {"time", clock(core::currentDateTime())}};
        desk.dayPasses.append(pass);
        return Reply::json(pass);
    });
    gym.route("GET", "/api/staff/day-pass/visitors", [](const GymCall& call) {
        const QString q = call.request.queryValue("q").value_or(QString());
        QJsonArray out;
        // An empty search text is contained in any name, so a request without "q" also finds the
        // visitor; "ricc" does too, as case is ignored.
        if (u8("Emma Ricciardi").contains(q, Qt::CaseInsensitive))
            out.append(QJsonObject{{"user_id", "v-71"}, {"first_name", "Emma"}, {"last_name", "Ricciardi"},
                                   {"phone", "+39 347 551 2093"}, {"last_visit", day(-12)}});
        return Reply::json(out);
    });
}

}  // namespace fake::desk_demo
