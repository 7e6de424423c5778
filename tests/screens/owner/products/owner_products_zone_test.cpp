// The owner dashboard's "Prodotti" zone in the real program, as demo.owner
// (two gyms) against the fake backend: the zone collapses and opens, the
// plan and offer rows, the plan editor (a 12-month plan in 4 instalments
// with a morning window), plan deletion with the switch-off of a plan in
// use, offer pause and revival, the PT packs and the desk requests; every
// change reloads the bundle, double taps send once, refusals keep the
// sheet. Screenshots when asked for.

#include "screens/owner/dashboard/owner_dashboard_screen.h"
#include "screens/owner/products/owner_plan_editor.h"
#include "screens/owner/products/owner_products_zone.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "screens/console_fixture.h"
#include "screens/owner/products/owner_products_kit.h"
#include "platform/crash_reporting.h"
#include "providers/owner_data_providers.h"
#include "providers/pt_pack_service_provider.h"
#include "providers/session_providers.h"
#include "services/pt_pack_service.h"
#include "support/fake_backend.h"
#include "widgets/community/banner_editor_panel.h"
#include "widgets/file_pickers.h"
#include "widgets/gym/gym_scope_picker.h"
#include "widgets/pro/trainer_multi_select.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/focus_ring.h"
#include "widgets/page_focus.h"
#include "widgets/time_picker.h"
#include "widgets/tinted_box.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <functional>

namespace owner_products_zone_test {

using products::CarouselRow;

// Reload checks count the GETs of this path through bundles(). An owner action that changes a plan
// or an offer is expected to fetch it again.
const QString kBundle = QStringLiteral("/api/owner/dashboard-bundle");
const QString kPlans = QStringLiteral("/api/owner/subscription-plans");
const QString kOffers = QStringLiteral("/api/owner/offers");

// Base for the tests that drive the real window. A test calls opened() first, then showZone(), and
// then looks widgets up by object name. Lookups give null for what is not on screen, and a change
// can rebuild part of the page, so tests look a widget up again after acting instead of keeping
// the old pointer.
class OwnerProductsZoneTest : public testsupport::ConsoleTest {
protected:
    OwnerDashboardScreen* dash() { return shown<OwnerDashboardScreen>(); }
    // The owner opens the products zone and takes the first pending pack
    // request's payment, whose answer is lost after the backend recorded it:
    // "Esito non confermato". `id` and `path` are that request's.
    void loseTheFirstAcceptAnswer(QString& id, QString& path) {
        // The ASSERT macros only return from this helper, not from the test that calls it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with an empty id
        // and path.
        ASSERT_TRUE(opened());
        showZone();
        ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPtRequest")) != nullptr; }));
        // The id is read before the payment is taken, because the path of the request to be
        // faulted is built from it.
        id = shown<QWidget>(QStringLiteral("productsPtRequest"))->property("requestId").toString();
        path = QStringLiteral("/api/staff/pt-packs/requests/") + id + QStringLiteral("/accept");
        // The fault is set before the button is pressed. The backend applies the POST and then
        // drops the answer, so the sale exists there while the program has heard nothing.
        backend.faultAfterApplying(QStringLiteral("POST"), path, fake::AfterApply::drop);
        ASSERT_TRUE(press(QStringLiteral("productsPtAccept")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("appDialogConfirm")) != nullptr; }));
        ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return toastText().startsWith(QStringLiteral("Esito non confermato")); }))
            << toastText().toStdString();
        testsupport::waitUntilQuiet();
    }
    // Runs in stages joined by &&, so a failed stage ends it: window, sign-in, dashboard with its
    // plans row, then the list of packs. The packs come from a read of their own and arrive after
    // the bundle, which is why they get a separate wait.
    bool opened(QSize size = QSize(1440, 900)) {
        startApp(size);
        if (!signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner"))) return false;
        return testsupport::waitUntilAdvancing(clock, [&] { return dash() && !dash()->loading() && plansRow(); }) &&
               testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPtPackList")) != nullptr; }) &&
               testsupport::waitUntilQuiet();
    }
    // Null while the zone is folded or not yet laid out. The tests use that both to wait for the
    // zone and to check that it is closed.
    CarouselRow* plansRow() { return shown<CarouselRow>(QStringLiteral("productsPlansRow")); }
    CarouselRow* offersRow() { return shown<CarouselRow>(QStringLiteral("productsOffersRow")); }
    void showZone() {
        // Scrolls the dashboard until the zone is in view. Without a dashboard it just waits, and
        // the test then fails on its own lookup.
        if (dash() && dash()->body())
            if (QWidget* zone = shown<QWidget>(QStringLiteral("ownerProductsZone"))) dash()->body()->ensureWidgetVisible(zone, 0, 0);
        testsupport::waitUntilQuiet();
    }
    // Taps a part of a card, scrolling the row to it first.
    bool tapCard(CarouselRow* row, int index, CarouselRow::Part part = CarouselRow::Part::card) {
        // planIndex() and offerIndex() give -1 for a missing card, which ends here as false
        // instead of a click at a wrong place.
        if (!row || index < 0) return false;
        const QRect r = row->partRect(index, part);
        // The row is the scroll area's inner widget, so its parent is the viewport and the scroll
        // area is one step further up. When the row has no such grandparent the cast gives null
        // and the sideways scroll is skipped.
        if (auto* scroll = qobject_cast<QScrollArea*>(row->parentWidget() ? row->parentWidget()->parentWidget() : nullptr))
            scroll->ensureVisible(r.center().x(), r.center().y(), r.width(), 0);
        if (dash() && dash()->body()) dash()->body()->ensureWidgetVisible(row, 0, 0);
        testsupport::waitUntilQuiet();
        // The rectangle was taken before scrolling but is in the row's own coordinates, so its
        // centre is still the right spot after both scrolls.
        QTest::mouseClick(row, Qt::LeftButton, {}, r.center());
        return testsupport::waitUntilQuiet();
    }
    bool tapAddPlan() {
        testsupport::waitUntil([&] { return plansRow() != nullptr; });
        CarouselRow* row = plansRow();
        // The "Aggiungi piano" card is the last one of the row, after the plans.
        return row && tapCard(row, int(row->cards().size()) - 1);
    }
    // Finds the card by its title and gives the first match, or -1. Positions can shift when the
    // bundle is reloaded, so the tests ask again instead of keeping a number.
    int planIndex(const QString& name) {
        CarouselRow* row = plansRow();
        if (!row) return -1;
        for (int i = 0; i < row->cards().size(); ++i)
            if (row->cards().at(i).title == name) return i;
        return -1;
    }
    int offerIndex(const QString& title) {
        CarouselRow* row = offersRow();
        if (!row) return -1;
        for (int i = 0; i < row->cards().size(); ++i)
            if (row->cards().at(i).title == title) return i;
        return -1;
    }
    // The card of the row with this title once the row is on screen (an empty card when not).
    products::CarouselCard cardOf(CarouselRow* (OwnerProductsZoneTest::*row)(), const QString& title) {
        // The result of the wait is not checked here; the row is fetched again below and a missing
        // one gives an empty card. Taking a pointer to the getter is what allows that second
        // lookup after the wait.
        testsupport::waitUntil([&] { return (this->*row)() != nullptr; });
        CarouselRow* r = (this->*row)();
        if (!r) return {};
        // The card is handed back as a copy, so it stays usable after the row is rebuilt. An empty
        // card has empty texts, so a comparison against it fails with a readable message.
        for (const products::CarouselCard& c : r->cards())
            if (c.title == title) return c;
        return {};
    }
    products::CarouselCard offerCardNamed(const QString& title) { return cardOf(&OwnerProductsZoneTest::offersRow, title); }
    products::CarouselCard planCardNamed(const QString& title) { return cardOf(&OwnerProductsZoneTest::plansRow, title); }
    // Activates the control directly instead of clicking at a point, so it works even where the
    // button is scrolled out of view. It needs a KitPressable; other widgets go through tapBox().
    bool press(const QString& name) {
        auto* b = shown<KitPressable>(name);
        if (!b) return false;
        b->activate();
        return testsupport::waitUntilQuiet();
    }
    bool tapBox(const QString& name) {
        auto* w = shown<QWidget>(name);
        if (!w) return false;
        // A real mouse click in the middle of the widget, for those that react to the mouse but
        // are not a KitPressable.
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        return testsupport::waitUntilQuiet();
    }
    bool type(const QString& name, const QString& text) {
        QWidget* holder = shown<QWidget>(name);
        if (!holder) return false;
        // Replaces the whole text of the first input inside the named holder. setText() emits
        // textChanged but not textEdited, so a form has to listen to the former to notice what is
        // typed here.
        if (auto* line = holder->findChild<QLineEdit*>()) line->setText(text);
        else if (auto* area = holder->findChild<QPlainTextEdit*>()) area->setPlainText(text);
        else return false;
        return testsupport::waitUntilQuiet();
    }
    // Opens a drop-down and clicks its entry at the position.
    bool pick(const QString& name, int position) {
        // The position counts from 0 in the order the menu lists its entries. A position past the
        // end gives null from value(), and so false.
        auto* d = shown<AppDropdown>(name);
        if (!d) return false;
        d->openMenu();
        if (!testsupport::waitUntil([&] { return !menuEntries().isEmpty(); })) return false;
        QWidget* entry = menuEntries().value(position);
        if (!entry) return false;
        QTest::mouseClick(entry, Qt::LeftButton, Qt::NoModifier, entry->rect().center());
        return testsupport::waitUntilQuiet();
    }
    QList<QWidget*> menuEntries() const {
        QList<QWidget*> out;
        // Closed menus can still exist as hidden children of the window, so only the entries of
        // visible ones are gathered.
        for (QWidget* m : app->findChildren<QWidget*>(QStringLiteral("appMenu")))
            if (m->isVisible()) out << m->findChildren<QWidget*>(QStringLiteral("menuEntry"));
        return out;
    }
    QString toastText() {
        // An empty text when no toast is up, so a wait can compare the text directly without a
        // null check.
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    int bundles() { return backend.count(QStringLiteral("GET"), kBundle); }
    // "before" has to be read ahead of the action that causes the reload. Read afterwards, it
    // could already include the new request, and the wait would then run out.
    bool bundleReloaded(int before) {
        return testsupport::waitUntil([&] { return bundles() > before; }) && testsupport::waitUntilQuiet();
    }
    QJsonObject lastBody(const QString& method, const QString& path) {
        const QList<fake::RecordedRequest> r = backend.requests(method, path);
        // Without a request this is an empty object, in which a check that a key is absent would
        // pass for the wrong reason. The tests therefore wait for the request count first.
        return r.isEmpty() ? QJsonObject() : r.last().jsonObject();
    }
    // Some of the widget shows in its window (not scrolled out of its form), within a generous wait.
    bool inSight(QWidget* w) {
        // visibleRegion() leaves out what the parents clip away, so it is empty for a field
        // scrolled out of its form, although isVisible() would still be true for it.
        return w && testsupport::waitUntil([&] { return !w->visibleRegion().isEmpty(); });
    }
    // Goes into the name of a screenshot, so pictures taken at different window sizes do not
    // replace each other.
    QString shotSize() const { return app ? QStringLiteral("%1x%2").arg(app->width()).arg(app->height()) : QString(); }
    // What a refused save says: a toast unless `said` reads the sheet's own error line; the texts
    // of a 500 and of no answer (empty: "Errore: " and the error's text).
    struct RefusalTexts {
        // Where the refusal is read. Left empty, the toast is used; the pack editor gives a reader
        // for its own error line instead.
        std::function<QString()> said;
        QString on500;
        QString offline;
    };
    // Each refusal of a save POSTed to the path (400 with the detail, 500, no answer) says its text
    // and keeps the sheet open; typedStays checks what was typed.
    void refusalsKeepTheSheet(const QString& path, const QString& save, const QString& sheet, const QString& detail,
                              const std::function<void(const char*)>& typedStays, const RefusalTexts& texts = {}) {
        // The default reader is made here because it needs the fixture's toastText(), which a
        // default argument could not capture.
        const std::function<QString()> said = texts.said ? texts.said : std::function<QString()>([this] { return toastText(); });
        const struct {
            const char* name;
            fake::Reply reply;
            QString text;
        } cases[] = {
            {"400 detail", fake::Reply::detail(400, detail), detail},
            {"500", fake::Reply::json(QJsonObject{}, 500), texts.on500},
            {"offline", fake::Reply::dropped(), texts.offline},
        };
        for (const auto& c : cases) {
            // The scripted reply is good for one request, so each round of the loop answers
            // exactly one press of the save button and the next case starts clean.
            backend.script(QStringLiteral("POST"), path, c.reply, 1);
            ASSERT_TRUE(press(save)) << c.name;
            if (!c.text.isEmpty()) {
                // With a known text the match is exact. Without one, the branch below only asks
                // for the "Errore: " prefix, since the rest is the error's own wording.
                ASSERT_TRUE(testsupport::waitUntil([&] { return said() == c.text; })) << c.name << " " << said().toStdString();
            } else {
                ASSERT_TRUE(testsupport::waitUntil([&] { return !said().isEmpty(); })) << c.name;
                EXPECT_TRUE(said().startsWith(QStringLiteral("Errore: "))) << c.name << " " << said().toStdString();
            }
            // The sheet must still be open before typedStays reads its fields, as those lookups
            // would otherwise give null.
            ASSERT_TRUE(shown<QWidget>(sheet)) << c.name;
            typedStays(c.name);
        }
    }
};

TEST_F(OwnerProductsZoneTest, TheZoneShowsPlansOffersAndPacksAndCollapses) {
    ASSERT_TRUE(opened());
    showZone();
    keepShot(QStringLiteral("owner-products-") + shotSize() + QStringLiteral(".png"));
    auto* body = shown<QWidget>(QStringLiteral("productsZoneBody"));
    ASSERT_TRUE(body);
    // The "wide" property is what the zone itself decided, so the layout is checked without
    // measuring positions.
    EXPECT_TRUE(body->property("wide").toBool()) << "plans and offers side by side at 1440 px";
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("productsPlansCard")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("productsOffersCard")));

    // The plan cards read as the demo gym's plans.
    CarouselRow* plans = plansRow();
    ASSERT_TRUE(plans);
    EXPECT_EQ(plans->cards().last().title, QStringLiteral("Aggiungi piano"));
    const int annual = planIndex(QStringLiteral("Open annuale"));
    ASSERT_GE(annual, 0);
    EXPECT_EQ(plans->cards().at(annual).suffix, QStringLiteral("/anno · 4x"));
    EXPECT_EQ(plans->cards().at(annual).sharedPill, QStringLiteral("Tutte")) << "sold in both of the owner's gyms";
    const int courses = planIndex(QStringLiteral("Solo corsi"));
    ASSERT_GE(courses, 0);
    // A price of 39,00 with 10 % inside: 39 / 1.10 is 35,45 and the remaining 3,55 is the tax. The
    // rate shown is the plan's own.
    EXPECT_EQ(plans->cards().at(courses).vatLine, QStringLiteral("35,45 € + 3,55 € IVA 10%"));
    // The row paints its cards itself and skips those outside the visible part. If it drew every
    // card the two numbers would be equal.
    EXPECT_LT(plans->paintedCards(), plans->cards().size()) << "only the cards in sight are drawn";

    // Offers: every state is shown with its action.
    CarouselRow* offers = offersRow();
    ASSERT_TRUE(offers);
    QStringList pills;
    // The pills are gathered first and then searched, so the test does not depend on the order in
    // which the demo's offers come.
    for (const products::CarouselCard& c : offers->cards()) pills << c.pill;
    for (const char* pill : {"Attiva", "In pausa", "Scaduta", "Programmata", "Esaurita"})
        EXPECT_TRUE(pills.contains(QString::fromUtf8(pill))) << pill;
    EXPECT_EQ(offers->cards().at(offerIndex(QStringLiteral("Black Friday"))).action, QStringLiteral("Riattiva"));

    // The packs card and demo.client's request at the desk.
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("productsPtPacksCard")));

    // Collapsing keeps the header only; opening brings the blocks back.
    auto* header = shown<QWidget>(QStringLiteral("ownerZoneHeader"));
    QWidget* productsHeader = nullptr;
    // The zones' headers share one object name, so the right one is told apart by its title
    // property.
    for (QWidget* h : allShown<QWidget>(QStringLiteral("ownerZoneHeader")))
        if (h->property("zoneTitle").toString() == QStringLiteral("Prodotti")) productsHeader = h;
    ASSERT_TRUE(header && productsHeader);
    QTest::mouseClick(productsHeader, Qt::LeftButton, {}, QPoint(10, 10));
    testsupport::waitUntilQuiet();
    // The rows and the packs card go away with the fold; they are not just hidden behind it, as
    // far as the lookups can see.
    EXPECT_FALSE(plansRow());
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("productsPtPacksCard")));
    // The header is looked up again because folding lays the page out anew, and the pointer from
    // before may not be the one on screen.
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
    // Dividing by pxF(1) undoes the interface scale, so the width can be held against the unscaled
    // bound of 600. The expected layout is worked out from the width the zone really got in this
    // window.
    const bool wide = body->width() / pxF(1) > 600;
    EXPECT_EQ(body->property("wide").toBool(), wide);
    // The carousel for plans exists just in the stacked layout, so its presence is the exact
    // opposite of "wide".
    EXPECT_EQ(shown<QWidget>(QStringLiteral("productsPlansCarousel")) != nullptr, !wide);
    keepShot(QStringLiteral("owner-products-") + shotSize() + QStringLiteral(".png"));
}

TEST_F(OwnerProductsZoneTest, ANewTwelveMonthPlanInFourInstalmentsWithAMorningWindowInBothGyms) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(tapAddPlan());
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("productsPlanSheet")));
    EXPECT_EQ(labelText(QStringLiteral("productsSheetTitle")), QStringLiteral("Crea Piano"));
    // A new plan starts at one year paid in twelve instalments, which is why the preview below
    // already reads "/anno · 12x" before anything is typed.
    EXPECT_EQ(shown<AppDropdown>(QStringLiteral("productsPlanDuration"))->value().toInt(), 12) << "a new plan starts at 12 months";
    EXPECT_EQ(shown<AppDropdown>(QStringLiteral("productsPlanInstalments"))->value().toInt(), 12);
    auto* preview = shown<CarouselRow>(QStringLiteral("productsPlanPreview"));
    ASSERT_TRUE(preview);
    // With no name or price the preview shows a placeholder and 0,00 €. That 0 is for the preview
    // alone; a save with an empty price is refused.
    EXPECT_EQ(preview->cards().first().title, QStringLiteral("Nome piano"));
    EXPECT_EQ(preview->cards().first().amount, QStringLiteral("0,00 €"));
    EXPECT_EQ(preview->cards().first().suffix, QStringLiteral("/anno · 12x"));
    EXPECT_EQ(preview->cards().first().pill, QStringLiteral("Attivo"));

    ASSERT_TRUE(type(QStringLiteral("productsPlanName"), QStringLiteral("Mattino annuale")));
    ASSERT_TRUE(type(QStringLiteral("productsPlanAnnualPrice"), QStringLiteral("480,00")));
    ASSERT_TRUE(pick(QStringLiteral("productsPlanInstalments"), 3));  // 1, 2, 3, 4
    // The preview is fetched anew after the choice, because a changed duration or instalment count
    // can rebuild the form around it.
    ASSERT_TRUE(shown<CarouselRow>(QStringLiteral("productsPlanPreview")));
    EXPECT_EQ(shown<CarouselRow>(QStringLiteral("productsPlanPreview"))->cards().first().suffix, QStringLiteral("/anno · 4x"));
    auto* restrict = shown<AppSwitch>(QStringLiteral("productsPlanRestrict"));
    ASSERT_TRUE(restrict);
    restrict->toggle();
    testsupport::waitUntilQuiet();
    // Read from a fresh lookup: the form is laid out again to make room for the window rows, and
    // what counts is the switch the user now sees.
    EXPECT_TRUE(shown<AppSwitch>(QStringLiteral("productsPlanRestrict"))->isOn()) << "the switch shows what it did";
    auto* row = shown<AccessWindowRow>(QStringLiteral("productsWindowRow"));
    ASSERT_TRUE(row) << "turning the switch on adds Monday to Friday 08:00–13:00";
    EXPECT_EQ(row->days(), (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(row->chipText(QStringLiteral("start")), QStringLiteral("08:00"));
    // A restricted plan needs at least one window, so the remove button is missing while there is
    // just one.
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("productsWindowRemove"))) << "the only window cannot be removed";
    keepShot(QStringLiteral("owner-products-plan-editor.png"));

    // Counted before the save, so that the reload it causes is the one bundleReloaded() waits for.
    const int before = bundles();
    ASSERT_TRUE(press(QStringLiteral("productsPlanSave")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("POST"), kPlans) == 1; }));
    const QJsonObject sent = lastBody(QStringLiteral("POST"), kPlans);
    EXPECT_EQ(sent.value("duration_months").toInt(), 12);
    EXPECT_EQ(sent.value("annual_price").toDouble(), 480.0);
    EXPECT_EQ(sent.value("installment_count").toInt(), 4);
    // The price goes out under the key of its duration. For a year that is "annual_price", and a
    // term price beside it would contradict it.
    EXPECT_FALSE(sent.contains("term_price"));
    EXPECT_EQ(sent.value("access_windows").toArray().size(), 1);
    ASSERT_TRUE(bundleReloaded(before));
    // The card is looked for after the reload, so it shows what the backend stored and not what
    // the editor had in hand.
    ASSERT_TRUE(testsupport::waitUntil([&] { return planIndex(QStringLiteral("Mattino annuale")) >= 0; }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("productsPlanSheet")));
}

TEST_F(OwnerProductsZoneTest, AnUnreadablePriceIsRefusedAtItsFieldAndNothingIsSent) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(tapAddPlan());
    ASSERT_TRUE(type(QStringLiteral("productsPlanName"), QStringLiteral("Gratis per errore")));
    // A new plan has 12 months, so the annual price is the field in use. The sheet stays open
    // between the rounds, and each text replaces the one before.
    for (const char* text : {"", "abc", "1.234,50"}) {
        ASSERT_TRUE(type(QStringLiteral("productsPlanAnnualPrice"), QString::fromUtf8(text)));
        ASSERT_TRUE(press(QStringLiteral("productsPlanSave")));
        auto* field = shown<products::ModalInput>(QStringLiteral("productsPlanAnnualPrice"));
        ASSERT_TRUE(field);
        EXPECT_TRUE(field->error().has_value()) << text;
        // The price may sit outside the visible part of a long form. An error set on a field
        // nobody can see would look like a dead button, so the form has to scroll to it.
        EXPECT_TRUE(inSight(field)) << text << ": the form scrolls to the refused price";
    }
    // Checked once after the loop, which covers the three attempts together.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kPlans), 0);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("productsPlanSheet")));
}

TEST_F(OwnerProductsZoneTest, ADoubleTapOnCreaPianoSendsOnePlan) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(tapAddPlan());
    ASSERT_TRUE(type(QStringLiteral("productsPlanName"), QStringLiteral("Doppio")));
    ASSERT_TRUE(type(QStringLiteral("productsPlanAnnualPrice"), QStringLiteral("300")));
    // The answer is held back so that the first save is still running when the second press comes.
    // With an immediate answer the sheet would be gone and the test would prove nothing.
    backend.script(QStringLiteral("POST"), kPlans, fake::Reply::json(QJsonObject{{"id", "p-x"}}, 201).heldBack(), 1);
    auto* save = shown<KitPressable>(QStringLiteral("productsPlanSave"));
    ASSERT_TRUE(save);
    save->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    save->activate();
    testsupport::waitUntilQuiet();
    // Counted while the first save is still open: the second press must be dropped at once.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kPlans), 1);
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<QWidget>(QStringLiteral("productsPlanSheet")); }));
    // Counted again after the answer, which would show a second press that had been queued instead
    // of dropped.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kPlans), 1);
}

TEST_F(OwnerProductsZoneTest, ARefusedSaveKeepsTheSheetWithWhatWasTyped) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(tapAddPlan());
    ASSERT_TRUE(type(QStringLiteral("productsPlanName"), QStringLiteral("Serale")));
    ASSERT_TRUE(type(QStringLiteral("productsPlanAnnualPrice"), QStringLiteral("390")));
    // The first member is left empty, so the refusal is read from the toast. The plan editor puts
    // "Errore: " before the text of a 500 and of a lost connection.
    const RefusalTexts texts{{}, QStringLiteral("Errore: Errore server (500)"),
                             QStringLiteral("Errore: Impossibile raggiungere il server. Controlla la connessione.")};
    refusalsKeepTheSheet(kPlans, QStringLiteral("productsPlanSave"), QStringLiteral("productsPlanSheet"), QStringLiteral("Nome già usato"),
                         [&](const char* name) {
                             EXPECT_EQ(shown<QWidget>(QStringLiteral("productsPlanName"))->findChild<QLineEdit*>()->text(),
                                       QStringLiteral("Serale"))
                                 << name;
                             EXPECT_EQ(shown<products::ModalInput>(QStringLiteral("productsPlanAnnualPrice"))->text(), QStringLiteral("390"))
                                 << name;
                         },
                         texts);
}

TEST_F(OwnerProductsZoneTest, DeletingAPlanInUseOffersToSwitchItOff) {
    ASSERT_TRUE(opened());
    showZone();
    const int index = planIndex(QStringLiteral("Open mensile"));
    ASSERT_GE(index, 0);
    ASSERT_TRUE(tapCard(plansRow(), index, CarouselRow::Part::trash));
    // The bin lies on the card, so a press on it must not also count as a press on the card.
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("productsPlanSheet"))) << "the trash icon does not open the editor";
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("appDialogConfirm")) != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
    // Both dialogs use the same button name. Waiting for the new title makes sure the next confirm
    // answers "Piano in uso" and not the first question.
    ASSERT_TRUE(testsupport::waitUntil([&] { return labelText(QStringLiteral("appDialogTitle")) == QStringLiteral("Piano in uso"); }));
    const QList<fake::RecordedRequest> deletes = backend.requests(QStringLiteral("DELETE"), QStringLiteral("/api/owner/subscription-plans/g1-plan-open-1m"));
    ASSERT_EQ(deletes.size(), 1);
    // The plan is sold in one gym, so the request carries no "everywhere".
    // ASharedPlanAsksWhereAndDeletesEverywhere covers the other case.
    EXPECT_FALSE(deletes.first().queryValue("everywhere").has_value());
    const int before = bundles();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("appDialogConfirm")) != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Piano disattivato"); }));
    // The whole body is compared: switching off sends the flag alone, so no other field of the
    // plan can be overwritten on the way.
    EXPECT_EQ(lastBody(QStringLiteral("PUT"), QStringLiteral("/api/owner/subscription-plans/g1-plan-open-1m")),
              (QJsonObject{{"is_active", false}}));
    ASSERT_TRUE(bundleReloaded(before));
    ASSERT_TRUE(testsupport::waitUntil([&] { return planCardNamed(QStringLiteral("Open mensile")).pill == QStringLiteral("Disattivo"); }));
}

// A screen reader finds each card of the rows and each of its buttons
// named by the card, and presses them; the keyboard reaches a row, moves
// along its cards and works the one in hand; the zone's header is a
// button that folds the zone from the keyboard.
TEST_F(OwnerProductsZoneTest, TheCardsAndTheirButtonsAreReachedByAScreenReaderAndTheKeyboard) {
    ASSERT_TRUE(opened());
    showZone();
    // The cards are painted inside one widget and are no widgets themselves, so a screen reader
    // can find them only through the row's accessible children. This gathers the names of those
    // that are buttons.
    const auto namesOf = [](QWidget* row) {
        QStringList out;
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(row);
        for (int i = 0; read && i < read->childCount(); ++i)
            if (QAccessibleInterface* item = read->child(i); item && item->role() == QAccessible::Button) out << item->text(QAccessible::Name);
        return out;
    };
    const QStringList offers = namesOf(offersRow());
    for (const char* name : {"Elimina Porta un amico", "Pausa: Porta un amico", "Utilizzi di Porta un amico", "Aggiungi offerta"})
        EXPECT_TRUE(offers.contains(QString::fromUtf8(name))) << name << " in " << offers.join(" | ").toStdString();
    // The anchor and the comma pick out the card alone: its name starts with the title, while the
    // names of its buttons put the action first.
    EXPECT_EQ(offers.filter(QRegularExpression(QStringLiteral("^Porta un amico, "))).size(), 1) << "the card itself";
    const QStringList plans = namesOf(plansRow());
    EXPECT_TRUE(plans.contains(QStringLiteral("Elimina Open mensile")));
    EXPECT_FALSE(plans.filter(QRegularExpression(QStringLiteral("^(Pausa|Utilizzi)"))).size()) << "a plan has neither";

    // The screen reader's press on "Pausa" does what a tap does.
    const QString path = QStringLiteral("/api/owner/offers/g1-offer-amico");
    // Goes through the accessibility interface and not the mouse, so the action a screen reader
    // triggers is tested itself. The PUT it causes is the one a tap on "Pausa" sends.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(offersRow());
    for (int i = 0; i < read->childCount(); ++i)
        if (read->child(i)->text(QAccessible::Name) == QStringLiteral("Pausa: Porta un amico"))
            read->child(i)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("PUT"), path) == 1; }));
    EXPECT_EQ(lastBody(QStringLiteral("PUT"), path), (QJsonObject{{"is_active", false}}));
    ASSERT_TRUE(testsupport::waitUntilQuiet());

    // The keyboard along the plans' row: the ring on the card in hand, the ends held.
    CarouselRow* row = plansRow();
    ASSERT_TRUE(row);
    const int last = int(row->cards().size()) - 1;
    // The reason matters: focus given as if by Tab is expected to show the ring that a keyboard
    // user needs.
    row->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(focus_ring::visible(row));
    // The keys are pressed in this order and each starts where the one before ended. Right at the
    // last card and Left at the first stay put, so the row does not wrap round; the final Right
    // leaves card 1 in hand.
    const struct {
        Qt::Key key;
        int current;
    } moves[] = {{Qt::Key_End, last}, {Qt::Key_Right, last}, {Qt::Key_Home, 0}, {Qt::Key_Left, 0}, {Qt::Key_Right, 1}};
    for (const auto& m : moves) {
        QTest::keyClick(row, m.key);
        EXPECT_EQ(row->currentCard(), m.current) << "after key " << int(m.key);
    }
    // Delete on "Open mensile" asks first, as its bin does; "Annulla" takes it back.
    const int open = planIndex(QStringLiteral("Open mensile"));
    ASSERT_GE(open, 0);
    while (row->currentCard() < open) QTest::keyClick(row, Qt::Key_Right);
    QTest::keyClick(row, Qt::Key_Delete);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("appDialogConfirm")) != nullptr; }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("productsPlanSheet")));
    // Delete on the keyboard follows the same path as the bin: a question first, and no request
    // until it is answered.
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), QStringLiteral("/api/owner/subscription-plans/g1-plan-open-1m")), 0) << "nothing before the answer";
    ASSERT_TRUE(press(QStringLiteral("appDialogCancel")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("appDialogConfirm")) == nullptr; }));
    // Enter on the last card (the add card) opens a new plan's editor.
    QTest::keyClick(row, Qt::Key_End);
    // Enter works on the card in hand, so it is moved to the add card with End just before.
    QTest::keyClick(row, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPlanSheet")) != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("productsPlanCancel")) || tapBox(QStringLiteral("productsPlanCancel")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPlanSheet")) == nullptr; }));

    // The zone's header: a button named with its state; Space folds the zone.
    QWidget* header = nullptr;
    for (QWidget* h : allShown<QWidget>(QStringLiteral("ownerZoneHeader")))
        if (h->property("zoneTitle").toString() == QStringLiteral("Prodotti")) header = h;
    ASSERT_TRUE(header);
    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(header);
    ASSERT_TRUE(said);
    EXPECT_EQ(said->role(), QAccessible::Button);
    // The name joins the title, the subtitle and whether the zone is open, so the state is heard
    // without a separate property.
    EXPECT_EQ(said->text(QAccessible::Name), QStringLiteral("Prodotti, Piani e offerte promozionali, aperta"));
    header->setFocus(Qt::TabFocusReason);
    QTest::keyClick(header, Qt::Key_Space);
    ASSERT_TRUE(testsupport::waitUntil([&] { return plansRow() == nullptr; })) << "folded";
}

// From the keyboard, at the wide and the compact size: Tab goes through the
// whole zone in one run from its header, "+ Nuovo pacchetto" and the pack
// requests' buttons among its stops (the packs card, filled once its own
// read is in, stays where it stands, not after the side bar), and a whole
// round of Tab reaches every control of the dashboard.
TEST_F(OwnerProductsZoneTest, TabGoesThroughTheWholeZoneInOneRunAndReachesEveryControlOfThePage) {
    ASSERT_TRUE(opened());
    // Qt gives a focus widget only for the active window. Without this, the Tab presses below
    // would have no widget to go to.
    app->activateWindow();
    QApplication::setActiveWindow(app.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get(), testsupport::kWaitMs));
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        app->resize(size);
        // Changing the size lays the page out again, so the packs list is awaited before any
        // widget of this round is looked up.
        ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPtPackList")) != nullptr; }));
        testsupport::waitUntilQuiet();
        showZone();
        QWidget* zone = shown<QWidget>(QStringLiteral("ownerProductsZone"));
        ASSERT_TRUE(zone);
        // A Tab stop is a visible, enabled widget whose policy contains the Tab bit. This is the
        // expected set; the walk with real key presses below is held against it.
        const auto stopsIn = [](QWidget* root) {
            QList<QWidget*> out;
            for (QWidget* w : root->findChildren<QWidget*>())
                if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) out.append(w);
            return out;
        };
        const QList<QWidget*> zoneStops = stopsIn(zone);
        QWidget* newPack = shown<QWidget>(QStringLiteral("productsNewPack"));
        ASSERT_TRUE(newPack && zoneStops.contains(newPack));
        ASSERT_TRUE(shown<QWidget>(QStringLiteral("productsPtAccept"))) << "the demo gym has pack requests waiting";
        QWidget* header = nullptr;
        for (QWidget* h : allShown<QWidget>(QStringLiteral("ownerZoneHeader")))
            if (h->property("zoneTitle").toString() == QStringLiteral("Prodotti")) header = h;
        ASSERT_TRUE(header);
        header->setFocus(Qt::TabFocusReason);
        const auto name = [](QWidget* w) {
            QAccessibleInterface* read = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
            return w ? w->objectName().toStdString() + " '" + (read ? read->text(QAccessible::Name).toStdString() : "") + "'"
                     : std::string("nothing");
        };
        // One run through the zone.
        QSet<QWidget*> run{header};
        // Stops at the first widget outside the zone. A control of the zone that is only reached
        // later, after other parts of the page, is therefore missing from the run and reported.
        // The limit of 200 keeps a chain that never leaves from looping forever.
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            ASSERT_TRUE(now) << "Tab " << i + 1 << " left the focus nowhere";
            if (!zone->isAncestorOf(now)) break;
            run.insert(now);
        }
        for (QWidget* stop : zoneStops)
            EXPECT_TRUE(run.contains(stop)) << name(stop) << " is not in the zone's run of Tab stops";
        if (!qEnvironmentVariable("MOVARA_SCREENSHOT_DIR").isEmpty()) {
            // (The ring on "+ Nuovo pacchetto" reached by Tab.)
            newPack->setFocus(Qt::TabFocusReason);
            page_focus::bringIntoView(newPack);
            keepShot(QStringLiteral("owner-new-pack-tab-%1x%2-%3.png")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(ClientColors::isLight() ? QStringLiteral("light") : QStringLiteral("dark")));
            header->setFocus(Qt::TabFocusReason);
            for (int i = 0; i < 200 && QApplication::focusWidget() && zone->isAncestorOf(QApplication::focusWidget()); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Shift+Tab back onto "+ Nuovo pacchetto" from below: it comes into
        // view clear of the compact shell's corner icons.
        {
            // Finds the next widget in the focus chain that takes Tab, since that is where
            // Shift+Tab has to start in order to land on the button.
            QWidget* after = newPack->nextInFocusChain();
            while (after && !(after->focusPolicy() & Qt::TabFocus)) after = after->nextInFocusChain();
            ASSERT_TRUE(after && zone->isAncestorOf(after));
            QScrollArea* body = dash()->body();
            ASSERT_TRUE(body && body->widget());
            QScrollBar* bar = body->verticalScrollBar();
            const int packY = newPack->mapTo(body->widget(), QPoint()).y();
            // Scrolls so far that the button ends 40 scaled pixels above the top edge, as far as
            // the page allows. It then starts out of view, and seeing it afterwards proves that
            // the focus brought it back.
            bar->setValue(std::min(bar->maximum(), packY + newPack->height() + px(40)));
            ASSERT_TRUE(testsupport::waitUntilQuiet());
            after->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(testsupport::waitUntilQuiet());
            QTest::keyClick(after, Qt::Key_Backtab);
            ASSERT_EQ(QApplication::focusWidget(), newPack);
            ASSERT_TRUE(testsupport::waitUntilQuiet());
            // The button, the viewport and the icons have different parents, so their rectangles
            // are mapped to the window before they are compared.
            const QRect chip(newPack->mapTo(app.get(), QPoint()), newPack->size());
            // The whole button has to be inside the visible part, not just an edge of it.
            EXPECT_TRUE(QRect(body->viewport()->mapTo(app.get(), QPoint()), body->viewport()->size()).contains(chip))
                << "not brought into view";
            for (QWidget* icons : allShown<QWidget>(QStringLiteral("shellIconTray")))
                EXPECT_FALSE(QRect(icons->mapTo(app.get(), QPoint()), icons->size()).intersects(chip))
                    << "\"+ Nuovo pacchetto\" lies under the corner icons";
            header->setFocus(Qt::TabFocusReason);
        }
        // A whole round reaches every control of the page.
        QSet<QWidget*> round(run);
        // Starts from the header again and goes on until the focus is back there. The stops of the
        // first run are already in the set, and the limit of 400 ends a walk that never returns.
        header->setFocus(Qt::TabFocusReason);
        QTest::keyClick(header, Qt::Key_Tab);
        for (int i = 0; i < 400 && QApplication::focusWidget() != header; ++i) {
            round.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // If the walk ended by its limit, the list of reached controls would be incomplete; this
        // tells that apart from a single control being missed.
        ASSERT_EQ(QApplication::focusWidget(), header) << "Tab never came round to the zone's header again";
        int stops = 0;
        for (QWidget* stop : stopsIn(dash())) {
            ++stops;
            EXPECT_TRUE(round.contains(stop)) << name(stop) << " is never reached by Tab";
        }
        // Guards the loop above: with an empty or very short list of stops it would pass without
        // having checked anything.
        EXPECT_GT(stops, 30);
    }
}

TEST_F(OwnerProductsZoneTest, ASharedPlanAsksWhereAndDeletesEverywhere) {
    ASSERT_TRUE(opened());
    showZone();
    // A plan nobody holds, sold in both gyms.
    backend.script(QStringLiteral("DELETE"), QStringLiteral("/api/owner/subscription-plans/shared-open-12m"), fake::Reply::empty(204), 1);
    // The plan is sold in both gyms, so the bin opens a sheet that asks where to delete, in place
    // of the plain confirm dialog.
    ASSERT_TRUE(tapCard(plansRow(), planIndex(QStringLiteral("Open annuale")), CarouselRow::Part::trash));
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("productScopeHere")));
    keepShot(QStringLiteral("owner-products-delete-scope.png"));
    EXPECT_TRUE(labelText(QStringLiteral("productDeleteScopeMessage")).contains(QStringLiteral("Movara Fitness Milano, Movara Fitness Torino")));
    const int before = bundles();
    ASSERT_TRUE(press(QStringLiteral("productScopeAll")));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return backend.count(QStringLiteral("DELETE"), QStringLiteral("/api/owner/subscription-plans/shared-open-12m")) == 1;
    }));
    // The choice "all" travels as a query value of the same DELETE, so one request covers both
    // gyms.
    EXPECT_EQ(backend.requests(QStringLiteral("DELETE"), QStringLiteral("/api/owner/subscription-plans/shared-open-12m"))
                  .first()
                  .queryValue("everywhere"),
              QStringLiteral("true"));
    ASSERT_TRUE(bundleReloaded(before)) << "a forced reload after the deletion";
}

TEST_F(OwnerProductsZoneTest, TwoQuickPauseTapsSendOnePutAFailureRollsBackAndAPauseReloads) {
    ASSERT_TRUE(opened());
    showZone();
    const int index = offerIndex(QStringLiteral("Porta un amico"));
    ASSERT_GE(index, 0);
    const QString path = QStringLiteral("/api/owner/offers/g1-offer-amico");
    // A refusal that is also held back gives the test two moments to look at: the change while the
    // request runs, and its undoing once the answer is in.
    backend.script(QStringLiteral("PUT"), path, fake::Reply::detail(400, QStringLiteral("Offerta bloccata")).heldBack(), 1);
    ASSERT_TRUE(tapCard(offersRow(), index, CarouselRow::Part::action));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    // The action now reads "Attiva" before the backend has answered, so the offer is shown as
    // paused from the tap on.
    EXPECT_EQ(offerCardNamed(QStringLiteral("Porta un amico")).action, QStringLiteral("Attiva")) << "the change shows at once";
    ASSERT_TRUE(tapCard(offersRow(), index, CarouselRow::Part::action));
    // The second tap falls on a card that already shows the opposite action. It must not send the
    // opposite request while the first is open.
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), path), 1);
    EXPECT_EQ(lastBody(QStringLiteral("PUT"), path), (QJsonObject{{"is_active", false}}));
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Offerta bloccata"); }));
    // After the refusal the card is back at "Pausa", the state from before the tap.
    EXPECT_EQ(offerCardNamed(QStringLiteral("Porta un amico")).action, QStringLiteral("Pausa"));

    // Accepted: the bundle is fetched again and brings the offer's new state.
    const int before = bundles();
    ASSERT_TRUE(tapCard(offersRow(), offerIndex(QStringLiteral("Porta un amico")), CarouselRow::Part::action));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("PUT"), path) == 2; }));
    // The second attempt sends false again. Had the rollback changed only the label, the switch
    // would now be turned the other way.
    EXPECT_EQ(lastBody(QStringLiteral("PUT"), path), (QJsonObject{{"is_active", false}}));
    ASSERT_TRUE(bundleReloaded(before)) << "a forced reload after the pause";
    ASSERT_TRUE(testsupport::waitUntil([&] { return offerCardNamed(QStringLiteral("Porta un amico")).pill == QStringLiteral("In pausa"); }));
}

// The editors' own header: the switch waits for its answer and keeps its
// state when refused; the delete button closes the sheet and asks first.
TEST_F(OwnerProductsZoneTest, TheEditorsSwitchWaitsForItsAnswerAndTheirDeleteAsksFirst) {
    ASSERT_TRUE(opened());
    showZone();
    // One table for both editors, as their headers follow the same rules. "names" is the common
    // start of the object names, so "Toggle", "Delete" and "Sheet" can be added to it.
    const struct {
        const char* what;
        bool plan;
        QString title;
        QString path;
        QString names;
        QString noun;
        bool detailShown;  // the offer's switch says the detail, the plan's "Errore: " before it
    } cases[] = {
        {"plan", true, QStringLiteral("Open mensile"),
         QStringLiteral("/api/owner/subscription-plans/g1-plan-open-1m"), QStringLiteral("productsPlan"), QStringLiteral("piano"), false},
        {"offer", false, QStringLiteral("Porta un amico"), QStringLiteral("/api/owner/offers/g1-offer-amico"),
         QStringLiteral("productsOffer"), QStringLiteral("offerta"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CarouselRow* row = c.plan ? plansRow() : offersRow();
        ASSERT_TRUE(row);
        // Stays -1 when no card has the title, and tapCard() then gives false.
        int index = -1;
        for (int i = 0; i < row->cards().size(); ++i)
            if (row->cards().at(i).title == c.title) index = i;
        ASSERT_TRUE(tapCard(row, index));
        // Looks the dot up on each call, so it can be used inside a wait while the sheet is
        // rebuilt. A missing dot reads as off.
        const auto dotOn = [&] {
            auto* dot = shown<QWidget>(QStringLiteral("productsSheetDot"));
            return dot && dot->property("active").toBool();
        };
        auto* toggle = shown<AppActionIconButton>(c.names + QStringLiteral("Toggle"));
        ASSERT_TRUE(toggle);
        // The tooltip names what a press will do and not the present state: an active plan shows
        // "Disattiva".
        EXPECT_EQ(toggle->toolTip(), QStringLiteral("Disattiva ") + c.noun);
        EXPECT_TRUE(dotOn());

        // Refused: one request for two taps, the state kept, the reason said.
        backend.script(QStringLiteral("PUT"), c.path, fake::Reply::detail(400, QStringLiteral("Non ora")).heldBack(), 1);
        ASSERT_TRUE(press(c.names + QStringLiteral("Toggle")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
        auto* waiting = shown<AppActionIconButton>(c.names + QStringLiteral("Toggle"));
        ASSERT_TRUE(waiting);
        // Unlike the pause on the card, which shows the change at once, the switch in the sheet is
        // disabled and keeps its state until the answer arrives.
        EXPECT_FALSE(waiting->isEnabled()) << "the switch waits for its answer";
        waiting->activate();
        testsupport::waitUntilQuiet();
        EXPECT_EQ(backend.count(QStringLiteral("PUT"), c.path), 1);
        backend.releaseHeld();
        ASSERT_TRUE(testsupport::waitUntil([&] {
            auto* again = shown<AppActionIconButton>(c.names + QStringLiteral("Toggle"));
            return again && again->isEnabled();
        })) << "the switch reacts again";
        const QString said = c.detailShown ? QStringLiteral("Non ora") : QStringLiteral("Errore: Non ora");
        ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == said; })) << toastText().toStdString();
        EXPECT_TRUE(dotOn());

        // Accepted: the sheet and the zone follow, the bundle reloads.
        const int before = bundles();
        ASSERT_TRUE(press(c.names + QStringLiteral("Toggle")));
        // Two in all: the refused request and this one. The press on the disabled switch in
        // between added none.
        ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("PUT"), c.path) == 2; }));
        EXPECT_EQ(lastBody(QStringLiteral("PUT"), c.path), (QJsonObject{{"is_active", false}}));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !dotOn(); }));
        ASSERT_TRUE(shown<AppActionIconButton>(c.names + QStringLiteral("Toggle")));
        EXPECT_EQ(shown<AppActionIconButton>(c.names + QStringLiteral("Toggle"))->toolTip(), QStringLiteral("Attiva ") + c.noun);
        ASSERT_TRUE(bundleReloaded(before));

        // Delete: the sheet closes and the zone asks before anything is sent.
        ASSERT_TRUE(press(c.names + QStringLiteral("Delete")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<QWidget>(c.names + QStringLiteral("Sheet")); }));
        // Which question comes depends on whether the product is sold in several gyms, so either
        // one is accepted here.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return shown<QWidget>(QStringLiteral("appDialogConfirm")) || shown<QWidget>(QStringLiteral("productScopeHere"));
        }));
        EXPECT_EQ(backend.count(QStringLiteral("DELETE"), c.path), 0);
        // press() gives false when no such button is shown, and the cancel button of the gym
        // question is then tried.
        if (!press(QStringLiteral("appDialogCancel"))) {
            ASSERT_TRUE(press(QStringLiteral("productScopeCancel")));
        }
        // The next round taps a card, so the zone is brought back into view.
        showZone();
    }
}

TEST_F(OwnerProductsZoneTest, ReviveForThirtyDaysEndsOnTheLocalDay) {
    ASSERT_TRUE(opened());
    showZone();
    const int index = offerIndex(QStringLiteral("Black Friday"));
    ASSERT_GE(index, 0);
    ASSERT_TRUE(tapCard(offersRow(), index, CarouselRow::Part::action));
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("productsReviveSheet")));
    keepShot(QStringLiteral("owner-products-revive.png"));
    const int before = bundles();
    ASSERT_TRUE(press(QStringLiteral("productsRevive30")));
    const QString path = QStringLiteral("/api/owner/offers/g1-offer-blackfriday");
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("PUT"), path) == 1; }));
    // The expected day comes from the test's own clock, as the program's does, and not from the
    // machine's date. The body holds the switch and the new expiry together, since a revived offer
    // needs both.
    EXPECT_EQ(lastBody(QStringLiteral("PUT"), path),
              (QJsonObject{{"is_active", true},
                           {"expires_at", QString(clock.localToday().addDays(30).toString(Qt::ISODate) + QStringLiteral("T23:59:59"))}}));
    ASSERT_TRUE(bundleReloaded(before));
    ASSERT_TRUE(testsupport::waitUntil([&] { return offerCardNamed(QStringLiteral("Black Friday")).pill == QStringLiteral("Attiva"); }));
}

TEST_F(OwnerProductsZoneTest, TheClientsPackRequestIsPaidAtTheDeskOnce) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPtRequest")) != nullptr; }));
    auto* request = shown<QWidget>(QStringLiteral("productsPtRequest"));
    const QString id = request->property("requestId").toString();
    const QString path = QStringLiteral("/api/staff/pt-packs/requests/") + id + QStringLiteral("/accept");
    // Held back, so that the request is still open while the buttons are looked at and pressed a
    // second time.
    backend.script(QStringLiteral("POST"), path, fake::Reply::json(QJsonObject{{"status", "active"}}).heldBack(), 1);
    ASSERT_TRUE(press(QStringLiteral("productsPtAccept")));
    // The amount is asked first; nothing goes before "Conferma incasso".
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("appDialogConfirm")) != nullptr; }));
    // Cash cannot be taken back by a tap, so the first press only opens the question with the
    // amount.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), path), 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("appDialogConfirm")) != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    // While it runs the buttons wait; a second tap records nothing.
    for (auto* b : allShown<AppActionButton>(QStringLiteral("productsPtAccept")))
        if (b->parentWidget()->property("requestId").toString() == id) {
            // The list is searched by the request's id because there are other requests with the
            // same button names. The running one says "Attendi…" in place of its usual label.
            EXPECT_EQ(b->label(), QStringLiteral("Attendi…"));
            b->activate();
        }
    testsupport::waitUntilQuiet();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), path), 1);
    EXPECT_EQ(lastBody(QStringLiteral("POST"), path).value("method").toString(), QStringLiteral("cash"));
    // A key goes with the payment so that a repeated request can be recognised as the same one.
    // Its value is not checked, only that there is one.
    EXPECT_FALSE(lastBody(QStringLiteral("POST"), path).value("idempotency_key").toString().isEmpty());
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Pacchetto attivato e incasso registrato"); }));
}

// The payment is recorded but its answer is lost: not known, the request
// stays with "Verifica" instead of "Incassato", and "Verifica" reads the
// pending requests: recorded once, nothing sent again.
TEST_F(OwnerProductsZoneTest, ALostAnswerToAPaidPackRequestIsNotKnownUntilVerifica) {
    QString id, path;
    ASSERT_NO_FATAL_FAILURE(loseTheFirstAcceptAnswer(id, path));
    // The rows are searched by id, as other requests stay in the list whatever happens to this
    // one.
    bool stays = false;
    for (QWidget* r : allShown<QWidget>(QStringLiteral("productsPtRequest"))) stays = stays || r->property("requestId").toString() == id;
    EXPECT_TRUE(stays) << "not shown paid before the backend said so";
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPtVerify")) != nullptr; }));
    // "Verifica" is a read. It finds that the request no longer waits and says so, without
    // touching the payment.
    ASSERT_TRUE(press(QStringLiteral("productsPtVerify")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Verificato: l'incasso risulta registrato e il pacchetto attivato."); }))
        << toastText().toStdString();
    // Sent and recorded are checked apart: one POST left the program, and the backend applied one.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), path), 1) << "read, never sent again";
    EXPECT_EQ(backend.appliedKeys(QStringLiteral("POST"), path), 1) << "recorded once";
}

// The same lost answer, and the program stops before "Verifica". Started
// again, the owner's card reads the pending requests: that request no longer
// waits, so the sale was taken and its intent ends (nothing left unsettled
// with no card to show it), without sending it again.
TEST_F(OwnerProductsZoneTest, APackSaleTakenWhileItsAnswerWasLostEndsWhenTheCardReadsTheRequestsAfterARestart) {
    QString id, path;
    ASSERT_NO_FATAL_FAILURE(loseTheFirstAcceptAnswer(id, path));
    // The intent to take this payment is stored as "unknown": started, with no answer to close it.
    // That record is what has to outlive the restart.
    ASSERT_TRUE(session->container().read(moneyIntentsProvider)->unknown(pt_pack_requests::acceptIntent(id)));

    // The window goes first and pending events are run, and only then is the session restarted, so
    // that no widget is left working with the old one.
    app.reset();
    QCoreApplication::processEvents();
    session->restart();
    session->settled();
    // Read from the container after the restart, so the check below sees what was loaded again and
    // not the object from before.
    const std::shared_ptr<MoneyIntentStore> kept = session->container().read(moneyIntentsProvider);
    ASSERT_TRUE(kept->unknown(pt_pack_requests::acceptIntent(id))) << "kept on disk through the restart";
    // Counted before the program starts, so that the first read by the new card is seen as an
    // increase.
    const int readsBefore = backend.count(QStringLiteral("GET"), QStringLiteral("/api/staff/pt-packs/requests"));
    startApp();
    // The stored session may already lead to the owner's page. Signing in is needed only if it did
    // not.
    if (!router() || router()->location() != QStringLiteral("/owner")) { ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner"))); }
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return dash() && !dash()->loading() && plansRow(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPtPackList")) != nullptr; }));
    showZone();
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("GET"), QStringLiteral("/api/staff/pt-packs/requests")) > readsBefore; }));
    testsupport::waitUntilQuiet();
    // The intent is gone altogether and not just marked as known. The card can conclude this
    // because the request is missing from the list of pending ones it has just read.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !kept->contains(pt_pack_requests::acceptIntent(id)); }))
        << "its request is gone: the sale was taken, the intent ends";
    EXPECT_EQ(backend.count(QStringLiteral("POST"), path), 1) << "settled by the read, never sent again";
    EXPECT_EQ(backend.appliedKeys(QStringLiteral("POST"), path), 1) << "recorded once";
}

}  // namespace owner_products_zone_test

namespace owner_products_zone_test {

// Adds what the editors need: opening a new offer, choosing a target, and a picture on disk for
// the banner. The order of calls is that of the base fixture.
class OwnerProductsEditorsTest : public OwnerProductsZoneTest {
protected:
    void TearDown() override {
        setFileDialogForTesting({});
        OwnerProductsZoneTest::TearDown();
    }
    // Fetched from the present container on each call, so after a sign-in as somebody else it is
    // the service for that user.
    std::shared_ptr<PtPackService> packs() { return session->container().read(ptPackServiceProvider); }
    bool openNewOffer() {
        // Tries the control as a pressable first and falls back to a real click on the chip, then
        // waits for the sheet in both cases.
        if (!press(QStringLiteral("productsNewOffer"))) {
            auto* chip = shown<QWidget>(QStringLiteral("productsNewOffer"));
            if (!chip) return false;
            QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
            testsupport::waitUntilQuiet();
        }
        return testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsOfferSheet")) != nullptr; });
    }
    bool tapWidget(QWidget* w) {
        // Takes the widget itself, so a lookup can be passed straight in; a null result turns into
        // false.
        if (!w) return false;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        return testsupport::waitUntilQuiet();
    }
    // The target picker's segment with this label.
    bool chooseTarget(const QString& label) {
        auto* picker = shown<QWidget>(QStringLiteral("productsOfferTarget"));
        if (!picker) return false;
        // The segments have no names of their own, so the one wanted is found by its text. The
        // click goes to the label's parent, which is the segment.
        for (QLabel* l : picker->findChildren<QLabel*>())
            if (l->text() == label) return tapWidget(l->parentWidget());
        return false;
    }
    QString writePicture(const QString& name, const char* format) {
        // A small one-colour picture in the temporary folder. The format is passed explicitly, so
        // it does not depend on the ending of the name.
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(QColor(240, 120, 30));
        const QString path = QDir::temp().filePath(name);
        image.save(path, format);
        return path;
    }
};

TEST_F(OwnerProductsEditorsTest, AMixedOfferWithCouponAndBannerUploadsThePictureFirst) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(openNewOffer());
    ASSERT_TRUE(chooseTarget(QStringLiteral("Misto")));
    // A mixed offer needs both halves, so the plan field and the list of trainers are shown
    // together.
    ASSERT_TRUE(shown<QWidget>(QStringLiteral("productsOfferPlan"))) << "mixed: plan and trainers";
    auto* trainers = shown<TrainerMultiSelect>(QStringLiteral("productsOfferTrainers"));
    ASSERT_TRUE(trainers);
    ASSERT_FALSE(trainers->chips().isEmpty());
    ASSERT_TRUE(type(QStringLiteral("productsOfferTitle"), QStringLiteral("Estate insieme")));
    ASSERT_TRUE(type(QStringLiteral("productsOfferDescription"), QStringLiteral("Piano e sessioni PT")));
    ASSERT_TRUE(type(QStringLiteral("productsOfferDiscount"), QStringLiteral("12,5")));
    // The header pill follows the typing. The comma in "12,5" is read as a decimal and comes back
    // as a point in the percentage.
    EXPECT_EQ(shown<QWidget>(QStringLiteral("productsOfferPill"))->property("label").toString(), QStringLiteral("-12.5%"));
    ASSERT_TRUE(type(QStringLiteral("productsOfferCoupon"), QStringLiteral("estate25")));
    // Without a trainer the save is refused.
    ASSERT_TRUE(press(QStringLiteral("productsOfferSave")));
    // This refusal comes from the form's own check, before any request, which the count on the
    // next line confirms.
    EXPECT_EQ(toastText(), QStringLiteral("Seleziona almeno un trainer"));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kOffers), 0);
    ASSERT_TRUE(tapWidget(shown<TrainerMultiSelect>(QStringLiteral("productsOfferTrainers"))->chips().first()));
    // The id is read from the chip that was tapped and later compared with what is sent, so the
    // test does not depend on who is first in the demo team.
    const QString trainerId = shown<TrainerMultiSelect>(QStringLiteral("productsOfferTrainers"))->chips().first()->trainerId();
    // Publishing fills the banner from the form; a PNG goes up before the offer.
    shown<AppSwitch>(QStringLiteral("productsOfferPublish"))->toggle();
    testsupport::waitUntilQuiet();
    EXPECT_TRUE(shown<AppSwitch>(QStringLiteral("productsOfferPublish"))->isOn()) << "the switch shows what it did";
    auto* banner = shown<BannerEditorPanel>(QStringLiteral("productsOfferBanner"));
    ASSERT_TRUE(banner);
    const QString png = writePicture(QStringLiteral("promo-estate.png"), "PNG");
    // Has to be set before pickImage(), which asks for a file at once. The path is captured by
    // value, so the function does not depend on a local variable.
    setFileDialogForTesting([png](const FileDialogRequest&) { return QStringList{png}; });
    banner->pickImage();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("bannerPickedPicture")) != nullptr; }));
    keepShot(QStringLiteral("owner-products-offer-editor.png"));
    const int before = bundles();
    ASSERT_TRUE(press(QStringLiteral("productsOfferSave")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("POST"), kOffers) == 1; }));
    const QJsonObject sent = lastBody(QStringLiteral("POST"), kOffers);
    EXPECT_EQ(sent.value("offer_target").toString(), QStringLiteral("mixed"));
    EXPECT_EQ(sent.value("coupon_code").toString(), QStringLiteral("ESTATE25"));
    EXPECT_EQ(sent.value("discount_value").toDouble(), 12.5);
    EXPECT_TRUE(sent.value("is_active").toBool()) << "published: created active";
    // The trainer goes out with an explicit null for the offering, the same shape that the
    // OfferBodies test expects.
    EXPECT_EQ(sent.value("trainers").toArray(),
              (QJsonArray{QJsonObject{{"trainer_id", trainerId}, {"trainer_offering_id", QJsonValue::Null}}}));
    // The banner's texts were never typed: publishing took the headline from the title and the
    // second line from the description.
    EXPECT_EQ(sent.value("banner_headline").toString(), QStringLiteral("Estate insieme"));
    EXPECT_EQ(sent.value("banner_subhead").toString(), QStringLiteral("Piano e sessioni PT"));
    // The picked file was a local path and the body holds a web address. The upload must have
    // ended before the offer was sent, or there would be no address to put in.
    EXPECT_TRUE(sent.value("banner_image_url").toString().startsWith(QStringLiteral("http"))) << sent.value("banner_image_url").toString().toStdString();
    EXPECT_TRUE(sent.value("plan_id").isString());
    ASSERT_TRUE(bundleReloaded(before));
    ASSERT_TRUE(testsupport::waitUntil([&] { return offerIndex(QStringLiteral("Estate insieme")) >= 0; }));
}

TEST_F(OwnerProductsEditorsTest, ACouponConflictShowsAtTheCouponFieldAndClearsWhenTyped) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(openNewOffer());
    ASSERT_TRUE(type(QStringLiteral("productsOfferTitle"), QStringLiteral("Doppione")));
    ASSERT_TRUE(type(QStringLiteral("productsOfferDiscount"), QStringLiteral("10")));
    // Typed in small letters on purpose. The code is put in capitals before it is sent, so it
    // meets the existing one, and the error names it as "AMICO20".
    ASSERT_TRUE(type(QStringLiteral("productsOfferCoupon"), QStringLiteral("amico20")));  // the demo's "Porta un amico"
    ASSERT_TRUE(press(QStringLiteral("productsOfferSave")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsCouponStrip")) != nullptr; }));
    auto* coupon = shown<products::ModalInput>(QStringLiteral("productsOfferCoupon"));
    // The conflict is known only once the backend answers, yet it is shown at the coupon field and
    // not just as a general message, so the user sees what to change.
    ASSERT_TRUE(coupon && coupon->error());
    EXPECT_TRUE(coupon->error()->contains(QStringLiteral("AMICO20")));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("productsOfferSheet"))) << "the sheet stays open";
    ASSERT_TRUE(type(QStringLiteral("productsOfferCoupon"), QStringLiteral("amico21")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("productsCouponStrip")));
    // The error belongs to the text that was refused. One changed character is enough to remove
    // it, without waiting for a new save.
    EXPECT_FALSE(coupon->error());
}

TEST_F(OwnerProductsEditorsTest, AnUnreadableDiscountIsRefusedAtItsField) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(openNewOffer());
    ASSERT_TRUE(type(QStringLiteral("productsOfferTitle"), QStringLiteral("Sconto strano")));
    ASSERT_TRUE(type(QStringLiteral("productsOfferDiscount"), QStringLiteral("abc")));
    ASSERT_TRUE(press(QStringLiteral("productsOfferSave")));
    auto* field = shown<products::ModalInput>(QStringLiteral("productsOfferDiscount"));
    // The refusal belongs to the field, so the same two things are checked as for the plan's
    // price: the error is set there, and the form has scrolled to it.
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->error().has_value());
    EXPECT_TRUE(inSight(field)) << "the refused discount is seen";
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kOffers), 0);
}

TEST_F(OwnerProductsEditorsTest, PackBodiesCarryNullsAndAClearedExpiry) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(tapWidget(shown<QWidget>(QStringLiteral("productsNewPack"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPtPackSheet")) != nullptr; }));
    ASSERT_TRUE(type(QStringLiteral("productsPtName"), QStringLiteral("8 sessioni funzionale")));
    ASSERT_TRUE(type(QStringLiteral("productsPtSessions"), QStringLiteral("8")));
    ASSERT_TRUE(type(QStringLiteral("productsPtPrice"), QStringLiteral("1.234,50")));
    ASSERT_TRUE(press(QStringLiteral("productsPtSave")));
    // A thousands separator is refused here as in the plan editor, so "1.234,50" cannot be taken
    // for 1,23 or 123450.
    EXPECT_EQ(labelText(QStringLiteral("productsPtError")), QStringLiteral("Inserisci un prezzo valido"));
    ASSERT_TRUE(type(QStringLiteral("productsPtPrice"), QStringLiteral("280")));
    // 280 over 8 sessions is 35,00. The hint follows the typing, before anything is saved.
    EXPECT_EQ(labelText(QStringLiteral("productsPtUnitHint")), QStringLiteral("35,00 € a sessione"));
    keepShot(QStringLiteral("owner-products-pack-editor.png"));
    ASSERT_TRUE(press(QStringLiteral("productsPtSave")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("POST"), QStringLiteral("/api/owner/pt-packs")) == 1; }));
    const QJsonObject created = lastBody(QStringLiteral("POST"), QStringLiteral("/api/owner/pt-packs"));
    // What was left empty is sent as null. isNull() is false for an absent key, so these lines
    // also show that the keys are there.
    EXPECT_TRUE(created.value("description").isNull());
    EXPECT_TRUE(created.value("validity_days").isNull());
    EXPECT_TRUE(created.value("trainer_ids").isNull());
    EXPECT_EQ(created.value("price").toDouble(), 280.0);

    // The demo's 10-session pack has an expiry and a trainer: clearing both.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<QWidget>(QStringLiteral("productsPtPackSheet")); }));
    auto* list = shown<QWidget>(QStringLiteral("productsPtPackList"));
    ASSERT_TRUE(list);
    // The list paints its packs itself, so a pack is opened by a click at a point. The offsets are
    // scaled with the interface and fall on the first pack.
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(px(40), px(30)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPtPackSheet")) != nullptr; }));
    ASSERT_TRUE(type(QStringLiteral("productsPtValidity"), QString()));
    // A pack limited to certain trainers has their chips selected as it opens. Taking the
    // selection away makes it valid with the whole team.
    for (TrainerChip* chip : shown<TrainerMultiSelect>(QStringLiteral("productsPtTrainers"))->chips())
        if (chip->isSelected()) tapWidget(chip);
    ASSERT_TRUE(press(QStringLiteral("productsPtSave")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("PATCH"), QStringLiteral("/api/owner/pt-packs/pk-10")) == 1; }));
    const QJsonObject patched = lastBody(QStringLiteral("PATCH"), QStringLiteral("/api/owner/pt-packs/pk-10"));
    // Leaving the key out of a PATCH would mean "unchanged", so clearing the expiry needs the key
    // with null in it.
    EXPECT_TRUE(patched.contains("validity_days") && patched.value("validity_days").isNull()) << "the old expiry is cleared";
    // Trainers are cleared by a flag of their own, and the list of ids is then left out, so the
    // two cannot say different things.
    EXPECT_TRUE(patched.value("clear_trainers").toBool());
    EXPECT_FALSE(patched.contains("trainer_ids"));
}

// What the pack editor shows as it opens: a new pack, the demo's 10-session pack and an
// inactive pack whose validity is 0 (no expiry).
TEST_F(OwnerProductsEditorsTest, ThePackEditorOpensWithItsDefaults) {
    ASSERT_TRUE(opened());
    showZone();
    int eligible = 0;
    // Works out the expected number of chips from the bundle: members whose role is "trainer" and
    // those with no role at all. Other roles are left out.
    for (const QJsonObject& m : dash()->bundle().trainers) {
        const QJsonValue role = m.value("role");
        if (role.isUndefined() || role.isNull() || role.toString() == QLatin1String("trainer")) ++eligible;
    }
    ASSERT_GT(eligible, 0);
    // Not a pack of the backend: it is handed straight to the editor, so the rare mix of an
    // inactive state, a validity of 0 and no trainer list can be shown without changing the demo.
    const QJsonObject inactive{{"id", "pk-old"}, {"name", "Vecchio pacchetto"}, {"sessions", 5}, {"price", 185.5},
                               {"validity_days", 0}, {"description", "Solo mattina"}, {"is_active", false}};
    const struct {
        const char* name;
        std::function<bool()> open;
        QString title;
        QString packName, sessions, price, validity, description;
        int selectedTrainers;
        bool editing, active;
        QString unitHint;  // empty: none shown
    } cases[] = {
        {"new pack", [&] { return tapWidget(shown<QWidget>(QStringLiteral("productsNewPack"))); }, "Nuovo Pacchetto PT", "", "", "",
         "", "", 0, false, true, ""},
        {"the demo's 10-session pack",
         [&] {
             auto* list = shown<QWidget>(QStringLiteral("productsPtPackList"));
             if (!list) return false;
             QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(px(40), px(30)));
             return testsupport::waitUntilQuiet();
         },
         "Modifica Pacchetto PT", "10 sessioni PT", "10", "350,00", "90", "", 1, true, true, "35,00 € a sessione"},
        {"an inactive pack without expiry",
         [&] {
             // Validity 0 opens as an empty field, because it means no expiry. The unit price is
             // 185.5 / 5 = 37,10.
             products::_showPtPackModal(*dash(), inactive);
             return true;
         },
         "Modifica Pacchetto PT", "Vecchio pacchetto", "5", "185,50", "", "Solo mattina", 0, true, false, "37,10 € a sessione"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.open());
        ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPtPackSheet")) != nullptr; }));
        testsupport::waitUntilQuiet();
        EXPECT_EQ(labelText(QStringLiteral("productsSheetTitle")), c.title);
        const auto textOf = [&](const char* field) {
            auto* input = shown<products::ModalInput>(QString::fromLatin1(field));
            return input ? input->text() : QStringLiteral("<none>");
        };
        EXPECT_EQ(textOf("productsPtName"), c.packName);
        EXPECT_EQ(textOf("productsPtSessions"), c.sessions);
        EXPECT_EQ(textOf("productsPtPrice"), c.price);
        EXPECT_EQ(textOf("productsPtValidity"), c.validity);
        EXPECT_EQ(textOf("productsPtDescription"), c.description);
        // An empty expected text stands for no hint at all: a new pack has neither sessions nor
        // price to divide.
        EXPECT_EQ(labelText(QStringLiteral("productsPtUnitHint")), c.unitHint);
        auto* trainers = shown<TrainerMultiSelect>(QStringLiteral("productsPtTrainers"));
        ASSERT_TRUE(trainers);
        EXPECT_EQ(trainers->chips().size(), eligible) << "the team's trainers";
        int selected = 0;
        for (TrainerChip* chip : trainers->chips()) selected += chip->isSelected() ? 1 : 0;
        EXPECT_EQ(selected, c.selectedTrainers);
        // The sentence under the chips changes with the selection, as an empty one does not mean
        // "nobody" but the whole team.
        EXPECT_TRUE(anyLabelReads(c.selectedTrainers == 0 ? QStringLiteral("Nessuna selezione = il pacchetto vale con tutti i trainer.")
                                                           : QStringLiteral("Il pacchetto vale solo con i trainer selezionati.")));
        auto* dot = shown<QWidget>(QStringLiteral("productsSheetDot"));
        ASSERT_TRUE(dot);
        EXPECT_EQ(dot->property("active").toBool(), c.active);
        auto* active = shown<AppSwitch>(QStringLiteral("productsPtActive"));
        // A new pack is created on sale, so there is no switch to show until it exists. The same
        // goes for the delete button below.
        EXPECT_EQ(active != nullptr, c.editing) << "the switch only for an existing pack";
        if (active) {
            EXPECT_EQ(active->isOn(), c.active);
            EXPECT_TRUE(anyLabelReads(c.active ? QStringLiteral("In vendita al banco")
                                               : QStringLiteral("Nascosto al banco, chi lo ha già lo usa")));
        }
        EXPECT_EQ(shown<QWidget>(QStringLiteral("productsPtDelete")) != nullptr, c.editing);
        EXPECT_FALSE(shown<QWidget>(QStringLiteral("productsPtError"))) << "no error as it opens";
        auto* save = shown<AppActionButton>(QStringLiteral("productsPtSave"));
        ASSERT_TRUE(save);
        EXPECT_EQ(save->label(), c.editing ? QStringLiteral("Salva Modifiche") : QStringLiteral("Crea Pacchetto"));
        EXPECT_TRUE(save->isEnabled());

        // Each case opens its own sheet, so this one is closed and awaited first; otherwise the
        // next lookups could find the old one.
        ASSERT_TRUE(closeTopModalEntryForTest());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<QWidget>(QStringLiteral("productsPtPackSheet")); }));
    }
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/owner/pt-packs")), 0) << "opening sends nothing";
}

TEST_F(OwnerProductsEditorsTest, ARefusedPackSaveKeepsTheSheetWithWhatWasTyped) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(tapWidget(shown<QWidget>(QStringLiteral("productsNewPack"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPtPackSheet")) != nullptr; }));
    ASSERT_TRUE(type(QStringLiteral("productsPtName"), QStringLiteral("6 sessioni sera")));
    ASSERT_TRUE(type(QStringLiteral("productsPtSessions"), QStringLiteral("6")));
    ASSERT_TRUE(type(QStringLiteral("productsPtPrice"), QStringLiteral("240,00")));
    ASSERT_TRUE(type(QStringLiteral("productsPtValidity"), QStringLiteral("60")));
    // The pack editor says its refusals in the sheet's own error line, so the shared helper gets a
    // reader for that and the pack's own texts for a 500 and a lost connection.
    RefusalTexts texts{[this] { return labelText(QStringLiteral("productsPtError")); },
                       QStringLiteral("Impossibile salvare il pacchetto (errore 500)"),
                       QStringLiteral("Impossibile salvare il pacchetto (connessione non riuscita)")};
    refusalsKeepTheSheet(QStringLiteral("/api/owner/pt-packs"), QStringLiteral("productsPtSave"), QStringLiteral("productsPtPackSheet"),
                         QStringLiteral("Esiste già un pacchetto con questo nome"),
                         [&](const char* name) {
                             const auto textOf = [&](const char* field) {
                                 return shown<products::ModalInput>(QString::fromLatin1(field))->text();
                             };
                             EXPECT_EQ(textOf("productsPtName"), QStringLiteral("6 sessioni sera")) << name;
                             EXPECT_EQ(textOf("productsPtSessions"), QStringLiteral("6")) << name;
                             EXPECT_EQ(textOf("productsPtPrice"), QStringLiteral("240,00")) << name;
                             EXPECT_EQ(textOf("productsPtValidity"), QStringLiteral("60")) << name;
                             auto* save = shown<AppActionButton>(QStringLiteral("productsPtSave"));
                             ASSERT_TRUE(save) << name;
                             // The label changes while a save runs. Back at "Crea Pacchetto" and
                             // enabled, the button can be pressed again, which the next case does.
                             EXPECT_EQ(save->label(), QStringLiteral("Crea Pacchetto")) << name << ": no longer saving";
                             EXPECT_TRUE(save->isEnabled()) << name;
                             EXPECT_TRUE(inSight(shown<QWidget>(QStringLiteral("productsPtError")))) << name << ": the reason is seen";
                         },
                         texts);
    keepShot(QStringLiteral("owner-products-pack-refused.png"));
    // Three refusals, one request each: none was repeated by the program on its own.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/owner/pt-packs")), 3);
}

TEST_F(OwnerProductsEditorsTest, AMissedPackLoadRunsOnceMoreAfterTheOneInFlight) {
    ASSERT_TRUE(opened());
    showZone();
    const QString path = QStringLiteral("/api/owner/pt-packs");
    const int before = backend.count(QStringLiteral("GET"), path);
    // The held answer is an empty list on purpose. If packs are shown at the end, they can only
    // have come from the second load.
    backend.script(QStringLiteral("GET"), path, fake::Reply::json(QJsonArray()).heldBack(), 1);
    // The zone's state, kept for this dashboard. Reading it directly shows that the load is still
    // running, which the screen alone does not prove.
    products::ProductsZoneState& s = products::state(*dash());
    testsupport::run(dash()->_loadAll(false));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    EXPECT_TRUE(s.ptPacksLoading);
    // A pack saved meanwhile asks for the lists again.
    platform::runDetached(products::_loadPtPacks(*dash()));
    testsupport::waitUntilQuiet();
    // The call made during the load sends nothing yet; it is only remembered. Otherwise two
    // answers could arrive in the wrong order, and the older one would win.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), path), before + 1);
    backend.releaseHeld();
    // As soon as the first load ends, the remembered one runs. The number is exactly two, so
    // several wishes do not turn into a chain of loads here.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("GET"), path) == before + 2; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !products::state(*dash()).ptPacksLoading; }));
    EXPECT_FALSE(products::state(*dash()).ptPacks.isEmpty()) << "the second load brought the packs";
}

TEST_F(OwnerProductsEditorsTest, AGymWithoutPacksSaysSoAndALoadWithoutPacksShowsAVioletSpinner) {
    ASSERT_TRUE(opened());
    showZone();
    const QString path = QStringLiteral("/api/owner/pt-packs");
    products::ProductsZoneState& s = products::state(*dash());
    backend.script(QStringLiteral("GET"), path, fake::Reply::json(QJsonArray()), 1);
    testsupport::run(dash()->_loadAll(false));
    // Both conditions are needed: the list is also empty while a load is running, and the empty
    // text must not appear then.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !s.ptPacksLoading && s.ptPacks.isEmpty(); }));
    testsupport::waitUntilQuiet();
    auto* empty = shown<QLabel>(QStringLiteral("productsPtEmpty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), QStringLiteral("Nessun pacchetto. Crea il primo per vendere sessioni PT al banco."));
    // The next load, still without packs on screen: a spinner instead of the empty text.
    const QJsonObject pack{{"id", "pk-only"}, {"name", "Pacchetto 5"}, {"sessions", 5}, {"price", 200}, {"is_active", true}};
    // Held back, so that the spinner can be seen. Since the last answer was an empty list, there
    // are no packs on screen to keep in the meantime.
    backend.script(QStringLiteral("GET"), path, fake::Reply::json(QJsonArray{pack}).heldBack(), 1);
    testsupport::run(dash()->_loadAll(false));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<KitSpinner>(QStringLiteral("productsPtLoading")) != nullptr; }));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("productsPtEmpty")));
    backend.releaseHeld();
    // With the pack in, the spinner and the empty text must both be gone, so the three states of
    // the card exclude each other.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !s.ptPacksLoading && s.ptPacks.size() == 1; }));
    testsupport::waitUntilQuiet();
    EXPECT_FALSE(shown<KitSpinner>(QStringLiteral("productsPtLoading")));
    EXPECT_FALSE(shown<QWidget>(QStringLiteral("productsPtEmpty")));
}

TEST_F(OwnerProductsEditorsTest, DecidingASecondRequestKeepsTheFirstWaiting) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(testsupport::waitUntil([&] { return allShown<QWidget>(QStringLiteral("productsPtRequest")).size() >= 2; }));
    // The first two rows are told apart by their request ids, which are kept as text because the
    // row widgets may be replaced while the test runs.
    const QList<QWidget*> rows = allShown<QWidget>(QStringLiteral("productsPtRequest"));
    const QString first = rows.at(0)->property("requestId").toString();
    const QString second = rows.at(1)->property("requestId").toString();
    const QString base = QStringLiteral("/api/staff/pt-packs/requests/");
    // The first request stays open while the second gets its answer at once. The refusal of the
    // second must not end the waiting state of the first.
    backend.script(QStringLiteral("POST"), base + first + QStringLiteral("/accept"), fake::Reply::json(QJsonObject{}).heldBack(), 1);
    backend.script(QStringLiteral("POST"), base + second + QStringLiteral("/decline"), fake::Reply::empty(204), 1);
    rows.at(0)->findChild<AppActionButton*>(QStringLiteral("productsPtAccept"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("appDialogConfirm")) != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    // The rows are fetched again here, after the dialog and the change to "Attendi…", instead of
    // using the list from before.
    for (QWidget* r : allShown<QWidget>(QStringLiteral("productsPtRequest")))
        if (r->property("requestId").toString() == second) r->findChild<AppActionButton*>(QStringLiteral("productsPtDecline"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Richiesta rifiutata"); }));
    // The first still waits for its own answer: "Incassato" cannot record the cash twice.
    for (QWidget* r : allShown<QWidget>(QStringLiteral("productsPtRequest"))) {
        if (r->property("requestId").toString() != first) continue;
        auto* accept = r->findChild<AppActionButton*>(QStringLiteral("productsPtAccept"));
        // Deciding the second request lays the card out again. The first has to come back in its
        // waiting state, or its button would be open for a second payment.
        EXPECT_EQ(accept->label(), QStringLiteral("Attendi…"));
        accept->activate();
    }
    testsupport::waitUntilQuiet();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), base + first + QStringLiteral("/accept")), 1);
    // The held answer is let go at the end, so that no request is left open when the test is torn
    // down.
    backend.releaseHeld();
}

TEST_F(OwnerProductsEditorsTest, AnAcceptedPackReachesTheClient) {
    ASSERT_TRUE(opened());
    showZone();
    QWidget* giulia = nullptr;
    // The row is searched inside the wait, since the requests come from a read of their own and
    // may not be there yet. It is found by the start of its title.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (QWidget* r : allShown<QWidget>(QStringLiteral("productsPtRequest")))
            if (r->findChild<QLabel*>(QStringLiteral("productsPtRequestTitle"))->text().startsWith(QStringLiteral("Giulia Rossi"))) giulia = r;
        return giulia != nullptr;
    })) << "demo.client's request waits at the desk";
    giulia->findChild<AppActionButton*>(QStringLiteral("productsPtAccept"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("appDialogConfirm")) != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Pacchetto attivato e incasso registrato"); }));
    // The same backend with another user: what the owner confirmed at the desk is now read through
    // the client's own list, which proves that it was stored and not just shown.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    const QList<QJsonObject> mine = testsupport::run(packs()->myPacks());
    bool active = false;
    // Name and status have to match on the same entry, as the client may have other packs that are
    // active or waiting.
    for (const QJsonObject& p : mine)
        if (p.value("name").toString() == QStringLiteral("5 sessioni PT") && p.value("status").toString() == QStringLiteral("active"))
            active = true;
    EXPECT_TRUE(active);
}

TEST_F(OwnerProductsEditorsTest, TheDefaultPlansAreCreatedOnceFromTheChecklist) {
    ASSERT_TRUE(opened());
    // An empty gym: its checklist offers the default plans.
    auto* d = dash();
    // The present bundle is taken and only its plans and its progress are changed, so the rest of
    // the page stays as real as before. The backend keeps its plans; the dashboard alone believes
    // there are none.
    QJsonObject bundle = testsupport::run(session->container().future(ownerDashboardBundleProvider));
    bundle.insert("plans", QJsonArray());
    QJsonObject onboarding = bundle.value("onboarding").toObject();
    onboarding.insert("completed", 0);
    bundle.insert("onboarding", onboarding);
    ASSERT_TRUE(d->applyBundleJson(bundle));
    testsupport::waitUntilQuiet();
    auto* button = shown<KitPressable>(QStringLiteral("onboardingPlanTemplates"));
    ASSERT_TRUE(button) << "no plan yet: the checklist offers the default plans";
    const QString path = QStringLiteral("/api/owner/setup-plan-templates");
    backend.script(QStringLiteral("POST"), path, fake::Reply::json(QJsonObject{{"message", "Fatto"}}).heldBack(), 1);
    button->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    // The button may be gone or rebuilt while the request runs, so the second press is made only
    // if there is one to press. Either way a single POST is allowed.
    if (auto* again = shown<KitPressable>(QStringLiteral("onboardingPlanTemplates"))) again->activate();
    testsupport::waitUntilQuiet();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), path), 1);
    const int before = bundles();
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Fatto"); }));
    ASSERT_TRUE(bundleReloaded(before));
    // Without a scripted answer the backend makes its own defaults, on the cards after the reload.
    ASSERT_TRUE(d->applyBundleJson(bundle));
    testsupport::waitUntilQuiet();
    // The assignment is meant: the new button is stored and checked in one step, as the old
    // pointer belongs to the earlier layout.
    ASSERT_TRUE((button = shown<KitPressable>(QStringLiteral("onboardingPlanTemplates"))));
    button->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("POST"), path) == 2; }));
    showZone();
    // planCardNamed() gives an empty card while the plan is missing, so a suffix that is not empty
    // means that the plan has arrived.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !planCardNamed(QStringLiteral("Annuale")).suffix.isEmpty(); }));
    // The three defaults cover the three kinds of duration, a month, a term and a year, and so the
    // three forms of the suffix.
    EXPECT_EQ(planCardNamed(QStringLiteral("Base mensile")).suffix, QStringLiteral("/mese"));
    EXPECT_EQ(planCardNamed(QStringLiteral("Trimestrale")).suffix, QStringLiteral("/ 3 mesi"));
    EXPECT_EQ(planCardNamed(QStringLiteral("Annuale")).suffix, QStringLiteral("/anno · 12x"));
}

TEST_F(OwnerProductsEditorsTest, TheCoachPointsAtTheHeaderThenAtNuovo) {
    ASSERT_TRUE(opened());
    showZone();
    // Folded through the state and not by a click, so the test starts from a known state;
    // refreshLayout() is then needed to make the page follow.
    dash()->zoneState(OwnerZone::products).collapsed = true;
    dash()->refreshLayout();
    testsupport::waitUntilQuiet();
    testsupport::run(dash()->_handleOnboardingStep(QStringLiteral("plans")));
    EXPECT_EQ(dash()->zoneState(OwnerZone::products).coachStep, std::optional<int>(0)) << "collapsed: open the zone first";
    dash()->toggleZone(OwnerZone::products);
    testsupport::waitUntilQuiet();
    // Opening the zone moves the coach on by itself: from the header, which has done its job, to
    // the "+ Nuovo" button that is now on screen.
    EXPECT_EQ(dash()->zoneState(OwnerZone::products).coachStep, std::optional<int>(1)) << "open: press + Nuovo";
    const int before = bundles();
    // Pressing the button it points at ends the coach and opens the editor. The reload that
    // follows is counted from just before the press.
    ASSERT_TRUE(tapWidget(shown<QWidget>(QStringLiteral("productsNewPlan"))));
    EXPECT_FALSE(dash()->zoneState(OwnerZone::products).coachStep) << "the coach ends";
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPlanSheet")) != nullptr; }));
    ASSERT_TRUE(bundleReloaded(before));
}

TEST_F(OwnerProductsEditorsTest, UnreadableStoredWindowsGoBackAsTheyCame) {
    ASSERT_TRUE(opened());
    showZone();
    // The second window names its days by a word, which the editor cannot show. The first is an
    // ordinary one, so the mix of both is tested.
    const QJsonArray stored{QJsonObject{{"days", QJsonArray{0, 1, 2, 3, 4}}, {"start", "06:30"}, {"end", "13:00"}},
                            QJsonObject{{"days", "weekend"}, {"start", "09:00"}, {"end", "12:00"}}};
    // This changes the dashboard's own copy of the plan, not the backend's. The editor reads that
    // copy as it opens.
    QJsonObject* plan = products::planById(*dash(), QStringLiteral("g1-plan-mattina-1m"));
    ASSERT_TRUE(plan);
    plan->insert("access_windows", stored);
    products::_showPlanModal(*dash(), QStringLiteral("g1-plan-mattina-1m"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPlanSheet")) != nullptr; }));
    EXPECT_EQ(allShown<AccessWindowRow>(QStringLiteral("productsWindowRow")).size(), 1) << "only the readable window is shown";
    // Only the name is changed. The windows were not touched, and that is the condition for
    // sending the stored list back as it came.
    ASSERT_TRUE(type(QStringLiteral("productsPlanName"), QStringLiteral("Mattina plus")));
    ASSERT_TRUE(press(QStringLiteral("productsPlanSave")));
    const QString path = QStringLiteral("/api/owner/subscription-plans/g1-plan-mattina-1m");
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("PUT"), path) == 1; }));
    // Sending just the readable window would drop the weekend one without the owner knowing. The
    // whole list is compared, including the part that could not be shown.
    EXPECT_EQ(lastBody(QStringLiteral("PUT"), path).value("access_windows").toArray(), stored) << "no restriction is lifted";
}

TEST_F(OwnerProductsEditorsTest, TheWindowRowKeepsItsLastDayAndStoresPickedTimes) {
    ASSERT_TRUE(opened());
    showZone();
    QJsonObject window{{"days", QJsonArray{2}}, {"start", "22:00"}, {"end", "02:00"}};
    int changes = 0;
    // The row writes into the given object through the pointer and reports each change through the
    // callback. The object has to live longer than the row, which has no parent here and is
    // deleted by hand at the end.
    auto* row = new AccessWindowRow(&window, [&] { ++changes; });
    row->show();
    // A window without days would never apply, so taking away the last one is ignored. The
    // callback is not called either, as nothing has changed.
    row->toggleDay(2);
    EXPECT_EQ(row->days(), QList<int>{2}) << "the last day stays";
    EXPECT_EQ(changes, 0);
    row->toggleDay(5);
    row->toggleDay(0);
    // The days were added as 5 and then 0 and come back as 0, 2, 5: they are kept in the order of
    // the week and not in that of the taps.
    EXPECT_EQ(row->days(), (QList<int>{0, 2, 5}));
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(row->description().endsWith(QStringLiteral(" · oltre la mezzanotte")));
    QJsonObject open{{"days", QJsonArray{0}}};
    AccessWindowRow noStart(&open, [] {});
    // A window without a start shows dashes instead of an invented time.
    EXPECT_EQ(noStart.chipText(QStringLiteral("start")), QStringLiteral("--:--"));
    delete row;
}

}  // namespace owner_products_zone_test


namespace owner_products_zone_test {

TEST_F(OwnerProductsEditorsTest, APlanInBothGymsSendsTheGymKeysOnlyWhenTheScopeChanged) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(tapAddPlan());
    auto* picker = shown<GymScopePicker>(QStringLiteral("productsPlanGyms"));
    // The picker belongs to owners of several gyms. A new plan starts with the gym in use alone,
    // which the note under it says.
    ASSERT_TRUE(picker) << "an owner of two gyms chooses where the plan applies";
    EXPECT_EQ(labelText(QStringLiteral("productsPlanGymsNote")), QStringLiteral("Vale solo in questa palestra."));
    ASSERT_TRUE(picker->tapChip(2));  // Torino
    testsupport::waitUntilQuiet();
    // With a second gym the note changes, because whoever signs up may then use the plan in more
    // than one place.
    EXPECT_TRUE(labelText(QStringLiteral("productsPlanGymsNote")).startsWith(QStringLiteral("Chi lo sottoscrive")));
    ASSERT_TRUE(type(QStringLiteral("productsPlanName"), QStringLiteral("Open due sedi")));
    ASSERT_TRUE(type(QStringLiteral("productsPlanAnnualPrice"), QStringLiteral("520")));
    ASSERT_TRUE(press(QStringLiteral("productsPlanSave")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("POST"), kPlans) == 1; }));
    const QJsonObject sent = lastBody(QStringLiteral("POST"), kPlans);
    // The list names the full scope and not just the gym that was added, and "all_gyms" is false
    // although both gyms of the owner are in it: naming each one is not the same as choosing all.
    EXPECT_EQ(sent.value("gym_ids").toArray(), (QJsonArray{"g1", "g2"}));
    EXPECT_FALSE(sent.value("all_gyms").toBool());

    // Editing the shared plan without touching its gyms sends neither key.
    ASSERT_TRUE(testsupport::waitUntil([&] { return planIndex(QStringLiteral("Open annuale")) >= 0; }));
    ASSERT_TRUE(tapCard(plansRow(), planIndex(QStringLiteral("Open annuale"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPlanSheet")) != nullptr; }));
    int before = bundles();
    ASSERT_TRUE(press(QStringLiteral("productsPlanSave")));
    const QString path = QStringLiteral("/api/owner/subscription-plans/shared-open-12m");
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("PUT"), path) == 1; }));
    // Compare with the first half of this test: the plan is shared, but its scope was not touched,
    // so the PUT leaves both keys out and the backend keeps what it has.
    EXPECT_FALSE(lastBody(QStringLiteral("PUT"), path).contains("gym_ids"));
    EXPECT_FALSE(lastBody(QStringLiteral("PUT"), path).contains("all_gyms"));
    ASSERT_TRUE(bundleReloaded(before));

    // A plan whose gyms still name one the owner no longer has ("g9"): it does not count as a
    // second gym, and a changed scope sends only the owner's gyms.
    const QString mattina = QStringLiteral("g1-plan-mattina-1m");
    // Put into the dashboard's copy, as if the plan still named a gym that is no longer the
    // owner's. The editor has to cope with it as it opens.
    QJsonObject* plan = products::planById(*dash(), mattina);
    ASSERT_TRUE(plan);
    plan->insert("gym_ids", QJsonArray{"g1", "g9"});
    products::_showPlanModal(*dash(), mattina);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<GymScopePicker>(QStringLiteral("productsPlanGyms")) != nullptr; }));
    // g9 is not counted, so g1 stands alone and the note is the one for a single gym.
    EXPECT_EQ(labelText(QStringLiteral("productsPlanGymsNote")), QStringLiteral("Vale solo in questa palestra."));
    ASSERT_TRUE(shown<GymScopePicker>(QStringLiteral("productsPlanGyms"))->tapChip(2));  // Torino
    testsupport::waitUntilQuiet();
    before = bundles();
    ASSERT_TRUE(press(QStringLiteral("productsPlanSave")));
    const QString mattinaPath = QStringLiteral("/api/owner/subscription-plans/") + mattina;
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("PUT"), mattinaPath) == 1; }));
    // Adding the second gym changes the scope, and the list then holds just the owner's gyms,
    // without g9.
    EXPECT_EQ(lastBody(QStringLiteral("PUT"), mattinaPath).value("gym_ids").toArray(), (QJsonArray{"g1", "g2"}));
    EXPECT_FALSE(lastBody(QStringLiteral("PUT"), mattinaPath).value("all_gyms").toBool());
    ASSERT_TRUE(bundleReloaded(before));
}

// What the plan editor shows as it opens: a new plan, and a record that names only a monthly
// billing type and a price.
TEST_F(OwnerProductsEditorsTest, ThePlanEditorOpensWithItsDefaults) {
    ASSERT_TRUE(opened());
    showZone();
    // The editor preselects the gym in use, so its id is fetched from the dashboard to know which
    // chip has to be marked.
    const std::optional<QString> current = dash()->_currentGymId();
    ASSERT_TRUE(current);
    const QString monthlyId = QStringLiteral("g1-plan-mattina-1m");
    const struct {
        const char* name;
        std::function<bool()> open;
        QString title;
        int months;
        QString priceField;  // the one price field shown
        QString priceText;
        QString priceLabel;
        QString instalments;  // the instalments shown; empty: no instalments
        QString previewName, amount, suffix;
    } cases[] = {
        {"new plan", [&] { return tapAddPlan(); }, "Crea Piano", 12, "productsPlanAnnualPrice", "", "Prezzo Annuale (€)", "12 rate",
         "Nome piano", "0,00 €", "/anno · 12x"},
        {"monthly billing without months",
         [&] {
             // The record is replaced as a whole, so only the keys listed here exist. Each default
             // the checks below find is therefore one that the editor chose for a missing key.
             QJsonObject* plan = products::planById(*dash(), monthlyId);
             if (!plan) return false;
             *plan = QJsonObject{{"id", monthlyId}, {"name", "Mattina essenziale"}, {"billing_type", "monthly"}, {"price", 39.5},
                                 {"is_active", true}};
             // The price field shows "39.5" as the number was stored, while the preview formats
             // the same value as "39,50 €".
             products::_showPlanModal(*dash(), monthlyId);
             return true;
         },
         "Modifica Piano", 1, "productsPlanMonthlyPrice", "39.5", "Prezzo Mensile (€)", "", "Mattina essenziale", "39,50 €", "/mese"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.open());
        ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPlanSheet")) != nullptr; }));
        testsupport::waitUntilQuiet();
        EXPECT_EQ(labelText(QStringLiteral("productsSheetTitle")), c.title);
        auto* dot = shown<QWidget>(QStringLiteral("productsSheetDot"));
        ASSERT_TRUE(dot);
        EXPECT_TRUE(dot->property("active").toBool()) << "no is_active or true: active";
        for (const char* field : {"productsPlanDescription", "productsPlanFeatures", "productsPlanCategory"}) {
            auto* input = shown<products::ModalInput>(QString::fromLatin1(field));
            ASSERT_TRUE(input) << field;
            EXPECT_TRUE(input->text().isEmpty()) << field;
        }
        ASSERT_TRUE(shown<AppDropdown>(QStringLiteral("productsPlanDuration")));
        EXPECT_EQ(shown<AppDropdown>(QStringLiteral("productsPlanDuration"))->value().toInt(), c.months);
        auto* instalments = shown<AppDropdown>(QStringLiteral("productsPlanInstalments"));
        // No instalment list at all counts as an empty text. A monthly plan is not split up, so
        // the list is missing there and not just set to one.
        EXPECT_EQ(instalments ? instalments->shownText() : QString(), c.instalments);
        // The duration decides which of the three price fields exists. The loop checks that one is
        // shown and that the other two are not, so no price can be typed for the wrong duration.
        for (const char* field : {"productsPlanMonthlyPrice", "productsPlanAnnualPrice", "productsPlanTermPrice"}) {
            auto* input = shown<products::ModalInput>(QString::fromLatin1(field));
            EXPECT_EQ(input != nullptr, c.priceField == QLatin1String(field)) << field;
            if (input) { EXPECT_EQ(input->text(), c.priceText) << field; }
        }
        EXPECT_TRUE(anyLabelReads(c.priceLabel));
        ASSERT_TRUE(shown<products::ModalInput>(QStringLiteral("productsPlanTrial")));
        EXPECT_EQ(shown<products::ModalInput>(QStringLiteral("productsPlanTrial"))->text(), QStringLiteral("0"));
        auto* vat = shown<AppDropdown>(QStringLiteral("productsPlanVat"));
        ASSERT_TRUE(vat);
        // No rate of its own means that the plan follows the gym's tax regime. This is shown in
        // words, and the preview below then has no VAT line.
        EXPECT_EQ(vat->shownText(), QStringLiteral("Eredita dal regime"));
        auto* scope = shown<AppDropdown>(QStringLiteral("productsPlanScope"));
        ASSERT_TRUE(scope);
        EXPECT_EQ(scope->value().toString(), QStringLiteral("full"));
        EXPECT_EQ(scope->shownText(), QStringLiteral("Sala pesi + corsi"));
        EXPECT_TRUE(anyLabelReads(QStringLiteral("Accesso libero alla sala pesi e prenotazione di tutti i corsi.")));
        auto* restrict = shown<AppSwitch>(QStringLiteral("productsPlanRestrict"));
        ASSERT_TRUE(restrict);
        EXPECT_FALSE(restrict->isOn());
        EXPECT_TRUE(anyLabelReads(QStringLiteral("Ingresso in qualsiasi orario di apertura.")));
        // Without a restriction there is neither a window row nor a button to add one; both come
        // with the switch.
        EXPECT_FALSE(shown<QWidget>(QStringLiteral("productsWindowRow")));
        EXPECT_FALSE(shown<QWidget>(QStringLiteral("productsPlanAddWindow")));
        // Only the gym in use is picked.
        EXPECT_EQ(labelText(QStringLiteral("productsPlanGymsNote")), QStringLiteral("Vale solo in questa palestra."));
        auto* all = shown<QWidget>(QStringLiteral("gymScopeAllChip"));
        ASSERT_TRUE(all);
        EXPECT_FALSE(all->property("selected").toBool());
        const QList<QWidget*> gymChips = allShown<QWidget>(QStringLiteral("gymScopeChip"));
        EXPECT_EQ(gymChips.size(), 2) << "demo.owner's two gyms";
        // Each chip is checked against the current gym, so this catches a missing mark as well as
        // one too many.
        for (QWidget* chip : gymChips)
            EXPECT_EQ(chip->property("selected").toBool(), chip->property("gymId").toString() == *current)
                << chip->property("gymId").toString().toStdString();
        // The preview.
        auto* preview = shown<CarouselRow>(QStringLiteral("productsPlanPreview"));
        ASSERT_TRUE(preview);
        ASSERT_EQ(preview->cards().size(), 1);
        const products::CarouselCard& card = preview->cards().first();
        EXPECT_EQ(card.title, c.previewName);
        EXPECT_EQ(card.amount, c.amount);
        EXPECT_EQ(card.suffix, c.suffix);
        EXPECT_EQ(card.pill, QStringLiteral("Attivo"));
        EXPECT_EQ(card.subscribers, QStringLiteral("0 abbonati"));
        EXPECT_TRUE(card.vatLine.isEmpty()) << "no rate chosen: no VAT line";
        // One picture is enough: the yearly form is already taken in the test that creates a plan.
        if (c.months == 1) keepShot(QStringLiteral("owner-products-plan-monthly.png"));

        ASSERT_TRUE(press(QStringLiteral("productsPlanCancel")));
        // The next case opens the same sheet, so the wait makes sure that its checks do not run
        // against this one.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<QWidget>(QStringLiteral("productsPlanSheet")); }));
    }
}

}  // namespace owner_products_zone_test

namespace owner_products_zone_test {

// A new offer as it opens: only a title and a discount typed, the rest as the editor starts it.
TEST_F(OwnerProductsEditorsTest, ANewOfferSavesTheEditorsDefaultsWithoutBannerKeys) {
    ASSERT_TRUE(opened());
    showZone();
    QString firstActivePlan;
    // The editor preselects the first active plan in the bundle's order. The same search is done
    // here, so the expected id does not depend on the demo data.
    for (const QJsonValue& v : testsupport::run(session->container().future(ownerDashboardBundleProvider)).value("plans").toArray())
        if (firstActivePlan.isEmpty() && v.toObject().value("is_active").toBool()) firstActivePlan = v.toObject().value("id").toString();
    ASSERT_FALSE(firstActivePlan.isEmpty());
    ASSERT_TRUE(openNewOffer());
    EXPECT_EQ(labelText(QStringLiteral("productsSheetTitle")), QStringLiteral("Crea Offerta"));
    ASSERT_TRUE(type(QStringLiteral("productsOfferTitle"), QStringLiteral("Primavera")));
    ASSERT_TRUE(type(QStringLiteral("productsOfferDiscount"), QStringLiteral("15")));
    const int before = bundles();
    ASSERT_TRUE(press(QStringLiteral("productsOfferSave")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("POST"), kOffers) == 1; }));
    const QJsonObject sent = lastBody(QStringLiteral("POST"), kOffers);
    // The last two rows are the typed values; the others were never touched, so they are what the
    // editor sends by itself. The plan id is the one found above.
    const struct {
        const char* key;
        QJsonValue value;
    } defaults[] = {
        {"offer_target", "plan"},     {"discount_type", "percent"}, {"plan_id", firstActivePlan},
        {"per_user_limit", 1},        {"first_time_only", false},   {"expires_at", QJsonValue::Null},
        {"discount_value", 15},       {"title", "Primavera"},
    };
    for (const auto& d : defaults) EXPECT_EQ(sent.value(QLatin1String(d.key)), d.value) << d.key;
    EXPECT_FALSE(sent.contains("is_active")) << "not published: the backend's default applies";
    // Each key is looked at, so a banner key added later would be caught too. An offer that is not
    // published has no banner to describe.
    for (const QString& key : sent.keys()) EXPECT_FALSE(key.startsWith(QLatin1String("banner_"))) << key.toStdString();
    EXPECT_FALSE(sent.contains("gym_ids")) << "only the current gym";
    EXPECT_FALSE(sent.contains("all_gyms"));
    ASSERT_TRUE(bundleReloaded(before)) << "a forced reload after the change";
}

TEST_F(OwnerProductsEditorsTest, ARefusedOfferSaveKeepsTheSheetWithWhatWasTyped) {
    ASSERT_TRUE(opened());
    showZone();
    ASSERT_TRUE(openNewOffer());
    ASSERT_TRUE(type(QStringLiteral("productsOfferTitle"), QStringLiteral("Sera")));
    ASSERT_TRUE(type(QStringLiteral("productsOfferDiscount"), QStringLiteral("10")));
    // No texts are given here, so the refusals are read from the toast, and the 500 and the lost
    // connection only have to start with "Errore: ".
    refusalsKeepTheSheet(kOffers, QStringLiteral("productsOfferSave"), QStringLiteral("productsOfferSheet"),
                         QStringLiteral("Titolo già usato"), [&](const char* name) {
                             const auto textOf = [&](const char* field) {
                                 return shown<products::ModalInput>(QString::fromLatin1(field))->text();
                             };
                             EXPECT_EQ(textOf("productsOfferTitle"), QStringLiteral("Sera")) << name;
                             EXPECT_EQ(textOf("productsOfferDiscount"), QStringLiteral("10")) << name;
                         });
}

TEST_F(OwnerProductsEditorsTest, DeletingAnOfferFromItsSheetReloadsTheBundle) {
    ASSERT_TRUE(opened());
    showZone();
    const int index = offerIndex(QStringLiteral("Porta un amico"));
    ASSERT_GE(index, 0);
    ASSERT_TRUE(tapCard(offersRow(), index));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsOfferSheet")) != nullptr; }));
    EXPECT_EQ(labelText(QStringLiteral("productsSheetTitle")), QStringLiteral("Modifica Offerta"));
    ASSERT_TRUE(tapWidget(shown<QWidget>(QStringLiteral("productsOfferDelete"))));
    // The sheet's button leads to the same question as the bin on the card. The title is awaited
    // first, so that the confirm below answers this dialog.
    ASSERT_TRUE(testsupport::waitUntil([&] { return labelText(QStringLiteral("appDialogTitle")) == QStringLiteral("Elimina Offerta"); }));
    const int before = bundles();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("appDialogConfirm")) != nullptr; }));
    ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
    const QString path = QStringLiteral("/api/owner/offers/g1-offer-amico");
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("DELETE"), path) == 1; }));
    ASSERT_TRUE(bundleReloaded(before));
    // The card disappears through the reloaded bundle, so this also shows that the backend no
    // longer has the offer.
    ASSERT_TRUE(testsupport::waitUntil([&] { return offerIndex(QStringLiteral("Porta un amico")) < 0; })) << "the offer is gone";
}

// The plan editor's switch sends the flag alone, once however often it is tapped while it runs; a
// "Salva Modifiche" tapped twice sends one PUT; each change reloads the bundle.
TEST_F(OwnerProductsEditorsTest, ThePlanSwitchAndSalvaModificheSendOnceAndReload) {
    ASSERT_TRUE(opened());
    showZone();
    const QString path = QStringLiteral("/api/owner/subscription-plans/g1-plan-open-1m");
    ASSERT_TRUE(tapCard(plansRow(), planIndex(QStringLiteral("Open mensile"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPlanSheet")) != nullptr; }));
    EXPECT_EQ(labelText(QStringLiteral("productsSheetTitle")), QStringLiteral("Modifica Piano"));
    // The answer is held back to leave time for the second tap. It is scripted, so the backend
    // itself does not change the plan, and the card is still found by its old name afterwards.
    backend.script(QStringLiteral("PUT"), path, fake::Reply::json(QJsonObject{{"id", "g1-plan-open-1m"}}).heldBack(), 1);
    int before = bundles();
    auto* toggle = shown<QWidget>(QStringLiteral("productsPlanToggle"));
    ASSERT_TRUE(tapWidget(toggle));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    // The switch is looked up again, as it may have been rebuilt in its waiting state.
    if (QWidget* again = shown<QWidget>(QStringLiteral("productsPlanToggle"))) tapWidget(again);
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), path), 1);
    EXPECT_EQ(lastBody(QStringLiteral("PUT"), path), (QJsonObject{{"is_active", false}}));
    backend.releaseHeld();
    ASSERT_TRUE(bundleReloaded(before));
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), path), 1);

    // Whether the sheet stays open after the switch is not what is tested here, so both outcomes
    // lead on to an open editor.
    if (!shown<QWidget>(QStringLiteral("productsPlanSheet"))) {
        ASSERT_TRUE(tapCard(plansRow(), planIndex(QStringLiteral("Open mensile"))));
        ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("productsPlanSheet")) != nullptr; }));
    }
    ASSERT_TRUE(type(QStringLiteral("productsPlanName"), QStringLiteral("Open mensile plus")));
    backend.script(QStringLiteral("PUT"), path, fake::Reply::json(QJsonObject{{"id", "g1-plan-open-1m"}}).heldBack(), 1);
    before = bundles();
    auto* save = shown<KitPressable>(QStringLiteral("productsPlanSave"));
    ASSERT_TRUE(save);
    save->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 1; }));
    save->activate();
    testsupport::waitUntilQuiet();
    // Two in all: one from the switch and one from the save. The second press on "Salva Modifiche"
    // has added none.
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), path), 2);
    EXPECT_EQ(lastBody(QStringLiteral("PUT"), path).value("name").toString(), QStringLiteral("Open mensile plus"));
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shown<QWidget>(QStringLiteral("productsPlanSheet")); }));
    ASSERT_TRUE(bundleReloaded(before));
    // Counted again after the answer and the reload, which would show a press that had been kept
    // back and sent later.
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), path), 2);
}

TEST_F(OwnerProductsEditorsTest, APickedWindowTimeIsStoredAsHoursAndMinutes) {
    ASSERT_TRUE(opened());
    // The row writes the picked time into this object, so the test can read the result from it
    // directly.
    QJsonObject window{{"days", QJsonArray{0}}, {"start", "08:00"}, {"end", "13:00"}};
    int changes = 0;
    auto* row = new AccessWindowRow(&window, [&] { ++changes; });
    row->show();
    row->pick(QStringLiteral("start"));
    AppTimePickerDialog* picker = nullptr;
    // The dialog is a window of its own and not a child of the row, so it is searched for among
    // the top-level windows.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AppTimePickerDialog*>(w); d && d->isVisible()) picker = d;
        return picker != nullptr;
    }));
    // One digit each, on purpose: "7" and "5" have to be stored as "07:05", the same form as the
    // other times.
    picker->hourField()->input()->setText(QStringLiteral("7"));
    picker->minuteField()->input()->setText(QStringLiteral("5"));
    picker->submit();
    // The change is reported once, after both parts are in place. The end of the window is left
    // alone, as the check below shows.
    ASSERT_TRUE(testsupport::waitUntil([&] { return changes == 1; }));
    EXPECT_EQ(window.value("start").toString(), QStringLiteral("07:05"));
    EXPECT_EQ(row->chipText(QStringLiteral("start")), QStringLiteral("07:05"));
    EXPECT_EQ(window.value("end").toString(), QStringLiteral("13:00"));
    delete row;
}

}  // namespace owner_products_zone_test
