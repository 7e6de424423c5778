// The first page of the staff console and of the trainer console while
// their dashboards are not in the program: the dashboard slots those
// dashboards will hold (the worker's own shifts) above the neutral text.
// Registered as default pages, so the real dashboards replace them by
// registering their own.

#include "config/window_metrics.h"
#include "core/router.h"
#include "screens/shell/page_registry.h"
#include "screens/shell/page_titles.h"
#include "widgets/booking/dashboard_slots.h"
#include "widgets/layout.h"
#include "widgets/shell/surface_views.h"

#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// Above this logical width the trainer's dashboard is the desktop one (the
// shifts card); at or below it the narrow one (today's strip).
constexpr int kInterimTrainerDesktopWidth = 1025;

class InterimDashboardPage : public QWidget {
public:
    InterimDashboardPage(core::ProviderContainer& container, QString pageName, QString title, bool trainer)
        : m_container(container), m_pageName(std::move(pageName)), m_title(std::move(title)), m_trainer(trainer) {
        setObjectName(QStringLiteral("interimDashboard"));
        setProperty("pageName", m_pageName);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_slots = new QVBoxLayout();
        ui::padding(m_slots, 20, 20, 20, 0);
        column->addLayout(m_slots);
        column->addWidget(SurfaceViews::neutralView(m_title, true), 1);
        placeSlots();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        placeSlots();
    }

private:
    void placeSlots() {
        const bool wide = WindowMetrics::logicalWidth(window()) >= kInterimTrainerDesktopWidth;
        const QString name = !m_trainer || wide ? QString::fromLatin1(dashboard_slot::myShiftsCard)
                                                : QString::fromLatin1(dashboard_slot::todayShiftStrip);
        if (name == m_shown) return;
        m_shown = name;
        ui::clear(m_slots);
        QVariantMap values;
        // The staff desk leaves a gap under the card; the trainer's desktop dashboard none.
        if (!m_trainer) values.insert(QStringLiteral("bottomGap"), 12.0);
        const DashboardSlotArgs args{m_container, values};
        if (QWidget* slot = DashboardSlots::build(name, args)) {
            // Centred, at most 720 px wide, like the dashboards' columns.
            auto* holder = new QWidget();
            auto* inner = new QVBoxLayout(ui::centredColumn(holder, 720));
            inner->setContentsMargins(0, 0, 0, 0);
            inner->addWidget(slot);
            m_slots->addWidget(holder);
        }
    }

    core::ProviderContainer& m_container;
    QString m_pageName;
    QString m_title;
    bool m_trainer;
    QVBoxLayout* m_slots;
    QString m_shown;
};

const bool kInterimDashboardsRegistered = [] {
    for (const auto& [name, trainer] : {std::pair<const char*, bool>{"StaffDashboardScreen", false},
                                        std::pair<const char*, bool>{"TrainerDashboardScreen", true}}) {
        const QString page = QString::fromLatin1(name);
        const bool isTrainer = trainer;
        PageRegistry::registerDefaultPage(page, [page, isTrainer](const PageArgs& args) -> QWidget* {
            return new InterimDashboardPage(args.container, page, pageTitleFor(page, args.state.location), isTrainer);
        });
    }
    return true;
}();

}  // namespace
