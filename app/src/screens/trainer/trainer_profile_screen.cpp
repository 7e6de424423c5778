/*
 * Feeds one profile view from two providers, the trainer's data and the signed-in user.
 * trainerFields reads both and folds them into a single Fields value that also carries the
 * callbacks for settings, refresh and resume. The constructor builds the view from that value, and
 * a change in either provider leads to rebuild, which computes the whole value again and hands it
 * to the same view. The refresh and resume callbacks push no data themselves: they invalidate the
 * provider, and the watch brings the new value back.
 */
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

namespace {

// What the profile shows now: the signed-in user and the trainer's data.
ProProfileView::Fields trainerFields(QWidget* page, core::ProviderContainer& container) {
    const core::AsyncValue<TrainerProfile> data = container.read(trainerDataProvider);
    const std::optional<User> user = container.read(currentUserProvider);
    // Without a value yet, the name falls back to an empty string and bio and picture stay unset,
    // so the view can be built before the first load ends.
    const std::optional<TrainerProfile> profile = data.hasValue() ? std::optional<TrainerProfile>(data.value()) : std::nullopt;
    QPointer<QWidget> self(page);
    core::ProviderContainer* c = &container;
    ProProfileView::Fields fields;
    // The username, or the trainer's name when there is none.
    fields.displayName = user && !user->username.isEmpty() ? user->username : (profile ? profile->name : QString());
    // A bio of spaces alone counts as none; any other bio is passed on untrimmed.
    fields.bio = profile && profile->bio && !profile->bio->trimmed().isEmpty() ? profile->bio : std::nullopt;
    fields.pictureUrl = profile && profile->profilePicture && !profile->profilePicture->isEmpty()
                            ? resolveImageUrl(profile->profilePicture)
                            : std::nullopt;
    fields.roleLabel = QStringLiteral("Trainer");
    fields.openSettings = [self, c] {
        if (self) openTrainerSettings(self, *c);
    };
    // The task ends once the new read has settled, while resume only invalidates and waits for
    // nothing.
    fields.refresh = [c]() -> QCoro::Task<void> {
        c->invalidate(trainerDataProvider);
        co_await core::settledRead(*c, trainerDataProvider);
    };
    fields.resume = [c] { c->invalidate(trainerDataProvider); };
    return fields;
}

}  // namespace

TrainerProfileScreen::TrainerProfileScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("trainerProfileScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Made with what it shows: the header is built once.
    m_view = new ProProfileView(m_container, trainerFields(this, m_container));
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

void TrainerProfileScreen::rebuild() { m_view->setFields(trainerFields(this, m_container)); }

namespace {

// The constant exists to run the registration during static initialisation.
const bool kTrainerProfileRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("TrainerProfileScreen"),
                               [](const PageArgs& args) -> QWidget* { return new TrainerProfileScreen(args.container); });
    return true;
}();

}  // namespace
