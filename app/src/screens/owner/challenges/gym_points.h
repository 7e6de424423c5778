#pragma once
// The gym's points, out of which the prizes of its challenges are paid: the
// balance chip of the challenges screen and the purchase of a points pack
// ("Punti palestra"). The payment runs on the checkout page in the system
// browser, paid once whatever is lost on the way (runKeptPurchase,
// widgets/card_payments/purchase_flow.h): the checkout of a pack is asked for
// under one idempotency key, kept in the session's money intents until the
// pack's points show on the balance. A lost reply, a time-out or a 5xx shows
// "Esito non confermato" with "Verifica", never a failure, and while the
// request is on the wire nothing closes the sheet or the page.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "widgets/focus_mark.h"

namespace core {
class ProviderContainer;
}
class QLabel;

namespace gym_points {

// The muted line under a pack's points: its label when not empty, then
// "€4.00 / 1000" when "points" and "price_eur" are numbers and the points
// are above 0, joined by " · ".
QString packLine(const QJsonObject& pack);
// "5000 punti" (the value as it comes).
QString packTitle(const QJsonObject& pack);
// "€" and "price_eur" as it comes.
QString packPriceText(const QJsonObject& pack);
// The money intent of buying the pack for the gym: "purchase/gym-points/<gym>/<pack>".
QString intentOf(const QString& gymId, const QString& packKey);
// Whether a pack of `points` reads as paid: the balance grew by at least the
// pack's points since `before` (read when its checkout was first asked for).
bool pointsArrived(qint64 before, qint64 now, qint64 points);

}  // namespace gym_points

// A 32 px pill: the points icon, the balance ("…" until it is known, also
// after a failed read) and a small chevron. Reads the balance once, when
// it is created; a tap runs the given action.
class GymPointsChip : public FocusPressable {
    Q_OBJECT
public:
    GymPointsChip(core::ProviderContainer& container, std::function<void()> onTap, QWidget* parent = nullptr);
    std::optional<qint64> balance() const { return m_balance; }
    QString shownText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> load();
    core::ProviderContainer& m_container;
    std::optional<qint64> m_balance;
};

// The purchase: reads the balance and the packs, then shows them on a page
// pushed in place (windows wider than 1024 px) or in a bottom sheet; completes
// when it is closed.
QCoro::Task<void> showBuyGymPointsSheet(QWidget* context, core::ProviderContainer& container);

// The content of the purchase: the balance card and one card per pack.
class GymPointsBody : public QWidget {
    Q_OBJECT
public:
    GymPointsBody(core::ProviderContainer& container, qint64 balance, QList<QJsonObject> packs, QWidget* parent = nullptr);
    ~GymPointsBody() override;
    // The key of the pack being bought, or none.
    std::optional<QString> buying() const { return m_buying; }
    qint64 balance() const { return m_balance; }
    // One purchase at a time: a tap while one runs does nothing.
    QCoro::Task<void> buy(QJsonObject pack);

private:
    void rebuildPacks();
    void showBalance(qint64 balance);
    core::ProviderContainer& m_container;
    qint64 m_balance = 0;
    QList<QJsonObject> m_packs;
    std::optional<QString> m_buying;
    QWidget* m_packList = nullptr;
    QLabel* m_balanceLabel = nullptr;
};
