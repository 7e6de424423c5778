// The nutritionist's "Clienti" page while the client list is not in the
// program: the clients' data change requests at its top, as the list will
// hold them, above the neutral text. Registered as a default page, so the
// client list replaces it by registering its own.

#include "core/router.h"
#include "screens/page_registry.h"
#include "screens/page_titles.h"
#include "widgets/layout.h"
#include "widgets/nutritionist_change_requests_section.h"
#include "widgets/surface_views.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QWidget* nutritionistInterimClients(const PageArgs& args) {
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("nutritionistInterimClients"));
    page->setProperty("pageName", QStringLiteral("NutritionistDashboardScreen"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* holder = new QWidget();
    auto* inner = new QVBoxLayout(ui::centredColumn(holder, 720));
    ui::padding(inner, 20, 20, 20, 0);
    inner->addWidget(new NutritionistChangeRequestsSection(args.container));
    column->addWidget(holder);
    column->addWidget(SurfaceViews::neutralView(pageTitleFor(QStringLiteral("NutritionistDashboardScreen"), args.state.location), true), 1);
    return page;
}

const bool kNutritionistInterimClientsRegistered = [] {
    PageRegistry::registerDefaultPage(QStringLiteral("NutritionistDashboardScreen"), nutritionistInterimClients);
    return true;
}();

}  // namespace
