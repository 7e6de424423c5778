#pragma once
// The backend side of the trainer library backup: GET
// "/api/trainer/library/export" answers the trainer's library as one
// document ("format" "mvdoc", its folders of both trees, workouts, splits and
// own exercises); POST "/api/trainer/library/import" checks the whole
// document first and then adds what the library lacks (same name = already
// there), so a refused document changes nothing. The demo trainer's library
// is the shared demo one; every other trainer has a library of their own,
// empty at first, that only these two routes read and write.

#include "support/fake_trainer_demo.h"

#include <functional>

namespace fake {

class FakeGym;
struct GymCall;

struct BackupLibrary {
    trainer_demo::DemoLibrary* library = nullptr;
    QList<QJsonObject>* ownExercises = nullptr;
};
// The library of the demo trainer, or none for any other account.
using DemoLibraryOf = std::function<BackupLibrary(const GymCall&)>;

void addLibraryBackupRoutes(FakeGym& gym, DemoLibraryOf demoLibrary);

}  // namespace fake
