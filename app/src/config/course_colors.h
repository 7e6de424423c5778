#pragma once
// The colour of a group course by its type ("yoga", "hiit" …).

#include <QColor>
#include <QString>
#include <optional>

// Compared in lower case; an unknown type and no type give grey 0xFF6B7280.
QColor colorForCourseType(const std::optional<QString>& type);
