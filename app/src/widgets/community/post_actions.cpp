/*
 * Holds the actions offered on a community post: the options menu, the delete question, sharing
 * with its record, the toast after saving, and the type tag. The interactive ones are coroutines
 * that wait for a menu, dialog or share answer, and an unanswered one ends the action quietly.
 * Widgets can vanish during such a wait, so a context used afterwards is held in a QPointer.
 * Deleting itself is left to the caller's callback, and a share is recorded only after the user
 * has completed a choice.
 */
#include "widgets/community/post_actions.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "providers/auth_provider.h"
#include "providers/intent_providers.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_toast.h"
#include "widgets/community/community_openers.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/library/plan_share.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace post_actions {

namespace {

// The fully rounded tag: primary fill at 10 %, outline at 35 %, small bold capitals.
class PostTypeTag final : public QLabel {
public:
    PostTypeTag(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setObjectName(QStringLiteral("postTypeTag"));
        ui::TextStyle style = ui::TextStyle::of(10, 800, AppColors::primary());
        style.letterSpacing = 0.6;
        style.apply(this);
        // QLabel lays its text out inside these margins, which leaves room for the rounded ends
        // drawn in paintEvent().
        setContentsMargins(px(8), px(2), px(8), px(2));
        setAlignment(Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = AppColors::primary();
        fill.setAlphaF(0.10);
        QColor edge = AppColors::primary();
        edge.setAlphaF(0.35);
        p.setPen(QPen(edge, 1));
        p.setBrush(fill);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        // The tag's painter must be finished before QLabel opens its own, as a widget takes one
        // painter at a time. The label paints last so that the text lies over the fill.
        p.end();
        QLabel::paintEvent(e);
    }
};

}  // namespace

// The second argument of each row is the value the menu gives back; showPostOptions() compares it
// with the same constants, so a new row needs a branch there.
QList<AppMenuEntry> postOptionsItems() {
    CtxMenuRowOptions stats;
    stats.icon = AppIcons::activity;
    CtxMenuRowOptions remove;
    remove.icon = AppIcons::trash;
    remove.color = ClientColors::danger();
    return {ctxMenuRow(AppLang::t(QStringLiteral("Statistiche")), QString::fromLatin1(kInsights), stats), ctxMenuDivider(),
            ctxMenuRow(AppLang::t(QStringLiteral("Elimina post")), QString::fromLatin1(kDelete), remove)};
}

// The post and the callback are taken by value because they are used after the menu has closed.
// The container is a reference and must live until the task ends.
QCoro::Task<void> showPostOptions(QWidget* context, core::ProviderContainer& container, QJsonObject post,
                                  QPoint globalPosition, std::function<void()> onDelete) {
    if (!context) co_return;
    QPointer<QWidget> guard(context);
    OverlayHost* host = OverlayHost::of(context);
    // The menu is placed in the overlay host's coordinates; without a host the screen position is
    // used unchanged.
    const QPoint at = host ? host->mapFromGlobal(globalPosition) : globalPosition;
    const QList<AppMenuEntry> entries = postOptionsItems();
    // A rectangle of one pixel makes the menu open at the point itself instead of beside a widget.
    const QRect place(at, QSize(1, 1));
    const std::optional<AppMenuConstraints> limits;
    const std::optional<QVariant> chosen = co_await showAppMenu(context, entries, place, limits);
    if (!guard || !chosen) co_return;
    const QString value = chosen->toString();
    if (value == QLatin1StringView(kInsights)) {
        QWidget* shown = guard;
        co_await community_open::openPostInsights(shown, container, post);
        co_return;
    }
    if (value != QLatin1StringView(kDelete)) co_return;
    QWidget* asking = guard;
    const bool confirmed = co_await confirmDeletePost(asking);
    // The guard is tested a second time, since the context may also have gone while the question
    // was open.
    if (guard && confirmed && onDelete) onDelete();
}

QCoro::Task<bool> confirmDeletePost(QWidget* context) {
    if (!context) co_return false;
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Elimina"));
    options.cancelLabel = AppLang::t(QStringLiteral("Annulla"));
    options.danger = true;
    const QString title = AppLang::t(QStringLiteral("Eliminare il post?"));
    const QString text = AppLang::t(QStringLiteral("Il post verrà rimosso dalla community insieme ai suoi commenti. "
                                                   "Questa azione non può essere annullata."));
    const std::optional<bool> answer = co_await showConfirmDialog(context, title, text, options);
    // A dialog closed without an answer counts as no, so nothing is deleted by dismissing it.
    co_return answer.value_or(false);
}

QString shareChannelFor(const QString& answer) {
    // Only the answer "copy" is a copied link; every other answer is recorded as the share sheet.
    return answer == QLatin1StringView("copy") ? QStringLiteral("copy_link") : QStringLiteral("share_sheet");
}

QCoro::Task<void> sharePost(QWidget* context, QJsonObject post, std::shared_ptr<ClientService> service) {
    if (!context) co_return;
    const QString link = posts::text(post, QLatin1StringView("share_url")).trimmed();
    if (link.isEmpty()) {
        showAppToast(context, AppLang::t(QStringLiteral("Link non disponibile")));
        co_return;
    }
    const std::optional<QRect> origin;
    const std::optional<QString> answer = co_await shareTextSmart(context, link, origin);
    // No answer means that nothing was shared, so nothing is recorded.
    if (!answer) co_return;
    // Not awaited: the share is finished for the user, and the record goes on by itself. That is
    // why recordShare() takes its arguments by value and catches its own errors.
    recordShare(service, post, shareChannelFor(*answer));
}

QCoro::Task<void> recordShare(std::shared_ptr<ClientService> service, QJsonObject post, QString channel) {
    try {
        const QString id = posts::postId(post);
        // A post without an id or a missing service is skipped without a log line.
        if (!service || id.isEmpty()) co_return;
        co_await service->recordPostShare(id, channel);
    } catch (...) {
        // A failed record is only logged; it must not disturb a share that has already worked.
        core::logLine(QStringLiteral("[Community] share not recorded: ") + apiErrorText(std::current_exception()));
    }
}

void showPostSavedSnack(QWidget* context, core::ProviderContainer& container) {
    if (!context) return;
    QPointer<QWidget> guard(context);
    // The toast's action may run long after this function has returned, so the container behind
    // this pointer has to outlive the toast; the context is guarded instead.
    core::ProviderContainer* c = &container;
    ToastOptions options;
    options.actionLabel = AppLang::t(QStringLiteral("Vedi salvati"));
    options.onAction = [guard, c] {
        if (!guard) return;
        const std::optional<User> user = c->read(currentUserProvider);
        // Signed-in users of another role get the saved posts opened directly; clients, and the
        // case of no user, go on to the profile page.
        if (user && user->role != QLatin1StringView("client")) {
            community_open::openSavedPosts(guard, *c);
            return;
        }
        // Set before the navigation, so the wanted tab is already known when the profile page
        // opens.
        c->notifier(pendingProfilePostsTabProvider).set(3);
        if (core::Router* router = community_open::routerOf(guard)) router->go(QStringLiteral("/profile"));
    };
    showAppToast(context, AppLang::t(QStringLiteral("Post salvato")), options);
}

QWidget* postTypeTag(const QString& postType, QWidget* parent) {
    const std::optional<QString> tag = posts::postTypeTag(postType);
    // A type without a tag gives nullptr and no empty label, so callers must check before adding
    // the result to a layout.
    if (!tag) return nullptr;
    return new PostTypeTag(*tag, parent);
}

}  // namespace post_actions
