#pragma once
// The people of a gym as a member sees them (opened from the gym page's
// "Membri"): avatar, name with "Bloccato" for someone the user blocked,
// "Amici" under a friend, and "Vedi" on a member with an id. A tap on such a row (or
// Enter on the current row) closes the sheet and opens that member's
// profile sheet over the page that opened it. The list is GET
// "/api/client/gym-members" with "gym_id" (the gym page passes its
// "owner_id"); without an id the user's own gym. A failed first load shows
// "Nessun membro trovato" like an empty gym.
//
// Model/view: the members are rows of a model painted by a delegate, so a
// large gym makes no widget and no picture request per member; only the
// rows in view are drawn and ask for their pictures. The list is read
// kPageSize members at a time ("offset", "limit"); the next page is asked
// for when the view is within a screen of the list's end (also while the
// list is shorter than its view). A page shorter than asked for is the
// last. A failed later page keeps what was read and shows "Riprova"; it is
// asked again on that tap or at the next scroll, never in a loop.

#include "widgets/json_row_list.h"
#include "widgets/network_image.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class QAbstractScrollArea;
class QListView;

namespace core {
class ProviderContainer;
}

// The name a member row shows: the person's "name", else "first_name" and
// "last_name", else "username" (the row then shows no "@username" line
// under it), else "Utente".
QString gymMemberShownName(const QJsonObject& member);

// The members read so far. DisplayRole: the shown name; AccessibleTextRole:
// the name with what the row says under and beside it.
class GymMembersModel : public JsonRowListModel {
    Q_OBJECT
public:
    using JsonRowListModel::JsonRowListModel;
    void append(const QList<QJsonObject>& rows);
    QVariant data(const QModelIndex& index, int role) const override;
    // A picture arrived: the rows showing it are drawn again.
    void pictureArrived(const QString& url);

protected:
    QString displayText(const QJsonObject& row) const override;
};

class GymMemberRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;  // logical px: 8 + the 44 px avatar + 8
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The pictures of the rows painted: one fetch per address, at the avatar's size.
    mutable PaintedPictures m_pictures;
};

class GymMembersContent : public QWidget {
    Q_OBJECT
public:
    GymMembersContent(core::ProviderContainer& container, QWidget* outer, std::optional<QString> gymId, QString gymName,
                      QWidget* parent = nullptr);

    static constexpr int kPageSize = 50;

    bool isLoading() const { return m_loading; }
    // A page is on its way (the first one or a later one).
    bool isFetching() const { return m_fetching; }
    bool hasMorePages() const { return m_hasMore; }
    // The last later page failed ("Riprova" shows).
    bool pageFailed() const { return m_failed; }
    QListView* listView() const { return m_view; }
    QAbstractScrollArea* scroll() const;
    const QList<QJsonObject>& members() const;
    // The row of the member with that id (invalid when not read).
    QModelIndex indexOf(const QString& id) const;
    // "Membri · {g}", or "Membri Palestra" for a gym without a name.
    static QString titleFor(const QString& gymName);

Q_SIGNALS:
    void shownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> load();
    void refreshShown();
    // The next page, when the view is near the list's end and none is on its
    // way; after a failure only when `retry` (a scroll or "Riprova").
    void maybeFetchMore(bool retry);
    void openRow(const QModelIndex& index);
    void openMember(const QString& id);

    core::ProviderContainer& m_container;
    QPointer<QWidget> m_outer;
    std::optional<QString> m_gymId;
    bool m_loading = true;
    bool m_fetching = false;
    bool m_hasMore = true;
    bool m_failed = false;
    QSet<QString> m_seenIds;
    GymMembersModel* m_model = nullptr;
    QListView* m_view = nullptr;
    RowListBody* m_body = nullptr;
    QWidget* m_retry = nullptr;
    QWidget* m_more = nullptr;
};

QCoro::Task<void> showGymMembersSheet(QWidget* context, core::ProviderContainer& container, std::optional<QString> gymId,
                                      QString gymName);
