#pragma once
// Who redeemed one offer, for the owner: the counts against the offer's
// limit and one row per redemption (person, day, the server's label).
//
//   co_await showOfferRedemptionsSheet(this, container, offerId, title);

#include <QJsonObject>
#include <QPointer>
#include <QList>
#include <QString>
#include <QWidget>
#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

class QListView;
class QVBoxLayout;
namespace core {
class ProviderContainer;
}

namespace offer_redemptions {

// "1 riscatto su 5", "2 riscatti", "4 riscatti · 1 persona" (missing counts count the entries).
QString summaryLine(const QJsonObject& reply);
// "7 mar 2025" of the time stamp as it states it (UTC for a "Z" time); empty when unreadable.
QString dayText(const QString& stamp);
// "name", else "username", else "Utente".
QString nameOf(const QJsonObject& entry);

// What one redemption row shows.
struct RowText {
    QString name;     // nameOf
    QString initial;  // its first character upper-cased, "?" for none
    QString detail;   // the day and the server's label joined with " · " (empty parts left out)
    QString handle;   // "@" + the username, or empty
    QString pictureUrl;  // the small avatar's address, or empty
};
RowText rowTextOf(const QJsonObject& entry);

}  // namespace offer_redemptions

// The rows in server order, 6 px apart, in a list that draws only the rows in view.
QListView* redemptionsListView(QList<QJsonObject> rows, QWidget* parent = nullptr);

QCoro::Task<void> showOfferRedemptionsSheet(QWidget* context, core::ProviderContainer& container, QString offerId,
                                            std::optional<QString> title);

class OfferRedemptionsBody : public QWidget {
    Q_OBJECT
public:
    OfferRedemptionsBody(core::ProviderContainer& container, QString offerId, std::optional<QString> title, QWidget* parent = nullptr);
    bool loading() const { return m_loading; }
    QCoro::Task<void> _load();
    // The list of rows, once loaded with entries (model/view: only the rows in view are drawn).
    QListView* list() const { return m_list; }
    // Laid out for a window at least 600 px wide: no drag handle, all corners round.
    bool wide() const;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    bool isWide() const;

    core::ProviderContainer& m_container;
    QString m_offerId;
    std::optional<QString> m_title;
    bool m_loading = true;
    std::exception_ptr m_error;  // the failed read, worded by the kit's error view
    std::optional<QJsonObject> m_data;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    QListView* m_list = nullptr;
    QPointer<QWidget> m_watched;
    bool m_builtWide = false;
};
