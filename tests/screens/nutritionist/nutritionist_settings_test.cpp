// The nutritionist's settings against the demo backend: the pages and what
// they show of the practice bundle and the account, the profile dialog and
// what it sends, the account dialog shared with the trainers, the picture,
// the hours and rate page, the payments page with its reminder; and the
// plain rules behind the specialties and the identity.

#include "screens/nutritionist/nutritionist_settings_screen.h"

#include "models/user.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/nutritionist_data_providers.h"
#include "screens/nutritionist/availability_editor.h"
#include "screens/settings_pages_fixture.h"
#include "widgets/file_pickers.h"
#include "widgets/media/image_crop_sheet.h"
#include "widgets/card_payments/stripe_branding_nudge.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using fake::Reply;
using testsupport::waitUntil;
namespace ns = nutritionist_settings;

namespace nutritionist_settings_test {

// Checks the plain functions without a window or a backend. Specialties may be stored as
// comma-separated text or as a list, and both forms have to give the same items; the display name
// falls back from the bundle to the account to a fixed word.
TEST(NutritionistSettingsRules, SpecialtiesAndTheIdentityName) {
    const struct {
        const char* label;
        QJsonValue stored;
        const char* shown;
        QStringList items;
    } specialties[] = {
        {"one text", QStringLiteral("Vegan,Meal Planning"), "Vegano, Piani alimentari", {"Vegan", "Meal Planning"}},
        {"a list", QJsonArray{"Vegan", "Meal Planning"}, "Vegano, Piani alimentari", {"Vegan", "Meal Planning"}},
        {"spaces, empties, an own item", QStringLiteral(" Sports Nutrition ,, Ricomposizione ,"), "Nutrizione sportiva, Ricomposizione",
         {"Sports Nutrition", "Ricomposizione"}},
        {"blank", QStringLiteral(" , "), "Nessuna", {}},
        {"missing", QJsonValue(), "Nessuna", {}},
        {"a number", QJsonValue(4), "Nessuna", {}},
    };
    for (const auto& c : specialties) {
        SCOPED_TRACE(c.label);
        // The items stay as stored, trimmed and without blanks. " Sports Nutrition ,,
        // Ricomposizione ," splits into four pieces at the commas; the two empty ones are dropped
        // and two items remain.
        EXPECT_EQ(ns::specialtyItems(c.stored), c.items);
        // For display each known key becomes its Italian label, an item of the user's own is shown
        // as it stands, and the parts are joined with a comma and a space. No items, or a value of
        // another type such as 4, shows "Nessuna".
        EXPECT_EQ(ns::specialtiesShown(c.stored), QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(ns::specialtyKeys().size(), 6);
    // The key is what is stored and sent, the label only what is shown. The two need not be
    // translations of each other, so neither can be worked out from the other.
    EXPECT_EQ(ns::specialtyLabel(QStringLiteral("Food Allergies")), QStringLiteral("Intolleranze"));

    User user;
    user.username = QStringLiteral("f.ferrari");
    // A user with no username set, to tell an account without a name from no account at all; both
    // end at the fixed word.
    User nameless;
    const struct {
        QJsonObject bundle;
        std::optional<User> user;
        const char* name;
    } names[] = {{{{"name", " Francesca Ferrari "}}, user, "Francesca Ferrari"},
                 {{{"name", "  "}}, user, "f.ferrari"},
                 {{}, nameless, "Nutrizionista"},
                 {{}, std::nullopt, "Nutrizionista"}};
    // The name in the bundle wins after trimming. One of only spaces counts as missing, so the
    // second row falls through to the username.
    for (const auto& c : names) EXPECT_EQ(ns::displayName(c.bundle, c.user), QString::fromUtf8(c.name));
}

// Signs in as the demo nutritionist before each test and waits for the practice bundle, so a test
// starts with data to show. The tests then drive the pages by object name and check both the
// visible rows and the requests the backend recorded.
class NutritionistSettingsTest : public testsupport::SettingsPagesTest {
protected:
    void SetUp() override {
        SettingsPagesTest::SetUp();
        // A fatal failure inside a helper returns only from that helper. The macro stops SetUp as
        // well, and the test body is then not run.
        ASSERT_NO_FATAL_FAILURE(showHome(QStringLiteral("demo.nutri")));
        ASSERT_TRUE(waitUntil([&] { return c().read(nutritionistDataProvider).hasValue(); }));
    }
    // Works in the wide layout only, where pages are chosen from navigation items. In the narrow
    // one the list uses names starting with settingsPage_, so the tests open those pages
    // themselves.
    void openPage(const QString& key) {
        openNutritionistSettings(home, c());
        ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("settingsNavItem_") + key));
        press(QStringLiteral("settingsNavItem_") + key);
    }
};

TEST_F(NutritionistSettingsTest, ThePagesShowTheBundleAndTheAccountAndFollowTheWidth) {
    openPage(QStringLiteral("account"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("settingsDesktop")));
    // Every page must have its entry in the navigation; the key is printed on failure, since the
    // loop would not tell which one is missing.
    for (const char* key : {"account", "profile", "consults", "preferences", "language", "payments", "fiscal", "feedback"})
        EXPECT_TRUE(shown<KitPressable>(QStringLiteral("settingsNavItem_") + QLatin1String(key))) << key;
    EXPECT_EQ(rowValue(QStringLiteral("usernameRow")), QStringLiteral("demo.nutri"));
    // The username can be read but not edited here, so its row offers no button.
    EXPECT_FALSE(hasRowButton(QStringLiteral("usernameRow")));
    // The part before the at sign is masked until the reveal link is pressed; the domain stays
    // readable.
    EXPECT_EQ(rowValue(QStringLiteral("emailRow")), QStringLiteral("************@example.com"));
    press(QStringLiteral("settingsRevealLink"));
    ASSERT_TRUE(waitUntil([&] { return rowValue(QStringLiteral("emailRow")) == QStringLiteral("francesca.ferrari@example.com"); }));
    // No biometric unlock on this computer: the row says so.
    EXPECT_TRUE(waitUntil([&] { return shownText(QStringLiteral("biometricUnavailableNote")) == QStringLiteral("Non disponibile su questo computer"); }));

    press(QStringLiteral("settingsNavItem_profile"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("bioRow")));
    EXPECT_TRUE(rowValue(QStringLiteral("bioRow")).startsWith(QStringLiteral("Biologa nutrizionista")));
    // Two of the three are known keys shown by their label. The third is an item of the
    // nutritionist's own, shown as stored, and it matters again in the profile dialog.
    EXPECT_EQ(rowValue(QStringLiteral("specialtiesRow")), QStringLiteral("Nutrizione sportiva, Piani alimentari, Ricomposizione corporea"));
    EXPECT_EQ(rowValue(QStringLiteral("profilePictureRow")), QStringLiteral("Impostata"));
    // The row for removing exists only while a picture is set; the picture test checks that it
    // goes and comes back.
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("removePictureRow")));

    // The reminder over the card account: connected, submitted, branding not complete.
    press(QStringLiteral("settingsNavItem_payments"));
    // The search covers the whole window and needs both conditions: the widget is visible, and the
    // reminder itself reports that it is shown.
    ASSERT_TRUE(waitUntil([&] {
        for (StripeBrandingNudge* n : window->findChildren<StripeBrandingNudge*>())
            if (n->isVisible() && n->isShown()) return true;
        return false;
    }));
    EXPECT_TRUE(waitShown<QWidget>(QStringLiteral("nutritionistStripeCard")));
    // The settings are closed before the account and the width change, so the second half looks at
    // a newly opened window.
    press(QStringLiteral("settingsClose"));

    // 1024 px: the list, whose pages open in place; without an e-mail "Non impostata" and no reveal.
    AuthNotifier& auth = c().notifier(authProvider);
    // A copy of the signed-in user. It takes effect only when handed back through updateUser, and
    // the row then has to follow the account state.
    User user = *auth.state().user;
    user.email.reset();
    auth.updateUser(user);
    window->resize(1024, 800);
    settle();
    openNutritionistSettings(home, c());
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("settingsPage_account")));
    // At this width the two-pane window must not be there at all, or the list and the navigation
    // would both be open.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("settingsDesktop")), nullptr);
    press(QStringLiteral("settingsPage_account"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("emailRow")));
    EXPECT_EQ(rowValue(QStringLiteral("emailRow")), QStringLiteral("Non impostata"));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("settingsRevealLink")), nullptr);
}

// Saves three times: once with the specialties refused, once with the bio request dropped, once
// with both accepted. The two requests go out one after the other, bio first, so the first failure
// leaves a new bio beside old specialties.
TEST_F(NutritionistSettingsTest, TheProfileDialogSendsTheBioThenTheSpecialtiesInTheOrderChosen) {
    openPage(QStringLiteral("profile"));
    // The button in the specialties row opens the dialog that also holds the bio, which is why the
    // bio field is looked up next.
    pressRowButton(QStringLiteral("specialtiesRow"));
    auto* bio = shown<QPlainTextEdit>(QStringLiteral("nutritionistBioField"));
    ASSERT_NE(bio, nullptr);
    EXPECT_TRUE(bio->toPlainText().startsWith(QStringLiteral("Biologa nutrizionista")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("specialtyChip_Sports Nutrition"))->property("selected").toBool());
    // The outer spaces are deliberate: they stay in the field after a failed save, but are trimmed
    // in what is sent and shown.
    bio->setPlainText(QStringLiteral("  Alimentazione per chi si allena.  "));
    // The own item has no chip and stays; Vegan off and on again goes to the end.
    for (const char* chip : {"Sports Nutrition", "Meal Planning", "Vegan", "Sports Nutrition", "Vegan", "Vegan"})
        press(QStringLiteral("specialtyChip_") + QLatin1String(chip));
    // Refused specialties: the dialog stays with the input, the stored bio shows.
    backend.script("POST", "/api/profile/specialties", Reply::detail(500, QStringLiteral("errore specializzazioni")), 1);
    // First save: the bio is accepted and only the second request fails. The error does not undo
    // the bio, so its row already shows the new text behind the open dialog.
    press(QStringLiteral("settingsPrimaryDialogButton"));
    ASSERT_TRUE(waitToast(QStringLiteral("Errore: errore specializzazioni")));
    ASSERT_TRUE(shown<QPlainTextEdit>(QStringLiteral("nutritionistBioField")));
    EXPECT_EQ(shown<QPlainTextEdit>(QStringLiteral("nutritionistBioField"))->toPlainText(), QStringLiteral("  Alimentazione per chi si allena.  "));
    ASSERT_TRUE(waitUntil([&] { return rowValue(QStringLiteral("bioRow")) == QStringLiteral("Alimentazione per chi si allena."); }));
    // Offline: nothing stored, the input kept.
    backend.script("POST", "/api/profile/bio", Reply::dropped(), 1);
    press(QStringLiteral("settingsPrimaryDialogButton"));
    // Only the beginning is checked, because the rest depends on how the connection failure is
    // worded.
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Errore: ")); }));
    EXPECT_TRUE(shown<QPlainTextEdit>(QStringLiteral("nutritionistBioField")));
    // Third save, with no scripted answer left: the kept input goes out again without retyping,
    // and only now does the dialog close.
    press(QStringLiteral("settingsPrimaryDialogButton"));
    ASSERT_TRUE(waitToast(QStringLiteral("Profilo aggiornato")));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("nutritionistBioField")), nullptr);
    // Keeps the profile requests of all three attempts in order. The finished save is the last
    // pair, so the checks count from the end, and the size is asserted first because they index
    // size() - 2.
    const QList<fake::RecordedRequest> profile = [&] {
        QList<fake::RecordedRequest> out;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.path.startsWith(QLatin1String("/api/profile/"))) out.append(r);
        return out;
    }();
    ASSERT_GE(profile.size(), 2);
    EXPECT_EQ(profile.at(profile.size() - 2).path, QStringLiteral("/api/profile/bio"));
    EXPECT_EQ(profile.at(profile.size() - 2).jsonObject(), (QJsonObject{{"bio", "Alimentazione per chi si allena."}}));
    EXPECT_EQ(profile.last().path, QStringLiteral("/api/profile/specialties"));
    // Sports Nutrition and Meal Planning are switched off, which leaves Ricomposizione corporea.
    // Vegan and Sports Nutrition are added behind it, then Vegan goes off and on again and lands
    // last. The order is that of choosing, not that of the chips, and it is sent as one text with
    // stored keys instead of labels.
    EXPECT_EQ(profile.last().jsonObject(), (QJsonObject{{"specialties", "Ricomposizione corporea, Sports Nutrition, Vegan"}}));
    ASSERT_TRUE(waitUntil([&] {
        return rowValue(QStringLiteral("specialtiesRow")) == QStringLiteral("Ricomposizione corporea, Nutrizione sportiva, Vegano");
    }));
}

// Three saves through the account dialog: a refused one, one that changes nothing, and one with a
// new address and password. The bodies are compared at the end, so a key that should be left out
// counts as much as a wrong value.
TEST_F(NutritionistSettingsTest, TheAccountDialogSendsWhatWasTypedAndSaysWhatTheServerSaid) {
    const QString current = QStringLiteral("demo1234");
    openPage(QStringLiteral("account"));
    // A wrong password: the server's text, the dialog kept with the input.
    saveAccountDialog(QStringLiteral("emailRow"), std::nullopt, QStringLiteral("  "), QStringLiteral("sbagliata"));
    ASSERT_TRUE(waitToast(QStringLiteral("Password errata")));
    ASSERT_TRUE(shown<QLineEdit>(QStringLiteral("editCurrentPasswordField")));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("editCurrentPasswordField"))->text(), QStringLiteral("sbagliata"));
    // Blank new password: none sent; the same address: no verification.
    typeInto(QStringLiteral("editCurrentPasswordField"), current);
    // Only the current password was typed again. The blank new password from the first attempt is
    // still in its field and must not be sent as a password.
    press(QStringLiteral("settingsPrimaryDialogButton"));
    ASSERT_TRUE(waitToast(QStringLiteral("Account aggiornato")));
    // A new address and password from "Password": the verification mail asked for.
    saveAccountDialog(QStringLiteral("passwordRow"), QStringLiteral(" f.ferrari@studio.it "), QStringLiteral(" nuova-password-9 "), current);
    ASSERT_TRUE(waitToast(QStringLiteral("Account aggiornato — email di verifica inviata a f.ferrari@studio.it")));
    // The refused attempt is recorded too, so there are three bodies. The address is in each of
    // them, changed or not, while the password key appears only once something other than spaces
    // was typed. The new address and password are sent trimmed.
    EXPECT_EQ(sent("PUT", "/api/trainer/account"),
              (QList<QJsonObject>{
                  QJsonObject{{"email", "francesca.ferrari@example.com"}, {"current_password", "sbagliata"}},
                  QJsonObject{{"email", "francesca.ferrari@example.com"}, {"current_password", current}},
                  QJsonObject{{"email", "f.ferrari@studio.it"}, {"password", "nuova-password-9"}, {"current_password", current}}}));
    // Three saves but one mail: only the last one changed the address.
    EXPECT_EQ(backend.count("POST", "/api/auth/resend-verification"), 1);
}

// Removes the stored picture, then uploads a new one through the file dialog and the crop sheet.
// The last answer is held back in between, to look at the row while the upload is running.
TEST_F(NutritionistSettingsTest, ThePictureIsRemovedAtOnceAndGoesUpAsTheCroppedJpeg) {
    openPage(QStringLiteral("profile"));
    pressRowButton(QStringLiteral("removePictureRow"));
    ASSERT_TRUE(waitToast(QStringLiteral("Foto profilo rimossa")));
    EXPECT_EQ(backend.count("DELETE", "/api/profile/picture"), 1);
    ASSERT_TRUE(waitUntil([&] { return rowValue(QStringLiteral("profilePictureRow")) == QStringLiteral("Nessuna foto"); }));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("removePictureRow")), nullptr);

    // A file whose name has no dot: the crop goes up as a 600 x 600 JPEG.
    QTemporaryDir dir;
    const QString picked = dir.filePath(QStringLiteral("ritratto"));
    // Neither square nor as large as the result, so 600 x 600 at the end shows that the picture
    // was both cropped and scaled.
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    // The format has to be named: without a suffix Qt cannot work it out from the file name.
    ASSERT_TRUE(image.save(picked, "PNG"));
    // Answers in place of the system's file dialog. The function refers to the local path, so it
    // is taken out again at the end of the test, before that path is gone.
    setFileDialogForTesting([&picked](const FileDialogRequest&) { return QStringList{picked}; });
    pressRowButton(QStringLiteral("profilePictureRow"));
    ImageCropSheet* crop = waitCropSheet();
    ASSERT_NE(crop, nullptr);
    // Set before the crop is finished, otherwise the answer could arrive before the row is looked
    // at. The upload then stops at a known point.
    backend.setAnswersHeld(true, QStringLiteral("/api/profile/picture/complete"));
    crop->finish();
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(QStringLiteral("/api/profile/picture/complete")) == 1; }));
    settle();
    EXPECT_EQ(rowValue(QStringLiteral("profilePictureRow")), QStringLiteral("Caricamento…"));
    // While the upload runs the row has no button, so a second picture cannot be chosen over the
    // first.
    EXPECT_FALSE(hasRowButton(QStringLiteral("profilePictureRow")));
    // Holding is switched off before the waiting answer is released, so later requests on this
    // path are answered normally.
    backend.setAnswersHeld(false, QStringLiteral("/api/profile/picture/complete"));
    backend.releaseHeld(QStringLiteral("/api/profile/picture/complete"));
    ASSERT_TRUE(waitToast(QStringLiteral("Foto profilo aggiornata")));
    // The picked file is a PNG without a suffix; the extension asked for is that of the cropped
    // result, not that of the source.
    EXPECT_EQ(sent("POST", "/api/uploads/signed-url").last().value("ext").toString(), QStringLiteral("jpg"));
    // The checks on the file sit inside a loop with a condition. Without this flag the test would
    // pass when no upload was sent.
    bool stored = false;
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.method == QLatin1String("PUT") && r.path.startsWith(QLatin1String("/storage/v1/object/upload/sign/avatars/"))) {
            stored = true;
            EXPECT_EQ(r.header("content-type").value_or(QByteArray()), QByteArray("image/jpeg"));
            QBuffer bytes;
            bytes.setData(r.body);
            // The reader opens the buffer itself and recognises the format from the bytes, so this
            // checks the content apart from the header above.
            QImageReader reader(&bytes);
            EXPECT_EQ(reader.format(), QByteArray("jpeg"));
            EXPECT_EQ(reader.read().size(), QSize(600, 600));
        }
    EXPECT_TRUE(stored);
    ASSERT_TRUE(waitUntil([&] { return rowValue(QStringLiteral("profilePictureRow")) == QStringLiteral("Impostata"); }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("removePictureRow")));
    setFileDialogForTesting({});
}

// The same editor is reached in two ways: over the wide settings window, where it is changed and
// saved, and as a page pushed from the narrow list, where going back must send nothing.
TEST_F(NutritionistSettingsTest, HoursAndRateOpenTheEditorAsAPageOverTheWindowAndInTheList) {
    openPage(QStringLiteral("consults"));
    press(QStringLiteral("consultHoursRow"));
    // The editor appears before its hours are loaded, so being shown is not enough; the changes
    // below are made to the loaded week.
    ASSERT_TRUE(waitUntil([&] {
        auto* editor = shown<AvailabilityEditor>(QStringLiteral("availabilityEditor"));
        return editor && editor->phase() == AvailabilityEditor::Phase::ready;
    }));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("availabilityBack"))) << "the page surface";
    auto* editor = shown<AvailabilityEditor>(QStringLiteral("availabilityEditor"));
    // Days count from Monday as 0, so this switches Wednesday on.
    editor->setDayEnabled(2, true);
    editor->rateField()->setText(QStringLiteral("70"));
    press(QStringLiteral("availabilitySave"));
    ASSERT_TRUE(waitToast(QStringLiteral("Disponibilità salvata!")));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("availabilityEditor")), nullptr);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("settingsDesktop"))) << "the window stays";
    ASSERT_EQ(sent("POST", "/api/nutritionist/availability").size(), 1);
    // The demo week has four working days, and Wednesday makes five; days that are off are left
    // out of the request.
    EXPECT_EQ(sent("POST", "/api/nutritionist/availability").last().value("availability").toArray().size(), 5);
    // The rate is typed as text but sent as a number.
    EXPECT_EQ(sent("POST", "/api/nutritionist/session-rate").last(), (QJsonObject{{"session_rate", 70}}));
    press(QStringLiteral("settingsClose"));

    // Narrow: the page pushed from the list's page; back sends nothing.
    window->resize(1000, 760);
    settle();
    openNutritionistSettings(home, c());
    ASSERT_TRUE(waitShown<KitPressable>(QStringLiteral("settingsPage_consults")));
    press(QStringLiteral("settingsPage_consults"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("consultHoursRow")));
    pressRowButton(QStringLiteral("consultHoursRow"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("availabilityBack")));
    // The editor itself is the top page here, not a child of the settings page it was opened from.
    EXPECT_EQ(root->topPage()->objectName(), QStringLiteral("availabilityEditor"));
    press(QStringLiteral("availabilityBack"));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("availabilityEditor")) == nullptr; }));
    // The count covers the whole test: the one request is the save from the wide window, so
    // leaving by the back button added none.
    EXPECT_EQ(backend.count("POST", "/api/nutritionist/availability"), 1);
}

}  // namespace nutritionist_settings_test
