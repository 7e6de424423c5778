/*
 * Turns the gyms and the current selection into a wrapping row of chips, and a tap on a chip into
 * the next selection. The static functions hold the rules and work from their arguments alone. The
 * widget computes its chip list once, in the constructor, and tapChip uses a chip's position in
 * that list to choose the rule. The result goes to the callback while the drawn chips stay as they
 * are, so a change shows once a picker is built from the new inputs.
 */
#include "widgets/gym/gym_scope_picker.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace {

// A compact chip without a check mark: accent-tinted with an accent border
// when selected; faded when it can be neither tapped nor is locked.
TintedBox* scopeChip(const GymScopeChipState& chip, std::function<void()> tap) {
    const QColor accent = AppColors::primary();
    const bool faded = !chip.enabled && !chip.locked;
    TintedBox::Look look;
    look.fill = chip.selected ? colors::withAlpha(accent, 0.14) : ClientColors::fg(0.04);
    look.border = chip.selected ? colors::withAlpha(accent, 0.6) : ClientColors::fg(0.12);
    look.borderWidth = 1;
    look.radius = 8;
    auto* box = new TintedBox(look);
    box->setObjectName(chip.gymId.isEmpty() ? QStringLiteral("gymScopeAllChip") : QStringLiteral("gymScopeChip"));
    box->setProperty("gymId", chip.gymId);
    box->setProperty("selected", chip.selected);
    box->setProperty("locked", chip.locked);
    auto* row = new QHBoxLayout(box);
    ui::padding(row, 10, 5);
    QColor ink = chip.selected ? accent : ClientColors::textSecondary();
    if (faded) ink = colors::withAlpha(ink, 0.45);
    QLabel* label = ui::text(chip.label, ui::TextStyle::of(12.5, 600, ink));
    label->setObjectName(QStringLiteral("gymScopeChipLabel"));
    row->addWidget(label);
    // A locked chip falls through both branches: it gets no tap handler, yet stays enabled so that
    // it keeps the full look.
    if (chip.enabled) box->setOnTap(std::move(tap));
    else if (faded) box->setEnabled(false);
    return box;
}

}  // namespace

bool GymScopePicker::_canPick(const GymScopeInputs& in, const GymInfo& gym) {
    // Tested before the pickable ids, so the gym in use counts as reachable even when that set
    // leaves it out.
    if (in.currentGymId && *in.currentGymId == gym.id) return true;
    // An empty set is not the same as none: it leaves just the gym in use pickable, while none
    // leaves every gym pickable.
    if (in.pickableIds) return in.pickableIds->contains(gym.id);
    return true;
}

QSet<QString> GymScopePicker::reachable(const GymScopeInputs& in) {
    QSet<QString> out;
    for (const GymInfo& g : in.gyms)
        if (_canPick(in, g)) out.insert(g.id);
    return out;
}

QList<GymScopeChipState> GymScopePicker::chips(const GymScopeInputs& in) {
    QList<GymScopeChipState> out;
    out.append(GymScopeChipState{QString(), in.allLabel, in.allGyms, true, false});
    for (const GymInfo& g : in.gyms) {
        GymScopeChipState chip;
        chip.gymId = g.id;
        chip.label = g.name;
        if (in.currentGymId && *in.currentGymId == g.id) {
            chip.selected = true;
            chip.locked = true;
        } else if (_canPick(in, g)) {
            // While all gyms apply, every pickable chip is drawn selected whatever selectedIds
            // holds.
            chip.selected = in.allGyms || in.selectedIds.contains(g.id);
            chip.enabled = true;
        }
        // A gym that is neither in use nor pickable keeps the defaults, so it is drawn unselected
        // and faded even if its id is in selectedIds.
        out.append(chip);
    }
    return out;
}

GymScopeChange GymScopePicker::allChipTapped(const GymScopeInputs& in) {
    if (in.allGyms) {
        QSet<QString> only;
        if (in.currentGymId) only.insert(*in.currentGymId);
        return GymScopeChange{only, false};
    }
    return GymScopeChange{reachable(in), true};
}

GymScopeChange GymScopePicker::gymToggled(const GymScopeInputs& in, const QString& gymId) {
    // With all gyms on, the first tap starts from the full reachable set: with A, B and C
    // reachable and A in use, tapping B leaves A and C.
    QSet<QString> next = in.allGyms ? reachable(in) : in.selectedIds;
    if (next.contains(gymId)) next.remove(gymId);
    else next.insert(gymId);
    // Comes after the toggle, so that toggling the gym in use cannot take it out.
    if (in.currentGymId) next.insert(*in.currentGymId);
    // The flag goes off even when the toggles end up covering every gym; it is turned on by the
    // all-gyms chip alone.
    return GymScopeChange{next, false};
}

// The chips are built from m_inputs, not from the moved-from parameter, so m_inputs must stay
// declared before m_chips in the class.
GymScopePicker::GymScopePicker(GymScopeInputs inputs, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_onChanged(std::move(onChanged)), m_chips(chips(m_inputs)) {
    setObjectName(QStringLiteral("gymScopePicker"));
    auto* flow = new WrapLayout(px(6), px(6), this);
    flow->setContentsMargins(0, 0, 0, 0);
    QPointer<GymScopePicker> self(this);
    for (int i = 0; i < m_chips.size(); ++i)
        flow->addWidget(scopeChip(m_chips.at(i), [self, i] {
            if (self) self->tapChip(i);
        }));
}

bool GymScopePicker::tapChip(int index) {
    if (index < 0 || index >= m_chips.size() || !m_chips.at(index).enabled) return false;
    const GymScopeChange change = index == 0 ? allChipTapped(m_inputs) : gymToggled(m_inputs, m_chips.at(index).gymId);
    // The callback usually replaces this picker: it runs last.
    if (m_onChanged) m_onChanged(change.ids, change.allGyms);
    return true;
}
