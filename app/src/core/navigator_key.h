#pragma once
// A handle on a navigator that other code can reach without holding the
// widget: the router attaches the navigator's widget, everybody else asks
// for it (and gets nullptr while there is none). UI thread only.

#include <QPointer>
#include <QWidget>

namespace core {

class NavigatorKey {
public:
    explicit NavigatorKey(const char* name) : m_name(name) {}
    // The navigator's widget while it exists, else nullptr.
    QWidget* currentWidget() const { return m_widget.data(); }
    bool isAttached() const { return !m_widget.isNull(); }
    void attach(QWidget* navigator) { m_widget = navigator; }
    void detach(QWidget* navigator) {
        if (m_widget == navigator) m_widget = nullptr;
    }
    const char* name() const { return m_name; }

private:
    const char* m_name;
    QPointer<QWidget> m_widget;
};

}  // namespace core

// The root navigator (the router's): toasts and dialogs without a widget of
// their own find the window through it.
core::NavigatorKey& globalNavigatorKey();
// The navigator inside the client frame.
core::NavigatorKey& clientShellNavigatorKey();
