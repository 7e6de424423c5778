#pragma once
// The owner's gym-activation tour: the eleven steps laid over the owner
// console's set-up checklist, the store that remembers whether the owner
// accepted or skipped the tour (two preference flags) and which step is
// shown, the welcome sheet that offers it, and the spotlight that shows the
// current step over a page with its bubble and arrow.
//
// How a console drives it: after every load of its checklist it calls
// syncSteps(all ids in checklist order, done ids); it waits for hydration()
// and opens the welcome sheet while shouldAutoStart(); it lays an
// OnboardingSpotlight over its page with the view keys of its steps; the
// spotlight's primary button opens the place where the step is done. The
// tour advances by itself when the shown step is done and the checklist is
// fed again. The texts are Italian only.

#include "core/provider.h"
#include "core/result_slot.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace core {
class ClockTimer;
class Prefs;
class ProviderContainer;
}
class SpotlightFocus;
class QLabel;

struct TourStep {
    QString id;
    QString title;
    QString text;
    int icon = 0;  // the step's glyph (paintTourStepIcon)
    QString actionLabel;
    std::optional<QString> skipLabel;
};

// The eleven steps, in order.
const QList<TourStep>& onboardingTourSteps();
// The step of an id, or nullptr (the fallback "?" step is never drawn).
const TourStep* onboardingTourStep(const QString& id);

struct TourState {
    std::optional<QString> stepId;
    bool dismissed = false;
    bool welcomed = false;
    QStringList doneIds;
    QStringList allIds;
    // The steps the running tour walks, in checklist order: those not done
    // when it started (the number its welcome announced) and any it went
    // back to. Its counter counts these, not the whole checklist.
    QStringList tourIds;
    std::optional<QString> justCompletedId;

    // The named arguments of copyWith: a field given replaces its value;
    // clearStep / clearJustCompleted make those none.
    struct Changes {
        std::optional<QStringList> allIds;
        bool clearJustCompleted = false;
        bool clearStep = false;
        std::optional<bool> dismissed;
        std::optional<QStringList> doneIds;
        std::optional<QString> justCompletedId;
        std::optional<QString> stepId;
        std::optional<QStringList> tourIds;
        std::optional<bool> welcomed;
    };
    TourState copyWith(const Changes& c) const;

    std::optional<QString> firstIncompleteId() const;
    bool shouldAutoStart() const;
    // The steps of the running tour (tourIds; the checklist when none).
    int totalNumber() const { return int(tourIds.isEmpty() ? allIds.size() : tourIds.size()); }
    // The shown step's position among them from 1; 0 when none or not listed.
    int currentNumber() const;
    bool operator==(const TourState&) const = default;
};

class OnboardingTourController : public core::Notifier<TourState> {
public:
    static inline const QString kWelcomedKey = QStringLiteral("onboarding_tour_welcomed_v1");
    static inline const QString kDismissedKey = QStringLiteral("onboarding_tour_dismissed_v1");

    TourState build(core::Ref& ref) override;

    // Completes once the stored flags were read and applied.
    QCoro::Task<void> hydration();
    bool isHydrated() const { return m_hydrated; }

    // Accept or resume the tour (the welcome sheet's "Inizia tour", the
    // console's "Continua tour"): at the step it shows, or showed when it was
    // closed in this run, while that is open (on the same walk); else at the
    // first open step.
    QCoro::Task<void> start();
    // Decline it from the welcome sheet.
    QCoro::Task<void> skipWelcome();
    // Close it.
    QCoro::Task<void> dismiss();
    // The previous step of allIds (not from the first).
    QCoro::Task<void> back();
    // The current checklist.
    void syncSteps(const QStringList& allIds, const QStringList& doneIds);

    static std::optional<QString> _firstIncompleteIn(const QStringList& allIds, const QStringList& doneIds);
    // The steps a tour walks: those of allIds not done or already in walked.
    static QStringList _walkIn(const QStringList& allIds, const QStringList& doneIds, const QStringList& walked);

private:
    void _loadPrefs();
    // Writes one flag; throws when the store cannot take it.
    void _persist(const QString& key, bool value);
    std::shared_ptr<core::Prefs> m_prefs;
    bool m_hydrated = false;
    // The step and walk shown when dismiss closed the tour (this run only).
    std::optional<QString> m_closedAt;
    QStringList m_closedWalk;
    std::vector<std::shared_ptr<core::ResultSlot::State>> m_waiters;
};

// One controller and its state for the whole run.
extern const core::NotifierProvider<OnboardingTourController> onboardingTourProvider;

// The sheet that offers the tour; completes when it closes. Its buttons
// start or decline the tour; closing it otherwise changes nothing.
QCoro::Task<void> showOnboardingWelcomeSheet(QWidget* context, core::ProviderContainer& container);
// Its text for the current state.
QString onboardingWelcomeText(const TourState& state);

// Draws the glyph of a step (or of the welcome sheet: -1) centred in box.
void paintTourStepIcon(class QPainter& p, const QRectF& box, int icon, const QColor& color);

struct OnboardingSpotlightOptions {
    QString targetKey;  // used when targets is not given
    std::function<void(const QString& stepId)> onGo;
    bool acknowledgeOnly = false;
    std::optional<QHash<QString, QString>> targets;  // step id -> view key
    std::function<void(const QString& stepId)> onSkipStep;
};

// The current step of the tour over a page: the dimmed page with a hole
// around the step's view and the bubble with its arrow next to it. It shows
// nothing while the tour is not running, for a step without a view, or while
// the view is outside the overlay. The page below stays usable: only the
// bubble takes input.
class OnboardingSpotlight : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 16;

    OnboardingSpotlight(core::ProviderContainer& container, OnboardingSpotlightOptions options, QWidget* parent = nullptr);
    ~OnboardingSpotlight() override;

    std::optional<QRectF> targetRect() const { return m_rect; }
    QString heldKey() const { return m_key; }
    // The bubble (nullptr while nothing is shown).
    QWidget* bubble() const;
    bool bubbleBelow() const { return m_below; }
    // The bubble's card and arrow in the overlay's coordinates.
    QRect cardBox() const;
    QRect arrowBox() const;
    // System insets of the page (top, bottom), logical px.
    void setInsets(double top, double bottom);
    // Raises the spotlight and its bubble over their siblings, but under
    // `ceiling` (a sibling: the window's overlay of dialogs and toasts).
    void keepUnder(QWidget* ceiling);

    void track();

    // Placement in an area of W x H with the page's insets.
    static double bubbleWidth(double w);
    static bool placesBelow(const QRectF& target, double h, double bottomInset);
    static double bubbleTop(const QRectF& target, double h, double topInset, double bottomInset);
    static double bubbleLeft(double w, double bubbleWidth);
    // Wholly outside the area: bottom <= 0, top >= H, right <= 0, left >= W.
    static std::optional<QRectF> insideArea(const QRectF& rect, double w, double h);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool event(QEvent* event) override;

private:
    void rebuildBubble();
    // Hides the bubble, the focus on it let go first (it would move on down the page).
    void hideBubble();
    void placeBubble();
    void liftBubble();
    QString keyFor(const TourState& state) const;
    // The keyboard and a step: a step that shows gives the focus to its
    // bubble's primary button (once no dialog lies over it; `keep`: the
    // bubble had it already), and the tour's end gives it back to what had
    // it before, or to the page's first control.
    bool bubbleHasFocus() const;
    void wantFocus(bool keep);
    void giveFocusBack();

    core::ProviderContainer& m_container;
    OnboardingSpotlightOptions m_options;
    std::optional<QRectF> m_rect;
    QString m_key;
    QPointer<QWidget> m_bubble;
    QPointer<QWidget> m_ceiling;
    bool m_below = true;
    double m_topInset = 0;
    double m_bottomInset = 0;
    core::ClockTimer* m_ticker;
    QString m_focusStep;  // the step whose bubble was given the focus
    SpotlightFocus* m_focus;
};
