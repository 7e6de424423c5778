/*
 * Holds the data rules behind the banner composer: reading a stored banner into a draft, mapping
 * button targets to links and back, and checking typed input before a request body is built. A
 * post's map becomes a BannerDraft, which the user edits; offerBody then checks the offer form and
 * combines it with that draft, while editBody writes the changes to an existing post. Colours,
 * dates and links each have a reader and a writer that must agree on one text form. Input that
 * does not read gives a default, no value or a message for the user.
 */
#include "models/banner_draft.h"

#include "config/app_colors.h"
#include "core/json.h"
#include "l10n/app_lang.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace {

using L1 = QLatin1StringView;

// A text under a key; none when absent, null or not a text.
std::optional<QString> bannerText(const QJsonObject& map, const char* key) {
    const QJsonValue v = map.value(L1(key));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// A number under a key, else the default.
double bannerNumber(const QJsonObject& map, const char* key, double fallback) {
    const QJsonValue v = map.value(L1(key));
    return v.isDouble() ? v.toDouble() : fallback;
}

// A text under a key or the fall-back key, the latter only when the first is absent or null.
std::optional<QString> textOrFallback(const QJsonObject& map, const char* key, const char* fallback) {
    const QJsonValue v = map.value(L1(key));
    // A first key holding something other than text gives no value at all and does not reach the
    // fallback. An empty text counts as present too, so it hides the fallback key.
    if (v.isNull() || v.isUndefined()) return bannerText(map, fallback);
    return bannerText(map, key);
}

// Rounds instead of truncating, so a byte that went through QColor's fractions comes back
// unchanged: 128 / 255 times 255 may land just under 128. The clamp keeps the result at two hex
// digits.
int channelByte(double fraction) {
    return std::clamp(int(std::lround(fraction * 255.0)), 0, 255);
}

// link writes this prefix and fromUri and idOf expect it, so links already stored stop being
// recognised if it changes.
const QString kScheme = QStringLiteral("movarafit://");

}  // namespace

// Accepts six digits RRGGBB or eight digits AARRGGBB, with or without "#". Anything else gives
// white, so a draft has a usable text colour even from bad data.
QColor parseBannerHex(const std::optional<QString>& text) {
    const QColor white(255, 255, 255);
    if (!text) return white;
    QString t = text->trimmed();
    const qsizetype hash = t.indexOf(QLatin1Char('#'));
    if (hash >= 0) t.remove(hash, 1);
    // Six digits mean an opaque colour: "#3B82F6" becomes "FF3B82F6", which splits into alpha 255,
    // red 59, green 130 and blue 246.
    if (t.size() == 6) t.prepend(QStringLiteral("FF"));
    if (t.size() != 8) return white;
    bool ok = false;
    const uint value = t.toUInt(&ok, 16);
    if (!ok) return white;
    QColor c;
    // Alpha sits in the top byte of the text but comes last in the call, hence the shift by 24 at
    // the end.
    c.setRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF), int((value >> 24) & 0xFF));
    return c;
}

BannerDraft BannerDraft::fromMap(const QJsonObject& map) {
    BannerDraft d;
    // The headline becomes an empty text when missing, while the other texts stay unset so that
    // they can be written back as null.
    d.headline = bannerText(map, "banner_headline").value_or(QString());
    d.subhead = bannerText(map, "banner_subhead");
    d.ctaLabel = bannerText(map, "banner_cta_label");
    d.ctaTarget = bannerText(map, "banner_cta_target");
    d.textColor = parseBannerHex(bannerText(map, "banner_text_color"));
    // The defaults also replace null and non-numeric values. Numbers are taken as stored, without
    // a range check.
    d.overlayOpacity = bannerNumber(map, "banner_overlay_opacity", 0.55);
    d.focalX = bannerNumber(map, "banner_image_focal_x", 0.5);
    d.focalY = bannerNumber(map, "banner_image_focal_y", 0.5);
    d.zoom = bannerNumber(map, "banner_image_zoom", 1.0);
    // The banner's own key comes first and the post's general image second, so a post without
    // separate banner data still shows its picture.
    d.imageUrl = textOrFallback(map, "banner_image_url", "image_url");
    d.imageBlurhash = textOrFallback(map, "banner_image_blurhash", "image_url_blurhash");
    return d;
}

QString BannerDraft::hexTextColor() const {
    QString out = QStringLiteral("#");
    // Alpha is left out, so a colour read with transparency is written as opaque. Each channel is
    // padded to two digits, without which 5 would give "5" and break the six-digit length
    // parseBannerHex expects.
    for (double f : {textColor.redF(), textColor.greenF(), textColor.blueF()})
        out += QStringLiteral("%1").arg(channelByte(f), 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

// Picked bytes count even before there is a URL; an empty URL counts as no image.
bool BannerDraft::hasImage() const { return imageBytes.has_value() || (imageUrl && !imageUrl->isEmpty()); }

namespace BannerCtaTargetX {

QList<BannerCtaTarget> all() {
    using T = BannerCtaTarget;
    // fromUri walks this list, so a target left out here would no longer be recognised by its
    // exact link.
    return {T::none, T::gymProfile, T::offers, T::offerDetail, T::offerCheckout, T::bookTrainer, T::eventRsvp};
}

QString label(BannerCtaTarget target) {
    switch (target) {
    case BannerCtaTarget::none: return AppLang::t(QStringLiteral("Nessun link"));
    case BannerCtaTarget::gymProfile: return AppLang::t(QStringLiteral("Apri palestra"));
    case BannerCtaTarget::offers: return AppLang::t(QStringLiteral("Vedi offerte"));
    case BannerCtaTarget::offerDetail: return AppLang::t(QStringLiteral("Apri offerta"));
    case BannerCtaTarget::offerCheckout: return AppLang::t(QStringLiteral("Iscriviti con sconto"));
    case BannerCtaTarget::bookTrainer: return AppLang::t(QStringLiteral("Prenota con sconto"));
    case BannerCtaTarget::eventRsvp: return QStringLiteral("Partecipa all'evento");
    }
    return {};
}

// The links contain "self" where a concrete id could stand, so they are the same for every post.
// No link is returned as no value, not as an empty text.
std::optional<QString> link(BannerCtaTarget target) {
    switch (target) {
    case BannerCtaTarget::none: return std::nullopt;
    case BannerCtaTarget::gymProfile: return kScheme + QStringLiteral("gym/me");
    case BannerCtaTarget::offers: return kScheme + QStringLiteral("offers");
    case BannerCtaTarget::offerDetail: return kScheme + QStringLiteral("offer/self");
    case BannerCtaTarget::offerCheckout: return kScheme + QStringLiteral("offer/self/checkout");
    case BannerCtaTarget::bookTrainer: return kScheme + QStringLiteral("offer/self/book");
    case BannerCtaTarget::eventRsvp: return kScheme + QStringLiteral("event/self");
    }
    return std::nullopt;
}

BannerCtaTarget fromUri(const std::optional<QString>& uri) {
    if (!uri) return BannerCtaTarget::none;
    const QString& u = *uri;
    // Exact matches go first, because "gym/me" and "offers" have no prefix rule below. The target
    // none has no link and so equals no text.
    for (BannerCtaTarget t : all())
        if (link(t) == u) return t;
    const QString offer = kScheme + QStringLiteral("offer/");
    // Catches links with a real id: "offer/42/checkout" is offerCheckout, "offer/42/book" is
    // bookTrainer and "offer/42" is offerDetail. The slash in the prefix keeps "offers" out. The
    // endings must be tested before the general case, which would accept all three.
    if (u.startsWith(offer)) {
        if (u.endsWith(QLatin1StringView("/checkout"))) return BannerCtaTarget::offerCheckout;
        if (u.endsWith(QLatin1StringView("/book"))) return BannerCtaTarget::bookTrainer;
        return BannerCtaTarget::offerDetail;
    }
    if (u.startsWith(kScheme + QStringLiteral("event/"))) return BannerCtaTarget::eventRsvp;
    return BannerCtaTarget::none;
}

QString idOf(const std::optional<QString>& uri) {
    if (!uri || !uri->startsWith(kScheme)) return {};
    const QStringList parts = uri->mid(kScheme.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The id is the second path part: "offer/42/checkout" splits into "offer", "42" and "checkout"
    // and gives "42". A link with one part, such as "offers", gives an empty text, and the links
    // built by link give "self" or "me".
    return parts.value(1);
}

QString textOf(BannerCtaTarget target) {
    // Indexed by the enum's numeric value, so the names have to follow its declaration order, and
    // a new target needs its name here or the access runs past the end.
    static const char* const names[] = {"none",          "gymProfile",  "offers",   "offerDetail",
                                        "offerCheckout", "bookTrainer", "eventRsvp"};
    return QStringLiteral("BannerCtaTarget.") + QLatin1String(names[int(target)]);
}

}  // namespace BannerCtaTargetX

BannerComposerPrefill BannerComposerPrefill::fromMap(const QJsonObject& map) {
    // More lenient than bannerText: a value that is not text is converted by json::textOf instead
    // of being dropped, and just null or a missing key counts as unset.
    const auto text = [&map](const char* key) -> std::optional<QString> {
        const QJsonValue v = map.value(L1(key));
        if (v.isNull() || v.isUndefined()) return std::nullopt;
        return json::textOf(v);
    };
    BannerComposerPrefill p;
    p.headline = text("headline");
    p.subhead = text("subhead");
    p.ctaLabel = text("cta_label");
    p.discountType = text("discount_type");
    const QJsonValue value = map.value(L1("discount_value"));
    // The discount must be a real JSON number; a text such as "20" leaves it unset.
    if (value.isDouble()) p.discountValue = value.toDouble();
    p.coupon = text("coupon");
    p.imageUrl = text("image_url");
    p.imagePrompt = text("image_prompt");
    p.offerTarget = text("offer_target");
    p.planId = text("plan_id");
    p.trainerId = text("trainer_id");
    // Nothing but a literal true switches this on, so "true" or 1 keeps the default.
    if (map.value(L1("first_time_only")) == QJsonValue(true)) p.firstTimeOnly = true;
    return p;
}

namespace banner_rules {

QString categoryLabel(Category c) {
    switch (c) {
    case Category::promo: return QStringLiteral("Promo");
    case Category::event: return AppLang::t(QStringLiteral("Evento"));
    case Category::news: return QStringLiteral("News");
    case Category::challenge: return AppLang::t(QStringLiteral("Sfida"));
    }
    return {};
}

QString categoryCapital(Category c) {
    switch (c) {
    case Category::promo: return QStringLiteral("PROMO");
    case Category::event: return QStringLiteral("EVENTO");
    case Category::news: return QStringLiteral("NEWS");
    case Category::challenge: return QStringLiteral("SFIDA");
    }
    return {};
}

// The accent of news is asked from AppColors on each call and not stored, so it is whatever the
// primary colour is at that moment.
QColor categoryAccent(Category c) {
    switch (c) {
    case Category::promo: return QColor(0xF5, 0x9E, 0x0B);
    case Category::event: return QColor(0x3B, 0x82, 0xF6);
    case Category::news: return AppColors::primary();
    case Category::challenge: return QColor(0xA8, 0x55, 0xF7);
    }
    return AppColors::primary();
}

QString categoryHint(Category c) {
    switch (c) {
    case Category::promo: return AppLang::t(QStringLiteral("Sconti e offerte applicate a piani o sessioni con i trainer."));
    case Category::event: return AppLang::t(QStringLiteral("Lezioni, workshop o gare con data, orario e luogo opzionali."));
    case Category::news:
        return AppLang::t(QStringLiteral("Annunci e aggiornamenti della palestra (orari, novità, comunicazioni)."));
    case Category::challenge:
        return AppLang::t(QStringLiteral("Sfide a tempo per coinvolgere la community, con obiettivi e premi."));
    }
    return {};
}

// Has to stay the inverse of categoryOfPostType. The one name that differs is challenge, stored as
// "quest".
QString postTypeOf(Category c) {
    switch (c) {
    case Category::promo: return QStringLiteral("promo");
    case Category::event: return QStringLiteral("event");
    case Category::news: return QStringLiteral("news");
    case Category::challenge: return QStringLiteral("quest");
    }
    return {};
}

Category categoryOfPostType(const QString& postType) {
    if (postType == L1("promo")) return Category::promo;
    if (postType == L1("event")) return Category::event;
    if (postType == L1("quest")) return Category::challenge;
    // Both "news" and any unknown type end here, so a post always has a category.
    return Category::news;
}

// Challenge is in neither list, so it cannot be chosen here, although the other functions handle
// it for posts of type "quest".
QList<Category> availableCategories(bool owner) {
    if (owner) return {Category::promo, Category::event, Category::news};
    return {Category::event, Category::news};
}

QList<BannerCtaTarget> availableTargets(Category c, bool owner, const QString& offerTarget) {
    using T = BannerCtaTarget;
    if (c == Category::event) return {T::none, T::eventRsvp, T::gymProfile};
    // Promo links lead to the offer being created, so they appear for an owner's promo alone;
    // news, challenges and a non-owner's promo get the general offers page.
    if (c != Category::promo || !owner) return {T::none, T::offers, T::gymProfile};
    QList<T> out{T::none, T::offerDetail};
    // "mixed" passes both tests: it yields none, offerDetail, offerCheckout, bookTrainer and
    // gymProfile, while "plan" lacks bookTrainer and "trainer" lacks offerCheckout.
    if (offerTarget == L1("plan") || offerTarget == L1("mixed")) out.append(T::offerCheckout);
    if (offerTarget == L1("trainer") || offerTarget == L1("mixed")) out.append(T::bookTrainer);
    out.append(T::gymProfile);
    return out;
}

std::pair<QString, QString> uploadTypeOf(const std::optional<QString>& fileName) {
    const QString name = fileName.value_or(QStringLiteral("img.jpg"));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Lower case is needed because the comparisons below are exact: "Foto.PNG" gives "png" and
    // "image/png". No file name, or one without a dot, counts as "jpg".
    const QString ext = dot < 0 ? QStringLiteral("jpg") : name.mid(dot + 1).toLower();
    if (ext == L1("png")) return {ext, QStringLiteral("image/png")};
    if (ext == L1("webp")) return {ext, QStringLiteral("image/webp")};
    if (ext == L1("gif")) return {ext, QStringLiteral("image/gif")};
    return {ext, QStringLiteral("image/jpeg")};
}

std::optional<QDateTime> expiryFrom(const QString& typed, const QDateTime& now) {
    const QString t = typed.trimmed();
    // A blank field is a valid choice with a default, unlike unreadable text, which returns no
    // value so that the caller can tell the two apart.
    if (t.isEmpty()) return now.addDays(30);
    static const QRegularExpression form(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})(?::(\d{2}))?$)"));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    // The pattern checks digits, not the calendar: month 13 or 24:00 matches it and is refused
    // here.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // What is typed is local time, the same zone expiryFieldText writes. Its output fits the
    // pattern above and reads back to the same minute; seconds are dropped on the way.
    return QDateTime(date, time, Qt::LocalTime);
}

// The Z in the pattern is a plain letter, so the conversion to UTC before it is what makes it
// true: 14:30 two hours ahead of UTC becomes 12:30:00.000Z.
QString isoUtc(const QDateTime& moment) { return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")); }

QString expiryFieldText(const QDateTime& moment) { return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

std::optional<double> readDecimal(const QString& typed) {
    QString t = typed.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression form(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    if (!form.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<qint64> readWholeNumber(const QString& typed) {
    // Fifteen digits fit a qint64 without overflow, so the conversion needs no check. They also
    // fit a double exactly, which offerBody relies on when it puts the limit into JSON.
    static const QRegularExpression form(QStringLiteral(R"(^\d{1,15}$)"));
    const QString t = typed.trimmed();
    if (!form.match(t).hasMatch()) return std::nullopt;
    return t.toLongLong();
}

QString offerDurationHint(const QString& discountKind, const std::optional<QJsonObject>& plan) {
    if (discountKind == L1("fixed")) return QStringLiteral("Sconto fisso: applicato una volta sul primo pagamento del piano.");
    const QJsonValue months = plan ? plan->value(L1("duration_months")) : QJsonValue();
    // Part months are cut off, so 1.5 reads as 1 and gives "1 mese". No plan, a non-numeric
    // duration or one below 1 leads to the sentence without a length.
    const qint64 n = months.isDouble() ? json::clampToInt64(std::floor(months.toDouble())) : 0;
    if (n < 1) return QStringLiteral("Lo sconto copre l'intera durata del piano.");
    const QString length = n == 1 ? QStringLiteral("1 mese") : QString::number(n) + QStringLiteral(" mesi");
    return QStringLiteral("Lo sconto copre l'intera durata del piano (%1).").arg(length);
}

// The checks run in a fixed order and the first failure returns its message without a body, so the
// user sees one problem at a time. The body is put together after all of them have passed.
OfferBody offerBody(const OfferForm& form, const BannerDraft& draft, const QString& headline, const QString& imageUrl) {
    // A free offer is sent as a 100 percent discount: the typed discount is not read, and "free"
    // never appears as a discount type in the body.
    const bool free = form.discountKind == L1("free");
    double value = 100;
    if (!free) {
        const std::optional<double> read = readDecimal(form.discountText);
        // Unreadable text becomes 0 and so shares the message for zero and negative values. The
        // cap of 100 applies to percentages; a fixed amount has none.
        value = read.value_or(0);
        if (value <= 0) return {std::nullopt, QStringLiteral("Inserisci un valore di sconto")};
        if (form.discountKind == L1("percent") && value > 100)
            return {std::nullopt, QStringLiteral("Lo sconto in percentuale non può superare 100")};
    }
    const QString coupon = form.couponText.trimmed().toUpper();
    if (coupon.isEmpty()) return {std::nullopt, QStringLiteral("Inserisci un codice coupon")};
    std::optional<qint64> limit;
    // A blank limit means none, and its key is then left out of the body. Text that does not read,
    // or 0, is an error and is not taken as unlimited.
    if (!form.limitText.trimmed().isEmpty()) {
        limit = readWholeNumber(form.limitText);
        if (!limit || *limit < 1) return {std::nullopt, QStringLiteral("Limite utilizzo non valido: inserisci un numero intero")};
    }
    const bool trainers = form.target == L1("trainer") || form.target == L1("mixed");
    const bool plans = form.target == L1("plan") || form.target == L1("mixed");
    if (trainers && form.trainerIds.isEmpty()) return {std::nullopt, QStringLiteral("Seleziona almeno un trainer")};
    // The plan can be missing because the options failed to load or because the gym has none, and
    // the message tells the user which.
    if (plans && !form.planId)
        return {std::nullopt, form.optionsFailed ? QStringLiteral("Impossibile caricare i piani — chiudi e riprova")
                                                 : QStringLiteral("Crea prima un piano di abbonamento")};
    QJsonObject body;
    body.insert(QStringLiteral("title"), headline);
    // The description is trimmed and left out when blank, while "banner_subhead" further down
    // carries the draft's text as it is, or null.
    if (draft.subhead && !draft.subhead->trimmed().isEmpty()) body.insert(QStringLiteral("description"), draft.subhead->trimmed());
    body.insert(QStringLiteral("discount_type"), free ? QStringLiteral("percent") : form.discountKind);
    body.insert(QStringLiteral("discount_value"), value);
    body.insert(QStringLiteral("coupon_code"), coupon);
    // A plan still held by the form is written as null when the offer is for trainers alone.
    body.insert(QStringLiteral("plan_id"), form.target == L1("trainer") ? QJsonValue() : json::orNull(form.planId));
    body.insert(QStringLiteral("offer_target"), form.target);
    body.insert(QStringLiteral("first_time_only"), form.firstTimeOnly);
    body.insert(QStringLiteral("publish_to_feed"), true);
    body.insert(QStringLiteral("is_active"), true);
    QJsonArray chosen;
    for (const QString& id : form.trainerIds)
        chosen.append(QJsonObject{{QStringLiteral("trainer_id"), id}, {QStringLiteral("trainer_offering_id"), QJsonValue()}});
    body.insert(QStringLiteral("trainers"), chosen);
    if (limit) body.insert(QStringLiteral("max_redemptions"), double(*limit));
    body.insert(QStringLiteral("banner_headline"), headline);
    body.insert(QStringLiteral("banner_subhead"), json::orNull(draft.subhead));
    body.insert(QStringLiteral("banner_cta_label"), json::orNull(draft.ctaLabel));
    body.insert(QStringLiteral("banner_cta_target"), json::orNull(draft.ctaTarget));
    body.insert(QStringLiteral("banner_text_color"), draft.hexTextColor());
    body.insert(QStringLiteral("banner_overlay_opacity"), draft.overlayOpacity);
    body.insert(QStringLiteral("banner_image_focal_x"), draft.focalX);
    body.insert(QStringLiteral("banner_image_focal_y"), draft.focalY);
    body.insert(QStringLiteral("banner_image_zoom"), draft.zoom);
    body.insert(QStringLiteral("banner_image_url"), imageUrl);
    return {body, QString()};
}

// The required keys go in at once; the rest appear when they have a value, so an unset field is
// absent from the body and not null. Subhead and button texts differ: they are sent as null when
// unset.
QJsonObject editBody(const BannerDraft& draft, const QString& headline, const std::optional<QString>& uploadedUrl,
                     const EditSchedule& schedule) {
    QJsonObject body{{QStringLiteral("content"), headline},
                     {QStringLiteral("banner_headline"), headline},
                     {QStringLiteral("banner_subhead"), json::orNull(draft.subhead)},
                     {QStringLiteral("banner_cta_label"), json::orNull(draft.ctaLabel)},
                     {QStringLiteral("banner_cta_target"), json::orNull(draft.ctaTarget)},
                     {QStringLiteral("banner_text_color"), draft.hexTextColor()},
                     {QStringLiteral("banner_overlay_opacity"), draft.overlayOpacity}};
    // The upload goes under "image_url", the key BannerDraft::fromMap falls back to when
    // "banner_image_url" is missing; offerBody uses the latter.
    if (uploadedUrl) body.insert(QStringLiteral("image_url"), *uploadedUrl);
    if (schedule.expiresAt) body.insert(QStringLiteral("expires_at"), *schedule.expiresAt);
    if (schedule.eventDate) body.insert(QStringLiteral("event_date"), *schedule.eventDate);
    if (schedule.eventTime) body.insert(QStringLiteral("event_time"), *schedule.eventTime);
    if (schedule.eventLocation) body.insert(QStringLiteral("event_location"), *schedule.eventLocation);
    return body;
}

}  // namespace banner_rules
