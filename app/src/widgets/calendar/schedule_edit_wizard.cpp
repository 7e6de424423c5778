/*
 * Asks, in a modal dialog of up to two steps, how edited lessons should be applied. Step 0 sums up
 * the changes and offers to keep editing, discard or go on; step 1 picks how long the changes
 * reach into the future. Each choice updates a few members and calls rebuild(), which recreates
 * the page and the buttons from that state. finish() hands over the answer once, and
 * showScheduleEditWizard() turns it into an awaitable result. An empty result means that editing
 * goes on, while discarding is a decision of its own.
 */
#include "widgets/calendar/schedule_edit_wizard.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "utils/date_format_pref.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/calendar_paint.h"
#include "widgets/date_picker.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/wrap_layout.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace {

// A choice tile: a radio mark, the bold title and a small subtitle; tinted
// with the accent colour while selected.
class WizardOptionTile : public KitPressable {
public:
    // The selection is fixed at construction; a change of choice shows up because rebuild() makes
    // new tiles.
    WizardOptionTile(const QString& title, const QString& subtitle, bool selected, std::function<void()> onTap, QWidget* parent)
        : KitPressable(parent), m_title(title), m_subtitle(subtitle), m_selected(selected) {
        setOnPressed(std::move(onTap));
        setAccessibleName(title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(px(380), px(58)); }
    QSize minimumSizeHint() const override { return QSize(px(200), px(58)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = calendar_paint::beginLogical(p, *this);
        const QColor accent = AppColors::primary();
        p.setPen(QPen(m_selected ? colors::withAlpha(accent, 0.55) : ClientColors::border(), 1));
        p.setBrush(m_selected ? colors::withAlpha(accent, 0.10) : (isHovered() ? ClientColors::fg(0.04) : ClientColors::surface()));
        p.drawRoundedRect(box, 12, 12);
        // The mark is centred 22 px in with a radius of 8, so it ends at 30 and leaves 12 px
        // before the text at 42.
        const QPointF mark(box.left() + 22, box.center().y());
        p.setPen(QPen(m_selected ? accent : ClientColors::textSecondary(), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(mark, 8, 8);
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawEllipse(mark, 4.2, 4.2);
        }
        const double x = box.left() + 42;
        const double w = box.right() - 12 - x;
        // The two lines sit evenly about the middle: the title runs from 18 above to 1 below it,
        // the subtitle from 2 to 18 below.
        calendar_paint::drawLine(p, QRectF(x, box.center().y() - 18, w, 19), m_title, calendar_paint::font(14, 800),
                                 ClientColors::textPrimary());
        calendar_paint::drawLine(p, QRectF(x, box.center().y() + 2, w, 16), m_subtitle, calendar_paint::font(12, 500),
                                 ClientColors::textSecondary());
    }

private:
    QString m_title;
    QString m_subtitle;
    bool m_selected;
};

// A pill chip: accent fill with white text while selected, a hairline
// border otherwise; at 40 % and inert while unavailable.
class WizardChip : public KitPressable {
public:
    WizardChip(const QString& label, bool selected, bool available, std::function<void()> onTap, QWidget* parent)
        : KitPressable(parent), m_label(label), m_selected(selected), m_available(available) {
        // An unavailable chip never receives its action, so it stays inert even if a press reaches
        // it.
        if (available) setOnPressed(std::move(onTap));
        setAccessibleName(label);
    }
    bool isActive() const override { return m_available && hasPressAction(); }
    double shownOpacity() const override { return m_available ? 1.0 : 0.4; }
    QSize sizeHint() const override {
        // 28 px on top of the text leaves 14 on each side. The font must match the one in
        // paintEvent(), or the label would not fit its pill.
        return QSize(px(calendar_paint::textWidth(m_label, calendar_paint::font(13, 700)) + 28), px(34));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = calendar_paint::beginLogical(p, *this);
        // Set before any drawing, so border, fill and label fade together.
        p.setOpacity(shownOpacity());
        const QColor accent = AppColors::primary();
        p.setPen(m_selected ? QPen(accent, 1) : QPen(ClientColors::border(), 1));
        p.setBrush(m_selected ? accent : (isHovered() && m_available ? ClientColors::fg(0.05) : ClientColors::surface()));
        // A radius of half the height makes the ends full semicircles.
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        calendar_paint::drawLine(p, box, m_label, calendar_paint::font(13, 700),
                                 m_selected ? QColor(Qt::white) : ClientColors::textPrimary(), Qt::AlignCenter);
    }

private:
    QString m_label;
    bool m_selected;
    bool m_available;
};

QLabel* wizardText(const QString& text, double size, int weight, const QColor& color, const QString& name, QWidget* parent) {
    auto* label = ui::text(text, ui::TextStyle::of(size, weight, color), parent);
    label->setWordWrap(true);
    label->setObjectName(name);
    return label;
}

// Goes through the ISO text form because that is what formatIsoDate() is given to format.
QString wizardDay(const QDate& day) { return formatIsoDate(day.toString(QStringLiteral("yyyy-MM-dd"))); }

}  // namespace

// Joins the non-zero counts with a middle dot: 2 moved, 0 removed and 1 reassigned give "2 lezioni
// spostate · 1 trainer cambiato" before translation. With all three at zero the result is empty.
QString scheduleEditSummary(int moved, int removed, int reassigned) {
    QStringList parts;
    const auto part = [&parts](int n, const char* one, const char* many) {
        // Singular and plural are whole phrases, since noun and participle both change in Italian
        // and a translation may differ in other places.
        if (n == 1) parts.append(AppLang::t(QString::fromUtf8(one)));
        else if (n > 1) parts.append(AppLang::tArgs(QString::fromUtf8(many), {{QStringLiteral("n"), n}}));
    };
    part(moved, "1 lezione spostata", "{n} lezioni spostate");
    part(removed, "1 lezione eliminata", "{n} lezioni eliminate");
    part(reassigned, "1 trainer cambiato", "{n} trainer cambiati");
    return parts.join(QString::fromUtf8(" · "));
}

const QList<ScheduleEditWizard::Horizon>& ScheduleEditWizard::horizons() {
    // Months are counted as fixed numbers of days. m_horizon is an index into this table, and the
    // fallback index 2 in until() and decision() stands for "1 mese", so reordering the rows would
    // change that fallback. The labels are translated when the chips are built, so the static
    // table does not hold on to one language.
    static const QList<Horizon> table{{"1 settimana", 7}, {"2 settimane", 14}, {"1 mese", 30},
                                      {"3 mesi", 91},     {"6 mesi", 182},     {"1 anno", 365}};
    return table;
}

ScheduleEditWizard::ScheduleEditWizard(ScheduleEditWizardInputs inputs,
                                       std::function<void(std::optional<ScheduleEditDecision>)> onDone, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_onDone(std::move(onDone)) {
    setObjectName(QStringLiteral("scheduleEditWizard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_page = new QWidget();
    m_page->setObjectName(QStringLiteral("wizardPage"));
    m_pageLayout = new QVBoxLayout(m_page);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    AppDialogBoxOptions box;
    box.maxWidth = 460;
    // The dialog is meant to be left through its buttons, each of which leads to a definite
    // answer.
    box.dismissible = false;
    m_box = new AppDialogBox(titleText(), m_page, box, this);
    column->addWidget(m_box);
    // Has to come last, because it fills m_pageLayout and looks for the title and the old buttons
    // inside m_box.
    rebuild();
}

QSize ScheduleEditWizard::sizeHint() const { return QSize(px(460), m_box->sizeHint().height()); }

// The day from which the reach is counted: the given anchor, or today when that is missing,
// invalid or already past. With today 10 March, an anchor of 3 March gives 10 March and one of 20
// March stays, so a horizon cannot end in the past.
QDate ScheduleEditWizard::anchorDay() const {
    const QDate today = core::currentDate();
    // The test for a missing anchor must come first, as the others dereference it.
    if (!m_inputs.anchor || !m_inputs.anchor->isValid() || *m_inputs.anchor < today) return today;
    return *m_inputs.anchor;
}

// An exact date wins over a horizon; with neither, 30 days are assumed. Two weeks from 1 June give
// 15 June. While "Per sempre" is chosen both are empty, so this 30-day date merely serves as the
// picker's starting day.
QDate ScheduleEditWizard::until() const {
    if (m_customUntil) return *m_customUntil;
    return anchorDay().addDays(horizons().at(m_horizon.value_or(2)).days);
}

QString ScheduleEditWizard::titleText() const {
    return m_step == 0 ? AppLang::t(QStringLiteral("Confermare le modifiche?")) : AppLang::t(QStringLiteral("Fino a quando?"));
}

QString ScheduleEditWizard::summaryText() const {
    return scheduleEditSummary(m_inputs.moved, m_inputs.removed, m_inputs.reassigned);
}

QString ScheduleEditWizard::reachText() const {
    if (m_forever) return AppLang::t(QStringLiteral("Modifiche applicate per sempre"));
    return AppLang::tArgs(QStringLiteral("Modifiche applicate fino al {d}"), {{QStringLiteral("d"), wizardDay(until())}});
}

QStringList ScheduleEditWizard::actionLabels() const {
    QStringList out;
    // isVisibleTo() asks whether a button would show together with the box, so the labels can be
    // read before the dialog itself is on screen.
    for (const AppActionButton* b : m_box->findChildren<AppActionButton*>())
        if (b->isVisibleTo(m_box)) out.append(b->label());
    return out;
}

ScheduleEditDecision ScheduleEditWizard::decision() const {
    ScheduleEditDecision d;
    // Both flags are needed: someone may choose "Per sempre", go back and settle for just these
    // lessons, and m_forever is still set then.
    d.forever = m_future && m_forever;
    if (m_future && !m_forever) {
        d.until = until();
        // A horizon is reported both as an end date and as its length, for example 14 for two
        // weeks. An exact date carries no length, so repeatDays is left alone.
        if (!m_customUntil) d.repeatDays = horizons().at(m_horizon.value_or(2)).days;
    }
    return d;
}

void ScheduleEditWizard::setAppliesToFuture(bool future) {
    m_future = future;
    rebuild();
}

void ScheduleEditWizard::goForward() {
    // Without future dates there is no reach to choose, so the second step stays closed.
    if (!m_future) return;
    m_step = 1;
    rebuild();
}

void ScheduleEditWizard::goBack() {
    // The reach chosen so far is kept and shows again on the next step forward.
    m_step = 0;
    rebuild();
}

void ScheduleEditWizard::chooseHorizon(int index) {
    if (index < 0 || index >= horizons().size()) return;
    // Horizon, exact date and forever exclude one another, so each of the three choosers clears
    // the other two before rebuilding.
    m_horizon = index;
    m_customUntil.reset();
    m_forever = false;
    rebuild();
}

void ScheduleEditWizard::chooseForever() {
    // A reason, when present, blocks this choice. The chip is inert then as well, but this also
    // covers a direct call.
    if (m_inputs.foreverBlockedReason) return;
    m_forever = true;
    m_horizon.reset();
    m_customUntil.reset();
    rebuild();
}

void ScheduleEditWizard::chooseDate(const QDate& day) {
    // The end must lie 1 to 365 days after the anchor day, both included. pickDate() offers the
    // same range, so the two need to change together; anything outside it leaves the present
    // choice untouched.
    const QDate first = anchorDay().addDays(1);
    const QDate last = anchorDay().addDays(365);
    if (!day.isValid() || day < first || day > last) return;
    m_customUntil = day;
    m_horizon.reset();
    m_forever = false;
    rebuild();
}

QCoro::Task<void> ScheduleEditWizard::pickDate() {
    // The wizard can be destroyed while the picker is open, and the coroutine would then resume
    // with a dangling this.
    QPointer<ScheduleEditWizard> self(this);
    AppDatePickerOptions options;
    options.first = anchorDay().addDays(1);
    options.last = anchorDay().addDays(365);
    options.initial = until();
    options.helpText = AppLang::t(QStringLiteral("Scegli una data"));
    const std::optional<QDate> picked = co_await showAppDatePicker(this, options);
    // self is tested first because m_done is a member and may be read only while the wizard
    // exists. A cancelled picker keeps the earlier choice.
    if (!self || m_done || !picked) co_return;
    chooseDate(*picked);
}

void ScheduleEditWizard::confirm() { finish(decision()); }

void ScheduleEditWizard::finish(std::optional<ScheduleEditDecision> decision) {
    if (m_done) return;
    // Set before the callback, which closes the dialog, so a second press or a call made during
    // closing cannot answer twice.
    m_done = true;
    if (m_onDone) m_onDone(decision);
}

// Recreates the page for the current step, then swaps the buttons. It keeps no state in the
// widgets, so whatever must survive a choice has to live in a member.
void ScheduleEditWizard::rebuild() {
    ui::clear(m_pageLayout);
    // The title belongs to the box, not to the page, so clearing the page does not touch it and
    // its text is replaced by hand.
    if (auto* title = m_box->findChild<QLabel*>(QStringLiteral("appDialogTitle"))) title->setText(titleText());
    QList<QWidget*> actions;
    if (m_step == 0) {
        auto* summary = wizardText(summaryText(), 15, 800, ClientColors::textPrimary(), QStringLiteral("wizardSummary"), m_page);
        m_pageLayout->addWidget(summary);
        m_pageLayout->addSpacing(px(8));
        m_pageLayout->addWidget(wizardText(AppLang::t(QString::fromUtf8("Gli iscritti alle lezioni modificate riceveranno una notifica; "
                                                                         "chi ha una lezione spostata dovrà riconfermare la presenza.")),
                                           13, 500, ClientColors::textSecondary(), QStringLiteral("wizardNotice"), m_page));
        // The question about future dates makes sense only when some of the lessons repeat.
        if (m_inputs.touchesRecurring) {
            m_pageLayout->addSpacing(px(12));
            m_pageLayout->addWidget(wizardText(
                AppLang::t(QString::fromUtf8("Alcune di queste lezioni fanno parte di corsi che si ripetono ogni settimana. "
                                             "Vuoi applicare le stesse modifiche anche alle date future?")),
                13, 500, ClientColors::textPrimary(), QStringLiteral("wizardQuestion"), m_page));
            m_pageLayout->addSpacing(px(10));
            auto* only = new WizardOptionTile(AppLang::t(QStringLiteral("Solo queste lezioni")),
                                              AppLang::t(QStringLiteral("Le settimane successive restano come sono")), !m_future,
                                              [this] { setAppliesToFuture(false); }, m_page);
            only->setObjectName(QStringLiteral("wizardOnlyThese"));
            auto* future = new WizardOptionTile(AppLang::t(QStringLiteral("Anche le date future")),
                                                AppLang::t(QStringLiteral("Scegli per quanto tempo al passo successivo")), m_future,
                                                [this] { setAppliesToFuture(true); }, m_page);
            future->setObjectName(QStringLiteral("wizardFuture"));
            m_pageLayout->addWidget(only);
            m_pageLayout->addSpacing(px(8));
            m_pageLayout->addWidget(future);
        }
        // No decision at all tells the caller to return to editing, unlike the button below, which
        // answers with the discard flag set.
        auto* keep = new AppActionButton(AppLang::t(QStringLiteral("Continua a modificare")), [this] { finish(std::nullopt); },
                                         AppActionVariant::neutral);
        keep->setObjectName(QStringLiteral("wizardKeepEditing"));
        auto* discard = new AppActionButton(AppLang::t(QStringLiteral("Scarta")), [this] {
            ScheduleEditDecision d;
            d.discard = true;
            finish(d);
        }, AppActionVariant::danger);
        discard->setObjectName(QStringLiteral("wizardDiscard"));
        // With future dates the main button leads to the second step; otherwise it confirms right
        // here.
        auto* primary = m_future ? new AppActionButton(AppLang::t(QStringLiteral("Avanti")), [this] { goForward(); }, AppActionVariant::primary)
                                 : new AppActionButton(AppLang::t(QStringLiteral("Conferma")), [this] { confirm(); }, AppActionVariant::primary);
        primary->setObjectName(QStringLiteral("wizardPrimary"));
        actions = {keep, discard, primary};
    } else {
        m_pageLayout->addWidget(wizardText(
            m_forever ? AppLang::t(QString::fromUtf8("Le modifiche diventano il giorno e l'orario fissi del corso, senza scadenza."))
                      : AppLang::t(QString::fromUtf8("Le modifiche valgono fino alla data scelta. Dopo, i corsi tornano al giorno e "
                                                     "all'orario abituali.")),
            13, 500, ClientColors::textSecondary(), QStringLiteral("wizardReachNotice"), m_page));
        m_pageLayout->addSpacing(px(12));
        auto* chips = new QWidget(m_page);
        auto* wrap = new WrapLayout(px(8), px(8), chips);
        for (int i = 0; i < horizons().size(); ++i) {
            // An empty m_horizon equals no index, so after an exact date has been picked none of
            // these chips is marked.
            auto* chip = new WizardChip(AppLang::t(QString::fromUtf8(horizons().at(i).label)), !m_forever && m_horizon == i, true,
                                        [this, i] { chooseHorizon(i); }, chips);
            chip->setObjectName(QStringLiteral("wizardHorizon%1").arg(i));
            wrap->addWidget(chip);
        }
        auto* forever = new WizardChip(AppLang::t(QStringLiteral("Per sempre")), m_forever, !m_inputs.foreverBlockedReason,
                                       [this] { chooseForever(); }, chips);
        forever->setObjectName(QStringLiteral("wizardForever"));
        wrap->addWidget(forever);
        m_pageLayout->addWidget(chips);
        // Tells the user why the faded chip above cannot be pressed.
        if (m_inputs.foreverBlockedReason) {
            m_pageLayout->addSpacing(px(6));
            m_pageLayout->addWidget(wizardText(*m_inputs.foreverBlockedReason, 12, 500, ClientColors::textSecondary(),
                                               QStringLiteral("wizardForeverReason"), m_page));
        }
        m_pageLayout->addSpacing(px(12));
        // Once a date is chosen the subtitle shows it in place of the hint, and the tile takes
        // over the mark from the chips.
        auto* date = new WizardOptionTile(
            AppLang::t(QStringLiteral("Scegli una data")),
            m_customUntil ? AppLang::tArgs(QStringLiteral("Fino al {d}"), {{QStringLiteral("d"), wizardDay(*m_customUntil)}})
                          : AppLang::t(QStringLiteral("Imposta il giorno esatto di fine")),
            !m_forever && m_customUntil.has_value(), [this] { pickDate(); }, m_page);
        date->setObjectName(QStringLiteral("wizardPickDate"));
        m_pageLayout->addWidget(date);
        m_pageLayout->addSpacing(px(12));
        // Spells out the result of the choices above, using the same until() that decision()
        // reports.
        m_pageLayout->addWidget(wizardText(reachText(), 13, 800, AppColors::primary(), QStringLiteral("wizardReach"), m_page));
        auto* back = new AppActionButton(AppLang::t(QStringLiteral("Indietro")), [this] { goBack(); }, AppActionVariant::neutral);
        back->setObjectName(QStringLiteral("wizardBack"));
        auto* apply = new AppActionButton(AppLang::t(QStringLiteral("Applica")), [this] { confirm(); }, AppActionVariant::primary);
        apply->setObjectName(QStringLiteral("wizardApply"));
        actions = {back, apply};
    }
    // The pressed action may be running now: the old buttons go out of the
    // tree at once and are deleted later.
    for (AppActionButton* old : m_box->findChildren<AppActionButton*>())
        if (!m_page->isAncestorOf(old)) ui::discard(old);
    // Must follow the loop above: once inside the box, the new buttons would be found by it and
    // discarded as well.
    m_box->setActions(actions);
    m_page->updateGeometry();
    // The two steps differ in height, so the dialog has to be placed again. The constructor also
    // gets here, before the wizard has been presented, hence the test for a host.
    if (OverlayHost* host = OverlayHost::of(this)) host->relayout();
}

// Shows the wizard and suspends until its route ends. The result is empty when editing goes on,
// and also when no host or route is available.
QCoro::Task<std::optional<ScheduleEditDecision>> showScheduleEditWizard(QWidget* context, ScheduleEditWizardInputs inputs) {
    OverlayHost* host = dialog_detail::hostFor(context);
    if (!host) co_return std::nullopt;
    auto answer = std::make_shared<std::optional<ScheduleEditDecision>>();
    // Shared and filled in later, because the wizard needs its callback before the route that
    // presents it exists. The callback and this coroutine both own the two values.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    auto* wizard = new ScheduleEditWizard(std::move(inputs), [answer, route](std::optional<ScheduleEditDecision> d) {
        *answer = d;
        // The answer is stored before closing, since closing lets the coroutine below go on and
        // read it.
        if (*route) (*route)->close();
    });
    *route = dialog_detail::presentModal(host, wizard, false);
    if (!*route) co_return std::nullopt;
    host->relayout();
    co_await (*route)->result();
    // Still empty if the route ended without finish(), which the caller then sees as "keep
    // editing".
    co_return *answer;
}
