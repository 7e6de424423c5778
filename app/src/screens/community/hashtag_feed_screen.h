#pragma once
// The posts of one hashtag, 20 to a page as the list scrolls, with a filter
// bar (order: "Rilevanti" or "Recenti"; scope: "Tutti", "Palestra",
// "Globale"; "Con foto"), every tap on a chip reloading from the first
// page. The title turns into a search that jumps to another hashtag (the
// new feed takes this page's place). Rows are compact read-only tiles whose
// own hashtags open further feeds.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

#include "screens/community/community_side_kit.h"

namespace core {
class ProviderContainer;
}
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;

namespace hashtag_feed {
inline constexpr int kPageSize = 20;
// A searched tag: "#" and characters outside A-Z, a-z, 0-9 and "_" removed,
// lower case; none when shorter than 2 characters.
std::optional<QString> normalisedTag(const QString& typed);
// "ora", "5m fa", "3h fa", "2g fa", else the UTC "4 mar"; empty for no or an unreadable time.
QString timeLabel(const QString& createdAt, const QDateTime& nowUtc);
}  // namespace hashtag_feed

class HashtagFeedScreen : public QWidget {
    Q_OBJECT
public:
    HashtagFeedScreen(core::ProviderContainer& container, QString tag, QWidget* parent = nullptr);

    const QString& tag() const { return m_tag; }
    const QList<QJsonObject>& posts() const { return m_pages.posts; }
    bool loading() const { return m_pages.loading; }
    bool hasMore() const { return m_pages.hasMore; }
    const QString& ranking() const { return m_ranking; }
    const QString& scope() const { return m_scope; }
    bool withImage() const { return m_withImage; }
    bool filtersActive() const;
    bool searching() const { return m_searching; }
    QLineEdit* searchField() const { return m_search; }
    // "loading", "error", "empty" or "list".
    QString shownBody() const;
    QStringList chipLabels() const;
    QWidget* chip(const QString& label) const;

    QCoro::Task<void> loadMore();
    QCoro::Task<void> refresh();
    void setRanking(const QString& ranking);
    void setScope(const QString& scope);
    void toggleWithImage();
    void clearFilters();
    void openSearch();
    void closeSearch();
    // Searching: another tag replaces this page; the same tag closes the search.
    void switchTag(const QString& typed);
    void onScroll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilters(std::function<void()> change);
    void render();
    void renderTitle();
    void refreshChips();

    core::ProviderContainer& m_container;
    QString m_tag;
    community_side::PostPages m_pages;  // a refresh restarts it; older answers are dropped
    bool m_searching = false;
    QString m_ranking = QStringLiteral("smart");
    QString m_scope = QStringLiteral("all");
    bool m_withImage = false;
    QStackedWidget* m_title = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_searchActions = nullptr;
    QWidget* m_searchButton = nullptr;
    QList<QWidget*> m_chips;
    QScrollArea* m_scroll = nullptr;
};
