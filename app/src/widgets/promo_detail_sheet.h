#pragma once
// One community post of the promotional kinds (a promotion, an event, a
// quest, a photo or a notice) in a tall sheet: the badge with the time left
// (kept current every 60 s on the program clock), the title and body, the
// offer, the author; "Riscatti" for an owner when the post carries an offer.
//
//   co_await showPromoDetailSheet(this, container, post);

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;
namespace core {
class ClockTimer;
class ProviderContainer;
}

namespace promo_detail {

struct BadgeStyle {
    QString text;   // "PROMO", "EVENTO", "QUEST", "FOTO", "AVVISO"
    QColor color;   // invalid: the accent colour
    QString icon;   // the icon set's name
    QString extra;  // "Scade fra 2g 5h", "12/05 · 18:30", "+50 XP"; empty for none
};
// The expiry of a promotion: a time without a zone is UTC; none when unreadable.
std::optional<QDateTime> expiryOf(const QJsonValue& value);
// "2g", "2g 5h", "3h 12min", "45min", "<1min"; "scaduta" below zero.
QString remainingText(qint64 remainingMs);
BadgeStyle styleFor(const QJsonObject& post, const QDateTime& nowUtc);

struct Header {
    QString title;
    QString body;
    QString imageUrl;
    QString blurhash;
    BadgeStyle badge;
    QString author;
    std::optional<QString> offerId;
};
Header headerOf(const QJsonObject& post, const QDateTime& nowUtc);

}  // namespace promo_detail

QCoro::Task<void> showPromoDetailSheet(QWidget* context, core::ProviderContainer& container, QJsonObject post);

class PromoDetailSheet : public QWidget {
    Q_OBJECT
public:
    PromoDetailSheet(core::ProviderContainer& container, QJsonObject post, QWidget* parent = nullptr);
    bool refreshes() const { return m_refresh != nullptr; }
    int builds() const { return m_builds; }
    bool viewerIsOwner() const;

private:
    void rebuild();

    core::ProviderContainer& m_container;
    QJsonObject m_post;
    core::ClockTimer* m_refresh = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    int m_builds = 0;
};
