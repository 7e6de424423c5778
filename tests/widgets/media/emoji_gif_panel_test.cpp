// The emoji, GIF and sticker panel against the demo backend: the emoji
// table and its keyword search in Italian and English, skin tones and
// recents typed into a real input, the GIF search paused on the program
// clock, favourites, the provider switched off, the masonry and a sticker's
// deletion after asking.

#include "widgets/account_sheets_fixture.h"

#include "core/prefs.h"
#include "providers/session_providers.h"
#include "support/fake_chat_groups_data.h"
#include "support/fake_telegram_bot_api.h"
#include "utils/emoji_catalog.h"
#include "widgets/app_dialogs.h"
#include "widgets/media/emoji_gif_panel.h"
#include "widgets/media/emoji_keyboard.h"
#include "widgets/file_pickers.h"
#include "widgets/media/gif_grid.h"
#include "widgets/media/media_favourites.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QImage>
#include <QGuiApplication>
#include <QClipboard>
#include <QBuffer>
#include <QVBoxLayout>

using testsupport::waitUntil;

namespace {

TEST(EmojiCatalogTest, TheTableHoldsTheWholeSetWithItalianAndEnglishWords) {
    // The exact figure means a change to the table that adds or drops an emoji fails here until
    // this number follows it.
    EXPECT_EQ(emoji_catalog::count(), 1870);
    // The sum starts at category 1 because the recent category has no entries in the table: what
    // it shows depends on what was typed.
    int total = 0;
    for (int c = 1; c < emoji_catalog::kCategoryCount; ++c)
        total += int(emoji_catalog::indicesOf(emoji_catalog::Category(c)).size());
    EXPECT_EQ(total, emoji_catalog::count()) << "every emoji in one category";
    EXPECT_TRUE(emoji_catalog::indicesOf(emoji_catalog::Category::recent).isEmpty());
    const int thumbs = emoji_catalog::indexOf(QStringLiteral("👍"));
    // A missing emoji gives a negative index, so the test stops here before using it to read
    // names. The last check of this test compares against the same index.
    ASSERT_GE(thumbs, 0);
    EXPECT_EQ(emoji_catalog::italianNameAt(thumbs), QStringLiteral("pollice in su"));
    EXPECT_EQ(emoji_catalog::englishNameAt(thumbs), QStringLiteral("thumbs up"));
    EXPECT_TRUE(emoji_catalog::takesSkinTone(thumbs));
    EXPECT_EQ(emoji_catalog::categoryAt(emoji_catalog::indexOf(QStringLiteral("🇮🇹"))), emoji_catalog::Category::flags);

    // A null field switches that check off. Rows with only "also" are words that several emoji may
    // share, so they ask for presence among the matches and not for a rank. The "  CUORE " row
    // also covers outer spaces and capitals.
    struct Search {
        const char* query;
        const char* first;  // the best match
        const char* also;   // among the matches
    } searches[] = {
        {"pollice in su", "👍", nullptr},
        {"thumbs up", "👍", nullptr},
        {"  CUORE ", nullptr, "❤️"},
        {"cuore spezzato", "💔", nullptr},
        {"pesi", nullptr, "🏋️"},
        {"caffe", nullptr, "☕"},  // "caffè", accent dropped
        {"bandiera italia", "🇮🇹", nullptr},
        {"hamburger", "🍔", nullptr},
    };
    for (const Search& s : searches) {
        SCOPED_TRACE(s.query);
        const QList<int> hits = emoji_catalog::search(QString::fromUtf8(s.query));
        // The next line reads hits.first(), which must not be called on an empty list. A failure
        // here leaves the whole test, so the remaining rows are not tried.
        ASSERT_FALSE(hits.isEmpty());
        if (s.first) { EXPECT_EQ(emoji_catalog::emojiAt(hits.first()), QString::fromUtf8(s.first)); }
        if (s.also) {
            QStringList all;
            for (int i : hits) all.append(emoji_catalog::emojiAt(i));
            EXPECT_TRUE(all.contains(QString::fromUtf8(s.also))) << all.mid(0, 12).join(u' ').toStdString();
        }
    }
    EXPECT_TRUE(emoji_catalog::search(QStringLiteral("xyzzyqq")).isEmpty());
    // A query of spaces counts as no query and matches nothing, rather than the whole table.
    EXPECT_TRUE(emoji_catalog::search(QStringLiteral("   ")).isEmpty());
    // A word must start a word: "ore" is not inside "cuore".
    for (int i : emoji_catalog::search(QStringLiteral("ore")))
        EXPECT_NE(emoji_catalog::emojiAt(i), QStringLiteral("❤️"));

    // Skin tones go after the first code point; the selector there is dropped.
    EXPECT_EQ(emoji_catalog::withSkinTone(QStringLiteral("👍"), 3), QStringLiteral("👍🏽"));
    // Tones 1 to 5 map to the modifiers U+1F3FB to U+1F3FF. This finger is U+261D followed by the
    // selector U+FE0F; with tone 1 it becomes U+261D U+1F3FB, the modifier taking the selector's
    // place.
    EXPECT_EQ(emoji_catalog::withSkinTone(QStringLiteral("☝️"), 1), QStringLiteral("☝🏻"));
    // This emoji is a person, a zero-width joiner and a laptop. The tone belongs right after the
    // person; appended at the end it would follow the laptop instead.
    EXPECT_EQ(emoji_catalog::withSkinTone(QStringLiteral("🧑‍💻"), 5), QStringLiteral("🧑🏿‍💻"));
    EXPECT_EQ(emoji_catalog::withSkinTone(QStringLiteral("🍔"), 2), QStringLiteral("🍔")) << "no tones for a burger";
    // Looking up a toned emoji finds the entry of its plain form.
    EXPECT_EQ(emoji_catalog::indexOf(QStringLiteral("👍🏽")), thumbs);
}

TEST(EmojiCatalogTest, TheGridPutsEightToSixteenEmojiInARow) {
    // 300 gives the lower bound and 1000 the upper one; only 420, with its 10, falls between the
    // two.
    EXPECT_EQ(EmojiKeyboard::perRow(300), 8);
    EXPECT_EQ(EmojiKeyboard::perRow(420), 10);
    EXPECT_EQ(EmojiKeyboard::perRow(1000), 16);
}

TEST(GifGridRulesTest, CellsKeepTheirProportionAndFillTheShorterColumn) {
    // Width over height, held between 0.6 and 1.8: 500/100 is 5 and comes down to 1.8, 100/500 is
    // 0.2 and goes up to 0.6, 300/200 stays 1.5. A size that is missing, zero or negative gives a
    // square, so no cell gets a zero or negative proportion.
    struct Aspect {
        QJsonObject item;
        double aspect;
    } aspects[] = {{{{"width", 500}, {"height", 100}}, 1.8},
                   {{{"width", 100}, {"height", 500}}, 0.6},
                   {{{"width", 300}, {"height", 200}}, 1.5},
                   {{}, 1},
                   {{{"width", 0}, {"height", 100}}, 1},
                   {{{"width", -3}, {"height", 100}}, 1}};
    for (const Aspect& a : aspects) EXPECT_DOUBLE_EQ(GifGrid::gifAspect(a.item), a.aspect);
    const QJsonObject square{{"width", 100}, {"height", 100}};
    const QJsonObject tall{{"width", 100}, {"height", 200}};
    // The parentheses around the expected list are needed: the macro would otherwise take the
    // comma inside the braces as an argument separator.
    EXPECT_EQ(GifGrid::masonryColumns({square, square}), (QList<int>{0, 1})) << "a tie goes left";
    // Heights in column widths: the tall cell goes left, the next two squares go right because
    // that column is shorter before each of them, bringing it to 2. The left column is then at
    // most 2, so the last square goes there, by height or by the tie rule.
    EXPECT_EQ(GifGrid::masonryColumns({tall, square, square, square}), (QList<int>{0, 1, 1, 0}));
    // An "items" value that is not an array reads as an empty list, and in the next check the bare
    // number 1 is skipped while the object beside it is kept.
    EXPECT_TRUE(GifGrid::itemsOf(QJsonObject{{"items", "none"}}).isEmpty());
    EXPECT_EQ(GifGrid::itemsOf(QJsonObject{{"items", QJsonArray{1, QJsonObject{{"url", "/a.gif"}}}}}).size(), 1);
}

// Each test gets a signed-in demo session and a window with a text input above the panel. What the
// panel hands over is collected in two lists, so a test can check it without a chat.
class EmojiGifPanelTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        // A fatal failure here makes the framework skip the test body, so no test runs with the
        // null panel pointer. TearDown still runs.
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        auto* column = new QVBoxLayout(window.get());
        // The window's layout takes the input and the panel as children of the window, so the raw
        // pointers kept here do not own them and must not be deleted.
        input = new QPlainTextEdit();
        column->addWidget(input);
        const std::function<void(const QString&)> gif = [this](const QString& url) { gifs.append(url); };
        const std::function<void(const QString&)> sticker = [this](const QString& url) { stickers.append(url); };
        panel = new EmojiGifPanel(c(), input, gif, sticker, 330);
        column->addWidget(panel);
        settle();
    }
    void TearDown() override {
        // The window goes first, with the panel in it, and only then does the base class take down
        // its own part.
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    // Opens a tab and returns its grid once the loading is over: 1 is the GIF tab, any other
    // number gives the sticker grid. The wait does not cover the saved list, which tests that need
    // it wait for separately.
    GifGrid* gridOn(int tab) {
        panel->selectTab(tab);
        GifGrid* grid = tab == 1 ? panel->gifGrid() : panel->stickerGrid();
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. A missing grid makes the wait fail and is still returned as null.
        EXPECT_TRUE(waitUntil([&] { return grid && !grid->isLoading(); }));
        settle();
        return grid;
    }
    QPlainTextEdit* input = nullptr;
    EmojiGifPanel* panel = nullptr;
    // The URLs passed to the two callbacks, in the order they came.
    QStringList gifs, stickers;
};

TEST_F(EmojiGifPanelTest, EmojiTypeIntoTheInputWithTheirToneAndBecomeRecent) {
    ASSERT_EQ(panel->tab(), 0);
    EmojiKeyboard* keys = panel->emojiKeyboard();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->category(), 0) << "recent first";
    EXPECT_TRUE(keys->emptyRecent()->isVisible()) << "Nessun emoji recente";
    keys->selectCategory(1);
    ASSERT_FALSE(keys->shownEmoji().isEmpty());
    input->setPlainText(QStringLiteral("Forza"));
    // setPlainText leaves the cursor at the start, so without this move the emoji would land
    // before "Forza".
    input->moveCursor(QTextCursor::End);
    keys->type(QStringLiteral("💪"));
    EXPECT_EQ(input->toPlainText(), QStringLiteral("Forza💪"));
    // Choosing a tone does two things: it types the toned emoji and stores the tone under the
    // plain one, which is the key toneOf is asked with.
    keys->chooseTone(QStringLiteral("👍"), 4);
    EXPECT_EQ(input->toPlainText(), QStringLiteral("Forza💪👍🏾"));
    EXPECT_EQ(keys->toneOf(QStringLiteral("👍")), 4) << "the tone is kept";
    EXPECT_TRUE(keys->shownEmoji().contains(QStringLiteral("👍🏾"))) << "the grid shows the chosen tone";
    // The toned thumb is two code points and four UTF-16 units. Removing a single unit would leave
    // half a surrogate pair in the text.
    keys->backspace();
    EXPECT_EQ(input->toPlainText(), QStringLiteral("Forza💪")) << "backspace takes a whole emoji";
    keys->selectCategory(0);
    // The newest comes first, and the backspace did not take the thumb out of the recents: they
    // record what was typed, not what is still in the input.
    EXPECT_EQ(keys->shownEmoji(), (QStringList{QStringLiteral("👍🏾"), QStringLiteral("💪")}));

    // The search finds Italian words.
    keys->setSearching(true);
    // The recent category is still selected and holds two emoji, so a hit on the ice cream shows
    // that the search goes beyond the category on view.
    keys->searchField()->setText(QStringLiteral("gelato"));
    settle();
    EXPECT_TRUE(keys->shownEmoji().contains(QStringLiteral("🍦")));

    // Recents and tones live in the preferences: a new keyboard has them.
    auto prefs = c().read(prefsProvider);
    EmojiKeyboard again(input, prefs);
    EXPECT_EQ(again.recent(), (QStringList{QStringLiteral("👍🏾"), QStringLiteral("💪")}));
    EXPECT_EQ(again.toneOf(QStringLiteral("👍")), 4);
    // With the two recents already there, 40 more have to overfill the list, which then stays at
    // its limit. If kMaxRecent is raised near that number, this loop must grow with it.
    for (int i = 0; i < 40; ++i) again.type(emoji_catalog::emojiAt(i));
    EXPECT_EQ(again.recent().size(), EmojiKeyboard::kMaxRecent);
}

TEST_F(EmojiGifPanelTest, TheGifSearchWaitsForTheLastKeystrokeAndTheTapHandsTheUrlOver) {
    GifGrid* grid = gridOn(1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/messages/gif/trending")), 1);
    EXPECT_EQ(grid->results().size(), 12);
    ASSERT_FALSE(grid->cells().isEmpty());
    const QString search = QStringLiteral("/api/messages/gif/search");
    for (const char* typed : {"s", "sq", "squ", "squat"}) {
        grid->searchField()->setText(QString::fromLatin1(typed));
        // 200 ms is shorter than the search's pause, so each new text arrives before the previous
        // one is looked up. By the end 800 ms have passed on the program clock with no request.
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 200));
    }
    EXPECT_EQ(backend.count(QStringLiteral("GET"), search), 0) << "still typing";
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return backend.count(QStringLiteral("GET"), search) == 1; }));
    // The request being counted does not mean its answer is in the grid yet, hence a second wait
    // on the loading flag and the single match.
    ASSERT_TRUE(waitUntil([&] { return !grid->isLoading() && grid->results().size() == 1; }));
    // Only the final text is sent; the three shorter ones never became requests.
    EXPECT_EQ(backend.requests(QStringLiteral("GET"), search).last().queryValue(QStringLiteral("q")).value_or(QString()), QStringLiteral("squat"));
    settle();
    // Spaces only: trending again.
    grid->searchField()->setText(QStringLiteral("   "));
    // The count going from 1 to 2 shows that the trending list is asked for again, not kept from
    // the first load.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return backend.count(QStringLiteral("GET"), QStringLiteral("/api/messages/gif/trending")) == 2;
    }));
    ASSERT_TRUE(waitUntil([&] { return !grid->isLoading() && grid->results().size() == 12; }));
    settle();
    grid->pick(grid->results().first());
    EXPECT_EQ(gifs, QStringList{grid->results().first().value("url").toString()});
    // This item has a preview but no "url". The preview is not used in its place.
    grid->pick(QJsonObject{{"preview", "/media/demo/gif-x.gif"}});
    EXPECT_EQ(gifs.size(), 1) << "no URL: nothing handed over";
}

TEST_F(EmojiGifPanelTest, HoldingAGifStarsItAndTheFavouritesViewListsIt) {
    GifGrid* grid = gridOn(1);
    EXPECT_FALSE(grid->toggleRow()->isVisible()) << "nothing saved: no toggle";
    const QJsonObject first = grid->results().first();
    // The flag tells hold where the item was held: false in the results, true in the favourites
    // view further down.
    testsupport::run(grid->hold(first, false));
    ASSERT_TRUE(waitUntil([&] { return grid->saved().size() == 1; }));
    settle();
    const QJsonObject favourite = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/messages/gifs/favorites")).last().jsonObject();
    EXPECT_EQ(favourite.value("url"), first.value("url"));
    // The size is saved along with the URL; without it gifAspect would fall back to a square cell.
    EXPECT_EQ(favourite.value("width"), first.value("width"));
    EXPECT_TRUE(grid->toggleRow()->isVisible());
    grid->setFavouritesView(true);
    settle();
    // One cell against the twelve trending results: the view replaces the results and does not add
    // to them.
    EXPECT_EQ(grid->cells().size(), 1);
    // Holding it there removes it at once; the emptied list goes back to the results.
    testsupport::run(grid->hold(grid->saved().first(), true));
    ASSERT_TRUE(waitUntil([&] { return grid->saved().isEmpty(); }));
    // Nobody switched the view off: the grid does so itself when the last favourite goes. The
    // toggle is hidden too, so staying in the view would leave no way back.
    EXPECT_FALSE(grid->favouritesView());
    EXPECT_FALSE(grid->toggleRow()->isVisible());
}

TEST_F(EmojiGifPanelTest, WithoutAProviderTheGridSaysSoAndAFailedSearchShowsNothing) {
    // Must come before the tab is opened, because the grid learns about the provider from the
    // answer to its first load.
    fake::setGifProviderConfigured(backend.gym(), false);
    GifGrid* gif = gridOn(1);
    EXPECT_FALSE(gif->isConfigured());
    EXPECT_EQ(gif->bodyText(), QStringLiteral("GIF non ancora disponibili"));
    GifGrid* sticker = gridOn(2);
    EXPECT_EQ(sticker->bodyText(), QStringLiteral("Sticker non ancora disponibili"));
    fake::setGifProviderConfigured(backend.gym(), true);
    // The provider is back on, but the search is scripted to fail with a 500, so the grid gets no
    // answer telling it so.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/messages/gif/search"), fake::Reply::detail(500, QStringLiteral("x")), 1);
    // The sticker tab is the one selected now, yet the GIF grid is still alive and searches:
    // changing tab does not destroy it.
    gif->searchField()->setText(QStringLiteral("corsa"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return backend.count(QStringLiteral("GET"), QStringLiteral("/api/messages/gif/search")) == 1;
    }));
    ASSERT_TRUE(waitUntil([&] { return !gif->isLoading(); }));
    // The failed search also clears the list, so the body has its text to show instead of old
    // results.
    EXPECT_TRUE(gif->results().isEmpty());
    EXPECT_EQ(gif->bodyText(), QStringLiteral("GIF non ancora disponibili")) << "the earlier answer still holds";
}

TEST_F(EmojiGifPanelTest, OwnStickersAreSentAndDeletedOnlyAfterAsking) {
    GifGrid* grid = gridOn(2);
    // The three stickers the demo user starts with. The counts in the sticker tests build on this
    // number.
    ASSERT_TRUE(waitUntil([&] { return grid->saved().size() == 3; }));
    settle();
    EXPECT_TRUE(grid->toggleRow()->isVisible());
    grid->setFavouritesView(true);
    settle();
    ASSERT_EQ(grid->cells().size(), 3);
    grid->pick(grid->saved().first());
    EXPECT_EQ(stickers.size(), 1);
    // Deleting asks; "Annulla" keeps it, "Elimina" deletes it and the list reloads.
    const QJsonObject first = grid->saved().first();
    // deleteMine does not finish until the dialog is answered, so it is started and followed
    // through this object. Running it to its end here would wait for a press that comes later.
    testsupport::Pending<std::monostate> asked;
    testsupport::start(grid->deleteMine(first), asked);
    const auto anyButton = [&](const QString& label) {
        // The dialog is looked for among the window's children by its button's label, counting
        // visible buttons only.
        for (auto* b : window->findChildren<AppActionButton*>())
            if (b->isVisible() && b->label() == label) return true;
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return anyButton(QStringLiteral("Elimina")); }));
    auto press = [&](const QString& label) {
        for (auto* b : window->findChildren<AppActionButton*>())
            if (b->isVisible() && b->label() == label) b->activate();
        settle();
    };
    press(QStringLiteral("Annulla"));
    ASSERT_TRUE(waitUntil([&] { return asked.done; }));
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), QStringLiteral("/api/messages/stickers/custom/st-1")), 0);
    // Without the reset, done would still be true from the cancelled attempt and the final wait
    // would no longer depend on the second one.
    asked.reset();
    testsupport::start(grid->deleteMine(first), asked);
    ASSERT_TRUE(waitUntil([&] { return anyButton(QStringLiteral("Elimina")); }));
    press(QStringLiteral("Elimina"));
    ASSERT_TRUE(waitUntil([&] { return asked.done && grid->saved().size() == 2; }));
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), QStringLiteral("/api/messages/stickers/custom/st-1")), 1);
    // A sticker without a name cannot be deleted.
    testsupport::run(grid->deleteMine(QJsonObject{{"url", "/x.webp"}}));
    // An empty name would have produced this path with nothing after the slash. The call above
    // also ends without any button being pressed, so no question is asked.
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), QStringLiteral("/api/messages/stickers/custom/")), 0);
}

// Sticker files over 5 MB on disk are refused by their size before they are
// read (sparse files: no byte written), counted with the ignored ones; the
// others still go.
TEST_F(EmojiGifPanelTest, StickerFilesOverTheLimitOnDiskAreRefusedUnread) {
    GifGrid* grid = gridOn(2);
    ASSERT_TRUE(waitUntil([&] { return grid->saved().size() == 3; }));
    const QString uploads = QStringLiteral("/api/messages/stickers/custom");
    QTemporaryDir dir;
    QFile sparse(dir.filePath(QStringLiteral("enorme.png")));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    // One byte over the limit, the smallest size that must be refused.
    ASSERT_TRUE(sparse.resize(kStickerMaxBytes + 1));
    sparse.close();
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(QColor(0x22, 0xC5, 0x5E));
    const QString small = dir.filePath(QStringLiteral("panca.png"));
    ASSERT_TRUE(image.save(small, "PNG"));
    // The same oversized file with and without a good one beside it: the refused file is counted
    // when something was added, while a pick that adds nothing gets a different message.
    const struct {
        QStringList paths;
        int sent;
        const char* toast;
    } picks[] = {
        {{sparse.fileName(), small}, 1, "Sticker aggiunto · 1 ignorati (solo PNG, WebP, GIF o JPEG fino a 5 MB)"},
        {{sparse.fileName()}, 0, "Nessuno sticker aggiunto: usa PNG, WebP, GIF o JPEG fino a 5 MB"},
    };
    for (const auto& p : picks) {
        SCOPED_TRACE(p.toast);
        setFileDialogForTesting([&p](const FileDialogRequest&) { return p.paths; });
        // The backend's count keeps growing over the rows, so each row compares against its own
        // starting point.
        const int before = backend.count(QStringLiteral("POST"), uploads);
        testsupport::run(grid->addStickerFiles());
        EXPECT_EQ(backend.count(QStringLiteral("POST"), uploads), before + p.sent);
        EXPECT_EQ(toastText(), QString::fromUtf8(p.toast));
    }
    setFileDialogForTesting({});
    EXPECT_FALSE(grid->isImportBusy());
}

TEST_F(EmojiGifPanelTest, StickersComeFromFilesTheClipboardAndTelegramAndUnfitPicturesNeverGo) {
    GifGrid* grid = gridOn(2);
    ASSERT_TRUE(waitUntil([&] { return grid->saved().size() == 3; }));
    const QString uploads = QStringLiteral("/api/messages/stickers/custom");
    const auto png = [](int side) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(QColor(0xFF, 0x6B, 0x35));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    // A batch: a PNG goes; a text file named .png and a picture over 5 MB are ignored without being sent.
    QByteArray huge = png(8);
    // The zeros follow a complete PNG, so the file still begins as a valid picture and its size is
    // what rules it out.
    huge.append(QByteArray(5 * 1024 * 1024, '\0'));
    QList<PickedMedia> files{{png(64), QStringLiteral("pesi.png")},
                             {QByteArray("non sono un'immagine"), QStringLiteral("finto.png")},
                             {huge, QStringLiteral("enorme.png")}};
    testsupport::run(grid->uploadStickerBatch(files));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), uploads), 1);
    EXPECT_EQ(toastText(), QStringLiteral("Sticker aggiunto · 2 ignorati (solo PNG, WebP, GIF o JPEG fino a 5 MB)"));
    // Three at the start plus the one accepted.
    EXPECT_EQ(grid->saved().size(), 4);
    // "Da file" through the system's file dialog: the chosen pictures with bytes go, in order; a cancelled
    // dialog says nothing; files that came without bytes add nothing, and that is said.
    QTemporaryDir dir;
    // Writes a file into the temporary folder and returns its path. The file object closes on
    // return, so the bytes are on disk before the dialog hands the path over.
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString emptyFile = put(QStringLiteral("vuoto.png"), {});
    struct Pick {
        QStringList paths;
        int sent;
        QString toast;
    };
    // An empty toast means that none is expected. In the first row the empty file sits between two
    // good ones: two uploads, and the message counts just those.
    const Pick picks[] = {
        {{put(QStringLiteral("squat.png"), png(48)), emptyFile, put(QStringLiteral("stacco.png"), png(40))}, 2,
         QStringLiteral("2 sticker aggiunti")},
        {{}, 0, QString()},
        {{emptyFile}, 0, QStringLiteral("Nessuno sticker aggiunto")},
    };
    for (const Pick& p : picks) {
        setFileDialogForTesting([&p](const FileDialogRequest&) { return p.paths; });
        const int before = backend.count(QStringLiteral("POST"), uploads);
        // Kept because a cancelled dialog must leave the previous message in place, which is what
        // the empty toast is compared with.
        const QString said = toastText();
        testsupport::run(grid->addStickerFiles());
        EXPECT_EQ(backend.count(QStringLiteral("POST"), uploads), before + p.sent);
        EXPECT_EQ(toastText(), p.toast.isEmpty() ? said : p.toast) << "a cancelled dialog says nothing new";
    }
    setFileDialogForTesting({});
    EXPECT_EQ(grid->saved().size(), 6);
    // The clipboard: nothing on it is said; a picture on it is uploaded as "paste.png".
    QGuiApplication::clipboard()->clear();
    testsupport::run(grid->pasteSticker());
    EXPECT_EQ(toastText(), QStringLiteral("Nessuna immagine negli appunti"));
    QImage copied;
    copied.loadFromData(png(120));
    QGuiApplication::clipboard()->setImage(copied);
    // The system clipboard may take the picture with a delay, so pasting waits until it can be
    // read back.
    ASSERT_TRUE(waitUntil([&] { return !QGuiApplication::clipboard()->image().isNull(); }));
    testsupport::run(grid->pasteSticker());
    ASSERT_EQ(backend.count(QStringLiteral("POST"), uploads), 4) << "one batch file, two from the dialog, the clipboard's";
    bool named = false;
    // The upload is decoded and measured: of the pictures used here only the copied one is 120
    // pixels wide, so an earlier upload could not pass for it.
    for (const fake::FormPart& part : backend.requests(QStringLiteral("POST"), uploads).last().multipartParts())
        if (part.name == QLatin1String("file")) named = part.filename == QLatin1String("paste.png") && QImage::fromData(part.bytes).size() == QSize(120, 120);
    EXPECT_TRUE(named) << "the clipboard's picture, as a PNG";
    EXPECT_EQ(grid->saved().size(), 7);
    // A Telegram pack: the whole pack, the animated ones counted; a refused link says why.
    fake::FakeTelegramBotApi* bot = fake::telegramBotApi(backend.gym());
    ASSERT_NE(bot, nullptr);
    // Clears the log so that the count of nine below covers this import alone.
    bot->clearRequests();
    testsupport::run(grid->importTelegramLink(QStringLiteral("https://t.me/addstickers/PalestraMovara")));
    EXPECT_EQ(toastText(), QStringLiteral("4 sticker importati · 2 animati ignorati"));
    EXPECT_EQ(grid->saved().size(), 11);
    // The backend read the pack through Telegram's Bot API: the set, then the path and the bytes of each picture.
    const QString api = QStringLiteral("/bot") + bot->token();
    // Nine is one call for the set plus two, path and bytes, for each of the four still stickers.
    // The two animated ones cost no call.
    ASSERT_EQ(bot->requests().size(), 9) << bot->requests().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(bot->requests().first(), api + QStringLiteral("/getStickerSet?name=PalestraMovara"));
    EXPECT_TRUE(bot->requests().at(1).startsWith(api + QStringLiteral("/getFile?file_id=")));
    EXPECT_TRUE(bot->requests().at(2).startsWith(QStringLiteral("/file") + api + QStringLiteral("/stickers/file_")));
    EXPECT_TRUE(grid->saved().last().value("url").toString().contains(QLatin1String("/media/stickers/st-")))
        << "the pack's own picture";
    testsupport::run(grid->importTelegramLink(QStringLiteral("https://example.com/pack")));
    EXPECT_EQ(toastText(), QStringLiteral("Link del pacchetto non valido"));
    // A pack of animated and video stickers only brings nothing; one Telegram does not know, the backend's reason.
    testsupport::run(grid->importTelegramLink(QStringLiteral("t.me/addstickers/MovaraAnimati")));
    EXPECT_EQ(toastText(), QStringLiteral("Pacchetto animato non supportato (3 sticker)"));
    testsupport::run(grid->importTelegramLink(QStringLiteral("https://t.me/addstickers/NonEsiste")));
    EXPECT_EQ(toastText(), QStringLiteral("Pacchetto sticker non trovato su Telegram"));
    EXPECT_EQ(grid->saved().size(), 11);

    // The user's limit: an import stops at it and says so; a batch is refused with the server's text.
    fake::setCustomStickerLimit(backend.gym(), 13);
    // Eleven are saved and the limit is 13, so two fit. The import ends there, having met one
    // animated sticker instead of the two of the full run. Importing the same pack again adds new
    // stickers rather than matching the earlier ones.
    testsupport::run(grid->importTelegramLink(QStringLiteral("https://t.me/addstickers/PalestraMovara")));
    EXPECT_EQ(toastText(), QStringLiteral("2 sticker importati · 1 animati ignorati · limite raggiunto"));
    EXPECT_EQ(grid->saved().size(), 13);
    const int sentBefore = backend.count(QStringLiteral("POST"), uploads);
    testsupport::run(grid->uploadStickerBatch({{png(64), QStringLiteral("uno.png")}, {png(32), QStringLiteral("due.png")}}));
    EXPECT_EQ(toastText(), QStringLiteral("Limite di 13 sticker raggiunto"));
    // The first file does reach the server, which refuses it, and the batch ends there: one more
    // request, not two.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), uploads), sentBefore + 1) << "the second file is not tried";
    EXPECT_FALSE(grid->isImportBusy());
}

}  // namespace
