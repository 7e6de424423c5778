#pragma once
// The demo owner's gym as data: about 300 members with their plans and
// subscription periods, a month of check-ins, two months of payments, plans,
// offers, courses, facilities, the team and their shifts. Generated from a
// fixed seed per gym and dated from the day it is built, so every run shows
// the same gym "as of today". Money is kept in integer cents; the bundles
// turn it into euros only when they are written.

#include "support/fake_plan_catalogue.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <optional>

namespace fake {

struct GymAccount;

// The gym's plans are the catalogue's (fake_plan_catalogue.h).
using OwnerDemoPlan = CataloguePlan;

struct OwnerDemoMember {
    QString id;
    QString firstName;
    QString lastName;
    QString email;
    QString phone;
    QDate joined;
    // Regular members have a plan; guests (members of another gym) and day
    // visitors have none.
    int planIndex = -1;
    QDate periodStart;
    QDate periodEnd;    // the end of the paid period (past for a lapsed subscription)
    bool guest = false;
    bool dayVisitor = false;
    int trainerIndex = -1;  // into OwnerDemoGym::team, or none
    QDate certificateExpiry;
    // From the check-ins.
    int visits30 = 0;
    std::optional<int> daysSinceLastVisit;  // none: never came
    int bestStreak = 0;                     // longest run of consecutive visit days
    qint64 spentCents = 0;                  // payments of the last two months

    QString name() const { return firstName + QLatin1Char(' ') + lastName; }
    QString username() const;
    bool hasActiveSubscription(const QDate& today) const { return planIndex >= 0 && periodEnd >= today; }
};

struct OwnerDemoTeamMember {
    QString id;
    QString username;
    QString firstName;
    QString lastName;
    QString role;     // "trainer", "staff", "nutritionist"
    QString subRole;  // "reception", "istruttore" …
    QStringList specialties;
    int commissionPercent = 0;
    bool canManageShifts = false;

    QString name() const { return firstName + QLatin1Char(' ') + lastName; }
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

struct OwnerDemoGym {
    QString gymId;
    QString gymName;
    QString address;
    QDate today;
    QDateTime now;
    QList<OwnerDemoPlan> plans;
    QList<OwnerDemoMember> members;
    QList<OwnerDemoTeamMember> team;
    QList<OwnerDemoTeamMember> pendingTeam;
    QList<OwnerDemoCheckin> checkins;  // the last 30 days, oldest first
    QList<OwnerDemoPayment> payments;  // from the first day of last month, oldest first
    QList<OwnerDemoActivityType> activityTypes;
    QList<OwnerDemoFacility> facilities;
    QList<OwnerDemoCourse> courses;

    // The shifts of the team on the days from..to (at most 62 days).
    QList<OwnerDemoShift> shiftsBetween(const QDate& from, const QDate& to) const;
    int activeSubscriptions(int planIndex) const;
};

// The demo data of one gym ("g1": the big one in Milano, about 300 members;
// any other id: a smaller gym), as of `now`. The accounts of the fake gym
// that belong to it join in: its trainers, nutritionists and staff as the
// team, its clients as members.
std::shared_ptr<const OwnerDemoGym> buildOwnerDemoGym(const QString& gymId, const QString& gymName,
                                                      const QDateTime& now, const QList<GymAccount>& accounts);

// A one-page receipt PDF of text lines (Helvetica, no compression) on a page
// of width × height points; characters beyond ASCII become "?" ("€": "EUR").
QByteArray receiptPdfBytes(const QList<QString>& lines, int width, int height);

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
