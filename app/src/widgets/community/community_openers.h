#pragma once
// The community's own sheets, opened from its feeds and from the features
// that show posts: the banner composer, an event's and a promotion's
// detail, sending a post to a chat, and importing a shared plan or diet.
// The public pages a tap leads to (profiles, the gym page, the post page,
// comments …) are opened through widgets/shell/page_openers, which this
// header brings along.

#include "widgets/shell/page_openers.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;
namespace core {
class ProviderContainer;
}

namespace community_open {

QCoro::Task<void> showEventDetailSheet(QWidget* context, core::ProviderContainer& container, QJsonObject post);
QCoro::Task<void> showPromoDetailSheet(QWidget* context, core::ProviderContainer& container, QJsonObject post);
// True after a banner was published or saved.
QCoro::Task<bool> showBannerComposerSheet(QWidget* context, core::ProviderContainer& container,
                                          std::optional<QJsonObject> editPost);
// A post's send button: the chats to send it to, with a note, or "Copia
// link" and "Condividi" (runs onShareLink while the context is shown).
QCoro::Task<void> sendPostToChat(QWidget* context, core::ProviderContainer& container, QJsonObject post,
                                 std::function<void()> onShareLink);
// True when the sheet saved the plan.
QCoro::Task<bool> showPlanImportSheet(QWidget* context, core::ProviderContainer& container, bool canSave, QString type,
                                      QString postId, std::optional<QJsonObject> seedDetail, std::optional<QString> seedName,
                                      std::function<void(const QJsonObject&)> onSavedGoEdit = {});
QCoro::Task<bool> showDietImportSheet(QWidget* context, core::ProviderContainer& container, bool canSave,
                                      QString postId);

}  // namespace community_open
