#pragma once
// The demo trainer signed in over a shown window, for the library's forms
// and dialogs: the trainer service, the demo clients and library as the
// backend has them, and helpers to reach the pickers.

#include "widgets/account_sheets_fixture.h"
#include "widgets/recording_sounds.h"

#include "models/trainer_profile.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "widgets/builder_paint.h"
#include "widgets/library/library_form_fields.h"
#include "widgets/search_field.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QListView>

namespace testsupport {

inline const QString kGiuliaId = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");

class LibraryFormsTest : public AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        AppSounds::setBackend(&sounds);
        // Pictures at another window size: MOVARA_SCREENSHOT_SIZE=1440x900.
        const QStringList size = qEnvironmentVariable("MOVARA_SCREENSHOT_SIZE").split(QLatin1Char('x'));
        if (size.size() == 2) window->resize(size.at(0).toInt(), size.at(1).toInt());
        beforeSignIn();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
        service = c().read(trainerServiceProvider);
        profile = run(service->getTrainerData());
        ASSERT_FALSE(profile.clients.isEmpty());
        ASSERT_FALSE(profile.workouts.isEmpty());
    }
    void TearDown() override {
        AccountSheetsTest::TearDown();
        AppSounds::setBackend(nullptr);
    }
    // What a test sets up in the backend before the trainer's data is first read.
    virtual void beforeSignIn() {}
    TrainerClient client(const QString& id) const {
        for (const TrainerClient& c : profile.clients)
            if (c.id == id) return c;
        return {};
    }
    // A workout with two of the demo trainer's own exercises (so the sharing question comes).
    QJsonObject ownExerciseWorkout() {
        return run(service->createWorkout(QJsonObject{
            {"title", "Forza gambe con le mie varianti"},
            {"exercises", QJsonArray{QJsonObject{{"exercise_id", "own-001"}, {"name", "Squat con pausa e fascia elastica"}},
                                     QJsonObject{{"exercise_id", "own-002"}, {"name", "Circuito core Marco"}}}}}));
    }
    void sharing(bool enabled, bool ask) {
        run(service->setShareExercises(ask, enabled));
        // The response cache serves its copy first: read the new flags once so that copy has them.
        profile = run(service->getTrainerData());
        c().invalidate(trainerDataProvider);
        c().invalidate(trainerExercisesProvider);
    }
    QListView* pickerList() const { return shown<QListView>(QStringLiteral("pickWorkoutList")); }
    // Clicks the picker row of a workout id; false when it is not listed.
    bool pickWorkout(const QString& id) {
        settle();
        QListView* list = pickerList();
        if (!list) return false;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data(Qt::UserRole + 1).toString() != id) continue;
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
            settle();
            return true;
        }
        return false;
    }
    void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        settle();
    }
    // Types into a search field as a person would (the field reports edits only).
    void type(AppSearchField* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        field->input()->selectAll();
        QTest::keyClick(field->input(), Qt::Key_Backspace);
        QTest::keyClicks(field->input(), text);
        settle();
    }
    // Closes the top overlay entry as a tap outside would.
    void dismissTop() {
        settle();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
        settle();
    }

    std::shared_ptr<TrainerService> service;
    TrainerProfile profile;
    RecordingSoundBackend sounds;
};

}  // namespace testsupport
