// The owner dashboard's "Prodotti" zone in the real program, as demo.owner
// (two gyms) against the fake backend: the zone collapses and opens, the
// plan and offer rows, the plan editor (a 12-month plan in 4 instalments
// with a morning window), plan deletion with the switch-off of a plan in
// use, offer pause and revival, the PT packs and the desk requests; every
// change reloads the bundle, double taps send once, refusals keep the
// sheet. Screenshots when asked for.

#include "screens/owner/owner_dashboard_screen.h"
#include "screens/owner/owner_plan_editor.h"
#include "screens/owner/owner_products_zone.h"

#include "screens/console_fixture.h"
#include "screens/owner/owner_products_kit.h"
#include "support/fake_backend.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/tinted_box.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

namespace owner_products_zone_test {

using products::CarouselRow;

// The dashboard reads its data with a GET on this path, so a reload shows up as one more such
// request; bundles() counts them.
const QString kBundle = QStringLiteral("/api/owner/dashboard-bundle");
// A new plan is a POST on this very path, while a change or deletion goes to the path with the
// plan's id behind it. The tests spell those longer paths out, and they count separately from the
// creations.
const QString kPlans = QStringLiteral("/api/owner/subscription-plans");
const QString kOffers = QStringLiteral("/api/owner/offers");

// The helpers look a widget up by object name when they are called instead of keeping pointers,
// because a bundle reload or a collapse may replace what is on screen. They report failure as
// false, so a test wraps them in ASSERT_TRUE and stops at the step that went wrong.
class OwnerProductsZoneTest : public testsupport::ConsoleTest {
protected:
    OwnerDashboardScreen* dash() { return shown<OwnerDashboardScreen>(); }
    // Signs in and returns once the page can be tapped. The waits run in order and stop at the
    // first failure: dashboard loaded with its plans row, then the list of PT packs, which is
    // awaited on its own, then no more pending work.
    bool opened(QSize size = QSize(1440, 900)) {
        startApp(size);
        if (!signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner"))) return false;
        // dash() is tested before loading() because the screen does not exist until the route has
        // been built. This wait also advances the test clock, unlike the one for the packs below.
        return testsupport::waitUntilAdvancing(clock, [&] { return dash() && !dash()->loading() && plansRow(); }) &&
               testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPtPackList")) != nullptr; }) &&
               testsupport::waitUntilQuiet();
    }
    CarouselRow* plansRow() { return shown<CarouselRow>(QStringLiteral("productsPlansRow")); }
    CarouselRow* offersRow() { return shown<CarouselRow>(QStringLiteral("productsOffersRow")); }
    // Scrolls the page until the zone is in sight. A missing dashboard or zone is passed over
    // silently here; the lookups that follow in the test then fail.
    void showZone() {
        if (dash() && dash()->body())
            if (QWidget* zone = shown<QWidget>(QStringLiteral("ownerProductsZone"))) dash()->body()->ensureWidgetVisible(zone, 0, 0);
        testsupport::waitUntilQuiet();
    }
    // Taps a part of a card, scrolling the row to it first.
    bool tapCard(CarouselRow* row, int index, CarouselRow::Part part = CarouselRow::Part::card) {
        // planIndex() and offerIndex() answer -1 for an unknown title, so their result can be
        // handed over unchecked and the tap is refused.
        if (!row || index < 0) return false;
        // The cards are painted by the row and are no widgets of their own, so a part is known by
        // its rectangle in the row's coordinates. Scrolling moves the row as a whole, which is why
        // the rectangle stays right for the click below.
        const QRect r = row->partRect(index, part);
        // The content of a QScrollArea sits in its viewport, and the viewport in the area, hence
        // the two steps up. A row outside such an area makes the cast null and skips this scroll.
        // The margin of one part width around the centre brings the whole part into sight.
        if (auto* scroll = qobject_cast<QScrollArea*>(row->parentWidget() ? row->parentWidget()->parentWidget() : nullptr))
            scroll->ensureVisible(r.center().x(), r.center().y(), r.width(), 0);
        // The first scroll moves the cards within their row; this one moves the page to the row.
        // The click waits until both have settled.
        if (dash() && dash()->body()) dash()->body()->ensureWidgetVisible(row, 0, 0);
        testsupport::waitUntilQuiet();
        QTest::mouseClick(row, Qt::LeftButton, {}, r.center());
        // True means that things went quiet after the click, not that the tap had an effect; the
        // caller checks that.
        return testsupport::waitUntilQuiet();
    }
    // Relies on the card for adding a plan being the last in the row, which the first test checks.
    // In an empty row the index becomes 0 - 1 = -1, which tapCard() refuses.
    bool tapAddPlan() {
        testsupport::waitUntil([&] { return plansRow() != nullptr; });
        CarouselRow* row = plansRow();
        return row && tapCard(row, int(row->cards().size()) - 1);
    }
    // Compares the whole title and returns the first match, or -1 when the row or the title is
    // missing. The position holds until the row's cards change, so take it again after a reload.
    int planIndex(const QString& name) {
        CarouselRow* row = plansRow();
        if (!row) return -1;
        for (int i = 0; i < row->cards().size(); ++i)
            if (row->cards().at(i).title == name) return i;
        return -1;
    }
    // Same rules as planIndex(), for the offers row.
    int offerIndex(const QString& title) {
        CarouselRow* row = offersRow();
        if (!row) return -1;
        for (int i = 0; i < row->cards().size(); ++i)
            if (row->cards().at(i).title == title) return i;
        return -1;
    }
    // The card of the row with this title once the row is on screen (an empty card when not).
    products::CarouselCard cardOf(CarouselRow* (OwnerProductsZoneTest::*row)(), const QString& title) {
        // The finder comes as a member pointer, not as a row, so that it can be called again until
        // a row is there. The wait is for the row alone: a title that is still on its way gives
        // the empty card, and callers expecting it later poll this helper.
        testsupport::waitUntil([&] { return (this->*row)() != nullptr; });
        CarouselRow* r = (this->*row)();
        if (!r) return {};
        for (const products::CarouselCard& c : r->cards())
            if (c.title == title) return c;
        return {};
    }
    // The card is returned as a copy, so it can still be read after the row has been rebuilt.
    products::CarouselCard offerCardNamed(const QString& title) { return cardOf(&OwnerProductsZoneTest::offersRow, title); }
    products::CarouselCard planCardNamed(const QString& title) { return cardOf(&OwnerProductsZoneTest::plansRow, title); }
    // Activates the button directly, without a mouse position, so it need not be scrolled into
    // view first. Cards in a row are no KitPressable and need tapCard().
    bool press(const QString& name) {
        auto* b = shown<KitPressable>(name);
        if (!b) return false;
        b->activate();
        return testsupport::waitUntilQuiet();
    }
    bool tapBox(const QString& name) {
        auto* w = shown<QWidget>(name);
        if (!w) return false;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        return testsupport::waitUntilQuiet();
    }
    // The name belongs to the field around the editor, so the editor is searched inside it: a
    // single line first, then a text area. The text replaces what was there, which lets a test
    // type into the same field several times.
    bool type(const QString& name, const QString& text) {
        QWidget* holder = shown<QWidget>(name);
        if (!holder) return false;
        if (auto* line = holder->findChild<QLineEdit*>()) line->setText(text);
        else if (auto* area = holder->findChild<QPlainTextEdit*>()) area->setPlainText(text);
        else return false;
        return testsupport::waitUntilQuiet();
    }
    // Opens a drop-down and clicks its entry at the position.
    bool pick(const QString& name, int position) {
        // The position counts from 0. One past the end gives a null entry and false, not a crash,
        // and nothing is clicked.
        auto* d = shown<AppDropdown>(name);
        if (!d) return false;
        d->openMenu();
        // The entries are awaited, so the click does not depend on the menu being there as soon as
        // openMenu() returns.
        if (!testsupport::waitUntil([&] { return !menuEntries().isEmpty(); })) return false;
        QWidget* entry = menuEntries().value(position);
        if (!entry) return false;
        QTest::mouseClick(entry, Qt::LeftButton, Qt::NoModifier, entry->rect().center());
        return testsupport::waitUntilQuiet();
    }
    // Searches from the application window, since the menu is not looked for inside its drop-down.
    // Menus that exist but are hidden are left out, or the positions in pick() would count their
    // entries too.
    QList<QWidget*> menuEntries() const {
        QList<QWidget*> out;
        for (QWidget* m : app->findChildren<QWidget*>(QStringLiteral("appMenu")))
            if (m->isVisible()) out << m->findChildren<QWidget*>(QStringLiteral("menuEntry"));
        return out;
    }
    // No toast, a toast without a message label and an empty message all read as an empty string,
    // so isEmpty() works as "nothing said yet".
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    int bundles() { return backend.count(QStringLiteral("GET"), kBundle); }
    // Take the count before the action that causes the reload; taken later, it may already include
    // the new request and the wait would run out. The second wait lets the reply reach the
    // widgets.
    bool bundleReloaded(int before) {
        return testsupport::waitUntil([&] { return bundles() > before; }) && testsupport::waitUntilQuiet();
    }
    // Without a request this gives an empty object, so a comparison fails with a readable message
    // where last() on an empty list would abort the run.
    QJsonObject lastBody(const QString& method, const QString& path) {
        const QList<fake::RecordedRequest> r = backend.requests(method, path);
        return r.isEmpty() ? QJsonObject() : r.last().jsonObject();
    }
    // Uses the window's real size, not the one asked for, so a screenshot is named after what it
    // shows, for example 1440x900.
    QString shotSize() const { return app ? QStringLiteral("%1x%2").arg(app->width()).arg(app->height()) : QString(); }
};

// Reads the zone once as it opens, then folds and unfolds it. The titles and amounts expected here
// are those of the fake backend's demo gyms, so changing that data changes this test.
TEST_F(OwnerProductsZoneTest, TheZoneShowsPlansOffersAndPacksAndCollapses) {
    ASSERT_TRUE(opened());
    showZone();
    keepShot(QStringLiteral("owner-products-") + shotSize() + QStringLiteral(".png"));
    auto* body = shown<QWidget>(QStringLiteral("productsZoneBody"));
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->property("wide").toBool()) << "plans and offers side by side at 1440 px";
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("productsPlansCard")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("productsOffersCard")));

    // The plan cards read as the demo gym's plans.
    CarouselRow* plans = plansRow();
    ASSERT_TRUE(plans);
    // tapAddPlan() depends on this position.
    EXPECT_EQ(plans->cards().last().title, QStringLiteral("Aggiungi piano"));
    const int annual = planIndex(QStringLiteral("Open annuale"));
    ASSERT_GE(annual, 0);
    EXPECT_EQ(plans->cards().at(annual).suffix, QStringLiteral("/anno · 4x"));
    EXPECT_EQ(plans->cards().at(annual).sharedPill, QStringLiteral("Tutte")) << "sold in both of the owner's gyms";
    const int courses = planIndex(QStringLiteral("Solo corsi"));
    ASSERT_GE(courses, 0);
    // The two parts add up to 39,00, and 39 / 1.10 = 35,4545 rounds to 35,45: the line splits a
    // price that already contains the VAT, and the cents still sum to it.
    EXPECT_EQ(plans->cards().at(courses).vatLine, QStringLiteral("€35,45 + €3,55 IVA 10%"));
    // Holds as long as the demo gym has more plans than fit the row at this window size.
    EXPECT_LT(plans->paintedCards(), plans->cards().size()) << "only the cards in sight are drawn";

    // Offers: every state is shown with its action.
    CarouselRow* offers = offersRow();
    ASSERT_TRUE(offers);
    // Collected first and searched afterwards, so the order of the offers does not matter, but the
    // demo data must hold at least one offer in each of the five states.
    QStringList pills;
    for (const products::CarouselCard& c : offers->cards()) pills << c.pill;
    for (const char* pill : {"Attiva", "In pausa", "Scaduta", "Programmata", "Esaurita"})
        EXPECT_TRUE(pills.contains(QString::fromUtf8(pill))) << pill;
    EXPECT_EQ(offers->cards().at(offerIndex(QStringLiteral("Black Friday"))).action, QStringLiteral("Riattiva"));

    // The packs card and demo.client's request at the desk.
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("productsPtPacksCard")));

    // Collapsing keeps the header only; opening brings the blocks back.
    auto* header = shown<QWidget>(QStringLiteral("ownerZoneHeader"));
    QWidget* productsHeader = nullptr;
    // The zones of the dashboard share one object name for their headers, so the right one is told
    // apart by its title property.
    for (QWidget* h : allShown<QWidget>(QStringLiteral("ownerZoneHeader")))
        if (h->property("zoneTitle").toString() == QStringLiteral("Prodotti")) productsHeader = h;
    ASSERT_TRUE(header && productsHeader);
    QTest::mouseClick(productsHeader, Qt::LeftButton, {}, QPoint(10, 10));
    testsupport::waitUntilQuiet();
    EXPECT_FALSE(plansRow());
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("productsPtPacksCard")));
    // Looked up again because the collapse may have built a new header, and the pointer from
    // before could then be stale.
    for (QWidget* h : allShown<QWidget>(QStringLiteral("ownerZoneHeader")))
        if (h->property("zoneTitle").toString() == QStringLiteral("Prodotti")) productsHeader = h;
    EXPECT_TRUE(productsHeader->property("collapsed").toBool());
    QTest::mouseClick(productsHeader, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(testsupport::waitUntil([&] { return plansRow() != nullptr; }));
}

TEST_F(OwnerProductsZoneTest, ANarrowZoneStacksTheRows) {
    ASSERT_TRUE(opened(QSize(1000, 700)));
    showZone();
    auto* body = shown<QWidget>(QStringLiteral("productsZoneBody"));
    ASSERT_TRUE(body);
    // The expected layout is worked out from the body's real width, so the test holds on either
    // side of the limit. Dividing by pxF(1) takes the scale out: at a scale of 1.25 a body of 800
    // pixels counts as 640 and is wide, while exactly 600 is still narrow.
    const bool wide = body->width() / pxF(1) > 600;
    EXPECT_EQ(body->property("wide").toBool(), wide);
    // The carousel is present exactly when the rows are stacked, so both directions are checked in
    // one comparison.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("productsPlansCarousel")) != nullptr, !wide);
    keepShot(QStringLiteral("owner-products-") + shotSize() + QStringLiteral(".png"));
}

// Follows a plan from the untouched sheet to its card in the reloaded row: starting values, live
// preview, body sent, reload, sheet closed.
TEST_F(OwnerProductsZoneTest, ANewTwelveMonthPlanInFourInstalmentsWithAMorningWindowInBothGyms) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(tapAddPlan());
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("productsPlanSheet")));
    EXPECT_EQ(labelText(QStringLiteral("productsSheetTitle")), QStringLiteral("Crea Piano"));
    EXPECT_EQ(shown<AppDropdown>(QStringLiteral("productsPlanDuration"))->value().toInt(), 12) << "a new plan starts at 12 months";
    EXPECT_EQ(shown<AppDropdown>(QStringLiteral("productsPlanInstalments"))->value().toInt(), 12);
    auto* preview = shown<CarouselRow>(QStringLiteral("productsPlanPreview"));
    ASSERT_TRUE(preview);
    // With nothing typed the preview shows a placeholder name and a zero amount instead of staying
    // blank.
    EXPECT_EQ(preview->cards().first().title, QStringLiteral("Nome piano"));
    EXPECT_EQ(preview->cards().first().amount, QStringLiteral("€0,00"));
    EXPECT_EQ(preview->cards().first().suffix, QStringLiteral("/anno · 12x"));
    EXPECT_EQ(preview->cards().first().pill, QStringLiteral("Attivo"));

    ASSERT_TRUE(type(QStringLiteral("productsPlanName"), QStringLiteral("Mattino annuale")));
    // Typed with a decimal comma; the request further down must carry the number 480.0, not this
    // text.
    ASSERT_TRUE(type(QStringLiteral("productsPlanAnnualPrice"), QStringLiteral("480,00")));
    ASSERT_TRUE(pick(QStringLiteral("productsPlanInstalments"), 3));  // 1, 2, 3, 4
    ASSERT_TRUE(shown<CarouselRow>(QStringLiteral("productsPlanPreview")));
    // The preview is looked up afresh after the pick. Its suffix went from 12x to 4x, so it
    // follows the form before anything is saved.
    EXPECT_EQ(shown<CarouselRow>(QStringLiteral("productsPlanPreview"))->cards().first().suffix, QStringLiteral("/anno · 4x"));
    auto* restrict = shown<AppSwitch>(QStringLiteral("productsPlanRestrict"));
    ASSERT_TRUE(restrict);
    restrict->toggle();
    testsupport::waitUntilQuiet();
    auto* row = shown<AccessWindowRow>(QStringLiteral("productsWindowRow"));
    ASSERT_TRUE(row) << "turning the switch on adds Monday to Friday 08:00–13:00";
    // Days count from 0 for Monday, so 4 is Friday.
    EXPECT_EQ(row->days(), (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(row->chipText(QStringLiteral("start")), QStringLiteral("08:00"));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("productsWindowRemove"))) << "the only window cannot be removed";

    const int before = bundles();
    ASSERT_TRUE(press(QStringLiteral("productsPlanSave")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("POST"), kPlans) == 1; }));
    const QJsonObject sent = lastBody(QStringLiteral("POST"), kPlans);
    EXPECT_EQ(sent.value("duration_months").toInt(), 12);
    EXPECT_EQ(sent.value("annual_price").toDouble(), 480.0);
    EXPECT_EQ(sent.value("installment_count").toInt(), 4);
    // A plan of twelve months is priced by the year, and the other price must be absent from the
    // body altogether, not sent as zero or null.
    EXPECT_FALSE(sent.contains("term_price"));
    // Five days with the same hours travel as one window holding a list of days, not as five
    // windows.
    EXPECT_EQ(sent.value("access_windows").toArray().size(), 1);
    ASSERT_TRUE(bundleReloaded(before));
    // The card comes from the reloaded bundle, so this also shows that the new plan was stored and
    // served back.
    ASSERT_TRUE(testsupport::waitUntil([&] { return planIndex(QStringLiteral("Mattino annuale")) >= 0; }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("productsPlanSheet")));
}

TEST_F(OwnerProductsZoneTest, AnUnreadablePriceIsRefusedAtItsFieldAndNothingIsSent) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(tapAddPlan());
    ASSERT_TRUE(type(QStringLiteral("productsPlanName"), QStringLiteral("Gratis per errore")));
    // Three kinds of refusal: nothing typed, no number at all, and a thousands dot beside a
    // decimal comma. The last must not be guessed at, since 1.234,50 read carelessly could become
    // 1.234.
    for (const char* text : {"", "abc", "1.234,50"}) {
        ASSERT_TRUE(type(QStringLiteral("productsPlanAnnualPrice"), QString::fromUtf8(text)));
        ASSERT_TRUE(press(QStringLiteral("productsPlanSave")));
        auto* field = shown<products::ModalInput>(QStringLiteral("productsPlanAnnualPrice"));
        ASSERT_TRUE(field);
        EXPECT_TRUE(field->error().has_value()) << text;
    }
    // Checked after the loop, so it covers all three attempts together.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kPlans), 0);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("productsPlanSheet")));
}

TEST_F(OwnerProductsZoneTest, ADoubleTapOnCreaPianoSendsOnePlan) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(tapAddPlan());
    ASSERT_TRUE(type(QStringLiteral("productsPlanName"), QStringLiteral("Doppio")));
    ASSERT_TRUE(type(QStringLiteral("productsPlanAnnualPrice"), QStringLiteral("300")));
    // The reply is held back, which keeps the first save running for as long as the test wants and
    // makes the second tap fall inside it.
    backend.script(QStringLiteral("POST"), kPlans, fake::Reply::json(QJsonObject{{"id", "p-x"}}, 201).heldBack(), 1);
    auto* save = shown<KitPressable>(QStringLiteral("productsPlanSave"));
    ASSERT_TRUE(save);
    save->activate();
    // Once a reply is held, the first request has certainly arrived; tapping earlier would not
    // prove that a running save blocks the next.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    save->activate();
    testsupport::waitUntilQuiet();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kPlans), 1);
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<QWidget>(QStringLiteral("productsPlanSheet")); }));
    // Counted again after the release, because a second tap that had been queued would go out only
    // when the first save ends.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kPlans), 1);
}

TEST_F(OwnerProductsZoneTest, ARefusedSaveKeepsTheSheetWithWhatWasTyped) {
    ASSERT_TRUE(opened());
    showZone();
    // A refusal with a detail must show the backend's own words. The other two carry no detail, so
    // an empty toast in the table means that just the "Errore: " prefix is checked.
    const struct {
        const char* name;
        fake::Reply reply;
        QString toast;
    } cases[] = {
        {"400 detail", fake::Reply::detail(400, QStringLiteral("Nome già usato")), QStringLiteral("Nome già usato")},
        {"500", fake::Reply::json(QJsonObject{}, 500), QString()},
        {"offline", fake::Reply::dropped(), QString()},
    };
    // The sheet is opened and filled once for all the cases, so the loop also shows that saving
    // can be tried again after each refusal.
    ASSERT_TRUE(tapAddPlan());
    ASSERT_TRUE(type(QStringLiteral("productsPlanName"), QStringLiteral("Serale")));
    ASSERT_TRUE(type(QStringLiteral("productsPlanAnnualPrice"), QStringLiteral("390")));
    for (const auto& c : cases) {
        backend.script(QStringLiteral("POST"), kPlans, c.reply, 1);
        ASSERT_TRUE(press(QStringLiteral("productsPlanSave")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !toastText().isEmpty(); })) << c.name;
        if (!c.toast.isEmpty()) EXPECT_EQ(toastText(), c.toast) << c.name;
        else EXPECT_TRUE(toastText().startsWith(QStringLiteral("Errore: "))) << c.name << " " << toastText().toStdString();
        ASSERT_TRUE(shown<QWidget>(QStringLiteral("productsPlanSheet"))) << c.name;
        EXPECT_EQ(shown<QWidget>(QStringLiteral("productsPlanName"))->findChild<QLineEdit*>()->text(), QStringLiteral("Serale"));
    }
}

// Two dialogs follow each other: the question before deleting, then, when the backend refuses
// because the plan is in use, the offer to switch it off.
TEST_F(OwnerProductsZoneTest, DeletingAPlanInUseOffersToSwitchItOff) {
    ASSERT_TRUE(opened());
    showZone();
    const int index = planIndex(QStringLiteral("Open mensile"));
    ASSERT_GE(index, 0);
    ASSERT_TRUE(tapCard(plansRow(), index, CarouselRow::Part::trash));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("productsPlanSheet"))) << "the trash icon does not open the editor";
    ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
    // Both dialogs use the same name for their confirm button, so the new title is awaited first;
    // otherwise the second press could hit the first dialog.
    ASSERT_TRUE(testsupport::waitUntil([&] { return labelText(QStringLiteral("appDialogTitle")) == QStringLiteral("Piano in uso"); }));
    const QList<fake::RecordedRequest> deletes = backend.requests(QStringLiteral("DELETE"), QStringLiteral("/api/owner/subscription-plans/g1-plan-open-1m"));
    ASSERT_EQ(deletes.size(), 1);
    // A plan of a single gym is deleted without the query parameter, unlike the shared plan in the
    // next test.
    EXPECT_FALSE(deletes.first().queryValue("everywhere").has_value());
    const int before = bundles();
    ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Piano disattivato"); }));
    // The comparison is with the whole body: switching off sends this one field and leaves the
    // plan's other values untouched.
    EXPECT_EQ(lastBody(QStringLiteral("PUT"), QStringLiteral("/api/owner/subscription-plans/g1-plan-open-1m")),
              (QJsonObject{{"is_active", false}}));
    ASSERT_TRUE(bundleReloaded(before));
    ASSERT_TRUE(testsupport::waitUntil([&] { return planCardNamed(QStringLiteral("Open mensile")).pill == QStringLiteral("Disattivo"); }));
}

TEST_F(OwnerProductsZoneTest, ASharedPlanAsksWhereAndDeletesEverywhere) {
    ASSERT_TRUE(opened());
    showZone();
    // A plan nobody holds, sold in both gyms.
    backend.script(QStringLiteral("DELETE"), QStringLiteral("/api/owner/subscription-plans/shared-open-12m"), fake::Reply::empty(204), 1);
    ASSERT_TRUE(tapCard(plansRow(), planIndex(QStringLiteral("Open annuale")), CarouselRow::Part::trash));
    // A plan sold in several gyms opens the choice of where to delete in place of the plain
    // confirmation.
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("productScopeHere")));
    EXPECT_TRUE(labelText(QStringLiteral("productDeleteScopeMessage")).contains(QStringLiteral("Movara Fitness Milano, Movara Fitness Torino")));
    // This choice is itself the confirmation: the DELETE goes out with no further dialog.
    ASSERT_TRUE(press(QStringLiteral("productScopeAll")));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return backend.count(QStringLiteral("DELETE"), QStringLiteral("/api/owner/subscription-plans/shared-open-12m")) == 1;
    }));
    EXPECT_EQ(backend.requests(QStringLiteral("DELETE"), QStringLiteral("/api/owner/subscription-plans/shared-open-12m"))
                  .first()
                  .queryValue("everywhere"),
              QStringLiteral("true"));
}

TEST_F(OwnerProductsZoneTest, TwoQuickPauseTapsSendOnePutAndAFailureRollsBack) {
    ASSERT_TRUE(opened());
    showZone();
    const int index = offerIndex(QStringLiteral("Porta un amico"));
    ASSERT_GE(index, 0);
    const QString path = QStringLiteral("/api/owner/offers/g1-offer-amico");
    // A failing reply, held back: while it waits the test sees the card as changed in advance, and
    // after the release it sees the change undone.
    backend.script(QStringLiteral("PUT"), path, fake::Reply::detail(400, QStringLiteral("Offerta bloccata")).heldBack(), 1);
    ASSERT_TRUE(tapCard(offersRow(), index, CarouselRow::Part::action));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    EXPECT_EQ(offerCardNamed(QStringLiteral("Porta un amico")).action, QStringLiteral("Attiva")) << "the change shows at once";
    // The card now offers the opposite action, yet a tap on it must not send a second PUT while
    // the first is still open. The index is reused, so the early change must not reorder the row.
    ASSERT_TRUE(tapCard(offersRow(), index, CarouselRow::Part::action));
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), path), 1);
    EXPECT_EQ(lastBody(QStringLiteral("PUT"), path), (QJsonObject{{"is_active", false}}));
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Offerta bloccata"); }));
    // Back to the action from before the first tap, which shows that the card was restored when
    // the error arrived.
    EXPECT_EQ(offerCardNamed(QStringLiteral("Porta un amico")).action, QStringLiteral("Pausa"));
}

TEST_F(OwnerProductsZoneTest, ReviveForThirtyDaysEndsOnTheLocalDay) {
    ASSERT_TRUE(opened());
    showZone();
    const int index = offerIndex(QStringLiteral("Black Friday"));
    ASSERT_GE(index, 0);
    ASSERT_TRUE(tapCard(offersRow(), index, CarouselRow::Part::action));
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("productsReviveSheet")));
    const int before = bundles();
    ASSERT_TRUE(press(QStringLiteral("productsRevive30")));
    const QString path = QStringLiteral("/api/owner/offers/g1-offer-blackfriday");
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("PUT"), path) == 1; }));
    // The offer runs to the last second of the thirtieth day, counted from the local date and
    // written without a time zone. Revived on 10 March, it ends on 9 April at 23:59:59.
    EXPECT_EQ(lastBody(QStringLiteral("PUT"), path),
              (QJsonObject{{"is_active", true},
                           {"expires_at", QString(QDate::currentDate().addDays(30).toString(Qt::ISODate) + QStringLiteral("T23:59:59"))}}));
    ASSERT_TRUE(bundleReloaded(before));
    ASSERT_TRUE(testsupport::waitUntil([&] { return offerCardNamed(QStringLiteral("Black Friday")).pill == QStringLiteral("Attiva"); }));
}

TEST_F(OwnerProductsZoneTest, TheClientsPackRequestIsPaidAtTheDeskOnce) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPtRequest")) != nullptr; }));
    auto* request = shown<QWidget>(QStringLiteral("productsPtRequest"));
    // The id is read from the request on screen, so the scripted path fits whichever request the
    // demo data puts first.
    const QString id = request->property("requestId").toString();
    const QString path = QStringLiteral("/api/staff/pt-packs/requests/") + id + QStringLiteral("/accept");
    backend.script(QStringLiteral("POST"), path, fake::Reply::json(QJsonObject{{"status", "active"}}).heldBack(), 1);
    ASSERT_TRUE(press(QStringLiteral("productsPtAccept")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    // While it runs the buttons wait; a second tap records nothing.
    for (auto* b : allShown<AppActionButton>(QStringLiteral("productsPtAccept")))
        if (b->parentWidget()->property("requestId").toString() == id) {
            EXPECT_EQ(b->label(), QStringLiteral("Attendi…"));
            b->activate();
        }
    testsupport::waitUntilQuiet();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), path), 1);
    // The test picks no payment method, so cash is what a plain tap sends.
    EXPECT_EQ(lastBody(QStringLiteral("POST"), path), (QJsonObject{{"method", "cash"}}));
    backend.releaseHeld();
    // The success message is awaited after the release, when the backend has confirmed the
    // payment.
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Pacchetto attivato e incasso registrato"); }));
}

}  // namespace owner_products_zone_test
