#include "support/fake_owner_model.h"

#include "support/fake_gym.h"
#include "support/stable_hash.h"

#include <QHash>
#include <algorithm>

namespace fake {

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace owner_model_detail {

const QStringList kFemaleNames{
    "Giulia", "Francesca", "Chiara", "Sara", "Martina", "Alessia", "Valentina", "Elisa", "Federica", "Silvia",
    "Laura", "Elena", "Alice", "Giorgia", "Ilaria", "Marta", "Beatrice", "Camilla", "Arianna", "Noemi",
    "Roberta", "Paola", "Cristina", "Veronica", "Serena", "Claudia", "Anna", "Sofia", "Aurora", "Greta"};
const QStringList kMaleNames{
    "Marco", "Luca", "Andrea", "Matteo", "Alessandro", "Davide", "Simone", "Federico", "Lorenzo", "Stefano",
    "Riccardo", "Giacomo", "Nicola", "Fabio", "Paolo", "Tommaso", "Gabriele", "Daniele", "Emanuele", "Filippo",
    "Michele", "Antonio", "Francesco", "Giovanni", "Pietro", "Roberto", "Mattia", "Edoardo", "Leonardo", "Samuele"};
const QStringList kSurnames{
    "Rossi", "Russo", "Ferrari", "Esposito", "Bianchi", "Romano", "Colombo", "Ricci", "Marino", "Greco",
    "Bruno", "Gallo", "Conti", "De Luca", "Mancini", "Costa", "Giordano", "Rizzo", "Lombardi", "Moretti",
    "Barbieri", "Fontana", "Santoro", "Mariani", "Rinaldi", "Caruso", "Ferrara", "Galli", "Martini", "Leone",
    "Longo", "Gentile", "Martinelli", "Vitale", "Lombardo", "Serra", "Coppola", "De Santis", "D'Angelo", "Marchetti",
    "Parisi", "Villa", "Conte", "Ferraro", "Ferri", "Fabbri", "Bianco", "Marini", "Grasso", "Valentini"};

QString asciiLower(QString s) {
    s = s.toLower();
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\''));
    return s;
}

// How often a member comes, in visits per 100 open days.
enum class Habit { devoted, regular, occasional, fading, gone };

int visitPercent(Habit h) {
    switch (h) {
    case Habit::devoted: return 62;
    case Habit::regular: return 38;
    case Habit::occasional: return 16;
    case Habit::fading: return 22;
    case Habit::gone: return 0;
    }
    return 0;
}

QList<OwnerDemoActivityType> typesFor(const QString& gymId, bool big) {
    QList<OwnerDemoActivityType> types{{gymId + "-at-pesi", "Sala pesi", QString::fromUtf8("🏋️")},
                                       {gymId + "-at-corsi", "Corsi", QString::fromUtf8("🧘")},
                                       {gymId + "-at-padel", "Padel", QString::fromUtf8("🎾")}};
    if (big) types.insert(2, {gymId + "-at-piscina", "Piscina", QString::fromUtf8("🏊")});
    return types;
}

QList<OwnerDemoFacility> facilitiesFor(const QString& gymId, bool big) {
    const QString f = gymId + QStringLiteral("-fac-");
    QList<OwnerDemoFacility> out{
        {f + "pesi", "Sala pesi", 0, 60, 0, big ? 80 : 45, false, false, 6},
        {f + "corsi-a", "Sala corsi A", 1, 60, 0, 25, true, true, 6},
        {f + "spinning", "Sala spinning", 1, 45, 0, 20, true, true, 6},
    };
    if (big) {
        out.append({f + "piscina", "Piscina semiolimpionica", 2, 60, 0, 30, true, false, 6});
        out.append({f + "padel-1", "Campo padel 1", 3, 90, 2400, 4, true, false, 7});
        out.append({f + "padel-2", "Campo padel 2", 3, 90, 2400, 4, true, false, 7});
    } else {
        out.append({f + "padel-1", "Campo padel", 2, 90, 2000, 4, true, false, 7});
    }
    return out;
}

}  // namespace owner_model_detail

namespace omd = owner_model_detail;

quint64 DemoRandom::next() {
    quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int DemoRandom::below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }

bool DemoRandom::chance(int percent) { return below(100) < percent; }

QString OwnerDemoMember::username() const {
    return omd::asciiLower(firstName) + QLatin1Char('.') + omd::asciiLower(lastName);
}

int OwnerDemoGym::activeSubscriptions(int planIndex) const {
    return int(std::count_if(members.begin(), members.end(), [&](const OwnerDemoMember& m) {
        return m.planIndex == planIndex && m.hasActiveSubscription(today);
    }));
}

QList<OwnerDemoShift> OwnerDemoGym::shiftsBetween(const QDate& from, const QDate& to) const {
    QList<OwnerDemoShift> out;
    if (!from.isValid() || !to.isValid() || to < from) return out;
    const QDate last = std::min(to, from.addDays(61));
    for (QDate d = from; d <= last; d = d.addDays(1)) {
        const int weekday = d.dayOfWeek() - 1;  // 0 Monday
        if (weekday == 6) continue;             // closed on Sunday
        const bool saturday = weekday == 5;
        int n = 0;
        auto add = [&](int teamIndex, const char* start, const char* end, const char* label) {
            out.append({gymId + QStringLiteral("-sh-") + d.toString(Qt::ISODate) + QLatin1Char('-') + QString::number(n++),
                        teamIndex, d, QString::fromLatin1(start), QString::fromLatin1(end), QString::fromUtf8(label), true});
        };
        for (int i = 0; i < team.size(); ++i) {
            const OwnerDemoTeamMember& t = team.at(i);
            const bool even = (i + d.weekNumber()) % 2 == 0;
            if (t.role == QLatin1String("staff")) {
                if (saturday) {
                    if (even) add(i, "09:00", "18:00", "Reception");
                } else if (even) {
                    add(i, "06:30", "14:00", "Reception mattina");
                } else {
                    add(i, "14:00", "23:00", "Reception sera");
                }
            } else if (t.role == QLatin1String("nutritionist")) {
                if (weekday == 1 || weekday == 3) add(i, "15:00", "19:00", "Consulenze");
            } else if (!saturday || even) {
                if ((i + weekday) % 3 == 0) add(i, "07:00", "13:00", "Sala pesi");
                else if ((i + weekday) % 3 == 1) add(i, "16:00", "22:00", "Sala e corsi");
                else if (!saturday) add(i, "12:00", "15:00", "Personal training");
            }
        }
    }
    return out;
}

std::shared_ptr<const OwnerDemoGym> buildOwnerDemoGym(const QString& gymId, const QString& gymName,
                                                      const QDateTime& now, const QList<GymAccount>& accounts) {
    auto gym = std::make_shared<OwnerDemoGym>();
    const bool big = gymId == QLatin1String("g1");
    DemoRandom rnd(testsupport::stableHash(gymId, 20260301u) | 1u);
    gym->gymId = gymId;
    gym->gymName = gymName;
    gym->address = big ? QStringLiteral("Via Tortona 27, 20144 Milano MI") : QStringLiteral("Corso Vinzaglio 14, 10121 Torino TO");
    gym->now = now;
    gym->today = now.date();
    const QDate today = gym->today;
    gym->plans = gymPlanCatalogue(gymId);
    gym->activityTypes = omd::typesFor(gymId, big);
    gym->facilities = omd::facilitiesFor(gymId, big);

    // --- the team: the fake gym's professionals of this gym first, then the demo's own ---
    for (const GymAccount& a : accounts) {
        if (!a.gymIds.contains(gymId)) continue;
        if (a.role != QLatin1String("trainer") && a.role != QLatin1String("nutritionist") && a.role != QLatin1String("staff"))
            continue;
        OwnerDemoTeamMember t{a.userId, a.username, a.firstName, a.lastName, a.role, {}, {}, 0, false};
        if (a.role == QLatin1String("trainer")) {
            t.specialties = {"Ipertrofia", "Powerlifting"};
            t.commissionPercent = 30;
        } else if (a.role == QLatin1String("nutritionist")) {
            t.specialties = {"Nutrizione sportiva"};
            t.commissionPercent = 20;
        } else {
            t.subRole = QStringLiteral("reception");
            t.canManageShifts = true;
        }
        (a.approved ? gym->team : gym->pendingTeam).append(t);
    }
    struct Pro {
        const char* first;
        const char* last;
        const char* role;
        QStringList specialties;
        int commission;
    };
    const QList<Pro> pros = big ? QList<Pro>{{"Sara", "Colombo", "trainer", {"Pilates", "Yoga"}, 35},
                                             {"Davide", "Marino", "trainer", {"Functional", "Cross training"}, 30},
                                             {"Elena", "Greco", "trainer", {"Spinning", "Zumba"}, 30},
                                             {"Matteo", "Conti", "trainer", {"Bodybuilding", "Preparazione atletica"}, 40},
                                             {"Chiara", "Galli", "staff", {}, 0},
                                             {"Nicola", "Ferri", "staff", {}, 0}}
                                : QList<Pro>{{"Paolo", "Rinaldi", "trainer", {"Functional", "Kettlebell"}, 30},
                                             {"Marta", "Fontana", "trainer", {"Pilates", "Postural"}, 30},
                                             {"Simone", "Caruso", "staff", {}, 0},
                                             {"Alice", "Moretti", "staff", {}, 0}};
    for (int i = 0; i < pros.size(); ++i) {
        const Pro& p = pros.at(i);
        OwnerDemoTeamMember t;
        t.id = gymId + QStringLiteral("-team-") + QString::number(i + 1);
        t.firstName = QString::fromUtf8(p.first);
        t.lastName = QString::fromUtf8(p.last);
        t.username = omd::asciiLower(t.firstName) + QLatin1Char('.') + omd::asciiLower(t.lastName);
        t.role = QString::fromLatin1(p.role);
        t.subRole = t.role == QLatin1String("staff") ? QStringLiteral("reception") : QStringLiteral("istruttore");
        t.specialties = p.specialties;
        t.commissionPercent = p.commission;
        gym->team.append(t);
    }
    gym->pendingTeam.append({gymId + QStringLiteral("-pending-1"), big ? "irene.vitale" : "ettore.serra",
                             big ? "Irene" : "Ettore", big ? "Vitale" : "Serra", "trainer", "istruttore",
                             big ? QStringList{"Yoga", "Mobilità"} : QStringList{"Calisthenics"}, 0, false});
    QList<int> trainers;
    for (int i = 0; i < gym->team.size(); ++i)
        if (gym->team.at(i).role == QLatin1String("trainer")) trainers.append(i);

    // --- members ---
    const int regular = big ? 284 : 132;
    const int guests = big ? 7 : 4;
    const int dayVisitors = big ? 11 : 6;
    QHash<QString, int> nameUse;
    auto newPerson = [&](OwnerDemoMember& m) {
        const bool female = rnd.chance(52);
        m.firstName = female ? rnd.pick(omd::kFemaleNames) : rnd.pick(omd::kMaleNames);
        m.lastName = rnd.pick(omd::kSurnames);
        const QString base = m.username();
        const int seen = nameUse.value(base);
        nameUse.insert(base, seen + 1);
        const QString mail = seen ? base + QString::number(seen + 1) : base;
        m.email = mail + QStringLiteral("@example.com");
        m.phone = QStringLiteral("+39 3%1%2 %3").arg(rnd.below(10)).arg(rnd.below(10)).arg(1000000 + rnd.below(9000000));
    };
    QList<omd::Habit> habits;
    QList<int> goneSince;  // days since the last visit of a member who stopped coming
    // The demo accounts come first; they came on every open day before today,
    // so that they are active members whatever the weekday.
    qsizetype demoAccounts = 0;
    for (const GymAccount& a : accounts) {
        if (!a.gymIds.contains(gymId) || a.role != QLatin1String("client")) continue;
        OwnerDemoMember m;
        m.id = a.userId;
        m.firstName = a.firstName;
        m.lastName = a.lastName;
        m.email = a.email;
        m.phone = QStringLiteral("+39 347 5512093");
        m.joined = today.addDays(-412);
        m.planIndex = 3;  // the annual plan
        gym->members.append(m);
        habits.append(omd::Habit::devoted);
        goneSince.append(0);
        ++demoAccounts;
    }
    while (gym->members.size() < regular) {
        OwnerDemoMember m;
        newPerson(m);
        const int roll = rnd.below(100);
        m.joined = roll < 6 ? today.addDays(-rnd.below(14)) : today.addDays(-(15 + rnd.below(900)));
        const int planRoll = rnd.below(100);
        m.planIndex = planRoll < 30 ? 0 : planRoll < 54 ? 1 : planRoll < 68 ? 2 : planRoll < 90 ? 3 : 4;
        if (big && rnd.chance(6)) m.planIndex = 5;
        const int habitRoll = rnd.below(100);
        omd::Habit habit = habitRoll < 22   ? omd::Habit::devoted
                           : habitRoll < 60 ? omd::Habit::regular
                           : habitRoll < 78 ? omd::Habit::occasional
                           : habitRoll < 91 ? omd::Habit::fading
                                            : omd::Habit::gone;
        int since = 0;
        if (habit == omd::Habit::fading) since = 8 + rnd.below(13);
        if (habit == omd::Habit::gone) since = 21 + rnd.below(70);
        gym->members.append(m);
        habits.append(habit);
        goneSince.append(since);
    }
    for (int i = 0; i < guests + dayVisitors; ++i) {
        OwnerDemoMember m;
        newPerson(m);
        m.guest = i < guests;
        m.dayVisitor = !m.guest;
        m.joined = today.addDays(-rnd.below(25));
        gym->members.append(m);
        habits.append(omd::Habit::occasional);
        goneSince.append(0);
    }
    for (int i = 0; i < gym->members.size(); ++i) {
        gym->members[i].id = gym->members[i].id.isEmpty() ? QStringLiteral("%1-m-%2").arg(gymId).arg(i + 1, 3, 10, QLatin1Char('0'))
                                                          : gym->members[i].id;
    }

    // Subscription periods: back to back from the day of joining; a member who
    // stopped coming let the last one lapse.
    for (int i = 0; i < gym->members.size(); ++i) {
        OwnerDemoMember& m = gym->members[i];
        if (!trainers.isEmpty() && m.planIndex >= 0 && rnd.chance(55)) m.trainerIndex = rnd.pick(trainers);
        m.certificateExpiry = today.addDays(-20 + rnd.below(360));
        if (m.planIndex < 0) continue;
        const int months = gym->plans.at(m.planIndex).months;
        QDate start = m.joined;
        while (start.addMonths(months) <= today) start = start.addMonths(months);
        m.periodStart = start;
        m.periodEnd = start.addMonths(months).addDays(-1);
        if (habits.at(i) == omd::Habit::gone && m.joined < today.addDays(-60) && rnd.chance(70)) {
            // Lapsed: the last period ended a few weeks ago and was not renewed.
            m.periodStart = m.periodStart.addMonths(-months);
            m.periodEnd = today.addDays(-(1 + rnd.below(55)));
            if (m.periodEnd < m.periodStart) m.periodStart = m.periodEnd.addMonths(-months);
        }
    }

    // --- a month of check-ins ---
    const QTime opening(6, 30);
    for (int daysAgo = 29; daysAgo >= 0; --daysAgo) {
        const QDate d = today.addDays(-daysAgo);
        const int weekday = d.dayOfWeek() - 1;
        if (weekday == 6) continue;
        for (int i = 0; i < gym->members.size(); ++i) {
            OwnerDemoMember& m = gym->members[i];
            if (d < m.joined) continue;
            int percent = omd::visitPercent(habits.at(i));
            if (m.dayVisitor || m.guest) percent = 5;
            if (goneSince.at(i) > 0 && daysAgo < goneSince.at(i)) percent = 0;
            if (weekday == 5) percent = percent * 3 / 5;
            if (!rnd.chance(percent) && !(i < demoAccounts && daysAgo > 0)) continue;
            const int slot = rnd.below(100);
            int minute = slot < 35 ? 30 + rnd.below(150) : slot < 55 ? 330 + rnd.below(150) : 630 + rnd.below(240);
            if (weekday == 5) minute = 150 + rnd.below(480);
            QDateTime at(d, opening.addSecs(minute * 60));
            if (daysAgo == 0 && at > now) continue;
            gym->checkins.append({i, at});
        }
    }
    for (int i = 0; i < gym->members.size(); ++i) {
        OwnerDemoMember& m = gym->members[i];
        QList<int> days;
        for (const OwnerDemoCheckin& c : gym->checkins)
            if (c.memberIndex == i) days.append(int(c.at.date().daysTo(today)));
        m.visits30 = int(days.size());
        if (!days.isEmpty()) {
            m.daysSinceLastVisit = *std::min_element(days.begin(), days.end());
            int run = 1;
            m.bestStreak = 1;
            for (int k = 1; k < days.size(); ++k) {
                run = days.at(k - 1) - days.at(k) == 1 ? run + 1 : 1;
                m.bestStreak = std::max(m.bestStreak, run);
            }
        } else if (goneSince.at(i) > 0) {
            m.daysSinceLastVisit = goneSince.at(i);
        }
    }

    // --- payments from the first day of last month ---
    const QDate firstDay = QDate(today.year(), today.month(), 1).addMonths(-1);
    int receipt = big ? 1184 : 412;
    auto pay = [&](int memberIndex, const QString& kind, const QString& description, qint64 cents, QDateTime at,
                   int planIndex, int trainerIndex, const QString& method) {
        // Nothing is paid later than now: today's late sales move to this morning, or to last evening.
        const QTime morning(7, 0);
        if (at > now) {
            at = now.time() > morning ? QDateTime(today, morning).addSecs(rnd.below(morning.secsTo(now.time())))
                                      : QDateTime(today.addDays(-1), QTime(19, rnd.below(60)));
        }
        OwnerDemoPayment p;
        p.memberIndex = memberIndex;
        p.kind = kind;
        p.description = description;
        p.amountCents = cents;
        p.paidAt = at;
        p.planIndex = planIndex;
        p.trainerIndex = trainerIndex;
        p.method = method;
        gym->payments.append(p);
        if (memberIndex >= 0) gym->members[memberIndex].spentCents += cents;
    };
    auto method = [&](int onlinePercent) {
        const int r = rnd.below(100);
        return r < onlinePercent ? QStringLiteral("stripe") : r < onlinePercent + (100 - onlinePercent) / 2 ? QStringLiteral("pos")
                                                                                                    : QStringLiteral("cash");
    };
    for (int i = 0; i < gym->members.size(); ++i) {
        const OwnerDemoMember& m = gym->members[i];
        if (m.planIndex < 0) continue;
        const OwnerDemoPlan& plan = gym->plans.at(m.planIndex);
        for (QDate start = m.periodStart; start >= firstDay && start >= m.joined; start = start.addMonths(-plan.months)) {
            if (start > today) continue;
            const QDateTime at(start, QTime(9 + rnd.below(11), rnd.below(60)));
            pay(i, QStringLiteral("subscription"), QStringLiteral("Abbonamento ") + plan.name, plan.priceCents, at,
                m.planIndex, -1, method(50));
            if (plan.months >= 12) break;
        }
    }
    for (const OwnerDemoCheckin& c : gym->checkins) {
        const OwnerDemoMember& m = gym->members.at(c.memberIndex);
        if (m.dayVisitor) pay(c.memberIndex, QStringLiteral("day_pass"), QStringLiteral("Ingresso giornaliero"), 1200, c.at, -1, -1,
                              rnd.chance(60) ? QStringLiteral("pos") : QStringLiteral("cash"));
    }
    const int span = int(firstDay.daysTo(today)) + 1;
    auto someDay = [&] { return firstDay.addDays(rnd.below(span)); };
    auto someMember = [&] { return rnd.below(regular); };
    for (int k = 0; k < (big ? 9 : 4) && !trainers.isEmpty(); ++k) {
        const bool ten = rnd.chance(40);
        const int t = rnd.pick(trainers);
        pay(someMember(), QStringLiteral("pt_pack"),
            QStringLiteral("Pacchetto PT %1 sessioni · %2").arg(ten ? 10 : 5).arg(gym->team.at(t).name()), ten ? 38000 : 20000,
            QDateTime(someDay(), QTime(10 + rnd.below(9), 15)), -1, t, rnd.chance(50) ? QStringLiteral("pos") : QStringLiteral("cash"));
    }
    for (int k = 0; k < (big ? 34 : 14) && !trainers.isEmpty(); ++k) {
        const int t = rnd.pick(trainers);
        pay(someMember(), QStringLiteral("appointment"), QStringLiteral("Sessione con ") + gym->team.at(t).name(), 4000,
            QDateTime(someDay(), QTime(8 + rnd.below(12), 0)), -1, t, method(60));
    }
    int nutritionist = -1;
    for (int i = 0; i < gym->team.size(); ++i)
        if (gym->team.at(i).role == QLatin1String("nutritionist")) nutritionist = i;
    for (int k = 0; nutritionist >= 0 && k < 12; ++k)
        pay(someMember(), QStringLiteral("nutrition"), QStringLiteral("Consulenza nutrizionale"), 6000,
            QDateTime(someDay(), QTime(15 + rnd.below(4), 30)), -1, nutritionist, method(70));
    const QList<QPair<const char*, qint64>> desk{{"Integratore proteico", 2490}, {"Barretta proteica", 250},
                                                 {"Asciugamano", 800},           {"Lucchetto armadietto", 600},
                                                 {"Borraccia Movara", 1200},     {"Bevanda isotonica", 200}};
    for (int k = 0; k < (big ? 46 : 18); ++k) {
        const auto& item = desk.at(rnd.below(int(desk.size())));
        pay(rnd.chance(70) ? someMember() : -1, QStringLiteral("other"), QString::fromUtf8(item.first), item.second,
            QDateTime(someDay(), QTime(7 + rnd.below(14), rnd.below(60))), -1, -1,
            rnd.chance(55) ? QStringLiteral("cash") : QStringLiteral("pos"));
    }
    std::sort(gym->payments.begin(), gym->payments.end(),
              [](const OwnerDemoPayment& a, const OwnerDemoPayment& b) { return a.paidAt < b.paidAt; });
    for (int k = 0; k < gym->payments.size(); ++k) {
        OwnerDemoPayment& p = gym->payments[k];
        p.id = QStringLiteral("%1-pay-%2").arg(gymId).arg(k + 1, 4, 10, QLatin1Char('0'));
        p.receiptNumber = QStringLiteral("%1/%2").arg(p.paidAt.date().year()).arg(receipt++, 6, 10, QLatin1Char('0'));
    }

    // --- courses ---
    struct CourseSeed {
        const char* name;
        int facility;
        QList<int> days;
        const char* start;
        int capacity;
        const char* color;
    };
    const QList<CourseSeed> seeds = big ? QList<CourseSeed>{{"Pilates matwork", 1, {0, 2, 4}, "09:30", 18, "#A78BFA"},
                                                            {"Yoga flow", 1, {1, 3}, "19:30", 20, "#34D399"},
                                                            {"Spinning", 2, {0, 1, 2, 3, 4}, "18:30", 20, "#F87171"},
                                                            {"Functional training", 1, {1, 3, 5}, "07:15", 16, "#FBBF24"},
                                                            {"Zumba", 1, {0, 4}, "20:00", 25, "#F472B6"},
                                                            {"GAG", 1, {2}, "13:00", 20, "#60A5FA"},
                                                            {"Acquagym", 3, {1, 4}, "10:00", 24, "#22D3EE"}}
                                        : QList<CourseSeed>{{"Pilates", 1, {0, 3}, "18:00", 14, "#A78BFA"},
                                                            {"Spinning", 2, {1, 3}, "19:00", 16, "#F87171"},
                                                            {"Total body", 1, {2, 4}, "12:30", 18, "#FBBF24"}};
    for (int k = 0; k < seeds.size(); ++k) {
        const CourseSeed& s = seeds.at(k);
        OwnerDemoCourse c;
        c.id = QStringLiteral("%1-course-%2").arg(gymId).arg(k + 1);
        c.name = QString::fromUtf8(s.name);
        // The trainer whose specialties name the course, else the next one in turn.
        c.trainerIndex = trainers.isEmpty() ? 0 : trainers.at(k % trainers.size());
        for (int t : trainers)
            for (const QString& specialty : gym->team.at(t).specialties)
                if (c.name.contains(specialty.section(QLatin1Char(' '), 0, 0), Qt::CaseInsensitive)) c.trainerIndex = t;
        c.facilityIndex = std::min(s.facility, int(gym->facilities.size()) - 1);
        c.days = s.days;
        c.startTime = QString::fromLatin1(s.start);
        c.durationMinutes = c.name == QLatin1String("Spinning") ? 45 : 55;
        c.capacity = s.capacity;
        c.enrolled = s.capacity / 2 + rnd.below(s.capacity / 2 + 1);
        c.color = QString::fromLatin1(s.color);
        gym->courses.append(c);
    }
    return gym;
}

QByteArray receiptPdfBytes(const QList<QString>& lines, int width, int height) {
    // The text in the standard font's WinAnsi encoding, as a PDF viewer reads
    // it: the Latin letters with their accents, "·", "—" and "€" as written;
    // a character that encoding lacks is a "?".
    auto winAnsi = [](const QString& s) {
        static const QHash<char16_t, char> beyondLatin1{{0x20AC, '\x80'}, {0x2026, '\x85'}, {0x2018, '\x91'}, {0x2019, '\x92'},
                                                        {0x201C, '\x93'}, {0x201D, '\x94'}, {0x2022, '\x95'}, {0x2013, '\x96'},
                                                        {0x2014, '\x97'}};
        QByteArray out;
        for (const QChar ch : s) {
            const char16_t u = ch.unicode();
            if (u == '(' || u == ')' || u == '\\') out += '\\';
            if (u >= 32 && u < 127) out += char(u);
            else if (u >= 0xA0 && u <= 0xFF) out += char(u);
            else out += beyondLatin1.value(u, '?');
        }
        return out;
    };
    QByteArray text = "BT /F1 12 Tf 56 " + QByteArray::number(height - 62) + " Td 16 TL\n";
    for (const QString& l : lines) text += "(" + winAnsi(l) + ") Tj T*\n";
    text += "ET\n";
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width) + " " + QByteArray::number(height) +
            "] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int k = 0; k < objects.size(); ++k) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(k + 1) + " 0 obj\n" + objects.at(k) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype off : offsets) pdf += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace fake
