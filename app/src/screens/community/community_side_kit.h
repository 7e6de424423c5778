#pragma once
// Small pieces the community's side screens (reels, saved posts, hashtag
// feeds, post statistics) share: a label that never reads its text as
// markup (names, captions and comments come from other people), the
// flat accent text button of their empty and error states, and the post
// lists they read page by page with a cursor.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QObject;
class QPushButton;
class QScrollBar;
class QWidget;
namespace ui {
struct TextStyle;
}

namespace community_side {

// A label in a style whose text is shown as written (Qt::PlainText).
QLabel* plainText(const QString& text, const ui::TextStyle& style);
// A flat button of accent text ("Riprova", "Rimuovi filtri"); onTap runs while context lives.
QPushButton* textButton(const QString& label, const QString& objectName, std::function<void()> onTap, QObject* context);

// A post list read page by page: {"posts", "next_cursor", "has_more"}
// replies appended in order, one page request at a time, and a restart
// (refresh, other filters) that voids the answer of a request still running.
struct PostPages {
    // Reads the page after a cursor (none: the first page); may throw.
    using Fetch = std::function<QCoro::Task<QJsonObject>(std::optional<QString> cursor)>;

    QList<QJsonObject> posts;
    std::optional<QString> nextCursor;
    bool hasMore = true;
    bool loading = false;
    std::optional<QString> error;  // the last page's failure
    std::exception_ptr failure;    // the same failure itself, for the words of a time-out
    quint64 generation = 0;

    // "list" (any post), "loading", "error" or "empty".
    QString shownBody() const;
    // Forgets every page: the next read starts again from the first.
    void restart();
    // Appends a reply's posts (entries that are not maps skipped) and takes its cursor.
    void take(const QJsonObject& reply);
    // Whether the next page is wanted: more to read, none being read, and the
    // scroll position within nearEndPx of the end, or the list not filling its
    // view (no failure waiting for "Riprova").
    bool wantsMoreAt(const QScrollBar* bar, int nearEndPx) const;
    // Reads the next page unless one is being read or there is none; changed
    // runs when the state moves (loading, page in, failure) while owner lives,
    // the only one that holds these pages.
    QCoro::Task<void> loadNext(QObject* owner, Fetch fetch, std::function<void()> changed);
};

// What closes a post list while more pages are there: a spinner while one
// is read, else the page's failure with "Riprova" (retry clears the failure
// first); none without more pages. Names are objectPrefix + "FooterError"
// and + "FooterRetry".
QWidget* pagesFooter(PostPages& pages, const QString& objectPrefix, std::function<void()> retry, QObject* context);

}  // namespace community_side
