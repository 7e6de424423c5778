// The saved plans card of the wide diet view: which plans it lists and in
// what order, its title, each row's line, and which rows switch the plan.

#include "screens/client/diet/diet_desktop_cards.h"

#include "l10n/app_lang.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"

#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The ids are numbers from 1 to n, while the tests name the active plan by a string such as "6";
// the card has to match the two.
QList<QJsonObject> plans(int n) {
    QList<QJsonObject> out;
    for (int i = 1; i <= n; ++i)
        out << QJsonObject{{"id", i}, {"name", QStringLiteral("Piano %1").arg(i)}, {"calories", 1800 + i}, {"day_count", 7}};
    return out;
}

QStringList names(const DietPlansCard& card) {
    QStringList out;
    for (DietPlanRow* r : card.rows()) out << r->name();
    return out;
}

// Role, language and animations are settings shared by the whole process, so TearDown() puts them
// back for the tests that follow.
class DietPlansCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without animations the rows and texts can be checked at once.
        AppAnim::setEnabled(false);
        role = AppLang::role();
        AppLang::setRole(QStringLiteral("client"));
    }
    void TearDown() override {
        AppLang::setLanguage(QStringLiteral("it"));
        AppLang::setRole(role);
        AppAnim::setEnabled(true);
    }
    QString role;
};

TEST_F(DietPlansCardTest, TheActivePlanComesFirstAndAtMostFiveAreListed) {
    struct Case {
        const char* what;
        int count;
        std::optional<QString> active;
        QStringList rows;
        QString title;
    };
    // With seven plans and "6" active, plan 6 takes the first place and plans 1 to 4 fill the
    // other four; 5 and 7 are left out, yet the title counts all seven. An active id that matches
    // no plan, such as "99", leaves the saved order and marks no row.
    const QList<Case> cases{
        {"the active one sixth of seven", 7, QStringLiteral("6"), {"Piano 6", "Piano 1", "Piano 2", "Piano 3", "Piano 4"}, "7 piani"},
        {"no active plan", 3, std::nullopt, {"Piano 1", "Piano 2", "Piano 3"}, "3 piani"},
        {"an active plan not among them", 2, QStringLiteral("99"), {"Piano 1", "Piano 2"}, "2 piani"},
        {"one", 1, QStringLiteral("1"), {"Piano 1"}, "1 piano"},
        {"none", 0, std::nullopt, {}, "Nessun piano"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DietPlansCard card({});
        card.setPlans(plans(c.count), false, c.active);
        EXPECT_EQ(names(card), c.rows);
        EXPECT_EQ(card.titleText(), c.title);
        EXPECT_EQ(card.showsHint(), c.count == 0);
        for (DietPlanRow* r : card.rows()) EXPECT_EQ(r->isActive(), c.active && r->name() == QStringLiteral("Piano ") + *c.active);
    }
    // While the plans load for the first time: a skeleton, no hint.
    DietPlansCard loading({});
    // A missing list means not loaded yet, unlike an empty one, which brings up the hint.
    loading.setPlans(std::nullopt, true, std::nullopt);
    EXPECT_TRUE(loading.showsSkeleton());
    EXPECT_FALSE(loading.showsHint());
}

TEST_F(DietPlansCardTest, ARowReadsItsEnergyAndItsDaysInTheActiveLanguage) {
    struct Case {
        QJsonObject saved;
        bool english;
        QString name;
        QString details;
    };
    // Fractions are cut, not rounded: 2150.9 gives 2150 and 7.8 gives 7. A single day reads "menu
    // unico", zero values leave their part out, and a plan without a name is called "Piano".
    const QList<Case> cases{
        {{{"calories", 1800}, {"day_count", 1}}, false, "Piano", "1.800 kcal · menu unico"},
        {{{"name", "Estate"}, {"calories", 2150.9}, {"day_count", 7.8}}, false, "Estate", "2.150 kcal · 7 giorni"},
        {{{"name", "Estate"}, {"calories", 2150}, {"day_count", 7}}, true, "Estate", "2,150 kcal · 7 days"},
        {{{"name", "Vuoto"}, {"calories", 0}, {"day_count", 0}}, false, "Vuoto", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.details.toStdString());
        // Set before the row is built, because the text and the thousands separator follow the
        // language.
        AppLang::setLanguage(c.english ? QStringLiteral("en") : QStringLiteral("it"));
        DietPlanRow row(c.saved, false);
        EXPECT_EQ(row.name(), c.name);
        EXPECT_EQ(row.details(), c.details);
    }
}

TEST_F(DietPlansCardTest, OnlyTheOtherPlansSwitchWhenClicked) {
    QList<std::pair<QString, QString>> asked;
    DietPlansCard::Actions actions;
    actions.onActivate = [&](const QString& id, const QString& name) { asked.append({id, name}); };
    DietPlansCard card(actions);
    QList<QJsonObject> saved = plans(2);
    saved << QJsonObject{{"name", "Senza id"}};
    card.setPlans(saved, false, QStringLiteral("2"));
    card.resize(520, 420);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card, testsupport::kWaitMs));
    ASSERT_EQ(card.rows().size(), 3);
    for (DietPlanRow* r : card.rows()) {
        // Clicks the widget that holds the row, when there is one, at its centre.
        QWidget* target = r->parentWidget() ? r->parentWidget() : r;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
        QCoreApplication::processEvents();
    }
    // The id arrives as the string "1", although it was saved as a number.
    EXPECT_EQ(asked, (QList<std::pair<QString, QString>>{{"1", "Piano 1"}})) << "the active row and a row without an id take no taps";
}

}  // namespace
