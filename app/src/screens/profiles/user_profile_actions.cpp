// The relationship and safety actions of a person's public page: follow,
// message, the friendship request, the safety menu and the report sheet.

#include "screens/profiles/user_profile_screen.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "providers/follow_providers.h"
#include "providers/intent_providers.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/profile_kit.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

inline QLatin1StringView upaL1(const char* s) { return QLatin1StringView(s); }

// This is 2 to the power of 30, below the largest 32-bit int, so the clamped count survives the
// cast.
constexpr qint64 kUpaMaxCount = 1073741824;

// A follower count after one change, never below 0.
int upaFollowerCountAfter(const QJsonObject& profile, bool increase) {
    // A missing or non-numeric follower_count is read as 0. From 12, a follow gives 13 and an
    // unfollow 11; from 0, an unfollow computes -1 and is clamped back to 0.
    const qint64 n = json::clampToInt64(profile.value(upaL1("follower_count")).toDouble(0), 0);
    return int(increase ? n + 1 : std::clamp<qint64>(n - 1, 0, kUpaMaxCount));
}

// A dialog text in the secondary colour.
QLabel* upaDialogText(const QString& text) {
    QLabel* l = ui::text(text, ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()));
    // Lets a long sentence break into lines instead of stretching the dialog to its full width.
    l->setWordWrap(true);
    return l;
}

// The neutral "no" and the danger "yes" (made outside the coroutine that shows them).
std::function<QList<QWidget*>(const DialogRoute<bool>&)> upaDangerActions(QString no, QString yes, QString yesName) {
    // The texts are captured by value because the builder is kept in a std::function and may run
    // after the caller's strings are gone. The buttons copy the route for the same reason: they
    // are tapped later.
    return [no, yes, yesName](const DialogRoute<bool>& route) {
        auto* back = new AppActionButton(no, [route] { route.pop(false); }, AppActionVariant::neutral);
        auto* go = new AppActionButton(yes, [route] { route.pop(true); }, AppActionVariant::danger);
        go->setObjectName(yesName);
        return QList<QWidget*>{back, go};
    };
}

// The report sheet: one row per reason; a tap closes it with the reason's key.
std::function<QWidget*(const DialogRoute<QString>&)> reportSheetBuilder(QString username) {
    // The username is copied into the builder, and the sheet is made without a parent and handed
    // to whoever calls it.
    return [username](const DialogRoute<QString>& route) -> QWidget* {
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("userProfileReportSheet"));
        auto* column = new QVBoxLayout(sheet);
        ui::padding(column, 20, 18, 20, 18);
        column->setSpacing(px(4));
        QVariantMap args;
        args.insert(QStringLiteral("u"), username);
        QLabel* title = ui::text(AppLang::tArgs(QStringLiteral("Segnala @{u}"), args), ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
        // The title contains a username, which must be shown literally and not be read as rich
        // text.
        title->setTextFormat(Qt::PlainText);
        column->addWidget(title);
        column->addSpacing(px(8));
        // Each reason is a pair: the key names the row and becomes the result of the sheet, the
        // label is only translated and shown.
        for (const auto& [key, label] : user_profile::reportReasons()) {
            const TintedBox::Look look = plainTapLook(10);
            auto* row = new TintedBox(look);
            row->setObjectName(QStringLiteral("reportReason-") + key);
            auto* inner = new QVBoxLayout(row);
            ui::padding(inner, 8, 12, 8, 12);
            inner->addWidget(ui::text(AppLang::t(label), ui::TextStyle::of(14, 500, ClientColors::textPrimary())));
            // An own copy of the key for the tap callback, which runs long after the loop and its
            // bindings have ended.
            const QString chosen = key;
            row->setOnTap([route, chosen] { route.pop(chosen); });
            column->addWidget(row);
        }
        return sheet;
    };
}

// A yes/no dialog: the neutral "no" and the danger "yes".
QCoro::Task<bool> askDanger(QWidget* context, QString title, QString text, QString no, QString yes, QString yesName) {
    AppDialogOptions<bool> options;
    options.actionsBuilder = upaDangerActions(no, yes, yesName);
    QLabel* content = upaDialogText(text);
    const std::optional<bool> answer = co_await showAppDialog<bool>(context, title, content, std::move(options));
    // A dialog closed without pressing either button gives no value and counts as "no", so the
    // action goes ahead only after an explicit "yes".
    co_return answer.value_or(false);
}

}  // namespace

void UserProfileScreen::errorToast(std::exception_ptr error, const QString& fallback) {
    // A detail found in the error is shown as it is; the fallback is an untranslated text and goes
    // through AppLang::t here, so callers pass the source string.
    const std::optional<QString> detail = apiErrorDetail(error);
    showAppToast(this, detail ? *detail : AppLang::t(fallback), ToastOptions::errorIf(true));
}

QCoro::Task<void> UserProfileScreen::toggleFollow(bool following) {
    // Until the profile is loaded there is no follow state to change, so the tap is ignored.
    if (!m_profile) co_return;
    QPointer<UserProfileScreen> self(this);
    // What shows follows followChangeProvider (applyFollowChange), the newest tap wins.
    // Named: no temporary lives inside the co_await.
    std::function<void(std::exception_ptr)> refused = [self](std::exception_ptr) {
        // Always this text: the backend's own words are not shown for a follow.
        if (self) showAppToast(self, AppLang::t(QStringLiteral("Operazione non riuscita")), ToastOptions::errorIf(true));
    };
    const QString userId = m_userId;
    QCoro::Task<optimistic::TapOutcome> tapping = tapFollow(m_container, userId, following, std::move(refused));
    co_await std::move(tapping);
}

void UserProfileScreen::applyFollowChange(const FollowChange& change) {
    // The change may concern any person, so only one for this screen's user is applied, and only
    // once the profile is there.
    if (!m_profile || change.userId != m_userId) return;
    // Keeps the count from moving twice for one change. With 12 followers and is_following false,
    // a change to true gives 13; the same change again finds true already stored and returns. A
    // missing is_following counts as false.
    if (m_profile->value(upaL1("is_following")).toBool(false) == change.following) return;
    m_profile->insert(QStringLiteral("is_following"), change.following);
    m_profile->insert(QStringLiteral("follower_count"), upaFollowerCountAfter(*m_profile, change.following));
    rebuildHeader();
}

QCoro::Task<void> UserProfileScreen::messageUser() {
    // One request at a time: further taps are ignored until the flag is cleared after the reply.
    if (m_messaging) co_return;
    m_messaging = true;
    rebuildHeader();
    QPointer<UserProfileScreen> self(this);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    std::optional<QJsonObject> conversation;
    std::exception_ptr failure;
    try {
        conversation = co_await service->openConversationWith(m_userId);
    } catch (...) {
        // The error is stored, not handled here, so that the check for a closed screen and the
        // reset of the flag below serve success and failure alike.
        failure = std::current_exception();
    }
    // The screen can be destroyed while the request runs. From here on members are reached through
    // self only, after this check.
    if (!self) co_return;
    // Cleared before the chat opens: the co_await on the sheet comes last, and a flag reset placed
    // after it would keep the action blocked until that await ended.
    self->m_messaging = false;
    self->rebuildHeader();
    if (failure) {
        self->errorToast(failure, QStringLiteral("Impossibile aprire la conversazione"));
        co_return;
    }
    // The conversation has a value here, because the try block either assigned it or stored a
    // failure, and failures have already returned.
    co_await showChatSheet(self, self->m_container, *conversation);
}

QCoro::Task<void> UserProfileScreen::addFriend() {
    // The flag is shared by adding, accepting and cancelling, so only one friendship request runs
    // at a time.
    if (m_friendBusy) co_return;
    m_friendBusy = true;
    rebuildHeader();
    QPointer<UserProfileScreen> self(this);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    std::exception_ptr failure;
    try {
        co_await service->sendFriendRequest(m_userId);
        if (!self) co_return;
        // The profile is reloaded while the flag is still set, so no second request can start from
        // the old relationship. Being inside the try, an exception from the reload is reported
        // like one from the request.
        co_await self->load();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) self->errorToast(failure, QStringLiteral("Impossibile inviare la richiesta"));
    self->m_friendBusy = false;
    // The header is built again after the flag is cleared; whatever was drawn during the reload
    // still saw it set.
    self->rebuildHeader();
}

QCoro::Task<void> UserProfileScreen::acceptFriendRequest(std::optional<qint64> requestId) {
    if (m_friendBusy) co_return;
    QPointer<UserProfileScreen> self(this);
    // Without a request id there is nothing to answer. The profile is loaded again instead, and
    // the busy flag is left alone.
    if (!requestId) {
        co_await load();
        co_return;
    }
    m_friendBusy = true;
    rebuildHeader();
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    std::exception_ptr failure;
    try {
        // The second argument is the answer: true accepts the request.
        co_await service->respondToFriendRequest(*requestId, true);
        if (!self) co_return;
        co_await self->load();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) self->errorToast(failure, QStringLiteral("Impossibile accettare la richiesta"));
    self->m_friendBusy = false;
    self->rebuildHeader();
}

QCoro::Task<void> UserProfileScreen::cancelFriendRequest(std::optional<qint64> requestId) {
    if (m_friendBusy) co_return;
    QPointer<UserProfileScreen> self(this);
    // As when accepting, a missing id leads to a reload; no question is asked, since no request
    // could be cancelled afterwards.
    if (!requestId) {
        co_await load();
        co_return;
    }
    const QString title = AppLang::t(QStringLiteral("Annullare la richiesta?"));
    const QString text = AppLang::t(QStringLiteral("Annullerai la tua richiesta di amicizia."));
    const QString no = AppLang::t(QStringLiteral("Indietro"));
    const QString yesLabel = AppLang::t(QStringLiteral("Annulla richiesta"));
    const bool yes = co_await askDanger(this, title, text, no, yesLabel, QStringLiteral("userProfileWithdrawConfirm"));
    // The busy flag is not held while the dialog is open, so it is tested again: another
    // friendship action may have started in the meantime. The screen may also have closed.
    if (!self || !yes || self->m_friendBusy) co_return;
    // Set only after the "yes", so that backing out of the dialog leaves the header and the other
    // friendship actions untouched.
    self->m_friendBusy = true;
    self->rebuildHeader();
    const std::shared_ptr<ClientService> service = self->m_container.read(clientServiceProvider);
    std::exception_ptr failure;
    try {
        co_await service->cancelFriendRequest(*requestId);
        if (!self) co_return;
        co_await self->load();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) self->errorToast(failure, QStringLiteral("Impossibile annullare la richiesta"));
    self->m_friendBusy = false;
    self->rebuildHeader();
}

void UserProfileScreen::showSafetyMenu() {
    if (!m_profile || !m_safetyButton) return;
    // This reference is used only before the function returns. What the menu needs later is copied
    // into rows and user, because the profile can change while the menu is open.
    const QJsonObject& p = *m_profile;
    // A flag missing from the profile is read as false, as if that measure were not in force.
    const QList<user_profile::SafetyEntry> entries =
        user_profile::safetyMenu(p.value(upaL1("is_muted_by_me")).toBool(), p.value(upaL1("is_restricted_by_me")).toBool(),
                                 p.value(upaL1("is_blocked_by_me")).toBool());
    QList<AppMenuEntry> rows;
    for (const user_profile::SafetyEntry& e : entries) {
        if (e.key == QLatin1String("report")) rows.append(ctxMenuDivider());
        CtxMenuRowOptions options;
        if (e.red) options.color = ClientColors::danger();
        // The entry's key is the value the menu returns, and handleSafetyAction compares it with
        // fixed strings. A key added to safetyMenu needs a branch there too, otherwise choosing it
        // does nothing.
        AppMenuEntry row = ctxMenuRow(AppLang::t(e.label), e.key, options);
        row.height = 48;
        rows.append(row);
    }
    const QString user = p.value(upaL1("username")).toString();
    QPointer<UserProfileScreen> self(this);
    // The lambda captures nothing on purpose: the closure is a temporary that dies at the end of
    // this statement, while the coroutine is still waiting for the menu. Parameters are copied
    // into the coroutine frame and stay valid.
    platform::runDetached([](QPointer<UserProfileScreen> page, QList<AppMenuEntry> menu, QString username) -> QCoro::Task<void> {
        if (!page || !page->m_safetyButton) co_return;
        const QRect at = menuBelow(page->m_safetyButton);
        const std::optional<QVariant> choice = co_await showAppMenu(page->m_safetyButton, menu, at);
        // Closing the menu without a choice ends here, as does a screen destroyed while it was
        // open.
        if (!page || !choice) co_return;
        co_await page->handleSafetyAction(choice->toString(), username);
    }(self, rows, user));
}

QCoro::Task<void> UserProfileScreen::handleSafetyAction(QString action, QString username) {
    QPointer<UserProfileScreen> self(this);
    // Reporting has its own sheet, request and messages, and changes nothing in the profile, so it
    // skips the reload below.
    if (action == QLatin1String("report")) {
        co_await reportUser(username);
        co_return;
    }
    // Only blocking asks first. The other measures are sent as soon as they are chosen.
    if (action == QLatin1String("block")) {
        QVariantMap args;
        args.insert(QStringLiteral("u"), username);
        const QString title = AppLang::tArgs(QStringLiteral("Bloccare @{u}?"), args);
        const QString text =
            AppLang::t(QStringLiteral("Non vedrete più i contenuti l'uno dell'altro. Verrai anche rimosso dalla lista amici."));
        const QString no = AppLang::t(QStringLiteral("Annulla"));
        const QString yesLabel = AppLang::t(QStringLiteral("Blocca"));
        const bool yes = co_await askDanger(this, title, text, no, yesLabel, QStringLiteral("userProfileBlockConfirm"));
        if (!self || !yes) co_return;
    }
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString id = m_userId;
    std::exception_ptr failure;
    try {
        // An action that matches none of these names leaves at the final else: no request, no
        // reload and no message.
        if (action == QLatin1String("mute")) co_await service->muteUser(id);
        else if (action == QLatin1String("unmute")) co_await service->unmuteUser(id);
        else if (action == QLatin1String("restrict")) co_await service->restrictUser(id);
        else if (action == QLatin1String("unrestrict")) co_await service->unrestrictUser(id);
        else if (action == QLatin1String("block")) co_await service->blockUser(id);
        else if (action == QLatin1String("unblock")) co_await service->unblockUser(id);
        else co_return;
        if (!self) co_return;
        // Only the measures that hide posts refresh the feeds. For example, "mute" calls muteUser,
        // refreshes the feeds and reloads the profile, while "unmute" calls unmuteUser and goes
        // straight to the reload.
        if (action == QLatin1String("block") || action == QLatin1String("mute") || action == QLatin1String("restrict")) {
            // Every feed and post list reloads without the person's posts.
            self->m_container.invalidate(communityFeedProvider);
            bumpTick(self->m_container, communityPostsRevisionProvider);
        }
        co_await self->load();
    } catch (...) {
        failure = std::current_exception();
    }
    // Success needs no message, since the reload has already run; a failure of the request or of
    // the reload gets the toast.
    if (!self || !failure) co_return;
    self->errorToast(failure, QStringLiteral("Errore. Riprova."));
}

QCoro::Task<void> UserProfileScreen::reportUser(QString username) {
    QPointer<UserProfileScreen> self(this);
    std::function<QWidget*(const DialogRoute<QString>&)> build = reportSheetBuilder(username);
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.shapeRadius = 20;
    const QColor background = ClientColors::surface();
    const std::optional<QString> reason = co_await showAppBottomSheet<QString>(this, build, background, options);
    // A sheet closed without picking a reason sends nothing and shows nothing.
    if (!self || !reason) co_return;
    const std::shared_ptr<ClientService> service = self->m_container.read(clientServiceProvider);
    std::exception_ptr failure;
    try {
        // The backend receives the reason's key, which does not depend on the language of the app,
        // and not the translated label.
        co_await service->reportUser(self->m_userId, *reason);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // The failure branch returns, so the thanks below appear only after the request has gone
    // through.
    if (failure) {
        self->errorToast(failure, QStringLiteral("Impossibile inviare la segnalazione"));
        co_return;
    }
    showAppToast(self, AppLang::t(QStringLiteral("Segnalazione inviata. Grazie.")));
}
