#pragma once
// The dashboard's panel "Dalla community": the first three readable posts
// of the client's gym feed (or of the global feed without a gym), each
// opening its post page, and a link to the community tab.

#include "core/provider.h"
#include "core/wall_clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

namespace core {
class ProviderContainer;
}
class HomePanelHost;

// By scope ("local" or "global"): the first three previewable posts of the
// feed's first page. Dropped when no longer watched.
extern const core::FutureProviderFamily<QList<QJsonObject>, QString> homeFeedPreviewProvider;

// The previewable posts of a page, at most three, in feed order.
QList<QJsonObject> homeFeedPreview(const QList<QJsonObject>& posts);
// Not a banner, quest or challenge, and with text or an image.
bool homePostPreviewable(const QJsonObject& post);
// The gym's name for a gym post, else the author's user name.
QString homePostAuthor(const QJsonObject& post);
// "ora", "5 min", "3 h", "2 g" / "2 d", or day and short month.
QString homeTimeAgo(const QString& stamp, const QDateTime& now = core::currentDateTime());

class HomeCommunityPanel : public QWidget {
    Q_OBJECT
public:
    HomeCommunityPanel(core::ProviderContainer& container, bool isLocal, QWidget* parent = nullptr);
    QString scope() const { return m_isLocal ? QStringLiteral("local") : QStringLiteral("global"); }
    // Sets the community's pending tab (given, or the own feed's) and goes to "/community".
    void openCommunity(std::optional<int> tab = std::nullopt);

private:
    void rebuild();
    core::ProviderContainer& m_container;
    bool m_isLocal;
    HomePanelHost* m_host;
};
