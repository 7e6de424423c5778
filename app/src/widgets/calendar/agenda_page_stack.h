#pragma once
// The three faces of an agenda page in one stack: a spinner while its first
// reply is awaited (index 0), the failure text with "Riprova" (1, the kit's
// LoadErrorView) and the scrolled page (2), whose pull past the top runs
// `pull` (spinning until it ends) and whose refresh shortcut runs `refresh`. Object names from the
// prefix: <prefix>Loading, <prefix>Failed, <prefix>Retry, <prefix>Scroll and
// <prefix>Page (the page's column is returned).
//
//   const AgendaPageStack faces = buildAgendaPageStack(m_stack, this, {.prefix = "busy", ...});
//
// Also the agenda's sheets (a day's events, an event's details): their body
// and the scroll-controlled sheet on the surface colour they open in.

#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
template <typename T>
class DialogRoute;

struct AgendaPageStackSpec {
    const char* prefix = "";
    QString failureText;  // shown as given (already translated where it must be), with "Riprova"
    std::function<void()> retry;
    std::function<void()> refresh;
    std::function<QCoro::Task<void>()> pull;
};

struct AgendaPageStack {
    QScrollArea* scroll = nullptr;
    QVBoxLayout* column = nullptr;
};

AgendaPageStack buildAgendaPageStack(QStackedWidget* stack, QWidget* host, AgendaPageStackSpec spec);

// A sheet's body named `name`: its column without margins, `spacing` px between rows.
std::pair<QWidget*, QVBoxLayout*> agendaSheetBody(const QString& name, int spacing);
// The sheet over `host` (scroll-controlled, on the surface colour); the
// builder is taken by reference (pass a named one, it is used at once).
QCoro::Task<std::optional<int>> showAgendaSheet(QWidget* host, const std::function<QWidget*(const DialogRoute<int>&)>& builder);
QCoro::Task<std::optional<bool>> showAgendaSheet(QWidget* host, const std::function<QWidget*(const DialogRoute<bool>&)>& builder);
