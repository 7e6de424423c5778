#pragma once
// The gym-activation tour in the owner console's shell. The shell's views
// where the set-up steps are done carry the owner's view keys (the sidebar
// entries on wide windows, the bottom bar's tabs on narrow ones, the
// account card's settings chip or the account button); the tour's spotlight
// lies over the whole shell and points at the view of the current step.
//
// The console's set-up checklist is the "onboarding" section of the owner
// dashboard bundle: after every load its step keys and done flags are fed to
// the tour; once per shell, when the stored flags allow it and a step is
// open, the welcome sheet is offered. The bubble's button opens the place of
// the step and reloads the checklist, so the tour moves on when the backend
// says the step is done.

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

class OnboardingSpotlight;
class ProShellFrame;

namespace owner_tour_keys {

inline const QString dashboard = QStringLiteral("owner-nav-dashboard");
inline const QString crm = QStringLiteral("owner-nav-crm");
inline const QString facilities = QStringLiteral("owner-nav-facilities");
inline const QString community = QStringLiteral("owner-nav-community");
inline const QString settings = QStringLiteral("owner-settings");

}  // namespace owner_tour_keys

// The view key of each step of the tour.
const QHash<QString, QString>& ownerTourTargets();

// The step keys of the bundle's checklist in order (the empty text for a
// missing key) and those whose "done" is true.
struct OwnerChecklist {
    QStringList allIds;
    QStringList doneIds;
    static OwnerChecklist fromBundle(const QJsonObject& dashboardBundle);
};

class OwnerActivationTour : public QObject {
    Q_OBJECT
public:
    static inline const QString kImportSkipPath = QStringLiteral("/api/owner/onboarding/import-clients-skip");

    explicit OwnerActivationTour(ProShellFrame& frame);
    ~OwnerActivationTour() override;

    OnboardingSpotlight* spotlight() const { return m_spotlight; }
    bool welcomeOffered() const { return m_offered; }
    // Welcomed, not dismissed, with a step: the spotlight is on.
    bool running() const;

    // Puts the owner's keys on the shell's views that exist now.
    void tagViews();
    // Opens the place where the step is done, then reloads the checklist.
    void openStep(const QString& stepId);
    // Declines the import step on the backend, then reloads the checklist.
    QCoro::Task<void> skipStep(QString stepId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeOverlay();
    void onBundle(const QJsonObject& bundle);
    QCoro::Task<void> offerWelcome();
    void reloadChecklist();

    QPointer<ProShellFrame> m_frame;
    OnboardingSpotlight* m_spotlight;
    bool m_offered = false;
};
