// The gym editors in the real program as demo.owner: the developers'
// gallery opens the scope picker and the facility editor on the demo gym;
// the gym page of the profile tab opens the profile editor; the settings'
// "Liberatoria" page shows the three waiver cards, whose buttons open the
// waiver editor of their kind (their pictures are kept at 1440x900 and
// 800x700 when MOVARA_SCREENSHOT_DIR names a folder).

#include "screens/console_fixture.h"
#include "support/program_theme.h"
#include "support/window_driver.h"
#include "core/provider_container.h"
#include "providers/session_providers.h"
#include "screens/owner/settings/owner_settings_content.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/dev/kit_gallery.h"
#include "screens/owner/settings/owner_waiver_editor_screen.h"
#include "services/api_client.h"
#include "widgets/app_button.h"
#include "widgets/gym/day_pass_settings_sheet.h"
#include "widgets/gym/family_team_sheet.h"
#include "widgets/gym/gym_switcher_sheet.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/choice_chip_flow.h"
#include "widgets/gym/facility_editor_dialog.h"
#include "widgets/gym/gym_profile_editor_dialog.h"
#include "widgets/gym/gym_scope_picker.h"
#include "widgets/password_field.h"
#include "widgets/client_record/waiver_template_card.h"
#include "widgets/tinted_box.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace gym_editors_flow_test {

// Drives the gym editors through a running console against a scripted backend, once for each
// window size given as the test parameter. Each test starts the app at that size, signs in,
// reaches an editor through a page or by starting its sheet directly, and then checks both the
// widgets and, for several saves, the body of the last request. The app, session, router, backend
// and clock come from the console fixture, so startApp must run before sign-in and sign-in before
// any navigation. Because pages load and rebuild asynchronously, nearly every step waits for a
// visible condition and looks its widget up again instead of trusting an older pointer.
class GymEditorsFlowTest : public testsupport::ConsoleTest,
                           public ::testing::WithParamInterface<QSize> {
protected:
    // As a member it is built before the test body runs, so the theme is settled before startApp
    // creates the first widget. Its argument depends on whether pictures are wanted.
    testsupport::ProgramTheme theme{testsupport::ProgramTheme::picturesWanted()};
};

TEST_P(GymEditorsFlowTest, TheGalleryOpensTheScopePickerAndTheFacilityEditorOnTheDemoGym) {
    // The check comes before startApp, so a skipped run starts no app and signs nobody in.
    if (!kitGalleryRouteEnabled()) GTEST_SKIP() << "the kit gallery is a page of debug builds only";
    startApp(GetParam());
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    router()->push(QStringLiteral("/dev/kit"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<GymScopePicker>() != nullptr; }));
    // Between two builds of the picker (the old one gone, the new one not
    // shown yet) there is no picker to read.
    const auto chipLabels = [&] {
        // Each chip becomes its label text, with a tick appended when its dynamic property
        // "selected" is true. The selection can then be compared as plain text, in the order
        // findChildren returns the chips. An empty list means that no picker is shown at the
        // moment.
        QStringList out;
        GymScopePicker* picker = shown<GymScopePicker>();
        if (!picker) return out;
        for (TintedBox* chip : picker->findChildren<TintedBox*>())
            out << chip->findChild<QLabel*>()->text() + (chip->property("selected").toBool() ? QStringLiteral(" ✓") : QString());
        return out;
    };
    // Milano is the gym selected at first. The chip at index 2 is Torino, and the click below
    // relies on that same order.
    EXPECT_EQ(chipLabels(), (QStringList{"Tutte le palestre", "Movara Fitness Milano ✓", "Movara Fitness Torino"}));
    QList<TintedBox*> chips = shown<GymScopePicker>()->findChildren<TintedBox*>();
    QTest::mouseClick(chips.at(2), Qt::LeftButton);
    // value(2) gives an empty string when the list is short or empty, so the gap between two
    // pickers counts as "not yet" instead of an index out of range. After this wait the chips list
    // may point into the old picker and is not read again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return chipLabels().value(2).endsWith(QStringLiteral("✓")); }))
        << "the page keeps the selection and builds the picker again";
    // Gives for example 1440x900, which goes into each picture's name so that the runs at
    // different sizes don't overwrite each other.
    const QString size = QStringLiteral("%1x%2").arg(GetParam().width()).arg(GetParam().height());

    shown<AppActionButton>(QStringLiteral("galleryEditFacility"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<FacilityEditor>() != nullptr; }));
    FacilityEditor* editor = shown<FacilityEditor>();
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("facilityName"))->text(), QStringLiteral("Sala pesi"));
    // The two-column layout depends on the editor's own width, not the window's: at 640 px and
    // above the parts stand side by side, at 639 px they don't.
    EXPECT_EQ(editor->sideBySide(), editor->width() >= 640);
    keepShot(QStringLiteral("facility-editor-") + size + QStringLiteral(".png"));
    // A capacity must be a whole number, so 2.5 is refused: the editor stays open and names the
    // reason. The message is read right after the activation with no wait, so the check has to
    // answer synchronously, before any request.
    editor->findChild<QLineEdit*>(QStringLiteral("facilityCapacity"))->setText(QStringLiteral("2.5"));
    shown<AppActionButton>(QStringLiteral("facilitySave"))->activate();
    EXPECT_EQ(labelText(QStringLiteral("facilityError")), QStringLiteral("La capienza non è valida."));
    testsupport::waitUntilQuiet();
    keepShot(QStringLiteral("facility-editor-refused-") + size + QStringLiteral(".png"));
    // Cancelling and waiting for the editor to go ensures that the next lookup can't find the
    // refused one.
    shown<AppActionButton>(QStringLiteral("facilityCancel"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<FacilityEditor>() == nullptr; }));

    shown<AppActionButton>(QStringLiteral("galleryNewFacility"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<FacilityEditor>() != nullptr; }));
    // The pointer is taken anew because the earlier editor has closed. Reusing the old value would
    // reach into a widget that may be gone.
    editor = shown<FacilityEditor>();
    editor->findChild<QLineEdit*>(QStringLiteral("facilityName"))->setText(QStringLiteral("Sauna finlandese"));
    // The price is typed with a decimal comma, as an Italian user would write it.
    editor->findChild<QLineEdit*>(QStringLiteral("facilityPrice"))->setText(QStringLiteral("8,50"));
    auto* plans = editor->findChild<ChoiceChipFlow*>(QStringLiteral("facilityPlanChips"));
    ASSERT_NE(plans, nullptr);
    // The chips are addressed by rectangle inside the flow widget, so the click goes to the flow
    // itself at the centre of chip 1, in the flow's own coordinates.
    QTest::mouseClick(plans, Qt::LeftButton, {}, plans->chipRect(1).center());
    EXPECT_TRUE(plans->isChosen(1));
    keepShot(QStringLiteral("facility-editor-new-") + size + QStringLiteral(".png"));
    shown<AppActionButton>(QStringLiteral("facilitySave"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<FacilityEditor>() == nullptr; }));
    // The comparison covers the whole body: this request carries the name alone, although a price
    // and a plan were also entered. last() needs at least one recorded request, which is why the
    // check follows the closing of the editor.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/owner/activity-types")).last().jsonObject(),
              (QJsonObject{{"name", "Sauna finlandese"}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return anyLabelReads(QStringLiteral("Struttura salvata")); }));
    keepShot(QStringLiteral("kit-gallery-gym-editors-") + size + QStringLiteral(".png"));
}

// The other editors, each opened on the owner's console as its caller opens it.
TEST_P(GymEditorsFlowTest, TheTeamTheSwitcherTheWaiverAndTheDayPassEditorsOnTheConsole) {
    startApp(GetParam());
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    const QString size = QStringLiteral("%1x%2").arg(GetParam().width()).arg(GetParam().height());
    // The sheets below are opened over the app's root widget. The fixture keeps ownership; this is
    // only a borrowed pointer.
    QWidget* host = app.get();

    // A sheet's task finishes only when the sheet closes, so it is started in the background and
    // its outcome collected here. The test can then act on the open sheet, and done turns true
    // once the task has ended. The same pattern serves each sheet in this test.
    testsupport::Pending<std::monostate> team;
    testsupport::start(showFamilyTeamSheet(host, session->container()), team);
    // The sheet is visible before its data has arrived, so the wait also asks for loading to be
    // over. The null test comes first because the sheet may not exist yet.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<FamilyTeamSheet>() && !shown<FamilyTeamSheet>()->loading(); }));
    testsupport::waitUntilQuiet();
    keepShot(QStringLiteral("family-team-") + size + QStringLiteral(".png"));
    // Closes the sheet as the topmost modal entry. Waiting for its task to end before going on
    // keeps the next sheet from opening above one that is still closing.
    ASSERT_TRUE(closeTopModalEntryForTest());
    ASSERT_TRUE(testsupport::waitUntil([&] { return team.done; }));

    testsupport::Pending<std::monostate> switcher;
    testsupport::start(showGymSwitcherSheet(host, session->container()), switcher);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<GymSwitcherSheet>() != nullptr; }));
    testsupport::waitUntilQuiet();
    keepShot(QStringLiteral("gym-switcher-") + size + QStringLiteral(".png"));
    ASSERT_TRUE(closeTopModalEntryForTest());
    ASSERT_TRUE(testsupport::waitUntil([&] { return switcher.done; }));

    // The screen is built here rather than by a button, so the test holds its pointer and can ask
    // it directly whether the text has loaded.
    auto* waiver = new OwnerWaiverEditorScreen(session->container(), QStringLiteral("day"));
    testsupport::Pending<std::optional<bool>> left;
    // The editor is pushed over the owner's dashboard when that widget is found, otherwise over
    // the whole app.
    testsupport::start(pushInPlace<bool>(host->findChild<QWidget*>(QStringLiteral("ownerDashboard")) ? host->findChild<QWidget*>(QStringLiteral("ownerDashboard")) : host, waiver), left);
    ASSERT_TRUE(testsupport::waitUntil([&] { return waiver->loaded(); }));
    testsupport::waitUntilQuiet();
    keepShot(QStringLiteral("waiver-editor-") + size + QStringLiteral(".png"));
    // One added space is enough to make the text differ from the loaded one. Leaving then asks for
    // confirmation instead of closing at once, and that question is what the next picture shows.
    waiver->editor()->insertPlainText(QStringLiteral(" "));
    waiver->requestLeave();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<AppActionButton>(QStringLiteral("waiverLeave")) != nullptr; }));
    keepShot(QStringLiteral("waiver-editor-leave-") + size + QStringLiteral(".png"));
    // Confirming drops the change and ends the pushed page's task. The waiver pointer is not used
    // after this point.
    shown<AppActionButton>(QStringLiteral("waiverLeave"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return left.done; }));

    const std::shared_ptr<ApiClient> api = session->container().read(apiClientProvider);
    // The sheet takes its configuration as an argument, so it is fetched first. Unlike the started
    // tasks, this call is run to its end before the next line.
    const QJsonObject config = testsupport::run(api->get(QStringLiteral("/api/staff/day-pass/config"))).map();
    testsupport::Pending<std::optional<QJsonObject>> dayPass;
    testsupport::start(showDayPassSettingsSheet(host, session->container(), config), dayPass);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<DayPassSettingsSheet>() != nullptr; }));
    testsupport::waitUntilQuiet();
    keepShot(QStringLiteral("day-pass-settings-") + size + QStringLiteral(".png"));
    // Its waiver button opens the day text above the sheet, which is back once the editor closes.
    QPointer<QWidget> frame = shown<QWidget>(QStringLiteral("dayPassSheetFrame"));
    // The frame is held by a guarded pointer because it is hidden while the editor is open and
    // checked again afterwards. If the sheet were destroyed instead of hidden, the pointer would
    // turn null and the later wait would fail rather than touch a dead widget.
    ASSERT_TRUE(frame);
    shown<AppActionButton>(QStringLiteral("dayPassWaiver"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<OwnerWaiverEditorScreen>() && shown<OwnerWaiverEditorScreen>()->loaded(); }));
    EXPECT_EQ(shown<OwnerWaiverEditorScreen>()->kind(), QStringLiteral("day"));
    EXPECT_FALSE(frame->isVisible()) << "the editor stands above the sheet";
    // Nothing was typed this time, so the request closes the editor without the confirmation seen
    // earlier.
    shown<OwnerWaiverEditorScreen>()->requestLeave();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<OwnerWaiverEditorScreen>() == nullptr; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return frame && frame->isVisible(); }));
    shown<AppActionButton>(QStringLiteral("dayPassSave"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return dayPass.done; }));
    // There are two levels to check: the task must have delivered a result, and that result must
    // hold an object. An empty inner value would mean that the sheet closed without saving.
    EXPECT_TRUE(dayPass.value && *dayPass.value);
}

// The gym page's editor and the waiver cards, also at 1000 px, where the settings show one page at a time.
class GymPageAndWaiverFlowTest : public GymEditorsFlowTest {};

// The profile tab's gym page: "Modifica profilo", a new name with the password, the page reads it back.
TEST_P(GymPageAndWaiverFlowTest, TheGymPageOfTheProfileTabEditsItsProfile) {
    startApp(GetParam());
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    const QString size = QStringLiteral("%1x%2").arg(GetParam().width()).arg(GetParam().height());
    router()->go(QStringLiteral("/owner/profile"));
    // The edit button appears only once the page has been built, so its presence serves as the
    // sign that the page is ready.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<AppActionButton>(QStringLiteral("gymEditProfile")) != nullptr; }));
    shown<AppActionButton>(QStringLiteral("gymEditProfile"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<GymProfileEditor>() != nullptr; }));
    GymProfileEditor* editor = shown<GymProfileEditor>();
    EXPECT_TRUE(editor->_brand() && editor->_site()) << "the owner edits both parts";
    EXPECT_TRUE(editor->_hasCover());
    testsupport::waitUntilQuiet();
    keepShot(QStringLiteral("gym-profile-editor-") + size + QStringLiteral(".png"));
    // The new name and the password go together: a rename is sent with the password, while the
    // address change in the front desk test is sent without one.
    editor->findChild<QLineEdit*>(QStringLiteral("gymProfileName"))->setText(QStringLiteral("Movara Porta Romana"));
    editor->findChild<PasswordField*>(QStringLiteral("gymProfilePassword"))->setText(QStringLiteral("demo1234"));
    editor->findChild<QPlainTextEdit*>(QStringLiteral("gymProfileBio"))->setPlainText(QStringLiteral("Sala pesi, functional e sauna."));
    testsupport::waitUntilQuiet();
    keepShot(QStringLiteral("gym-profile-editor-name-") + size + QStringLiteral(".png"));
    shown<AppActionButton>(QStringLiteral("gymProfileSave"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<GymProfileEditor>() == nullptr; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return anyLabelReads(QStringLiteral("Modifiche salvate")); }));
    // The editor closes before the page has necessarily read the profile again, so the title is
    // polled. On failure the title actually shown is printed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return labelText(QStringLiteral("gymProfileTitle")) == QStringLiteral("Movara Porta Romana"); }))
        << labelText(QStringLiteral("gymProfileTitle")).toStdString();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever the order
    // of typing. It also shows that only the changed fields and the password are sent: the
    // untouched address and cover are not among them.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/owner/gym-settings")).last().jsonObject().keys(),
              (QStringList{"bio", "gym_name", "password"}));
}

// The front desk with the right to edit the gym profile changes the site's
// address from the settings' "Profilo Palestra": the save goes through and
// the page reads the new address back; a brand key is refused for staff.
TEST_P(GymPageAndWaiverFlowTest, TheFrontDeskSavesTheSitesAddress) {
    startApp(GetParam());
    // The permissions reply is scripted before sign-in, so that the session finds the right to
    // edit the gym profile when it asks. Setting it afterwards could leave the console built on
    // other permissions.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/staff/my-permissions"),
                   fake::Reply::json(QJsonObject{{"permissions", QJsonObject{{"clients", "edit"}, {"checkin", "edit"}, {"gym_profile", "edit"}}},
                                                 {"roles", QJsonArray{QJsonObject{{"name", "Reception"}, {"color", "#4F8EF7"}}}}}));
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    // The router may not exist yet, hence the null test. The condition is a prefix, so any page
    // under /staff counts as arrival, and the fixture's clock is moved on while waiting.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router() && router()->location().startsWith(QStringLiteral("/staff")); }));
    router()->go(QStringLiteral("/staff/settings"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("staffSettingsGymProfile")) != nullptr; }));
    // The layout has to settle before the click, since a row that is still moving could be missed.
    testsupport::waitUntilQuiet();
    testsupport::clickThrough(app.get(), shown<QWidget>(QStringLiteral("staffSettingsGymProfile")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<AppActionButton>(QStringLiteral("gymEditProfile")) != nullptr; }));
    shown<AppActionButton>(QStringLiteral("gymEditProfile"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<GymProfileEditor>() != nullptr; }));
    GymProfileEditor* editor = shown<GymProfileEditor>();
    EXPECT_TRUE(!editor->_brand() && editor->_site()) << "the front desk edits the site only";
    editor->findChild<QLineEdit*>(QStringLiteral("gymProfileAddress"))->setText(QStringLiteral("Via Tortona 31, Milano"));
    shown<AppActionButton>(QStringLiteral("gymProfileSave"))->activate();
    // If the save is refused the editor stays open and this wait fails, so the editor's error text
    // is printed as the reason.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<GymProfileEditor>() == nullptr; })) << labelText(QStringLiteral("gymProfileError")).toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return anyLabelReads(QStringLiteral("Modifiche salvate")); }));
    // An exact match on the body: the address is its only key, with no password and no brand
    // field.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/owner/gym-settings")).last().jsonObject(),
              (QJsonObject{{"gym_address", "Via Tortona 31, Milano"}}));
    // The label may hold other text before the address, so only its end is compared.
    ASSERT_TRUE(testsupport::waitUntil([&] { return labelText(QStringLiteral("gymLocationText")).endsWith(QStringLiteral("Via Tortona 31, Milano")); }))
        << labelText(QStringLiteral("gymLocationText")).toStdString();
    // The brand stays the owner's: a rename from the desk is refused.
    const std::shared_ptr<ApiClient> api = session->container().read(apiClientProvider);
    // The request goes straight to the API because the desk's editor has no brand part to type a
    // name into. A password is included, so the refusal can't be put down to a missing one. The
    // failure arrives in the pending's error field, which lets the test read it after done.
    testsupport::Pending<http::HttpResponse> rename;
    testsupport::start(api->post(QStringLiteral("/api/owner/gym-settings"), QJsonObject{{"gym_name", "Altro nome"}, {"password", "demo1234"}}),
                       rename);
    ASSERT_TRUE(testsupport::waitUntil([&] { return rename.done; }));
    EXPECT_TRUE(rename.error) << "a staff rename is refused";
}

// "Liberatoria": three cards in the order adult, minor, day; a card's button opens its kind's editor
// and the card shows the saved text once the editor closes.
TEST_P(GymPageAndWaiverFlowTest, TheLiberatoriaPageShowsTheWaiverCardsThatOpenTheEditor) {
    startApp(GetParam());
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    const QString size = QStringLiteral("%1x%2").arg(GetParam().width()).arg(GetParam().height());
    router()->go(QStringLiteral("/owner/settings"));
    // Looks the screen up on each call and gives null while it isn't shown, so the waits can begin
    // before the page exists.
    const auto content = [&]() -> OwnerSettingsContent* {
        auto* screen = shown<OwnerSettingsScreen>(QStringLiteral("ownerSettingsScreen"));
        return screen ? screen->content() : nullptr;
    };
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return content() && !content()->loading(); }));
    content()->showPage(QStringLiteral("liberatoria"));
    // Three visible cards are not enough: each must also have finished at least one load,
    // otherwise the status texts below could be read before the data has arrived.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const QList<WaiverTemplateCard*> cards = allShown<WaiverTemplateCard>();
        return cards.size() == 3 && std::all_of(cards.begin(), cards.end(), [](WaiverTemplateCard* c) { return c->loadsDone() > 0; });
    }));
    QList<WaiverTemplateCard*> cards = allShown<WaiverTemplateCard>();
    // The cards are sorted by the global y of their top left corner, so the order checked is the
    // one seen on screen from top to bottom, not the order in which the widgets were found.
    std::sort(cards.begin(), cards.end(), [](WaiverTemplateCard* a, WaiverTemplateCard* b) {
        return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
    });
    EXPECT_EQ((QStringList{cards[0]->kind(), cards[1]->kind(), cards[2]->kind()}), (QStringList{"adult", "minor", "day"}));
    // The minor's card starts on the default text. The save further down relies on this, since it
    // expects the gym's own text to begin at version 1.
    EXPECT_EQ(cards[1]->statusText(), QStringLiteral("Testo di Movara Fit"));
    EXPECT_TRUE(cards[2]->statusText().startsWith(QString::fromUtf8("Testo della palestra · versione 3"))) << "Milano's own day text";
    EXPECT_EQ(shown<QWidget>(QStringLiteral("ownerSettingsWaiverAdult")), nullptr) << "no second way into the same editor";
    // One outline per card: on the narrow pages the section's card is the waiver's.
    for (WaiverTemplateCard* card : cards) EXPECT_EQ(card->drawsOutline(), GetParam().width() > 1024) << card->kind().toStdString();
    testsupport::waitUntilQuiet();
    keepShot(QStringLiteral("liberatoria-") + size + QStringLiteral(".png"));

    // A guarded pointer, because the card must survive the editor's opening and closing. If it
    // were replaced meanwhile, the later wait would see null and fail instead of reading a deleted
    // card.
    QPointer<WaiverTemplateCard> minor = cards[1];
    minor->findChild<AppActionButton*>(QStringLiteral("waiverTemplateEdit"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto* page = shown<OwnerWaiverEditorScreen>();
        return page && page->loaded();
    }));
    OwnerWaiverEditorScreen* page = shown<OwnerWaiverEditorScreen>();
    EXPECT_EQ(page->kind(), QStringLiteral("minor"));
    // setPlainText replaces everything, so the loaded text is put back with one line added at its
    // end. The change makes the page dirty and gives the save something to send.
    page->editor()->setPlainText(page->text() + QStringLiteral("\nIl genitore accompagna il minore nelle prime tre lezioni."));
    shown<AppActionButton>(QStringLiteral("waiverSave"))->activate();
    // Both conditions are needed. Before the save begins saving() is false but the page is still
    // dirty; once both are false the save has ended and the text counts as stored.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->saving() && !page->_dirty(); }));
    // The count is taken before leaving, so that only a reload caused by the closing editor
    // satisfies the wait below: with 1 load so far, it needs at least 2. Without it, the old
    // status text could be read.
    const int loads = minor->loadsDone();
    page->requestLeave();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<OwnerWaiverEditorScreen>() == nullptr; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return minor && minor->loadsDone() > loads; }));
    // The text ends with a date that changes from run to run, so only the part before it is
    // compared.
    EXPECT_TRUE(minor->statusText().startsWith(QString::fromUtf8("Testo della palestra · versione 1 · dal "))) << minor->statusText().toStdString();
    EXPECT_EQ(minor->findChild<AppActionButton*>(QStringLiteral("waiverTemplateEdit"))->label(), QStringLiteral("Modifica il testo"));
    testsupport::waitUntilQuiet();
    keepShot(QStringLiteral("liberatoria-saved-") + size + QStringLiteral(".png"));
}

// Two tests at two sizes make four runs. This line covers only the tests declared on this class,
// not those of the derived one.
INSTANTIATE_TEST_SUITE_P(Sizes, GymEditorsFlowTest, ::testing::Values(QSize(1440, 900), QSize(800, 700)));
// A derived suite needs its own instantiation and doesn't run the base's tests again: three tests
// at three sizes make nine runs. The width of 1000 lies below the 1024 limit in the outline check,
// so 1440 is the only size at which the waiver cards draw their own outline.
INSTANTIATE_TEST_SUITE_P(Sizes, GymPageAndWaiverFlowTest, ::testing::Values(QSize(1440, 900), QSize(1000, 700), QSize(800, 700)));

}  // namespace gym_editors_flow_test
