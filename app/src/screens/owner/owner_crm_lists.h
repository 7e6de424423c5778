#pragma once
// The lists of the CRM's Clienti and Abbonamenti tabs: the rows the screen
// holds, searched, limited by the expiry window and sorted, in the CRM list
// panel. The sections fetch nothing and keep only their search text.

#include "widgets/crm_kit.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace crm_lists {

using RowsByKey = QHash<QString, QList<QJsonObject>>;

struct ListInput {
    QList<QJsonObject> rows;       // shown while nothing is selected
    std::optional<QString> key;    // the selected status or bucket
    RowsByKey rowsByKey;
    bool loading = false;
    std::optional<int> expiryDays;
};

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
crm::RowLook subscriptionRowLook(const QJsonObject& row);

QColor clientPanelAccent(const std::optional<QString>& status);
QColor subscriptionPanelAccent(const std::optional<QString>& bucket);
QString clientEmptyText(const QString& search, std::optional<int> expiryDays, const std::optional<QString>& status);
QString subscriptionEmptyText(const QString& search, std::optional<int> expiryDays);

// A list of the screen's rows in the CRM list panel; it keeps its search
// text across new inputs.
class ListSection : public QWidget {
    Q_OBJECT
public:
    void setInput(ListInput input);
    crm::ListPanel* panel() const { return m_panel; }
    QString search() const { return m_search; }

protected:
    ListSection(const QString& name, crm::ListPanelOptions options, QWidget* parent);
    virtual void refresh() = 0;
    ListInput m_in;
    QString m_search;
    crm::ListPanel* m_panel = nullptr;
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
