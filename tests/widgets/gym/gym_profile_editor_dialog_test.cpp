// The gym page's profile editor against the fake backend: what counts as a
// change (spaces, a spaces-only name, the password a new name needs), the
// rights that show and send the brand and site parts, the saves in their
// fixed order with only what changed and read back from the public profile,
// the cover removed or replaced, pictures refused when picked, refused saves
// that keep the dialog and what was typed, the outcome after a partial
// save, the dialog held open while saving, and the gym page's "Modifica
// profilo" acting on the outcome.

#include "widgets/gym/gym_profile_editor_dialog.h"

#include "core/http_types.h"
#include "core/provider_container.h"
#include "providers/gym_providers.h"
#include "providers/intent_providers.h"
#include "providers/session_providers.h"
#include "screens/profiles/gym_profile_screen.h"
#include "services/api_client.h"
#include "support/fake_backend.h"
#include "support/test_util.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/app_switch.h"
#include "widgets/elided_text.h"
#include "widgets/file_pickers.h"
#include "widgets/overlay_route.h"
#include "widgets/password_field.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace gym_profile_editor_dialog_test {

using testsupport::waitUntil;

// Calls the editor's free functions directly, with no dialog and no backend. hoursKey turns a week
// into one string, so two weeks can be compared for a change by comparing their keys.
TEST(GymProfileEditorRules, WeeksCompareByTheirDaysAndThePasswordRefusalReadsInItalian) {
    // No week at all has an empty key, which differs from the key of any week that holds days.
    EXPECT_EQ(gym_profile_editor::hoursKey(std::nullopt), QString());
    GymWeek week;
    // Days count from 0 for Monday to 6 for Sunday. Here the first six are open from 09:00 to
    // 21:00 and the last is closed and carries no times.
    for (int d = 0; d < 7; ++d) week.append(GymDayHours{d, d == 6, d == 6 ? std::nullopt : std::optional<QString>("09:00"),
                                                        d == 6 ? std::nullopt : std::optional<QString>("21:00")});
    const QString key = gym_profile_editor::hoursKey(week);
    // A day is written as number, closed flag, opening and closing time with bars between, and
    // days are joined by commas. Monday gives "0|0|09:00|21:00"; the closed Sunday gives "6|1||",
    // its two missing times left empty.
    EXPECT_TRUE(key.startsWith(QStringLiteral("0|0|09:00|21:00,1|0|09:00|21:00"))) << key.toStdString();
    EXPECT_TRUE(key.endsWith(QStringLiteral(",6|1||"))) << key.toStdString();
    GymWeek later = week;
    // One closing time on one day, Wednesday from 21:00 to 22:00, is enough to make the key
    // differ.
    later[2].close = QStringLiteral("22:00");
    EXPECT_NE(gym_profile_editor::hoursKey(later), key);

    // Packs a 400 reply with a "detail" text into an exception pointer, the form errorText takes,
    // so its wording can be checked without sending a request.
    const auto refused = [](const char* detail) {
        http::HttpResponse reply;
        reply.statusCode = 400;
        reply.data = QJsonObject{{"detail", detail}};
        return std::make_exception_ptr(http::HttpError(http::ErrorKind::badResponse, {}, reply, QStringLiteral("400")));
    };
    // The backend's English "Incorrect password" is put into Italian, while a detail that is
    // already a sentence for the user passes through as it came.
    EXPECT_EQ(gym_profile_editor::errorText(refused("Incorrect password")), QStringLiteral("Password errata"));
    EXPECT_EQ(gym_profile_editor::errorText(refused("Il nome non può essere vuoto")), QStringLiteral("Il nome non può essere vuoto"));
    EXPECT_EQ(gymProfileEditOutcomeText(GymProfileEditOutcome::partial), QStringLiteral("GymProfileEditOutcome.partial"));
}

// Encodes a plain 120 by 36 picture, which is 10:3 like the cover preview. The same format and
// colour must give the same bytes on each call: the upload test compares what it downloads with a
// second call instead of keeping the first result.
QByteArray pictureBytes(const char* format, QColor color = QColor(0x0E, 0xA5, 0xE9)) {
    QImage image(120, 36, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Opens the editor in a real window, signed in as a gym owner. Tests fill the fields by object
// name, then look at three things: the state of the Salva button, the requests the backend
// recorded, and the outcome the dialog hands back when it closes.
class GymProfileEditorTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        window->resize(1100, 860);
        // A failed sign-in is fatal here, so the test body is skipped and does not run without an
        // owner.
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    }
    void TearDown() override {
        setFileDialogForTesting({});
        // A test that stops at a failed assertion may leave answers held. They are let go before
        // the window closes and the base fixture is taken down.
        backend.releaseHeld();
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    // Reads the profile back through the public endpoint, so checks on saved values see what a
    // visitor's page would get. It is a GET, so writes() does not list it.
    QJsonObject publicProfile() {
        const std::shared_ptr<ApiClient> api = c().read(apiClientProvider);
        return testsupport::run(api->get(QStringLiteral("/api/gyms/g1/profile"))).map();
    }
    // Starts the dialog without waiting for it to close and returns the editor once it can be
    // found. The public profile is fetched even when a profile is passed in, because the argument
    // of value_or is evaluated either way.
    GymProfileEditor* open(bool brand = true, bool site = true, std::optional<QJsonObject> profile = std::nullopt) {
        // Cleared on each opening, so a test that opens the dialog twice does not take the first
        // closing for the second.
        outcome = {};
        testsupport::start(showGymProfileEditor(window.get(), c(), brand, site, profile.value_or(publicProfile())), outcome);
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value. Callers
        // therefore check the returned pointer before they use it.
        EXPECT_TRUE(waitUntil([&] { return editor() != nullptr; }));
        return editor();
    }
    // Looked up again on each call and null when there is no dialog, which is how the tests tell
    // that it has opened or is still there.
    GymProfileEditor* editor() const { return window->findChild<GymProfileEditor*>(QStringLiteral("gymProfileEditor")); }
    // Finds a child of the open editor by object name and type. It needs an open dialog, since it
    // goes through editor() without a null check, and it gives null when the name exists with a
    // different type.
    template <typename T>
    T* field(const char* name) const {
        return editor()->findChild<T*>(QString::fromLatin1(name));
    }
    AppActionButton* save() const { return window->findChild<AppActionButton*>(QStringLiteral("gymProfileSave")); }
    void typeName(const QString& text) { field<QLineEdit>("gymProfileName")->setText(text); }
    // Sends real key presses, which add to what the field already holds. To type a different
    // password a test calls clearPassword first.
    void typePassword(const QString& text) {
        auto* pw = field<PasswordField>("gymProfilePassword");
        pw->setFocus();
        QTest::keyClicks(pw, text);
    }
    // Writes the bytes to a file and makes the next file dialogs answer with its path. Nothing is
    // picked yet: the test still has to call _pickCover or _pickLogo. The answer stays in force
    // until another pick, so both calls can read the same file.
    void pick(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // The path is captured by value, since the function is called after pick has returned.
        setFileDialogForTesting([path](const FileDialogRequest&) { return QStringList{path}; });
    }
    // The owner's writes of the profile, in the order they reached the backend.
    QStringList writes() const {
        QStringList out;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.method != "GET" && r.path.startsWith("/api/owner/gym-"))
                out << r.method + QLatin1Char(' ') + r.path;
        return out;
    }
    // Asks whether the box is visible relative to the editor, so the answer depends on the box and
    // the parents between them, not on whether the window itself is on screen.
    bool passwordAsked() const { return field<QWidget>("gymProfilePasswordBox")->isVisibleTo(editor()); }
    // Filled when the dialog closes: done turns true and value holds the outcome. While done is
    // false the dialog has not answered yet.
    testsupport::Pending<GymProfileEditOutcome> outcome;
    // Holds the files written by pick and is deleted with its contents when the fixture is
    // destroyed.
    QTemporaryDir dir;
};

// Lines of the hours summary break between the runs of days, never inside a
// time range: at every width each full line is a list of whole runs.
TEST_F(GymProfileEditorTest, TheHoursSummaryWrapsOnlyBetweenItsRuns) {
    // Starts from the real profile and replaces only the week: Monday to Friday 07:00 to 22:00,
    // Saturday 09:00 to 19:00, Sunday closed without times. That makes three runs of different
    // length.
    QJsonObject profile = publicProfile();
    QJsonArray days;
    for (int d = 0; d < 7; ++d)
        days.append(d == 6 ? QJsonObject{{"day", d}, {"closed", true}}
                           : QJsonObject{{"day", d}, {"open", d < 5 ? "07:00" : "09:00"}, {"close", d < 5 ? "22:00" : "19:00"}});
    profile.insert(QStringLiteral("opening_hours"), days);
    ASSERT_NE(open(true, true, profile), nullptr);
    auto* summary = field<ElidedText>("gymProfileHoursSummary");
    ASSERT_NE(summary, nullptr);
    // Undoes the characters that hold a run together, dropping the word joiner U+2060 and turning
    // the no-break space U+00A0 into a normal one, so that the text can be compared with plain
    // strings.
    const auto plain = [](QString s) { return s.remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' ')); };
    const QString separator = QString::fromUtf8(" · ");
    const QStringList runs = plain(summary->text()).split(separator);
    // The five equal days fold into one run, so seven days give three entries.
    ASSERT_EQ(runs, (QStringList{QString::fromUtf8("Lun–Ven 07:00–22:00"), QString::fromUtf8("Sab 09:00–19:00"),
                                 QStringLiteral("Dom chiuso")}));
    int wrapped = 0;
    // Narrow to wide, so that the breaks fall in different places.
    for (int width : {140, 170, 200, 240, 280, 330}) {
        const QStringList lines = summary->linesAt(width);
        if (lines.size() > 1) ++wrapped;
        for (const QString& line : lines) {
            if (line.endsWith(QChar(0x2026))) continue;  // the cut last line
            // Splits at the bare dot and trims, because a line may begin or end at a separator and
            // lose the space beside it. "Lun–Ven 07:00–22:00 ·" leaves one whole run and passes; a
            // line ending in "Sab 09:00–" would leave a piece that is no run and fail.
            for (const QString& part : plain(line).split(QStringLiteral("·"), Qt::SkipEmptyParts))
                EXPECT_TRUE(part.trimmed().isEmpty() || runs.contains(part.trimmed())) << width << ": " << line.toStdString();
        }
    }
    // Without this the test would also pass if the text fitted on one line at every width and
    // nothing ever wrapped.
    EXPECT_GT(wrapped, 0);
}

TEST_F(GymProfileEditorTest, SpacesAreNoChangeAndANewNameNeedsThePassword) {
    GymProfileEditor* e = open();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(save()->isShownEnabled()) << "nothing changed yet";
    EXPECT_FALSE(passwordAsked());
    const QString name = field<QLineEdit>("gymProfileName")->text();
    // The name, the bio and the address each get spaces outside the text only, so all three
    // comparisons have to ignore them for the editor to stay unchanged.
    typeName(QStringLiteral("  ") + name + QStringLiteral(" "));
    field<QPlainTextEdit>("gymProfileBio")->setPlainText(field<QPlainTextEdit>("gymProfileBio")->toPlainText() + QStringLiteral("  "));
    field<QLineEdit>("gymProfileAddress")->setText(QStringLiteral(" ") + field<QLineEdit>("gymProfileAddress")->text());
    EXPECT_FALSE(e->_dirty()) << "spaces around the texts are no change";
    EXPECT_FALSE(save()->isShownEnabled());

    // Blank is a change from the stored name and yet not a name that can be saved. The password is
    // typed as well, so that a missing password cannot be what keeps the button off.
    typeName(QStringLiteral("   "));
    EXPECT_TRUE(e->_nameChanged());
    typePassword(QStringLiteral("demo1234"));
    EXPECT_FALSE(save()->isShownEnabled()) << "a name of spaces only cannot be saved";

    typeName(QStringLiteral("Movara Porta Romana"));
    field<PasswordField>("gymProfilePassword")->clearPassword();
    EXPECT_TRUE(passwordAsked());
    EXPECT_FALSE(save()->isShownEnabled()) << "a new name waits for the password";
    // One character is enough for the button. The dialog only wants a password to be there;
    // whether it is right is decided by the backend, as the refused saves show.
    typePassword(QStringLiteral("x"));
    EXPECT_TRUE(save()->isShownEnabled());
    // The "x" is still in the password field and the extra spaces are still in the bio and
    // address, but none of them counts as a change, so the button goes off again.
    typeName(name);
    EXPECT_FALSE(passwordAsked()) << "the old name back: no password";
    EXPECT_FALSE(save()->isShownEnabled());
    window->findChild<AppActionButton*>(QStringLiteral("gymProfileCancel"))->activate();
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    EXPECT_EQ(outcome.value, GymProfileEditOutcome::unchanged);
    EXPECT_TRUE(writes().isEmpty());
}

TEST_F(GymProfileEditorTest, TheRightsChooseThePartsShownAndSent) {
    GymProfileEditor* site = open(false, true);
    ASSERT_NE(site, nullptr);
    // findChild also finds hidden widgets, so null means that the parts were not built at all, not
    // just that they are out of sight.
    for (const char* name : {"gymProfileCoverSection", "gymProfileLogoRow", "gymProfileName", "gymProfileBio"})
        EXPECT_EQ(site->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    field<QLineEdit>("gymProfileAddress")->setText(QStringLiteral("Via Ripamonti 12, Milano"));
    save()->activate();
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    EXPECT_EQ(outcome.value, GymProfileEditOutcome::saved);
    // Compares the whole body, so a bio, a name or opening hours sent along unchanged would fail
    // here too.
    EXPECT_EQ(backend.requests("POST", "/api/owner/gym-settings").last().jsonObject(),
              (QJsonObject{{"gym_address", "Via Ripamonti 12, Milano"}}));
    // The address is sent as "gym_address" and read back from the public profile as "address".
    EXPECT_EQ(publicProfile().value("address"), QJsonValue("Via Ripamonti 12, Milano"));

    // The other way round: the brand right alone gives an editor without address and hours, and a
    // body with the bio only.
    GymProfileEditor* brand = open(true, false);
    ASSERT_NE(brand, nullptr);
    for (const char* name : {"gymProfileAddress", "gymProfileHoursRow"})
        EXPECT_EQ(brand->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    field<QPlainTextEdit>("gymProfileBio")->setPlainText(QStringLiteral("Aperti anche a Ferragosto."));
    save()->activate();
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    EXPECT_EQ(backend.requests("POST", "/api/owner/gym-settings").last().jsonObject(), (QJsonObject{{"bio", "Aperti anche a Ferragosto."}}));
}

// Changes each part in one go and checks it twice: in the requests that went up, and in what the
// public profile and the picture paths answer afterwards.
TEST_F(GymProfileEditorTest, EverythingGoesUpInOrderAndThePublicPageAnswersIt) {
    GymProfileEditor* e = open();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->_hasCover()) << "Milano has a cover";
    const QWidget* preview = field<QWidget>("gymProfileCoverPreview");
    // Waits for the layout, because a new widget does not have its final size yet. A width of 500
    // asks for a height of 150; one pixel either way is allowed for rounding.
    EXPECT_TRUE(waitUntil([&] { return preview->width() > 200 && std::abs(preview->height() - preview->width() * 3 / 10) <= 1; }))
        << "the cover shows at 10:3: " << preview->width() << "x" << preview->height();
    EXPECT_EQ(window->findChild<AppActionButton*>(QStringLiteral("gymProfilePickCover"))->label(), QStringLiteral("Cambia"));
    // The spaces around the name must be gone from the body checked below.
    typeName(QStringLiteral("  Movara Porta Romana "));
    typePassword(QStringLiteral("demo1234"));
    field<QPlainTextEdit>("gymProfileBio")->setPlainText(QStringLiteral("Sala pesi e 40 corsi a settimana."));
    field<QLineEdit>("gymProfileAddress")->setText(QStringLiteral("Corso Lodi 8, Milano"));
    // Sunday opens: the hours editor hands the week back without a request.
    press(QStringLiteral("gymProfileEditHours"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("gymHoursDialog")));
    // The switches come in the order of the week, so the last of the seven is Sunday, index 6 in
    // the week.
    QList<AppSwitch*> days = window->findChildren<AppSwitch*>(QStringLiteral("gymHoursSwitch"));
    ASSERT_EQ(days.size(), 7);
    // The state before the toggle, and so also the expected closed flag after it: a Sunday that
    // was open becomes closed, and one that was closed gets closed as false. The test holds for
    // either starting week.
    const bool sundayOpen = days.last()->isOn();
    days.last()->toggle();
    press(QStringLiteral("gymHoursSave"));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("gymHoursDialog")) == nullptr; }));
    ASSERT_TRUE(e->hours().has_value());
    EXPECT_EQ(e->hours()->at(6).closed, sundayOpen);
    EXPECT_TRUE(e->_hoursChanged());
    // The stored cover removed, then a new one picked: it goes up, no DELETE.
    e->_clearCover();
    EXPECT_FALSE(e->_hasCover());
    pick(QStringLiteral("copertina.png"), pictureBytes("PNG"));
    e->_pickCover();
    // Picking a new cover takes back the removal. If the mark stayed, a DELETE could be sent as
    // well as the upload.
    EXPECT_FALSE(e->coverRemoved());
    pick(QStringLiteral("logo.jpg"), pictureBytes("JPEG", QColor(0xF9, 0x73, 0x16)));
    e->_pickLogo();
    // This covers the hours dialog too: its own save button was pressed above and still sent
    // nothing.
    EXPECT_TRUE(writes().isEmpty()) << "nothing goes up before Salva";
    // Read before saving, so that the check below sees one step up and not some fixed number.
    const int revision = c().read(gymProfileRevisionProvider);
    save()->activate();
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    EXPECT_EQ(outcome.value, GymProfileEditOutcome::saved);
    // Settings go first, then the cover, then the logo. The password travels with the settings, so
    // a wrong one is refused before any picture has been sent.
    EXPECT_EQ(writes(), (QStringList{"POST /api/owner/gym-settings", "POST /api/owner/gym-cover-image", "POST /api/owner/gym-logo"}));
    const QJsonObject body = backend.requests("POST", "/api/owner/gym-settings").last().jsonObject();
    // QJsonObject gives its keys in sorted order, so this list is alphabetical and says nothing
    // about the order in which the editor adds them.
    EXPECT_EQ(body.keys(), (QStringList{"bio", "gym_address", "gym_name", "opening_hours", "password"}));
    EXPECT_EQ(body.value("gym_name"), QJsonValue("Movara Porta Romana"));
    EXPECT_EQ(body.value("password"), QJsonValue("demo1234"));
    EXPECT_EQ(body.value("opening_hours").toArray().size(), 7);
    EXPECT_EQ(c().read(gymProfileRevisionProvider), revision + 1) << "the hours changed: the gym page reads again";
    const fake::RecordedRequest cover = backend.requests("POST", "/api/owner/gym-cover-image").last();
    // The picture goes up as a single form part called "file" that keeps the name of the picked
    // file.
    ASSERT_EQ(cover.multipartParts().size(), 1);
    EXPECT_EQ(cover.multipartParts().first().name, QStringLiteral("file"));
    EXPECT_EQ(cover.multipartParts().first().filename, QStringLiteral("copertina.png"));

    // The public page answers the saved values; the pictures read back as sent.
    const QJsonObject profile = publicProfile();
    EXPECT_EQ(profile.value("name"), QJsonValue("Movara Porta Romana"));
    EXPECT_EQ(profile.value("bio"), QJsonValue("Sala pesi e 40 corsi a settimana."));
    EXPECT_EQ(profile.value("address"), QJsonValue("Corso Lodi 8, Milano"));
    EXPECT_EQ(parseGymHours(profile.value("opening_hours"))->at(6).closed, sundayOpen);
    const std::shared_ptr<ApiClient> api = c().read(apiClientProvider);
    const QString coverPath = profile.value("cover_image").toString();
    ASSERT_TRUE(coverPath.startsWith(QStringLiteral("/uploads/gym-covers/"))) << coverPath.toStdString();
    // The download must match the picked file byte for byte, so the picture is neither scaled nor
    // encoded again on the way.
    EXPECT_EQ(testsupport::run(api->get(coverPath)).bytes, pictureBytes("PNG"));
    const QString logoPath = profile.value("logo").toString();
    ASSERT_TRUE(logoPath.startsWith(QStringLiteral("/uploads/gym-logos/"))) << logoPath.toStdString();
    EXPECT_EQ(testsupport::run(api->get(logoPath)).bytes, pictureBytes("JPEG", QColor(0xF9, 0x73, 0x16)));
}

TEST_F(GymProfileEditorTest, CoverChangesAloneSendNoSettings) {
    // The cover alone: its upload and nothing else.
    GymProfileEditor* e = open();
    ASSERT_NE(e, nullptr);
    // A cover picked over the stored one without removing it first.
    pick(QStringLiteral("sala.png"), pictureBytes("PNG"));
    e->_pickCover();
    save()->activate();
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    EXPECT_EQ(outcome.value, GymProfileEditOutcome::saved);
    EXPECT_EQ(writes(), (QStringList{"POST /api/owner/gym-cover-image"}));

    // A cover picked and removed again in the dialog: nothing to send.
    e = open();
    ASSERT_NE(e, nullptr);
    // The stored cover is removed, a new one picked and that one removed too. The last step must
    // drop the picked file without forgetting that the stored cover was to go.
    e->_clearCover();
    pick(QStringLiteral("altra.png"), pictureBytes("PNG", Qt::darkGreen));
    e->_pickCover();
    e->_clearCover();
    EXPECT_FALSE(e->_hasCover());
    EXPECT_TRUE(e->coverRemoved()) << "the stored cover is still to be removed";
    // The stored cover removed: one DELETE without a body, and the page has no cover.
    save()->activate();
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    // The backend keeps its record through the whole test, so the upload from the first opening is
    // still in the list before the DELETE.
    EXPECT_EQ(writes(), (QStringList{"POST /api/owner/gym-cover-image", "DELETE /api/owner/gym-cover-image"}));
    EXPECT_TRUE(backend.requests("DELETE", "/api/owner/gym-cover-image").last().body.isEmpty());
    // A missing key would read as undefined, which isNull does not accept: the profile has to
    // carry "cover_image" with the value null.
    EXPECT_TRUE(publicProfile().value("cover_image").isNull());

    e = open();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->_hasCover());
    EXPECT_EQ(window->findChild<AppActionButton*>(QStringLiteral("gymProfilePickCover"))->label(), QStringLiteral("Aggiungi"));
    pick(QStringLiteral("nuova.png"), pictureBytes("PNG"));
    e->_pickCover();
    e->_clearCover();
    EXPECT_FALSE(e->_dirty()) << "a cover only picked here leaves nothing to remove";
    window->findChild<AppActionButton*>(QStringLiteral("gymProfileCancel"))->activate();
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    EXPECT_EQ(outcome.value, GymProfileEditOutcome::unchanged);
    // Still the upload and the DELETE from before; the cancelled dialog added nothing.
    EXPECT_EQ(writes().size(), 2);
}

TEST_F(GymProfileEditorTest, PicturesThatCannotGoUpAreRefusedWhenPicked) {
    GymProfileEditor* e = open();
    ASSERT_NE(e, nullptr);
    // The first file is 11 times 1024 times 1024 bytes of "x", above the limit of 10 MB. It is no
    // picture either, so the message about its size shows that the size is checked before the file
    // is decoded.
    const struct {
        const char* file;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"enorme.jpg", QByteArray(11 * 1024 * 1024, 'x'), "Errore: L'immagine supera i 10 MB"},
        {"note.png", QByteArray("not a picture at all"), "Errore: Il file non è un'immagine leggibile"},
    };
    for (const auto& c : cases) {
        pick(QString::fromLatin1(c.file), c.bytes);
        e->_pickLogo();
        EXPECT_EQ(e->errorText(), QString::fromUtf8(c.error)) << c.file;
        EXPECT_FALSE(e->hasPickedLogo()) << c.file;
        e->_pickCover();
        EXPECT_FALSE(e->hasPickedCover()) << c.file;
    }
    // A refused file leaves no trace: after four refused picks there is still nothing to save.
    EXPECT_FALSE(e->_dirty());
    pick(QStringLiteral("logo.png"), pictureBytes("PNG"));
    e->_pickLogo();
    EXPECT_TRUE(e->hasPickedLogo());
    EXPECT_EQ(e->errorText(), std::nullopt) << "a good pick clears the refusal";
}

TEST_F(GymProfileEditorTest, RefusedSavesKeepTheDialogAndWhatWasTyped) {
    GymProfileEditor* e = open();
    ASSERT_NE(e, nullptr);
    // The changed name keeps the password in play for each of the refusals below.
    typeName(QStringLiteral("Movara Romana"));
    field<QPlainTextEdit>("gymProfileBio")->setPlainText(QStringLiteral("Nuova bio"));
    // Each case scripts one answer to the settings request. All run against the same open dialog,
    // so every round also shows that the one before left it usable.
    const struct {
        const char* name;
        fake::Reply reply;
        const char* password;
        std::optional<QString> error;  // none: whatever the offline text is, not empty
    } cases[] = {
        {"wrong password", fake::Reply::detail(400, QStringLiteral("Incorrect password")), "sbagliata", QStringLiteral("Password errata")},
        {"refused with a detail", fake::Reply::detail(400, QStringLiteral("Nome già usato da un'altra palestra")), "demo1234",
         QStringLiteral("Nome già usato da un'altra palestra")},
        {"server error", fake::Reply::detail(500, QStringLiteral("Archivio non raggiungibile")), "demo1234",
         QStringLiteral("Archivio non raggiungibile")},
        {"offline", fake::Reply::dropped(), "demo1234", std::nullopt},
    };
    for (const auto& c : cases) {
        field<PasswordField>("gymProfilePassword")->clearPassword();
        typePassword(QString::fromLatin1(c.password));
        // Scripted for one request only, so the settings request after the loop gets the backend's
        // normal answer.
        backend.script("POST", "/api/owner/gym-settings", c.reply, 1);
        save()->activate();
        // Waits for the end of the saving as well as for a text, since the fields and the button
        // are checked right after.
        ASSERT_TRUE(waitUntil([&] { return !e->saving() && e->errorText().has_value(); })) << c.name;
        if (c.error) EXPECT_EQ(e->errorText(), c.error) << c.name;
        else EXPECT_FALSE(e->errorText()->isEmpty()) << c.name;
        EXPECT_TRUE(field<QWidget>("gymProfileError")->isVisibleTo(e)) << c.name;
        EXPECT_EQ(field<QLineEdit>("gymProfileName")->text(), QStringLiteral("Movara Romana")) << c.name;
        EXPECT_EQ(field<QPlainTextEdit>("gymProfileBio")->toPlainText(), QStringLiteral("Nuova bio")) << c.name;
        EXPECT_TRUE(passwordAsked()) << c.name;
        EXPECT_TRUE(save()->isShownEnabled()) << c.name << ": it can be tried again";
        EXPECT_FALSE(outcome.done) << c.name;
    }

    // The settings go through, the logo is refused: the dialog stays, closing says partial.
    field<PasswordField>("gymProfilePassword")->clearPassword();
    typePassword(QStringLiteral("demo1234"));
    pick(QStringLiteral("logo.png"), pictureBytes("PNG"));
    e->_pickLogo();
    backend.script("POST", "/api/owner/gym-logo", fake::Reply::detail(413, QStringLiteral("Il logo è troppo grande")), 1);
    save()->activate();
    ASSERT_TRUE(waitUntil([&] { return !e->saving() && e->errorText() == QStringLiteral("Il logo è troppo grande"); }));
    // After the settings are accepted the editor compares against the new name, so the name is no
    // longer a change and the password is not asked for again, although the logo failed.
    EXPECT_FALSE(e->_nameChanged()) << "the name is saved";
    EXPECT_FALSE(passwordAsked());
    EXPECT_TRUE(e->_logoChanged());
    // Tried again, only the logo goes.
    const int settingsCalls = backend.count("POST", "/api/owner/gym-settings");
    backend.script("POST", "/api/owner/gym-logo", fake::Reply::detail(500, QStringLiteral("Disco pieno")), 1);
    save()->activate();
    ASSERT_TRUE(waitUntil([&] { return !e->saving() && e->errorText() == QStringLiteral("Disco pieno"); }));
    EXPECT_EQ(backend.count("POST", "/api/owner/gym-settings"), settingsCalls);
    OverlayRoute::pop(e);
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    // Neither saved nor unchanged: the name and bio are stored, the logo is not, and the caller
    // needs to know that something did change.
    EXPECT_EQ(outcome.value, GymProfileEditOutcome::partial);
}

TEST_F(GymProfileEditorTest, WhileSavingTheDialogCannotBeClosed) {
    GymProfileEditor* e = open();
    ASSERT_NE(e, nullptr);
    field<QPlainTextEdit>("gymProfileBio")->setPlainText(QStringLiteral("Bio in arrivo"));
    // The request reaches the backend but its answer is kept back, which stretches the saving
    // state long enough to be looked at.
    backend.setAnswersHeld(true, "/api/owner/gym-settings");
    save()->activate();
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/owner/gym-settings", 1));
    EXPECT_TRUE(e->saving());
    EXPECT_EQ(save()->label(), QString::fromUtf8("Salvataggio…"));
    EXPECT_FALSE(save()->isShownEnabled());
    EXPECT_FALSE(window->findChild<AppActionButton*>(QStringLiteral("gymProfileCancel"))->isShownEnabled());
    EXPECT_EQ(shown<QWidget>(QStringLiteral("appCloseButton")), nullptr) << "no close button while saving";
    OverlayRoute::pop(e);  // what a click beside the dialog does
    // The second way out: Escape has to be ignored just like the pop above.
    QTest::keyClick(e, Qt::Key_Escape);
    // Lets pending events run first. A close that had only been queued would otherwise go unseen
    // by the next two checks.
    settle();
    EXPECT_NE(editor(), nullptr);
    EXPECT_FALSE(outcome.done);
    // Stops holding new answers and then lets go the one already waiting. The dialog then closes
    // by itself and reports saved, so the ignored attempts to close it have not spoiled the
    // outcome.
    backend.setAnswersHeld(false, "/api/owner/gym-settings");
    backend.releaseHeld("/api/owner/gym-settings");
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    EXPECT_EQ(outcome.value, GymProfileEditOutcome::saved);
}

TEST_F(GymProfileEditorTest, TheGymPageOpensItAndReloadsAfterASave) {
    GymProfileScreen::Params params;
    params.gymId = QStringLiteral("g1");
    // The window is the parent, so it owns the page and deletes it.
    auto* page = new GymProfileScreen(c(), params, window.get());
    page->resize(window->size());
    page->show();
    ASSERT_TRUE(waitUntil([&] { return page->view() == QLatin1String("body"); }));
    press(QStringLiteral("gymEditProfile"));
    ASSERT_TRUE(waitUntil([&] { return editor() != nullptr; }));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("surfacePage")), nullptr);
    field<QPlainTextEdit>("gymProfileBio")->setPlainText(QStringLiteral("Ora anche la sauna."));
    typeName(QStringLiteral("Movara Fitness Milano Centro"));
    typePassword(QStringLiteral("demo1234"));
    // Both counts are taken just before the save, so that the reads made while opening the page
    // are not mistaken for the reload.
    const int reads = backend.count("GET", "/api/gyms/g1/profile");
    const int lists = backend.count("GET", "/api/owner/gyms");
    save()->activate();
    ASSERT_TRUE(waitToast(QStringLiteral("Modifiche salvate")));
    ASSERT_TRUE(waitUntil([&] { return page->profile() && page->profile()->value("bio") == QJsonValue("Ora anche la sauna."); }));
    EXPECT_GT(backend.count("GET", "/api/gyms/g1/profile"), reads);
    // The owner's gym list follows: the dashboard title and the switcher read the new name.
    ASSERT_TRUE(waitUntil([&] { return backend.count("GET", "/api/owner/gyms") > lists; }));
    // The request is counted before its answer has been taken in, so the provider's list is waited
    // for separately.
    ASSERT_TRUE(waitUntil([&] {
        for (const GymInfo& g : c().read(ownerGymsProvider))
            if (g.id == QLatin1String("g1")) return g.name == QLatin1String("Movara Fitness Milano Centro");
        return false;
    }));
}

}  // namespace gym_profile_editor_dialog_test
