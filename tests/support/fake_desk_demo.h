#pragma once
// The pieces the front desk demo's parts share (fake_desk_*.cpp): the demo
// accounts' ids, a member's seed and the mutable desk of each gym, the
// member's name, username, picture, record and certificate state, and the
// route families each part registers. In a namespace of their own so that
// they cannot meet another file's in a unity build. Callers outside the
// desk fake use fake_desk_data.h.

#include "support/fake_gym.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>

namespace fake::desk_demo {

inline const QString kDemoStaff = QStringLiteral("demo.staff");
// The desks' receptionists: demo.staff at Milano, the others' added by addDemoReceptions.
bool isDemoReception(const QString& username);
inline const char* const kClientUserId = "3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01";
inline const char* const kTrainerUserId = "7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02";
inline const char* const kNutritionistUserId = "b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03";
inline const char* const kStaffUserId = "e9a4c7d2-3b5f-4a1e-9c86-7d2b0e4f6c04";

// A day from today as YYYY-MM-DD, a time as HH:mm, a UTF-8 text.
QString day(int offset);
QString clock(const QDateTime& t);
QString u8(const char* text);

// One member of a demo gym, before it becomes the desk's JSON.
struct MemberSeed {
    const char* id;
    const char* first;
    const char* last;
    const char* subscription;  // nullptr: no subscription (pays cash)
    const char* plan;
    int planEndsInDays;
    const char* certificate;  // "valid", "expiring", "expired", "pending", "rejected", "missing"
    int certificateExpiresInDays;
    bool waiverSigned;
};

QString fullName(const MemberSeed& m);
QString usernameOf(const MemberSeed& m);
// A member's picture: the demo account's own, none for the others.
QJsonValue pictureOf(const MemberSeed& m);

// The mutable desk of one gym.
struct Desk {
    QString gymId;
    QString gymName;
    QList<MemberSeed> seeds;
    QList<QJsonObject> checkins;             // newest first
    QHash<QString, QString> certApproval;    // member id -> "approved" | "pending" | "rejected"
    QHash<QString, QString> certExpiry;      // member id -> YYYY-MM-DD
    QHash<QString, QString> certFileName;    // member id -> file name of an upload at the desk
    QHash<QString, QByteArray> certFile;     // member id -> the uploaded bytes
    QHash<QString, QString> certReason;      // member id -> why the certificate was refused
    QSet<QString> removedMembers;
    QList<QJsonObject> transfers;
    QList<QJsonObject> dayPasses;
    QHash<QString, QJsonObject> shiftRequests;  // shift id -> request
    QSet<QString> seededShiftRequests;          // workers whose demo requests are in place
    int nextId = 900;
    QHash<QString, QString> planOf;          // member id -> plan name given at the desk
    QHash<QString, QByteArray> registrationPhotos;  // member id -> image bytes
    QSet<QString> paymentsUsed;              // card payments a plan change consumed
    QList<QJsonObject> packRequests;         // personal-training packs to be paid at the desk
    QList<QJsonObject> packsSold;            // accepted requests, with the cash taken
    QHash<QString, QString> cardStatus;      // member id -> card status set by a reply-file import
    QHash<QString, QString> cardNumber;      // member id -> card number from the reply file

    const MemberSeed* seed(const QString& id) const {
        for (const MemberSeed& m : seeds)
            if (QLatin1String(m.id) == id) return &m;
        return nullptr;
    }
    bool checkedIn(const QString& id) const {
        for (const QJsonObject& c : checkins)
            if (c.value("member_id").toString() == id) return true;
        return false;
    }
};
using DeskPtr = std::shared_ptr<Desk>;

// Today's entrance of a member at the time, on top of the desk's list.
void addCheckin(Desk& desk, const MemberSeed& m, const QDateTime& at);
// The desk of a gym as the demo starts it: its members (the large gym's for
// `members` > 0 at Milano), certificates, today's entrances, transfers,
// pack requests and day passes.
DeskPtr makeDesk(const QString& gymId, const QString& gymName, int members);

// The desks of every gym, made on first use.
struct Desks {
    FakeGym* gym = nullptr;
    QHash<QString, DeskPtr> byGym;
    int largeGymMembers = 0;  // setLargeGymMembers

    Desk& of(const GymCall& call) {
        QString gymId;
        if (const auto header = call.request.header("x-gym-id")) gymId = QString::fromUtf8(*header);
        if (gymId.isEmpty() && call.account) {
            // An owner's gym identity carries the gym's id as its user id.
            gymId = gym->gymById(call.account->userId) ? call.account->userId : call.account->gymIds.value(0);
        }
        if (gymId.isEmpty()) gymId = QStringLiteral("g1");
        DeskPtr& desk = byGym[gymId];
        if (!desk) {
            const GymInfo* info = gym->gymById(gymId);
            desk = makeDesk(gymId, info ? info->name : gymId, largeGymMembers);
        }
        return *desk;
    }
};
using DesksPtr = std::shared_ptr<Desks>;

// "missing", "pending", "expired", "expiring" (30 days or less) or "valid".
QString certState(const Desk& desk, const MemberSeed& m);
// A member as the desk's list shows it.
QJsonObject memberRecord(const Desk& desk, const MemberSeed& m);
// The desk's members, without the removed ones.
QJsonArray members(const Desk& desk);
// {"success": true} with the extra keys.
Reply ok(const QJsonObject& extra = {});

// A member's medical certificate as the documents list it (fake_desk_documents.cpp).
QJsonValue certificateOf(const Desk& desk, const MemberSeed& m, int index);
// The rights the caller works with at the desk (fake_desk_shifts.cpp).
QJsonObject myPermissions(const FakeGym& gym, const GymCall& call);

// The route families, one per part.
void addMemberRoutes(FakeGym& gym, const DesksPtr& desks);            // fake_desk_members.cpp
void addEntranceRoutes(FakeGym& gym, const DesksPtr& desks);          // fake_desk_entrances.cpp
void addDocumentRoutes(FakeGym& gym, const DesksPtr& desks);          // fake_desk_documents.cpp
void addSportsCardRoutes(FakeGym& gym, const DesksPtr& desks);        // fake_desk_sports_cards.cpp
void addSalesRoutes(FakeGym& gym, const DesksPtr& desks);             // fake_desk_sales.cpp
void addTransferAndShiftRoutes(FakeGym& gym, const DesksPtr& desks);  // fake_desk_shifts.cpp

}  // namespace fake::desk_demo
