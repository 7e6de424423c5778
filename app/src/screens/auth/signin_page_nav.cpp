#include "screens/auth/signin_page_nav.h"

#include "core/navigator_key.h"
#include "core/router.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

core::Router* signinRouterOf(QWidget* page) {
    for (QWidget* w = page; w; w = w->parentWidget()) {
        if (auto* router = qobject_cast<core::Router*>(w)) return router;
    }
    for (QWidget* w = globalNavigatorKey().currentWidget(); w; w = w->parentWidget()) {
        if (auto* router = qobject_cast<core::Router*>(w)) return router;
    }
    return nullptr;
}

}  // namespace

void goFromSigninPage(QWidget* page, const QString& location) {
    if (!page) return;
    QTimer::singleShot(0, page, [view = QPointer<QWidget>(page), location] {
        if (!view) return;
        if (core::Router* router = signinRouterOf(view)) router->go(location);
    });
}
