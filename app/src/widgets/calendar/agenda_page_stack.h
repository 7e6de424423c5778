#pragma once
// The three faces of an agenda page in one stack: a spinner while its first
// reply is awaited (index 0), the failure text with "Riprova" (1) and the
// scrolled page (2), whose pull past the top runs `pull` (spinning until it
// ends) and whose refresh shortcut runs `refresh`. Object names from the
// prefix: <prefix>Loading, <prefix>Failed, <prefix>Retry, <prefix>Scroll and
// <prefix>Page (the page's column is returned).
//
//   const AgendaPageStack faces = buildAgendaPageStack(m_stack, this, {.prefix = "busy", ...});

#include <QString>
#include <functional>

#include <qcoro/qcorotask.h>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

struct AgendaPageStackSpec {
    const char* prefix = "";
    QString failureText;  // shown as given (already translated where it must be)
    QString retryLabel;
    std::function<void()> retry;
    std::function<void()> refresh;
    std::function<QCoro::Task<void>()> pull;
};

struct AgendaPageStack {
    QScrollArea* scroll = nullptr;
    QVBoxLayout* column = nullptr;
};

AgendaPageStack buildAgendaPageStack(QStackedWidget* stack, QWidget* host, AgendaPageStackSpec spec);
