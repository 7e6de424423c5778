/*
 * Turns the JSON of a post into a detail sheet with a badge, a title, the text, an optional offer
 * and two ways to reach the author. The functions in promo_detail hold the rules that make texts
 * and choices out of the JSON; rebuild applies them, creates the widgets and hands the offer to
 * offerBlock. What must survive a redraw, such as a copied coupon or a request in progress, sits
 * in member flags, and the sync methods write those flags onto the current widgets: set the flag
 * first, then sync. A minute timer and a change of user both lead back to rebuild.
 */
#include "widgets/card_payments/promo_detail_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "config/api_config.h"
#include "core/clock.h"
#include "core/close_hold.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "core/http_types.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "platform/crash_reporting.h"
#include "services/client_service.h"
#include "services/image_cache.h"
#include "services/money_intents.h"
#include "utils/chat_texts.h"
#include "utils/image_urls.h"
#include "utils/number_text.h"
#include "utils/server_time.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/chat_parts.h"
#include "widgets/shell/page_openers.h"
#include "widgets/card_payments/offer_redemptions_sheet.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace promo_detail {

namespace {

// Reads a field that may arrive as text or as a number, which matters for ids. A missing, null,
// boolean or nested value gives an empty string.
QString promoText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers are written without exponent or decimals: 42.0 gives "42", while 2.5 gives
        // "2.5". The bound of 9.0e15 lies just under 2^53, up to which a double holds every
        // integer exactly; larger values take the 15-digit form.
        return d == std::floor(d) && std::fabs(d) < 9.0e15 ? QString::number(json::clampToInt64(d)) : QString::number(d, 'g', 15);
    }
    return QString();
}

}  // namespace

// An expiry that is not text is treated as no expiry at all, and styleFor then shows the badge
// without a countdown.
std::optional<QDateTime> expiryOf(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    return parseServerTime(value.toString().trimmed());
}

// Shows at most two units and rounds down. 93,600,000 ms is 26 h and gives "1g 2h"; 5,400,000 ms
// gives "1h 30min"; 30,000 ms gives "<1min"; exactly 24 h gives "1g".
QString remainingText(qint64 ms) {
    // Has to come before the divisions. They truncate towards zero, so -30,000 ms would become 0
    // minutes and read "<1min".
    if (ms < 0) return QStringLiteral("scaduta");
    const qint64 minutes = ms / 60000;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    if (days >= 1) {
        const qint64 h = hours - days * 24;
        return h == 0 ? QString(QString::number(days) + QLatin1Char('g'))
                      : QString(QString::number(days) + QStringLiteral("g ") + QString::number(h) + QLatin1Char('h'));
    }
    if (hours < 1) return minutes < 1 ? QStringLiteral("<1min") : QString(QString::number(minutes) + QStringLiteral("min"));
    return QString::number(hours) + QStringLiteral("h ") + QString::number(minutes - hours * 60) + QStringLiteral("min");
}

// Picks the badge's text, colour, icon and extra line from the post type. The current time is a
// parameter, so the countdown can be worked out for any moment. An invalid colour, as for a photo
// or a notice, means no colour of its own; rebuild then uses the primary one.
BadgeStyle styleFor(const QJsonObject& post, const QDateTime& nowUtc) {
    const QJsonValue typeValue = post.value(QLatin1String("post_type"));
    // A missing type counts as "text", which matches none of the cases and ends as "AVVISO".
    const QString type = typeValue.isString() ? typeValue.toString() : QStringLiteral("text");
    if (type == QLatin1String("promo")) {
        BadgeStyle s{QStringLiteral("PROMO"), QColor(0xF5, 0x9E, 0x0B), QStringLiteral("tag"), QString()};
        const std::optional<QDateTime> expiry = expiryOf(post.value(QLatin1String("expires_at")));
        if (expiry) {
            const qint64 remaining = nowUtc.msecsTo(*expiry);
            // Whole hours are compared: 23 h 59 min counts as 23 and turns red, exactly 24 h
            // counts as 24 and stays amber. A promotion past its end gives zero or less, so it is
            // red too.
            if (remaining / 3600000 < 24) s.color = QColor(0xEF, 0x44, 0x44);
            // A promotion past its end says so, not "Scade fra scaduta".
            s.extra = remaining < 0 ? AppLang::t(QStringLiteral("Scaduta"))
                                    : AppLang::tArgs(QStringLiteral("Scade fra {t}"), {{QStringLiteral("t"), remainingText(remaining)}});
        }
        return s;
    }
    if (type == QLatin1String("event")) {
        BadgeStyle s{QStringLiteral("EVENTO"), QColor(0x3B, 0x82, 0xF6), QStringLiteral("calendar-event"), QString()};
        const QString date = promoText(post, "event_date");
        const QString time = promoText(post, "event_time");
        // The time is shown behind a date and is dropped when the date is missing.
        if (!date.isEmpty()) s.extra = time.isEmpty() ? date : date + QString::fromUtf8(" · ") + time;
        return s;
    }
    if (type == QLatin1String("quest")) {
        BadgeStyle s{QStringLiteral("QUEST"), QColor(0xA8, 0x55, 0xF7), QStringLiteral("award"), QString()};
        const QJsonValue xp = post.value(QLatin1String("quest_xp_reward"));
        // The reward must be a JSON number: 50 gives "+50 XP", while the text "50" adds nothing to
        // the badge.
        if (xp.isDouble()) s.extra = QLatin1Char('+') + QString::number(json::clampToInt64(xp.toDouble())) + QStringLiteral(" XP");
        return s;
    }
    if (type == QLatin1String("image")) return {QStringLiteral("FOTO"), QColor(), QStringLiteral("image"), QString()};
    return {QStringLiteral("AVVISO"), QColor(), QStringLiteral("sticky"), QString()};
}

// Collects what the sheet shows above and around the offer, so that rebuild does not read those
// fields itself.
Header headerOf(const QJsonObject& post, const QDateTime& nowUtc) {
    Header h;
    QStringList lines;
    // Blank lines are left out before the split into title and body. "\nSconto\n\nRiga 1\nRiga 2"
    // gives the title "Sconto" and the body "Riga 1\nRiga 2"; empty content gives the title "Post"
    // and no body.
    for (const QString& line : promoText(post, "content").split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) lines << line;
    h.title = lines.isEmpty() ? QStringLiteral("Post") : lines.first().trimmed();
    if (lines.size() >= 2) h.body = lines.mid(1).join(QLatin1Char('\n')).trimmed();
    h.imageUrl = promoText(post, "image_url");
    h.blurhash = promoText(post, "image_url_blurhash");
    h.badge = styleFor(post, nowUtc);
    const QString author = promoText(post, "author_username");
    h.author = author.isEmpty() ? AppLang::t(QStringLiteral("Palestra")) : author;
    const QJsonValue offer = post.value(QLatin1String("offer"));
    // The id stays unset when it is missing or null, but it can be an empty text if the field
    // holds one. That is why rebuild tests for both before it shows the redemptions button.
    if (offer.isObject() && offer.toObject().contains(QLatin1String("offer_id")) && !offer.toObject().value(QLatin1String("offer_id")).isNull())
        h.offerId = promoText(offer.toObject(), "offer_id");
    return h;
}


namespace {

// Stricter than promoText: a number is not turned into text here but gives an empty string.
QString offerString(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// Any value other than null locks the offer, even a reason availabilityNote has no sentence for.
// Apply button and coupon both depend on this.
bool locked(const QJsonObject& offer) {
    const QJsonValue v = offer.value(QLatin1String("viewer_locked_reason"));
    return !(v.isUndefined() || v.isNull());
}

// A missing or empty target means "plan", so such an offer can still get the apply button.
QString offerTarget(const QJsonObject& offer) {
    const QJsonValue v = offer.value(QLatin1String("offer_target"));
    return v.isString() && !v.toString().isEmpty() ? v.toString() : QStringLiteral("plan");
}

}  // namespace

// One sign is enough: the posted_as_gym flag, or an author whose role is gym or owner. The answer
// decides the label, icon and destination of the profile button.
bool isGymAuthorPost(const QJsonObject& post) {
    const QString role = offerString(post, "author_role");
    return post.value(QLatin1String("posted_as_gym")).toBool() || role == QLatin1String("gym") || role == QLatin1String("owner");
}

QString priceText(double amount, const QString& currency) {
    // Infinity or NaN becomes 0 first, since neither can be turned into a number of cents.
    if (!std::isfinite(amount)) amount = 0;
    // Everything but "usd", in any letter case, is written as euros. The trainer offerings rely on
    // this by passing an empty currency.
    if (currency.toLower() != QLatin1String("usd")) return number_text::priceOfEuros(amount);
    // In cents, so that 49.999 is not written as "$50.00" beside a "$49" elsewhere.
    const qint64 cents = std::llround(amount * 100.0);
    // The sign is taken off before the split and put back ahead of the dollar sign: -5.25 becomes
    // -525 cents, then 5 and 25, and reads "-$5.25". Two digits are forced for the cents, so 12.05
    // does not become "$12.5"; a whole amount has no decimals.
    const qint64 abs = cents < 0 ? -cents : cents;
    QString number = QString::number(abs / 100);
    if (abs % 100 != 0) number += QLatin1Char('.') + QStringLiteral("%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
    return (cents < 0 ? QStringLiteral("-") : QString()) + QStringLiteral("$") + number;
}

// A missing type means percent and an unusable value means 0, so a value of 20 without a type
// gives "-20%" and an empty offer "-0%". Any other type is written as a price.
QString discountBadgeText(const QJsonObject& offer) {
    const QJsonValue typeValue = offer.value(QLatin1String("discount_type"));
    const QString type = typeValue.isString() ? typeValue.toString() : QStringLiteral("percent");
    const QJsonValue v = offer.value(QLatin1String("discount_value"));
    const qint64 value = v.isDouble() && std::isfinite(v.toDouble()) ? json::clampToInt64(v.toDouble()) : 0;
    return type == QLatin1String("percent") ? QString(QLatin1Char('-') + QString::number(value) + QLatin1Char('%'))
                                            : QString(QLatin1Char('-') + number_text::wholePrice(value));
}

QString durationText(const QJsonObject& offer) {
    const QJsonValue months = offer.value(QLatin1String("discount_duration_months"));
    // Written as a negated "greater than", so NaN is refused along with 1, 0 and a missing value.
    // Three months give "per 3 mesi".
    if (!months.isDouble() || !(months.toDouble() > 1)) return QString();
    return QStringLiteral("per ") + QString::number(json::clampToInt64(months.toDouble())) + QStringLiteral(" mesi");
}

// Explains why an offer is, or may be, out of reach. What the server says of this viewer comes
// before the general first-time condition, so someone who has used the offer reads that and not
// the rule for newcomers.
QString availabilityNote(const QJsonObject& offer) {
    const QString reason = offerString(offer, "viewer_locked_reason");
    const QString target = offerTarget(offer);
    if (reason == QLatin1String("redeemed")) return AppLang::t(QString::fromUtf8("Già riscattata"));
    if (reason == QLatin1String("first_time")) {
        if (target == QLatin1String("trainer"))
            return QString::fromUtf8("Solo prima volta — hai già fatto sessioni con questo trainer, quindi non è più disponibile per te.");
        if (target == QLatin1String("mixed"))
            return QString::fromUtf8(
                "Solo prima volta — sei già iscritto e hai già fatto sessioni con questi trainer, quindi non è più disponibile per te.");
        return QString::fromUtf8("Solo prima volta — riservata ai nuovi iscritti, non è più disponibile per il tuo account.");
    }
    // Reached when the reason is absent or is one not handled above. The offer may still be open
    // to this viewer, so these sentences state the condition instead of a refusal. With no
    // condition either, the empty result makes offerBlock leave the line out.
    if (offer.value(QLatin1String("first_time_only")).toBool()) {
        if (target == QLatin1String("trainer")) return QString::fromUtf8("Solo prima volta — riservata alla tua prima sessione col trainer.");
        if (target == QLatin1String("mixed"))
            return QString::fromUtf8("Solo prima volta — per i nuovi iscritti sui piani, o per la tua prima sessione col trainer.");
        return QString::fromUtf8("Solo prima volta — riservata ai nuovi iscritti.");
    }
    return QString();
}

// The button applies a discount to the next renewal, so it is limited to offers on plans. Offers
// for a first time are left out, as a renewal is not one, and so are locked offers. An id may be
// text or a number; promoText later turns either into the text that is sent.
bool showsApplyButton(const QJsonObject& offer) {
    const QJsonValue id = offer.value(QLatin1String("offer_id"));
    const bool hasId = (id.isString() && !id.toString().isEmpty()) || id.isDouble();
    return offerTarget(offer) == QLatin1String("plan") && hasId && !offer.value(QLatin1String("first_time_only")).toBool() &&
           !locked(offer);
}

// A locked viewer does not see the code at all, though the note still tells the reason.
bool showsCoupon(const QJsonObject& offer) { return !offerString(offer, "coupon_code").isEmpty() && !locked(offer); }

// Anything but "year" is shown as monthly, a missing interval included.
QString planPeriodSuffix(const QJsonObject& plan) {
    return offerString(plan, "billing_interval") == QLatin1String("year") ? QStringLiteral("/anno") : QStringLiteral("/mese");
}

// Offerings use other interval names than plans do. An unknown or missing one gives no suffix, so
// the price stands alone, as for a single purchase.
QString offeringPeriodSuffix(const QString& interval) {
    if (interval == QLatin1String("monthly")) return QStringLiteral("/mese");
    if (interval == QLatin1String("trimester")) return QStringLiteral("/3 mesi");
    if (interval == QLatin1String("quadrimester")) return QStringLiteral("/4 mesi");
    if (interval == QLatin1String("yearly")) return QStringLiteral("/anno");
    return QString();
}

QString profileCtaLabel(const QJsonObject& post) {
    return AppLang::t(isGymAuthorPost(post) ? QStringLiteral("Visita la palestra") : QStringLiteral("Visita il profilo"));
}

std::optional<QString> authorIdOf(const QJsonObject& post) {
    // The order matters: real_author_id wins, and author_id is used when the first is missing or
    // empty. Without either, the profile and chat buttons do nothing.
    for (const char* key : {"real_author_id", "author_id"}) {
        const QString id = promoText(post, key);
        if (!id.isEmpty()) return id;
    }
    return std::nullopt;
}

QString applyFailureText(std::exception_ptr error) {
    const QString fallback = AppLang::t(QString::fromUtf8("Impossibile applicare lo sconto. Riprova più tardi."));
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, so an empty pointer skips this
        // and ends at the fallback text.
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (!e.response() || !e.response()->data.isObject()) return fallback;
        // The detail can be plain text or an object with a message. Both are quoted if they are
        // not empty; any other shape gives the general sentence.
        const QJsonValue detail = e.response()->data.toObject().value(QLatin1String("detail"));
        if (detail.isString() && !detail.toString().isEmpty()) return detail.toString();
        if (detail.isObject()) {
            const QJsonValue message = detail.toObject().value(QLatin1String("message"));
            if (message.isString() && !message.toString().isEmpty()) return message.toString();
        }
    } catch (...) {
    }
    return fallback;
}

}  // namespace promo_detail

using namespace promo_detail;

namespace {

// Takes the colour by value, so the caller's accent keeps its own alpha.
QColor promoTint(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// Changes the label in place and returns it, so the call can wrap the one that creates the label.
QLabel* struck(QLabel* label) {
    QFont f = label->font();
    f.setStrikeOut(true);
    label->setFont(f);
    return label;
}

// The plan the offer discounts: its name, the price before and after.
QWidget* planPriceCard(const QJsonObject& plan, const QColor& accent, QWidget* parent) {
    auto* card = new TintedBox({.fill = ClientColors::surface(), .border = promoTint(accent, 0.25), .borderWidth = 1, .radius = 12}, parent);
    card->setObjectName(QStringLiteral("promoPlanCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(px(12), px(10), px(12), px(10));
    auto* left = new QVBoxLayout();
    left->setSpacing(px(2));
    const QString name = plan.value(QLatin1String("name")).toString();
    QLabel* title = record_kit::label(name.isEmpty() ? AppLang::t(QStringLiteral("Piano")) : name, 13.5, 700, ClientColors::textPrimary(), false, card);
    // With the width hint ignored, a long plan name takes the room that is left instead of
    // widening the card and pushing the prices out.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    left->addWidget(title);
    left->addWidget(record_kit::label(AppLang::t(QStringLiteral("Piano abbonamento")), 11, 400, ClientColors::textSecondary(), false, card));
    row->addLayout(left, 1);
    // A plan without a currency is priced in euros.
    const QString currency = plan.value(QLatin1String("currency")).isString() ? plan.value(QLatin1String("currency")).toString() : QStringLiteral("eur");
    auto* right = new QVBoxLayout();
    right->setSpacing(px(2));
    QLabel* before = struck(record_kit::label(priceText(plan.value(QLatin1String("original_price")).toDouble(0), currency), 11.5, 500,
                                              ClientColors::textTertiary(), false, card));
    before->setObjectName(QStringLiteral("promoPlanBefore"));
    before->setAlignment(Qt::AlignRight);
    right->addWidget(before);
    QLabel* after = record_kit::label(priceText(plan.value(QLatin1String("new_price")).toDouble(0), currency) + planPeriodSuffix(plan), 15,
                                      800, accent, false, card);
    after->setObjectName(QStringLiteral("promoPlanPrice"));
    after->setAlignment(Qt::AlignRight);
    right->addWidget(after);
    row->addLayout(right);
    return card;
}

// One professional the offer covers, with the discounted offerings, painted
// as one view (an offer may cover dozens of trainers); a tap opens their page.
class PromoTrainerCard : public QWidget {
public:
    // Texts are worked out once in the constructor, so painting only has to measure and draw them.
    struct Line {
        QString title;
        QString before;
        QString after;
    };
    PromoTrainerCard(const QJsonObject& trainer, const QColor& accent, std::function<void(const QString&)> onOpen, QWidget* parent)
        : QWidget(parent), m_accent(accent), m_onOpen(std::move(onOpen)) {
        setObjectName(QStringLiteral("promoTrainerCard"));
        const QString username = trainer.value(QLatin1String("username")).toString();
        // Without a username both the handle and the avatar's initial fall back to a question
        // mark.
        m_handle = QLatin1Char('@') + (username.isEmpty() ? QStringLiteral("?") : username);
        m_initial = username.isEmpty() ? QStringLiteral("?") : username.left(1).toUpper();
        m_role = trainer.value(QLatin1String("role")).toString() == QLatin1String("nutritionist") ? QStringLiteral("Nutritionist")
                                                                                                : QStringLiteral("Personal Trainer");
        const QString picture = trainer.value(QLatin1String("profile_picture")).toString();
        if (!picture.isEmpty()) m_pictureUrl = avatarSm(chat_texts::profilePictureUrl(picture)).value_or(QString());
        QStringList prices;
        for (const QJsonValue& v : trainer.value(QLatin1String("applied_offerings")).toArray()) {
            const QJsonObject o = v.toObject();
            const QString title = o.value(QLatin1String("title")).toString();
            Line line{title.isEmpty() ? AppLang::t(QStringLiteral("Pacchetto")) : title,
                      priceText(o.value(QLatin1String("original_price")).toDouble(0), QString()),
                      priceText(o.value(QLatin1String("new_price")).toDouble(0), QString()) +
                          offeringPeriodSuffix(o.value(QLatin1String("interval")).toString())};
            prices << line.after;
            m_lines.append(line);
        }
        m_trainerId = promoText(trainer, "trainer_id");
        // The texts are painted and have no labels of their own, so these properties are how they
        // can be read from outside.
        setProperty("trainerId", m_trainerId);
        setProperty("handle", m_handle);
        setProperty("offeringPrices", prices);
        if (!m_trainerId.isEmpty()) setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Must follow the loop above, because the height depends on how many offerings were
        // collected.
        setFixedHeight(heightForLines());
        // A picture already in the cache needs no request, as paintEvent looks it up there.
        // Otherwise the initial is drawn until the load ends.
        if (!m_pictureUrl.isEmpty() && !NetImage::cache().image(m_pictureUrl)) {
            QPointer<PromoTrainerCard> self(this);
            // Connected before the load starts, so that its end cannot be missed. The cache is
            // shared and reports other addresses too, hence the comparison before a repaint.
            connect(&NetImage::cache(), &ImageCache::loadFinished, this, [self](const QString& url, bool ok, int) {
                if (self && ok && url == self->m_pictureUrl) self->update();
            });
            // The address goes in as a parameter, not as a capture. Parameters are copied into the
            // coroutine's frame, while captures would die with the temporary lambda at the first
            // suspension. A failed load is swallowed and the initial simply stays.
            platform::runDetached([](QString u) -> QCoro::Task<void> {
                try {
                    co_await NetImage::cache().load(u);
                } catch (...) {
                }
            }(m_pictureUrl));
        }
    }
    QSize sizeHint() const override { return {px(320), heightForLines()}; }

protected:
    // Draws from top to bottom: frame, avatar, handle and role, chevron, and then one row for each
    // offering. The vertical steps must add up to heightForLines, or the last rows are cut off.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards puts the 1-pixel border on whole pixels and keeps it inside the
        // widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, pxF(12), pxF(12));
        p.fillPath(shape, ClientColors::surface());
        p.setPen(QPen(promoTint(m_accent, 0.22), 1));
        p.drawPath(shape);
        const int pad = px(12);
        const QRectF avatar(pad, pad, px(40), px(40));
        std::optional<QImage> picture;
        if (!m_pictureUrl.isEmpty()) picture = NetImage::cache().image(m_pictureUrl);
        if (picture && !picture->isNull()) {
            paintCircleCover(p, avatar, *picture);
        } else {
            QPainterPath circle;
            circle.addEllipse(avatar);
            p.fillPath(circle, promoTint(m_accent, 0.16));
            p.setFont(ui::TextStyle::of(15, 800).font());
            p.setPen(m_accent);
            p.drawText(avatar, Qt::AlignCenter, m_initial);
        }
        const int textLeft = int(avatar.right()) + px(10);
        const int right = width() - pad;
        const QFont handleFont = ui::TextStyle::of(13.5, 700).font();
        const QFont roleFont = ui::TextStyle::of(11, 500).font();
        // Keeps px(20) free on the right for the chevron. A very narrow card would give a negative
        // width, so it stops at 0.
        const int textWidth = std::max(0, right - px(20) - textLeft);
        p.setFont(handleFont);
        p.setPen(ClientColors::textPrimary());
        const int handleHeight = QFontMetrics(handleFont).height();
        const int roleHeight = QFontMetrics(roleFont).height();
        // Centres the two text lines, taken as one block, on the avatar's px(40) height.
        const int top = int(avatar.top()) + (px(40) - handleHeight - roleHeight) / 2;
        p.drawText(QRect(textLeft, top, textWidth, handleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(handleFont).elidedText(m_handle, Qt::ElideRight, textWidth));
        p.setFont(roleFont);
        p.setPen(ClientColors::textSecondary());
        p.drawText(QRect(textLeft, top + handleHeight, textWidth, roleHeight), Qt::AlignLeft | Qt::AlignVCenter, m_role);
        // The trailing chevron.
        const double cy = avatar.center().y();
        const double cx = right - pxF(5);
        p.setPen(QPen(m_accent, pxF(1.6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{QPointF(cx - pxF(3), cy - pxF(5)), QPointF(cx + pxF(2), cy), QPointF(cx - pxF(3), cy + pxF(5))});
        // Without offerings the card ends under the avatar, which is the shorter case of
        // heightForLines.
        if (m_lines.isEmpty()) return;
        int y = int(avatar.bottom()) + px(8);
        p.fillRect(QRectF(pad, y, width() - 2 * pad, 1), ClientColors::inkA(0.08));
        y += px(6);
        const QFont titleFont = ui::TextStyle::of(12.5, 500).font();
        QFont beforeFont = ui::TextStyle::of(11.5, 500).font();
        beforeFont.setStrikeOut(true);
        const QFont afterFont = ui::TextStyle::of(13, 800).font();
        const int lineHeight = px(kLineHeight);
        for (const Line& line : m_lines) {
            const QRect row(pad, y, width() - 2 * pad, lineHeight);
            // Both prices are measured first because the row is filled from the right: new price
            // at the edge, struck price px(8) before it, and the title elided into the rest. The
            // px(24) taken off covers that gap and leaves px(16) between title and prices.
            const int afterWidth = QFontMetrics(afterFont).horizontalAdvance(line.after);
            const int beforeWidth = QFontMetrics(beforeFont).horizontalAdvance(line.before);
            p.setFont(afterFont);
            p.setPen(m_accent);
            p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, line.after);
            p.setFont(beforeFont);
            p.setPen(ClientColors::textTertiary());
            p.drawText(row.adjusted(0, 0, -(afterWidth + px(8)), 0), Qt::AlignRight | Qt::AlignVCenter, line.before);
            const int titleWidth = std::max(0, row.width() - afterWidth - beforeWidth - px(24));
            p.setFont(titleFont);
            p.setPen(ClientColors::textPrimary());
            p.drawText(QRect(row.left(), row.top(), titleWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetrics(titleFont).elidedText(line.title, Qt::ElideRight, titleWidth));
            y += lineHeight;
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Letting go outside the card cancels the tap, and a trainer without an id does not react,
        // in line with the cursor set in the constructor.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_trainerId.isEmpty() && m_onOpen)
            m_onOpen(m_trainerId);
    }

private:
    static constexpr int kLineHeight = 24;
    // Mirrors the steps of paintEvent. With px taken as 1:1, a card without offerings is 12 + 40 +
    // 12 = 64 high. Two offerings give 64 + 8 + 6 + 48 - 4 = 122: the rows end at 114 and 8 remain
    // below them. Change both methods together.
    int heightForLines() const {
        const int head = px(12) * 2 + px(40);
        return m_lines.isEmpty() ? head : head + px(8) + px(6) + px(kLineHeight) * int(m_lines.size()) - px(4);
    }
    QColor m_accent;
    std::function<void(const QString&)> m_onOpen;
    QString m_handle, m_initial, m_role, m_pictureUrl, m_trainerId;
    QList<Line> m_lines;
};

}  // namespace

// The post is taken by value, so the coroutine and the sheet do not depend on the caller's object.
// A null context ends it at once.
QCoro::Task<void> showPromoDetailSheet(QWidget* context, core::ProviderContainer& container, QJsonObject post) {
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    QPointer<QWidget> opener(context);
    // Captures copies and a guarded pointer, as the sheet is built by the route code and not here.
    // The opener may be gone by then.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, post, opener](const DialogRoute<bool>&) -> QWidget* {
        auto* sheet = new PromoDetailSheet(*c, post);
        sheet->setOpener(opener);
        return sheet;
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.barrierColor = QColor(0, 0, 0, 166);
    options.extent = SheetExtent{0.85, 0.5, 0.95};
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 560;
    // The dialog's result is not used; waiting for it lets the caller continue after this call has
    // finished.
    QCoro::Task<std::optional<bool>> showing = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    co_await std::move(showing);
}

PromoDetailSheet::PromoDetailSheet(core::ProviderContainer& container, QJsonObject post, QWidget* parent)
    : QWidget(parent), m_container(container), m_post(std::move(post)) {
    setObjectName(QStringLiteral("promoDetailSheet"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    const QString type = m_post.value(QLatin1String("post_type")).toString();
    // These types are redrawn every minute, which fits a countdown whose smallest unit is the
    // minute. Other posts get no timer.
    if (type == QLatin1String("promo") || type == QLatin1String("event") || type == QLatin1String("quest")) {
        m_refresh = core::Clock::instance().createTimer(this);
        connect(m_refresh, &core::ClockTimer::timeout, this, [this] { rebuild(); });
        m_refresh->start(60000);
    }
    // viewerIsOwner depends on the current user, so a change of user has to redraw the sheet for
    // the redemptions button to come or go.
    m_container.listen(currentUserProvider, this, [this](const std::optional<User>&, const std::optional<User>&) { rebuild(); });
    rebuild();
}

void PromoDetailSheet::setOpener(QWidget* opener) { m_opener = opener; }

QSize PromoDetailSheet::sizeHint() const {
    // Before the first body exists px(300) stands in for its height.
    const int body = m_scrollBody ? m_scrollBody->sizeHint().height() : px(300);
    // The handle and top row, the body, the footer.
    return {px(520), px(56) + body + px(72)};
}

// Nobody logged in counts as not being the owner.
bool PromoDetailSheet::viewerIsOwner() const {
    const std::optional<User> user = m_container.read(currentUserProvider);
    return user && user->role == QLatin1String("owner");
}

// Pages that replace the sheet must open from a widget that outlives it, so the opener is
// preferred to the parent. Callers fetch this before they close the sheet.
QWidget* PromoDetailSheet::navigationContext() const {
    if (m_opener) return m_opener.data();
    return parentWidget();
}

void PromoDetailSheet::copyCoupon(const QString& code) {
    if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(code);
    m_copied = true;
    syncCoupon();
    // Every tap has its own 2 s; the first to end clears the tick.
    core::ClockTimer* clear = core::Clock::instance().createTimer(this);
    clear->setSingleShot(true);
    // The timer belongs to the sheet, so it goes with it and cannot fire afterwards. It is deleted
    // later because this handler runs inside its own signal.
    connect(clear, &core::ClockTimer::timeout, this, [this, clear] {
        m_copied = false;
        syncCoupon();
        clear->deleteLater();
    });
    clear->start(2000);
}

// Derives the icon from m_copied alone. The pointer is null when the offer shows no coupon, and
// the call then does nothing.
void PromoDetailSheet::syncCoupon() {
    if (!m_couponIcon) return;
    m_couponIcon->setAssetPath(m_copied ? QStringLiteral("check-circle-fill") : QStringLiteral("clipboard"));
    m_couponIcon->setColor(m_copied ? ClientColors::success() : m_accent);
    m_couponIcon->setProperty("copied", m_copied);
}

// The offer's id is part of the key, so offer 17 gets "offer-renewal/17" and a repeat finds the
// earlier request, while another offer has an entry of its own.
QString PromoDetailSheet::applyIntent(const QString& offerId) { return QStringLiteral("offer-renewal/") + offerId; }

// The answer comes from the intent store and not from a flag of this widget, so a sheet opened
// anew can still find an application whose outcome was left open.
bool PromoDetailSheet::applyUnknown() const {
    if (m_applyOfferId.isEmpty()) return false;
    const std::shared_ptr<MoneyIntentStore> store = m_container.read(moneyIntentsProvider);
    const QString intent = applyIntent(m_applyOfferId);
    return store && store->contains(intent) && MoneyIntentStore::unsettled(store->state(intent));
}

// Derives the whole button from m_applied, m_applyBusy and the stored intent. Applied wins over
// unknown, and the button reacts when it is neither busy nor applied. Called after each change of
// these and once when the button is made.
void PromoDetailSheet::syncApply() {
    if (!m_applyButton) return;
    const bool unknown = !m_applied && applyUnknown();
    m_applyButton->setLabel(AppLang::t(m_applied ? QStringLiteral("Applicato")
                                       : unknown ? QStringLiteral("Riprova")
                                                 : QStringLiteral("Applica al prossimo rinnovo")));
    m_applyButton->setIcon(m_applied ? AppIcons::tickCircle : AppIcons::offer);
    m_applyButton->setBusy(m_applyBusy);
    // The warning gives way while a repeat is being sent and returns if that one ends unanswered
    // too.
    if (m_applyNote) ui::setShown(m_applyNote, unknown && !m_applyBusy);
    const bool enabled = !m_applyBusy && !m_applied;
    m_applyButton->setEnabledOverride(enabled);
    m_applyButton->setTone(enabled ? m_accent : promoTint(m_accent, 0.4), AppToneStyle::filled);
}

// The button is locked while a conversation is being opened, which matches the guard in openChat.
void PromoDetailSheet::syncChat() {
    if (!m_chatButton) return;
    m_chatButton->setBusy(m_openingChat);
    m_chatButton->setEnabledOverride(!m_openingChat);
}

// The offer goes on the next renewal once: one kept key for it. A lost answer
// is not known ("Riprova" in place of the button, never "failed"). No read
// of the backend tells an offer applied to a renewal, so nothing can verify
// it: "Riprova" says plainly that it sends the same request again, under
// the same key. Applying an offer sets what the next renewal costs (no
// money moves now), so a second application cannot take anything twice.
QCoro::Task<void> PromoDetailSheet::applyToRenewal(QString offerId) {
    // A second tap during the request, or one after success, is dropped here even if the button
    // has not been redrawn yet.
    if (m_applyBusy || m_applied) co_return;
    // Read before sending, because sending may change the stored state. It records whether this is
    // a repeat and later picks between the two messages for a missing answer.
    const bool verifying = applyUnknown();
    m_applyBusy = true;
    // The hold taken here is given back after the answer, ahead of all three outcomes; a return
    // added in between would leave it in place.
    core::holdClose(this, true);
    syncApply();
    QPointer<PromoDetailSheet> self(this);
    core::ProviderContainer* c = &m_container;
    // The local shared pointer keeps the store alive during the wait, since the request gets a
    // bare pointer from it.
    const std::shared_ptr<MoneyIntentStore> store = c->read(moneyIntentsProvider);
    QCoro::Task<money_intents::Answer> sending =
        money_intents::send(c->read(apiClientProvider), store.get(), QStringLiteral("POST"),
                            ApiConfig::baseUrl() + ApiConfig::clientApplyOfferToRenewal(offerId), applyIntent(offerId), QJsonObject());
    const money_intents::Answer answer = co_await std::move(sending);
    // Comes before the test of self on purpose: a confirmed discount makes the showcase data stale
    // even if this sheet has gone in the meantime.
    if (answer.confirmed()) c->invalidate(pinnedShowcaseProvider);
    if (!self) co_return;
    m_applyBusy = false;
    core::holdClose(this, false);
    // The flags are already reset here, so the button turns to "Riprova" and the note under the
    // offer appears.
    if (answer.unknown()) {
        syncApply();
        showAppToast(this,
                     AppLang::t(verifying ? QStringLiteral("Nessuna risposta di nuovo: l'esito dello sconto è ancora non confermato. Riprova tra poco.")
                                          : QString::fromUtf8("Esito non confermato: lo sconto potrebbe essere già applicato. «Riprova» invia di "
                                                              "nuovo la stessa richiesta: lo sconto vale una volta sola.")),
                     ToastOptions::errorIf(true));
        co_return;
    }
    // A refusal is a known outcome: the server's reason is shown if there is one, and the button
    // can be used again.
    if (answer.refused()) {
        syncApply();
        showAppToast(this, answer.detail.isEmpty() ? AppLang::t(QString::fromUtf8("Impossibile applicare lo sconto. Riprova più tardi.")) : answer.detail,
                     ToastOptions::errorIf(true));
        co_return;
    }
    // Not undone anywhere here, so the button stays on "Applicato" through every later rebuild of
    // this sheet.
    m_applied = true;
    syncApply();
    showAppToast(this, AppLang::t(QStringLiteral("Sconto applicato al prossimo rinnovo")));
}

void PromoDetailSheet::openProfile() {
    const std::optional<QString> author = authorIdOf(m_post);
    if (!author) return;
    // Context, container and ids are all taken before the sheet is closed, as its members may not
    // be read after that.
    QPointer<QWidget> context(navigationContext());
    core::ProviderContainer* c = &m_container;
    const bool gym = isGymAuthorPost(m_post);
    // A gym's post without a gym_id falls back to the author's id.
    const QString gymId = promoText(m_post, "gym_id").isEmpty() ? *author : promoText(m_post, "gym_id");
    OverlayRoute::pop(this);
    // The opener may have disappeared as well, and then there is nothing to open the page from.
    if (!context) return;
    if (gym) community_open::openGymPage(context, *c, gymId);
    else community_open::openUserProfile(context, *c, *author);
}

QCoro::Task<void> PromoDetailSheet::openChat() {
    const std::optional<QString> author = authorIdOf(m_post);
    // A post without an author, or a tap while the first request is still out, does nothing.
    if (!author || m_openingChat) co_return;
    m_openingChat = true;
    syncChat();
    QPointer<PromoDetailSheet> self(this);
    // The shared pointer is kept in a local, so the service outlives the request even if the sheet
    // does not.
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    std::optional<QJsonObject> conversation;
    try {
        QCoro::Task<QJsonObject> opening = service->openConversationWith(*author);
        conversation = co_await std::move(opening);
    } catch (...) {
        conversation.reset();
    }
    if (!self) co_return;
    if (!conversation) {
        // Reset on failure, so the user can try again. On success the flag stays set, because the
        // sheet closes.
        m_openingChat = false;
        syncChat();
        showAppToast(this, AppLang::t(QStringLiteral("Impossibile aprire la conversazione")), ToastOptions::errorIf(true));
        co_return;
    }
    // As in openProfile, what the chat needs is fetched before the sheet goes away; the
    // conversation itself is held by this coroutine.
    QPointer<QWidget> context(navigationContext());
    core::ProviderContainer* c = &m_container;
    OverlayRoute::pop(this);
    if (context) showChatSheet(context, *c, *conversation);
}

// Builds the offer's box and also sets the members that syncApply and syncCoupon work on. rebuild
// must have cleared those and chosen m_accent before calling this.
QWidget* PromoDetailSheet::offerBlock(const QJsonObject& offer, QWidget* parent) {
    const QColor accent = m_accent;
    auto* box = new TintedBox({.fill = promoTint(accent, 0.08), .border = promoTint(accent, 0.30), .borderWidth = 1, .radius = 14}, parent);
    box->setObjectName(QStringLiteral("promoOfferBlock"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(px(14), px(12), px(14), px(12));
    column->setSpacing(px(10));
    auto* discount = new QHBoxLayout();
    discount->setSpacing(px(8));
    auto* pill = new TintedBox({.fill = accent, .border = Qt::transparent, .radius = 8}, box);
    auto* ph = new QHBoxLayout(pill);
    ph->setContentsMargins(px(10), px(4), px(10), px(4));
    QLabel* b = record_kit::label(discountBadgeText(offer), 16, 900, Qt::white, false, pill);
    b->setObjectName(QStringLiteral("promoDiscount"));
    ph->addWidget(b);
    discount->addWidget(pill);
    const QString duration = durationText(offer);
    if (!duration.isEmpty()) {
        QLabel* d = record_kit::label(duration, 12.5, 600, ClientColors::textSecondary(), false, box);
        d->setObjectName(QStringLiteral("promoDuration"));
        discount->addWidget(d);
    }
    discount->addStretch(1);
    column->addLayout(discount);
    const QString note = availabilityNote(offer);
    if (!note.isEmpty()) {
        // Only a redeemed offer gets the green tick and colour; the other notes stay grey.
        const bool redeemed = offer.value(QLatin1String("viewer_locked_reason")).toString() == QLatin1String("redeemed");
        auto* line = new QHBoxLayout();
        line->setSpacing(px(6));
        if (redeemed) line->addWidget(record_kit::icon(QStringLiteral("check-circle-fill"), 14, ClientColors::success(), box), 0, Qt::AlignTop);
        QLabel* n = record_kit::label(note, 12, 500, redeemed ? ClientColors::success() : ClientColors::textSecondary(), false, box);
        n->setObjectName(QStringLiteral("promoOfferNote"));
        n->setWordWrap(true);
        line->addWidget(n, 1);
        column->addLayout(line);
    }
    QPointer<PromoDetailSheet> self(this);
    if (showsApplyButton(offer)) {
        const QString offerId = promoText(offer, "offer_id");
        // Created without a label, as syncApply writes the text that fits the current state.
        auto* apply = new AppActionButton(QString(), [self, offerId] {
            if (self) self->applyToRenewal(offerId);
        }, AppActionVariant::primary, box);
        apply->setObjectName(QStringLiteral("promoApply"));
        apply->setMinimumHeight(px(42));
        apply->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_applyButton = apply;
        // Has to be set before syncApply runs, since applyUnknown uses this id to find the stored
        // intent.
        m_applyOfferId = offerId;
        // Said while the application's outcome is not known.
        QLabel* unknownNote = record_kit::label(AppLang::t(QString::fromUtf8("Esito non confermato: lo sconto potrebbe essere già applicato. "
                                                                             "«Riprova» invia di nuovo la stessa richiesta.")),
                                                12, 600, ClientColors::warningText(), false, box);
        unknownNote->setObjectName(QStringLiteral("promoApplyUnconfirmed"));
        unknownNote->setWordWrap(true);
        m_applyNote = unknownNote;
        column->addWidget(unknownNote);
        syncApply();
        column->addWidget(apply);
    }
    if (showsCoupon(offer)) {
        const QString coupon = offer.value(QLatin1String("coupon_code")).toString();
        auto* chip = new TintedBox({.fill = ClientColors::inkA(0.04), .border = promoTint(accent, 0.30), .borderWidth = 1, .radius = 10}, box);
        chip->setObjectName(QStringLiteral("promoCoupon"));
        auto* ch = new QHBoxLayout(chip);
        ch->setContentsMargins(px(12), px(8), px(12), px(8));
        ch->setSpacing(px(8));
        ch->addWidget(record_kit::label(QStringLiteral("CODICE"), 10, 700, ClientColors::textTertiary(), false, chip));
        QLabel* code = record_kit::label(coupon, 14, 800, accent, false, chip);
        code->setObjectName(QStringLiteral("promoCouponCode"));
        ch->addWidget(code);
        ch->addStretch(1);
        auto* icon = new AppSvgIcon(QStringLiteral("clipboard"), px(15), accent, chip);
        // Lets clicks pass through to the chip below, which holds the tap action.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->setObjectName(QStringLiteral("promoCouponIcon"));
        m_couponIcon = icon;
        // Puts the tick back if a rebuild happens within the 2 s after a copy.
        syncCoupon();
        ch->addWidget(icon);
        chip->setOnTap([self, coupon] {
            if (self) self->copyCoupon(coupon);
        });
        column->addWidget(chip);
    }
    const QJsonValue plan = offer.value(QLatin1String("plan"));
    if (plan.isObject()) column->addWidget(planPriceCard(plan.toObject(), accent, box));
    const QJsonArray trainers = offer.value(QLatin1String("trainers")).toArray();
    if (!trainers.isEmpty()) {
        QLabel* heading = record_kit::label(AppLang::t(QStringLiteral("Trainer inclusi")), 12, 700, ClientColors::textSecondary(), false, box);
        heading->setObjectName(QStringLiteral("promoTrainersHeading"));
        column->addWidget(heading);
        core::ProviderContainer* c = &m_container;
        // Opens from the sheet itself and leaves it in place, unlike openProfile, so the user can
        // return to the list of trainers.
        const auto open = [self, c](const QString& id) {
            if (self) community_open::openUserProfile(self, *c, id);
        };
        // Entries that are not objects are skipped, so they do not leave a blank card.
        for (const QJsonValue& t : trainers)
            if (t.isObject()) column->addWidget(new PromoTrainerCard(t.toObject(), accent, open, box));
    }
    return box;
}

// Throws the old content away and builds the sheet again from m_post, the clock and the member
// flags. It runs in the constructor, at each minute tick and at a change of user, so anything that
// must last belongs in a member and not in a widget.
void PromoDetailSheet::rebuild() {
    ++m_builds;
    int scrolled = 0;
    // Read before the old scroll area is given up, so the position is known when the new one is
    // ready.
    if (m_scroll) scrolled = m_scroll->verticalScrollBar()->value();
    if (m_content) {
        // deleteLater leaves the old content alive for a while; hiding it keeps it from showing
        // beside the new one.
        m_content->hide();
        m_content->deleteLater();
    }
    // These point into the content being dropped. The sync methods take null as "not shown", and
    // offerBlock may not set some of them again, for instance when there is no coupon.
    m_applyButton = nullptr;
    m_applyNote = nullptr;
    m_scrollBody = nullptr;
    m_couponIcon = nullptr;
    m_chatButton = nullptr;
    const Header h = headerOf(m_post, core::Clock::instance().now().toUTC());
    // A badge without its own colour uses the primary one. Stored as a member, because offerBlock
    // and the sync methods need it after this point.
    m_accent = h.badge.color.isValid() ? h.badge.color : AppColors::primary();
    const QColor accent = m_accent;
    m_content = new QWidget(this);
    m_column->addWidget(m_content);
    auto* outer = new QVBoxLayout(m_content);
    outer->setContentsMargins(0, px(8), 0, 0);
    outer->setSpacing(0);
    outer->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(px(12), px(4), px(12), 0);
    top->addStretch(1);
    QPointer<PromoDetailSheet> self(this);
    if (viewerIsOwner() && h.offerId && !h.offerId->isEmpty()) {
        AppIconButtonLook look;
        auto* redemptions = new AppActionIconButton(std::nullopt, {}, look, m_content);
        redemptions->setAssetName(QStringLiteral("people"));
        redemptions->setTip(AppLang::t(QStringLiteral("Riscatti")));
        redemptions->setObjectName(QStringLiteral("promoRedemptions"));
        // The id and title are copied for the tap action, as the header they come from is a local
        // of this method.
        const QString offerId = *h.offerId;
        const QString title = h.title;
        core::ProviderContainer* c = &m_container;
        redemptions->setOnPressed([self, c, offerId, title] {
            if (self) showOfferRedemptionsSheet(self, *c, offerId, title);
        });
        top->addWidget(redemptions);
    }
    auto* close = new AppCloseButton([self] {
        if (self) OverlayRoute::pop(self);
    }, QStringLiteral("Chiudi"), m_content);
    close->setObjectName(QStringLiteral("promoClose"));
    top->addWidget(close);
    outer->addLayout(top);
    auto* scroll = new QScrollArea(m_content);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("promoScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the width of the viewport, so its texts wrap; with the horizontal bar off, a
    // body of fixed width could be cut at the side.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(px(20), px(4), px(20), px(20));
    column->setSpacing(px(12));
    if (!h.imageUrl.isEmpty()) {
        NetImageOptions options;
        options.url = h.imageUrl;
        options.size = NetImageSize::feed;
        options.blurhash = h.blurhash;
        options.radius = 14;
        auto* picture = new NetImage(options, body);
        picture->setObjectName(QStringLiteral("promoPicture"));
        picture->setMinimumHeight(px(200));
        picture->setMaximumHeight(px(300));
        column->addWidget(picture);
    }
    auto* badgeRow = new QHBoxLayout();
    badgeRow->setSpacing(px(8));
    auto* badge = new TintedBox({.fill = promoTint(accent, 0.15), .border = Qt::transparent, .radius = 999}, body);
    badge->setObjectName(QStringLiteral("promoBadge"));
    badge->setProperty("badgeText", h.badge.text);
    badge->setProperty("badgeColor", accent);
    auto* bh = new QHBoxLayout(badge);
    bh->setContentsMargins(px(10), px(4), px(10), px(4));
    bh->setSpacing(px(5));
    bh->addWidget(record_kit::icon(h.badge.icon, 13, accent, badge));
    bh->addWidget(record_kit::label(h.badge.text, 11, 800, accent, false, badge));
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    badgeRow->addWidget(badge);
    if (!h.badge.extra.isEmpty()) {
        QLabel* extra = record_kit::label(h.badge.extra, 12, 600, accent, false, body);
        extra->setObjectName(QStringLiteral("promoBadgeExtra"));
        // A long extra text takes the width left beside the badge instead of widening the sheet.
        extra->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        badgeRow->addWidget(extra, 1);
    } else {
        badgeRow->addStretch(1);
    }
    column->addLayout(badgeRow);
    QLabel* title = record_kit::label(h.title, 21, 800, ClientColors::textPrimary(), false, body);
    title->setObjectName(QStringLiteral("promoTitle"));
    title->setWordWrap(true);
    column->addWidget(title);
    if (!h.body.isEmpty()) {
        QLabel* text = record_kit::label(h.body, 14, 400, ClientColors::textSecondary(), true, body);
        text->setObjectName(QStringLiteral("promoBody"));
        text->setWordWrap(true);
        column->addWidget(text);
    }
    const QJsonValue offer = m_post.value(QLatin1String("offer"));
    if (offer.isObject()) column->addWidget(offerBlock(offer.toObject(), body));
    QLabel* author = record_kit::label(AppLang::tArgs(QStringLiteral("Da {a}"), {{QStringLiteral("a"), h.author}}), 12, 500,
                                       ClientColors::textTertiary(), false, body);
    author->setObjectName(QStringLiteral("promoAuthor"));
    column->addWidget(author);
    column->addStretch(1);
    // The body is complete when it is handed over, so the size hint read below counts all of its
    // parts.
    scroll->setWidget(body);
    ui::clearScrollArea(scroll);
    // Small enough that the footer always fits; the sheet's own size hint asks for the whole body.
    scroll->setMinimumHeight(std::min(body->sizeHint().height(), px(200)));
    // sizeHint uses this to ask for the full height of the body, though the scroll area may shrink
    // below it.
    m_scrollBody = body;
    outer->addWidget(scroll, 1);

    // The way on: the author's page, and a chat with the author.
    auto* actions = new QHBoxLayout();
    actions->setContentsMargins(px(20), px(10), px(20), px(16));
    actions->setSpacing(px(10));
    auto* profile = new AppActionButton(profileCtaLabel(m_post), [self] {
        if (self) self->openProfile();
    }, AppActionVariant::neutral, m_content);
    profile->setObjectName(QStringLiteral("promoProfile"));
    profile->setIcon(isGymAuthorPost(m_post) ? AppIcons::accessGate : AppIcons::profile);
    auto* chat = new AppActionButton(AppLang::t(QStringLiteral("Contatta")), [self] {
        if (self) self->openChat();
    }, AppActionVariant::primary, m_content);
    chat->setObjectName(QStringLiteral("promoChat"));
    chat->setIcon(AppIcons::message);
    m_chatButton = chat;
    // A rebuild while a chat is being opened creates a new button; this call shows it as busy
    // again.
    syncChat();
    // Stretch factors of 3 and 2 give the profile button, which has the longer label, the larger
    // share of the width.
    actions->addWidget(profile, 3);
    actions->addWidget(chat, 2);
    outer->addLayout(actions);
    if (scrolled > 0) scroll->verticalScrollBar()->setValue(scrolled);
}
