#pragma once
// The demo world: one model of each demo gym, which every fake route reads
// and writes. A gym holds its members (with their body, goals, diet
// targets, plan and subscription, certificate, professionals and a year of
// check-ins), its team (trainers, nutritionists, receptionists), the plans
// it sells, its offers, courses, facilities, appointments and a year of
// payments. What one role changes (a goal approved, a client imported, a
// plan given at the desk) is changed here, so every other role sees it.
//
// - Built on first use of each gym, dated from that day, the same on every
//   run (seeds from testsupport::stableHash). The demo's named people come
//   first with the facts the demo tells about them; made-up members follow
//   up to the gym's size ("g1" Milano 284, or the large gym's size; "g2"
//   Torino 132; "g3" Bologna 58), then a few guests and day visitors.
// - A member's visits are a function of the member and the day (the gym is
//   closed on Sunday), so a year of check-ins costs nothing to keep; the
//   desk's entrances of today are added on top. Streak, last visit and the
//   visits of the last 30 days are worked out from them, so "never trained"
//   and a streak cannot both be true.
// - Money in integer cents.

#include "support/fake_plan_catalogue.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QPair>
#include <QtGlobal>
#include <memory>
#include <optional>

namespace fake {

class FakeGym;
struct GymAccount;

// A member's body as measured today, the goal agreed with the professionals
// and the diet targets the member follows.
struct WorldBody {
    double weightKg = 0;   // today's weigh-in
    double yearAgoKg = 0;  // the weigh-in of a year ago (the trend runs from it)
    double goalKg = 0;
    int heightCm = 0;
    double bodyFatPct = 0;  // today's reading
    double yearAgoFatPct = 0;
    int calories = 0, protein = 0, carbs = 0, fat = 0;
    QString goal;           // the practice's words: "Ricomposizione corporea"
    QString fitnessGoal;    // the app's key: "tonificare", "dimagrire", "massa"
    QString activityLevel;  // "moderato", "attivo", "sedentario"
    QDate today;             // the day of weightKg
    QMap<QDate, double> weighIns;  // the weigh-ins logged in the run (the member, a professional)

    // Lean and fat mass of today's reading, to a tenth of a kilo.
    double leanMassKg() const;
    double fatMassKg() const;
    // The weigh-in and body fat of that many days ago: a smooth trend from a
    // year ago to today, with a little day-to-day noise (none today).
    double weightOn(int daysAgo) const;
    double bodyFatOn(int daysAgo) const;
    double leanMassOn(int daysAgo) const;
};

struct WorldMember {
    QString id;
    QString gymId;
    QString username;  // the account's login, or the handle the community shows
    QString firstName;
    QString lastName;
    bool female = true;
    QString email;
    QString phone;
    QDate birthDate;
    QString picture;  // a path on the backend, or empty
    QString bio;
    QDate joined;
    bool hasAccount = false;  // signs in (a demo account, or a client the owner imported)
    bool left = false;        // no longer a member (removed at the desk)

    // The subscription: a plan of the gym's catalogue and its paid period.
    // Guests (members of another gym) and day visitors have none.
    int planIndex = -1;  // into WorldGym::plans
    QString subscription;  // as the desk words it: "active", "past_due", "trialing", "expiring", "canceled", "manual", "unpaid", "expired"; "" without one
    QString trialPlanName;  // a trial week, which the catalogue does not sell
    QDate periodStart;
    QDate periodEnd;
    bool guest = false;
    bool dayVisitor = false;

    // Paperwork.
    QString certificate;  // "approved", "pending", "rejected"; "" none handed in
    QDate certificateExpiry;
    bool waiverSigned = false;
    bool waiverSecondSignature = true;  // the onerous clauses signed too

    // The professionals who follow the member (team ids; empty: none), the
    // trainer's programme (a split of the demo library) and its weeks.
    QString trainerId;
    QString nutritionistId;
    int splitIndex = -1;
    QDate programStart;
    QDate programEnd;

    std::optional<WorldBody> body;  // none: never measured
    QString practiceStatus;  // the nutritionist's word ("Active", "At Risk", "paused", "new"); empty: not her client
    int trainerRank = -1;    // the place in the trainer's list (-1: after the ranked ones)
    int gems = 0;
    bool privateProfile = false;

    // How the member comes to the gym (the check-ins follow from these).
    int visitPercent = 30;  // visits per 100 open days
    int quietDays = 0;      // no visit in the last quietDays days
    int forcedStreak = 0;   // a named member's run of visit days ending today
    qint64 spentCents = 0;  // payments of the last year (filled in with them)
    // Set when the world works the check-ins out.
    int visits30 = 0;
    int streak = 0;      // the current run of visit days (today or yesterday on)
    int bestStreak = 0;  // the longest run of the last year
    std::optional<int> daysSinceLastVisit;  // none: never came
    int visitsThisYear = 0;
    quint32 seed = 0;  // testsupport::stableHash of the id: the member's draws

    QString name() const { return firstName + QLatin1Char(' ') + lastName; }
    // The Italian fiscal code of the name, birth date, sex and the gym's city.
    QString fiscalCode() const;
    int ageOn(const QDate& day) const;
    bool hasActiveSubscription(const QDate& today) const { return planIndex >= 0 && periodEnd >= today; }
    // The plan's name as the desk shows it (the trial week's own name).
    QString planName(const QList<CataloguePlan>& plans) const;
};

struct WorldStaff {
    QString id;
    QString username;
    QString firstName;
    QString lastName;
    QString role;     // "trainer", "staff", "nutritionist"
    QString subRole;  // "reception", "istruttore", "both" (a trainer who is a nutritionist too) …
    QStringList specialties;
    int commissionPercent = 0;
    bool canManageShifts = false;
    bool keepsHours = true;  // false: never set working hours for appointments
    bool hasAccount = false;
    QString picture;
    double sessionRate = 0;  // euros an appointment (0: none taken)

    QString name() const { return firstName + QLatin1Char(' ') + lastName; }
};

// An appointment between a member and a professional.
struct WorldAppointment {
    QString id;
    QString memberId;
    QString proId;
    QString kind;  // "pt", "nutrition"
    QDate date;
    QString startTime;  // "HH:mm"
    int minutes = 60;
    QString sessionType;
    QString status;  // "scheduled", "confirmed", "pending", "completed", "no_show", "canceled"
    double price = 0;
    QString paymentStatus;  // "paid", "pending"
    QString paymentMethod;
    QString notes;
    QJsonObject extra;  // what only some views carry ("redeemed_offer", "payment_mode" …)

    QString endTime() const;  // "HH:mm"
};

struct OwnerDemoCheckin {
    int memberIndex = 0;
    QDateTime at;
};

struct OwnerDemoPayment {
    QString id;
    int memberIndex = -1;  // none for walk-in sales
    QString kind;          // "subscription", "day_pass", "pt_pack", "appointment", "nutrition", "other"
    QString description;
    QString method;        // "stripe", "cash", "pos"
    qint64 amountCents = 0;
    QDateTime paidAt;
    int planIndex = -1;
    int trainerIndex = -1;  // appointments and packs
    QString receiptNumber;
};

struct OwnerDemoActivityType {
    QString id;
    QString name;
    QString emoji;
};

struct OwnerDemoFacility {
    QString id;
    QString name;
    int typeIndex = 0;
    int slotMinutes = 60;
    qint64 priceCentsPerSlot = 0;
    int maxParticipants = 0;  // 0: no limit
    bool requiresBooking = false;
    bool hostsCourses = false;
    int availabilityDays = 6;
};

struct OwnerDemoCourse {
    QString id;
    QString name;
    int trainerIndex = 0;
    int facilityIndex = 0;
    QList<int> days;  // 0 Monday … 6 Sunday
    QString startTime;
    int durationMinutes = 55;
    int capacity = 20;
    int enrolled = 0;
    QString color;
    QString type;                          // "pilates", "spin", "custom" …
    QString status = QStringLiteral("active");  // "active", "pending" (waiting for the owner), "rejected"
    QString customLabel;                   // the name of a custom type
};

struct OwnerDemoShift {
    QString id;
    int teamIndex = 0;
    QDate date;
    QString startTime;
    QString endTime;
    QString label;
    bool recurring = true;
};

struct WorldGym {
    QString gymId;
    QString gymName;
    QString address;
    QString city;
    QDate today;
    QDateTime now;       // when the gym was built
    QList<CataloguePlan> plans;
    QList<WorldMember> members;  // the regular members, then the guests and day visitors
    int regularMembers = 0;      // how many of members are regular ones
    QList<WorldStaff> team;
    QList<WorldStaff> pendingTeam;
    QList<OwnerDemoCheckin> checkins;  // the last 30 days, oldest first
    QList<OwnerDemoPayment> payments;  // the last year, oldest first
    QList<OwnerDemoActivityType> activityTypes;
    QList<OwnerDemoFacility> facilities;
    QList<OwnerDemoCourse> courses;
    QList<WorldAppointment> appointments;
    // The gym's offers as the owner's console holds them ("id", "title",
    // "discount_type" "percent" or "fixed", "discount_value", "plan_id" or
    // null, "offer_target", "status", "is_active", "first_time_only" …).
    QList<QJsonObject> offers;
    QHash<QString, int> memberIndexById;

    // The gym's week: Monday to Friday 06:30-23:00, Saturday 09:00-19:00,
    // closed on Sunday ({"day" 0 = Monday, "closed", "open", "close"}).
    QJsonArray openingHours() const;

    // The shifts of the team on the days from..to (at most 62 days).
    QList<OwnerDemoShift> shiftsBetween(const QDate& from, const QDate& to) const;
    int activeSubscriptions(int planIndex) const;

    WorldMember* member(const QString& id);
    const WorldMember* member(const QString& id) const;
    int memberIndex(const QString& id) const { return memberIndexById.value(id, -1); }
    const WorldStaff* staff(const QString& id) const;
    int staffIndex(const QString& id) const;
    const QJsonObject* offer(const QString& id) const;
    WorldAppointment* appointment(const QString& id);
    // The appointments of a professional or a member, by day and time.
    QList<const WorldAppointment*> appointmentsOf(const QString& personId) const;
    // An appointment as the professionals' and the desk's lists write it.
    QJsonObject appointmentJson(const WorldAppointment& a) const;
    // The regular members a professional follows, in the gym's order.
    QList<const WorldMember*> clientsOf(const QString& proId) const;
    const CataloguePlan* planOf(const WorldMember& m) const;
    // The member's trainer in the team (-1: none).
    int trainerIndexOf(const WorldMember& m) const { return m.trainerId.isEmpty() ? -1 : staffIndex(m.trainerId); }

    // Whether the member came on that day (never on Sunday, before joining
    // or in the quiet days), and at what time of the day.
    bool visitedOn(const WorldMember& m, const QDate& d) const;
    QTime visitTime(const WorldMember& m, const QDate& d) const;
    // The member's check-ins from..to (inclusive), oldest first.
    QList<QDateTime> visitsBetween(const WorldMember& m, const QDate& from, const QDate& to) const;
    // Today's entrances so far (an entrance at the desk adds one), oldest first.
    QList<QPair<int, QDateTime>> entrancesToday() const;
    // The time the demo's day had reached for its entrances when the gym was
    // built: then, or the evening's close before the morning opening (a
    // whole day to show). Later entrances are the desk's.
    QDateTime entrancesNow() const;
    // A member's entrance at the desk now: it counts for the streak and the
    // visits. Stamped no earlier than entrancesNow(), so it is the newest of
    // the day; returns the time it was stamped with.
    QDateTime addEntrance(const QString& memberId, const QDateTime& at);
    bool enteredToday(const QString& memberId) const;

    // A new regular member (an import, a registration at the desk, an
    // accepted invitation): added after the others and found by every role.
    WorldMember& addMember(WorldMember m);
    // A client account that joined the gym (imported, registered): a regular
    // member with the account's name and e-mail, the rest drawn.
    WorldMember& addAccountMember(const GymAccount& account);

    // A plan given or changed at the desk: the member's subscription on it from `from`.
    void startPlan(WorldMember& m, int planIndex, const QDate& from);
    int planIndexOf(const QString& planId) const;

    // Where the member stands, one word for every role: "new" (joined in the
    // last two weeks), "active" (came in the last 7 days), "at_risk" (8 to
    // 20 days), "churning" (longer, or no plan running), "guest", "day".
    QString pipelineStatus(const WorldMember& m) const;

    // A weigh-in of the member on a day (logged by the member or a professional):
    // the latest is today's weight for every role.
    void logWeighIn(WorldMember& m, const QDate& day, double kg);

    // Works out the visit figures again (after entrances).
    void refreshVisits(WorldMember& m) const;

    QHash<QString, QList<QDateTime>> deskEntrances;  // member id -> today's entrances at the desk
};

// The demo world of one fake gym: each demo gym's model, built on first use.
class GymWorld {
public:
    explicit GymWorld(FakeGym& gym);
    ~GymWorld();

    // The gym of that id ("g1", "g2", "g3"; any other id: a small gym of its own).
    WorldGym& gym(const QString& gymId);
    // The same gym, held (the owner's bundles keep it while they write).
    std::shared_ptr<WorldGym> share(const QString& gymId);
    bool isBuilt(const QString& gymId) const;
    // The member of that id in whichever gym was built (nullptr: none).
    WorldMember* findMember(const QString& id);
    // The gym a member belongs to (nullptr: none built holds the id).
    WorldGym* gymOfMember(const QString& id);

    // The large gym: Milano with this many regular members (0: the demo's
    // own size) and a year of the large gym's payments, lessons, receipts
    // and conversations. Set before Milano is first asked for (setting it
    // again builds Milano afresh).
    void setLargeGym(int members);
    int largeGymMembers() const { return m_largeGym; }

    // An account added to the fake gym: a member (a client) or one of the
    // team (a professional, a receptionist) of its gyms already built.
    void accountAdded(const GymAccount& account);

private:
    FakeGym& m_gym;
    QHash<QString, std::shared_ptr<WorldGym>> m_gyms;
    int m_largeGym = 0;
};

// The member a client account is in its (first) gym, or nullptr (not a client,
// or not a member of a demo gym).
WorldMember* worldMemberOf(FakeGym& gym, const GymAccount& account);
WorldGym* worldGymOf(FakeGym& gym, const GymAccount& account);

// Milano's size in the large gym (the program's "--large-gym", the
// benchmarks and the soak).
constexpr int kLargeGymMembers = 5000;
// The large gym's year of payments, month of lessons, receipts of a day,
// conversation length and inbox.
constexpr int kLargeGymPayments = 20000;
constexpr int kLargeGymLessonsPerMonth = 2000;
constexpr int kLargeGymReceiptsPerDay = 300;
constexpr int kLargeGymConversationMessages = 50000;
constexpr int kLargeGymInboxConversations = 500;

// A gym of the demo world built on its own (not behind a fake gym), as of
// `now`: what the benchmarks and the sample files use. `accounts` join as
// in the fake gym; `members` > 0 makes it that large.
std::shared_ptr<WorldGym> buildWorldGym(const QString& gymId, const QString& gymName, const QDateTime& now,
                                        const QList<GymAccount>& accounts, int members = 0);

// The offers a gym starts with, and how an offer reads and takes its part
// off a price (fake_gym_world_offers.cpp): "-20%", "-5,00 €" as every screen
// words it; the active offers for a plan, for a new member or a renewal.
QList<QJsonObject> worldOffers(const WorldGym& g);
QString offerDiscountText(const QJsonObject& offer);
qint64 offerDiscountedCents(const QJsonObject& offer, qint64 priceCents);
QList<QJsonObject> applicableOffers(const WorldGym& g, const CataloguePlan& plan, bool newMember);

// The named professionals' appointments of a gym (fake_gym_world_agenda.cpp).
void addWorldAppointments(WorldGym& g);

// A body drawn from a member's seed (height, weight, body fat, goal, targets).
WorldBody drawnWorldBody(quint32 seed, bool female);

// A deterministic generator (splitmix64), the same on every platform.
class DemoRandom {
public:
    explicit DemoRandom(quint64 seed) : m_state(seed) {}
    quint64 next();
    int below(int n);                      // 0 … n-1
    bool chance(int percent);              // true in about percent out of 100
    template <class T>
    const T& pick(const QList<T>& list) {
        return list.at(below(int(list.size())));
    }

private:
    quint64 m_state;
};

}  // namespace fake
