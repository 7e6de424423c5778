#pragma once
// The colour of a team member: the same id always gives the same colour of
// a palette of ten (chips, calendar blocks and avatars of the team and the
// shift planner).

#include <QColor>
#include <QString>
#include <optional>

// h starts at 0 and becomes (h × 31 + u) kept to its low 31 bits for each
// UTF-16 unit u of the id; the colour is entry h mod 10 of the palette. No
// id or an empty one gives the first entry.
QColor memberColor(const std::optional<QString>& memberId);
