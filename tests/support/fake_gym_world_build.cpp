// Builds one gym of the demo world: its team (the gym's accounts, then the
// cast's team), its members (the cast's named people, the gym's other client
// accounts, made-up members up to the gym's size, then guests and day
// visitors) with every fact filled in, their visits, a year of payments,
// the plans, facilities and courses. Deterministic: the draws come from
// seeds of the gym's id and each member's id.
#include "support/fake_gym_world.h"

#include "support/fake_demo_media.h"
#include "support/fake_gym.h"
#include "support/fake_gym_world_cast.h"
#include "support/fake_trainer_demo.h"
#include "support/stable_hash.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace fake {

namespace world_build {

// With 30 names here, 30 below and 50 surnames there are 3000 different full names, so a gym
// larger than that must have namesakes. The draws depend on these lists: changing them can rename
// the made-up members.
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

// A name as a handle: lower case, no spaces, apostrophes or accents.
QString worldHandle(const QString& name) {
    // The decomposed form splits an accented letter into the plain letter and a separate mark, and
    // the test keeps only the letter. "D'Angelo" gives "dangelo" and "De Luca" gives "deluca".
    QString out;
    for (const QChar ch : name.normalized(QString::NormalizationForm_D))
        if (ch.isLetter() && ch.unicode() < 128) out += ch.toLower();
    return out;
}

// How often a member comes, in visits per 100 open days.
enum class Habit { devoted, regular, occasional, fading, gone };

// A fading member has a higher rate than an occasional one because the rate describes the time
// before they went quiet; the quiet days are set apart. The caller replaces the zero of a member
// who is gone for the same reason.
int worldVisitPercent(Habit h) {
    switch (h) {
    case Habit::devoted: return 62;
    case Habit::regular: return 38;
    case Habit::occasional: return 16;
    case Habit::fading: return 22;
    case Habit::gone: return 0;
    }
    return 0;
}

QList<OwnerDemoActivityType> worldTypesFor(const QString& gymId, bool big) {
    QList<OwnerDemoActivityType> types{{gymId + "-at-pesi", "Sala pesi", QString::fromUtf8("🏋️")},
                                       {gymId + "-at-corsi", "Corsi", QString::fromUtf8("🧘")},
                                       {gymId + "-at-padel", "Padel", QString::fromUtf8("🎾")}};
    // Inserted before padel, which moves padel from position 2 to 3. The facilities refer to these
    // types by position, so the two functions must change together.
    if (big) types.insert(2, {gymId + "-at-piscina", "Piscina", QString::fromUtf8("🏊")});
    return types;
}

// The number after each name is a position in worldTypesFor, which is why padel is 3 in the big
// gym and 2 in the others. The order of this list matters as well: courses name their room by
// index, 1 for the course room and 2 for spinning.
QList<OwnerDemoFacility> worldFacilitiesFor(const QString& gymId, bool big) {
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

// A body drawn from the member's seed: height, weight from a BMI, body fat,
// a goal a few kilos away, last year's figures and the diet targets.
WorldBody drawnBody(quint32 seed, bool female) {
    // Has a generator of its own, made from the member's seed, so the body is the same whatever
    // was drawn for the rest of the gym. Adding a draw in the middle changes every figure after
    // it.
    DemoRandom r(quint64(seed) * 2654435761ULL + 17);
    WorldBody b;
    b.heightCm = female ? 156 + r.below(21) : 168 + r.below(25);
    const double h = b.heightCm / 100.0;
    // Gives 19.5 to 27.9. The weight follows from it: a BMI of 22 at 170 cm is 22 x 2.89 = 63.58,
    // rounded to 63.6 kg.
    const double bmi = 19.5 + r.below(85) / 10.0;
    b.weightKg = std::round(bmi * h * h * 10) / 10;
    b.bodyFatPct = std::round((female ? 20 + r.below(130) / 10.0 : 12 + r.below(140) / 10.0) * 10) / 10;
    // Splits the members in two: below 21.5 the goal is 2 to 4 kg more, otherwise 2 to 7 kg less.
    // Last year's weight lies on the far side of today's, so the year always shows progress
    // towards the goal.
    const bool gaining = bmi < 21.5;
    b.goalKg = std::round(b.weightKg + (gaining ? 2 + r.below(3) : -(2 + r.below(6))));
    b.yearAgoKg = std::round((b.weightKg + (gaining ? -(1 + r.below(3)) : 1 + r.below(6) + r.below(10) / 10.0)) * 10) / 10;
    b.yearAgoFatPct = std::round((b.bodyFatPct + (gaining ? -0.5 : 1.5 + r.below(20) / 10.0)) * 10) / 10;
    // The Mifflin-St Jeor formula with the age fixed at 35, so it does not follow the birth date.
    // A man of 80 kg and 180 cm gets 800 + 1125 - 175 + 5 = 1755.
    const double bmr = 10 * b.weightKg + 6.25 * b.heightCm - 5 * 35 + (female ? -161 : 5);
    // Takes 1.5 times the resting need, to the nearest 50: 1755 becomes 2632.5 and then 2650. The
    // split is a quarter protein, half carbohydrates and a quarter fat, at 4, 4 and 9 kcal a gram,
    // which makes 165 g, 330 g and 74 g.
    b.calories = int(std::lround(bmr * 1.5 / 50)) * 50;
    b.protein = int(std::lround(b.calories * 0.25 / 4 / 5)) * 5;
    b.carbs = int(std::lround(b.calories * 0.50 / 4 / 5)) * 5;
    b.fat = int(std::lround(b.calories * 0.25 / 9));
    b.goal = gaining ? QStringLiteral("Aumento massa magra") : QStringLiteral("Dimagrimento");
    b.fitnessGoal = gaining ? QStringLiteral("massa") : QStringLiteral("dimagrire");
    b.activityLevel = r.chance(50) ? QStringLiteral("moderato") : QStringLiteral("attivo");
    return b;
}

// Takes three draws from the member's generator. A member who already has a number skips them, so
// the birth date and joining day are then drawn from earlier values.
QString drawnPhone(DemoRandom& r) {
    return QStringLiteral("+39 3%1%2 %3").arg(r.below(10)).arg(r.below(10)).arg(1000000 + r.below(9000000));
}

// The certificate the desk words ("valid", "expiring", …) as its approval and expiry.
void applyCertificate(WorldMember& m, const QString& word, int days, const QDate& today) {
    // Leaves the certificate and its expiry as they were. Any word other than this, "pending" and
    // "rejected" counts as approved, and the number of days alone tells a valid one from one
    // expiring; a negative number gives a date already past.
    if (word == QLatin1String("missing")) return;
    m.certificate = word == QLatin1String("pending")    ? QStringLiteral("pending")
                    : word == QLatin1String("rejected") ? QStringLiteral("rejected")
                                                        : QStringLiteral("approved");
    m.certificateExpiry = today.addDays(days);
}

}  // namespace world_build

namespace wb = world_build;

WorldBody drawnWorldBody(quint32 seed, bool female) { return wb::drawnBody(seed, female); }

// The steps depend on each other: team, members, subscription periods, visits, payments, courses,
// then offers and appointments. They share one generator, so an extra draw in an early step
// changes what all the later ones produce. A positive member count asks for the large gym;
// otherwise the size comes from the cast.
std::shared_ptr<WorldGym> buildWorldGym(const QString& gymId, const QString& gymName, const QDateTime& now,
                                        const QList<GymAccount>& accounts, int members) {
    auto gym = std::make_shared<WorldGym>();
    const bool big = gymId == QLatin1String("g1");
    // The seed depends on the gym's id alone, so two builds with the same arguments give the same
    // gym.
    DemoRandom rnd(testsupport::stableHash(gymId, 20260301u) | 1u);
    gym->gymId = gymId;
    gym->gymName = gymName;
    gym->address = world_cast::gymAddress(gymId);
    gym->city = world_cast::gymCity(gymId);
    gym->now = now;
    gym->today = now.date();
    const QDate today = gym->today;
    gym->plans = gymPlanCatalogue(gymId);
    gym->activityTypes = wb::worldTypesFor(gymId, big);
    gym->facilities = wb::worldFacilitiesFor(gymId, big);

    // --- the team: the gym's accounts of professionals and staff, then the cast's ---
    for (const GymAccount& a : accounts) {
        // An account can belong to several gyms and is added to each of them. Clients are left for
        // the members' part below, and an account not yet approved goes to the pending team.
        if (!a.gymIds.contains(gymId)) continue;
        if (a.role != QLatin1String("trainer") && a.role != QLatin1String("nutritionist") && a.role != QLatin1String("staff"))
            continue;
        WorldStaff t;
        t.id = a.userId;
        t.username = a.username;
        t.firstName = a.firstName;
        t.lastName = a.lastName;
        t.role = a.role;
        t.hasAccount = true;
        t.picture = a.profilePicture.value_or(demoAvatarOf(a.username));
        if (a.role == QLatin1String("trainer")) {
            t.subRole = QStringLiteral("trainer");
            t.specialties = {QStringLiteral("Forza"), QStringLiteral("Powerlifting")};
            t.commissionPercent = 30;
            t.sessionRate = 40;
        } else if (a.role == QLatin1String("nutritionist")) {
            t.subRole = QStringLiteral("nutritionist");
            t.specialties = {QStringLiteral("Nutrizione sportiva")};
            t.commissionPercent = 20;
            t.sessionRate = 65;
        } else {
            t.subRole = QStringLiteral("reception");
            t.canManageShifts = true;
        }
        (a.approved ? gym->team : gym->pendingTeam).append(t);
    }
    // Does not set hasAccount, which is what later separates the cast's staff from those with an
    // account of their own.
    const auto staffOf = [&](const world_cast::NamedStaff& s) {
        WorldStaff t;
        t.id = s.id;
        t.username = s.username;
        t.firstName = s.first;
        t.lastName = s.last;
        t.role = s.role;
        t.subRole = s.subRole;
        t.specialties = s.specialties;
        t.commissionPercent = s.commissionPercent;
        t.sessionRate = s.sessionRate;
        t.canManageShifts = s.canManageShifts;
        t.keepsHours = s.keepsHours;
        t.picture = s.picture.isEmpty() ? QString() : demoMediaPath(s.picture);
        return t;
    };
    // Payments and courses store a person's position in this list, so its order must not change
    // once those are made.
    for (const world_cast::NamedStaff& s : world_cast::namedTeam(gymId)) gym->team.append(staffOf(s));
    gym->pendingTeam.append(staffOf(world_cast::pendingProfessional(gymId)));
    QList<int> trainers;  // the trainers who take made-up members: all but those with an account of their own
    for (int i = 0; i < gym->team.size(); ++i)
        if (gym->team.at(i).role == QLatin1String("trainer") && !gym->team.at(i).hasAccount) trainers.append(i);

    // --- members ---
    const int regular = members > 0 ? members : world_cast::gymSize(gymId);
    QHash<QString, int> handleUse;
    // The first person with a handle takes it plain and the next ones get a number: giulia.rossi,
    // giulia.rossi2, giulia.rossi3.
    const auto takeHandle = [&](const QString& base) {
        const int seen = handleUse.value(base);
        handleUse.insert(base, seen + 1);
        return seen ? base + QString::number(seen + 1) : base;
    };
    // Fills only what is still empty, so values from the cast or an account stay. The id must be
    // set first, since the seed comes from it, and the seed then gives the phone, birth date and
    // joining day. Callers that want another joining day set it afterwards.
    const auto finish = [&](WorldMember& m) {
        m.gymId = gymId;
        m.seed = testsupport::stableHash(m.id, 0x9e37u) | 1u;
        DemoRandom r(quint64(m.seed) * 1103515245ULL + 12345);
        // A username that was given is counted too, so a made-up member with the same name gets
        // the next number and not the same handle.
        if (m.username.isEmpty()) m.username = takeHandle(wb::worldHandle(m.firstName) + QLatin1Char('.') + wb::worldHandle(m.lastName));
        else handleUse.insert(m.username, handleUse.value(m.username) + 1);
        if (m.email.isEmpty()) m.email = m.username + QStringLiteral("@example.com");
        if (m.phone.isEmpty()) m.phone = wb::drawnPhone(r);
        if (!m.birthDate.isValid()) m.birthDate = today.addYears(-(19 + r.below(40))).addDays(-r.below(360));
        if (!m.joined.isValid()) m.joined = today.addDays(-(60 + r.below(840)));
    };
    const auto fromNamed = [&](const world_cast::NamedMember& n) {
        WorldMember m;
        m.id = n.id;
        m.username = n.username;
        m.firstName = n.first;
        m.lastName = n.last;
        m.female = n.female;
        m.email = n.email;
        m.phone = n.phone;
        m.birthDate = QDate::fromString(n.birthDate, Qt::ISODate);
        m.bio = n.bio;
        if (!n.picture.isEmpty()) m.picture = n.picture.startsWith(QLatin1String("http")) ? n.picture : demoMediaPath(n.picture);
        // Zero means the cast gives no joining day: the date stays invalid and finish draws one. A
        // negative number means joined today.
        if (n.joinedDaysAgo != 0) m.joined = today.addDays(-std::max(0, n.joinedDaysAgo));
        m.subscription = n.subscription;
        if (!n.plan.isEmpty()) {
            // A plan name the catalogue does not know is taken as a trial. It keeps its name but
            // no plan index, and lasts seven days counting both ends, hence the -6 below.
            const CataloguePlan* plan = gymPlanByName(gymId, n.plan);
            if (plan) m.planIndex = int(std::find_if(gym->plans.begin(), gym->plans.end(), [&](const CataloguePlan& p) { return p.id == plan->id; }) -
                                        gym->plans.begin());
            else m.trialPlanName = n.plan;
            m.periodEnd = today.addDays(n.planEndsInDays);
            // The start is the day after the same date a plan's length earlier: a monthly plan
            // ending on the 9th started on the 10th of the month before.
            m.periodStart = plan ? m.periodEnd.addMonths(-plan->months).addDays(1) : m.periodEnd.addDays(-6);
            // A trial week is a new member's first.
            if (!plan && n.joinedDaysAgo == 0) m.joined = m.periodStart;
        }
        wb::applyCertificate(m, n.certificate, n.certificateExpiresInDays, today);
        m.waiverSigned = n.waiverSigned;
        m.waiverSecondSignature = n.waiverSecondSignature;
        m.trainerId = n.trainerId;
        m.trainerRank = n.trainerRank;
        m.splitIndex = n.splitIndex;
        m.privateProfile = n.privateProfile;
        m.forcedStreak = n.streak;
        m.quietDays = n.quietDays;
        m.gems = n.gems;
        m.visitPercent = 40;
        m.practiceStatus = n.practiceStatus;
        return m;
    };
    QSet<QString> named;
    // The first nutritionist of the team with an account takes the named members marked for one.
    // If there is none the id stays empty, and so does theirs.
    QString nutritionistId;
    for (const WorldStaff& t : gym->team)
        if (t.role == QLatin1String("nutritionist") && t.hasAccount && nutritionistId.isEmpty()) nutritionistId = t.id;
    for (const world_cast::NamedMember& n : world_cast::namedMembers(gymId)) {
        WorldMember m = fromNamed(n);
        // Has to come before the body, which is drawn from the seed set here.
        finish(m);
        WorldBody b = wb::drawnBody(m.seed, m.female);
        // A named member with a weight takes all the body figures from the cast, so they agree
        // with each other. Without a weight the drawn ones stay.
        if (n.weightKg > 0) {
            b.weightKg = n.weightKg;
            b.goalKg = n.goalKg;
            b.bodyFatPct = n.bodyFatPct;
            // A year of steady work behind today's figures.
            b.yearAgoKg = std::round((n.weightKg + (n.goalKg < n.weightKg ? 5.45 : -1.8)) * 10) / 10;
            // A body fat of zero means it is not known, so last year's stays zero too and no trend
            // is made up from nothing.
            b.yearAgoFatPct = n.bodyFatPct > 0 ? std::round((n.bodyFatPct + (n.goalKg < n.weightKg ? 2.2 : -0.4)) * 10) / 10 : 0;
            b.calories = n.calories;
            b.protein = n.protein;
            b.carbs = n.carbs;
            b.fat = n.fat;
            b.goal = n.goal;
            b.fitnessGoal = n.goalKg < n.weightKg ? QStringLiteral("tonificare") : QStringLiteral("massa");
            b.activityLevel = QStringLiteral("moderato");
        }
        if (n.heightCm > 0) b.heightCm = n.heightCm;
        // This one member is left without any body, so code that reads it has to check first, as
        // the loop that sets its date does.
        if (n.username != QLatin1String("demo.nuovo")) m.body = b;
        if (n.nutritionist) m.nutritionistId = nutritionistId;
        named.insert(m.id);
        gym->members.append(m);
    }
    // The gym's other client accounts (a test's own, a client the owner imported).
    for (const GymAccount& a : accounts) {
        // Ids already added from the cast are skipped, otherwise a named member with an account
        // would be in the gym twice.
        if (!a.gymIds.contains(gymId) || a.role != QLatin1String("client") || named.contains(a.userId)) continue;
        WorldMember m;
        m.id = a.userId;
        m.username = a.username;
        m.firstName = a.firstName;
        m.lastName = a.lastName;
        // Decided by the last letter of the first name: Marco gives false, Giulia gives true. The
        // drawn body depends on it.
        m.female = !a.firstName.endsWith(QLatin1Char('o'));
        m.email = a.email;
        m.hasAccount = true;
        finish(m);
        // Replaces the day that finish drew. These members get no plan here, so the steps for
        // periods and subscription payments pass over them.
        m.joined = today.addDays(-30);
        m.visitPercent = 30;
        m.body = wb::drawnBody(m.seed, m.female);
        gym->members.append(m);
    }
    // What the account holds wins over the cast: a picture or bio when it is set, an email when it
    // is not empty. Runs over the accounts added just above too, which have no picture or bio
    // until here.
    for (WorldMember& m : gym->members) {
        for (const GymAccount& a : accounts)
            if (a.userId == m.id) {
                m.hasAccount = true;
                if (a.profilePicture) m.picture = *a.profilePicture;
                if (a.bio) m.bio = *a.bio;
                if (!a.email.isEmpty()) m.email = a.email;
            }
    }
    // The demo trainer's list: each client's programme by the place in it,
    // three still waiting for one, and how recently each trained.
    for (WorldMember& m : gym->members) {
        // A negative rank means the member is not on the demo trainer's list.
        if (m.trainerRank < 0) continue;
        const int i = m.trainerRank;
        // A second generator from the same seed, mixed with a constant so that it does not repeat
        // the draws made in finish.
        DemoRandom r(quint64(m.seed) ^ 0x1702);
        // Only for members whose streak and quiet days the cast left at zero. Ranks 7, 16, 25 have
        // been away 9 to 19 days and ranks 10, 21, 32 for 40 to 75; the others are not quiet.
        if (m.forcedStreak == 0 && m.quietDays == 0)
            m.quietDays = i % 9 == 7 ? 9 + r.below(11) : (i % 11 == 10 ? 40 + r.below(36) : 0);
        m.privateProfile = m.privateProfile || i % 8 == 5;
        // Ranks 9, 19 and 22 get no programme here. For the others the step of 7 over 20 gives
        // twenty ranks in a row different splits. Rank 4 gets split 28 % 20 = 8, started 20 days
        // ago and lasting nine weeks.
        if (i % 10 != 9 && i != 22) {
            m.splitIndex = (i * 7) % 20;
            m.programStart = today.addDays(-(i * 5 % 70));
            m.programEnd = m.programStart.addDays(7 * (6 + (i % 3) * 3));
        }
        m.visitPercent = 45;
    }

    // Made-up members up to the gym's size.
    QList<wb::Habit> habits;
    // Runs parallel to the members: entry i is the habit of member i. Everything that adds a
    // member from here on adds a habit too, and the subscription step reads it by the same index.
    for (int i = 0; i < gym->members.size(); ++i) habits.append(wb::Habit::regular);
    int made = 0;
    // A made-up member takes a name no one of the gym has while there are
    // names enough (a gym of thousands has namesakes).
    QSet<QString> takenNames;
    for (const WorldMember& m : std::as_const(gym->members)) takenNames.insert(m.name());
    for (const WorldStaff& t : std::as_const(gym->team)) takenNames.insert(t.name());
    // Tries up to 24 times for a free name and then keeps the last one drawn even if it is taken.
    // Without that limit, a gym with more members than names would never finish.
    const auto drawName = [&](WorldMember& m) {
        for (int attempt = 0; attempt < 24; ++attempt) {
            m.female = rnd.chance(52);
            m.firstName = m.female ? rnd.pick(wb::kFemaleNames) : rnd.pick(wb::kMaleNames);
            m.lastName = rnd.pick(wb::kSurnames);
            if (!takenNames.contains(m.name())) break;
        }
        takenNames.insert(m.name());
    };
    while (gym->members.size() < regular) {
        WorldMember m;
        drawName(m);
        const bool female = m.female;
        Q_UNUSED(female);
        // The counter goes on through guests and day visitors, so no id repeats. The seed comes
        // from the id, so a member keeps the same body and phone between builds. Past 999 the
        // number simply gets longer.
        m.id = QStringLiteral("%1-m-%2").arg(gymId).arg(++made, 3, 10, QLatin1Char('0'));
        finish(m);
        // Six in a hundred joined within the last two weeks and the rest 15 to 914 days ago, in
        // place of the day drawn by finish.
        const int roll = rnd.below(100);
        m.joined = roll < 6 ? today.addDays(-rnd.below(14)) : today.addDays(-(15 + rnd.below(900)));
        const int planRoll = rnd.below(100);
        if (members > 0) {
            // A large gym's members mostly hold the longer plans.
            m.planIndex = planRoll < 10 ? 0 : planRoll < 40 ? 1 : planRoll < 62 ? 2 : planRoll < 96 ? 3 : 4;
        } else {
            // The number is a position in the gym's catalogue, so that must hold at least five
            // plans, and six for the big gym. Here 30 in a hundred take the first plan, 24 the
            // second, 14 the third, 22 the fourth and 10 the fifth.
            m.planIndex = planRoll < 30 ? 0 : planRoll < 54 ? 1 : planRoll < 68 ? 2 : planRoll < 90 ? 3 : 4;
            if (big && rnd.chance(6)) m.planIndex = 5;
        }
        const int habitRoll = rnd.below(100);
        // The shares are 22 devoted, 38 regular, 18 occasional, 13 fading and 9 gone out of a
        // hundred.
        const wb::Habit habit = habitRoll < 22   ? wb::Habit::devoted
                                : habitRoll < 60 ? wb::Habit::regular
                                : habitRoll < 78 ? wb::Habit::occasional
                                : habitRoll < 91 ? wb::Habit::fading
                                                 : wb::Habit::gone;
        m.visitPercent = wb::worldVisitPercent(habit);
        // Away for 8 to 20 days; a member who is gone starts at 21, so the two groups never
        // overlap.
        if (habit == wb::Habit::fading) m.quietDays = 8 + rnd.below(13);
        if (habit == wb::Habit::gone) {
            m.quietDays = 21 + rnd.below(70);
            m.visitPercent = 30;  // came before they stopped
        }
        // Trainers with an account are not in this list, so made-up members never join the demo
        // trainer's clients.
        if (!trainers.isEmpty() && rnd.chance(55)) {
            m.trainerId = gym->team.at(rnd.pick(trainers)).id;
            m.splitIndex = rnd.below(20);
            m.programStart = today.addDays(-rnd.below(60));
            // Six, nine or twelve weeks. The start is up to 59 days back, so some programmes are
            // already over: one of six weeks begun 50 days ago ended 8 days ago.
            m.programEnd = m.programStart.addDays(7 * (6 + rnd.below(3) * 3));
        }
        // The paperwork of the made-up members is in order: the cases the
        // desk works on (a certificate to review, one expiring, a waiver
        // missing) are the named members'.
        const int cert = rnd.below(100);
        Q_UNUSED(cert);
        m.certificate = QStringLiteral("approved");
        // At least 60 days ahead, so no made-up member shows up among the certificates about to
        // expire.
        m.certificateExpiry = today.addDays(60 + rnd.below(300));
        m.waiverSigned = true;
        m.body = wb::drawnBody(m.seed, m.female);
        gym->members.append(m);
        habits.append(habit);
    }
    // Taken before guests and day visitors are added. The regulars are therefore the indexes from
    // 0 up to this number, and the sales below draw their buyers from that range.
    gym->regularMembers = int(gym->members.size());
    const int guests = regular == 0 ? 0 : big ? 7 : 4;
    const int dayVisitors = regular == 0 ? 0 : big ? 11 : 6;
    for (int i = 0; i < guests + dayVisitors; ++i) {
        WorldMember m;
        drawName(m);
        m.id = QStringLiteral("%1-m-%2").arg(gymId).arg(++made, 3, 10, QLatin1Char('0'));
        finish(m);
        // The guests come first and the day visitors after them, and each person is one or the
        // other. Neither gets a plan, so they have no subscription payments.
        m.guest = i < guests;
        m.dayVisitor = !m.guest;
        m.joined = today.addDays(-rnd.below(25));
        m.visitPercent = 5;
        gym->members.append(m);
        habits.append(wb::Habit::occasional);
    }
    // Built after the last member is added. From here on nobody may be inserted or moved, as
    // payments and check-ins refer to members by position.
    for (int i = 0; i < gym->members.size(); ++i) gym->memberIndexById.insert(gym->members.at(i).id, i);

    // Subscription periods of the made-up members: back to back from the day
    // of joining; a member who stopped coming let the last one lapse.
    for (int i = 0; i < gym->members.size(); ++i) {
        WorldMember& m = gym->members[i];
        // Members without a plan have no period, and the named ones already got theirs from the
        // cast.
        if (m.planIndex < 0 || m.periodEnd.isValid()) continue;
        const int months = gym->plans.at(m.planIndex).months;
        // Moves forward by whole periods up to the one that contains today. Joined on 10 January
        // with a three-month plan, on 20 May: 10 April is kept, since 10 July is still ahead, and
        // the period ends on 9 July. A plan of zero months would never leave the loop.
        QDate start = m.joined;
        while (start.addMonths(months) <= today) start = start.addMonths(months);
        m.periodStart = start;
        m.periodEnd = start.addMonths(months).addDays(-1);
        // Someone who joined in the last 60 days is spared, and three in ten of the others who
        // stopped still have a running plan they don't use.
        if (habits.at(i) == wb::Habit::gone && m.joined < today.addDays(-60) && rnd.chance(70)) {
            // Lapsed: the last period ended a few weeks ago and was not renewed.
            m.periodStart = m.periodStart.addMonths(-months);
            // Ended 1 to 55 days ago. That can fall before the start just set, in which case the
            // line below moves the start to one plan's length before the end. With a monthly plan
            // on 20 May, an end on 5 April comes before 10 April, so the start becomes 5 March.
            m.periodEnd = today.addDays(-(1 + rnd.below(55)));
            if (m.periodEnd < m.periodStart) m.periodStart = m.periodEnd.addMonths(-months);
        }
        // Days left, negative once the plan is over. The order of the tests matters: up to a week
        // late is past_due and later than that canceled, for a carnet too. A carnet still running
        // is manual even in its last week, and any other plan is expiring from seven days down to
        // its last day.
        const qint64 left = today.daysTo(m.periodEnd);
        const bool carnet = gym->plans.at(m.planIndex).id.endsWith(QLatin1String("carnet-10"));
        m.subscription = left < -7 ? QStringLiteral("canceled")
                         : left < 0 ? QStringLiteral("past_due")
                         : carnet   ? QStringLiteral("manual")
                         : left <= 7 ? QStringLiteral("expiring")
                                     : QStringLiteral("active");
    }
    // No one joined after their plan started.
    for (WorldMember& m : gym->members)
        if (m.periodStart.isValid() && m.periodStart < m.joined) m.joined = m.periodStart;

    // Bodies are drawn without a date, so the gym's own day is put in here for all members that
    // have one.
    for (WorldMember& m : gym->members)
        if (m.body) m.body->today = today;

    // --- visits: worked out from each member's habit ---
    for (WorldMember& m : gym->members) gym->refreshVisits(m);
    // The moment up to which today's entrances count; a visit of today planned for later is left
    // out below.
    const QDateTime inNow = gym->entrancesNow();
    // Goes from the oldest day to today, 30 days in all. The list is in order of day, but within a
    // day it follows the members and not the hour.
    for (int daysAgo = 29; daysAgo >= 0; --daysAgo) {
        const QDate d = today.addDays(-daysAgo);
        for (int i = 0; i < gym->members.size(); ++i) {
            const WorldMember& m = gym->members.at(i);
            if (!gym->visitedOn(m, d)) continue;
            const QDateTime at(d, gym->visitTime(m, d));
            if (daysAgo == 0 && at > inNow) continue;
            gym->checkins.append({i, at});
        }
    }

    // --- a year of payments ---
    const QDate firstDay = today.addDays(-364);
    int receipt = big ? 1184 : 412;
    // All the sales go through here, so that the date limit and the member's spent total hold for
    // each of them. An index of -1 means there is none: a sale to nobody in particular, or one
    // with no plan or trainer. The id and receipt number are given later, once everything is
    // sorted.
    auto pay = [&](int memberIndex, const QString& kind, const QString& description, qint64 cents, QDateTime at, int planIndex,
                   int trainerIndex, const QString& method) {
        // Nothing is paid later than now: today's late sales move to this morning, or to last evening.
        const QTime morning(7, 0);
        if (at > now) {
            // At 9:00 a late sale lands between 7:00 and 8:59:59. Up to 7:00 there is no morning
            // to use yet, so it goes to yesterday between 19:00 and 19:59.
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
    // What is not paid online is divided evenly between card terminal and cash: method(60) gives
    // 60, 20 and 20 in a hundred.
    auto method = [&](int onlinePercent) {
        const int r = rnd.below(100);
        return r < onlinePercent ? QStringLiteral("stripe") : r < onlinePercent + (100 - onlinePercent) / 2 ? QStringLiteral("pos")
                                                                                                    : QStringLiteral("cash");
    };
    for (int i = 0; i < gym->members.size(); ++i) {
        const WorldMember& m = gym->members[i];
        if (m.planIndex < 0) continue;
        const CataloguePlan& plan = gym->plans.at(m.planIndex);
        // Walks back from the current period one plan at a time, so each renewal is paid on its
        // first day. It stops at the start of the year or at the joining day. A monthly plan from
        // 10 May with joining on 10 March gives payments on 10 May, 10 April and 10 March.
        for (QDate start = m.periodStart; start >= firstDay && start >= m.joined; start = start.addMonths(-plan.months)) {
            // A period that has not begun is not paid yet, but the walk still goes on to the
            // earlier ones.
            if (start > today) continue;
            const QDateTime at(start, QTime(9 + rnd.below(11), rnd.below(60)));
            pay(i, QStringLiteral("subscription"), QStringLiteral("Abbonamento ") + plan.name, plan.priceCents, at, m.planIndex, -1,
                method(50));
        }
    }
    // One pass for each entrance of a day visitor, at the time of the entrance, so these two lists
    // agree.
    for (const OwnerDemoCheckin& c : gym->checkins) {
        const WorldMember& m = gym->members.at(c.memberIndex);
        if (m.dayVisitor) pay(c.memberIndex, QStringLiteral("day_pass"), QStringLiteral("Ingresso giornaliero"), 1200, c.at, -1, -1,
                              rnd.chance(60) ? QStringLiteral("pos") : QStringLiteral("cash"));
    }
    const int span = int(firstDay.daysTo(today)) + 1;
    auto someDay = [&] { return firstDay.addDays(rnd.below(span)); };
    // Gives -1 in a gym without regular members, which pay takes as a sale with no buyer.
    auto someMember = [&] { return gym->regularMembers > 0 ? rnd.below(gym->regularMembers) : -1; };
    // Here the trainers with an account are included, as they sell sessions and hold courses like
    // the others.
    QList<int> allTrainers;
    for (int i = 0; i < gym->team.size(); ++i)
        if (gym->team.at(i).role == QLatin1String("trainer")) allTrainers.append(i);
    // A gym just opened has sold nothing yet.
    const int scale = gym->regularMembers == 0 ? 0 : members > 0 ? 3 : std::max(1, gym->regularMembers / (big ? 284 : 132));
    // The base count is multiplied by the scale, which grows in whole steps with the gym: a big
    // gym of 600 regulars has 600 / 284 = 2, so 108 packs. The scale is 0 in an empty gym, which
    // stops all four loops of this kind.
    for (int k = 0; k < (big ? 54 : 24) * scale && !allTrainers.isEmpty(); ++k) {
        const bool ten = rnd.chance(40);
        const int t = rnd.pick(allTrainers);
        pay(someMember(), QStringLiteral("pt_pack"),
            QStringLiteral("Pacchetto PT %1 sessioni · %2").arg(ten ? 10 : 5).arg(gym->team.at(t).name()), ten ? 38000 : 20000,
            QDateTime(someDay(), QTime(10 + rnd.below(9), 15)), -1, t, rnd.chance(50) ? QStringLiteral("pos") : QStringLiteral("cash"));
    }
    for (int k = 0; k < (big ? 204 : 84) * scale && !allTrainers.isEmpty(); ++k) {
        const int t = rnd.pick(allTrainers);
        pay(someMember(), QStringLiteral("appointment"), QStringLiteral("Sessione con ") + gym->team.at(t).name(), 4000,
            QDateTime(someDay(), QTime(8 + rnd.below(12), 0)), -1, t, method(60));
    }
    // If the team has several, the last one gets all the consultations; with none, the loop below
    // does not run.
    int nutritionist = -1;
    for (int i = 0; i < gym->team.size(); ++i)
        if (gym->team.at(i).role == QLatin1String("nutritionist")) nutritionist = i;
    for (int k = 0; nutritionist >= 0 && k < 72 * scale; ++k)
        pay(someMember(), QStringLiteral("nutrition"), QStringLiteral("Consulenza nutrizionale"), 6000,
            QDateTime(someDay(), QTime(15 + rnd.below(4), 30)), -1, nutritionist, method(70));
    const QList<QPair<const char*, qint64>> desk{{"Integratore proteico", 2490}, {"Barretta proteica", 250},
                                                 {"Asciugamano", 800},           {"Lucchetto armadietto", 600},
                                                 {"Borraccia Movara", 1200},     {"Bevanda isotonica", 200}};
    const auto sale = [&] {
        const auto& item = desk.at(rnd.below(int(desk.size())));
        // About three sales in ten are not tied to a member, so they count in the gym's takings
        // but in nobody's total.
        const int buyer = rnd.chance(70) ? someMember() : -1;
        pay(buyer, QStringLiteral("other"), QString::fromUtf8(item.first), item.second,
            QDateTime(someDay(), QTime(7 + rnd.below(14), rnd.below(60))), -1, -1,
            rnd.chance(55) ? QStringLiteral("cash") : QStringLiteral("pos"));
    };
    for (int k = 0; k < (big ? 276 : 108) * scale; ++k) sale();
    // A few regulars bought at the desk two days ago, in cash, while the
    // fiscal printer was away: their receipts still wait to be printed.
    for (const char* id : {"m-101", "m-106", "m-110", "m-113", "m-118"}) {
        // Gives a negative index in a gym without this member, and the sale is skipped. Amount and
        // minute come from the index and not from a draw: member 12 pays 2450 + 200 = 2650 cents
        // at 18:22.
        const int i = gym->memberIndex(QString::fromLatin1(id));
        if (i >= 0)
            pay(i, QStringLiteral("other"), QStringLiteral("Integratori e borraccia"), 2450 + 100 * (i % 5),
                QDateTime(today.addDays(-2), QTime(18, 10 + i % 40)), -1, -1, QStringLiteral("cash"));
    }
    // The large gym takes exactly its year of payments.
    if (members > 0)
        while (gym->payments.size() < kLargeGymPayments) sale();
    // Must come before the numbering below and after the last sale, so that ids and receipts grow
    // with time.
    std::sort(gym->payments.begin(), gym->payments.end(),
              [](const OwnerDemoPayment& a, const OwnerDemoPayment& b) { return a.paidAt < b.paidAt; });
    int year = 0;
    for (int k = 0; k < gym->payments.size(); ++k) {
        OwnerDemoPayment& p = gym->payments[k];
        // The number is the place in the sorted list, so any payment added to the year shifts the
        // ids after it.
        p.id = QStringLiteral("%1-pay-%2").arg(gymId).arg(k + 1, members > 0 ? 5 : 4, 10, QLatin1Char('0'));
        if (p.paidAt.date().year() != year) {
            // Receipts are numbered again from one each year (this year's go on from the demo's count).
            year = p.paidAt.date().year();
            // As the list is in order of time, the year changes once at most. Last year's receipts
            // count up from 1 and this year's from the gym's starting number.
            receipt = year == today.year() ? (big ? 1184 : 412) : 1;
        }
        p.receiptNumber = QStringLiteral("%1/%2").arg(year).arg(receipt++, 6, 10, QLatin1Char('0'));
    }

    // --- courses ---
    struct CourseSeed {
        const char* name;
        // A position in the gym's list of facilities.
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
    QList<int> courseTrainers = allTrainers;
    if (big) {
        // Milano's timetable: the one the trainers' calendars and the clients' bookings show.
        static const QHash<QString, QString> colors{{"pilates", "#A78BFA"}, {"yoga", "#34D399"}, {"spin", "#F87171"},
                                                    {"hiit", "#FBBF24"},    {"dance", "#F472B6"}, {"cardio", "#60A5FA"},
                                                    {"strength", "#FB923C"}, {"stretch", "#22D3EE"}, {"crossfit", "#EF4444"},
                                                    {"custom", "#94A3B8"}};
        // Rooms and trainers are found by id here, since the timetable is not tied to positions in
        // this gym. A room that is not found becomes the first one.
        for (const trainer_demo::DemoCourseDef& d : trainer_demo::demoTimetable()) {
            OwnerDemoCourse c;
            c.id = d.id;
            c.name = d.name;
            c.trainerIndex = std::max(0, gym->staffIndex(d.trainerId));
            c.facilityIndex = 0;
            for (int f = 0; f < gym->facilities.size(); ++f)
                if (gym->facilities.at(f).id == d.facilityId) c.facilityIndex = f;
            c.days = d.days;
            c.startTime = d.time;
            c.durationMinutes = d.minutes;
            c.capacity = d.capacity;
            // Between half full and full: a capacity of 20 gives 10 to 20 and never more than
            // there are places.
            c.enrolled = d.capacity / 2 + rnd.below(d.capacity / 2 + 1);
            c.color = colors.value(d.type, QStringLiteral("#60A5FA"));
            c.type = d.type;
            c.status = d.status;
            c.customLabel = d.customLabel;
            // Courses whose trainer is not in the team are dropped here, so the 0 used for a
            // missing trainer above never reaches the list. The enrolment is drawn before this
            // test, so a dropped course still uses up a draw.
            if (gym->staffIndex(d.trainerId) >= 0) gym->courses.append(c);
        }
    }
    for (int k = 0; !big && k < seeds.size() && !courseTrainers.isEmpty(); ++k) {
        const CourseSeed& s = seeds.at(k);
        OwnerDemoCourse c;
        c.id = QStringLiteral("%1-course-%2").arg(gymId).arg(k + 1);
        c.name = QString::fromUtf8(s.name);
        // The trainer whose specialties name the course, else the next one in turn.
        c.trainerIndex = courseTrainers.isEmpty() ? 0 : courseTrainers.at(k % courseTrainers.size());
        // Compares only the first word of each specialty with the course name, in any case. When
        // several trainers match, the last one in the team takes the course.
        for (int t : courseTrainers)
            for (const QString& specialty : gym->team.at(t).specialties)
                if (c.name.contains(specialty.section(QLatin1Char(' '), 0, 0), Qt::CaseInsensitive)) c.trainerIndex = t;
        c.facilityIndex = std::min(s.facility, int(gym->facilities.size()) - 1);
        c.days = s.days;
        c.startTime = QString::fromLatin1(s.start);
        c.durationMinutes = c.name == QLatin1String("Spinning") ? 45 : 55;
        c.capacity = s.capacity;
        c.enrolled = s.capacity / 2 + rnd.below(s.capacity / 2 + 1);
        c.color = QString::fromLatin1(s.color);
        // The first word in lower case: "Total body" gives "total".
        c.type = c.name.section(QLatin1Char(' '), 0, 0).toLower();
        gym->courses.append(c);
    }
    if (members > 0 && big) {
        // The large gym's timetable: enough courses for its month of lessons
        // (Monday to Saturday, from early morning to the evening).
        static const char* const names[] = {"Pilates", "Yoga", "Spinning", "Functional", "Zumba", "GAG", "Total body", "Boxe",
                                            "Cross training", "Step", "Postural", "Stretching", "Acquagym", "Kettlebell", "HIIT",
                                            "Body pump", "Calisthenics", "Mobilità", "Tabata", "Aerobica"};
        static const char* const colors[] = {"#A78BFA", "#34D399", "#F87171", "#FBBF24", "#F472B6", "#60A5FA", "#22D3EE", "#FB923C"};
        int weekly = 0;
        for (const OwnerDemoCourse& c : std::as_const(gym->courses)) weekly += int(c.days.size());
        // Lessons needed in a week, rounded up by the + 29 so that the month never falls short:
        // 1000 a month would be 7000 / 30 = 233.3, so 234.
        const int target = (kLargeGymLessonsPerMonth * 7 + 29) / 30;
        // Each round adds at least one weekly lesson, so the loop ends. The courses already in the
        // timetable count towards the target.
        for (int k = 0; weekly < target; ++k) {
            OwnerDemoCourse c;
            c.id = QStringLiteral("%1-course-%2").arg(gymId).arg(gym->courses.size() + 1);
            // The hour moves on once all twenty names have been used, from 7 to 20 and then round
            // again. Odd courses start at half past: the first is "Pilates 07:00", the second
            // "Yoga 07:30" and the twenty-first "Pilates 08:00".
            const int hour = 7 + (k / int(std::size(names))) % 14;
            c.name = QStringLiteral("%1 %2:%3").arg(QString::fromUtf8(names[k % std::size(names)])).arg(hour, 2, 10, QLatin1Char('0')).arg(k % 2 ? "30" : "00");
            c.trainerIndex = courseTrainers.isEmpty() ? 0 : courseTrainers.at(k % courseTrainers.size());
            c.facilityIndex = 1 + k % 2;
            // Six days each, Monday to Saturday, except that the last course takes only what is
            // left and the week meets the target exactly.
            const int days = std::min(6, target - weekly);
            for (int d = 0; d < days; ++d) c.days.append(d);
            weekly += days;
            c.startTime = QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(k % 2 ? "30" : "00");
            c.durationMinutes = 45;
            c.capacity = 20;
            c.enrolled = 8 + rnd.below(12);
            c.color = QString::fromLatin1(colors[k % std::size(colors)]);
            c.type = QStringLiteral("cardio");
            gym->courses.append(c);
        }
    }
    // Both read the finished gym, and the appointments look up its staff and members, so they stay
    // at the end.
    gym->offers = worldOffers(*gym);
    addWorldAppointments(*gym);
    return gym;
}

// The splitmix64 generator: the state moves by a fixed step and the result is a scrambled copy of
// it. The sums and products are meant to wrap at 64 bits, which unsigned arithmetic guarantees, so
// the sequence is the same on every platform.
quint64 DemoRandom::next() {
    quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Gives 0 to n - 1. For zero or less it returns 0 without taking a draw, so the sequence does not
// move on.
int DemoRandom::below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }

// Always takes one draw, even at 0, which is never true, and at 100, which always is.
bool DemoRandom::chance(int percent) { return below(100) < percent; }

}  // namespace fake
