// The gym's public page, its members sheet, the event sheet and the banner
// composer against the demo backend: what each sends, what it shows, and
// that a refusal leaves the screen as it was (with everything typed).

#include "widgets/account_sheets_fixture.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "config/window_metrics.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "providers/intent_providers.h"
#include "providers/staff_permissions_provider.h"
#include "services/client_service.h"
#include "providers/refresh_providers.h"
#include "screens/profiles/gym_profile_screen.h"
#include "support/fake_client_data.h"
#include "support/fake_gym.h"
#include "widgets/app_button.h"
#include "widgets/community/banner_composer_sheet.h"
#include "widgets/community/banner_editor_panel.h"
#include "widgets/community/event_detail_sheet.h"
#include "widgets/community/pinned_showcase.h"
#include "widgets/community/post_card.h"
#include "widgets/external_links.h"
#include "widgets/file_pickers.h"
#include "widgets/gym/gym_members_sheet.h"
#include "widgets/pull_refresh_indicator.h"
#include "widgets/wheel_pull_refresh.h"

#include <QAccessible>
#include <QChildEvent>
#include <QHash>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QPointer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QUrl>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

namespace {

const QString kMarcoId = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
// A 1 × 1 lossless WebP picture.
const QByteArray kWebp = QByteArray::fromBase64("UklGRhoAAABXRUJQVlA4TA0AAAAvAAAAEAcQERGIiP4HAA==");

// Builds the post object the event sheet reads. An empty id or date leaves the key out altogether
// instead of storing an empty string, which is how the tests get a post without an id or an
// undated event. A null max is kept as null and stands for no limit: the sheet then reads "0
// partecipanti" with no "/ max" part.
QJsonObject eventPost(const QString& id, int count, QJsonValue max, bool participating, const QString& date) {
    QJsonObject p{{"post_type", "event"},
                  {"event_title", "Kettlebell clinic"},
                  {"participant_count", count},
                  {"max_participants", max},
                  {"is_participating", participating}};
    if (!id.isEmpty()) p.insert("id", id);
    if (!date.isEmpty()) p.insert("event_date", date);
    return p;
}

// How many widgets of each name the process adds to a parent while it is
// installed (a widget is named before it is placed).
class PlacedWidgets : public QObject {
public:
    // A filter on the application object sees the events of the main thread's objects, so the
    // count starts here and covers every parent. Placements made before this point are not in it,
    // so it must be created before the page it watches.
    PlacedWidgets() { qApp->installEventFilter(this); }
    ~PlacedWidgets() override { qApp->removeEventFilter(this); }
    int of(const QString& name) const { return m_placed.value(name); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // ChildAdded goes to the parent at the moment the child is attached, and the name is read
        // right then. A widget that gets its name after it was given a parent is counted under the
        // empty name. What is counted is placing, not creation: a widget moved to a second parent
        // counts twice.
        if (event->type() == QEvent::ChildAdded)
            if (QObject* added = static_cast<QChildEvent*>(event)->child(); added && added->isWidgetType()) ++m_placed[added->objectName()];
        // The filter just looks on. Passing the event to the base keeps it unfiltered, so the
        // application behaves as it would without the counter.
        return QObject::eventFilter(watched, event);
    }

private:
    QHash<QString, int> m_placed;
};

}  // namespace

class GymPageTest : public AccountSheetsTest {
protected:
    // The base sets up first because the window resized here comes from it. The opener replaces
    // the system's: links the code opens land in `opened` in order, and nothing leaves the test
    // process.
    void SetUp() override {
        AccountSheetsTest::SetUp();
        // The lambda reads openerAnswers when a link is opened, not when it is installed, so a
        // test can turn it to false halfway and see how the page takes a refused opening. It
        // captures this, so TearDown has to take it out again.
        setExternalUrlOpenerForTesting([this](const QUrl& url) {
            opened.append(url);
            return openerAnswers;
        });
        window->resize(1000, 760);
    }
    // Today on the program's clock (the events' "past" is read against it).
    QDate clockDate() const { return core::currentDate(); }
    // Undoes SetUp from the outside in. Held answers are let go first so that no request stays
    // waiting, then both hooks are cleared because their lambdas belong to this test, then the
    // window closes with the pages in it. The base goes last, as it came first.
    void TearDown() override {
        backend.releaseHeld();
        setExternalUrlOpenerForTesting({});
        setFileDialogForTesting({});
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    // The assertion sits in a helper, so a refused sign-in marks the test as failed but returns
    // from this function alone; the test body runs on.
    void signIn(const char* who) { ASSERT_TRUE(session->signIn(QString::fromLatin1(who))); }
    // A picture file the system picker hands back.
    QString pictureFile(const QString& name) {
        const QString path = dir.filePath(name);
        if (name.endsWith(QLatin1String(".webp"))) {
            // The WebP is written from its raw bytes, so it needs no WebP encoder in Qt. For other
            // names QImage::save chooses the format from the extension, so "clinic.png" becomes a
            // real PNG.
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kWebp);
        } else {
            QImage image(64, 36, QImage::Format_RGB32);
            image.fill(QColor(0x3B, 0x82, 0xF6));
            EXPECT_TRUE(image.save(path));
        }
        setFileDialogForTesting([path](const FileDialogRequest&) { return QStringList{path}; });
        return path;
    }
    // Opens the page as a child of the window, which therefore owns it and takes it along on
    // closing. It returns once the body view is up, so it suits only gyms whose first read
    // succeeds; tests for the error view construct the screen themselves. If the wait runs out the
    // test is marked failed and the page is returned all the same.
    GymProfileScreen* openGym(const QString& id) {
        GymProfileScreen::Params params;
        params.gymId = id;
        auto* page = new GymProfileScreen(c(), params, window.get());
        // The window has no layout that would size the page, so it takes the window's size by
        // hand. Scroll ranges and visible rows depend on it.
        page->resize(window->size());
        page->show();
        EXPECT_TRUE(waitUntil([&] { return page->view() == QLatin1String("body"); }));
        return page;
    }
    QString labelText(QWidget* root, const QString& name) const {
        auto* l = root->findChild<QLabel*>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Finds the first descendant of that name and type whether it is on screen or not, so it also
    // works on sheets that were never shown. Where a rebuild may leave two widgets of one name for
    // a moment, use shownChild instead.
    template <typename W = QWidget>
    W* child(QWidget* root, const QString& name) const {
        return root->findChild<W*>(name);
    }
    // The one on screen (a page replaced by a reload may not be gone yet).
    template <typename W = QWidget>
    W* shownChild(QWidget* root, const QString& name) const {
        // isVisible() is true only if the ancestors are shown too. A replaced page that is hidden
        // and waiting for deletion is passed over, and a page never shown yields null.
        for (W* w : root->findChildren<W*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Clicks the row of that member in the members list, scrolled into view.
    void clickMember(GymMembersContent* content, const QString& id) {
        // Members are rows painted by the list, not widgets, so there is nothing to hand to tap().
        // The click goes to the viewport, at the middle of the rectangle the list reports for the
        // row.
        ASSERT_NE(content, nullptr);
        const QModelIndex index = content->indexOf(id);
        ASSERT_TRUE(index.isValid()) << id.toStdString();
        // The row has to be scrolled in before its rectangle is asked for: for a row out of view
        // visualRect gives no point inside the viewport, and the click would miss it.
        content->listView()->scrollTo(index);
        settle();
        QTest::mouseClick(content->listView()->viewport(), Qt::LeftButton, {},
                          content->listView()->visualRect(index).center());
        settle();
    }
    // A KitPressable is activated directly, so neither its size nor something lying over it
    // matters. Any other widget gets a real mouse click in its middle, and so needs a sensible
    // geometry. Both ways end with settle(), so callers can check the result straight away.
    void tap(QWidget* w) {
        ASSERT_NE(w, nullptr);
        if (auto* box = qobject_cast<KitPressable*>(w)) {
            box->activate();
        } else {
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        }
        settle();
    }

    // A file as an outside program fetches it (no session).
    QByteArray fetch(const QUrl& url) {
        // A network manager of its own, and a request with no headers added, so nothing of the
        // signed-in session goes along. An answer here proves that the address works by itself.
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        // The reply is a child of the local manager and goes with it at the return, so the bytes
        // are taken out first.
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }
    // The demo gym's pinned showcase as the feed reads it.
    QJsonArray pinnedPosts() {
        // Asks the client service directly instead of reading a screen, so the answer shows what
        // the backend now holds and not what a composer assumes. A failed read gives an empty
        // array, which makes the tests that search it fail.
        Pending<QJsonObject> showcase;
        start(c().read(clientServiceProvider)->getPinnedShowcase(QStringLiteral("g1")), showcase);
        EXPECT_TRUE(waitUntil([&] { return showcase.done; }));
        return showcase.value ? showcase.value->value("posts").toArray() : QJsonArray();
    }

    // The pictures must still be on disk when pickImage() reads them, possibly long after
    // pictureFile() returned, so the folder lives as long as the test object and is removed with
    // it.
    QTemporaryDir dir;
    QList<QUrl> opened;
    // What the replaced opener reports: true for a link that was opened, false to play a system
    // that cannot open it.
    bool openerAnswers = true;
};

// --- event sheet ----------------------------------------------------------------

TEST_F(GymPageTest, JoiningAnEventCountsAtOnceOpensItsCalendarAndLeavingNeverGoesBelowZero) {
    signIn("demo.client");
    // The demo's kettlebell clinic: 9 of 10 places taken.
    auto* sheet = new EventDetailSheet(c(), eventPost("p-139", 9, 10, false, clockDate().addDays(6).toString(Qt::ISODate)),
                                       window.get());
    sheet->resize(440, 600);
    sheet->show();
    EXPECT_EQ(labelText(sheet, "eventParticipantsText"), QStringLiteral("9 / 10 partecipanti"));
    Pending<std::monostate> joining;
    // No waiting comes between this call and the check after it, so the label must already have
    // changed by the time the call returns: 9 becomes 10 ahead of any answer.
    start(sheet->toggleParticipate(), joining);
    EXPECT_EQ(labelText(sheet, "eventParticipantsText"), QStringLiteral("10 / 10 partecipanti")) << "shown before the answer";
    ASSERT_TRUE(waitUntil([&] { return joining.done; }));
    // The body names the state that is wanted, not a flip. Sending it twice would therefore still
    // leave the person joined.
    EXPECT_EQ(backend.requests("POST", "/api/community/posts/p-139/participate").last().jsonObject(),
              (QJsonObject{{"participating", true}}));
    EXPECT_EQ(labelText(sheet, "eventParticipantsTrailing"), QStringLiteral("Partecipi"));
    ASSERT_EQ(opened.size(), 1) << "a dated event opens its calendar file after joining";
    EXPECT_EQ(opened.first().path(), QStringLiteral("/api/community/posts/p-139/calendar.ics"));
    EXPECT_FALSE(opened.first().hasQuery()) << "the link carries no session";
    // The backend serves the file the calendar program fetches.
    const QByteArray ics = fetch(opened.first());
    EXPECT_TRUE(ics.contains("BEGIN:VEVENT")) << ics.constData();

    Pending<std::monostate> leaving;
    start(sheet->toggleParticipate(), leaving);
    ASSERT_TRUE(waitUntil([&] { return leaving.done; }));
    EXPECT_EQ(labelText(sheet, "eventParticipantsText"), QStringLiteral("9 / 10 partecipanti"));
    EXPECT_EQ(opened.size(), 1) << "leaving opens nothing";

    // Leaving at a count of 0 (an answer without a count) shows 0, never -1.
    backend.script("POST", "/api/community/posts/p-7/participate", fake::Reply::json(QJsonObject{{"participating", false}}), 1);
    // The count starts at 0 while the post says the person takes part. Taking one off would give
    // -1, and the scripted answer brings no count to correct it, so the sheet itself has to stop
    // at 0.
    auto* empty = new EventDetailSheet(c(), eventPost("p-7", 0, QJsonValue(), true, QString()), window.get());
    Pending<std::monostate> zero;
    start(empty->toggleParticipate(), zero);
    ASSERT_TRUE(waitUntil([&] { return zero.done; }));
    EXPECT_EQ(labelText(empty, "eventParticipantsText"), QStringLiteral("0 partecipanti"));
}

TEST_F(GymPageTest, TheEventButtonReadsFullForOthersIsOffWithoutAnIdAndARefusalRestores) {
    signIn("demo.client");
    const QString later = clockDate().addDays(3).toString(Qt::ISODate);
    // Count equals limit, 10 of 10, and this person is not among them: nothing can be joined, so
    // the button changes its words and goes off.
    auto* full = new EventDetailSheet(c(), eventPost("p-139", 10, 10, false, later), window.get());
    auto* button = child<AppActionButton>(full, "eventParticipate");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->label(), QStringLiteral("Posti esauriti"));
    EXPECT_FALSE(button->isActive());
    // The same 10 of 10, but one of the places is this person's own. Being full must not block
    // leaving, so participation is looked at before the limit.
    auto* mine = new EventDetailSheet(c(), eventPost("p-139", 10, 10, true, later), window.get());
    EXPECT_EQ(child<AppActionButton>(mine, "eventParticipate")->label(), QStringLiteral("Annulla partecipazione"));
    EXPECT_TRUE(child<AppActionButton>(mine, "eventParticipate")->isActive());

    // Without an id there is nowhere to send it: the button is off and nothing goes out.
    auto* noId = new EventDetailSheet(c(), eventPost(QString(), 2, QJsonValue(), false, later), window.get());
    EXPECT_FALSE(child<AppActionButton>(noId, "eventParticipate")->isActive());
    Pending<std::monostate> nothing;
    // Calling the method goes past the button, which is off, so the method has to stop by itself
    // when there is no id. It still finishes, or the wait below would run out. With an empty id
    // the path would have a double slash, and that is the path counted.
    start(noId->toggleParticipate(), nothing);
    ASSERT_TRUE(waitUntil([&] { return nothing.done; }));
    EXPECT_EQ(backend.count("POST", "/api/community/posts//participate"), 0);

    backend.script("POST", "/api/community/posts/p-106/participate", fake::Reply::detail(500, "boom"), 1);
    // The count goes from 23 to 24 at the tap and must be back at 23 after the refusal, with the
    // toast saying why and no calendar file opened.
    auto* refused = new EventDetailSheet(c(), eventPost("p-106", 23, 40, false, later), window.get());
    refused->show();
    Pending<std::monostate> trying;
    start(refused->toggleParticipate(), trying);
    ASSERT_TRUE(waitUntil([&] { return trying.done; }));
    EXPECT_EQ(labelText(refused, "eventParticipantsText"), QStringLiteral("23 / 40 partecipanti"));
    EXPECT_TRUE(waitToast(QStringLiteral("Impossibile aggiornare la partecipazione. Riprova.")));
    EXPECT_TRUE(opened.isEmpty());
}

// The sheet joins through the session's participation toggle: one state for
// the event wherever it shows (the feed's card follows at once), one request
// at a time, the newest tap sent once the first answered, also after the
// sheet closed; a sheet opened meanwhile shows the change on its way.
TEST_F(GymPageTest, TheEventSheetSharesOneStateWithTheFeedAndItsNewestTapGoesOnAfterItCloses) {
    signIn("demo.client");
    const auto feed = communityFeedProvider(QStringLiteral("local"));
    c().watch(feed, window.get(), [](const CommunityFeedState&) {});  // the feed tab holds it
    // Looks the event up afresh on each call and returns a copy, so it shows the feed's state at
    // that moment. It is empty until the feed has loaded, which the first wait relies on.
    const auto inFeed = [&]() -> std::optional<QJsonObject> {
        for (const QJsonObject& p : c().read(feed).posts)
            if (p.value("id").toString() == QStringLiteral("p-139")) return p;
        return std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return inFeed().has_value(); }));
    // A snapshot that later changes do not touch. It opens the first sheet here and serves as the
    // outdated copy near the end of the test.
    const QJsonObject listed = *inFeed();
    // The steps below count upwards from "not joined". If the demo data had the person joined
    // already, the first toggle would be a leave and each expected number would be wrong, so the
    // test stops here.
    ASSERT_FALSE(listed.value("is_participating").toBool());
    const int count = listed.value("participant_count").toInt();
    const QString path = QStringLiteral("/api/community/posts/p-139/participate");

    QPointer<EventDetailSheet> sheet = new EventDetailSheet(c(), listed, window.get());
    sheet->resize(440, 640);
    sheet->show();
    // With answers held the request arrives but stays unanswered. That stretches the moment
    // between tap and answer, so the state in it can be looked at.
    backend.setAnswersHeld(true, path);
    Pending<std::monostate> joining, leaving;
    start(sheet->toggleParticipate(), joining);
    ASSERT_TRUE(backend.waitForRequests("POST", path, 1));
    EXPECT_TRUE(inFeed()->value("is_participating").toBool()) << "the feed's card follows the sheet at once";
    EXPECT_EQ(inFeed()->value("participant_count").toInt(), count + 1);
    EXPECT_EQ(labelText(sheet, "eventParticipantsTrailing"), QStringLiteral("Partecipi"));
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        window->resize(size);
        shot(QStringLiteral("event-sheet-joining-%1x%2").arg(size.width()).arg(size.height()));
    }
    // A second tap while the join runs: the newest wish, shown at once, sent after it.
    start(sheet->toggleParticipate(), leaving);
    // The second call finishes although the first is still waiting: it only leaves its wish with
    // the toggle already running and sends nothing itself. That is why the request count below is
    // still 1.
    ASSERT_TRUE(waitUntil([&] { return leaving.done; }));
    EXPECT_FALSE(inFeed()->value("is_participating").toBool());
    EXPECT_EQ(inFeed()->value("participant_count").toInt(), count);
    EXPECT_EQ(backend.count("POST", path), 1) << "one request at a time";
    // The sheet closes before the first answer: the newest wish still goes.
    delete sheet.data();
    settle();
    // Holding is switched off before the waiting answer is let go. The other way round, the leave
    // that follows at once could be held as well and the count of 2 would say nothing about its
    // answer.
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    ASSERT_TRUE(waitUntil([&] { return backend.count("POST", path) == 2; })) << "the leave went after the sheet closed";
    EXPECT_EQ(backend.requests("POST", path).last().jsonObject(), (QJsonObject{{"participating", false}}));
    ASSERT_TRUE(waitUntil([&] { return joining.done; }));
    // The join itself was answered with success, yet the last wish was to leave. The answer to the
    // older request must not bring the joined state back.
    settle();
    EXPECT_FALSE(inFeed()->value("is_participating").toBool());
    EXPECT_EQ(inFeed()->value("participant_count").toInt(), count);
    EXPECT_TRUE(opened.isEmpty()) << "the join was taken back: no calendar file";

    // A sheet opened from an older copy while a join runs shows the join.
    backend.setAnswersHeld(true, path);
    // Opened from the feed's present state, not joined, so this toggle is a join again. It is the
    // third request on the path, after the join and the leave above.
    auto* first = new EventDetailSheet(c(), *inFeed(), window.get());
    Pending<std::monostate> again;
    start(first->toggleParticipate(), again);
    ASSERT_TRUE(backend.waitForRequests("POST", path, 3));
    // `listed` says not joined with the old count, while a join for the same event is running. The
    // sheet has to put the running change over the copy it was given: with 9 in the copy it reads
    // "10 / 10 partecipanti".
    auto* stale = new EventDetailSheet(c(), listed, window.get());
    EXPECT_EQ(labelText(stale, "eventParticipantsTrailing"), QStringLiteral("Partecipi"));
    EXPECT_EQ(labelText(stale, "eventParticipantsText"), QStringLiteral("%1 / 10 partecipanti").arg(count + 1));
    backend.setAnswersHeld(false, path);
    backend.releaseHeld(path);
    ASSERT_TRUE(waitUntil([&] { return again.done; }));
    EXPECT_TRUE(inFeed()->value("is_participating").toBool());
    EXPECT_EQ(labelText(stale, "eventParticipantsTrailing"), QStringLiteral("Partecipi")) << "the patch reaches every sheet";
    // Two sheets show the joined event, but only the one that was tapped opens the calendar file,
    // so the list holds a single link.
    EXPECT_EQ(opened.size(), 1) << "a dated event opens its calendar file after joining";
}

// --- members ---------------------------------------------------------------------

TEST_F(GymPageTest, TheMembersSheetListsTheGymsPeopleAndOpensAMember) {
    signIn("demo.client");
    Pending<std::monostate> sheet;
    // This call finishes when the sheet closes, not when it opens, so the list is waited for
    // separately and `sheet` is used later to see the closing.
    start(showGymMembersSheet(window.get(), c(), QStringLiteral("g1"), QStringLiteral("Movara Fitness Milano")), sheet);
    ASSERT_TRUE(waitUntil([&] {
        GymMembersContent* shown = window->findChild<GymMembersContent*>();
        return shown && shown->members().size() >= 2;
    }));
    GymMembersContent* content = window->findChild<GymMembersContent*>();
    EXPECT_EQ(backend.requests("GET", "/api/client/gym-members").last().queryValue("gym_id"), QStringLiteral("g1"));
    // The names are read from the model's display role, since the rows have no label widgets to
    // look at.
    QStringList names;
    for (int i = 0; i < content->listView()->model()->rowCount(); ++i)
        names << content->listView()->model()->index(i, 0).data().toString();
    EXPECT_TRUE(names.contains(QStringLiteral("Sara Conti"))) << names.join(',').toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("sara.milano"))) << "a person with a name is not listed by username";
    shot(QStringLiteral("gym-members-sheet"));
    clickMember(content, QStringLiteral("g1-m1"));
    ASSERT_TRUE(waitUntil([&] { return sheet.done; })) << "the members sheet closes first";
    // Looks for any read whose path contains the member's id, so the test does not depend on which
    // of the profile's addresses is asked first.
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& r : backend.requests())
            if (r.method == QLatin1String("GET") && r.path.contains(QLatin1String("g1-m1"))) return true;
        return false;
    })) << "the member's profile sheet reads that member";

    // An empty gym name must give the plain title, with no separator left dangling after "Membri".
    EXPECT_EQ(GymMembersContent::titleFor(QString()), QStringLiteral("Membri Palestra"));
    EXPECT_EQ(GymMembersContent::titleFor(QStringLiteral("Forza")), QStringLiteral("Membri · Forza"));
    backend.script("GET", "/api/client/gym-members", fake::Reply::detail(500, "down"), 1);
    auto* failed = new GymMembersContent(c(), window.get(), QStringLiteral("g1"), QString(), window.get());
    ASSERT_TRUE(waitUntil([&] { return !failed->isLoading(); }));
    QWidget* empty = failed->findChild<QWidget*>(QStringLiteral("gymMembersEmpty"));
    ASSERT_TRUE(empty) << "a failed load reads as an empty gym";
    // isHidden() is used because this content was never shown: isVisible() would be false for each
    // of its children. isHidden() tells whether the widget itself was hidden, which is what the
    // content decides.
    EXPECT_FALSE(empty->isHidden()) << "a failed load reads as an empty gym";
    EXPECT_TRUE(failed->listView()->isHidden());
}

TEST_F(GymPageTest, EachMemberRowShowsThePersonsNameAndIsNamedAndOpenedFromTheKeyboard) {
    signIn("demo.client");
    // One member as the backend sends it and the two texts its row must give. The cases stand in
    // the order of the reply, so row i is checked against case i.
    struct Case {
        QJsonObject member;
        QString shown;       // the row's name
        QString accessible;  // what a screen reader says for the row
    };
    // The name comes from "name", then first and last name, then the username, then "Utente"; a
    // name of blanks counts as none. The spoken text adds the friendship or block status and
    // "@username", but leaves the handle out when the row already shows it: "solo.user" is said
    // once, not as "solo.user, @solo.user".
    const QList<Case> cases{
        {{{"id", "n1"}, {"username", "giulia.r"}, {"name", "Giulia Rossi"}}, "Giulia Rossi", "Giulia Rossi, @giulia.r"},
        {{{"id", "n2"}, {"username", "marco.b"}, {"first_name", "Marco"}, {"last_name", "Bianchi"}},
         "Marco Bianchi", "Marco Bianchi, @marco.b"},
        {{{"id", "n3"}, {"username", "solo.user"}}, "solo.user", "solo.user"},
        {{{"id", "n4"}, {"username", "amico.x"}, {"name", "Sara Conti"}, {"friendship_status", "friends"}},
         "Sara Conti", "Sara Conti, Amici, @amico.x"},
        {{{"id", "n5"}, {"username", "spazi"}, {"name", "   "}}, "spazi", "spazi"},
        {{{"id", "n6"}, {"name", "Bruno Neri"}, {"is_blocked_by_me", true}}, "Bruno Neri", "Bruno Neri, Bloccato"},
        {{{"username", QJsonValue()}}, "Utente", "Utente"},
    };
    QJsonArray reply;
    for (const Case& c : cases) reply.append(c.member);
    backend.script("GET", "/api/client/gym-members", fake::Reply::json(reply), 1);
    auto* content = new GymMembersContent(c(), window.get(), QStringLiteral("g1"), QString(), window.get());
    content->setGeometry(0, 0, 420, 700);
    content->show();
    // Both flags must be down: the first load is over and no further page is on its way, so the
    // row count compared below will not change.
    ASSERT_TRUE(waitUntil([&] { return !content->isLoading() && !content->isFetching(); }));
    settle();
    QListView* view = content->listView();
    ASSERT_EQ(view->model()->rowCount(), cases.size());
    // The list answers for its rows to a screen reader, though they are not widgets. In a list of
    // one column child i is row i.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(list);
    ASSERT_GE(list->childCount(), int(cases.size()));
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases.at(i).shown.toStdString());
        EXPECT_EQ(view->model()->index(i, 0).data().toString(), cases.at(i).shown);
        EXPECT_EQ(list->child(i)->text(QAccessible::Name), cases.at(i).accessible);
    }
    shot(QStringLiteral("gym-members-names"));

    // From the keyboard: Tab makes the first row current, the arrows move it, Enter opens that member.
    window->activateWindow();
    // The reason matters: arriving by Tab is what makes the first row current, so that the arrows
    // have a row to start from.
    view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return view->hasFocus(); }));
    settle();
    EXPECT_EQ(view->currentIndex().row(), 0);
    // From row 0 three steps down lead to row 3. Counted from 0 that is the fourth case, n4, the
    // id looked for after Enter.
    for (int i = 0; i < 3; ++i) QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->currentIndex().row(), 3);
    const int asked = backend.count(QStringLiteral("GET"), QStringLiteral("/api/client/member/n4"));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/client/member/n4"), asked + 1))
        << "Enter opens the current member's profile";
}

TEST_F(GymPageTest, ALargeGymsMembersAreDrawnAsTheListNearsThem) {
    signIn("demo.client");
    QJsonArray many;
    // Each member has a picture of its own with the number in its path. The pictures requested
    // therefore tell which rows have been drawn.
    for (int i = 0; i < 500; ++i)
        many.append(QJsonObject{{"id", QStringLiteral("big-%1").arg(i)},
                                {"username", QStringLiteral("socio.%1").arg(i)},
                                {"profile_picture", QStringLiteral("/media/member-photo-%1.jpg").arg(i)}});
    // The scripted answer takes no notice of the page limit and brings all 500 members in one
    // read. The test is about drawing; reading by pages has its own test below.
    backend.script("GET", "/api/client/gym-members", fake::Reply::json(many), 1);
    auto* content = new GymMembersContent(c(), window.get(), QStringLiteral("g1"), QString(), window.get());
    content->setGeometry(0, 0, 420, 700);
    content->show();
    ASSERT_TRUE(waitUntil([&] { return !content->isLoading(); }));
    settle();
    EXPECT_EQ(content->members().size(), 500);
    // The pictures asked for, by member number.
    const auto picturesAsked = [&] {
        // A set, so a picture asked for twice still counts as one row. Requests that are not for a
        // member's picture do not match and are left out.
        QSet<int> asked;
        static const QRegularExpression number(QStringLiteral("member-photo-(\\d+)"));
        for (const fake::RecordedRequest& r : backend.requests())
            if (const QRegularExpressionMatch m = number.match(r.path); m.hasMatch()) asked.insert(m.captured(1).toInt());
        return asked;
    };
    // Whole rows that fit, plus two for the rows cut off at the top and at the bottom. If the
    // viewport were 640 high and a row 64, that would be 10 + 2 = 12.
    const int inView = content->listView()->viewport()->height() / px(GymMemberRowDelegate::kRowHeight) + 2;
    ASSERT_TRUE(waitUntil([&] { return !picturesAsked().isEmpty(); })) << "the rows in view ask for their pictures";
    EXPECT_LE(picturesAsked().size(), inView) << "only the rows in view ask for their pictures";
    EXPECT_TRUE(picturesAsked().contains(0));
    EXPECT_FALSE(picturesAsked().contains(499));
    // Far below one widget for each of the 500 members, while leaving room for the few fixed parts
    // of the content such as the list and its scroll bars.
    EXPECT_LT(content->findChildren<QWidget*>().size(), 40) << "no widget per member";
    // Scrolling to the end draws the last rows, which ask for theirs.
    QScrollBar* bar = content->scroll()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    QListView* view = content->listView();
    // Two pixels above the lower edge, so the point lies inside the last row and not on the
    // border. An invalid index would mean blank space below the rows.
    const QModelIndex last = view->indexAt(QPoint(view->viewport()->width() / 2, view->viewport()->height() - 2));
    ASSERT_TRUE(last.isValid());
    EXPECT_EQ(last.data(JsonRowListModel::RowRole).toJsonObject().value("id").toString(), QStringLiteral("big-499"));
    ASSERT_TRUE(waitUntil([&] { return picturesAsked().contains(499); }));
    // One screenful at the top and one at the end. The rows jumped over in between must not have
    // asked for their pictures, or the number would be near 500.
    EXPECT_LE(picturesAsked().size(), 2 * inView);
    EXPECT_EQ(content->members().first().value("id").toString(), QStringLiteral("big-0"));
    EXPECT_LT(content->findChildren<QWidget*>().size(), 40) << "no widget per member";
    delete content;
}

TEST_F(GymPageTest, ALargeGymsMembersArePagedNearTheEndAndTheLastOrAFailedPageAsksNoMore) {
    signIn("demo.client");
    QJsonArray all;
    // With the page size of 50 these make three pages: 50, 50 and a last one of 30. The short one
    // tells the list that nothing follows.
    for (int i = 0; i < 130; ++i)
        all.append(QJsonObject{{"id", QStringLiteral("page-%1").arg(i)}, {"username", QStringLiteral("socio.%1").arg(i)}});
    const QString path = QStringLiteral("/api/client/gym-members");
    // Plays a server that pages: each read of the members gets the slice its own limit and offset
    // name. Returning nullopt leaves all other requests to the demo backend.
    backend.setHandler([&](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.method != QLatin1String("GET") || r.path != path) return std::nullopt;
        return fake::Reply::json(fake::pageOfList(all, r));
    });
    const int before = backend.count(QStringLiteral("GET"), path);
    // Lists the offsets asked for since the test began; reads of the same path from before are
    // skipped by `before`. It checks the limit of each request on the way, and a request without
    // an offset shows up as "none".
    const auto offsets = [&] {
        QStringList out;
        const QList<fake::RecordedRequest> asked = backend.requests(QStringLiteral("GET"), path);
        for (qsizetype i = before; i < asked.size(); ++i) {
            EXPECT_EQ(asked.at(i).queryValue("limit"), QString::number(GymMembersContent::kPageSize));
            out << asked.at(i).queryValue("offset").value_or(QStringLiteral("none"));
        }
        return out;
    };
    auto* content = new GymMembersContent(c(), window.get(), QStringLiteral("g1"), QString(), window.get());
    content->setGeometry(0, 0, 420, 700);
    content->show();
    ASSERT_TRUE(waitUntil([&] { return !content->isLoading(); }));
    settle();
    EXPECT_EQ(offsets(), QStringList{QStringLiteral("0")}) << "one page when the sheet opens, not every member";
    EXPECT_EQ(content->members().size(), GymMembersContent::kPageSize);
    EXPECT_TRUE(content->hasMorePages());
    // False both when the button does not exist and when it is hidden, so it holds before the
    // first failure as well as after a success.
    const auto retryShown = [&] {
        auto* retry = content->findChild<QWidget*>(QStringLiteral("gymMembersRetry"));
        return retry && retry->isVisible();
    };
    EXPECT_FALSE(retryShown());
    const auto scrollToEnd = [&] {
        QScrollBar* bar = content->scroll()->verticalScrollBar();
        bar->setValue(bar->maximum());
        settle();
    };
    // The second page fails: what was read stays, "Riprova" shows, and nothing is asked again until the next scroll.
    backend.script(QStringLiteral("GET"), path, fake::Reply::detail(503, QStringLiteral("Servizio non disponibile")), 1);
    // One jump may land too early to start the next read, so it is repeated until a second request
    // is out. The limit of 20 ends the loop if paging never starts, and the assertion after it
    // reports that.
    for (int step = 0; step < 20 && offsets().size() < 2; ++step) scrollToEnd();
    ASSERT_TRUE(waitUntil([&] { return offsets().size() == 2 && !content->isFetching(); }));
    // Extra turns of the event loop. If a failed page were asked again by itself, the repeats
    // would arrive here and lengthen the list of offsets.
    for (int i = 0; i < 5; ++i) settle();
    EXPECT_EQ(offsets(), (QStringList{QStringLiteral("0"), QStringLiteral("50")})) << "no request loop after a failed page";
    EXPECT_EQ(content->members().size(), GymMembersContent::kPageSize);
    EXPECT_TRUE(content->hasMorePages());
    EXPECT_TRUE(retryShown());
    // A scroll asks that page again; it fails once more, and "Riprova" asks it a third time.
    backend.script(QStringLiteral("GET"), path, fake::Reply::detail(503, QStringLiteral("Servizio non disponibile")), 1);
    {
        // The bar already stands at its end, and setting the same value again emits no signal. It
        // is moved one step back first so that going to the end is a real scroll. max() keeps the
        // value from going below zero when there is nothing to scroll.
        QScrollBar* bar = content->scroll()->verticalScrollBar();
        bar->setValue(std::max(0, bar->maximum() - 1));
        scrollToEnd();
    }
    ASSERT_TRUE(waitUntil([&] { return offsets().size() == 3 && !content->isFetching(); }));
    for (int i = 0; i < 5; ++i) settle();
    EXPECT_EQ(offsets().size(), 3) << "no request loop after a failed page";
    ASSERT_TRUE(retryShown());
    // The script was used up by the second failure, so this third request for offset 50 reaches
    // the handler and succeeds.
    tap(content->findChild<QWidget*>(QStringLiteral("gymMembersRetry")));
    ASSERT_TRUE(waitUntil([&] { return content->members().size() > GymMembersContent::kPageSize; }));
    EXPECT_FALSE(retryShown());
    // Scrolling on asks the last, shorter page; after it nothing more is asked.
    for (int step = 0; step < 60 && (content->hasMorePages() || content->members().size() < 130); ++step) {
        QScrollBar* bar = content->scroll()->verticalScrollBar();
        bar->setValue(std::max(0, bar->maximum() - 1));
        scrollToEnd();
    }
    ASSERT_TRUE(waitUntil([&] { return !content->isFetching() && !content->hasMorePages(); }));
    // At the end of a complete list further scrolling must ask nothing; the list of offsets below
    // would show it.
    for (int i = 0; i < 5; ++i) scrollToEnd();
    // 0 for the first page, 50 twice refused and once answered, then 100. That last page brings 30
    // members, fewer than 50, so no request for offset 150 follows.
    EXPECT_EQ(offsets(), (QStringList{QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("50"), QStringLiteral("50"),
                                      QStringLiteral("100")}));
    EXPECT_EQ(content->members().size(), 130);
    // The size alone would not notice pages that overlap: 130 rows could hold one member twice and
    // miss another. The set of ids would then be smaller than 130.
    QSet<QString> ids;
    for (const QJsonObject& m : content->members()) ids.insert(m.value("id").toString());
    EXPECT_EQ(ids.size(), 130) << "every member once";
    EXPECT_TRUE(ids.contains(QStringLiteral("page-129")));
    EXPECT_FALSE(retryShown());
    // The content goes before the handler does, so no read of its own can come later. The handler
    // refers to `all` and `path`, locals of this test, and the backend outlives them, so it has to
    // be taken out before they end.
    delete content;
    backend.setHandler({});
}

// --- gym page --------------------------------------------------------------------

TEST_F(GymPageTest, AVisitorSeesTheGymFollowsItAndMessagesItsAccount) {
    signIn("demo.client");
    GymProfileScreen* page = openGym(QStringLiteral("g1"));
    EXPECT_EQ(labelText(page, "gymProfileTitle"), QStringLiteral("Movara Fitness Milano"));
    // Shortened to one decimal with the Italian comma. The count behind it is 2310, as the 2311
    // after following shows: 2,31 thousand reads "2,3k".
    EXPECT_EQ(labelText(page, "gymStatFollowersValue"), QStringLiteral("2,3k"));
    EXPECT_EQ(labelText(page, "gymStatMembersValue"), QStringLiteral("284"));
    EXPECT_FALSE(page->isManager());
    EXPECT_TRUE(child(page, "gymVisitorActions"));
    EXPECT_FALSE(child(page, "gymEditProfile"));
    ASSERT_TRUE(child(page, "gymTrainerStack"));
    EXPECT_EQ(child(page, "gymTrainerStack")->width(), 78) << "six trainers: four avatars and +2";
    // A post that carries only "likes_count" shows that count.
    ASSERT_FALSE(page->cards().isEmpty());
    // Found by its id, since the test does not depend on where in the page the post stands.
    PostCard* functional = nullptr;
    for (PostCard* card : page->cards())
        if (card->property("postId").toString() == QLatin1String("p-101")) functional = card;
    ASSERT_NE(functional, nullptr);
    // Compared as an optional: a button that knows no count would differ from one that shows 64,
    // and from one that shows 0.
    EXPECT_EQ(functional->likeButton()->count(), std::optional<int>(64));

    // Scrolled down to the posts, following keeps the page where it was.
    ASSERT_TRUE(waitUntil([&] { return shownChild(page, QStringLiteral("gymShowcase")) != nullptr; }));
    // Waiting for a range above 200 matters, because a scroll bar cuts a value to its maximum: on
    // a page not yet laid out setValue(200) would end at 0, and the later check would prove
    // nothing.
    QScrollBar* bar = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        auto* scroll = shownChild<QScrollArea>(page, QStringLiteral("gymProfileScroll"));
        bar = scroll ? scroll->verticalScrollBar() : nullptr;
        return bar && bar->maximum() > 200;
    })) << "the page laid out, taller than its window";
    bar->setValue(200);
    Pending<std::monostate> follow;
    start(page->toggleFollow(), follow);
    ASSERT_TRUE(waitUntil([&] { return follow.done; }));
    EXPECT_EQ(backend.count("POST", "/api/users/g1/follow"), 1) << "following the gym follows its community account";
    // Following builds the page's body again, so the scroll area is looked up anew. `bar` belonged
    // to the earlier one and must not be used from here on.
    ASSERT_TRUE(waitUntil([&] {
        auto* scroll = shownChild<QScrollArea>(page, QStringLiteral("gymProfileScroll"));
        return scroll && scroll->verticalScrollBar()->value() == 200;
    })) << "the page built again stays scrolled";
    EXPECT_EQ(page->profile()->value("follower_count"), QJsonValue(2311));
    EXPECT_EQ(child<AppActionButton>(page, "gymFollow")->label(), QStringLiteral("Seguito"));

    // A refused unfollow puts the button and the count back.
    backend.script("DELETE", "/api/users/g1/follow", fake::Reply::detail(500, "no"), 1);
    Pending<std::monostate> unfollow;
    start(page->toggleFollow(), unfollow);
    ASSERT_TRUE(waitUntil([&] { return unfollow.done; }));
    EXPECT_EQ(page->profile()->value("follower_count"), QJsonValue(2311));
    EXPECT_EQ(page->profile()->value("is_following"), QJsonValue(true));
    EXPECT_TRUE(waitToast(QStringLiteral("Operazione non riuscita")));

    backend.script("POST", "/api/messages/conversations/open", fake::Reply::detail(500, "no"), 1);
    Pending<std::monostate> message;
    start(page->messageGym(), message);
    ASSERT_TRUE(waitUntil([&] { return message.done; }));
    // The gym's id is sent as the user's id: the gym is reached through its community account, the
    // same one that was followed above.
    EXPECT_EQ(backend.requests("POST", "/api/messages/conversations/open").last().jsonObject(), (QJsonObject{{"user_id", "g1"}}));
    EXPECT_TRUE(waitToast(QStringLiteral("Impossibile aprire la conversazione")));

    page->openInMaps();
    ASSERT_EQ(opened.size(), 1);
    // The address is compared in plain text, with spaces and commas decoded, so the check does not
    // depend on how the link encodes them.
    EXPECT_EQ(QUrlQuery(opened.last()).queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded),
              QStringLiteral("Via Tortona 27, 20144 Milano MI, Italia"));
    // From here on the opener reports failure, so the same call has to end in the toast.
    openerAnswers = false;
    page->openInMaps();
    EXPECT_TRUE(waitToast(QStringLiteral("Impossibile aprire la mappa")));
    shot(QStringLiteral("gym-page-client"));
}

// The feed's filter chips are buttons a screen reader names by their label
// and presses: the pressed one shows its posts and reads as checked, the
// others not; pressed again it hides them.
TEST_F(GymPageTest, TheFeedFiltersAreNamedCheckedAndPressedByAScreenReader) {
    signIn("demo.client");
    GymProfileScreen* page = openGym(QStringLiteral("g1"));
    ASSERT_TRUE(waitUntil([&] { return page->findChild<PinnedShowcase*>(QStringLiteral("gymShowcase")) != nullptr; }));
    settle();
    auto* showcase = page->findChild<PinnedShowcase*>(QStringLiteral("gymShowcase"));
    // Looks the chip up on each call and takes only a visible one, so a chip replaced after a
    // press is not asked for its state. Null means that no such chip is on screen.
    const auto chip = [&](const QString& label) -> QAccessibleInterface* {
        for (QWidget* w : showcase->findChildren<QWidget*>(QStringLiteral("showcaseChip")))
            if (w->isVisible() && w->property("chipLabel").toString() == label) return QAccessible::queryAccessibleInterface(w);
        return nullptr;
    };
    // Presses by way of the accessibility action, as a screen reader would, with no mouse or key
    // event. An assertion that fails in here leaves just this lambda; the wait after the call then
    // fails too.
    const auto press = [&](const QString& label) {
        QAccessibleInterface* a11y = chip(label);
        ASSERT_TRUE(a11y && a11y->actionInterface()) << label.toStdString();
        ASSERT_TRUE(a11y->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        a11y->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    using community_rules::PinnedCategory;
    const QStringList labels{"Tutti", "Promo", "Eventi", "News"};
    // Each round ends by pressing its chip a second time, so the next one starts with nothing
    // selected. That is why `checked` is expected to be false at the start of each round.
    for (const auto& [label, category] : {std::pair{"Tutti", PinnedCategory::all}, std::pair{"Promo", PinnedCategory::promo},
                                          std::pair{"Eventi", PinnedCategory::event}, std::pair{"News", PinnedCategory::news}}) {
        SCOPED_TRACE(label);
        QAccessibleInterface* before = chip(QString::fromUtf8(label));
        ASSERT_TRUE(before);
        EXPECT_EQ(before->role(), QAccessible::Button);
        EXPECT_EQ(before->text(QAccessible::Name), QString::fromUtf8(label));
        EXPECT_TRUE(before->state().checkable);
        EXPECT_FALSE(before->state().checked);
        press(QString::fromUtf8(label));
        ASSERT_TRUE(waitUntil([&] { return showcase->selected() == category; }));
        settle();
        // All four chips are checked after each press, so a filter that leaves the one before it
        // marked would be noticed.
        for (const QString& other : labels) {
            ASSERT_TRUE(chip(other)) << other.toStdString();
            EXPECT_EQ(chip(other)->state().checked, other == QString::fromUtf8(label)) << other.toStdString();
        }
        // A category may have no posts. Then a text has to say so, because an open filter with
        // neither tiles nor text would look broken.
        EXPECT_TRUE(!showcase->tiles().isEmpty() || !showcase->emptyText().isEmpty());
        press(QString::fromUtf8(label));
        // No selection is an empty optional and differs from "Tutti", which is a selection of its
        // own and shows posts.
        ASSERT_TRUE(waitUntil([&] { return !showcase->selected().has_value(); }));
        settle();
        EXPECT_TRUE(showcase->tiles().isEmpty());
        EXPECT_FALSE(chip(QString::fromUtf8(label))->state().checked);
    }
}

TEST_F(GymPageTest, AFailedReloadKeepsThePageAndOnlyAFirstFailureShowsTheErrorView) {
    signIn("demo.client");
    GymProfileScreen* page = openGym(QStringLiteral("g1"));
    const int loads = backend.count("GET", "/api/gyms/g1/profile");
    backend.script("GET", "/api/gyms/g1/profile", fake::Reply::detail(500, "down"), 1);
    // Raising the revision is how other parts of the program tell the page that the gym has
    // changed. The page watches it and reads again, which here meets the scripted failure.
    c().notifier(gymProfileRevisionProvider).set(c().read(gymProfileRevisionProvider) + 1);
    ASSERT_TRUE(backend.waitForRequests("GET", "/api/gyms/g1/profile", loads + 1));
    EXPECT_TRUE(waitToast(QStringLiteral("Impossibile caricare la palestra")));
    EXPECT_EQ(page->view(), QStringLiteral("body")) << "what was shown stays";
    EXPECT_TRUE(child(page, "gymName"));

    backend.script("GET", "/api/gyms/nope/profile", fake::Reply::detail(500, "down"), 1);
    GymProfileScreen::Params params;
    params.gymId = QStringLiteral("nope");
    // Constructed directly, because openGym() waits for the body and this page never gets one: its
    // first read fails and there is nothing earlier to keep.
    auto* fresh = new GymProfileScreen(c(), params, window.get());
    ASSERT_TRUE(waitUntil([&] { return fresh->view() == QLatin1String("error"); }));
    EXPECT_EQ(labelText(fresh, "gymProfileErrorText"), QStringLiteral("Impossibile caricare la palestra"));
}

// A backend that never answers: when the read gives up (its time-out and
// the one retry), the page says so in words, with "Riprova", instead of
// placeholders or a bare "could not load".
TEST_F(GymPageTest, AReadThatTimesOutSaysSoWithRiprova) {
    signIn("demo.client");
    // The script has no count, since the first try and the retry must both stay unanswered.
    backend.script("GET", "/api/gyms/slow/profile", fake::Reply::silent());
    GymProfileScreen::Params params;
    params.gymId = QStringLiteral("slow");
    auto* slow = new GymProfileScreen(c(), params, window.get());
    ASSERT_TRUE(backend.waitForRequests("GET", "/api/gyms/slow/profile", 1));
    // The time-outs run on the test's clock, which this wait moves on in steps while it checks the
    // view. The test so gets past them without sitting through them.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return slow->view() == QLatin1String("error"); }, 500));
    EXPECT_EQ(backend.count("GET", "/api/gyms/slow/profile"), 2) << "the one retry of a read";
    EXPECT_EQ(labelText(slow, "gymProfileErrorText"), QStringLiteral("Il server non ha risposto in tempo. Riprova."));
    EXPECT_TRUE(child(slow, "gymProfileRetry"));
}

TEST_F(GymPageTest, APullPastTheTopReadsTheGymAgainOnceAndKeepsThePageUntilItAnswers) {
    signIn("demo.client");
    GymProfileScreen* page = openGym(QStringLiteral("g1"));
    const QString path = QStringLiteral("/api/gyms/g1/profile");
    const int loads = backend.count("GET", path);
    // Sends one turn of the wheel upwards, a little longer than the pull distance, at a page
    // standing at its top. The scroll area is looked up each time, because a reload may have
    // replaced it.
    auto pull = [&] {
        auto* scroll = shownChild<QScrollArea>(page, QStringLiteral("gymProfileScroll"));
        ASSERT_TRUE(scroll);
        const QPointF at(100, 100);
        QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, int(WheelPullRefresh::kPullDistance) + 40),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(scroll->viewport(), &wheel);
    };
    // With the answer held the reload stays open, so the second pull surely falls into it.
    backend.setAnswersHeld(true, path);
    pull();
    ASSERT_TRUE(backend.waitForRequests("GET", path, loads + 1));
    settle();
    ASSERT_EQ(backend.count("GET", path), loads + 1) << "one pull, one read";
    pull();
    settle();
    EXPECT_EQ(backend.count("GET", path), loads + 1) << "a pull while the page reloads starts nothing";
    EXPECT_EQ(page->view(), QStringLiteral("body")) << "the loaded page stays during the reload";
    EXPECT_TRUE(child(page, "gymName"));
    backend.setAnswersHeld(false, path);
    backend.releaseHeld();
    // The read is over when the indicator stops and the gym's name is there. Both are looked up
    // afresh on each pass, as the answer may have built the body again.
    ASSERT_TRUE(waitUntil([&] {
        auto* scroll = shownChild<QScrollArea>(page, QStringLiteral("gymProfileScroll"));
        auto* indicator = scroll ? scroll->findChild<PullRefreshIndicator*>() : nullptr;
        return indicator && !indicator->isRefreshing() && child(page, "gymName");
    }));
    EXPECT_EQ(page->view(), QStringLiteral("body"));
}

// The owner's Profilo: the pinned showcase comes after the page is built. It
// takes its place between the sections and the posts, with its controls in
// the Tab order there, and nothing the page had built is made again.
TEST_F(GymPageTest, TheShowcaseComingAfterThePageTakesItsPlaceAndNothingElseIsBuiltAgain) {
    signIn("demo.owner");
    // Held before the page is opened, so the body is built without the showcase and its late
    // arrival can be watched.
    backend.setAnswersHeld(true, QStringLiteral("/api/community/pinned"));
    // Created ahead of the page so that the first build is counted. It is held by a pointer so the
    // test can end the counting early, before the rest of the checks.
    auto made = std::make_unique<PlacedWidgets>();
    GymProfileScreen* page = openGym(QStringLiteral("g1"));
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(QStringLiteral("/api/community/pinned")) > 0; }));
    settle();
    EXPECT_FALSE(shownChild(page, QStringLiteral("gymShowcase"))) << "held back";
    EXPECT_EQ(made->of(QStringLiteral("gymName")), 1);
    // The pointers turn to null if the widgets are destroyed, so a rebuild cannot pass unnoticed
    // by way of an old address.
    QPointer<QWidget> name = shownChild(page, QStringLiteral("gymName"));
    QPointer<QWidget> scroll = shownChild(page, QStringLiteral("gymProfileScroll"));
    const QList<PostCard*> cards = page->cards();
    ASSERT_TRUE(name && scroll && !cards.isEmpty());

    backend.setAnswersHeld(false, QStringLiteral("/api/community/pinned"));
    backend.releaseHeld(QStringLiteral("/api/community/pinned"));
    ASSERT_TRUE(waitUntil([&] { return shownChild(page, QStringLiteral("gymShowcase")) != nullptr; }));
    settle();
    // The counts and the pointer checks below answer two questions: a count of 1 says that no
    // second one was placed, the pointers say that the one on screen is still the first.
    EXPECT_EQ(made->of(QStringLiteral("gymName")), 1) << "the body is not built again for the showcase";
    EXPECT_EQ(made->of(QStringLiteral("gymProfileScroll")), 1);
    EXPECT_EQ(made->of(QStringLiteral("gymShowcase")), 1);
    made.reset();
    EXPECT_EQ(shownChild(page, QStringLiteral("gymName")), name.data());
    EXPECT_EQ(shownChild(page, QStringLiteral("gymProfileScroll")), scroll.data());
    // More cards may have come in the meantime, but the earlier ones must be the same objects in
    // the same places.
    ASSERT_GE(page->cards().size(), cards.size());
    for (int i = 0; i < cards.size(); ++i) EXPECT_EQ(page->cards().at(i), cards.at(i)) << "card " << i << " kept";

    // Tab: the sections' headers, then the showcase's controls, then the posts'.
    QWidget* showcase = shownChild(page, QStringLiteral("gymShowcase"));
    QWidget* sections = shownChild(page, QStringLiteral("gymSections"));
    ASSERT_TRUE(showcase && sections);
    // Positions in the Tab order, counting just the widgets that Tab can reach. -1 means none was
    // found, and the assertions after the walk stop the test in that case, because -1 would
    // satisfy some of the comparisons.
    int lastOfSections = -1, firstOfShowcase = -1, lastOfShowcase = -1, firstOfPosts = -1;
    int index = 0;
    QWidget* w = window->nextInFocusChain();
    // The focus chain is a ring holding the window's widgets, so the walk ends when it is back at
    // the window. `guard` ends it if the chain should never return there.
    for (int guard = 0; w && w != window.get() && guard < 100000; ++guard, w = w->nextInFocusChain()) {
        // The ring also holds widgets that take no Tab focus and hidden ones. They are skipped
        // without a number, so the positions are those a person would count.
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(window.get())) continue;
        if (sections->isAncestorOf(w)) lastOfSections = index;
        if (showcase->isAncestorOf(w)) {
            if (firstOfShowcase < 0) firstOfShowcase = index;
            lastOfShowcase = index;
        }
        if (firstOfPosts < 0 && page->cards().first()->isAncestorOf(w)) firstOfPosts = index;
        ++index;
    }
    ASSERT_GE(firstOfShowcase, 0) << "the showcase has controls";
    ASSERT_GE(lastOfSections, 0);
    ASSERT_GE(firstOfPosts, 0);
    // The end of one group is compared with the start of the next, so a single control out of
    // place breaks the order: a showcase button after the first post's would make lastOfShowcase
    // the larger number.
    EXPECT_LT(lastOfSections, firstOfShowcase);
    EXPECT_LT(lastOfShowcase, firstOfPosts);
}

TEST_F(GymPageTest, TheHoursOpenToTheirFullHeightAndCloseAwayWhileTheMarkTurns) {
    signIn("demo.client");
    GymProfileScreen* page = openGym(QStringLiteral("g1"));
    // The showcase is waited for first, so that its arrival cannot change the page while the
    // section is opening.
    ASSERT_TRUE(waitUntil([&] { return shownChild(page, QStringLiteral("gymShowcase")) != nullptr; })) << "the page is built again when it comes";
    QPointer<QWidget> header = shownChild(page, QStringLiteral("gymHoursSectionHeader"));
    ASSERT_TRUE(header);
    EXPECT_FALSE(shownChild(page, QStringLiteral("gymHoursCard"))) << "built when first opened";
    tap(header);
    // The header is checked again after the tap: were the page built anew by opening a section,
    // the pointer would be null here.
    ASSERT_TRUE(header);
    QPointer<QWidget> card = shownChild(page, QStringLiteral("gymHoursCard"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible()) << "shown at once, growing";
    // While it grows the card's height is capped and an effect lies on it. Both must be gone at
    // the end, because a cap left behind would cut the card off if its content grew later.
    ASSERT_TRUE(waitUntil([&] { return card->maximumHeight() == QWIDGETSIZE_MAX && !card->graphicsEffect(); }));
    EXPECT_GE(card->height(), card->sizeHint().height()) << "the whole week shows once it has grown";
    ASSERT_TRUE(header);
    tap(header);
    ASSERT_TRUE(card);
    ASSERT_TRUE(waitUntil([&] { return !card->isVisible(); }));
    // Closing shrinks the cap as well. It has to be lifted once the card is hidden, or the next
    // opening would start from a card that cannot grow.
    EXPECT_EQ(card->maximumHeight(), QWIDGETSIZE_MAX) << "ready to open again";
    EXPECT_FALSE(card->graphicsEffect());
}

TEST_F(GymPageTest, OneSaveRequestPerPostAtATimeAndARefusedSaveIsUndone) {
    signIn("demo.client");
    GymProfileScreen* page = openGym(QStringLiteral("g1"));
    const QString path = QStringLiteral("/api/community/posts/p-101/save");
    // The refusal is held back, so the first save is still running when the second tap comes.
    backend.script("POST", path, fake::Reply::detail(500, "no").heldBack(), 1);
    Pending<std::monostate> first, second;
    start(page->togglePostSave(QStringLiteral("p-101")), first);
    ASSERT_TRUE(backend.waitForRequests("POST", path, 1));
    start(page->togglePostSave(QStringLiteral("p-101")), second);
    // The second call finishes without waiting for the first, and the post still counts as being
    // saved: that state belongs to the first request and must not be cleared by the second call.
    ASSERT_TRUE(waitUntil([&] { return second.done; }));
    EXPECT_TRUE(page->saveInFlight(QStringLiteral("p-101")));
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return first.done; }));
    // Both methods are counted, since the second tap would be an unsave and would go out as a
    // DELETE.
    EXPECT_EQ(backend.count("POST", path) + backend.count("DELETE", path), 1) << "the second tap sent nothing";
    // Starts as true so that a post missing from the list fails the check, instead of passing as
    // "not saved".
    bool saved = true;
    for (const QJsonValue& v : page->profile()->value("posts").toArray())
        if (v.toObject().value("id") == QJsonValue("p-101")) saved = v.toObject().value("is_saved_by_me").toBool();
    EXPECT_FALSE(saved) << "the refusal puts the mark back to what the server holds";
}

TEST_F(GymPageTest, LikingWritesBothCountsAndPublishesThePatch) {
    signIn("demo.client");
    GymProfileScreen* page = openGym(QStringLiteral("g1"));
    Pending<std::monostate> like;
    start(page->togglePostLike(QStringLiteral("p-101")), like);
    ASSERT_TRUE(waitUntil([&] { return like.done; }));
    const std::optional<QJsonObject> patch = c().read(postStatsPatchProvider);
    ASSERT_TRUE(patch);
    // The count goes from 64 to 65 and is written under both names, so a reader of either one sees
    // the new number although this post came with "likes_count" alone. The comparison is exact:
    // the patch carries these four fields and nothing more.
    EXPECT_EQ(*patch, (QJsonObject{{"id", "p-101"}, {"is_liked_by_me", true}, {"like_count", 65}, {"likes_count", 65}}));
    EXPECT_EQ(backend.requests("POST", "/api/community/posts/p-101/like").last().jsonObject(), (QJsonObject{{"liked", true}}));
}

TEST_F(GymPageTest, TheOwnerEditsTheGymAndDeletesAPostWhileStaffWithoutTheRightSeeNoEditButton) {
    signIn("demo.owner");
    // By the owner's own id: the brand account is the main gym's identity.
    GymProfileScreen* page = openGym(backend.gym().account(QStringLiteral("demo.owner"))->userId);
    EXPECT_TRUE(page->isManager());
    EXPECT_TRUE(page->canEditBrand());
    EXPECT_TRUE(child(page, "gymEditProfile"));
    EXPECT_FALSE(child(page, "gymVisitorActions")) << "managers neither follow nor message their gym";
    EXPECT_FALSE(child(page, "gymBrandHint"));
    // Taken before the deletion, so the checks can ask for exactly one step: one post fewer, and
    // one raise of the revision that tells other screens to read the posts again.
    const int revision = c().read(communityPostsRevisionProvider);
    const int before = int(page->profile()->value("posts").toArray().size());
    Pending<std::monostate> removing;
    start(page->deleteGymPost(QStringLiteral("p-101")), removing);
    ASSERT_TRUE(waitUntil([&] { return removing.done; }));
    EXPECT_EQ(backend.count("DELETE", "/api/community/posts/p-101"), 1);
    EXPECT_EQ(page->profile()->value("posts").toArray().size(), before - 1);
    EXPECT_EQ(c().read(communityPostsRevisionProvider), revision + 1);
    EXPECT_EQ(labelText(page, "gymStatPostsValue"), QString::number(before - 1));
    // The owner's page goes with its window before another person signs in, so it cannot react to
    // the change of session. The new window replaces it for the staff pages.
    closeWindow();
    window = std::make_unique<QWidget>();
    window->resize(1000, 760);
    window->show();

    signIn("demo.staff");
    // Site rights only: the brand hint; the edit button only with the staff right to edit "gym_profile".
    backend.script("GET", "/api/staff/my-permissions",
                   fake::Reply::json(QJsonObject{{"permissions", QJsonObject{{"gym_profile", "view"}}}}), 1);
    // The permissions read earlier are remembered. Invalidating drops them and the read after it
    // starts a new request, which settle() gives time to answer before the page is built.
    c().invalidate(myStaffPermissionsProvider);
    (void)c().read(myStaffPermissionsProvider);
    settle();
    GymProfileScreen* staffPage = openGym(QStringLiteral("g1"));
    EXPECT_TRUE(staffPage->isManager());
    EXPECT_FALSE(staffPage->canEditBrand());
    EXPECT_TRUE(child(staffPage, "gymBrandHint"));
    EXPECT_FALSE(child(staffPage, "gymEditProfile")) << "a view-only right edits nothing";
    backend.clearScripts();
    backend.script("GET", "/api/staff/my-permissions",
                   fake::Reply::json(QJsonObject{{"permissions", QJsonObject{{"gym_profile", "edit"}}}}), -1);
    c().invalidate(myStaffPermissionsProvider);
    (void)c().read(myStaffPermissionsProvider);
    settle();
    // A new page is opened instead of looking at the earlier one, so the test covers what a page
    // shows when built with the right already there.
    GymProfileScreen* editing = openGym(QStringLiteral("g1"));
    EXPECT_TRUE(child(editing, "gymEditProfile")) << "site rights and the right to edit the profile";
}

// --- composer --------------------------------------------------------------------

TEST_F(GymPageTest, ATrainerPublishesAnEventBannerWithDateTimeAndAPickedPicture) {
    signIn("demo.trainer");
    auto* composer = new BannerComposerSheet(c(), {}, window.get());
    composer->resize(window->size());
    composer->show();
    EXPECT_EQ(composer->category(), banner_rules::Category::event);
    EXPECT_FALSE(composer->offerMode());
    // A trainer is offered two kinds of banner; the list also fixes their order.
    QStringList chips;
    for (QWidget* chip : composer->findChildren<QWidget*>(QStringLiteral("bannerCategory"))) chips << chip->property("chipLabel").toString();
    EXPECT_EQ(chips, (QStringList{"Evento", "News"}));

    // Nothing typed: refused, nothing sent.
    Pending<std::monostate> early;
    start(composer->publish(), early);
    ASSERT_TRUE(waitUntil([&] { return early.done; }));
    EXPECT_TRUE(waitToast(QStringLiteral("Headline obbligatorio")));
    pictureFile(QStringLiteral("clinic.png"));
    // The picture is picked as well, so the headline of blanks is the one thing left to refuse.
    composer->editor()->headlineField()->setText(QStringLiteral("   "));
    composer->editor()->pickImage();
    Pending<std::monostate> blank;
    start(composer->publish(), blank);
    ASSERT_TRUE(waitUntil([&] { return blank.done; }));
    EXPECT_TRUE(waitToast(QStringLiteral("Headline obbligatorio"))) << "blanks are no headline, even with a picture";

    // The picture survives the two refusals and is the one published below; it is not picked
    // again.
    EXPECT_TRUE(composer->draft().imageBytes);
    composer->editor()->headlineField()->setText(QStringLiteral("Kettlebell clinic "));
    composer->editor()->subheadField()->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(composer->draft().subhead) << "blanks store none";
    composer->editor()->applyQuickLabel(QStringLiteral("Prenota"));
    composer->editor()->setCtaTarget(BannerCtaTarget::eventRsvp);
    // With no date set the time is dropped, not kept for later, so it has to be set again after
    // the date.
    composer->setEventTime(QTime(9, 30));
    EXPECT_FALSE(composer->eventTime()) << "a time only after a date";
    composer->setEventDate(QDate(2027, 3, 6));
    composer->setEventTime(QTime(9, 30));
    composer->findChild<QLineEdit*>(QStringLiteral("bannerLocation"))->setText(QStringLiteral(" Area functional "));
    shot(QStringLiteral("composer-trainer-event"));
    Pending<std::monostate> publishing;
    start(composer->publish(), publishing);
    ASSERT_TRUE(waitUntil([&] { return publishing.done; }));
    ASSERT_EQ(backend.count("POST", "/api/community/posts"), 1);
    // Gathers the text parts of the form by name. Parts with a file name are the picture and are
    // left out.
    QHash<QString, QString> fields;
    for (const fake::FormPart& part : backend.requests("POST", "/api/community/posts").last().multipartParts())
        if (part.filename.isEmpty()) fields.insert(part.name, part.text());
    EXPECT_EQ(fields.value("post_type"), QStringLiteral("event"));
    // The headline typed with a blank at its end arrives trimmed, and also serves as the post's
    // content.
    EXPECT_EQ(fields.value("content"), QStringLiteral("Kettlebell clinic"));
    EXPECT_EQ(fields.value("banner_headline"), QStringLiteral("Kettlebell clinic"));
    EXPECT_EQ(fields.value("event_date"), QStringLiteral("2027-03-06"));
    EXPECT_EQ(fields.value("event_time"), QStringLiteral("09:30"));
    EXPECT_EQ(fields.value("event_location"), QStringLiteral("Area functional"));
    EXPECT_EQ(fields.value("banner_cta_label"), QStringLiteral("Prenota"));
    EXPECT_EQ(fields.value("banner_cta_target"), QStringLiteral("movarafit://event/self"));
    EXPECT_EQ(fields.value("banner_text_color"), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(fields.value("banner_overlay_opacity").toDouble(), 0.55);
    EXPECT_EQ(fields.value("banner_image_zoom").toDouble(), 1.0);
    EXPECT_FALSE(fields.contains("banner_subhead")) << "a field that is none is left out";
    EXPECT_FALSE(fields.contains("expires_at"));
    EXPECT_EQ(fields.value("posted_as_gym"), QStringLiteral("true"));
    // The demo gym's showcase now holds it.
    const QJsonArray pinned = pinnedPosts();
    bool found = false;
    for (const QJsonValue& v : pinned) found = found || v.toObject().value("banner_headline") == QJsonValue("Kettlebell clinic");
    EXPECT_TRUE(found);
}

TEST_F(GymPageTest, ARefusedPublishKeepsWhatWasTypedAndSaysWhy) {
    signIn("demo.trainer");
    auto* composer = new BannerComposerSheet(c(), {}, window.get());
    composer->show();
    pictureFile(QStringLiteral("news.png"));
    composer->setCategory(banner_rules::Category::news);
    composer->editor()->pickImage();
    composer->editor()->headlineField()->setText(QStringLiteral("Orari di Natale"));
    // The toast follows what the answer holds: a detail is shown as it is, an empty one gives way
    // to the status number, and with no answer at all there is no number to show.
    const struct Case {
        const char* name;
        fake::Reply reply;
        const char* toast;  // empty: the verification sheet, no toast
    } cases[] = {
        {"a server error", fake::Reply::detail(500, QString()), "Errore 500 — riprova."},
        {"a detail", fake::Reply::detail(422, QStringLiteral("Il post è vuoto")), "Il post è vuoto"},
        {"no connection", fake::Reply::dropped(), "Errore — riprova."},
    };
    // The same composer goes through all the cases, so each publish starts from what the refusal
    // before it left. A text or picture lost in one round would break the next.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        backend.script("POST", "/api/community/posts", k.reply, 1);
        Pending<std::monostate> publishing;
        start(composer->publish(), publishing);
        ASSERT_TRUE(waitUntil([&] { return publishing.done; }));
        EXPECT_TRUE(waitToast(QString::fromUtf8(k.toast))) << toastText().toStdString();
        // If the composer still took itself to be publishing after a refusal, the person could not
        // try again.
        EXPECT_FALSE(composer->isPublishing());
        EXPECT_EQ(composer->editor()->headlineField()->text(), QStringLiteral("Orari di Natale"));
        EXPECT_TRUE(composer->draft().imageBytes);
    }
    // This refusal has a way out, so on creation it opens the verification sheet in place of a
    // toast.
    backend.script("POST", "/api/community/posts", fake::Reply::detail(403, QStringLiteral("email_not_verified")), 1);
    Pending<std::monostate> unverified;
    start(composer->publish(), unverified);
    ASSERT_TRUE(waitUntil([&] { return unverified.done; }));
    EXPECT_TRUE(waitUntil([&] { return window->findChild<QWidget*>(QStringLiteral("emailVerificationBody")) != nullptr; }))
        << "creating asks to verify the address";
}

TEST_F(GymPageTest, AnEditPutsTheBannerUploadsAPickedWebpUnderItsOwnTypeAndKeepsAChallengesType) {
    signIn("demo.owner");
    BannerComposerSheet::Params params;
    // The post has no headline of its own, so the first line of its content is used: "Sfida di
    // dicembre", without "altro". Its type "quest" is the challenge category, and the target with
    // an offer's id is read as the offer's detail.
    params.editPost = QJsonObject{{"id", "p-101"},
                                  {"post_type", "quest"},
                                  {"content", "Sfida di dicembre\naltro"},
                                  {"banner_cta_target", "movarafit://offer/42"},
                                  {"image_url", "/media/demo/feed-functional-1.jpg"},
                                  {"banner_overlay_opacity", 0.3}};
    auto* composer = new BannerComposerSheet(c(), params, window.get());
    composer->show();
    EXPECT_EQ(composer->category(), banner_rules::Category::challenge);
    EXPECT_EQ(composer->editor()->headlineField()->text(), QStringLiteral("Sfida di dicembre"));
    EXPECT_EQ(composer->editor()->selectedTarget(), BannerCtaTarget::offerDetail);
    for (QWidget* chip : composer->findChildren<QWidget*>(QStringLiteral("bannerCategory")))
        EXPECT_FALSE(chip->property("selected").toBool()) << "no chip stands for a challenge";
    Pending<std::monostate> kept;
    // Published as it was opened. Fields the person did not touch and the post did not have are
    // left out of the body, so the server keeps its own values, the post's type among them.
    start(composer->publish(), kept);
    ASSERT_TRUE(waitUntil([&] { return kept.done; }));
    QJsonObject body = backend.requests("PUT", "/api/community/posts/p-101").last().jsonObject();
    EXPECT_FALSE(body.contains("image_url")) << "no new picture, no image_url";
    EXPECT_FALSE(body.contains("banner_image_focal_x") || body.contains("banner_image_zoom") || body.contains("post_type"));
    EXPECT_EQ(body.value("banner_overlay_opacity"), QJsonValue(0.3));

    pictureFile(QStringLiteral("dicembre.webp"));
    composer->editor()->pickImage();
    Pending<std::monostate> withPicture;
    start(composer->publish(), withPicture);
    ASSERT_TRUE(waitUntil([&] { return withPicture.done; }));
    // With a new picture three requests follow one another: a signed address is asked for with the
    // file's extension, the bytes are put there, and then the post is updated with the address of
    // the stored file.
    const QJsonObject signedUrl = backend.requests("POST", "/api/uploads/signed-url").last().jsonObject();
    EXPECT_EQ(signedUrl.value("ext"), QJsonValue("webp"));
    // Keeps the content type of the last upload to the storage. It stays empty if nothing was
    // uploaded, and the comparison then fails.
    QByteArray stored;
    for (const auto& r : backend.requests())
        if (r.method == QLatin1String("PUT") && r.path.startsWith(QLatin1String("/storage/"))) stored = r.header("content-type").value_or("");
    EXPECT_EQ(stored, QByteArray("image/webp")) << "not labelled image/jpeg";
    body = backend.requests("PUT", "/api/community/posts/p-101").last().jsonObject();
    EXPECT_TRUE(body.value("image_url").toString().endsWith(QLatin1String(".webp")));

    // The same refusal that opens the verification sheet on creation is a toast on an edit.
    backend.script("PUT", "/api/community/posts/p-101", fake::Reply::detail(403, QStringLiteral("email_not_verified")), 1);
    Pending<std::monostate> refused;
    start(composer->publish(), refused);
    ASSERT_TRUE(waitUntil([&] { return refused.done; }));
    EXPECT_TRUE(waitToast(QStringLiteral("email_not_verified")));
}

TEST_F(GymPageTest, TheOwnersPromotionBecomesAnOfferAndReachesTheShowcase) {
    signIn("demo.owner");
    auto* composer = new BannerComposerSheet(c(), {}, window.get());
    composer->resize(window->size());
    composer->show();
    EXPECT_TRUE(composer->offerMode());
    // The plans have to be there before publishing, since the offer takes its plan from them.
    ASSERT_TRUE(waitUntil([&] { return composer->offerOptionsLoaded(); }));
    pictureFile(QStringLiteral("estate.png"));
    composer->editor()->pickImage();
    composer->editor()->headlineField()->setText(QStringLiteral("Estate in palestra"));
    // The Italian decimal comma is accepted: "12,5" is sent as the number 12.5.
    composer->findChild<QLineEdit*>(QStringLiteral("offerDiscountValue"))->setText(QStringLiteral("12,5"));
    composer->findChild<QLineEdit*>(QStringLiteral("offerCoupon"))->setText(QStringLiteral(" estate25 "));
    // Not a whole number, so it cannot be a limit. It must be refused, not rounded to 10 and not
    // dropped, since an offer without a limit would be unlimited.
    composer->findChild<QLineEdit*>(QStringLiteral("offerLimit"))->setText(QStringLiteral("10.5"));
    Pending<std::monostate> refused;
    start(composer->publish(), refused);
    ASSERT_TRUE(waitUntil([&] { return refused.done; }));
    EXPECT_TRUE(waitToast(QStringLiteral("Limite utilizzo non valido: inserisci un numero intero")));
    EXPECT_EQ(backend.count("POST", "/api/owner/offers"), 0) << "an unreadable limit is never sent as unlimited";
    // The field keeps the blanks and small letters as typed. Trimming and capitals are applied to
    // the value that is sent, which is "ESTATE25" further down.
    EXPECT_EQ(composer->findChild<QLineEdit*>(QStringLiteral("offerCoupon"))->text(), QStringLiteral(" estate25 "));
    composer->findChild<QLineEdit*>(QStringLiteral("offerLimit"))->setText(QStringLiteral("50"));
    composer->editor()->setCtaTarget(BannerCtaTarget::offerCheckout);
    shot(QStringLiteral("composer-owner-offer"));
    Pending<std::monostate> publishing;
    start(composer->publish(), publishing);
    ASSERT_TRUE(waitUntil([&] { return publishing.done; }));
    ASSERT_EQ(backend.count("POST", "/api/owner/offers"), 1);
    const QJsonObject offer = backend.requests("POST", "/api/owner/offers").last().jsonObject();
    EXPECT_EQ(offer.value("title"), QJsonValue("Estate in palestra"));
    EXPECT_EQ(offer.value("discount_value"), QJsonValue(12.5));
    EXPECT_EQ(offer.value("coupon_code"), QJsonValue("ESTATE25"));
    EXPECT_EQ(offer.value("max_redemptions"), QJsonValue(50));
    EXPECT_EQ(offer.value("banner_cta_target"), QJsonValue("movarafit://offer/self/checkout"));
    // The offer carries an address and not the bytes, so the upload has to be finished before the
    // offer is sent.
    EXPECT_TRUE(offer.value("banner_image_url").toString().contains(QLatin1String("/storage/v1/object/public/")))
        << "the picked picture was uploaded first";
    EXPECT_FALSE(offer.value("plan_id").isNull()) << "the first active plan is chosen";
    const QJsonArray pinned = pinnedPosts();
    bool found = false;
    for (const QJsonValue& v : pinned) found = found || v.toObject().value("banner_headline") == QJsonValue("Estate in palestra");
    EXPECT_TRUE(found) << "the offer's banner is in the demo gym's showcase";
}

}  // namespace testsupport
