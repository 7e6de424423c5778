// Where a plan or an offer applies, chosen with the gym chips of their
// editors as demo.owner (Milano in use, Torino): each tap, made with the
// mouse, lights the chips the picker's rules say and leaves the sheet where
// it was; the save sends the scope chosen last.

#include "screens/owner/dashboard/owner_dashboard_screen.h"
#include "screens/owner/products/owner_products_zone.h"

#include "screens/console_fixture.h"
#include "support/fake_backend.h"
#include "widgets/gym/gym_scope_picker.h"
#include "widgets/tinted_box.h"
#include "widgets/pro/trainer_multi_select.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace owner_products_gym_scope_test {

using products::CarouselRow;

class OwnerProductsGymScopeTest : public testsupport::ConsoleTest {
protected:
    OwnerDashboardScreen* dash() { return shown<OwnerDashboardScreen>(); }
    bool opened() {
        startApp(QSize(1440, 900));
        if (!signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner"))) return false;
        return until([&] { return dash() && !dash()->loading() && shown<CarouselRow>(QStringLiteral("productsPlansRow")); }) &&
               testsupport::waitUntilQuiet();
    }
    bool tap(QWidget* w) {
        if (!w) return false;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        return testsupport::waitUntilQuiet();
    }
    bool openSheet(const QString& opener, const QString& sheet) {
        QWidget* add = shown<QWidget>(opener);
        if (!add) {
            // The plans row's last card adds a plan.
            CarouselRow* row = shown<CarouselRow>(QStringLiteral("productsPlansRow"));
            if (!row) return false;
            dash()->body()->ensureWidgetVisible(row);
            testsupport::waitUntilQuiet();
            QTest::mouseClick(row, Qt::LeftButton, {}, row->partRect(int(row->cards().size()) - 1, CarouselRow::Part::card).center());
        } else {
            dash()->body()->ensureWidgetVisible(add);
            testsupport::waitUntilQuiet();
            tap(add);
        }
        return until([&] { return shown<QWidget>(sheet) != nullptr; }) && testsupport::waitUntilQuiet();
    }
    // The chips as drawn: "+" lit, "-" off, "x" faded and disabled; the all-gyms chip first.
    QString chipsSeen(const QString& picker) {
        auto* p = shown<GymScopePicker>(picker);
        if (!p) return QStringLiteral("no picker");
        QString out;
        for (auto* chip : p->findChildren<TintedBox*>()) {
            if (!chip->objectName().startsWith(QLatin1String("gymScope"))) continue;
            out += !chip->isEnabled() ? QLatin1Char('x') : chip->property("selected").toBool() ? QLatin1Char('+') : QLatin1Char('-');
        }
        return out;
    }
    QWidget* chip(const QString& picker, int index) {
        auto* p = shown<GymScopePicker>(picker);
        if (!p) return nullptr;
        QList<TintedBox*> chips;
        for (auto* c : p->findChildren<TintedBox*>())
            if (c->objectName().startsWith(QLatin1String("gymScope"))) chips << c;
        return chips.value(index);
    }
    QScrollArea* sheetScroll(const QString& picker) {
        for (QWidget* w = shown<GymScopePicker>(picker); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
        return nullptr;
    }

    struct Tap {
        const char* what;
        int chip;           // 0: the all-gyms chip, then Milano (in use), Torino
        const char* chips;  // as chipsSeen draws them afterwards
        const char* note;   // the start of the note under the chips
    };
    // Taps through the rows; the sheet stays where it was and the keyboard focus stays out of the form's fields.
    void tapThrough(const QString& picker, const QString& note, std::initializer_list<Tap> taps) {
        QScrollArea* area = sheetScroll(picker);
        ASSERT_TRUE(area);
        area->ensureWidgetVisible(shown<GymScopePicker>(picker), 0, 40);
        testsupport::waitUntilQuiet();
        for (const Tap& t : taps) {
            const int at = area->verticalScrollBar()->value();
            ASSERT_TRUE(tap(chip(picker, t.chip))) << t.what;
            testsupport::waitUntilQuiet();
            EXPECT_EQ(chipsSeen(picker), QString::fromLatin1(t.chips)) << t.what;
            EXPECT_TRUE(labelText(note).startsWith(QString::fromUtf8(t.note))) << t.what << ": " << labelText(note).toStdString();
            EXPECT_EQ(area->verticalScrollBar()->value(), at) << t.what << ": the sheet jumped";
            EXPECT_FALSE(qobject_cast<QLineEdit*>(QApplication::focusWidget())) << t.what << ": the focus went to a field";
        }
    }
};

TEST_F(OwnerProductsGymScopeTest, ThePlanEditorsChipsFollowTheRules) {
    ASSERT_TRUE(opened());
    ASSERT_TRUE(openSheet(QStringLiteral("productsNewPlan"), QStringLiteral("productsPlanSheet")));
    const QString picker = QStringLiteral("productsPlanGyms");
    EXPECT_EQ(chipsSeen(picker), QStringLiteral("-+-")) << "a new plan starts in the gym in use";
    tapThrough(picker, QStringLiteral("productsPlanGymsNote"),
               {
                   {"all gyms tapped first: every gym, and the ones to come", 0, "+++", "Vale in tutte le tue palestre"},
                   {"all gyms tapped again: the gym in use alone", 0, "-+-", "Vale solo in questa palestra."},
                   {"the gym in use ignores the tap", 1, "-+-", "Vale solo in questa palestra."},
                   // Both gyms picked one by one are these two gyms, not every gym to come: the chip stays off.
                   {"Torino picked: both gyms, all gyms off", 2, "-++", "Chi lo sottoscrive"},
                   {"all gyms tapped after picking each one", 0, "+++", "Vale in tutte le tue palestre"},
                   {"Torino tapped while all gyms apply: Milano alone", 2, "-+-", "Vale solo in questa palestra."},
                   {"all gyms again, to save", 0, "+++", "Vale in tutte le tue palestre"},
               });
    QLineEdit* name = shown<QWidget>(QStringLiteral("productsPlanName"))->findChild<QLineEdit*>();
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("Open ovunque"));
    shown<QWidget>(QStringLiteral("productsPlanAnnualPrice"))->findChild<QLineEdit*>()->setText(QStringLiteral("540"));
    ASSERT_TRUE(press(QStringLiteral("productsPlanSave")));
    const QString plans = QStringLiteral("/api/owner/subscription-plans");
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("POST"), plans) == 1; }));
    const QJsonObject sent = backend.requests(QStringLiteral("POST"), plans).last().jsonObject();
    EXPECT_TRUE(sent.value("all_gyms").toBool());
    QStringList ids;
    for (const QJsonValue& v : sent.value("gym_ids").toArray()) ids << v.toString();
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"g1", "g2"}));
}

TEST_F(OwnerProductsGymScopeTest, TheOfferEditorsChipsKeepToThePlansGyms) {
    ASSERT_TRUE(opened());
    ASSERT_TRUE(openSheet(QStringLiteral("productsNewOffer"), QStringLiteral("productsOfferSheet")));
    const QString picker = QStringLiteral("productsOfferGyms");
    // The first plan offered is sold in Milano only: Torino cannot be picked.
    EXPECT_EQ(chipsSeen(picker), QStringLiteral("-+x"));
    tapThrough(picker, QStringLiteral("productsOfferGymsNote"),
               {
                   {"all the plan's gyms tapped first", 0, "++x", "Un'offerta può essere attiva solo dove vale il suo piano."},
                   {"tapped again: the gym in use alone", 0, "-+x", "Un'offerta può essere attiva solo dove vale il suo piano."},
                   {"Torino ignores the tap", 2, "-+x", "Un'offerta può essere attiva solo dove vale il suo piano."},
               });
    // A mixed offer: ticking a trainer rebuilds the same part of the form, and the sheet stays too.
    QWidget* mixed = nullptr;
    for (QLabel* l : shown<QWidget>(QStringLiteral("productsOfferTarget"))->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("Misto")) mixed = l->parentWidget();
    ASSERT_TRUE(tap(mixed));
    auto* trainers = shown<TrainerMultiSelect>(QStringLiteral("productsOfferTrainers"));
    ASSERT_TRUE(trainers && !trainers->chips().isEmpty());
    QScrollArea* area = sheetScroll(picker);
    area->ensureWidgetVisible(trainers, 0, 40);
    testsupport::waitUntilQuiet();
    const int at = area->verticalScrollBar()->value();
    ASSERT_TRUE(tap(trainers->chips().first()));
    EXPECT_EQ(area->verticalScrollBar()->value(), at) << "a trainer ticked: the sheet jumped";
    EXPECT_TRUE(shown<TrainerMultiSelect>(QStringLiteral("productsOfferTrainers"))->chips().first()->isSelected());
}

}  // namespace owner_products_gym_scope_test
