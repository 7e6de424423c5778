#include "screens/trainer/trainer_profile_screen.h"

#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "models/trainer_profile.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/trainer_data_providers.h"
#include "screens/shell/page_registry.h"
#include "screens/profiles/pro_profile_view.h"
#include "screens/trainer/trainer_settings_screen.h"
#include "utils/image_urls.h"
#include "widgets/refresh_shortcut.h"

#include <QPointer>
#include <QVBoxLayout>

TrainerProfileScreen::TrainerProfileScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("trainerProfileScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    ProProfileView::Fields fields;
    fields.roleLabel = QStringLiteral("Trainer");
    m_view = new ProProfileView(m_container, fields);
    outer->addWidget(m_view);
    core::ProviderContainer& c = m_container;
    outer->addWidget(new RefreshShortcut([&c] { c.invalidate(trainerDataProvider); }, m_view));
    QPointer<TrainerProfileScreen> self(this);
    m_container.watch(trainerDataProvider, this, [self](const core::AsyncValue<TrainerProfile>&) {
        if (self) self->rebuild();
    });
    m_container.watch(currentUserProvider, this, [self](const std::optional<User>&) {
        if (self) self->rebuild();
    });
    rebuild();
}

void TrainerProfileScreen::rebuild() {
    const core::AsyncValue<TrainerProfile> data = m_container.read(trainerDataProvider);
    const std::optional<User> user = m_container.read(currentUserProvider);
    const std::optional<TrainerProfile> profile = data.hasValue() ? std::optional<TrainerProfile>(data.value()) : std::nullopt;
    QPointer<TrainerProfileScreen> self(this);
    core::ProviderContainer* c = &m_container;
    ProProfileView::Fields fields;
    // The username, or the trainer's name when there is none.
    fields.displayName = user && !user->username.isEmpty() ? user->username : (profile ? profile->name : QString());
    fields.bio = profile && profile->bio && !profile->bio->trimmed().isEmpty() ? profile->bio : std::nullopt;
    fields.pictureUrl = profile && profile->profilePicture && !profile->profilePicture->isEmpty()
                            ? resolveImageUrl(profile->profilePicture)
                            : std::nullopt;
    fields.roleLabel = QStringLiteral("Trainer");
    fields.openSettings = [self] {
        if (self) openTrainerSettings(self, self->m_container);
    };
    fields.refresh = [c]() -> QCoro::Task<void> {
        c->invalidate(trainerDataProvider);
        co_await core::settledRead(*c, trainerDataProvider);
    };
    fields.resume = [c] { c->invalidate(trainerDataProvider); };
    m_view->setFields(fields);
}

namespace {

const bool kTrainerProfileRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("TrainerProfileScreen"),
                               [](const PageArgs& args) -> QWidget* { return new TrainerProfileScreen(args.container); });
    return true;
}();

}  // namespace
