/*
 * Thin coroutine wrappers that give callers one namespace for opening the community's sheets. Each
 * awaits the global function of the same name and finishes when that one does, turning arguments
 * or results into the simpler forms declared in the header. They share no state and can be called
 * in any order.
 */
#include "widgets/community/community_openers.h"

#include "widgets/card_payments/promo_detail_sheet.h"
#include "widgets/chat/chat_post_share.h"
#include "widgets/chat/diet_import_sheet.h"
#include "widgets/chat/plan_import_sheet.h"
#include "widgets/community/banner_composer_sheet.h"
#include "widgets/community/event_detail_sheet.h"

namespace community_open {

// The leading :: on the inner call is required: unqualified, the name would find this wrapper
// first and it would call itself.
QCoro::Task<void> showEventDetailSheet(QWidget* context, core::ProviderContainer& container, QJsonObject post) {
    QCoro::Task<void> showing = ::showEventDetailSheet(context, container, post);
    co_await std::move(showing);
}

QCoro::Task<void> showPromoDetailSheet(QWidget* context, core::ProviderContainer& container, QJsonObject post) {
    QCoro::Task<void> showing = ::showPromoDetailSheet(context, container, post);
    co_await std::move(showing);
}

QCoro::Task<bool> showBannerComposerSheet(QWidget* context, core::ProviderContainer& container,
                                          std::optional<QJsonObject> editPost) {
    // editPost is moved on because nothing here reads it afterwards.
    QCoro::Task<std::optional<bool>> showing = ::showBannerComposerSheet(context, container, std::move(editPost));
    const std::optional<bool> done = co_await std::move(showing);
    // A sheet that ends without an answer counts as false, so callers can't tell it from an
    // explicit false.
    co_return done.value_or(false);
}

QCoro::Task<void> sendPostToChat(QWidget* context, core::ProviderContainer& container, QJsonObject post,
                                 std::function<void()> onShareLink) {
    // With no context the coroutine ends here, before the chat sheet is asked for.
    if (!context) co_return;
    co_await ::sendPostToChat(context, container, post, onShareLink);
}

QCoro::Task<bool> showPlanImportSheet(QWidget* context, core::ProviderContainer& container, bool canSave, QString type,
                                      QString postId, std::optional<QJsonObject> seedDetail, std::optional<QString> seedName,
                                      std::function<void(const QJsonObject&)> onSavedGoEdit) {
    PlanImportArgs args;
    args.canSave = canSave;
    args.type = type;
    // An empty id leaves args.postId at its default instead of storing an empty string.
    if (!postId.isEmpty()) args.postId = postId;
    args.seedDetail = seedDetail;
    args.seedName = seedName;
    args.onSavedGoEdit = onSavedGoEdit;
    const bool saved = co_await ::showPlanImportSheet(context, container, args);
    co_return saved;
}

QCoro::Task<bool> showDietImportSheet(QWidget* context, core::ProviderContainer& container, bool canSave,
                                      QString postId) {
    // No value on purpose: this opener is handed a post id only.
    const std::optional<QString> noMessage;
    const std::optional<QString> post = postId;
    const bool saved = co_await ::showDietImportSheet(context, container, canSave, noMessage, post);
    co_return saved;
}

}  // namespace community_open
