// The secondary surfaces' views are registered in the page registry like
// routed pages; the kit finds them through this resolver.

#include "core/router.h"
#include "screens/shell/page_registry.h"
#include "widgets/shell/surface_views.h"

namespace {

const bool surfaceViewsResolved = [] {
    SurfaceViews::setResolver([](const QString& name, const QVariantMap& values,
                                 core::ProviderContainer& container) -> QWidget* {
        if (!PageRegistry::hasPage(name)) return nullptr;
        core::RouteState state;  // not a location: a surface opened by code
        PageArgs args{state, values, container};
        args.values.insert(QStringLiteral("pageName"), name);
        return PageRegistry::buildPage(name, args);
    });
    return true;
}();

}  // namespace
