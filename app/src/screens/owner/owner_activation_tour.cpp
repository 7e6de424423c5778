/*
 * Keeps the activation tour in step with the owner dashboard bundle and points its spotlight at
 * the shell's navigation. Each bundle that arrives is reduced to step ids that go into the tour
 * provider; changes of that provider, and the frame's resize, show and layout events, lead to
 * placeOverlay, which tags the views and shows or hides the spotlight. Opening a step or skipping
 * the import invalidates the bundle, so the next load closes the loop. The tour object is a child
 * of the frame and goes away with it.
 */
#include "screens/owner/owner_activation_tour.h"

#include "core/log.h"
#include "core/provider_container.h"
#include "providers/owner_data_providers.h"
#include "providers/session_providers.h"
#include "screens/page_registry.h"
#include "screens/pro/pro_shell_frame.h"
#include "services/api_client.h"
#include "widgets/app_bottom_nav.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/sidebar_kit.h"
#include "widgets/view_keys.h"

#include <QEvent>
#include <QJsonArray>
#include <QTimer>

namespace {

// The owner shell's branches (ProShellConfig::owner): the dashboard, the
// CRM, the facilities, the courses, the community, the profile.
enum OwnerBranch { dashboardBranch = 0, crmBranch = 1, facilitiesBranch = 2, communityBranch = 4 };

// Runs during static initialisation, so the five keys are declared before a frame is built and its
// views are tagged.
const bool ownerKeysDeclared = [] {
    using namespace owner_tour_keys;
    for (const QString& k : {dashboard, crm, facilities, community, settings})
        ViewKeys::declare(k, QStringLiteral("owner-shell"));
    return true;
}();

// The branch whose sidebar entry and bottom tab carry each navigation key.
const QList<QPair<int, QString>>& branchKeys() {
    // The numbers serve as indexes into both the sidebar entries and the bottom tabs in tagViews,
    // and as the argument of goTo in openStep. A target key other than the settings one needs a
    // pair here, or openStep finds no branch for it.
    static const QList<QPair<int, QString>> keys{{dashboardBranch, owner_tour_keys::dashboard},
                                                 {crmBranch, owner_tour_keys::crm},
                                                 {facilitiesBranch, owner_tour_keys::facilities},
                                                 {communityBranch, owner_tour_keys::community}};
    return keys;
}

}  // namespace

// Several steps share a key: "plans", "staff" and "automations" all lead to the dashboard entry.
// The spotlight and openStep read this same table, so the view pointed at and the place opened
// stay in agreement.
const QHash<QString, QString>& ownerTourTargets() {
    using namespace owner_tour_keys;
    static const QHash<QString, QString> targets{
        {QStringLiteral("gym_identity"), settings}, {QStringLiteral("plans"), dashboard},
        {QStringLiteral("fiscal"), settings},       {QStringLiteral("payment_mode"), settings},
        {QStringLiteral("staff"), dashboard},       {QStringLiteral("strutture"), facilities},
        {QStringLiteral("crm_tour"), crm},          {QStringLiteral("import_clients"), settings},
        {QStringLiteral("welcome_msg"), settings},  {QStringLiteral("community_banner"), community},
        {QStringLiteral("automations"), dashboard}};
    return targets;
}

OwnerChecklist OwnerChecklist::fromBundle(const QJsonObject& bundle) {
    OwnerChecklist out;
    // A bundle without the section or its steps yields an empty array here, and so two empty lists
    // rather than an error.
    const QJsonArray steps = bundle.value(QStringLiteral("onboarding")).toObject().value(QStringLiteral("steps")).toArray();
    for (const QJsonValue& v : steps) {
        const QJsonObject step = v.toObject();
        const QJsonValue key = step.value(QStringLiteral("key"));
        // A numeric key becomes text: a step {"key": 7, "done": true} adds "7" to both lists.
        const QString id = key.isString() ? key.toString() : key.isDouble() ? QString::number(key.toDouble()) : QString();
        out.allIds.append(id);
        // Only the JSON value true counts as done; 1 or "true" leaves the step open.
        if (step.value(QStringLiteral("done")) == QJsonValue(true)) out.doneIds.append(id);
    }
    return out;
}

// The spotlight is created before the first placeOverlay and before the provider callbacks are
// attached, because placeOverlay uses it without a null test.
OwnerActivationTour::OwnerActivationTour(ProShellFrame& frame) : QObject(&frame), m_frame(&frame) {
    setObjectName(QStringLiteral("ownerActivationTour"));
    core::ProviderContainer& c = frame.container();
    OnboardingSpotlightOptions options;
    options.targets = ownerTourTargets();
    options.onGo = [this](const QString& id) { openStep(id); };
    options.onSkipStep = [this](const QString& id) { skipStep(id); };
    m_spotlight = new OnboardingSpotlight(c, std::move(options), &frame);
    frame.installEventFilter(this);
    placeOverlay();
    c.listen(onboardingTourProvider, this, [this](const TourState&) { placeOverlay(); });
    c.watch(ownerDashboardBundleProvider, this, [this](const core::AsyncValue<QJsonObject>& v) {
        if (v.hasValue()) onBundle(v.value());
    });
}

OwnerActivationTour::~OwnerActivationTour() = default;

// Runs again with every placement of a running tour, because the sidebar, the bottom bar and their
// entries can be built or replaced after the tour object. Whatever does not exist yet is passed
// over and picked up on a later run.
void OwnerActivationTour::tagViews() {
    if (!m_frame) return;
    const QList<SidebarNavItem*> items = m_frame->navItems();
    QList<BottomNavTab*> tabs;
    if (QWidget* bar = m_frame->bottomBar()) tabs = bar->findChildren<BottomNavTab*>();
    for (const auto& [branch, key] : branchKeys()) {
        // The size tests cover a shell that shows fewer entries than branches, or none. The
        // indexes hold only while entries and tabs stand in branch order.
        if (branch < items.size()) ViewKeys::tag(items.at(branch), key);
        if (branch < tabs.size()) ViewKeys::tag(tabs.at(branch), key);
    }
    if (QWidget* side = m_frame->sidebar())
        if (auto* card = side->findChild<SidebarAccountCard*>()) ViewKeys::tag(card->settingsChip(), owner_tour_keys::settings);
    // The settings key can sit on two views, the sidebar card's chip and this button, so the steps
    // that need it have a view in either layout.
    if (auto* account = m_frame->findChild<QWidget*>(QStringLiteral("proAccountButton")))
        ViewKeys::tag(account, owner_tour_keys::settings);
}

bool OwnerActivationTour::running() const {
    if (!m_frame) return false;
    const TourState& s = m_frame->container().read(onboardingTourProvider);
    return s.welcomed && !s.dismissed && s.stepId.has_value();
}

void OwnerActivationTour::placeOverlay() {
    if (!m_frame) return;
    // Only a running tour keeps the spotlight (and its frame ticker) on.
    if (!running()) {
        m_spotlight->hide();
        return;
    }
    // Tagging comes before showing, so the spotlight can find its target among the views that
    // exist now.
    tagViews();
    m_spotlight->setGeometry(m_frame->rect());
    m_spotlight->show();
    m_spotlight->raise();
    if (QWidget* bubble = m_spotlight->bubble()) bubble->raise();
}

bool OwnerActivationTour::eventFilter(QObject* watched, QEvent* event) {
    // Compared with the parent (the frame) as a plain QObject: the frame's
    // destructor still sends events here (its layout goes first), when the
    // guarded pointer read as a ProShellFrame would name an object that is
    // no longer one.
    if (watched == parent()) {
        // Placement waits for the next turn of the event loop, since the filter sees the event
        // before the frame has handled it. The event itself is never swallowed, so the frame still
        // lays itself out.
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::LayoutRequest:
            // The sidebar or the bottom bar may just have been built.
            QTimer::singleShot(0, this, [this] { placeOverlay(); });
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void OwnerActivationTour::onBundle(const QJsonObject& bundle) {
    if (!m_frame) return;
    const OwnerChecklist list = OwnerChecklist::fromBundle(bundle);
    // The steps must reach the tour before the welcome is offered, as shouldAutoStart is asked of
    // the tour's state.
    m_frame->container().notifier(onboardingTourProvider).syncSteps(list.allIds, list.doneIds);
    if (m_offered) return;
    // Set before the offer and never reset, so later bundles only sync the steps, even when this
    // offer ends without a sheet.
    m_offered = true;
    offerWelcome();
}

QCoro::Task<void> OwnerActivationTour::offerWelcome() {
    QPointer<OwnerActivationTour> self(this);
    core::ProviderContainer* c = &m_frame->container();
    // The stored flags are waited for here; the shell may close in the meantime, hence the guard
    // tested before anything of this object is used again.
    co_await c->notifier(onboardingTourProvider).hydration();
    if (!self || !self->m_frame) co_return;
    if (!c->read(onboardingTourProvider).shouldAutoStart()) co_return;
    // After the current frame, so the shell is on screen below the sheet.
    QTimer::singleShot(0, this, [self, c] {
        // Asked a second time because the state can change between the timer's start and its
        // firing.
        if (!self || !self->m_frame || !c->read(onboardingTourProvider).shouldAutoStart()) return;
        showOnboardingWelcomeSheet(self->m_frame, *c);
    });
}

// Turns the step into a view key, then the key into a place: "staff" gives the dashboard key and
// so branch 0, "fiscal" gives the settings key, which has no branch and goes through the shell's
// callback. An unknown step gives an empty key, moves nowhere and still reloads the checklist.
void OwnerActivationTour::openStep(const QString& stepId) {
    if (!m_frame) return;
    const QString key = ownerTourTargets().value(stepId);
    if (key == owner_tour_keys::settings) {
        if (m_frame->config().openSettings) m_frame->config().openSettings(*m_frame);
    } else {
        for (const auto& [branch, k] : branchKeys())
            if (k == key) m_frame->goTo(branch);
    }
    reloadChecklist();
}

// The id is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<void> OwnerActivationTour::skipStep(QString stepId) {
    // Only the import step has a skip on the backend; for other ids nothing is sent or reloaded.
    if (!m_frame || stepId != QLatin1String("import_clients")) co_return;
    QPointer<OwnerActivationTour> self(this);
    // The shared pointer keeps the client alive during the request, even if the provider lets go
    // of it.
    std::shared_ptr<ApiClient> api = m_frame->container().read(apiClientProvider);
    if (api) {
        try {
            co_await api->post(kImportSkipPath);
        } catch (const std::exception& e) {
            core::logLine(QStringLiteral("[OwnerTour] import skip failed: ") + QString::fromUtf8(e.what()));
        }
    }
    // Reached after a failed request too: the checklist is read again and the backend's answer
    // decides whether the step is still open.
    if (self) self->reloadChecklist();
}

void OwnerActivationTour::reloadChecklist() {
    if (m_frame) m_frame->container().invalidate(ownerDashboardBundleProvider);
}

namespace {

// The owner console's shell: the professional frame with the tour over it.
const bool ownerShellRegistered = [] {
    PageRegistry::registerShell(QStringLiteral("OwnerHomeScreen"),
                                [](core::StatefulNavigationShell& shell, core::ProviderContainer& c) -> QWidget* {
                                    auto* frame = new ProShellFrame(shell, c, ProShellConfig::owner());
                                    // Not leaked: the constructor makes the frame its parent,
                                    // which deletes it.
                                    new OwnerActivationTour(*frame);
                                    return frame;
                                });
    return true;
}();

}  // namespace
