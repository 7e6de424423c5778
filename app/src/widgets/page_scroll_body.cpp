/*
 * Builds a page's scroll area and its pull-to-refresh together, and replaces both when the
 * requested name differs from the one the scroll area carries. The caller's two pointers hold the
 * state, and the scroll area's objectName records which form is standing.
 */
#include "widgets/page_scroll_body.h"

#include "widgets/layout.h"
#include "widgets/wheel_pull_refresh.h"

#include <QLayout>
#include <QPointer>
#include <QScrollArea>

#include <memory>

namespace {

// Both arguments come by value, so the coroutine frame holds its own callable while it waits; the
// pull may be deleted meanwhile, hence the weak pointer.
QCoro::Task<void> pageBodyRefresh(std::function<QCoro::Task<void>()> refresh, QPointer<WheelPullRefresh> pull) {
    if (refresh) {
        QCoro::Task<void> run = refresh();
        co_await std::move(run);
    }
    if (pull) pull->setRefreshing(false);
}

}  // namespace

bool ensurePageScrollBody(QWidget* page, QScrollArea*& scroll, WheelPullRefresh*& pull, const QString& name,
                          const std::function<QWidget*()>& makeContent, std::function<QCoro::Task<void>()> refresh) {
    if (scroll && scroll->objectName() == name) return false;
    if (scroll) {
        // The pull belongs to the page, not to the scroll area, so discarding the scroll area
        // alone would leave it behind.
        delete pull;
        pull = nullptr;
        ui::discard(scroll);
        scroll = nullptr;
    }
    scroll = new QScrollArea();
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(makeContent());
    ui::clearScrollArea(scroll);
    if (page->layout()) page->layout()->addWidget(scroll);
    // The pull is named to its own action once it exists.
    auto self = std::make_shared<QPointer<WheelPullRefresh>>();
    pull = new WheelPullRefresh(scroll, page, [self, refresh = std::move(refresh)] { pageBodyRefresh(refresh, *self); });
    *self = pull;
    return true;
}
