// The client's profile editor, and the openers of the subscriptions page's
// row groups and of the certificate sheet.

#include "screens/client/settings/client_settings_sheets.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/client_profile.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/refresh_providers.h"
#include "screens/client/settings/client_subscriptions_settings.h"
#include "screens/client/settings/profile_membership_sheets.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "providers/community_providers.h"
#include "services/image_cache.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/file_pickers.h"
#include "widgets/media/image_crop_sheet.h"
#include "widgets/tinted_box.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/settings_frame.h"
#include "widgets/shell/surface_openers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Counted in QString units, which are UTF-16, so an emoji outside the basic plane uses two of the
// 150.
constexpr int kBioMaxChars = 150;

// The bio box: at most 150 characters, with the counter under it.
class ProfileBioField : public QWidget {
public:
    explicit ProfileBioField(QWidget* parent) : QWidget(parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(px(4));
        m_edit = settingsDialogTextArea(AppLang::t(QStringLiteral("Racconta qualcosa di te...")), QString(), 84, this);
        m_edit->setObjectName(QStringLiteral("profileBioField"));
        column->addWidget(m_edit);
        m_counter = ui::text(QString(), ui::TextStyle::of(11, 400, ClientColors::textTertiary()), this);
        m_counter->setObjectName(QStringLiteral("profileBioCounter"));
        m_counter->setAlignment(Qt::AlignRight);
        column->addWidget(m_counter);
        // Runs for typing, for fill() and for its own correction below. m_filling marks the
        // changes made by code, so that they don't count as the user's typing.
        QObject::connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_filling) m_typed = true;
            QString text = m_edit->toPlainText();
            if (text.size() > kBioMaxChars) {
                // A paste that brings the text to 160 units is cut to 150. setPlainText() emits
                // textChanged again from inside this handler, and that nested run finds 150, skips
                // the cut and returns, so there is no endless loop.
                text.truncate(kBioMaxChars);
                m_filling = true;
                m_edit->setPlainText(text);
                // setPlainText() puts the cursor back at the start; without this the next key
                // would be inserted before the text.
                m_edit->moveCursor(QTextCursor::End);
                m_filling = false;
            }
            m_counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kBioMaxChars));
        });
        // No textChanged has reached the handler yet, so the first counter text is written by
        // hand.
        m_counter->setText(QStringLiteral("0/%1").arg(kBioMaxChars));
    }
    // Fills the box with the stored bio unless the user typed already.
    void fill(const QString& bio) {
        // Set before the early return: the stored bio has arrived even if the box keeps what the
        // user typed. Later bundles call fill() again and replace the text until the first edit.
        m_known = true;
        if (m_typed) return;
        m_filling = true;
        // A stored bio longer than the limit is shortened here, so the handler has nothing to cut
        // while m_filling is set.
        m_edit->setPlainText(bio.left(kBioMaxChars));
        m_filling = false;
    }
    // The bio to send: none while the stored one is unknown and nothing was typed.
    std::optional<QString> value() const {
        // Separates "not loaded" from "emptied". Before the bundle arrives an untouched box gives
        // nullopt and _saveProfile() leaves "bio" out, so the stored text isn't overwritten with
        // nothing. Once it is known, a cleared box gives an empty string, which is sent.
        if (!m_known && !m_typed) return std::nullopt;
        return m_edit->toPlainText().trimmed();
    }

private:
    QPlainTextEdit* m_edit;
    QLabel* m_counter;
    // Set by the first edit that doesn't come from fill() and never reset, so from then on the
    // text belongs to the user.
    bool m_typed = false;
    bool m_filling = false;
    bool m_known = false;
};

// The profile editor, with two independent ways to save. A new picture is uploaded as soon as it
// is cropped, while username and bio wait for the button. Either one closes the sheet on success
// and leaves it open on failure. Both are coroutines that can outlive the sheet, so after each
// await they test a QPointer before using a member.
class ProfileEditorSheet : public QWidget {
public:
    explicit ProfileEditorSheet(core::ProviderContainer& container) : m_container(container) {
        setObjectName(QStringLiteral("profileEditorSheet"));
        auto* column = new QVBoxLayout(this);
        ui::padding(column, 24);
        column->setSpacing(px(12));
        QLabel* title = ui::text(AppLang::t(QStringLiteral("Modifica Profilo")), ui::TextStyle::of(20, 700, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("profileEditorTitle"));
        column->addWidget(title);
        // The picture: a tap picks a file, crops it and uploads the square JPEG.
        m_avatar = new TintedBox(TintedBox::Look{profileEditorTint(), QColor(), 0, 44});
        m_avatar->setObjectName(QStringLiteral("profileEditorAvatar"));
        m_avatar->setFixedSize(px(88), px(88));
        m_avatarBox = new QVBoxLayout(m_avatar);
        m_avatarBox->setContentsMargins(0, 0, 0, 0);
        m_avatar->setOnTap([this] {
            if (!m_uploading) platform::runDetached(_changeProfilePicture());
        });
        column->addWidget(m_avatar, 0, Qt::AlignHCenter);
        QLabel* change = ui::text(AppLang::t(QStringLiteral("Cambia foto")), ui::TextStyle::of(13, 600, AppColors::primary()));
        change->setAlignment(Qt::AlignCenter);
        column->addWidget(change);
        column->addWidget(ui::text(AppLang::t(QStringLiteral("Username")), ui::TextStyle::of(13, 600, ClientColors::textSecondary())));
        const std::optional<User> user = m_container.read(currentUserProvider);
        // Filled once from the session. The watches below don't touch this field, so a user
        // refresh can't replace what is being typed.
        m_name = settingsDialogField(QString(), user ? user->username : QString());
        m_name->setObjectName(QStringLiteral("profileNameField"));
        column->addWidget(m_name);
        column->addWidget(ui::text(AppLang::t(QStringLiteral("Bio")), ui::TextStyle::of(13, 600, ClientColors::textSecondary())));
        m_bio = new ProfileBioField(this);
        column->addWidget(m_bio);
        m_save = new PrimaryButton(AppLang::t(QStringLiteral("Salva")), [this] { platform::runDetached(_saveProfile()); }, this);
        m_save->setObjectName(QStringLiteral("profileEditorSave"));
        m_save->setFullWidth(true);
        column->addWidget(m_save);
        column->addStretch(1);
        // The stored bio arrives with the bundle (now, or when it loads).
        m_container.watch(clientDataProvider, this, [this](const core::AsyncValue<ClientProfile>& bundle) {
            // A bundle without a bio still calls fill() with an empty string, which marks the bio
            // as known.
            if (bundle.hasValue()) m_bio->fill(bundle.value().bio.value_or(QString()));
            refreshAvatar();
        });
        m_container.watch(currentUserProvider, this, [this](const std::optional<User>&) { refreshAvatar(); });
    }

    bool isUploading() const { return m_uploading; }

    // Picks, crops and uploads in turn. Cancelling the picker or the crop ends it quietly, because
    // m_uploading isn't set until there is something to send.
    QCoro::Task<void> _changeProfilePicture() {
        if (m_uploading) co_return;
        QPointer<ProfileEditorSheet> self(this);
        const std::optional<PickedMedia> picked = pickImageCompat();
        if (!self || !picked || picked->bytes.isEmpty()) co_return;
        const std::optional<QByteArray> cropped = co_await showImageCropSheet(this, picked->bytes);
        if (!self || !cropped) co_return;
        // The crop is a JPEG whatever was picked: it goes up as one.
        QString base = picked->name.section(QLatin1Char('/'), -1);
        // Swaps the extension of the picked name: "photos/me.final.png" becomes "me.final.png",
        // the last dot is at 8, and "me.final.jpg" is sent. A dot at position 0 is not taken for
        // an extension. A name that ends in a slash leaves nothing, so "profile" is used.
        const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
        if (dot > 0) base.truncate(dot);
        if (base.isEmpty()) base = QStringLiteral("profile");
        m_uploading = true;
        refreshAvatar();
        core::ProviderContainer* container = &m_container;
        // The error is kept as text and shown further down, after the check that the sheet still
        // exists.
        std::optional<QString> failure;
        try {
            co_await container->read(clientServiceProvider)->uploadProfilePicture(*cropped, base + QStringLiteral(".jpg"));
        } catch (...) {
            failure = apiErrorText(std::current_exception());
        }
        if (!self) co_return;
        // Has to be cleared before refreshAvatar(), which would otherwise draw the spinner again.
        m_uploading = false;
        if (failure) {
            refreshAvatar();
            chat_sheet::showSnack(this, QStringLiteral("Errore upload: ") + *failure);
            co_return;
        }
        // The image cache is emptied before the providers are invalidated, so that views rebuilt
        // by the reload don't take the old picture from it. The feed is included since it shows
        // profile pictures too.
        ImageCache::instance().clear();
        container->invalidate(clientDataProvider);
        container->invalidate(communityFeedProvider);
        chat_sheet::showSnack(this, AppLang::t(QStringLiteral("Foto profilo aggiornata")));
        OverlayRoute::pop(this);
    }

private:
    static QColor profileEditorTint() {
        QColor tint = AppColors::primary();
        tint.setAlphaF(0.2);
        return tint;
    }

    // Rebuilds the content of the avatar box from current state: the spinner during an upload,
    // else the bundle's picture, else the session user's. The username's first letter is handed
    // over as the fallback, or "?" when there is no username.
    void refreshAvatar() {
        ui::clear(m_avatarBox);
        if (m_uploading) {
            auto* spinner = new KitSpinner(22);
            spinner->setObjectName(QStringLiteral("profileEditorUploading"));
            m_avatarBox->addWidget(spinner, 0, Qt::AlignCenter);
            return;
        }
        const core::AsyncValue<ClientProfile> bundle = m_container.read(clientDataProvider);
        std::optional<QString> url;
        if (bundle.hasValue() && bundle.value().profilePicture && !bundle.value().profilePicture->isEmpty())
            url = bundle.value().profilePicture;
        else if (const std::optional<User> user = m_container.read(currentUserProvider))
            url = user->profilePicture;
        QLabel* initial = ui::text(QStringLiteral("?"), ui::TextStyle::of(26, 700, AppColors::primary()));
        if (const std::optional<User> user = m_container.read(currentUserProvider); user && !user->username.isEmpty())
            initial->setText(user->username.left(1).toUpper());
        initial->setAlignment(Qt::AlignCenter);
        auto* net = new NetAvatar(url, 44, NetImageSize::avatarMd, profileEditorTint(), initial);
        net->setObjectName(QStringLiteral("profileEditorPicture"));
        // Lets clicks through to the tinted box underneath, which holds the tap handler for
        // changing the picture.
        net->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_avatarBox->addWidget(net);
    }

public:

    // Checks the name, sends name and bio in one update, then refreshes the session. A name of
    // spaces alone is refused before anything is sent. m_saving turns away a second call while the
    // first is still waiting.
    QCoro::Task<void> _saveProfile() {
        if (m_saving) co_return;
        const QString name = m_name->text().trimmed();
        if (name.isEmpty()) {
            showAppToast(this, AppLang::t(QStringLiteral("Il nome non può essere vuoto")));
            co_return;
        }
        QPointer<ProfileEditorSheet> self(this);
        core::ProviderContainer* container = &m_container;
        m_saving = true;
        m_save->setLoading(true);
        // Taken before the update, since the refresh replaces the session user and the old
        // username would no longer be there to compare.
        const std::optional<User> before = container->read(currentUserProvider);
        QJsonObject body{{"name", name}};
        if (const std::optional<QString> bio = m_bio->value()) body.insert("bio", *bio);
        std::optional<QString> failure;
        try {
            co_await container->read(clientServiceProvider)->updateProfile(body);
            co_await container->notifier(authProvider).refreshCurrentUser();
            const std::optional<User> after = container->read(currentUserProvider);
            // Runs before the check on the sheet, so a changed username is still followed up when
            // the sheet was closed during the save.
            if (before && after && before->username != after->username) refreshAfterUsernameChange(*container);
        } catch (const std::exception& error) {
            failure = apiErrorText(error);
        } catch (...) {
            failure = apiErrorText(std::current_exception());
        }
        // Below this line the button and the flags are used, and they are gone if the sheet was
        // destroyed while waiting.
        if (!self) co_return;
        m_saving = false;
        m_save->setLoading(false);
        if (failure) {
            // The sheet stays open with what was typed.
            showAppToast(this, *failure, ToastOptions{.isError = true});
            co_return;
        }
        showAppToast(this, AppLang::t(QStringLiteral("Profilo aggiornato")));
        // Makes the bundle load again with the new bio; the session user was already refreshed
        // above.
        container->invalidate(clientDataProvider);
        OverlayRoute::pop(this);
    }

private:
    core::ProviderContainer& m_container;
    TintedBox* m_avatar = nullptr;
    QVBoxLayout* m_avatarBox = nullptr;
    QLineEdit* m_name;
    ProfileBioField* m_bio;
    PrimaryButton* m_save;
    bool m_saving = false;
    bool m_uploading = false;
};

// Opens the editor and waits until it closes. The builder and the options are locals of the
// coroutine, so they stay alive for as long as the sheet is awaited.
QCoro::Task<void> runProfileEditor(QWidget* context, core::ProviderContainer* container) {
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [container](const DialogRoute<bool>&) {
        return static_cast<QWidget*>(new ProfileEditorSheet(*container));
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, build, background, options);
    // Comes after the sheet has closed, whether it was saved or dismissed, and uses the container
    // alone, as the context widget may no longer exist.
    container->invalidate(clientDataProvider);
}

}  // namespace

// Returns immediately, so plain callbacks can call it without awaiting. The container is passed on
// as a pointer and must outlive the open sheet.
void showClientProfileEditor(QWidget* context, core::ProviderContainer& container) {
    platform::runDetached(runProfileEditor(context, &container));
}

void showCertificateSheet(QWidget* context, core::ProviderContainer& container) {
    platform::runDetached(showMedicalCertificateSheet(context, container));
}

// These three create a new widget without a parent on each call, so whoever calls them has to
// place it in a layout or otherwise take ownership.
QWidget* gymSubscriptionRows(core::ProviderContainer& container) { return new GymSubscriptionRows(container); }
QWidget* trainerSubscriptionRows(core::ProviderContainer& container) { return new TrainerSubscriptionRows(container); }
QWidget* receiptRows(core::ProviderContainer& container) { return new ReceiptRows(container); }
