#pragma once
// One community post of the promotional kinds (a promotion, an event, a
// quest, a photo or a notice) in a tall sheet: the badge with the time left
// (kept current every 60 s on the program clock), the title and body, the
// offer, the author; "Riscatti" for an owner when the post carries an offer.
// "Applica al prossimo rinnovo" is a money intent ("offer-renewal/<offer>"):
// the sheet holds while it is on its way, and a lost answer is "Esito non
// confermato" with "Verifica" on the button, which asks again under the same
// key.
//
//   co_await showPromoDetailSheet(this, container, post);

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

class AppActionButton;
class AppSvgIcon;
class QScrollArea;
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

// The offer block's money: "49,00 €", "49,90 €"; "$49", "$49.90" for "usd" (any case).
QString priceText(double amount, const QString& currency);
// "-12%" for a percent of 12.5, "-10 €" for an amount of 10 (whole numbers, truncated).
QString discountBadgeText(const QJsonObject& offer);
// "per 3 mesi" above one month; empty otherwise.
QString durationText(const QJsonObject& offer);
// "Già riscattata" or the first-time note by reason and target; empty for none.
QString availabilityNote(const QJsonObject& offer);
// "Applica al prossimo rinnovo" only for a usable plan offer with an id that is not first-time only.
bool showsApplyButton(const QJsonObject& offer);
// The coupon only for a usable offer with a code.
bool showsCoupon(const QJsonObject& offer);
// "/anno" for a yearly plan, else "/mese".
QString planPeriodSuffix(const QJsonObject& plan);
// "/mese", "/3 mesi", "/4 mesi", "/anno" by the offering's interval; empty for others.
QString offeringPeriodSuffix(const QString& interval);
// Posted as the gym or by its owner.
bool isGymAuthorPost(const QJsonObject& post);
// "Visita la palestra" or "Visita il profilo".
QString profileCtaLabel(const QJsonObject& post);
// "real_author_id", else "author_id"; none without either.
std::optional<QString> authorIdOf(const QJsonObject& post);
// The toast of a refused apply: the server's "detail" (or its "message"), else the default text.
QString applyFailureText(std::exception_ptr error);

}  // namespace promo_detail

QCoro::Task<void> showPromoDetailSheet(QWidget* context, core::ProviderContainer& container, QJsonObject post);

class PromoDetailSheet : public QWidget {
    Q_OBJECT
public:
    PromoDetailSheet(core::ProviderContainer& container, QJsonObject post, QWidget* parent = nullptr);
    bool refreshes() const { return m_refresh != nullptr; }
    int builds() const { return m_builds; }
    bool viewerIsOwner() const;
    // Where the profile and chat lead on from once the sheet is closed.
    void setOpener(QWidget* opener);
    bool applied() const { return m_applied; }
    // The money intent of an offer's application to the next renewal.
    static QString applyIntent(const QString& offerId);
    bool couponCopied() const { return m_copied; }
    QSize sizeHint() const override;

private:
    void rebuild();
    QWidget* offerBlock(const QJsonObject& offer, QWidget* parent);
    QWidget* navigationContext() const;
    void copyCoupon(const QString& code);
    QCoro::Task<void> applyToRenewal(QString offerId);
    bool applyUnknown() const;
    void openProfile();
    QCoro::Task<void> openChat();
    void syncCoupon();
    void syncApply();
    void syncChat();

    core::ProviderContainer& m_container;
    QJsonObject m_post;
    core::ClockTimer* m_refresh = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_scrollBody;
    QPointer<QWidget> m_opener;
    QColor m_accent;
    int m_builds = 0;
    bool m_openingChat = false;
    bool m_applyBusy = false;
    bool m_applied = false;
    bool m_copied = false;
    QPointer<AppActionButton> m_applyButton;
    QPointer<QWidget> m_applyNote;
    QString m_applyOfferId;
    QPointer<AppSvgIcon> m_couponIcon;
    QPointer<AppActionButton> m_chatButton;
};
