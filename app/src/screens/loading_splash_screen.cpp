#include "screens/loading_splash_screen.h"

#include "core/router.h"
#include "screens/page_registry.h"
#include "widgets/app_loader.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

LoadingSplashScreen::LoadingSplashScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loadingSplash"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new AppLoader(this, 64), 0, Qt::AlignCenter);
}

void LoadingSplashScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_dispatched) return;
    m_dispatched = true;
    // After this turn: not from inside the router's own change of pages.
    QPointer<LoadingSplashScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        for (QWidget* w = self->parentWidget(); w; w = w->parentWidget()) {
            if (auto* router = qobject_cast<core::Router*>(w)) {
                if (router->location() == QLatin1String("/loading")) router->go(QStringLiteral("/"));
                return;
            }
        }
    });
}

namespace {

const bool splashRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("LoadingSplashScreen"),
                               [](const PageArgs&) -> QWidget* { return new LoadingSplashScreen(); });
    return true;
}();

}  // namespace
