/*
 * Builds the owner's set-up checklist card and drives the coach mark that dims a screen around one
 * target and explains it in two steps. The checklist is built in one pass from a bundle and a set
 * of callbacks; it keeps no link to either, so a change of state means building a new card, and
 * animateToggle makes that new card replay the move from the old state. The coach mark is two
 * sibling widgets: an overlay that paints the scrim and lets clicks through, and a card with the
 * texts and the skip button. While shown, the overlay measures its target again on a timer, and a
 * changed rectangle moves both the hole and the card. Card positions are computed in unscaled
 * units and turned into pixels at the end.
 */
#include "screens/owner/dashboard/owner_onboarding.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/onboarding/in_screen_spotlight.h"
#include "widgets/size_tween_box.h"
#include "widgets/tinted_box.h"
#include "widgets/view_keys.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QTimer>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The ink of a finished step's tick. QColor built from a QRgb ignores the alpha byte and is
// opaque.
const QColor kOnboardingGreen(0xFF22C55E);

// Maps the icon names a step may carry to glyphs. The table is built at the first call and then
// shared by reference; two names may give the same glyph, as "payment" and "credit_card" do.
const QHash<QString, AppGlyph>& onboardingIcons() {
    static const QHash<QString, AppGlyph> icons{
        {QStringLiteral("edit"), NavIcons::pencil},
        {QStringLiteral("image"), AppIcons::gallery},
        {QStringLiteral("storefront"), NavIcons::building},
        {QStringLiteral("card_membership"), AppIcons::cardEdit},
        {QStringLiteral("payment"), AppIcons::wallet},
        {QStringLiteral("credit_card"), AppIcons::wallet},
        {QStringLiteral("group"), AppIcons::users},
        {QStringLiteral("person_add"), AppIcons::userAdd},
        {QStringLiteral("message"), AppIcons::message},
        {QStringLiteral("receipt_long"), AppIcons::receiptText},
        {QStringLiteral("bolt"), AppIcons::special},
        {QStringLiteral("dashboard"), NavIcons::dashboard},
        {QStringLiteral("upload_file"), AppIcons::document},
        {QStringLiteral("campaign"), AppIcons::megaphone},
        {QStringLiteral("place"), AppIcons::pin},
    };
    return icons;
}

// The pill used for the checklist's small actions. The name becomes the object name, which is what
// tells one chip from another in the widget tree.
QWidget* onboardingChip(const QString& text, const QColor& ink, const QColor& fill, const QString& name,
                        std::function<void()> onTap) {
    TintedBox::Look look;
    look.fill = fill;
    look.radius = 999;
    auto* chip = new TintedBox(look);
    chip->setObjectName(name);
    chip->setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(chip);
    ui::padding(row, 10, 4, 10, 4);
    QLabel* l = ui::text(text, ui::TextStyle::of(11, 700, ink));
    row->addWidget(l);
    return chip;
}

// Takes the colour by value, so the caller's copy keeps its alpha. The alpha is replaced, not
// multiplied: a colour at 0.5 given 0.25 ends at 0.25.
QColor onboardingAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// The progress bar: 6 high, corners of 4, the accent over the surface.
class ChecklistProgress : public QWidget {
public:
    // The clamp keeps the fill inside the track even when more steps are completed than the total.
    // The "fraction" property carries the clamped value, the same one that is painted.
    explicit ChecklistProgress(double fraction) : m_fraction(std::clamp(fraction, 0.0, 1.0)) {
        setObjectName(QStringLiteral("onboardingProgress"));
        setProperty("fraction", m_fraction);
        setFixedHeight(px(6));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.08));
        const double r = pxF(4);
        p.drawRoundedRect(QRectF(rect()), r, r);
        // At zero the track stands alone. Otherwise the fill is laid over it from the left: 0.75
        // of a bar 200 wide covers 150.
        if (m_fraction <= 0) return;
        p.setBrush(AppColors::primary());
        p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), r, r);
    }

private:
    double m_fraction;
};

// The header's chevron: down while collapsed, up while expanded; a change of
// state turns it half a turn over 220 ms, easing out. A kit pressable: a
// tap, Return, Enter or Space folds or opens the steps.
class ChecklistChevron : public KitPressable {
public:
    // m_turn starts at the resting angle of the state being shown, while the accessible name tells
    // what a tap will do: a collapsed list offers to show the steps.
    ChecklistChevron(bool collapsed, bool animate, std::function<void()> onTap)
        : m_turn(collapsed ? 0.0 : 0.5),
          m_name(collapsed ? QStringLiteral("Mostra i passi") : QStringLiteral("Nascondi i passi")) {
        setObjectName(QStringLiteral("onboardingChevron"));
        setFixedSize(px(28), px(28));
        setOnPressed(std::move(onTap));
        kit_accessible::setPressableExpanded(this, !collapsed);
        // The chevron is a new widget that never showed the old state, so the start angle is
        // derived as the opposite of the present one: just collapsed turns from 0.5 to 0, just
        // expanded from 0 to 0.5.
        if (animate) {
            const double from = collapsed ? 0.5 : 0.0;
            const double to = m_turn;
            // Back to the old angle before the animation starts, so a paint that comes ahead of
            // its first step does not flash the final one.
            m_turn = from;
            setProperty("turn", m_turn);
            AppAnim::run(
                this, 220,
                [this, from, to](double t) {
                    m_turn = AppAnim::lerp(from, to, t);
                    setProperty("turn", m_turn);
                    update();
                },
                QEasingCurve::OutCubic);
        }
        // Without an animation this is where the property gets its value; with one it repeats
        // whatever angle m_turn holds by now.
        setProperty("turn", m_turn);
    }

    QString accessibleLabel() const override { return m_name; }

protected:
    double focusRingRadius() const override { return pxF(8); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Rotation works around the painter's origin, so the origin is moved to the centre and
        // back; otherwise the glyph would swing around the top left corner. An m_turn of 0.5 gives
        // 180 degrees.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_turn * 360.0);
        p.translate(-width() / 2.0, -height() / 2.0);
        paintGlyph(p, QRectF(rect()).adjusted(pxF(4), pxF(4), -pxF(4), -pxF(4)), AppIcons::chevronDown,
                   ClientColors::textSecondary());
    }

private:
    double m_turn;  // 0: down, 0.5: up
    QString m_name;
};

// The coach card's surface: corners of 14, an accent border, a soft shadow
// (the box keeps 8 px of room on the sides, 4 above and 12 below for it).
class CoachCardBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(pxF(8), pxF(4), -pxF(8), -pxF(12));
        // A soft shadow 4 below: rings fading outwards.
        p.setPen(Qt::NoPen);
        // The rings overlap, so their faint blacks add up: all eight lie near the box, one at the
        // outer edge. With the shift of 4, the widest ring reaches 8 + 4 = 12 below, 8 - 4 = 4
        // above and 8 on the sides, exactly the room left around the box. Growing the rings or the
        // shift needs more room there, and in the card's padding and placement too.
        for (int i = 8; i >= 1; --i) {
            p.setBrush(QColor(0, 0, 0, 7));
            const double g = pxF(1) * i;
            p.drawRoundedRect(box.translated(0, pxF(4)).adjusted(-g, -g, g, g), pxF(14) + g, pxF(14) + g);
        }
        // The surface is painted after the rings because they fill the middle as well; it covers
        // them there and leaves just the fringe. The border never gets thinner than one pixel.
        p.setBrush(ClientColors::isLight() ? QColor(0xFFFFFFFF) : ClientColors::surface());
        p.setPen(QPen(onboardingAlpha(AppColors::primary(), 0.4), std::max(1.0, pxF(AppBorder::width()))));
        p.drawRoundedRect(box, pxF(14), pxF(14));
    }
};

// One row: glyph, label and, while the step is open, its chips. A finished step has no chips, so
// it cannot be configured again from here.
QWidget* checklistStepRow(const OnboardingStep& step, const OnboardingChecklistActions& actions) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("onboardingStep"));
    row->setProperty("stepKey", step.key);
    row->setProperty("done", step.done);
    auto* layout = new QHBoxLayout(row);
    ui::padding(layout, 0, 6, 0, 6);
    ui::spacing(layout, 10);
    // The tick takes the place of the step's own icon once it is done, whatever name the step
    // carries.
    const AppGlyph icon = step.done ? AppIcons::tickCircle : onboardingStepIcon(step.icon);
    auto* glyph = new AppGlyphIcon(icon, 20, step.done ? kOnboardingGreen : ClientColors::fg(0.35));
    glyph->setObjectName(QStringLiteral("onboardingStepIcon"));
    layout->addWidget(glyph);
    QLabel* label = ui::text(step.label, ui::TextStyle::of(14, 400, step.done ? ClientColors::fg(0.4) : ClientColors::textPrimary()));
    label->setObjectName(QStringLiteral("onboardingStepLabel"));
    label->setWordWrap(true);
    if (step.done) {
        QFont f = label->font();
        f.setStrikeOut(true);
        label->setFont(f);
    }
    layout->addWidget(label, 1);
    if (!step.done) {
        // The import is the one step that can be skipped; its chip stands before the configure
        // chip.
        if (step.key == QLatin1String("import_clients"))
            layout->addWidget(onboardingChip(QStringLiteral("Salta"), ClientColors::textSecondary(), ClientColors::fg(0.06),
                                             QStringLiteral("onboardingSkip"), actions.skipImport));
        // The key and the callback are copied because the tap comes long after this call, when the
        // step and the actions, both taken by reference, may be gone. An empty callback makes the
        // tap do nothing.
        const QString key = step.key;
        auto configure = actions.configure;
        layout->addWidget(onboardingChip(QStringLiteral("Configura"), AppColors::primary(),
                                         onboardingAlpha(AppColors::primary(), 0.12), QStringLiteral("onboardingConfigure"),
                                         [configure, key] {
                                             if (configure) configure(key);
                                         }));
    }
    return row;
}

}  // namespace

// An unmapped name falls back to the tick, the glyph of a finished step; an open step still
// differs by its grey ink and its label without a strike.
AppGlyph onboardingStepIcon(const QString& name) { return onboardingIcons().value(name, AppIcons::tickCircle); }

// Tells a mapped name from the fallback. No entry of the table maps to the tick, so the two
// results cannot be confused.
bool isKnownOnboardingIcon(const QString& name) { return onboardingIcons().contains(name); }

// Returns a card without a parent: the caller has to place it in a layout or own it. The collapsed
// state is fixed at building; a toggle just calls back, and the change shows when the caller
// builds the card again.
QWidget* buildOnboardingChecklist(const OwnerDashboardBundle& bundle, const OnboardingChecklistActions& actions) {
    TintedBox::Look look;
    look.fill = ClientColors::isLight() ? QColor(0xFFFFFFFF) : ClientColors::surface();
    look.border = onboardingAlpha(AppColors::primary(), 0.25);
    look.borderWidth = 1;
    look.radius = 16;
    auto* card = new TintedBox(look);
    card->setObjectName(QStringLiteral("onboardingChecklist"));
    auto* column = new QVBoxLayout(card);
    ui::padding(column, 18, 14, 14, 16);
    ui::spacing(column, 8);

    auto* header = new QHBoxLayout();
    ui::spacing(header, 10);
    auto* titleBox = new TintedBox(TintedBox::Look{Qt::transparent, Qt::transparent, 0, 0, false});
    titleBox->setObjectName(QStringLiteral("onboardingTitle"));
    // The title and the chevron share the same callback, so either one folds or opens the steps.
    titleBox->setOnTap(actions.toggle);
    kit_accessible::setPressableExpanded(titleBox, !actions.collapsed);
    auto* titleRow = new QHBoxLayout(titleBox);
    titleRow->setContentsMargins(0, 0, 0, 0);
    ui::spacing(titleRow, 8);
    titleRow->addWidget(new AppGlyphIcon(AppIcons::special, 20, AppColors::primary()));
    titleRow->addWidget(ui::text(QStringLiteral("Configura la tua palestra"),
                                 ui::TextStyle::of(15, 800, ClientColors::textPrimary())));
    header->addWidget(titleBox);
    header->addStretch();
    if (actions.showContinueTour)
        header->addWidget(onboardingChip(QStringLiteral("Continua tour"), AppColors::primary(),
                                         onboardingAlpha(AppColors::primary(), 0.12), QStringLiteral("onboardingContinueTour"),
                                         actions.continueTour));
    header->addWidget(new ChecklistChevron(actions.collapsed, actions.animateToggle, actions.toggle));
    column->addLayout(header);

    QLabel* count = ui::text(QStringLiteral("%1 di %2 completati").arg(bundle.completed).arg(bundle.total),
                             ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
    count->setObjectName(QStringLiteral("onboardingCount"));
    column->addWidget(count);
    // An empty list of steps counts as zero progress, which avoids a division by zero. The cast
    // keeps the fraction: 3 of 4 gives 0.75, not 0.
    column->addWidget(new ChecklistProgress(bundle.total < 1 ? 0.0 : double(bundle.completed) / bundle.total));

    // The steps, in a box that opens or closes over 220 ms when the state
    // just changed (closing keeps them in view until the box has shut).
    if (!actions.collapsed || actions.animateToggle) {
        // Collapsed and at rest, none of these widgets exist. Collapsed with animateToggle they
        // are built all the same, so that there is something to shut.
        auto* steps = new QWidget();
        steps->setObjectName(QStringLiteral("onboardingSteps"));
        auto* stepColumn = new QVBoxLayout(steps);
        stepColumn->setContentsMargins(0, px(12), 0, 0);
        ui::spacing(stepColumn, 8);
        for (const OnboardingStep& step : bundle.steps) stepColumn->addWidget(checklistStepRow(step, actions));
        // The templates are offered while the gym has no plans at all and the caller gave a
        // callback; the button goes after the last step.
        if (bundle.plans.isEmpty() && actions.createPlanTemplates) {
            auto* templates = new AppActionButton(QStringLiteral("Crea piani predefiniti"), actions.createPlanTemplates);
            templates->setIcon(AppIcons::add);
            templates->setObjectName(QStringLiteral("onboardingPlanTemplates"));
            stepColumn->addWidget(templates);
        }
        // The duration matches the chevron's half turn so both end together. A rebuild without a
        // toggle passes 0.
        auto* box = new SizeTweenBox(steps, actions.collapsed ? SizeTweenBox::Way::close : SizeTweenBox::Way::open,
                                     actions.animateToggle ? 220 : 0);
        box->setObjectName(QStringLiteral("onboardingStepsBox"));
        column->addWidget(box);
    }
    return card;
}

// Gives both steps' texts at once: the first pair asks to open the zone, the second to create
// something in it. rebuildCard picks the pair by step.
CoachMarkTexts coachMarkTexts(OwnerZone zone) {
    switch (zone) {
    case OwnerZone::team:
        return {QStringLiteral("Apri la sezione Team"),
                QStringLiteral("Tocca qui per espandere la sezione Team — dentro troverai dove invitare staff o trainer."),
                QStringLiteral("Invita staff o trainer"),
                QStringLiteral("Tocca \"+ Nuovo\" per generare un codice di invito monouso. I trainer si registrano da "
                               "soli con quel codice."),
                AppIcons::users};
    case OwnerZone::automation:
        return {QStringLiteral("Apri la sezione Automazione"),
                QStringLiteral("Tocca qui per espandere la sezione Automazione — dentro troverai dove creare i modelli "
                               "di messaggio automatici."),
                QStringLiteral("Crea il primo modello"),
                QStringLiteral("Tocca \"+ Crea\" per aprire il costruttore di automazioni. Scegli il trigger (rinnovo, "
                               "inattività…) e il messaggio."),
                AppIcons::special};
    // These two share the products texts after the switch. Naming them instead of using a default
    // lets the compiler warn when a zone is added without a choice here.
    case OwnerZone::products:
    case OwnerZone::pendingBanner:
        break;
    }
    return {QStringLiteral("Apri la sezione Prodotti"),
            QStringLiteral("Tocca qui per espandere la sezione Prodotti — dentro troverai dove creare i tuoi abbonamenti."),
            QStringLiteral("Crea il primo abbonamento"),
            QStringLiteral("Tocca \"+ Nuovo\" per aprire il form di creazione del piano. Scegli nome, prezzo e durata."),
            AppIcons::special};
}

// --- coach overlay -------------------------------------------------------------------

OnboardingCoachOverlay::OnboardingCoachOverlay(QString targetKey, int step, CoachMarkTexts texts,
                                               std::function<void()> onSkip, QWidget* parent)
    : QWidget(parent), m_targetKey(std::move(targetKey)), m_step(step), m_texts(std::move(texts)), m_onSkip(std::move(onSkip)) {
    setObjectName(QStringLiteral("onboardingCoachOverlay"));
    // Clicks must reach the highlighted target under the scrim. Qt applies this attribute to
    // children too, so the card cannot be a child of the overlay: its skip button would be dead.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The timer is only created here; showEvent starts it and hideEvent stops it.
    m_ticker = core::Clock::instance().createTimer(this);
    connect(m_ticker, &core::ClockTimer::timeout, this, [this] { _resolveRect(); });
    rebuildCard();
    QPointer<OnboardingCoachOverlay> self(this);
    // The first measure waits for the event loop, giving the pending layout a chance to settle. If
    // the overlay is still hidden by then, no rectangle is found and the ticks after showing take
    // over.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_resolveRect();
    });
}

// The card belongs to the overlay's parent, so it would outlive the overlay if it were not deleted
// here. The check covers a card already destroyed.
OnboardingCoachOverlay::~OnboardingCoachOverlay() {
    if (m_card) delete m_card.data();
}

// Calling this again with the same values costs nothing, so the card is not rebuilt needlessly.
// The old target's rectangle stays in use until the next measure finds the new one.
void OnboardingCoachOverlay::setStep(int step, const QString& targetKey) {
    if (step == m_step && targetKey == m_targetKey) return;
    const bool changed = step != m_step;
    m_step = step;
    m_targetKey = targetKey;
    rebuildCard();
    // A new step is measured at the next turn of the event loop; a change of key alone is left to
    // the timer.
    if (changed) {
        QPointer<OnboardingCoachOverlay> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->_resolveRect();
        });
    }
}

// The insets are in unscaled units, since cardTop compares them with a height already divided by
// the window scale.
void OnboardingCoachOverlay::setInsets(double top, double bottom) {
    m_topInset = top;
    m_bottomInset = bottom;
    placeCard();
}

// As a sibling, the card does not follow the overlay's visibility by itself, so it is shown here
// and hidden in hideEvent.
void OnboardingCoachOverlay::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    m_ticker->start(kFrameMs);
    if (m_card) m_card->show();
    placeCard();
}

void OnboardingCoachOverlay::hideEvent(QHideEvent* e) {
    m_ticker->stop();
    if (m_card) m_card->hide();
    QWidget::hideEvent(e);
}

void OnboardingCoachOverlay::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeCard();
}

// Looks the target up by key at each call rather than keeping a pointer, so a target widget that
// was built again is found. A target that is missing, in another window, not yet created or empty
// gives no rectangle, and so does a hidden overlay.
void OnboardingCoachOverlay::_resolveRect() {
    std::optional<QRectF> rect;
    QWidget* target = ViewKeys::find(m_targetKey);
    if (target && isVisible() && target->window() == window() && target->testAttribute(Qt::WA_WState_Created) &&
        !target->size().isEmpty()) {
        // The target need not be a descendant of the overlay, so both are mapped to their common
        // window and subtracted: a target at (300, 500) with the overlay at (240, 0) gives (60,
        // 500).
        const QPoint at = target->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
        rect = QRectF(at, QSizeF(target->size()));
    }
    // Most of the timer's ticks should end here: without a change there is no new placement and no
    // repaint.
    if (rect == m_targetRect) return;
    m_targetRect = rect;
    placeCard();
    update();
}

// Caps the width first and takes the side margins off after: 1000 gives 380 - 32 = 348, and 360
// gives 328.
double OnboardingCoachOverlay::cardWidth(double w) { return std::clamp(w, 0.0, 380.0) - 32; }

// Centres the card but keeps it at least 12 from the left: 1000 wide with a card of 348 gives 326.
// The inner max keeps the upper bound from falling below 12, as std::clamp requires ordered
// bounds.
double OnboardingCoachOverlay::cardLeft(double w, double cw) { return std::clamp((w - cw) / 2, 12.0, std::max(12.0, w)); }

// Below the target when more than 220 is free there, else 200 above its top. With h 800 and no
// insets, a target ending at 300 puts the card at 316; one from 640 to 700 leaves 100, so the card
// goes to 440. A target near the top of a short page is held at topInset + 12. Without a target
// the card sits at 0.4 of the height.
double OnboardingCoachOverlay::cardTop(const std::optional<QRectF>& target, double h, double topInset, double bottomInset) {
    if (!target) return 0.4 * h;
    if (h - target->bottom() - bottomInset > 220) return target->bottom() + 16;
    return std::clamp(target->top() - 200, topInset + 12, std::max(topInset + 12, h));
}

// The texts are fixed when the card is built, so a step change replaces the whole card; the old
// one is deleted first so that two never stand together.
void OnboardingCoachOverlay::rebuildCard() {
    if (m_card) delete m_card.data();
    auto* card = new CoachCardBox(parentWidget());
    card->setObjectName(QStringLiteral("onboardingCoachCard"));
    card->setProperty("step", m_step);
    auto* column = new QVBoxLayout(card);
    // The first number of each sum is the shadow's room, the second the real padding; the room
    // must match the one CoachCardBox leaves when it paints.
    ui::padding(column, 8 + 14, 4 + 12, 8 + 10, 12 + 8);
    ui::spacing(column, 6);
    auto* top = new QHBoxLayout();
    ui::spacing(top, 8);
    top->addWidget(new AppGlyphIcon(m_texts.icon, 18, AppColors::primary()));
    QLabel* title = ui::text(m_step == 0 ? m_texts.openTitle : m_texts.createTitle,
                             ui::TextStyle::of(14, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("onboardingCoachTitle"));
    title->setWordWrap(true);
    top->addWidget(title, 1);
    QLabel* badge = ui::text(QStringLiteral("%1 di 2").arg(m_step + 1), ui::TextStyle::of(11, 700, AppColors::primary()));
    badge->setObjectName(QStringLiteral("onboardingCoachBadge"));
    top->addWidget(badge);
    column->addLayout(top);
    QLabel* text = ui::text(m_step == 0 ? m_texts.openText : m_texts.createText,
                            ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    text->setObjectName(QStringLiteral("onboardingCoachText"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto* actions = new QHBoxLayout();
    actions->addStretch();
    // The button holds its own copy of the callback and no pointer to the overlay.
    auto onSkip = m_onSkip;
    auto* skip = new AppActionButton(QStringLiteral("Salta"), [onSkip] {
        if (onSkip) onSkip();
    });
    skip->setObjectName(QStringLiteral("onboardingCoachSkip"));
    actions->addWidget(skip);
    column->addLayout(actions);
    m_card = card;
    // A rebuild while the overlay is hidden must not leave a card on the screen, and one while it
    // is shown must show the new card at once.
    card->setVisible(isVisible());
    placeCard();
}

// Pixels are divided by the window scale, the card is placed in unscaled units and px() turns the
// result back. The lower limit on the scale avoids a division by zero.
void OnboardingCoachOverlay::placeCard() {
    if (!m_card) return;
    const double s = std::max(0.01, WindowMetrics::scale());
    const double w = width() / s;
    const double h = height() / s;
    const double cw = cardWidth(w);
    const std::optional<QRectF> target =
        m_targetRect ? std::optional<QRectF>(QRectF(m_targetRect->topLeft() / s, m_targetRect->size() / s)) : std::nullopt;
    const double left = cardLeft(w, cw);
    const double top = cardTop(target, h, m_topInset, m_bottomInset);
    // The card's box carries 8 px of shadow room on the sides, 4 above and 12 below.
    const int boxW = px(cw + 16);
    // The texts wrap, so the height is asked for at this exact width. A card of 348 makes a box of
    // 364, shadow room included.
    const int boxH = m_card->layout()->totalHeightForWidth(boxW);
    // Adding pos() moves from the overlay's coordinates to the parent's, where the card lives; 8
    // and 4 are taken off so that the visible surface, not the shadow's box, lands on the computed
    // point.
    m_card->setGeometry(QRect(pos() + QPoint(px(left - 8), px(top - 4)), QSize(boxW, boxH)));
    // Both are siblings, so the card must be kept above the overlay or the scrim would cover it.
    m_card->raise();
}

// The rectangle is already in the overlay's pixels and is not divided by the scale as in
// placeCard. Without a target the list of holes is empty.
void OnboardingCoachOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QList<QRectF> holes;
    if (m_targetRect) holes << *m_targetRect;
    paintSpotlightScrim(p, QRectF(rect()), holes, pxF(6), pxF(12), AppColors::primary(), pxF(1.5));
}
