// The client record sheet over the demo backend: what each role sees of one
// client, the loads that overlap or fail, the credential flows (one at a
// time, the temporary password on the clipboard for a minute), the
// personal-data editor's PATCH and its refusals, sports-body cards posted
// or patched, the desk sale of a pack reported only once the backend
// recorded it, and the removal from the gym that asks first.

#include "widgets/client_record/client_full_details_sheet.h"

#include "../account_sheets_fixture.h"
#include "config/api_config.h"
#include "config/window_metrics.h"
#include "providers/staff_data_providers.h"
#include "services/persistent_cache.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/session_harness.h"
#include "support/window_driver.h"
#include "l10n/status_words.h"
#include "models/client_record_sections.h"
#include "widgets/client_record/anagrafica_edit_sheet.h"
#include "widgets/client_record/anagrafica_form_widgets.h"
#include "widgets/client_record_kit.h"
#include "widgets/client_record/client_record_packs.h"
#include "widgets/client_record/client_record_rows.h"
#include "widgets/client_record/client_record_tessere.h"
#include "widgets/client_record/credential_actions_row.h"
#include "widgets/elided_text.h"
#include "widgets/external_links.h"
#include "widgets/overlay_route.h"
#include "widgets/desk/renewal_sheet.h"
#include "widgets/secret_clipboard.h"

#include <QClipboard>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace client_record_sheet_test {

using client_record::Section;
using fake::Reply;
using testsupport::clickThrough;
using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

// Drives the client record sheet through a window against a fake gym backend and compares three
// things: the reply the sheet holds, the widgets on show and the requests the backend recorded. A
// test signs in, opens the sheet and waits for its first load before touching it. Replies are
// scripted, held or rewritten before the press that sends the request, because they take effect
// when the request arrives. Presses start asynchronous work, so the tests poll with waitUntil and
// settle before reading text or geometry. The tests of long lists and rebuilt sections hand a
// record straight to applyReply instead of loading it.
const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kPatch = QStringLiteral("PATCH");
const QString kOwnersClient = QStringLiteral("m-102");
const QString kDeskClient = QStringLiteral("m-110");
const QString kGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");

// The same string serves to script, hold, count and match the record's request. With one builder a
// test can't wait for a path that differs from the one it scripted.
QString detailsPath(const QString& id) { return QStringLiteral("/api/clients/") + id + QStringLiteral("/full-details"); }

// Helpers that use ASSERT return void, and a fatal failure in them leaves the helper but not the
// test that called it. Helpers that answer a pointer can't use ASSERT, so they record the failure
// with EXPECT or return nullptr; a test therefore asserts the pointer before it goes on.
class ClientRecordSheetTest : public testsupport::AccountSheetsTest {
protected:
    void TearDown() override {
        // Some tests install an opener that captures a local list by reference. That list is gone
        // once the test body has ended, so the opener is replaced first, before released answers
        // or the closing window can run more code.
        setExternalUrlOpenerForTesting({});
        // Answers still held by a test that stopped early are let go while the window and the
        // session exist; the base class takes down its part last.
        backend.releaseHeld();
        closeWindow();
        AccountSheetsTest::TearDown();
    }

    // Signs in and opens the record of a client; answers the sheet once its first load ended.
    ClientFullDetailsSheet* open(const QString& username, const QString& clientId) {
        // EXPECT and not ASSERT, since this method returns a value. After a failed sign-in it
        // still goes on, and the wait below then reports that the record never loaded.
        EXPECT_TRUE(session->signIn(username)) << username.toStdString();
        start(showClientFullDetailsSheet(window.get(), c(), clientId), m_presented);
        ClientFullDetailsSheet* s = nullptr;
        // The predicate looks the sheet up again at each poll, as it is not there at first. The
        // wait ends on any state other than loading, so a failed load also returns a sheet;
        // callers check reply() or state() before they read the record.
        EXPECT_TRUE(waitUntil([&] { return (s = sheet()) && s->state() != ClientFullDetailsSheet::State::loading; }))
            << "the record never loaded";
        settle();
        return s;
    }
    ClientFullDetailsSheet* sheet() const { return shown<ClientFullDetailsSheet>(QStringLiteral("clientFullDetailsSheet")); }
    bool sheetClosed() const { return m_presented.done; }
    QString displayName(const ClientFullDetailsSheet* s) const {
        // A sheet without a reply gives an empty name instead of a null dereference, so the helper
        // can be used whatever the load did.
        return s->reply() ? s->reply()->value("identity").toObject().value("display_name").toString() : QString();
    }
    // The visible kit button of the window that reads this label.
    AppActionButton* buttonLabelled(const QString& label) const {
        // The search goes by label and skips hidden buttons, and the first match in child order
        // wins; two visible buttons with one label would not be told apart.
        for (AppActionButton* b : window->findChildren<AppActionButton*>())
            if (b->isVisible() && b->label() == label) return b;
        return nullptr;
    }
    void click(const QString& name) {
        // Settling comes before the lookup so that the widget is found and clicked where the
        // finished layout puts it, and again after the click so that its immediate effects are in
        // place for the caller.
        settle();
        QWidget* w = shown<QWidget>(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        clickThrough(window.get(), w);
        settle();
    }
    // Moves the program clock on, the program quiet before each step.
    void advance(qint64 ms) { ASSERT_TRUE(testsupport::advanceQuietly(clock, ms, 500)); }
    // "Invia" of the question a send asks when the client chose a password of their own.
    void confirmSendIfAsked(bool asked) {
        if (!asked) return;
        // The question appears some time after the menu entry is chosen, so it has to be waited
        // for before the press.
        ASSERT_TRUE(waitShown(QStringLiteral("credentialsConfirmSend")));
        press(QStringLiteral("credentialsConfirmSend"));
    }
    static bool sendAsks(const ClientFullDetailsSheet* s) {
        // The comparison is with the JSON value true, so a missing key, which reads as undefined,
        // counts as "asks". It needs a loaded record, as reply() is dereferenced. Call it before
        // the send: the send resets the password and changes this very field, so a later call
        // answers for the next send.
        return s->reply()->value("identity").toObject().value("must_change_password") != QJsonValue(true);
    }
    // The entry of the open anchored menu that reads this label.
    QWidget* anchoredMenuEntry(const QString& label) const {
        // The label is a child of the entry, so the outer loop finds visible entries and the inner
        // one reads their text. The entry is returned, not its label, because the entry is what
        // gets clicked.
        for (QWidget* entry : window->findChildren<QWidget*>(QStringLiteral("menuEntry"))) {
            if (!entry->isVisible()) continue;
            for (ElidedText* l : entry->findChildren<ElidedText*>(QStringLiteral("menuLabel")))
                if (l->text() == label) return entry;
        }
        return nullptr;
    }
    void chooseMenuEntry(const QString& label) {
        QWidget* entry = nullptr;
        // The menu opens asynchronously after the button's click. The entry is stored inside the
        // predicate, so the pointer used below comes from the poll that succeeded.
        ASSERT_TRUE(waitUntil([&] { return (entry = anchoredMenuEntry(label)) != nullptr; })) << label.toStdString();
        clickThrough(window.get(), entry);
        settle();
    }

    // Opens the sale sheet of the packs section and picks the catalogue's
    // first pack; answers the sheet (nullptr on failure) and the sale's path.
    SellPtPackSheet* openSaleOfFirstPack(RecordPtPacksSection* packs, QString& sellPath) {
        // A null section is accepted here, so a caller can pass the result of a lookup unchecked
        // and assert just the returned sheet. The section loads its packs apart from the record,
        // and the sell button is not looked for until that load is over.
        if (!packs || !waitUntil([&] { return !packs->loading(); })) return nullptr;
        settle();
        click(QStringLiteral("ptPacksSell"));
        SellPtPackSheet* sale = nullptr;
        // The sheet on show is not enough: its catalogue loads on its own, and there is no tile to
        // pick before loading() turns false.
        if (!waitUntil([&] { return (sale = shown<SellPtPackSheet>(QStringLiteral("sellPtPackSheet"))) && !sale->loading(); })) return nullptr;
        settle();
        QWidget* tile = shown<QWidget>(QStringLiteral("ptSalePackTile"));
        if (!tile) return nullptr;
        // The path carries the id of the tile that is picked, so requests, scripts and faults set
        // on it concern this one pack. It is written before the selection is checked, so it means
        // something only when the returned sheet is not null.
        sellPath = QStringLiteral("/api/staff/pt-packs/") + tile->property("packId").toString() + QStringLiteral("/sell");
        clickThrough(window.get(), tile);
        settle();
        // A click that selected nothing answers nullptr, so a test never goes on to submit a sale
        // with no pack.
        return sale->selectedPack() ? sale : nullptr;
    }

    // Marks the end of the sheet that open() presented, which sheetClosed() reads. A test that
    // presents a further sheet brings a Pending of its own, because this one is already done after
    // the first sheet closes.
    Pending<std::monostate> m_presented;
};

// ---- Who sees what ----

struct RoleCase {
    // Also names the screenshot and, without its dot, the test case.
    const char* username;
    const char* clientId;
    bool desk;    // credentials, editing, sale, danger zone
    bool packs;   // the packs section
    bool health;  // clinical data, body progress and the professionals' notes
};

// The fixture already descends from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class ClientRecordRoleTest : public ClientRecordSheetTest, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(ClientRecordRoleTest, EachRoleSeesItsPartOfTheRecord) {
    const RoleCase role = GetParam();
    ClientFullDetailsSheet* s = open(QString::fromLatin1(role.username), QString::fromLatin1(role.clientId));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->state(), ClientFullDetailsSheet::State::loaded) << s->errorText().toStdString();
    // This compares the sheet with the rule applied to the same reply and role, which catches a
    // section the sheet drops or adds. It can't catch a wrong rule, so the flags of RoleCase are
    // checked one by one below.
    EXPECT_EQ(s->shownSections(), client_record::sectionsFor(*s->reply(), s->role()));
    EXPECT_FALSE(displayName(s).isEmpty());
    EXPECT_EQ(shown<QWidget>(QStringLiteral("recordCredentials")) != nullptr, role.desk);
    EXPECT_EQ(shown<QWidget>(QStringLiteral("recordDangerZone")) != nullptr, role.desk);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("recordNotes")));
    // Health data: the desk's reply carries none and the sheet shows none.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("recordClinical")) != nullptr, role.health);
    EXPECT_EQ(shown<QWidget>(QStringLiteral("recordBodyProgress")) != nullptr, role.health);
    // This looks at the reply and not at the sheet: a role without health data must not even
    // receive the weight. The loop over the notes does the same for those a trainer wrote.
    EXPECT_EQ(s->reply()->value("medical").toObject().contains("weight"), role.health);
    bool professionalsNote = false;
    for (const QJsonValue& n : s->reply()->value("notes").toArray())
        professionalsNote = professionalsNote || n.toObject().value("author_role").toString() == QStringLiteral("trainer");
    EXPECT_EQ(professionalsNote, role.health);
    // The desk gets the cards section even when it is empty, since new cards are issued from it.
    // Another role gets it only when the record holds at least one card.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("recordTessere")) != nullptr,
              role.desk || !client_record::objectList(*s->reply(), QLatin1String("tessere")).isEmpty());
    // The "Anagrafica" card offers its editor to the desk only.
    auto* anagrafica = shown<record_kit::Section>(QStringLiteral("recordAnagrafica"));
    // A missing card and a card without a header action both count as not editable, so the check
    // holds for a role that is not shown the card.
    const bool editable = anagrafica && anagrafica->findChild<record_kit::HeaderAction*>() != nullptr;
    EXPECT_EQ(editable, role.desk);
    auto* packs = shown<RecordPtPacksSection>(QStringLiteral("recordPtPacks"));
    EXPECT_EQ(packs != nullptr, role.packs);
    if (packs) {
        // The packs come by a load of their own, so the sell button's presence or absence says
        // nothing until that load has ended.
        ASSERT_TRUE(waitUntil([&] { return !packs->loading(); }));
        settle();
        EXPECT_EQ(shown<QWidget>(QStringLiteral("ptPacksSell")) != nullptr, role.desk);
    }
    shot(QStringLiteral("record-") + QString::fromLatin1(role.username));
}

INSTANTIATE_TEST_SUITE_P(Roles, ClientRecordRoleTest,
                         ::testing::Values(RoleCase{"demo.owner", "m-102", true, true, false}, RoleCase{"demo.staff", "m-110", true, true, false},
                                           RoleCase{"demo.trainer", "3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01", false, true, true},
                                           RoleCase{"demo.nutri", "m-110", false, false, true}),
                         [](const ::testing::TestParamInfo<RoleCase>& info) {
                             // GoogleTest allows letters, digits and underscores in a case name,
                             // so the dot has to go: "demo.owner" becomes "demoowner".
                             return QString::fromLatin1(info.param.username).remove(QLatin1Char('.')).toStdString();
                         });

// A desk reply that carries clinical data anyway (a backend that sends too
// much): with the health flag off the sheet shows no clinical row and no
// body progress, only the notice that they are not the desk's.
TEST_F(ClientRecordSheetTest, WithTheHealthFlagOffNoClinicalRowShowsWhateverTheReplyCarries) {
    backend.setHandler([this](const fake::RecordedRequest& request) -> std::optional<fake::Reply> {
        // Returning nullopt leaves other requests to the backend's usual handling. For the record
        // itself the demo gym is asked for its real reply, and a few fields are put over it, so
        // the rest stays what the sheet normally gets.
        if (request.path != detailsPath(QStringLiteral("m-110"))) return std::nullopt;
        std::optional<fake::Reply> reply = backend.gym().handle(request);
        if (!reply) return reply;
        QJsonObject body = QJsonDocument::fromJson(reply->body).object();
        QJsonObject medical = body.value("medical").toObject();
        // The weight goes in here and again in the history below with the same figure, so a leak
        // from either place meets the same text search.
        medical.insert("weight", 71.5);
        medical.insert("body_fat_pct", 18.2);
        medical.insert("medical_conditions", QStringLiteral("Dolore al ginocchio"));
        medical.insert("certificate", QJsonObject{{"certificate_type", "Non agonistico"}, {"expiration_date", "2027-01-02"},
                                                  {"approval_status", "approved"}, {"filename", "certificato.pdf"}});
        body.insert("medical", medical);
        body.insert("body_progress", QJsonObject{{"weight_history", QJsonArray{QJsonObject{{"weight", 71.5}, {"recorded_at", "2026-01-02"}}}}});
        // The two flags are set apart on purpose: health data is off while the certificate is on,
        // so the sheet must hide the first and still show the state and expiry of the second.
        body.insert("medical_health_visible", false);
        body.insert("medical_certificate_visible", true);
        return fake::Reply::json(body);
    });
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.staff"), QStringLiteral("m-110"));
    ASSERT_TRUE(s && s->reply());
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("recordClinical")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("recordBodyProgress")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("recordClinicalHidden")));
    QStringList texts;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisible()) continue;
        texts << l->text();
        // Both decimal marks are searched, since the weight could be shown as a formatted number
        // with a comma or as the raw value with a point.
        EXPECT_FALSE(l->text().contains(QStringLiteral("71,5")) || l->text().contains(QStringLiteral("71.5"))) << l->text().toStdString();
        EXPECT_FALSE(l->text().contains(QStringLiteral("ginocchio"))) << l->text().toStdString();
    }
    // The certificate's state in words and its day as people write it.
    EXPECT_TRUE(texts.contains(QStringLiteral("Approvato"))) << texts.join(QLatin1Char('|')).toStdString();
    // The state must be translated and not shown beside its code, so the test looks for the word
    // and also for the absence of the backend's own "approved".
    EXPECT_FALSE(texts.contains(QStringLiteral("approved")));
    EXPECT_TRUE(texts.contains(QStringLiteral("02/01/2027"))) << texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(ClientRecordSheetTest, TheRecordsHealthDataNeverReachesTheDisk) {
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s && s->reply());
    const QString fiscalCode = s->reply()->value("fiscal").toObject().value("fiscal_code").toString();
    const QString iban = s->reply()->value("wallet").toObject().value("iban").toString();
    // Without these two checks an empty value would spoil the scan below: contains() finds an
    // empty byte string in any file, so the test would fail for the wrong reason.
    ASSERT_FALSE(fiscalCode.isEmpty());
    ASSERT_FALSE(iban.isEmpty());
    // First the rule, that the cache refuses this path; then the scan of the written files shows
    // that the values got there by no other way either.
    EXPECT_FALSE(PersistentCache::_isCacheable(detailsPath(kOwnersClient)));
    // Every file the run wrote: neither the record nor its identifying values.
    settle();
    QDirIterator files(session->boxFolder(), QDir::Files, QDirIterator::Subdirectories);
    // Counts the files read, so that an empty or wrong folder fails the test instead of passing
    // with nothing scanned.
    int seen = 0;
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QByteArray bytes = f.readAll();
        ++seen;
        EXPECT_FALSE(bytes.contains(fiscalCode.toUtf8())) << f.fileName().toStdString();
        EXPECT_FALSE(bytes.contains(iban.toUtf8())) << f.fileName().toStdString();
        // The path is searched too, as a stored entry could hold it as a key even where the values
        // themselves are not readable as text.
        EXPECT_FALSE(bytes.contains("full-details")) << f.fileName().toStdString();
    }
    EXPECT_GT(seen, 0) << "the run wrote its boxes (the session at least)";
}

// ---- Loading ----

TEST_F(ClientRecordSheetTest, OnlyTheNewestLoadIsShownAndAFailedReloadKeepsTheRecord) {
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s && s->reply());
    // Both replies are copies of the loaded record with a new identity block, so they differ in
    // the name alone and the name on show tells which one won.
    QJsonObject older = *s->reply();
    QJsonObject newer = *s->reply();
    older.insert("identity", QJsonObject{{"display_name", "Risposta vecchia"}});
    newer.insert("identity", QJsonObject{{"display_name", "Risposta nuova"}});
    const QString path = detailsPath(kOwnersClient);
    // The two scripts serve one request each, in order: the first load takes the old reply, which
    // is held back, and the second takes the new one.
    backend.script(kGet, path, Reply::json(older).heldBack(), 1);
    backend.script(kGet, path, Reply::json(newer), 1);
    Pending<bool> first, second;
    start(s->_load(), first);
    // The second load must not start until the first request has reached the backend. Otherwise
    // the scripts could be handed out the other way round and the test would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
    start(s->_load(), second);
    ASSERT_TRUE(waitUntil([&] { return second.done; }));
    // _load() answers whether its reply was the one put on show: true for the newer load and,
    // further down, false for the one that was overtaken.
    EXPECT_EQ(second.value, std::optional<bool>(true));
    EXPECT_EQ(displayName(s), "Risposta nuova");
    backend.releaseHeld(path);
    ASSERT_TRUE(waitUntil([&] { return first.done; }));
    settle();
    EXPECT_EQ(first.value, std::optional<bool>(false)) << "the older answer came last and was left aside";
    EXPECT_EQ(displayName(s), "Risposta nuova");
    EXPECT_EQ(shownText(QStringLiteral("recordName")), "Risposta nuova");

    // A failed reload: the record stays, a toast says why and offers "Riprova".
    backend.script(kGet, path, Reply::detail(500, QStringLiteral("Servizio non disponibile")), 1);
    Pending<bool> failed;
    start(s->_load(), failed);
    ASSERT_TRUE(waitToast(QStringLiteral("Servizio non disponibile")));
    EXPECT_EQ(s->state(), ClientFullDetailsSheet::State::loaded);
    EXPECT_EQ(displayName(s), "Risposta nuova");
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("recordCredentials")));
    // Counted after the failed request and before the tap, so the wait for before + 1 can be met
    // by nothing but the request the toast's action sends.
    const int before = backend.count(kGet, path);
    QWidget* toast = currentAppToast();
    ASSERT_TRUE(toast);
    auto* retry = toast->findChild<QLabel*>(QStringLiteral("appToastAction"));
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->text(), QStringLiteral("Riprova"));
    clickThrough(window.get(), retry);
    ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, path) == before + 1; }));
    settle();
    EXPECT_NE(displayName(s), "Risposta nuova") << "the demo record again";
}

TEST_F(ClientRecordSheetTest, AFailedFirstLoadSaysWhyAndCanBeTriedAgain) {
    const QString path = detailsPath(kOwnersClient);
    // The three rows cover the ways a load goes wrong: an error with a reason, which is shown as
    // it is; a success whose body is a list and not an object; and an error page that is not JSON.
    // The last two have no usable reason, so the sheet falls back to its general text.
    const struct {
        Reply reply;
        QString shown;
    } failures[] = {
        {Reply::detail(404, QStringLiteral("Cliente non trovato")), QStringLiteral("Cliente non trovato")},
        {Reply::json(QJsonArray{1, 2}), QStringLiteral("Impossibile caricare i dettagli")},
        {Reply::text("<html>busy</html>", 502, "text/html"), QStringLiteral("Impossibile caricare i dettagli")},
    };
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    for (const auto& f : failures) {
        SCOPED_TRACE(f.shown.toStdString());
        // Scripted once, so "retry" in the same round finds the demo gym answering and the sheet
        // must go from failed to loaded without being opened again.
        backend.script(kGet, path, f.reply, 1);
        // A new Pending for each round, as each round presents a new sheet and waits for the end
        // of that one.
        Pending<std::monostate> presented;
        start(showClientFullDetailsSheet(window.get(), c(), kOwnersClient), presented);
        ClientFullDetailsSheet* s = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (s = sheet()) && s->state() == ClientFullDetailsSheet::State::failed; }));
        settle();
        EXPECT_EQ(shownText(QStringLiteral("clientSheetErrorText")), f.shown);
        EXPECT_FALSE(shown<QWidget>(QStringLiteral("recordCredentials")));
        click(QStringLiteral("clientSheetRetry"));
        ASSERT_TRUE(waitUntil([&] { return s->state() == ClientFullDetailsSheet::State::loaded; }));
        settle();
        EXPECT_TRUE(shown<QWidget>(QStringLiteral("recordCredentials")));
        EXPECT_FALSE(shown<QWidget>(QStringLiteral("clientSheetErrorText")));
        // The round closes its sheet and waits for it to go; otherwise sheet() could find the old
        // one in the next round, already loaded.
        click(QStringLiteral("clientSheetClose"));
        ASSERT_TRUE(waitUntil([&] { return presented.done; }));
        settle();
    }
}

// ---- What the record's states and consents read ----

// The text of each visible widget of that name inside `inside`, in the order they were made.
QStringList pillTexts(QWidget* inside, const QString& name) {
    QStringList out;
    for (QWidget* w : inside->findChildren<QWidget*>(name)) {
        if (!w->isVisible()) continue;
        QStringList texts;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->isVisible()) texts << l->text();
        out << texts.join(QLatin1Char(' '));
    }
    return out;
}

// Every state the backend gives a booked lesson reads as its Italian word,
// in the demo's record as it comes and in one holding each of the states.
TEST_F(ClientRecordSheetTest, EveryStateOfABookedLessonReadsAsItsItalianWord) {
    // Eight states give seven labels, because a confirmed lesson is the normal case and has no
    // pill. Two spellings each of waiting and of cancelled share a word, so the pills must come
    // from the state's meaning and not from one exact spelling.
    const struct {
        const char* status;
        const char* label;  // nullptr: no pill
    } states[] = {
        {"confirmed", nullptr},      {"waitlist", "In lista d'attesa"}, {"waitlisted", "In lista d'attesa"},
        {"attended", "Presente"},    {"no_show", "Assente"},            {"cancelled", "Annullato"},
        {"canceled", "Annullato"},   {"enrolled", "Iscritto"},
    };
    // The demo's own record first: what it sends, whatever it is, has a word.
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s && s->reply());
    const QJsonObject courses = s->reply()->value("course_enrollments").toObject();
    QStringList sent;
    for (const QJsonValue& l : courses.value("upcoming").toArray()) sent << l.toObject().value("status").toString();
    // The demo record must hold a waiting lesson, or the comparison below could pass with two
    // empty lists.
    ASSERT_TRUE(sent.contains(QStringLiteral("waitlist"))) << sent.join(QLatin1Char(',')).toStdString();
    QWidget* section = shown<QWidget>(QStringLiteral("recordCourses"));
    ASSERT_TRUE(section);
    QStringList expected;
    // Here the expected words come from status_words itself, which shows that the sheet uses that
    // table and that the table knows what the demo sends. The second half compares with words
    // written out in the test, so a wrong word in the table shows up there.
    for (const QString& status : sent) {
        if (status == QLatin1String("confirmed")) continue;
        EXPECT_TRUE(status_words::known(status)) << status.toStdString();
        expected << status_words::label(status);
    }
    EXPECT_EQ(pillTexts(section, QStringLiteral("lessonStatus")), expected);
    EXPECT_FALSE(pillTexts(section, QStringLiteral("lessonStatus")).contains(QStringLiteral("Stato sconosciuto")));
    // The first sheet has to be gone before the next one opens, because sheet() looks by type and
    // name and would otherwise find it still loaded.
    click(QStringLiteral("clientSheetClose"));
    ASSERT_TRUE(waitUntil([&] { return sheetClosed(); }));

    // Then a record whose upcoming lessons hold every state, in that order.
    QJsonArray upcoming;
    QStringList labels;
    for (const auto& st : states) {
        upcoming.append(QJsonObject{{"lesson_date", "2027-01-12"}, {"course_name", "Pilates"}, {"status", st.status}});
        // Labels are collected in the same loop that builds the lessons, so the two lists keep one
        // order and a state without a pill leaves no gap.
        if (st.label) labels << QString::fromUtf8(st.label);
    }
    backend.setHandler([this, upcoming](const fake::RecordedRequest& request) -> std::optional<fake::Reply> {
        if (request.path != detailsPath(kOwnersClient)) return std::nullopt;
        std::optional<fake::Reply> reply = backend.gym().handle(request);
        if (!reply) return reply;
        QJsonObject body = QJsonDocument::fromJson(reply->body).object();
        // The whole block is replaced, counts included, so the totals agree with the lessons put
        // in and none of the demo's own lessons adds a pill.
        body.insert("course_enrollments", QJsonObject{{"upcoming", upcoming}, {"upcoming_count", upcoming.size()}, {"total_count", upcoming.size()}});
        return fake::Reply::json(body);
    });
    Pending<std::monostate> again;
    start(showClientFullDetailsSheet(window.get(), c(), kOwnersClient), again);
    ASSERT_TRUE(waitUntil([&] { return (s = sheet()) && s->state() == ClientFullDetailsSheet::State::loaded; }));
    settle();
    section = shown<QWidget>(QStringLiteral("recordCourses"));
    ASSERT_TRUE(section);
    EXPECT_EQ(pillTexts(section, QStringLiteral("lessonStatus")), labels);
}

// The consents imported from the previous software show in the order the
// backend sent them, whichever it is: never sorted by their keys.
TEST_F(ClientRecordSheetTest, TheImportedConsentsShowInTheOrderTheBackendSentThem) {
    // The same six keys come in two opposite orders. "privacy_date" is a date and not a consent,
    // so it gives no chip: six keys, five chips. A list sorted by key would fail in at least one
    // of the two rounds.
    const struct {
        const char* what;
        QByteArray consent;  // the reply's "consent", as text
        QStringList chips;
    } cases[] = {
        {"privacy first",
         R"({"migration_consent": {"privacy": true, "marketing_sms": false, "images": true, "privacy_date": "2024-05-02",
             "marketing_email": true, "profiling": false}, "professional_grants": []})",
         {"Privacy", "Marketing SMS", "Uso immagini", "Marketing email", "Profilazione"}},
        {"the other way round",
         R"({"professional_grants": [], "migration_consent": {"profiling": false, "marketing_email": true, "privacy_date": "2024-05-02",
             "images": true, "marketing_sms": false, "privacy": true}})",
         {"Profilazione", "Marketing email", "Uso immagini", "Marketing SMS", "Privacy"}},
    };
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray consent = c.consent;
        backend.setHandler([this, consent](const fake::RecordedRequest& request) -> std::optional<fake::Reply> {
            if (request.path != detailsPath(kOwnersClient)) return std::nullopt;
            std::optional<fake::Reply> reply = backend.gym().handle(request);
            if (!reply) return reply;
            // The demo's record with this consent block written as it is.
            QJsonObject body = QJsonDocument::fromJson(reply->body).object();
            // QJsonObject keeps its keys sorted, so inserting the block as JSON would lose the
            // order under test. A marker string takes its place, the object is serialised, and the
            // marker, quotes included, is replaced by the raw text. The reply is sent as text for
            // the same reason.
            body.insert("consent", QStringLiteral("@consent@"));
            QByteArray text = QJsonDocument(body).toJson(QJsonDocument::Compact);
            text.replace("\"@consent@\"", consent);
            return fake::Reply::text(text, 200, "application/json");
        });
        Pending<std::monostate> presented;
        // The loop variable c hides the fixture's method of that name, hence this->c().
        start(showClientFullDetailsSheet(window.get(), this->c(), kOwnersClient), presented);
        ClientFullDetailsSheet* s = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (s = sheet()) && s->state() == ClientFullDetailsSheet::State::loaded; }));
        settle();
        QWidget* section = shown<QWidget>(QStringLiteral("recordConsents"));
        ASSERT_TRUE(section);
        QStringList chips;
        // The text is read from a property of the chip, and findChildren gives siblings in the
        // order they were made, which is the order being compared.
        for (QWidget* chip : section->findChildren<QWidget*>(QStringLiteral("consentChip"))) chips << chip->property("chipText").toString();
        EXPECT_EQ(chips, c.chips);
        click(QStringLiteral("clientSheetClose"));
        ASSERT_TRUE(waitUntil([&] { return presented.done; }));
        settle();
    }
}

// ---- Credentials ----

TEST_F(ClientRecordSheetTest, APasswordIsResetOnceHoweverOftenTheButtonIsTapped) {
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s);
    const QString reset = QStringLiteral("/api/staff/reset-member-password");
    // The capture starts before the first tap, so it covers the request, its answer, the dialog
    // and the copy, not just the last step.
    testsupport::LogCapture log;
    click(QStringLiteral("credentialsReset"));
    ASSERT_TRUE(waitShown(QStringLiteral("appDialogConfirm")));
    // While the question is open the three buttons are off: another tap starts nothing.
    CredentialActionsRow* row = s->credentialsRow();
    ASSERT_TRUE(row);
    // The row is busy from the opening of the question, not from the sending of the request. That
    // closes the gap in which a second tap could open a second question.
    EXPECT_TRUE(row->isBusy());
    // activate() is called on the inactive buttons directly, so the test covers the button's own
    // refusal and not just a click that fails to land. One dialog must still be there afterwards.
    for (AppActionButton* b : {row->resetButton(), row->sendButton(), row->usernameButton()}) {
        EXPECT_FALSE(b->isActive());
        b->activate();
    }
    settle();
    EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("appDialogConfirm")).size(), 1);
    press(QStringLiteral("appDialogConfirm"));
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("tempPasswordText")));
    // The dialog was confirmed once and one request went out. Each reset makes a new password, so
    // a second one would make the password on show out of date.
    EXPECT_EQ(backend.count(kPost, reset), 1);
    const QString password = shownText(QStringLiteral("tempPasswordText"));
    ASSERT_FALSE(password.isEmpty());

    // Copied: on the clipboard for a minute of the program's clock, then gone.
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Cleared first, so the text found after the press can only come from the copy button.
    clipboard->clear();
    press(QStringLiteral("tempPasswordCopy"));
    EXPECT_EQ(clipboard->text(), password);
    // The clock stops one second short of the limit, then goes two seconds on: one second before
    // the end the password is still there, one second after it the clipboard is empty.
    advance(kSecretClipboardMs - 1000);
    EXPECT_EQ(clipboard->text(), password);
    advance(2000);
    EXPECT_EQ(clipboard->text(), QString());
    EXPECT_TRUE(log.linesContaining(password).isEmpty()) << "the password is never logged";

    press(QStringLiteral("tempPasswordDone"));
    // The row is asked for again and not reused. Applying a reply builds the sections outside the
    // histories anew, so an earlier pointer may no longer be the row on show.
    row = s->credentialsRow();
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->isBusy());
    EXPECT_TRUE(row->resetButton()->isActive());
}

TEST_F(ClientRecordSheetTest, SomethingCopiedMeanwhileStaysOnTheClipboard) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    QClipboard* clipboard = QGuiApplication::clipboard();
    copySecretToClipboard(QStringLiteral("Username: a\nPassword: x1"));
    // The other text is copied 30 seconds in, before the secret's time is up. The second step then
    // carries the clock past that limit, and the removal must notice that the clipboard no longer
    // holds what it put there.
    advance(30000);
    clipboard->setText(QStringLiteral("un indirizzo copiato dopo"));
    advance(kSecretClipboardMs);
    EXPECT_EQ(clipboard->text(), QStringLiteral("un indirizzo copiato dopo"));
}

TEST_F(ClientRecordSheetTest, ASendFailingAfterTheResetShowsTheNewPassword) {
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s && s->reply());
    const QString email = s->reply()->value("identity").toObject().value("email").toString();
    ASSERT_FALSE(email.isEmpty());
    // The failure is scripted for the send alone and for one request. The reset before it goes
    // through, which is the case that matters: the old password is gone, so the new one must be
    // shown even though nothing was delivered.
    backend.script(kPost, QStringLiteral("/api/staff/send-credentials"), Reply::detail(502, QStringLiteral("Servizio e-mail non raggiungibile")), 1);
    // Read before the click, because the flow resets the password and with it the answer changes.
    const bool asks = sendAsks(s);
    click(QStringLiteral("credentialsSend"));
    chooseMenuEntry(QString::fromUtf8("E-mail · ") + email);
    confirmSendIfAsked(asks);
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("tempPasswordWarning")));
    EXPECT_EQ(shownText(QStringLiteral("tempPasswordWarning")),
              QStringLiteral("Servizio e-mail non raggiungibile. La password però è già stata reimpostata: consegnala al cliente di persona."));
    EXPECT_FALSE(shownText(QStringLiteral("tempPasswordText")).isEmpty());
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/staff/reset-member-password")), 1);
    const auto sent = backend.requests(kPost, QStringLiteral("/api/staff/send-credentials"));
    ASSERT_EQ(sent.size(), 1);
    // The password sent and the one shown must be the same. A dialog that showed another would
    // have the desk hand over one that doesn't open the account.
    EXPECT_EQ(sent.first().jsonObject().value("temporary_password").toString(), shownText(QStringLiteral("tempPasswordText")));
    press(QStringLiteral("tempPasswordDone"));

    // The next send does not ask again: the client has a temporary password now.
    EXPECT_FALSE(sendAsks(s));
    click(QStringLiteral("credentialsSend"));
    chooseMenuEntry(QString::fromUtf8("E-mail · ") + email);
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("resultDialogText")));
    EXPECT_FALSE(shown(QStringLiteral("credentialsConfirmSend")));
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/staff/send-credentials")), 2);
}

TEST_F(ClientRecordSheetTest, AMessagingLinkOpensOnlyAsHttpsOrSms) {
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s && s->reply());
    const QString phone = s->reply()->value("identity").toObject().value("phone").toString();
    ASSERT_FALSE(phone.isEmpty());
    // Collects the addresses instead of opening them, so the test sees exactly what would have
    // been passed to the system.
    QList<QUrl> opened;
    setExternalUrlOpenerForTesting([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    const QString sendPath = QStringLiteral("/api/staff/send-credentials");
    const struct {
        const char* link;
        bool opens;
    } cases[] = {
        {"https://wa.me/393480000000?text=Ciao", true},
        {"sms:+393480000000?body=Ciao", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // Both traces of the previous round are wiped, since the sheet stays open through the loop
        // and an old address or clipboard text would satisfy the checks of a later round.
        opened.clear();
        QGuiApplication::clipboard()->clear();
        backend.script(kPost, sendPath, Reply::json(QJsonObject{{"link", QString::fromLatin1(c.link)}}), 1);
        // Asked anew in each round: once a send has given the client a temporary password, the
        // next one goes on without the question, and waiting for it would fail.
        const bool asks = sendAsks(s);
        click(QStringLiteral("credentialsSend"));
        chooseMenuEntry(QString::fromUtf8("WhatsApp · ") + phone);
        confirmSendIfAsked(asks);
        // The end of the flow is the one signal common to both outcomes, as an opened link shows
        // no dialog and a refused one does.
        ASSERT_TRUE(waitUntil([&] { return !s->credentialFlowRunning(); }));
        settle();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(opened.first().toString(), QString::fromLatin1(c.link));
            EXPECT_FALSE(shown<QLabel>(QStringLiteral("resultDialogText")));
        } else {
            // The credentials go to the clipboard and the dialog names the app.
            EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Username: ")));
            EXPECT_TRUE(shownText(QStringLiteral("resultDialogText")).contains(QStringLiteral("WhatsApp")));
            press(QStringLiteral("resultDialogOk"));
        }
    }
}

TEST_F(ClientRecordSheetTest, AShortOrUnchangedUsernameSendsNothing) {
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s && s->reply());
    const QString current = s->reply()->value("identity").toObject().value("username").toString();
    const QString path = QStringLiteral("/api/staff/change-member-username");
    // Runs the same steps for three names. Its ASSERT leaves this lambda and not the test, so the
    // checks after each call still run.
    const auto typeAndSave = [&](const QString& text) {
        click(QStringLiteral("credentialsUsername"));
        ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("usernameField")));
        shown<QLineEdit>(QStringLiteral("usernameField"))->setText(text);
        press(QStringLiteral("usernameSave"));
    };
    typeAndSave(QStringLiteral("ab"));
    EXPECT_EQ(shownText(QStringLiteral("resultDialogText")), QStringLiteral("Username troppo corto (min 3 caratteri)"));
    press(QStringLiteral("resultDialogOk"));
    // The unchanged name ends without a dialog and without a request: there is nothing to save and
    // nothing to report.
    typeAndSave(current);
    EXPECT_FALSE(shown<QLabel>(QStringLiteral("resultDialogText")));
    EXPECT_EQ(backend.count(kPost, path), 0);
    // Taken before the accepted change. Exactly one more load must follow it, and the last check
    // reads the new name from that reloaded record and not from the field that was typed in.
    const int loads = backend.count(kGet, detailsPath(kOwnersClient));
    typeAndSave(QStringLiteral("sara.nuova"));
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("resultDialogText")));
    EXPECT_EQ(shownText(QStringLiteral("resultDialogText")), QStringLiteral("Username aggiornato: @sara.nuova"));
    EXPECT_EQ(backend.count(kPost, path), 1);
    EXPECT_EQ(backend.count(kGet, detailsPath(kOwnersClient)), loads + 1);
    EXPECT_EQ(s->reply()->value("identity").toObject().value("username").toString(), QStringLiteral("sara.nuova"));
}

TEST(CredentialActionsRowLayout, TheButtonsFollowTheWidthTheyHave) {
    CredentialActionsRow row([](QWidget*) {}, [] {}, [] {});
    // 559 and 560 are the two sides of the step from stacked to side by side: at 559 the buttons
    // are still stacked, at 560 they form a row. 409 lies in the narrow range, where the labels
    // are the short ones too.
    const struct {
        int width;
        client_record::CredentialsLayout kind;
        const char* resetLabel;
        const char* usernameLabel;
    } cases[] = {
        {409, client_record::CredentialsLayout::stackedShort, "Password", "Username"},
        {559, client_record::CredentialsLayout::stackedLong, "Reimposta password", "Cambia username"},
        {560, client_record::CredentialsLayout::row, "Reimposta password", "Cambia username"},
    };
    row.show();
    for (const auto& c : cases) {
        // The widths in the table are design units, so they pass through px() before the resize;
        // the row's height follows from the scaled width, as the stacked form needs more of it.
        const int width = px(c.width);
        row.resize(width, row.heightForWidth(width));
        QCoreApplication::processEvents();
        EXPECT_EQ(row.layoutKind(), c.kind) << c.width;
        EXPECT_EQ(row.resetButton()->label(), QString::fromLatin1(c.resetLabel)) << c.width;
        EXPECT_EQ(row.usernameButton()->label(), QString::fromLatin1(c.usernameLabel)) << c.width;
        const QRect send = row.sendButton()->geometry();
        const QRect reset = row.resetButton()->geometry();
        EXPECT_LE(send.right(), row.width()) << c.width;
        // In a row the two buttons share their top edge; stacked, the reset button begins where
        // the send button ends or lower.
        if (c.kind == client_record::CredentialsLayout::row) EXPECT_EQ(send.top(), reset.top()) << c.width;
        else EXPECT_GE(reset.top(), send.bottom()) << c.width << ": the send button takes its own row";
    }
}

// ---- Personal data ----

TEST_F(ClientRecordSheetTest, PersonalDataSendsOnlyWhatChangedAndARefusalKeepsTheInput) {
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.staff"), kDeskClient);
    ASSERT_TRUE(s);
    const QString path = QStringLiteral("/api/staff/clients/") + kDeskClient + QStringLiteral("/anagrafica");
    auto* card = shown<record_kit::Section>(QStringLiteral("recordAnagrafica"));
    ASSERT_TRUE(card);
    auto* edit = card->findChild<record_kit::HeaderAction*>();
    ASSERT_TRUE(edit);
    edit->activate();
    AnagraficaEditSheet* editor = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (editor = shown<AnagraficaEditSheet>(QStringLiteral("anagraficaEditSheet"))) != nullptr; }));
    settle();
    // One field is touched. The rest stays as loaded, which is what lets the last part require a
    // body with this single key.
    editor->textField(QStringLiteral("city"))->setText(QStringLiteral("Bergamo"));

    // The first refusal carries a reason fit to show. The other two, a plain-text error and a
    // dropped connection, carry none and end in the general message.
    const struct {
        Reply reply;
        QString shown;
    } refusals[] = {
        {Reply::detail(400, QStringLiteral("CAP non valido per il comune")), QStringLiteral("CAP non valido per il comune")},
        {Reply::text("Internal Server Error", 500), QStringLiteral("Salvataggio fallito")},
        {Reply::dropped(), QStringLiteral("Salvataggio fallito")},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.shown.toStdString());
        const int tries = backend.count(kPatch, path);
        // The script stays in force for any number of requests (-1), as a save may be tried more
        // than once before it is given up. That is also why the count below must just have grown,
        // and why the scripts are cleared afterwards.
        backend.script(kPatch, path, r.reply, -1);
        press(QStringLiteral("anagraficaSave"));
        // Waits for both: saving over and an error set. Either one alone could be true for a
        // moment, for instance with the error of the previous round still there.
        ASSERT_TRUE(waitUntil([&] { return !editor->saving() && editor->errorText(); }));
        EXPECT_GT(backend.count(kPatch, path), tries);
        backend.clearScripts();
        EXPECT_EQ(editor->errorText(), std::optional<QString>(r.shown));
        EXPECT_EQ(shownText(QStringLiteral("anagraficaError")), r.shown);
        EXPECT_EQ(editor->textField(QStringLiteral("city"))->text(), QStringLiteral("Bergamo")) << "the input stays";
        EXPECT_TRUE(shown<KitPressable>(QStringLiteral("anagraficaSave"))->isActive()) << "the buttons are back";
        EXPECT_TRUE(shown<KitPressable>(QStringLiteral("anagraficaCancel"))->isActive());
    }
    // Now it goes through: only the changed key, then the record reloads with it.
    backend.clearRequests();
    press(QStringLiteral("anagraficaSave"));
    ASSERT_TRUE(waitUntil([&] { return shown<AnagraficaEditSheet>(QStringLiteral("anagraficaEditSheet")) == nullptr; }));
    const auto sent = backend.requests(kPatch, path);
    ASSERT_EQ(sent.size(), 1);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(sent.first().jsonObject(), (QJsonObject{{"city", "Bergamo"}}));
    ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, detailsPath(kDeskClient)) == 1; }));
    settle();
    // Read from the sheet's reply after the reload, so it shows that the backend stored the city,
    // not just that the editor sent it.
    EXPECT_EQ(s->reply()->value("anagrafica").toObject().value("city").toString(), QStringLiteral("Bergamo"));
}

// ---- Sports-body cards ----

TEST_F(ClientRecordSheetTest, ANewCardIsPostedAndAKnownOnePatched) {
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s && s->reply());
    const QList<QJsonObject> cards = client_record::objectList(*s->reply(), QLatin1String("tessere"));
    ASSERT_FALSE(cards.isEmpty()) << "the demo record holds cards";

    click(QStringLiteral("tessereEmit"));
    EmitTesseraSheet* sheetOfCard = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheetOfCard = shown<EmitTesseraSheet>(QStringLiteral("emitTesseraSheet"));
        // The sheet loads data of its own before it can be filled in, so being on show is not
        // enough.
        return sheetOfCard && !sheetOfCard->loading();
    }));
    settle();
    EXPECT_FALSE(sheetOfCard->isEdit());
    shown<IdentityTextField>(QStringLiteral("tesseraNumberField"))->setText(QStringLiteral("CSEN-778812"));
    // Taken just before the submit, so the expected loads + 1 is the reload that follows the new
    // card.
    const int loads = backend.count(kGet, detailsPath(kOwnersClient));
    press(QStringLiteral("tesseraSubmit"));
    ASSERT_TRUE(waitUntil([&] { return backend.count(kPost, QStringLiteral("/api/staff/tessera")) == 1; }));
    const QJsonObject posted = backend.requests(kPost, QStringLiteral("/api/staff/tessera")).first().jsonObject();
    EXPECT_EQ(posted.value("user_id").toString(), kOwnersClient);
    EXPECT_EQ(posted.value("tessera_number").toString(), QStringLiteral("CSEN-778812"));
    // The test chooses no body, so this is the one the sheet starts with. It has to be sent even
    // though nobody touched the field.
    EXPECT_EQ(posted.value("eps_code").toString(), QStringLiteral("CSEN"));
    ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, detailsPath(kOwnersClient)) == loads + 1; }));
    settle();
    const QList<QJsonObject> after = client_record::objectList(*s->reply(), QLatin1String("tessere"));
    ASSERT_EQ(after.size(), cards.size() + 1);
    // The new card is expected at the head of the list. The id read here is compared later with
    // the path of the PATCH, which ties the card that is clicked to the one just created.
    const QString newId = after.first().value("id").toString();
    ASSERT_FALSE(newId.isEmpty());

    // A card on the record: opened, edited, patched by its id without the client's id.
    QWidget* first = nullptr;
    // Hidden cards are skipped and the search stops at the first visible one, which stands for the
    // first card of the record.
    for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("tesseraCard")))
        if (w->isVisible()) {
            first = w;
            break;
        }
    ASSERT_TRUE(first);
    clickThrough(window.get(), first);
    settle();
    click(QStringLiteral("tesseraEdit"));
    ASSERT_TRUE(waitUntil([&] {
        // The pointer is looked up again, since the sheet used for the new card was closed after
        // its submit and this is another one in edit mode.
        sheetOfCard = shown<EmitTesseraSheet>(QStringLiteral("emitTesseraSheet"));
        return sheetOfCard && !sheetOfCard->loading();
    }));
    settle();
    EXPECT_TRUE(sheetOfCard->isEdit());
    shown<IdentityTextField>(QStringLiteral("tesseraDisciplineField"))->setText(QStringLiteral("Sala pesi"));
    press(QStringLiteral("tesseraSubmit"));
    QList<fake::RecordedRequest> patches;
    ASSERT_TRUE(waitUntil([&] {
        // The predicate runs at each poll, so the list is emptied first; without that one request
        // would be counted again and again. The PATCH is found by prefix because its path ends
        // with the card's id.
        patches.clear();
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.method == kPatch && r.path.startsWith(QStringLiteral("/api/staff/tessera/"))) patches.append(r);
        return patches.size() == 1;
    }));
    EXPECT_EQ(patches.first().path, QStringLiteral("/api/staff/tessera/") + newId) << "the first card is the new one";
    EXPECT_FALSE(patches.first().jsonObject().contains("user_id"));
    EXPECT_EQ(patches.first().jsonObject().value("discipline").toString(), QStringLiteral("Sala pesi"));
    // Still one POST after the edit: changing a known card must not create another.
    EXPECT_EQ(backend.count(kPost, QStringLiteral("/api/staff/tessera")), 1);
}

// ---- Desk sale ----

TEST_F(ClientRecordSheetTest, ADeskSaleIsReportedOnlyOnceTheBackendRecordedIt) {
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s);
    auto* packs = shown<RecordPtPacksSection>(QStringLiteral("recordPtPacks"));
    ASSERT_TRUE(packs);
    ASSERT_TRUE(waitUntil([&] { return !packs->loading(); }));
    // The size before the sale, so that one more pack at the end can be required whatever the demo
    // client already owns.
    const int packsBefore = int(packs->packs().size());
    QString sellPath;
    SellPtPackSheet* sale = openSaleOfFirstPack(packs, sellPath);
    ASSERT_TRUE(sale) << "the desk catalogue has packs";

    // A wrong amount is refused before anything is asked or sent.
    sale->amountField()->setText(QStringLiteral("12,345"));
    press(QStringLiteral("ptSaleSubmit"));
    EXPECT_EQ(shownText(QStringLiteral("ptSaleError")), QStringLiteral("Importo non valido"));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("deskTenderPrompt")));

    // Cancelling the question records nothing.
    sale->amountField()->setText(QStringLiteral("1.234,50"));
    press(QStringLiteral("ptSaleSubmit"));
    ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("deskTenderQuestion")));
    EXPECT_EQ(shownText(QStringLiteral("deskTenderQuestion")), QString::fromUtf8("Hai incassato 1234,50 € da ") + client_record::clientName(*s->reply()) +
                                                                   QStringLiteral(". Come?"));
    press(QStringLiteral("deskTenderCancel"));
    EXPECT_EQ(backend.count(kPost, sellPath), 0);
    EXPECT_TRUE(shown<SellPtPackSheet>(QStringLiteral("sellPtPackSheet")));

    // Paid by card: the sale waits for the backend, then the toast.
    backend.setAnswersHeld(true, sellPath);
    press(QStringLiteral("ptSaleSubmit"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("deskTender_pos")));
    click(QStringLiteral("deskTender_pos"));
    press(QStringLiteral("deskTenderConfirm"));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(sellPath) == 1; }));
    settle();
    EXPECT_TRUE(sale->submitting());
    EXPECT_TRUE(shown<SellPtPackSheet>(QStringLiteral("sellPtPackSheet"))) << "still open while the backend records it";
    EXPECT_FALSE(toastText().startsWith(QStringLiteral("Pacchetto venduto")));
    // The cancelled question sent nothing, so the first recorded request is the one paid by card.
    const QJsonObject body = backend.requests(kPost, sellPath).first().jsonObject();
    EXPECT_EQ(body.value("amount"), QJsonValue(1234.5));
    EXPECT_EQ(body.value("method").toString(), QStringLiteral("pos"));
    EXPECT_EQ(body.value("client_id").toString(), kOwnersClient);
    // The two calls do different things: the first stops holding later answers, the second lets go
    // the one already waiting. With the first alone the sale would never end.
    backend.setAnswersHeld(false, sellPath);
    backend.releaseHeld(sellPath);
    ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Pacchetto venduto: ")); }));
    ASSERT_TRUE(waitUntil([&] { return shown<SellPtPackSheet>(QStringLiteral("sellPtPackSheet")) == nullptr; }));
    // The packs reload on their own after the sale, so both conditions are needed: while the load
    // runs, the section may still hold the old list.
    ASSERT_TRUE(waitUntil([&] { return !packs->loading() && int(packs->packs().size()) == packsBefore + 1; }));
    // The sale's receipt is offered for printing: its PDF names the client and the amount.
    ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintNo")));
    const QList<fake::RecordedRequest> fetched = backend.requests();
    bool pdfFetched = false;
    for (const fake::RecordedRequest& r : fetched)
        if (r.path.startsWith(QStringLiteral("/api/owner/payments/pay-pt-")) && r.path.endsWith(QStringLiteral("/ricevuta-pdf"))) pdfFetched = true;
    EXPECT_TRUE(pdfFetched);
    press(QStringLiteral("receiptPrintNo"));
}

TEST_F(ClientRecordSheetTest, ARefusedSaleKeepsTheSheetAndSaysWhy) {
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s);
    QString sellPath;
    SellPtPackSheet* sale = openSaleOfFirstPack(shown<RecordPtPacksSection>(QStringLiteral("recordPtPacks")), sellPath);
    ASSERT_TRUE(sale);
    // The reason sits one level deeper than usual, as an object with a message inside "detail",
    // and the sheet must still find it there. One request only is refused.
    backend.script(kPost, sellPath, Reply::json(QJsonObject{{"detail", QJsonObject{{"message", "Pacchetto non più in vendita"}}}}, 409), 1);
    press(QStringLiteral("ptSaleSubmit"));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("deskTenderConfirm")));
    press(QStringLiteral("deskTenderConfirm"));
    // The submit is over when the sheet is idle again and holds an error. Waiting for idle alone
    // could succeed before the request had even started.
    ASSERT_TRUE(waitUntil([&] { return !sale->submitting() && sale->submitError(); }));
    EXPECT_EQ(shownText(QStringLiteral("ptSaleError")), QStringLiteral("Pacchetto non più in vendita"));
    EXPECT_TRUE(shown<SellPtPackSheet>(QStringLiteral("sellPtPackSheet")));
    EXPECT_TRUE(shown<KitPressable>(QStringLiteral("ptSaleSubmit"))->isActive());
    EXPECT_FALSE(toastText().startsWith(QStringLiteral("Pacchetto venduto")));
    // The list price unchanged: no amount is sent.
    EXPECT_FALSE(backend.requests(kPost, sellPath).first().jsonObject().contains("amount"));
}

// The backend records the sale and its answer is lost (or comes back as a
// 502): not known, never "failed"; "Vendi" again sends the same key, and the
// client gets one pack.
TEST_F(ClientRecordSheetTest, ALostAnswerToASaleIsNotKnownAndTheRetrySellsOnce) {
    // In both cases the backend applies the sale first and then spoils the answer: once the
    // connection drops, once a gateway error comes back. From the desk the two must look the same,
    // as neither tells whether the pack was sold.
    const struct {
        const char* what;
        fake::AfterApply fault;
    } cases[] = {{"lost answer", fake::AfterApply::drop}, {"502 after applying", fake::AfterApply::badGateway}};
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s);
    auto* packs = shown<RecordPtPacksSection>(QStringLiteral("recordPtPacks"));
    ASSERT_TRUE(packs);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(waitUntil([&] { return !packs->loading(); }));
        const int packsBefore = int(packs->packs().size());
        QString sellPath;
        SellPtPackSheet* sale = openSaleOfFirstPack(packs, sellPath);
        ASSERT_TRUE(sale);
        // Both rounds may post to the same path, since each picks the first pack. Requests and
        // applied keys are therefore measured from here, not from zero.
        const int sentBefore = backend.count(kPost, sellPath);
        const int appliedBefore = backend.appliedKeys(kPost, sellPath);
        // Set before the confirm, as it concerns the next request on this path. The retry further
        // down meets no fault and gets a normal answer.
        backend.faultAfterApplying(kPost, sellPath, c.fault);
        press(QStringLiteral("ptSaleSubmit"));
        ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("deskTenderConfirm")));
        press(QStringLiteral("deskTenderConfirm"));
        ASSERT_TRUE(waitUntil([&] { return !sale->submitting() && sale->submitError(); }));
        EXPECT_TRUE(shownText(QStringLiteral("ptSaleError")).startsWith(QStringLiteral("Esito non confermato"))) << shownText(QStringLiteral("ptSaleError")).toStdString();
        EXPECT_TRUE(shown<SellPtPackSheet>(QStringLiteral("sellPtPackSheet"))) << "not reported sold before the backend said so";
        EXPECT_TRUE(shown<KitPressable>(QStringLiteral("ptSaleSubmit"))->isActive());
        // The retry goes through the whole question again on the same open sheet, which is what
        // keeps the key of the first try.
        press(QStringLiteral("ptSaleSubmit"));
        ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("deskTenderConfirm")));
        press(QStringLiteral("deskTenderConfirm"));
        ASSERT_TRUE(waitUntil([&] { return toastText().startsWith(QStringLiteral("Pacchetto venduto: ")); }));
        // Cuts off the requests of earlier rounds: with two already sent, mid(2) leaves the two of
        // this round.
        const QList<fake::RecordedRequest> sent = backend.requests(kPost, sellPath).mid(sentBefore);
        ASSERT_EQ(sent.size(), 2);
        // The key is what lets the backend recognise the repeat. Two requests with one key must
        // add one applied key and one pack; a new key for the retry would charge the client twice.
        const QString key = sent.first().jsonObject().value("idempotency_key").toString();
        EXPECT_FALSE(key.isEmpty()) << "the sale carries its key";
        EXPECT_EQ(sent.last().jsonObject().value("idempotency_key").toString(), key) << "the retry sends the same key";
        EXPECT_EQ(backend.appliedKeys(kPost, sellPath) - appliedBefore, 1) << "sold once";
        ASSERT_TRUE(waitUntil([&] { return !packs->loading() && int(packs->packs().size()) == packsBefore + 1; })) << "one pack for the client";
        // The receipt prompt is dismissed so that it does not cover the sheet when the next round
        // opens its sale.
        ASSERT_TRUE(waitShown(QStringLiteral("receiptPrintNo")));
        press(QStringLiteral("receiptPrintNo"));
        settle();
    }
}

// ---- Waiver ----

TEST_F(ClientRecordSheetTest, TheWaiverShowsItsSignaturesAndAPlaceholderForABadOne) {
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s && s->reply());
    const QString waiverId = s->reply()->value("waiver").toObject().value("id").toString();
    ASSERT_FALSE(waiverId.isEmpty()) << "the demo client signed a waiver";
    // Used twice, so the same steps run for good and for bad signatures. The signature widgets
    // appear after the waiver has been fetched, hence the wait for two of them.
    const auto openWaiver = [&] {
        auto* section = shown<QWidget>(QStringLiteral("recordWaiver"));
        ASSERT_TRUE(section);
        auto* shell = section->findChild<record_kit::SectionShell*>();
        ASSERT_TRUE(shell);
        shell->activate();
        ASSERT_TRUE(waitUntil([&] { return window->findChildren<QWidget*>(QStringLiteral("waiverSignature")).size() >= 2; }));
        settle();
    };
    const auto placeholders = [&] {
        QList<bool> out;
        // Hidden widgets are skipped, since the sheet closed before may still have its own
        // signatures among the window's children.
        for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("waiverSignature")))
            if (w->isVisible()) out << w->property("placeholder").toBool();
        return out;
    };
    // The demo's two drawn signatures decode.
    openWaiver();
    EXPECT_EQ(placeholders(), (QList<bool>{false, false}));
    // The sheet is closed and waited for before the second opening, which asks the backend again
    // and so meets the scripted waiver.
    OverlayRoute::pop(shown<QWidget>(QStringLiteral("waiverDetailSheet")));
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("waiverDetailSheet")); }));
    settle();

    // Not base64, and a picture over 2 MB: both placeholders, nothing decoded.
    const QByteArray big(client_record::kMaxSignatureBytes + 16, '\x7f');
    // The two signatures fail for different reasons. The first holds characters outside the base64
    // alphabet. The second is well-formed base64, but its content is 16 bytes over
    // kMaxSignatureBytes, so its size alone is enough to refuse it.
    backend.script(kGet, QStringLiteral("/api/staff/waiver/") + waiverId,
                   Reply::json(QJsonObject{{"id", waiverId},
                                           {"signed_at", "2025-03-01T10:15:00Z"},
                                           {"vessatorie_accepted", true},
                                           {"signature_data", "data:image/png;base64,@@not-base64@@"},
                                           {"signature_data_vessatorie", QString::fromLatin1("data:image/png;base64," + big.toBase64())}}),
                   1);
    openWaiver();
    EXPECT_EQ(placeholders(), (QList<bool>{true, true}));
}

// ---- Renewal and removal ----

TEST_F(ClientRecordSheetTest, RenewingOpensTheRenewalSheetForThisClient) {
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s && s->reply());
    s->_openRenewal();
    RenewalSheet* renewal = nullptr;
    // Two waits in a row: first for the sheet, then for its plans, which it loads by itself. The
    // list of plans would be empty if read in between.
    ASSERT_TRUE(waitUntil([&] { return (renewal = shown<RenewalSheet>(QStringLiteral("renewalSheet"))) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return !renewal->loadingPlans(); }));
    EXPECT_FALSE(renewal->plans().isEmpty());
    auto* bar = renewal->findChild<QLabel*>();
    ASSERT_TRUE(bar);
    bool named = false;
    // The name may be in any of the sheet's labels, so the loop looks through them and does not
    // depend on their order or names.
    for (QLabel* l : renewal->findChildren<QLabel*>()) named = named || l->text() == client_record::clientName(*s->reply());
    EXPECT_TRUE(named) << "the sheet names the client of the record";
}

TEST_F(ClientRecordSheetTest, RemovalAsksForTheNameFirstThenRemovesAndCloses) {
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.staff"), kDeskClient);
    ASSERT_TRUE(s && s->reply());
    const QString name = client_record::clientName(*s->reply());
    const QString kick = QStringLiteral("/api/staff/kick-client/") + kDeskClient;
    const QString members = QStringLiteral("/api/staff/members");
    // The list of members must have been loaded before the removal, or its missing client at the
    // end would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return c().read(staffMembersProvider).isSettled(); }));
    // Gives an empty list while the provider has no value, so a check that the client is absent is
    // worth something only after a settled load.
    const auto memberIds = [&] {
        QStringList ids;
        const auto list = c().read(staffMembersProvider);
        if (list.hasValue())
            for (const QJsonObject& m : list.value()) ids << m.value("id").toString();
        return ids;
    };
    ASSERT_TRUE(memberIds().contains(kDeskClient));
    const int memberLoads = backend.count(kGet, members);

    // Asked first: nothing is sent until the name is typed and confirmed.
    click(QStringLiteral("recordRemoveFromGym"));
    ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("removeClientName")));
    EXPECT_FALSE(shown<KitPressable>(QStringLiteral("removeClientConfirm"))->isActive());
    // Some text is not enough to enable the button: it has to be this client's name.
    shown<QLineEdit>(QStringLiteral("removeClientName"))->setText(QStringLiteral("qualcun altro"));
    EXPECT_FALSE(shown<KitPressable>(QStringLiteral("removeClientConfirm"))->isActive());
    press(QStringLiteral("removeClientCancel"));
    EXPECT_EQ(backend.count(kPost, kick), 0);
    EXPECT_FALSE(sheetClosed());

    // Refused by the server: the reason in a toast, the sheet stays.
    backend.script(kPost, kick, Reply::detail(409, QStringLiteral("Il cliente ha un pagamento in sospeso")), 1);
    click(QStringLiteral("recordRemoveFromGym"));
    ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("removeClientName")));
    // Spaces around the name and capital letters are accepted, so the typed name is compared
    // without regard to either. The press below would do nothing if the button had stayed off.
    shown<QLineEdit>(QStringLiteral("removeClientName"))->setText(QStringLiteral("  ") + name.toUpper() + QStringLiteral(" "));
    press(QStringLiteral("removeClientConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Il cliente ha un pagamento in sospeso")));
    // After a refusal nothing may have changed: the sheet is still open and the client still in
    // the list, so the desk can try again from here.
    EXPECT_FALSE(sheetClosed());
    EXPECT_TRUE(memberIds().contains(kDeskClient));

    // Confirmed: removed with the subscription cancelled, the lists fetched again, the sheet closed.
    click(QStringLiteral("recordRemoveFromGym"));
    ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("removeClientName")));
    shown<QLineEdit>(QStringLiteral("removeClientName"))->setText(name);
    press(QStringLiteral("removeClientConfirm"));
    ASSERT_TRUE(waitUntil([&] { return sheetClosed(); }));
    const auto kicks = backend.requests(kPost, kick);
    // Two requests in all: the refused one and the accepted one. The cancelled question adds none,
    // so the last of them is the one whose query is checked.
    ASSERT_EQ(kicks.size(), 2);
    EXPECT_EQ(kicks.last().queryValue("cancel_subscription"), std::optional<QString>(QStringLiteral("true")));
    ASSERT_TRUE(waitToast(name + QStringLiteral(" rimosso dalla palestra")));
    // Both conditions count. Right after the sheet closes, the provider may still be settled on
    // the old list; the higher number of loads shows that it was fetched again.
    ASSERT_TRUE(waitUntil([&] {
        const auto list = c().read(staffMembersProvider);
        return list.isSettled() && backend.count(kGet, members) > memberLoads;
    }));
    settle();
    EXPECT_FALSE(memberIds().contains(kDeskClient));
}

// ---- Outside links ----

TEST_F(ClientRecordSheetTest, OnlyAWebAddressOfTheCertificateGoesToTheSystem) {
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s);
    QList<QUrl> opened;
    setExternalUrlOpenerForTesting([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    // The address lies under the configured API base, as the backend's own files do, so the test
    // doesn't depend on a fixed host.
    const QString web = ApiConfig::baseUrl() + QStringLiteral("/files/certificati/m-102.pdf");
    // Run to its end, as a web address opens without asking anything. The other addresses below
    // are only started, because that call stays pending until its dialog is answered.
    testsupport::run(s->_openCertificate(web));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString(), web);
    // None of these is a web address, so each is shown as text to copy and the opener is not
    // called, even for a scheme the system could handle.
    for (const char* other : {"file:///etc/passwd", "javascript:alert(1)", "ftp://files.example.org/c.pdf"}) {
        SCOPED_TRACE(other);
        opened.clear();
        Pending<std::monostate> shownDialog;
        start(s->_openCertificate(QString::fromLatin1(other)), shownDialog);
        ASSERT_TRUE(waitShown<QLabel>(QStringLiteral("certificateLinkText")));
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(shownText(QStringLiteral("certificateLinkText")), QString::fromLatin1(other));
        press(QStringLiteral("certificateCopyLink"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(other));
        // Copying also ends the dialog; waiting for the pending call keeps its dialog from being
        // found in the next round.
        ASSERT_TRUE(waitUntil([&] { return shownDialog.done; }));
    }
}

// ---- Long lists ----

// A record of the demo client with a long past and a few notes of its own.
QJsonObject longRecord(QJsonObject reply, int pastCount) {
    // The reply is taken by value, so the caller's record is not touched and the same one can be
    // extended again.
    QJsonArray recent;
    for (int i = 0; i < pastCount; ++i) {
        // Months advance after 28 entries, which keeps the dates valid in any month: entry 0 is
        // 2025-01-01, entry 28 is 2025-02-01 and entry 89 is 2025-04-06. The scheme holds for up
        // to 336 entries; the next one would give month 13.
        QJsonObject a{{"date", QStringLiteral("2025-%1-%2").arg(1 + i / 28, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
                      {"start_time", "07:30"},
                      {"trainer_name", i % 2 ? "Paolo Santoro" : "Marco Bianchi, preparatore atletico e istruttore di sala pesi"},
                      {"session_type", "Functional"},
                      {"status", i % 4 ? "completed" : "no_show"},
                      {"price", 30 + i}};
        // Entries 0, 3, 6 and so on have notes, while the long trainer name goes to the even ones
        // and every fourth entry is a missed one. Neighbouring rows therefore differ in height and
        // text, and a mix-up of rows shows.
        if (i % 3 == 0) a.insert("trainer_notes", QStringLiteral("Seduta %1: carichi in aumento, lavorare sulla mobilità delle anche e "
                                                                 "sulla tecnica dello stacco prima di salire ancora.").arg(i));
        recent.append(a);
    }
    QJsonObject appointments = reply.value("appointments").toObject();
    appointments["recent"] = recent;
    appointments["completed_count"] = pastCount;
    reply["appointments"] = appointments;
    // The three notes differ where the list has to choose: the first is one's own, the second
    // belongs to another author and was updated later, the third has no content at all.
    reply["notes"] = QJsonArray{
        QJsonObject{{"id", "n-1"}, {"title", "Telefonata 10/11"}, {"content", "Chiede di spostare la sessione del martedì alle 19:00."},
                    {"author_name", "Luca Romano"}, {"author_role", "staff"}, {"created_at", "2026-01-10"}, {"is_own", true}},
        QJsonObject{{"id", "n-2"}, {"title", "Segnalazione"}, {"content", "Dolore al ginocchio sinistro dopo gli squat."},
                    {"author_name", "Paolo Santoro"}, {"author_role", "trainer"}, {"created_at", "2026-01-08"},
                    {"updated_at", "2026-01-09"}, {"is_own", false}},
        QJsonObject{{"id", "n-3"}, {"title", "Promemoria"}, {"author_name", "Luca Romano"}, {"author_role", "staff"},
                    {"created_at", "2026-01-05"}, {"is_own", true}},
    };
    return reply;
}

TEST_F(ClientRecordSheetTest, ALongHistoryListsEveryAppointmentInOrderUpToTheLastOne) {
    constexpr int kPast = 90;
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s && s->reply());
    // The record is applied directly and not fetched, so the list is tested without a backend that
    // would have to serve it.
    s->applyReply(longRecord(*s->reply(), kPast));
    settle();
    EXPECT_EQ(shown<QWidget>(QStringLiteral("appointmentsHistory")), nullptr) << "the history starts closed";
    click(QStringLiteral("appointmentsHistoryToggle"));
    auto* history = shown<record_rows::AppointmentList>(QStringLiteral("appointmentsHistory"));
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->rowCount(), kPast);
    const QJsonArray recent = s->reply()->value("appointments").toObject().value("recent").toArray();
    // Starts at -1 so that a first card at the very top, with top 0, passes the same check as the
    // others.
    int previousBottom = -1;
    for (int i = 0; i < kPast; ++i) {
        const QJsonObject a = recent.at(i).toObject();
        // The expected texts follow the order in which a card shows them. The price, 30 + i,
        // differs in each row, so a row drawn with its neighbour's data can't pass.
        QStringList expected{client_record::shownDate(a.value("date").toString()), "07:30", a.value("trainer_name").toString(), "Functional",
                             client_record::appointmentBadge(a.value("status").toString()).label, client_record::wholeEuros(30 + i)};
        if (a.contains("trainer_notes")) expected << a.value("trainer_notes").toString();
        EXPECT_EQ(history->rowTexts(i), expected) << "row " << i;
        const QRect card = history->rowRect(i);
        EXPECT_GT(card.top(), previousBottom) << "row " << i << " overlaps the one above";
        previousBottom = card.bottom();
    }
    // The long trainer name and the notes wrap inside the card, not past it.
    EXPECT_GT(history->rowRect(0).height(), history->rowRect(1).height());
    EXPECT_LE(previousBottom, history->height() - 1) << "the list is shorter than its cards";

    // Scrolled to it, the last card shows whole in the sheet and is drawn there.
    QWidget* viewport = s->scrollArea()->viewport();
    const QRect lastCard = history->rowRect(kPast - 1);
    const QPoint inContent = history->mapTo(s->scrollArea()->widget(), lastCard.center());
    // The card's centre is brought into view with a margin of half its height and 4 pixels more,
    // so the whole card follows: for one 100 pixels high the margin is 54. It is measured in the
    // scrolled content, not in the viewport.
    s->scrollArea()->ensureVisible(inContent.x(), inContent.y(), 0, lastCard.height() / 2 + 4);
    settle();
    const QRect inViewport(history->mapTo(viewport, lastCard.topLeft()), lastCard.size());
    EXPECT_TRUE(viewport->rect().contains(inViewport)) << "the last card is out of reach";
    const QImage frame = viewport->grab().toImage();
    QSet<QRgb> colours;
    // The sampled area stays 2 pixels inside the card, so its edge and the neighbouring card don't
    // add colours. The grabbed image can be larger than the widget on a dense screen, so points
    // are scaled to the image when read.
    const QRect probe = inViewport.intersected(viewport->rect()).adjusted(2, 2, -2, -2);
    for (int y = probe.top(); y <= probe.bottom(); y += 2)
        for (int x = probe.left(); x <= probe.right(); x += 2) colours.insert(frame.pixel(x * frame.width() / viewport->width(), y * frame.height() / viewport->height()));
    // A blank card would give one flat colour or a few; drawn text adds many shades at its
    // smoothed edges, so more than 4 means that something is painted there.
    EXPECT_GT(colours.size(), 4) << "the last card is blank";
}

TEST_F(ClientRecordSheetTest, NotesShowTheirTextsOnlyOwnOnesAreEditableAndAPressedOneIsSelectable) {
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s && s->reply());
    s->applyReply(longRecord(*s->reply(), 3));
    settle();
    auto* list = shown<record_rows::NoteList>(QStringLiteral("noteList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 3);
    using Zone = record_rows::NoteList::Zone;
    struct NoteCase {
        const char* id;
        const char* title;
        const char* content;
        const char* footer;
        bool own;
    };
    // The footer shows the day of the last change where there is one: the second note was written
    // on the 8th and updated on the 9th, and reads 09/01/2026.
    const NoteCase cases[] = {
        {"n-1", "Telefonata 10/11", "Chiede di spostare la sessione del martedì alle 19:00.", "Luca Romano · staff · 10/01/2026", true},
        {"n-2", "Segnalazione", "Dolore al ginocchio sinistro dopo gli squat.", "Paolo Santoro · trainer · 09/01/2026", false},
        {"n-3", "Promemoria", "", "Luca Romano · staff · 05/01/2026", true},
    };
    for (int i = 0; i < 3; ++i) {
        const NoteCase& want = cases[i];
        EXPECT_EQ(list->noteId(i), QString::fromUtf8(want.id));
        EXPECT_EQ(list->title(i), QString::fromUtf8(want.title));
        EXPECT_EQ(list->content(i), QString::fromUtf8(want.content));
        EXPECT_EQ(list->footer(i), QString::fromUtf8(want.footer));
        // An empty zone rectangle means that the action is not offered for that row. Pencil and
        // bin must be there for one's own notes and missing for the others.
        EXPECT_EQ(!list->zoneRect(i, Zone::edit).isEmpty(), want.own) << want.id;
        EXPECT_EQ(!list->zoneRect(i, Zone::remove).isEmpty(), want.own) << want.id;
        // A note without text has no content zone, so there is nothing to press and no empty gap
        // to hit.
        EXPECT_EQ(list->zoneRect(i, Zone::content).isEmpty(), QString::fromUtf8(want.content).isEmpty()) << want.id;
        // Labels are made on demand: until its content is pressed, a note is painted by the list
        // and has no widget of its own.
        EXPECT_EQ(list->contentLabel(i), nullptr) << "no note is selectable before it is pressed";
    }
    // The sheet's scroll area brings a zone of the list into view and clicks it through the window.
    const auto clickZone = [&](int row, Zone zone, QPoint at = {}) {
        // The rectangle is in the list's coordinates, so scrolling leaves it valid. It is mapped
        // to the content for the scrolling and to the window for the click, after settling, when
        // the list has reached its new place.
        const QRect r = list->zoneRect(row, zone);
        const QPoint inContent = list->mapTo(s->scrollArea()->widget(), r.center());
        s->scrollArea()->ensureVisible(inContent.x(), inContent.y(), 0, r.height() / 2 + 8);
        settle();
        // QPoint() and QPoint(0, 0) are the same to isNull(), and both mean the centre; an offset
        // counts from the zone's top left corner.
        const QPoint point = at.isNull() ? r.center() : r.topLeft() + at;
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, list->mapTo(window.get(), point));
        settle();
    };

    // Pressing a note's content and dragging over it selects its text.
    const QRect area = list->zoneRect(1, Zone::content);
    // The first press turns the painted text into a label. One pixel from the left keeps it near
    // the start of the text.
    clickZone(1, Zone::content, QPoint(1, area.height() / 2));
    QLabel* content = list->contentLabel(1);
    ASSERT_NE(content, nullptr);
    const int middle = content->height() / 2;
    // The drag is sent to the label itself in steps, with a move in the middle, as a selection
    // grows with mouse moves and not from press and release alone.
    QTest::mousePress(content, Qt::LeftButton, Qt::NoModifier, QPoint(1, middle));
    QTest::mouseMove(content, QPoint(content->width() / 2, middle));
    QTest::mouseMove(content, QPoint(content->width() - 1, middle));
    QTest::mouseRelease(content, Qt::LeftButton, Qt::NoModifier, QPoint(content->width() - 1, middle));
    settle();
    EXPECT_EQ(content->text(), QString::fromUtf8(cases[1].content));
    EXPECT_TRUE(content->isVisible());
    EXPECT_TRUE(content->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(content->hasSelectedText());
    // The label has to lie inside the card: one larger than the painted text would be cut by the
    // card's edge and part of the text could not be reached.
    EXPECT_TRUE(list->zoneRect(1, Zone::card).contains(QRect(content->mapTo(list, QPoint()), content->size())))
        << "the selectable text is cut off";

    // The last note's bin asks before deleting that note; "Annulla" keeps it.
    clickZone(2, Zone::remove);
    // The title in the question shows that the bin of row 2 belongs to the third note and not to
    // another row.
    auto* message = shown<QLabel>(QStringLiteral("appDialogMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QString::fromUtf8("\"Promemoria\" verrà eliminata definitivamente."));
    press(QStringLiteral("appDialogCancel"));
    settle();
    EXPECT_EQ(shown<QLabel>(QStringLiteral("appDialogMessage")), nullptr);

    // The own note's pencil opens its editor with the note in it.
    clickZone(0, Zone::edit);
    auto* title = shown<QLineEdit>(QStringLiteral("noteTitleField"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QString::fromUtf8(cases[0].title));
}

}  // namespace client_record_sheet_test

namespace client_record_sheet_test {

// A reload builds again only the history sections (payments, appointments,
// notes) whose part of the record changed; the ones kept are the very same
// widgets and still show the record, and every other section is new.
TEST_F(ClientRecordSheetTest, AReloadBuildsAgainOnlyTheHistoryThatChanged) {
    ClientFullDetailsSheet* s = open(QStringLiteral("demo.owner"), kOwnersClient);
    ASSERT_TRUE(s && s->reply());
    // Sections are recognised by a property and looked for among the direct children only, so a
    // widget nested deeper with the same property would not be taken for one.
    const auto sectionWidget = [&](const char* name) -> QWidget* {
        for (QWidget* w : s->scrollArea()->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->property("recordSection").toString() == QLatin1String(name)) return w;
        return nullptr;
    };
    // Goes through each note list under the sheet, so a list left behind by a rebuild would add
    // its titles and make the comparison fail.
    const auto noteTitles = [&] {
        QStringList out;
        for (const record_rows::NoteList* list : s->findChildren<record_rows::NoteList*>(QStringLiteral("noteList")))
            for (int i = 0; i < list->rowCount(); ++i) out << list->title(i);
        return out;
    };
    // This one record is changed step by step and applied again, so each case differs from the one
    // before it by its own change alone.
    QJsonObject record = longRecord(*s->reply(), 12);
    s->applyReply(record);
    settle();
    ASSERT_EQ(noteTitles().size(), 3);

    // A change to the record, paired with the history sections it must rebuild; the sections not
    // named must survive it.
    struct Case {
        const char* change;
        std::function<void(QJsonObject&)> apply;
        std::vector<const char*> rebuilt;  // of payments, appointments, notes
    };
    const Case cases[] = {
        {"the name", [](QJsonObject& r) { r["identity"] = QJsonObject{{"display_name", "Sara Nuova"}}; }, {}},
        {"a note's title",
         [](QJsonObject& r) {
             // Qt's JSON values are copies: the note is taken out, changed and put back, and so is
             // the array. Without the last two assignments the record would stay as it was.
             QJsonArray notes = r["notes"].toArray();
             QJsonObject n = notes.at(0).toObject();
             n["title"] = QStringLiteral("Telefonata richiamata");
             notes[0] = n;
             r["notes"] = notes;
         },
         {"notes"}},
        {"a payment",
         [](QJsonObject& r) {
             QJsonObject p = r["payments"].toObject();
             // A count is enough: any difference in the section's part of the record has to
             // rebuild it, not just a new entry in its list.
             p["succeeded_count"] = p["succeeded_count"].toInt() + 1;
             r["payments"] = p;
         },
         {"payments"}},
        {"a new appointment and a note gone",
         [](QJsonObject& r) {
             QJsonObject a = r["appointments"].toObject();
             a["completed_count"] = a["completed_count"].toInt() + 1;
             r["appointments"] = a;
             QJsonArray notes = r["notes"].toArray();
             notes.removeLast();
             r["notes"] = notes;
         },
         {"appointments", "notes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // QPointer turns null when its widget is destroyed. Plain pointers would not do, as a new
        // widget may be given the address of the old one and look as if it had been kept.
        std::map<std::string, QPointer<QWidget>> before;
        for (const char* name : {"payments", "appointments", "notes", "anagrafica"}) {
            before[name] = sectionWidget(name);
            ASSERT_TRUE(before[name]) << name;
        }
        c.apply(record);
        s->applyReply(record);
        // Settling lets pending deletions run before the pointers are read; a replaced section
        // that is still waiting to be deleted would look kept.
        settle();
        for (const char* name : {"payments", "appointments", "notes"}) {
            // The names are C strings, so they are compared through std::string; comparing the
            // pointers would depend on how the literals are stored.
            const bool rebuilt = std::find_if(c.rebuilt.cbegin(), c.rebuilt.cend(), [&](const char* n) { return std::string(n) == name; }) !=
                                 c.rebuilt.cend();
            QWidget* now = sectionWidget(name);
            ASSERT_TRUE(now) << name;
            EXPECT_EQ(before[name].isNull(), rebuilt) << name << (rebuilt ? " was kept though it changed" : " was built again unchanged");
            // Not being destroyed is not enough: the widget that survived must also be the one
            // found in the sheet now, not an orphan beside a new one.
            if (!rebuilt) { EXPECT_EQ(now, before[name].data()) << name; }
        }
        // The control case: a section outside the three histories is replaced at each reload,
        // which also shows that applyReply did rebuild the sheet and did not skip the record.
        EXPECT_TRUE(before["anagrafica"].isNull()) << "the other sections are built as before";
        EXPECT_EQ(shownText(QStringLiteral("recordName")), record["identity"].toObject().value("display_name").toString());
        QStringList titles;
        for (const QJsonValue& n : record["notes"].toArray()) titles << n.toObject().value("title").toString();
        // The notes are compared in each case, so a kept list must still match the record and a
        // rebuilt one must show the new title or, in the last case, two titles instead of three.
        EXPECT_EQ(noteTitles(), titles);
    }
}

}  // namespace client_record_sheet_test
