#pragma once
// What the mouse works that a screen reader cannot: walks every shown widget
// under a window and finds those that react to the mouse (a press, release
// or double-click handler of the program's own, a click signal someone
// listens to, a pointing-hand cursor) but are not, for assistive technology,
// a control with a role, a name and an action; and the lists that react to
// the mouse whose rows have no action to open them.

#include <QAccessible>
#include <QString>
#include <QStringList>

class QWidget;

namespace mouse_reach {

struct Walk {
    int widgets = 0;      // shown widgets walked
    int reacting = 0;     // of them, those that react to the mouse
    QStringList failures; // one line each: the widget, why it reacts, what a reader gets
};

// The roles a screen reader offers as something to work: buttons, tabs,
// links, menu items, fields, and a list's row (it opens by its activate
// action, as a press).
bool isControl(QAccessible::Role role);

// Walks the shown widgets of `window` that no modal layer covers.
Walk walk(QWidget* window);

}  // namespace mouse_reach
