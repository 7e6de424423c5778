/*
 * Turns the mouse's back button and Alt+Left into one back step. Both inputs meet in _onBack,
 * which tries its targets from the front of the window to the rear and stops when one takes the
 * request. The shell supplies the last two targets as functions, so the handler needs no knowledge
 * of branches. The exit question ends in a replaceable quit action shared by the whole program.
 */
#include "screens/shell/shell_back.h"

#include "core/navigator_key.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "widgets/app_dialogs.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

namespace {

void shellBackQuitNow() {
    // Quitting is put off to the next turn of the loop, so the coroutine that asked the question
    // can finish first.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

std::function<void()>& shellBackQuit() {
    static std::function<void()> quit = shellBackQuitNow;
    return quit;
}

}  // namespace

void setAppQuitAction(std::function<void()> quit) {
    // The stored function is called without a check, and calling an empty std::function throws, so
    // an empty one is replaced by the default.
    shellBackQuit() = quit ? std::move(quit) : std::function<void()>(shellBackQuitNow);
}

QCoro::Task<void> askToCloseApp(QWidget* context) {
    QPointer<QWidget> guard(context);
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Sì"));
    options.cancelLabel = AppLang::t(QStringLiteral("No"));
    const QString title = AppLang::t(QStringLiteral("Chiudi app?"));
    const QString text = AppLang::t(QStringLiteral("Vuoi uscire dall'app?"));
    const std::optional<bool> quit = co_await showConfirmDialog(context, title, text, options);
    // The context may be destroyed while the dialog is open; then the answer is dropped.
    if (!guard) co_return;
    // A dialog closed without an answer gives no value and counts as "No".
    if (quit.value_or(false)) shellBackQuit()();
}

bool closeTopModalEntry(QWidget* context) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return false;
    const QList<QWidget*> entries = host->entries();
    // Walks from the last entry to the first and closes one at most. Entries without a barrier are
    // passed over and do not use up the back request.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (!host->barrierOf(*it)) continue;
        if (OverlayRoute* route = OverlayRoute::of(*it))
            route->close();
        else
            host->remove(*it);
        return true;
    }
    return false;
}

bool backToFirstBranchOrAsk(core::StatefulNavigationShell* shell, QWidget* context) {
    if (!shell) return false;
    if (shell->currentIndex() != 0) {
        shell->goBranch(0, true);
        return true;
    }
    // The task is not awaited: a QCoro task starts at once and runs on by itself. The request
    // counts as taken whatever the answer will be.
    askToCloseApp(context);
    return true;
}

BackRequestHandler* BackRequestHandler::forConsole(QWidget* frame, core::StatefulNavigationShell& shell, QWidget* parent) {
    // The steps run long after this call, so they hold guarded pointers. Once the shell is gone,
    // pageStack gives null and atRoot gives false.
    QPointer<core::StatefulNavigationShell> guard(&shell);
    Steps steps;
    steps.pageStack = [guard]() -> core::Navigator* { return guard ? guard->branchNavigator(guard->currentIndex()) : nullptr; };
    QPointer<QWidget> context(parent);
    steps.atRoot = [guard, context] { return backToFirstBranchOrAsk(guard.data(), context.data()); };
    return new BackRequestHandler(frame, std::move(steps), parent);
}

BackRequestHandler::BackRequestHandler(QWidget* child, Steps steps, QWidget* parent)
    : QWidget(parent), m_steps(std::move(steps)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    if (child) row->addWidget(child);
    auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    // The shortcut works while the focus is in this widget or one of its children, not in the
    // whole window.
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] { _onBack(); });
}

bool BackRequestHandler::_onBack() {
    if (closeTopModalEntry(this)) return true;
    auto* root = qobject_cast<core::Navigator*>(globalNavigatorKey().currentWidget());
    // When the root navigator can pop, its answer is final and the shell's steps are not tried.
    if (root && root->canPop()) return root->pop();
    if (m_steps.pageStack) {
        // A missing stack, or one whose pop returns false, lets the request fall through to
        // atRoot.
        if (core::Navigator* stack = m_steps.pageStack(); stack && stack->pop()) return true;
    }
    return m_steps.atRoot && m_steps.atRoot();
}

void BackRequestHandler::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::BackButton) {
        e->accept();
        _onBack();
        return;
    }
    QWidget::mousePressEvent(e);
}
