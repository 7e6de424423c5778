#pragma once
// The demo world's named people (fake_gym_world_cast.cpp): the members and
// team of each demo gym whom the demo tells something about, before the
// world fills in what the tables leave open. The rest of each gym is made
// up by fake_gym_world_build.cpp.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace fake::world_cast {

// One named member. Numbers left at their "unset" value are made up from the id.
struct NamedMember {
    QString id;
    QString username;
    QString first;
    QString last;
    bool female = true;
    // The desk's facts: the subscription as the desk words it, the plan's
    // name (a catalogue plan, or the trial week), the days to its end; the
    // certificate and the days to its expiry; the waiver.
    QString subscription;  // "" without one
    QString plan;
    int planEndsInDays = 0;
    QString certificate = QStringLiteral("valid");  // "valid", "expiring", "expired", "pending", "rejected", "missing"
    int certificateExpiresInDays = 180;
    bool waiverSigned = true;
    bool waiverSecondSignature = true;  // the onerous clauses signed too
    // The professionals: "trainer" is a team id (empty: none), the rank in
    // the trainer's list, the programme (an index of the demo splits; -1:
    // waiting for one) and whether the profile is private.
    QString trainerId;
    int trainerRank = -1;
    int splitIndex = -1;
    bool privateProfile = false;
    bool nutritionist = false;
    QString practiceStatus;  // the nutritionist's word: "Active", "At Risk", "paused", "new"
    // Training: a run of visit days ending today (0: drawn), days without a
    // visit up to today, the gems of the app's league.
    int streak = 0;
    int quietDays = 0;
    int gems = 0;
    QString bio;
    QString picture;  // a file of the demo media, or empty
    // The body (weight 0: drawn from the id).
    double weightKg = 0;
    double goalKg = 0;
    double bodyFatPct = 0;
    int heightCm = 0;
    int calories = 0, protein = 0, carbs = 0, fat = 0;
    QString goal;
    QString birthDate;  // ISO; empty: drawn
    QString email;      // empty: the username's
    QString phone;      // empty: drawn
    int joinedDaysAgo = 0;  // 0: drawn
};

struct NamedStaff {
    QString id;
    QString username;
    QString first;
    QString last;
    QString role;
    QString subRole;
    QStringList specialties;
    int commissionPercent = 0;
    double sessionRate = 0;
    QString picture;
    bool canManageShifts = false;
    bool keepsHours = true;  // false: never set working hours for appointments
};

// The named members of a gym, in the order the desk lists them.
QList<NamedMember> namedMembers(const QString& gymId);
// The gym's own team beside the accounts of its professionals and staff.
QList<NamedStaff> namedTeam(const QString& gymId);
// The professional waiting for the owner's approval.
NamedStaff pendingProfessional(const QString& gymId);
// The regular size of the gym (named and made-up members; none in a gym just opened).
int gymSize(const QString& gymId);
// The address and city of the gym.
QString gymAddress(const QString& gymId);
QString gymCity(const QString& gymId);

}  // namespace fake::world_cast
