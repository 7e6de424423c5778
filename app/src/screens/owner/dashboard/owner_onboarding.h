#pragma once
// The owner dashboard's set-up guides: the checklist card "Configura la tua
// palestra" (the steps of the bundle's "onboarding" with their progress, each
// open step with "Configura", the import step also with "Salta") and the
// coach marks over the dashboard's own zones (first open the zone, then
// press its create button).

#include "icons/app_glyph.h"
#include "models/owner_dashboard_bundle.h"
#include "screens/owner/dashboard/owner_dashboard_context.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace core {
class ClockTimer;
}
class QLabel;

// The icon of a step's icon name; a name outside the set gives the tick.
AppGlyph onboardingStepIcon(const QString& name);
bool isKnownOnboardingIcon(const QString& name);

struct OnboardingChecklistActions {
    bool collapsed = false;
    // The card replaces one in the other state: its chevron turns and its
    // steps open or close instead of jumping.
    bool animateToggle = false;
    bool showContinueTour = false;
    std::function<void()> toggle;
    std::function<void()> continueTour;
    std::function<void()> skipImport;
    std::function<void(const QString& key)> configure;
    // "Crea piani predefiniti" (only with the gym's plans empty and an action).
    std::function<void()> createPlanTemplates;
};

// `_buildOnboardingChecklist`: the card.
QWidget* buildOnboardingChecklist(const OwnerDashboardBundle& bundle, const OnboardingChecklistActions& actions);

// The texts of a zone's coach mark.
struct CoachMarkTexts {
    QString openTitle;
    QString openText;
    QString createTitle;
    QString createText;
    AppGlyph icon;
};
CoachMarkTexts coachMarkTexts(OwnerZone zone);

// `_OnboardingCoachOverlay`: the page darkened around the target (the zone's
// header at step 0, its create button at step 1) with a card above or under
// it. The darkening takes no input: the page stays usable through it; only
// the card (with "Salta") does. The target is measured on every frame and
// the overlay changes only when its rectangle does.
class OnboardingCoachOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 16;

    OnboardingCoachOverlay(QString targetKey, int step, CoachMarkTexts texts, std::function<void()> onSkip,
                           QWidget* parent);
    ~OnboardingCoachOverlay() override;

    void setStep(int step, const QString& targetKey);
    int step() const { return m_step; }
    std::optional<QRectF> targetRect() const { return m_targetRect; }
    QWidget* card() const { return m_card; }
    // Measures the target again now (what each frame does).
    void _resolveRect();
    // Safe-area insets of the page (logical px).
    void setInsets(double top, double bottom);

    // Layout of the card in an area W × H.
    static double cardWidth(double w);
    static double cardLeft(double w, double cardWidth);
    static double cardTop(const std::optional<QRectF>& target, double h, double topInset, double bottomInset);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void rebuildCard();
    void placeCard();

    QString m_targetKey;
    int m_step;
    CoachMarkTexts m_texts;
    std::function<void()> m_onSkip;
    std::optional<QRectF> m_targetRect;
    QPointer<QWidget> m_card;
    core::ClockTimer* m_ticker;
    double m_topInset = 0;
    double m_bottomInset = 0;
};
