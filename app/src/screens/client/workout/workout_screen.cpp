/*
 * Registers the "WorkoutScreen" page and opens sessions for other screens. The registered factory
 * picks one of two widgets from its arguments: the session player when there is a workout or
 * trainer mode is on, otherwise the client's library. The opener builds the address and passes the
 * workout as a variant map, the type the factory tests for.
 */
#include "screens/client/workout/workout_screen.h"
#include "widgets/app_routes.h"

#include "core/navigator_key.h"
#include "core/router.h"
#include "screens/shell/page_registry.h"
#include "screens/client/workout/workout_library.h"
#include "screens/client/workout/workout_view.h"

#include <QUrl>

namespace {

std::optional<QString> textValue(const QVariantMap& values, const char* key) {
    // A missing key and an empty text both come back as nothing, so callers have a single case to
    // test.
    const QVariant v = values.value(QString::fromLatin1(key));
    if (!v.isValid() || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

// The constant exists for its side effect: initialising it registers the page while the program
// loads.
const bool kWorkoutScreenRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("WorkoutScreen"), [](const PageArgs& args) -> QWidget* {
        const QVariant workout = args.values.value(QStringLiteral("workout"));
        const auto partnerId = textValue(args.values, "partner_id");
        const auto partnerName = textValue(args.values, "partner_name");
        // The type decides, not the content: an empty map still opens the player.
        if (workout.typeId() == QMetaType::QVariantMap) {
            WorkoutSessionOptions options;
            options.workout = QJsonObject::fromVariantMap(workout.toMap());
            options.partnerId = partnerId;
            options.partnerName = partnerName;
            options.isTrainer = args.values.value(QStringLiteral("trainerMode")).toBool();
            return new WorkoutView(args.container, std::move(options));
        }
        if (args.values.value(QStringLiteral("trainerMode")).toBool()) {
            WorkoutSessionOptions options;
            options.isTrainer = true;
            return new WorkoutView(args.container, std::move(options));
        }
        WorkoutLibraryOptions library;
        library.partnerId = partnerId;
        library.partnerName = partnerName;
        library.partnerPicture = textValue(args.values, "partner_picture");
        return createWorkoutLibraryView(args.container, library);
    });
    return true;
}();

}  // namespace

core::Router* workoutRouterOf(QWidget* from) { return routerAbove(from); }

bool openWorkoutSession(QWidget* from, const QJsonObject& workout, const std::optional<QString>& partnerId,
                        const std::optional<QString>& partnerName) {
    core::Router* router = workoutRouterOf(from);
    if (!router) return false;
    QString location = QStringLiteral("/workouts");
    // The partner's name travels only beside an id. Id "7" and name "A & B" give
    // "/workouts?partner_id=7&partner_name=A%20%26%20B"; unescaped, the & would end the name
    // early.
    if (partnerId) {
        location += QStringLiteral("?partner_id=") + QString::fromUtf8(QUrl::toPercentEncoding(*partnerId));
        if (partnerName) location += QStringLiteral("&partner_name=") + QString::fromUtf8(QUrl::toPercentEncoding(*partnerName));
    }
    router->push(location, QVariant(workout.toVariantMap()));
    return true;
}
