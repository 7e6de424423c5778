/*
 * Registers the page named WorkoutScreen and starts workout sessions through the router. The page
 * builder chooses by its arguments: a session on a given workout, a trainer session without one,
 * or the client's list of workouts. The list follows clientWorkoutsProvider, and its start buttons
 * call openWorkoutSession. That function pushes the workouts location with the partner in the
 * query string and the workout as the extra value, the same partner_id and partner_name keys the
 * builder reads.
 */
#include "screens/workout_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/async_value.h"
#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "screens/page_registry.h"
#include "screens/workout_view.h"
#include "widgets/app_button.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"

#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The client's workouts, each with its start button (the co-op partner, when
// the page came from an accepted invite, trains with the one chosen).
class WorkoutListPage : public QWidget {
public:
    WorkoutListPage(core::ProviderContainer& container, std::optional<QString> partnerId, std::optional<QString> partnerName)
        : m_partnerId(std::move(partnerId)), m_partnerName(std::move(partnerName)) {
        setObjectName(QStringLiteral("WorkoutListView"));
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(px(24), px(20), px(24), px(20));
        col->setSpacing(px(12));
        col->addWidget(ui::text(AppLang::t(QStringLiteral("Allenamenti")), ui::TextStyle::of(24, 900, ClientColors::textPrimary()), this));
        // The line about the partner depends on the id alone; without a name the text falls back
        // to "Partner".
        if (m_partnerId) {
            auto* with = ui::text(AppLang::tArgs(QStringLiteral("Allenamento in coppia con {n}"),
                                                 {{QStringLiteral("n"), m_partnerName.value_or(QStringLiteral("Partner"))}}),
                                  ui::TextStyle::of(14, 700, AppColors::primary()), this);
            col->addWidget(with);
        }
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        m_list = new QWidget();
        m_column = new QVBoxLayout(m_list);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(px(10));
        scroll->setWidget(m_list);
        col->addWidget(scroll, 1);
        // Watched last, because the callback fills m_column, which must exist by then. A state
        // without a value, such as a first load or a failure, leaves the list as it stands.
        container.watch(clientWorkoutsProvider, this, [this](const core::AsyncValue<QJsonObject>& v) {
            if (v.hasValue()) fill(v.value().value(QLatin1String("workouts")).toArray());
        });
    }

private:
    void fill(const QJsonArray& workouts) {
        QLayoutItem* it;
        // Empties the whole layout, including the stretch of the previous fill, which has no
        // widget. A layout item does not own its widget, so both are released; deleteLater puts
        // off the widget's end until control is back in the event loop.
        while ((it = m_column->takeAt(0))) {
            if (it->widget()) it->widget()->deleteLater();
            delete it;
        }
        for (const QJsonValue& v : workouts) {
            const QJsonObject w = v.toObject();
            auto* row = new QWidget(m_list);
            row->setObjectName(QStringLiteral("WorkoutListRow"));
            // The first arg call fills %1 and %2 with the colours, the second fills %3 with the
            // radius. HexArgb keeps the alpha of the border colour, which a plain name() would
            // drop. The object name in the selector keeps the frame off the child widgets.
            row->setStyleSheet(QStringLiteral("QWidget#WorkoutListRow{background:%1;border:1px solid %2;border-radius:%3px;}")
                                   .arg(ClientColors::surface().name(), ClientColors::inkA(0.1).name(QColor::HexArgb))
                                   .arg(px(16)));
            auto* r = new QHBoxLayout(row);
            r->setContentsMargins(px(16), px(12), px(12), px(12));
            auto* title = new ElidedLabel(w.value(QLatin1String("title")).toString(), row);
            ui::TextStyle::of(15, 800, ClientColors::textPrimary()).apply(title);
            r->addWidget(title, 1);
            // The lambda holds its own copy of the workout, since w ends with this turn of the
            // loop.
            auto* start = new AppActionButton(AppLang::t(QStringLiteral("Inizia")), [this, w] {
                openWorkoutSession(this, w, m_partnerId, m_partnerName);
            }, AppActionVariant::primary, row);
            r->addWidget(start);
            m_column->addWidget(row);
        }
        // The stretch takes the spare height, so that a short list stays at the top.
        m_column->addStretch(1);
    }

    std::optional<QString> m_partnerId, m_partnerName;
    QWidget* m_list;
    QVBoxLayout* m_column;
};

std::optional<QString> textValue(const QVariantMap& values, const char* key) {
    // A missing key and an empty text both count as not given: an empty partner_id opens the list
    // without a partner.
    const QVariant v = values.value(QString::fromLatin1(key));
    if (!v.isValid() || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

// Initialising this constant is what registers the page; its value carries no information.
const bool kWorkoutScreenRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("WorkoutScreen"), [](const PageArgs& args) -> QWidget* {
        const QVariant workout = args.values.value(QStringLiteral("workout"));
        const auto partnerId = textValue(args.values, "partner_id");
        const auto partnerName = textValue(args.values, "partner_name");
        // Only a QVariantMap counts as a workout, which is why openWorkoutSession converts its
        // JSON object before the push. Any other type falls through to the cases below.
        if (workout.typeId() == QMetaType::QVariantMap) {
            WorkoutSessionOptions options;
            options.workout = QJsonObject::fromVariantMap(workout.toMap());
            options.partnerId = partnerId;
            options.partnerName = partnerName;
            options.isTrainer = args.values.value(QStringLiteral("trainerMode")).toBool();
            return new WorkoutView(args.container, std::move(options));
        }
        // Trainer mode without a workout: options.workout keeps its default, and the partner
        // arguments are not passed on.
        if (args.values.value(QStringLiteral("trainerMode")).toBool()) {
            WorkoutSessionOptions options;
            options.isTrainer = true;
            return new WorkoutView(args.container, std::move(options));
        }
        return new WorkoutListPage(args.container, partnerId, partnerName);
    });
    return true;
}();

}  // namespace

core::Router* workoutRouterOf(QWidget* from) {
    // The search starts at the widget itself and climbs its parents. A null start skips straight
    // to the second search, from the global navigator's current widget; null comes back when
    // neither chain holds a router.
    for (QWidget* w = from; w; w = w->parentWidget())
        if (auto* r = qobject_cast<core::Router*>(w)) return r;
    for (QWidget* w = globalNavigatorKey().currentWidget(); w; w = w->parentWidget())
        if (auto* r = qobject_cast<core::Router*>(w)) return r;
    return nullptr;
}

bool openWorkoutSession(QWidget* from, const QJsonObject& workout, const std::optional<QString>& partnerId,
                        const std::optional<QString>& partnerName) {
    core::Router* router = workoutRouterOf(from);
    // Without a router nothing is pushed, and false tells the caller so.
    if (!router) return false;
    QString location = QStringLiteral("/workouts");
    if (partnerId) {
        location += QStringLiteral("?partner_id=") + QString::fromUtf8(QUrl::toPercentEncoding(*partnerId));
        // The name is sent only along with an id. Encoding keeps its characters from splitting the
        // query: "Ann & Bo" becomes "Ann%20%26%20Bo".
        if (partnerName) location += QStringLiteral("&partner_name=") + QString::fromUtf8(QUrl::toPercentEncoding(*partnerName));
    }
    router->push(location, QVariant(workout.toVariantMap()));
    return true;
}
