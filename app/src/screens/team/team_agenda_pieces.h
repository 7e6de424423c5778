#pragma once
// The small views the team agenda and its booking sheet share.

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

class TintedBox;

namespace team_agenda_ui {

// A choice chip with an optional colour dot before its label; accent-tinted
// when selected. Its "label" and "selected" properties say what it shows.
TintedBox* choiceChip(const QString& label, std::optional<QColor> dot, bool selected, const QString& name, std::function<void()> onTap);

}  // namespace team_agenda_ui
