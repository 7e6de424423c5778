#pragma once
// Back requests of the role shells on the desktop: the mouse's back button
// and Alt+Left are the back gesture. A request first closes the topmost
// dialog or sheet, then a page pushed over the shell, then a page of the
// shell's current stack; when nothing is left to pop, the shell answers it
// (the consoles go to their first branch, and there ask "Chiudi app?").
//
//   auto* back = new BackRequestHandler(frame, {[this] { return currentStack(); },
//                                               [this] { return onBackAtRoot(); }});

#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

namespace core {
class Navigator;
class StatefulNavigationShell;
}

// What "Sì" in the exit question does (the application quits on the next
// turn of the loop). Tests set their own; an empty function restores it.
void setAppQuitAction(std::function<void()> quit);
// "Chiudi app?" with "Vuoi uscire dall'app?", "No" and "Sì"; "Sì" quits.
QCoro::Task<void> askToCloseApp(QWidget* context);
// Closes the topmost dimmed dialog or sheet of the window holding context;
// false when none is open.
bool closeTopModalEntry(QWidget* context);

// The consoles' rule when nothing is left to pop: another branch goes back to
// the first one (at its first page), the first one asks "Chiudi app?".
bool backToFirstBranchOrAsk(core::StatefulNavigationShell* shell, QWidget* context);

class BackRequestHandler : public QWidget {
    Q_OBJECT
public:
    struct Steps {
        // The page stack of the shell's current branch (none: skipped).
        std::function<core::Navigator*()> pageStack;
        // Nothing left to pop: the shell's own rule; true when it took the request.
        std::function<bool()> atRoot;
    };
    BackRequestHandler(QWidget* child, Steps steps, QWidget* parent = nullptr);
    // A console's handler: the stack of the shell's current branch, then
    // backToFirstBranchOrAsk.
    static BackRequestHandler* forConsole(QWidget* frame, core::StatefulNavigationShell& shell, QWidget* parent);
    // Runs one back request; true when something took it.
    virtual bool _onBack();

protected:
    void mousePressEvent(QMouseEvent*) override;

private:
    Steps m_steps;
};
