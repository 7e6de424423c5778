#pragma once
// The people of a gym as a member sees them (opened from the gym page's
// "Membri"): avatar, name with "Bloccato" for someone the user blocked,
// "Amici" under a friend, and "Vedi". A tap on a member with an id closes
// the sheet and opens that member's profile sheet over the page that
// opened it. The list is GET "/api/client/gym-members" with "gym_id" (the
// gym page passes its "owner_id"); without an id the user's own gym. A
// failed load shows "Nessun membro trovato" like an empty gym. The list is
// read kPageSize members at a time ("offset", "limit") and rows are built as
// the list nears them (kRowsPerStep at a time), so a large gym makes neither
// thousands of rows, nor their picture requests, nor one reply of every
// member at once. The next page is asked for once every row read is built
// and the list's end is near; a page shorter than asked for is the last. A
// failed later page keeps what was read and is asked again at the next
// scroll near the end.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class QScrollArea;
class QVBoxLayout;

namespace core {
class ProviderContainer;
}

class GymMembersContent : public QWidget {
    Q_OBJECT
public:
    GymMembersContent(core::ProviderContainer& container, QWidget* outer, std::optional<QString> gymId, QString gymName,
                      QWidget* parent = nullptr);

    static constexpr int kRowsPerStep = 40;
    static constexpr int kPageSize = 50;

    bool isLoading() const { return m_loading; }
    // A page is on its way (the first one or a later one).
    bool isFetching() const { return m_fetching; }
    bool hasMorePages() const { return m_hasMore; }
    // How many member rows are built.
    int builtRows() const { return m_built; }
    QScrollArea* scroll() const { return m_scroll; }
    const QList<QJsonObject>& members() const { return m_members; }
    // "Membri · {g}", or "Membri Palestra" for a gym without a name.
    static QString titleFor(const QString& gymName);

Q_SIGNALS:
    void shownChanged();

private:
    QCoro::Task<void> load();
    void rebuild();
    // The next page, when every row read is built and none is on its way.
    void maybeFetchMore();
    // Builds the next rows while the list's end is within a screen of view.
    void buildMore();
    QWidget* memberRow(const QJsonObject& member);
    void openMember(const QString& id);

    core::ProviderContainer& m_container;
    QPointer<QWidget> m_outer;
    std::optional<QString> m_gymId;
    QList<QJsonObject> m_members;
    bool m_loading = true;
    QVBoxLayout* m_list = nullptr;
    QScrollArea* m_scroll = nullptr;
    int m_built = 0;
    bool m_fetching = false;
    bool m_hasMore = true;
    QSet<QString> m_seenIds;
};

QCoro::Task<void> showGymMembersSheet(QWidget* context, core::ProviderContainer& container, std::optional<QString> gymId,
                                      QString gymName);
