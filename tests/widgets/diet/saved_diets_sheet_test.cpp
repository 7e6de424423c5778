// The saved diet plans of the demo client on the fake backend: the list
// sheet (cards, the folder filter, folders created, renamed and deleted
// from their chips, saving the current diet) and the detail sheet of one
// plan (rename, folders and cover kept in place when the backend refuses
// them, activation and deletion).

#include "widgets/diet/saved_diets_sheet.h"

#include "core/navigator_key.h"
#include "core/router.h"
#include "support/fake_diet_data.h"
#include "support/fake_gym.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/diet/saved_diet_detail_sheet.h"
#include "widgets/library/plan_cover_picker.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QTest>

namespace {

using fake::Reply;
using testsupport::waitUntil;

constexpr int kWait = 20000;  // generous: the machine may be busy

const QString kSaved = QStringLiteral("/api/client/saved-diets");
const QString kFolders = QStringLiteral("/api/client/diet-folders");

class SavedDietsSheetTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        window = std::make_unique<QWidget>();
        window->resize(1280, 860);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator = new core::Navigator(nullptr, window.get());
        column->addWidget(navigator);
        navigator->pushPage(new QWidget());
        globalNavigatorKey().attach(navigator);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
    void TearDown() override {
        globalNavigatorKey().detach(navigator);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SessionTest::TearDown();
    }

    // Opens the list sheet from the page and waits for its plans and folders.
    SavedDietsList* openList() {
        testsupport::start(showSavedDietsSheet(navigator->topPage(), session->container()), closed);
        SavedDietsList* list = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            list = shown<SavedDietsList>(QStringLiteral("savedDietsList"));
            return list && !list->isLoading() && !list->folders().isEmpty();
        }, kWait));
        return list;
    }
    QStringList shownIds(const SavedDietsList* list) const {
        QStringList ids;
        for (const QJsonObject& p : list->shownPlans()) ids << p.value(QLatin1String("id")).toVariant().toString();
        return ids;
    }
    void click(QWidget* w) {
        ASSERT_TRUE(w) << "nothing to click";
        testsupport::clickThrough(window.get(), w);
    }
    void rightClick(QWidget* w) {
        ASSERT_TRUE(w);
        QContextMenuEvent e(QContextMenuEvent::Mouse, w->rect().center(), w->mapToGlobal(w->rect().center()));
        QCoreApplication::sendEvent(w, &e);
        QCoreApplication::processEvents();
    }
    template <typename T = QWidget>
    T* shown(const QString& name) const {
        return testsupport::visibleChild<T>(window.get(), name);
    }
    // The answers on their way come in first: a late one rebuilds the list
    // or a sheet, and the widget found before it would be gone.
    bool clickWhenShown(const QString& name) {
        if (!testsupport::waitUntilQuiet()) return false;
        QWidget* target = nullptr;
        if (!waitUntil([&] { return (target = shown(name)) != nullptr; }, kWait)) return false;
        click(target);
        return true;
    }
    // The menu entry of that label, clicked once the menu shows.
    bool chooseMenuEntry(const QString& label) {
        QWidget* entry = nullptr;
        const bool found = waitUntil([&] { return (entry = testsupport::menuEntryLabelled(window.get(), label)) != nullptr; }, kWait);
        if (found) click(entry);
        return found;
    }
    // Types into the visible field of that name, replacing its text.
    bool typeInto(const QString& field, const QString& text) {
        QLineEdit* edit = nullptr;
        if (!waitUntil([&] { return (edit = shown<QLineEdit>(field)) != nullptr; }, kWait)) return false;
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QCoreApplication::processEvents();
        return edit->text() == text;
    }
    bool toastSays(const QString& text) {
        return waitUntil([&] { return testsupport::shownToastText() == text; }, kWait);
    }
    // Opens a plan's detail sheet from its card.
    SavedDietDetailSheet* openDetail(const QString& id) {
        if (!clickWhenShown(QStringLiteral("savedDietCard-") + id)) return nullptr;
        SavedDietDetailSheet* sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            sheet = shown<SavedDietDetailSheet>(QStringLiteral("savedDietDetail"));
            return sheet && !sheet->isLoading();
        }, kWait));
        return sheet;
    }

    std::unique_ptr<QWidget> window;
    core::Navigator* navigator = nullptr;
    testsupport::Pending<std::monostate> closed;
};

TEST_F(SavedDietsSheetTest, CardsReadTheirNumbersAndFoldersMatchIdsAsText) {
    struct Case {
        QJsonObject plan;
        QString line;
    };
    const QList<Case> cases{
        {{{"calories", 1849.5}, {"day_count", 6.9}, {"meal_count", 35}}, "1850 kcal · 6 giorni · 35 alimenti"},
        {{{"calories", 1600}, {"day_count", 1}, {"meal_count", 1}}, "1600 kcal · 1 giorno · 1 alimento"},
        {{{"day_count", 0}, {"meal_count", 2}}, "0 kcal · 0 giorni · 2 alimenti"},
    };
    for (const Case& c : cases) EXPECT_EQ(SavedDietsList::cardLine(c.plan), c.line);

    // A folder may hold ids as numbers and plans may have them as text, or the other way round.
    backend.script(QStringLiteral("GET"), kSaved,
                   Reply::json(QJsonObject{{"diets", QJsonArray{QJsonObject{{"id", "42"}, {"name", "Quarantadue"}},
                                                                QJsonObject{{"id", 7}, {"name", "Sette"}},
                                                                QJsonObject{{"id", "9"}, {"name", "Nove"}}}}}));
    backend.script(QStringLiteral("GET"), kFolders,
                   Reply::json(QJsonArray{QJsonObject{{"id", "f1"}, {"name", "Numeri"}, {"diet_ids", QJsonArray{42, "7"}}}, QJsonValue(3)}));
    SavedDietsList* list = openList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->folders().size(), 1) << "what is not a folder is dropped";
    EXPECT_EQ(shownIds(list), (QStringList{"42", "7", "9"}));
    click(list->folderChip(QStringLiteral("f1")));
    EXPECT_EQ(list->selectedFolder(), std::optional<QString>(QStringLiteral("f1")));
    EXPECT_EQ(shownIds(list), (QStringList{"42", "7"}));
    click(list->folderChip(QString()));
    EXPECT_EQ(list->selectedFolder(), std::nullopt);
    EXPECT_EQ(shownIds(list).size(), 3);
}

// From the keyboard: Space on a folder chip chooses it, and the focus stays
// on the chosen chip, made again for its new look; Enter on "Tutte" goes back.
TEST_F(SavedDietsSheetTest, AFolderChipIsChosenFromTheKeyboardAndKeepsTheFocus) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::kWaitMs));
    SavedDietsList* list = openList();
    ASSERT_TRUE(list);
    // The chips are made again when the folders arrive and show a moment
    // later; a hidden widget takes the focus only once it shows, so the
    // keyboard reaches a chip the person can see.
    QWidget* chip = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        chip = list->folderChip(QStringLiteral("fd-1"));
        return chip && chip->isVisible();
    }, kWait));
    chip->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(chip->hasFocus());
    QTest::keyClick(chip, Qt::Key_Space);
    EXPECT_EQ(list->selectedFolder(), std::optional<QString>(QStringLiteral("fd-1")));
    EXPECT_EQ(shownIds(list), (QStringList{"sd-1", "sd-3"}));
    EXPECT_TRUE(waitUntil([&] {
        QWidget* now = list->folderChip(QStringLiteral("fd-1"));
        return now && now->hasFocus();
    }, kWait)) << "the focus stays on the chosen chip";
    QWidget* all = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        all = list->folderChip(QString());
        return all && all->isVisible();
    }, kWait));
    all->setFocus(Qt::TabFocusReason);
    QTest::keyClick(all, Qt::Key_Return);
    EXPECT_EQ(list->selectedFolder(), std::nullopt);
    EXPECT_EQ(shownIds(list).size(), 3);
}

TEST_F(SavedDietsSheetTest, FoldersAreCreatedRenamedAndDeletedFromTheirChips) {
    SavedDietsList* list = openList();
    ASSERT_TRUE(list);
    EXPECT_EQ(shownIds(list), (QStringList{"sd-1", "sd-2", "sd-3"}));
    click(list->folderChip(QStringLiteral("fd-1")));
    EXPECT_EQ(shownIds(list), (QStringList{"sd-1", "sd-3"}));

    // Only blanks typed: nothing is created.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietsNewFolder")));
    ASSERT_TRUE(typeInto(QStringLiteral("folderNameField"), QStringLiteral("   ")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("folderNameSave")));
    ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("folderNameField")); }, kWait));
    // A name: created, trimmed, and its chip follows.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietsNewFolder")));
    ASSERT_TRUE(typeInto(QStringLiteral("folderNameField"), QStringLiteral("  Colazioni ")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("folderNameSave")));
    ASSERT_TRUE(waitUntil([&] { return list->folders().size() == 3; }, kWait));
    const QList<fake::RecordedRequest> created = backend.requests(QStringLiteral("POST"), kFolders);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.first().jsonObject(), (QJsonObject{{"name", "Colazioni"}}));

    // Renamed from its menu: the prompt starts with the folder's name.
    rightClick(list->folderChip(QStringLiteral("fd-1")));
    ASSERT_TRUE(chooseMenuEntry(QStringLiteral("Rinomina")));
    QLineEdit* field = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (field = shown<QLineEdit>(QStringLiteral("folderNameField"))) != nullptr; }, kWait));
    EXPECT_EQ(field->text(), QStringLiteral("Definizione"));
    ASSERT_TRUE(typeInto(QStringLiteral("folderNameField"), QStringLiteral("Estate")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("folderNameSave")));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), kFolders + QStringLiteral("/fd-1"), 1, kWait));
    EXPECT_EQ(backend.requests(QStringLiteral("PUT"), kFolders + QStringLiteral("/fd-1")).first().jsonObject(),
              (QJsonObject{{"name", "Estate"}}));
    ASSERT_TRUE(waitUntil([&] {
        QWidget* chip = list->folderChip(QStringLiteral("fd-1"));
        return chip && chip->accessibleName() == QStringLiteral("Estate (2)");
    }, kWait));
    EXPECT_EQ(list->selectedFolder(), std::optional<QString>(QStringLiteral("fd-1"))) << "the selection stays";

    // A refused delete changes nothing; an accepted one takes the chip away and shows every plan.
    backend.script(QStringLiteral("DELETE"), kFolders + QStringLiteral("/fd-1"), Reply::detail(500, QStringLiteral("boom")), 1);
    rightClick(list->folderChip(QStringLiteral("fd-1")));
    ASSERT_TRUE(chooseMenuEntry(QStringLiteral("Elimina")));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("DELETE"), kFolders + QStringLiteral("/fd-1"), 1, kWait));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->selectedFolder(), std::optional<QString>(QStringLiteral("fd-1")));
    rightClick(list->folderChip(QStringLiteral("fd-1")));
    ASSERT_TRUE(chooseMenuEntry(QStringLiteral("Elimina")));
    ASSERT_TRUE(waitUntil([&] { return !list->folderChip(QStringLiteral("fd-1")) && list->folders().size() == 2; }, kWait));
    EXPECT_EQ(list->selectedFolder(), std::nullopt);
    EXPECT_EQ(shownIds(list), (QStringList{"sd-1", "sd-2", "sd-3"})) << "the plans of a deleted folder stay";
}

TEST_F(SavedDietsSheetTest, SavingTheCurrentDietSendsOnlyWhatWasGiven) {
    SavedDietsList* list = openList();
    ASSERT_TRUE(list);
    // Refused: the backend's words, the sheet stays with what was typed.
    backend.script(QStringLiteral("POST"), kSaved, Reply::detail(409, QStringLiteral("Hai già 20 piani salvati")), 1);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietsSaveCurrent")));
    ASSERT_TRUE(typeInto(QStringLiteral("saveCurrentName"), QStringLiteral("  Ottobre ")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("saveCurrentButton")));
    ASSERT_TRUE(toastSays(QStringLiteral("Hai già 20 piani salvati")));
    auto* sheet = shown<SaveCurrentDietSheet>(QStringLiteral("saveCurrentDietSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isSaving());
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("  Ottobre "));
    // Stored: the name trimmed and no cover; the list reloads with the new plan.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("saveCurrentButton")));
    ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("saveCurrentDietSheet")) && shownIds(list).size() == 4; }, kWait));
    const QList<fake::RecordedRequest> posts = backend.requests(QStringLiteral("POST"), kSaved);
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts.last().jsonObject(), (QJsonObject{{"name", "Ottobre"}}));

    // Nothing typed and no cover: an empty body.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietsSaveCurrent")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("saveCurrentButton")));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kSaved, 3, kWait));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kSaved).last().jsonObject(), QJsonObject());
}

TEST_F(SavedDietsSheetTest, ARefusedRenameFolderChoiceOrCoverKeepsWhatWasChosen) {
    SavedDietsList* list = openList();
    ASSERT_TRUE(list);
    SavedDietDetailSheet* sheet = openDetail(QStringLiteral("sd-1"));
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->plan());
    EXPECT_EQ(sheet->shownName(), QStringLiteral("Definizione estate"));
    const QString path = kSaved + QStringLiteral("/sd-1");

    // Rename refused: the dialog stays with the typed name; then stored.
    backend.script(QStringLiteral("PATCH"), path, Reply::detail(500, QStringLiteral("boom")), 1);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietRename")));
    ASSERT_TRUE(typeInto(QStringLiteral("savedDietNameField"), QStringLiteral("Estate leggera")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietNameSave")));
    ASSERT_TRUE(toastSays(QStringLiteral("Nome non salvato. Riprova.")));
    ASSERT_TRUE(shown<QLineEdit>(QStringLiteral("savedDietNameField")));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("savedDietNameField"))->text(), QStringLiteral("Estate leggera"));
    EXPECT_EQ(sheet->shownName(), QStringLiteral("Definizione estate"));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietNameSave")));
    ASSERT_TRUE(waitUntil([&] { return sheet->shownName() == QStringLiteral("Estate leggera"); }, kWait));
    EXPECT_EQ(backend.requests(QStringLiteral("PATCH"), path).last().jsonObject(),
              (QJsonObject{{"name", "Estate leggera"}, {"set_image", false}}));
    EXPECT_TRUE(sheet->changed());

    // Folders: the plan's own folder starts ticked; a refusal keeps the new ticks.
    const QString folders = path + QStringLiteral("/folders");
    backend.script(QStringLiteral("POST"), folders, Reply::detail(500, QStringLiteral("boom")), 1);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietFolders")));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("savedDietFolder-fd-2")) != nullptr; }, kWait));
    click(shown(QStringLiteral("savedDietFolder-fd-1")));  // off
    click(shown(QStringLiteral("savedDietFolder-fd-2")));  // on
    ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietFoldersSave")));
    ASSERT_TRUE(toastSays(QStringLiteral("Cartelle non salvate. Riprova.")));
    ASSERT_TRUE(shown(QStringLiteral("savedDietFoldersSave"))) << "the dialog stays";
    ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietFoldersSave")));
    ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("savedDietFoldersSave")); }, kWait));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), folders).last().jsonObject(), (QJsonObject{{"folder_ids", QJsonArray{"fd-2"}}}));

    // Cover removed: refused, the stored cover comes back; accepted, it is gone.
    PlanCoverPicker* cover = sheet->coverPicker();
    ASSERT_TRUE(cover && cover->hasImage());
    backend.script(QStringLiteral("PATCH"), path, Reply::detail(500, QStringLiteral("boom")), 1);
    click(cover->removeBadge());
    ASSERT_TRUE(toastSays(QStringLiteral("Copertina non salvata. Riprova.")));
    EXPECT_TRUE(cover->hasImage());
    // This time from the keyboard: the badge is the stop after the picker, a button for a screen reader, pressed by Space.
    QAccessibleInterface* badge = QAccessible::queryAccessibleInterface(cover->removeBadge());
    ASSERT_TRUE(badge && badge->actionInterface());
    EXPECT_EQ(badge->role(), QAccessible::Button);
    EXPECT_EQ(badge->text(QAccessible::Name), QStringLiteral("Rimuovi copertina"));
    EXPECT_TRUE(badge->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(cover)->role(), QAccessible::Button);
    cover->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return cover->hasFocus(); }, kWait));
    QTest::keyClick(cover, Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return cover->removeBadge() && cover->removeBadge()->hasFocus(); }, kWait)) << "Tab reaches the badge";
    QTest::keyClick(cover->removeBadge(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("PATCH"), path) == 3; }, kWait));
    EXPECT_EQ(backend.requests(QStringLiteral("PATCH"), path).last().jsonObject(), (QJsonObject{{"image_url", ""}, {"set_image", true}}));
    ASSERT_TRUE(waitUntil([&] { return !cover->hasImage(); }, kWait));
    EXPECT_TRUE(cover->hasFocus()) << "the focus stays on the picker when its badge goes";

    // Closed with its button: the list reloads and shows the new name, filed in the other folder.
    const int loads = backend.count(QStringLiteral("GET"), kSaved);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietDetailClose")));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), kSaved, loads + 1, kWait));
    ASSERT_TRUE(waitUntil([&] {
        for (QLabel* l : list->findChildren<QLabel*>(QStringLiteral("savedDietName")))
            if (l->text() == QStringLiteral("Estate leggera")) return !list->isLoading();
        return false;
    }, kWait));
    ASSERT_TRUE(testsupport::waitUntilQuiet()) << "the folders reload with the plans";
    click(list->folderChip(QStringLiteral("fd-2")));
    EXPECT_EQ(shownIds(list), (QStringList{"sd-1", "sd-2"}));
}

TEST_F(SavedDietsSheetTest, ActivationAndDeletionAskFirstAndSayWhenTheyFail) {
    SavedDietsList* list = openList();
    ASSERT_TRUE(list);
    SavedDietDetailSheet* sheet = openDetail(QStringLiteral("sd-2"));
    ASSERT_TRUE(sheet);
    const QString activate = kSaved + QStringLiteral("/sd-2/activate");

    // Activation refused: it says so and the button can be used again.
    backend.script(QStringLiteral("POST"), activate, Reply::detail(500, QStringLiteral("boom")), 1);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietActivate")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(toastSays(QStringLiteral("Attivazione fallita")));
    EXPECT_FALSE(sheet->isActivating());
    EXPECT_FALSE(sheet->activateButton()->isBusy());

    // Deletion: cancelled sends nothing; refused stays; the winter plan stays in the list.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietDelete")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("appDialogCancel")));
    ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("appDialogCancel")); }, kWait));
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), kSaved + QStringLiteral("/sd-2")), 0);
    backend.script(QStringLiteral("DELETE"), kSaved + QStringLiteral("/sd-2"), Reply::detail(500, QStringLiteral("boom")), 1);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietDelete")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(toastSays(QStringLiteral("Eliminazione fallita")));
    ASSERT_TRUE(shown(QStringLiteral("savedDietDetail")));

    // Activated: the sheet closes with a toast; the plan followed is now the winter one.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietActivate")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(toastSays(QStringLiteral("Piano attivato")));
    ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("savedDietDetail")); }, kWait));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), activate), 2);
    const auto active = backend.gym().dietStore().of(*backend.gym().account(QStringLiteral("demo.client"))).activePlan;
    ASSERT_TRUE(active);
    EXPECT_EQ(active->value(QLatin1String("id")).toString(), QStringLiteral("sd-2"));

    // Deleted from its sheet: the list reloads without it.
    sheet = openDetail(QStringLiteral("sd-3"));
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietDelete")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("savedDietDetail")) && !list->isLoading() && shownIds(list).size() == 2; }, kWait));
    EXPECT_EQ(shownIds(list), (QStringList{"sd-1", "sd-2"}));
}

TEST_F(SavedDietsSheetTest, AMissingPlanSaysSoWithoutItsActions) {
    SavedDietsList* list = openList();
    ASSERT_TRUE(list);
    backend.script(QStringLiteral("GET"), kSaved + QStringLiteral("/sd-1"), Reply::detail(404, QStringLiteral("Piano non trovato")), 1);
    SavedDietDetailSheet* sheet = openDetail(QStringLiteral("sd-1"));
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->plan());
    // (A line added to the shown sheet shows a turn of the loop later.)
    EXPECT_TRUE(waitUntil([&] { return shown(QStringLiteral("savedDietMissing")) != nullptr; }, kWait));
    EXPECT_FALSE(shown(QStringLiteral("savedDietActivate")));
    EXPECT_FALSE(shown(QStringLiteral("savedDietDelete")));
}

}  // namespace
