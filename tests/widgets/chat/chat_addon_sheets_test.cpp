// The chat's pickers as a person meets them: the attach tiles of every role,
// the item picker's search, the poll composer's limits and its result, the
// forward picker's destinations, states and results, the message request
// banner and the entry of a new row (with motion on and off).

#include "../overlay_fixture.h"

#include "config/app_colors.h"
#include "support/animation_time.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/chat/chat_attach_sheets.h"
#include "widgets/chat/chat_forward_picker.h"
#include "widgets/chat_parts.h"
#include "widgets/chat/chat_poll_composer.h"
#include "widgets/chat/chat_request_banner.h"
#include "widgets/chat/chat_row_entry.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/search_field.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>


using testsupport::waitUntil;

namespace {

// Shared ground for the tests below: make() puts a sheet into the fixture's window, and the other
// helpers feed it input or data. Sheets become children of that window, so one a test doesn't
// delete goes with its parent, and one it does delete takes itself off the parent's child list.
class ChatAddonSheetsTest : public testsupport::OverlayWindowTest {
protected:
    template <typename T>
    T* make(T* sheet) {
        // setParent() hides a widget in Qt, so show() has to come after it. The fixed 560 x 600
        // gives layout checks a known width, and settle() runs before the sheet is handed back so
        // that callers can read geometry and visibility straight away.
        sheet->setParent(window.get());
        sheet->setGeometry(0, 0, 560, 600);
        sheet->show();
        settle();
        return sheet;
    }
    static QStringList labelsOf(const AttachMenuSheet* menu) {
        QStringList out;
        for (const AttachMenuEntry& e : menu->entries()) out.append(e.label);
        return out;
    }
    // Types into a search box as a person does (the box reacts to edits, not to setText).
    static void typeInto(AppSearchField* field, const QString& text) {
        // QLineEdit emits textEdited for a user's edits but not for setText(), so the signal is
        // sent by hand. The text goes in first, so that the field and the signal carry the same
        // query when the search runs.
        field->input()->setText(text);
        Q_EMIT field->input()->textEdited(text);
    }
    // Calls tap() directly, with no mouse event or hit test. The cast is unchecked, so the widget
    // has to be a ChatTapBox. A null one fails the test, but ASSERT_NE returns from this helper
    // alone and the calling test runs on.
    static void tapOn(QWidget* w) {
        ASSERT_NE(w, nullptr);
        static_cast<ChatTapBox*>(w)->tap();
    }
    // Item i is titled "Scheda i" with the subtitle "i+3 esercizi", so nine items run from "3
    // esercizi" to "11 esercizi". The nested "_raw" object is there to show that a pick hands back
    // the parts the row has no use for.
    static QList<QJsonObject> pickerItems(int n) {
        QList<QJsonObject> items;
        for (int i = 0; i < n; ++i)
            items.append({{"id", QString::number(i)},
                          {"title", QStringLiteral("Scheda %1").arg(i)},
                          {"subtitle", QStringLiteral("%1 esercizi").arg(i + 3)},
                          {"_raw", QJsonObject{{"k", i}}}});
        return items;
    }
};

// Checks attachMenuEntries() as plain data for each role first, then opens real sheets for tints,
// taps and layout. An empty role gets the client's tiles, and the camera flag puts two tiles in
// front without changing the rest.
TEST_F(ChatAddonSheetsTest, TheAttachMenuShowsTheTilesOfEachRoleInOrder) {
    struct Case {
        const char* role;
        bool camera;
        QStringList labels;
    } cases[] = {
        {"client", false, {"Galleria", "Documento", "Contatto", "Sondaggio", "Dieta", "Workout", "Split", "Post salvato"}},
        {"", false, {"Galleria", "Documento", "Contatto", "Sondaggio", "Dieta", "Workout", "Split", "Post salvato"}},
        {"trainer", false, {"Galleria", "Documento", "Contatto", "Sondaggio", "Workout", "Split", "Post salvato"}},
        {"nutritionist", false, {"Galleria", "Documento", "Contatto", "Sondaggio", "Post salvato"}},
        {"owner", false, {"Galleria", "Documento", "Contatto", "Sondaggio", "Post salvato"}},
        {"staff", false, {"Galleria", "Documento", "Contatto", "Sondaggio"}},
        {"staff", true, {"Fotocamera", "Videocamera", "Galleria", "Documento", "Contatto", "Sondaggio"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.role) + (c.camera ? " with camera" : ""));
        const AttachMenuSettings settings = attachMenuSettingsFor(QString::fromLatin1(c.role), c.camera);
        QStringList labels;
        for (const AttachMenuEntry& e : attachMenuEntries(settings)) labels.append(e.label);
        // Comparing whole lists checks the order as well as the content, so moving a tile fails
        // here just as dropping one does.
        EXPECT_EQ(labels, c.labels);
    }
    // The trainer's menu: the workout tile in the accent, the others in their own tints; a tap answers the key.
    QString picked;
    auto* menu = make(new AttachMenuSheet(attachMenuSettingsFor(QStringLiteral("trainer"), false),
                                          [&picked](const QString& key) { picked = key; }));
    for (const AttachMenuEntry& e : menu->entries()) {
        if (e.key == QLatin1String("workout"))
            EXPECT_EQ(e.tint, AppColors::primary());
        else
            EXPECT_NE(e.tint, AppColors::primary()) << e.key.toStdString();
    }
    // Index 3 follows from the trainer's row in the table: Galleria 0, Documento 1, Contatto 2,
    // Sondaggio 3. A tile added before it shifts the index.
    EXPECT_EQ(menu->entries().at(3).tint, QColor::fromRgb(0xFFC107)) << "Sondaggio";
    clickOn(menu->tile(QStringLiteral("split")));
    EXPECT_EQ(picked, QStringLiteral("split"));
    delete menu;
    // Four columns: the staff's four tiles fill one row.
    auto* staff = make(new AttachMenuSheet(attachMenuSettingsFor(QStringLiteral("staff"), false), {}));
    QList<int> tops;
    // Tiles in one row share the same top edge, so the set of tops shrinks to one value; a second
    // row would add another.
    for (const AttachMenuEntry& e : staff->entries()) tops.append(staff->tile(e.key)->geometry().top());
    EXPECT_EQ(QSet<int>(tops.begin(), tops.end()).size(), 1) << "one row of four";
    // A single tile would also give one top, so the count of four is what makes the check above
    // prove a full row.
    EXPECT_EQ(labelsOf(staff).size(), 4);
}

// Pins the limit on both sides: eight items give a null searchField(), nine give a box. The second
// half follows one item from search to tap to callback.
TEST_F(ChatAddonSheetsTest, TheItemPickerSearchesOnlyLongListsAndGivesBackTheVeryItem) {
    auto* eight = make(new ChatItemPickerSheet(QStringLiteral("Condividi workout"), QStringLiteral("activity"), pickerItems(8),
                                               true, {}));
    EXPECT_EQ(eight->searchField(), nullptr) << "eight items: no search box";
    // Deleted before the next picker opens, because find() below is given an object name and no
    // sheet, and both pickers have rows of the same name.
    delete eight;

    std::optional<QJsonObject> picked;
    QList<QJsonObject> items = pickerItems(9);
    // insert() replaces the value of an existing key, so item 4 is no longer "Scheda 4" and is the
    // one item that "gambe" can match. Its image key is present but empty, which is not the same
    // as having no key.
    items[4].insert("title", "Gambe e glutei");
    items[4].insert("image", "");
    auto* picker = make(new ChatItemPickerSheet(QStringLiteral("Condividi workout"), QStringLiteral("activity"), items, false,
                                                [&picked](const QJsonObject& item) { picked = item; }));
    ASSERT_NE(picker->searchField(), nullptr) << "nine items: a search box";
    // The queries run one after another on the same sheet, each starting from the last one's
    // result. "  GAMBE  " needs trimming and case folding, "11 esercizi" matches the subtitle of
    // item 8 (8 + 3), and the empty query after "zzz" shows that all nine rows come back from the
    // empty state.
    struct Case {
        const char* query;
        int shown;
    } cases[] = {{"  GAMBE  ", 1}, {"11 esercizi", 1}, {"esercizi", 9}, {"zzz", 0}, {"", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        typeInto(picker->searchField(), QString::fromUtf8(c.query));
        settle();
        EXPECT_EQ(picker->visibleItems().size(), c.shown);
        auto* empty = find<QWidget>(QStringLiteral("chatEmptyState"));
        EXPECT_EQ(empty != nullptr, c.shown == 0);
        // The text is read as a Qt property, so the test doesn't depend on the widget's class. A
        // property that doesn't exist would read as an empty string and fail the comparison.
        if (empty) { EXPECT_EQ(empty->property("text").toString(), QStringLiteral("Nessun risultato")); }
    }
    // An empty picture shows the picker's icon, not an empty picture.
    typeInto(picker->searchField(), QStringLiteral("gambe"));
    settle();
    // The filter leaves one row, so the row found by name is item 4's, the one with the empty
    // image.
    auto* row = find<QWidget>(QStringLiteral("chatPickerRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<QWidget*>(QStringLiteral("chatPickerImage")), nullptr);
    EXPECT_NE(row->findChild<QWidget*>(QStringLiteral("chatPickerDisc")), nullptr);
    clickOn(row);
    ASSERT_TRUE(picked.has_value());
    // QJsonObject compares by content, nested values included, so "_raw" with k = 4 and the empty
    // image have to come back unchanged along with the title.
    EXPECT_EQ(*picked, items.at(4)) << "the map itself, keys carried through";
}

// One composer is carried through the whole test: validity first, then removing and adding fields,
// then the result. Later steps build on the fields left by earlier ones, so their order matters.
TEST_F(ChatAddonSheetsTest, ThePollComposerTakesTwoToTenDistinctOptions) {
    std::optional<QJsonObject> created;
    auto* poll = make(new PollComposerSheet([&created](const QJsonObject& p) { created = p; }));
    ASSERT_EQ(poll->optionFields().size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NE(poll->removeButtonOf(i), nullptr) << "three fields: each removable";
    EXPECT_FALSE(poll->createButton()->isOn());

    // Blank options don't count: the first case has three fields, two of them filled, and can be
    // created. A question of spaces counts as empty, and one filled option is too few. In the last
    // case " lunedì " equals "Lunedì" once trimmed and case-folded; two distinct options would
    // remain, yet the duplicate blocks creation instead of being merged.
    struct Case {
        const char* question;
        QStringList options;
        bool canCreate;
        bool duplicates;
    } cases[] = {
        {"Che giorno?", {"  Lunedì  ", "", "Giovedì"}, true, false},
        {"   ", {"Lunedì", "Giovedì", ""}, false, false},
        {"Che giorno?", {"Lunedì", "", ""}, false, false},
        {"Che giorno?", {"Lunedì", " lunedì ", "Giovedì"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        poll->questionField()->setText(QString::fromUtf8(c.question));
        // Every case rewrites all three fields, so nothing typed for one case leaks into the next.
        // Unlike the search box, the composer is expected to follow setText() alone.
        for (int i = 0; i < 3; ++i) poll->optionFields().at(i)->setText(c.options.at(i));
        settle();
        EXPECT_EQ(poll->canCreate(), c.canCreate);
        EXPECT_EQ(poll->createButton()->isOn(), c.canCreate);
        // isVisible() is true only when the parents are visible too, so this relies on make()
        // having shown the sheet.
        EXPECT_EQ(poll->duplicateNotice()->isVisible(), c.duplicates);
        if (c.duplicates) { EXPECT_EQ(poll->optionFields().at(1)->text(), QStringLiteral(" lunedì ")) << "kept as typed"; }
    }

    // Removing the second of three keeps the others and renumbers the hints; two left: no remove buttons.
    poll->questionField()->setText(QStringLiteral("  Allenamento di sabato?  "));
    poll->optionFields().at(0)->setText(QStringLiteral("Corsa"));
    poll->optionFields().at(1)->setText(QStringLiteral("Via"));
    poll->optionFields().at(2)->setText(QStringLiteral("Pesi"));
    // Taking out index 1 drops "Via" and moves "Pesi" from index 2 to 1. That shows the chosen
    // field goes, and not simply the last one.
    tapOn(poll->removeButtonOf(1));
    settle();
    // An ASSERT, because at(1) below would be out of range with fewer than two fields.
    ASSERT_EQ(poll->optionFields().size(), 2);
    EXPECT_EQ(poll->optionFields().at(0)->text(), QStringLiteral("Corsa"));
    EXPECT_EQ(poll->optionFields().at(1)->text(), QStringLiteral("Pesi"));
    EXPECT_EQ(poll->optionFields().at(1)->placeholderText(), QStringLiteral("Opzione 2"));
    EXPECT_EQ(poll->removeButtonOf(0), nullptr);
    EXPECT_EQ(poll->removeButtonOf(1), nullptr);

    // Up to ten fields: then "Aggiungi opzione" goes; removing one brings it back.
    for (int guard = 0; guard < 10 && poll->optionFields().size() < 10; ++guard) {
        ASSERT_TRUE(poll->addButton()->isVisible());
        tapOn(poll->addButton());
        settle();
    }
    ASSERT_EQ(poll->optionFields().size(), 10);
    EXPECT_FALSE(poll->addButton()->isVisible());
    // Indexes start at 0, so 9 is the tenth field, one of the blank ones. "Corsa" and "Pesi" stay
    // in the first two places for the result below.
    poll->removeOption(9);
    settle();
    EXPECT_TRUE(poll->addButton()->isVisible());

    poll->multipleSwitch()->toggle();
    settle();
    poll->createButton()->activate();
    ASSERT_TRUE(created.has_value());
    // Nine fields are open by now, but the seven blank ones are left out and the spaces around the
    // question are gone. Key order plays no part in the comparison.
    const QJsonObject expected{{"question", "Allenamento di sabato?"}, {"options", QJsonArray{"Corsa", "Pesi"}}, {"multiple", true}};
    EXPECT_EQ(*created, expected);
    const QJsonObject payload{{"question", "Allenamento di sabato?"},
                              {"options", QJsonArray{QJsonObject{{"id", 0}, {"text", "Corsa"}}, QJsonObject{{"id", 1}, {"text", "Pesi"}}}},
                              {"multiple", true},
                              {"votes", QJsonObject()}};
    // pollPayloadFor() turns each option text into an object whose id is its position, counted
    // from 0, and adds an empty votes object.
    EXPECT_EQ(pollPayloadFor(*created), payload);
    QJsonObject single = *created;
    // A string in place of a boolean has to come out as false. Since a missing key would read as
    // undefined, not as false, this also checks that "multiple" is written at all.
    single.insert("multiple", "yes");
    EXPECT_EQ(pollPayloadFor(single).value("multiple"), QJsonValue(false)) << "true only when the poll says true";
}

// Works on the picker's static functions alone, with no sheet open: normalize() cleans the list,
// targetKey() names an entry, filter() searches and gridMetrics() sizes the grid.
TEST_F(ChatAddonSheetsTest, TheForwardPickerListsEachDestinationOnce) {
    // Seven entries come down to three. The second repeats person u-1 and is dropped; the group
    // whose id is also u-1 stays, because group keys carry the prefix "g:". The group without an
    // id, the person without other_user_id and the bare number have no usable key and are skipped.
    const QJsonArray list{
        QJsonObject{{"id", "c-1"}, {"other_user_id", "u-1"}, {"other_user_name", "Sara Conti"}},
        QJsonObject{{"id", "c-9"}, {"other_user_id", "u-1"}, {"other_user_name", "Sara (doppione)"}},
        QJsonObject{{"id", "grp-1"}, {"is_group", true}, {"other_user_name", "Sala pesi 6:30"}},
        QJsonObject{{"id", "u-1"}, {"is_group", true}, {"other_user_name", "Un gruppo con l'id di una persona"}},
        QJsonObject{{"is_group", true}, {"other_user_name", "Senza id"}},
        QJsonObject{{"id", "c-3"}, {"other_user_name", "Senza persona"}},
        QJsonValue(42),
    };
    const QList<QJsonObject> all = ForwardPickerSheet::normalize(list, true);
    QStringList keys;
    for (const QJsonObject& m : all) keys.append(ForwardPickerSheet::targetKey(m));
    // The extra parentheses are needed: the preprocessor doesn't treat braces as grouping, so the
    // commas in the list would split it into several macro arguments. The same goes for the other
    // bracketed lists in this file.
    EXPECT_EQ(keys, (QStringList{"u-1", "g:grp-1", "g:u-1"}));
    EXPECT_EQ(all.first().value("other_user_name").toString(), QStringLiteral("Sara Conti")) << "the first one wins";
    // Of the three entries kept above, two are groups, which leaves Sara alone.
    EXPECT_EQ(ForwardPickerSheet::normalize(list, false).size(), 1) << "no groups when they are excluded";
    EXPECT_TRUE(ForwardPickerSheet::normalize(std::nullopt, true).isEmpty());
    EXPECT_EQ(ForwardPickerSheet::filter(all, QStringLiteral("  SALA ")).size(), 1);
    EXPECT_EQ(ForwardPickerSheet::filter({QJsonObject{{"other_user_id", "x"}}}, QStringLiteral("utente")).size(), 0)
        << "a missing name never matches";

    // At 200 the avatar shrinks to 52 while three columns stay. From 360 on it holds at 78 and
    // extra width goes into columns, with five at 1200.
    struct Grid {
        double width;
        int columns;
        double avatar;
    } grids[] = {{200, 3, 52}, {360, 3, 78}, {480, 4, 78}, {1200, 5, 78}};
    for (const Grid& g : grids) {
        const auto m = ForwardPickerSheet::gridMetrics(g.width);
        EXPECT_EQ(m.columns, g.columns) << g.width;
        EXPECT_DOUBLE_EQ(m.avatar, g.avatar) << g.width;
    }
}

// Each part opens a sheet, lets its loader finish and checks what is shown. The settings are
// shared: the first two parts have no cached list, and those after it gets set start from two
// people.
TEST_F(ChatAddonSheetsTest, TheForwardPickerShowsTheCachedListThenTheFreshOne) {
    // The loader answers when the test lets it (the virtual clock moved past
    // its wait), with the list or a failure.
    constexpr qint64 kHeldMs = 60 * 60 * 1000;
    // Holds what the loader will give: no value means a failure, an empty array means a successful
    // answer with nobody in it. The loader captures the pointer by value, so every copy of it
    // reads the same answer. Clearing it takes answer->reset(); answer.reset() would let go of the
    // pointer itself.
    auto answer = std::make_shared<std::optional<QJsonArray>>();
    const auto heldLoader = [answer]() -> QCoro::Task<QJsonArray> {
        co_await core::Clock::instance().sleep(kHeldMs);
        // The answer is read after the sleep, not when the sheet opens, so a value set between
        // opening and release() is the one that counts.
        if (!*answer) throw std::runtime_error("offline");
        co_return **answer;
    };
    ForwardPickerSettings settings;
    settings.title = QStringLiteral("Inoltra a");
    settings.loader = heldLoader;
    const auto openHeld = [&](const ForwardPickerSettings& s) {
        auto* sheet = make(new ForwardPickerSheet(s, {}));
        return sheet;
    };
    const auto release = [&](ForwardPickerSheet* sheet) {
        // The spy has to be listening before the clock moves, or a signal sent during advance()
        // would be missed. The result is false if no signal comes, which is why callers wrap
        // release() in ASSERT_TRUE.
        QSignalSpy changed(sheet, &ForwardPickerSheet::targetsChanged);
        EXPECT_EQ(changed.count(), 0) << "nothing answers before the clock moves";
        clock.advance(kHeldMs);
        return waitUntil([&] { return changed.count() > 0; });
    };

    // No cached list, the loader still on its way: a spinner; an empty answer: "Nessuna conversazione".
    auto* empty = openHeld(settings);
    EXPECT_TRUE(empty->isLoading());
    *answer = QJsonArray();
    ASSERT_TRUE(release(empty));
    EXPECT_FALSE(empty->isLoading());
    EXPECT_EQ(empty->emptyText(), QStringLiteral("Nessuna conversazione"));
    delete empty;

    // A failing loader: "Errore di caricamento" without a cached list; with one, the entries stay.
    answer->reset();
    // The answer has just been cleared, so this loader throws once the clock moves. targetsChanged
    // is expected after a failure too; release() waits for it.
    auto* failing = openHeld(settings);
    ASSERT_TRUE(release(failing));
    EXPECT_TRUE(failing->hasFailed());
    EXPECT_EQ(failing->emptyText(), QStringLiteral("Errore di caricamento"));
    delete failing;

    settings.initial = QJsonArray{QJsonObject{{"id", "c-1"}, {"other_user_id", "u-1"}, {"other_user_name", "Sara Conti"}},
                                  QJsonObject{{"id", "c-2"}, {"other_user_id", "u-2"}, {"other_user_name", "Luca Moretti"}}};
    // The answer is still cleared, so this refresh fails as well. The difference lies in the
    // cached list, which has to survive with both entries and leave hasFailed() false.
    auto* cached = openHeld(settings);
    EXPECT_FALSE(cached->isLoading()) << "the cached entries show at once";
    cached->toggle(QStringLiteral("u-1"));
    cached->toggle(QStringLiteral("u-2"));
    EXPECT_EQ(cached->sendButton()->label(), QStringLiteral("Inoltra (2)"));
    ASSERT_TRUE(release(cached));
    EXPECT_FALSE(cached->hasFailed()) << "a failed refresh never replaces what is shown";
    EXPECT_EQ(cached->targets().size(), 2);
    EXPECT_EQ(cached->emptyText(), QString());
    delete cached;

    // The fresh list drops a ticked person it no longer has; the count follows.
    *answer = QJsonArray{QJsonObject{{"id", "c-2"}, {"other_user_id", "u-2"}, {"other_user_name", "Luca Moretti"}}};
    // Both people are ticked from the cached list before the fresh one arrives with u-2 alone. The
    // tick on u-1 has to go with its entry, or the count would include someone no longer listed.
    // With one tick left the label drops its number: "Inoltra (2)" becomes "Inoltra".
    auto* refreshed = openHeld(settings);
    refreshed->toggle(QStringLiteral("u-1"));
    refreshed->toggle(QStringLiteral("u-2"));
    ASSERT_TRUE(release(refreshed));
    EXPECT_EQ(refreshed->selected(), QSet<QString>{QStringLiteral("u-2")});
    EXPECT_EQ(refreshed->sendButton()->label(), QStringLiteral("Inoltra"));
    delete refreshed;
}

// The same callback and array type carry all three answers: the chosen destinations, the
// destinations followed by a note, or a single object naming a side action. No loader is set, so
// the initial list is all the sheet has.
TEST_F(ChatAddonSheetsTest, TheForwardPickerAnswersInItsThreeForms) {
    const QJsonArray conversations{
        QJsonObject{{"id", "c-1"}, {"other_user_id", "u-1"}, {"other_user_name", "Sara Conti"}},
        QJsonObject{{"id", "grp-1"}, {"is_group", true}, {"other_user_name", "Sala pesi 6:30"}},
        QJsonObject{{"id", "c-2"}, {"other_user_id", "u-2"}, {"other_user_name", "Luca Moretti"}},
    };
    ForwardPickerSettings list;
    list.title = QStringLiteral("Inoltra a");
    list.initial = conversations;
    std::optional<QJsonArray> done;
    auto* sheet = make(new ForwardPickerSheet(list, [&done](const QJsonArray& r) { done = r; }));
    EXPECT_FALSE(sheet->sendBarShown()) << "nothing ticked: no button";
    sheet->toggle(QStringLiteral("u-2"));
    EXPECT_TRUE(sheet->sendBarShown());
    EXPECT_EQ(sheet->sendButton()->label(), QStringLiteral("Inoltra"));
    sheet->toggle(QStringLiteral("u-2"));
    EXPECT_FALSE(sheet->sendBarShown()) << "unticking hides it again";
    // Ticked, then searched away: still sent, in list order.
    sheet->toggle(QStringLiteral("u-2"));
    sheet->toggle(QStringLiteral("g:grp-1"));
    sheet->setQuery(QStringLiteral("sala"));
    EXPECT_EQ(sheet->visibleTargets().size(), 1);
    sheet->send();
    ASSERT_TRUE(done.has_value());
    // u-2 was ticked before the group, yet the group comes first, as in the list. The search for
    // "sala" hides u-2 without unticking it. What comes back are the full conversation objects,
    // not their keys.
    EXPECT_EQ(*done, (QJsonArray{conversations.at(1), conversations.at(2)}));
    EXPECT_EQ(sheet->noteField(), nullptr) << "no note in the list layout";
    delete sheet;

    // The grid with two side actions: actions while nothing is ticked, then the note and "Invia".
    ForwardPickerSettings grid = list;
    grid.grid = true;
    grid.title = QStringLiteral("Invia a");
    grid.actions = {{QStringLiteral("link-45deg"), QStringLiteral("copy"), QStringLiteral("Copia link"), false},
                    {QStringLiteral("share"), QStringLiteral("share"), QStringLiteral("Condividi"), true}};
    done.reset();
    auto* post = make(new ForwardPickerSheet(grid, [&done](const QJsonArray& r) { done = r; }));
    // In the grid the actions row and the note field take turns: ticking the first destination
    // hides the one and shows the other.
    ASSERT_NE(post->actionsRow(), nullptr);
    EXPECT_TRUE(post->actionsRow()->isVisible());
    post->toggle(QStringLiteral("u-1"));
    settle();
    EXPECT_FALSE(post->actionsRow()->isVisible());
    EXPECT_TRUE(post->noteField()->isVisible());
    EXPECT_EQ(post->sendButton()->label(), QStringLiteral("Invia"));
    post->toggle(QStringLiteral("u-2"));
    EXPECT_EQ(post->sendButton()->label(), QStringLiteral("Invia (2)"));
    post->noteField()->setText(QStringLiteral("   "));
    post->send();
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->size(), 2) << "a note of spaces adds nothing";
    // Cleared before each new send, so that has_value() can't pass on the previous answer. The
    // sheet stays usable after send(), which lets one sheet serve several results.
    done.reset();
    post->noteField()->setText(QStringLiteral("  Guarda questo!  "));
    post->send();
    ASSERT_TRUE(done.has_value());
    // The note travels as the last element of the same array, trimmed, under its own key
    // "__message__". Whoever reads the result has to tell it apart from a destination.
    EXPECT_EQ(done->last().toObject(), (QJsonObject{{"__message__", "Guarda questo!"}}));
    post->toggle(QStringLiteral("u-1"));
    post->toggle(QStringLiteral("u-2"));
    settle();
    EXPECT_TRUE(post->actionsRow()->isVisible()) << "unticking all brings the actions back";
    done.reset();
    QWidget* share = nullptr;
    // Actions share one object name and are told apart by their "key" property, the second value
    // in each action set above. That same key comes back in the answer.
    for (QWidget* w : post->actionsRow()->findChildren<QWidget*>(QStringLiteral("forwardAction")))
        if (w->property("key").toString() == QLatin1String("share")) share = w;
    ASSERT_NE(share, nullptr);
    static_cast<KitPressable*>(share)->activate();
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(*done, (QJsonArray{QJsonObject{{"__action__", "share"}}}));
}

// Direction decides the lock: an outgoing request locks the composer whether pending or rejected,
// an incoming one leaves it open. Buttons appear for incoming and pending alone; a rejected
// incoming request keeps its text but loses them. A value that isn't an object is no request at
// all.
TEST_F(ChatAddonSheetsTest, TheRequestBannerSaysWhereTheRequestStands) {
    struct Case {
        QJsonValue request;
        bool banner;
        bool locks;
        const char* text;
        bool buttons;
    } cases[] = {
        {QJsonObject{{"direction", "incoming"}, {"status", "pending"}}, true, false,
         "Elena vuole scriverti. Rispondi o accetta per chattare liberamente.", true},
        {QJsonObject{{"direction", "incoming"}, {"status", "rejected"}}, true, false,
         "Elena vuole scriverti. Rispondi o accetta per chattare liberamente.", false},
        {QJsonObject{{"direction", "outgoing"}, {"status", "pending"}}, true, true,
         "Richiesta inviata: potrai scrivere ancora quando Elena la accetta.", false},
        {QJsonObject{{"direction", "outgoing"}, {"status", "rejected"}}, true, true,
         "Elena ha rifiutato la tua richiesta di messaggio.", false},
        {QJsonValue(QStringLiteral("pending")), false, false, "", false},
        {QJsonValue(), false, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QJsonObject> request = ChatRequestBanner::parse(c.request);
        EXPECT_EQ(request.has_value(), c.banner);
        // locksComposer() takes the optional itself, so having no request is a valid input and
        // means unlocked. It is checked before the continue, which guards the dereferences further
        // down.
        EXPECT_EQ(ChatRequestBanner::locksComposer(request), c.locks);
        if (!request) continue;
        // Declared inside the loop, so each case counts from zero.
        int accepted = 0, declined = 0;
        auto* banner = make(new ChatRequestBanner(*request, QStringLiteral("Elena"), false, [&] { ++accepted; }, [&] { ++declined; }));
        EXPECT_EQ(banner->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(banner->acceptButton() != nullptr, c.buttons);
        if (c.buttons) {
            banner->acceptButton()->activate();
            banner->declineButton()->activate();
            EXPECT_EQ(accepted, 1);
            EXPECT_EQ(declined, 1);
            // While an answer is on its way the buttons do nothing.
            auto* busy = make(new ChatRequestBanner(*request, QStringLiteral("Elena"), true, [&] { ++accepted; }, [&] { ++declined; }));
            // The busy banner raises the same two counters, already at 1 each. A press that got
            // through would take the sum past 2.
            busy->acceptButton()->activate();
            busy->declineButton()->activate();
            EXPECT_EQ(accepted + declined, 2);
            delete busy;
        }
        delete banner;
    }
}

// Tests the frame arithmetic first, which needs no widget, then three entries: an old row, a new
// one without motion and a new one with it.
TEST_F(ChatAddonSheetsTest, ANewRowGrowsIntoPlaceOnceUnlessMotionIsOff) {
    // The frames: zero height and 35 % at the start, own rows from 60 % size shifted right, others' from 92 % shifted left.
    const auto own = ChatRowEntry::frameAt(0, true);
    EXPECT_DOUBLE_EQ(own.heightFactor, 0);
    EXPECT_DOUBLE_EQ(own.opacity, 0.35);
    EXPECT_DOUBLE_EQ(own.dx, 18);
    EXPECT_DOUBLE_EQ(own.dy, 14);
    EXPECT_DOUBLE_EQ(own.scale, 0.6);
    const auto other = ChatRowEntry::frameAt(0, false);
    EXPECT_DOUBLE_EQ(other.dx, -10);
    EXPECT_DOUBLE_EQ(other.scale, 0.92);
    // The last frame has to be neutral, with full height and opacity, no shift and scale 1;
    // otherwise the row would jump when the animation gives way to the real widget.
    const auto end = ChatRowEntry::frameAt(1, false);
    EXPECT_DOUBLE_EQ(end.heightFactor, 1);
    EXPECT_DOUBLE_EQ(end.opacity, 1);
    EXPECT_DOUBLE_EQ(end.dx, 0);
    EXPECT_DOUBLE_EQ(end.scale, 1);

    // Builds a fresh widget for each entry, as a widget can have one parent only. The fixed height
    // of 80 is the full size that the height checks below measure against.
    const auto row = [] {
        auto* w = new QWidget();
        w->setFixedHeight(80);
        return w;
    };
    // Not new: drawn plainly, no animation at all.
    auto* plain = make(new ChatRowEntry(false, true, row()));
    EXPECT_FALSE(plain->isAnimating());
    EXPECT_EQ(plain->heightForWidth(400), 80);
    EXPECT_TRUE(plain->child()->isVisible());

    // Motion off: at full size at once.
    auto* still = make(new ChatRowEntry(true, true, row()));
    ASSERT_TRUE(waitUntil([&] { return still->progress() >= 1; }));
    EXPECT_EQ(still->heightForWidth(400), 80);
    EXPECT_TRUE(still->child()->isVisible());

    // Motion on: the middle of the 240 ms, then settled with nothing left of it.
    AppAnim::setEnabled(true);
    // Set up before the entry is made, so that its animation runs on test time from the start and
    // time.advance() decides how far it gets.
    testsupport::AnimationTime time;
    auto* moving = make(new ChatRowEntry(true, false, row()));
    ASSERT_TRUE(waitUntil([&] { return moving->isAnimating(); }));
    EXPECT_FALSE(moving->child()->isVisible()) << "its picture moves, the row waits";
    // 120 is half of the 240 ms. A linear curve would stand at about 0.5 here, so a progress
    // clearly above that shows the easing.
    ASSERT_TRUE(time.advance(120));
    EXPECT_GT(moving->progress(), 0.5) << "ease-out: past half way at half the time";
    EXPECT_LT(moving->progress(), 1);
    const int middle = moving->heightForWidth(400);
    EXPECT_GT(middle, 0);
    EXPECT_LT(middle, 80);
    // 120 + 200 = 320 ms, well past the end at 240, so the outcome doesn't hang on hitting the
    // last frame exactly.
    ASSERT_TRUE(time.advance(200));
    ASSERT_TRUE(waitUntil([&] { return !moving->isAnimating(); }));
    EXPECT_EQ(moving->heightForWidth(400), 80);
    EXPECT_TRUE(moving->child()->isVisible());
    // The switch isn't tied to this fixture or entry, so it is turned off again for whatever runs
    // next.
    AppAnim::setEnabled(false);
}

}  // namespace
