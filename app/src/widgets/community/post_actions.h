#pragma once
// The small pieces every place that shows a post uses: the options menu of
// a post ("Statistiche", "Elimina post"), the delete confirmation, sharing a
// post's public link and recording the share, the notice after a save, and
// the type tag at the right of a post's author line.

#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class ClientService;
class QWidget;
struct AppMenuEntry;
namespace core {
class ProviderContainer;
}

namespace post_actions {

// The menu values.
inline constexpr const char* kInsights = "insights";
inline constexpr const char* kDelete = "delete";

// "Statistiche", a divider, "Elimina post" in red.
QList<AppMenuEntry> postOptionsItems();
// Opens the options at a global position; "insights" opens the post's
// statistics, "delete" asks and, confirmed, runs onDelete.
QCoro::Task<void> showPostOptions(QWidget* context, core::ProviderContainer& container, QJsonObject post,
                                  QPoint globalPosition, std::function<void()> onDelete);
// "Eliminare il post?": true only for "Elimina".
QCoro::Task<bool> confirmDeletePost(QWidget* context);

// The share channel recorded for an answer of the share-target dialog.
QString shareChannelFor(const QString& answer);
// Shares the post's "share_url" through the share-target dialog and records
// the share (without waiting); "Link non disponibile" without a link.
QCoro::Task<void> sharePost(QWidget* context, QJsonObject post, std::shared_ptr<ClientService> service);
// POST "/api/community/posts/<id>/share" {"channel"}; only with a service and
// a post id; every failure is ignored.
QCoro::Task<void> recordShare(std::shared_ptr<ClientService> service, QJsonObject post, QString channel);

// "Post salvato" with "Vedi salvati": a client's own profile on its saved
// posts tab; every other role the saved posts page.
void showPostSavedSnack(QWidget* context, core::ProviderContainer& container);

// The "PROMO" / "EVENTO" / "SFIDA" pill, or nullptr for other types.
QWidget* postTypeTag(const QString& postType, QWidget* parent = nullptr);

}  // namespace post_actions
