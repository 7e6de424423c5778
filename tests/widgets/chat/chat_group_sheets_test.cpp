// The group and contact sheets against the demo backend, signed in as the
// demo client: creating a group (members in the order ticked, the photo's
// upload, the failure notice), a group she administers ("Corsa del sabato")
// and one she does not ("Sala pesi 6:30"), and the contact card of her
// friend Sara with mute and block, and the avatar preview.

#include "../account_sheets_fixture.h"

#include "support/fake_chat.h"
#include "support/fake_gym.h"
#include "widgets/app_dialogs.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/chat/group_chat_sheets.h"
#include "widgets/overlay_route.h"
#include "widgets/search_field.h"

#include "widgets/app_routes.h"

#include <QPointer>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>

using testsupport::waitUntil;

namespace {

// Opens each sheet through the function the program itself calls, works it through its visible
// widgets, and checks two sides: what the sheet shows, and what requests and memberships the demo
// backend holds. A flow is started into a Pending, whose done flag tells when the sheet has
// closed. Since answers come through the event loop, a step waits for a toast, a counter or the
// sheet's busy flag before it compares anything. The group tests share the fixture's counters,
// which openGroup resets and the sheet's callbacks raise. The ids below must match those of the
// demo data, as they are used both to find rows and to compare request bodies.
const QString kGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
const QString kMarco = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
const QString kSara = QStringLiteral("g1-m1");
const QString kLuca = QStringLiteral("g1-m2");

// Encodes a plain 64 by 64 image in memory, so the sheet gets a real picture in the format asked
// for. QBuffer writes straight into the byte array, which is therefore complete once save returns,
// before the buffer is closed.
QByteArray pictureBytes(const char* format) {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x99, 0xff));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Types into a search box as a person does (the box reacts to edits).
void typeInto(AppSearchField* field, const QString& text) {
    field->input()->setText(text);
    // QLineEdit::setText emits textChanged but not textEdited, which Qt keeps for edits by the
    // user. Without this line the text would stand in the box and the filter would not run.
    Q_EMIT field->input()->textEdited(text);
}

// Signs the client in for each test and gives it lookups by label, object name or property. The
// lookups skip hidden widgets and return null when nothing matches, so a test can assert absence
// as well as presence.
class GroupSheetsTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without a
        // signed-in session.
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        settle();
    }
    void TearDown() override {
        // The window goes before the base's own teardown, while the counters still exist: the
        // callbacks given to the group sheet hold `this` and write to them.
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    // A visible widget of that object name whose property has the value.
    template <typename T = QWidget>
    T* shownWith(const QString& name, const char* property, const QString& value) const {
        // The search covers all descendants of the window, so hidden widgets with the same name
        // are passed over. The property is compared as text; one that is not set reads as an empty
        // string and would match an empty value.
        for (T* w : window->findChildren<T*>(name))
            if (w->isVisible() && w->property(property).toString() == value) return w;
        return nullptr;
    }
    // The label must match in full, and the first visible row wins. Rows of an open menu are found
    // this way too, as they also live under the window.
    chat_sheet::ListRow* row(const QString& label) const {
        for (auto* r : window->findChildren<chat_sheet::ListRow*>())
            if (r->isVisible() && r->label() == label) return r;
        return nullptr;
    }
    AppActionButton* button(const QString& label) const {
        for (auto* b : window->findChildren<AppActionButton*>())
            if (b->isVisible() && b->label() == label) return b;
        return nullptr;
    }
    // A card rebuilt after an answer shows its new pills on the loop's next turn.
    chat_sheet::PillButton* pill(const QString& name) const {
        // The outcome of the wait is not used: on a time-out the second lookup gives null and the
        // caller sees that. Ask for the pill again after each change instead of keeping the
        // pointer, since a rebuild can replace the widget.
        waitUntil([&] { return shown<chat_sheet::PillButton>(name) != nullptr; });
        return shown<chat_sheet::PillButton>(name);
    }
    // Activates the widget by a direct call, with no mouse event, then lets the loop settle so
    // that the next line sees the effect. A null widget fails the test but returns only from this
    // helper; the test body goes on. A widget that is neither of the two kinds is not activated.
    void tap(QWidget* w) {
        ASSERT_NE(w, nullptr);
        if (auto* k = qobject_cast<KitPressable*>(w))
            k->activate();
        else if (auto* t = qobject_cast<ChatTapBox*>(w))
            t->tap();
        settle();
    }
    // Returns false on a time-out, so callers wrap it in ASSERT_TRUE before they tap the row.
    bool waitRow(const QString& label) {
        return waitUntil([&] { return row(label) != nullptr; });
    }
    bool waitButton(const QString& label) {
        return waitUntil([&] { return button(label) != nullptr; });
    }
    // Gives an empty object when no such request was made. A comparison with an expected body then
    // fails cleanly, but a check that a key is missing would pass, so it needs a positive check on
    // the same body beside it.
    QJsonObject lastBody(const QString& method, const QString& path) const {
        const auto list = backend.requests(method, path);
        return list.isEmpty() ? QJsonObject() : list.last().jsonObject();
    }

    // Opens the group sheet and returns it once loaded, or null if it never finishes loading;
    // callers assert on that. Counters and groupDone start afresh, so request and callback counts
    // refer to this opening.
    GroupInfoSheet* openGroup(const QString& id) {
        onChanged = 0;
        onLeft = 0;
        groupDone.reset();
        const std::function<void()> changed = [this] {
            ++onChanged;
            // Notes how many loads of the group had been asked for when the change was reported.
            // With one load for opening, a value of 1 means the callback ran before the sheet
            // reloaded itself.
            getsAtChange = backend.count(QStringLiteral("GET"), QStringLiteral("/api/messages/groups/") + groupId);
        };
        const std::function<void()> left = [this] { ++onLeft; };
        // The callback reads this member when it runs, not when it is created, so it is enough to
        // set it before the sheet is started.
        groupId = id;
        testsupport::start(showGroupInfoSheet(window.get(), c(), id, changed, left), groupDone);
        // The sheet appears before its data, so being visible is not enough: the administrator's
        // controls and member rows depend on the loaded group.
        if (!waitUntil([&] { return shown<GroupInfoSheet>(QStringLiteral("groupInfoSheet")) &&
                                    !shown<GroupInfoSheet>(QStringLiteral("groupInfoSheet"))->isLoading(); }))
            return nullptr;
        settle();
        return shown<GroupInfoSheet>(QStringLiteral("groupInfoSheet"));
    }
    int onChanged = 0;
    int onLeft = 0;
    // Stays -1 until a change is reported, which cannot be mistaken for a count of zero requests.
    int getsAtChange = -1;
    QString groupId;
    // A member and not a local of openGroup, because the flow ends long after openGroup has
    // returned.
    testsupport::Pending<std::monostate> groupDone;
};

TEST_F(GroupSheetsTest, ANewGroupIsMadeOfTheFriendsTickedWithItsNameDescriptionAndPhoto) {
    testsupport::Pending<std::optional<QJsonObject>> created;
    // The value is optional twice over: the outer one is whether the flow delivered a result, the
    // inner one whether that result is a group.
    testsupport::start(showCreateGroupFlow(window.get(), c()), created);
    ASSERT_TRUE(waitUntil([&] {
        auto* s = shown<CreateGroupSheet>(QStringLiteral("createGroupSheet"));
        return s && !s->isLoading();
    }));
    auto* sheet = shown<CreateGroupSheet>(QStringLiteral("createGroupSheet"));
    ASSERT_EQ(sheet->friends().size(), 3) << "Luca, Marco and Sara";
    EXPECT_EQ(sheet->nextButton()->label(), QStringLiteral("Seleziona i membri"));
    EXPECT_FALSE(sheet->nextButton()->isOn());

    struct Search {
        const char* query;
        // The number of friends left by the query. "   " counts as no query and keeps all 3; "
        // SARA " is trimmed and matched without regard to case, giving 1; "conti" finds the
        // surname. "zz" must stay last with 0, as the empty text is read right after the loop.
        int shown;
    } searches[] = {{"   ", 3}, {"  SARA ", 1}, {"conti", 1}, {"sara.milano", 0}, {"zz", 0}};
    for (const Search& s : searches) {
        typeInto(sheet->searchField(), QString::fromUtf8(s.query));
        settle();
        EXPECT_EQ(sheet->filteredFriends().size(), s.shown) << s.query << " (the name only, not the username)";
    }
    EXPECT_EQ(sheet->emptyText(), QStringLiteral("Nessun risultato"));
    // Sara ticked, then hidden by the search: her chip stays; then Luca.
    typeInto(sheet->searchField(), QStringLiteral("sara"));
    settle();
    tap(shownWith(QStringLiteral("groupFriendRow"), "friendName", QStringLiteral("Sara Conti")));
    typeInto(sheet->searchField(), QStringLiteral("luca"));
    settle();
    EXPECT_NE(shownWith(QStringLiteral("groupChip"), "friendId", kSara), nullptr) << "a hidden pick keeps its chip";
    tap(shownWith(QStringLiteral("groupFriendRow"), "friendName", QStringLiteral("Luca Moretti")));
    // Sara was ticked first, so she comes first. The list follows the ticks and not the order of
    // the rows, and the request body further down is held to the same order.
    EXPECT_EQ(sheet->selectedIds(), (QStringList{kSara, kLuca}));
    EXPECT_EQ(sheet->nextButton()->label(), QStringLiteral("Avanti (2)"));
    sheet->goToDetails();
    settle();
    // Two ticked friends plus the creator, who is not among the selected ids: 2 + 1 = 3.
    EXPECT_EQ(sheet->memberCountLabel()->text(), QStringLiteral("3 membri"));
    EXPECT_FALSE(sheet->createButton()->isOn());
    sheet->nameField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(sheet->createButton()->isOn()) << "a name of spaces";
    sheet->nameField()->setText(QStringLiteral("  Corsa al parco  "));
    EXPECT_TRUE(sheet->createButton()->isOn());
    // The upper-case extension is deliberate: the upload request below must carry "png".
    sheet->setPhoto(pictureBytes("PNG"), QStringLiteral("gruppo.PNG"));
    // Back to the picker and forward again: everything kept.
    sheet->goBack();
    sheet->goToDetails();
    // The field keeps the spaces as typed; trimming happens only in what is sent, where the name
    // becomes "Corsa al parco".
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("  Corsa al parco  "));
    EXPECT_EQ(sheet->selectedIds().size(), 2);

    // A refused creation keeps everything and says why.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/messages/groups"),
                   fake::Reply::detail(422, QStringLiteral("Troppi gruppi per oggi")), 1);
    // The scripted 422 serves one request. This tap uses it up, so the second tap below reaches
    // the backend's normal answer with nothing typed again.
    tap(sheet->createButton());
    ASSERT_TRUE(waitToast(QStringLiteral("Troppi gruppi per oggi")));
    EXPECT_FALSE(sheet->isCreating());
    // Step 1 is the details page: the refusal must not throw the person back to the picker.
    EXPECT_EQ(sheet->step(), 1);
    EXPECT_TRUE(sheet->createButton()->isOn());

    tap(sheet->createButton());
    ASSERT_TRUE(waitUntil([&] { return created.done; }));
    // Both levels are checked before the double dereference below, which would be undefined on an
    // empty optional.
    ASSERT_TRUE(created.value && *created.value);
    const QJsonObject group = **created.value;
    EXPECT_EQ(group.value("group_name").toString(), QStringLiteral("Corsa al parco"));
    const auto uploads = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/uploads/signed-url"));
    ASSERT_FALSE(uploads.isEmpty());
    // The last upload is read because the refused attempt may have made one too; how many there
    // were in total is left open here.
    EXPECT_EQ(uploads.last().jsonObject().value("ext").toString(), QStringLiteral("png"));
    EXPECT_EQ(uploads.last().jsonObject().value("kind").toString(), QStringLiteral("chat_image"));
    const QJsonObject body = lastBody(QStringLiteral("POST"), QStringLiteral("/api/messages/groups"));
    EXPECT_EQ(body.value("name").toString(), QStringLiteral("Corsa al parco"));
    EXPECT_EQ(body.value("member_ids").toArray(), (QJsonArray{kSara, kLuca})) << "in the order ticked, the creator left out";
    EXPECT_FALSE(body.contains("description")) << "an empty description is not sent";
    EXPECT_FALSE(body.value("photo_object_path").toString().isEmpty());
    // The request names only the two friends, yet the backend's group has three members with the
    // creator first: she is added on the server's side.
    EXPECT_EQ(backend.gym().chat().membersOf(group.value("id").toString()), (QStringList{kGiulia, kSara, kLuca}));
}

// Runs the whole flow twice, with a photo and without. The description is typed with spaces around
// it in both turns, so its trimming is checked along the way.
TEST_F(GroupSheetsTest, APhotoThatIsNotAPngIsSentAsJpegAndNoPhotoSendsNoPath) {
    struct Case {
        const char* file;
        // A null extension marks the turn without a photo: setPhoto is then not called and the
        // file name serves only the trace. "copertina.webp" must go up as "jpg", so the extension
        // sent is not simply copied from the name.
        const char* ext;
    } cases[] = {{"copertina.webp", "jpg"}, {"", nullptr}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        // Forgets the first turn's requests; otherwise its upload would still be counted in the
        // second, where none is expected.
        backend.clearRequests();
        testsupport::Pending<std::optional<QJsonObject>> created;
        testsupport::start(showCreateGroupFlow(window.get(), c()), created);
        ASSERT_TRUE(waitUntil([&] {
            auto* s = shown<CreateGroupSheet>(QStringLiteral("createGroupSheet"));
            return s && !s->isLoading();
        }));
        auto* sheet = shown<CreateGroupSheet>(QStringLiteral("createGroupSheet"));
        sheet->toggle(kMarco);
        sheet->goToDetails();
        sheet->nameField()->setText(QStringLiteral("Allenamento"));
        sheet->descriptionField()->setPlainText(QStringLiteral("  Il giovedì sera  "));
        if (k.ext) sheet->setPhoto(pictureBytes("JPEG"), QString::fromLatin1(k.file));
        tap(sheet->createButton());
        ASSERT_TRUE(waitUntil([&] { return created.done; }));
        const QJsonObject body = lastBody(QStringLiteral("POST"), QStringLiteral("/api/messages/groups"));
        EXPECT_EQ(body.value("description").toString(), QStringLiteral("Il giovedì sera"));
        const auto uploads = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/uploads/signed-url"));
        if (k.ext) {
            // Exactly one can be asked for here, unlike in the test above, since the list was
            // cleared and the creation is tried once.
            ASSERT_EQ(uploads.size(), 1);
            EXPECT_EQ(uploads.first().jsonObject().value("ext").toString(), QString::fromLatin1(k.ext));
            EXPECT_TRUE(body.contains("photo_object_path"));
        } else {
            EXPECT_TRUE(uploads.isEmpty());
            EXPECT_FALSE(body.contains("photo_object_path"));
        }
    }
}

// Closed while its photo goes up: the sheet is gone and no group is made
// behind the person's back when the upload ends.
TEST_F(GroupSheetsTest, ASheetClosedDuringThePhotoUploadMakesNoGroup) {
    testsupport::Pending<std::optional<QJsonObject>> created;
    testsupport::start(showCreateGroupFlow(window.get(), c()), created);
    ASSERT_TRUE(waitUntil([&] {
        auto* s = shown<CreateGroupSheet>(QStringLiteral("createGroupSheet"));
        return s && !s->isLoading();
    }));
    // A QPointer turns null when the sheet is deleted, which is what the wait below looks for. A
    // plain pointer would dangle and could not be tested.
    QPointer<CreateGroupSheet> sheet = shown<CreateGroupSheet>(QStringLiteral("createGroupSheet"));
    sheet->toggle(kMarco);
    sheet->goToDetails();
    sheet->nameField()->setText(QStringLiteral("Allenamento"));
    sheet->setPhoto(pictureBytes("PNG"), QStringLiteral("gruppo.png"));
    const QString signing = QStringLiteral("/api/uploads/signed-url");
    // Must come before the tap, or the answer could arrive before the sheet is closed. Only the
    // signing path is held; other requests are answered as usual.
    backend.setAnswersHeld(true, signing);
    tap(sheet->createButton());
    // The request has now reached the backend and waits there, so the sheet is closed in the
    // middle of the upload and not before it began.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(signing) == 1; }));
    ASSERT_TRUE(popRoute(sheet));
    ASSERT_TRUE(waitUntil([&] {
        // Objects marked with deleteLater need not be deleted while events are spun from inside a
        // test, so these deletions are delivered by hand. Without this the sheet could be closed
        // and still not null until the wait timed out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return sheet.isNull() && created.done;
    }));
    // Holding ends first, then the waiting answer goes out, and settle gives whatever follows it
    // time to run. Only after that does a count of zero creations mean anything.
    backend.setAnswersHeld(false, signing);
    backend.releaseHeld();
    settle();
    // Accepts both ways of ending without a group: no value at all, or a value that holds none.
    EXPECT_FALSE(created.value && *created.value);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/messages/groups")), 0);
}

// Each successful change raises onChanged by one, from 1 for the rename to 5 for the removal. The
// waits name the exact count, so a step added in the middle shifts all the numbers after it.
TEST_F(GroupSheetsTest, AnAdministratorRenamesDescribesAddsPromotesAndRemoves) {
    GroupInfoSheet* sheet = openGroup(QStringLiteral("grp-3"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->amAdmin());
    EXPECT_NE(shown<QWidget>(QStringLiteral("groupInfoRenameIcon")), nullptr);
    ASSERT_NE(pill(QStringLiteral("groupInfoAdd")), nullptr);
    EXPECT_EQ(shownWith(QStringLiteral("groupMemberRow"), "userId", kGiulia)->property("title").toString(), QStringLiteral("Tu"));
    const QString path = QStringLiteral("/api/messages/groups/grp-3");

    // Rename: a blank name sends nothing; a name is sent trimmed; the callback runs before the reload.
    for (const char* typed : {"   ", "  Corsa del sabato mattina  "}) {
        // The blank name goes first. Had it been sent, the number of PATCH requests after the loop
        // would be 2 and not 1.
        tap(shown<QWidget>(QStringLiteral("groupInfoNameRow")));
        ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("groupRenameField")));
        shown<QLineEdit>(QStringLiteral("groupRenameField"))->setText(QString::fromUtf8(typed));
        tap(button(QStringLiteral("Salva")));
    }
    // Both conditions are needed: the callback runs before the reload, so the counter alone would
    // let the test go on while the sheet is still loading.
    ASSERT_TRUE(waitUntil([&] { return onChanged == 1 && !sheet->isBusy(); }));
    EXPECT_EQ(backend.count(QStringLiteral("PATCH"), path), 1) << "the blank name sent nothing";
    EXPECT_EQ(lastBody(QStringLiteral("PATCH"), path), (QJsonObject{{"name", "Corsa del sabato mattina"}}));
    EXPECT_EQ(getsAtChange, 1) << "the callback before the sheet's own reload";
    // One load on opening and one after the rename. The blank name caused none.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), path), 2);
    EXPECT_EQ(sheet->info()->value("group_name").toString(), QStringLiteral("Corsa del sabato mattina"));

    // A blank description clears it.
    tap(shown<QWidget>(QStringLiteral("groupInfoDescription")));
    ASSERT_TRUE(waitShown<QPlainTextEdit>(QStringLiteral("groupDescriptionField")));
    shown<QPlainTextEdit>(QStringLiteral("groupDescriptionField"))->setPlainText(QStringLiteral("   "));
    tap(button(QStringLiteral("Salva")));
    ASSERT_TRUE(waitUntil([&] { return onChanged == 2 && !sheet->isBusy(); }));
    // Spaces are trimmed to an empty text, and here the empty text is sent, because it is what
    // clears the stored description. On creation an empty description is left out instead.
    EXPECT_EQ(lastBody(QStringLiteral("PATCH"), path), (QJsonObject{{"description", ""}}));

    // Adding: only Marco is a friend outside the group; "Aggiungi" follows the ticks.
    tap(pill(QStringLiteral("groupInfoAdd")));
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("groupCandidate")));
    EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("groupCandidate")).size(), 1);
    auto* confirm = shown<AppActionButton>(QStringLiteral("groupAddConfirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(confirm->isShownEnabled());
    auto* marco = shown<ChatTapBox>(QStringLiteral("groupCandidate"));
    // Taps on the box directly, as the button must follow each tick at once. Three taps in all,
    // on, off and on again, leave Marco ticked for the confirmation.
    marco->tap();
    EXPECT_TRUE(confirm->isShownEnabled());
    marco->tap();
    EXPECT_FALSE(confirm->isShownEnabled());
    marco->tap();
    tap(confirm);
    ASSERT_TRUE(waitUntil([&] { return onChanged == 3 && !sheet->isBusy(); }));
    EXPECT_EQ(lastBody(QStringLiteral("POST"), path + QStringLiteral("/members")), (QJsonObject{{"user_ids", QJsonArray{kMarco}}}));
    settle();
    // Now every friend is a member.
    tap(pill(QStringLiteral("groupInfoAdd")));
    // With no candidate left a toast takes the place of the picker.
    ASSERT_TRUE(waitToast(QStringLiteral("Tutti i tuoi amici sono già nel gruppo")));

    // Sara, a member: "Rendi admin" then the removal of Luca.
    tap(shownWith(QStringLiteral("groupMemberRow"), "userId", kSara));
    // The menu depends on the member: this entry is there because Sara is not yet an
    // administrator. After the promotion below, the same row opens a menu without it.
    ASSERT_TRUE(waitRow(QStringLiteral("Rendi admin")));
    EXPECT_NE(row(QStringLiteral("Vedi profilo")), nullptr);
    EXPECT_NE(row(QStringLiteral("Messaggia")), nullptr);
    EXPECT_NE(row(QStringLiteral("Rimuovi dal gruppo")), nullptr);
    tap(row(QStringLiteral("Rendi admin")));
    ASSERT_TRUE(waitUntil([&] { return onChanged == 4 && !sheet->isBusy(); }));
    EXPECT_EQ(lastBody(QStringLiteral("POST"), path + QStringLiteral("/promote")), (QJsonObject{{"user_id", kSara}}));
    settle();
    // Another administrator: no "Rendi admin", still "Rimuovi dal gruppo".
    tap(shownWith(QStringLiteral("groupMemberRow"), "userId", kSara));
    ASSERT_TRUE(waitRow(QStringLiteral("Rimuovi dal gruppo")));
    EXPECT_EQ(row(QStringLiteral("Rendi admin")), nullptr);
    // Choosing a message here also gets the member menu out of the way; Luca's row is looked up in
    // the group sheet next.
    tap(row(QStringLiteral("Messaggia")));
    settle();
    tap(shownWith(QStringLiteral("groupMemberRow"), "userId", kLuca));
    ASSERT_TRUE(waitRow(QStringLiteral("Rimuovi dal gruppo")));
    tap(row(QStringLiteral("Rimuovi dal gruppo")));
    ASSERT_TRUE(waitUntil([&] { return onChanged == 5 && !sheet->isBusy(); }));
    // The removed member is named in the path and not in a body. The line after asks the backend's
    // own membership, so a row merely gone from the sheet would not pass.
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), path + QStringLiteral("/members/") + kLuca), 1);
    EXPECT_FALSE(backend.gym().chat().membersOf(QStringLiteral("grp-3")).contains(kLuca));
    // Tapping one's own row opens nothing.
    tap(shownWith(QStringLiteral("groupMemberRow"), "userId", kGiulia));
    EXPECT_EQ(row(QStringLiteral("Vedi profilo")), nullptr);
}

// Holds one change open to show that a second is dropped, not queued, then has the backend refuse
// two more.
TEST_F(GroupSheetsTest, OneChangeAtATimeAndARefusalChangesNothing) {
    GroupInfoSheet* sheet = openGroup(QStringLiteral("grp-3"));
    ASSERT_NE(sheet, nullptr);
    const QString mutePath = QStringLiteral("/api/messages/conversations/grp-3/mute");
    // "Finché non le riattivo": muted, without hours; held on its way, nothing else starts.
    backend.setAnswersHeld(true, mutePath);
    tap(pill(QStringLiteral("groupInfoMute")));
    ASSERT_TRUE(waitRow(QStringLiteral("Finché non le riattivo")));
    tap(row(QStringLiteral("Finché non le riattivo")));
    // From here the mute is sent but unanswered, the state in which the sheet has to count as
    // busy.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(mutePath) == 1; }));
    EXPECT_TRUE(sheet->isBusy());
    const auto* leave = shown<chat_sheet::ListRow>(QStringLiteral("groupInfoLeave"));
    EXPECT_FALSE(leave->isActive()) << "leaving is off while busy";
    // Calls the method directly, past the widgets, so it is the sheet's own busy check that stops
    // the second change and not just a disabled row. It returns without sending anything.
    testsupport::run(sheet->promote(kSara));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/messages/groups/grp-3/promote")), 0);
    backend.setAnswersHeld(false, mutePath);
    backend.releaseHeld(mutePath);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy() && onChanged == 1; }));
    // No "hours" key at all: its absence is what makes the mute last until it is lifted.
    EXPECT_EQ(lastBody(QStringLiteral("POST"), mutePath), (QJsonObject{{"muted", true}}));
    settle();
    ASSERT_NE(pill(QStringLiteral("groupInfoMute")), nullptr);
    EXPECT_EQ(pill(QStringLiteral("groupInfoMute"))->label(), QStringLiteral("Riattiva"));

    // A refusal: the server's sentence, no callback, nothing reloaded.
    const int gets = backend.count(QStringLiteral("GET"), QStringLiteral("/api/messages/groups/grp-3"));
    backend.script(QStringLiteral("POST"), mutePath, fake::Reply::detail(500, QStringLiteral("Servizio non disponibile")), 1);
    // The group is muted now, so the pill sends the request to lift it at once, with no choice of
    // time, and the scripted 500 meets that request.
    tap(pill(QStringLiteral("groupInfoMute")));
    ASSERT_TRUE(waitToast(QStringLiteral("Servizio non disponibile")));
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy(); }));
    EXPECT_EQ(onChanged, 1);
    // Compared with the count taken just before the refusal, so the earlier reload after the mute
    // does not matter.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/messages/groups/grp-3")), gets);
    EXPECT_EQ(pill(QStringLiteral("groupInfoMute"))->label(), QStringLiteral("Riattiva"));

    // The last administrator may not leave: the sheet stays open and onLeft does not run.
    tap(shown<QWidget>(QStringLiteral("groupInfoLeave")));
    ASSERT_TRUE(waitButton(QStringLiteral("Esci")));
    tap(button(QStringLiteral("Esci")));
    // Giulia is still the only administrator here, since the promotion of Sara above was never
    // sent.
    ASSERT_TRUE(waitToast(QStringLiteral("Nomina un altro amministratore prima di uscire")));
    EXPECT_EQ(onLeft, 0);
    EXPECT_NE(shown<GroupInfoSheet>(QStringLiteral("groupInfoSheet")), nullptr);
}

// The counterpart of the administrator's test, in a group where the same person is an ordinary
// member.
TEST_F(GroupSheetsTest, AMemberSeesNoAdministratorControlsAndLeaves) {
    GroupInfoSheet* sheet = openGroup(QStringLiteral("grp-1"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->amAdmin());
    EXPECT_EQ(shown<QWidget>(QStringLiteral("groupInfoRenameIcon")), nullptr);
    // Uses shown and not pill, which would wait out its whole time limit for something that is
    // expected to be missing.
    EXPECT_EQ(shown<chat_sheet::PillButton>(QStringLiteral("groupInfoAdd")), nullptr);
    // Taps on the name and the photo do nothing.
    tap(shown<QWidget>(QStringLiteral("groupInfoNameRow")));
    tap(shown<QWidget>(QStringLiteral("groupInfoPhoto")));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("groupRenameField")), nullptr);
    // An administrator's row: only the profile and a message.
    tap(shownWith(QStringLiteral("groupMemberRow"), "userId", kSara));
    ASSERT_TRUE(waitRow(QStringLiteral("Messaggia")));
    // Means something only because "Messaggia" was waited for first: the menu is open, so a
    // missing row is truly not offered.
    EXPECT_EQ(row(QStringLiteral("Rimuovi dal gruppo")), nullptr);
    EXPECT_EQ(row(QStringLiteral("Rendi admin")), nullptr);
    // The row stands for the menu it lies in, so the menu closes and the group sheet below it
    // stays.
    OverlayRoute::pop(row(QStringLiteral("Messaggia")));
    settle();

    tap(shown<QWidget>(QStringLiteral("groupInfoLeave")));
    ASSERT_TRUE(waitButton(QStringLiteral("Esci")));
    tap(button(QStringLiteral("Esci")));
    ASSERT_TRUE(waitUntil([&] { return groupDone.done; })) << "the sheet closes";
    EXPECT_EQ(onLeft, 1);
    // Leaving is reported through onLeft alone. It uses the same kind of request as removing a
    // member, with one's own id in the path.
    EXPECT_EQ(onChanged, 0);
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), QStringLiteral("/api/messages/groups/grp-1/members/") + kGiulia), 1);
    EXPECT_FALSE(backend.gym().chat().membersOf(QStringLiteral("grp-1")).contains(kGiulia));
}

TEST_F(GroupSheetsTest, TheContactCardMutesForAChosenTimeAndBlocksAfterAsking) {
    // The callback holds this local by reference, so it has to outlive the card's use of it.
    int changes = 0;
    testsupport::Pending<std::monostate> done;
    const std::function<void()> changed = [&changes] { ++changes; };
    testsupport::start(showContactInfoSheet(window.get(), c(), QStringLiteral("c-13"), QStringLiteral("Sara Conti"), changed,
                                            std::nullopt, kSara),
                       done);
    // The card is built again with the profile once it comes; its new parts
    // show on the loop's next turn.
    ASSERT_TRUE(waitUntil([&] {
        auto* s = shown<ContactInfoSheet>(QStringLiteral("contactInfoSheet"));
        // The bio is set before the rebuilt card is visible, so both are awaited; stopping at the
        // first could leave the test looking at a card about to be replaced.
        return s && s->bio().has_value() && shown<QWidget>(QStringLiteral("contactBio"));
    })) << "the profile's bio on the card";
    settle();
    auto* card = shown<ContactInfoSheet>(QStringLiteral("contactInfoSheet"));
    EXPECT_EQ(shown<QWidget>(QStringLiteral("contactRole")), nullptr) << "a client has no label";
    const QString mutePath = QStringLiteral("/api/messages/conversations/c-13/mute");

    struct Mute {
        const char* row;
        // The whole body expected for that row. A week is given in hours, 7 * 24 = 168, and the
        // open-ended choice has no "hours".
        QJsonObject body;
    } mutes[] = {{"8 ore", {{"muted", true}, {"hours", 8}}},
                 {"1 settimana", {{"muted", true}, {"hours", 168}}},
                 {"Finché non le riattivo", {{"muted", true}}}};
    for (const Mute& m : mutes) {
        SCOPED_TRACE(m.row);
        // Read again on every turn, so whatever the unmuting at the end of a turn adds to the
        // counter does not disturb the next comparison.
        const int before = changes;
        tap(pill(QStringLiteral("contactMute")));
        ASSERT_TRUE(waitRow(QString::fromUtf8(m.row)));
        tap(row(QString::fromUtf8(m.row)));
        ASSERT_TRUE(waitToast(QStringLiteral("Chat silenziata")));
        ASSERT_TRUE(waitUntil([&] { return card->isMuted() && !card->isBusy(); }));
        EXPECT_EQ(lastBody(QStringLiteral("POST"), mutePath), m.body);
        EXPECT_EQ(changes, before + 1);
        // A muted chat is unmuted straight away, without the picker. It also puts the card back
        // for the next turn, which needs the picker to open.
        tap(pill(QStringLiteral("contactMute")));
        ASSERT_TRUE(waitUntil([&] { return !card->isMuted() && !card->isBusy(); }));
        EXPECT_EQ(lastBody(QStringLiteral("POST"), mutePath), (QJsonObject{{"muted", false}}));
    }
    // A dismissed picker sends nothing.
    const int mutesSent = backend.count(QStringLiteral("POST"), mutePath);
    tap(pill(QStringLiteral("contactMute")));
    ASSERT_TRUE(waitRow(QStringLiteral("8 ore")));
    OverlayRoute::pop(row(QStringLiteral("8 ore")));
    settle();
    // The same count as before the picker was opened, since the loop above has already sent
    // several mutes on this path.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), mutePath), mutesSent);

    // The text of a failure: a non-empty "detail" text, else "Operazione non riuscita".
    struct Failure {
        // Four answers, one of them with a usable text. The others fall back to the general
        // sentence for different reasons: an empty detail, a detail that is a list and not text,
        // and a body that is not JSON.
        fake::Reply reply;
        const char* toast;
    } failures[] = {
        {fake::Reply::detail(403, QStringLiteral("Conversazione bloccata")), "Conversazione bloccata"},
        {fake::Reply::detail(400, QString()), "Operazione non riuscita"},
        {fake::Reply::json(QJsonObject{{"detail", QJsonArray{"a", "b"}}}, 422), "Operazione non riuscita"},
        {fake::Reply::text("errore", 500), "Operazione non riuscita"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.toast);
        // Scripted for a single request on each turn. As every attempt fails, the chat stays
        // unmuted and the next tap opens the picker again.
        backend.script(QStringLiteral("POST"), mutePath, f.reply, 1);
        tap(pill(QStringLiteral("contactMute")));
        ASSERT_TRUE(waitRow(QStringLiteral("8 ore")));
        tap(row(QStringLiteral("8 ore")));
        ASSERT_TRUE(waitToast(QString::fromUtf8(f.toast)));
        ASSERT_TRUE(waitUntil([&] { return !card->isBusy(); }));
        EXPECT_FALSE(card->isMuted());
    }

    // Blocking asks first; "Annulla" sends nothing.
    const QString blockPath = QStringLiteral("/api/users/") + kSara + QStringLiteral("/block");
    tap(shown<QWidget>(QStringLiteral("contactBlock")));
    ASSERT_TRUE(waitButton(QStringLiteral("Annulla")));
    tap(button(QStringLiteral("Annulla")));
    // tap has already let the loop settle, so a request sent in spite of "Annulla" would be
    // counted by now.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), blockPath), 0);
    tap(shown<QWidget>(QStringLiteral("contactBlock")));
    ASSERT_TRUE(waitButton(QStringLiteral("Blocca")));
    tap(button(QStringLiteral("Blocca")));
    ASSERT_TRUE(waitToast(QStringLiteral("Utente bloccato")));
    ASSERT_TRUE(waitUntil([&] { return card->isBlocked() && !card->isBusy(); }));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), blockPath), 1);
    // The same row now offers the opposite action, which is why the next tap on it unblocks. That
    // one asks nothing and goes straight to the toast.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("contactBlock"))->property("label").toString(), QStringLiteral("Sblocca Sara Conti"));
    EXPECT_FALSE(backend.gym().chat().areFriends(kGiulia, kSara)) << "blocking ends the friendship";
    tap(shown<QWidget>(QStringLiteral("contactBlock")));
    ASSERT_TRUE(waitToast(QStringLiteral("Utente sbloccato")));
    ASSERT_TRUE(waitUntil([&] { return !card->isBlocked() && !card->isBusy(); }));
    // Unblocking is a DELETE on the path that blocking posts to.
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), blockPath), 1);
}

// Shows the preview for four conversations and compares the actions offered, order included.
TEST_F(GroupSheetsTest, TheAvatarPreviewOffersWhatTheConversationAllows) {
    // Three things decide the actions: an id is needed for "mute", and for "info" on a group; an
    // open callback is needed for "open"; a single person gets "profile" and "block", which a
    // group does not. A group without an id is left with none.
    struct Case {
        QJsonObject summary;
        bool openChat;
        QStringList keys;
    } cases[] = {
        {{{"id", "c-13"}, {"other_user_id", kSara}, {"other_user_name", "Sara Conti"}}, true, {"open", "profile", "mute", "block"}},
        {{{"other_user_id", kSara}, {"other_user_name", "Sara Conti"}}, false, {"profile", "block"}},
        {{{"id", "grp-1"}, {"is_group", true}, {"group_name", "Sala pesi 6:30"}}, false, {"info", "mute"}},
        {{{"is_group", true}, {"group_name", "Senza id"}}, false, {}},
    };
    for (const Case& k : cases) {
        // Only one of the two names is set in each summary, so joining them gives the name of the
        // case.
        SCOPED_TRACE(k.summary.value("other_user_name").toString().toStdString() + k.summary.value("group_name").toString().toStdString());
        backend.clearRequests();
        // New on every turn and held by reference in the callbacks, so each turn has to wait for
        // the flow to end before it leaves the loop body.
        int changes = 0, opened = 0;
        const std::function<void()> changed = [&changes] { ++changes; };
        // An empty function, not one that does nothing, tells the preview there is no chat to
        // open, and the "open" action is then left out.
        const std::function<void()> open = k.openChat ? std::function<void()>([&opened] { ++opened; }) : std::function<void()>();
        testsupport::Pending<std::monostate> done;
        testsupport::start(showAvatarActionPreview(window.get(), c(), k.summary, changed, open), done);
        ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("avatarPreview")));
        QStringList keys;
        for (QWidget* a : window->findChildren<QWidget*>(QStringLiteral("avatarPreviewAction")))
            if (a->isVisible()) keys.append(a->property("key").toString());
        EXPECT_EQ(keys, k.keys);
        EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/users/me/blocks")),
                  k.summary.value("is_group").toBool() ? 0 : 1)
            << "groups fetch no blocked ids";
        // Of the four cases only the first comes in here: the second has no "mute" and the third
        // is a group.
        if (k.keys.contains("mute") && !k.summary.value("is_group").toBool()) {
            // Mute: the dialog goes first, then the picker; the change callback runs after it.
            tap(shownWith<ChatTapBox>(QStringLiteral("avatarPreviewAction"), "key", QStringLiteral("mute")));
            ASSERT_TRUE(waitRow(QStringLiteral("8 ore")));
            EXPECT_EQ(shown<QWidget>(QStringLiteral("avatarPreview")), nullptr);
            tap(row(QStringLiteral("8 ore")));
            // The flow ends only after the mute has been dealt with, so the callback count and the
            // request body can be read directly afterwards.
            ASSERT_TRUE(waitUntil([&] { return done.done; }));
            EXPECT_EQ(changes, 1);
            EXPECT_EQ(lastBody(QStringLiteral("POST"), QStringLiteral("/api/messages/conversations/c-13/mute")),
                      (QJsonObject{{"muted", true}, {"hours", 8}}));
            EXPECT_EQ(opened, 0);
        } else {
            OverlayRoute::pop(window->findChild<QWidget*>(QStringLiteral("avatarPreview")));
            ASSERT_TRUE(waitUntil([&] { return done.done; }));
            // Closing the preview without choosing anything must not be reported as a change.
            EXPECT_EQ(changes, 0);
        }
    }
}

}  // namespace
