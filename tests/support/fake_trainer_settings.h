#pragma once
// The backend side of the trainer's settings, kept for the run:
//  - the public profile: POST "/api/profile/bio" (at most 300 characters),
//    "/api/profile/specialties" (a list, or the nutritionists' one text
//    "a, b"), "/api/profile/picture/complete" and DELETE
//    "/api/profile/picture", reflected in "/api/trainer/data" and
//    "/api/nutritionist/data";
//  - the plans overview (GET "/api/trainer/plans-overview": the trainer's own
//    offerings and Stripe state, the terms of the gym worked for now) and the
//    pack clients (GET "/api/trainer/pt-packs"); the demo trainer works for
//    Milano (online payments, 70 %, a percent and a euro offer, two packs,
//    six clients with an active pack and one expired, rate 45 set by the
//    trainer) and Torino (desk payments, the rate set by the gym);
//    "/api/trainer/switch-gym" changes which one the overview reads;
//  - the offerings (POST, PATCH, DELETE "/api/trainer/offerings", 422 with a
//    "detail" under €0.50), the session rate (403 where the gym sets it) and
//    the weekly availability (422 for a range that does not read);
//  - the showcase: GET "/api/trainers/:id/showcase" and PUT
//    "/api/trainer/showcase" (400 over six, 422 for a programme that is not
//    the trainer's own);
//  - PUT "/api/trainer/account" (trainers and nutritionists): the current
//    password must match (400 "Password errata"), a username of someone else is refused, a new e-mail answers
//    "email_changed".

#include "support/fake_trainer_demo.h"

#include <QHash>
#include <functional>
#include <memory>

namespace fake {

class FakeGym;
struct GymCall;

// The trainer's own library (the demo trainer's; none for other accounts).
using TrainerLibraryOf = std::function<const trainer_demo::DemoLibrary*(const GymCall&)>;

struct TrainerProfileEdits {
    std::optional<QString> bio;
    std::optional<QString> specialties;
    // Set once the picture was changed or removed (null: removed).
    std::optional<QJsonValue> picture;
};

class TrainerSettingsStore {
public:
    // The edits of the trainer's public profile put over a "/api/trainer/data" bundle.
    void applyTo(QJsonObject& bundle, const QString& userId) const;
    QHash<QString, TrainerProfileEdits> profiles;
    // The stored weekly availability of each trainer.
    QHash<QString, QJsonArray> availability;
};

std::shared_ptr<TrainerSettingsStore> addTrainerSettingsRoutes(FakeGym& gym, TrainerLibraryOf libraryOf);
// The profile edits kept by that gym's routes (every professional's bio,
// specialties and picture go through them); none before they were added.
std::shared_ptr<const TrainerSettingsStore> profileEditsOf(const FakeGym& gym);

}  // namespace fake
