#pragma once
// The gym-activation tour on the owner dashboard. The dashboard hands it the
// bundle's checklist after every load (the step keys in order and those
// whose "done" is true); while the dashboard lives, the welcome sheet is
// offered once when the stored answers allow it and a step is open (once
// the page is built and painted: its entrance does not share the turns in
// which the page's last parts are built). Its
// spotlight lies over the dashboard and points at the checklist card for
// every step; the bubble's button opens the place of the step (the
// dashboard's step routing, which reloads the bundle afterwards), and the
// import step's "Salta" tells the backend and reloads. The spotlight lies
// over the whole window (the compact shell's bars and icons under its veil
// too), below the window's dialogs; Escape closes the tour like "Salta
// tour". It stays off while the dashboard holds it (a coach mark is shown,
// or the first load has not ended), while the dashboard is hidden (a page
// opened over it) and whenever the tour is not running; shown again, its
// bubble comes back with it.

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class OnboardingSpotlight;
struct OnboardingStep;

// The step keys of the checklist in order (the empty text for a missing
// key) and those whose "done" is true.
struct OwnerChecklist {
    QStringList allIds;
    QStringList doneIds;
    static OwnerChecklist fromBundle(const QJsonObject& dashboardBundle);
    static OwnerChecklist fromSteps(const QList<OnboardingStep>& steps);
};

class OwnerActivationTour : public QObject {
    Q_OBJECT
public:
    static inline const QString kImportSkipPath = QStringLiteral("/api/owner/onboarding/import-clients-skip");

    struct Options {
        QString targetKey;                                  // the view every step points at
        std::function<void(const QString& stepId)> openStep;  // the bubble's button
        std::function<void()> reload;                       // after the import step's skip
        std::function<bool()> held;                         // true: the spotlight stays off
        std::function<bool()> building;                     // true: the page still builds parts of it
    };
    OwnerActivationTour(QWidget& host, core::ProviderContainer& container, Options options);
    ~OwnerActivationTour() override;

    OnboardingSpotlight* spotlight() const { return m_spotlightAlive ? m_spotlight : nullptr; }
    bool welcomeOffered() const { return m_offered; }
    // Welcomed, not dismissed, with a step: the spotlight is on.
    bool running() const;

    // After a load: the checklist to the tour, then the welcome offer.
    void feed(const OwnerChecklist& checklist);
    // Only the checklist to the tour (its state follows; nothing is shown):
    // a page laid out next reads the tour as feed leaves it.
    void syncSteps(const OwnerChecklist& checklist);
    // Declines the import step on the backend (its failure is ignored), then reloads.
    QCoro::Task<void> skipStep(QString stepId);
    // Shows or hides the spotlight for the tour's state and the host's hold.
    void placeOverlay();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> _maybeOfferWelcomeSheet();
    // The welcome sheet after the page's next paint, once the page is built.
    void offerWelcomeSheetWhenBuilt();

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_window;  // the window the spotlight lies over (its Escape comes here)
    core::ProviderContainer& m_container;
    Options m_options;
    OnboardingSpotlight* m_spotlight;
    QPointer<QWidget> m_spotlightAlive;  // the window may delete the spotlight before the tour
    bool m_offered = false;
    bool m_offering = false;
};
