// Screenshots of the staff roles and access views with the demo data, in
// both looks, in a window of the given size:
//   movara-access-control-shots <out-dir> <width>x<height>
// demo.owner: "Ruoli e permessi" (list and editor, or the list alone below
// 820 px), the new-role dialog, the editor after a level change, the three
// waiver cards and the result of a real card import; demo.staff: the manual
// check-in sheet opening the demo's three gates (one opens, one is offline,
// one only takes the command). Run by scripts/screenshot-access-control.

#include "app_binding.h"
#include "config/api_config.h"
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "screens/owner/team/staff_role_editor.h"
#include "screens/owner/team/staff_roles_screen.h"
#include "screens/desk/staff_manual_check_in.h"
#include "services/owner_service.h"
#include "support/fake_backend.h"
#include "support/session_harness.h"
#include "support/shots_args.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/overlay_route.h"
#include "widgets/client_record/tesseramento_import_result_dialog.h"
#include "widgets/desk/turnstile_open_panel.h"
#include "widgets/client_record/waiver_template_card.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace {

using testsupport::shotsSave;

// Runs one tour of the staff roles and gate views twice, dark and then light, saving a picture
// after each step. One fake backend and one session serve both passes, and the demo data is not
// loaded again in between, while the window is built anew for each look. Within a pass the order
// is fixed: the role, waiver and import views need demo.owner signed in, the gate sheet needs
// demo.staff. The helpers find visible widgets by object name, press them, close overlays and swap
// the page, then wait so that the window can catch up.
template <typename T>
T* accessShotsFind(QWidget& window, const QString& name) {
    // findChildren also returns hidden widgets, so the first visible match is taken; null means
    // that nothing of that name and type is showing.
    for (T* w : window.findChildren<T*>(name))
        if (w->isVisible()) return w;
    return nullptr;
}

void accessShotsPress(QWidget& window, const QString& name) {
    // A missing or hidden button is passed over, and the tour goes on with the window as it is.
    if (auto* b = accessShotsFind<KitPressable>(window, name)) b->activate();
    testsupport::shotsWait(400);
}

void accessShotsClose(QWidget& window, const QString& name) {
    if (QWidget* w = accessShotsFind<QWidget>(window, name)) OverlayRoute::pop(w);
    testsupport::shotsWait(400);
}

// A page of the window holding one view.
QWidget* accessShotsPage(QWidget& window, QWidget* content) {
    // Only direct children are searched, and they are deleted at once, so the view of the previous
    // page is gone when this returns. Pointers to it, such as roles in main, must not be used
    // after the next call.
    for (QWidget* old : window.findChildren<QWidget*>(QStringLiteral("accessShotsPage"), Qt::FindDirectChildrenOnly)) delete old;
    auto* page = new QWidget(&window);
    page->setObjectName(QStringLiteral("accessShotsPage"));
    page->setAutoFillBackground(true);
    // The window has no layout, so the page is sized by hand to cover it and would not follow a
    // later resize.
    page->setGeometry(window.rect());
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // The layout makes the page the parent of content, which is then deleted together with the
    // page.
    column->addWidget(content);
    page->show();
    // At the bottom of the stacking order, the page leaves the window's other children drawn above
    // it.
    page->lower();
    testsupport::shotsWait(300);
    return page;
}

}  // namespace

// Exits with 2 for unusable arguments, 1 when the backend cannot listen or a sign-in fails, and 0
// otherwise.
int main(int argc, char** argv) {
    movara::Application app(argc, argv);
    const std::optional<testsupport::ShotsArgs> args = testsupport::shotsArgs(argc, argv);
    if (!args) return 2;
    const QString out = args->out;
    const QString tag = args->tag;

    fake::FakeBackend backend;
    if (!backend.listen()) return 1;
    // Read after listen() has succeeded and set before the session exists, so that the session
    // starts out pointed at the fake backend.
    ApiConfig::setBaseUrl(backend.baseUrl());
    backend.loadDemoData();
    testsupport::SessionHarness session(backend);
    session.settled();

    for (const bool light : {false, true}) {
        ClientColors::setLight(light);
        AppTheme::apply(app);
        const QString look = light ? QStringLiteral("-light-") : QStringLiteral("-dark-");
        // Local to the pass, so the window and all its children are destroyed before the next look
        // is applied.
        QWidget window;
        window.resize(args->size);
        window.show();
        testsupport::shotsWait(200);

        // The owner's roles.
        if (!session.signIn(QStringLiteral("demo.owner"))) return 1;
        const QString owner = out + QStringLiteral("/owner") + look + tag;
        auto* roles = new StaffRolesScreen(session.container());
        accessShotsPage(window, roles);
        // The rows arrive after the screen is built, so the picture waits for the first visible
        // one.
        testsupport::waitUntil([&] { return accessShotsFind<QWidget>(window, QStringLiteral("roleRow")) != nullptr; });
        shotsSave(window, owner + QStringLiteral("-roles.png"));
        accessShotsPress(window, QStringLiteral("staffRolesNew"));
        if (auto* name = accessShotsFind<QLineEdit>(window, QStringLiteral("newRoleName"))) QTest::keyClicks(name, QStringLiteral("Pulizie"));
        shotsSave(window, owner + QStringLiteral("-new-role.png"));
        accessShotsClose(window, QStringLiteral("newRoleDialog"));
        // The narrow layout has no editor beside the list, so a pass there saves two role pictures
        // instead of four.
        if (roles->wideLayout()) {
            roles->open(QStringLiteral("r-2"));
            testsupport::shotsWait(300);
            if (StaffRoleEditor* editor = roles->editor()) {
                editor->setLevel(QStringLiteral("gym_profile"), StaffLevel::edit);
                // The level change is saved in the background; the picture waits until the editor
                // counts no save under way.
                testsupport::waitUntil([&] { return editor->pendingSaves() == 0; });
            }
            shotsSave(window, owner + QStringLiteral("-role-editor.png"));
            if (auto* scroll = accessShotsFind<QScrollArea>(window, QStringLiteral("roleEditorScroll"))) {
                // The scroll bar stops at its maximum, so for content shorter than 4000 pixels
                // this reaches the bottom without knowing the height.
                scroll->ensureVisible(0, 4000);
            }
            testsupport::shotsWait(200);
            shotsSave(window, owner + QStringLiteral("-role-editor-members.png"));
        }

        // The waiver cards and a card import.
        auto* cards = new QWidget();
        auto* cardsColumn = new QVBoxLayout(cards);
        cardsColumn->setContentsMargins(24, 24, 24, 24);
        cardsColumn->setSpacing(12);
        for (const char* kind : {"adult", "minor", "day"}) {
            auto* card = new WaiverTemplateCard(session.container(), QString::fromLatin1(kind));
            card->setMaximumWidth(640);
            cardsColumn->addWidget(card);
        }
        cardsColumn->addStretch(1);
        auto* cardsScroll = new QScrollArea();
        cardsScroll->setWidgetResizable(true);
        cardsScroll->setFrameShape(QFrame::NoFrame);
        cardsScroll->setWidget(cards);
        accessShotsPage(window, cardsScroll);
        // Waits until every card has finished at least one load. An empty list would pass at once,
        // so the cards must already be in the page.
        testsupport::waitUntil([&] {
            for (WaiverTemplateCard* c : window.findChildren<WaiverTemplateCard*>())
                if (c->loadsDone() == 0) return false;
            return true;
        });
        shotsSave(window, owner + QStringLiteral("-waiver-cards.png"));
        // The rows differ in what identifies the person: the first two have an email and no fiscal
        // code, the third a fiscal code and no email, the fourth only a name and no card number.
        const QByteArray csv = "Cognome;Nome;Codice Fiscale;Email;Numero tessera;Scadenza\r\n"
                               "Colombo;Matteo;;matteo.colombo@example.com;CSEN-2231;2026-08-31\r\n"
                               "Esposito;Sara;;sara.esposito@example.com;CSEN-2233;2026-08-31\r\n"
                               "Nessuno;Qui;XXXXXX00X00X000X;;CSEN-2232;2026-08-31\r\n"
                               "Rossi;Mario;;;;2026-08-31\r\n";
        // If the import throws, only its picture is left out and the tour goes on to the desk.
        try {
            const QJsonObject reply = testsupport::run(session.container().read(ownerServiceProvider)->tesseramentoImportCsv(csv, "tessere.csv"));
            // Not awaited, because the dialog has to stay open for the picture; it is closed by
            // name afterwards.
            platform::runDetached(showTesseramentoImportResult(&window, reply));
            testsupport::shotsWait(400);
            shotsSave(window, owner + QStringLiteral("-card-import.png"));
            accessShotsClose(window, QStringLiteral("tesseramentoImportResult"));
        } catch (...) {
        }

        // The desk opens the three demo gates.
        if (!session.signIn(QStringLiteral("demo.staff"))) return 1;
        const QString staff = out + QStringLiteral("/staff") + look + tag;
        accessShotsPage(window, new QWidget());
        platform::runDetached(showManualCheckInSheet(&window, session.container()));
        TurnstileOpenPanel* panel = nullptr;
        // The lambda also stores the panel for the steps below. It stays null if the panel never
        // shows, and then the second gate picture is skipped.
        testsupport::waitUntil([&] {
            panel = accessShotsFind<TurnstileOpenPanel>(window, QStringLiteral("turnstileOpenPanel"));
            return panel && panel->devices().size() == 3 && panel->mayOpen();
        });
        testsupport::shotsWait(300);
        shotsSave(window, staff + QStringLiteral("-gates.png"));
        if (panel) {
            // One gate at a time: the next is opened only after the wait for this one's outcome. A
            // refusal has to count as an outcome too, since one demo gate is offline.
            for (const QJsonObject& d : panel->devices()) {
                const QString id = d.value("id").toString();
                platform::runDetached(panel->open(id));
                testsupport::waitUntil([&] { return panel->outcomeOf(id).has_value(); });
            }
            testsupport::shotsWait(300);
            shotsSave(window, staff + QStringLiteral("-gates-opened.png"));
        }
        accessShotsClose(window, QStringLiteral("manualCheckInSheet"));
    }
    return 0;
}
