// Plan documents: the split, workout and diet PDFs read back as text by
// poppler, the card as a real PNG, the adapters and text rules on tables.

#include "services/plan_export_service.h"

#include "support/backend_test.h"
#include "support/fake_demo_media.h"
#include "support/pdf_text.h"
#include "support/test_util.h"

#include <QImage>
#include <QJsonArray>
#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using testsupport::pdfPageCount;
using testsupport::pdfText;
using testsupport::positionsInOrder;

// Fixture for the tests that build whole documents. The fake backend holds demo data and the
// helpers make exercises whose pictures it serves, so a download leaves a recorded request that a
// test can count.
class PlanExportTest : public testsupport::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        backend.loadDemoData();
    }
    // Absolute, on the fake backend's own base URL, since a relative address is passed over as a
    // picture source: "/covers/x.jpg" in a later test leads to no request.
    QString picture(const QString& name) { return backend.baseUrl() + fake::demoMediaPath(name + QStringLiteral(".jpg")); }
    // Counts requests by path prefix, repeats included, so a picture fetched twice raises the
    // number. Read it after the document task has finished.
    int pictureRequests() {
        int n = 0;
        for (const auto& r : backend.requests())
            if (r.path.startsWith(QLatin1String("/media/demo/"))) ++n;
        return n;
    }
    QJsonObject exercise(const QString& name, const QString& thumb, QJsonValue sets = 4, QJsonValue reps = QStringLiteral("8-10"),
                         int rest = 90) {
        QJsonObject e{{"name", name}, {"sets", sets}, {"reps", reps}, {"rest", rest}};
        // An empty thumb leaves the key out altogether, so such an exercise has no picture to ask
        // for.
        if (!thumb.isEmpty()) e.insert("thumbnail_url", picture(thumb));
        return e;
    }
};

// Seven days, five of them training days with eight exercises each (one day
// holds a superset), three exercises sharing one picture.
TEST_F(PlanExportTest, ASevenDaySplitOfFortyExercisesPrintsEveryNameInOrderWithOneDownloadPerPicture) {
    QStringList names;
    QList<QJsonObject> days;
    const QStringList labels{QStringLiteral("Lunedì"),  QStringLiteral("Martedì"), QStringLiteral("Mercoledì"),
                             QStringLiteral("Giovedì"), QStringLiteral("Venerdì"), QStringLiteral("Sabato"),
                             QStringLiteral("Domenica")};
    // Runs on across the days instead of restarting: Monday has exercises 1 to 8, Tuesday 9 to 16,
    // Thursday 17 to 24, up to 40 on Saturday.
    int n = 0;
    for (int d = 0; d < 7; ++d) {
        // Wednesday and Sunday get a null workout, which marks a rest day; the count of "Riposo"
        // below rests on these two.
        if (d == 2 || d == 6) {
            days.append(QJsonObject{{"label", labels[d]}, {"workout", QJsonValue::Null}});
            continue;
        }
        QJsonArray blocks;
        for (int i = 0; i < 8; ++i) {
            ++n;
            const QString name = QStringLiteral("Esercizio numero %1 giorno %2").arg(n, 2, 10, QLatin1Char('0')).arg(d + 1);
            names << name;
            // Exercises 1 to 3 ask for the same address and 4 to 40 for one of their own, which
            // gives 1 + 37 = 38 distinct pictures.
            const QString thumb = n <= 3 ? QStringLiteral("shared") : QStringLiteral("thumb-%1").arg(n);
            blocks.append(exercise(name, thumb));
        }
        if (d == 1) {  // the last three of Tuesday as one superset
            // The blocks are copied before the removals, because indexes 5 to 7 no longer exist
            // afterwards. They are exercises 14 to 16, so Tuesday ends up with five single blocks
            // and one group while the reading order of the names stays the same.
            QJsonArray items{blocks.at(5), blocks.at(6), blocks.at(7)};
            blocks.removeLast();
            blocks.removeLast();
            blocks.removeLast();
            blocks.append(QJsonObject{{"kind", "superset"}, {"items", items}});
        }
        days.append(QJsonObject{{"label", labels[d]}, {"workout", QJsonObject{{"title", QStringLiteral("Giorno %1 – forza").arg(d + 1)}, {"exercises", blocks}}}});
    }
    // Checks the test's own data: 5 training days of 8. The request count at the end is derived
    // from this number.
    ASSERT_EQ(names.size(), 40);
    const QJsonObject split{{"name", "Forza 5 giorni"}, {"description", "Cinque sedute, due giorni di recupero."}, {"days_per_week", 5}};

    const QByteArray pdf = testsupport::run(PlanExport::splitPdf(split, days, QStringLiteral("marco.bianchi")));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_GE(pdfPageCount(pdf), 2);
    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext missing or failing";

    // One position per name, negative when a name is missing or out of order. Since the superset
    // members are in the list too, this also shows that they print in their place within the day.
    const QList<qsizetype> at = positionsInOrder(text, names);
    for (int i = 0; i < names.size(); ++i) EXPECT_GE(at[i], 0) << names[i].toStdString() << " missing or out of order";
    EXPECT_TRUE(text.contains(QStringLiteral("Split di marco.bianchi")));
    EXPECT_TRUE(text.contains(QStringLiteral("5 allenamenti/sett.")));
    EXPECT_TRUE(text.contains(QStringLiteral("7 giorni")));
    // An exact count, because a workout without a title prints this word as well; the titled
    // training days must not add to it.
    EXPECT_EQ(text.count(QStringLiteral("Riposo")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Giorno 2 - forza")));  // the en dash printed as a hyphen
    // Comes from the defaults of the exercise helper: 4 sets, reps "8-10" and 90 seconds of rest.
    EXPECT_TRUE(text.contains(QStringLiteral("4x8-10 · rec 90s")));
    EXPECT_TRUE(text.contains(QStringLiteral("Creato con Movara Fit · ") + PlanExport::footerUrl()));
    // Every exercise had a picture; the shared one was fetched once.
    EXPECT_EQ(text.count(QStringLiteral("Nessuna immagine disponibile")), 0);
    // 40 exercises less the two repeats of the shared picture.
    EXPECT_EQ(pictureRequests(), 38);
}

TEST_F(PlanExportTest, AWorkoutFetchesAtMostFortyPicturesAndNumbersGroupMembersLikeExercises) {
    QJsonArray blocks;
    QStringList names;
    for (int i = 1; i <= 45; ++i) {
        // Padding to two digits keeps one name from being the start of another: unpadded,
        // "Movimento 1" would also be found inside "Movimento 10".
        const QString name = QStringLiteral("Movimento %1").arg(i, 2, 10, QLatin1Char('0'));
        names << name;
        blocks.append(exercise(name, QStringLiteral("pic-%1").arg(i)));
    }
    const QJsonObject workout{{"title", "Full body 🔥 “Pro”…"}, {"difficulty", "advanced"}, {"duration", 45}, {"exercises", blocks}};
    const QByteArray pdf = testsupport::run(PlanExport::workoutPdf(workout));
    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(pictureRequests(), 40);
    // 45 different pictures less the 40 fetched leaves five cards with the placeholder text. The
    // limit costs pictures and not exercises, as the order check on all 45 names shows.
    EXPECT_EQ(text.count(QStringLiteral("Nessuna immagine disponibile")), 5);
    for (qsizetype at : positionsInOrder(text, names)) EXPECT_GE(at, 0);
    EXPECT_TRUE(text.contains(QStringLiteral("Full body \"Pro\"...")));  // emoji gone, marks made plain
    // The line break in the searched text matters: it requires the subtitle to end right after the
    // word, with no author following it.
    EXPECT_TRUE(text.contains(QStringLiteral("Allenamento\n"))) << "subtitle without author";
    EXPECT_TRUE(text.contains(QStringLiteral("45 min")));
    EXPECT_TRUE(text.contains(QStringLiteral("45 esercizi")));

    // A superset of three between two exercises: five cards, "5 esercizi".
    const QJsonObject grouped{{"exercises", QJsonArray{QJsonObject{{"name", "Primo"}},
                                                       QJsonObject{{"kind", "superset"},
                                                                   {"items", QJsonArray{QJsonObject{{"name", "A"}}, QJsonObject{{"name", "B"}},
                                                                                        QJsonObject{{"name", "C"}}}}},
                                                       QJsonObject{{"name", "Ultimo"}}, QJsonObject{{"items", QJsonArray()}}}}};
    // The printed total counts group members and not blocks. The array has four blocks, but the
    // sum is 1 for "Primo", 3 for the superset, 1 for "Ultimo" and 1 for the group without items,
    // which makes 6.
    const QString small = pdfText(testsupport::run(PlanExport::workoutPdf(grouped)));
    EXPECT_TRUE(small.contains(QStringLiteral("6 esercizi")));  // the empty group counts as one
    EXPECT_TRUE(small.startsWith(QStringLiteral("MV")) || small.contains(QStringLiteral("Allenamento")));
    // The group without items still yields a line. It has no name, sets, reps or rest, so the line
    // is the bare fallback word.
    EXPECT_EQ(PlanExport::exerciseLines(grouped).last(), QStringLiteral("Esercizio"));
}

TEST_F(PlanExportTest, ADietPrintsDayByDayWithItsRoundedTargets) {
    // The meals arrive out of day order (4, 0, 0, 0, 9) and there is no fat target, so both the
    // sorting of days and the dash for a missing value are exercised.
    const QJsonObject preview{
        {"calories", 1850.6}, {"protein", 120}, {"carbs", 210.4},
        {"meals", QJsonArray{
                      QJsonObject{{"day_of_week", 4}, {"meal_type", "pranzo"}, {"meal_name", "Riso e pollo"}, {"calories", 640.5}},
                      QJsonObject{{"day_of_week", 0}, {"meal_type", "colazione"}, {"meal_name", "Yogurt greco"}, {"description", "con miele"}, {"calories", 320}},
                      QJsonObject{{"day_of_week", 0}, {"meal_type", "colazione"}, {"meal_name", "Porridge"}, {"calories", 350}},
                      QJsonObject{{"day_of_week", 0}, {"meal_type", "colazione"}, {"meal_name", ""}, {"description", "frutta secca"}},
                      QJsonObject{{"day_of_week", 9}, {"meal_type", "cena"}, {"meal_name", "Zuppa"}, {"calories", 410}},
                  }}};
    const QList<QJsonObject> days = PlanExport::dietDaysFromPreview(preview);
    ASSERT_EQ(days.size(), 3);
    // Days are numbered from 0 for Monday, so 4 is Friday. A number past the week is kept and not
    // dropped: 9 gets a label made from the number plus one, "Giorno 10".
    EXPECT_EQ(days[0].value("label").toString(), QStringLiteral("Lunedì"));
    EXPECT_EQ(days[1].value("label").toString(), QStringLiteral("Venerdì"));
    EXPECT_EQ(days[2].value("label").toString(), QStringLiteral("Giorno 10"));
    // The three Monday entries share day and meal type, so they fold into one meal whose items are
    // choices. The first keeps its plain name and the later ones are numbered from 1.
    const QJsonArray breakfast = days[0].value("meals").toArray().at(0).toObject().value("items").toArray();
    ASSERT_EQ(breakfast.size(), 3);
    EXPECT_EQ(breakfast[0].toObject().value("food").toString(), QStringLiteral("Yogurt greco (con miele)"));
    EXPECT_EQ(breakfast[1].toObject().value("food").toString(), QStringLiteral("Alternativa 1: Porridge"));
    // With an empty name the description stands alone in its brackets, so the choice still has
    // something to show.
    EXPECT_EQ(breakfast[2].toObject().value("food").toString(), QStringLiteral("Alternativa 2: (frutta secca)"));
    // Missing calories stay missing: a 0 here would print as a real value.
    EXPECT_FALSE(breakfast[2].toObject().contains("kcal"));

    const QByteArray pdf = testsupport::run(PlanExport::dietPdf(PlanExport::dietTargetsFromPreview(preview), days));
    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    // Values are rounded to whole numbers when printed: 1850.6 gives 1851, 210.4 gives 210, and
    // the half in 640.5 goes up to 641.
    EXPECT_TRUE(text.contains(QStringLiteral("1851 kcal")));
    EXPECT_TRUE(text.contains(QStringLiteral("-g grassi")));
    EXPECT_TRUE(text.contains(QStringLiteral("210g carboidrati")));
    EXPECT_TRUE(text.contains(QStringLiteral("641 kcal")));
    for (qsizetype at : positionsInOrder(text, {QStringLiteral("Piano alimentare"), QStringLiteral("Lunedì"), QStringLiteral("colazione"),
                                                QStringLiteral("Yogurt greco (con miele)"), QStringLiteral("Alternativa 1: Porridge"),
                                                QStringLiteral("Venerdì"), QStringLiteral("Riso e pollo"), QStringLiteral("Giorno 10"),
                                                QStringLiteral("Zuppa")}))
        EXPECT_GE(at, 0) << text.toStdString();
}

TEST_F(PlanExportTest, TheCardIsASquarePngOfTheFirstPageAt216DpiAndCountsWhatItLeavesOut) {
    QStringList lines;
    for (int i = 1; i <= 20; ++i) lines << QStringLiteral("Riga %1 — 3x10").arg(i);
    const QByteArray png = testsupport::run(PlanExport::cardPng({QStringLiteral("45 min"), QStringLiteral("20 esercizi")}, lines,
                                                                QStringLiteral("di Marco"), QStringLiteral("Gambe")));
    QImage image;
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    // At 216 dpi one point is 216 / 72 = 3 pixels, so 1080 pixels are 360 points a side.
    EXPECT_EQ(image.size(), QSize(1080, 1080));
    EXPECT_EQ(image.pixelColor(540, 1070), QColor(Qt::white));  // inside the bottom margin
    // 22 points from the edge are 66 pixels; 10 more give pixel 76, which lies inside the logo and
    // not on its border.
    EXPECT_NE(image.pixelColor(22 * 3 + 10, 22 * 3 + 10), QColor(Qt::white));  // the logo square

    // Rows that the square cannot hold join the overflow: shown rows and the
    // "+ altri" count always add up to the lines given.
    const QString text = pdfText(PlanExport::renderCardPdf({QStringLiteral("45 min")}, lines, QString(),
                                                           QStringLiteral("Un titolo molto lungo che occupa ben più di due righe sulla card quadrata da condividere")));
    // Counts the rows from the first up to the first one missing. The " - 3x10" part of the
    // pattern keeps "Riga 1" from matching "Riga 10", and the loop ends by 20 because no row has a
    // higher number.
    int shown = 0;
    while (text.contains(QStringLiteral("Riga %1 - 3x10").arg(shown + 1))) ++shown;
    EXPECT_GE(shown, 10);
    // With 12 rows shown, for instance, the card has to say "+ altri 8". The number of rows is
    // left open because it depends on the room the title takes.
    EXPECT_TRUE(text.contains(QStringLiteral("+ altri %1").arg(20 - shown))) << text.toStdString();
    // Together with the lower bound above, this puts the rows shown between 10 and 14.
    EXPECT_FALSE(text.contains(QStringLiteral("Riga 15")));
    EXPECT_FALSE(text.contains(QStringLiteral("condividere")));  // the title keeps two lines
    // The upper edge: under a one-line title, 14 rows fit exactly and no overflow line appears.
    const QString exact = pdfText(PlanExport::renderCardPdf({}, lines.mid(0, 14), QString(), QStringLiteral("Gambe")));
    // Text extraction may or may not put a space between the row number and its text, so both
    // readings pass.
    EXPECT_TRUE(exact.contains(QStringLiteral("14.Riga 14")) || exact.contains(QStringLiteral("14. Riga 14"))) << exact.toStdString();
    EXPECT_FALSE(exact.contains(QStringLiteral("+ altri")));
}

// These functions work on plain values, so the test does without the fixture and its backend.
TEST(PlanExportTexts, SanitiserPrescriptionDurationAndSplitDaysFollowTheirRules) {
    struct TxtCase {
        QJsonValue in;
        QString out;
    };
    // Null gives an empty text and a number its digits. Outer blanks are trimmed, the no-break
    // space included, but inner ones are not merged: dropping the emoji and the Chinese characters
    // leaves their three surrounding spaces between "Squat" and the accented letters.
    const QList<TxtCase> txt{{QJsonValue(), QString()},
                             {QStringLiteral("  Push – Day… ×2 • ok\u00A0 "), QStringLiteral("Push - Day... x2 · ok")},
                             {QStringLiteral("‘a’ “b” — c"), QStringLiteral("'a' \"b\" - c")},
                             {QStringLiteral("Squat 🏋️ 深蹲 àèì"), QStringLiteral("Squat   àèì")},
                             {42, QStringLiteral("42")}};
    for (const TxtCase& c : txt) EXPECT_EQ(PlanExport::txt(c.in), c.out);

    struct MetaCase {
        QJsonObject exercise;
        QString meta;
    };
    // Numbers may come as JSON numbers or as text. Sets without reps read as "4 serie", a rest of
    // 0 is left out, and a fractional rest is cut and not rounded: "45.9" gives 45.
    const QList<MetaCase> metas{{{{"sets", 3}, {"reps", 10}, {"rest", 90}}, QStringLiteral("3x10 · rec 90s")},
                                {{{"sets", 4}, {"rest", 0}}, QStringLiteral("4 serie")},
                                {{{"sets", "3"}, {"reps", "8-10"}, {"rest", "45.9"}}, QStringLiteral("3x8-10 · rec 45s")},
                                {{{"rest", 60}}, QStringLiteral("rec 60s")},
                                {{}, QString()}};
    for (const MetaCase& c : metas) EXPECT_EQ(PlanExport::exerciseMeta(c.exercise), c.meta);

    // A number gets the unit, while a text is taken to carry its own and passes unchanged.
    EXPECT_EQ(PlanExport::_durationLabel({{"duration", 45}}), QStringLiteral("45 min"));
    EXPECT_EQ(PlanExport::_durationLabel({{"duration", "1h"}}), QStringLiteral("1h"));
    EXPECT_EQ(PlanExport::_durationLabel({}), QString());
    // The thumbnail wins over the video once its outer blanks are trimmed. In the next case it is
    // relative, so the video address takes its place.
    EXPECT_EQ(PlanExport::stillSourceOf({{"thumbnail_url", " https://x/t.jpg "}, {"video_url", "https://x/v.mp4"}}),
              QStringLiteral("https://x/t.jpg"));
    EXPECT_EQ(PlanExport::stillSourceOf({{"thumbnail_url", "/rel.jpg"}, {"video_url", "https://x/v.mp4"}}),
              QStringLiteral("https://x/v.mp4"));

    // Five entries for four days: the bare 7 is not an object and is skipped. The others cover a
    // full day, a day without a workout id, a rest flag set beside an id, and an id with neither
    // label nor title.
    const QJsonObject split{{"days", QJsonArray{QJsonObject{{"day_label", "Lun"}, {"workout_id", "w1"}, {"workout_title", "Petto"},
                                                            {"exercises", QJsonArray{QJsonObject{{"name", "Panca"}}}}},
                                                QJsonObject{{"day_name", "Mar"}, {"is_rest", false}},
                                                QJsonObject{{"day_label", "Mer"}, {"workout_id", "w2"}, {"is_rest", true}},
                                                QJsonObject{{"workout_id", "w3"}}, 7}}};
    const QList<QJsonObject> days = PlanExport::splitDaysFromPreview(split);
    ASSERT_EQ(days.size(), 4);
    EXPECT_EQ(days[0].value("workout").toObject().value("title").toString(), QStringLiteral("Petto"));
    // A day without a workout id is a rest day even though its flag says otherwise.
    EXPECT_TRUE(days[1].value("workout").isNull());
    EXPECT_EQ(days[1].value("label").toString(), QStringLiteral("Mar"));
    // The rest flag outweighs the workout id "w2".
    EXPECT_TRUE(days[2].value("workout").isNull());
    EXPECT_EQ(days[3].value("workout").toObject().value("title").toString(), QStringLiteral("Workout"));
    EXPECT_EQ(days[3].value("label").toString(), QString());
}

TEST_F(PlanExportTest, RestDaysAndUntitledDaysReadAsRiposoAndACoverNeedsAnHttpAddress) {
    const QList<QJsonObject> days{QJsonObject{{"label", "Lunedì"}},
                                  QJsonObject{{"label", "Martedì"}, {"workout", QJsonObject{{"exercises", QJsonArray{QJsonObject{{"name", "Stacco"}}}}}}}};
    const QJsonObject split{{"image_url", "/covers/x.jpg"}, {"days_per_week", 0}};
    const QString text = pdfText(testsupport::run(PlanExport::splitPdf(split, days)));
    // One comes from the day without a workout, the other stands in for the missing title of the
    // second day, whose exercise is printed all the same.
    EXPECT_EQ(text.count(QStringLiteral("Riposo")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Stacco")));
    EXPECT_TRUE(text.contains(QStringLiteral("Split settimanale")));
    EXPECT_FALSE(text.contains(QStringLiteral("allenamenti/sett.")));
    // Neither the relative cover address nor the exercise without a thumbnail may cause a
    // download.
    EXPECT_EQ(pictureRequests(), 0);

    // The cover is fetched even when the split has no days, so it does not depend on there being
    // exercises.
    const QString empty = pdfText(testsupport::run(PlanExport::splitPdf(QJsonObject{{"image_url", picture("cover")}}, {})));
    EXPECT_TRUE(empty.contains(QStringLiteral("0 giorni")));
    EXPECT_EQ(pictureRequests(), 1);
}

// Every builder draws on a worker: while the drawing is held, the UI thread's
// event loop runs a queued call, and that call is what lets the drawing go on.
// Drawn on the UI thread, the held drawing would keep the call from running.
TEST_F(PlanExportTest, EveryBuilderDrawsOnAWorkerWhileTheUiThreadKeepsRunningItsEvents) {
    const QJsonObject workout{{"title", "Push"}, {"exercises", QJsonArray{exercise(QStringLiteral("Panca piana"), QString())}}};
    struct Case {
        const char* name;
        // Holds a function and not a started task, so the building begins inside the loop, after
        // the draw hook is in place.
        std::function<QCoro::Task<QByteArray>()> build;
        bool png;
    };
    const QList<Case> cases{
        {"workout", [&] { return PlanExport::workoutPdf(workout, QStringLiteral("marco")); }, false},
        {"split", [&] { return PlanExport::splitPdf(QJsonObject{{"name", "Forza"}}, {QJsonObject{{"label", "Lunedì"}, {"workout", workout}}}); }, false},
        {"diet", [] { return PlanExport::dietPdf(QJsonObject{{"calories", 2000}}, {}); }, false},
        {"card", [] { return PlanExport::cardPng({QStringLiteral("45 min")}, {QStringLiteral("Panca - 3x10")}, QString(), QStringLiteral("Push")); }, true},
    };
    QThread* const ui = QThread::currentThread();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSemaphore letGo;
        QThread* drewOn = nullptr;
        bool heldUntilTheUiRan = false;
        // The hook runs where the drawing runs. Its wait ends after 20 seconds at the latest, so
        // drawing on the UI thread makes the test fail instead of hanging. It captures this
        // round's locals by reference and must be removed before they go out of scope.
        PlanExport::setDrawHookForTesting([&] {
            drewOn = QThread::currentThread();
            heldUntilTheUiRan = letGo.tryAcquire(1, 20000);
        });
        QObject context;
        bool uiRan = false;
        // Posted before the build starts, so it is already waiting when the event loop turns.
        // Should it run before the drawing begins, the semaphore keeps the release and the hook
        // passes straight through.
        QMetaObject::invokeMethod(&context, [&] { uiRan = true; letGo.release(); }, Qt::QueuedConnection);
        const QByteArray bytes = testsupport::run(c.build());
        PlanExport::setDrawHookForTesting({});
        EXPECT_TRUE(uiRan);
        // Needed beside the next check: if the hook had never run, the null pointer would also
        // differ from the UI thread.
        EXPECT_NE(drewOn, nullptr);
        EXPECT_NE(drewOn, ui);
        EXPECT_TRUE(heldUntilTheUiRan);
        if (c.png) {
            QImage image;
            EXPECT_TRUE(image.loadFromData(bytes, "PNG"));
            EXPECT_EQ(image.size(), QSize(1080, 1080));
        } else {
            EXPECT_TRUE(bytes.startsWith("%PDF"));
            EXPECT_GE(pdfPageCount(bytes), 1);
        }
    }
}

}  // namespace
