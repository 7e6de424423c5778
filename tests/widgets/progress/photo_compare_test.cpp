// The photo comparison: its rules from given records and answers (date
// order, weigh-ins merged and matched, differences and their texts, the
// pane fit, the export name, the strokes' painting), then the page over the
// demo backend: weigh-ins of the quarter and the year under each photo, the
// arrangements at their widths, the overlay cursor and transparency, the
// pens with their keys and one drawing per arrangement, and the PNG export
// saved through the file hand-over and read back.

#include "widgets/progress/photo_compare_view.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/network_image.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/progress/photo_gallery_logic.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWheelEvent>

namespace {

// Tests the comparison in two layers. The rules get short JSON records, parsed by comparePhoto,
// and the ink painting is checked by reading pixels or by comparing it with the strokes painted
// afresh. The page tests then fetch the demo client's photos, open a view on two of them by id and
// work it by object name with real mouse, wheel and key events. Weigh-ins and pictures arrive
// asynchronously, so a test waits for them before reading captions or pixels. Language, colour
// mode and the file dialog hook are shared by the process and are put back afterwards.
QJsonObject comparePhoto(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }
// Stands in for the address resolver where a test has no interest in it: the url stays as written
// in the record.
QString compareSame(const QString& v) { return v; }

TEST(PhotoCompareRules, TheEarlierPhotoComesFirstAndUndatedOnesKeepTheirPlace) {
    // The pair is swapped only when both dates can be read and the second is earlier. The time of
    // day counts (18:00 against 08:00 swaps), equal times keep the given order, and a missing date
    // or one that is no date, like "ieri", leaves the photos as they were passed.
    const struct {
        const char* first;
        const char* second;
        const char* before;  // the url of the photo shown first
    } cases[] = {
        {R"({"photo_url":"a","photo_date":"2024-03-01"})", R"({"photo_url":"b","photo_date":"2024-01-05"})", "b"},
        {R"({"photo_url":"a","photo_date":"2024-01-05"})", R"({"photo_url":"b","photo_date":"2024-03-01"})", "a"},
        {R"({"photo_url":"a","photo_date":"2024-01-05T10:00:00"})", R"({"photo_url":"b","photo_date":"2024-01-05T10:00:00"})", "a"},
        {R"({"photo_url":"a","photo_date":"2024-01-05T18:00:00"})", R"({"photo_url":"b","photo_date":"2024-01-05T08:00:00"})", "b"},
        {R"({"photo_url":"a"})", R"({"photo_url":"b","photo_date":"2024-01-05"})", "a"},
        {R"({"photo_url":"a","photo_date":"2024-03-01"})", R"({"photo_url":"b","photo_date":"ieri"})", "a"},
    };
    for (const auto& c : cases) {
        const auto [before, after] = orderCompareShots(CompareShot::from(comparePhoto(c.first), compareSame),
                                                       CompareShot::from(comparePhoto(c.second), compareSame));
        EXPECT_EQ(before.url, QString::fromLatin1(c.before)) << c.first << " / " << c.second;
    }
    // Building a shot passes the url through the resolver and trims and uppercases the category.
    // An empty date or a blank category becomes no value rather than an empty one.
    const CompareShot shot = CompareShot::from(comparePhoto(R"({"photo_url":"/x.jpg","category":"  front ","photo_date":""})"),
                                               [](const QString& v) -> QString { return QStringLiteral("http://h") + v; });
    EXPECT_EQ(shot.url, QStringLiteral("http://h/x.jpg"));
    EXPECT_EQ(shot.category, QStringLiteral("FRONT"));
    EXPECT_FALSE(shot.date);
    EXPECT_FALSE(CompareShot::from(comparePhoto(R"({"category":"  "})"), compareSame).category);
}

TEST(PhotoCompareRules, WeighInsAreMergedAndTheNearestWithin31DaysIsTaken) {
    // Of these six rows three are dropped: one is not an object, one has no readable date and one
    // has no weight. Numbers written as text are accepted, for the weight as for the body fat.
    const QJsonObject quarter = comparePhoto(R"({"data":[
        {"date":"2024-03-10","weight":70.0},
        {"date":"2024-03-10","weight":70.4,"body_fat_pct":"18.5"},
        "not a row",
        {"date":"domani","weight":71},
        {"date":"2024-03-12"},
        {"date":"2024-02-01","weight":"72.2","lean_mass":55.1}]})");
    const QJsonObject year = comparePhoto(R"({"data":[{"date":"2024-03-10","weight":69.0},{"date":"2023-12-01","weight":75}]})");
    // The order of the answers matters. Within one answer the later row of a day wins (70.4 over
    // 70.0), but a day already known from an earlier answer is not replaced by a later one (69.0
    // is ignored). A missing answer or one without a list adds nothing.
    const QList<BodySample> samples = mergeBodySamples({quarter, std::nullopt, year, comparePhoto(R"({"data":"x"})")});
    ASSERT_EQ(samples.size(), 3);
    // The merged list is sorted by day, whatever the order of the rows and answers: the oldest
    // sample comes from the last usable answer.
    EXPECT_EQ(samples.at(0).day, QDate(2023, 12, 1));
    EXPECT_EQ(samples.at(1).day, QDate(2024, 2, 1));
    EXPECT_DOUBLE_EQ(samples.at(1).weightKg, 72.2) << "a weight written as text";
    EXPECT_EQ(samples.at(1).leanMassKg, 55.1);
    EXPECT_DOUBLE_EQ(samples.at(2).weightKg, 70.4) << "the later entry of a day, from the quarter's answer";
    EXPECT_EQ(samples.at(2).bodyFatPct, 18.5);

    // Two weigh-ins six days apart. 4 January is three days from both and takes the earlier; 5
    // January is nearer to the second. 7 February lies 31 days after the last one and still
    // matches, 8 February does not; before the first one, 1 December is 31 days away and 30
    // November 32.
    const QList<BodySample> spaced{{QDate(2024, 1, 1), 80, {}, {}}, {QDate(2024, 1, 7), 79, {}, {}}};
    const struct {
        QDate day;
        std::optional<double> weight;
    } near[] = {{QDate(2024, 1, 4), 80},  {QDate(2024, 1, 5), 79},  {QDate(2024, 2, 7), 79},
                {QDate(2024, 2, 8), std::nullopt}, {QDate(2023, 12, 1), 80}, {QDate(2023, 11, 30), std::nullopt}};
    for (const auto& n : near) {
        const std::optional<BodySample> got = nearestBodySample(spaced, n.day);
        EXPECT_EQ(got ? std::optional<double>(got->weightKg) : std::nullopt, n.weight) << n.day.toString().toStdString();
    }
}

TEST(PhotoCompareRules, DifferencesAndTheirTexts) {
    const CompareShot undated = CompareShot::from(comparePhoto(R"({"photo_url":"a"})"), compareSame);
    const CompareShot jan = CompareShot::from(comparePhoto(R"({"photo_date":"2024-01-05"})"), compareSame);
    const CompareShot mar = CompareShot::from(comparePhoto(R"({"photo_date":"2024-03-01T09:00:00"})"), compareSame);
    const BodySample a{QDate(2024, 1, 5), 72.4, 18.0, 55.1};
    const BodySample b{QDate(2024, 3, 1), 71.2, std::nullopt, 56.0};
    EXPECT_FALSE(compareDelta(undated, mar, a, b)) << "an undated photo: no difference at all";
    const std::optional<CompareDelta> d = compareDelta(jan, mar, a, b);
    ASSERT_TRUE(d);
    // 26 days left in January, 29 in February of a leap year and 1 in March. The 09:00 on the
    // second photo does not change the count of days.
    EXPECT_EQ(d->days, 56);
    EXPECT_NEAR(*d->weightKg, -1.2, 1e-9);
    // Each measure is compared on its own: b has no body fat, so that difference is absent while
    // weight and lean mass are still given.
    EXPECT_FALSE(d->bodyFatPct);
    EXPECT_NEAR(*d->leanMassKg, 0.9, 1e-9);
    // Without weigh-ins a difference still exists as long as both photos are dated; it then holds
    // only the days, here 0.
    const std::optional<CompareDelta> noWeighIns = compareDelta(jan, jan, std::nullopt, std::nullopt);
    ASSERT_TRUE(noWeighIns);
    EXPECT_EQ(noWeighIns->days, 0);
    EXPECT_FALSE(noWeighIns->weightKg);

    // The texts use the true minus sign U+2212, not the hyphen of the keyboard, so a comparison
    // with "-1,2" would fail.
    const QString minus(QChar(0x2212));
    // The sign follows the rounded number: -0.04 becomes 0,0 without a minus. 0.05 rounds up to
    // +0,1.
    const struct {
        double value;
        QString italian;
        QString english;
    } signs[] = {{-0.04, "0,0", "0.0"}, {-1.24, minus + "1,2", minus + "1.2"}, {0.3, "+0,3", "+0.3"}, {0.05, "+0,1", "+0.1"}};
    for (const auto& s : signs) EXPECT_EQ(compareSigned(s.value), s.italian) << s.value;
    // compareDecimal drops the sign, which only compareSigned writes.
    EXPECT_EQ(compareDecimal(-72.44), QStringLiteral("72,4"));
    EXPECT_EQ(compareDateLabel(QDate(2024, 1, 5)), QStringLiteral("5 gen 2024"));
    EXPECT_EQ(compareDaysPhrase(0), QStringLiteral("stesso giorno"));
    EXPECT_EQ(compareDaysPhrase(1), QStringLiteral("in 1 giorno"));
    EXPECT_EQ(compareDaysPhrase(12), QStringLiteral("in 12 giorni"));
    // AppLang is static, so the role found here is kept and restored at the end, after the
    // language has gone back to Italian.
    const QString role = AppLang::role();
    AppLang::setRoleSilently(QStringLiteral("client"));
    AppLang::setLanguage(QStringLiteral("en"));
    ASSERT_TRUE(AppLang::isEnglish());
    for (const auto& s : signs) EXPECT_EQ(compareSigned(s.value), s.english) << s.value;
    EXPECT_EQ(compareDateLabel(QDate(2024, 12, 25)), QStringLiteral("25 Dec 2024"));
    EXPECT_EQ(compareDaysPhrase(12), QStringLiteral("in 12 days"));
    AppLang::setLanguage(QStringLiteral("it"));
    AppLang::setRoleSilently(role);
}

TEST(PhotoCompareRules, ThePaneFitAndTheExportName) {
    // A pane is three wide to four high and takes the largest such size that fits. At 300 x 1000
    // the width decides (300 * 4 / 3 = 400), at 600 x 400 the height does (400 * 3 / 4 = 300). A
    // negative side gives an empty size.
    const struct {
        double w, h;
        QSizeF fit;
    } fits[] = {{300, 400, {300, 400}}, {300, 1000, {300, 400}}, {600, 400, {300, 400}}, {-5, 400, {0, 0}}, {300, -1, {0, 0}}};
    for (const auto& f : fits) EXPECT_EQ(fitComparePane(f.w, f.h), f.fit) << f.w << "x" << f.h;

    auto shot = [](const char* json) { return CompareShot::from(comparePhoto(json), compareSame); };
    // The name is built from the ordered pair, so swapping the photos gives the same file name. A
    // photo without a date puts "foto" in its place.
    const struct {
        const char* first;
        const char* second;
        const char* name;
    } names[] = {
        {R"({"photo_date":"2024-01-05"})", R"({"photo_date":"2024-03-01"})", "confronto-2024-01-05-2024-03-01.png"},
        {R"({"photo_date":"2024-03-01"})", R"({"photo_date":"2024-01-05"})", "confronto-2024-01-05-2024-03-01.png"},
        {R"({})", R"({"photo_date":"2024-03-01"})", "confronto-foto-2024-03-01.png"},
    };
    for (const auto& n : names) {
        const auto [before, after] = orderCompareShots(shot(n.first), shot(n.second));
        EXPECT_EQ(compareExportName(before, after), QString::fromLatin1(n.name));
    }
}

TEST(PhotoCompareRules, StrokesAreDotsOrLinesWithASoftShadow) {
    // Points are stored as fractions of the drawing and clamped to 0..1: 300 of 200 is 1.5 and
    // becomes 1.0. A drawing with no width gives x = 0 instead of a division by zero.
    EXPECT_EQ(normaliseInkPoint(QPointF(50, 300), QSizeF(100, 200)), QPointF(0.5, 1.0));
    EXPECT_EQ(normaliseInkPoint(QPointF(-4, 20), QSizeF(0, 200)), QPointF(0, 0.1));
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter p(&image);
        // On 200 x 100 pixels the single point lands at (20, 50) and the line runs from x 60 to
        // 180 at y 20. The third stroke has no points and must draw nothing.
        const QList<InkStroke> strokes{{QColor(0xFF22C55E), kInkThick, {QPointF(0.1, 0.5)}},
                                       {QColor(0xFFFF0000), kInkThick, {QPointF(0.3, 0.2), QPointF(0.9, 0.2)}},
                                       {QColor(Qt::blue), kInkThin, {}}};
        paintInkStrokes(p, strokes, QSizeF(image.size()));
    }
    EXPECT_EQ(image.pixelColor(20, 50), QColor(0xFF22C55E)) << "the dot's centre";
    const QColor rim = image.pixelColor(20 + 4, 50);  // beyond the dot (radius 3.5), inside its shadow (4.75)
    EXPECT_LT(rim.lightness(), 230) << "the shadow around the dot";
    EXPECT_NE(rim, QColor(0xFF22C55E));
    EXPECT_EQ(image.pixelColor(20 + 8, 50), QColor(Qt::white));
    for (int x : {70, 120, 170}) EXPECT_EQ(image.pixelColor(x, 20), QColor(0xFFFF0000)) << "a straight segment at x " << x;
    EXPECT_EQ(image.pixelColor(120, 30), QColor(Qt::white));
}

TEST(PhotoCompareRules, TheDrawingKeptInAPictureLooksLikeTheStrokesPaintedAfresh) {
    QList<InkStroke> strokes;
    InkCanvas canvas;
    QImage kept;
    // Gives the largest channel difference, out of 255, between what the canvas shows and the same
    // strokes painted directly, sampled on every second pixel in both directions.
    auto differs = [&](QSize size, QRect area = QRect()) {
        // Without an area, or at another size, the kept picture starts again from white. With an
        // area it keeps the last result, so anything the canvas fails to repaint there stays
        // visible as a difference.
        if (kept.size() != size || !area.isValid()) {
            kept = QImage(size, QImage::Format_ARGB32_Premultiplied);
            kept.fill(Qt::white);
        }
        QImage fresh(size, QImage::Format_ARGB32_Premultiplied);
        fresh.fill(Qt::white);
        {
            // With an area, only that part is painted again over the last picture (as a widget's update does).
            QPainter p(&kept);
            if (area.isValid()) {
                // The clip keeps the canvas from touching pixels outside the area, just as a
                // partial widget update would; only the area is wiped to white before painting.
                p.setClipRect(area);
                p.fillRect(area, Qt::white);
            }
            canvas.paint(p, strokes, size, 1, area);
        }
        {
            QPainter p(&fresh);
            paintInkStrokes(p, strokes, QSizeF(size));
        }
        int worst = 0;
        for (int y = 0; y < size.height(); y += 2)
            for (int x = 0; x < size.width(); x += 2) {
                const QColor a = kept.pixelColor(x, y);
                const QColor b = fresh.pixelColor(x, y);
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
            }
        return worst;
    };
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        strokes.append({colours.at(i), kInkThick, {QPointF(0.1, 0.2 + 0.3 * i), QPointF(0.5, 0.25 + 0.3 * i), QPointF(0.9, 0.2 + 0.3 * i)}});
        // A difference of 2 is allowed because blending through a kept picture rounds differently
        // from painting straight onto the target.
        EXPECT_LE(differs(QSize(160, 120)), 2) << "after stroke " << i;
        // The newest stroke stays out of the kept picture because it may still grow: with i + 1
        // strokes, i are baked.
        EXPECT_EQ(canvas.bakedStrokes(), i) << "all but the newest are kept";
    }
    EXPECT_LE(differs(QSize(160, 120)), 2);
    for (const QPointF next : {QPointF(0.95, 0.95), QPointF(0.6, 0.98), QPointF(0.2, 0.7)}) {
        // Extending the last stroke must not spoil the baked ones. If newestSegmentArea were too
        // small for the segment with its shadow, the kept picture would miss some pixels.
        strokes.last().points.append(next);
        EXPECT_LE(differs(QSize(160, 120), InkCanvas::newestSegmentArea(strokes, QSize(160, 120))), 2)
            << "the newest stroke extended, only its newest segment painted again";
    }
    strokes.removeLast();  // undo
    EXPECT_LE(differs(QSize(160, 120)), 2) << "after an undo";
    // Two strokes are left after the undo and the newer of them is not baked, so the count falls
    // from 2 to 1: the kept picture had to be made again with fewer strokes.
    EXPECT_EQ(canvas.bakedStrokes(), 1);
    EXPECT_LE(differs(QSize(200, 90)), 2) << "at another size";
    strokes.clear();
    // With no strokes both pictures are plain white, so no rounding is allowed for here.
    EXPECT_EQ(differs(QSize(200, 90)), 0) << "cleared";
}

// Resized, the canvas that bakes off the UI thread shows its last picture
// stretched at once and asks for a repaint when the new one is made; then it
// looks like the strokes painted afresh. An undo or another list is painted at
// once, and a picture made for a size no longer shown is never taken.
TEST(PhotoCompareRules, AResizedDrawingIsMadeAgainOnAWorkerAndShownWhenReady) {
    QList<InkStroke> strokes;
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i)
        strokes.append({colours.at(i), kInkThick, {QPointF(0.1, 0.2 + 0.3 * i), QPointF(0.5, 0.25 + 0.3 * i), QPointF(0.9, 0.2 + 0.3 * i)}});
    InkCanvas canvas;
    int ready = 0;
    // The callback is the canvas's request for a repaint; counting it shows whether a picture made
    // on the worker was taken.
    canvas.bakeOffThread([&] { ++ready; });
    // Paints as a widget would on each repaint. Calling it is not a mere look: a new size makes
    // the canvas start a bake.
    const auto shown = [&](QSize size) {
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::white);
        QPainter p(&out);
        canvas.paint(p, strokes, size, 1);
        return out;
    };
    const auto fresh = [&](QSize size) {
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::white);
        QPainter p(&out);
        paintInkStrokes(p, strokes, QSizeF(size));
        return out;
    };
    // Compares every pixel and expects both images to have the same size.
    const auto worst = [](const QImage& a, const QImage& b) {
        int w = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                w = std::max({w, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())});
            }
        return w;
    };
    EXPECT_LE(worst(shown(QSize(160, 120)), fresh(QSize(160, 120))), 2) << "the first picture is made at once";
    EXPECT_FALSE(canvas.baking());
    EXPECT_EQ(canvas.bakedStrokes(), 2);

    const QImage stretched = shown(QSize(320, 240));
    EXPECT_TRUE(canvas.baking()) << "made on a worker";
    // (160, 60) is the middle point of the first, red stroke: (0.5, 0.25) of 320 x 240. Red over
    // white keeps the red channel at 255 and lowers green and blue equally, so a low green shows
    // that the stretched line is there.
    EXPECT_EQ(stretched.pixelColor(160, 60).red(), 255) << "meanwhile the last picture, stretched";
    EXPECT_EQ(stretched.pixelColor(160, 60).green(), stretched.pixelColor(160, 60).blue());
    EXPECT_LT(stretched.pixelColor(160, 60).green(), 128);
    // Rows 150 to 239 hold only the third stroke, which runs between y 192 and 204; the second
    // ends at 132. This part must therefore be exact while the two strokes above are still
    // stretched.
    EXPECT_LE(worst(stretched.copy(0, 150, 320, 90), fresh(QSize(320, 240)).copy(0, 150, 320, 90)), 2)
        << "the newest stroke over it, painted at the new size";
    ASSERT_TRUE(testsupport::waitUntil([&] { return ready == 1; }));
    EXPECT_LE(worst(shown(QSize(320, 240)), fresh(QSize(320, 240))), 2) << "the new picture";
    EXPECT_FALSE(canvas.baking());
    EXPECT_EQ(canvas.bakedStrokes(), 2);

    // Resized, then undone before the picture is made: painted at once, the late picture dropped.
    shown(QSize(200, 150));
    EXPECT_TRUE(canvas.baking());
    // The undo changes which strokes belong in the kept picture, so the one being made for the old
    // list is of no use even though its size is right.
    strokes.removeLast();
    EXPECT_LE(worst(shown(QSize(200, 150)), fresh(QSize(200, 150))), 2);
    EXPECT_FALSE(canvas.baking());
    // Gives the worker time to finish, so that a late picture wrongly accepted would have raised
    // the count by now.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(ready, 1) << "the picture for the undone drawing was not taken";
    EXPECT_LE(worst(shown(QSize(200, 150)), fresh(QSize(200, 150))), 2);
}

// Keeps the demo client's photo records and the one open page. The view is built on the session's
// container and must go before the session does.
class PhotoCompareTest : public testsupport::SessionTest {
protected:
    // The photos are fetched through the service, as the app would, and the log is cleared
    // afterwards so that a test sees only the page's own requests.
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        auto service = session->container().read(clientServiceProvider);
        const QJsonObject answer = testsupport::run(service->getPhysiquePhotos());
        for (const QJsonValue& v : answer.value(QStringLiteral("photos")).toArray()) photos.append(v.toObject());
        ASSERT_GE(photos.size(), 10);
        backend.clearRequests();
    }
    // The view is destroyed and its pending work awaited while the session still exists. The
    // dialog hook is emptied as well, since a test may have installed one that refers to its own
    // local variables.
    void TearDown() override {
        setPlanFileDialogsForTesting({});
        view.reset();
        testsupport::waitUntilQuiet();
        ClientColors::setLight(false);
        SessionTest::TearDown();
    }
    // An unknown id gives an empty record, which the page would take for an undated photo.
    QJsonObject photo(qint64 id) {
        for (const QJsonObject& p : photos)
            if (photoIdOf(p) == id) return p;
        return {};
    }
    // The fixture owns the view; the returned pointer lasts until the next open() or TearDown. The
    // check inside is an EXPECT because a gtest ASSERT cannot be used in a function that returns a
    // value.
    PhotoCompareView* open(qint64 first, qint64 second, QSize size = QSize(1300, 860)) {
        view = std::make_unique<PhotoCompareView>(session->container(), photo(first), photo(second),
                                                  [](const QString& v) { return resolvePhotoUrl(ApiConfig::baseUrl(), v); });
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get(), testsupport::kWaitMs));
        return view.get();
    }
    // Needs a weigh-in for both photos, so it would time out for an undated photo or a failed
    // history; such tests wait on samplesLoading() alone.
    bool samplesIn() {
        return testsupport::waitUntilAdvancing(clock, [&] { return !view->samplesLoading() && view->beforeSample() && view->afterSample(); });
    }
    // Returns the first visible widget of that name, skipping hidden ones that share it. Null
    // means absent or hidden alike, which is what the negative checks rely on.
    template <class T = QWidget>
    T* shown(const QString& name) {
        for (T* w : view->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // A label that is not on screen gives an empty string, so a comparison with a text fails
    // plainly instead of crashing.
    QString text(const QString& name) {
        auto* l = shown<QLabel>(name);
        return l ? l->text() : QString();
    }
    // Sends a real click to the centre of the widget, unlike activate(). A failed ASSERT ends only
    // this helper.
    void click(const QString& name) {
        QWidget* w = shown(name);
        ASSERT_TRUE(w) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    bool picturesIn() {
        return testsupport::waitUntilAdvancing(clock, [&] {
            int images = 0;
            // A visible picture that is not loaded yet weighs -100, so it cannot be outvoted: one
            // loaded and one pending give -99, two loaded give 2.
            for (NetImage* n : view->findChildren<NetImage*>())
                if (n->isVisible()) images += n->shown() == NetImage::Shown::image ? 1 : -100;
            return images >= 2;
        });
    }
    QList<QJsonObject> photos;
    std::unique_ptr<PhotoCompareView> view;
};

TEST_F(PhotoCompareTest, TheCaptionsShowTheNearestWeighInsAndTheDifference) {
    // 708 (93 days ago) is passed second, 700 (2 days ago) first: the older one is "PRIMA".
    open(700, 708);
    EXPECT_EQ(view->before().date->date(), QDate::fromString(photo(708).value("photo_date").toString(), Qt::ISODate));
    ASSERT_TRUE(samplesIn());
    QStringList periods;
    // Both periods are asked for, and sorting makes the check independent of which request went
    // out first.
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.path == QStringLiteral("/api/client/weight-history")) periods << r.queryValue(QStringLiteral("period")).value_or(QString());
    periods.sort();
    EXPECT_EQ(periods, (QStringList{"quarter", "year"}));
    // The demo client's scale reads body fat and lean mass on the weigh-ins nearest the photos:
    // two days after the older one, the day before the newer one.
    EXPECT_EQ(view->beforeSample()->day, view->before().date->date().addDays(2));
    EXPECT_EQ(view->afterSample()->day, view->after().date->date().addDays(-1));
    ASSERT_TRUE(view->delta());
    // 93 days ago less 2 days ago: the days count between the photos, not between the weigh-ins
    // matched to them.
    EXPECT_EQ(view->delta()->days, 91);
    // Guards the dereferences that follow, since each measure may be absent.
    ASSERT_TRUE(view->delta()->weightKg && view->delta()->bodyFatPct && view->delta()->leanMassKg);
    EXPECT_LT(*view->delta()->weightKg, 0) << "the client got lighter";
    EXPECT_EQ(text(QStringLiteral("cmp-delta-main")), compareSigned(*view->delta()->weightKg) + QStringLiteral(" kg"));
    EXPECT_EQ(text(QStringLiteral("cmp-delta-sub")), QStringLiteral("in 91 giorni"));
    EXPECT_TRUE(shown(QStringLiteral("cmp-delta-fat")) && shown(QStringLiteral("cmp-delta-lean")));
    // As read on screen (each measure kept on one line).
    const QString weighIn = QTextDocumentFragment::fromHtml(text(QStringLiteral("cmp-before-caption-weight"))).toPlainText().replace(QChar(0xA0), QLatin1Char(' '));
    EXPECT_TRUE(weighIn.startsWith(compareDecimal(view->beforeSample()->weightKg) + QStringLiteral(" kg"))) << weighIn.toStdString();
    EXPECT_TRUE(weighIn.contains(compareDecimal(*view->beforeSample()->bodyFatPct) + QStringLiteral("% grasso"))) << weighIn.toStdString();
    EXPECT_TRUE(weighIn.endsWith(compareDecimal(*view->beforeSample()->leanMassKg) + QStringLiteral(" kg magra"))) << weighIn.toStdString();
    EXPECT_TRUE(shown(QStringLiteral("cmp-before-caption-weighed")));
    const QDate weighed = view->afterSample()->day;
    EXPECT_EQ(text(QStringLiteral("cmp-after-caption-weighed")),
              QStringLiteral("pesata del ") + QString::number(weighed.day()) + QLatin1Char(' ') + compareShortMonth(weighed.month()));
    EXPECT_EQ(text(QStringLiteral("cmp-after-caption-tag")), QStringLiteral("FRONT"));

    // Metrics off: no weigh-ins, no difference, and the panes grow into the captions' room.
    const int paneHeight = shown(QStringLiteral("cmp-before"))->height();
    click(QStringLiteral("cmp-metrics"));
    EXPECT_FALSE(view->showMetrics());
    EXPECT_FALSE(view->delta());
    EXPECT_FALSE(shown(QStringLiteral("cmp-delta")));
    EXPECT_FALSE(shown(QStringLiteral("cmp-before-caption-weight")));
    EXPECT_GT(shown(QStringLiteral("cmp-before"))->height(), paneHeight);
    click(QStringLiteral("cmp-metrics"));
    ASSERT_TRUE(samplesIn());
    EXPECT_TRUE(shown(QStringLiteral("cmp-delta")));
}

TEST_F(PhotoCompareTest, AnUndatedPhotoAndAFailedHistoryLeaveNoWeighIns) {
    // Two failing replies, because the page asks for the quarter and the year; with only one of
    // them failing, the other could still supply a weigh-in.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/weight-history"), fake::Reply::detail(500, QStringLiteral("x")), 2);
    open(713, 700);  // 713 has no date: it keeps its place as the first
    EXPECT_FALSE(view->before().date);
    // Loading ends after a failure too. samplesIn() would never come true here, as there are no
    // samples to find.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !view->samplesLoading(); }));
    EXPECT_FALSE(view->delta());
    EXPECT_FALSE(shown(QStringLiteral("cmp-delta")));
    EXPECT_EQ(text(QStringLiteral("cmp-before-caption-date")), QStringLiteral("—"));
    // The undated photo and the dated one whose history failed show the same message, so a failed
    // read is not told apart from having no weigh-in nearby.
    EXPECT_EQ(text(QStringLiteral("cmp-before-caption-weight")), QStringLiteral("Nessuna pesata vicina a questa data"));
    EXPECT_EQ(text(QStringLiteral("cmp-after-caption-weight")), QStringLiteral("Nessuna pesata vicina a questa data"));
}

TEST_F(PhotoCompareTest, TheArrangementFollowsTheWindowWidth) {
    // Each limit is tried on both sides: the difference moves between the photos from 664, the
    // desktop header comes at 760 and the pen labels at 960. The column thus appears while the
    // page is still compact.
    const struct {
        int width;
        bool compact;
        bool column;      // the difference between the photos rather than under them
        bool pillLabels;  // "Metriche" and "Pennarelli" with their labels
    } cases[] = {
        {663, true, false, false}, {664, true, true, false}, {759, true, true, false},
        {760, false, true, false}, {959, false, true, false}, {960, false, true, true},
    };
    open(709, 701);
    ASSERT_TRUE(samplesIn());
    for (const auto& c : cases) {
        view->resize(c.width, 860);
        ASSERT_TRUE(testsupport::waitUntil([&] { return view->compact() == c.compact && shown(QStringLiteral("cmp-delta")); })) << c.width;
        EXPECT_EQ(bool(shown(QStringLiteral("cmp-compact-bar"))), c.compact) << c.width;
        EXPECT_EQ(bool(shown(QStringLiteral("cmp-desktop-header"))), !c.compact) << c.width;
        // The side arrangement: the column stands level with the photos, the row under the captions.
        QWidget* delta = shown(QStringLiteral("cmp-delta"));
        QWidget* pane = shown(QStringLiteral("cmp-before"));
        // A column starts above the lower edge of the photo, a row only below it, so comparing the
        // two edges tells them apart.
        EXPECT_EQ(delta->geometry().top() < pane->geometry().bottom(), c.column) << c.width;
        if (!c.compact) {
            auto* pill = qobject_cast<KitPressable*>(shown(QStringLiteral("cmp-pens")));
            ASSERT_TRUE(pill);
            // The tooltip stands in for a missing label: it is empty exactly when the pill shows
            // its text.
            EXPECT_EQ(pill->toolTip().isEmpty(), c.pillLabels) << c.width;
        }
    }
    // Stacked: the before photo above the after photo, the difference between them.
    view->resize(1300, 860);
    click(QStringLiteral("cmp-layout-stacked"));
    EXPECT_EQ(view->layout(), CompareLayout::stacked);
    QWidget* top = shown(QStringLiteral("cmp-before"));
    QWidget* bottom = shown(QStringLiteral("cmp-after"));
    ASSERT_TRUE(top && bottom);
    EXPECT_LT(top->geometry().bottom(), shown(QStringLiteral("cmp-delta"))->geometry().top());
    EXPECT_LT(shown(QStringLiteral("cmp-delta"))->geometry().bottom(), bottom->geometry().top());
    // The last caption still ends inside the stage, so two photos one above the other have shrunk
    // to fit rather than run off the bottom.
    EXPECT_LE(shown(QStringLiteral("cmp-after-caption"))->geometry().bottom(), view->stage()->height());
}

TEST_F(PhotoCompareTest, TheOverlayCursorAndTransparency) {
    open(709, 701);
    click(QStringLiteral("cmp-layout-overlay"));
    QWidget* frame = shown(QStringLiteral("cmp-overlay"));
    ASSERT_TRUE(frame);
    EXPECT_FALSE(shown(QStringLiteral("cmp-before")));
    // The frame keeps the three to four shape of a pane; the tolerance allows for whole pixels.
    EXPECT_NEAR(double(frame->width()) / frame->height(), 0.75, 0.01);
    EXPECT_TRUE(shown(QStringLiteral("cmp-overlay-slider")) && shown(QStringLiteral("cmp-overlay-ghost")));
    EXPECT_FALSE(shown(QStringLiteral("cmp-ghost-opacity")));
    EXPECT_EQ(frame->cursor().shape(), Qt::SizeHorCursor);
    const struct {
        double x;  // fraction of the frame's width pressed
        double split;
    } presses[] = {{0.25, 0.25}, {0.0, 0.0}, {1.0, 1.0}};
    for (const auto& p : presses) {
        QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(int(std::lround(frame->width() * p.x)) - (p.x == 1.0 ? 0 : 0), frame->height() / 2));
        // The cursor can only land on whole pixels, so the error allowed is a pixel and a half,
        // expressed as a fraction of the width.
        EXPECT_NEAR(view->splitPosition(), p.split, 1.5 / frame->width()) << p.x;
    }
    // Also leaves the cursor at 0, which the transparency check below builds on: a press in the
    // middle taken as a cursor move would give 0.5.
    view->setSplitPosition(-3);
    EXPECT_EQ(view->splitPosition(), 0);

    click(QStringLiteral("cmp-overlay-ghost"));
    EXPECT_TRUE(view->ghostMode());
    // Looked up again, so the check does not depend on the frame being the same widget after the
    // change of mode.
    frame = shown(QStringLiteral("cmp-overlay"));
    EXPECT_EQ(frame->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() / 2, frame->height() / 2));
    EXPECT_EQ(view->splitPosition(), 0) << "transparency takes no gestures";
    QWidget* slider = shown(QStringLiteral("cmp-ghost-opacity"));
    ASSERT_TRUE(slider);
    // Clicks the left end and then the right one, so the value read next is that of the right. The
    // ends stand for 0.9 and 0.1, not 1 and 0, so both photos stay partly visible.
    for (const int x : {0, slider->width() - 1}) QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(x, slider->height() / 2));
    EXPECT_DOUBLE_EQ(view->ghostOpacity(), 0.9);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(0, slider->height() / 2));
    EXPECT_DOUBLE_EQ(view->ghostOpacity(), 0.1);
    view->setGhostOpacity(0.35);
    EXPECT_EQ(compareAfterTag(view->ghostMode(), view->ghostOpacity()), QStringLiteral("DOPO 35%"));
    EXPECT_EQ(compareAfterTag(false, 0.35), QStringLiteral("DOPO"));
    click(QStringLiteral("cmp-layout-side"));
    EXPECT_FALSE(shown(QStringLiteral("cmp-overlay-tools")));
}

TEST_F(PhotoCompareTest, PensDrawPerArrangementWithTheirKeys) {
    open(709, 701);
    ASSERT_TRUE(picturesIn());
    // One ink layer serves the arrangements: the same pointer is used below after switching to the
    // overlay and back.
    QWidget* ink = view->findChild<QWidget*>(QStringLiteral("cmp-ink"));
    ASSERT_TRUE(ink);
    EXPECT_TRUE(ink->testAttribute(Qt::WA_TransparentForMouseEvents)) << "pens off: the photos take the pointer";
    // Pens off: the wheel zooms a pane.
    QWidget* pane = shown(QStringLiteral("cmp-before"));
    auto* picture = pane->findChild<NetImage*>();
    // One pixel of slack keeps a rounded fit from counting as zoomed.
    auto zoomed = [&] { return picture->width() > pane->width() + 1; };
    // Two notches of 120 each, sent straight to the pane and so past the ink layer above it. With
    // the pens on the pane itself therefore has to refuse the zoom.
    auto wheel = [&] {
        QWheelEvent e(QPointF(pane->width() / 2.0, pane->height() / 2.0), pane->mapToGlobal(QPointF(pane->width() / 2.0, pane->height() / 2.0)),
                      QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane, &e);
    };
    wheel();
    EXPECT_TRUE(zoomed());
    QTest::mouseDClick(pane, Qt::LeftButton, {}, pane->rect().center());
    EXPECT_FALSE(zoomed());

    // Escape and Ctrl+Z do nothing while the pens are off.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->showPens());
    click(QStringLiteral("cmp-pens"));
    ASSERT_TRUE(view->showPens());
    EXPECT_FALSE(ink->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(ink->cursor().shape(), Qt::CrossCursor);
    wheel();
    EXPECT_FALSE(zoomed()) << "pens on: no zoom";
    auto* undoButton = qobject_cast<KitPressable*>(shown(QStringLiteral("cmp-undo")));
    ASSERT_TRUE(undoButton);
    // The undo button is disabled by having no press action, which is what the test reads instead
    // of an enabled flag.
    EXPECT_FALSE(undoButton->hasPressAction()) << "nothing to undo yet";

    // A drag draws a stroke of the chosen pen; a click leaves a dot.
    click(QStringLiteral("cmp-pen-3"));
    click(QStringLiteral("cmp-width-thick"));
    QTest::mousePress(ink, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(ink, QPoint(ink->width() / 2, ink->height() / 2));
    // The pointer leaves the drawing by 50 pixels with the button down. The stroke goes on, but
    // its points stop at the edge.
    QTest::mouseMove(ink, QPoint(ink->width() + 50, ink->height() / 2));
    QTest::mouseRelease(ink, Qt::LeftButton, {}, QPoint(ink->width() + 50, ink->height() / 2));
    ASSERT_EQ(view->ink().size(), 1);
    EXPECT_EQ(view->ink().at(0).color, ClientColors::success());
    EXPECT_EQ(view->ink().at(0).width, kInkThick);
    EXPECT_EQ(view->ink().at(0).points.last(), QPointF(1.0, 0.5)) << "clamped to the drawing";
    click(QStringLiteral("cmp-width-thin"));
    click(QStringLiteral("cmp-pen-0"));
    // A press without movement must still leave a stroke, with one point, which is painted as a
    // dot.
    QTest::mouseClick(ink, Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_EQ(view->ink().size(), 2);
    EXPECT_EQ(view->ink().at(1).points.size(), 1);
    EXPECT_EQ(view->ink().at(1).color, AppColors::primary());
    EXPECT_TRUE(qobject_cast<KitPressable*>(shown(QStringLiteral("cmp-undo")))->hasPressAction());

    // Each arrangement has its own drawing.
    click(QStringLiteral("cmp-layout-overlay"));
    EXPECT_TRUE(view->ink().isEmpty());
    QTest::mouseClick(ink, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(view->ink().size(), 1);
    // Sent to the page rather than to the ink layer, so the shortcut is handled by the view and
    // acts on the arrangement on show.
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(view->ink().isEmpty());
    click(QStringLiteral("cmp-layout-side"));
    EXPECT_EQ(view->ink().size(), 2) << "undo in one arrangement leaves the others alone";

    // Escape turns the pens off; the drawing stays and the photos zoom again.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->showPens());
    EXPECT_FALSE(shown(QStringLiteral("cmp-pen-tools")));
    EXPECT_EQ(view->ink().size(), 2);
    EXPECT_TRUE(ink->testAttribute(Qt::WA_TransparentForMouseEvents));
    wheel();
    EXPECT_TRUE(zoomed());
    click(QStringLiteral("cmp-pens"));
    click(QStringLiteral("cmp-clear"));
    EXPECT_TRUE(view->ink().isEmpty());
}

TEST_F(PhotoCompareTest, TheExportIsAPngOfTheStageAtTwiceItsSize) {
    QTemporaryDir dir;
    QStringList proposed;
    PlanFileDialogs dialogs;
    // Takes the place of the system's save dialog, which a test could not operate, and records
    // each proposed name. It refers to local variables, so it must not outlive the test; TearDown
    // removes it.
    dialogs.savePath = [&](QWidget*, const QString&, const QString& name) {
        proposed << name;
        return dir.filePath(name);
    };
    setPlanFileDialogsForTesting(dialogs);
    open(707, 700);  // the arms' pose against the front one: the two photos differ on both sides
    click(QStringLiteral("cmp-layout-overlay"));
    // The renders below are compared pixel by pixel, so both photos must have loaded before the
    // first is made.
    ASSERT_TRUE(picturesIn());
    view->setSplitPosition(0.5);
    click(QStringLiteral("cmp-pens"));
    click(QStringLiteral("cmp-pen-3"));
    click(QStringLiteral("cmp-width-thick"));
    // The stage at 800 x 600 whatever the page's chrome takes.
    const int chrome = view->height() - view->stage()->height();
    // The page is sized by what it needs around the stage: its width less the stage's own plus
    // 800, and 600 plus the height of the chrome. The wait confirms that the layout really gave
    // 800 x 600.
    view->resize(view->width() - view->stage()->width() + 800, 600 + chrome);
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->stage()->size() == QSize(800, 600); })) << view->stage()->width();
    QWidget* ink = view->findChild<QWidget*>(QStringLiteral("cmp-ink"));
    // Eight pixels from the top, well above the region searched for differing photo points, so the
    // stroke cannot be mistaken for a difference between the photos.
    const QPoint strokeAt(ink->width() / 2, 8);
    QTest::mousePress(ink, Qt::LeftButton, {}, strokeAt - QPoint(60, 0));
    QTest::mouseMove(ink, strokeAt + QPoint(60, 0));
    QTest::mouseRelease(ink, Qt::LeftButton, {}, strokeAt + QPoint(60, 0));

    // The overlay split: left of the cursor the earlier photo, right of it the later one.
    QWidget* frame = shown(QStringLiteral("cmp-overlay"));
    const QPoint frameAt = frame->mapTo(view->stage(), QPoint(0, 0));
    // At 1 the cursor is at the right edge and the earlier photo fills the frame; at 0 the later
    // one does. These two renders are the references for the halves of the exported picture.
    view->setSplitPosition(1);
    const QImage onlyBefore = view->renderStage(1);
    view->setSplitPosition(0);
    const QImage onlyAfter = view->renderStage(1);
    view->setSplitPosition(0.5);
    // The sum of the three channel differences, from 0 for equal colours up to 765.
    auto apart = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // A point in each half of the frame (away from the cursor and the tags) where the two photos differ.
    auto differing = [&](double from, double to) -> std::optional<QPoint> {
        for (int y = frame->height() / 5; y < frame->height() * 9 / 10; y += 3)
            for (int x = int(frame->width() * from); x < int(frame->width() * to); x += 3) {
                const QPoint at = frameAt + QPoint(x, y);
                // Well above the 24 that near() forgives below. Were the two photos alike at the
                // chosen point, the check could not tell which of them the export shows there.
                if (apart(onlyBefore.pixelColor(at), onlyAfter.pixelColor(at)) > 90) return at;
            }
        return std::nullopt;
    };
    // The ranges leave out the middle, where the cursor line stands, and the outer edges of the
    // frame.
    const std::optional<QPoint> leftAt = differing(0.08, 0.42);
    const std::optional<QPoint> rightAt = differing(0.58, 0.92);
    ASSERT_TRUE(leftAt && rightAt) << "the photos differ on both sides";
    const QPoint left = *leftAt;
    const QPoint right = *rightAt;

    click(QStringLiteral("cmp-share"));
    // The flag is up as soon as the click returns, which is what lets the second press be turned
    // away.
    EXPECT_TRUE(view->exporting());
    click(QStringLiteral("cmp-share"));  // a second press while the first runs does nothing
    AppActionButton* save = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        // The button that saves the finished file belongs to a window of its own and not to the
        // page, so the search goes through the top-level windows.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* b = top->findChild<AppActionButton*>(QStringLiteral("fileReadySave")); b && b->isVisible()) save = b;
        return save != nullptr;
    }));
    save->activate();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !view->exporting(); }));
    const QString name = compareExportName(view->before(), view->after());
    // Exactly one proposed name: the second press on share did not start another export.
    EXPECT_EQ(proposed, QStringList{name});
    EXPECT_TRUE(name.startsWith(QStringLiteral("confronto-") + view->before().date->date().toString(Qt::ISODate)));
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QImage png;
    ASSERT_TRUE(png.loadFromData(file.readAll(), "PNG"));
    EXPECT_EQ(png.size(), QSize(1600, 1200));
    // The ink layer has its own coordinates. The point is mapped to the stage and then doubled, as
    // the file has two pixels for each one of the stage.
    const QPoint strokeOnStage = ink->mapTo(view->stage(), strokeAt);
    EXPECT_EQ(png.pixelColor(strokeOnStage * 2), ClientColors::success()) << "the stroke";
    // A small difference is allowed because a photo scaled for the double-size picture does not
    // give quite the same pixel as one scaled for the reference.
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 24;
    };
    EXPECT_TRUE(near(png.pixelColor(left * 2), onlyBefore.pixelColor(left))) << "the earlier photo left of the cursor";
    EXPECT_TRUE(near(png.pixelColor(right * 2), onlyAfter.pixelColor(right))) << "the later photo right of it";
    // The corner pixel of the file matches the stage's background, so the picture begins at the
    // stage and not at the page around it.
    EXPECT_EQ(png.pixelColor(2, 2), onlyBefore.pixelColor(1, 1)) << "the page's background, no toolbar";
}

}  // namespace
