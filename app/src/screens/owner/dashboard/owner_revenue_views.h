#pragma once
// The owner dashboard's operations zone and its revenue sheets.
//
// - The zone: "Operazioni" with the month card (the month's revenue, the
//   active subscriptions, members and staff; a tap opens the current month)
//   and, with a revenue history, the trend card (a tap opens the history).
// - The current month ("Ricavi del mese"): the total, the online and cash
//   cards (side by side when wider than 560 px, else stacked; a tap opens the
//   payments of that source), the revenue by plan and the net after the
//   trainers' commissions; "Registra" in the manual payment mode.
// - The history ("Andamento ricavi"): the period's total, average and peak,
//   the trend chart and the month-by-month list, newest first.
// Both sheets are centred dialogs at most 640 px wide on windows from 600 px,
// bottom sheets below. Everything shown is the dashboard state's; closing
// the payments, or recording a payment, reloads the bundle.

#include "models/owner_dashboard_bundle.h"
#include "widgets/desk/payments_detail_sheet.h"

#include <QList>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

class OwnerDashboardContext;
class QLabel;


// The zone; the two actions open the sheets.
// previousHistory: the months the zone showed before this build (its trend
// chart moves from there to the new figures).
QWidget* buildOperationsZone(OwnerDashboardContext& context, std::function<void()> openMonth,
                             std::function<void()> openHistory, const QList<RevenueMonth>& previousHistory = {});
// The zone built by buildOperationsZone shows the context's bundle now: the
// month's figures take their new texts and the trend chart its new months
// (moving from previousHistory), every widget kept. False when the zone
// cannot follow in place (the trend card comes or goes): build it afresh.
bool updateOperationsZone(QWidget* zone, OwnerDashboardContext& context, const QList<RevenueMonth>& previousHistory);
// One label-and-value row of the month card.
QWidget* _buildMetricRow(const QString& label, const QString& value);

QCoro::Task<void> showCurrentMonthSheet(OwnerDashboardContext& context);
// Nothing when the history is empty.
QCoro::Task<void> showRevenueHistorySheet(OwnerDashboardContext& context);
// The payments of one source; afterwards the bundle is fetched again.
QCoro::Task<void> openPaymentsDetail(OwnerDashboardContext& context, PaymentsSource source);


// The month-by-month list, newest first: the month's name and change, the
// total, a bar in proportion to the largest month split by source, and
// chips per source ("Nessun ricavo" for an empty month).
class MonthlyRevenueList : public QWidget {
    Q_OBJECT
public:
    explicit MonthlyRevenueList(QList<RevenueMonth> history, QWidget* parent = nullptr);
    const QList<RevenueMonth>& history() const { return m_history; }
    int rowCount() const;

private:
    QList<RevenueMonth> m_history;
};

// The month list's bar: the filled share and its three segment weights.
struct RevenueBar {
    double fill = 0;       // 0..1 of the track
    QList<int> weights;    // online, cash, appointments + nutrition (0: no segment)
    static RevenueBar of(const RevenueMonth& month, qint64 maxTotalCents);
};
