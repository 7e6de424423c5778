#include "screens/owner/dashboard/owner_activation_tour.h"

#include "core/http_types.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "models/owner_dashboard_bundle.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "config/window_metrics.h"
#include "widgets/after_paint.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/overlay_host.h"

#include <QEvent>
#include <QKeyEvent>
#include <QJsonArray>
#include <QTimer>
#include <QWidget>

OwnerChecklist OwnerChecklist::fromBundle(const QJsonObject& bundle) {
    OwnerChecklist out;
    const QJsonArray steps = bundle.value(QStringLiteral("onboarding")).toObject().value(QStringLiteral("steps")).toArray();
    for (const QJsonValue& v : steps) {
        const QJsonObject step = v.toObject();
        const QJsonValue key = step.value(QStringLiteral("key"));
        const QString id = key.isString() ? key.toString() : key.isDouble() ? QString::number(key.toDouble()) : QString();
        out.allIds.append(id);
        if (step.value(QStringLiteral("done")) == QJsonValue(true)) out.doneIds.append(id);
    }
    return out;
}

OwnerChecklist OwnerChecklist::fromSteps(const QList<OnboardingStep>& steps) {
    OwnerChecklist out;
    for (const OnboardingStep& s : steps) {
        out.allIds.append(s.key);
        if (s.done) out.doneIds.append(s.key);
    }
    return out;
}

OwnerActivationTour::OwnerActivationTour(QWidget& host, core::ProviderContainer& container, Options options)
    : QObject(&host), m_host(&host), m_container(container), m_options(std::move(options)) {
    setObjectName(QStringLiteral("ownerActivationTour"));
    OnboardingSpotlightOptions spot;
    spot.targetKey = m_options.targetKey;
    spot.onGo = [this](const QString& id) {
        if (m_options.openStep) m_options.openStep(id);
    };
    spot.onSkipStep = [this](const QString& id) { skipStep(id); };
    m_spotlight = new OnboardingSpotlight(container, std::move(spot), &host);
    m_spotlightAlive = m_spotlight;
    m_spotlight->setObjectName(QStringLiteral("ownerTourSpotlight"));
    m_spotlight->hide();
    host.installEventFilter(this);
    container.listen(onboardingTourProvider, this, [this](const TourState&) { placeOverlay(); });
}

// The spotlight may live on the window (placeOverlay): it goes with the dashboard.
OwnerActivationTour::~OwnerActivationTour() {
    if (m_window) m_window->removeEventFilter(this);
    if (m_spotlightAlive) delete m_spotlight;
}

bool OwnerActivationTour::running() const {
    const TourState& s = m_container.read(onboardingTourProvider);
    return s.welcomed && !s.dismissed && s.stepId.has_value();
}

void OwnerActivationTour::placeOverlay() {
    if (!m_host || !m_spotlightAlive) return;
    // Only a running tour keeps the spotlight (and its frame ticker) on, and
    // only while the dashboard shows (not under a page opened over it).
    if (!running() || (m_options.held && m_options.held()) || !m_host->isVisible()) {
        m_spotlight->hide();
        return;
    }
    // Over the whole window: the veil covers the compact shell's bars and
    // corner icons too (they stood bright above it), under the window's
    // dialogs and toasts.
    QWidget* top = m_host->window();
    if (m_spotlight->parentWidget() != top) {
        m_spotlight->setParent(top);
        if (m_window) m_window->removeEventFilter(this);
        m_window = top;
        top->installEventFilter(this);  // Escape
    }
    OverlayHost* overlay = OverlayHost::of(top);
    const double scale = WindowMetrics::scale();
    m_spotlight->setInsets(0, overlay ? overlay->bottomBarBand() / scale : 0);
    m_spotlight->setGeometry(top->rect());
    m_spotlight->show();
    m_spotlight->keepUnder(overlay);
}

bool OwnerActivationTour::eventFilter(QObject* watched, QEvent* event) {
    // Compared as a plain QObject: the host's destructor still sends events here.
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                                event->type() == QEvent::Hide)) {
        QTimer::singleShot(0, this, [this] { placeOverlay(); });
    }
    // Escape that nothing on the page took closes the tour, as "Salta tour"
    // does ("Continua tour" brings it back); a dialog over it keeps its own.
    if (watched == m_window.data() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_spotlightAlive && m_spotlight->isVisible() &&
        m_spotlight->bubble() && m_spotlight->bubble()->isVisible() && !OverlayHost::isCovered(m_spotlight)) {
        m_container.notifier(onboardingTourProvider).dismiss();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void OwnerActivationTour::syncSteps(const OwnerChecklist& checklist) {
    m_container.notifier(onboardingTourProvider).syncSteps(checklist.allIds, checklist.doneIds);
}

void OwnerActivationTour::feed(const OwnerChecklist& checklist) {
    syncSteps(checklist);
    placeOverlay();
    _maybeOfferWelcomeSheet();
}

QCoro::Task<void> OwnerActivationTour::_maybeOfferWelcomeSheet() {
    if (m_offered || m_offering || !m_host) co_return;
    QPointer<OwnerActivationTour> self(this);
    core::ProviderContainer* c = &m_container;
    m_offering = true;
    QCoro::Task<void> hydrated = c->notifier(onboardingTourProvider).hydration();
    co_await std::move(hydrated);
    if (!self) co_return;
    self->m_offering = false;
    if (!self->m_host || !c->read(onboardingTourProvider).shouldAutoStart()) co_return;
    self->m_offered = true;
    self->offerWelcomeSheetWhenBuilt();
}

// After the page's paint, so the page is on screen below the sheet; while
// the page still builds its parts, after the paint of the next one (the
// sheet's entrance would share the turns of those builds).
void OwnerActivationTour::offerWelcomeSheetWhenBuilt() {
    if (!m_host) return;
    QPointer<OwnerActivationTour> self(this);
    // Still building now: the paint of the part built last comes first, even
    // when that part is built in the turn this call comes in.
    const bool building = m_options.building && m_options.building();
    ui::afterNextPaint(m_host, [self, building] {
        if (!self || !self->m_host || !self->m_container.read(onboardingTourProvider).shouldAutoStart()) return;
        if (building || (self->m_options.building && self->m_options.building())) {
            self->offerWelcomeSheetWhenBuilt();
            return;
        }
        showOnboardingWelcomeSheet(self->m_host, self->m_container);
    });
}

QCoro::Task<void> OwnerActivationTour::skipStep(QString stepId) {
    if (stepId != QLatin1String("import_clients")) co_return;
    QPointer<OwnerActivationTour> self(this);
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    if (api) {
        try {
            QCoro::Task<http::HttpResponse> request = api->post(kImportSkipPath);
            co_await std::move(request);
        } catch (const std::exception& e) {
            core::logLine(QStringLiteral("[OwnerTour] import skip failed: ") + QString::fromUtf8(e.what()));
        }
    }
    if (self && self->m_options.reload) self->m_options.reload();
}
