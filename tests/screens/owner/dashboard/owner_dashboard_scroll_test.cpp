// The owner dashboard keeps its place while the owner works in the
// "Prodotti" zone: collapsing and opening the zone, pausing and reviving an
// offer and saving a plan from its editor leave the zone where it was on
// screen (as far as the page's new height allows), also after the forced
// bundle reload each change starts; as demo.owner against the fake backend,
// at a wide and a compact window.

#include "screens/owner/dashboard/owner_dashboard_screen.h"
#include "screens/owner/products/owner_products_zone.h"

#include "screens/console_fixture.h"
#include "support/fake_backend.h"
#include "widgets/app_button.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <climits>
#include <functional>

namespace owner_dashboard_scroll_test {

using products::CarouselRow;

class OwnerDashboardScrollTest : public testsupport::ConsoleTest {
protected:
    OwnerDashboardScreen* dash() { return shown<OwnerDashboardScreen>(); }
    QScrollArea* body() { return dash() ? dash()->body() : nullptr; }
    CarouselRow* plansRow() { return shown<CarouselRow>(QStringLiteral("productsPlansRow")); }
    CarouselRow* offersRow() { return shown<CarouselRow>(QStringLiteral("productsOffersRow")); }
    bool opened(QSize size) {
        startApp(size);
        if (!signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner"))) return false;
        return until([&] { return dash() && !dash()->loading() && plansRow(); }) &&
               testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPtPackList")) != nullptr; }) &&
               testsupport::waitUntilQuiet();
    }
    QWidget* productsHeader() {
        for (QWidget* h : allShown<QWidget>(QStringLiteral("ownerZoneHeader")))
            if (h->property("zoneTitle").toString() == QStringLiteral("Prodotti")) return h;
        return nullptr;
    }
    // Where the zone's header sits in the page's viewport (INT_MIN when not shown).
    int headerY() {
        QWidget* h = productsHeader();
        return h && body() ? h->mapTo(body()->viewport(), QPoint(0, 0)).y() : INT_MIN;
    }
    int indexOf(CarouselRow* row, const QString& title) {
        if (!row) return -1;
        for (int i = 0; i < row->cards().size(); ++i)
            if (row->cards().at(i).title == title) return i;
        return -1;
    }
    // A tap on a part of a card where it is (the row is on screen already).
    bool tapCard(CarouselRow* row, int index, CarouselRow::Part part) {
        if (!row || index < 0) return false;
        QTest::mouseClick(row, Qt::LeftButton, {}, row->partRect(index, part).center());
        return true;
    }
    bool tapHeader() {
        QWidget* h = productsHeader();
        if (!h) return false;
        QTest::mouseClick(h, Qt::LeftButton, {}, QPoint(10, 10));
        return true;
    }
    int bundles() { return backend.count(QStringLiteral("GET"), QStringLiteral("/api/owner/dashboard-bundle")); }
    void keepsThePlace(QSize size);
};

void OwnerDashboardScrollTest::keepsThePlace(QSize size) {
    ASSERT_TRUE(opened(size));
    // The zone's header a third down the viewport: the page well away from its top.
    {
        QScrollBar* bar = body()->verticalScrollBar();
        ASSERT_TRUE(productsHeader());
        bar->setValue(bar->value() + headerY() - body()->viewport()->height() / 3);
        testsupport::waitUntilQuiet();
        ASSERT_GT(bar->value(), 200) << "the page scrolls down to the zone";
    }
    const struct {
        const char* what;
        bool reloads;  // the change forces a bundle reload
        std::function<bool()> act;
    } steps[] = {
        {"the zone collapsed", false, [&] { return tapHeader(); }},
        {"the zone opened again", false, [&] { return tapHeader(); }},
        {"an offer paused", true,
         [&] { return tapCard(offersRow(), indexOf(offersRow(), QStringLiteral("Porta un amico")), CarouselRow::Part::action); }},
        {"the offer revived", true,
         [&] { return tapCard(offersRow(), indexOf(offersRow(), QStringLiteral("Porta un amico")), CarouselRow::Part::action); }},
        {"a plan saved from its editor", true,
         [&] {
             return tapCard(plansRow(), indexOf(plansRow(), QStringLiteral("Open mensile")), CarouselRow::Part::card) &&
                    press(QStringLiteral("productsPlanSave"));
         }},
    };
    for (const auto& step : steps) {
        const int before = bundles();
        const int at = headerY();
        const int value = body()->verticalScrollBar()->value();
        ASSERT_TRUE(step.act()) << step.what;
        if (step.reloads) { ASSERT_TRUE(testsupport::waitUntil([&] { return bundles() > before; })) << step.what; }
        // The reload applied, the zone's opening played to its end.
        testsupport::advanceQuietly(clock, 1000);
        QScrollBar* bar = body()->verticalScrollBar();
        // Where the page got shorter than the place it was at, it stops at its new end.
        const int expected = std::min(value, bar->maximum());
        EXPECT_EQ(bar->value(), expected) << step.what << ": the page moved (the top is 0)";
        EXPECT_NEAR(headerY(), at + (value - expected), 2) << step.what << ": the zone moved on screen";
    }
}

TEST_F(OwnerDashboardScrollTest, ZoneTogglesAndProductChangesKeepThePlaceWide) { keepsThePlace(QSize(1440, 900)); }

TEST_F(OwnerDashboardScrollTest, ZoneTogglesAndProductChangesKeepThePlaceCompact) { keepsThePlace(QSize(1000, 700)); }

}  // namespace owner_dashboard_scroll_test
