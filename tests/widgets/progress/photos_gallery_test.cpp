// The progress photo gallery: its rules from given records (the list read
// from an answer, the photo days, month groups, the period label, filters,
// tags, the picture's address, a picture prepared for upload from real
// files); then the page over the demo backend: months and filters, the
// column keys, the pinch and the stored count, a selection deleted with one
// refusal, uploads with a tag (and refused ones), and overlapping reloads.

#include "widgets/progress/photos_gallery_page.h"
#include "widgets/progress/photo_viewer.h"
#include "widgets/network_image.h"
#include <QWheelEvent>

#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/client_service.h"
#include "support/session_test.h"
#include "support/waiting_show_watch.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/file_pickers.h"
#include "widgets/long_press.h"
#include "widgets/shell/sidebar_kit.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QPointingDevice>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QImageWriter>

namespace {

// Malformed JSON doesn't fail here: QJsonDocument gives a null document and object() an empty
// record. A typo in a literal therefore acts like a photo without fields, so look at the literal
// first when an expectation on it breaks.
QJsonObject galleryPhoto(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// Ids count up from 1 in the order of the arguments, and a null entry uses up an id as well. A
// photo's id therefore tells its place in the call: in {"2025-03-14", "2025-01-02", nullptr,
// "2025-03-01T10:00:00"} the last photo is 4, not 3.
QList<QJsonObject> galleryPhotos(std::initializer_list<const char*> dates) {
    QList<QJsonObject> out;
    qint64 id = 1;
    for (const char* d : dates) {
        QJsonObject p{{"photo_id", id++}, {"photo_url", "/p.jpg"}};
        // A null entry leaves the key out altogether, which is a different case from a date text
        // that can't be read, such as "boh".
        if (d) p.insert("photo_date", QString::fromLatin1(d));
        out.append(p);
    }
    return out;
}

TEST(PhotoGalleryRules, TheListAndTheDayOfAPhoto) {
    EXPECT_FALSE(readPhysiquePhotos(QJsonValue(QJsonArray())).has_value()) << "not an object";
    EXPECT_FALSE(readPhysiquePhotos(QJsonObject{{"photos", "x"}}).has_value()) << "photos not an array";
    // A missing or null "photos" is a valid empty list, while a value of the wrong type is no list
    // at all. Inside the array, entries that aren't objects are skipped without spoiling the rest:
    // of 1, {"photo_id": 3} and "x", one remains.
    EXPECT_EQ(readPhysiquePhotos(QJsonObject{}).value().size(), 0);
    EXPECT_EQ(readPhysiquePhotos(QJsonObject{{"photos", QJsonValue::Null}}).value().size(), 0);
    EXPECT_EQ(readPhysiquePhotos(QJsonObject{{"photos", QJsonArray{1, QJsonObject{{"photo_id", 3}}, "x"}}}).value().size(), 1);

    // The day is the one written in the text, with no change of time zone: 23:30 at +01:00 and
    // 23:30Z both stay on the 14th. The time must still be a real one, since hour 25 makes the
    // whole text unreadable, just as 30 February does.
    const struct {
        const char* text;
        std::optional<QDate> day;
    } days[] = {{"2025-03-14", QDate(2025, 3, 14)},
                {"2025-03-14T08:30:00", QDate(2025, 3, 14)},
                {"2025-03-14 08:30", QDate(2025, 3, 14)},
                {"2025-03-14T23:30:00.125+01:00", QDate(2025, 3, 14)},
                {"2025-03-14T23:30:00Z", QDate(2025, 3, 14)},
                {"20250314", QDate(2025, 3, 14)},
                {"20250314T083000Z", QDate(2025, 3, 14)},
                {"2025-02-30", std::nullopt},
                {"2025-03-14T25:00", std::nullopt},
                {"ieri", std::nullopt},
                {"", std::nullopt}};
    for (const auto& d : days) EXPECT_EQ(parsePhotoDate(QString::fromLatin1(d.text)), d.day) << d.text;
    // The digits 20250314 are a day as text but not as a JSON number.
    EXPECT_FALSE(parsePhotoDate(QJsonValue(20250314)).has_value());

    // A readable date is shortened, an unreadable one is shown as it was written, and a missing
    // one gives empty text. The label thus never invents a day.
    EXPECT_EQ(photoDayShort(galleryPhoto(R"({"photo_date": "2025-03-14"})")), QStringLiteral("14 mar"));
    EXPECT_EQ(photoDayShort(galleryPhoto(R"({"photo_date": "ieri"})")), QStringLiteral("ieri"));
    EXPECT_EQ(photoDayShort(galleryPhoto(R"({})")), QString());
    // An id has to be a whole JSON number. The text "12" and the fraction 1.5 give no id, so
    // neither is converted or rounded to one that could belong to another photo.
    EXPECT_EQ(photoIdOf(galleryPhoto(R"({"photo_id": 12})")), std::optional<qint64>(12));
    EXPECT_FALSE(photoIdOf(galleryPhoto(R"({"photo_id": "12"})")).has_value());
    EXPECT_FALSE(photoIdOf(galleryPhoto(R"({"photo_id": 1.5})")).has_value());
}

TEST(PhotoGalleryRules, MonthGroupsHeadersAndThePeriod) {
    // Undated and unreadable photos are in no month; months newest first, the list's order inside.
    const QList<QJsonObject> photos = galleryPhotos({"2025-03-14", "2025-01-02", nullptr, "2025-03-01T10:00:00", "boh", "2024-12-31"});
    // Six records go in: ids 1 and 4 fall in March 2025, 2 in January and 6 in December 2024,
    // while 3 (no date) and 5 ("boh") drop out. That makes three groups, and March keeps 1 before
    // 4 because the list has them so, although 4 has the earlier day.
    const QList<PhotoMonthGroup> groups = groupPhotosByMonth(photos);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups.at(0).month, QDate(2025, 3, 1));
    ASSERT_EQ(groups.at(0).photos.size(), 2);
    EXPECT_EQ(photoIdOf(groups.at(0).photos.at(0)), std::optional<qint64>(1));
    EXPECT_EQ(photoIdOf(groups.at(0).photos.at(1)), std::optional<qint64>(4));
    EXPECT_EQ(groups.at(2).month, QDate(2024, 12, 1));
    EXPECT_EQ(photoMonthHeader(groups.at(0).month, 2), QStringLiteral("MARZO 2025 · 2 foto"));

    // From the earliest day to now, in whole days.
    const QDateTime now(QDate(2025, 6, 1), QTime(0, 0));
    // The unit changes at 14 and at 60 days. 13 stays in days, 14 gives 2 weeks and 59 gives 8,
    // since 59 / 7 is 8.4. 75 days, two and a half months of thirty days, reads as 3 and not 2, so
    // months are rounded rather than cut. A photo dated ahead gives a negative count.
    const struct {
        int daysAgo;
        const char* label;
    } spans[] = {{13, "13 giorni"}, {14, "2 sett"}, {59, "8 sett"}, {60, "2 mesi"}, {75, "3 mesi"}, {-2, "-2 giorni"}};
    for (const auto& s : spans) {
        // The bytes need a name of their own: galleryPhotos receives bare char pointers, and
        // constData() is valid just as long as this array lives.
        const QByteArray day = now.date().addDays(-s.daysAgo).toString(Qt::ISODate).toLatin1();
        // The second photo is dated today, so a photo two days ahead is no longer the earliest and
        // the span is 0 days. On its own, in the next check, the same photo is the earliest and
        // gives "-2 giorni".
        EXPECT_EQ(photoPeriodLabel(galleryPhotos({"2025-06-01", day.constData()}), now), QString::fromUtf8(s.daysAgo < 0 ? "0 giorni" : s.label)) << s.daysAgo;
        EXPECT_EQ(photoPeriodLabel(galleryPhotos({day.constData()}), now), QString::fromUtf8(s.label)) << "alone " << s.daysAgo;
    }
    EXPECT_EQ(photoPeriodLabel(galleryPhotos({nullptr, "boh"}), now), QStringLiteral("0 giorni"));
    EXPECT_EQ(photoPeriodLabel({}, now), QStringLiteral("0 giorni"));
}

TEST(PhotoGalleryRules, FiltersTagsColumnsAndAddresses) {
    // The records differ on purpose in the case of the tag ("front", "SIDE", "Front"), and the
    // third has no tag and a favourite flag that is the text "true". The filter ignores case, so
    // FRONT finds 1 and 4, but it wants a real boolean, so favourites find 1 alone.
    QList<QJsonObject> photos{galleryPhoto(R"({"photo_id": 1, "category": "front", "is_favorite": true})"),
                              galleryPhoto(R"({"photo_id": 2, "category": "SIDE"})"),
                              galleryPhoto(R"({"photo_id": 3, "is_favorite": "true"})"),
                              galleryPhoto(R"({"photo_id": 4, "category": "Front"})")};
    const struct {
        PhotoFilter filter;
        QList<qint64> ids;
    } filters[] = {{PhotoFilter{}, {1, 2, 3, 4}},
                   {PhotoFilter{QStringLiteral("FRONT"), false}, {1, 4}},
                   {PhotoFilter{std::nullopt, true}, {1}},
                   {PhotoFilter{QStringLiteral("FRONT"), true}, {1}},
                   {PhotoFilter{QStringLiteral("BACK"), false}, {}}};
    for (const auto& f : filters) {
        QList<qint64> ids;
        // The dereference relies on each record above having a whole-number id; a record added
        // without one would make it undefined.
        for (const QJsonObject& p : filterPhotos(photos, f.filter)) ids << *photoIdOf(p);
        EXPECT_EQ(ids, f.ids);
    }
    // "front" and "Front" fold into one entry, and the photo without a tag adds none. A typed tag
    // goes through the same upper-casing after its outer spaces are cut, which is what lets "
    // front " match a tag already in the list. Blank text becomes an empty tag.
    EXPECT_EQ(photoCategories(photos), (QStringList{"FRONT", "SIDE"}));
    EXPECT_EQ(typedPhotoTag(QStringLiteral(" front ")), QStringLiteral("FRONT"));
    EXPECT_EQ(typedPhotoTag(QStringLiteral("   ")), QString());

    // The column count is held between 3 and 6 from both sides, so a stored number that is too
    // large or negative still gives a usable grid: 9 becomes 6 and -1 becomes 3.
    for (const auto& [wanted, bounded] : QList<QPair<qint64, int>>{{2, 3}, {3, 3}, {6, 6}, {9, 6}, {-1, 3}})
        EXPECT_EQ(boundedPhotoColumns(wanted), bounded) << wanted;
    EXPECT_EQ(photoTileSide(1000, 3), 328);  // (1000 - 16) / 3, floored
    // Six columns have five gaps of 8 px, so (1000 - 40) / 6 is exactly 160. With three columns
    // the division leaves a remainder, and flooring keeps the row from growing wider than the
    // grid.
    EXPECT_EQ(photoTileSide(1000, 6), 160);

    const QString base = QStringLiteral("http://127.0.0.1:5000");
    const struct {
        const char* value;
        const char* url;
    } urls[] = {{"", ""},
                {"https://cdn.example.org/a.jpg", "https://cdn.example.org/a.jpg"},
                {"/media/a.jpg", "http://127.0.0.1:5000/media/a.jpg"},
                {"media/a.jpg", "http://127.0.0.1:5000/media/a.jpg"}};
    // A full address passes through unchanged, and a relative one is joined to the base with a
    // single slash whether or not it starts with one. The check after the loop covers a base that
    // ends in a slash, which must not produce a double one. An empty value stays empty instead of
    // turning into the bare base.
    for (const auto& u : urls) EXPECT_EQ(resolvePhotoUrl(base, QString::fromLatin1(u.value)), QString::fromLatin1(u.url)) << u.value;
    EXPECT_EQ(resolvePhotoUrl(base + QLatin1Char('/'), QStringLiteral("/media/a.jpg")), QStringLiteral("http://127.0.0.1:5000/media/a.jpg"));
}

QImage galleryDecoded(const QByteArray& bytes, QByteArray* format = nullptr) {
    // The reader opens the buffer itself when it isn't open yet. Its automatic turning is off by
    // default, so the size returned is that of the pixels as stored, and bytes that can't be
    // decoded give a null image.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // The format is asked before read(), while the reader still has a picture ahead of it to
    // recognise.
    if (format) *format = reader.format();
    return reader.read();
}

TEST(PhotoGalleryRules, APictureIsFittedAndSentAsJpeg) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The box is 1200 × 1600, and the tighter side decides the scale. 2400 × 2000 is halved
    // because of its width, although its height would need just 0.8; 900 × 3200 is halved because
    // of its height. 300 × 400 already fits and isn't enlarged.
    const struct {
        QSize size;
        bool transparent;
        QSize sent;
    } pictures[] = {{QSize(2400, 2000), false, QSize(1200, 1000)},
                    {QSize(900, 3200), false, QSize(450, 1600)},
                    {QSize(300, 400), true, QSize(300, 400)}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.size.width());
        QImage image(p.size, QImage::Format_ARGB32);
        image.fill(p.transparent ? Qt::transparent : QColor(0x20, 0x60, 0xa0));
        // The width names the file, so the pictures in the table must keep different widths or one
        // would overwrite another.
        const QString file = dir.filePath(QStringLiteral("in-%1.png").arg(p.size.width()));
        ASSERT_TRUE(image.save(file, "PNG"));
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray format;
        const QImage sent = galleryDecoded(preparePhotoUpload(in.readAll()), &format);
        EXPECT_EQ(format, QByteArray("jpeg"));
        EXPECT_EQ(sent.size(), p.sent);
        // JPEG has no transparency, and Qt::transparent is black with zero alpha: simply dropping
        // the alpha would give a black picture, so a light middle shows that white was laid
        // underneath. JPEG is also lossy, hence a margin on the colours instead of equality.
        const QColor middle = sent.pixelColor(sent.width() / 2, sent.height() / 2);
        if (p.transparent) EXPECT_GT(middle.lightness(), 245) << "clear parts on white";
        else EXPECT_NEAR(middle.blue(), 0xa0, 8);
    }
    // A camera photo stored on its side: decoded at the size it is sent at, then turned upright.
    QImage side(3200, 2400, QImage::Format_RGB32);
    side.fill(QColor(0x20, 0x60, 0xa0));
    QByteArray camera;
    QBuffer cameraBuffer(&camera);
    cameraBuffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&cameraBuffer, "jpeg");
    // The quarter turn swaps the sides: 3200 × 2400 becomes 2400 × 3200, which halves to 1200 ×
    // 1600. Fitting the lying shape into the box first would give 1200 × 900 and, once turned, 900
    // × 1200, a smaller picture than the box allows.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(side));
    EXPECT_EQ(galleryDecoded(preparePhotoUpload(camera)).size(), QSize(1200, 1600));
    // Failure is told by an empty result, for bytes that are no picture as well as for no bytes.
    // The upload test below uses a text file named .jpg to check that the page then sends nothing.
    EXPECT_TRUE(preparePhotoUpload(QByteArray("not a picture at all")).isEmpty());
    EXPECT_TRUE(preparePhotoUpload({}).isEmpty());
}

// --- the page over the demo backend -------------------------------------------------------------------

class PhotosGalleryTest : public testsupport::SessionTest {
protected:
    // The base fixture comes first because the sign-in needs its session. The recorded requests
    // are cleared after the sign-in, so the counts and paths read by the tests don't include its
    // traffic. If the sign-in fails, the fatal assertion keeps the test body from running, but
    // TearDown still runs, with no page made.
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        backend.clearRequests();
    }
    void TearDown() override {
        setFileDialogForTesting({});
        backend.setAnswersHeld(false);
        backend.releaseHeld();
        page.reset();
        testsupport::waitUntilQuiet();
        SessionTest::TearDown();
    }
    // Returns with the photos on screen, so it suits backends that list at least one photo; an
    // empty list would never reach the "photos" state and the wait would fail. The mouse and wheel
    // positions in the viewer tests count on the default 1200 × 900, where (600, 450) is the
    // centre.
    PhotosGalleryPage* open(int width = 1200, int height = 900) {
        page = std::make_unique<PhotosGalleryPage>(session->container());
        page->resize(width, height);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get(), testsupport::kWaitMs));
        EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->shownState() == QStringLiteral("photos"); }));
        return page.get();
    }
    template <class T>
    T* shown(const QString& name) {
        // Sheets are looked for under every top-level window, because they need not be children of
        // the page. The clock is moved while waiting, which lets timed openings finish. A widget
        // that never becomes visible gives null after the wait, so callers check the result before
        // using it.
        T* found = nullptr;
        testsupport::waitUntilAdvancing(clock, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                for (T* w : top->findChildren<T*>(name))
                    if (w->isVisible()) found = w;
            return found != nullptr;
        });
        return found;
    }
    // The texts of the toast's labels are joined with spaces, so tests look for a part of the
    // message with contains(). Without a toast the result is empty.
    static QString toastText() {
        QStringList out;
        if (QWidget* toast = currentAppToast())
            for (QLabel* l : toast->findChildren<QLabel*>()) out << l->text();
        return out.join(QLatin1Char(' '));
    }
    // A missing label reads the same as an empty one. Comparing with real text therefore also
    // proves that the label exists, while comparing with an empty text would not.
    QString labelText(const QString& name) {
        auto* l = page->findChild<QLabel*>(name);
        return l ? l->text() : QString();
    }
    // The tile of a photo: the grid holds the shown photos month by month.
    QWidget* tileOf(qint64 id) {
        // The grid's tiles are a flat list, so the photo's place is found by grouping the shown
        // photos with the same rule and counting across the groups. A photo in no month, or hidden
        // by the filter, has no tile and gives null. The grid may replace its tiles when it
        // changes, so the tests mostly ask again instead of keeping the pointer.
        const QList<PhotoMonthGroup> groups = groupPhotosByMonth(page->shownPhotos());
        int at = 0;
        for (const PhotoMonthGroup& g : groups)
            for (const QJsonObject& p : g.photos) {
                if (photoIdOf(p) == id) return page->grid()->tiles().value(at);
                ++at;
            }
        return nullptr;
    }
    // This searches the page's whole list, not the filtered one, so an empty record means that the
    // photo is really gone and not merely hidden.
    QJsonObject photoById(qint64 id) {
        for (const QJsonObject& p : page->photos())
            if (photoIdOf(p) == id) return p;
        return {};
    }
    std::unique_ptr<PhotosGalleryPage> page;
};

TEST_F(PhotosGalleryTest, MonthsStatsAndTheFilterSheet) {
    open();
    ASSERT_EQ(page->photos().size(), 14);
    EXPECT_EQ(labelText(QStringLiteral("photosCountText")), QStringLiteral("14 foto")) << "the undated photo counts";
    EXPECT_EQ(labelText(QStringLiteral("photosPeriodText")), QStringLiteral("6 mesi"));
    const QStringList headers = page->grid()->headers();
    // The months are counted here without the grouping code, with year * 12 + month as a key so
    // that the same month of two years stays apart. The number of headers is then checked against
    // an independent count.
    QSet<int> months;
    for (const QJsonObject& p : page->photos())
        if (const auto day = parsePhotoDate(p.value("photo_date"))) months.insert(day->year() * 12 + day->month());
    ASSERT_EQ(headers.size(), months.size()) << headers.join(" | ").toStdString();
    // The demo photos move with the current date, the newest being two days old, so the expected
    // month is computed. section() keeps what stands before " · ", leaving the number of photos
    // out of the comparison.
    EXPECT_TRUE(headers.value(0).startsWith(photoMonthHeader(QDate(core::currentDate().addDays(-2).year(), core::currentDate().addDays(-2).month(), 1), 0).section(QStringLiteral(" · "), 0, 0)))
        << "the newest month first";
    int inMonths = 0;
    for (const PhotoMonthGroup& g : groupPhotosByMonth(page->photos())) inMonths += int(g.photos.size());
    EXPECT_EQ(inMonths, 13) << "the undated photo is in no month";
    EXPECT_EQ(page->grid()->tiles().size(), 13);

    // The sheet offers every tag upper-cased; FRONT and favourites applied.
    page->findChild<QWidget*>(QStringLiteral("photosFilterEntry"))->setFocus();
    // The widget is found as a plain QWidget and the cast to KitPressable is unchecked, so the
    // named widget must really be one; changing its base class would break this without an error
    // from the compiler.
    static_cast<KitPressable*>(page->findChild<QWidget*>(QStringLiteral("photosFilterEntry")))->activate();
    QWidget* sheet = shown<QWidget>(QStringLiteral("photosFilterSheet"));
    ASSERT_TRUE(sheet);
    QStringList chips;
    KitPressable* front = nullptr;
    for (QWidget* w : sheet->findChildren<QWidget*>(QStringLiteral("photoChip"))) {
        chips << w->accessibleName();
        if (w->accessibleName() == QLatin1String("FRONT")) front = static_cast<KitPressable*>(w);
    }
    // "Tutte" comes first and the tags follow in alphabetical order.
    EXPECT_EQ(chips, (QStringList{"Tutte", "BACK", "BICIPITI", "FRONT", "INIZIO", "SIDE"}));
    ASSERT_TRUE(front);
    // Picking a chip is a choice inside the sheet; the wait after "Applica" is what looks for it
    // in the page's filter. The reset further down depends on the same separation.
    front->activate();
    sheet->findChild<AppActionButton*>(QStringLiteral("photosFilterApply"))->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->filter().category == std::optional<QString>("FRONT"); }));
    EXPECT_EQ(page->shownPhotos().size(), 4);
    EXPECT_EQ(labelText(QStringLiteral("photosCountText")), QStringLiteral("4 foto"));
    int inHeaders = 0;
    // The count is read back from the header text: "MARZO 2025 · 2 foto" gives "2 foto" after the
    // dot and then "2". The sum over the months has to equal the number of filtered photos, so the
    // headers must count what is shown and not the full month.
    for (const QString& h : page->grid()->headers()) inHeaders += h.section(QStringLiteral(" · "), 1).section(QLatin1Char(' '), 0, 0).toInt();
    EXPECT_EQ(inHeaders, 4);
    for (const QJsonObject& p : page->shownPhotos()) EXPECT_EQ(photoTagOf(p), QStringLiteral("FRONT"));

    // A filter that matches nothing.
    PhotoFilter none;
    none.category = QStringLiteral("BICIPITI");
    // BICIPITI is one of the offered tags, so it is the combination with favourites that leaves
    // nothing. The filter is set directly, and the state and labels are read without waiting:
    // setFilter() has to update them before it returns.
    none.favouritesOnly = true;
    page->setFilter(none);
    EXPECT_EQ(page->shownState(), QStringLiteral("filtered-empty"));
    EXPECT_EQ(labelText(QStringLiteral("photosFilteredEmpty")), QStringLiteral("Nessuna foto in questo filtro."));
    EXPECT_EQ(labelText(QStringLiteral("photosCountText")), QStringLiteral("0 foto"));
    EXPECT_EQ(labelText(QStringLiteral("photosPeriodText")), QStringLiteral("0 giorni"));

    // "Azzera" without "Applica" changes nothing.
    static_cast<KitPressable*>(page->findChild<QWidget*>(QStringLiteral("photosFilterEntry")))->activate();
    sheet = shown<QWidget>(QStringLiteral("photosFilterSheet"));
    ASSERT_TRUE(sheet);
    sheet->findChild<AppActionButton*>(QStringLiteral("photosFilterReset"))->activate();
    EXPECT_FALSE(sheet->findChild<AppSwitch*>(QStringLiteral("photosFavouritesSwitch"))->isOn());
    // Closing may either hide the sheet or delete it. The QPointer turns null in the second case,
    // so the wait below handles both without touching a dead widget.
    QPointer<QWidget> open = sheet;
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !open || !open->isVisible(); }));
    EXPECT_EQ(page->filter(), none);
}

TEST_F(PhotosGalleryTest, AClientWhoChoseEnglishReadsTheGalleryInEnglish) {
    // The role and the language are set before the page is built, so its texts are made in English
    // from the start. The two rules checked first need no page. Just the month name changes in the
    // header; the word "foto" stays.
    AppLang::setRoleSilently(QStringLiteral("client"));
    AppLang::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(photoMonthHeader(QDate(2025, 3, 1), 2), QStringLiteral("MARCH 2025 · 2 foto"));
    EXPECT_EQ(photoDayShort(galleryPhoto(R"({"photo_date": "2025-03-14"})")), QStringLiteral("14 Mar"));
    open();
    EXPECT_EQ(labelText(QStringLiteral("photosTitle")), QStringLiteral("Progress Photos"));
    EXPECT_EQ(page->findChild<AppActionButton*>(QStringLiteral("photosAdd"))->label(), QStringLiteral("Add"));
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("photosFilterEntry"))->accessibleName(), QStringLiteral("Filters"));
    // The tag sheet is opened directly, without a source or a file being chosen first, which is
    // enough to read its texts.
    page->askTag();
    QWidget* sheet = shown<QWidget>(QStringLiteral("photosTagSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<AppActionButton*>(QStringLiteral("photosTagUpload"))->label(), QStringLiteral("Upload"));
    EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("photoTagNone"))->accessibleName(), QStringLiteral("No tag"));
    sheet->findChild<AppActionButton*>(QStringLiteral("photosTagCancel"))->activate();
    // Both settings belong to the whole program and not to the page, and the other tests compare
    // Italian texts, so they are put back here.
    AppLang::setLanguage(QStringLiteral("it"));
    AppLang::setRoleSilently(QString());
}

TEST_F(PhotosGalleryTest, TheColumnKeysThePinchAndTheStoredCount) {
    auto prefs = session->container().read(prefsProvider);
    // The count is written before the page exists, because the page reads it on opening.
    prefs->setInt(QString::fromLatin1(kPhotoColumnsPref), 9);
    open();
    EXPECT_EQ(page->columns(), 6) << "a stored 9 opens with 6";
    const int side6 = page->grid()->tileSide();

    // The rows run on one page and each starts from the count the previous one left: 6, 6, 5, 5,
    // 4, 4, 3, 3, 4. Plus means larger tiles and so fewer columns. A key at a bound and an
    // auto-repeat are still consumed although they change nothing, while a plus without Ctrl is
    // left for others to handle.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool repeat;
        int columns;
        bool consumed;
    } keys[] = {{Qt::Key_Minus, Qt::ControlModifier, false, 6, true},   // at the bound
                {Qt::Key_Plus, Qt::ControlModifier, false, 5, true},
                {Qt::Key_Equal, Qt::ControlModifier, true, 5, true},    // a repeat
                {Qt::Key_Equal, Qt::ControlModifier, false, 4, true},
                {Qt::Key_Plus, Qt::NoModifier, false, 4, false},        // without Ctrl
                {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, false, 3, true},
                {Qt::Key_Plus, Qt::ControlModifier, false, 3, true},    // at the bound
                {Qt::Key_Minus, Qt::ControlModifier, false, 4, true}};
    for (const auto& k : keys) {
        SCOPED_TRACE(int(k.key));
        const QString text = k.key == Qt::Key_Minus ? QStringLiteral("-") : (k.key == Qt::Key_Equal ? QStringLiteral("=") : QStringLiteral("+"));
        // The event is built by hand because the table also needs auto-repeats. It starts as not
        // accepted, so finding it accepted afterwards shows that a handler took it.
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, text, k.repeat);
        press.setAccepted(false);
        QCoreApplication::sendEvent(page.get(), &press);
        EXPECT_EQ(page->columns(), k.columns);
        EXPECT_EQ(press.isAccepted(), k.consumed);
        // Clamping on opening doesn't rewrite the preference: in the first row the page has 6
        // columns and the stored number is still 9. From the second row on, the count on screen is
        // also the stored one.
        EXPECT_EQ(prefs->getInt(QString::fromLatin1(kPhotoColumnsPref)), std::optional<qint64>(k.columns == 6 ? 9 : k.columns));
    }
    EXPECT_GT(page->grid()->tileSide(), side6);
    EXPECT_EQ(page->grid()->tileSide(), photoTileSide(page->grid()->width(), 4));

    // The touchpad's pinch: 1.17 changes nothing; spreading to 1.25 from 4 gives round(3.2) = 3; pinching in gives more.
    const auto pinch = [&](Qt::NativeGestureType type, double value) {
        // Each zoom event carries a change relative to the one before, so 0.17 multiplies the
        // scale of the running gesture by 1.17.
        QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(300, 300), QPointF(300, 300), QPointF(300, 300),
                              value, QPointF());
        QCoreApplication::sendEvent(page.get(), &e);
    };
    pinch(Qt::BeginNativeGesture, 0);
    // Rounding alone would already change the count here, since 4 / 1.17 is 3.4 and rounds to 3.
    // That it stays at 4 shows a dead zone around scale 1, which keeps a slight touch of two
    // fingers from rearranging the grid.
    pinch(Qt::ZoomNativeGesture, 0.17);
    EXPECT_EQ(page->columns(), 4);
    // The factor is chosen so that the product is 1.25: 1.17 × (1.25 / 1.17). The changes must add
    // up over the gesture, because this step alone is about 1.07.
    pinch(Qt::ZoomNativeGesture, 1.25 / 1.17 - 1);
    EXPECT_EQ(page->columns(), 3);
    pinch(Qt::EndNativeGesture, 0);
    pinch(Qt::BeginNativeGesture, 0);
    // A new gesture starts again at scale 1 and from the columns now shown: halving the scale with
    // 3 columns gives 3 / 0.5 = 6. Had the earlier 1.25 been kept, the result would be 3 / 0.625,
    // or 5.
    pinch(Qt::ZoomNativeGesture, -0.5);
    EXPECT_EQ(page->columns(), 6);
    EXPECT_EQ(prefs->getInt(QString::fromLatin1(kPhotoColumnsPref)), std::optional<qint64>(6));

    // With motion on, the tiles grow to their new side over 280 ms of the program's clock.
    AppAnim::setEnabled(true);
    const double small = page->grid()->shownSide();
    QTest::keyClick(page.get(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(page->columns(), 5);
    EXPECT_DOUBLE_EQ(page->grid()->shownSide(), small) << "the change starts from the side on screen";
    // tileSide() is the size aimed at and shownSide() the one drawn at the moment. A jump would
    // also end with the two equal, so the wait notes whether it ever saw a size strictly between
    // the old and the new one.
    bool between = false;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        const double now = page->grid()->shownSide();
        between = between || (now > small && now < page->grid()->tileSide());
        return now == page->grid()->tileSide();
    }));
    EXPECT_TRUE(between);
    // Motion is a setting of the whole program, so it is switched off again for the tests that
    // follow.
    AppAnim::setEnabled(false);
}

// The body the photos came in is shown in the turn that builds it: the state
// says "photos" only with the grid on screen, so a column key pressed at once
// animates the tiles instead of jumping them (Qt's own queued show of a
// widget added to a shown page came a pass later).
TEST_F(PhotosGalleryTest, ThePhotosAreShownInTheTurnThatBuildsThem) {
    // The page is built here and not with open(), because the watch has to be installed before the
    // page is first shown.
    page = std::make_unique<PhotosGalleryPage>(session->container());
    page->resize(1200, 900);
    testsupport::WaitingShowWatch watch;
    watch.root = page.get();
    watch.names = {QStringLiteral("photosBody"), QStringLiteral("photosGrid")};
    // Installed on the application, the filter sees events of widgets that don't exist yet, such
    // as the body made when the photos arrive.
    qApp->installEventFilter(&watch);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), testsupport::kWaitMs));
    // The visibility is sampled at the first check that finds the state "photos", and the wait
    // ends there. Waiting for the grid to become visible instead would hide a grid that is shown
    // late.
    bool shownWithIt = false;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        if (page->shownState() != QStringLiteral("photos")) return false;
        shownWithIt = page->grid() && page->grid()->isVisible();
        return true;
    }));
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(shownWithIt) << "the state said photos before the grid was on screen";
    EXPECT_TRUE(watch.waiting.isEmpty()) << "made in one turn and shown in a later one: " << watch.waiting.join(", ").toStdString();

    AppAnim::setEnabled(true);
    // The target changes at once while the drawn side still equals the old one, which is how an
    // animation begins. A grid not yet visible would jump, and both values would move together.
    const double from = page->grid()->shownSide();
    QTest::keyClick(page.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_TRUE(page->grid()->shownSide() == from && page->grid()->tileSide() != from)
        << "the tiles start from the side on screen";
    AppAnim::setEnabled(false);
}

TEST_F(PhotosGalleryTest, AReloadBringingTheSameListKeepsTheGridAndAPressHeldOnIt) {
    open();
    // The requests of the opening must be finished before they are counted, otherwise a late one
    // could pass for the reload awaited below.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const QString list = QStringLiteral("/api/physique/photos");
    const int asked = int(backend.requests(QStringLiteral("GET"), list).size());
    // The QPointer is the test itself: if the reload rebuilt the tiles, it would turn null and the
    // check after the reload would fail.
    QPointer<QWidget> first = tileOf(703);
    ASSERT_TRUE(first);
    QTest::mousePress(first, Qt::LeftButton, {}, first->rect().center());
    // The shared list is refreshed elsewhere while the press is held: the page reloads its own, which is the same.
    session->container().invalidate(physiquePhotosProvider);
    // Waiting for one request more than before proves that the page really asked again; without
    // this the tile could survive simply because nothing was reloaded.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), list, asked + 1));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(first) << "the tile under the press is still the one on screen";
    // The hold is measured on the program's clock, which is moved past kHoldMs in one step and
    // only after the reload has settled. The press must therefore have outlived the reload to
    // select anything.
    clock.advance(long_press::kHoldMs + 50);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->selecting()) << "the press held through the reload selects";
    // The release that ends a hold must not count as a tap as well, which would take 703 out of
    // the selection again.
    if (first) QTest::mouseRelease(first, Qt::LeftButton, {}, first->rect().center());
    EXPECT_EQ(page->selectedIds(), QList<qint64>{703});
}

TEST_F(PhotosGalleryTest, ASelectionIsDeletedInItsOrderAndARefusalIsCounted) {
    open();
    // A held press selects; taps add in order.
    QWidget* first = tileOf(703);
    ASSERT_TRUE(first);
    // The button stays down while the clock is moved, so it is the hold and not a click that opens
    // the selection.
    QTest::mousePress(first, Qt::LeftButton, {}, first->rect().center());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->selecting(); }));
    QTest::mouseRelease(first, Qt::LeftButton, {}, first->rect().center());
    EXPECT_EQ(page->selectedIds(), QList<qint64>{703});
    EXPECT_EQ(labelText(QStringLiteral("photosSelectionCount")), QStringLiteral("1 foto selezionata"));
    EXPECT_EQ(labelText(QStringLiteral("photosTitle")), QStringLiteral("1 selezionate"));
    EXPECT_FALSE(page->findChild<AppActionButton*>(QStringLiteral("photosCompare"))->isShownEnabled()) << "one photo: no comparison";
    QTest::mouseClick(tileOf(700), Qt::LeftButton, {}, tileOf(700)->rect().center());
    EXPECT_TRUE(page->findChild<AppActionButton*>(QStringLiteral("photosCompare"))->isShownEnabled()) << "exactly two";
    // The second tap on 700 takes it out again. The loop then adds 700 and 709 at the end, so the
    // order is that of the current choices: 703, 700, 709. The deletion further down has to follow
    // it.
    QTest::mouseClick(tileOf(700), Qt::LeftButton, {}, tileOf(700)->rect().center());
    for (qint64 id : {qint64(700), qint64(709)}) QTest::mouseClick(tileOf(id), Qt::LeftButton, {}, tileOf(id)->rect().center());
    EXPECT_EQ(page->selectedIds(), (QList<qint64>{703, 700, 709}));
    auto* remove = page->findChild<AppActionButton*>(QStringLiteral("photosDeleteSelected"));
    EXPECT_EQ(remove->label(), QStringLiteral("Elimina (3)"));
    EXPECT_FALSE(page->findChild<AppActionButton*>(QStringLiteral("photosCompare"))->isShownEnabled()) << "three photos: no comparison";
    // Calling the comparison directly is refused as well, so the rule of two photos doesn't rest
    // on the disabled button alone.
    EXPECT_EQ(page->openCompare(), nullptr);
    EXPECT_LT(tileOf(701)->width(), tileOf(700)->width()) << "an unselected photo stands smaller";

    // Deselecting everything keeps the selection open, its delete disabled.
    for (qint64 id : {qint64(703), qint64(700), qint64(709)}) QTest::mouseClick(tileOf(id), Qt::LeftButton, {}, tileOf(id)->rect().center());
    // An emptied selection stays in selection mode, so the next taps select photos again instead
    // of opening the viewer. The loop below depends on this to restore the same three in the same
    // order.
    EXPECT_TRUE(page->selecting());
    EXPECT_EQ(labelText(QStringLiteral("photosSelectionCount")), QStringLiteral("0 foto selezionate"));
    EXPECT_FALSE(page->findChild<AppActionButton*>(QStringLiteral("photosDeleteSelected"))->isShownEnabled());
    for (qint64 id : {qint64(703), qint64(700), qint64(709)}) QTest::mouseClick(tileOf(id), Qt::LeftButton, {}, tileOf(id)->rect().center());

    // One refusal is prepared, for the photo in the middle. The one after it shows whether the
    // deletion carries on past a failure.
    backend.script(QStringLiteral("DELETE"), QStringLiteral("/api/physique/photo/700"), fake::Reply::detail(500, QStringLiteral("x")), 1);
    page->findChild<AppActionButton*>(QStringLiteral("photosDeleteSelected"))->activate();
    AppActionButton* confirm = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        // The confirming button is found by its exact label and the danger style. The page's own
        // button reads "Elimina (3)" and so can't be taken for it.
        for (QWidget* top : QApplication::topLevelWidgets())
            for (AppActionButton* b : top->findChildren<AppActionButton*>())
                if (b->isVisible() && b->label() == QStringLiteral("Elimina") && b->variant() == AppActionVariant::danger) confirm = b;
        return confirm != nullptr;
    }));
    confirm->activate();
    // Of 14 photos two are deleted and one is refused, which leaves 12. The selection closes even
    // though not everything went through.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !page->selecting() && page->photos().size() == 12; }));
    QStringList order;
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.method == "DELETE") order << r.path;
    // The requests are listed as the backend received them: the order of selection, with 709 still
    // asked for after 700 was refused.
    EXPECT_EQ(order, (QStringList{"/api/physique/photo/703", "/api/physique/photo/700", "/api/physique/photo/709"}));
    EXPECT_TRUE(toastText().contains(QStringLiteral("2 foto eliminate, 1 non eliminate"))) << toastText().toStdString();
    EXPECT_FALSE(photoById(700).isEmpty()) << "the refused photo is still listed";
    EXPECT_TRUE(photoById(703).isEmpty());
}

TEST_F(PhotosGalleryTest, AnUploadIsAJpegWithItsTagAndARefusalChangesNothing) {
    open();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("me.png"));
    QImage image(1800, 2400, QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x80, 0x50));
    ASSERT_TRUE(image.save(picture, "PNG"));
    const QString notPicture = dir.filePath(QStringLiteral("notes.jpg"));
    {
        // The inner block closes the file, so its text is on disk before the page reads it. The
        // name ends in .jpg to make sure that the content decides, not the extension.
        QFile f(notPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just words");
    }
    QString chosen = picture;
    setFileDialogForTesting([&chosen](const FileDialogRequest&) { return QStringList{chosen}; });
    const QString complete = QStringLiteral("/api/physique/photo/complete");

    // Start the flow up to the tag sheet and answer it with what `tag` does.
    const auto upload = [&](const std::function<void(QWidget*)>& tag) {
        page->findChild<AppActionButton*>(QStringLiteral("photosAdd"))->activate();
        SidebarNavItem* gallery = shown<SidebarNavItem>(QStringLiteral("photosSourceGallery"));
        ASSERT_TRUE(gallery);
        gallery->activate();
        QWidget* sheet = shown<QWidget>(QStringLiteral("photosTagSheet"));
        ASSERT_TRUE(sheet);
        auto* carica = sheet->findChild<AppActionButton*>(QStringLiteral("photosTagUpload"));
        // Leaving the photo untagged must be chosen too: until a tag or "no tag" is picked, the
        // upload button stays disabled.
        EXPECT_FALSE(carica->isShownEnabled()) << "no choice yet";
        tag(sheet);
        carica->activate();
    };

    // " front " typed: the FRONT chip lights up and FRONT is sent, as a JPEG fitted into 1200 × 1600.
    upload([&](QWidget* sheet) {
        auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("photosTagField"));
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral(" front "));
        EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("photoTag-FRONT"))->property("selected").toBool());
        EXPECT_FALSE(sheet->findChild<QWidget*>(QStringLiteral("photoTagNone"))->property("selected").toBool());
    });
    // The request is awaited first and the longer list after it, because the photo appears only
    // once the list has been read again.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), complete));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->photos().size() == 15; }));
    const QJsonObject body = backend.requests(QStringLiteral("POST"), complete).last().jsonObject();
    EXPECT_EQ(body.value("category").toString(), QStringLiteral("FRONT"));
    EXPECT_EQ(body.value("title").toString(), QStringLiteral("Foto Progressi"));
    EXPECT_EQ(body.value("photo_date").toString(), core::currentDate().toString(Qt::ISODate));
    // The picture and its record travel apart: the bytes go with a PUT to the signed storage path,
    // and the POST checked above carries the tag, the title and the date. 1800 × 2400 is scaled by
    // two thirds, giving 1200 × 1600.
    QByteArray stored;
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.method == "PUT" && r.path.startsWith(QStringLiteral("/storage/v1/object/upload/sign/"))) stored = r.body;
    QByteArray format;
    const QImage sent = galleryDecoded(stored, &format);
    EXPECT_EQ(format, QByteArray("jpeg"));
    EXPECT_EQ(sent.size(), QSize(1200, 1600));
    EXPECT_TRUE(toastText().contains(QStringLiteral("Foto caricata!"))) << toastText().toStdString();
    EXPECT_EQ(photoTagOf(page->photos().last()), QStringLiteral("FRONT"));

    // Typed then cleared: "Senza tag", and no category is sent; the photo stays untagged.
    upload([&](QWidget* sheet) {
        auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("photosTagField"));
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("x"));
        // Clearing the field counts as choosing no tag, which differs from a field never touched:
        // there the upload button would still be disabled.
        QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("photoTagNone"))->property("selected").toBool());
    });
    // The counts run through the whole test, so this is the second POST, the refused one below the
    // third, and the text file must leave the total at 3.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), complete, 2));
    // The key has to be missing, not merely empty, and the stored photo read back below has no
    // "category" either.
    EXPECT_FALSE(backend.requests(QStringLiteral("POST"), complete).last().jsonObject().contains("category"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->photos().size() == 16; }));
    EXPECT_FALSE(page->photos().last().contains("category"));

    // Refused by the backend, or not a picture: "Errore nel caricamento", the list as it was.
    backend.script(QStringLiteral("POST"), complete, fake::Reply::detail(500, QStringLiteral("x")), 1);
    upload([&](QWidget* sheet) { static_cast<KitPressable*>(sheet->findChild<QWidget*>(QStringLiteral("photoTag-SIDE")))->activate(); });
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), complete, 3));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toastText().contains(QStringLiteral("Errore nel caricamento")); }));
    EXPECT_EQ(page->photos().size(), 16);

    chosen = notPicture;
    // The PUTs are counted before the attempt, since the earlier uploads have already made some.
    // The text file must fail before the first request, so neither a PUT nor a POST may follow.
    const int puts = int(std::count_if(backend.requests().cbegin(), backend.requests().cend(), [](const fake::RecordedRequest& r) { return r.method == "PUT"; }));
    upload([&](QWidget* sheet) { static_cast<KitPressable*>(sheet->findChild<QWidget*>(QStringLiteral("photoTagNone")))->activate(); });
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toastText().contains(QStringLiteral("Errore nel caricamento")); }));
    // A toast alone doesn't prove that nothing is still on its way, so the traffic is left to
    // settle before the counts are compared.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(int(std::count_if(backend.requests().cbegin(), backend.requests().cend(), [](const fake::RecordedRequest& r) { return r.method == "PUT"; })), puts)
        << "nothing is sent";
    EXPECT_EQ(backend.count(QStringLiteral("POST"), complete), 3);
}

TEST_F(PhotosGalleryTest, ASlowOlderReloadNeverBringsBackADeletedPhoto) {
    open();
    const QString list = QStringLiteral("/api/physique/photos");
    // Just the answers of the list are held, so the deletion below can go through while the first
    // load waits.
    backend.setAnswersHeld(true, list);
    page->loadPhotos();  // answered with the 14 photos, held
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(list) >= 1; }));
    // New requests are answered again from here on, but the answer already held stays back until
    // releaseHeld(). That lets the second load overtake the first.
    backend.setAnswersHeld(false);
    auto service = session->container().read(clientServiceProvider);
    bool deleted = false;
    // The coroutine takes what it needs as parameters and captures nothing. Parameters are copied
    // into the coroutine's frame, while captures would live in the temporary lambda, which is gone
    // after this statement even though the coroutine is still suspended. The flag is passed by
    // reference, so the test waits for it before going on.
    [](std::shared_ptr<ClientService> s, bool& done) -> QCoro::Task<void> {
        QCoro::Task<void> deleting = s->deletePhysiquePhoto(705);
        co_await std::move(deleting);
        done = true;
    }(service, deleted);
    ASSERT_TRUE(testsupport::waitUntil([&] { return deleted; }));
    page->loadPhotos();
    // The newer load has shown 13 photos before the older answer, with 14, is let through. Applied
    // in order of arrival, that answer would bring 705 back; the page has to go by which load was
    // started last.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->photos().size() == 13; }));
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(page->photos().size(), 13);
    EXPECT_TRUE(photoById(705).isEmpty());
}

}  // namespace

// --- the full-screen viewer ---------------------------------------------------------------------------

TEST(PhotoViewerRules, TheDragClosesFarOrFastTheSameWayAndTheSpringSettles) {
    // Two ways lead to closing: more than 120 px in either direction, or a speed above 800 in the
    // direction of the drag. The limits themselves don't close (120 px, or 100 px at 800). A fling
    // against the drag doesn't either, nor one without any distance, since it has no direction to
    // agree with.
    const struct {
        double dy;
        double velocity;
        bool closes;
    } drags[] = {{121, 0, true},    {-121, 0, true},  {120, 0, false},  {100, 900, true},  {-100, -900, true},
                 {100, -900, false}, {-100, 900, false}, {100, 800, false}, {0, 2000, false}, {40, 300, false}};
    for (const auto& d : drags) EXPECT_EQ(PhotoViewerDrag::closes(d.dy, d.velocity), d.closes) << d.dy << " at " << d.velocity;
    // The offset is held within 400 px both ways. Progress is the distance over 250 px, whatever
    // the direction, and stops at 1: 125 gives 0.5 and 300 already gives 1.
    EXPECT_EQ(PhotoViewerDrag::clamp(900), 400);
    EXPECT_EQ(PhotoViewerDrag::clamp(-401), -400);
    EXPECT_DOUBLE_EQ(PhotoViewerDrag::progress(125), 0.5);
    EXPECT_DOUBLE_EQ(PhotoViewerDrag::progress(-300), 1);
    // The spring starts where the drag was, overshoots a little and comes to rest at 0.
    EXPECT_DOUBLE_EQ(PhotoViewerDrag::springAt(100, 0, 0), 100);
    EXPECT_LT(PhotoViewerDrag::springAt(100, 0, 200), 0) << "an underdamped spring passes zero";
    // The overshoot is bounded: from 100 px the picture may swing past the middle by less than 30.
    EXPECT_GT(PhotoViewerDrag::springAt(100, 0, 200), -30);
    EXPECT_LT(std::abs(PhotoViewerDrag::springAt(100, 0, 1500)), 0.5);
    EXPECT_DOUBLE_EQ(PhotoViewerDrag::springAt(0, 99999, 50), PhotoViewerDrag::springAt(0, 1500, 50)) << "the start speed is bounded";
}

TEST_F(PhotosGalleryTest, TheViewerOpensAtTheTappedPhotoAndPagesToTheEnds) {
    open();
    // A tap on the tile of 705 opens the viewer on it, over the gallery's whole list.
    QWidget* tile = tileOf(705);
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    PhotoViewer* viewer = page->viewer();
    ASSERT_TRUE(viewer);
    // The viewer pages through the full list, including the undated photo that has no tile.
    // Positions are therefore those in the list and not in the grid: ids start at 700, so 705 is
    // at 5.
    EXPECT_EQ(viewer->photos().size(), 14);
    EXPECT_EQ(viewer->current(), 5);
    EXPECT_EQ(viewer->geometry(), page->rect()) << "over the whole window";
    auto* date = viewer->findChild<QLabel*>(QStringLiteral("photoViewerDate"));
    auto* tag = viewer->findChild<QLabel*>(QStringLiteral("photoViewerTag"));
    EXPECT_EQ(date->text(), photoById(705).value("photo_date").toString()) << "the stored day as it is";
    EXPECT_EQ(tag->text(), QStringLiteral("BACK"));
    ASSERT_TRUE(viewer->currentImage());
    EXPECT_TRUE(viewer->currentImage()->isVisible());
    EXPECT_DOUBLE_EQ(viewer->backdropShade(), 1) << "at rest the backdrop is black";
    EXPECT_DOUBLE_EQ(viewer->barOpacity(), 1);

    // The arrows page and stop at both ends; the undated last photo shows no day.
    viewer->setFocus();
    // Twenty presses are more than the 13 photos there are to the left or right, so both ends are
    // hit several times without wrapping round.
    for (int i = 0; i < 20; ++i) QTest::keyClick(viewer, Qt::Key_Right);
    EXPECT_EQ(viewer->current(), 13);
    EXPECT_EQ(date->text(), QString());
    for (int i = 0; i < 20; ++i) QTest::keyClick(viewer, Qt::Key_Left);
    EXPECT_EQ(viewer->current(), 0);
    EXPECT_EQ(date->text(), photoById(700).value("photo_date").toString());

    // A sideways scroll of the touchpad pages one photo a notch.
    QWheelEvent sideways(QPointF(600, 450), viewer->mapToGlobal(QPointF(600, 450)), QPoint(), QPoint(-120, 0), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    // An angle of -120 is one notch of a wheel, here on the horizontal axis, and moves forward by
    // one photo.
    QApplication::sendEvent(viewer, &sideways);
    EXPECT_EQ(viewer->current(), 1);

    // A horizontal mouse drag past the middle moves on; a short one springs back.
    QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(900, 450));
    // The first small step goes mainly sideways, which makes this a paging drag and not one that
    // closes. The next reaches 700 px of a window 1200 px wide, more than half, so the page turns.
    QTest::mouseMove(viewer, QPoint(880, 452));
    QTest::mouseMove(viewer, QPoint(200, 455));
    QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(200, 455));
    EXPECT_EQ(viewer->current(), 2);
    QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(600, 450));
    QTest::mouseMove(viewer, QPoint(580, 450));
    // 100 px is well under half the width, so the photo stays, and the pager's position must be
    // back on the whole number.
    QTest::mouseMove(viewer, QPoint(500, 450));
    QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(500, 450));
    EXPECT_EQ(viewer->current(), 2);
    EXPECT_DOUBLE_EQ(viewer->pagerPosition(), 2);

    // Escape closes it; the gallery is as it was.
    QTest::keyClick(viewer, Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->viewer() == nullptr; }));
    EXPECT_EQ(page->photos().size(), 14);
}

TEST_F(PhotosGalleryTest, TheViewerZoomsWithinItsBoundsAndADragClosesOnlyFarOrFast) {
    open();
    PhotoViewer* viewer = page->openPhoto(0);
    ASSERT_TRUE(viewer);
    // The size at zoom 1 is kept to compare with the enlarged one.
    const QSize fitted = viewer->currentImage()->size();
    // The wheel zooms, never past 4x or below 0.5x; a double click toggles.
    QWheelEvent in(QPointF(600, 450), viewer->mapToGlobal(QPointF(600, 450)), QPoint(), QPoint(0, 2400), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    // 2400 is twenty notches at once, far more than the range needs, so the zoom has to stop
    // exactly at its upper bound. The -4800 below does the same for the lower one, starting from
    // 4.
    QApplication::sendEvent(viewer, &in);
    EXPECT_DOUBLE_EQ(viewer->zoom(), PhotoViewer::kZoomMax);
    EXPECT_EQ(viewer->currentImage()->width(), fitted.width() * 4);
    QWheelEvent out(QPointF(600, 450), viewer->mapToGlobal(QPointF(600, 450)), QPoint(), QPoint(0, -4800), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer, &out);
    EXPECT_DOUBLE_EQ(viewer->zoom(), PhotoViewer::kZoomMin);
    QTest::mouseDClick(viewer, Qt::LeftButton, {}, QPoint(600, 450));
    EXPECT_GT(viewer->zoom(), 1);
    // Zoomed, a drag pans inside the enlarged picture and closes nothing.
    const QPointF before = viewer->pan();
    // The same movement, 150 px downward, would be far enough to close at zoom 1. Here it must
    // change the pan and leave the closing offset at 0.
    QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(600, 450));
    QTest::mouseMove(viewer, QPoint(650, 600));
    QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(650, 600));
    EXPECT_NE(viewer->pan(), before);
    EXPECT_DOUBLE_EQ(viewer->dragOffset(), 0);
    // From an enlarged picture the double click goes back to 1 and also clears the pan, so the
    // picture isn't left off centre.
    QTest::mouseDClick(viewer, Qt::LeftButton, {}, QPoint(600, 450));
    EXPECT_DOUBLE_EQ(viewer->zoom(), 1);
    EXPECT_EQ(viewer->pan(), QPointF());
    // Paging goes back to the fitted size.
    viewer->setZoom(3);
    viewer->next();
    EXPECT_DOUBLE_EQ(viewer->zoom(), 1);

    // A slow drag of 100 px springs back (on the program's clock, with motion on).
    AppAnim::setEnabled(true);
    // dragUpdate() takes steps, not positions, and adds them up. 100 px with no speed at the
    // release meets neither condition for closing, so the spring takes it back to 0.
    viewer->dragUpdate(100);
    EXPECT_LT(viewer->backdropShade(), 1) << "the backdrop lightens while dragged";
    viewer->dragEnd(0);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return viewer->dragOffset() == 0; }));
    EXPECT_FALSE(viewer->isClosing());
    // Dragged far, the page stops at 400 px, the bar is gone and the backdrop at its lightest.
    viewer->dragUpdate(350);
    // The two steps would add up to 700 px, but the offset stops at 400. Progress has long been 1
    // there, so the bar has faded out completely while the backdrop keeps a shade of 0.15.
    viewer->dragUpdate(350);
    EXPECT_DOUBLE_EQ(viewer->dragOffset(), 400);
    EXPECT_DOUBLE_EQ(viewer->barOpacity(), 0);
    EXPECT_NEAR(viewer->backdropShade(), 0.15, 1e-9);
    EXPECT_NEAR(viewer->backdropBlur(), 6.6, 1e-9);
    // 100 px flung against the drag springs back; the same speed along it closes.
    viewer->dragUpdate(-300);
    viewer->dragEnd(-900);
    EXPECT_FALSE(viewer->isClosing());
    // The spring may still be under way, so the step is worked out from the current offset:
    // whatever it is, the drag ends at -100. Now -900 agrees with the direction and is above 800,
    // so it closes.
    viewer->dragUpdate(-viewer->dragOffset() - 100);
    viewer->dragEnd(-900);
    EXPECT_TRUE(viewer->isClosing());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->viewer() == nullptr; }));
    AppAnim::setEnabled(false);

    // A real vertical mouse drag of 121 px closes too.
    viewer = page->openPhoto(3);
    ASSERT_TRUE(viewer);
    QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(600, 300));
    // The first 20 px decide that the drag is vertical and must still count. From 300 to 421 is
    // 121 px, one more than the limit; leaving out those first steps would give 101 and the viewer
    // would stay open.
    QTest::mouseMove(viewer, QPoint(601, 320));
    QTest::mouseMove(viewer, QPoint(602, 421));
    EXPECT_DOUBLE_EQ(viewer->dragOffset(), 121) << "the whole way from the press";
    // Passing the limit closes nothing yet. The decision is taken at the release, so the photo can
    // still be dragged back.
    EXPECT_FALSE(viewer->isClosing());
    QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(602, 421));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->viewer() == nullptr; }));
}

TEST_F(PhotosGalleryTest, DeletingFromTheViewerAsksKeepsARefusedPhotoAndMovesOn) {
    open();
    const auto confirmDelete = [&] {
        // The question is opened anew for each deletion, so its button is looked up each time and
        // an earlier pointer isn't used again. A question that doesn't appear gives null, which
        // the callers check.
        AppActionButton* confirm = nullptr;
        testsupport::waitUntilAdvancing(clock, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                for (AppActionButton* b : top->findChildren<AppActionButton*>())
                    if (b->isVisible() && b->label() == QStringLiteral("Elimina") && b->variant() == AppActionVariant::danger) confirm = b;
            return confirm != nullptr;
        });
        return confirm;
    };
    PhotoViewer* viewer = page->openPhoto(13);
    ASSERT_TRUE(viewer);
    auto* remove = viewer->findChild<AppActionIconButton*>(QStringLiteral("photoViewerDelete"));
    ASSERT_TRUE(remove);

    // A refusal: an error toast, the photo and the viewer stay.
    backend.script(QStringLiteral("DELETE"), QStringLiteral("/api/physique/photo/713"), fake::Reply::detail(500, QStringLiteral("x")), 1);
    remove->activate();
    AppActionButton* confirm = confirmDelete();
    ASSERT_TRUE(confirm);
    confirm->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toastText().contains(QStringLiteral("Impossibile eliminare la foto")); }));
    // The same viewer object must still be there, not a new one opened on the same photo, and it
    // stays at position 13.
    EXPECT_EQ(page->viewer(), viewer);
    EXPECT_EQ(viewer->photos().size(), 14);
    EXPECT_EQ(viewer->current(), 13);
    EXPECT_FALSE(photoById(713).isEmpty());

    // The last photo deleted: the new last one is shown; the gallery reloads without it.
    remove->activate();
    confirm = confirmDelete();
    ASSERT_TRUE(confirm);
    confirm->activate();
    // The viewer's list and the gallery's are separate, so both have to reach 13. Position 13 no
    // longer exists after the deletion, and the viewer steps back to 12, which is photo 712.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return viewer->photos().size() == 13 && page->photos().size() == 13; }));
    EXPECT_EQ(viewer->current(), 12);
    EXPECT_EQ(photoIdOf(viewer->photos().at(viewer->current())), std::optional<qint64>(712));
    EXPECT_TRUE(photoById(713).isEmpty());

    // One in the middle: the next photo takes its place.
    viewer->showPhoto(4);
    remove->activate();
    confirm = confirmDelete();
    ASSERT_TRUE(confirm);
    confirm->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return viewer->photos().size() == 12; }));
    // The position stays at 4 while the list closes up behind it: 704 is gone and 705 moves into
    // its place. The tag is checked too, since the texts must change even though the position
    // hasn't.
    EXPECT_EQ(viewer->current(), 4);
    EXPECT_EQ(photoIdOf(viewer->photos().at(4)), std::optional<qint64>(705));
    EXPECT_EQ(viewer->findChild<QLabel*>(QStringLiteral("photoViewerTag"))->text(), QStringLiteral("BACK"));
    QStringList deletes;
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.method == "DELETE") deletes << r.path;
    // 713 appears twice, first for the refused attempt and then for the one that worked.
    EXPECT_EQ(deletes, (QStringList{"/api/physique/photo/713", "/api/physique/photo/713", "/api/physique/photo/704"}));

    // Cancelling the question deletes nothing.
    remove->activate();
    AppActionButton* cancel = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (AppActionButton* b : top->findChildren<AppActionButton*>())
                if (b->isVisible() && b->label() == QStringLiteral("Annulla")) cancel = b;
        return cancel != nullptr;
    }));
    cancel->activate();
    // The traffic is left to settle first, so a deletion sent in spite of "Annulla" would have
    // shown up in the count.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(viewer->photos().size(), 12);
    viewer->dismiss();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->viewer() == nullptr; }));
}

TEST_F(PhotosGalleryTest, DeletingTheOnlyPhotoClosesTheViewer) {
    // The answers are prepared before the page opens, because opening already reads the list. The
    // list is repeated for reloads and still holds photo 41 after it is deleted, so the viewer has
    // to close on its own shortened list and not on what the gallery reads again.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/physique/photos"),
                   fake::Reply::json(QJsonObject{{"photos", QJsonArray{QJsonObject{{"id", 41}, {"photo_date", "2025-03-14T08:30:00"}}}}}), 10);
    backend.script(QStringLiteral("DELETE"), QStringLiteral("/api/physique/photo/41"), fake::Reply::json(QJsonObject{{"status", "deleted"}}), 1);
    open();
    ASSERT_EQ(page->photos().size(), 1);
    PhotoViewer* viewer = page->openPhoto(0);
    ASSERT_TRUE(viewer);
    // The viewer shows the stored text whole, time included, whereas photoDayShort() would shorten
    // it.
    EXPECT_EQ(viewer->findChild<QLabel*>(QStringLiteral("photoViewerDate"))->text(), QStringLiteral("2025-03-14T08:30:00"));
    // Without "photo_id" the record goes by its "id".
    viewer->findChild<AppActionIconButton*>(QStringLiteral("photoViewerDelete"))->activate();
    AppActionButton* confirm = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (AppActionButton* b : top->findChildren<AppActionButton*>())
                if (b->isVisible() && b->label() == QStringLiteral("Elimina") && b->variant() == AppActionVariant::danger) confirm = b;
        return confirm != nullptr;
    }));
    confirm->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return page->viewer() == nullptr; }));
    // The path proves which id was used: 41 occurs in the record just under "id".
    EXPECT_FALSE(backend.requests(QStringLiteral("DELETE"), QStringLiteral("/api/physique/photo/41")).isEmpty());
}
