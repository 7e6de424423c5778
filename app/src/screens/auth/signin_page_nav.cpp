/*
 * Queues the route change on the event loop and looks the router up only when it fires, so no
 * router above the page means no navigation.
 */
#include "screens/auth/signin_page_nav.h"
#include "widgets/app_routes.h"

#include "core/navigator_key.h"
#include "core/router.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

core::Router* signinRouterOf(QWidget* page) { return routerAbove(page); }

}  // namespace

void goFromSigninPage(QWidget* page, const QString& location) {
    if (!page) return;
    QTimer::singleShot(0, page, [view = QPointer<QWidget>(page), location] {
        if (!view) return;
        if (core::Router* router = signinRouterOf(view)) router->go(location);
    });
}
