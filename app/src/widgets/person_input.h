#pragma once
// Whether an event is the person using the window: a key, a press of a
// mouse button, a turn of the wheel, text from an input method or a touch.
// What the program does by itself (a caret's blink, a page following its
// focused control) stops or starts again on it.

#include <QEvent>

namespace person_input {

inline bool isPersonsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::TouchBegin: return true;
    default: return false;
    }
}

}  // namespace person_input
