#pragma once
// The lists of the CRM's Clienti and Abbonamenti tabs: the rows the screen
// holds, searched, limited by the expiry window and sorted, in the CRM list
// panel. The sections fetch nothing and keep only their search text.

#include "widgets/client_record/crm_kit.h"

#include <QCollatorSortKey>
#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace crm_lists {

using RowsByKey = QHash<QString, QList<QJsonObject>>;

struct ListInput {
    QList<QJsonObject> rows;       // shown while nothing is selected
    std::optional<QString> key;    // the selected status or bucket
    RowsByKey rowsByKey;
    bool loading = false;
    std::optional<int> expiryDays;
    bool failed = false;  // the page's lists could not be read: nothing to conclude from an empty one
};

// A row with what its list sorts it by (status or bucket rank, the tie
// between urgent rows, the name's place in the language's order), worked out once for each
// new input, so that a keystroke only filters rows already in order.
struct SortedRow {
    int rank = 0;
    int tie = 0;
    QString lowerName{};
    std::optional<QCollatorSortKey> nameKey{};  // of lowerName
    QJsonObject row{};
    // The searched texts lower-cased, each followed by U+0000: made at the first search.
    mutable std::optional<QString> searchText{};
};
using SortedRows = std::vector<SortedRow>;

// A new input's rows in order.
struct ListOrder {
    SortedRows order;
    SortedRows extras;  // Clienti under "Tutti": the guests and day visitors a search reaches
};

// A subscription row's bucket: its own "bucket", else the key of the list
// it was loaded under (the bundle's lists come without one); empty for the
// rows shown without a selection.
QString subscriptionBucket(const QJsonObject& row, const std::optional<QString>& listKey);

// Clienti: source, guests and day visitors under "Tutti" while searching,
// search, expiry window, sort (status rank, then longest inactive among
// at-risk and churning, then name by character code).
QList<QJsonObject> clientDisplayRows(const ListInput& in, const QString& search, const QDate& today);
// Abbonamenti: source, search, window ("days_remaining" or the end date), sort.
QList<QJsonObject> subscriptionDisplayRows(const ListInput& in, const QString& search, const QDate& today);

// "12g inattivo", or "mai allenato" from 999 days.
QString inactivityText(int daysInactive);
// " · ultimo oggi" / " · ultimo ieri" / " · ultimo 5g fa", empty without "days_since_last_visit".
QString lastVisitPart(const QJsonObject& row);

crm::RowLook clientRowLook(const QJsonObject& row);
crm::RowLook subscriptionRowLook(const QJsonObject& row, const std::optional<QString>& listKey = std::nullopt);

QColor clientPanelAccent(const std::optional<QString>& status);
QColor subscriptionPanelAccent(const std::optional<QString>& bucket);
// An empty list's line; after a failed load it says the list was not read
// ("Nessun cliente a rischio!" would claim what nobody knows).
QString clientEmptyText(const QString& search, std::optional<int> expiryDays, const std::optional<QString>& status, bool failed = false);
QString subscriptionEmptyText(const QString& search, std::optional<int> expiryDays, bool failed = false);

// A list of the screen's rows in the CRM list panel; it keeps its search
// text across new inputs.
class ListSection : public QWidget {
    Q_OBJECT
public:
    // Inputs of at least this many rows are put in order on a worker thread
    // (a large gym's 5,000 clients take longer than a frame to sort): until
    // then the section shows what it showed (and searches that), and the
    // new rows come in a later turn. A shorter input shows in the same turn.
    static constexpr qsizetype kSortedAsideFrom = 500;

    // New rows: put in order once, then shown through the search and the window.
    void setInput(ListInput input);
    // Lets every row go at once (their sorted copies and the panel's too),
    // ahead of a new input in the same turn: the rows of two bundles are
    // never held together. An order still being worked out is dropped.
    void letGo();
    crm::ListPanel* panel() const { return m_panel; }
    QString search() const { return m_search; }
    // Whether an input's rows are being put in order off the UI thread.
    bool sorting() const { return m_sortingAside; }

Q_SIGNALS:
    // An input sorted off the UI thread is shown.
    void sortedInputShown();

protected:
    // How an input is put in order: a plain function of the input and the
    // language (true: English), which may run on a worker thread.
    using SortFn = ListOrder (*)(const ListInput& in, bool english);
    ListSection(const QString& name, crm::ListPanelOptions options, SortFn sort, QWidget* parent);
    // Shows the sorted rows that pass the search and the window.
    virtual void refresh() = 0;
    ListInput m_in;
    ListOrder m_sorted;
    QString m_search;
    crm::ListPanel* m_panel = nullptr;

private:
    SortFn m_sort;
    quint64 m_inputs = 0;  // inputs given so far: an order worked out for an older one is dropped
    bool m_sortingAside = false;
};

// The Clienti list.
class ClientListSection : public ListSection {
    Q_OBJECT
public:
    explicit ClientListSection(std::function<void(const QJsonObject&)> onOpen, QWidget* parent = nullptr);

private:
    void refresh() override;
};

// The Abbonamenti list: nothing at all before a selection with no rows,
// no window and no search.
class SubscriptionListSection : public ListSection {
    Q_OBJECT
public:
    SubscriptionListSection(std::function<void(const QJsonObject&)> onOpen, std::function<void(const QJsonObject&)> onChat,
                            QWidget* parent = nullptr);

private:
    void refresh() override;
};

}  // namespace crm_lists
