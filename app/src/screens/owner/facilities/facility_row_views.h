#pragma once
// The small views the facilities page shares between its "Adesso dentro"
// sheet and the occupancy calendar's hour sheet: the initial avatar of a
// name, the lesson badge, and the row badges (booking status, entered,
// not entered).

#include <QColor>
#include <QString>
#include <optional>

class QWidget;

namespace facility_rows {

// The first character of the trimmed name in upper case; "·" for a blank name.
QString avatarInitial(const QString& name);
// One of six colours, the same for the same name.
QColor avatarColor(const QString& name);
// A 26 px circle with the initial, in the name's colour on that colour at 18 %.
QWidget* initialAvatar(const QString& name);
// A small round badge with the lesson icon, tinted with the accent at 16 %.
QWidget* lessonBadge(const QColor& accent);

// A row badge: a 14 px icon, 4 px, a heavy 12 pt text, all in one colour.
// The text label carries `objectName`.
QWidget* statusBadge(const QString& status, const QString& objectName);
QWidget* enteredBadge(const std::optional<QString>& time, bool walkIn, const QString& objectName);
QWidget* noShowBadge(const QString& objectName);

}  // namespace facility_rows
