// Favourite GIFs and saved stickers: the starred set and its notices, the
// checks a downloaded sticker passes before upload, and the hold sheet.

#include "widgets/media/media_favourites.h"

#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_toast.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Runs each test signed in, against the fake backend, with a visible window and no GIF favourites
// remembered. The starred set is reached through free functions such as isGifStarred rather than
// through a fixture member, so it can outlive a test. It is therefore cleared both before and
// after the test body.
class MediaFavouritesTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        clearGifFavouritesCache();
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        window->show();
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so the
        // cleanup below must cope with a half-built fixture.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
    void TearDown() override {
        // The window and its child widgets go first, before the base class tears down the session
        // whose container the calls were given.
        window.reset();
        clearGifFavouritesCache();
        SessionTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }
    // Gives an empty string when no toast or label exists, so a missing toast fails as a text
    // mismatch and not as a null dereference.
    QString toastText() const {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    // Takes the task as an rvalue and moves it on, so a call can be passed in directly and its
    // plain result compared.
    template <typename T>
    T run(QCoro::Task<T>&& task) {
        return testsupport::run(std::move(task));
    }
    QString gif(const char* name) const { return backend.baseUrl() + QStringLiteral("/gifs/") + QString::fromLatin1(name); }
    std::unique_ptr<QWidget> window;
};

TEST_F(MediaFavouritesTest, StickerTypesComeFromTheFirstBytes) {
    const struct {
        // Rows that contain zero bytes pass their length. Without it QByteArray would stop at the
        // first zero, and the 16-byte WebP header would shrink to 5 bytes.
        QByteArray bytes;
        const char* ext;
        // "png" is also the extension given for WAVE, HTML and empty bytes, so the extension alone
        // does not prove an image. This flag holds the answer of the separate check.
        bool image;
    } cases[] = {
        {QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), "webp", true},
        {QByteArray("RIFF\x10\0\0\0WAVE", 12), "png", false},  // a RIFF file that is not WebP
        {QByteArray("GIF89a"), "gif", true},
        {QByteArray("GI"), "png", false},
        {QByteArray("\xFF\xD8\xFF\xE0", 4), "jpg", true},
        {QByteArray("\x89PNG\r\n\x1a\n....", 12), "png", true},
        {QByteArray("<html>"), "png", false},
        {QByteArray(), "png", false},
    };
    for (const auto& c : cases) {
        // The trace is in hex because several rows hold zero or unprintable bytes.
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(stickerExt(c.bytes), QString::fromLatin1(c.ext));
        EXPECT_EQ(looksLikeStickerImage(c.bytes), c.image);
    }
}

TEST_F(MediaFavouritesTest, StarringAGifTellsTheUserAndBumpsTheRevision) {
    const QString url = gif("salto.gif");
    // Later checks are relative to this reading, because the counter need not start at zero here.
    // The first add gives +1, the repeated add +2 and the removal +3.
    const int revision = gifFavouritesRevision().value();
    EXPECT_TRUE(run(addGifToFavourites(window.get(), c(), url)));
    EXPECT_EQ(toastText(), QStringLiteral("GIF aggiunta ai preferiti"));
    EXPECT_TRUE(isGifStarred(url));
    EXPECT_TRUE(gifFavouritesLoaded());
    // The server already holds it: still starred here, still a new revision.
    EXPECT_TRUE(run(addGifToFavourites(window.get(), c(), url)));
    EXPECT_EQ(toastText(), QStringLiteral("Già nei preferiti"));
    EXPECT_EQ(gifFavouritesRevision().value(), revision + 2);
    // Reads the newest POST and checks that the body carried the full GIF address.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), QStringLiteral("/api/messages/gifs/favorites")).last().jsonObject().value("url"),
              url);

    EXPECT_TRUE(run(removeGifFromFavourites(window.get(), c(), url)));
    EXPECT_EQ(toastText(), QStringLiteral("GIF rimossa dai preferiti"));
    EXPECT_FALSE(isGifStarred(url));
    EXPECT_EQ(gifFavouritesRevision().value(), revision + 3);

    // A refusal shows the server's detail, else the fallback; the revision stays.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/messages/gifs/favorites"),
                   fake::Reply::detail(409, QStringLiteral("Hai raggiunto il limite di 50 GIF")), 1);
    // The GIF was removed above, so this is a fresh add that the server turns down with its own
    // wording.
    EXPECT_FALSE(run(addGifToFavourites(window.get(), c(), url)));
    EXPECT_EQ(toastText(), QStringLiteral("Hai raggiunto il limite di 50 GIF"));
    backend.script(QStringLiteral("DELETE"), QStringLiteral("/api/messages/gifs/favorites"),
                   fake::Reply::text("bad gateway", 502), 1);
    // The 502 body is plain text and not a detail, so "bad gateway" must not reach the toast.
    EXPECT_FALSE(run(removeGifFromFavourites(window.get(), c(), url)));
    EXPECT_EQ(toastText(), QStringLiteral("Impossibile rimuovere la GIF"));
    EXPECT_EQ(gifFavouritesRevision().value(), revision + 3);

    // Sign-out forgets the set.
    noteGifFavourites({url, QString()});
    // The set was filled directly here, with no request, from a list that also held an empty
    // address.
    EXPECT_TRUE(isGifStarred(url));
    clearGifFavouritesCache();
    EXPECT_FALSE(isGifStarred(url));
    // The loaded flag drops together with the set. The hold sheet depends on that to fetch the set
    // again after a sign-out.
    EXPECT_FALSE(gifFavouritesLoaded());
}

TEST_F(MediaFavouritesTest, ASavedStickerIsCheckedBeforeItIsUploaded) {
    // Eight signature bytes and 64 filler bytes, 72 in all. The row that uses it is accepted, so a
    // leading signature is enough and no decodable picture is needed.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'p');
    // The first three rows are accepted, one of them with a parameter after its content type.
    // "page" and "fake-png" fail on content, the second although it is declared as image/png.
    // "huge" is six bytes over kStickerMaxBytes, and the last two rows are refused for their
    // address.
    const struct {
        const char* name;
        fake::Reply reply;
        QString address;  // empty: the backend's /stickers/<name>
        const char* uploadedAs;  // nullptr: nothing uploaded
        // An empty download has a message of its own; the other refusals in the table share one.
        const char* toast;
    } cases[] = {
        {"gif", fake::Reply::text("GIF89a-frames", 200, "image/gif"), {}, "saved.gif", "Sticker salvato nei preferiti"},
        {"webp", fake::Reply::text(QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), 200, "image/webp"), {}, "saved.webp",
         "Sticker salvato nei preferiti"},
        {"png", fake::Reply::text(png, 200, "image/png; charset=binary"), {}, "saved.png", "Sticker salvato nei preferiti"},
        {"page", fake::Reply::text("<html>no</html>", 200, "text/html"), {}, nullptr, "Impossibile salvare lo sticker"},
        {"fake-png", fake::Reply::text("#!/bin/sh\nrm -rf", 200, "image/png"), {}, nullptr, "Impossibile salvare lo sticker"},
        {"huge", fake::Reply::text(QByteArray("GIF89a") + QByteArray(kStickerMaxBytes, 'x'), 200, "image/gif"), {}, nullptr,
         "Impossibile salvare lo sticker"},
        {"empty", fake::Reply::text(QByteArray(), 200, "image/png"), {}, nullptr, "Sticker non scaricabile"},
        {"ftp", fake::Reply::empty(), QStringLiteral("ftp://127.0.0.1/s.gif"), nullptr, "Impossibile salvare lo sticker"},
        {"plain http", fake::Reply::empty(), QStringLiteral("http://stickers.example.org/s.gif"), nullptr,
         "Impossibile salvare lo sticker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/stickers/") + QString::fromLatin1(c.name);
        backend.script(QStringLiteral("GET"), path, c.reply, 1);
        // The request log grows from row to row, so uploads are judged by the difference from this
        // count.
        const int uploads = backend.count(QStringLiteral("POST"), QStringLiteral("/api/messages/stickers/custom"));
        const QString address = c.address.isEmpty() ? backend.baseUrl() + path : c.address;
        // The loop variable c hides the fixture's c(), so the container has to be reached through
        // this.
        const bool saved = run(saveStickerToFavourites(window.get(), this->c(), address));
        EXPECT_EQ(saved, c.uploadedAs != nullptr);
        EXPECT_EQ(toastText(), QString::fromUtf8(c.toast));
        const auto posts = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/messages/stickers/custom"));
        if (c.uploadedAs) {
            // Fatal on purpose: with no new upload, last() below would read an older row's request
            // or an empty list.
            ASSERT_EQ(posts.size(), uploads + 1);
            const auto parts = posts.last().multipartParts();
            ASSERT_FALSE(parts.isEmpty());
            // The name is "saved" plus the extension of the detected type, so "GIF89a-frames" goes
            // up as saved.gif.
            EXPECT_EQ(parts.first().filename, QString::fromLatin1(c.uploadedAs));
        } else {
            EXPECT_EQ(posts.size(), uploads);
        }
        // The download carries no sign-in header.
        for (const auto& r : backend.requests(QStringLiteral("GET"), path)) {
            // A sticker address can point at a foreign host, as the example.org row does, so the
            // user's credentials must not travel with the download.
            for (const auto& h : r.headers) EXPECT_NE(h.first, QByteArray("authorization"));
        }
    }
    // An empty address is refused as well, with a plain false.
    EXPECT_FALSE(run(saveStickerToFavourites(window.get(), c(), QString())));
}

TEST_F(MediaFavouritesTest, HoldingAGifOrStickerOpensItsSheet) {
    const QString url = gif("starred.gif");
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/messages/gifs/favorites"),
                   fake::Reply::text("down", 503), 1);
    auto* bubble = new QLabel(QStringLiteral("GIF"), window.get());
    bubble->setGeometry(40, 40, 120, 90);
    bubble->show();
    // The widget passed in is also the one returned, so a caller can wrap a bubble while building
    // it. The hold and context-menu behaviour is attached to that same widget.
    EXPECT_EQ(favouriteOnHold(window.get(), c(), bubble, QStringLiteral("gif"), url), bubble);

    // Returns the accessible name of the first visible action row, or an empty string when no
    // sheet is open. Hidden rows are skipped, since a closed sheet may still have widgets in the
    // tree.
    auto sheetAction = [&]() -> QString {
        const auto rows = window->findChildren<QWidget*>(QStringLiteral("mediaFavouriteAction"));
        for (QWidget* r : rows)
            if (r->isVisible()) return r->accessibleName();
        return {};
    };
    // A failed load keeps the flag down: the sheet offers to add it.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), bubble->mapToGlobal(QPoint(10, 10)));
    // This opens the sheet through a context-menu event; the second half of the test uses a long
    // press instead.
    QCoreApplication::sendEvent(bubble, &menu);
    ASSERT_TRUE(waitUntil([&] { return !sheetAction().isEmpty(); }));
    EXPECT_EQ(sheetAction(), QStringLiteral("Aggiungi ai preferiti"));
    EXPECT_FALSE(gifFavouritesLoaded());
    // Its tap closes the sheet, then stars the GIF on the server.
    for (QWidget* r : window->findChildren<QWidget*>(QStringLiteral("mediaFavouriteAction")))
        if (r->isVisible()) QTest::mouseClick(r, Qt::LeftButton);
    // The toast shows that the add has finished on the server. The removal half below needs the
    // GIF to be held there.
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("GIF aggiunta ai preferiti"); }));
    ASSERT_TRUE(waitUntil([&] { return sheetAction().isEmpty(); }));

    // After a sign-out the next sheet loads the set again and offers removal; its tap removes it.
    clearGifFavouritesCache();
    QTest::mousePress(bubble, Qt::LeftButton, {}, QPoint(10, 10));
    // The hold time runs on the test clock: 499 ms must open nothing, and the next single
    // millisecond reaches 500 and opens the sheet.
    clock.advance(499);
    // Lets anything already due run, otherwise the empty sheet below would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheetAction().isEmpty()) << "a short press is a tap";
    clock.advance(1);
    QTest::mouseRelease(bubble, Qt::LeftButton, {}, QPoint(10, 10));
    // The cache was cleared, so this label can appear only after a new load has found the GIF
    // among the server's favourites.
    ASSERT_TRUE(waitUntil([&] { return sheetAction() == QStringLiteral("Rimuovi dai preferiti"); }));
    QWidget* row = nullptr;
    for (QWidget* r : window->findChildren<QWidget*>(QStringLiteral("mediaFavouriteAction")))
        if (r->isVisible()) row = r;
    ASSERT_TRUE(row);
    EXPECT_TRUE(gifFavouritesLoaded());
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("GIF rimossa dai preferiti"); }));
    // The request counts are put together only on failure, and show which load, add or removal is
    // missing.
    EXPECT_FALSE(isGifStarred(url)) << backend.count(QStringLiteral("GET"), QStringLiteral("/api/messages/gifs/favorites"))
                                    << " loads, " << backend.count(QStringLiteral("POST"), QStringLiteral("/api/messages/gifs/favorites"))
                                    << " adds, " << backend.count(QStringLiteral("DELETE"), QStringLiteral("/api/messages/gifs/favorites"));

    // Other media, or no URL, get nothing.
    auto* image = new QLabel(QStringLiteral("foto"), window.get());
    EXPECT_EQ(favouriteOnHold(window.get(), c(), image, QStringLiteral("image"), url), image);
    EXPECT_EQ(favouriteOnHold(window.get(), c(), image, QStringLiteral("sticker"), QString()), image);
    image->show();
    QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(5, 5), image->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(image, &again);
    // Asks for the sheet directly, bypassing the hold, to show that the media type is checked
    // there too.
    run(showMediaFavouriteSheet(window.get(), c(), QStringLiteral("video"), url));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheetAction().isEmpty());
}

}  // namespace
