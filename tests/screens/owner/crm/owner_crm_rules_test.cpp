// The CRM's rules without a window: engagement and shares, the donut as
// painted, the client and subscription lists (source, search, window, sort,
// lines), the detail sheets' texts, and the certificate and card classes,
// counts, priorities, filters and lines.

#include "screens/owner/crm/owner_crm_detail.h"
#include "screens/owner/crm/owner_crm_documents.h"
#include "screens/owner/crm/owner_crm_lists.h"
#include "screens/owner/crm/owner_crm_pipeline.h"

#include "config/client_colors.h"
#include "core/background_pool.h"
#include "core/http_types.h"
#include "support/animation_time.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/client_record/crm_kit.h"
#include "widgets/search_field.h"

#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace owner_crm_rules_test {

using crm_lists::ListInput;

// Keeps the order of the rows, so one comparison checks both which rows were chosen and how they
// were sorted.
QStringList namesOf(const QList<QJsonObject>& rows) {
    QStringList out;
    for (const QJsonObject& r : rows) out << r.value("name").toString();
    return out;
}

TEST(CrmPipeline, EngagementSharesAndUnitWords) {
    // A half rounds up: 42.5 gives 43, and no decimals are shown.
    EXPECT_EQ(crm_pipeline::engagementText(42.5), QStringLiteral("43%"));
    EXPECT_EQ(crm_pipeline::engagementText(7), QStringLiteral("7%"));
    EXPECT_EQ(crm_pipeline::engagementText(0), QStringLiteral("0%"));
    // Shares are rounded to whole percents: 1 of 3 is 33.3 and reads 33%, 1 of 8 is 12.5 and reads
    // 13%. A total of 0 has no share to work out and gives the dash, while 0 of 5 is a real 0%.
    struct Share {
        int count, total;
        const char* expected;
    } shares[] = {{1, 3, "33%"}, {1, 8, "13%"}, {0, 0, "—"}, {3, 3, "100%"}, {0, 5, "0%"}};
    for (const Share& s : shares) EXPECT_EQ(crm_pipeline::shareText(s.count, s.total), QString::fromUtf8(s.expected));

    crm_pipeline::Inputs in;
    // The four member statuses add up to 1 + 2 + 3 + 4 = 10. The guests and day visitors have 9
    // each so that letting either into the total would show at once as 19 or 28.
    in.pipCounts = {{"new", 1}, {"active", 2}, {"at_risk", 3}, {"churning", 4}, {"guest", 9}, {"day", 9}};
    in.abbCounts = {{"annual", 1}};
    in.pipStatus = QStringLiteral("at_risk");
    QStringList taps;
    in.onPipTap = [&](const QString& k) { taps << k; };
    const crm_pipeline::Config clienti = crm_pipeline::configForTab(QStringLiteral("clienti"), in);
    // Four status cards and the closing "all". The checks below go by position: index 2 is
    // at_risk, the selected status, and index 3 is churning.
    ASSERT_EQ(clienti.segments.size(), 5);
    EXPECT_EQ(clienti.segments.last().key, QStringLiteral("all"));
    EXPECT_EQ(clienti.segments.last().count, 10) << "guests and day visitors are left out of Tutti";
    EXPECT_TRUE(clienti.segments[2].selected);
    EXPECT_TRUE(clienti.segments[2].attention && clienti.segments[3].attention);
    // A card's tap hands its own key to onPipTap, whichever card is selected at the time.
    clienti.segments[3].onTap();
    EXPECT_EQ(taps, QStringList{"churning"});
    EXPECT_EQ(clienti.unitLabel(1), QStringLiteral("membro"));
    EXPECT_EQ(clienti.unitLabel(0), QStringLiteral("membri"));
    const crm_pipeline::Config abb = crm_pipeline::configForTab(QStringLiteral("abbonamenti"), in);
    // Only the annual list has a count here. The buckets missing from the map add nothing, so the
    // total is 1 and takes the singular word.
    EXPECT_EQ(abb.segments.last().count, 1);
    EXPECT_EQ(abb.unitLabel(abb.segments.last().count), QStringLiteral("abbonamento"));
    // The four classes are summed for the closing card: 2 + 1 + 0 + 3 = 6.
    in.certs = {2, 1, 0, 3};
    const crm_pipeline::Config certs = crm_pipeline::configForTab(QStringLiteral("certificati"), in);
    EXPECT_EQ(certs.segments.last().count, 6);
    EXPECT_FALSE(certs.segments[0].onTap) << "certificate cards only count";
    EXPECT_EQ(crm_pipeline::configForTab(QStringLiteral("tesseramento"), in).segments[3].hint, QStringLiteral("Da emettere"));
}

// The donut painted into an image: sectors in their colours, or a thin
// hairline ring when the total is 0.
TEST(CrmPipeline, TheDonutPaintsItsSectorsOrAnEmptyRing) {
    auto segment = [](const char* key, QRgb color, int count) {
        crm_pipeline::Segment s;
        s.key = QString::fromLatin1(key);
        s.color = QColor::fromRgba(color);
        s.count = count;
        return s;
    };
    // render() draws the widget straight into the image, so no window has to be on screen. The
    // fixed 200 by 200 size is what the sample points below are worked out from; change one and
    // the other has to follow.
    auto paint = [](crm_pipeline::DonutRing& ring) {
        ring.resize(200, 200);
        QImage image(ring.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        ring.render(&image);
        return image;
    };
    // Green, the only segment: the whole ring, top and bottom.
    crm_pipeline::DonutRing one({segment("new", 0xFF00FF00, 1), segment("all", 0xFFFFFFFF, 1)}, "membro", "membri");
    // The counts add up to 2, yet the total is 1: the "all" segment repeats the sum of the others
    // and is not a sector of its own.
    EXPECT_EQ(one.total(), 1);
    EXPECT_EQ(one.unitWord(), QStringLiteral("membro"));
    const QImage full = paint(one);
    // The ring leaves a margin of 4 on each side, so its side is 200 - 8 = 192 and its stroke 192
    // x 0.13 = 24.96. Sampling the middle of the stroke, at int(4 + 12.48) = 16 and int(196 -
    // 12.48) = 183, stays clear of the smoothed edges.
    const double side = 192, thick = side * 0.13;
    const int top = int(4 + thick / 2), bottom = int(196 - thick / 2);
    EXPECT_GT(full.pixelColor(100, top).green(), 200);
    EXPECT_GT(full.pixelColor(100, bottom).green(), 200);
    // Red first (top right half clockwise), blue second.
    crm_pipeline::DonutRing two({segment("a", 0xFFFF0000, 1), segment("b", 0xFF0000FF, 1)}, "x", "y");
    const QImage halves = paint(two);
    // At half height the stroke's middle is at x = 200 - 16 = 184 on the right and x = 16 on the
    // left. Two equal counts split the ring down the vertical axis, so each point lies in the
    // middle of its half.
    EXPECT_GT(halves.pixelColor(200 - top, 100).red(), 200) << "right side: the first segment";
    EXPECT_GT(halves.pixelColor(top, 100).blue(), 200) << "left side: the second";
    crm_pipeline::DonutRing empty({segment("a", 0xFFFF0000, 0)}, "membro", "membri");
    EXPECT_EQ(empty.unitWord(), QStringLiteral("membri"));
    const QImage ring = paint(empty);
    const QColor atTop = ring.pixelColor(100, top);
    // In a grey the red and blue channels are nearly equal. The segment's pure red would put them
    // about 255 apart, far over the limit of 30.
    EXPECT_LT(std::abs(atTop.red() - atTop.blue()), 30) << "no sector colour without counts: a grey hairline";
    EXPECT_GT(atTop.red() + atTop.green() + atTop.blue(), 0) << "a faint ring is drawn";
}

// A section built again after new counts: the donut's sectors slide from the
// old shares to the new ones in 150 ms (a key that was not there grows from
// nothing), and the card that lost or gained the selection moves its border
// in 200 ms.
TEST(CrmPipeline, TheDonutAndTheCardsMoveFromWhatTheLastBuildShowed) {
    // With animations off the values would jump to their ends at once and the steps below would
    // have nothing to measure.
    ASSERT_TRUE(AppAnim::enabled());
    // The test moves the animation clock itself through advance(), so the values at 75 or 150 ms
    // do not depend on how fast the machine runs.
    testsupport::AnimationTime time;
    crm_pipeline::Inputs in;
    // The new shares are 1 of 4 for "new" and 3 of 4 for "active", the 0.25 and 0.75 that the
    // steps end on.
    in.pipCounts = {{"new", 1}, {"active", 3}, {"at_risk", 0}, {"churning", 0}};
    in.pipStatus = QStringLiteral("active");
    const crm_pipeline::Config config = crm_pipeline::configForTab(QStringLiteral("clienti"), in);
    // Before: new 1 of 2, active 1 of 2, "Tutti" selected.
    const crm_pipeline::Shown before{QStringLiteral("all"), {{"new", 1}, {"active", 1}, {"all", 2}}};
    const crm_pipeline::SectionParts parts = crm_pipeline::buildPipelineSection(config, true, QStringLiteral("50%"), true, before);
    // The section is built without a parent here, so the test owns it and has to delete it. The
    // ring and the cards found below are its children and go with it.
    std::unique_ptr<QWidget> section(parts.section);
    auto* ring = section->findChild<crm_pipeline::DonutRing*>(QStringLiteral("crmDonutRing"));
    ASSERT_TRUE(ring);
    QHash<QString, QWidget*> card;
    for (QWidget* c : section->findChildren<QWidget*>(QStringLiteral("crmPipelineCard"))) card.insert(c->property("segmentKey").toString(), c);
    // Reads how far a card's selected border has come, from 0 for not selected to 1 for fully
    // selected.
    auto border = [&](const char* key) { return card.value(QString::fromLatin1(key))->property("selectionShown").toDouble(); };
    // The ms are added to the step before, so the rows stand for 0, 75, 150 and 200 ms. At 75 ms
    // the sectors are half way through their 150, 0.5 - 0.25 / 2 = 0.375, and the cards are at 75
    // / 200 = 0.375. At 150 ms the sectors have arrived while the cards are at 0.75; the last 50
    // ms move the cards alone.
    struct Step {
        qint64 ms;
        double fresh, active, activeCard, allCard;
    } steps[] = {{0, 0.5, 0.5, 0.0, 1.0}, {75, 0.375, 0.625, 0.375, 0.625}, {75, 0.25, 0.75, 0.75, 0.25}, {50, 0.25, 0.75, 1.0, 0.0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        if (s.ms) { ASSERT_TRUE(time.advance(s.ms)); }
        EXPECT_NEAR(ring->shownFraction("new"), s.fresh, 0.02);
        EXPECT_NEAR(ring->shownFraction("active"), s.active, 0.02);
        EXPECT_NEAR(border("active"), s.activeCard, 0.02);
        EXPECT_NEAR(border("all"), s.allCard, 0.02);
        // The "new" card was selected neither before nor after, so its border must not move at any
        // step.
        EXPECT_DOUBLE_EQ(border("new"), 0.0);
    }
    EXPECT_EQ(ring->total(), 4) << "the centre reads the new total at once";
    // From an empty ring every sector grows; the same shares move nothing.
    crm_pipeline::DonutRing grows(config.segments, "membro", "membri");
    // An empty map holds no earlier count for any key, so the sectors start from 0 and "active"
    // reaches its 3 / 4 after the full 150 ms.
    grows.animateFrom({});
    EXPECT_DOUBLE_EQ(grows.shownFraction("active"), 0.0);
    ASSERT_TRUE(time.advance(150));
    EXPECT_NEAR(grows.shownFraction("active"), 0.75, 1e-9);
    crm_pipeline::DonutRing same(config.segments, "membro", "membri");
    // Old counts of 2 and 6 give 2 / 8 and 6 / 8, the same shares as 1 and 3. Shares are compared
    // rather than counts, so the value is right at once, with no time advanced.
    same.animateFrom({{"new", 2}, {"active", 6}});
    EXPECT_NEAR(same.shownFraction("new"), 0.25, 1e-9) << "the same shares at twice the counts";
}

// The three named fields are written last and replace the same keys in extra, so extra can add
// fields but not change the name, status or inactive days.
QJsonObject client(const char* name, const char* status, int inactive = 0, QJsonObject extra = {}) {
    extra.insert("name", QString::fromUtf8(name));
    extra.insert("pipeline_status", QString::fromLatin1(status));
    extra.insert("days_inactive", inactive);
    return extra;
}

TEST(CrmLists, ClientsAreSearchedWindowedAndSortedByStatusThenInactivityThenName) {
    const QDate today(2026, 3, 10);
    ListInput in;
    in.key = QStringLiteral("all");
    // The rows come in mixed order, in upper and lower case and with a status outside the known
    // ones, so that leaving any part of the sort out changes the result.
    in.rowsByKey.insert("all", {client("bruno", "active"), client("Anna", "new"), client("Zeta", "at_risk", 6),
                                client("Carla", "at_risk", 12), client("Dario", "churning", 20), client("Elio", "mystery"),
                                client("alba", "active")});
    in.rowsByKey.insert("guest", {client("Gina", "guest", 0, {{"guest_of", "Movara Fitness Torino"}})});
    in.rowsByKey.insert("day", {client("Ugo", "day")});
    // Churning comes first, then at_risk with the longer absence ahead (Carla's 12 days before
    // Zeta's 6), then active, then new, and the unknown status last. "alba" and "bruno" tie on
    // status and days, so the name settles them. With no search the guest and day rows stay out.
    EXPECT_EQ(namesOf(crm_lists::clientDisplayRows(in, QString(), today)),
              (QStringList{"Dario", "Carla", "Zeta", "alba", "bruno", "Anna", "Elio"}))
        << "names compared lower-cased";
    // The search is trimmed and ignores case. "torino" stands in guest_of and not in Gina's name,
    // so the gym a guest comes from is searched as well.
    EXPECT_EQ(namesOf(crm_lists::clientDisplayRows(in, QStringLiteral(" torino "), today)), QStringList{"Gina"})
        << "a search under Tutti reaches the guests";
    EXPECT_EQ(namesOf(crm_lists::clientDisplayRows(in, QStringLiteral("u"), today)), (QStringList{"bruno", "Ugo"}));
    // Without a key the rows are taken from in.rows and not from the lists held by key, which are
    // still filled here.
    in.key = std::nullopt;
    in.rows = {client("Rita", "at_risk", 8)};
    EXPECT_EQ(namesOf(crm_lists::clientDisplayRows(in, QString(), today)), QStringList{"Rita"}) << "no selection: the at-risk rows";
    // The missing key must not fall back to in.rows: Rita is still there from the step before and
    // would be shown under the wrong status.
    in.key = QStringLiteral("churning");
    EXPECT_TRUE(crm_lists::clientDisplayRows(in, QString(), today).isEmpty()) << "a key not loaded yet: no rows";

    // A window of 14 days keeps today and 14 days ahead.
    ListInput window;
    window.key = QStringLiteral("all");
    window.expiryDays = 14;
    // Both ends of the window count: from 10 March, 14 days reach 24 March, and the 25th is out.
    // The time of day does not matter, so 23:59:59 today is still today. A past end and a row
    // without an end are left out.
    window.rowsByKey.insert("all", {client("oggi", "active", 0, {{"current_period_end", "2026-03-10T23:59:59"}}),
                                    client("quattordici", "active", 0, {{"current_period_end", "2026-03-24"}}),
                                    client("quindici", "active", 0, {{"current_period_end", "2026-03-25"}}),
                                    client("ieri", "active", 0, {{"current_period_end", "2026-03-09"}}),
                                    client("senza", "active")});
    EXPECT_EQ(namesOf(crm_lists::clientDisplayRows(window, QString(), today)), (QStringList{"oggi", "quattordici"}));
}

TEST(CrmLists, SubscriptionsUseDaysRemainingFirstAndSortByUrgency) {
    const QDate today(2026, 3, 10);
    auto sub = [](const char* name, const char* bucket, QJsonObject extra = {}) {
        extra.insert("name", QString::fromLatin1(name));
        extra.insert("bucket", QString::fromLatin1(bucket));
        return extra;
    };
    ListInput in;
    in.key = QStringLiteral("all");
    // Among the expiring rows fewer days come first, 2 before 7, and a row without a number goes
    // after both instead of counting as 0. Among the expired ones the most recent leads, 3 days
    // before 40.
    in.rowsByKey.insert("all", {sub("annuale", "annual"), sub("scad7", "expiring", {{"days_remaining", 7}}),
                                sub("scadx", "expiring"), sub("scad2", "expiring", {{"days_remaining", 2}}),
                                sub("old", "expired", {{"days_since_cancellation", 40}}),
                                sub("recent", "expired", {{"days_since_cancellation", 3}}), sub("tri", "trimester"),
                                sub("sem", "semester"), sub("altro", "zzz")});
    // The groups follow one another as expiring, expired, annual, semester and trimester, and a
    // bucket outside the known ones comes last.
    EXPECT_EQ(namesOf(crm_lists::subscriptionDisplayRows(in, QString(), today)),
              (QStringList{"scad2", "scad7", "scadx", "recent", "old", "annuale", "sem", "tri", "altro"}));
    ListInput window;
    window.key = QStringLiteral("all");
    window.expiryDays = 14;
    // "cinque" stays because its 5 days fall within 14, though its date is in 2027. "data" has no
    // days_remaining, so its date is used: 20 March is 10 days ahead. "lontano" has only a date in
    // June and is dropped.
    window.rowsByKey.insert("all", {sub("cinque", "expiring", {{"days_remaining", 5}, {"current_period_end", "2027-01-01"}}),
                                    sub("data", "annual", {{"current_period_end", "2026-03-20"}}),
                                    sub("lontano", "annual", {{"current_period_end", "2026-06-20"}})});
    EXPECT_EQ(namesOf(crm_lists::subscriptionDisplayRows(window, QString(), today)), (QStringList{"cinque", "data"}))
        << "days_remaining wins over the date";
}

// The bundle's lists come without "bucket": a row takes its list's key for
// its order and its chip unless it names a bucket of its own; a keystroke
// filters the rows in the order worked out for the input.
TEST(CrmLists, ASubscriptionRowTakesItsListsBucketUnlessItNamesItsOwn) {
    ListInput in;
    in.key = QStringLiteral("expiring");
    // "proprio" has the fewest days left, 1, and would lead the list if it took the list's key.
    // Its own "annual" puts it behind both expiring rows.
    in.rowsByKey.insert("expiring", {{{"name", "tardi"}, {"days_remaining", 9}},
                                     {{"name", "presto"}, {"days_remaining", 2}},
                                     {{"name", "proprio"}, {"bucket", "annual"}, {"days_remaining", 1}}});
    EXPECT_EQ(namesOf(crm_lists::subscriptionDisplayRows(in, QString(), QDate(2026, 3, 10))), (QStringList{"presto", "tardi", "proprio"}))
        << "the expiring rows by days left, the annual one after them";
    // Neither callback is needed, since no row is pressed in this test.
    crm_lists::SubscriptionListSection section({}, {});
    section.setInput(in);
    // Joins title and chip so that one comparison covers the order and the bucket each row ended
    // up with.
    auto shown = [&section] {
        QStringList out;
        for (const crm::RowLook& look : section.panel()->looks()) out << look.title + QLatin1Char('/') + look.chip;
        return out;
    };
    EXPECT_EQ(shown(), (QStringList{"presto/In Scadenza", "tardi/In Scadenza", "proprio/Annuale"}));
    // A capital T finds the small one in "presto" and "tardi"; "proprio" has none. The rows that
    // are left keep the order they had before the search.
    QTest::keyClicks(section.panel()->searchField()->input(), QStringLiteral("T"));
    EXPECT_EQ(shown(), (QStringList{"presto/In Scadenza", "tardi/In Scadenza"}));
    // An empty bucket counts as none named, so the list's key is used.
    EXPECT_EQ(crm_lists::subscriptionBucket({{"bucket", ""}}, QStringLiteral("expired")), QStringLiteral("expired"));
    EXPECT_EQ(crm_lists::subscriptionBucket({{"bucket", 3}}, std::nullopt), QString()) << "no text, no list key";
}

// A large gym's list is put in order away from the UI thread: the turn its
// rows come in keeps showing what it showed (here the spinner), the rows
// come in order once sorted, and an order worked out for an input replaced
// meanwhile is never shown.
TEST(CrmLists, ALongListIsSortedAsideAndShownInOrderWhenReady) {
    // Builds unsorted rows with names that do not repeat: 7919 is prime and divides none of the
    // counts used, so (i * 7919) % count meets each number once, for example 1919 for i = 1 of
    // 3000. Inactive days repeat, as they have only 97 values, and without distinct names rows
    // with equal status and days would have no fixed order to compare.
    auto longList = [](const QString& prefix, int count) {
        const char* statuses[] = {"active", "new", "at_risk", "churning"};
        QList<QJsonObject> rows;
        for (int i = 0; i < count; ++i)
            rows.append(client((prefix + QString::number((i * 7919) % count)).toUtf8().constData(), statuses[i % 4], (i * 31) % 97));
        return rows;
    };
    auto titles = [](crm_lists::ClientListSection& section) {
        QStringList out;
        for (const crm::RowLook& look : section.panel()->looks()) out << look.title;
        return out;
    };
    crm_lists::ClientListSection section([](const QJsonObject&) {});
    // Starts from a loading input so that the spinner is the thing shown before. The long list
    // that follows must leave it standing until its rows are sorted.
    ListInput waiting;
    waiting.key = QStringLiteral("all");
    waiting.loading = true;
    section.setInput(waiting);
    ASSERT_TRUE(section.panel()->showsSpinner());

    ListInput first;
    first.key = QStringLiteral("all");
    first.rowsByKey.insert("all", longList(QStringLiteral("primo"), 3000));
    section.setInput(first);
    EXPECT_TRUE(section.panel()->showsSpinner()) << "3,000 rows are not sorted in the turn they come in";
    EXPECT_TRUE(section.panel()->looks().isEmpty());
    // The expected order comes from the plain function the list's rules are tested on above. The
    // date passed has no effect here, because no expiry window is set.
    const QStringList firstOrder = namesOf(crm_lists::clientDisplayRows(first, QString(), QDate(2026, 3, 10)));
    // The sorted rows arrive through the event loop, so they have to be waited for; the size goes
    // from 0 to 3000 when they are in.
    ASSERT_TRUE(testsupport::waitUntil([&] { return section.panel()->looks().size() == 3000; }));
    EXPECT_FALSE(section.panel()->showsSpinner());
    EXPECT_EQ(titles(section), firstOrder) << "the order the list's rules give";

    // Two long inputs one after the other: only the second is ever shown.
    ListInput second;
    // The second and third lists differ from the first and from each other in length and name
    // prefix, 2500 "secondo" and 2000 "terzo", so a wrong list shown could not pass for the right
    // one.
    second.key = QStringLiteral("all");
    second.rowsByKey.insert("all", longList(QStringLiteral("secondo"), 2500));
    ListInput third;
    third.key = QStringLiteral("all");
    third.rowsByKey.insert("all", longList(QStringLiteral("terzo"), 2000));
    // Both inputs are set with no turn of the event loop between them, so the second is replaced
    // before any order worked out for it can be delivered.
    section.setInput(second);
    section.setInput(third);
    EXPECT_EQ(titles(section), firstOrder) << "what was shown stays while the new rows are sorted";
    ASSERT_TRUE(testsupport::waitUntil([&] { return section.panel()->looks().size() == 2000; }));
    // The third list may be ready before the second one's sort has ended. Waiting for the pool and
    // then delivering the posted events gives a late result for the second its chance to arrive,
    // so the comparison below would catch it on screen.
    core::backgroundPool().waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(section), namesOf(crm_lists::clientDisplayRows(third, QString(), QDate(2026, 3, 10))));

    // A short list is still shown in the turn it comes in.
    ListInput few;
    few.key = QStringLiteral("all");
    few.rowsByKey.insert("all", {client("bruno", "active"), client("Dario", "churning", 20)});
    section.setInput(few);
    // Compared right after setInput(), with no wait between, which holds only if a short list is
    // sorted on the spot. Churning goes before active.
    EXPECT_EQ(titles(section), (QStringList{"Dario", "bruno"}));
}

TEST(CrmLists, RowLinesForEveryKindOfPerson) {
    // The last visit reads "ieri" for 1 day, "oggi" even for -1, and is left out when the field is
    // missing. 999 inactive days stand for never trained. A new member shows only the trainer,
    // though 3 inactive days are given, and an unknown status gets the general chip "Cliente".
    struct Case {
        const char* name;
        QJsonObject row;
        const char* subtitle;
        const char* chip;
    } cases[] = {
        {"day visitor, one visit yesterday",
         client("Ugo", "day", 0, {{"visits", 1}, {"days_since_last_visit", 1}, {"total_spent", 10}}),
         "1 ingresso giornaliero · ultimo ieri · 10,00 €", "Giornaliero"},
        {"guest without a last visit", client("Gina", "guest", 0, {{"visits", 3}, {"guest_of", "Movara Torino"}}),
         "Ospite da Movara Torino · 3 ingressi", "Ospite"},
        {"guest today", client("Gio", "guest", 0, {{"visits", 2}, {"days_since_last_visit", -1}}),
         "Ospite da un'altra palestra · 2 ingressi · ultimo oggi", "Ospite"},
        {"at risk", client("Rita", "at_risk", 12, {{"trainer_name", "Marco"}}), "12g inattivo · Marco", "A Rischio"},
        {"never trained", client("Nico", "churning", 999), "mai allenato · Nessun trainer", "In Abbandono"},
        {"new", client("Noa", "new", 3, {{"trainer_name", "Sara"}}), "Sara", "Nuovi"},
        {"unknown status", client("Ivo", "lead", 2), "2g inattivo · Nessun trainer", "Cliente"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const crm::RowLook look = crm_lists::clientRowLook(c.row);
        EXPECT_EQ(look.subtitle, QString::fromUtf8(c.subtitle));
        EXPECT_EQ(look.chip, QString::fromUtf8(c.chip));
    }
    EXPECT_EQ(crm_lists::clientRowLook(client("Streak", "active", 0, {{"streak", 12}})).titleBadge, QStringLiteral("12 max"));
    // A name of one word gives one letter, not the same letter twice.
    EXPECT_EQ(crm_lists::clientRowLook(client("Z", "active")).initials, QStringLiteral("Z"));
    // First and last name, as the member's sheet writes them.
    EXPECT_EQ(crm_lists::clientRowLook(client("Michele Colombo", "active")).initials, QStringLiteral("MC"));

    // An expired row without a plan has its own subtitle and chip. Otherwise 0 days reads "oggi",
    // 1 takes the singular, and a negative number is turned round, -4 into "scaduto da 4g", even
    // when the bucket is not "expired". A missing plan reads "Nessun piano".
    struct Sub {
        const char* name;
        QJsonObject row;
        const char* subtitle;
        const char* chip;
    } subs[] = {
        {"expired without a plan", {{"name", "A"}, {"bucket", "expired"}}, "Nessun abbonamento attivo", "Senza abbonamento"},
        {"expired with a plan", {{"name", "A"}, {"bucket", "expired"}, {"plan_name", "Gold"}, {"days_since_cancellation", 9}},
         "Gold · scaduto da 9g", "Scaduto"},
        {"today", {{"name", "A"}, {"bucket", "expiring"}, {"plan_name", "Gold"}, {"days_remaining", 0}}, "Gold · scade oggi", "In Scadenza"},
        {"one day", {{"name", "A"}, {"bucket", "expiring"}, {"plan_name", "Gold"}, {"days_remaining", 1}}, "Gold · 1 giorno rimasto",
         "In Scadenza"},
        {"past", {{"name", "A"}, {"bucket", "annual"}, {"plan_name", "Gold"}, {"days_remaining", -4}}, "Gold · scaduto da 4g", "Annuale"},
        {"many", {{"name", "A"}, {"bucket", "semester"}, {"current_period_end", "2026-09-01"}, {"days_remaining", 90}},
         "Nessun piano · 90 giorni rimasti", "Semestrale"},
        // Days no int holds are kept within ±INT_MAX: never wrapped, never negated past an int.
        {"-1e300 days", {{"name", "A"}, {"bucket", "annual"}, {"plan_name", "Gold"}, {"days_remaining", -1e300}},
         "Gold · scaduto da 2147483647g", "Annuale"},
        {"INT_MIN days", {{"name", "A"}, {"bucket", "annual"}, {"plan_name", "Gold"}, {"days_remaining", -2147483648.0}},
         "Gold · scaduto da 2147483647g", "Annuale"},
        {"1e300 days", {{"name", "A"}, {"bucket", "annual"}, {"plan_name", "Gold"}, {"days_remaining", 1e300}},
         "Gold · 2147483647 giorni rimasti", "Annuale"},
        {"expired 1e300 days ago", {{"name", "A"}, {"bucket", "expired"}, {"plan_name", "Gold"}, {"days_since_cancellation", 1e300}},
         "Gold · scaduto da 2147483647g", "Scaduto"},
    };
    for (const Sub& c : subs) {
        SCOPED_TRACE(c.name);
        const crm::RowLook look = crm_lists::subscriptionRowLook(c.row);
        EXPECT_EQ(look.subtitle, QString::fromUtf8(c.subtitle));
        EXPECT_EQ(look.chip, QString::fromUtf8(c.chip));
        // The chat button is offered on subscription rows of every kind tried here, the expired
        // ones included.
        EXPECT_TRUE(look.chat);
    }
    // The search text comes before the window and the window before the key: all three are given
    // here and the message speaks of the search, quoted without its outer spaces. With the search
    // empty, the next line speaks of the 30 days.
    EXPECT_EQ(crm_lists::clientEmptyText(QStringLiteral(" gold "), 30, QStringLiteral("all")), QStringLiteral("Nessun risultato per \"gold\""));
    EXPECT_EQ(crm_lists::clientEmptyText(QString(), 30, QStringLiteral("all")), QStringLiteral("Nessun cliente con scadenza entro 30g."));
    EXPECT_EQ(crm_lists::clientEmptyText(QString(), std::nullopt, std::nullopt), QStringLiteral("Nessun cliente a rischio! Ottima fidelizzazione."));
    // After a failed load an empty list says it was not read, not that nobody is at risk.
    EXPECT_EQ(crm_lists::clientEmptyText(QString(), std::nullopt, std::nullopt, true), QStringLiteral("Clienti non caricati: premi Riprova qui sopra."));
    EXPECT_EQ(crm_lists::subscriptionEmptyText(QString(), std::nullopt, true), QStringLiteral("Abbonamenti non caricati: premi Riprova qui sopra."));
    EXPECT_EQ(crm_lists::subscriptionEmptyText(QString(), std::nullopt), QStringLiteral("Nessun cliente in questa categoria"));
}

// A member's sheet: without an "id" neither "Dettagli" nor "Apri chat" can
// be pressed (nothing to open, nobody to write to); with one both open.
TEST(CrmDetail, AMemberWithoutAnIdCannotOpenTheRecordOrAChat) {
    // An id may be text or a number, and an empty text counts as no id.
    struct Case {
        const char* name;
        QJsonObject row;
        bool active;
    } cases[] = {{"no id", {{"name", "Anna"}}, false}, {"a text id", {{"id", "m-1"}, {"name", "Anna"}}, true},
                 {"a numeric id", {{"id", 42}, {"name", "Anna"}}, true}, {"an empty id", {{"id", ""}, {"name", "Anna"}}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The callbacks write down what was opened and in what order, so one list shows both that
        // a button worked and that it passed on the right person.
        QStringList done;
        crm_detail::Actions actions;
        actions.openRecord = [&](const QString& id) { done << QStringLiteral("record ") + id; };
        actions.openChat = [&](const QJsonObject& p) { done << QStringLiteral("chat ") + crm::anyText(p.value("id")); };
        std::unique_ptr<QWidget> sheet(crm_detail::buildDetailSheet(c.row, actions, [] {}));
        auto* record = sheet->findChild<AppActionButton*>(QStringLiteral("crmDetailOpenRecord"));
        auto* chat = sheet->findChild<AppActionButton*>(QStringLiteral("crmDetailChat"));
        ASSERT_TRUE(record && chat);
        EXPECT_EQ(record->isActive(), c.active);
        EXPECT_EQ(chat->isActive(), c.active);
        // Both buttons are activated even when they are inactive: looking disabled is not enough,
        // the callback must not run either. For the rows without an id the list has to stay empty.
        record->activate();
        chat->activate();
        // The number 42 becomes the text "42", the form in which openRecord receives an id.
        const QString id = crm::anyText(c.row.value("id"));
        const QStringList expected = c.active ? QStringList{"record " + id, "chat " + id} : QStringList{};
        EXPECT_EQ(done, expected);
    }
}

TEST(CrmDetail, PillsDatesAndLinesOfTheSheets) {
    // Without a pipeline_status the days decide: up to 4 is active, 5 to 14 at risk, 15 and more
    // churning, and no days at all count as active. A status that is given wins over the days, so
    // "new" and "active" keep their texts at 40 days.
    struct Pill {
        const char* name;
        QJsonObject row;
        const char* text;
    } pills[] = {
        {"4 days", {{"days_inactive", 4}}, "Attivo"},
        {"5 days", {{"days_inactive", 5}}, "A Rischio · 5g inattivo"},
        {"14 days", {{"days_inactive", 14}}, "A Rischio · 14g inattivo"},
        {"15 days", {{"days_inactive", 15}}, "In Abbandono · 15g inattivo"},
        {"no days at all", QJsonObject{}, "Attivo"},
        {"at risk never trained", {{"pipeline_status", "at_risk"}, {"days_inactive", 999}}, "A Rischio · mai allenato"},
        {"new", {{"pipeline_status", "new"}, {"days_inactive", 40}}, "Nuovo iscritto"},
        {"active", {{"pipeline_status", "active"}, {"days_inactive", 40}}, "Attivo"},
    };
    for (const Pill& p : pills) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(crm_detail::memberPill(p.row).text, QString::fromUtf8(p.text));
    }
    // Only a full year-month-day date is read. One-digit parts, the Italian order and a date with
    // a time after it all give the dash below.
    EXPECT_EQ(crm_detail::birthDate(QStringLiteral("1990-07-03")), QStringLiteral("03/07/1990"));
    for (const char* bad : {"1990-7-3", "03/07/1990", "1990-07-03T10:00:00"})
        EXPECT_EQ(crm_detail::birthDate(QString::fromLatin1(bad)), QStringLiteral("—")) << bad;
    EXPECT_EQ(crm_detail::visitDate(QStringLiteral("2025-03-05")), QStringLiteral("05/03/2025"));
    EXPECT_EQ(crm_detail::visitDate(QStringLiteral("boh")), QStringLiteral("—"));
    // A known type gets its label, an unknown one such as "tessera" is shown as written, and a
    // number without a type gives no text at all.
    EXPECT_EQ(crm_detail::documentText({{"id_document_type", "patente"}, {"id_document_number", "AB123"}}), QStringLiteral("Patente n. AB123"));
    EXPECT_EQ(crm_detail::documentText({{"id_document_type", "tessera"}}), QStringLiteral("tessera"));
    EXPECT_EQ(crm_detail::documentText({{"id_document_number", "AB123"}}), QString());

    // The visitor mixes what the lines have to clean up: a phone of blanks, an email with spaces
    // round it, a dash as the last option, and no last name or document.
    const QJsonObject day{{"pipeline_status", "day"}, {"first_name", "Emma"}, {"phone", "  "}, {"email", " emma@x.it "},
                          {"date_of_birth", "1990-07-03"}, {"fiscal_code", "RCCMME90L43F205X"}, {"last_option", "—"}};
    EXPECT_EQ(crm_detail::kindOf(day), crm_detail::Kind::dayVisitor);
    QStringList labels;
    // Label and value are compared together, so a value under the wrong label fails as well as a
    // line in the wrong place.
    for (const auto& [l, v] : crm_detail::dayVisitorLines(day)) labels << l + QStringLiteral("=") + v;
    EXPECT_EQ(labels, (QStringList{"Nato/a il=03/07/1990", "Email=emma@x.it", "Codice fiscale=RCCMME90L43F205X"}))
        << "blank phone, no document and the dash are left out";
    EXPECT_EQ(crm_detail::dayVisitorPill(day), QStringLiteral("Ingresso giornaliero · senza account"));
    EXPECT_EQ(crm_detail::dayVisitorMessage(day),
              QStringLiteral("Ciao Emma, grazie di essere passato/a da noi! Se vuoi tornare, ti aspettiamo."));
    const QJsonObject prefill = crm_detail::dayVisitorPrefill(day);
    EXPECT_EQ(prefill.value("phone"), QJsonValue(QString())) << "a blank phone is the empty text";
    // value() gives an undefined value for a key that is not there, and isNull() is false for
    // that. The prefill therefore has to hold last_name as an explicit null.
    EXPECT_TRUE(prefill.value("last_name").isNull());

    // "past_due" counts as not active and gets no expiry line. "trialing" counts as active, so the
    // expiry line is there, with a dash when the end is not known. Missing gym and plan names have
    // texts of their own.
    struct Guest {
        const char* name;
        QJsonObject row;
        QStringList lines;
    } guests[] = {
        {"past due", {{"pipeline_status", "guest"}, {"subscription_status", "past_due"}},
         {"Palestra=un'altra palestra", "Piano=Nessun piano", "Abbonamento=non attivo", "Accesso qui=il piano non vale più qui"}},
        {"trialing without an end", {{"pipeline_status", "guest"}, {"guest_of", "Torino"}, {"subscription_status", "trialing"},
                                     {"valid_here", true}, {"plan_name", "Open"}},
         {"Palestra=Torino", "Piano=Open", "Scadenza=—", "Accesso qui=il piano vale in questa palestra"}},
    };
    for (const Guest& g : guests) {
        SCOPED_TRACE(g.name);
        QStringList got;
        for (const auto& [l, v] : crm_detail::guestLines(g.row)) got << l + QStringLiteral("=") + v;
        EXPECT_EQ(got, g.lines);
    }
}

// The name serves as the id too. A default QJsonValue is a JSON null and stands for a member with
// no certificate.
QJsonObject certMember(const char* name, QJsonValue cert) { return {{"id", name}, {"name", name}, {"medical_certificate", cert}}; }
// Without a date the key is left out altogether, rather than set to null or to an empty text.
QJsonObject cert(const char* approval, const char* status, const char* date = nullptr) {
    QJsonObject c{{"approval_status", approval}, {"status", status}};
    if (date) c.insert("expiration_date", date);
    return c;
}

TEST(CrmDocuments, CertificatesAreClassedCountedSortedAndFiltered) {
    const QList<QJsonObject> members{
        certMember("valido", cert("approved", "valid", "2026-12-01")), certMember("nessuno", QJsonValue()),
        certMember("scaduto", cert("approved", "expired", "2026-01-01")), certMember("attesa1", cert("pending", "valid")),
        certMember("rifiutato", cert("rejected", "valid")), certMember("scade", cert("approved", "expiring", "2026-03-20")),
        certMember("attesa2", cert("pending", "valid")), certMember("strano", cert("approved", "boh")),
    };
    const crm_docs::ClassCounts counts = crm_docs::certCounts(members);
    // The eight members fall into valid (valido, strano), expiring (scade), expired (scaduto),
    // missing (nessuno, rifiutato) and pending (attesa1, attesa2): 2 + 1 + 1 + 2 + 2 = 8. A
    // rejected certificate counts as missing.
    EXPECT_EQ(counts, (crm_docs::ClassCounts{2, 1, 1, 2, 2}));
    // The pipeline has four classes and no pending one, so its last number is 2 missing + 2
    // pending = 4.
    EXPECT_EQ(crm_pipeline::certPipelineCounts(members), (crm_pipeline::DocCounts{2, 1, 1, 4})) << "the pipeline counts pending as missing";
    // What needs attention goes first: pending, rejected, expired, expiring, missing, then valid.
    // Members of equal priority keep the order they came in, attesa1 before attesa2 and valido
    // before strano.
    EXPECT_EQ(namesOf(crm_docs::filterMembersByCert(members, std::nullopt)),
              (QStringList{"attesa1", "attesa2", "rifiutato", "scaduto", "scade", "nessuno", "valido", "strano"}));
    EXPECT_EQ(namesOf(crm_docs::filterMembersByCert(members, QStringLiteral("missing"))), (QStringList{"rifiutato", "nessuno"}));
    // An approved certificate with a status outside the known ones is listed as valid.
    EXPECT_EQ(namesOf(crm_docs::filterMembersByCert(members, QStringLiteral("valid"))), (QStringList{"valido", "strano"}));
    EXPECT_EQ(namesOf(crm_docs::filterMembersByCert(members, QStringLiteral("pending"))), (QStringList{"attesa1", "attesa2"}));
    const crm_docs::CertListing expiring = crm_docs::certListing(members, QStringLiteral("expiring"));
    EXPECT_EQ(expiring.counts, counts) << "the counts of one reading are those of every member, whatever the filter";
    EXPECT_EQ(namesOf(expiring.rows), QStringList{"scade"});
    const QDate today(2026, 3, 10);
    // Thirty days from 10 March reach 9 April. Only "scade", on the 20th, is inside: "scaduto"
    // ended in January, "valido" runs until December, and the others have no date.
    EXPECT_EQ(namesOf(crm_docs::certDisplayRows(members, std::nullopt, QString(), 30, today)), QStringList{"scade"});
    EXPECT_EQ(crm_docs::certBannerText(1), QStringLiteral("1 certificato medico in attesa di approvazione."));
    EXPECT_EQ(crm_docs::certBannerText(2), QStringLiteral("2 certificati medici in attesa di approvazione."));
    // A certificate without a date reads just "Certificato". The approval is looked at before the
    // status: "rejected" and "pending" set the chip although the status says "valid". Once
    // approved, an unknown status is itself the chip.
    struct Look {
        QJsonObject member;
        const char* subtitle;
        const char* chip;
        QRgb accent;
    } looks[] = {
        {certMember("nessuno", QJsonValue()), "Nessun certificato", "Carica", 0xFF94A3B8},
        {certMember("rifiutato", cert("rejected", "valid")), "Certificato", "Rifiutato", 0xFFF87171},
        {certMember("attesa", cert("pending", "valid", "2027-01-01")), "Scadenza: 2027-01-01", "Da verificare", 0xFFEAB308},
        {certMember("strano", cert("approved", "boh")), "Certificato", "boh", 0xFF4ADE80},
    };
    for (const Look& l : looks) {
        const crm::RowLook look = crm_docs::certRowLook(l.member);
        EXPECT_EQ(look.subtitle, QString::fromUtf8(l.subtitle));
        EXPECT_EQ(look.chip, QString::fromUtf8(l.chip));
        EXPECT_EQ(look.accent.rgba(), l.accent);
    }
    EXPECT_EQ(crm_docs::certRowLook({{"name", "zeta"}}).initials, QStringLiteral("Z"));
    EXPECT_EQ(crm_docs::certRowLook({{"name", "Michele Colombo"}}).initials, QStringLiteral("MC"));
    // No value means no filter. Pressing the class already chosen clears it, and so does "all",
    // which is never kept as a class of its own.
    EXPECT_EQ(crm_docs::toggledClass(std::nullopt, QStringLiteral("valid")), std::optional<QString>(QStringLiteral("valid")));
    EXPECT_EQ(crm_docs::toggledClass(QStringLiteral("valid"), QStringLiteral("valid")), std::nullopt);
    EXPECT_EQ(crm_docs::toggledClass(QStringLiteral("valid"), QStringLiteral("all")), std::nullopt);
}

QJsonObject cardMember(const char* name, QJsonValue card, int count = 1) {
    return {{"id", name}, {"name", name}, {"tessera", card}, {"tessera_count", count}};
}
// The defaults describe a card with nothing wrong with it, so a test names only the field it is
// about.
QJsonObject card(const char* status, const char* insurance = "valid") {
    return {{"status", status}, {"insurance_status", insurance}, {"eps_name", "CSEN Centro Sportivo"}, {"season", "2025/2026"},
            {"expiry_date", "2026-08-31"}};
}

TEST(CrmDocuments, CardsAreClassedCountedSortedAndShown) {
    const QList<QJsonObject> members{cardMember("valida", card("valid")), cardMember("nessuna", QJsonValue()),
                                     cardMember("emettere", card("pending", "expired")), cardMember("scaduta", card("expired")),
                                     cardMember("mancante", card("missing")), cardMember("scade", card("expiring")),
                                     cardMember("altro", card("sospesa"))};
    // Seven members: "altro", with a status outside the known ones, is counted with "valida" in
    // the first 2, while the filter for valid cards below lists "valida" alone. The null card and
    // the "missing" one make the other 2.
    EXPECT_EQ(crm_docs::cardCounts(members), (crm_docs::ClassCounts{2, 1, 1, 2, 1}));
    // As with the certificates, the last number joins two classes: 2 missing + 1 pending = 3.
    EXPECT_EQ(crm_pipeline::tesseramentoPipelineCounts(members), (crm_pipeline::DocCounts{2, 1, 1, 3}));
    // Expired cards lead, then expiring, pending and missing ones, with the valid and the unknown
    // status at the end. "nessuna" and "mancante" share a class and keep their input order.
    EXPECT_EQ(namesOf(crm_docs::filterMembersByCard(members, std::nullopt)),
              (QStringList{"scaduta", "scade", "emettere", "nessuna", "mancante", "valida", "altro"}));
    EXPECT_EQ(namesOf(crm_docs::filterMembersByCard(members, QStringLiteral("valid"))), QStringList{"valida"})
        << "a status outside the known ones is listed only under Tutti";
    EXPECT_EQ(namesOf(crm_docs::filterMembersByCard(members, QStringLiteral("missing"))), (QStringList{"nessuna", "mancante"}));
    EXPECT_EQ(crm_docs::cardRowLook(members[2]).chip, QStringLiteral("Da emettere")) << "pending wins over an expired policy";
    // The missing policy changes only the chip's text; the accent stays the green of a valid card.
    const crm::RowLook noPolicy = crm_docs::cardRowLook(cardMember("v", card("valid", "missing")));
    EXPECT_EQ(noPolicy.chip, QStringLiteral("Polizza mancante"));
    EXPECT_EQ(noPolicy.accent.rgba(), 0xFF4ADE80u);
    const crm::RowLook none = crm_docs::cardRowLook(members[1]);
    EXPECT_EQ(none.subtitle, QStringLiteral("Nessuna tessera"));
    EXPECT_EQ(none.chip, QStringLiteral("Nessuna"));
    // The association is cut down to "CSEN" before it is joined to the season. Without an
    // association the season stands alone, with no dot in front of it.
    EXPECT_EQ(crm_docs::cardRowLook(members[0]).subtitle, QStringLiteral("CSEN · 2025/2026"));
    EXPECT_EQ(crm_docs::cardRowLook(cardMember("s", QJsonObject{{"season", "2025/2026"}})).subtitle, QStringLiteral("2025/2026"));
    // The count includes the card already on the row, so the line speaks of count - 1 others: 3
    // gives "+2". For 0 and 1 there is nothing to add, and exactly one other takes the singular.
    struct More {
        int count;
        const char* text;
    } more[] = {{0, ""}, {1, ""}, {2, "+1 altra disciplina"}, {3, "+2 altre discipline"}, {4, "+3 altre discipline"}};
    for (const More& m : more) EXPECT_EQ(crm_docs::furtherCardsText(m.count), QString::fromUtf8(m.text));
    EXPECT_TRUE(crm_docs::cardRowLook(cardMember("tre", card("valid"), 3)).extraLines.contains(QStringLiteral("+2 altre discipline")));
    // A count no member holds adds no line, and the rest of the row stays.
    for (const double hostile : {1e300, -1e300, 2147483648.0, -5.0}) {
        // 2147483648 is one more than the largest int, the two powers of ten are far outside it,
        // and -5 fits but is no count. The insert replaces the count of 1 set by cardMember().
        QJsonObject member = cardMember("x", card("valid"));
        member.insert("tessera_count", hostile);
        const crm::RowLook look = crm_docs::cardRowLook(member);
        // "disciplin" is the part that the singular "disciplina" and the plural "discipline"
        // share, so either line would be found.
        EXPECT_TRUE(look.extraLines.filter(QStringLiteral("disciplin")).isEmpty()) << hostile << ": " << look.extraLines.join('|').toStdString();
        EXPECT_EQ(look.subtitle, QStringLiteral("CSEN · 2025/2026")) << hostile;
    }
    // The name is cut at its first space, and one without a space stays whole. A text that begins
    // with a space is kept as it is, since cutting there would leave nothing.
    EXPECT_EQ(crm_docs::shortEps(QStringLiteral("CSEN Centro Sportivo")), QStringLiteral("CSEN"));
    EXPECT_EQ(crm_docs::shortEps(QStringLiteral("UISP")), QStringLiteral("UISP"));
    EXPECT_EQ(crm_docs::shortEps(QStringLiteral(" OPES")), QStringLiteral(" OPES"));
}

}  // namespace owner_crm_rules_test
