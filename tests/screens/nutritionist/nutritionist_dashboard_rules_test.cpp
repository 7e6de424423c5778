// The client page's rules without widgets: the list after filter and
// search, its counts, a client's second line and picture, the record's
// overview and header line, typed numbers and the weekly plan's days.

#include "screens/nutritionist/nutritionist_dashboard_rules.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace nutritionist_dashboard_rules_test {

namespace nd = nutri_dash;

// Leaving out the calories leaves the key out of the map, whereas 0 is written as 0. The rules
// below treat the first as no diet and the second as a diet.
QJsonObject client(const char* id, const char* name, const char* status, QJsonValue calories = QJsonValue::Undefined) {
    QJsonObject c{{"id", id}, {"name", QString::fromUtf8(name)}, {"status", status}};
    if (!calories.isUndefined()) c.insert("calories_target", calories);
    return c;
}

// The five clients differ in just the ways the rules look at: exact and lower-case status, a
// target present, zero or missing, and names that share "ma". The two counts stand beside the list
// as separate fields, so a test can tell which source a figure came from.
QJsonObject sampleBundle() {
    return {{"clients", QJsonArray{client("1", "Marta Rossi", "Active", 1800), client("2", "Mario Bianchi", "At Risk"),
                                   client("3", "Anna Marino", "At Risk", 0), client("4", "Luca Verdi", "active", 2000),
                                   client("5", "Ma rco", "paused")}},
            {"active_clients", 1},
            {"at_risk_clients", 2}};
}

// Keeps the order of the list, so comparing ids also checks that filtering does not reorder the
// clients.
QStringList idsOf(const QList<QJsonObject>& list) {
    QStringList out;
    for (const QJsonObject& c : list) out << c.value("id").toString();
    return out;
}

// Filter and search must both match: "mario" under "active" finds nobody, because that client is
// "At Risk". The search ignores case and looks anywhere in the name, so "ma" also finds Anna
// Marino. No filter means everyone.
TEST(NutritionistDashboardRules, FilterAndSearch) {
    struct Case {
        std::optional<QString> filter;
        QString query;
        QStringList ids;
    };
    const QList<Case> cases{
        {std::nullopt, "", {"1", "2", "3", "4", "5"}},
        {"active", "", {"1"}},  // "active" in lower case is a neutral status
        {"at_risk", "", {"2", "3"}},
        {"diets", "", {"1", "3", "4"}},  // a target of 0 is a diet
        {"no_diet", "", {"2", "5"}},
        {"at_risk", "ma", {"2", "3"}},
        {"active", "mario", {}},
        {std::nullopt, "ma ", {"5"}},  // the trailing space is kept
        {std::nullopt, "rossi", {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.filter.value_or("none") + " / '" + c.query + "'").toStdString());
        EXPECT_EQ(idsOf(nd::filteredClients(sampleBundle(), c.filter, c.query)), c.ids);
    }
    // A bundle without a client list gives an empty result, not an error.
    EXPECT_TRUE(nd::filteredClients(QJsonObject{}, std::nullopt, "").isEmpty());
}

// The two functions read different sources. countsOf takes the total from the length of the list
// but the other two from the bundle's own fields; filterCountsOf counts the list itself. In the
// sample, diets and noDiet add up to all, 3 + 2 = 5, while active and atRisk do not, since
// "active" and "paused" are neither.
TEST(NutritionistDashboardRules, CountsFromTheBundleAndTheMenuFromTheList) {
    const nd::ClientCounts n = nd::countsOf(sampleBundle());
    EXPECT_EQ(n.total, 5);
    EXPECT_EQ(n.active, 1);
    EXPECT_EQ(n.atRisk, 2);
    const nd::ClientCounts none = nd::countsOf(QJsonObject{{"clients", QJsonArray{client("1", "A", "Active")}}});
    EXPECT_EQ(none.total, 1);
    // The only client is "Active", yet the count is 0: the list is not used to fill in a missing
    // field.
    EXPECT_EQ(none.active, 0) << "missing counts read 0";
    const nd::FilterCounts m = nd::filterCountsOf(sampleBundle());
    EXPECT_EQ(m.all, 5);
    EXPECT_EQ(m.active, 1);
    EXPECT_EQ(m.atRisk, 2);
    EXPECT_EQ(m.diets, 3);
    EXPECT_EQ(m.noDiet, 2);
}

TEST(NutritionistDashboardRules, ClientLinesPicturesAndLayout) {
    // The parts are joined in a fixed order and a missing weight is dropped, but the diet part is
    // always there, as "Nessuna dieta" when no target is set. Whole numbers lose their decimals,
    // others take a comma.
    EXPECT_EQ(nd::clientMeta(QJsonObject{{"calories_target", 1800}, {"weight", 72}}), QString::fromUtf8("Dieta · 1800 kcal · 72 kg"));
    EXPECT_EQ(nd::clientMeta(QJsonObject{{"calories_target", 0}}), QString::fromUtf8("Dieta · 0 kcal"));
    EXPECT_EQ(nd::clientMeta(QJsonObject{{"weight", 72.5}}), QString::fromUtf8("Nessuna dieta · 72,5 kg"));
    EXPECT_EQ(nd::clientMeta(QJsonObject{}), QStringLiteral("Nessuna dieta"));

    const QString base = QStringLiteral("http://127.0.0.1:9000");
    struct Pic {
        QJsonValue value;
        std::optional<QString> url;
    };
    // A path is joined to the base with exactly one "/", whichever side brings it; a full address
    // is left as it is. Empty and null both mean no picture, so the caller gets no address instead
    // of the bare base.
    const QList<Pic> pics{{"/media/a.jpg", base + "/media/a.jpg"},
                          {"media/a.jpg", base + "/media/a.jpg"},  // one "/" between them
                          {"https://cdn.example.org/a.jpg", "https://cdn.example.org/a.jpg"},
                          {"", std::nullopt},
                          {QJsonValue(), std::nullopt}};
    for (const Pic& p : pics) EXPECT_EQ(nd::picUrl(p.value, base), p.url) << p.value.toString().toStdString();
    EXPECT_EQ(nd::picUrl(QJsonValue("/a.jpg"), base + "/"), base + "/a.jpg");

    // 1024 itself is still the narrow layout; the wide one begins just above it.
    EXPECT_FALSE(nd::wideFor(1024));
    EXPECT_TRUE(nd::wideFor(1025));
    // The status is matched exactly, case included. Anything not recognised becomes neutral, which
    // is why the lower-case client is missing from the "active" filter.
    EXPECT_EQ(nd::statusOf(QJsonValue("Active")), nd::ClientStatus::active);
    EXPECT_EQ(nd::statusOf(QJsonValue("At Risk")), nd::ClientStatus::atRisk);
    EXPECT_EQ(nd::statusOf(QJsonValue("active")), nd::ClientStatus::neutral);
}

TEST(NutritionistDashboardRules, RecordOverviewHeaderAndTypedNumbers) {
    // Flattens a tile to "label=value" plus unit, so a whole row can be compared, and read in a
    // failure, as one list.
    const auto values = [](const QList<nd::MetricTile>& row) {
        QStringList out;
        for (const nd::MetricTile& t : row) out << t.label + "=" + t.value + t.unit;
        return out;
    };
    const QList<QList<nd::MetricTile>> plain = nd::overviewRows(QJsonObject{{"body_fat_pct", 24.5}, {"lean_mass", 47.1}});
    ASSERT_EQ(plain.size(), 2) << "no BMI, BMR or TDEE: two rows";
    // A missing figure shows a dash but keeps its unit. "Massa Grassa" appears twice, here as a
    // percentage and in the next row in kg, and each has its own source: the percentage alone does
    // not fill the kg tile.
    EXPECT_EQ(values(plain.at(0)), (QStringList{QString::fromUtf8("Peso=—kg"), "Massa Grassa=24,5%"}));
    EXPECT_EQ(values(plain.at(1)), (QStringList{"Massa Magra=47,1kg", QString::fromUtf8("Massa Grassa=—kg")}));
    // One of BMI, BMR or TDEE is enough to bring in the third row, and then all three tiles
    // appear, the missing ones with a dash.
    const QList<QList<nd::MetricTile>> bmr = nd::overviewRows(QJsonObject{{"bmr", 1380}});
    ASSERT_EQ(bmr.size(), 3);
    EXPECT_EQ(values(bmr.at(2)), (QStringList{QString::fromUtf8("BMI=—"), "BMR=1380kcal", QString::fromUtf8("TDEE=—kcal")}));

    EXPECT_EQ(nd::measurementsLine(QJsonObject{{"weight", 72.5}, {"body_fat_pct", 24.5}}),
              QString::fromUtf8("72,5 kg · 24,5% massa grassa"));
    EXPECT_EQ(nd::measurementsLine(QJsonObject{}), QStringLiteral("Nessuna misura registrata"));

    struct Typed {
        QString text;
        std::optional<double> value;
    };
    const QList<Typed> typed{{" 70.5 ", 70.5}, {"70,5", std::nullopt}, {"70", 70.0},      {"", std::nullopt},
                             {"abc", std::nullopt}, {"-3", -3.0},       {"1e3", std::nullopt}, {"inf", std::nullopt}};
    for (const Typed& t : typed) EXPECT_EQ(nd::typedNumber(t.text), t.value) << t.text.toStdString();

    // The weight decides whether anything is sent: it must be readable and above 0, so "0" and
    // "-2" are refused although typedNumber reads them. The other fields are optional, and an
    // unreadable one such as "abc" is left empty without stopping the rest.
    struct Body {
        nd::BodyCompositionInput input;
        bool sent;
        std::optional<double> fat;
    };
    const QList<Body> bodies{{{"0", "", "", ""}, false, std::nullopt},
                             {{"-2", "", "", ""}, false, std::nullopt},
                             {{"70,5", "", "", ""}, false, std::nullopt},
                             {{" 70.5 ", "abc", "", ""}, true, std::nullopt},
                             {{"70.5", "21.5", "", ""}, true, 21.5}};
    for (const Body& b : bodies) {
        SCOPED_TRACE(b.input.weight.toStdString());
        const auto v = nd::bodyCompositionOf(b.input);
        EXPECT_EQ(v.has_value(), b.sent);
        // The value is looked at only when there is one, as the refused cases have nothing to
        // read.
        if (v) { EXPECT_EQ(v->bodyFatPct, b.fat); }
    }
}

// The plan arrives as an object whose keys are day numbers written as text, and comes back keyed
// by int. A day with an empty list stays in the result.
TEST(NutritionistDashboardRules, PlanDaysReadNumberKeysOnly) {
    const QJsonObject reply{{"plan", QJsonObject{{"0", QJsonArray{QJsonObject{{"meal_name", "Mela"}}, 3}}, {"6", QJsonArray{}}}}};
    const auto days = nd::planDays(reply);
    ASSERT_TRUE(days);
    EXPECT_EQ(days->keys(), (QList<int>{0, 6}));
    EXPECT_EQ(days->value(0).size(), 1) << "rows that are not maps are left out";
    // A reply without a plan is a valid, empty plan, while a key that is not a number makes the
    // whole reply unreadable. The two results must stay distinct: this line dereferences the
    // first, and the next expects no value at all.
    EXPECT_TRUE(nd::planDays(QJsonObject{})->isEmpty());
    EXPECT_FALSE(nd::planDays(QJsonObject{{"plan", QJsonObject{{"x", QJsonArray{}}}}}));
}

}  // namespace nutritionist_dashboard_rules_test

#include "screens/nutritionist/nutritionist_client_charts.h"

namespace nutritionist_dashboard_rules_test {

// Follows the figures from the reply to the drawing: a series is picked from the rows, then turned
// into points or bars for a given width and height. Rows without a figure are left out, so a place
// in the series is not the place of the row it came from.
TEST(NutritionistChartRules, SeriesLinePointsAndBars) {
    const QJsonObject history{{"data", QJsonArray{QJsonObject{{"weight", 70}, {"body_fat_pct", QJsonValue()}, {"lean_mass", 50}},
                                                  QJsonObject{{"weight", 80}, {"body_fat_pct", 22.5}},
                                                  QJsonObject{{"weight", 90}, {"body_fat_pct", 21.0}}}}};
    EXPECT_EQ(nutri_charts::weightSeries(history, "weight"), (QList<double>{70, 80, 90}));
    EXPECT_EQ(nutri_charts::weightSeries(history, "bodyfat"), (QList<double>{22.5, 21.0})) << "nulls close ranks";
    // "composition" reads the lean mass, which only the first row has.
    EXPECT_EQ(nutri_charts::weightSeries(history, "composition"), (QList<double>{50}));
    EXPECT_FALSE(nutri_charts::weightSeries(QJsonObject{{"data", "x"}}, "weight")) << "a data that is not a list";

    // Points are spread evenly over the width: 0, 150, 300. Heights grow downwards, and the
    // expected ones fit a scale from 66.5 to 94.5, a little beyond the data: 70 lies 3.5 / 28 of
    // the way up, so y is 160 - 20 = 140.
    const QList<QPointF> three = nutri_charts::linePoints({70, 80, 90}, 300, 160);
    ASSERT_EQ(three.size(), 3);
    const QList<std::pair<double, double>> expected{{0, 140}, {150, 82.86}, {300, 25.71}};
    for (int i = 0; i < 3; ++i) {
        // The expected values are rounded to two decimals, and the tolerance covers just that
        // rounding.
        EXPECT_NEAR(three.at(i).x(), expected.at(i).first, 0.005);
        EXPECT_NEAR(three.at(i).y(), expected.at(i).second, 0.005);
    }
    // A single point has no spacing to divide the width by, so it needs a case of its own.
    const QList<QPointF> one = nutri_charts::linePoints({80}, 300, 160);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first(), QPointF(150, 80)) << "one point in the middle";
    EXPECT_TRUE(nutri_charts::linePoints({}, 300, 160).isEmpty());

    // A score may come under either of two keys. Six rows give four bars: the empty row has no
    // score, and a health_score of 0 counts as none too.
    const QJsonObject scores{{"data", QJsonArray{QJsonObject{{"health_score", 75}}, QJsonObject{{"score", 55}}, QJsonObject{{"score", 20}},
                                                 QJsonObject{{"health_score", 0}}, QJsonObject{}, QJsonObject{{"score", 120}}}}};
    const QList<double> bars = *nutri_charts::scoreSeries(scores);
    EXPECT_EQ(bars, (QList<double>{75, 55, 20, 120})) << "no slot for a day without a score";
    // One sample for each colour; the limits between them are not pinned here.
    EXPECT_EQ(nutri_charts::barColor(75), QColor(0x22, 0xC5, 0x5E));
    EXPECT_EQ(nutri_charts::barColor(55), QColor(0xF9, 0x73, 0x16));
    EXPECT_EQ(nutri_charts::barColor(20), QColor(0xEF, 0x44, 0x44));
    // Four bars share 400, so each slot is 100 wide and the bar takes the middle 60, starting at
    // 20. A score of 75 in a height of 100 gives a bar 75 tall with its top at 25. Nothing is
    // clamped at this stage.
    const QList<QRectF> rects = nutri_charts::barRects(bars, 400, 100);
    EXPECT_EQ(rects.at(0), QRectF(20, 25, 60, 75));
    EXPECT_LT(rects.at(3).top(), 0) << "120 reaches past the top";
}

}  // namespace nutritionist_dashboard_rules_test

#include "screens/nutritionist/nutritionist_health_profile.h"

namespace nutritionist_dashboard_rules_test {

TEST(NutritionistHealthProfileRules, TheBodySentAndTheNumbersRefused) {
    // Mimics the form: the record is turned into field texts, what the user typed replaces some of
    // them, and bodyOf builds the answer. That is either the object to send or, when a number
    // cannot be read, the label of the field at fault.
    const auto body = [](const QJsonObject& record, const QHash<QString, QString>& typed = {}) {
        health_profile::Values v = health_profile::valuesFrom(record);
        for (auto it = typed.begin(); it != typed.end(); ++it) v.insert(it.key(), it.value());
        return health_profile::bodyOf("c-1", v);
    };
    const auto sent = body(QJsonObject{});
    // Checked before std::get, which throws if the variant holds the other type.
    ASSERT_TRUE(std::holds_alternative<QJsonObject>(sent));
    const QJsonObject empty = std::get<QJsonObject>(sent);
    // Twelve keys are the client's id and eleven fields. Fields without a value are sent as null
    // rather than left out, so the body has the same keys whatever is filled in.
    EXPECT_EQ(empty.size(), 12);
    EXPECT_EQ(empty.value("client_id").toString(), QStringLiteral("c-1"));
    int nulls = 0;
    for (const QJsonValue& v : empty) nulls += v.isNull();
    EXPECT_EQ(nulls, 11);

    // Values the form cannot interpret must survive a save that did not touch them, such as an
    // unknown option or a date in free text. The height makes the trip through text and still
    // leaves as a number.
    const QJsonObject kept = std::get<QJsonObject>(body(QJsonObject{{"height_cm", 180}, {"gender", "x-unknown"}, {"date_of_birth", "3 marzo 90"}}));
    EXPECT_EQ(kept.value("height_cm").toDouble(), 180.0);
    EXPECT_EQ(kept.value("gender").toString(), QStringLiteral("x-unknown")) << "a value outside the options goes back unchanged";
    EXPECT_EQ(kept.value("date_of_birth").toString(), QStringLiteral("3 marzo 90"));
    // The form shows a dash for an unknown option, while the stored value underneath stays as it
    // was.
    EXPECT_EQ(health_profile::shownLabel(health_profile::choices().first(), "x-unknown"), QString::fromUtf8("—"));

    // `field` is the label expected in the refusal; without one the text must be accepted. A comma
    // is refused, spaces around a number are not, and an empty text is accepted because it means
    // no value.
    struct Refusal {
        QString key, text;
        std::optional<QString> field;
    };
    const QList<Refusal> numbers{{"height_cm", "175,5", "Height (cm)"},
                                 {"sleep_hours", "7,5", "Sleep (hrs/day)"},
                                 {"sleep_hours", " 7.5 ", std::nullopt},
                                 {"height_cm", "", std::nullopt}};
    for (const Refusal& r : numbers) {
        SCOPED_TRACE(r.text.toStdString());
        const auto out = body(QJsonObject{}, {{r.key, r.text}});
        if (r.field) {
            ASSERT_TRUE(std::holds_alternative<QString>(out));
            EXPECT_EQ(std::get<QString>(out), *r.field);
        } else {
            ASSERT_TRUE(std::holds_alternative<QJsonObject>(out));
        }
    }
    // The accepted text is sent as a number with its spaces gone, not as the string that was
    // typed.
    EXPECT_EQ(std::get<QJsonObject>(body(QJsonObject{}, {{"sleep_hours", " 7.5 "}})).value("sleep_hours").toDouble(), 7.5);
}

}  // namespace nutritionist_dashboard_rules_test
