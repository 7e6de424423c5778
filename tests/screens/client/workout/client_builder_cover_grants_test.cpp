// Two things of the client's workout builder around a workout's own
// identity: the cover (the picker beside the title on the first step shows
// the workout's cover, a picked image is uploaded and saved as the workout's
// "image_url", removing it saves none) and the exercises a trainer shared,
// saved into the client's own from an entry's detail.

#include "screens/client/workout/client_workout_builder.h"

#include "core/router.h"
#include "models/client_workout_builder.h"
#include "providers/client_data_providers.h"
#include "support/fake_backend.h"
#include "support/fake_client_plans.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "utils/cardio.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/builder/client_builder_first_step.h"
#include "widgets/builder/client_builder_state.h"
#include "widgets/file_pickers.h"
#include "widgets/library/plan_cover_picker.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace builder_cover_grants_test {

using testsupport::waitUntil;
using testsupport::waitUntilAdvancing;

// Runs the builder page in a bare navigator instead of the whole application. The window owns the
// navigator and its pages, and a placeholder page lies at the bottom, so a depth of 1 means that
// the builder has closed.
class BuilderCoverTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Signed in before any page is built, because the builder takes the session's container
        // and loads the client's library through it.
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new core::Navigator(nullptr, window.get());
        layout->addWidget(navigator);
        navigator->pushPage(new QLabel(QStringLiteral("below")));
        window->show();
        // click() sends its events to the native window, so the window has to be exposed before a
        // test starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        // The answer is read when the dialog is asked for, not now, so a test can set pickAnswer
        // later. The callback holds this fixture, which is why TearDown clears it.
        setFileDialogForTesting([this](const FileDialogRequest&) { return pickAnswer; });
    }
    void TearDown() override {
        // The window goes first: its pages use the session's container, which the base takes down
        // last.
        window.reset();
        setFileDialogForTesting({});
        SessionTest::TearDown();
    }
    // The demo's core workout with a cover, opened in the builder and taken
    // back to the first step.
    ClientWorkoutBuilderPage* openOnFirstStep() {
        QJsonObject core;
        for (const QJsonValue& v : fake::demoLibraryBundle().value("workouts").toArray())
            if (v.toObject().value("id") == QLatin1String("w-core")) core = v.toObject();
        // Replaces whatever cover the demo workout has with a known one, whose path cannot be
        // mistaken for an uploaded cover.
        core.insert("image_url", QStringLiteral("/media/old-cover.jpg"));
        auto* page = new ClientWorkoutBuilderPage(session->container(), core);
        navigator->pushPage(page);
        // EXPECT is used here because the function returns a value, and ASSERT works only in
        // functions returning void.
        EXPECT_TRUE(waitUntil([&] { return !page->state().libraryLoading; }));
        // A page given an existing workout opens on its last step, so two steps back lead from 2
        // through 1 to 0.
        page->prevStep();
        page->prevStep();
        EXPECT_EQ(page->step(), 0);
        QCoreApplication::processEvents();
        return page;
    }
    void click(QWidget* w) {
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        // The click goes to the window at the widget's centre, not to the widget itself. Qt then
        // finds the target as for a real mouse, so something lying on top would receive the click
        // instead.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(window.get(), w->rect().center()));
        QCoreApplication::processEvents();
    }
    // Forward through the three steps; the body the update sent.
    QJsonObject saveAndRead(ClientWorkoutBuilderPage* page) {
        // Counted beforehand so that the wait below needs one PUT more than there were, and an
        // earlier save cannot satisfy it.
        const int before = backend.count("PUT", "/api/client/workout/w-core");
        // From step 0 the first two clicks lead to 1 and 2; the third, on the last step, saves.
        // The page must therefore be on the first step when this is called.
        click(page->primaryButton());
        click(page->primaryButton());
        EXPECT_EQ(page->step(), 2);
        click(page->primaryButton());
        EXPECT_TRUE(backend.waitForRequests("PUT", "/api/client/workout/w-core", before + 1));
        EXPECT_TRUE(waitUntil([&] { return navigator->depth() == 1; })) << "the page closes after the save";
        return backend.requests("PUT", "/api/client/workout/w-core").last().jsonObject();
    }
    // The file has a fixed name in the fixture's folder, so it stays readable during the upload
    // and a second call overwrites it.
    QString writePicked() {
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(QColor(0xFF, 0x37, 0x00));
        const QString path = folder.filePath(QStringLiteral("cover.png"));
        image.save(path, "PNG");
        return path;
    }

    std::unique_ptr<QWidget> window;
    // Owned by the window, so the pointer is no longer valid once TearDown has reset it.
    core::Navigator* navigator = nullptr;
    QTemporaryDir folder;
    // Empty until a test fills it, which makes the dialog answer that no file was picked.
    QStringList pickAnswer;
};

TEST_F(BuilderCoverTest, APickedCoverIsUploadedAndSavedWithTheWorkout) {
    ClientWorkoutBuilderPage* page = openOnFirstStep();
    PlanCoverPicker* picker = page->coverPicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->isVisible());
    EXPECT_TRUE(picker->hasImage()) << "the workout's own cover";
    // Beside the title, on its left.
    const QWidget* title = page->firstStep()->findChild<QWidget*>(QStringLiteral("builderTitle"));
    ASSERT_TRUE(title);
    // Both positions are mapped to the window because the two widgets may have different parents,
    // whose own coordinates could not be compared.
    EXPECT_LT(picker->mapTo(window.get(), QPoint()).x(), title->mapTo(window.get(), QPoint()).x());

    pickAnswer = {writePicked()};
    click(picker);
    // hasImage() was already true for the old cover and proves nothing here. The wait looks for
    // "plan-covers" in the model's address, which "/media/old-cover.jpg" does not contain.
    ASSERT_TRUE(waitUntil([&] { return !picker->isUploading() && page->state().model.coverUrl &&
                                       page->state().model.coverUrl->contains(QStringLiteral("plan-covers")); }));
    const QString uploaded = *page->state().model.coverUrl;
    EXPECT_EQ(backend.count("POST", "/api/uploads/plan-cover/complete"), 1);
    EXPECT_TRUE(picker->hasImage());

    const QJsonObject body = saveAndRead(page);
    // Compared with the address the model held before the save, so the cover sent is the one the
    // upload produced.
    EXPECT_EQ(body.value("image_url").toString(), uploaded);
    EXPECT_EQ(body.value("title").toString(), QStringLiteral("Core e addominali")) << "the rest of the workout is kept";
}

TEST_F(BuilderCoverTest, RemovingTheCoverSavesNone) {
    ClientWorkoutBuilderPage* page = openOnFirstStep();
    PlanCoverPicker* picker = page->coverPicker();
    ASSERT_TRUE(picker && picker->removeBadge());
    click(picker->removeBadge());
    EXPECT_FALSE(page->state().model.coverUrl);
    EXPECT_FALSE(picker->hasImage());
    const QJsonObject body = saveAndRead(page);
    // The key must be present and null. A missing key would read as undefined in Qt, which
    // isNull() does not accept, so this check tells the two failures apart.
    ASSERT_TRUE(body.contains("image_url"));
    EXPECT_TRUE(body.value("image_url").isNull());
    EXPECT_EQ(backend.count("POST", "/api/uploads/plan-cover/complete"), 0);
}

TEST_F(BuilderCoverTest, ATrainersSharedExerciseIsSavedFromItsEntryDetail) {
    // The demo trainer shared "Spinte manubri inclinata" with the client.
    QJsonObject workout{{"id", "w-core"},
                        {"title", "Petto e core"},
                        {"exercises", QJsonArray{QJsonObject{{"name", "Spinte manubri inclinata"}, {"sets", 4}, {"reps", "10"}, {"rest", 90}},
                                                 QJsonObject{{"name", "Crunch inverso"}, {"sets", 3}, {"reps", "15"}, {"rest", 45}}}}};
    // The workout is built here, with one exercise the trainer shared and one he did not. It opens
    // directly on step 2, where the entry cards are.
    auto* page = new ClientWorkoutBuilderPage(session->container(), workout);
    navigator->pushPage(page);
    ASSERT_TRUE(waitUntil([&] { return !page->state().libraryLoading; }));
    ASSERT_EQ(page->step(), 2);
    // Searches the window anew on each call and returns the first visible match, because a dialog
    // opened again need not be the same widget. Pending events run first, so a change just made is
    // seen.
    auto shown = [&](const char* name) -> QWidget* {
        QCoreApplication::processEvents();
        for (QWidget* w : window->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (w->isVisible()) return w;
        return nullptr;
    };
    // The card is chosen by its "entryName" property. A name with no visible card clicks nothing,
    // and the wait then ends in false.
    auto openDetail = [&](const QString& entry) {
        for (QWidget* card : window->findChildren<QWidget*>(QStringLiteral("entryCard")))
            if (card->isVisible() && card->property("entryName").toString() == entry) click(card->findChild<QWidget*>(QStringLiteral("entryInfo")));
        return waitUntil([&] { return shown("exerciseDetailDialog") != nullptr; });
    };
    auto closeDetail = [&] {
        click(shown("detailDialogClose"));
        return waitUntilAdvancing(clock, [&] { return !shown("exerciseDetailDialog"); });
    };
    auto saveLabel = [&] {
        // The cast is unchecked, so "detailDialogSave" must remain the name of an AppActionButton.
        // Without the button the cast keeps the null and the label reads as empty.
        auto* b = static_cast<AppActionButton*>(shown("detailDialogSave"));
        return b ? b->label() : QString();
    };
    // Gives an empty text when there is no toast or it has no message label, so it can be polled
    // at any moment.
    auto toast = [] {
        QWidget* t = currentAppToast();
        auto* l = t ? t->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return l ? l->text() : QString();
    };

    // An exercise nobody shared offers no saving.
    ASSERT_TRUE(openDetail(QStringLiteral("Crunch inverso")));
    EXPECT_FALSE(shown("detailDialogSave"));
    ASSERT_TRUE(closeDetail());

    // A failed save says why and leaves the exercise unsaved.
    backend.script("POST", "/api/client/shared-exercises/sh-1/save", fake::Reply::detail(503, QStringLiteral("Riprova più tardi")), 1);
    ASSERT_TRUE(openDetail(QStringLiteral("Spinte manubri inclinata")));
    EXPECT_EQ(saveLabel(), QStringLiteral("Salva nei miei esercizi"));
    click(shown("detailDialogSave"));
    ASSERT_TRUE(waitUntil([&] { return toast().startsWith(QStringLiteral("Non salvato: ")); })) << toast().toStdString();
    EXPECT_TRUE(toast().contains(QStringLiteral("Riprova più tardi")));
    // The label has to return to the offer before the second click, as the same open dialog is
    // used to try again.
    EXPECT_TRUE(waitUntil([&] { return saveLabel() == QStringLiteral("Salva nei miei esercizi"); })) << saveLabel().toStdString();

    // The second try saves it; the grants are read again and show it saved.
    const int grantReads = backend.count("GET", "/api/client/shared-exercises");
    click(shown("detailDialogSave"));
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("\"Spinte manubri inclinata\" salvato nei tuoi esercizi"); }))
        << toast().toStdString();
    EXPECT_TRUE(waitUntil([&] { return saveLabel() == QStringLiteral("Salvato"); })) << saveLabel().toStdString();
    EXPECT_EQ(backend.count("POST", "/api/client/shared-exercises/sh-1/save"), 2);
    ASSERT_TRUE(closeDetail());
    ASSERT_TRUE(waitUntilAdvancing(clock, [&] { return backend.count("GET", "/api/client/shared-exercises") > grantReads; }))
        << "the grants reload after a save";
    // The dialog reads the grants it opens with: the reloaded ones name the saved copy.
    ASSERT_TRUE(waitUntil([&] {
        // The counted request shows only that the reload was sent. Opening the dialog before its
        // answer arrived could still show the old grants, so the provider's value is awaited too.
        const auto grants = session->container().read(sharedExercisesProvider);
        return grants.hasValue() &&
               isSharedGrantSaved(sharedGrantFor(grants.value(), QJsonObject{{"name", "Spinte manubri inclinata"}}));
    })) << "the reloaded grants arrive";
    ASSERT_TRUE(openDetail(QStringLiteral("Spinte manubri inclinata")));
    EXPECT_EQ(saveLabel(), QStringLiteral("Salvato")) << "shown as saved when opened again";
}

}  // namespace builder_cover_grants_test
