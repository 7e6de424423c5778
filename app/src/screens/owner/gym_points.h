#pragma once
// The gym's points, out of which the prizes of its challenges are paid: the
// balance chip of the challenges screen and the purchase of a points pack
// ("Punti palestra"). The payment runs on the checkout page in the system
// browser; the address is opened only through openWebLink (https, or http on
// the loopback host), anything else says "Pagamento non disponibile".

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
// "5.000 punti": a whole number of points with its thousands dot, any
// other value as it comes.
QString packTitle(const QJsonObject& pack);
// "€" and "price_eur" as it comes.
QString packPriceText(const QJsonObject& pack);
// What a checkout answer leads to: the address to open, or none when it
// is missing, empty or not a web address the program opens.
std::optional<QString> checkoutAddress(const std::optional<QString>& answer);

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
    // The key of the pack being bought, or none.
    std::optional<QString> buying() const { return m_buying; }
    QCoro::Task<void> buy(QJsonObject pack);

private:
    void rebuildPacks();
    core::ProviderContainer& m_container;
    QList<QJsonObject> m_packs;
    std::optional<QString> m_buying;
    QWidget* m_packList = nullptr;
};
