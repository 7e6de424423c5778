#pragma once
// A gym banner in memory and in its stored form: the head of a promotion,
// event, news or challenge post and of an offer published to the feed (an
// image under a dark layer, a headline, an optional subhead and an optional
// button whose link opens a page of the app). The banner editor, the banner
// composer and the owner's offer editor all work on one BannerDraft; the
// keys beginning with "banner_" of post and offer maps carry it.
//
// Button links of the app's scheme: "movarafit://gym/me", ".../offers",
// ".../offer/self" (optionally followed by "/checkout" or "/book"),
// ".../event/self"; readers also take a concrete offer or event id in place
// of "self". BannerCtaTargetX::fromUri is the one reader of these links
// (the feed's banner router classifies with it too).
//
// The composer's plain rules live here too (categories, the button targets
// a category offers, the expiry, the offer and edit bodies), so that tests
// and the benchmark reach them without a window.

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// Opaque white, or the colour of a hexadecimal text: "#" optional (the first
// one is removed wherever it stands), six digits RRGGBB (opaque) or eight
// AARRGGBB, upper or lower case; anything else is opaque white.
QColor parseBannerHex(const std::optional<QString>& text);

struct BannerDraft {
    QString headline;
    std::optional<QString> subhead;
    std::optional<QString> ctaLabel;
    std::optional<QString> ctaTarget;
    QColor textColor = QColor(255, 255, 255);
    double overlayOpacity = 0.55;
    double focalX = 0.5;
    double focalY = 0.5;
    double zoom = 1.0;
    std::optional<QByteArray> imageBytes;
    std::optional<QString> imageFilename;
    std::optional<QString> imageUrl;
    std::optional<QString> imageBlurhash;

    // A draft from a post or offer map: absent or null keys take the
    // defaults; "banner_image_url" and "banner_image_blurhash" fall back to
    // "image_url" and "image_url_blurhash" only when absent or null. A value
    // of the wrong kind counts as absent. Nothing is clamped.
    static BannerDraft fromMap(const QJsonObject& map);

    // "#RRGGBB", upper case; alpha is not written.
    QString hexTextColor() const;
    // Picked bytes, or a non-empty image address.
    bool hasImage() const;
};

enum class BannerCtaTarget { none, gymProfile, offers, offerDetail, offerCheckout, bookTrainer, eventRsvp };

namespace BannerCtaTargetX {
// Every target, in display order.
QList<BannerCtaTarget> all();
// The choice chip's label ("Partecipa all'evento" is never translated).
QString label(BannerCtaTarget target);
// The link the editor writes; none for `none`.
std::optional<QString> link(BannerCtaTarget target);
// What a stored link stands for; an unknown link, another scheme and a
// concrete gym link ("movarafit://gym/12") are `none`.
BannerCtaTarget fromUri(const std::optional<QString>& uri);
// The concrete id a link names ("42" of "movarafit://offer/42/book", "self"
// for the forms the program writes); empty without one.
QString idOf(const std::optional<QString>& uri);
// "BannerCtaTarget.offerCheckout".
QString textOf(BannerCtaTarget target);
}  // namespace BannerCtaTargetX

// What the AI coach opens the composer with (every field optional).
struct BannerComposerPrefill {
    std::optional<QString> headline;
    std::optional<QString> subhead;
    std::optional<QString> ctaLabel;
    std::optional<QString> discountType;
    std::optional<double> discountValue;
    std::optional<QString> coupon;
    std::optional<QString> imageUrl;
    std::optional<QString> imagePrompt;
    std::optional<QString> offerTarget;
    std::optional<QString> planId;
    std::optional<QString> trainerId;
    std::optional<bool> firstTimeOnly;

    // From the coach's "prefill" map: numbers and other values under the text
    // keys become text, "discount_value" must be a number, "first_time_only"
    // is true only for the boolean true.
    static BannerComposerPrefill fromMap(const QJsonObject& map);
};

namespace banner_rules {

enum class Category { promo, event, news, challenge };

// "Promo", "Evento", "News", "Sfida" ("Evento" and "Sfida" translated).
QString categoryLabel(Category c);
// "PROMO", "EVENTO", "NEWS", "SFIDA".
QString categoryCapital(Category c);
// Amber, blue, the user's accent, purple.
QColor categoryAccent(Category c);
// The hint under the chips (translated).
QString categoryHint(Category c);
// "promo", "event", "news", "quest".
QString postTypeOf(Category c);
// "promo", "event", "quest" give their category, anything else news.
Category categoryOfPostType(const QString& postType);
// Owners: promo, event, news; everyone else: event, news.
QList<Category> availableCategories(bool owner);
// The button targets a category offers; an owner's promotion follows the offer target.
QList<BannerCtaTarget> availableTargets(Category c, bool owner, const QString& offerTarget);

// The picked file's extension (lower case, "jpg" without a point or a name)
// and the upload type it stands for ("image/png", "image/webp", "image/gif",
// else "image/jpeg"). The upload service checks the bytes as well.
std::pair<QString, QString> uploadTypeOf(const std::optional<QString>& fileName);

// The expiry typed as "YYYY-MM-DD HH:MM" (local time): an empty field gives
// now plus 30 days; none when the text does not read.
std::optional<QDateTime> expiryFrom(const QString& typed, const QDateTime& now);
// A moment in UTC as ISO-8601 with the fraction of a second and "Z".
QString isoUtc(const QDateTime& moment);
// A moment as the expiry field shows it: local "YYYY-MM-DD HH:MM".
QString expiryFieldText(const QDateTime& moment);

// The decimal typed as a discount: point or comma, blanks around it; none when it does not read.
std::optional<double> readDecimal(const QString& typed);
// A whole number typed as a limit; none when it does not read.
std::optional<qint64> readWholeNumber(const QString& typed);

// The note under the offer's plan choice.
QString offerDurationHint(const QString& discountKind, const std::optional<QJsonObject>& plan);

// What the owner typed into the offer form.
struct OfferForm {
    QString discountKind = QStringLiteral("percent");  // "percent", "fixed", "free"
    QString discountText;
    QString couponText;
    QString limitText;
    QString target = QStringLiteral("plan");  // "plan", "trainer", "mixed"
    std::optional<QString> planId;
    QList<QString> trainerIds;  // in the order chosen
    bool firstTimeOnly = false;
    bool optionsFailed = false;
};
// The offer POST body, or the refusal's text (the first failed check, in
// order: the value, above 100 percent, the coupon, the limit, the trainers,
// the plan).
struct OfferBody {
    std::optional<QJsonObject> body;
    QString refusal;
};
OfferBody offerBody(const OfferForm& form, const BannerDraft& draft, const QString& headline, const QString& imageUrl);

// What an edit of a banner post sends: the trimmed headline as "content" and
// "banner_headline", the banner's texts and overlay (null for none),
// "image_url" only after an upload, and the schedule keys only when given.
struct EditSchedule {
    std::optional<QString> expiresAt;
    std::optional<QString> eventDate;
    std::optional<QString> eventTime;
    std::optional<QString> eventLocation;
};
QJsonObject editBody(const BannerDraft& draft, const QString& headline, const std::optional<QString>& uploadedUrl,
                     const EditSchedule& schedule);

}  // namespace banner_rules
