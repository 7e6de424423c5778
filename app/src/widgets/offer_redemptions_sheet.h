#pragma once
// Who redeemed one offer, for the owner: the counts against the offer's
// limit and one row per redemption (person, day, the server's label).
//
//   co_await showOfferRedemptionsSheet(this, container, offerId, title);

#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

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

}  // namespace offer_redemptions

QCoro::Task<void> showOfferRedemptionsSheet(QWidget* context, core::ProviderContainer& container, QString offerId,
                                            std::optional<QString> title);

class OfferRedemptionsBody : public QWidget {
    Q_OBJECT
public:
    OfferRedemptionsBody(core::ProviderContainer& container, QString offerId, std::optional<QString> title, QWidget* parent = nullptr);
    bool loading() const { return m_loading; }
    QCoro::Task<void> _load();

private:
    void rebuild();

    core::ProviderContainer& m_container;
    QString m_offerId;
    std::optional<QString> m_title;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<QJsonObject> m_data;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
};
