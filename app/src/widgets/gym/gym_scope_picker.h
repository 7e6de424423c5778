#pragma once
// Where a membership plan or an offer applies, for an owner of several
// gyms: a chip for all gyms and one chip per gym. The gym in use is always
// in the set and its chip cannot be tapped off. The picker keeps no state:
// the editor holds the selection and builds the picker again from the
// change callback. Everything it draws and hands on follows from its inputs
// (the static functions below), so the rules are tested without a window.
//
//   GymScopeInputs in{gyms, currentGymId, selected, allGyms, std::nullopt, "Tutte le palestre"};
//   auto* picker = new GymScopePicker(in, [this](QSet<QString> ids, bool all) { ...; rebuild(); });

#include "models/user.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

struct GymScopeInputs {
    QList<GymInfo> gyms;
    std::optional<QString> currentGymId;  // the gym in use
    QSet<QString> selectedIds;
    bool allGyms = false;  // the plan or offer applies in every gym
    // The gyms that may be picked; none: every gym (an offer tied to a plan passes that plan's gyms).
    std::optional<QSet<QString>> pickableIds;
    QString allLabel;  // "Tutte le palestre", "Tutte quelle del piano"
};

// What a tap hands to the callback.
struct GymScopeChange {
    QSet<QString> ids;
    bool allGyms = false;
    bool operator==(const GymScopeChange&) const = default;
};

// One chip as it is drawn. gymId empty: the all-gyms chip.
struct GymScopeChipState {
    QString gymId;
    QString label;
    bool selected = false;
    bool enabled = false;
    bool locked = false;  // the enabled look, taps ignored (the gym in use)
    bool operator==(const GymScopeChipState&) const = default;
};

class GymScopePicker : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(QSet<QString> ids, bool allGyms)>;
    GymScopePicker(GymScopeInputs inputs, OnChanged onChanged, QWidget* parent = nullptr);

    // The gym in use, else a pickable gym (every one without pickable ids).
    static bool _canPick(const GymScopeInputs& in, const GymInfo& gym);
    // The ids of the listed gyms that may be picked.
    static QSet<QString> reachable(const GymScopeInputs& in);
    // The all-gyms chip first, then one chip per gym in list order.
    static QList<GymScopeChipState> chips(const GymScopeInputs& in);
    // The all-gyms chip's tap: on → only the gym in use, off → every reachable gym.
    static GymScopeChange allChipTapped(const GymScopeInputs& in);
    // A gym chip's tap: toggles it in the selection (the reachable set while
    // all gyms apply) and keeps the gym in use in it.
    static GymScopeChange gymToggled(const GymScopeInputs& in, const QString& gymId);

    // What a tap on chip `index` (0: all gyms) does; false when the chip ignores taps.
    bool tapChip(int index);

private:
    GymScopeInputs m_inputs;
    OnChanged m_onChanged;
    QList<GymScopeChipState> m_chips;
};
