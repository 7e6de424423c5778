// The desk's member card and its plan change over the demo backend: what the
// card shows, one request per control while it runs, only the newest reload
// applied, uploads refused before sending (too large, not a PDF, not an
// image) and sent as data when sound; the plan change in cash and on the
// card reader (the simulated tap, failed status reads read again, the
// 3-minute stop and "Controlla di nuovo" on the same payment, closing while
// the reader waits, a change refused after the charge retried alone), and a
// member without a plan subscribed on the first tap.

#include "screens/desk/staff_member_profile.h"

#include "../../widgets/desk/desk_look_fixture.h"
#include "config/client_colors.h"
#include "core/close_hold.h"
#include "providers/session_providers.h"
#include "services/money_intents.h"
#include "screens/desk/staff_plan_selector.h"
#include "services/staff_service.h"
#include "providers/staff_data_providers.h"
#include "support/fake_backend.h"
#include "support/fake_desk_devices.h"
#include "support/fake_gym.h"
#include "support/lost_reply.h"
#include "support/window_driver.h"
#include "widgets/file_pickers.h"
#include "widgets/glass.h"
#include "widgets/overlay_route.h"
#include "widgets/client_record/phone_handoff.h"

#include <QAccessible>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>

namespace staff_member_profile_test {

using fake::Reply;
using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

// The fake backend's counts, scripts and recorded requests are all looked up by method and path. A
// path that is slightly wrong makes a check for zero requests pass without testing anything, so
// change these together with the routes the app calls.
const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kSara = QStringLiteral("m-102");    // Open trimestrale, 51 days left
const QString kPietro = QStringLiteral("m-119");  // no plan
const QString kChange = QStringLiteral("/api/staff/change-subscription");
const QString kCreate = QStringLiteral("/api/terminal/process-custom-payment");
// Ends with a slash because the payment's id is appended to it. Each payment therefore has its own
// status path to count and script.
const QString kStatus = QStringLiteral("/api/terminal/payment-status/");

// The first load and the reloads use this same path, so a count of its GETs includes the one made
// by open().
QString memberPath(const QString& id) { return QStringLiteral("/api/staff/member/") + id; }

// Shared ground for the tests below. open() puts a member's card on the window, the helpers press
// its controls by object name, and the checks compare what is on screen with what the fake backend
// received. Widgets are looked up again on each call, because a sheet may have closed or been
// rebuilt since the last one.
class MemberProfileTest : public testsupport::DeskLookTest {
protected:
    // The file dialog's answer is a hook set outside the fixture, so it would outlive the test.
    // Clearing it keeps a later test from being handed this one's path.
    void TearDown() override {
        setFileDialogForTesting({});
        DeskLookTest::TearDown();
    }
    // Signs in, presents the card and returns it once loading has ended. Loading can also end in a
    // failure, so callers check profile() before using the record. The checks here are EXPECT
    // because a fatal gtest assertion cannot be used in a function that returns a value; a null
    // result is for the caller to assert on.
    StaffMemberProfileSheet* open(const QString& id) {
        EXPECT_TRUE(session->signIn(QStringLiteral("demo.staff")));
        start(showStaffMemberProfileSheet(window.get(), c(), id), m_presented);
        StaffMemberProfileSheet* s = nullptr;
        // The lookup is part of the condition because the sheet may not exist on the first pass.
        // Each pass refreshes s, so the pointer returned is the one last seen.
        EXPECT_TRUE(waitUntil([&] { return (s = card()) && !s->loading(); }));
        settle();
        return s;
    }
    StaffMemberProfileSheet* card() const { return shown<StaffMemberProfileSheet>(QStringLiteral("staffMemberProfileSheet")); }
    // Null when no plan sheet is on screen. The tests use that as the sign that the sheet has
    // closed.
    PlanSelectorSheet* plans() const { return shown<PlanSelectorSheet>(QStringLiteral("planSelectorSheet")); }
    QString detail(const QString& rowName) const {
        auto* row = shown<QWidget>(rowName);
        auto* v = row ? row->findChild<QLabel*>(QStringLiteral("memberDetailValue")) : nullptr;
        return v ? v->text() : QStringLiteral("<none>");
    }
    QString summary(const QString& rowName) const {
        auto* row = shown<QWidget>(rowName);
        auto* v = row ? row->findChild<QLabel*>(QStringLiteral("planSummaryValue")) : nullptr;
        return v ? v->text() : QStringLiteral("<none>");
    }
    // Moves the fixture's clock on instead of sleeping, which makes waits of minutes testable. A
    // failure in here returns from this helper only; the test that called it carries on with a
    // recorded failure.
    void advance(qint64 ms) { ASSERT_TRUE(testsupport::advanceQuietly(clock, ms, 500)); }
    // A file of the test's folder; answered by the next file dialog.
    void pickNext(const QString& name, const QByteArray& bytes) {
        // The name is kept as given, so a test can pair a misleading extension with other content.
        const QString path = testsupport::freshDir(QStringLiteral("desk-uploads")) + QLatin1Char('/') + name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closed before the dialog can hand out the path: QFile buffers its writes, and a reader
        // could otherwise see a file that is still short.
        f.close();
        // The path is captured by value because the dialog opens after this helper has returned.
        // The hook keeps giving the same answer until it is set again or cleared in TearDown.
        setFileDialogForTesting([path](const FileDialogRequest&) { return QStringList{path}; });
    }
    // Makes a real, decodable PNG of a known size in memory. Because the size is known, the
    // picture that reaches the backend can be measured against it.
    static QByteArray pngBytes(int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(0x2E, 0x86, 0xC1));
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return out;
    }
    // Opens the plan change of the open card and picks the plan of that id.
    void choosePlan(const QString& planId) {
        // What follows the tap depends on the member. One with a plan gets a confirmation with a
        // preview, while one without a plan is subscribed at once, so for the latter this helper
        // already sends the request.
        press(QStringLiteral("memberManagePlan"));
        ASSERT_TRUE(waitUntil([&] { return plans() != nullptr; }));
        settle();
        GlassCard* card = nullptr;
        // Cards are matched by their plan id and not by position or text, so reordering or
        // renaming plans does not pick the wrong one. Hidden cards are passed over.
        for (GlassCard* g : window->findChildren<GlassCard*>(QStringLiteral("planCard")))
            if (g->isVisible() && g->property("planId").toString() == planId) card = g;
        ASSERT_TRUE(card) << planId.toStdString();
        testsupport::clickThrough(window.get(), card);
        settle();
    }
    // The key is the last part of the option's object name, so "pos" finds "planMethod_pos". Cash
    // needs no call: it is already the method when the confirmation opens.
    void chooseMethod(const QString& key) {
        auto* option = shown<GlassCard>(QStringLiteral("planMethod_") + key);
        ASSERT_TRUE(option);
        testsupport::clickThrough(window.get(), option);
        settle();
    }
    // Picks the entry of the photo source menu that reads so.
    void chooseSource(const QString& label) {
        QWidget* entry = nullptr;
        // The menu appears some time after the action is called, so the search is repeated until
        // the entry is there. It goes by label because the photo and certificate menus hold
        // different numbers of entries.
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget* e : window->findChildren<QWidget*>(QStringLiteral("menuEntry"))) {
                auto* l = e->findChild<QLabel*>(QStringLiteral("photoSourceLabel"));
                if (e->isVisible() && l && l->text() == label) entry = e;
            }
            return entry != nullptr;
        })) << label.toStdString();
        testsupport::clickThrough(window.get(), entry);
        settle();
    }
    // Read from the fake gym's own state and not from the sheet, so a test can tell what the
    // reader really holds from what the screen claims.
    QList<fake::TerminalPayment> payments() { return fake::terminalPayments(backend.gym()); }
    // Lets the reader's status be read until the view leaves "processing".
    bool pollUntil(PlanSelectorSheet::Pos pos) {
        // Also true when the sheet has gone, so that a closed sheet ends the wait. A true result
        // alone does not prove that the state was reached; check the screen after it.
        return testsupport::waitUntilAdvancing(clock, [&] { return !plans() || plans()->pos() == pos; }, 500);
    }

    // Completes when the presented card closes. It is a member because the presentation goes on
    // after open() returns, and as there is only one, it must be reset before another card is
    // started with it.
    Pending<std::monostate> m_presented;
};

TEST_F(MemberProfileTest, TheCardShowsTheRecordAndOneCheckInRunsAtATime) {
    StaffMemberProfileSheet* s = open(kSara);
    ASSERT_TRUE(s && s->profile()) << s->error().value_or(QString()).toStdString();
    EXPECT_EQ(shownText(QStringLiteral("memberName")), QStringLiteral("Sara Esposito"));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("memberStatusPill"))->property("text").toString(), QStringLiteral("Attivo"));
    EXPECT_EQ(detail(QStringLiteral("memberPlanName")), QStringLiteral("Open trimestrale"));
    EXPECT_EQ(detail(QStringLiteral("memberPlanStatus")), QStringLiteral("Attivo")) << "the state in words, not the backend's value";
    // Exact conversion is checked on fixed input: 2026-08-19 must read 19/08/2026, and an empty
    // date must read as a dash.
    EXPECT_EQ(StaffMemberProfileSheet::shownDate(QStringLiteral("2026-08-19")), QStringLiteral("19/08/2026"));
    EXPECT_EQ(StaffMemberProfileSheet::shownDate(QString()), QStringLiteral("-"));
    for (const char* row : {"memberPlanExpires", "memberCertExpiry"})
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$")).match(detail(QString::fromLatin1(row))).hasMatch())
            << row << ": " << detail(QString::fromLatin1(row)).toStdString();
    EXPECT_EQ(shown<QWidget>(QStringLiteral("memberCertPill"))->property("text").toString(), QStringLiteral("In scadenza"));
    // The label follows the certificate on record: a member who has one, even close to expiry, is
    // offered an update. The member without a plan further down has none and is offered a first
    // upload.
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("memberUploadCert"))->label(), QStringLiteral("Aggiorna certificato"));
    // Text that cannot be read as a time comes back unchanged, so the card still shows something.
    EXPECT_EQ(StaffMemberProfileSheet::formatDateTime(QStringLiteral("not a time")), QStringLiteral("not a time"));
    shot(QStringLiteral("member-card"));

    const QString checkin = QStringLiteral("/api/staff/checkin");
    // Holding the answer keeps the check-in on the wire for as long as the test needs. Without it
    // the reply could arrive before the busy state was looked at.
    backend.setAnswersHeld(true, checkin);
    press(QStringLiteral("memberCheckIn"));
    ASSERT_TRUE(backend.waitForRequests(kPost, checkin, 1));
    EXPECT_TRUE(s->isBusy(QStringLiteral("checkin")));
    EXPECT_TRUE(shown<AppActionButton>(QStringLiteral("memberCheckIn"))->isBusy());
    // The second attempt is made twice, through the button and by calling the method directly. The
    // direct call skips whatever the button blocks, so the refusal has to be in the method as
    // well.
    shown<AppActionButton>(QStringLiteral("memberCheckIn"))->activate();
    s->_checkIn();
    settle();
    EXPECT_EQ(backend.count(kPost, checkin), 1) << "a second tap while it runs sends nothing";
    // Holding is switched off first, then the waiting answer is let go, so that requests which
    // follow on this path are answered normally.
    backend.setAnswersHeld(false, checkin);
    backend.releaseHeld();
    ASSERT_TRUE(waitToast(QStringLiteral("Sara Esposito check-in effettuato")));
    // The toast may come up before the action has finished, so the button is read only after the
    // busy flag has cleared.
    ASSERT_TRUE(waitUntil([&] { return !s->isBusy(QStringLiteral("checkin")); }));
    settle();
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("memberCheckIn"))->label(), QString::fromUtf8("Già fatto"));
    EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("memberCheckIn"))->isShownEnabled());
}

// The desk opens member cards all day: a closed card leaves no widget, no
// object and no provider value behind, however many were opened.
TEST_F(MemberProfileTest, CardsOpenedAndClosedAllDayLeaveNothingBehind) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.staff")));
    // Adds up objects below the window, widgets of the whole application and objects below the
    // provider container. A widget in the window is counted twice, which does no harm because the
    // total is only compared with an earlier total of the same kind.
    auto objects = [&] {
        return window->findChildren<QObject*>().size() + QApplication::allWidgets().size() + c().findChildren<QObject*>().size();
    };
    // No count can be -1, so a baseline that was never taken makes the last check fail.
    qsizetype afterFirst = -1;
    for (int round = 0; round < 8; ++round) {
        const QString id = round % 2 ? kSara : kPietro;
        start(showStaffMemberProfileSheet(window.get(), c(), id), m_presented);
        StaffMemberProfileSheet* s = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (s = card()) && !s->loading(); }));
        settle();
        EXPECT_TRUE(OverlayRoute::pop(s));
        // Both are needed: the card must be off the screen and its presentation must have
        // completed, because the pending result is reset and used again in the next round.
        ASSERT_TRUE(waitUntil([&] { return !card() && m_presented.done; }));
        m_presented.reset();
        settle();
        // Widgets released with deleteLater() live until their deferred delete event is handled.
        // Sending those events now keeps objects that are already on their way out from being
        // counted as left behind.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        // The baseline is taken after round 1, when both members have been shown once, so anything
        // created once and kept is part of it. Rounds 2 to 7 open six more cards, and the total
        // must not move.
        if (round == 1) afterFirst = objects();
    }
    EXPECT_EQ(objects(), afterFirst);
}

TEST_F(MemberProfileTest, OnlyTheNewestReloadIsAppliedAndAFailedReloadKeepsTheCard) {
    StaffMemberProfileSheet* s = open(kSara);
    ASSERT_TRUE(s && s->profile());
    // The stale reply is the card's own record with only the name changed, so if it were applied
    // the name on screen would show it.
    QJsonObject older = *s->profile();
    older.insert(QStringLiteral("name"), QStringLiteral("Vecchia Risposta"));
    // Scripted for one request: the next reload takes the late answer, and the one after it gets
    // the backend's normal record.
    backend.script(kGet, memberPath(kSara), Reply::json(older).heldBack(), 1);
    s->_loadProfile();
    // The old reload must already be held before the new one starts. Otherwise the scripted answer
    // could go to the wrong request and the order under test would be lost.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 1; }));
    s->_loadProfile();
    // Three GETs are the load by open(), the held reload and the new one. The held count staying
    // at 1 shows that the newest was answered, and settling lets it be applied before the old
    // reply is released.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount() == 1 && backend.count(kGet, memberPath(kSara)) == 3; }));
    settle();
    backend.releaseHeld();
    settle();
    // The old reply has now arrived last. If replies were applied in order of arrival, the name
    // here would be "Vecchia Risposta".
    EXPECT_EQ(s->profile()->value("name").toString(), QStringLiteral("Sara Esposito"));
    EXPECT_EQ(shownText(QStringLiteral("memberName")), QStringLiteral("Sara Esposito"));

    backend.script(kGet, memberPath(kSara), Reply::detail(503, QStringLiteral("giù")), 1);
    s->_loadProfile();
    // A reload that fails is told in a toast only. The record already on the card stays, and the
    // error label must not appear.
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Aggiornamento non riuscito")); }));
    EXPECT_EQ(shownText(QStringLiteral("memberName")), QStringLiteral("Sara Esposito"));
    EXPECT_FALSE(shown<QLabel>(QStringLiteral("memberProfileError")));
}

TEST_F(MemberProfileTest, UploadsAreRefusedBeforeSendingOrSentAsData) {
    StaffMemberProfileSheet* s = open(kSara);
    ASSERT_TRUE(s && s->profile());
    // The photo's button says what it does and whose photo it is.
    {
        QWidget* photo = shown<QWidget>(QStringLiteral("memberPhoto"));
        ASSERT_TRUE(photo);
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(photo);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_TRUE(button->text(QAccessible::Name).startsWith(QStringLiteral("Cambia la foto di "))) << button->text(QAccessible::Name).toStdString();
    }
    const QString certPath = QStringLiteral("/api/staff/upload-certificate/") + kSara;
    const QString photoPath = QStringLiteral("/api/staff/update-registration-photo");
    // One row per file. The certificate flag chooses both the method called and the path counted,
    // and sent tells whether a POST may follow. The refused certificates fail at different points:
    // the first is 9 bytes over 10 * 1024 * 1024, the second has a .pdf name but no PDF content,
    // and the third starts with the 8 bytes of a PNG signature followed by 5 bytes that do not
    // decode.
    struct Case {
        const char* name;
        const char* file;
        QByteArray bytes;
        bool certificate;
        const char* toast;
        bool sent;
    } cases[] = {
        {"certificate over 10 MB", "grande.pdf", QByteArray("%PDF-1.4\n") + QByteArray(10 * 1024 * 1024, 'x'), true,
         "Il certificato supera i 10 MB: scegli un file più piccolo", false},
        {"a file that is no PDF, PNG or JPEG", "finto.pdf", QByteArray("ciao, non sono un pdf"), true,
         "Il file non è un PDF, un PNG o un JPEG", false},
        {"an image that does not decode", "rotto.png", QByteArray("\x89PNG\r\n\x1a\nrotto", 13), true,
         "L'immagine del certificato non si può aprire", false},
        {"a sound PDF", "certificato.pdf", QByteArray("%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n"), true,
         "Certificato medico caricato", true},
        {"a photo that does not decode", "foto.jpg", QByteArray("non una foto"), false,
         "La foto non si può aprire: scegli un'immagine JPG o PNG", false},
        {"a sound photo", "foto.png", pngBytes(1200, 800), false, "Foto di registrazione aggiornata", true},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        const QString path = cs.certificate ? certPath : photoPath;
        // Requests add up over the rows, so each row is measured against the count just before it.
        const int before = backend.count(kPost, path);
        // The dialog's answer is set before the action starts, because choosing the file entry
        // asks for the path.
        pickNext(QString::fromLatin1(cs.file), cs.bytes);
        if (cs.certificate) s->_uploadMedicalCert();
        else s->_updateRegistrationPhoto();
        chooseSource(cs.certificate ? QString::fromUtf8("Scegli file (PDF / immagine)") : QStringLiteral("Scegli dalla galleria"));
        ASSERT_TRUE(waitToast(QString::fromUtf8(cs.toast))) << toastText().toStdString();
        settle();
        // Checked after settling, so a request sent along with a refusal would have been seen by
        // now.
        EXPECT_EQ(backend.count(kPost, path), before + (cs.sent ? 1 : 0));
    }
    const QJsonObject cert = backend.requests(kPost, certPath).last().jsonObject();
    EXPECT_TRUE(cert.value("file_data").toString().startsWith(QStringLiteral("data:application/pdf;base64,")));
    EXPECT_EQ(cert.value("filename").toString(), QStringLiteral("certificato_medico.jpg"));
    // The photo went as data, at most 600 px a side, and the backend serves it back.
    const QString sent = backend.requests(kPost, photoPath).last().jsonObject().value("photo_data").toString();
    QImage back;
    // A data URL has its payload after the first comma, so the part up to and including it is cut
    // before decoding.
    ASSERT_TRUE(back.loadFromData(QByteArray::fromBase64(sent.mid(sent.indexOf(',') + 1).toLatin1())));
    // The longer side, 1200, comes down to 600, and the same factor of one half takes 800 to 400,
    // so the proportions are kept.
    EXPECT_EQ(back.size(), QSize(600, 400));
    // The path comes from the backend's record, so it can be read only once the reload after the
    // upload has been applied.
    ASSERT_TRUE(waitUntil([&] { return !s->profile()->value("registration_photo").toString().isEmpty(); }));
    EXPECT_EQ(s->profile()->value("registration_photo").toString(), QStringLiteral("/uploads/registration-photos/") + kSara);
}

TEST_F(MemberProfileTest, ARefusedActionSaysWhyAndKeepsTheCardASuccessfulOneReloadsIt) {
    StaffMemberProfileSheet* s = open(kSara);
    ASSERT_TRUE(s && s->profile());
    const QString usernamePath = QStringLiteral("/api/staff/change-member-username");
    const QString passwordPath = QStringLiteral("/api/staff/reset-member-password");
    const QString checkinPath = QStringLiteral("/api/staff/checkin");
    // Answers the dialog the action opens: a new username, or the reset confirmed.
    const auto answer = [&](const QString& action) {
        if (action == QLatin1String("username")) {
            ASSERT_TRUE(waitUntil([&] { return shown<QLineEdit>(QStringLiteral("memberNewUsername")) != nullptr; }));
            // The spaces at both ends are deliberate: the request compared further down must carry
            // the name without them.
            shown<QLineEdit>(QStringLiteral("memberNewUsername"))->setText(QStringLiteral("  sara.esposito.2  "));
            press(QStringLiteral("memberUsernameSave"));
        } else if (action == QLatin1String("password")) {
            ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("memberResetConfirm")) != nullptr; }));
            press(QStringLiteral("memberResetConfirm"));
        }
    };
    // The action is called first and its dialog answered afterwards. This works because the
    // methods return while the dialog is still open.
    const auto run = [&](const QString& action) {
        if (action == QLatin1String("username")) s->_changeUsername();
        else if (action == QLatin1String("password")) s->_resetPassword();
        else s->_checkIn();
        answer(action);
    };
    // One row per action and outcome, where reloads is how many more times the member's record is
    // read. The refusals come first and all act on the same open card, so the accepted rows also
    // show that a refused action can be tried again. An accepted password reset is left to the end
    // of the test, since it shows a dialog and not a toast.
    struct Case {
        const char* action;
        QString path;
        bool refused;
        const char* toast;
        int reloads;
    } cases[] = {
        {"username", usernamePath, true, "Errore: Username già in uso", 0},
        {"password", passwordPath, true, "Errore: Utente non trovato", 0},
        {"checkin", checkinPath, true, "Errore: Abbonamento scaduto", 0},
        {"username", usernamePath, false, "Username aggiornato", 1},
        {"checkin", checkinPath, false, "Sara Esposito check-in effettuato", 1},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(std::string(cs.action) + (cs.refused ? " refused" : " accepted"));
        const QString action = QString::fromLatin1(cs.action);
        const QString toast = QString::fromUtf8(cs.toast);
        // The first 8 characters are "Errore: ", which the card puts before the backend's reason.
        // For "Errore: Username già in uso" the scripted detail is therefore "Username già in
        // uso". It is scripted for one request, so it does not reach the accepted rows.
        if (cs.refused) backend.script(kPost, cs.path, Reply::detail(409, toast.mid(8)), 1);
        const int loads = backend.count(kGet, memberPath(kSara));
        const int sent = backend.count(kPost, cs.path);
        run(action);
        ASSERT_TRUE(waitToast(toast)) << toastText().toStdString();
        // The action's name is also its busy key. The counts wait until it is free and the card
        // has settled, so that a reload which follows the toast is included.
        ASSERT_TRUE(waitUntil([&] { return !s->isBusy(action); }));
        settle();
        EXPECT_EQ(backend.count(kPost, cs.path), sent + 1);
        // A refusal changes nothing on the server and must not read the record again; an accepted
        // change must read it exactly once.
        EXPECT_EQ(backend.count(kGet, memberPath(kSara)), loads + cs.reloads);
        EXPECT_TRUE(shown<QWidget>(QStringLiteral("memberProfileBody"))) << "the card stays";
    }
    EXPECT_EQ(backend.requests(kPost, usernamePath).last().jsonObject(),
              (QJsonObject{{"member_id", kSara}, {"new_username", "sara.esposito.2"}}));

    // A reset shows the temporary password once and reads nothing again.
    const int loads = backend.count(kGet, memberPath(kSara));
    run(QStringLiteral("password"));
    ASSERT_TRUE(waitUntil([&] { return shown<QLabel>(QStringLiteral("memberTempPasswordText")) != nullptr; }));
    EXPECT_FALSE(shown<QLabel>(QStringLiteral("memberTempPasswordText"))->text().isEmpty());
    // The action is already free while the password is still on screen, so the open dialog does
    // not keep the button blocked.
    EXPECT_FALSE(s->isBusy(QStringLiteral("password")));
    press(QStringLiteral("memberTempPasswordOk"));
    EXPECT_EQ(backend.count(kGet, memberPath(kSara)), loads);
}

TEST_F(MemberProfileTest, APhotoOrCertificateFromThePhoneIsWaitedForAndSentAsThePhoneGaveIt) {
    StaffMemberProfileSheet* s = open(kSara);
    ASSERT_TRUE(s && s->profile());
    // This local string hides the fixture's session object for the rest of the test. Signing in
    // has already been done by open().
    const QString session = QStringLiteral("/api/staff/photo-snap-session");
    const QString photoPath = QStringLiteral("/api/staff/update-registration-photo");
    const QString certPath = QStringLiteral("/api/staff/upload-certificate/") + kSara;
    const auto snapView = [&] { return shown<PhoneHandoffView>(QStringLiteral("remotePhotoSnap")); };

    // The photo asks where it comes from: camera, files or a phone.
    s->_updateRegistrationPhoto();
    ASSERT_TRUE(waitUntil([&] { return window->findChildren<QWidget*>(QStringLiteral("menuEntry")).size() == 3; }));
    shot(QStringLiteral("member-photo-source"));
    chooseSource(QStringLiteral("Scatta da telefono (QR)"));
    ASSERT_TRUE(waitUntil([&] { return snapView() != nullptr; }));
    settle();
    const QJsonObject created = backend.requests(kPost, session).last().jsonObject();
    EXPECT_TRUE(created.isEmpty()) << "the session is asked with an empty body";
    auto* qr = shown<QLabel>(QStringLiteral("remotePhotoSnapQr"));
    ASSERT_TRUE(qr);
    EXPECT_TRUE(qr->property("link").toString().startsWith(QStringLiteral("https://app.movara.it/foto/snap-")));
    shot(QStringLiteral("member-photo-phone"));
    // The phone uploads on the second ask; the dialog closes half a second later.
    const QString status = QStringLiteral("/api/staff/photo-snap-session/") + qr->property("link").toString().section('/', -1) +
                           QStringLiteral("/status");
    // Three status reads are followed here, one for each 2 seconds. The first fails with the
    // scripted 503, the second finds no photo yet, so nothing may have been sent, and the third
    // finds it.
    backend.script(kGet, status, Reply::detail(503, QStringLiteral("rete")), 1);
    advance(2000);
    EXPECT_TRUE(snapView()) << "a failed ask is asked again";
    advance(2000);
    EXPECT_EQ(backend.count(kPost, photoPath), 0);
    advance(2000);
    ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, status) == 3; }));
    // The delay is taken from the view's own constant, so this step follows if the delay is
    // changed.
    advance(PhoneHandoffView::kCloseDelayMs);
    ASSERT_TRUE(waitToast(QStringLiteral("Foto di registrazione aggiornata"))) << toastText().toStdString();
    EXPECT_FALSE(snapView());
    const QString sent = backend.requests(kPost, photoPath).last().jsonObject().value("photo_data").toString();
    EXPECT_TRUE(sent.startsWith(QStringLiteral("data:image/jpeg;base64,")));
    QImage back;
    ASSERT_TRUE(back.loadFromData(QByteArray::fromBase64(sent.mid(sent.indexOf(',') + 1).toLatin1())));
    // The 640 px side is over the 600 px limit applied to a photo picked from the files, so an
    // unchanged size shows that a phone's photo is not scaled again.
    EXPECT_EQ(back.size(), QSize(480, 640)) << "sent as the phone gave it";

    // "Annulla" ends the wait and sends nothing; a refused session says why.
    s->_uploadMedicalCert();
    ASSERT_TRUE(waitUntil([&] { return window->findChildren<QWidget*>(QStringLiteral("menuEntry")).size() == 2; }))
        << "no camera for a certificate";
    chooseSource(QStringLiteral("Scatta da telefono (QR)"));
    ASSERT_TRUE(waitUntil([&] { return snapView() != nullptr; }));
    press(QStringLiteral("remotePhotoSnapCancel"));
    EXPECT_FALSE(snapView());
    EXPECT_EQ(backend.count(kPost, certPath), 0);
    // Only the next session is refused, so the last part of this test can open one again.
    backend.script(kPost, session, Reply::detail(503, QStringLiteral("Servizio foto non disponibile")), 1);
    s->_uploadMedicalCert();
    chooseSource(QStringLiteral("Scatta da telefono (QR)"));
    ASSERT_TRUE(waitToast(QStringLiteral("Errore: Servizio foto non disponibile")));
    EXPECT_FALSE(snapView());

    // A certificate photographed with the phone goes as the phone's data.
    s->_uploadMedicalCert();
    chooseSource(QStringLiteral("Scatta da telefono (QR)"));
    ASSERT_TRUE(waitUntil([&] { return snapView() != nullptr; }));
    // The clock moves on until the toast appears, so the number of status reads does not matter
    // here. This toast has not come up earlier in the test, so an old one cannot satisfy the wait.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toastText() == QStringLiteral("Certificato medico caricato"); }, 500));
    EXPECT_TRUE(backend.requests(kPost, certPath).last().jsonObject().value("file_data").toString().startsWith(
        QStringLiteral("data:image/jpeg;base64,")));
}

TEST_F(MemberProfileTest, ACashChangeShowsThePricedPreviewAndIsRecorded) {
    StaffMemberProfileSheet* s = open(kSara);
    ASSERT_TRUE(s);
    // The sheet stays on its confirmation after this, since the member already has a plan; nothing
    // is recorded until "planConfirm" is pressed.
    choosePlan(QStringLiteral("g1-plan-open-12m"));
    PlanSelectorSheet* p = plans();
    ASSERT_TRUE(p && p->preview());
    EXPECT_EQ(summary(QStringLiteral("planOld")), QStringLiteral("Open trimestrale"));
    EXPECT_EQ(summary(QStringLiteral("planNew")), QStringLiteral("Open annuale"));
    EXPECT_EQ(summary(QStringLiteral("planNewPrice")), QString::fromUtf8("449,00 €"));
    EXPECT_EQ(summary(QStringLiteral("planCredit")), QString::fromUtf8("-76,50 €"));
    // The new price less the credit for the old plan: 449,00 - 76,50 = 372,50. The sheet keeps the
    // same amount as 37250 whole cents, so no rounding comes between the amount shown and the
    // amount due.
    EXPECT_EQ(summary(QStringLiteral("planDue")), QString::fromUtf8("372,50 €"));
    EXPECT_EQ(p->amountDueCents(), 37250);
    EXPECT_EQ(p->paymentMethod(), QStringLiteral("cash"));
    shot(QStringLiteral("plan-confirmation"));
    press(QStringLiteral("planConfirm"));
    ASSERT_TRUE(waitToast(QString::fromUtf8("Piano Open annuale assegnato — 372,50 € (Contanti)")));
    EXPECT_TRUE(payments().isEmpty()) << "cash never touches the reader";
    QJsonObject change = backend.requests(kPost, kChange).last().jsonObject();
    // The key differs from run to run, so only its length is checked: 36 characters, as in a UUID
    // with hyphens. Taking it out of the object leaves a body that can be compared exactly, which
    // also catches any field added by mistake.
    EXPECT_EQ(change.take("idempotency_key").toString().size(), 36) << "the change carries its key";
    EXPECT_EQ(change, (QJsonObject{{"client_id", kSara}, {"plan_id", "g1-plan-open-12m"}, {"payment_method", "cash"}}));
    // The second change starts from the annual plan, so the card must have reloaded with it before
    // the sheet is opened again.
    ASSERT_TRUE(waitUntil([&] { return detail(QStringLiteral("memberPlanName")) == QStringLiteral("Open annuale"); }));
    settle();

    // Nothing due (the year's credit covers a month): no payment choice, no amount in the toast.
    choosePlan(QStringLiteral("g1-plan-open-1m"));
    ASSERT_TRUE(plans() && plans()->preview());
    // The amount due stops at zero when the credit is larger than the price; it does not become
    // negative.
    EXPECT_EQ(plans()->amountDueCents(), 0);
    EXPECT_FALSE(shown<GlassCard>(QStringLiteral("planMethod_pos")));
    // The credit row is still there with nothing to pay, as it is what explains the zero.
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("planCredit")) == nullptr);
    press(QStringLiteral("planConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Piano Open mensile assegnato")));
    EXPECT_TRUE(payments().isEmpty());
}

TEST_F(MemberProfileTest, ACardPaymentIsReportedOnlyOnceTheReaderConfirmedIt) {
    StaffMemberProfileSheet* s = open(kSara);
    ASSERT_TRUE(s);
    choosePlan(QStringLiteral("g1-plan-open-12m"));
    chooseMethod(QStringLiteral("pos"));
    press(QStringLiteral("planConfirm"));
    PlanSelectorSheet* p = plans();
    // The id is there once the creation has been answered. Before that there is no payment to
    // poll, so the checks on the reader start from here.
    ASSERT_TRUE(waitUntil([&] { return p->paymentIntentId().has_value(); }));
    settle();
    EXPECT_EQ(p->pos(), PlanSelectorSheet::Pos::processing);
    const QJsonObject body = backend.requests(kPost, kCreate).first().jsonObject();
    // The request carries euros as a decimal number, 372.5, while the sheet and the fake reader's
    // record count in cents, 37250. Mixing the two would charge a hundred times too much or too
    // little.
    EXPECT_EQ(body.value("amount").toDouble(), 372.5);
    EXPECT_EQ(body.value("currency").toString(), QStringLiteral("eur"));
    EXPECT_EQ(body.value("description").toString(), QString::fromUtf8("Cambio piano: Open trimestrale → Open annuale"));
    EXPECT_EQ(body.value("metadata").toObject(),
              (QJsonObject{{"client_id", kSara}, {"plan_id", "g1-plan-open-12m"}, {"type", "subscription_change"}}));
    // Waiting polls do not record anything; one failed status read is read again.
    const QString status = kStatus + *p->paymentIntentId();
    // Set while the payment waits, so one of the next polls meets the failure. At least two reads
    // in the following 6 seconds show that the polling went on after it.
    backend.script(kGet, status, Reply::detail(503, QStringLiteral("lettore occupato")), 1);
    advance(6000);
    EXPECT_EQ(p->pos(), PlanSelectorSheet::Pos::processing);
    // The plan is recorded only after the reader reports success. Posting the change earlier would
    // give the plan to a member who has not paid.
    EXPECT_EQ(backend.count(kPost, kChange), 0);
    EXPECT_GE(backend.count(kGet, status), 2);
    shot(QStringLiteral("plan-reader-waiting"));
    press(QStringLiteral("planPosSimulate"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toastText() == QString::fromUtf8("Piano Open annuale assegnato — 372,50 € (POS)"); },
                                                500));
    // The pointer p must not be used from here on, because its sheet has closed. The outcome is
    // read from the toast, the fake reader and the recorded requests.
    EXPECT_FALSE(plans()) << "the sheet closed itself";
    ASSERT_EQ(payments().size(), 1);
    EXPECT_EQ(payments().first().status, QStringLiteral("succeeded"));
    EXPECT_EQ(payments().first().amountCents, 37250);
    EXPECT_EQ(backend.requests(kPost, kChange).last().jsonObject().value("payment_method").toString(), QStringLiteral("pos"));
}

TEST_F(MemberProfileTest, AfterThreeMinutesTheSamePaymentIsCheckedAgainNeverANewOne) {
    StaffMemberProfileSheet* s = open(kSara);
    ASSERT_TRUE(s);
    choosePlan(QStringLiteral("g1-plan-open-12m"));
    chooseMethod(QStringLiteral("pos"));
    press(QStringLiteral("planConfirm"));
    PlanSelectorSheet* p = plans();
    ASSERT_TRUE(waitUntil([&] { return p->paymentIntentId().has_value(); }));
    const QString id = *p->paymentIntentId();
    // One second past the 3 minutes (180000 ms) for which the sheet polls by itself.
    advance(181000);
    EXPECT_EQ(p->pos(), PlanSelectorSheet::Pos::unverified);
    settle();
    EXPECT_EQ(shownText(QStringLiteral("planPosTitle")), QStringLiteral("Verifica sul terminale"));
    shot(QStringLiteral("plan-reader-unverified"));
    // The number of reads is noted after the stop and compared 10 seconds later. Only an unchanged
    // count shows that the timer has ended and not just the view changed.
    const int reads = backend.count(kGet, kStatus + id);
    advance(10000);
    EXPECT_EQ(backend.count(kGet, kStatus + id), reads) << "the poll stopped";
    // The card is tapped late; "Controlla di nuovo" follows the same payment to its end.
    testsupport::run(c().read(staffServiceProvider)->simulateTerminalPayment());
    press(QStringLiteral("planPosCheckAgain"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !plans(); }, 500));
    // One creation, one payment and the same id as before the stop. Starting a new payment here
    // could charge a card that has already been tapped.
    EXPECT_EQ(backend.count(kPost, kCreate), 1);
    EXPECT_EQ(payments().size(), 1);
    EXPECT_EQ(payments().first().id, id);
}

TEST_F(MemberProfileTest, ClosingWhileTheReaderWaitsAsksThenCancelsThePayment) {
    StaffMemberProfileSheet* s = open(kSara);
    ASSERT_TRUE(s);
    choosePlan(QStringLiteral("g1-plan-open-12m"));
    chooseMethod(QStringLiteral("pos"));
    press(QStringLiteral("planConfirm"));
    PlanSelectorSheet* p = plans();
    ASSERT_TRUE(waitUntil([&] { return p->paymentIntentId().has_value(); }));
    const QString id = *p->paymentIntentId();
    // A dismissal (tap outside, Escape) is held: the sheet asks.
    EXPECT_TRUE(OverlayRoute::pop(p));
    ASSERT_TRUE(waitShown(QStringLiteral("planLeaveStay")));
    EXPECT_TRUE(plans());
    shot(QStringLiteral("plan-leave-question"));
    press(QStringLiteral("planLeaveStay"));
    // Staying leaves the payment as it was, still followed by the sheet, and the next dismissal
    // has to ask again.
    EXPECT_EQ(p->pos(), PlanSelectorSheet::Pos::processing);
    EXPECT_TRUE(OverlayRoute::pop(p));
    ASSERT_TRUE(waitShown(QStringLiteral("planLeaveConfirm")));
    press(QStringLiteral("planLeaveConfirm"));
    ASSERT_TRUE(waitUntil([&] { return !plans(); }));
    // The cancellation names the payment being waited for. Closing without it would leave the
    // reader ready to take a card for a change that nobody is following any more.
    EXPECT_EQ(backend.requests(kPost, QStringLiteral("/api/terminal/cancel-payment")).last().jsonObject(),
              (QJsonObject{{"payment_intent_id", id}}));
    EXPECT_EQ(payments().first().status, QStringLiteral("canceled"));
    EXPECT_EQ(backend.count(kPost, kChange), 0);
}

TEST_F(MemberProfileTest, AChangeRefusedAfterTheChargeIsRetriedAlone) {
    StaffMemberProfileSheet* s = open(kSara);
    ASSERT_TRUE(s);
    choosePlan(QStringLiteral("g1-plan-open-12m"));
    chooseMethod(QStringLiteral("pos"));
    press(QStringLiteral("planConfirm"));
    PlanSelectorSheet* p = plans();
    ASSERT_TRUE(waitUntil([&] { return p->paymentIntentId().has_value(); }));
    // Scripted before the tap, because the change is posted as soon as the reader reports success.
    // It covers one request, so the retry below gets the normal answer.
    backend.script(kPost, kChange, Reply::detail(500, QStringLiteral("Database non raggiungibile")), 1);
    press(QStringLiteral("planPosSimulate"));
    // The money has been taken but the plan is not recorded. This is a state of its own because
    // going back to the payment step would charge the card a second time.
    ASSERT_TRUE(pollUntil(PlanSelectorSheet::Pos::changeFailed));
    settle();
    EXPECT_EQ(shownText(QStringLiteral("planPosTitle")), QStringLiteral("Pagamento riuscito, piano non registrato"));
    EXPECT_EQ(shownText(QStringLiteral("planPosError")), QStringLiteral("Database non raggiungibile"));
    shot(QStringLiteral("plan-paid-not-recorded"));
    press(QStringLiteral("planPosRetryChange"));
    ASSERT_TRUE(waitUntil([&] { return !plans(); }));
    // The retry repeats the second half only: one payment was created in all, and the change was
    // posted twice, refused and then accepted.
    EXPECT_EQ(backend.count(kPost, kCreate), 1) << "the card is not charged again";
    EXPECT_EQ(backend.count(kPost, kChange), 2);
}

// The reply to the payment's creation is lost after the reader got it:
// "Esito non confermato", and "Verifica" sends nothing: no read names the
// payment, so the desk looks at the reader; no card passed, the payment is
// asked for again with its key and the one already on the reader is
// followed, never a second one; "Annulla" after a lost reply asks the desk
// to take that payment off the reader there.
TEST_F(MemberProfileTest, ALostCreationReplyFollowsThePaymentOnTheReaderNeverASecondOne) {
    StaffMemberProfileSheet* s = open(kSara);
    ASSERT_TRUE(s);
    choosePlan(QStringLiteral("g1-plan-open-12m"));
    chooseMethod(QStringLiteral("pos"));
    // The fake handles the request and then drops the reply. The payment is on the reader while
    // the sheet has no id for it, which from the sheet's side looks the same as a request that
    // never arrived.
    backend.faultAfterApplying(kPost, kCreate, fake::AfterApply::drop);
    press(QStringLiteral("planConfirm"));
    PlanSelectorSheet* p = plans();
    ASSERT_TRUE(waitUntil([&] { return p->pos() == PlanSelectorSheet::Pos::error; }));
    settle();
    EXPECT_EQ(shownText(QStringLiteral("planPosTitle")), QStringLiteral("Esito non confermato"));
    ASSERT_EQ(payments().size(), 1) << "the reader got the payment";
    press(QStringLiteral("planPosRetry"));
    ASSERT_TRUE(waitShown(QStringLiteral("moneyOutcomeNotApplied"))) << "the desk is asked to look at the reader";
    // A count of 1 here is the original request. Sending at this point would come before anyone
    // had looked at the reader.
    ASSERT_EQ(backend.count(kPost, kCreate), 1) << "nothing sent again by the check";
    press(QStringLiteral("moneyOutcomeNotApplied"));
    // The answer leads back to the confirmation and not straight to a new request, so the payment
    // is asked for again only by pressing "planConfirm".
    ASSERT_TRUE(waitUntil([&] { return p->pos() == PlanSelectorSheet::Pos::none && shown<QWidget>(QStringLiteral("planConfirm")); }));
    EXPECT_EQ(toastText(), QStringLiteral("Premi «Conferma» per richiedere di nuovo il pagamento sul terminale, con lo stesso codice."));
    ASSERT_EQ(backend.count(kPost, kCreate), 1) << "nothing sent by the answer either";
    press(QStringLiteral("planConfirm"));
    ASSERT_TRUE(waitUntil([&] { return p->paymentIntentId().has_value(); }));
    const QList<fake::RecordedRequest> created = backend.requests(kPost, kCreate);
    ASSERT_EQ(created.size(), 2) << "asked for again";
    const QString key = created.at(0).jsonObject().value("idempotency_key").toString();
    EXPECT_EQ(key.size(), 36);
    // The equal key is what ties the second request to the first: the fake answers it with the
    // payment it already holds. With a fresh key there would be nothing to match the two by.
    EXPECT_EQ(created.at(1).jsonObject().value("idempotency_key").toString(), key) << "with its key";
    EXPECT_EQ(payments().size(), 1) << "one payment on the reader";
    // The sheet now has the id that the lost reply would have given it, and polling can go on as
    // in an ordinary payment.
    EXPECT_EQ(*p->paymentIntentId(), payments().first().id);
    press(QStringLiteral("planPosSimulate"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !plans(); }, 500));
    EXPECT_EQ(payments().first().status, QStringLiteral("succeeded"));
    ASSERT_EQ(backend.count(kPost, kChange), 1);
    // The change has a key too, checked for its length only.
    EXPECT_EQ(backend.requests(kPost, kChange).first().jsonObject().value("idempotency_key").toString().size(), 36);
}

// "Annulla" after a 502 that came once the reader had the payment: the desk
// is asked to take it off the reader there, and nothing is sent.
TEST_F(MemberProfileTest, CancellingAfterALostCreationReplyTakesThePaymentOffTheReader) {
    StaffMemberProfileSheet* s = open(kSara);
    ASSERT_TRUE(s);
    choosePlan(QStringLiteral("g1-plan-open-12m"));
    chooseMethod(QStringLiteral("pos"));
    // Here the sheet does get a reply, a 502, but after the payment was applied. An error status
    // therefore cannot be read as proof that nothing happened.
    backend.faultAfterApplying(kPost, kCreate, fake::AfterApply::badGateway);
    press(QStringLiteral("planConfirm"));
    PlanSelectorSheet* p = plans();
    ASSERT_TRUE(p);
    ASSERT_TRUE(waitUntil([&] { return p->pos() == PlanSelectorSheet::Pos::error; }));
    ASSERT_EQ(payments().size(), 1);
    // The payment is still waiting for a card at this point, so giving up on the sheet alone would
    // leave it open on the reader.
    EXPECT_EQ(payments().first().status, QStringLiteral("requires_payment_method"));
    press(QStringLiteral("planPosCancel"));
    ASSERT_TRUE(waitShown(QStringLiteral("moneyOutcomeNotApplied")));
    // The test plays the person at the desk and cancels directly in the fake gym, before answering
    // the question. The "canceled" state checked below comes from this line and not from a request
    // by the app.
    ASSERT_TRUE(fake::cancelOnReader(backend.gym(), payments().first().id)) << "the desk cancels it on the reader";
    press(QStringLiteral("moneyOutcomeNotApplied"));
    ASSERT_TRUE(waitUntil([&] { return p->pos() == PlanSelectorSheet::Pos::none; }));
    EXPECT_EQ(payments().first().status, QStringLiteral("canceled")) << "nothing stays live on the reader";
    EXPECT_EQ(backend.count(kPost, kCreate), 1) << "nothing sent";
    EXPECT_EQ(payments().size(), 1);
    EXPECT_EQ(backend.count(kPost, kChange), 0);
}

TEST_F(MemberProfileTest, AMemberWithoutAPlanIsSubscribedOnTheFirstTap) {
    StaffMemberProfileSheet* s = open(kPietro);
    ASSERT_TRUE(s && s->profile());
    EXPECT_EQ(detail(QStringLiteral("memberPlanName")), QStringLiteral("Nessuno"));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("memberCertPill"))->property("text").toString(), QStringLiteral("Mancante"));
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("memberUploadCert"))->label(), QStringLiteral("Carica certificato"));
    // One tap is enough: with no old plan there is no credit to work out, so neither a preview is
    // asked for nor a confirmation pressed.
    choosePlan(QStringLiteral("g1-plan-studenti-1m"));
    ASSERT_TRUE(waitToast(QStringLiteral("Piano Studenti mensile assegnato")));
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/staff/change-subscription/preview")), 0);
    QJsonObject sent = backend.requests(kPost, QStringLiteral("/api/staff/subscribe-client")).last().jsonObject();
    EXPECT_EQ(sent.take("idempotency_key").toString().size(), 36);
    EXPECT_EQ(sent, (QJsonObject{{"client_id", kPietro}, {"plan_id", "g1-plan-studenti-1m"}}));
    ASSERT_TRUE(waitUntil([&] { return detail(QStringLiteral("memberPlanName")) == QStringLiteral("Studenti mensile"); }));
}

// A plan given to a member without one: the sheet holds while it is on the
// wire, a lost answer is "Esito non confermato" with "Verifica" (no other
// plan taken meanwhile), which reads the member's record: subscribed, done;
// not, the plan is given again with the same key. Assigned once.
class MemberPlanLostTest : public MemberProfileTest, public ::testing::WithParamInterface<testsupport::LostReply::Way> {};

// Runs once for each way of losing the answer. Up to "Verifica" the steps are the same for all,
// since the sheet cannot tell the ways apart; after it they divide on whether the backend really
// made the subscription.
TEST_P(MemberPlanLostTest, ALostAssignmentIsNotKnownAndVerificaReadsTheMembersRecord) {
    const QString path = QStringLiteral("/api/staff/subscribe-client");
    StaffMemberProfileSheet* s = open(kPietro);
    ASSERT_TRUE(s && s->profile());
    // The store remembers the key of a money request that has no known outcome. The entry is named
    // after the member, so the tests below can look it up while the outcome is open and check that
    // it goes away afterwards.
    const std::shared_ptr<MoneyIntentStore> store = c().read(moneyIntentsProvider);
    const QString intent = QStringLiteral("plan-subscribe/") + kPietro;
    // Must exist before the plan is tapped, because the tap sends the request whose answer is to
    // be lost.
    const testsupport::LostReply lost(backend, kPost, path, GetParam());
    // Three values are told apart: empty if the request never arrived, otherwise whether the sheet
    // was held at that moment. A plain bool would hide the first case.
    std::optional<bool> heldWhileSent;
    // The hold lasts only while the request is on the wire, so it is read at the moment the
    // backend receives it. Only the first arrival is kept; the repeated request later on does not
    // overwrite it.
    QObject::connect(&backend, &fake::FakeBackend::requestReceived, window.get(), [&](const fake::RecordedRequest& r) {
        if (r.method == kPost && r.path == path && !heldWhileSent) heldWhileSent = plans() && core::closeHeld(plans());
    });
    choosePlan(QStringLiteral("g1-plan-studenti-1m"));
    ASSERT_TRUE(waitShown(QStringLiteral("planUnconfirmedVerify")));
    EXPECT_EQ(heldWhileSent, std::optional<bool>(true)) << "the sheet cannot be closed while the plan is on the wire";
    ASSERT_NE(plans(), nullptr);
    // Once the answer is known to be lost the hold is lifted, so the desk is not locked in the
    // sheet. The open question is kept in the store, not by blocking the screen.
    EXPECT_FALSE(core::closeHeld(plans()));
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Esito non confermato"))) << toastText().toStdString();
    if (GetParam() == testsupport::LostReply::Way::droppedAfterApplying) shotSizes(QStringLiteral("desk-plan-assign-unconfirmed"));
    const QString key = lost.onlyKeySent();
    ASSERT_FALSE(key.isEmpty());
    ASSERT_TRUE(store->find(intent).has_value());
    // The stored key must be the one that went out. A different one would make the repeated
    // request look like a new assignment.
    EXPECT_EQ(store->find(intent)->key, key);
    // Taps a plan in the sheet that is already open. choosePlan() does not fit here, as it first
    // presses the card's button to open the sheet.
    const auto tapPlan = [&](const QString& planId) {
        GlassCard* card = nullptr;
        for (GlassCard* g : window->findChildren<GlassCard*>(QStringLiteral("planCard")))
            if (g->isVisible() && g->property("planId").toString() == planId) card = g;
        ASSERT_TRUE(card) << planId.toStdString();
        testsupport::clickThrough(window.get(), card);
        settle();
    };
    // Another plan is not taken while the first one's outcome is not known.
    tapPlan(QStringLiteral("g1-plan-open-12m"));
    EXPECT_EQ(toastText(), QString::fromUtf8("Esito non confermato: premi prima «Verifica» per il piano assegnato."));
    // Still a single key sent, so the tap on the other plan was refused before reaching the
    // backend.
    EXPECT_EQ(lost.onlyKeySent(), key);

    press(QStringLiteral("planUnconfirmedVerify"));
    // When the request was lost before handling, the member's record shows no subscription, and
    // the desk has to tap the plan again. In the other two cases the record already has it and
    // "Verifica" finishes without another tap.
    if (!lost.made()) {
        ASSERT_TRUE(waitToast(QStringLiteral("Piano non assegnato: nessun abbonamento è stato registrato. Scegli il piano per assegnarlo.")));
        EXPECT_EQ(shown<QWidget>(QStringLiteral("planUnconfirmed")), nullptr);
        tapPlan(QStringLiteral("g1-plan-studenti-1m"));
    }
    ASSERT_TRUE(waitToast(QStringLiteral("Piano Studenti mensile assegnato")));
    ASSERT_TRUE(waitUntil([&] { return plans() == nullptr; }));
    settle();
    // Whichever way the answer was lost, the assignment must end settled under the first key.
    lost.expectSettledWith(key);
    // The entry goes away once the outcome is known. If it stayed, a later assignment for this
    // member could be taken for the old one.
    EXPECT_FALSE(store->contains(intent));
    ASSERT_TRUE(waitUntil([&] { return detail(QStringLiteral("memberPlanName")) == QStringLiteral("Studenti mensile"); }));
}

// Two ways lose the answer after the subscription was made, with a dropped reply or a 502, and one
// drops the request before it is handled. Between them they cover both outcomes of "Verifica".
INSTANTIATE_TEST_SUITE_P(LostReplies, MemberPlanLostTest,
                         ::testing::Values(testsupport::LostReply::Way::droppedAfterApplying,
                                           testsupport::LostReply::Way::badGatewayAfterApplying,
                                           testsupport::LostReply::Way::droppedBeforeHandling));

TEST(DeskPlanAmounts, AmountsInCentsWithAPoint) {
    // Whole cents are split into euros and two digits: 37250 gives 372 and 50. The next case, 5,
    // shows that small amounts need padding: 0,05 and not 0,5.
    EXPECT_EQ(PlanSelectorSheet::euros(37250), QString::fromUtf8("372,50 €"));
    EXPECT_EQ(PlanSelectorSheet::euros(5), QString::fromUtf8("0,05 €"));
    // In binary floating point 0.29 * 100 comes out just under 29, so cutting off the decimals
    // would give 28. The amount has to be rounded to the nearest cent.
    EXPECT_EQ(PlanSelectorSheet::centsOf(QJsonObject{{"amount_due", 0.29}}, "amount_due"), 29);
    // A null amount and a missing field both count as zero, so a preview without an amount reads
    // as nothing due.
    EXPECT_EQ(PlanSelectorSheet::centsOf(QJsonObject{{"amount_due", QJsonValue()}}, "amount_due"), 0);
    EXPECT_EQ(PlanSelectorSheet::centsOf(QJsonObject{}, "amount_due"), 0);
}

}  // namespace staff_member_profile_test
