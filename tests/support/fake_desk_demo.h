#pragma once
// The pieces the front desk demo's parts share (fake_desk_*.cpp): the demo
// accounts' ids, the mutable desk of each gym over its gym in the demo
// world, the member's name, username, picture, record and certificate
// state, and the route families each part registers. In a namespace of their own so that
// they cannot meet another file's in a unity build. Callers outside the
// desk fake use fake_desk_data.h.

#include "support/fake_gym.h"
#include "support/fake_gym_world.h"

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

// A member of the desk is a member of the gym in the demo world.
using MemberSeed = WorldMember;

QString fullName(const WorldMember& m);
QString usernameOf(const WorldMember& m);
// A member's picture: the member's own, null for one without.
QJsonValue pictureOf(const WorldMember& m);

// The mutable desk of one gym: what only the desk keeps (uploaded files,
// transfers, day passes, shift requests, pack requests, cards); the members,
// their paperwork, plans and entrances are the gym's in the world.
struct Desk {
    QString gymId;
    QString gymName;
    std::shared_ptr<WorldGym> world;
    QHash<QString, QString> certFileName;    // member id -> file name of an upload at the desk
    QHash<QString, QByteArray> certFile;     // member id -> the uploaded bytes
    QHash<QString, QString> certReason;      // member id -> why the certificate was refused
    QList<QJsonObject> transfers;
    QList<QJsonObject> dayPasses;
    QHash<QString, QJsonObject> shiftRequests;  // shift id -> request
    QSet<QString> seededShiftRequests;          // workers whose demo requests are in place
    int nextId = 900;
    QHash<QString, QByteArray> registrationPhotos;  // member id -> image bytes
    QSet<QString> paymentsUsed;              // card payments a plan change consumed
    QList<QJsonObject> packRequests;         // personal-training packs to be paid at the desk
    QList<QJsonObject> packsSold;            // accepted requests, with the cash taken
    QHash<QString, QString> cardStatus;      // member id -> card status set by a reply-file import
    QHash<QString, QString> cardNumber;      // member id -> card number from the reply file

    // The gym's members the desk lists: the regular ones still with the gym, in the gym's order.
    QList<const WorldMember*> listed() const;
    // A member of this gym the desk serves (nullptr: not one of its members).
    const WorldMember* seed(const QString& id) const;
    WorldMember* memberToChange(const QString& id);
    // A member's place in the gym's list, from 1 (the ids of its certificate and waiver).
    int placeOf(const WorldMember& m) const;
    bool checkedIn(const QString& id) const { return world->enteredToday(id); }
};
using DeskPtr = std::shared_ptr<Desk>;

// Today's entrance of a member at the time (it counts for the member's visits).
QDateTime addCheckin(Desk& desk, const WorldMember& m, const QDateTime& at);  // the time stamped
// The desk of a gym as the demo starts it, over the gym of the world:
// transfers, pack requests and day passes.
DeskPtr makeDesk(const std::shared_ptr<WorldGym>& world);

// The desks of every gym, made on first use.
struct Desks {
    FakeGym* gym = nullptr;
    QHash<QString, DeskPtr> byGym;

    Desk& of(const GymCall& call) {
        QString gymId;
        if (const auto header = call.request.header("x-gym-id")) gymId = QString::fromUtf8(*header);
        if (gymId.isEmpty() && call.account) {
            // An owner's gym identity carries the gym's id as its user id.
            gymId = gym->gymById(call.account->userId) ? call.account->userId : call.account->gymIds.value(0);
        }
        if (gymId.isEmpty()) gymId = QStringLiteral("g1");
        DeskPtr& desk = byGym[gymId];
        // Made again when the world built the gym afresh (the large gym set after the start).
        if (!desk || desk->world != gym->world().share(gymId)) desk = makeDesk(gym->world().share(gymId));
        return *desk;
    }
};
using DesksPtr = std::shared_ptr<Desks>;

// "missing", "pending", "expired", "expiring" (30 days or less) or "valid".
QString certState(const Desk& desk, const WorldMember& m);
QString certificateWord(const WorldMember& m);
// A member as the desk's list shows it.
QJsonObject memberRecord(const Desk& desk, const WorldMember& m);
// The desk's members, without the removed ones.
QJsonArray members(const Desk& desk);
// {"success": true} with the extra keys.
Reply ok(const QJsonObject& extra = {});

// A member's medical certificate as the documents list it (fake_desk_documents.cpp).
QJsonValue certificateOf(const Desk& desk, const WorldMember& m, int index);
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
