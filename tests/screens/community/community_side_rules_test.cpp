// The rules of the saved posts, the hashtag feed and the post statistics:
// picking order and the undo position, searched tags and post ages, chart
// labels, the y axis top, bucket labels in two time zones and a chart
// painted into an image.

#include "screens/community/hashtag_feed_screen.h"
#include "screens/community/post_insights_screen.h"
#include "screens/community/saved_posts_screen.h"

#include <QAccessible>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <set>

namespace {

// Runs with the process's local time zone set to `zone`, then puts the old one back.
class SideRulesZone {
public:
    // The old value is stored before TZ is overwritten. tzset then makes the C library read the
    // variable again; setting it alone may leave the former zone in force.
    explicit SideRulesZone(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    // Restores the zone when the scope ends, including the end of each loop pass and an early
    // return from a failed assertion, so later tests do not inherit it.
    ~SideRulesZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    // Needed next to m_old because qgetenv gives an empty array for an unset variable as well as
    // for an empty one, and the two are restored differently.
    bool m_had;
};

// The picking rule is tested on ids alone, so a post needs no other field here.
QJsonObject sideRulesPost(const char* id) { return QJsonObject{{"id", id}}; }

}  // namespace

TEST(SavedPostsRules, PicksKeepTheirOrderAndTheUndoFindsItsPlace) {
    const QList<QJsonObject> loaded{sideRulesPost("a"), sideRulesPost("b"), sideRulesPost("c")};
    QStringList ids;
    for (const QJsonObject& p : saved_posts::pickedPosts(loaded, {"c", "gone", "a"})) ids << p.value("id").toString();
    EXPECT_EQ(ids, (QStringList{"c", "a"})) << "picking order, a pick no longer loaded skipped";
    struct Undo {
        int at, length, expected;
    };
    // The old position is kept within 0 and the present length: 3 of 10 stays 3, 5 in a list
    // shrunk to 2 becomes 2, which is the end, and -1 becomes 0.
    for (const Undo& u : {Undo{3, 10, 3}, Undo{5, 2, 2}, Undo{0, 0, 0}, Undo{-1, 4, 0}}) EXPECT_EQ(saved_posts::undoIndex(u.at, u.length), u.expected);
    // No picks give no label at all, one gives the singular and more give the plural.
    EXPECT_EQ(saved_posts::pickedLabel(0), QString());
    EXPECT_EQ(saved_posts::pickedLabel(1), QStringLiteral("1 selezionato"));
    EXPECT_EQ(saved_posts::pickedLabel(3), QStringLiteral("3 selezionati"));
    // The count does not fall below 0 when a like is taken back, and it stops growing at 1 << 30,
    // that is 1073741824.
    EXPECT_EQ(saved_posts::likeCountAfter(0, false), 0);
    EXPECT_EQ(saved_posts::likeCountAfter(4, true), 5);
    EXPECT_EQ(saved_posts::likeCountAfter(1 << 30, true), 1 << 30);
}

TEST(HashtagFeedRules, SearchedTagsAndPostAges) {
    struct Tag {
        const char* typed;
        std::optional<QString> tag;
    };
    // Letters are lowered, the underscore stays, and signs, spaces and accented letters are
    // dropped without becoming plain ones: "città" gives "citt". At least two characters must
    // remain, so "pr" is a tag while "#a" and "#è" are not.
    const Tag tags[] = {{"#Fit_Day!", QStringLiteral("fit_day")}, {"#a", std::nullopt},         {"!!", std::nullopt},
                        {"  ##LegDay ", QStringLiteral("legday")}, {"Forzà", QStringLiteral("forz")}, {"città", QStringLiteral("citt")},
                        {"#è", std::nullopt},                      {"PR", QStringLiteral("pr")}};
    for (const Tag& t : tags) EXPECT_EQ(hashtag_feed::normalisedTag(QString::fromUtf8(t.typed)), t.tag) << t.typed;

    // A fixed moment, so the ages do not depend on when the test runs.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-14T12:00:00Z"), Qt::ISODate);
    struct Age {
        const char* createdAt;
        const char* label;
    };
    // Under a minute and in the future both read "ora", and a time without a zone counts as UTC.
    // Offsets are applied first: 11:00+02:00 is 09:00 UTC, three hours before noon. Two days still
    // count as an age, ten days give the date, and empty or unreadable text gives nothing.
    const Age ages[] = {{"2026-03-14T11:59:01Z", "ora"},          {"2026-03-14T11:59:01", "ora"},
                        {"2026-03-14T12:05:00Z", "ora"},          {"2026-03-14T11:30:00Z", "30m fa"},
                        {"2026-03-14T09:00:00Z", "3h fa"},        {"2026-03-14T11:00:00+02:00", "3h fa"},
                        {"2026-03-14T06:00:00-05:00", "1h fa"},   {"2026-03-12T12:00:00Z", "2g fa"},
                        {"2026-03-04T12:00:00Z", "4 mar"},        {"2025-12-31T23:30:00Z", "31 dic"},
                        {"", ""},                                 {"ieri", ""}};
    for (const Age& a : ages) EXPECT_EQ(hashtag_feed::timeLabel(QString::fromLatin1(a.createdAt), now), QString::fromLatin1(a.label)) << a.createdAt;
}

TEST(PostInsightsRules, BottomLabelsTheAxisTopAndTheTimeline) {
    struct Labels {
        int n;
        std::set<int> shown;
    };
    // The steps are 4 for 24 points, 5 for 30, 2 for 7 and 1 for 6. The last point is always
    // labelled, and a regular label too close before it gives way: with 24 points 20 is dropped
    // for 23, with 30 points 25 for 29.
    const Labels cases[] = {{24, {0, 4, 8, 12, 16, 23}}, {7, {0, 2, 4, 6}}, {30, {0, 5, 10, 15, 20, 29}}, {6, {0, 1, 2, 3, 4, 5}}, {1, {0}}};
    for (const Labels& c : cases) {
        std::set<int> shown;
        // Runs one step past both ends, so an index of -1 or n that got a label would show up in
        // the set.
        for (int b = -1; b <= c.n; ++b)
            if (insights::hasBottomLabel(b, c.n)) shown.insert(b);
        EXPECT_EQ(shown, c.shown) << c.n << " points";
    }
    // Without any views the axis still reaches 4, so its height is never zero. Otherwise the top
    // lies a fifth above the highest value: 10 gives 12.
    EXPECT_DOUBLE_EQ(insights::yTop({0, 0, 0}), 4);
    EXPECT_DOUBLE_EQ(insights::yTop({}), 4);
    EXPECT_DOUBLE_EQ(insights::yTop({3, 10, 2}), 12);

    // The three entries cover a fraction, a bare number in place of a map, and a map with no time
    // and with text for its views.
    const QJsonObject reply{{"timeline", QJsonObject{{"points", QJsonArray{QJsonObject{{"t", "2026-03-01T10:00:00Z"}, {"views", 12.9}, {"likes", 2}},
                                                                           7, QJsonObject{{"views", "x"}, {"saves", 1}}}}}}};
    const QList<insights::TimelinePoint> points = insights::timelineOf(reply);
    ASSERT_EQ(points.size(), 2) << "a point that is not a map is skipped";
    // 12.9 is cut to 12, not rounded to 13.
    EXPECT_EQ(points.at(0).views, 12);
    EXPECT_EQ(points.at(0).interactions(), 2);
    // Views that are not a number count as 0 and the point is kept, although it has no time
    // either.
    EXPECT_EQ(points.at(1).views, 0);
    EXPECT_FALSE(points.at(1).time);
    // The reply names no bucket, so days are assumed.
    EXPECT_EQ(insights::bucketOf(reply), QStringLiteral("day"));
    EXPECT_EQ(insights::two(7), QStringLiteral("07"));
}

TEST(PostInsightsRules, DayBucketsKeepTheirDateInEveryZoneAndHoursFollowTheLocalClock) {
    // One zone lies west of UTC and one east, at -5 and +9 hours on this date, so a wrong
    // conversion moves a day or an hour in at least one of them.
    for (const char* zone : {"America/New_York", "Asia/Tokyo"}) {
        SideRulesZone inZone(zone);
        const bool tokyo = QByteArray(zone) == "Asia/Tokyo";
        // Midnight UTC is still 28 February in New York, yet a day bucket must be labelled with
        // the date it was sent with.
        EXPECT_EQ(insights::bucketLabel(insights::parseLocal(QStringLiteral("2026-03-01T00:00:00Z")), QStringLiteral("day")), QStringLiteral("01/03"))
            << zone;
        // 10:00 UTC is 19:00 in Tokyo and 05:00 in New York.
        EXPECT_EQ(insights::bucketLabel(insights::parseLocal(QStringLiteral("2026-03-01T10:00:00")), QStringLiteral("hour")),
                  tokyo ? QStringLiteral("19:00") : QStringLiteral("05:00"))
            << zone << ": a time without a zone is UTC";
        // 22:30 at +02:00 is 20:30 UTC: 05:30 on the next day in Tokyo, 15:30 on the same day in
        // New York.
        EXPECT_EQ(insights::bucketLabelFull(insights::parseLocal(QStringLiteral("2026-03-01T22:30:00+02:00")), QStringLiteral("hour")),
                  tokyo ? QStringLiteral("02/03 05:30") : QStringLiteral("01/03 15:30"))
            << zone << ": an offset is kept";
        EXPECT_EQ(insights::bucketLabelFull(insights::parseLocal(QStringLiteral("2026-03-01T00:00:00-05:00")), QStringLiteral("hour")),
                  tokyo ? QStringLiteral("01/03 14:00") : QStringLiteral("01/03 00:00"));
        // Unlike a day label, a full date and time follows the local clock, so the same midnight
        // falls on 28 February in New York.
        EXPECT_EQ(insights::fmtDateTime(*insights::parseLocal(QStringLiteral("2026-03-01T00:00:00Z"))),
                  tokyo ? QStringLiteral("01/03/2026 09:00") : QStringLiteral("28/02/2026 19:00"));
    }
    // Empty or unreadable text gives no time, and a missing time gives an empty label.
    EXPECT_FALSE(insights::parseLocal(QString()));
    EXPECT_FALSE(insights::parseLocal(QStringLiteral("domani")));
    EXPECT_EQ(insights::bucketLabel(std::nullopt, QStringLiteral("hour")), QString());
}

TEST(PostInsightsRules, TheChartDrawsItsLineAndTheHoveredPoint) {
    insights::ChartData data;
    data.color = QColor(0x60, 0xA5, 0xFA);
    data.bucket = QStringLiteral("hour");
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-03-01T00:00:00Z"), Qt::ISODate);
    for (int i = 0; i < 24; ++i) {
        insights::TimelinePoint p;
        p.time = start.addSecs(i * 3600);
        // A single peak in a flat line puts the highest point at a place that can be worked out
        // below.
        p.views = i == 12 ? 50 : 10;
        data.points.append(p);
    }
    data.value = [](const insights::TimelinePoint& p) { return double(p.views); };
    data.tooltip = [](const insights::TimelinePoint& p) { return QString::number(p.views); };
    const QSize size(480, 160);
    // Both pictures come from the same data, size and black ground, so whatever differs between
    // them is due to the hovered point.
    const auto render = [&](std::optional<int> hovered) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        insights::paintChart(painter, QSizeF(size), data, hovered);
        return image;
    };
    const QImage plain = render(std::nullopt);
    // The peak point (index 12 of 24 at 50 of a top of 60) carries the line's colour.
    const std::optional<int> at = insights::indexAt(QSizeF(size), 24, 4 + (480 - 8) * 12 / 23.0);
    ASSERT_EQ(at, 12);
    const double x = 4 + (480 - 8) * 12 / 23.0;
    const double plotTop = 8, plotHeight = 160 - 8 - 26;
    // The plot is 160 - 8 - 26 = 126 high and ends at 134. The peak takes 105 of it, so it lies at
    // y = 29.
    const double y = plotTop + plotHeight - plotHeight * 50 / 60.0;
    const QColor onLine = plain.pixelColor(int(std::lround(x)), int(std::lround(y)));
    // A threshold instead of the exact colour, because a smoothed line may blend with the black
    // ground.
    EXPECT_GT(onLine.blue(), 150) << "the line goes through the peak";
    const QImage hovered = render(12);
    const QColor dot = hovered.pixelColor(int(std::lround(x)), int(std::lround(y)));
    EXPECT_EQ(dot.rgb(), data.color.rgb()) << "the dot fills the hovered point";
    // The dashed guide runs down the plot under the dot.
    int changed = 0;
    // Starts 10 rows under the point, clear of the dot, and ends with the plot. Gaps in the dashes
    // leave some rows unchanged, so only more than 10 changed rows are asked for.
    for (int row = int(y) + 10; row < int(plotTop + plotHeight); ++row)
        changed += hovered.pixelColor(int(std::lround(x)), row).rgb() != plain.pixelColor(int(std::lround(x)), row).rgb();
    EXPECT_GT(changed, 10);
    EXPECT_FALSE(insights::indexAt(QSizeF(size), 1, 100)) << "one point: no chart to point at";
}

// A screen reader reads a statistics chart as a chart named by its card, with
// one item per point, named as its tooltip says it, in order across the plot.
TEST(PostInsightsRules, AChartIsReadAsItsPointsInOrder) {
    QList<insights::TimelinePoint> points;
    for (int views : {3, 9, 5, 12}) {
        insights::TimelinePoint p;
        p.views = views;
        points << p;
    }
    // The fields are given in order, with the functions for value and tooltip last. The tooltip
    // ends in a line break on purpose, to be compared with the item's name below.
    InsightsChart chart({QColor(Qt::red), QStringLiteral("day"), points,
                         [](const insights::TimelinePoint& p) { return double(p.views); },
                         [](const insights::TimelinePoint& p) -> QString { return QString::number(p.views) + QStringLiteral(" visualizzazioni\n"); }});
    chart.setAccessibleName(QStringLiteral("Visualizzazioni"));
    // The chart is not shown in this test, so it needs an explicit size for its points to spread
    // across.
    chart.resize(400, 160);
    // Qt keeps the interface it returns here, so the test does not delete it.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->role(), QAccessible::Chart);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Visualizzazioni"));
    ASSERT_EQ(reader->childCount(), 4);
    int left = -1;
    for (int i = 0; i < 4; ++i) {
        QAccessibleInterface* item = reader->child(i);
        ASSERT_TRUE(item) << i;
        // The name is the tooltip without its trailing line break: "3 visualizzazioni".
        EXPECT_EQ(item->text(QAccessible::Name), QString::number(points.at(i).views) + QStringLiteral(" visualizzazioni"));
        const int x = item->rect().center().x();
        // Strictly greater, so two items at the same place fail as well; left starts at -1 to let
        // the first one begin at 0.
        EXPECT_GT(x, left) << "point " << i << " stands right of the one before";
        left = x;
    }
}
