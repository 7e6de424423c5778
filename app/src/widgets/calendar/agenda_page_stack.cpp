/*
 * Builds the stacked faces of an agenda page and the sheets opened from it. The caller keeps the
 * stack, switches its index and fills the returned column; the retry, refresh and pull callbacks
 * are handed to the widgets that trigger them. Nothing is kept here between calls.
 */
#include "widgets/calendar/agenda_page_stack.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/refresh_shortcut.h"
#include "widgets/wheel_pull_refresh.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

// The order of the addWidget calls fixes the face indexes, so the stack must come in empty. The
// stack takes ownership of each face. The spec is taken by value so that its callbacks can be
// moved out.
AgendaPageStack buildAgendaPageStack(QStackedWidget* stack, QWidget* host, AgendaPageStackSpec spec) {
    const QString prefix = QString::fromLatin1(spec.prefix);
    auto* loading = new QWidget();
    loading->setObjectName(prefix + QStringLiteral("Loading"));
    auto* lc = new QVBoxLayout(loading);
    lc->addStretch();
    lc->addWidget(new KitSpinner(24), 0, Qt::AlignHCenter);
    lc->addStretch();
    stack->addWidget(loading);

    LoadErrorView::Options failedLook;
    failedLook.messageName = prefix + QStringLiteral("FailedText");
    failedLook.retryName = prefix + QStringLiteral("Retry");
    auto* failed = new LoadErrorView(spec.failureText, failedLook);
    failed->setObjectName(prefix + QStringLiteral("Failed"));
    // With host as the context object, the connection ends when host is destroyed, so the callback
    // cannot run after it.
    QObject::connect(failed, &LoadErrorView::retryRequested, host, std::move(spec.retry));
    stack->addWidget(failed);

    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setObjectName(prefix + QStringLiteral("Scroll"));
    auto* content = new QWidget();
    content->setObjectName(prefix + QStringLiteral("Page"));
    auto* column = new QVBoxLayout(content);
    // The layout is already installed on content, as QScrollArea requires before setWidget; rows
    // can still be added to it later.
    scroll->setWidget(content);
    ui::clearScrollArea(scroll);
    WheelPullRefresh::whileRunning(scroll, host, std::move(spec.pull));
    // The stack's page is the RefreshShortcut around the scroll area, so select this face by
    // index, not with the returned scroll pointer.
    stack->addWidget(new RefreshShortcut(std::move(spec.refresh), scroll));
    return {scroll, column};
}

std::pair<QWidget*, QVBoxLayout*> agendaSheetBody(const QString& name, int spacing) {
    // Has no parent yet: it belongs to the caller until it is placed in a sheet.
    auto* body = new QWidget();
    body->setObjectName(name);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(spacing));
    return {body, column};
}

namespace {

// Only the int and bool overloads below instantiate this; a sheet with another result type needs
// its own overload.
template <typename T>
QCoro::Task<std::optional<T>> showAgendaSheetOf(QWidget* host, const std::function<QWidget*(const DialogRoute<T>&)>& builder) {
    AppSheetOptions options;
    options.isScrollControlled = true;
    const QColor background = ClientColors::surface();
    return showAppBottomSheet<T>(host, builder, background, options);
}

}  // namespace

QCoro::Task<std::optional<int>> showAgendaSheet(QWidget* host, const std::function<QWidget*(const DialogRoute<int>&)>& builder) {
    return showAgendaSheetOf<int>(host, builder);
}

QCoro::Task<std::optional<bool>> showAgendaSheet(QWidget* host, const std::function<QWidget*(const DialogRoute<bool>&)>& builder) {
    return showAgendaSheetOf<bool>(host, builder);
}
