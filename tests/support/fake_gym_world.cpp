// The demo world's model: the figures a member's body, visits, plan and
// offers give every role, and the world of one fake gym that builds each
// demo gym on first use (fake_gym_world_build.cpp makes them).
#include "support/fake_gym_world.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"
#include "support/stable_hash.h"

#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace fake {

namespace world_detail {

double worldRound1(double v) { return std::round(v * 10) / 10; }

// The trend of a weigh-in: the share of the year's change still to come
// that many days ago (faster in the last three months).
double worldTrendShare(int daysAgo) {
    // The two slopes add up to 5.45 over a year (0.030 * 90 + 0.010 * 275), so the share is 1 at
    // 365 days and stays 1 beyond. Thirty days ago gives 0.9 / 5.45, about 0.17.
    const double shape = 0.030 * std::min(daysAgo, 90) + 0.010 * std::max(0, std::min(daysAgo, 365) - 90);
    return shape / 5.45;
}

// A draw of a member on a day: the same on every run and every machine.
quint32 worldDayDraw(quint32 seed, const QDate& d, quint32 salt) {
    // The day number stays below bit 32, clear of the seed. The salt gives one member separate
    // draws for the same day: visitedOn uses 3, visitTime 7. Changing a salt or a constant redraws
    // everybody's visits.
    quint64 z = (quint64(seed) << 32) ^ quint64(d.toJulianDay()) ^ (quint64(salt) << 48);
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return quint32((z ^ (z >> 31)) & 0xffffffffu);
}

bool worldOpenOn(const QDate& d) { return d.dayOfWeek() != 7; }

}  // namespace world_detail

namespace wd = world_detail;

// ---- the body ---------------------------------------------------------------------------

double WorldBody::leanMassKg() const { return wd::worldRound1(weightKg * (100 - bodyFatPct) / 100); }
double WorldBody::fatMassKg() const { return wd::worldRound1(weightKg * bodyFatPct / 100); }

// A weigh-in logged for that day wins over the curve. From 76 kg a year ago to 70 today, 30 days
// ago gives 70 + 6 * 0.165 with no noise, so 71.0.
double WorldBody::weightOn(int daysAgo) const {
    if (today.isValid()) {
        const auto logged = weighIns.constFind(today.addDays(-daysAgo));
        if (logged != weighIns.constEnd()) return *logged;
    }
    if (daysAgo <= 0) return weightKg;
    const double trend = weightKg + (yearAgoKg - weightKg) * wd::worldTrendShare(daysAgo);
    // Depends on daysAgo alone, so the same day reads the same each time, within 0.16 kg either
    // way. One day ago: 9 % 5 - 2 = 2, so +0.16.
    const double noise = ((daysAgo * 7 + 2) % 5 - 2) * 0.08;
    return wd::worldRound1(trend + noise);
}

// A straight line, unlike the weight: 25 today and 31 a year ago give 26.2 at 73 days. A reading
// of zero counts as none and is returned for past days too.
double WorldBody::bodyFatOn(int daysAgo) const {
    if (daysAgo <= 0 || bodyFatPct <= 0) return bodyFatPct;
    return wd::worldRound1(bodyFatPct + (yearAgoFatPct - bodyFatPct) * std::min(daysAgo, 365) / 365.0);
}

double WorldBody::leanMassOn(int daysAgo) const {
    return wd::worldRound1(weightOn(daysAgo) * (100 - bodyFatOn(daysAgo)) / 100);
}

QString WorldMember::planName(const QList<CataloguePlan>& plans) const {
    if (planIndex >= 0 && planIndex < plans.size()) return plans.at(planIndex).name;
    return trialPlanName;
}

// Elena Conti starts CNTLNE: surname first, and since Elena has two consonants her first vowel
// fills the third place.
QString WorldMember::fiscalCode() const {
    const auto consonants = [](const QString& word) {
        QString out;
        QString vowels;
        for (const QChar c : word.toUpper()) {
            if (!c.isLetter() || c.unicode() > 127) continue;
            if (QStringLiteral("AEIOU").contains(c)) vowels += c;
            else out += c;
        }
        // The padding keeps even an empty name at three letters, so the parts that follow hold
        // their positions.
        return QString(out + vowels + QStringLiteral("XXX")).left(3);
    };
    static const QString months = QStringLiteral("ABCDEHLMPRST");
    const QDate birth = birthDate.isValid() ? birthDate : QDate(1990, 1, 1);
    // A woman born on the 5th reads 45, a man 05.
    const int day = birth.day() + (female ? 40 : 0);
    // The place follows the member's gym, not a birthplace; gyms other than g2 and g3 share one
    // code.
    const QString place = gymId == QLatin1String("g2") ? QStringLiteral("L219") : gymId == QLatin1String("g3") ? QStringLiteral("A944")
                                                                                                               : QStringLiteral("F205");
    QString code = consonants(lastName) + consonants(firstName) + QString::number(birth.year() % 100).rightJustified(2, QLatin1Char('0')) +
                   months.at(birth.month() - 1) + QString::number(day).rightJustified(2, QLatin1Char('0')) + place;
    int sum = 0;
    for (const QChar c : code) sum += c.unicode();
    return code + QChar(QLatin1Char(char('A' + sum % 26)));
}

int WorldMember::ageOn(const QDate& day) const {
    if (!birthDate.isValid()) return 0;
    int age = day.year() - birthDate.year();
    // The birthday is clamped to the month's length: someone born on 29 February turns a year
    // older on 28 February in a common year, where QDate would otherwise be invalid.
    if (QDate(day.year(), birthDate.month(), std::min(birthDate.day(), QDate(day.year(), birthDate.month(), 1).daysInMonth())) > day) --age;
    return age;
}

// ---- the gym ------------------------------------------------------------------------------

WorldMember* WorldGym::member(const QString& id) {
    // The pointer leads into members, so it must not be kept across addMember, which inserts into
    // that list.
    const int i = memberIndex(id);
    return i >= 0 ? &members[i] : nullptr;
}

const WorldMember* WorldGym::member(const QString& id) const {
    const int i = memberIndex(id);
    return i >= 0 ? &members.at(i) : nullptr;
}

const WorldStaff* WorldGym::staff(const QString& id) const {
    const int i = staffIndex(id);
    return i >= 0 ? &team.at(i) : nullptr;
}

int WorldGym::staffIndex(const QString& id) const {
    // Searches the team alone: a person waiting in pendingTeam gives -1.
    for (int i = 0; i < team.size(); ++i)
        if (team.at(i).id == id) return i;
    return -1;
}

const QJsonObject* WorldGym::offer(const QString& id) const {
    for (const QJsonObject& o : offers)
        if (o.value("id").toString() == id) return &o;
    return nullptr;
}

QList<const WorldMember*> WorldGym::clientsOf(const QString& proId) const {
    QList<const WorldMember*> out;
    for (int i = 0; i < regularMembers && i < members.size(); ++i) {
        const WorldMember& m = members.at(i);
        if (m.trainerId == proId || m.nutritionistId == proId) out.append(&m);
    }
    // Past the regular members, only those who are neither guest nor day visitor can count as
    // clients.
    for (int i = regularMembers; i < members.size(); ++i) {
        const WorldMember& m = members.at(i);
        if (!m.guest && !m.dayVisitor && (m.trainerId == proId || m.nutritionistId == proId)) out.append(&m);
    }
    std::stable_sort(out.begin(), out.end(), [&](const WorldMember* a, const WorldMember* b) {
        // A rank counts only in the list of the member's own trainer; for a nutritionist everyone
        // is unranked and the stable sort keeps the gym's order. Ranks 2, -1, 0 come out as 0, 2,
        // -1.
        const bool aRanked = a->trainerId == proId && a->trainerRank >= 0;
        const bool bRanked = b->trainerId == proId && b->trainerRank >= 0;
        if (aRanked != bRanked) return aRanked;
        return aRanked && a->trainerRank < b->trainerRank;
    });
    return out;
}

const CataloguePlan* WorldGym::planOf(const WorldMember& m) const {
    return m.planIndex >= 0 && m.planIndex < plans.size() ? &plans.at(m.planIndex) : nullptr;
}

QJsonArray WorldGym::openingHours() const {
    QJsonArray week;
    // Counts from 0 for Monday, while QDate::dayOfWeek runs from 1 to 7. New hours here need
    // worldOpenOn and the minute ranges in visitTime to follow.
    for (int d = 0; d < 7; ++d) {
        if (d == 6) week.append(QJsonObject{{"day", d}, {"closed", true}});
        else if (d == 5) week.append(QJsonObject{{"day", d}, {"closed", false}, {"open", "09:00"}, {"close", "19:00"}});
        else week.append(QJsonObject{{"day", d}, {"closed", false}, {"open", "06:30"}, {"close", "23:00"}});
    }
    return week;
}

int WorldGym::activeSubscriptions(int planIndex) const {
    // Goes by the plan and its paid period; the subscription word is not looked at.
    return int(std::count_if(members.begin(), members.end(), [&](const WorldMember& m) {
        return m.planIndex == planIndex && m.hasActiveSubscription(today);
    }));
}

QDateTime WorldGym::entrancesNow() const {
    if (now.time() < QTime(7, 0)) return QDateTime(today, QTime(21, 30));
    return now;
}

QTime WorldGym::visitTime(const WorldMember& m, const QDate& d) const {
    const quint32 draw = wd::worldDayDraw(m.seed, d, 7);
    // A member on a run comes before work, so today's visit is already in.
    if (m.forcedStreak > 0 && d.daysTo(today) < m.forcedStreak * 7 / 6 + 2) return QTime(6, 35).addSecs(60 * int(draw % 25));
    const int slot = int(draw % 100);
    // Minutes after 06:30: 35 in 100 visits fall at 07:00-09:29, 20 at 12:00-14:29 and the rest at
    // 17:00-20:59.
    int minute = slot < 35 ? 30 + int((draw >> 8) % 150) : slot < 55 ? 330 + int((draw >> 8) % 150) : 630 + int((draw >> 8) % 240);
    // Saturday opens later, so its draw covers 09:00 to 16:59 instead.
    if (d.dayOfWeek() == 6) minute = 150 + int((draw >> 8) % 480);
    return QTime(6, 30).addSecs(minute * 60);
}

bool WorldGym::visitedOn(const WorldMember& m, const QDate& d) const {
    if (!d.isValid() || d > today) return false;
    // An entrance at the desk settles today before the rules on Sundays, joining and quiet days
    // are asked.
    if (d == today && deskEntrances.contains(m.id)) return true;
    if (!wd::worldOpenOn(d) || d < m.joined) return false;
    const qint64 ago = d.daysTo(today);
    // With quietDays at 3, today and the two days before are empty; three days ago is the first
    // that can hold a visit.
    if (ago < m.quietDays) return false;
    bool visited = false;
    bool decided = false;
    // With a run of 6 and today a Wednesday, the visits go back to last Thursday, skipping Sunday,
    // and the Wednesday a week ago is forced empty so the run stops at 6. The two spare days keep
    // that empty day inside the window; older days are drawn.
    if (m.forcedStreak > 0 && ago <= m.forcedStreak * 7 / 6 + 2) {
        // The run: the last forcedStreak open days from today (from the
        // first quiet day back), and no visit on the open day before it.
        int open = 0;
        for (QDate x = today.addDays(-m.quietDays); x >= d; x = x.addDays(-1))
            if (wd::worldOpenOn(x)) ++open;
        if (open <= m.forcedStreak) visited = decided = true;
        else if (open == m.forcedStreak + 1) decided = true;
    }
    if (!decided) {
        int percent = m.visitPercent;
        // A habit of 30 percent becomes 18 on Saturdays.
        if (d.dayOfWeek() == 6) percent = percent * 3 / 5;
        visited = int(wd::worldDayDraw(m.seed, d, 3) % 100) < percent;
    }
    if (!visited) return false;
    // Today's drawn visit counts once entrancesNow has reached its time: a world built at 14:00
    // does not show one drawn for 17:30.
    if (ago == 0 && QDateTime(d, visitTime(m, d)) > entrancesNow()) return false;
    return true;
}

QList<QDateTime> WorldGym::visitsBetween(const WorldMember& m, const QDate& from, const QDate& to) const {
    QList<QDateTime> out;
    for (QDate d = std::max(from, m.joined); d.isValid() && d <= to && d <= today; d = d.addDays(1)) {
        // The desk's list stands in for today's drawn visit, which addEntrance has already copied
        // into it; adding both would count it twice.
        if (d == today && deskEntrances.contains(m.id)) {
            for (const QDateTime& at : deskEntrances.value(m.id)) out.append(at);
            continue;
        }
        if (visitedOn(m, d)) out.append(QDateTime(d, visitTime(m, d)));
    }
    return out;
}

// Each pair holds an index into members and a time. The index goes stale once addMember inserts
// someone.
QList<QPair<int, QDateTime>> WorldGym::entrancesToday() const {
    QList<QPair<int, QDateTime>> out;
    for (int i = 0; i < members.size(); ++i) {
        const WorldMember& m = members.at(i);
        if (deskEntrances.contains(m.id)) {
            for (const QDateTime& at : deskEntrances.value(m.id)) out.append({i, at});
            continue;
        }
        if (visitedOn(m, today)) out.append({i, QDateTime(today, visitTime(m, today))});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

// An unknown id records nothing and gets its own time back. In a world built at 05:30, an entrance
// at 05:40 is stamped 21:30, after the drawn ones.
QDateTime WorldGym::addEntrance(const QString& memberId, const QDateTime& when) {
    WorldMember* m = member(memberId);
    if (!m) return when;
    // One at the desk now comes after the day's drawn entrances; one the
    // demo places earlier in the day keeps its time.
    const QDateTime at = when.date() == today && when >= now ? std::max(when, entrancesNow()) : when;
    // The day's earlier entrance (from the member's habit) stays among today's.
    const bool earlier = !deskEntrances.contains(memberId) && visitedOn(*m, today);
    // Taken only after `earlier` is worked out: operator[] creates the entry, and visitedOn reads
    // an entry as a visit today.
    QList<QDateTime>& list = deskEntrances[memberId];
    if (earlier && at.date() == today) list.append(QDateTime(today, visitTime(*m, today)));
    list.append(at);
    refreshVisits(*m);
    return at;
}

bool WorldGym::enteredToday(const QString& memberId) const {
    const WorldMember* m = member(memberId);
    return m && visitedOn(*m, today);
}

// Walks back from today, at most 366 days or to the joining day, so visitsThisYear is a rolling
// year. The first open day missed before today fixes streak; bestStreak goes on looking for longer
// runs.
void WorldGym::refreshVisits(WorldMember& m) const {
    m.visits30 = 0;
    m.visitsThisYear = 0;
    m.streak = 0;
    m.bestStreak = 0;
    m.daysSinceLastVisit.reset();
    bool current = true;  // still on the run that reaches today
    int run = 0;
    for (int ago = 0; ago < 366; ++ago) {
        const QDate d = today.addDays(-ago);
        if (d < m.joined) break;
        if (!wd::worldOpenOn(d)) continue;  // a closed day breaks no run
        if (visitedOn(m, d)) {
            ++m.visitsThisYear;
            if (ago < 30) ++m.visits30;
            // The walk starts at today, so the first visit met is the latest. It stays unset when
            // the walk finds none.
            if (!m.daysSinceLastVisit) m.daysSinceLastVisit = ago;
            ++run;
            m.bestStreak = std::max(m.bestStreak, run);
            if (current) m.streak = run;
        } else if (ago > 0) {  // not in yet today: the run counts from yesterday
            current = false;
            run = 0;
        }
    }
}

WorldMember& WorldGym::addMember(WorldMember m) {
    m.gymId = gymId;
    // Zero means no seed yet; the lowest bit is set so that a hash can never produce it.
    if (m.seed == 0) m.seed = testsupport::stableHash(m.id, 0x9e37u) | 1u;
    if (!m.joined.isValid()) m.joined = today;
    // Added after the regular ones, before the guests and day visitors.
    const int at = regularMembers;
    members.insert(at, m);
    ++regularMembers;
    // The guests and day visitors behind the new member all moved up by one, so the whole index is
    // built again.
    memberIndexById.clear();
    for (int i = 0; i < members.size(); ++i) memberIndexById.insert(members.at(i).id, i);
    // Check-ins and payments refer to members by position: with three regulars, a guest's check-in
    // at 3 must now say 4. Walk-in sales hold -1 and stay as they are.
    for (OwnerDemoCheckin& c : checkins)
        if (c.memberIndex >= at) ++c.memberIndex;
    for (OwnerDemoPayment& p : payments)
        if (p.memberIndex >= at) ++p.memberIndex;
    refreshVisits(members[at]);
    return members[at];
}

// The order decides: someone who joined 13 days ago is "new" even without a plan, while a lapsed
// plan means "churning" however recent the last visit.
QString WorldGym::pipelineStatus(const WorldMember& m) const {
    if (m.guest) return QStringLiteral("guest");
    if (m.dayVisitor) return QStringLiteral("day");
    // The CRM's bands: new under 14 days, active when seen in the last 5
    // days, at risk after 5 to 14 days away, churning after more.
    if (m.joined.daysTo(today) < 14) return QStringLiteral("new");
    // A trial week runs as a plan would.
    if (!m.hasActiveSubscription(today) && !(m.trialPlanName.size() && m.periodEnd >= today)) return QStringLiteral("churning");
    // A member with no visit counts as 999 days away and ends as "churning". Four days give
    // "active", 5 and 14 "at_risk", 15 "churning".
    const int since = m.daysSinceLastVisit.value_or(999);
    if (since < 5) return QStringLiteral("active");
    if (since <= 14) return QStringLiteral("at_risk");
    return QStringLiteral("churning");
}

void WorldGym::logWeighIn(WorldMember& m, const QDate& day, double kg) {
    if (!m.body) {
        // The first weigh-in of a member never measured: the weight alone.
        WorldBody b;
        // Equal weights make the trend flat, so weightOn shows no change for days before the first
        // weigh-in beyond its small noise.
        b.weightKg = b.yearAgoKg = b.goalKg = kg;
        b.today = today;
        m.body = b;
    }
    m.body->weighIns.insert(day, kg);
    // A back-dated weigh-in enters the history but leaves the current weight alone. A second one
    // on the same day replaces the first.
    if (m.body->weighIns.lastKey() == day && day >= today) m.body->weightKg = kg;
}

// An index outside the catalogue changes nothing, so the -1 planIndexOf gives for an unknown id
// can be passed in. The end day still counts as paid: 30 days from 1 March run through 31 March.
void WorldGym::startPlan(WorldMember& m, int planIndex, const QDate& from) {
    if (planIndex < 0 || planIndex >= plans.size()) return;
    m.planIndex = planIndex;
    m.trialPlanName.clear();
    m.periodStart = from;
    m.periodEnd = from.addDays(plans.at(planIndex).durationDays());
    m.subscription = QStringLiteral("active");
}

int WorldGym::planIndexOf(const QString& planId) const {
    for (int i = 0; i < plans.size(); ++i)
        if (plans.at(i).id == planId) return i;
    return -1;
}

WorldMember& WorldGym::addAccountMember(const GymAccount& account) {
    // Adding the same account twice returns the member already there, untouched.
    if (WorldMember* known = member(account.userId)) return *known;
    WorldMember m;
    m.id = account.userId;
    m.username = account.username;
    m.firstName = account.firstName;
    m.lastName = account.lastName;
    // Sex is taken from the name's last letter: Stefano gives male, Elena female.
    m.female = !account.firstName.endsWith(QLatin1Char('o'));
    m.email = account.email;
    m.hasAccount = true;
    m.seed = testsupport::stableHash(m.id, 0x9e37u) | 1u;
    // Seeded from the account id, so phone and birth date repeat on each run. The draws depend on
    // their order: one inserted before the birth date would change it.
    DemoRandom r(quint64(m.seed) * 1103515245ULL + 12345);
    m.phone = QStringLiteral("+39 3%1%2 %3").arg(r.below(10)).arg(r.below(10)).arg(1000000 + r.below(9000000));
    m.birthDate = today.addYears(-(19 + r.below(40))).addDays(-r.below(360));
    m.joined = today;
    m.visitPercent = 30;
    m.body = drawnWorldBody(m.seed, m.female);
    return addMember(m);
}

// Looks at the first gym alone and builds its world if needed. Staff, and clients without a gym,
// get nullptr.
WorldGym* worldGymOf(FakeGym& gym, const GymAccount& account) {
    if (account.role != QLatin1String("client") || account.gymIds.isEmpty()) return nullptr;
    return &gym.world().gym(account.gymIds.first());
}

WorldMember* worldMemberOf(FakeGym& gym, const GymAccount& account) {
    WorldGym* g = worldGymOf(gym, account);
    return g ? g->member(account.userId) : nullptr;
}

// ---- the world of a fake gym ------------------------------------------------------------

GymWorld::GymWorld(FakeGym& gym) : m_gym(gym) {}
GymWorld::~GymWorld() = default;

// Asks without building, unlike gym().
bool GymWorld::isBuilt(const QString& gymId) const { return m_gyms.contains(gymId); }

WorldGym& GymWorld::gym(const QString& gymId) {
    // This reference points into m_gyms, so nothing may add or remove a gym until the build is
    // done. The accounts known by now go into the build; later ones arrive through accountAdded.
    std::shared_ptr<WorldGym>& g = m_gyms[gymId];
    if (!g) {
        const GymInfo* info = m_gym.gymById(gymId);
        g = buildWorldGym(gymId, info ? info->name : gymId, core::currentDateTime(), m_gym.accounts(),
                          gymId == QLatin1String("g1") ? m_largeGym : 0);
    }
    return *g;
}

std::shared_ptr<WorldGym> GymWorld::share(const QString& gymId) {
    // Builds the gym first, so the copy taken next is not null. A holder keeps that world even
    // after setLargeGym drops it.
    gym(gymId);
    return m_gyms.value(gymId);
}

// Searches built gyms only, in the hash's order, so for a person in several gyms the one found is
// not fixed.
WorldMember* GymWorld::findMember(const QString& id) {
    for (const std::shared_ptr<WorldGym>& g : std::as_const(m_gyms))
        if (WorldMember* m = g->member(id)) return m;
    return nullptr;
}

WorldGym* GymWorld::gymOfMember(const QString& id) {
    for (const std::shared_ptr<WorldGym>& g : std::as_const(m_gyms))
        if (g->member(id)) return g.get();
    return nullptr;
}

void GymWorld::accountAdded(const GymAccount& account) {
    for (const QString& gymId : account.gymIds) {
        // value() leaves no empty entry behind for a gym not built yet; operator[] would, and
        // findMember would then follow a null pointer. Such a gym picks the account up when it is
        // built.
        const std::shared_ptr<WorldGym> g = m_gyms.value(gymId);
        if (!g) continue;
        if (account.role == QLatin1String("client")) {
            g->addAccountMember(account);
        } else if ((account.role == QLatin1String("trainer") || account.role == QLatin1String("nutritionist") ||
                    account.role == QLatin1String("staff")) && !g->staff(account.userId)) {
            // The new entry goes to team or to pendingTeam according to the account's approval;
            // only the first is searched by staff().
            WorldStaff t;
            t.id = account.userId;
            t.username = account.username;
            t.firstName = account.firstName;
            t.lastName = account.lastName;
            t.role = account.role;
            t.subRole = account.role == QLatin1String("staff") ? QStringLiteral("reception") : account.role;
            t.hasAccount = true;
            t.picture = account.profilePicture.value_or(QString());
            (account.approved ? g->team : g->pendingTeam).append(t);
        }
    }
}

void GymWorld::setLargeGym(int members) {
    m_largeGym = std::max(0, members);
    // Everything changed in Milano is lost and pointers into it dangle, unless a shared pointer
    // still holds the old gym.
    m_gyms.remove(QStringLiteral("g1"));
}

}  // namespace fake
