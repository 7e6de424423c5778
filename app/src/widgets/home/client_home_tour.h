#pragma once
// The guided tour of the client's home: over a dimmed window it spotlights
// the streak card, the workout card, the weight and photo tiles and the
// navigation (the desktop sidebar's bottom group or the bottom bar), each
// with a title, a short text, "Avanti" ("Fine" on the last step) and
// "Salta". It starts by itself once, for a client who finished onboarding
// and never saw it, and whenever the settings ask for it again
// (requestClientHomeTour, the row "Rivedi il tutorial").
//
// ClientHomeTour holds the one tour on screen (a process-wide slot); the
// dashboard's ClientHomeTourDriver decides when to start it: never during
// the entrance, under another page or with the home out of view; a queued
// start tries every 350 ms, at most 60 times, and tries again the next time
// the home becomes visible.

#include "core/provider.h"
#include "models/client_profile.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ClockTimer;
class Prefs;
class ProviderContainer;
}
class InScreenSpotlight;

struct ClientHomeTourStep {
    QString targetKey;  // a view key (widgets/view_keys.h)
    QString title;
    QString body;
};

// Every request adds 1; the dashboard queues the tour on each change.
extern const core::StateProvider<int> clientHomeTourRequestProvider;

// Says when a tour comes on screen or leaves it (the dashboard holds its
// ambient motion while the page lies dimmed under a tour).
class ClientHomeTourSignals : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void shownChanged(bool shown);
};

class ClientHomeTour {
public:
    static inline const QString kSeenKey = QStringLiteral("client_home_tour_v1");
    static inline const QString kWelcomeSeenKey = QStringLiteral("welcome_seen");
    static constexpr int kFadeInMs = 220;
    static constexpr int kFadeOutMs = 200;

    // Puts the tour on screen over the window of context; false when one is
    // already shown, no step's view is mounted or there is no window.
    static bool start(QWidget* context, core::ProviderContainer& container, QList<ClientHomeTourStep> steps);
    // Removes the tour on screen without marking it seen.
    static void stop();
    // The tour on screen (its overlay), or nullptr.
    static QWidget* current();
    static ClientHomeTourSignals& signalsObject();

    // Both flags true ("client_home_tour_v1", then "welcome_seen").
    static void markSeen(core::Prefs& prefs);
    // Forgets "client_home_tour_v1" ("welcome_seen" stays).
    static void reset(core::Prefs& prefs);
    // Not seen and "welcome_seen" not true.
    static bool shouldAutoStart(core::Prefs& prefs);
};

// The navigation's key that is mounted: the desktop sidebar's first, else the bottom bar's; none without either.
std::optional<QString> currentClientNavTourKey();

// Restarts the tour from anywhere in the client app: forgets the seen flag,
// closes sheets and pages above the home, goes to "/home" and asks the
// dashboard to queue the tour.
QCoro::Task<void> requestClientHomeTour(QWidget* context, core::ProviderContainer& container);

// The steps for a client, in order; the navigation step only when a navigation key is mounted.
QList<ClientHomeTourStep> clientHomeTourSteps(const ClientProfile& profile);

// The triggers of the tour, owned by the dashboard.
class ClientHomeTourDriver : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryMs = 350;
    static constexpr int kMaxAttempts = 60;

    struct Hooks {
        std::function<bool()> isVisible;        // more than 5 % of the page on screen
        std::function<bool()> entranceRunning;  // the entrance has not finished
        std::function<bool()> isTopRoute;       // no page or modal sheet above the home
    };
    ClientHomeTourDriver(core::ProviderContainer& container, QWidget* page, Hooks hooks);
    ~ClientHomeTourDriver() override;

    // On every data build of the page.
    void checkAutoTour(const ClientProfile& profile);
    // When the page's visibility changes: a tour still pending tries again.
    void onVisibility(bool visible);
    void queueTour();
    bool tryStartTour();

    bool pending() const { return m_pending; }
    bool autoTourLookedAt() const { return m_lookedAt; }
    bool retrying() const;
    // The attempts made by the current queue.
    int attempts() const { return m_attempts; }

private:
    core::ProviderContainer& m_container;
    QPointer<QWidget> m_page;
    Hooks m_hooks;
    core::ClockTimer* m_retry;
    int m_ticks = 0;
    int m_attempts = 0;
    bool m_lookedAt = false;
    bool m_pending = false;
    std::shared_ptr<bool> m_alive;
};
