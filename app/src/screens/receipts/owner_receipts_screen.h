#pragma once
// The archive of the receipts the gym issued ("Ricevute"), a full page from
// the staff settings' "Gestione" (and the owner's settings): the whole list
// read once (GET "/api/owner/receipts", the answer read on a worker under
// the loader), filtered here by year, month or a
// date range ("Personalizzato", the kit's date range picker), one row per
// receipt in a list view. A tap downloads the receipt's PDF under the
// receipt loader and opens the preview; a long press (or the context menu)
// asks "Eliminare ricevuta?" and deletes it; Stripe receipts are refused at
// once. A refused delete keeps the list and says why. Pulling the list down
// past its top (the wheel) reads the archive again; the content is at most
// 880 px wide, centred.
//
//   pushRoute<bool>(rootNavigator(), AppAnim::pageRoute(new OwnerReceiptsScreen(container)));

#include "utils/receipt_archive.h"

#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class LoadErrorView;
class QLabel;
class QListView;
class QStackedWidget;
class QHBoxLayout;
class QVBoxLayout;
class ReceiptArchiveModel;
class WheelPullRefresh;

class OwnerReceiptsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 880;
    static constexpr int kNarrowWidth = 600;

    explicit OwnerReceiptsScreen(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~OwnerReceiptsScreen() override;

    // The space on each side of the content for a window width: 16 px
    // (narrow) or 24 px, or more so that the content is 880 px at most.
    static int sidePadding(int width);
    // Rows in their compact form: a content narrower than 560 px.
    bool compactRows() const;
    WheelPullRefresh* pullRefresh() const { return m_pull; }

    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    const QList<ArchiveReceipt>& receipts() const { return m_receipts; }
    const ReceiptFilter& filter() const { return m_filter; }
    // The receipts shown, in list order.
    QList<ArchiveReceipt> shownReceipts() const;
    QString countText() const;
    QListView* listView() const { return m_list; }

    QCoro::Task<void> _load();
    // Shows a loaded list (what _load does with the backend's answer).
    void showReceipts(QList<ArchiveReceipt> receipts);
    // The chips.
    void selectAll();
    void selectYear(int year);
    void selectMonth(std::optional<int> month);
    void setRange(QDate from, QDate to);
    QCoro::Task<void> _pickCustomRange();
    // A row's tap and long press (its index among the shown receipts).
    QCoro::Task<void> _openReceipt(int shownRow);
    QCoro::Task<void> _onRowLongPress(int shownRow);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refilter();
    void rebuildChips();

    core::ProviderContainer& m_container;
    QList<ArchiveReceipt> m_receipts;
    QList<int> m_shown;
    ReceiptFilter m_filter;
    bool m_loading = true;
    int m_loadSeq = 0;  // the newest read; an older answer is dropped
    bool m_compactRows = false;
    std::optional<QString> m_error;
    ReceiptArchiveModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_emptyText = nullptr;
    LoadErrorView* m_errorView = nullptr;
    QHBoxLayout* m_years = nullptr;
    QHBoxLayout* m_months = nullptr;
    QWidget* m_filterBar = nullptr;
    QWidget* m_monthBar = nullptr;
    QVBoxLayout* m_column = nullptr;
    WheelPullRefresh* m_pull = nullptr;
};
