// The owner settings' "Corsi", "Accessi e docce" cards in the real program
// against the fake backend: course booking one change at a time with its
// rollback, shower and gate numbers, the device list polled every 45 s while
// the turnstile card is open, the device sheet (rename, facility, removal,
// one request at a time), the device key with its command and the clipboard
// cleared after a minute, and pairing a device with the two QR codes read
// back with ZXing.

#include "screens/owner/settings/owner_settings_card_rules.h"
#include "screens/owner/settings/owner_settings_content.h"
#include "screens/owner/settings/owner_settings_screen.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "providers/intent_providers.h"
#include "providers/owner_data_providers.h"
#include "providers/session_providers.h"
#include "screens/console_fixture.h"
#include "services/persistent_cache.h"
#include "support/fake_backend.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "config/window_metrics.h"
#include "widgets/app_toast.h"
#include "widgets/desk/kiosk_device_sheet.h"
#include "widgets/overlay_host.h"
#include "widgets/secret_clipboard.h"

#include <QMimeData>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QJsonDocument>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QJsonArray>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#define ZX_USE_UTF8  // Result::text() as UTF-8 (the library's coming form)
#include <ZXing/ReadBarcode.h>

namespace owner_settings_access_test {

// Also the stem of each device's own path. The tests append "/" and the id, so a rename of the
// third device is a PATCH to "/api/kiosk/devices/3" and the removal of the second a DELETE to
// "/api/kiosk/devices/2".
const QString kDevices = QStringLiteral("/api/kiosk/devices");
// Both the shower numbers and the turnstile's gate time are saved here with PUT. A request count
// on this path therefore covers two cards, and a test that saves both has to add them up or clear
// the requests in between.
const QString kShower = QStringLiteral("/api/owner/shower-settings");
const QString kGymSettings = QStringLiteral("/api/owner/gym-settings");

// The decoded content together with the error correction level as ZXing names it, such as "L". The
// level is kept because the pairing test checks it as well as the text.
struct ReadQr {
    QString text;
    QString level;
};

// The QR code a reader sees in the picture of a pairing code.
std::optional<ReadQr> readQr(QWidget* panel) {
    // A null panel gives an empty result instead of a crash, so callers can hand over what shown()
    // returned without testing it first.
    auto* image = panel ? panel->findChild<QLabel*>(QStringLiteral("pairQrImage")) : nullptr;
    if (!image) return std::nullopt;
    // Grayscale8 holds one byte of brightness per pixel, which is the layout ImageFormat::Lum
    // promises to the reader two lines below. The two formats have to change together.
    const QImage grey = image->pixmap().toImage().convertToFormat(QImage::Format_Grayscale8);
    // The view only borrows the pixels, so grey must stay alive and unchanged until ReadBarcode
    // returns. The row stride is passed because QImage pads every scan line to a multiple of four
    // bytes: a picture 250 pixels wide takes 252 bytes a line, and without the stride each row
    // would be read two bytes further off.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    // Nothing found and a code that fails its checks both end here. The callers treat an empty
    // result as "no readable code", which also lets them poll while a picture is being redrawn.
    if (!r.isValid()) return std::nullopt;
    return ReadQr{QString::fromStdString(r.text()), QString::fromStdString(r.ecLevel())};
}

// The helpers report failure through their return value, because a fatal assertion inside a helper
// would only leave the helper and not the test. Calls whose result matters are therefore wrapped
// in ASSERT_TRUE or EXPECT_TRUE by the test itself. Widgets are looked up again at each call
// rather than stored, so a helper does not depend on a pointer taken before a redraw.
class OwnerSettingsAccessTest : public testsupport::ConsoleTest {
protected:
    // Null whenever the settings screen is not on display. The reopening test depends on that: it
    // waits for null to know that the old page has gone before it opens a new one.
    OwnerSettingsScreen* screen() { return shown<OwnerSettingsScreen>(QStringLiteral("ownerSettingsScreen")); }
    OwnerSettingsContent* content() { return screen() ? screen()->content() : nullptr; }
    // Starts the program, signs in and lands on one page of the settings, giving up with false at
    // the first step that fails. It has to come before the other helpers, since they need a
    // running program, and after any object that should watch the start, such as a log capture.
    bool openPage(const QString& page, QSize size = QSize(1440, 900)) {
        startApp(size);
        if (!signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner"))) return false;
        router()->go(QStringLiteral("/owner/settings"));
        // content() is tested before loading() because the screen may not exist yet right after
        // the navigation. Waiting for the end of the load matters for the next line too, which
        // uses content() without a null check.
        if (!testsupport::waitUntilAdvancing(clock, [&] { return content() && !content()->loading(); })) return false;
        content()->showPage(page);
        return testsupport::waitUntilQuiet();
    }
    // Waits for the button, then calls activate() on it instead of sending a mouse click, so its
    // position and whatever lies over it play no part. With inside given, only visible descendants
    // of that widget count, which keeps a button of the same name elsewhere from being taken. The
    // result says that a button was found and the program came to rest, not that the press had an
    // effect; the callers check that through a toast, a request or a widget.
    bool press(const QString& name, QWidget* inside = nullptr) {
        KitPressable* b = nullptr;
        testsupport::waitUntilAdvancing(clock, [&] {
            if (inside) {
                // The hidden matches have to be skipped here because findChildren returns them
                // too. The assignment in the return stores the button for the code after the wait
                // and at the same time ends the wait.
                for (KitPressable* p : inside->findChildren<KitPressable*>(name))
                    if (p->isVisible()) return (b = p) != nullptr;
                return false;
            }
            return (b = shown<KitPressable>(name)) != nullptr;
        });
        if (!b) return false;
        b->activate();
        return testsupport::waitUntilQuiet();
    }
    // An empty string stands for "no toast" as well as for a toast without its message label, so
    // the waiting helpers can poll this without a null check.
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    // A toast of an error with a reason ("Errore: " and some text), shown after the last one went.
    testing::AssertionResult errorToastWithReason() {
        // Collects each different text that went by during the wait. When the expected toast does
        // not come, the failure message then tells whether another one appeared or none at all.
        QStringList seen;
        if (testsupport::waitUntilAdvancing(clock, [&] {
                const QString now = toastText();
                if (!now.isEmpty() && !seen.contains(now)) seen << now;
                // The prefix alone is 8 characters long, so a size above 10 asks for at least
                // three characters of reason. "Errore: no" has 10 and is refused, "Errore: 500"
                // has 11 and passes.
                return now.startsWith(QStringLiteral("Errore: ")) && now.size() > 10;
            }, 20))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "toasts seen: " << seen.join(QStringLiteral(" | ")).toStdString();
    }
    // No toast on screen any more (they leave on the program clock).
    bool toastGone() { return testsupport::waitUntilAdvancing(clock, [] { return currentAppToast() == nullptr; }, 60); }
    // The whole text has to match, not a part of it. The first look happens at once, so a toast
    // with the same text that is still on screen from an earlier step would pass as well; callers
    // that repeat a text pair this with a check of the requests or of the stored value.
    testing::AssertionResult toastSays(const QString& text) {
        QStringList seen;
        if (testsupport::waitUntilAdvancing(clock, [&] {
                const QString now = toastText();
                if (!now.isEmpty() && !seen.contains(now)) seen << now;
                return now == text;
            }, 20))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "toasts seen: " << seen.join(QStringLiteral(" | ")).toStdString();
    }
    // Types through key events, so the field reacts as it does to a user, which a plain setText
    // would not give. The old content is selected first and so replaced by the first key. Returns
    // false only when the field does not appear; it does not check what the field accepted.
    bool typeInto(const QString& name, const QString& text) {
        QLineEdit* e = nullptr;
        testsupport::waitUntil([&] { return (e = shown<QLineEdit>(name)) != nullptr; });
        if (!e) return false;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        // An empty text sends no keys at all, which would leave the selected old content in place.
        // The Backspace deletes that selection, so asking for an empty field really empties it.
        if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
        return true;
    }
    // The JSON bodies of the recorded requests, answered or refused alike, since the last
    // clearRequests(). The tests compare whole objects, so a key sent in addition fails them just
    // as a missing one does.
    QList<QJsonObject> bodies(const QString& method, const QString& path) {
        QList<QJsonObject> out;
        for (const fake::RecordedRequest& r : backend.requests(method, path)) out << r.jsonObject();
        return out;
    }
    // Taken anew at each call because the list changes while a test runs, from three rows to two
    // after a removal and to four after a pairing. The position matters to the callers: rows 0, 1
    // and 2 of the demo data are the devices with the ids 1, 2 and 3.
    QList<QWidget*> deviceRows() { return allShown<QWidget>(QStringLiteral("kioskDeviceRow")); }
    // The content of the settings view on screen (a narrow page has one of its own).
    OwnerSettingsContent* live() {
        // Several contents can exist under the program at once, so the one whose page is visible
        // is chosen. With none visible the result is content(), which can itself be null; callers
        // that have just navigated test for that first.
        OwnerSettingsContent* found = nullptr;
        for (OwnerSettingsContent* c : app->findChildren<OwnerSettingsContent*>())
            if (c->pageView() && c->pageView()->isVisible()) found = c;
        return found ? found : content();
    }
    // The press toggles the card, so this may be called only while it is closed: on an open card
    // it would close it, and the wait would then look at a list that no longer reloads. It also
    // needs at least one device in the list, since an empty list does not end the wait.
    bool expandTurnstile() {
        if (!press(QStringLiteral("turnstileHeader"))) return false;
        return testsupport::waitUntilAdvancing(clock, [&] { return !live()->kioskLoading() && live()->kioskDevices().size() > 0; });
    }
    // What a turnstile device sends to the backend (no sign-in of its own); the status.
    int devicePost(const QString& path, const QJsonObject& body) {
        // A network manager of its own keeps the app's session out of the request, as a device has
        // none. It lives only as long as this call and owns the reply, so the status has to be
        // read before returning.
        QNetworkAccessManager net;
        QNetworkRequest request(QUrl(backend.baseUrl() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = net.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        // The request only makes progress while events are processed, so the wait is what carries
        // it out. The reply must be finished before the status attribute below is read.
        testsupport::waitUntil([&] { return reply->isFinished(); });
        // Without any HTTP answer the attribute is an invalid QVariant, which toInt() turns into
        // 0. A dropped connection therefore fails a comparison with 200 instead of looking like
        // success.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }
};

TEST_F(OwnerSettingsAccessTest, CourseBookingWaitsForItsAnswerAndARefusalRestoresTheValueBeforeIt) {
    ASSERT_TRUE(openPage(QStringLiteral("palestra")));
    auto* row = shown<QWidget>(QStringLiteral("coursesPublicBooking"));
    ASSERT_TRUE(row);
    // The test works relative to this value, so it holds whichever way the fake backend starts
    // out: every later expectation is written as before or !before.
    const bool before = row->property("switchOn").toBool();
    // The answer is both scripted and held back, which freezes the moment between the press and
    // the reply so that it can be examined. The count of 1 limits the script to this request; the
    // second toggle at the end of the test gets the backend's normal answer and is accepted.
    backend.script(QStringLiteral("POST"), kGymSettings, fake::Reply::detail(400, QStringLiteral("Piano non compatibile")).heldBack(), 1);
    auto* sw = row->findChild<AppSwitch*>(QStringLiteral("settingsToggle"));
    ASSERT_TRUE(sw);
    sw->toggle();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.heldCount(kGymSettings) == 1; }));
    // On at once, and resting until the answer: a second turn sends nothing.
    row = shown<QWidget>(QStringLiteral("coursesPublicBooking"));
    EXPECT_EQ(row->property("switchOn").toBool(), !before);
    EXPECT_FALSE(row->property("switchEnabled").toBool());
    // Calls the handler directly, past the disabled switch. That shows the handler itself turns
    // away a second change while one is under way, and does not rely on the switch being unusable;
    // the request count stays at 1.
    content()->_setCoursesPublicBooking(before);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kGymSettings), 1);
    backend.releaseHeld(kGymSettings);
    EXPECT_TRUE(toastSays(QStringLiteral("Errore: Piano non compatibile")));
    // The row is looked up again after every change of state rather than reused, so the test reads
    // the widget that is on screen now.
    row = shown<QWidget>(QStringLiteral("coursesPublicBooking"));
    EXPECT_EQ(row->property("switchOn").toBool(), before);
    EXPECT_TRUE(row->property("switchEnabled").toBool());
    // One entry only, so neither the rollback nor the attempt made while waiting was sent. The
    // refused value !before is what went out, not the value restored afterwards.
    EXPECT_EQ(bodies(QStringLiteral("POST"), kGymSettings), (QList<QJsonObject>{QJsonObject{{"courses_public_booking", !before}}}));
    // Accepted: it stays, with its own hint, and the bundle keeps it.
    shown<QWidget>(QStringLiteral("coursesPublicBooking"))->findChild<AppSwitch*>(QStringLiteral("settingsToggle"))->toggle();
    // The switch moves before the answer arrives, so its position cannot tell when the save is
    // done. Waiting for coursesSaving() to end makes sure that the value checked next is the one
    // that survived the answer.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !content()->coursesSaving(); }));
    EXPECT_EQ(content()->_coursesPublicBooking, !before);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kGymSettings), 2);
}

TEST_F(OwnerSettingsAccessTest, ShowerNumbersAreWholeFromZeroAndOnlyTheTwoKeysGo) {
    ASSERT_TRUE(openPage(QStringLiteral("accessi")));
    // An empty sent means that the input is turned away on the page, before any request. Otherwise
    // it is the complete body expected, which also proves that the gate time saved under the same
    // path is not sent along.
    struct Case {
        QString timer;
        QString limit;
        std::optional<QJsonObject> sent;
    };
    // An empty timer is not an error but goes out as 8, while "7.5", "abc" and "-2" are refused. "
    // 9 " shows that spaces around a number are dropped, and the limit of 0 that zero counts as a
    // valid number and not as "nothing entered". The order matters as well: the last case leaves 9
    // and 0 saved, which the checks after the loop expect.
    const QList<Case> cases{
        {QString(), QStringLiteral("5"), QJsonObject{{"timer_minutes", 8}, {"daily_limit", 5}}},
        {QStringLiteral("7.5"), QStringLiteral("3"), std::nullopt},
        {QStringLiteral("abc"), QStringLiteral("3"), std::nullopt},
        {QStringLiteral("-2"), QStringLiteral("3"), std::nullopt},
        {QStringLiteral(" 9 "), QStringLiteral("0"), QJsonObject{{"timer_minutes", 9}, {"daily_limit", 0}}},
    };
    for (const Case& c : cases) {
        // Each case must count its own requests only. Without this the PUT of the first case would
        // still be there when the second expects none.
        backend.clearRequests();
        ASSERT_TRUE(typeInto(QStringLiteral("showerTimer"), c.timer));
        ASSERT_TRUE(typeInto(QStringLiteral("showerLimit"), c.limit));
        ASSERT_TRUE(press(QStringLiteral("showerSave")));
        if (!c.sent) {
            EXPECT_TRUE(toastSays(QStringLiteral("Inserisci un numero intero"))) << c.timer.toStdString();
            EXPECT_EQ(backend.count(QStringLiteral("PUT"), kShower), 0) << c.timer.toStdString();
            // The text is compared exactly as typed, so a refused input is neither corrected nor
            // reset to the saved number.
            EXPECT_EQ(shown<QLineEdit>(QStringLiteral("showerTimer"))->text(), c.timer) << "the input stays";
            continue;
        }
        EXPECT_TRUE(toastSays(QStringLiteral("Docce salvate"))) << c.timer.toStdString();
        EXPECT_EQ(bodies(QStringLiteral("PUT"), kShower), (QList<QJsonObject>{*c.sent})) << c.timer.toStdString();
    }
    // The saved numbers show after any redraw; a refusal keeps what was typed.
    content()->showPage(QStringLiteral("palestra"));
    content()->showPage(QStringLiteral("accessi"));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // 9 and 0 come from the last accepted case. Moving to another page and back first forces the
    // fields to be filled from the stored values instead of just keeping what was typed.
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("showerTimer"))->text(), "9");
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("showerLimit"))->text(), "0");
    backend.script(QStringLiteral("PUT"), kShower, fake::Reply::detail(500, QStringLiteral("Servizio docce non raggiungibile")), 1);
    ASSERT_TRUE(typeInto(QStringLiteral("showerTimer"), QStringLiteral("12")));
    ASSERT_TRUE(press(QStringLiteral("showerSave")));
    EXPECT_TRUE(toastSays(QStringLiteral("Errore: Servizio docce non raggiungibile")));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("showerTimer"))->text(), "12");
    // The field shows 12 and the stored value is still 9: after a refusal the two differ on
    // purpose, so the owner can try again without the page taking the unsaved number for a saved
    // one.
    EXPECT_EQ(content()->_showerTimerMinutes, 9);
}

// The settings opened again after a save show the saved numbers, not the
// bundle read before it.
TEST_F(OwnerSettingsAccessTest, SettingsOpenedAgainAfterASaveShowTheSavedNumbers) {
    ASSERT_TRUE(openPage(QStringLiteral("accessi")));
    ASSERT_TRUE(typeInto(QStringLiteral("showerTimer"), QStringLiteral("10")));
    ASSERT_TRUE(press(QStringLiteral("showerSave")));
    ASSERT_TRUE(toastSays(QStringLiteral("Docce salvate")));
    router()->go(QStringLiteral("/owner"));
    // Waiting for the old screen to go is what makes this a real reopening. Otherwise the second
    // navigation could be answered by the page that already holds the number in its field.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return screen() == nullptr; }));
    router()->go(QStringLiteral("/owner/settings"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return content() && !content()->loading(); }));
    content()->showPage(QStringLiteral("accessi"));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Polled instead of read once, so a field that is filled a moment after the page appears still
    // passes. The lookup is repeated inside the wait, and a missing field counts as "not yet".
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        QLineEdit* timer = shown<QLineEdit>(QStringLiteral("showerTimer"));
        return timer && timer->text() == QStringLiteral("10");
    })) << "shows " << (shown<QLineEdit>(QStringLiteral("showerTimer")) ? shown<QLineEdit>(QStringLiteral("showerTimer"))->text().toStdString() : "no field");
}

TEST_F(OwnerSettingsAccessTest, TheDeviceListLoadsEvery45SecondsOnlyWhileTheCardIsOpen) {
    ASSERT_TRUE(openPage(QStringLiteral("accessi")));
    EXPECT_EQ(backend.count(QStringLiteral("GET"), kDevices), 0) << "nothing before the card opens";
    // Opening the card is what triggers the first load, as the count of 0 just before shows.
    ASSERT_TRUE(expandTurnstile());
    EXPECT_TRUE(content()->devicePollRunning());
    ASSERT_EQ(deviceRows().size(), 3);
    QStringList badges;
    for (QWidget* row : deviceRows()) badges << (row->property("online").toBool() ? "Online" : "Offline");
    EXPECT_EQ(badges, (QStringList{"Online", "Offline", "Offline"}));
    // A device without a name is shown with a general title and a short id, the next one with its
    // facility and a note that it has not connected yet. Both texts are built from the demo data
    // in its fixed order.
    EXPECT_EQ(deviceRows().at(1)->property("title").toString(), "Tornello · 1d04aa");
    EXPECT_EQ(deviceRows().at(2)->property("subtitle").toString(), "Sauna finlandese · mai collegato");
    // The number of loads so far is taken as the base instead of assuming 1, so the test does not
    // depend on how many requests opening the card costs.
    const int first = backend.count(QStringLiteral("GET"), kDevices);
    clock.advance(45000);
    // This wait takes no clock, unlike most others here. The clock has been moved by one period,
    // and moving it further while waiting could bring the next poll and turn the expected first +
    // 1 into first + 2.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("GET"), kDevices) == first + 1; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    ASSERT_TRUE(press(QStringLiteral("turnstileHeader")));
    EXPECT_FALSE(content()->devicePollRunning());
    // 100 s would contain two polls, at 45 s and at 90 s. The unchanged count after it therefore
    // shows that closing the card stopped the timer, not merely that the next poll was not due
    // yet.
    clock.advance(100000);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(QStringLiteral("GET"), kDevices), first + 1);
    // A failed load keeps the rows already shown.
    backend.script(QStringLiteral("GET"), kDevices, fake::Reply::detail(500, QStringLiteral("Errore interno")), 1);
    ASSERT_TRUE(press(QStringLiteral("turnstileHeader")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !content()->kioskLoading(); }));
    // The load was answered with a 500, and the list still has its three rows: an error must not
    // be shown as an empty list.
    EXPECT_EQ(deviceRows().size(), 3);
}

TEST_F(OwnerSettingsAccessTest, TheDeviceSheetRenamesTiesAFacilityAndRemovesOneRequestAtATime) {
    ASSERT_TRUE(openPage(QStringLiteral("accessi")));
    ASSERT_TRUE(expandTurnstile());
    // Read before the first save because the check further down expects exactly one step more.
    // Between the two lie a refused and an accepted save, so the refused one must not count the
    // revision up.
    const int revision = session->container().read(kioskDevicesRevisionProvider);
    // The device tied to a facility no longer offered.
    static_cast<KitPressable*>(deviceRows().at(2))->activate();
    KioskDeviceSheetBody* sheet = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (sheet = shown<KioskDeviceSheetBody>()) != nullptr; }));
    ASSERT_FALSE(sheet->picker().isEmpty());
    // The tied facility is listed first with a note that it is not active, although it is no
    // longer on offer. This keeps the present link visible and selected, so opening the sheet and
    // saving does not silently lose it.
    EXPECT_EQ(sheet->picker().first().value("name").toString(), "Sauna finlandese (non attiva)");
    EXPECT_EQ(sheet->chosenFacility(), QStringLiteral("g1-fac-sauna"));
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("kioskPick_g1-fac-sauna"))->property("selected").toBool());
    // A refused save keeps the sheet and the edits.
    backend.script(QStringLiteral("PATCH"), kDevices + QStringLiteral("/3"), fake::Reply::detail(400, QStringLiteral("Nome già usato")), 1);
    // The spaces around the name separate two rules: the field keeps them after the refusal, and
    // only the request carries the trimmed "Sauna nuova".
    sheet->nameInput()->setText(QStringLiteral("  Sauna nuova  "));
    ASSERT_TRUE(press(QStringLiteral("kioskPickNone"), sheet));
    ASSERT_TRUE(press(QStringLiteral("kioskDeviceSave"), sheet));
    EXPECT_TRUE(toastSays(QStringLiteral("Errore: Nome già usato")));
    ASSERT_TRUE(shown<KioskDeviceSheetBody>());
    EXPECT_EQ(sheet->nameInput()->text(), "  Sauna nuova  ");
    EXPECT_FALSE(sheet->busy());
    // Accepted: the name trimmed and no facility as an empty text; the list reloads.
    const int loads = backend.count(QStringLiteral("GET"), kDevices);
    ASSERT_TRUE(press(QStringLiteral("kioskDeviceSave"), sheet));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<KioskDeviceSheetBody>() == nullptr; }));
    // last() is needed because the refused PATCH was recorded under the same path and comes first
    // in the list.
    EXPECT_EQ(bodies(QStringLiteral("PATCH"), kDevices + QStringLiteral("/3")).last(), (QJsonObject{{"name", "Sauna nuova"}, {"facility_id", ""}}));
    EXPECT_EQ(session->container().read(kioskDevicesRevisionProvider), revision + 1);
    // Both conditions are needed. A higher count alone only says that the reload was sent, and an
    // ended load alone could still be the one from before the save; together they mean that the
    // new rows are in place.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.count(QStringLiteral("GET"), kDevices) > loads && !content()->kioskLoading(); }));
    EXPECT_EQ(deviceRows().at(2)->property("title").toString(), "Sauna nuova");

    // Removal: busy from the question on, so a save or a second removal waits.
    static_cast<KitPressable*>(deviceRows().at(1))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (sheet = shown<KioskDeviceSheetBody>()) != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("kioskDeviceRemove"), sheet));
    EXPECT_TRUE(sheet->busy());
    // These two calls go past the buttons and arrive while the removal question is open. The
    // single DELETE and the missing PATCH below prove that busy() stops them inside the methods.
    sheet->_save();
    sheet->_remove();
    ASSERT_TRUE(press(QStringLiteral("kioskRemoveConfirm")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<KioskDeviceSheetBody>() == nullptr; }));
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), kDevices + QStringLiteral("/2")), 1);
    EXPECT_EQ(backend.count(QStringLiteral("PATCH"), kDevices + QStringLiteral("/2")), 0);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return deviceRows().size() == 2 && !content()->kioskLoading(); }));
    // A save on its way holds the sheet: Escape and a barrier tap do nothing until its answer.
    static_cast<KitPressable*>(deviceRows().at(0))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (sheet = shown<KioskDeviceSheetBody>()) != nullptr; }));
    // The path is built from the id of the open sheet, so the hold applies to the request that
    // this very sheet sends, whichever device is now in the first row.
    const QString heldPath = kDevices + QLatin1Char('/') + sheet->deviceId();
    backend.setAnswersHeld(true, heldPath);
    ASSERT_TRUE(press(QStringLiteral("kioskDeviceSave"), sheet));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.heldCount(heldPath) == 1; }));
    QTest::keyClick(sheet, Qt::Key_Escape);
    // The barrier belongs to the topmost overlay entry, here the sheet. The click goes to its
    // corner at (2, 2), away from the sheet's content, as a tap meant to dismiss it would.
    if (OverlayHost* host = OverlayHost::of(sheet))
        if (QWidget* barrier = host->barrierOf(host->entries().last())) QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(shown<KioskDeviceSheetBody>()) << "held while the save is on its way";
    // The hold is lifted before the waiting answer is let go, so no later request to this path
    // gets stuck, and then releaseHeld() delivers the one already waiting.
    backend.setAnswersHeld(false, heldPath);
    backend.releaseHeld(heldPath);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<KioskDeviceSheetBody>() == nullptr; }));
    // The accepted save causes a reload of its own. It has to be finished before the count is
    // taken for the dismissal check, or that load would be blamed on the Escape.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !content()->kioskLoading(); }));
    // Dismissed: nothing reloads.
    const int before = backend.count(QStringLiteral("GET"), kDevices);
    static_cast<KitPressable*>(deviceRows().at(0))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<KioskDeviceSheetBody>() != nullptr; }));
    QTest::keyClick(shown<KioskDeviceSheetBody>(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<KioskDeviceSheetBody>() == nullptr; }));
    // Gives a reload that should not happen the time to be sent. Comparing the count right after
    // the sheet closed would pass too early.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(QStringLiteral("GET"), kDevices), before);
}

TEST_F(OwnerSettingsAccessTest, GateTimeIsClampedSentAloneAndOneSaveAtATime) {
    ASSERT_TRUE(openPage(QStringLiteral("accessi")));
    ASSERT_TRUE(expandTurnstile());
    struct Case {
        QString typed;
        std::optional<int> sent;
    };
    // Numbers outside the range are moved to its nearest end and saved, 1 as 2 and 99 as 15, while
    // input that is not a whole number is refused with a toast. " 8 " goes out as 8. The
    // distinction matters when the rule is changed: out of range is corrected, unreadable is not.
    const QList<Case> cases{{QStringLiteral("1"), 2}, {QStringLiteral("99"), 15}, {QString(), std::nullopt},
                            {QStringLiteral("abc"), std::nullopt}, {QStringLiteral("7.5"), std::nullopt}, {QStringLiteral(" 8 "), 8}};
    for (const Case& c : cases) {
        backend.clearRequests();
        ASSERT_TRUE(typeInto(QStringLiteral("turnstileGate"), c.typed));
        ASSERT_TRUE(press(QStringLiteral("turnstileGateSave")));
        if (!c.sent) {
            EXPECT_TRUE(toastSays(QStringLiteral("Inserisci un numero tra 2 e 15"))) << c.typed.toStdString();
            EXPECT_EQ(backend.count(QStringLiteral("PUT"), kShower), 0);
            continue;
        }
        EXPECT_TRUE(toastSays(QStringLiteral("Salvato — i tornelli si aggiornano entro 1 minuto"))) << c.typed.toStdString();
        EXPECT_EQ(bodies(QStringLiteral("PUT"), kShower), (QList<QJsonObject>{QJsonObject{{"turnstile_gate_seconds", *c.sent}}}));
        // The field is rewritten with the number that was saved, so after typing 99 the owner sees
        // 15 and not a value that the turnstiles do not have.
        EXPECT_EQ(shown<QLineEdit>(QStringLiteral("turnstileGate"))->text(), QString::number(*c.sent));
        EXPECT_EQ(content()->_gateDuration, *c.sent);
    }
    // Two quick presses: one request.
    backend.clearRequests();
    backend.script(QStringLiteral("PUT"), kShower, fake::Reply::json(QJsonObject{{"ok", true}}).heldBack(), 1);
    ASSERT_TRUE(typeInto(QStringLiteral("turnstileGate"), QStringLiteral("6")));
    // Called directly and back to back, because press() waits for the program to rest after the
    // first call. Nothing runs between these two lines, so the second meets a save whose answer is
    // held back, and only one request may come of it.
    content()->_saveGateDuration();
    content()->_saveGateDuration();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.heldCount(kShower) == 1; }));
    backend.releaseHeld(kShower);
    EXPECT_TRUE(toastSays(QStringLiteral("Salvato — i tornelli si aggiornano entro 1 minuto")));
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), kShower), 1);
}

TEST_F(OwnerSettingsAccessTest, ANewKeyShowsInTheCommandAndLeavesTheClipboardAfterAMinute) {
    // Created before the program starts, so the checks at the end cover the settings load, which
    // brings the old key, as well as the regeneration and the refusal.
    testsupport::LogCapture log;
    ASSERT_TRUE(openPage(QStringLiteral("accessi")));
    ASSERT_TRUE(expandTurnstile());
    ASSERT_TRUE(press(QStringLiteral("turnstileAdvanced")));
    const QString oldKey = content()->_deviceApiKey;
    ASSERT_FALSE(oldKey.isEmpty());
    auto* keyText = shown<QLabel>(QStringLiteral("deviceKeyText"));
    ASSERT_TRUE(keyText);
    // On the page the key is masked, in its own box and in the setup command. Only the last four
    // characters are shown, as the check on the new key confirms; the whole key leaves the page
    // only through the copy buttons.
    EXPECT_FALSE(keyText->text().contains(oldKey));
    EXPECT_FALSE(shown<QLabel>(QStringLiteral("setupCommandText"))->text().contains(oldKey));
    // "Annulla" changes nothing; "Rigenera" once, however often it is pressed.
    ASSERT_TRUE(press(QStringLiteral("deviceKeyRegenerate")));
    ASSERT_TRUE(press(QStringLiteral("deviceKeyCancel")));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/owner/generate-device-key")), 0);
    ASSERT_TRUE(press(QStringLiteral("deviceKeyRegenerate")));
    // Asks for the new key a second time while the confirmation is still open. Together with the
    // count of 1 below this shows that the second call adds neither a question nor a request.
    content()->_regenerateDeviceKey();
    ASSERT_TRUE(press(QStringLiteral("deviceKeyConfirm")));
    EXPECT_TRUE(toastSays(QStringLiteral("Chiave generata")));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/owner/generate-device-key")), 1);
    const QString newKey = content()->_deviceApiKey;
    EXPECT_NE(newKey, oldKey);
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("deviceKeyText"))->text().endsWith(newKey.right(4)));
    // The whole key on the clipboard, for a minute.
    ASSERT_TRUE(press(QStringLiteral("deviceKeyCopy")));
    EXPECT_TRUE(toastSays(QStringLiteral("Chiave copiata")));
    EXPECT_EQ(QApplication::clipboard()->text(), newKey);
    ASSERT_TRUE(QApplication::clipboard()->mimeData());
    // The hint is a convention of the KDE clipboard manager: content marked "secret" is left out
    // of its history. Clearing the clipboard after a minute would not remove a copy kept there.
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    // The two steps enclose the limit. One second before it the key must still be there, and the
    // further 2 s lead to one second past it, when it must be gone.
    clock.advance(kSecretClipboardMs - 1000);
    EXPECT_EQ(QApplication::clipboard()->text(), newKey);
    clock.advance(2000);
    ASSERT_TRUE(testsupport::waitUntil([] { return QApplication::clipboard()->text().isEmpty(); }));
    ASSERT_TRUE(press(QStringLiteral("setupCommandCopy")));
    EXPECT_TRUE(toastSays(QStringLiteral("Comando copiato")));
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("ssh -t ")));
    // The copied command carries the full new key although the one on screen hides it, and it
    // follows the regeneration: a command with the old key would no longer work.
    EXPECT_TRUE(QApplication::clipboard()->text().contains(newKey));
    // A refusal keeps the key.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/owner/generate-device-key"), fake::Reply::detail(403, QStringLiteral("Solo il titolare")), 1);
    ASSERT_TRUE(press(QStringLiteral("deviceKeyRegenerate")));
    ASSERT_TRUE(press(QStringLiteral("deviceKeyConfirm")));
    EXPECT_TRUE(toastSays(QStringLiteral("Errore: Solo il titolare")));
    EXPECT_EQ(content()->_deviceApiKey, newKey);
    // Neither key nor the command that carries it reaches the log (which saw the refusal).
    EXPECT_FALSE(log.linesContaining(QStringLiteral("generate-device-key")).isEmpty()) << "the log was captured";
    EXPECT_TRUE(log.linesContaining(oldKey).isEmpty()) << log.linesContaining(oldKey).join('\n').toStdString();
    EXPECT_TRUE(log.linesContaining(newKey).isEmpty()) << log.linesContaining(newKey).join('\n').toStdString();
    EXPECT_TRUE(log.linesContaining(QStringLiteral("pi-setup")).isEmpty());
}

TEST_F(OwnerSettingsAccessTest, ASettingsReloadThatFailsAfterANewKeyShowsTheNewKeyNotTheDeadOne) {
    ASSERT_TRUE(openPage(QStringLiteral("accessi")));
    ASSERT_TRUE(expandTurnstile());
    ASSERT_TRUE(press(QStringLiteral("turnstileAdvanced")));
    const QString oldKey = content()->_deviceApiKey;
    ASSERT_FALSE(oldKey.isEmpty());
    const QString bundlePath = QStringLiteral("/api/owner/settings-bundle");
    // The copy kept on disk for a failed read, from the bundle the page shows:
    // read back, it holds no key (the one put back is the run's own).
    PersistentCache* cache = session->container().read(persistentCacheProvider);
    ASSERT_TRUE(cache);
    // The bundle is taken from the provider that feeds the page, so what is written to the cache
    // below is the real content including the key, and the check that the key is missing
    // afterwards means something.
    const core::AsyncValue<QJsonObject> shownBundle = session->container().read(ownerSettingsBundleProvider);
    ASSERT_TRUE(shownBundle.hasValue());
    testsupport::run(cache->write(bundlePath, shownBundle.value()));
    const std::optional<QJsonValue> stored = testsupport::run(cache->read(bundlePath));
    ASSERT_TRUE(stored && stored->isObject());
    const QJsonObject storedSettings = stored->toObject().value(QStringLiteral("settings")).toObject();
    // Guards the next check: settings that were lost as a whole would not contain the key either,
    // and the test would pass for the wrong reason.
    ASSERT_FALSE(storedSettings.isEmpty());
    EXPECT_FALSE(storedSettings.contains(QStringLiteral("device_api_key"))) << "the key never goes to disk";
    // From now on the settings cannot be read: every reload falls back to the stored copy.
    backend.script(QStringLiteral("GET"), bundlePath, fake::Reply::detail(503, QStringLiteral("Manutenzione")));
    ASSERT_TRUE(press(QStringLiteral("deviceKeyRegenerate")));
    ASSERT_TRUE(press(QStringLiteral("deviceKeyConfirm")));
    EXPECT_TRUE(toastSays(QStringLiteral("Chiave generata")));
    // This key comes from the reply to the regeneration. The stored copy cannot supply it, since
    // no key is written there, so keeping it through the failed reload is the page's and the
    // session's own task.
    const QString newKey = content()->_deviceApiKey;
    ASSERT_NE(newKey, oldKey);
    // The page reads its settings again (as a pull or its reopening does): the
    // read fails and the stored copy answers, with the key that works.
    const int reads = backend.count(QStringLiteral("GET"), bundlePath);
    testsupport::run(content()->_loadAll(true));
    // Proves that the reload really asked the backend and was refused. If the read had been
    // skipped, the key would be unchanged without the fallback having been tested.
    EXPECT_GT(backend.count(QStringLiteral("GET"), bundlePath), reads);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(content()->_deviceApiKey, newKey) << "the key that works, after a failed reload";
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("deviceKeyText"))->text().endsWith(newKey.right(4)));
}

TEST_F(OwnerSettingsAccessTest, PairingShowsBothCodesAndTheNewDeviceTurnsOnline) {
    testsupport::LogCapture log;
    ASSERT_TRUE(openPage(QStringLiteral("accessi")));
    ASSERT_TRUE(expandTurnstile());
    // A refused mint opens nothing and says why.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/kiosk/pair-code"), fake::Reply::detail(429, QStringLiteral("Troppi codici")), 1);
    ASSERT_TRUE(press(QStringLiteral("kioskPairButton")));
    EXPECT_TRUE(toastSays(QStringLiteral("Impossibile creare il codice: Troppi codici")));
    EXPECT_FALSE(content()->pairingSheetOpen());

    // Two quick taps: one code.
    const int mints = backend.count(QStringLiteral("POST"), QStringLiteral("/api/kiosk/pair-code"));
    backend.setAnswersHeld(true, QStringLiteral("/api/kiosk/pair-code"));
    // Both calls are started without waiting for their end, which press() could not do. The answer
    // to the first is held, so the second arrives while a code is still being requested and has to
    // give up without a request of its own.
    platform::runDetached(content()->_openKioskPairingSheet());
    platform::runDetached(content()->_openKioskPairingSheet());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.heldCount(QStringLiteral("/api/kiosk/pair-code")) == 1; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Compared only after the program has come to rest, so a second request that was merely slower
    // would already be counted.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/kiosk/pair-code")), mints + 1) << "one code, not two";
    backend.setAnswersHeld(false, QStringLiteral("/api/kiosk/pair-code"));
    backend.releaseHeld(QStringLiteral("/api/kiosk/pair-code"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("pairActivationQr")) != nullptr; }));
    const fake::RecordedRequest mint = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/kiosk/pair-code")).last();
    // The request carries no data: the code and its lifetime come from the reply, and nothing on
    // the page takes part in them.
    EXPECT_TRUE(mint.body.isEmpty());
    const std::optional<ReadQr> activation = readQr(shown<QWidget>(QStringLiteral("pairActivationQr")));
    ASSERT_TRUE(activation);
    EXPECT_TRUE(activation->text.startsWith("kalp-")) << activation->text.toStdString();
    EXPECT_EQ(activation->level, "L");
    // 900 s from the reply, whole minutes cut: already 14 on screen.
    EXPECT_EQ(shown<QLabel>(QStringLiteral("pairRemaining"))->text(), "Valido ancora ~14 min");
    // Wi-Fi: the network code follows the typing (a name of spaces asks for one).
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("pairEthernetText")));
    ASSERT_TRUE(press(QStringLiteral("pairChipWifi")));
    ASSERT_TRUE(typeInto(QStringLiteral("pairWifiName"), QStringLiteral("   ")));
    auto* prompt = shown<QLabel>(QStringLiteral("pairWifiPrompt"));
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // A wrapped label can be given less height than its text needs at its actual width, which cuts
    // off lines without any error. heightForWidth() gives the need for the present width, so the
    // comparison holds for every font and text length.
    EXPECT_GE(prompt->height(), prompt->heightForWidth(prompt->width())) << "the wrapped prompt shows all its lines";
    EXPECT_GE(prompt->width(), prompt->parentWidget()->width() - 2) << "the prompt takes the width of its place";
    ASSERT_TRUE(typeInto(QStringLiteral("pairWifiName"), QStringLiteral("Palestra Ospiti")));
    ASSERT_TRUE(typeInto(QStringLiteral("pairWifiPassword"), QStringLiteral("pesi2026!")));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const std::optional<ReadQr> wifi = readQr(shown<QWidget>(QStringLiteral("pairWifiQr")));
    ASSERT_TRUE(wifi);
    // The expected text comes from the same function that the page rules provide, so this checks
    // that the picture holds the full payload for the typed values. It does not check the format
    // of that payload itself.
    EXPECT_EQ(wifi->text, owner_cards::wifiPayload(QStringLiteral("Palestra Ospiti"), QStringLiteral("pesi2026!")));
    // Switching back and forth keeps what was typed.
    ASSERT_TRUE(press(QStringLiteral("pairChipEthernet")));
    ASSERT_TRUE(press(QStringLiteral("pairChipWifi")));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("pairWifiName"))->text(), "Palestra Ospiti");
    // The label moves on every 20 s.
    clock.advance(61000);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // At most 900 - 61 = 839 s are left, and 839 / 60 cut to whole minutes is 13. The label would
    // still say 14 if it were not refreshed while the sheet is open.
    EXPECT_EQ(shown<QLabel>(QStringLiteral("pairRemaining"))->text(), "Valido ancora ~13 min");
    // "Rigenera codice": a refusal keeps the code on screen and says why; then a fresh code.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/kiosk/pair-code"), fake::Reply::detail(503, QStringLiteral("Servizio non disponibile")), 1);
    ASSERT_TRUE(press(QStringLiteral("pairRegenerate")));
    EXPECT_TRUE(toastSays(QStringLiteral("Impossibile creare il codice: Servizio non disponibile")));
    // Asserted on its own line because the next one dereferences the result. The code must also
    // still be readable, so the refused request did not blank the picture.
    ASSERT_TRUE(readQr(shown<QWidget>(QStringLiteral("pairActivationQr"))));
    EXPECT_EQ(readQr(shown<QWidget>(QStringLiteral("pairActivationQr")))->text, activation->text);
    EXPECT_EQ(shown<QLabel>(QStringLiteral("pairRemaining"))->text(), "Valido ancora ~13 min");
    ASSERT_TRUE(press(QStringLiteral("pairRegenerate")));
    std::optional<ReadQr> fresh;
    // The picture can be the old one or unreadable for a moment, so the wait goes on until a code
    // is read that differs from the first. Testing fresh before its text keeps an empty result
    // from being dereferenced.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        fresh = readQr(shown<QWidget>(QStringLiteral("pairActivationQr")));
        return fresh && fresh->text != activation->text;
    }));
    EXPECT_TRUE(fresh->text.startsWith("kalp-"));
    // Back from 13 to 14 minutes: the countdown starts again with the lifetime of the new code and
    // does not carry on from the old one.
    EXPECT_EQ(shown<QLabel>(QStringLiteral("pairRemaining"))->text(), "Valido ancora ~14 min");
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("pairWifiName"))->text(), "Palestra Ospiti") << "the network typed stays";
    // The device reads the activation code; closing the sheet reloads the list.
    const int loads = backend.count(QStringLiteral("GET"), kDevices);
    // Uses the fresh code and not the first one, as the device would after scanning the picture
    // now on screen. The serial given here decides the title checked below.
    ASSERT_EQ(devicePost(QStringLiteral("/demo/kiosk/activate"), QJsonObject{{"pairing", fresh->text}, {"hw_serial", "10000000feed01"}}), 200);
    ASSERT_TRUE(press(QStringLiteral("pairDone")));
    // The sheet has to be closed, a new load sent and that load finished. Leaving out any of the
    // three could let the row count be read from the old list.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !content()->pairingSheetOpen() && backend.count(QStringLiteral("GET"), kDevices) > loads && !content()->kioskLoading(); }));
    ASSERT_EQ(deviceRows().size(), 4);
    EXPECT_TRUE(deviceRows().last()->property("online").toBool());
    // The new device has no name, so its title ends with the last six characters of its serial:
    // "10000000feed01" gives "feed01".
    EXPECT_EQ(deviceRows().last()->property("title").toString(), "Tornello · feed01");
    EXPECT_FALSE(log.linesContaining(QStringLiteral("pair-code")).isEmpty()) << "the log was captured (the refused mint)";
    EXPECT_TRUE(log.linesContaining(QStringLiteral("pesi2026!")).isEmpty()) << "the Wi-Fi password stays out of the log";
}

// A screen reader reads every field of "Accessi e docce", of the device sheet
// and of the pairing sheet's Wi-Fi step by the caption above it (or, with no
// caption, by its hint).
TEST_F(OwnerSettingsAccessTest, EveryFieldIsReadByItsCaption) {
    ASSERT_TRUE(openPage(QStringLiteral("accessi")));
    ASSERT_TRUE(expandTurnstile());
    // A missing widget or interface gives a marker text instead of an empty one, so a failed
    // comparison tells a field that is not there from one that has no name.
    const auto nameOf = [&](const QString& object) -> QString {
        QWidget* w = shown<QWidget>(object);
        if (!w) return QStringLiteral("<not shown>");
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(w);
        return read ? read->text(QAccessible::Name) : QStringLiteral("<no interface>");
    };
    // The shown fields without a name, by object name.
    const auto unnamed = [&] {
        // Goes through every line edit on screen, so a field added later without a caption fails
        // here although no case names it. The object names are returned, not a count, which makes
        // the message point to the field.
        QStringList out;
        for (QLineEdit* e : allShown<QLineEdit>())
            if (QAccessible::queryAccessibleInterface(e)->text(QAccessible::Name).trimmed().isEmpty()) out << e->objectName();
        return out.join(QLatin1Char(','));
    };
    struct Case {
        const char* object;
        const char* name;
    };
    for (const Case& c : {Case{"turnstileGate", "Durata apertura cancello (secondi)"}, Case{"showerTimer", "Durata Timer (minuti)"},
                          Case{"showerLimit", "Limite Giornaliero per Membro"}})
        EXPECT_EQ(nameOf(QString::fromLatin1(c.object)), QString::fromUtf8(c.name)) << c.object;
    EXPECT_EQ(unnamed(), QString()) << "on the page";

    static_cast<KitPressable*>(deviceRows().at(0))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<KioskDeviceSheetBody>() != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(nameOf(QStringLiteral("kioskDeviceName")), QStringLiteral("Nome"));
    EXPECT_EQ(unnamed(), QString()) << "with the device sheet";
    // Escape goes to the widget that has the focus, as from a real keyboard, and has to reach the
    // sheet from there. The sheet itself is the target only if nothing is focused.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shown<KioskDeviceSheetBody>(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<KioskDeviceSheetBody>() == nullptr; }));

    ASSERT_TRUE(press(QStringLiteral("kioskPairButton")));
    ASSERT_TRUE(press(QStringLiteral("pairChipWifi")));
    for (const Case& c : {Case{"pairWifiName", "Nome rete Wi-Fi"}, Case{"pairWifiPassword", "Password Wi-Fi"}})
        EXPECT_EQ(nameOf(QString::fromLatin1(c.object)), QString::fromUtf8(c.name)) << c.object;
    EXPECT_EQ(unnamed(), QString()) << "with the pairing sheet";
}

// The device sheet's facilities and the pairing sheet's "Cavo Ethernet" /
// "Wi-Fi" are each a group of radio buttons: a screen reader reads each row
// by its text with its checked state, Tab stops at the checked one only, and
// the arrow keys choose the row before or after it, keep the focus on it and
// stop at the ends.
TEST_F(OwnerSettingsAccessTest, TheFacilitiesAndTheNetworkKindsAreRadioGroupsForTheKeyboardAndScreenReaders) {
    ASSERT_TRUE(openPage(QStringLiteral("accessi")));
    ASSERT_TRUE(expandTurnstile());
    struct Row {
        QString name;
        bool checked;
        Qt::FocusPolicy focus;
        QString group;        // the name of the grouping around it
        QString description;  // what is read with it
    };
    // Reads the visible rows through the accessibility interface, in the order in which they stand
    // on screen. The tests use positions in the result, so the order must not depend on how the
    // widgets were created.
    const auto rowsOf = [&](const QString& pattern) {
        QList<Row> out;
        QList<KitPressable*> rows;
        for (KitPressable* p : app->findChildren<KitPressable*>(QRegularExpression(pattern)))
            if (p->isVisible()) rows << p;
        // findChildren follows the object tree, not the layout. Sorting by the vertical and then
        // the horizontal position gives top to bottom for the facility rows and left to right for
        // the two chips, which share a line.
        std::stable_sort(rows.begin(), rows.end(), [](const QWidget* a, const QWidget* b) {
            return a->mapToGlobal(QPoint()).y() != b->mapToGlobal(QPoint()).y() ? a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y()
                                                                                : a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        for (KitPressable* p : rows) {
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(p);
            EXPECT_EQ(read->role(), QAccessible::RadioButton) << p->objectName().toStdString();
            EXPECT_TRUE(read->state().checkable) << p->objectName().toStdString();
            QAccessibleInterface* around = read->parent();
            // The group stays empty when the accessible parent is not a grouping. Such a row then
            // yields "/Rete" instead of "Rete/Rete" in groupsOf() and fails the comparison.
            const QString group = around && around->role() == QAccessible::Grouping ? around->text(QAccessible::Name) : QString();
            out << Row{read->text(QAccessible::Name), bool(read->state().checked), p->focusPolicy(), group,
                       read->text(QAccessible::Description)};
        }
        return out;
    };
    // Joins the names of all checked rows, so two of them at once give "A|B" and none gives an
    // empty text; both fail against a single name. On the way it checks that only the checked row
    // accepts the focus by Tab.
    const auto checkedName = [](const QList<Row>& rows) {
        QStringList names;
        for (const Row& r : rows) {
            if (r.checked) names << r.name;
            EXPECT_EQ(r.focus, r.checked ? Qt::StrongFocus : Qt::ClickFocus) << r.name.toStdString() << ": Tab stops at the checked row only";
        }
        return names.join(QLatin1Char('|'));
    };
    // The key goes to whichever widget has the focus, so a choice that loses the focus also breaks
    // the key after it, just as it would for a user.
    const auto key = [&](Qt::Key k) {
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused);
        if (focused) QTest::keyClick(focused, k);
        EXPECT_TRUE(testsupport::waitUntilQuiet());
    };
    // Every row is read within its named group.
    const auto groupsOf = [](const QList<Row>& rows) {
        // Reduces the rows to their different pairs of group and description. A single
        // "Struttura/Struttura" therefore stands for every row, and one row that differs adds a
        // second entry and fails.
        QStringList groups;
        for (const Row& r : rows) groups << r.group + QLatin1Char('/') + r.description;
        groups.removeDuplicates();
        return groups.join(QLatin1Char('|'));
    };
    const auto focusedName = [] {
        QWidget* focused = QApplication::focusWidget();
        return focused ? QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name) : QString();
    };

    // The device tied to the sauna: its facility is the checked row.
    static_cast<KitPressable*>(deviceRows().at(2))->activate();
    KioskDeviceSheetBody* sheet = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (sheet = shown<KioskDeviceSheetBody>()) != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const QString pick = QStringLiteral("^kioskPick");
    QList<Row> rows = rowsOf(pick);
    // The row for no facility plus at least two facilities. The arrow key part below needs the
    // second facility, picker().at(1), and would read past the end of the list otherwise.
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows.at(0).name, QStringLiteral("Nessuna (ingresso generale)"));
    EXPECT_EQ(rows.at(1).name, sheet->picker().first().value("name").toString());
    EXPECT_EQ(checkedName(rows), sheet->picker().first().value("name").toString());
    EXPECT_EQ(groupsOf(rows), QStringLiteral("Struttura/Struttura"));
    // The arrows start from the checked row, so the focus is put there first. From the sauna, one
    // step down reaches the second facility, and two steps up lead over the sauna to the row for
    // no facility.
    shown<KitPressable>(QStringLiteral("kioskPick_g1-fac-sauna"))->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Down);
    const QString second = sheet->picker().at(1).value("name").toString();
    EXPECT_EQ(checkedName(rowsOf(pick)), second);
    EXPECT_EQ(sheet->chosenFacility(), json::textOf(sheet->picker().at(1).value("id")));
    EXPECT_EQ(focusedName(), second) << "the focus stays on the chosen row";
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(checkedName(rowsOf(pick)), QStringLiteral("Nessuna (ingresso generale)"));
    // No facility is an empty optional in the sheet and becomes the empty text "" only in the
    // request, as the rename test shows.
    EXPECT_EQ(sheet->chosenFacility(), std::nullopt);
    // A third step up has nowhere to go. It must neither wrap round to the last facility nor drop
    // the focus.
    key(Qt::Key_Up);
    EXPECT_EQ(focusedName(), QStringLiteral("Nessuna (ingresso generale)")) << "the first row stops the arrows";
    EXPECT_EQ(sheet->chosenFacility(), std::nullopt);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<KioskDeviceSheetBody>() == nullptr; }));

    // The network kinds of the pairing sheet.
    ASSERT_TRUE(press(QStringLiteral("kioskPairButton")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("pairChipEthernet")) != nullptr; }));
    const QString chips = QStringLiteral("^pairChip(Ethernet|Wifi)$");
    ASSERT_EQ(rowsOf(chips).size(), 2);
    EXPECT_EQ(checkedName(rowsOf(chips)), QStringLiteral("Cavo Ethernet"));
    EXPECT_EQ(groupsOf(rowsOf(chips)), QStringLiteral("Rete/Rete"));
    shown<KitPressable>(QStringLiteral("pairChipEthernet"))->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Right);
    EXPECT_EQ(checkedName(rowsOf(chips)), QStringLiteral("Wi-Fi"));
    EXPECT_EQ(groupsOf(rowsOf(chips)), QStringLiteral("Rete/Rete")) << "the chips built anew are in the group too";
    EXPECT_TRUE(shown<QLineEdit>(QStringLiteral("pairWifiName")));
    EXPECT_EQ(focusedName(), QStringLiteral("Wi-Fi"));
    key(Qt::Key_Right);
    EXPECT_EQ(checkedName(rowsOf(chips)), QStringLiteral("Wi-Fi")) << "the last chip stops the arrows";
    key(Qt::Key_Left);
    EXPECT_EQ(checkedName(rowsOf(chips)), QStringLiteral("Cavo Ethernet"));
    EXPECT_EQ(focusedName(), QStringLiteral("Cavo Ethernet"));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("pairEthernetText")));
}

// A save refused with a reason, failing on the server or not answered at all
// says why and keeps what was typed; the course switch goes back.
TEST_F(OwnerSettingsAccessTest, RefusedSavesSayWhyAndKeepWhatWasTyped) {
    ASSERT_TRUE(openPage(QStringLiteral("accessi")));
    ASSERT_TRUE(expandTurnstile());
    // The reply is a function of the card's name, so that every card gets an error text of its
    // own. A toast left over from another card then cannot pass for the expected one.
    struct Refusal {
        std::string what;
        std::function<fake::Reply(const QString&)> reply;  // by the card refused
        bool withDetail;
    };
    const QList<Refusal> refusals{
        {"400 with a reason", [](const QString& card) { return fake::Reply::detail(400, card + QStringLiteral(" non ammesso")); }, true},
        {"500", [](const QString& card) { return fake::Reply::detail(500, card + QStringLiteral(" non salvato")); }, true},
        {"no answer", [](const QString&) { return fake::Reply::dropped(); }, false},
    };
    // A dropped connection brings no text from the backend, so for that round any error with some
    // reason is accepted. In the other two the toast must carry the backend's own text, for
    // instance "Errore: Docce non salvato" for the showers after a 500.
    const auto said = [&](const Refusal& r, const QString& card) {
        if (!r.withDetail) return errorToastWithReason();
        return toastSays(QStringLiteral("Errore: ") + card + (r.what == "500" ? QStringLiteral(" non salvato") : QStringLiteral(" non ammesso")));
    };
    // The stored numbers are noted before the first refusal. All rounds compare with them, so a
    // value that crept in during an earlier round would be noticed too.
    const int timer = content()->_showerTimerMinutes;
    const int gate = content()->_gateDuration;
    for (const Refusal& r : refusals) {
        // Every save in a round starts with toastGone(). In the round without an answer any error
        // toast would do, so the one from the card before has to leave first or it would be taken
        // for the new one.
        SCOPED_TRACE(r.what);
        // Showers: the typed numbers stay, the stored ones too.
        ASSERT_TRUE(toastGone());
        backend.script(QStringLiteral("PUT"), kShower, r.reply(QStringLiteral("Docce")), 1);
        ASSERT_TRUE(typeInto(QStringLiteral("showerTimer"), QStringLiteral("11")));
        ASSERT_TRUE(press(QStringLiteral("showerSave")));
        EXPECT_TRUE(said(r, QStringLiteral("Docce")));
        EXPECT_EQ(shown<QLineEdit>(QStringLiteral("showerTimer"))->text(), "11");
        EXPECT_EQ(content()->_showerTimerMinutes, timer);
        // The gate time.
        ASSERT_TRUE(toastGone());
        backend.script(QStringLiteral("PUT"), kShower, r.reply(QStringLiteral("Cancello")), 1);
        ASSERT_TRUE(typeInto(QStringLiteral("turnstileGate"), QStringLiteral("9")));
        ASSERT_TRUE(press(QStringLiteral("turnstileGateSave")));
        EXPECT_TRUE(said(r, QStringLiteral("Cancello")));
        EXPECT_EQ(shown<QLineEdit>(QStringLiteral("turnstileGate"))->text(), "9");
        EXPECT_EQ(content()->_gateDuration, gate);
        // The device sheet stays open with its edits, ready again.
        ASSERT_TRUE(toastGone());
        static_cast<KitPressable*>(deviceRows().at(0))->activate();
        KioskDeviceSheetBody* sheet = nullptr;
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (sheet = shown<KioskDeviceSheetBody>()) != nullptr; }));
        backend.script(QStringLiteral("PATCH"), kDevices + QStringLiteral("/1"), r.reply(QStringLiteral("Tornello")), 1);
        sheet->nameInput()->setText(QStringLiteral("Ingresso nord"));
        ASSERT_TRUE(press(QStringLiteral("kioskDeviceSave"), sheet));
        EXPECT_TRUE(said(r, QStringLiteral("Tornello")));
        // The same pointer as before the save: the sheet stayed open and was not closed and opened
        // again with the typed name put back.
        ASSERT_EQ(shown<KioskDeviceSheetBody>(), sheet);
        EXPECT_EQ(sheet->nameInput()->text(), "Ingresso nord");
        EXPECT_FALSE(sheet->busy());
        QTest::keyClick(sheet, Qt::Key_Escape);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<KioskDeviceSheetBody>() == nullptr; }));
    }
    // Three refusals for each of the two cards that save here, 3 x 2 = 6. No failed save was
    // repeated by itself.
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), kShower), 6);
    // Course booking: the switch goes back each time.
    content()->showPage(QStringLiteral("palestra"));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const bool before = content()->_coursesPublicBooking;
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(toastGone());
        backend.script(QStringLiteral("POST"), kGymSettings, r.reply(QStringLiteral("Corsi")), 1);
        auto* row = shown<QWidget>(QStringLiteral("coursesPublicBooking"));
        ASSERT_TRUE(row);
        row->findChild<AppSwitch*>(QStringLiteral("settingsToggle"))->toggle();
        EXPECT_TRUE(said(r, QStringLiteral("Corsi")));
        // The toast can appear while the save is still being wound up, so the value is read only
        // after coursesSaving() has ended. This also leaves the switch ready for the next round.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !content()->coursesSaving(); }));
        EXPECT_EQ(content()->_coursesPublicBooking, before);
        EXPECT_EQ(shown<QWidget>(QStringLiteral("coursesPublicBooking"))->property("switchOn").toBool(), before);
    }
}

// The facilities page opens the same device sheet from its reader list; a
// save there reloads the page's readers.
TEST_F(OwnerSettingsAccessTest, TheFacilitiesReaderListOpensTheDeviceSheet) {
    startApp(QSize(1440, 900));
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    router()->go(QStringLiteral("/owner/facilities"));
    QWidget* reader = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (reader = shown<QWidget>(QStringLiteral("readerRow-2"))) != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const int loads = backend.count(QStringLiteral("GET"), kDevices);
    // A real mouse click, since the row is looked up as a plain widget and not as a KitPressable,
    // the type that press() needs.
    QTest::mouseClick(reader, Qt::LeftButton);
    KioskDeviceSheetBody* sheet = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return (sheet = shown<KioskDeviceSheetBody>()) != nullptr; }));
    EXPECT_EQ(sheet->nameInput()->text(), "") << "the nameless reader at the general entrance";
    sheet->nameInput()->setText(QStringLiteral("Ingresso via Tortona"));
    ASSERT_TRUE(press(QStringLiteral("kioskDeviceSave"), sheet));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<KioskDeviceSheetBody>() == nullptr; }));
    EXPECT_EQ(bodies(QStringLiteral("PATCH"), kDevices + QStringLiteral("/2")).last().value("name").toString(), "Ingresso via Tortona");
    // Closing the sheet is not enough here. A new GET shows that the facilities page reacts to a
    // save made in a sheet that the settings page uses as well.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.count(QStringLiteral("GET"), kDevices) > loads; }));
    // The row is looked up again in each round of the wait, because the reload may replace it, and
    // the name is searched among all its labels so that the test does not depend on how the row is
    // laid out.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        QWidget* row = shown<QWidget>(QStringLiteral("readerRow-2"));
        if (!row) return false;
        for (QLabel* l : row->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Ingresso via Tortona")) return true;
        return false;
    })) << "the reader list shows the new name";
}

// The 45 s reloads of the device list leave the page where the owner has
// scrolled it: the shower card stays in view.
TEST_F(OwnerSettingsAccessTest, DeviceReloadsKeepThePageWhereItWasScrolled) {
    ASSERT_TRUE(openPage(QStringLiteral("accessi")));
    ASSERT_TRUE(expandTurnstile());
    // Opening the advanced part makes the turnstile card taller and pushes the shower card below
    // the first screen, which the next check needs as a starting point.
    ASSERT_TRUE(press(QStringLiteral("turnstileAdvanced")));
    QWidget* showers = shown<QWidget>(QStringLiteral("ownerSettingsShowers"));
    QScrollArea* area = nullptr;
    // Climbs from the card to the nearest scroll area around it. The loop condition stops at the
    // first match, so an outer scroll area would not replace it.
    for (QWidget* p = showers; p && !area; p = p->parentWidget()) area = qobject_cast<QScrollArea*>(p);
    ASSERT_TRUE(area);
    // In view means that the card's top edge lies inside the viewport with more than px(60) below
    // it. With only a sliver at the lower edge, or with the top scrolled away upwards, the card
    // does not count as in view.
    const auto inView = [&] {
        QWidget* card = shown<QWidget>(QStringLiteral("ownerSettingsShowers"));
        if (!card) return false;
        const int top = card->mapTo(area->viewport(), QPoint(0, 0)).y();
        return top >= 0 && top < area->viewport()->height() - px(60);
    };
    ASSERT_FALSE(inView()) << "the open turnstile card fills the first screen";
    ASSERT_TRUE(press(QStringLiteral("settingsAnchor_1")));  // "Docce"
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, inView));
    const int loads = backend.count(QStringLiteral("GET"), kDevices);
    clock.advance(45000);
    // The position is judged only after the polled list has arrived and been laid out. A jump
    // would happen at that point, not when the request is sent.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.count(QStringLiteral("GET"), kDevices) > loads && !content()->kioskLoading(); }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(inView()) << "scrolled to " << area->verticalScrollBar()->value();
}

// The pages and sheets as an owner sees them, at both widths, for the screenshot script.
TEST_F(OwnerSettingsAccessTest, TheCardsAtBothWidths) {
    ASSERT_TRUE(openPage(QStringLiteral("accessi")));
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        app->resize(size);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        // Crossing 1024 px builds the other layout afresh: a page of its own.
        router()->go(QStringLiteral("/owner"));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        // Opens on another section first and moves to the wanted page with showPage(), so every
        // round takes the same path whatever page the round before ended on.
        router()->go(QStringLiteral("/owner/settings?section=palestra"));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return live() && !live()->loading(); }));
        live()->showPage(QStringLiteral("accessi"));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return live() && shown<QWidget>(QStringLiteral("turnstileHeader")); }));
        // expandTurnstile() toggles, so it may run only if the card is closed; on a card that is
        // already open it would close it. The advanced part on the next line is handled the same
        // way.
        if (!live()->turnstileExpanded()) { ASSERT_TRUE(expandTurnstile()); }
        if (!shown<QWidget>(QStringLiteral("deviceKeyBox"))) { ASSERT_TRUE(press(QStringLiteral("turnstileAdvanced"))); }
        EXPECT_EQ(deviceRows().size(), 3) << tag.toStdString();
        keepShot(QStringLiteral("owner-settings-accessi-") + tag + QStringLiteral(".png"));
        static_cast<KitPressable*>(deviceRows().at(2))->activate();
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<KioskDeviceSheetBody>() != nullptr; }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        // Every choice row at its full height, however many facilities (the sheet scrolls instead).
        for (QWidget* pick : shown<KioskDeviceSheetBody>()->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^kioskPick"))))
            EXPECT_GE(pick->height(), pick->minimumSizeHint().height()) << tag.toStdString() << " " << pick->objectName().toStdString();
        keepShot(QStringLiteral("owner-settings-device-sheet-") + tag + QStringLiteral(".png"));
        QTest::keyClick(shown<KioskDeviceSheetBody>(), Qt::Key_Escape);
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<KioskDeviceSheetBody>() == nullptr; }));
        ASSERT_TRUE(press(QStringLiteral("kioskPairButton")));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("pairActivationQr")) != nullptr; }));
        ASSERT_TRUE(press(QStringLiteral("pairChipWifi")));
        ASSERT_TRUE(typeInto(QStringLiteral("pairWifiName"), QStringLiteral("Movara Ospiti")));
        ASSERT_TRUE(typeInto(QStringLiteral("pairWifiPassword"), QStringLiteral("pesi2026")));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        keepShot(QStringLiteral("owner-settings-pairing-") + tag + QStringLiteral(".png"));
        ASSERT_TRUE(press(QStringLiteral("pairDone")));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !live()->pairingSheetOpen() && !live()->kioskLoading(); }));
        live()->showPage(QStringLiteral("palestra"));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        // Brings the course card into the picture before the shot by scrolling the nearest area
        // around it. The shot is taken even if the card is not shown, so the screenshot script
        // gets its full set.
        if (QWidget* courses = shown<QWidget>(QStringLiteral("ownerSettingsCourses"))) {
            for (QWidget* p = courses->parentWidget(); p; p = p->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(p)) {
                    area->ensureWidgetVisible(courses);
                    break;
                }
        }
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        keepShot(QStringLiteral("owner-settings-corsi-") + tag + QStringLiteral(".png"));
        live()->showPage(QStringLiteral("comunicazioni"));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        keepShot(QStringLiteral("owner-settings-comunicazioni-") + tag + QStringLiteral(".png"));
        live()->_showSmtpModal();
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("smtpDialog")) != nullptr; }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        keepShot(QStringLiteral("owner-settings-smtp-dialog-") + tag + QStringLiteral(".png"));
        ASSERT_TRUE(press(QStringLiteral("smtpCancel")));
        live()->showPage(QStringLiteral("dati"));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        keepShot(QStringLiteral("owner-settings-dati-") + tag + QStringLiteral(".png"));
        // The result is written by hand and passed straight to the dialog, so no import runs. It
        // fills each kind of entry, counts, a created plan and a warning, to have them all in the
        // picture.
        live()->_showImportResultDialog(QJsonObject{{"created", 12}, {"updated", 3}, {"skipped", 1}, {"subscriptions_created", 9},
                                                       {"plans_created", QJsonArray{"Mensile Open"}}, {"platform_detected", "Wellness in Cloud"},
                                                       {"warnings", QJsonArray{"Riga 14: data di scadenza non leggibile"}}});
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown<QWidget>(QStringLiteral("importResult")) != nullptr; }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        keepShot(QStringLiteral("owner-settings-import-result-") + tag + QStringLiteral(".png"));
        ASSERT_TRUE(press(QStringLiteral("importResultOk")));
    }
}

}  // namespace owner_settings_access_test
