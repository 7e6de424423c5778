/*
 * Runs a four-step builder for a weekly meal plan: steps edit m_state, and DietPlanSave sends it.
 * A control changes m_state first, then picks how much to redraw: rebuild() for the whole screen,
 * refreshLive() for figures and sliders in place, rebuildMealsParts() for slot rows,
 * refreshSaving() for the bottom bar. Edit mode opens on the last step behind a spinner until
 * _loadExisting() has read the stored plan. Coroutines that use the screen after a co_await copy
 * m_alive first and test it before touching any member. One save runs at a time under m_saving,
 * and a failed one stays in m_stopped for retrySave().
 */
#include "screens/client/diet/diet_plan_wizard_screen.h"
#include "utils/number_text.h"

#include "config/app_cards.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/close_hold.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/client_profile.h"
#include "models/diet_targets.h"
#include "models/meal_plan.h"
#include "platform/connectivity.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/diet_plan_save.h"
#include "providers/session_providers.h"
#include "screens/client/diet/diet_plan_food_sheet.h"
#include "screens/client/diet/diet_step_wizard.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_card.h"
#include "widgets/app_routes.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/diet/diet_slider.h"
#include "widgets/diet/diet_step_bar.h"
#include "widgets/diet/diet_visuals.h"
#include "widgets/diet/meal_sheet_kit.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace kit = diet_wizard_kit;
using plan_builder::BuilderState;
using plan_builder::Option;
using plan_builder::SlotOptions;
using plan_builder::WizMeal;

namespace {

// Cap on the builder's column in unscaled units: the constructor passes it through px(). A wider
// window leaves the rest empty on both sides.
constexpr double kBuilderWidth = 680;

// Marks carbohydrates in step 2, and also colours the goal pill, the structure pills and the dots
// of days with food.
QColor builderGreen() { return ClientColors::success(); }
// Marks fat in step 2, on its slider, its percentage and its gram figure, so the three must keep
// using the same function.
QColor builderViolet() { return QColor(0xFF8B5CF6); }

ui::TextStyle builderEyebrow(const QColor& color) {
    ui::TextStyle s = ui::TextStyle::of(11, 800, color);
    s.letterSpacing = 0.9;
    return s;
}

// A card around a column with the given spacing.
std::pair<AppCard*, QVBoxLayout*> builderCard(double spacing, const QString& objectName) {
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    // The card's padding already sets the space around the rows, so the column adds none of its
    // own. Callers fill the returned column and place the returned card.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(spacing));
    AppCardOptions options;
    options.padding = QMargins(px(18), px(16), px(18), px(18));
    auto* card = new AppCard(content, options);
    card->setObjectName(objectName);
    return {card, column};
}

// A small rounded pill with a tinted fill.
QWidget* builderPill(const QString& text, const QColor& color) {
    QColor fill = color;
    fill.setAlphaF(0.14);
    // The empty callback means the surface is used here for its painted pill shape, not as a
    // button.
    meal_sheet::TapLook look;
    look.fill = fill;
    look.pill = true;
    auto* pill = new meal_sheet::TapSurface({}, look);
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(px(10), px(3), px(10), px(3));
    auto* label = ui::text(text, ui::TextStyle::of(11.5, 800, color));
    label->setObjectName(QStringLiteral("builderPillText"));
    row->addWidget(label);
    return pill;
}

// The 96 px box with a spinner that stands in for a button while saving.
QWidget* builderSavingBox() {
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("builderSaving"));
    holder->setFixedSize(px(96), px(ControlMetrics::height));
    auto* center = new QHBoxLayout(holder);
    center->setContentsMargins(0, 0, 0, 0);
    center->addWidget(new KitSpinner(18, AppColors::primary(), 2), 0, Qt::AlignCenter);
    return holder;
}

// A bar filled to a fraction, 4 px high.
class BuilderBar : public QWidget {
public:
    // The fraction is clamped so a value past the target cannot paint outside the widget: 2500
    // kcal built against 2000 gives 1.25, stored as 1.0. The fixed height is a default that
    // buildDayChips() overrides to turn the bar into a dot.
    BuilderBar(double fraction, QColor color) : m_fraction(std::clamp(fraction, 0.0, 1.0)), m_color(std::move(color)) {
        setFixedHeight(px(4));
    }
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Half the height gives fully round ends. On a 4 by 4 widget the same radius of 2 makes a
        // circle, which the day dots rely on.
        const double r = height() / 2.0;
        p.setBrush(ClientColors::fg(0.1));
        p.drawRoundedRect(QRectF(rect()), r, r);
        // The track is already painted at this point, so an empty bar still shows its grey track
        // and a day without food still shows a grey dot.
        if (m_fraction <= 0) return;
        p.setBrush(m_color);
        p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), r, r);
    }

private:
    double m_fraction;
    QColor m_color;
};

// Rounds for display only: a share of 33.5 reads 34%, while m_state keeps the exact value.
QString builderPercent(double v) { return QString::number(diet_targets::roundHalfAway(v)) + QLatin1Char('%'); }

}  // namespace

// --- the screen ------------------------------------------------------------------------------

namespace {

// Indexed by m_step, so the list needs one entry for each step from 0 to 3, in step order. It is
// static and holds the Italian keys; buildHeader() translates the entry when it draws, so a change
// of language is not frozen out by the first use.
const QStringList& builderStepTitles() {
    static const QStringList titles{QStringLiteral("Il punto di partenza"), QStringLiteral("Il carburante giusto"),
                                    QStringLiteral("La regola del piano"), QStringLiteral("Pronto per partire")};
    return titles;
}

// A tile button with one sign ("−", "+"), 34 × 34.
QWidget* builderStepButton(const QString& sign, const QString& objectName, std::function<void()> onTap) {
    meal_sheet::TapLook look;
    look.fill = ClientColors::fg(0.05);
    look.border = ClientColors::fg(0.08);
    look.radius = 10;
    auto* button = new meal_sheet::TapSurface(std::move(onTap), look);
    button->setObjectName(objectName);
    button->setFixedSize(px(34), px(34));
    button->setCursor(Qt::PointingHandCursor);
    auto* box = new QHBoxLayout(button);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(ui::text(sign, ui::TextStyle::of(17, 700, ClientColors::textPrimary())), 0, Qt::AlignCenter);
    return button;
}

// A choice card: the accent tile look when chosen.
meal_sheet::TapSurface* builderChoiceCard(bool chosen, std::function<void()> onTap) {
    meal_sheet::TapLook look;
    // The alpha is lowered only for the chosen card, whose base colour is solid. The other fill is
    // already faint and must not be thinned again. The look is fixed when the card is built, so a
    // change of choice needs a rebuild().
    QColor fill = chosen ? AppColors::primary() : ClientColors::fg(0.02);
    if (chosen) fill.setAlphaF(0.1);
    look.fill = fill;
    look.border = chosen ? AppColors::primary() : ClientColors::fg(0.08);
    look.radius = 14;
    look.borderWidth = chosen ? 1.5 : 1;
    auto* card = new meal_sheet::TapSurface(std::move(onTap), look);
    card->setCursor(Qt::PointingHandCursor);
    return card;
}

// The 18 px ring of a structure card, with the 8 px dot when chosen.
class BuilderRadioMark : public QWidget {
public:
    // The state is fixed for the life of the widget. chooseStructure() rebuilds the step, which
    // creates new marks instead of updating these.
    explicit BuilderRadioMark(bool on) : m_on(on) { setFixedSize(px(18), px(18)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room for the pen, which is drawn half inside and half outside the
        // ellipse: at scale 1 the ring is 16 wide, its 1.5 stroke reaches 17 to 17.5 across, and
        // nothing is cut at the 18 px edge.
        const QRectF r = QRectF(rect()).adjusted(pxF(1), pxF(1), -pxF(1), -pxF(1));
        p.setPen(QPen(m_on ? AppColors::primary() : ClientColors::fg(0.3), pxF(1.5)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        if (!m_on) return;
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::primary());
        p.drawEllipse(QRectF(rect()).center(), pxF(4), pxF(4));
    }

private:
    bool m_on;
};

// Wrapping is off unless asked for, so figures and short labels stay on one line; longer
// descriptions pass true.
QLabel* builderLine(const QString& text, double size, int weight, const QColor& color, bool wrap = false) {
    auto* l = ui::text(text, ui::TextStyle::of(size, weight, color));
    l->setWordWrap(wrap);
    return l;
}

}  // namespace

// The widget tree under m_frame is temporary: the constructor builds the fixed outer column once,
// and rebuild() replaces what is inside it. m_alive is a shared flag that outlives the screen for
// callbacks and coroutines still holding a copy.
DietPlanWizardScreen::DietPlanWizardScreen(core::ProviderContainer& container, bool edit, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)), m_edit(edit) {
    setObjectName(QStringLiteral("dietPlanWizard"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(px(16), px(14), px(16), 0);
    outer->setSpacing(0);
    auto* column = new QWidget(this);
    column->setMaximumWidth(px(kBuilderWidth));
    m_frame = new QVBoxLayout(column);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSpacing(px(12));
    outer->addWidget(column, 1);
    // An existing plan opens directly on the meals step. m_loading must be set before the first
    // rebuild(), or the step would be drawn with an empty plan that can be edited and then
    // overwritten by the loaded one.
    if (m_edit) {
        m_step = 3;
        m_loading = true;
    }
    const std::shared_ptr<bool> alive = m_alive;
    // The profile may arrive after the screen is shown, and this listener then fills the defaults
    // in through rebuild() and _hydrate(). Once hydrated it does nothing, so a later refresh of
    // the profile does not redraw the screen or replace what the user changed.
    container.listen(clientDataProvider, this, [this, alive](const core::AsyncValue<ClientProfile>&) {
        if (!*alive || m_hydrated || m_saving) return;
        rebuild();
    });
    // Draws before loading starts, so edit mode shows its spinner first. _loadExisting() calls
    // rebuild() again when the reply is in.
    rebuild();
    if (m_edit) platform::runDetached(_loadExisting());
}

// Coroutines and callbacks hold their own shared pointer to this flag, so they can still read it
// after the screen is gone and stop before using this.
DietPlanWizardScreen::~DietPlanWizardScreen() { *m_alive = false; }

// Edit mode takes precedence over the client's name. A profile that is not loaded, has no name or
// has an empty one falls back to the generic title; the title is computed again at each rebuild(),
// so a late profile corrects it.
QString DietPlanWizardScreen::planTitle() const {
    if (m_edit) return AppLang::t(QStringLiteral("Modifica piano"));
    const std::optional<ClientProfile> p = m_container.read(clientDataProvider).valueOpt();
    if (p && p->name && !p->name->isEmpty()) return AppLang::tArgs(QStringLiteral("Piano di {n}"), {{QStringLiteral("n"), *p->name}});
    return AppLang::t(QStringLiteral("Nuovo piano"));
}

// Copies the profile's values into m_state once. It runs at the start of each rebuild() and
// returns without effect until the provider has a value, so no separate call is needed when the
// profile comes late.
void DietPlanWizardScreen::_hydrate() {
    if (m_hydrated) return;
    const std::optional<ClientProfile> p = m_container.read(clientDataProvider).valueOpt();
    if (!p) return;
    // From here on m_state belongs to the user: a second hydrate() would put the profile's values
    // back over the edits.
    m_hydrated = true;
    m_state.hydrate(*p);
}

// The meals step has two layouts for the total card: fixed above the scroll area on a tall screen,
// scrolling with the content on a low one. This picks between them.
void DietPlanWizardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The height is compared in unscaled units. At a scale of 1.5, a height of 900 gives 600 and
    // pins the total, while 870 gives 580 and lets it scroll. The rebuild runs only when this
    // answer changes, not at each step of a window drag.
    const bool pinned = height() / WindowMetrics::scale() >= 600;
    if (pinned != m_pinnedTotal) {
        m_pinnedTotal = pinned;
        rebuild();
    }
}

// Replaces all that is shown with widgets built from the current m_state and m_step. Member
// pointers to the previous widgets are renewed by the build methods, so code that keeps such a
// pointer across a rebuild() holds a widget on its way out.
void DietPlanWizardScreen::rebuild() {
    _hydrate();
    // This is often called from a tap on a widget inside m_shown, so the old tree must survive
    // until that callback returns: deleteLater() postpones the delete. Hiding it at once keeps it
    // from taking space beside the new one in m_frame.
    if (m_shown) {
        m_shown->hide();
        m_shown->deleteLater();
    }
    m_shown = new QWidget();
    auto* box = new QVBoxLayout(m_shown);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(px(12));
    box->addWidget(buildHeader());
    box->addWidget(new DietStepBar(m_step, 4, 6));
    // buildTotal() sets this again where the total is shown. On the other steps it stays null, and
    // swapTotal() then does nothing.
    m_total = nullptr;
    const bool meals = m_step == 3 && !m_loading;
    if (meals && m_pinnedTotal) box->addWidget(buildTotal());
    if (m_loading) {
        box->addStretch(1);
        auto* spinner = new KitSpinner(28, AppColors::primary(), 2.5);
        spinner->setObjectName(QStringLiteral("builderLoading"));
        box->addWidget(spinner, 0, Qt::AlignCenter);
        box->addStretch(1);
        // With no bottom bar on screen, the null m_navHolder makes refreshSaving() return early,
        // and the null m_body means there is no scroll position to carry over.
        m_body = nullptr;
        m_navHolder = nullptr;
    } else {
        auto* content = new QWidget();
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, px(16));
        column->setSpacing(px(12));
        if (meals && !m_pinnedTotal) column->addWidget(buildTotal());
        QWidget* step = m_step == 0 ? buildStep1() : m_step == 1 ? buildStep2() : m_step == 2 ? buildStep3() : buildStep4();
        column->addWidget(step);
        column->addStretch(1);
        // Must be read before m_body is replaced on the next line. A redraw of the same step hands
        // over the old position; after goTo() has cleared m_body the value is 0, so a new step
        // starts at the top.
        const int scrolled = m_body ? m_body->verticalScrollBar()->value() : 0;
        m_body = meal_sheet::scroll(content, QStringLiteral("builderBody"));
        m_body->verticalScrollBar()->setValue(scrolled);
        box->addWidget(m_body, 1);
        m_navHolder = buildNav();
        box->addWidget(m_navHolder);
    }
    m_frame->addWidget(m_shown, 1);
}

QWidget* DietPlanWizardScreen::buildHeader() {
    // The zero before the number is part of the text, which works because m_step runs from 0 to 3:
    // step 0 reads 01 and step 3 reads 04.
    const QString caption = QStringLiteral("PASSO 0%1 DI 04  ·  ").arg(m_step + 1) + AppLang::t(builderStepTitles().at(m_step));
    // The callback checks the pointer first, so a tap that arrives after the screen has been
    // destroyed does nothing.
    QPointer<DietPlanWizardScreen> self(this);
    QWidget* header = meal_sheet::header(planTitle(), [self] {
        if (self) popRoute(self);
    }, caption);
    header->setObjectName(QStringLiteral("builderHeader"));
    return header;
}

// Builds the card that compares the calories of the plan with the target, and records it in
// m_total as a side effect. A caller that wants to replace the old card must therefore save the
// old pointer before calling this. The day is named only when each day has its own meals.
QWidget* DietPlanWizardScreen::buildTotal() {
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    auto* row = new QHBoxLayout();
    const QString label = m_state.singleDay
                              ? AppLang::t(QStringLiteral("Totale (prima opzione)"))
                              : AppLang::tArgs(QStringLiteral("Totale {d} (prima opzione)"),
                                               {{QStringLiteral("d"), plan_builder::dayShort(m_state.day, AppLang::isEnglish())}});
    row->addWidget(builderLine(label, 12.5, 700, ClientColors::textSecondary()), 1, Qt::AlignVCenter);
    const int built = m_state.builtKcal();
    auto* figure = builderLine(QString::number(built), 20, 800, AppColors::primary());
    figure->setObjectName(QStringLiteral("builderTotalKcal"));
    row->addWidget(figure, 0, Qt::AlignBaseline);
    row->addWidget(builderLine(QStringLiteral(" / ") + QString::number(m_state.kcal) + QStringLiteral(" kcal"), 12.5, 600,
                               ClientColors::textTertiary()),
                   0, Qt::AlignBaseline);
    column->addLayout(row);
    // The check avoids a division by zero when the target is 0. Otherwise 1500 of 2000 fills 0.75
    // of the bar, and a plan above the target shows a full bar while the figure next to it keeps
    // the real number.
    column->addWidget(new BuilderBar(m_state.kcal < 1 ? 0.0 : double(built) / m_state.kcal, AppColors::primary()));
    AppCardOptions options;
    options.kind = CardKind::inner;
    options.padding = QMargins(px(14), px(12), px(14), px(12));
    auto* card = new AppCard(content, options);
    card->setObjectName(QStringLiteral("builderTotal"));
    m_total = card;
    return card;
}

// Draws the bottom bar from m_saving, m_stopped, the progress counts and m_step, and changes none
// of them. That lets rebuild() and refreshSaving() both call it at any moment of a save. The upper
// part shows progress or the stopped save, never both; the lower part holds the buttons.
QWidget* DietPlanWizardScreen::buildNav() {
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("builderNav"));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, px(12));
    column->setSpacing(px(8));
    column->addWidget(ui::hairline());
    // A save with no steps to count shows no progress line, which also keeps the total from being
    // 0 in the division below. With 3 of 8 done the bar is filled to 0.375.
    if (m_saving && m_progressTotal > 0) {
        auto* line = builderLine(AppLang::tArgs(QStringLiteral("Salvataggio… {n} di {t}"),
                                                {{QStringLiteral("n"), m_progressDone}, {QStringLiteral("t"), m_progressTotal}}),
                                 12, 600, ClientColors::textSecondary());
        line->setObjectName(QStringLiteral("builderSaveProgress"));
        column->addWidget(line);
        column->addWidget(new BuilderBar(double(m_progressDone) / m_progressTotal, AppColors::primary()));
    } else if (m_stopped && !m_saving) {
        // Shown after a failed save until another one starts: runSave() clears m_stopped. The
        // retry button goes on with the stored save, whatever has been edited since, while the
        // save buttons go through _save(), which compares the inputs first.
        auto* stopped = new QWidget();
        stopped->setObjectName(QStringLiteral("builderSaveStopped"));
        auto* row = new QHBoxLayout(stopped);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(px(10));
        row->addWidget(new AppGlyphIcon(AppIcons::cloudWarning, 18, ClientColors::danger()), 0, Qt::AlignTop);
        auto* text = builderLine(m_stopped->stoppedText(), 12.5, 600, ClientColors::textPrimary(), true);
        text->setObjectName(QStringLiteral("builderStoppedText"));
        row->addWidget(text, 1);
        QPointer<DietPlanWizardScreen> self(this);
        auto* retry = new AppActionButton(AppLang::t(QStringLiteral("Riprova")), [self] {
            if (self) platform::runDetached(self->retrySave());
        }, AppActionVariant::primary);
        retry->setObjectName(QStringLiteral("builderRetry"));
        row->addWidget(retry, 0, Qt::AlignVCenter);
        column->addWidget(stopped);
    }
    auto* row = new QHBoxLayout();
    row->setSpacing(px(8));
    if (m_step > 0) {
        auto* back = new AppActionButton(AppLang::t(QStringLiteral("Indietro")), [this] { goTo(m_step - 1); });
        back->setObjectName(QStringLiteral("builderBack"));
        row->addWidget(back);
    }
    row->addStretch(1);
    // The first three steps offer a save with complete set to false, next to the way forward. The
    // last step has a single button, which saves with complete set to true.
    if (m_step < 3) {
        if (m_saving) {
            row->addWidget(builderSavingBox());
        } else {
            auto* save = new AppActionButton(AppLang::t(QStringLiteral("Salva")), [this] { platform::runDetached(_save(false)); });
            save->setObjectName(QStringLiteral("builderSave"));
            row->addWidget(save);
        }
        auto* next = new AppActionButton(AppLang::t(QStringLiteral("Continua")), [this] { goTo(m_step + 1); },
                                         AppActionVariant::primary);
        next->setObjectName(QStringLiteral("builderContinue"));
        // goTo() refuses to move forward during a save as well; this makes the button show it.
        if (m_saving) next->setEnabledOverride(false);
        row->addWidget(next);
    } else if (m_saving) {
        row->addWidget(builderSavingBox());
    } else {
        auto* save = new AppActionButton(m_edit ? AppLang::t(QStringLiteral("Salva modifiche")) : AppLang::t(QStringLiteral("Salva piano completo")),
                                         [this] { platform::runDetached(_save(true)); }, AppActionVariant::primary);
        save->setIcon(AppIcons::tickCircle);
        save->setObjectName(QStringLiteral("builderSaveComplete"));
        row->addWidget(save);
    }
    column->addLayout(row);
    return bar;
}

// Swaps the bottom bar alone, as it is called for each progress report. A rebuild() here would
// recreate the whole step several times during one save and disturb what the user is looking at.
void DietPlanWizardScreen::refreshSaving() {
    if (!m_navHolder || !m_shown) return;
    QWidget* fresh = buildNav();
    // The cast relies on rebuild() always giving m_shown a QVBoxLayout. If that layout type
    // changes, this line must change with it.
    auto* box = static_cast<QVBoxLayout*>(m_shown->layout());
    delete box->replaceWidget(m_navHolder, fresh);  // the old widget's item is ours to free
    // Out of the layout, the old bar is still a child of m_shown and would stay painted at its old
    // place until the event loop deletes it. The delayed delete matters too, since a button of
    // this bar may have started the call.
    m_navHolder->hide();
    m_navHolder->deleteLater();
    m_navHolder = fresh;
}

// --- step 1 ----------------------------------------------------------------------------------

QWidget* DietPlanWizardScreen::buildStep1() {
    auto* step = new QWidget();
    step->setObjectName(QStringLiteral("builderStep1"));
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));

    auto [energy, box] = builderCard(12, QStringLiteral("builderEnergyCard"));
    box->addWidget(ui::text(QStringLiteral("OBIETTIVO CALORICO"), builderEyebrow(ClientColors::textTertiary())));
    auto* figureRow = new QHBoxLayout();
    figureRow->setSpacing(px(6));
    // Kept as a member so that refreshLive() can change the number during a drag without
    // rebuilding the card.
    m_kcalFigure = builderLine(QString::number(m_state.kcal), 34, 800, AppColors::primary());
    m_kcalFigure->setObjectName(QStringLiteral("builderKcal"));
    figureRow->addWidget(m_kcalFigure, 0, Qt::AlignBaseline);
    figureRow->addWidget(builderLine(AppLang::t(QStringLiteral("kcal / giorno")), 13, 600, ClientColors::textSecondary()), 0,
                         Qt::AlignBaseline);
    figureRow->addStretch(1);
    // Any goal other than bulk gets the cut label here, whereas the cards below light up only on
    // an exact match of the key.
    const QString goalLabel = m_state.goal == QLatin1String("bulk") ? AppLang::t(QStringLiteral("Massa")) : AppLang::t(QStringLiteral("Definizione"));
    QWidget* pill = builderPill(goalLabel, builderGreen());
    pill->setObjectName(QStringLiteral("builderGoalPill"));
    figureRow->addWidget(pill, 0, Qt::AlignVCenter);
    box->addLayout(figureRow);
    DietSlider::Options slider;
    slider.minimum = 1000;
    slider.maximum = 8000;
    // 7000 kcal over 140 divisions makes steps of 50 kcal. Changing an end of the range without
    // the divisions changes the step, and the two end labels below are written by hand.
    slider.divisions = 140;
    // Only the slider's start value is clamped. With a target of 900 the figure above reads 900
    // and the thumb stands at 1000; drawing the step does not write the clamped value to m_state.
    slider.value = std::clamp(m_state.kcal, 1000, 8000);
    slider.color = AppColors::primary();
    slider.onChanged = [this](double v) { setKcal(v); };
    auto* kcalSlider = new DietSlider(slider);
    kcalSlider->setObjectName(QStringLiteral("builderKcalSlider"));
    box->addWidget(kcalSlider);
    auto* ends = new QHBoxLayout();
    ends->addWidget(builderLine(QStringLiteral("1.000"), 11, 600, ClientColors::textTertiary()));
    ends->addStretch(1);
    ends->addWidget(builderLine(QStringLiteral("8.000 kcal"), 11, 600, ClientColors::textTertiary()));
    box->addLayout(ends);
    auto* goals = new QHBoxLayout();
    goals->setSpacing(px(10));
    const QList<std::tuple<QString, QString, QString>> goalCards{
        {QStringLiteral("cut"), QStringLiteral("Cut"), QStringLiteral("Perde grasso, conserva forza")},
        {QStringLiteral("bulk"), QStringLiteral("Bulk"), QStringLiteral("Costruisce con energia")}};
    for (const auto& [key, title, description] : goalCards) {
        // The key is compared with m_state.goal and handed to chooseGoal(), which accepts just
        // these two keys. A third card would need its key added there too.
        const bool chosen = m_state.goal == key;
        const QString k = key;
        auto* card = builderChoiceCard(chosen, [this, k] { chooseGoal(k); });
        card->setObjectName(QStringLiteral("builderGoal_") + key);
        auto* texts = new QVBoxLayout(card);
        texts->setContentsMargins(px(14), px(12), px(14), px(12));
        texts->setSpacing(px(3));
        texts->addWidget(builderLine(title, 15, 800, chosen ? AppColors::primary() : ClientColors::textPrimary()));
        texts->addWidget(builderLine(AppLang::t(description), 12, 500, ClientColors::textSecondary(), true));
        texts->addStretch(1);
        goals->addWidget(card, 1);
    }
    box->addLayout(goals);
    column->addWidget(energy);

    auto [weightCard, wbox] = builderCard(6, QStringLiteral("builderWeightCard"));
    auto* wrow = new QHBoxLayout();
    wrow->setSpacing(px(10));
    auto* wtexts = new QVBoxLayout();
    wtexts->setSpacing(px(3));
    wtexts->addWidget(ui::text(QStringLiteral("PESO ATTUALE"), builderEyebrow(ClientColors::textTertiary())));
    wtexts->addWidget(builderLine(m_state.profileWeight ? AppLang::t(QStringLiteral("Dal tuo profilo · modifica per calibrare"))
                                                        : AppLang::t(QStringLiteral("Modifica per calibrare il piano")),
                                  12, 500, ClientColors::textSecondary(), true));
    wrow->addLayout(wtexts, 1);
    wrow->addWidget(builderStepButton(QStringLiteral("−"), QStringLiteral("builderWeightMinus"), [this] { stepWeight(-1); }), 0,
                    Qt::AlignVCenter);
    m_weightFigure = builderLine(number_text::fixed(m_state.weight, 1) + QStringLiteral(" kg"), 17, 800, ClientColors::textPrimary());
    m_weightFigure->setObjectName(QStringLiteral("builderWeight"));
    // The fixed minimum keeps the minus and plus buttons from moving under the finger when the
    // number of digits changes, for example from 99.5 to 100.0.
    m_weightFigure->setMinimumWidth(px(72));
    m_weightFigure->setAlignment(Qt::AlignCenter);
    wrow->addWidget(m_weightFigure, 0, Qt::AlignVCenter);
    wrow->addWidget(builderStepButton(QStringLiteral("+"), QStringLiteral("builderWeightPlus"), [this] { stepWeight(1); }), 0,
                    Qt::AlignVCenter);
    wbox->addLayout(wrow);
    column->addWidget(weightCard);
    return step;
}

// --- step 2 ----------------------------------------------------------------------------------

QWidget* DietPlanWizardScreen::macroSlider(const QString& title, const QString& subtitle, const QColor& color, const QString& key,
                                           double value) {
    // Builds one macro's title, percentage and slider, and appends the last two to m_macroSliders
    // and m_macroPercents. The place in those lists is the only link to the macro, so the order of
    // the calls in buildStep2() is part of the contract with refreshLive().
    auto* block = new QWidget();
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(4));
    auto* row = new QHBoxLayout();
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    texts->addWidget(builderLine(AppLang::t(title), 14, 700, ClientColors::textPrimary()));
    auto* sub = builderLine(AppLang::t(subtitle), 12, 500, ClientColors::textSecondary());
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    auto* percent = builderLine(builderPercent(value), 17, 800, color);
    percent->setObjectName(QStringLiteral("builderPercent_") + key);
    row->addWidget(percent, 0, Qt::AlignVCenter);
    column->addLayout(row);
    DietSlider::Options o;
    o.minimum = 10;
    o.maximum = 70;
    // From 10 to 70 in 60 divisions, each step is one percentage point. A share outside that range
    // is clamped for the thumb only; the percentage label shows the real value.
    o.divisions = 60;
    o.value = std::clamp(value, 10.0, 70.0);
    o.color = color;
    o.onChanged = [this, key](double v) { _setMacro(key, v); };
    auto* slider = new DietSlider(o);
    slider->setObjectName(QStringLiteral("builderSlider_") + key);
    column->addWidget(slider);
    m_macroSliders << slider;
    m_macroPercents << percent;
    return block;
}

QWidget* DietPlanWizardScreen::buildStep2() {
    // The lists are filled again below. Without the clear, a second visit would append after the
    // old entries, and refreshLive() would update the first three, which belong to the previous
    // build.
    m_macroSliders.clear();
    m_macroPercents.clear();
    m_grams.clear();
    auto [card, box] = builderCard(10, QStringLiteral("builderStep2"));
    box->addWidget(ui::text(QStringLiteral("DISTRIBUZIONE DEI MACRO"), builderEyebrow(ClientColors::textTertiary())));
    box->addWidget(builderLine(AppLang::t(QStringLiteral("Ogni caloria ha un lavoro.")), 18, 800, ClientColors::textPrimary(), true));
    box->addWidget(builderLine(AppLang::t(QStringLiteral("Sposta i cursori: il totale resta sempre 100%, così il piano resta coerente.")),
                               12.5, 500, ClientColors::textSecondary(), true));
    box->addSpacing(px(4));
    box->addWidget(macroSlider(QStringLiteral("Proteine"), QStringLiteral("Costruiscono e proteggono"), AppColors::primary(),
                               QStringLiteral("pro"), m_state.proPct));
    box->addWidget(macroSlider(QStringLiteral("Carboidrati"), QStringLiteral("Danno spinta agli allenamenti"), builderGreen(),
                               QStringLiteral("carb"), m_state.carbPct));
    box->addWidget(macroSlider(QStringLiteral("Grassi"), QStringLiteral("Sostengono ormoni e sazietà"), builderViolet(),
                               QStringLiteral("fat"), m_state.fatPct));
    auto* gramsRow = new QWidget();
    auto* row = new QHBoxLayout(gramsRow);
    row->setContentsMargins(0, 0, 0, 0);
    // Protein, carbohydrates, fat: the same order as the sliders above and as the arrays in
    // refreshLive(), which matches labels to values by index.
    const QList<std::tuple<QString, int, QColor>> cols{{QStringLiteral("PROTEINE"), m_state.proG(), AppColors::primary()},
                                                       {QStringLiteral("CARBO"), m_state.carbG(), builderGreen()},
                                                       {QStringLiteral("GRASSI"), m_state.fatG(), builderViolet()}};
    for (const auto& [label, grams, color] : cols) {
        auto* col = new QVBoxLayout();
        col->setSpacing(px(2));
        auto* figure = builderLine(QString::number(grams) + QLatin1Char('g'), 18, 800, color);
        figure->setAlignment(Qt::AlignHCenter);
        figure->setObjectName(QStringLiteral("builderGrams_") + label);
        m_grams << figure;
        col->addWidget(figure);
        auto* l = ui::text(label, builderEyebrow(ClientColors::textTertiary()));
        l->setAlignment(Qt::AlignHCenter);
        col->addWidget(l);
        row->addLayout(col, 1);
    }
    AppCardOptions inner;
    inner.kind = CardKind::inner;
    inner.padding = QMargins(px(12), px(12), px(12), px(12));
    box->addWidget(new AppCard(gramsRow, inner));
    return card;
}

// --- step 3 ----------------------------------------------------------------------------------

QWidget* DietPlanWizardScreen::buildStep3() {
    auto [card, box] = builderCard(12, QStringLiteral("builderStep3"));
    box->addWidget(ui::text(QStringLiteral("STRUTTURA DELLA DIETA"), builderEyebrow(ClientColors::textTertiary())));
    box->addWidget(builderLine(AppLang::t(QStringLiteral("Quanto spazio vuoi lasciare?")), 18, 800, ClientColors::textPrimary(), true));
    const QList<std::tuple<bool, QString, QString, QString>> cards{
        {true, QStringLiteral("Piano fisso"), QStringLiteral("semplice"),
         QStringLiteral("Per ogni pasto una lista di opzioni fra cui scegliere a piacere, uguale ogni giorno. Esempio, colazione: avena e "
                        "yogurt, oppure uova e pane. Meno decisioni, più ritmo.")},
        {false, QStringLiteral("Piano variabile"), QStringLiteral("flessibile"),
         QStringLiteral("Ogni giorno ha i suoi pasti. Puoi invertire le giornate e alternare i pasti. Più varietà, stesso obiettivo.")}};
    for (const auto& [single, title, pillText, description] : cards) {
        // The two cards stand for the two values of one flag, so exactly one of them is chosen at
        // any time.
        const bool chosen = m_state.singleDay == single;
        const bool s = single;
        auto* c = builderChoiceCard(chosen, [this, s] { chooseStructure(s); });
        c->setObjectName(single ? QStringLiteral("builderStructureSingle") : QStringLiteral("builderStructurePerDay"));
        auto* column = new QVBoxLayout(c);
        column->setContentsMargins(px(14), px(12), px(14), px(14));
        column->setSpacing(px(6));
        auto* top = new QHBoxLayout();
        top->setSpacing(px(10));
        top->addWidget(new BuilderRadioMark(chosen), 0, Qt::AlignVCenter);
        top->addWidget(builderLine(AppLang::t(title), 15, 800, chosen ? AppColors::primary() : ClientColors::textPrimary()), 0,
                       Qt::AlignVCenter);
        top->addWidget(builderPill(AppLang::t(pillText), builderGreen()), 0, Qt::AlignVCenter);
        top->addStretch(1);
        column->addLayout(top);
        column->addWidget(builderLine(AppLang::t(description), 12.5, 500, ClientColors::textSecondary(), true));
        box->addWidget(c);
    }
    return card;
}

// --- step 4 ----------------------------------------------------------------------------------

QWidget* DietPlanWizardScreen::buildDayChips() {
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("builderDayChips"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    auto* row = new QHBoxLayout();
    // The window width is turned into unscaled units before the comparison. Under 400 the six gaps
    // between the seven chips shrink from 6 to 4, which gives 12 units back to the day names.
    const double windowWidth = window() ? window()->width() / WindowMetrics::scale() : 1000;
    row->setSpacing(px(windowWidth < 400 ? 4 : 6));
    const bool english = AppLang::isEnglish();
    for (int d = 0; d < 7; ++d) {
        const bool on = d == m_state.day;
        meal_sheet::TapLook look;
        QColor fill = on ? AppColors::primary() : ClientColors::fg(0.04);
        if (on) fill.setAlphaF(0.14);
        look.fill = fill;
        look.border = on ? AppColors::primary() : Qt::transparent;
        look.pill = true;
        // The chip captures its day index, counted from 0 to 6 as in m_state.day. The tap leads to
        // a rebuild(), which draws all chips again with the new selection.
        auto* chip = new meal_sheet::TapSurface([this, d] { selectDay(d); }, look);
        chip->setObjectName(QStringLiteral("builderDay_%1").arg(d));
        chip->setSelected(on);
        chip->setFixedHeight(px(34));
        chip->setCursor(Qt::PointingHandCursor);
        auto* inner = new QVBoxLayout(chip);
        inner->setContentsMargins(0, px(4), 0, px(4));
        inner->setSpacing(px(2));
        auto* name = builderLine(plan_builder::dayShort(d, english), 11, 800, on ? AppColors::primary() : ClientColors::textSecondary());
        name->setAlignment(Qt::AlignHCenter);
        inner->addWidget(name);
        // A bar used as a dot: a fraction of 1 paints it green, 0 leaves the grey track. Its
        // colour is fixed here, so rebuildMealsParts() replaces the chips whenever foods may have
        // changed.
        auto* dot = new BuilderBar(m_state.dayHasFood(d) ? 1.0 : 0.0, builderGreen());
        dot->setFixedSize(px(4), px(4));
        dot->setObjectName(m_state.dayHasFood(d) ? QStringLiteral("dayDotFood") : QStringLiteral("dayDotEmpty"));
        inner->addWidget(dot, 0, Qt::AlignHCenter);
        row->addWidget(chip, 1);
    }
    column->addLayout(row);
    const QString copyText = AppLang::tArgs(QStringLiteral("Copia {d} su tutti i giorni"),
                                            {{QStringLiteral("d"), plan_builder::dayShort(m_state.day, english)}});
    // Stays empty while the selected day has no food, so the link has no action to run.
    // _copyDayToAll() makes the same check again for calls that come from elsewhere.
    std::function<void()> copy;
    if (m_state.dayHasFood(m_state.day)) copy = [this] { _copyDayToAll(); };
    QWidget* link = diet_wizard_kit::link(copyText, copy, 12.5);
    link->setObjectName(QStringLiteral("builderCopyDay"));
    column->addWidget(link, 0, Qt::AlignRight);
    m_chips = holder;
    return holder;
}

QWidget* DietPlanWizardScreen::optionBlock(const QString& slot, int index, const Option& foods) {
    auto* block = new QWidget();
    // The name carries the slot and the index counted from 0, and swapOptionBlock() looks the
    // block up by it. The title shown to the user counts from 1.
    block->setObjectName(QStringLiteral("builderOption_%1_%2").arg(slot).arg(index));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    auto* head = new QHBoxLayout();
    head->addWidget(ui::text(QStringLiteral("OPZIONE %1").arg(index + 1), builderEyebrow(ClientColors::textTertiary())), 1);
    head->addWidget(builderLine(QString::number(plan_builder::optionKcal(foods)) + QStringLiteral(" kcal"), 12, 700,
                                ClientColors::textSecondary()));
    column->addLayout(head);
    for (int f = 0; f < foods.size(); ++f) {
        const WizMeal& m = foods.at(f);
        auto* row = new QHBoxLayout();
        row->setSpacing(px(8));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(1));
        // One line cut with an ellipsis (a wrapping label costs a height-for-width pass per row).
        auto* name = new ElidedLabel(m.name);
        ui::TextStyle::of(13.5, 700, ClientColors::textPrimary()).apply(name);
        name->setToolTip(m.name);
        name->setObjectName(QStringLiteral("builderFoodName"));
        texts->addWidget(name);
        QStringList parts;
        // A food without a weight shows its calories alone; one with a weight reads like "150 g ·
        // 240 kcal".
        if (m.grams > 0) parts << QString::number(m.grams) + QStringLiteral(" g");
        parts << QString::number(m.calories) + QStringLiteral(" kcal");
        texts->addWidget(builderLine(parts.join(QStringLiteral(" · ")), 11.5, 500, ClientColors::textSecondary()));
        row->addLayout(texts, 1);
        const QString s = slot;
        const int option = index, food = f;
        meal_sheet::TapLook look;
        look.radius = 8;
        // The slot, option and food indexes are fixed at build time and go out of date as soon as
        // a food is removed. removeFood() draws the slot again for that reason, which gives the
        // remaining buttons their new indexes.
        auto* remove = new meal_sheet::TapSurface([this, s, option, food] { removeFood(s, option, food); }, look);
        remove->setObjectName(QStringLiteral("builderRemoveFood"));
        remove->setToolTip(AppLang::t(QStringLiteral("Rimuovi")));
        remove->setFixedSize(px(28), px(28));
        remove->setCursor(Qt::PointingHandCursor);
        auto* ibox = new QHBoxLayout(remove);
        ibox->setContentsMargins(0, 0, 0, 0);
        ibox->addWidget(new AppGlyphIcon(AppIcons::close, 16, ClientColors::textTertiary()), 0, Qt::AlignCenter);
        row->addWidget(remove, 0, Qt::AlignVCenter);
        column->addLayout(row);
    }
    const QString s = slot;
    const int option = index;
    // Passes the index of this option, so the picked food joins it. The button at the bottom of
    // slotRow() passes the index after the last one instead.
    QWidget* more = diet_wizard_kit::link(AppLang::t(QStringLiteral("+ alimento a questa opzione")), [this, s, option] {
        platform::runDetached(_addFood(s, option));
    }, 12.5);
    more->setObjectName(QStringLiteral("builderAddToOption"));
    column->addWidget(more, 0, Qt::AlignLeft);
    return block;
}

// The tappable line of a slot, built apart from its body so that it can be drawn on its own. It
// reads the options and the open state at build time and has to be replaced when either changes.
QWidget* DietPlanWizardScreen::slotHead(const QString& slot, const QString& label, const QString& time) {
    const SlotOptions options = m_state.groups(slot);
    const bool open = m_expandedSlot == slot;
    const QString s = slot;
    auto* head = new meal_sheet::TapSurface([this, s] { toggleSlot(s); });
    head->setObjectName(QStringLiteral("builderSlotHead"));
    head->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(px(14), px(12), px(14), px(12));
    row->setSpacing(px(12));
    row->addWidget(new AppGlyphIcon(meal_plan::slotIcon(slot), 22, AppColors::primary()), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    texts->addWidget(builderLine(label, 14.5, 700, ClientColors::textPrimary()));
    QString sub;
    if (options.isEmpty()) sub = AppLang::tArgs(QStringLiteral("{t} · vuoto"), {{QStringLiteral("t"), time}});
    else if (options.size() == 1) sub = AppLang::tArgs(QStringLiteral("{t} · 1 opzione"), {{QStringLiteral("t"), time}});
    else sub = AppLang::tArgs(QStringLiteral("{t} · {n} opzioni"), {{QStringLiteral("t"), time}, {QStringLiteral("n"), int(options.size())}});
    auto* subLine = builderLine(sub, 11.5, 500, ClientColors::textSecondary());
    subLine->setObjectName(QStringLiteral("builderSlotSub"));
    texts->addWidget(subLine);
    row->addLayout(texts, 1);
    // Only the first option counts, because the options of a slot are alternatives and not a sum:
    // with options of 400 and 550 kcal the head shows 400. An empty slot, or a first option of 0
    // kcal, shows no figure.
    const int firstKcal = options.isEmpty() ? 0 : plan_builder::optionKcal(options.first());
    if (firstKcal > 0) {
        auto* kcal = builderLine(QString::number(firstKcal) + QStringLiteral(" kcal"), 12.5, 800, AppColors::primary());
        kcal->setObjectName(QStringLiteral("builderSlotKcal"));
        row->addWidget(kcal, 0, Qt::AlignVCenter);
    }
    row->addWidget(new AppGlyphIcon(open ? AppIcons::chevronUp : AppIcons::chevronDown, 18, ClientColors::textTertiary()), 0,
                   Qt::AlignVCenter);
    return head;
}

// A closed slot is just its head; the foods of a slot are built only while it is open, which keeps
// the list light. m_expandedSlot must therefore be set before this is called.
QWidget* DietPlanWizardScreen::slotRow(const QString& slot, const QString& label, const QString& time) {
    const SlotOptions options = m_state.groups(slot);
    const bool open = m_expandedSlot == slot;
    // The open row is tinted (painted: a style sheet would restyle every food line in it).
    meal_sheet::TapLook tint;
    tint.radius = 0;
    if (open) {
        tint.fill = AppColors::primary();
        tint.fill.setAlphaF(0.07);
    }
    // The surface has no action of its own and serves as the tinted background. Taps to open and
    // close are handled by the head inside it.
    auto* holder = new meal_sheet::TapSurface({}, tint);
    holder->setObjectName(QStringLiteral("builderSlot_") + slot);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString s = slot;
    QWidget* head = slotHead(slot, label, time);
    column->addWidget(head);
    if (open) {
        column->addWidget(ui::hairline());
        auto* body = new QWidget();
        auto* bodyBox = new QVBoxLayout(body);
        bodyBox->setContentsMargins(px(14), px(10), px(14), px(14));
        bodyBox->setSpacing(px(10));
        for (int i = 0; i < options.size(); ++i) {
            // The divider goes between options, so a slot with one option has none and a slot with
            // three has two.
            if (i > 0) {
                auto* divider = new QHBoxLayout();
                divider->setSpacing(px(10));
                divider->addWidget(ui::hairline(), 1, Qt::AlignVCenter);
                ui::TextStyle oppure = builderEyebrow(AppColors::primary());
                oppure.letterSpacing = 1.4;
                divider->addWidget(ui::text(AppLang::t(QStringLiteral("oppure")), oppure));
                divider->addWidget(ui::hairline(), 1, Qt::AlignVCenter);
                bodyBox->addLayout(divider);
            }
            bodyBox->addWidget(optionBlock(slot, i, options.at(i)));
        }
        // The number of options is also the index just past the last one. Passing it to _addFood()
        // asks for a new option; with two options shown, at 0 and 1, the button passes 2. In an
        // empty slot it passes 0.
        const int count = int(options.size());
        auto* add = new AppActionButton(options.isEmpty() ? AppLang::t(QStringLiteral("Aggiungi alimento"))
                                                          : AppLang::t(QStringLiteral("Oppure… aggiungi un'altra opzione")),
                                        [this, s, count] { platform::runDetached(_addFood(s, count)); });
        add->setIcon(AppIcons::add);
        add->setObjectName(QStringLiteral("builderAddOption"));
        bodyBox->addWidget(add, 0, Qt::AlignLeft);
        column->addWidget(body);
    }
    return holder;
}

QWidget* DietPlanWizardScreen::buildStep4() {
    auto* step = new QWidget();
    step->setObjectName(QStringLiteral("builderStep4"));
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    column->addWidget(builderLine(m_state.singleDay ? AppLang::t(QStringLiteral("Per ogni pasto le opzioni fra cui scegliere, uguali ogni giorno."))
                                                    : AppLang::t(QStringLiteral("I pasti di questo giorno. Puoi dare più opzioni a ogni pasto.")),
                                  13, 500, ClientColors::textSecondary(), true));
    // Both are filled again below. With one plan for the whole week no chips are built, and the
    // null pointer tells rebuildMealsParts() to leave them out.
    m_chips = nullptr;
    m_slotRows.clear();
    if (!m_state.singleDay) column->addWidget(buildDayChips());
    auto* slotsContent = new QWidget();
    auto* box = new QVBoxLayout(slotsContent);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    AppCardOptions slotsLook;
    slotsLook.padding = QMargins(0, px(4), 0, px(4));
    auto* list = new AppCard(slotsContent, slotsLook);
    list->setObjectName(QStringLiteral("builderSlots"));
    const QList<plan_builder::PlanSlot>& slots = plan_builder::planSlots();
    for (int i = 0; i < slots.size(); ++i) {
        if (i > 0) box->addWidget(ui::hairline());
        QWidget* row = slotRow(slots.at(i).key, AppLang::t(slots.at(i).label), slots.at(i).time);
        // Remembers which widget shows which slot, so a change in one slot can replace that row
        // and leave the others alone.
        m_slotRows.append({slots.at(i).key, row});
        box->addWidget(row);
    }
    m_slotList = box;
    column->addWidget(list);
    return step;
}

// --- what the controls do ----------------------------------------------------------------------

void DietPlanWizardScreen::goTo(int step) {
    // Out of range steps are clamped, so a call past either end changes nothing.
    const int next = std::clamp(step, 0, 3);
    if (next == m_step) return;
    if (m_saving && next > m_step) return;  // "Continua" waits for the save; "Indietro" stays usable
    m_step = next;
    // Makes rebuild() start the new step at the top instead of at the scroll position of the step
    // just left.
    m_body = nullptr;
    rebuild();
}

// Writes the values of m_state into the widgets already on screen, for steps 1 and 2. It exists
// because rebuild() would replace the slider in the middle of a drag.
void DietPlanWizardScreen::refreshLive() {
    if (m_kcalFigure) m_kcalFigure->setText(QString::number(m_state.kcal));
    if (m_weightFigure) m_weightFigure->setText(number_text::fixed(m_state.weight, 1) + QStringLiteral(" kg"));
    const QList<double> shares{m_state.proPct, m_state.carbPct, m_state.fatPct};
    // All three shares are read back from m_state, not just the one that was dragged, so each
    // slider and label shows what setMacro() made of the new value. The bounds and null checks
    // skip widgets that are not there.
    for (int i = 0; i < m_macroSliders.size() && i < shares.size(); ++i) {
        if (m_macroSliders.at(i)) m_macroSliders.at(i)->setValue(shares.at(i));
        if (i < m_macroPercents.size() && m_macroPercents.at(i)) m_macroPercents.at(i)->setText(builderPercent(shares.at(i)));
    }
    const QList<int> grams{m_state.proG(), m_state.carbG(), m_state.fatG()};
    for (int i = 0; i < m_grams.size() && i < grams.size(); ++i)
        if (m_grams.at(i)) m_grams.at(i)->setText(QString::number(grams.at(i)) + QLatin1Char('g'));
}

void DietPlanWizardScreen::setKcal(double value) {
    // The slider reports a double, while the target is a whole number of kcal; halves round away
    // from zero.
    m_state.kcal = diet_targets::roundHalfAway(value);
    refreshLive();
}

// Unknown keys are ignored, so m_state.goal is never set from here to a value the cards do not
// know. The cards take their look when built, hence the rebuild() and not refreshLive().
void DietPlanWizardScreen::chooseGoal(const QString& goal) {
    if (goal != QLatin1String("cut") && goal != QLatin1String("bulk")) return;
    m_state.goal = goal;
    rebuild();
}

void DietPlanWizardScreen::stepWeight(int direction) {
    m_state.stepWeight(direction);
    refreshLive();
}

// Reached while a slider is moving. The state decides the resulting shares first, then
// refreshLive() shows them, so the display does not compute anything of its own.
void DietPlanWizardScreen::_setMacro(const QString& key, double value) {
    m_state.setMacro(key, value);
    refreshLive();
}

void DietPlanWizardScreen::chooseStructure(bool singleDay) {
    m_state.chooseStructure(singleDay);
    rebuild();
}

// Does nothing while one plan covers all days, since there are no chips to choose from then.
void DietPlanWizardScreen::selectDay(int day) {
    if (day < 0 || day > 6 || m_state.singleDay) return;
    m_state.day = day;
    // The open slot is closed with the change of day, so the new day starts as a plain list of
    // slots.
    m_expandedSlot.reset();
    rebuild();
}

// At most one slot is open at a time: opening one closes the other, and tapping the open one
// closes it.
void DietPlanWizardScreen::toggleSlot(const QString& slot) {
    const std::optional<QString> was = m_expandedSlot;
    if (m_expandedSlot == slot) m_expandedSlot.reset();
    else m_expandedSlot = slot;
    // Lists the rows whose look has changed. With slot A open, a tap on B redraws A and B; a
    // second tap on B redraws B alone.
    QStringList changed{slot};
    if (was && *was != slot) changed << *was;
    rebuildMealsParts(changed);
}

void DietPlanWizardScreen::removeFood(const QString& slot, int option, int food) {
    m_state.removeFood(slot, option, food);
    rebuildMealsParts({slot});
}

void DietPlanWizardScreen::_copyDayToAll() {
    // An empty day is not copied, as that would clear the food of the other days.
    if (!m_state.dayHasFood(m_state.day)) return;
    m_state.copyDayToAll();
    // The empty list asks for a full redraw, because the copy can change the dots of all seven
    // days.
    rebuildMealsParts({});
    showAppToast(this, plan_builder::dayName(m_state.day, AppLang::isEnglish()) + AppLang::t(QStringLiteral(" copiato su tutta la settimana")));
}

void DietPlanWizardScreen::addPickedFood(const QString& slot, int option, const WizMeal& meal) {
    // These three describe the screen as it is drawn now, so they are taken before addFood() and
    // the new m_expandedSlot change the picture. hadFood matters because the first food of a day
    // also changes its dot and the copy link, which a redraw of one option does not cover.
    const int before = int(m_state.groups(slot).size());
    const bool hadFood = m_state.dayHasFood(m_state.day);
    const std::optional<QString> was = m_expandedSlot;
    m_state.addFood(slot, option, meal);
    // The slot that received the food is opened, so the user sees the result even if another slot
    // was open before.
    m_expandedSlot = slot;
    // A food added to an option already shown: only that option, the row's
    // head and the total are drawn again.
    if (was == slot && option >= 0 && option < before && hadFood && m_step == 3 && !m_loading && swapOptionBlock(slot, option)) return;
    QStringList changed{slot};
    if (was && *was != slot) changed << *was;
    rebuildMealsParts(changed);
}

namespace {

// Puts `fresh` where `old` is in `layout` (searched through its nested layouts) and lets `old` go.
bool builderSwap(QLayout* layout, QWidget* old, QWidget* fresh) {
    // Takes over fresh in all cases: it ends up in the layout or is deleted here. After a false
    // result the caller must not use it again and has to redraw in another way.
    if (!layout || !old) {
        delete fresh;
        return false;
    }
    QLayoutItem* was = layout->replaceWidget(old, fresh);
    if (!was) {
        delete fresh;
        return false;
    }
    delete was;  // the old widget's item is ours to free
    // The swap often runs inside a tap on a child of old, so old is hidden now and deleted only
    // once control is back in the event loop.
    old->hide();
    old->deleteLater();
    return true;
}

}  // namespace

// Looks only at rows of the last build and returns null for a slot that has none; callers treat
// that as a reason to redraw more.
QWidget* DietPlanWizardScreen::shownSlotRow(const QString& slot) const {
    for (const auto& [key, row] : m_slotRows)
        if (key == slot) return row;
    return nullptr;
}

bool DietPlanWizardScreen::swapOptionBlock(const QString& slot, int option) {
    QWidget* row = shownSlotRow(slot);
    if (!row || !row->layout()) return false;
    QWidget* block = row->findChild<QWidget*>(QStringLiteral("builderOption_%1_%2").arg(slot).arg(option));
    QWidget* head = row->findChild<QWidget*>(QStringLiteral("builderSlotHead"), Qt::FindDirectChildrenOnly);
    const plan_builder::PlanSlot* info = nullptr;
    for (const plan_builder::PlanSlot& p : plan_builder::planSlots())
        if (p.key == slot) info = &p;
    const SlotOptions options = m_state.groups(slot);
    if (!block || !head || !info || option >= options.size()) return false;
    if (!builderSwap(row->layout(), block, optionBlock(slot, option, options.at(option)))) return false;
    if (!builderSwap(row->layout(), head, slotHead(slot, AppLang::t(info->label), info->time))) return false;
    swapTotal();
    return true;
}

void DietPlanWizardScreen::swapTotal() {
    if (!m_total || !m_total->parentWidget()) return;
    // buildTotal() overwrites m_total with the new card, so the old one is kept in a local first.
    // The parent's layout is used because the card may sit either above the scroll area or inside
    // it.
    QWidget* old = m_total;
    builderSwap(old->parentWidget()->layout(), old, buildTotal());
}

// Redraws the given slots, the total and the day chips in place, which keeps the scroll position
// and the other rows. On another step, or while loading, there is nothing to replace, and the next
// rebuild() reads m_state anyway.
void DietPlanWizardScreen::rebuildMealsParts(const QStringList& slots) {
    if (m_step != 3 || m_loading) return;
    // An empty list means everything. The same full rebuild() is the fallback when a row is not
    // found or cannot be swapped, so a partial failure still ends with a screen that matches
    // m_state.
    bool whole = slots.isEmpty() || !m_slotList;
    for (const QString& slot : slots) {
        if (whole) break;
        QWidget* old = shownSlotRow(slot);
        const plan_builder::PlanSlot* info = nullptr;
        for (const plan_builder::PlanSlot& p : plan_builder::planSlots())
            if (p.key == slot) info = &p;
        if (!old || !info) {
            whole = true;
            break;
        }
        QWidget* fresh = slotRow(slot, AppLang::t(info->label), info->time);
        if (!builderSwap(m_slotList, old, fresh)) {
            whole = true;
            break;
        }
        // The list must point to the new row. Left as it was, the next change to this slot would
        // look up a widget that is about to be deleted.
        for (auto& entry : m_slotRows)
            if (entry.first == slot) entry.second = fresh;
    }
    if (whole) {
        rebuild();
        return;
    }
    swapTotal();
    // Adding or removing a food can change the day's dot and the copy link. buildDayChips() stores
    // the new holder in m_chips, hence the local copy of the old one.
    if (m_chips && m_chips->parentWidget()) {
        QWidget* old = m_chips;
        builderSwap(old->parentWidget()->layout(), old, buildDayChips());
    }
}

// The slot is taken by value because the coroutine outlives the tap that started it, and a
// reference could point into a row that has since been replaced.
QCoro::Task<void> DietPlanWizardScreen::_addFood(QString slot, int option) {
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    const std::optional<WizMeal> meal = co_await showPlanBuilderFoodSheet(this, *c, slot);
    // The flag is tested first: with the screen gone, no member may be read. Closing the picker
    // without a choice gives no meal and leaves the plan as it was.
    if (!*alive || !meal) co_return;
    addPickedFood(slot, option, *meal);
}

// --- loading and saving ------------------------------------------------------------------------

namespace {

// (Outside the coroutines: their braced lists stay out of the coroutine frames.)
void builderErrorToast(QWidget* context, const QString& text) { showAppToast(context, text, ToastOptions{.isError = true}); }
QString builderPlanName(const QString& who) { return AppLang::tArgs(QStringLiteral("Piano di {n}"), {{QStringLiteral("n"), who}}); }

}  // namespace


// Reads the plan to edit, once, from the constructor. It keeps a shared pointer to the service for
// the time of the request, and ends either with the plan on screen or with the screen closed.
QCoro::Task<void> DietPlanWizardScreen::_loadExisting() {
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    std::optional<plan_builder::StoredPlan> stored;
    try {
        const QJsonObject reply = co_await service->getWeeklyMealPlan();
        stored = plan_builder::readStoredPlan(reply);
    } catch (...) {
        // An exception is logged and not passed on. It leaves stored empty, just like a reply that
        // readStoredPlan() cannot turn into a plan, so one branch below handles both.
        core::logLine(QStringLiteral("[Diet] Stored plan not read: ") + http::errorTextForLog(std::current_exception()));
    }
    if (!*alive) co_return;
    m_loading = false;
    // Editing without the stored plan would start from an empty one, so the screen is closed. The
    // message uses the global toast because this screen is going away.
    if (!stored) {
        rebuild();
        popRoute(this);
        showAppToastGlobal(AppLang::t(QStringLiteral("Impossibile caricare il piano. Riprova.")), true);
        co_return;
    }
    // Only the structure, the meals and the id come from the stored plan. The calorie target,
    // macros and weight are not set here and stay as _hydrate() left them. Editing starts on the
    // first day.
    m_state.singleDay = stored->singleDay;
    m_state.meals = stored->meals;
    m_state.day = 0;
    m_savedDietId = stored->savedDietId;
    rebuild();
}

QCoro::Task<void> DietPlanWizardScreen::_save(bool complete) {
    // A second tap during a save is dropped here, before any input is collected.
    if (m_saving) co_return;
    // The same save stopped earlier with nothing changed since: go on with it.
    if (m_stopped && m_stopped->inputs().complete == complete && m_stopped->inputs().state == m_state) {
        co_await retrySave();
        co_return;
    }
    const std::shared_ptr<platform::Connectivity> net = m_container.read(connectivityProvider);
    // Checked before the save object exists, so being offline starts nothing and keeps an earlier
    // stopped save for a retry. With no connectivity service the save goes ahead and its own
    // result decides.
    if (net && !net->isOnline()) {
        builderErrorToast(this, AppLang::t(QStringLiteral("Sei offline: il piano non è stato salvato. Riprova quando torni in rete.")));
        co_return;
    }
    DietPlanSave::Inputs inputs;
    // The save works on a copy of the state. The user can go back and edit while it runs without
    // changing what is being sent, and the copy is what a later _save() compares with.
    inputs.state = m_state;
    inputs.complete = complete;
    inputs.edit = m_edit;
    inputs.savedDietId = m_savedDietId;
    const std::optional<ClientProfile> p = m_container.read(clientDataProvider).valueOpt();
    const QString who = p && p->name ? *p->name : AppLang::t(QStringLiteral("allenamento"));
    inputs.savedDietName = builderPlanName(who);
    co_await runSave(std::make_shared<DietPlanSave>(std::move(inputs)));
}

// Continues the stored save with the inputs it was created with; it does not read m_state. The
// guards cover a second tap and a call with nothing stopped.
QCoro::Task<void> DietPlanWizardScreen::retrySave() {
    if (m_saving || !m_stopped) co_return;
    const std::shared_ptr<platform::Connectivity> net = m_container.read(connectivityProvider);
    if (net && !net->isOnline()) {
        builderErrorToast(this, AppLang::t(QStringLiteral("Sei offline: il piano non è stato salvato. Riprova quando torni in rete.")));
        co_return;
    }
    co_await runSave(m_stopped);
}

// Runs one save from start to end, for new and resumed ones alike. The parameter is a shared
// pointer by value, so the object lives through the co_await even if the screen is destroyed
// meanwhile.
QCoro::Task<void> DietPlanWizardScreen::runSave(std::shared_ptr<DietPlanSave> save) {
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    const std::shared_ptr<ClientService> service = c->read(clientServiceProvider);
    // Set before the first co_await, so no second save can slip in. The close hold set below has
    // to be released on both outcomes while the screen still exists.
    m_saving = true;
    // On a retry m_stopped points to this same save; the parameter keeps it alive. Clearing it
    // removes the stopped notice from the bar.
    m_stopped.reset();
    core::holdClose(this, true);
    // The counts are read from the save and not set to zero, so a resumed save starts its progress
    // where it stands.
    m_progressDone = save->doneCount();
    m_progressTotal = save->totalCount();
    // The callback is stored inside the save itself, so a shared pointer here would make the save
    // own itself and never be freed. The weak pointer avoids that cycle, and the flag covers a
    // screen that has gone.
    save->onProgress = [this, alive, weak = std::weak_ptr<DietPlanSave>(save)] {
        const std::shared_ptr<DietPlanSave> s = weak.lock();
        if (!*alive || !s) return;
        m_progressDone = s->doneCount();
        m_progressTotal = s->totalCount();
        refreshSaving();
    };
    refreshSaving();
    const bool ok = co_await save->run(*service);
    // Touches only the save, so it may run before the flag is tested. It also drops the captured
    // this from an object that may be kept in m_stopped.
    save->onProgress = nullptr;
    if (!*alive) co_return;
    // The save is stored again before refreshSaving(), since the bar reads m_stopped to show the
    // notice and the retry button. The screen stays open with all edits in place.
    if (!ok) {
        m_saving = false;
        core::holdClose(this, false);
        m_stopped = save;
        m_progressTotal = 0;
        refreshSaving();
        builderErrorToast(this, AppLang::t(QStringLiteral("Salvataggio non riuscito")));
        co_return;
    }
    // Drops the cached profile, weekly plan and saved plans so that other screens read them anew.
    // m_saving is left true on success: the screen is about to close, its profile listener stays
    // quiet, and another tap on save does nothing.
    c->invalidate(clientDataProvider);
    c->invalidate(weeklyMealPlanProvider);
    c->invalidate(savedDietsProvider);
    core::holdClose(this, false);
    // The plan itself is saved at this point, so these messages only report the parts that failed.
    // If both did, the saved plans message is the one shown. The global toast is used because the
    // screen closes next.
    if (save->savedDietFailed()) showAppToastGlobal(AppLang::t(QStringLiteral("Piano salvato, ma non aggiunto ai piani salvati")), true);
    else if (save->weightFailed()) showAppToastGlobal(AppLang::t(QStringLiteral("Piano salvato, ma il peso non è stato registrato")), true);
    // The true value tells whoever opened the screen that a plan was saved; the other ways out in
    // this code pass no value.
    popRoute(this, QVariant(true));
}
