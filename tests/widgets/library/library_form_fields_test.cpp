// The weeks stepper of the library's forms: its bounds, its unit, what
// typing reports, and the text it keeps until the parent passes a value.

#include "widgets/library/library_form_fields.h"

#include "widgets/builder_paint.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(DurationWeeksStepper, BoundsUnitAndTyping) {
    QList<int> reported;
    DurationWeeksStepper stepper(1, 1, 52, [&reported](int w) { reported.append(w); });
    EXPECT_EQ(stepper.unitText(), QStringLiteral("settimana"));
    EXPECT_FALSE(stepper.minusButton()->isActive());
    EXPECT_TRUE(stepper.plusButton()->isActive());
    stepper.plusButton()->activate();
    EXPECT_EQ(reported, QList<int>{2}) << "the stepper reports, the parent decides";
    EXPECT_EQ(stepper.value(), 1);

    stepper.setValue(52);
    EXPECT_EQ(stepper.unitText(), QStringLiteral("settimane"));
    EXPECT_FALSE(stepper.plusButton()->isActive());
    EXPECT_TRUE(stepper.minusButton()->isActive());
    EXPECT_EQ(stepper.field()->text(), QStringLiteral("52"));

    struct Case {
        int current;
        const char* typed;
        QList<int> expected;
    };
    const Case cases[] = {
        {4, "99", {9, 52}}, {4, "0", {1}}, {1, "0", {}}, {52, "99", {9}}, {4, "tre", {}}, {4, "4", {}}, {4, "12", {1, 12}},
    };
    // Every keystroke is read: "99" reports 9, then 52.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        stepper.setValue(c.current);
        // Emptied without keeping its buffer: Qt 6.4 compares an empty list
        // that has one with an empty list that has none through memcmp on a
        // null pointer (undefined behaviour, found by the sanitizers).
        reported = {};
        stepper.field()->clear();
        QTest::keyClicks(stepper.field(), QString::fromLatin1(c.typed));
        EXPECT_EQ(reported, c.expected);
        EXPECT_EQ(stepper.field()->text(), QString::fromLatin1(c.typed)) << "the typed text stays";
    }
    // A new value from the parent replaces the text and puts the caret at its end.
    stepper.setValue(7);
    EXPECT_EQ(stepper.field()->text(), QStringLiteral("7"));
    EXPECT_EQ(stepper.field()->cursorPosition(), 1);
}

TEST(WorkoutPicker, TheSearchMatchesTitlesInAnyCase) {
    const QList<QJsonObject> workouts{QJsonObject{{"id", "a"}, {"title", "Push Day"}}, QJsonObject{{"id", "b"}},
                                      QJsonObject{{"id", "c"}, {"title", "Gambe e glutei"}}};
    EXPECT_EQ(workoutsMatching(workouts, QString()).size(), 3);
    ASSERT_EQ(workoutsMatching(workouts, QStringLiteral("PUSH")).size(), 1);
    EXPECT_EQ(workoutsMatching(workouts, QStringLiteral("PUSH")).first().value("id"), QStringLiteral("a"));
    EXPECT_EQ(workoutsMatching(workouts, QStringLiteral(" e ")).size(), 1);
    EXPECT_TRUE(workoutsMatching(workouts, QStringLiteral("zzz")).isEmpty());
}

}  // namespace
