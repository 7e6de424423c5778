#pragma once
// The dashboard's panel "Oggi a tavola": today's calories as a ring that
// counts up, what is left or exceeded, the three macro bars and the next
// meal of the weekly plan not logged yet. Without a calorie target and
// without a plan it invites the client to set the diet up. Every tap goes to
// the diet tab ("/diet").

#include "core/wall_clock.h"
#include "models/diet_progress.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <optional>

namespace core {
class ProviderContainer;
}
class HomePanelHost;

// The next meal of today's plan (Monday "0" … Sunday "6") whose type has no
// logged meal, in the alternative the client chose; none when there is none.
std::optional<QJsonObject> nextPlannedMeal(const std::optional<QJsonObject>& weeklyPlan, const DietProgress& progress,
                                           const QDate& today = core::currentDate());
// Digits grouped by thousands: "1.234" in Italian, "1,234" in English.
QString homeThousands(qint64 value);
// The label of a meal type key ("pranzo" → "Pranzo"; unknown keys with spaces).
QString homeMealLabel(const QString& mealType);
// The subtitle for a calorie target and the calories eaten.
QString homeDietSubtitle(double target, double eaten);

class HomeDietPanel : public QWidget {
    Q_OBJECT
public:
    explicit HomeDietPanel(core::ProviderContainer& container, QWidget* parent = nullptr);

private:
    void rebuild();
    core::ProviderContainer& m_container;
    HomePanelHost* m_host;
};
