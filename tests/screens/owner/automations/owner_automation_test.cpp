// The dashboard's automation zone and the builder in the real program, as
// demo.owner against the fake backend: switches and deletes that are put
// back when the backend refuses them, a recipe built into a saved
// automation (offer, send hour, channels), an edit with an offer that is no
// longer active, the log card's pages. Screenshots when asked for.

#include "screens/owner/automations/owner_automation_builder_screen.h"
#include "screens/owner/automations/owner_automation_zone.h"
#include "screens/owner/dashboard/owner_dashboard_screen.h"

#include "config/window_metrics.h"
#include "screens/console_fixture.h"
#include "support/loop_turns.h"
#include "support/fake_backend.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/time_picker.h"

#include <QAccessible>
#include <QChildEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace owner_automation_test {

const QString kMessages = QStringLiteral("/api/owner/automated-messages");
const QString kBundle = QStringLiteral("/api/owner/dashboard-bundle");

class OwnerAutomationTest : public testsupport::ConsoleTest {
protected:
    OwnerDashboardScreen* dash() { return shown<OwnerDashboardScreen>(); }
    OwnerAutomationBuilderScreen* builder() { return shown<OwnerAutomationBuilderScreen>(QStringLiteral("ownerAutomationBuilder")); }
    bool opened(QSize size = QSize(1440, 900)) {
        startApp(size);
        if (!signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner"))) return false;
        return testsupport::waitUntilAdvancing(clock, [&] { return dash() && !dash()->loading() && row("g1-auto-inattivi"); }) &&
               testsupport::waitUntilQuiet();
    }
    QWidget* row(const QString& id) { return shown<QWidget>(QStringLiteral("autoTemplate_g1-auto-") + QString(id).remove("g1-auto-")); }
    QStringList rowIds() {
        QStringList out;
        for (QWidget* w : allShown<QWidget>())
            if (w->objectName().startsWith(QLatin1String("autoTemplate_"))) out << w->objectName().mid(13);
        return out;
    }
    template <typename T = QWidget>
    T* in(QWidget* parent, const QString& name) {
        if (!parent) return nullptr;
        for (T* w : parent->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    bool tap(QWidget* w) {
        if (!w) return false;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        return testsupport::waitUntilQuiet();
    }
    bool activate(KitPressable* b) {
        if (!b) return false;
        b->activate();
        return testsupport::waitUntilQuiet();
    }
    bool press(const QString& name) {
        auto* b = shown<KitPressable>(name);
        if (!b) return false;
        b->activate();
        return testsupport::waitUntilQuiet();
    }
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    AppTimePickerDialog* picker() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<AppTimePickerDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // The zone in view for a screenshot.
    void showZone() {
        if (dash() && dash()->body())
            if (QWidget* zone = shown<QWidget>(QStringLiteral("ownerAutomationZone"))) dash()->body()->ensureWidgetVisible(zone, 0, 0);
        testsupport::waitUntilQuiet();
    }
    QString shotSize() const { return app ? QStringLiteral("%1x%2").arg(app->width()).arg(app->height()) : QString(); }
};

TEST_F(OwnerAutomationTest, ASwitchSendsOneRequestAtATimeAndARefusalPutsItBack) {
    ASSERT_TRUE(opened());
    showZone();
    keepShot(QStringLiteral("owner-automation-zone-") + shotSize() + QStringLiteral(".png"));
    EXPECT_EQ(rowIds().size(), 5);
    EXPECT_EQ(in<QLabel>(row("inattivi"), QStringLiteral("autoTemplateTrigger"))->text(), QStringLiteral("Giorni Inattivo"));
    EXPECT_EQ(in<QLabel>(row("appuntamento"), QStringLiteral("autoTemplateTrigger"))->text(), QStringLiteral("Promemoria Appuntamento"));
    EXPECT_EQ(row("scadenza")->findChild<QLabel*>(QStringLiteral("autoTemplateTrigger")), nullptr)
        << "\"Abbonamento in scadenza\" is not said again under its name";
    EXPECT_EQ(in<QLabel>(row("certificato"), QStringLiteral("autoTemplateTrigger"))->text(), QStringLiteral("Certificato Medico in Scadenza"));
    // A screen reader reads each row's switch and bin as the automation they act on.
    for (const QString& id : rowIds()) {
        const QString name = in<QLabel>(row(id), QStringLiteral("autoTemplateName"))->text();
        QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(in<AppSwitch>(row(id), QStringLiteral("autoTemplateSwitch")));
        ASSERT_TRUE(toggle) << id.toStdString();
        EXPECT_EQ(toggle->text(QAccessible::Name), QStringLiteral("Attiva: ") + name) << id.toStdString();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(in<QWidget>(row(id), QStringLiteral("autoTemplateDelete")))->text(QAccessible::Name),
                  QStringLiteral("Elimina: ") + name);
    }
    const QString toggle = kMessages + QStringLiteral("/g1-auto-inattivi/toggle");
    backend.script(QStringLiteral("POST"), toggle, fake::Reply::detail(500, QStringLiteral("Servizio non disponibile")).heldBack(), 1);
    ASSERT_TRUE(tap(in<AppSwitch>(row("inattivi"), QStringLiteral("autoTemplateSwitch"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("POST"), toggle) == 1; }));
    EXPECT_FALSE(row("inattivi")->property("automationEnabled").toBool()) << "off at once";
    AppSwitch* waiting = in<AppSwitch>(row("inattivi"), QStringLiteral("autoTemplateSwitch"));
    EXPECT_FALSE(waiting->isEnabled()) << "disabled while its request runs";
    tap(waiting);
    backend.releaseHeld(toggle);
    ASSERT_TRUE(testsupport::waitUntil([&] { return row("inattivi") && row("inattivi")->property("automationEnabled").toBool(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Errore: Servizio non disponibile"));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), toggle), 1) << "the second tap sent nothing";
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), toggle).first().jsonObject(), (QJsonObject{{"enabled", false}}));

    const int bundles = backend.count(QStringLiteral("GET"), kBundle);
    ASSERT_TRUE(tap(in<AppSwitch>(row("inattivi"), QStringLiteral("autoTemplateSwitch"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("GET"), kBundle) > bundles; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(row("inattivi")->property("automationEnabled").toBool()) << "the reloaded bundle keeps it off";
    EXPECT_TRUE(testsupport::waitUntil([&] {
        auto* sw = in<AppSwitch>(row("inattivi"), QStringLiteral("autoTemplateSwitch"));
        return sw && sw->isEnabled();
    })) << "enabled again after the answer";
}

TEST_F(OwnerAutomationTest, ADeleteAsksRemovesAtOnceAndAFailurePutsTheRowBackInPlace) {
    ASSERT_TRUE(opened());
    const QStringList before = rowIds();
    const QString path = kMessages + QStringLiteral("/g1-auto-scadenza");
    ASSERT_TRUE(activate(in<KitPressable>(row("scadenza"), QStringLiteral("autoTemplateDelete"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return labelText(QStringLiteral("appDialogMessage")) == QStringLiteral("Eliminare \"Abbonamento in scadenza\"?"); }));
    keepShot(QStringLiteral("owner-automation-delete-") + shotSize() + QStringLiteral(".png"));
    ASSERT_TRUE(press(QStringLiteral("appDialogCancel")));
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), path), 0) << "cancelled: nothing sent";
    EXPECT_EQ(rowIds(), before);

    backend.script(QStringLiteral("DELETE"), path, fake::Reply::detail(500, QStringLiteral("Errore del database")).heldBack(), 1);
    ASSERT_TRUE(activate(in<KitPressable>(row("scadenza"), QStringLiteral("autoTemplateDelete"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<KitPressable>(QStringLiteral("appDialogConfirm")); }));
    ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("DELETE"), path) == 1; }));
    EXPECT_FALSE(rowIds().contains(QStringLiteral("g1-auto-scadenza"))) << "gone at once";
    backend.releaseHeld(path);
    ASSERT_TRUE(testsupport::waitUntil([&] { return rowIds() == before; })) << "back in the same place";
    EXPECT_EQ(toastText(), QStringLiteral("Errore: Errore del database"));

    ASSERT_TRUE(activate(in<KitPressable>(row("scadenza"), QStringLiteral("autoTemplateDelete"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<KitPressable>(QStringLiteral("appDialogConfirm")); }));
    ASSERT_TRUE(press(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("DELETE"), path) == 2; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(rowIds().size(), before.size() - 1);
    EXPECT_FALSE(rowIds().contains(QStringLiteral("g1-auto-scadenza"))) << "the reloaded bundle has it no more";
}

TEST_F(OwnerAutomationTest, ARecipeWithOfferSendHourAndChannelsIsSavedAfterARefusal) {
    ASSERT_TRUE(opened());
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("autoCreate"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return builder() != nullptr; }));
    OwnerAutomationBuilderScreen* b = builder();
    EXPECT_EQ(labelText(QStringLiteral("autoBuilderTitle")), QStringLiteral("Nuova Automazione"));
    keepShot(QStringLiteral("owner-automation-builder-triggers-") + shotSize() + QStringLiteral(".png"));
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("autoRecipe_0"))));
    EXPECT_EQ(b->state().step, 2);
    EXPECT_EQ(b->state().threshold, 7);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<AppDropdown>(QStringLiteral("autoOffer")) != nullptr; }));
    // The offer choice lists the active offers only; choosing one offers its tokens.
    b->setLinkedOffer(QStringLiteral("g1-offer-amico"));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(shown<AppDropdown>(QStringLiteral("autoOffer"))->shownText(), QStringLiteral("20% · Porta un amico"));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("autoChip_{coupon_code}")));
    // A chip tapped with the caret in the middle of the text goes there.
    auto* field = shown<QPlainTextEdit>(QStringLiteral("autoMessage"));
    ASSERT_TRUE(field);
    QTest::mouseClick(field->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(5);
    field->setTextCursor(cursor);
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("autoChip_{coupon_code}"))));
    EXPECT_TRUE(field->toPlainText().startsWith(QStringLiteral("Ciao {coupon_code}{client_name}")));
    // A dropped chip lands at the caret too, whatever the drop point.
    auto* mime = OwnerAutomationBuilderScreen::tokenMime(QStringLiteral("{gym_name}"));
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field->viewport(), &enter);
    EXPECT_TRUE(b->dragOver());
    QDropEvent drop(QPointF(field->viewport()->width() - 4, field->viewport()->height() - 4), Qt::CopyAction, mime,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field->viewport(), &drop);
    EXPECT_FALSE(b->dragOver());
    EXPECT_TRUE(field->toPlainText().startsWith(QStringLiteral("Ciao {coupon_code}{gym_name}{client_name}")));
    delete mime;
    // The send hour: the switch opens the picker at 10:00.
    ASSERT_TRUE(tap(shown<AppSwitch>(QStringLiteral("autoSendHourSwitch"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker() != nullptr; }));
    EXPECT_EQ(picker()->hourField()->input()->text().toInt(), 10);
    picker()->hourField()->input()->setText(QStringLiteral("07"));
    picker()->minuteField()->input()->setText(QStringLiteral("30"));
    picker()->submit();
    ASSERT_TRUE(testsupport::waitUntil([&] { return labelText(QStringLiteral("autoSendHourTitle")) == QStringLiteral("Invia alle 07:30"); }));
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("autoChannel_email"))));
    EXPECT_EQ(b->state().channels, (QStringList{"in_app", "email"}));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("autoSummary"))->property("plainText").toString(),
              QStringLiteral("Quando un cliente non si allena da 7 giorni, invia automaticamente una notifica in-app e un'email."));
    keepShot(QStringLiteral("owner-automation-builder-message-") + shotSize() + QStringLiteral(".png"));

    backend.script(QStringLiteral("POST"), kMessages, fake::Reply::detail(400, QStringLiteral("Orario di invio non valido")), 1);
    ASSERT_TRUE(press(QStringLiteral("autoSave")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !b->saving() && !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Errore: Orario di invio non valido"));
    ASSERT_EQ(builder(), b) << "refused: the page stays with its input";
    EXPECT_EQ(b->state().sendHour, QStringLiteral("07:30"));

    const int bundles = backend.count(QStringLiteral("GET"), kBundle);
    ASSERT_TRUE(press(QStringLiteral("autoSave")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return builder() == nullptr; }));
    const QList<fake::RecordedRequest> posts = backend.requests(QStringLiteral("POST"), kMessages);
    ASSERT_EQ(posts.size(), 2);
    const QByteArray body = posts.last().body;
    int last = -1;
    for (const char* key : {"name", "trigger_type", "message_template", "is_enabled", "subject", "delivery_methods",
                            "linked_offer_id", "send_hour", "trigger_config"}) {
        const int at = int(body.indexOf(QByteArray(QByteArray("\"") + key + "\":")));
        EXPECT_GT(at, last) << key << " " << body.constData();
        last = at;
    }
    const QJsonObject sent = posts.last().jsonObject();
    EXPECT_EQ(sent.value("trigger_config").toObject(), (QJsonObject{{"days_threshold", 7}}));
    EXPECT_EQ(sent.value("delivery_methods").toArray(), (QJsonArray{"in_app", "email"}));
    EXPECT_EQ(sent.value("linked_offer_id").toString(), QStringLiteral("g1-offer-amico"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("GET"), kBundle) > bundles && rowIds().size() == 6; }));
}

TEST_F(OwnerAutomationTest, ARowOpensItsRecordAndAnInactiveOfferStaysAttached) {
    ASSERT_TRUE(opened());
    ASSERT_TRUE(tap(row("certificato")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return builder() != nullptr; }));
    OwnerAutomationBuilderScreen* b = builder();
    EXPECT_EQ(labelText(QStringLiteral("autoBuilderTitle")), QStringLiteral("Modifica Automazione"));
    EXPECT_EQ(b->state().step, 1);
    EXPECT_EQ(labelText(QStringLiteral("autoThresholdValue")), QStringLiteral("30"));
    b->_goToStep(2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<AppDropdown>(QStringLiteral("autoOffer")) != nullptr; }));
    EXPECT_EQ(shown<AppDropdown>(QStringLiteral("autoOffer"))->shownText(), QStringLiteral("Offerta non attiva"));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("autoChip_{offer_title}"))) << "its tokens are still offered";
    EXPECT_EQ(shown<KitPressable>(QStringLiteral("autoSave")) != nullptr, true);
    ASSERT_TRUE(press(QStringLiteral("autoSave")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return builder() == nullptr; }));
    const QList<fake::RecordedRequest> puts = backend.requests(QStringLiteral("PUT"), kMessages + QStringLiteral("/g1-auto-certificato"));
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts.first().jsonObject().value("linked_offer_id").toString(), QStringLiteral("g1-offer-blackfriday"));
    EXPECT_EQ(puts.first().jsonObject().value("send_hour").toString(), QStringLiteral("10:00"));

    // Closed with the back arrow: no reload.
    ASSERT_TRUE(tap(row("appuntamento")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return builder() != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const int bundles = backend.count(QStringLiteral("GET"), kBundle);
    ASSERT_TRUE(press(QStringLiteral("autoBuilderBack")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return builder() == nullptr; }));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(QStringLiteral("GET"), kBundle), bundles);
}

TEST_F(OwnerAutomationTest, TheLogCardFlingsBetweenItsPages) {
    ASSERT_TRUE(opened());
    QWidget* area = shown<QWidget>(QStringLiteral("autoLogArea"));
    ASSERT_TRUE(area);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("autoLogAutomations")));
    auto fling = [&](int fromX, int toX) {
        QWidget* a = shown<QWidget>(QStringLiteral("autoLogArea"));
        QTest::mousePress(a, Qt::LeftButton, {}, QPoint(fromX, 100));
        QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(toX, 104));
        testsupport::waitUntilQuiet();
    };
    fling(100, 300);
    EXPECT_EQ(automation_zone::activityPage(*dash()), 0) << "right on the first page: nothing";
    fling(300, 100);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("autoLogEvents")) != nullptr; }));
    EXPECT_TRUE(anyLabelReads(QStringLiteral("stamattina"))) << "a \"time\" text is shown as it is";
    showZone();
    keepShot(QStringLiteral("owner-automation-events-") + shotSize() + QStringLiteral(".png"));
    fling(300, 100);
    EXPECT_EQ(automation_zone::activityPage(*dash()), 1);
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("autoLogChip_0"))));
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("autoLogAutomations")));
}

// The log holds more messages than its page shows: the rows that fill the
// page (and a little more) are built with the zone, the others on the turns
// after it, each in its place; all of them are there without a scroll (a
// screen reader finds every message).
TEST_F(OwnerAutomationTest, TheLogBuildsTheRowsOutOfViewOnTheTurnsAfterTheZone) {
    ASSERT_TRUE(opened());
    QWidget* page = shown<QWidget>(QStringLiteral("autoLogAutomations"));
    ASSERT_TRUE(page);
    const QList<QJsonObject> log = dash()->bundle().messageLog;
    ASSERT_GE(log.size(), 12) << "a log longer than the card's page";
    QWidget* list = page->findChild<QWidget*>(QStringLiteral("autoLogRows"));
    ASSERT_TRUE(list);
    const int first = list->property("builtWithTheZone").toInt();
    EXPECT_GT(first, 3);
    EXPECT_LT(first, log.size() * 2 / 3) << "the zone's turn built the rows out of view too";
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("autoLogScroll"));
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    const QList<QWidget*> built = page->findChildren<QWidget*>(QStringLiteral("autoLogRow"));
    ASSERT_EQ(built.size(), log.size()) << "unscrolled, the list has every message once the program is quiet";
    for (qsizetype i = 0; i < log.size(); ++i)
        EXPECT_EQ(built.at(i)->property("title").toString(),
                  log.at(i).value("template_name").toString() + QStringLiteral(" → ") + log.at(i).value("client_name").toString())
            << i;
}

// What the dashboard's automation zone does as it comes in, in the order it
// happens: the zone put on the page, the window's first paint after it (the
// zone may lie below the view), the log card made and
// shown, the first showing of the card's count and of its first row, and the
// widths the templates card is given.
class AutomationZoneArrival : public QObject {
public:
    AutomationZoneArrival() { qApp->installEventFilter(this); }
    ~AutomationZoneArrival() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        if (e->type() == QEvent::ChildAdded) {
            auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child());
            if (!child) return false;
            const QString name = child->objectName();
            // The zone is made whole before it goes on the page (into the zones' grid).
            if (name == QLatin1String("ownerAutomationZone") && w->objectName().startsWith(QLatin1String("owner-grid-")) && !zoneAdded) {
                zoneAdded = ++seq;
                logCardWithTheZone = child->findChild<QWidget*>(QStringLiteral("autoLogCard")) != nullptr;
                zone = child;
            } else if (name == QLatin1String("autoLogCard") && !logCardAdded) {
                logCardAdded = ++seq;
            }
        } else if (e->type() == QEvent::Paint && zone && !windowPainted && w->window() == zone->window()) {
            windowPainted = ++seq;
        } else if (e->type() == QEvent::Show) {
            const QString name = w->objectName();
            if (name == QLatin1String("autoLogCard") && !logCardShown) logCardShown = ++seq;
            if (name == QLatin1String("autoLogCount") && !countShown) countShown = ++seq;
            if (name == QLatin1String("autoLogRow") && !firstRowShown) firstRowShown = ++seq;
        } else if (e->type() == QEvent::Resize && w->objectName() == QLatin1String("autoTemplatesCard") && zoneAdded) {
            const int width = static_cast<QResizeEvent*>(e)->size().width();
            if (templatesWidths.isEmpty() || templatesWidths.last() != width) templatesWidths << width;
        }
        return false;
    }
    QPointer<QWidget> zone;
    bool logCardWithTheZone = false;
    int seq = 0, zoneAdded = 0, windowPainted = 0, logCardAdded = 0, logCardShown = 0, countShown = 0, firstRowShown = 0;
    QList<int> templatesWidths;
};

class OwnerAutomationArrivalTest : public OwnerAutomationTest, public ::testing::WithParamInterface<QSize> {};

// The zone's turn as the dashboard comes in builds its header and templates;
// the log card, its count with its rows, comes whole in a turn after the
// window painted the zone's turn, in its place (beside the templates, which
// keep their width; on a page too narrow for both, under them), and its controls come
// right after the templates' in Tab order.
TEST_P(OwnerAutomationArrivalTest, TheLogCardComesWholeAfterThePaintOfTheZonesTurn) {
    AutomationZoneArrival seen;
    startApp(GetParam());
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return dash() && !dash()->loading(); }));
    // The zones come after paints: this wait leaves the clock alone.
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen.logCardShown > 0 && shown<QWidget>(QStringLiteral("autoLogCard")); }));
    ASSERT_GT(seen.zoneAdded, 0);
    EXPECT_FALSE(seen.logCardWithTheZone) << "the zone's own turn made the log card";
    ASSERT_GT(seen.windowPainted, 0);
    EXPECT_LT(seen.windowPainted, seen.logCardAdded) << "the log card is made after the window painted the zone's turn";
    EXPECT_LE(seen.logCardAdded, seen.logCardShown);
    EXPECT_GT(seen.countShown, 0);
    EXPECT_GT(seen.firstRowShown, 0);
    EXPECT_LT(seen.logCardAdded, seen.countShown);
    EXPECT_LT(seen.logCardAdded, seen.firstRowShown);
    EXPECT_EQ(seen.templatesWidths.size(), 1) << "the templates card was given another width as the log came";
    QWidget* logCard = shown<QWidget>(QStringLiteral("autoLogCard"));
    QWidget* templatesCard = shown<QWidget>(QStringLiteral("autoTemplatesCard"));
    ASSERT_TRUE(logCard && templatesCard);
    EXPECT_TRUE(in(logCard, QStringLiteral("autoLogCount"))) << "the count shows with its card";
    EXPECT_TRUE(in(logCard, QStringLiteral("autoLogRow"))) << "the rows show with their card";
    // The zone's rule: its cards side by side on a page wider than 600.
    if (dash()->width() > px(600)) {
        EXPECT_EQ(logCard->y(), templatesCard->y()) << "beside the templates";
        EXPECT_EQ(logCard->width(), templatesCard->width());
    } else {
        EXPECT_GT(logCard->y(), templatesCard->y()) << "under the templates";
    }
    int lastOfTemplates = -1, firstOfLog = -1, index = 0;
    for (QWidget* w = app->nextInFocusChain(); w && w != app.get(); w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(app.get())) continue;
        if (templatesCard->isAncestorOf(w)) lastOfTemplates = index;
        if (firstOfLog < 0 && logCard->isAncestorOf(w)) firstOfLog = index;
        ++index;
    }
    ASSERT_GE(lastOfTemplates, 0);
    ASSERT_GE(firstOfLog, 0) << "the log card has controls";
    EXPECT_EQ(firstOfLog, lastOfTemplates + 1) << "the log card's controls come right after the templates'";
}

// The log's rows as they are made and shown, and the window's paints, in
// the order they happen, with the turn of the event loop of each.
class LogRowTurns : public testsupport::LoopTurns {
public:
    struct Row {
        QPointer<QWidget> row;
        int madeTurn = 0;
        int madeSeq = 0;
        int shownTurn = -1;
    };
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        if (e->type() == QEvent::ChildAdded && w->objectName() == QLatin1String("autoLogRows")) {
            auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child());
            if (child && child->objectName() == QLatin1String("autoLogRow")) rows.append(Row{child, turn, ++seq, -1});
        } else if (e->type() == QEvent::Show && w->objectName() == QLatin1String("autoLogRow")) {
            for (Row& r : rows)
                if (r.row == w && r.shownTurn < 0) r.shownTurn = turn;
        } else if (e->type() == QEvent::UpdateRequest && w->isWindow()) {
            paints << ++seq;
        }
        return false;
    }
    bool paintBetween(int from, int to) const {
        for (int p : paints)
            if (p > from && p < to) return true;
        return false;
    }
    // The rows from `first` on, grouped by the turn that made them.
    QList<QList<Row>> turnsFrom(qsizetype first) const {
        QList<QList<Row>> turns;
        for (qsizetype i = first; i < rows.size(); ++i) {
            if (turns.isEmpty() || turns.last().last().madeTurn != rows.at(i).madeTurn) turns.append(QList<Row>{});
            turns.last().append(rows.at(i));
        }
        return turns;
    }
    QList<Row> rows;
    QList<int> paints;
    int seq = 0;
};

// The rows past the log card's first page and a half come in later turns,
// a part of a page each: each part in the turn after a paint of the window that followed the page
// before (not in the pass of whatever paints next), each row shown in the
// turn that makes it (Qt's own show of it, and the list's layout again,
// would fall in the next pass, the one that paints), in the log's order, at
// both widths. The zone below the view at the sign-in, too.
class OwnerAutomationRowPagesTest : public OwnerAutomationTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(OwnerAutomationRowPagesTest, TheRowsPastTheFirstPageComeAPageATurnAfterAPaintEachShownInItsTurn) {
    LogRowTurns seen;
    startApp(GetParam());
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return dash() && !dash()->loading(); }));
    // The zones and the pages come after paints: this wait leaves the clock alone.
    const qsizetype total = dash()->bundle().messageLog.size();
    ASSERT_GE(total, 12) << "a log longer than the card's page";
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QWidget* list = shown<QWidget>(QStringLiteral("autoLogRows"));
        return list && list->property("builtRows").toInt() == total && seen.rows.size() >= total;
    }));
    seen.stop();
    QWidget* list = shown<QWidget>(QStringLiteral("autoLogRows"));
    // The window is tall enough for the log card to stand in view: each
    // page then changes what the window shows, and the window paints.
    QWidget* card = shown<QWidget>(QStringLiteral("autoLogCard"));
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->visibleRegion().isEmpty()) << "the log card in view";
    const int first = list->property("builtWithTheZone").toInt();
    ASSERT_GT(first, 0);
    ASSERT_LT(first, total) << "every row came with the card";
    // The rows of the page the list was made with are shown with their card.
    const QList<QList<LogRowTurns::Row>> pages = seen.turnsFrom(first);
    ASSERT_GE(pages.size(), 1);
    int before = seen.rows.at(first - 1).madeSeq;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1) + " after the first");
        EXPECT_TRUE(seen.paintBetween(before, pages.at(p).first().madeSeq)) << "made without a paint of the window since the page before";
        for (const LogRowTurns::Row& r : pages.at(p))
            EXPECT_EQ(r.shownTurn, r.madeTurn) << "a row shown in turn " << r.shownTurn << ", made in turn " << r.madeTurn;
        before = pages.at(p).last().madeSeq;
    }
    const QList<QJsonObject> log = dash()->bundle().messageLog;
    const QList<QWidget*> built = list->findChildren<QWidget*>(QStringLiteral("autoLogRow"));
    ASSERT_EQ(built.size(), log.size());
    for (qsizetype i = 0; i < log.size(); ++i)
        EXPECT_EQ(built.at(i)->property("title").toString(),
                  log.at(i).value("template_name").toString() + QStringLiteral(" → ") + log.at(i).value("client_name").toString())
            << i;
}

// Each turn after the first page makes rows for half the card's page, not
// a whole page (made and shown together they were one long stretch): the
// rows of a later turn but its last are shorter than half the card's page.
TEST_P(OwnerAutomationRowPagesTest, EachLaterTurnMakesRowsForHalfTheCardsPage) {
    LogRowTurns seen;
    startApp(GetParam());
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return dash() && !dash()->loading(); }));
    // The zones and the pages come after paints: this wait leaves the clock alone.
    const qsizetype total = dash()->bundle().messageLog.size();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QWidget* list = shown<QWidget>(QStringLiteral("autoLogRows"));
        return list && list->property("builtRows").toInt() == total && seen.rows.size() >= total;
    }));
    seen.stop();
    QWidget* list = shown<QWidget>(QStringLiteral("autoLogRows"));
    QWidget* area = list->parentWidget();
    while (area && area->objectName() != QLatin1String("autoLogArea")) area = area->parentWidget();
    ASSERT_TRUE(area);
    const int page = area->height();
    ASSERT_GT(page, 0);
    const int first = list->property("builtWithTheZone").toInt();
    ASSERT_GT(first, 0);
    const QList<QList<LogRowTurns::Row>> turns = seen.turnsFrom(first);
    ASSERT_GE(turns.size(), 2) << "rows enough for two turns after the first page";
    for (qsizetype t = 0; t < turns.size(); ++t) {
        int height = 0;
        for (qsizetype i = 0; i + 1 < turns.at(t).size(); ++i) {
            ASSERT_TRUE(turns.at(t).at(i).row);
            height += turns.at(t).at(i).row->height() + 1;  // the row and the hairline under it
        }
        EXPECT_LT(height, page / 2) << "turn " << t + 1 << " after the first page made " << turns.at(t).size()
                                    << " rows, the card's page is " << page << " px";
    }
}

INSTANTIATE_TEST_SUITE_P(TallWindows, OwnerAutomationRowPagesTest, ::testing::Values(QSize(1440, 2600), QSize(1000, 3600)),
                         [](const ::testing::TestParamInfo<QSize>& info) { return std::to_string(info.param.width()); });

INSTANTIATE_TEST_SUITE_P(Widths, OwnerAutomationArrivalTest, ::testing::Values(QSize(1440, 900), QSize(1000, 700), QSize(800, 700)),
                         [](const ::testing::TestParamInfo<QSize>& info) { return std::to_string(info.param.width()); });

TEST_F(OwnerAutomationTest, TheCompactLayoutStacksTheCards) {
    ASSERT_TRUE(opened(QSize(800, 700)));
    QWidget* templatesCard = shown<QWidget>(QStringLiteral("autoTemplatesCard"));
    QWidget* logCard = shown<QWidget>(QStringLiteral("autoLogCard"));
    ASSERT_TRUE(templatesCard && logCard);
    showZone();
    keepShot(QStringLiteral("owner-automation-zone-") + shotSize() + QStringLiteral(".png"));
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("autoCreate"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return builder() != nullptr; }));
    ASSERT_TRUE(tap(shown<QWidget>(QStringLiteral("autoTrigger_upcoming_appointment"))));
    EXPECT_EQ(labelText(QStringLiteral("autoThresholdValue")), QStringLiteral("24"));
    keepShot(QStringLiteral("owner-automation-builder-conditions-") + shotSize() + QStringLiteral(".png"));
}

}  // namespace owner_automation_test
