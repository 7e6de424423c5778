/*
 * Drives a form split into steps: a subclass supplies each step's title, content, button label and
 * permission to advance, and this base keeps the position and draws the frame around them. Moving
 * to another step goes through rebuild(), which throws the old step's widgets away and builds new
 * ones. Changes within a step go through refresh(), which replaces just the footer and lets the
 * subclass update its texts. The saving flag blocks both directions while it is set. The functions
 * at the end build the small widgets that steps are composed of.
 */
#include "screens/client/diet/diet_step_wizard.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "widgets/diet/diet_step_bar.h"
#include "widgets/diet/diet_wizard_footer.h"
#include "widgets/diet/meal_sheet_kit.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/sheet_drag_handle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

// At least one step is kept, so a count of 0 still gives a wizard whose first step is also its
// last. No step is built here: the step methods are pure virtual and cannot reach the subclass
// while this constructor runs, so the subclass has to call rebuild() itself.
DietStepWizard::DietStepWizard(core::ProviderContainer& container, int steps, const QString& objectName, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)), m_steps(std::max(1, steps)) {
    setObjectName(objectName);
    setMinimumHeight(px(420));
    m_frame = new QVBoxLayout(this);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSpacing(0);
}

// The flag is shared, so work that copied m_alive before waiting can still read it after the
// wizard is gone.
DietStepWizard::~DietStepWizard() { *m_alive = false; }

// The gate is asked again here, not just when the footer is drawn. With 3 steps, going on from
// step 2 gives 2 + 1 >= 3, so finish() runs and m_step stays at 2; the last step remains on screen
// until the subclass closes the wizard.
void DietStepWizard::goNext() {
    if (m_saving || !canGoNext(m_step)) return;
    if (m_step + 1 >= m_steps) {
        finish();
        return;
    }
    ++m_step;
    rebuild();
}

void DietStepWizard::goBack() {
    if (m_saving || m_step == 0) return;
    --m_step;
    rebuild();
}

// Redraws the footer but not the step, so what the client has typed or chosen survives a save that
// fails.
void DietStepWizard::setSaving(bool saving) {
    m_saving = saving;
    refresh();
}

// Without a save the route is popped with no value, exactly as the close button does, so the
// opener can tell the two endings apart.
void DietStepWizard::finishWith(bool saved) {
    if (saved) OverlayRoute::pop(this, QVariant(true));
    else OverlayRoute::pop(this);
}

void DietStepWizard::rebuild() {
    // A choice on the step shown keeps the place the client scrolled to.
    int keptScroll = 0;
    if (m_shown && m_shownStep == m_step)
        if (auto* old = m_shown->findChild<QScrollArea*>(QStringLiteral("dietWizardBody"))) keptScroll = old->verticalScrollBar()->value();
    // Must come after the comparison above, which needs the step that was on screen before. The
    // initial -1 matches no step, so a first build has no scroll position to keep.
    m_shownStep = m_step;
    if (m_shown) ui::discard(m_shown);
    // The old footer is a child of the step widget just discarded. Clearing the pointer keeps
    // placeFooter() from discarding it a second time.
    m_footer = nullptr;
    m_shown = new QWidget();
    m_shown->setObjectName(QStringLiteral("dietWizardStep") + QString::number(m_step));
    auto* column = new QVBoxLayout(m_shown);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QVBoxLayout();
    top->setContentsMargins(px(20), px(10), px(20), px(12));
    top->setSpacing(px(12));
    if (!meal_sheet::wideWindow(this)) top->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
    const QString caption = AppLang::tArgs(QStringLiteral("Passaggio {n} di {t}"),
                                           {{QStringLiteral("n"), m_step + 1}, {QStringLiteral("t"), m_steps}});
    top->addWidget(meal_sheet::header(stepTitle(m_step), [this] { OverlayRoute::pop(this); }, caption));
    top->addWidget(new DietStepBar(m_step, m_steps, 4, 2));
    column->addLayout(top);
    // The stretch of 1 gives the body all the height left by the header and footer. The object
    // name is the one looked up to read and restore the scroll position, so the three places must
    // agree.
    column->addWidget(meal_sheet::scroll(buildStep(m_step), QStringLiteral("dietWizardBody")), 1);
    m_footerSlot = new QVBoxLayout();
    m_footerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_footerSlot);
    m_frame->addWidget(m_shown);
    // The footer needs the slot created just above, and refreshStep() comes last so that the
    // labels it updates already exist.
    placeFooter();
    refreshStep();
    if (keptScroll > 0) {
        QPointer<QScrollArea> area = m_shown->findChild<QScrollArea*>(QStringLiteral("dietWizardBody"));
        const auto restore = [area, keptScroll] {
            if (area) area->verticalScrollBar()->setValue(keptScroll);
        };
        if (area) {
            // A scroll bar clamps its value to its range, and a body that has not been laid out
            // yet may have none. Sizing the content first lets the immediate restore work and
            // avoids a visible jump; the second restore runs once pending layout events have been
            // handled. The area is the timer's context, so nothing fires if it is destroyed first.
            area->widget()->adjustSize();
            restore();
            QTimer::singleShot(0, area, restore);
        }
    }
}

void DietStepWizard::refresh() {
    placeFooter();
    refreshStep();
}

// An empty callback stands for a button that cannot act: back on the first step or while saving,
// next while the step's answers are incomplete. Next is still passed during a save, and goNext()
// ignores it then. Before the first rebuild() there is no slot, so the call does nothing.
void DietStepWizard::placeFooter() {
    if (!m_footerSlot) return;
    if (m_footer) ui::discard(m_footer);
    std::function<void()> back;
    if (m_step > 0 && !m_saving) back = [this] { goBack(); };
    std::function<void()> next;
    if (canGoNext(m_step)) next = [this] { goNext(); };
    m_footer = dietWizardFooter(nextLabel(m_step), back, next, m_saving);
    m_footerSlot->addWidget(m_footer);
}

// --- the pieces of the steps -----------------------------------------------------------------

namespace diet_wizard_kit {

namespace {

meal_sheet::TapLook kitLook(bool selected, double radius, bool pill) {
    meal_sheet::TapLook look;
    look.radius = radius;
    look.pill = pill;
    QColor fill = selected ? AppColors::primary() : ClientColors::fg(0.04);
    // Only the fill is made translucent. The border asks for the accent colour again and so stays
    // opaque.
    if (selected) fill.setAlphaF(0.14);
    look.fill = fill;
    look.border = selected ? AppColors::primary() : ClientColors::fg(0.1);
    look.borderWidth = selected ? 1.2 : 1;
    return look;
}

}  // namespace

QLabel* caption(const QString& text) { return ui::text(text, ui::TextStyle::of(13, 600, ClientColors::textSecondary())); }

QLabel* lead(const QString& text) {
    QLabel* l = ui::text(text, ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
    l->setWordWrap(true);
    return l;
}

QLabel* sectionLabel(const QString& text) {
    ui::TextStyle style = ui::TextStyle::of(11, 800, ClientColors::textTertiary());
    style.letterSpacing = 0.8;
    style.upperCase = true;
    return ui::text(text, style);
}

// Icon and text colours are chosen once, from the value of selected passed in. A changed choice
// therefore needs new cards, which a step gets through rebuild().
QWidget* radioCard(const QString& label, const QString& description, bool selected, std::function<void()> onTap) {
    auto* card = new meal_sheet::TapSurface(std::move(onTap), kitLook(selected, 14, false));
    card->setSelected(selected);
    card->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(px(14), px(11), px(14), px(11));
    row->setSpacing(px(12));
    row->addWidget(new AppGlyphIcon(selected ? AppIcons::tickCircle : AppIcons::circle, 20,
                                    selected ? AppColors::primary() : ClientColors::textTertiary()),
                   0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    auto* title = ui::text(label, ui::TextStyle::of(14, 700, selected ? AppColors::primary() : ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("choiceLabel"));
    texts->addWidget(title);
    // An empty description adds no label, so the title stays vertically centred beside the ring.
    if (!description.isEmpty()) {
        auto* sub = ui::text(description, ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
        sub->setWordWrap(true);
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    return card;
}

QWidget* chip(const QString& label, bool selected, std::function<void()> onTap, bool icon) {
    auto* pill = new meal_sheet::TapSurface(std::move(onTap), kitLook(selected, 18, true));
    pill->setSelected(selected);
    pill->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(pill);
    // The left margin shrinks from 14 to 10 when an icon leads the pill.
    row->setContentsMargins(px(icon ? 10 : 14), px(8), px(14), px(8));
    row->setSpacing(px(6));
    if (icon)
        row->addWidget(new AppGlyphIcon(selected ? AppIcons::tickCircle : AppIcons::add, 16,
                                        selected ? AppColors::primary() : ClientColors::textSecondary()),
                       0, Qt::AlignVCenter);
    row->addWidget(ui::text(label, ui::TextStyle::of(13, 600, selected ? AppColors::primary() : ClientColors::textPrimary())));
    return pill;
}

QWidget* recapRow(const QString& label, const QString& value) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("dietRecapRow"));
    // The raw texts are also kept as properties, so they can be read from the row without
    // searching its labels.
    row->setProperty("label", label);
    row->setProperty("value", value);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(7), 0, px(7));
    line->setSpacing(px(12));
    line->addWidget(ui::text(label, ui::TextStyle::of(13.5, 500, ClientColors::textSecondary())), 0, Qt::AlignTop);
    auto* v = ui::text(value, ui::TextStyle::of(13.5, 700, ClientColors::textPrimary()));
    v->setObjectName(QStringLiteral("dietRecapValue"));
    v->setWordWrap(true);
    // Both texts are aligned to the top, so a value that wraps to several lines keeps its first
    // line level with the label.
    v->setAlignment(Qt::AlignRight | Qt::AlignTop);
    line->addWidget(v, 1);
    return row;
}

QLabel* note(const QString& text) {
    QLabel* l = ui::text(text, ui::TextStyle::of(12.5, 500, ClientColors::textTertiary()));
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}

QWidget* link(const QString& text, std::function<void()> onTap, double size) {
    // Has to be read before onTap is moved into the surface, because a moved-from std::function
    // has no dependable state.
    const bool active = bool(onTap);
    auto* surface = new meal_sheet::TapSurface(std::move(onTap), {});
    surface->setProperty("active", active);
    surface->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    auto* row = new QHBoxLayout(surface);
    row->setContentsMargins(px(2), px(4), px(2), px(4));
    auto* label = ui::text(text, ui::TextStyle::of(size, 700, active ? AppColors::primary() : ClientColors::textTertiary()));
    label->setObjectName(QStringLiteral("linkText"));
    row->addWidget(label);
    return surface;
}

QLabel* reason() {
    QLabel* l = ui::text(QString(), ui::TextStyle::of(12, 600, ClientColors::danger()));
    l->setWordWrap(true);
    l->hide();
    return l;
}

// Visibility follows whether the optional holds a value, not whether the text is empty:
// std::nullopt hides the label, while an empty string leaves it shown. A null label is ignored.
void setReason(QLabel* label, const std::optional<QString>& text) {
    if (!label) return;
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

}  // namespace diet_wizard_kit
