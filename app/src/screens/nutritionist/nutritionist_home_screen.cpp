/*
 * Assembles the nutritionist's console and its profile page and registers both by name with
 * PageRegistry. The console puts a ProShellFrame behind a back handler and warms two providers
 * once the event loop runs. The profile page keeps the last bundle in m_bundle; a change of the
 * bundle or of the signed-in user runs rebuild(), which remakes m_data and hands the view new
 * fields. Both hold the container by reference, so it must outlive them.
 */
#include "screens/nutritionist/nutritionist_home_screen.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/nutritionist_data_providers.h"
#include "screens/nutritionist/nutritionist_settings_screen.h"
#include "screens/shell/page_registry.h"
#include "screens/profiles/pro_profile_view.h"
#include "screens/pro/pro_shell_frame.h"
#include "screens/shell/shell_back.h"
#include "utils/image_urls.h"
#include "widgets/app_button.h"
#include "widgets/layout.h"
#include "widgets/initial_avatar.h"
#include "widgets/network_image.h"
#include "widgets/refresh_shortcut.h"
#include "widgets/wheel_pull_refresh.h"
#include "widgets/shell/side_panel.h"
#include "widgets/tinted_box.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kNutriRoleLabel = QStringLiteral("Nutrizionista");

// A number, a null or a missing key reads as empty, so callers need to test only for an empty
// text.
QString nutriJsonText(const QJsonValue& v) { return v.isString() ? v.toString() : QString(); }

}  // namespace

// --- shell -----------------------------------------------------------------------

NutritionistHomeScreen::NutritionistHomeScreen(core::StatefulNavigationShell& shell, core::ProviderContainer& container,
                                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("nutritionistHomeScreen"));
    // The settings callback has to be set before the config is moved into the frame. It closes the
    // side panel first, then opens the settings.
    ProShellConfig config = ProShellConfig::nutritionist();
    config.openSettings = [this, &container](ProShellFrame&) {
        closeSidePanelHost();
        openNutritionistSettings(this, container);
    };
    m_frame = new ProShellFrame(shell, container, std::move(config));
    // The handler is given the frame, and only the handler is added to the layout below.
    m_back = BackRequestHandler::forConsole(m_frame, shell, this);
    m_back->setObjectName(QStringLiteral("nutritionistBackHandler"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_back);
    // After the first frame the practice bundle (profile, clients to book) and
    // the Community branch's pinned showcase start loading; failures stay quiet.
    QTimer::singleShot(0, this, [&container] {
        // With this screen as the timer's context, the reads are dropped if it is destroyed before
        // the event loop gets to them.
        core::warmRead(container, nutritionistDataProvider);
        core::warmRead(container, pinnedShowcaseProvider(QString()));
    });
}

NutritionistHomeScreen::~NutritionistHomeScreen() = default;

void NutritionistHomeScreen::goTo(int index) { m_frame->goTo(index); }

// --- profile ---------------------------------------------------------------------

NutritionistProfileData NutritionistProfileData::from(const QJsonObject& bundle, const std::optional<User>& user) {
    // A name of "  Anna " becomes "Anna"; one of only spaces is empty after trimming and gives way
    // to the username. Without a user either, the name stays empty.
    NutritionistProfileData d;
    d.name = nutriJsonText(bundle.value(QLatin1String("name"))).trimmed();
    if (d.name.isEmpty() && user) d.name = user->username;
    // Kept as it is, even when blank; fieldsNow() leaves out a blank one.
    if (bundle.value(QLatin1String("bio")).isString()) d.bio = bundle.value(QLatin1String("bio")).toString();
    const QString picture = nutriJsonText(bundle.value(QLatin1String("profile_picture")));
    if (!picture.isEmpty()) d.picture = resolveImageUrl(picture);
    return d;
}

NutritionistProfileScreen::NutritionistProfileScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("nutritionistProfileScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    core::ProviderContainer& c = m_container;
    QPointer<NutritionistProfileScreen> self(this);
    // Made with what it shows: the header is built once.
    const core::AsyncValue<QJsonObject> bundle = m_container.read(nutritionistDataProvider);
    // Has to come before the view is made, because fieldsNow() reads m_bundle.
    m_bundle = bundle.hasValue() ? bundle.value() : QJsonObject();
    m_view = new ProProfileView(m_container, fieldsNow());
    outer->addWidget(m_view);
    // Shift+R reloads the practice bundle.
    outer->addWidget(new RefreshShortcut([&c] { c.invalidate(nutritionistDataProvider); }, m_view));
    m_container.watch(nutritionistDataProvider, this, [self](const core::AsyncValue<QJsonObject>& v) {
        // self turns null when the page is destroyed, which keeps a late callback from touching
        // it. With an empty bundle the page falls back to the username, without bio or picture.
        if (!self) return;
        // An empty map while it loads or after a failure.
        self->m_bundle = v.hasValue() ? v.value() : QJsonObject();
        self->rebuild();
    });
    m_container.watch(currentUserProvider, this, [self](const std::optional<User>&) {
        if (self) self->rebuild();
    });
    rebuild();
}

void NutritionistProfileScreen::rebuild() { m_view->setFields(fieldsNow()); }

// Has a side effect: it replaces m_data, so what shown() refers to changes with each rebuild. The
// callbacks are made anew each time; they hold the guarded page pointer or the container, not a
// bare this.
ProProfileView::Fields NutritionistProfileScreen::fieldsNow() {
    m_data = NutritionistProfileData::from(m_bundle, m_container.read(currentUserProvider));
    QPointer<NutritionistProfileScreen> self(this);
    core::ProviderContainer* c = &m_container;
    ProProfileView::Fields fields;
    fields.displayName = m_data.name;
    // The trim is only a test for blank text; a bio that is shown keeps its own spaces and line
    // breaks.
    fields.bio = m_data.bio && !m_data.bio->trimmed().isEmpty() ? m_data.bio : std::nullopt;
    fields.pictureUrl = m_data.picture;
    fields.roleLabel = kNutriRoleLabel;
    fields.openSettings = [self] {
        if (self) openNutritionistSettings(self, self->m_container);
    };
    // A pull reads the practice bundle again and spins until it answered.
    fields.refresh = [c]() -> QCoro::Task<void> {
        // Invalidating comes first, so that the wait below is for the new answer and not for the
        // bundle already held. The captured c lives in the lambda object, not in the coroutine,
        // and a rebuild during the wait may replace that lambda, so nothing captured should be
        // read after the co_await.
        c->invalidate(nutritionistDataProvider);
        co_await core::settledRead(*c, nutritionistDataProvider);
    };
    // Back in the foreground: the bundle is read again, nobody waits for it.
    fields.resume = [c] { c->invalidate(nutritionistDataProvider); };
    return fields;
}

// --- registration ----------------------------------------------------------------

namespace {

// The variable exists for its initialiser, which runs the registration during static
// initialisation. The names are plain strings: renaming a class does not change them, and whoever
// looks a page up must use the same spelling.
const bool kNutritionistShellRegistered = [] {
    PageRegistry::registerShell(QStringLiteral("NutritionistHomeScreen"),
                                [](core::StatefulNavigationShell& shell, core::ProviderContainer& c) -> QWidget* {
                                    return new NutritionistHomeScreen(shell, c);
                                });
    // The page is created without a parent, so whoever asks the registry for it has to give it one
    // or delete it.
    PageRegistry::registerPage(QStringLiteral("NutritionistProfileScreen"),
                               [](const PageArgs& args) -> QWidget* { return new NutritionistProfileScreen(args.container); });
    return true;
}();

}  // namespace
