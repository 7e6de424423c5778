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
#include "screens/page_registry.h"
#include "screens/pro/pro_shell_frame.h"
#include "screens/shell_back.h"
#include "utils/image_urls.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/layout.h"
#include "widgets/library/initial_avatar.h"
#include "widgets/network_image.h"
#include "widgets/refresh_shortcut.h"
#include "widgets/wheel_pull_refresh.h"
#include "widgets/side_panel.h"
#include "widgets/surface_openers.h"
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

QString nutriJsonText(const QJsonValue& v) { return v.isString() ? v.toString() : QString(); }

}  // namespace

// --- shell -----------------------------------------------------------------------

NutritionistHomeScreen::NutritionistHomeScreen(core::StatefulNavigationShell& shell, core::ProviderContainer& container,
                                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("nutritionistHomeScreen"));
    ProShellConfig config = ProShellConfig::nutritionist();
    config.openSettings = [this, &container](ProShellFrame&) {
        closeSidePanelHost();
        openNutritionistSettings(this, container);
    };
    m_frame = new ProShellFrame(shell, container, std::move(config));
    m_back = BackRequestHandler::forConsole(m_frame, shell, this);
    m_back->setObjectName(QStringLiteral("nutritionistBackHandler"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_back);
    // After the first frame the practice bundle (profile, clients to book) and
    // the Community branch's pinned showcase start loading; failures stay quiet.
    QTimer::singleShot(0, this, [&container] {
        core::warmRead(container, nutritionistDataProvider);
        core::warmRead(container, pinnedShowcaseProvider(QString()));
    });
}

NutritionistHomeScreen::~NutritionistHomeScreen() = default;

void NutritionistHomeScreen::goTo(int index) { m_frame->goTo(index); }

void openNutritionistSettings(QWidget* context, core::ProviderContainer& container) {
    Q_UNUSED(context);
    presentRoute(rootNavigator(), AppAnim::pageRoute(surfacePage(QStringLiteral("NutritionistSettingsScreen"),
                                                                 QStringLiteral("Impostazioni"), {}, container)));
}

// --- profile ---------------------------------------------------------------------

NutritionistProfileData NutritionistProfileData::from(const QJsonObject& bundle, const std::optional<User>& user) {
    NutritionistProfileData d;
    d.name = nutriJsonText(bundle.value(QLatin1String("name"))).trimmed();
    if (d.name.isEmpty() && user) d.name = user->username;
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
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setObjectName(QStringLiteral("nutritionistProfileScroll"));
    auto* body = new QWidget();
    body->setAutoFillBackground(false);
    m_column = new QVBoxLayout(ui::centredColumn(body, 560));
    ui::padding(m_column, 20, 24, 20, 110);
    m_column->setSpacing(0);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    ui::clearScrollArea(scroll);
    // A pull past the top reloads the practice bundle and spins until it answered.
    core::ProviderContainer& c = m_container;
    WheelPullRefresh::whileRunning(scroll, this, [&c]() -> QCoro::Task<void> {
        c.invalidate(nutritionistDataProvider);
        co_await core::settledRead(c, nutritionistDataProvider);
    });
    // Shift+R reloads the practice bundle.
    outer->addWidget(new RefreshShortcut([this] { m_container.invalidate(nutritionistDataProvider); }, scroll));
    m_container.watch(nutritionistDataProvider, this, [this](const core::AsyncValue<QJsonObject>& v) {
        // An empty map while it loads or after a failure.
        m_bundle = v.hasValue() ? v.value() : QJsonObject();
        rebuild();
    });
    m_container.watch(currentUserProvider, this, [this](const std::optional<User>&) { rebuild(); });
    // Back in the foreground: the bundle is read again, nobody waits for it.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) m_container.invalidate(nutritionistDataProvider);
    });
    rebuild();
}

void NutritionistProfileScreen::rebuild() {
    m_data = NutritionistProfileData::from(m_bundle, m_container.read(currentUserProvider));
    ui::clear(m_column);
    QPointer<NutritionistProfileScreen> self(this);
    const auto openSettings = [self] {
        if (self) openNutritionistSettings(self, self->m_container);
    };

    // The gear at the top right.
    TintedBox::Look gearLook;
    gearLook.fill = ClientColors::fg(0.06);
    gearLook.radius = 18;
    auto* gear = new TintedBox(gearLook);
    gear->setObjectName(QStringLiteral("nutritionistProfileSettings"));
    gear->setToolTip(QStringLiteral("Impostazioni"));
    gear->setFixedSize(px(36), px(36));
    gear->setOnTap(openSettings);
    auto* gearIcon = new QVBoxLayout(gear);
    gearIcon->setContentsMargins(0, 0, 0, 0);
    gearIcon->addWidget(new AppGlyphIcon(AppIcons::setting, 18, ClientColors::textSecondary()), 0, Qt::AlignCenter);
    auto* top = new QHBoxLayout();
    top->addStretch();
    top->addWidget(gear);
    m_column->addLayout(top);

    auto* initial = new InitialAvatar(m_data.name, 96, ClientColors::fg(0.08), ClientColors::textPrimary());
    auto* avatar = new NetAvatar(m_data.picture, 48, NetImageSize::avatarLg, std::nullopt, initial);
    avatar->setObjectName(QStringLiteral("nutritionistProfileAvatar"));
    m_column->addWidget(avatar, 0, Qt::AlignHCenter);
    m_column->addSpacing(px(14));
    QLabel* name = ui::text(m_data.name, ui::TextStyle::of(22, 800, ClientColors::textPrimary()));
    name->setObjectName(QStringLiteral("nutritionistProfileName"));
    name->setAlignment(Qt::AlignHCenter);
    name->setWordWrap(true);
    m_column->addWidget(name);
    m_column->addSpacing(px(4));
    QLabel* role = ui::text(kNutriRoleLabel, ui::TextStyle::of(13, 600, ClientColors::textSecondary()));
    role->setObjectName(QStringLiteral("nutritionistProfileRole"));
    role->setAlignment(Qt::AlignHCenter);
    m_column->addWidget(role);
    if (m_data.bio && !m_data.bio->trimmed().isEmpty()) {
        m_column->addSpacing(px(14));
        QLabel* bio = ui::text(*m_data.bio, ui::TextStyle::of(14, 400, ClientColors::textPrimary()));
        bio->setObjectName(QStringLiteral("nutritionistProfileBio"));
        bio->setAlignment(Qt::AlignHCenter);
        bio->setWordWrap(true);
        m_column->addWidget(bio);
    }
    m_column->addSpacing(px(20));
    auto* edit = new AppActionButton(QStringLiteral("Modifica profilo"), openSettings);
    edit->setObjectName(QStringLiteral("nutritionistProfileEdit"));
    m_column->addWidget(edit, 0, Qt::AlignHCenter);
    m_column->addStretch();
}

// --- registration ----------------------------------------------------------------

namespace {

const bool kNutritionistShellRegistered = [] {
    PageRegistry::registerShell(QStringLiteral("NutritionistHomeScreen"),
                                [](core::StatefulNavigationShell& shell, core::ProviderContainer& c) -> QWidget* {
                                    return new NutritionistHomeScreen(shell, c);
                                });
    PageRegistry::registerPage(QStringLiteral("NutritionistProfileScreen"),
                               [](const PageArgs& args) -> QWidget* { return new NutritionistProfileScreen(args.container); });
    return true;
}();

}  // namespace
