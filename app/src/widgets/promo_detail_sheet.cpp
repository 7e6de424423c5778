/*
 * Turns the JSON of a post into a detail sheet with a badge, a title, a picture and, where
 * present, an offer. The functions in promo_detail do the reading without widgets: headerOf
 * collects the texts and calls styleFor for the badge, which takes the current time as an
 * argument. showPromoDetailSheet opens a PromoDetailSheet, and its rebuild reads the kept post
 * afresh and replaces the whole content. A timer tick and a change of the signed-in user both lead
 * to rebuild, so what depends on time or role is worked out there and not stored.
 */
#include "widgets/promo_detail_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "utils/server_time.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/client_record_kit.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/offer_redemptions_sheet.h"
#include "widgets/tinted_box.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace promo_detail {

namespace {

// Reads a field that may arrive as text or as a number. Whole numbers lose their decimals, so an
// offer_id of 12 gives "12", while 12.5 stays "12.5". A missing key, null or another type gives an
// empty string, which the callers treat as absent.
QString promoText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == std::floor(d) ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    }
    return QString();
}

}  // namespace

std::optional<QDateTime> expiryOf(const QJsonValue& value) {
    // A value that isn't a string counts as no expiry. The badge then keeps its amber colour and
    // shows no remaining time.
    if (!value.isString()) return std::nullopt;
    return parseServerTime(value.toString().trimmed());
}

QString remainingText(qint64 ms) {
    // Tested before the divisions, because they round toward zero: -1 ms would give 0 minutes and
    // read as "<1min" instead of expired.
    if (ms < 0) return QStringLiteral("scaduta");
    const qint64 minutes = ms / 60000;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    if (days >= 1) {
        // From one day on, minutes are dropped and hours shown only if there are some: 90,000,000
        // ms is 25 hours and reads "1g 1h", exactly 24 hours reads "1g".
        const qint64 h = hours - days * 24;
        return h == 0 ? QString(QString::number(days) + QLatin1Char('g'))
                      : QString(QString::number(days) + QStringLiteral("g ") + QString::number(h) + QLatin1Char('h'));
    }
    // Below an hour only minutes are shown, and "<1min" below 60,000 ms. Longer spans show both,
    // so 5,400,000 ms is 90 minutes and reads "1h 30min".
    if (hours < 1) return minutes < 1 ? QStringLiteral("<1min") : QString(QString::number(minutes) + QStringLiteral("min"));
    return QString::number(hours) + QStringLiteral("h ") + QString::number(minutes - hours * 60) + QStringLiteral("min");
}

BadgeStyle styleFor(const QJsonObject& post, const QDateTime& nowUtc) {
    // A missing or non-text type is treated as "text". Like an unknown type, it falls through to
    // the plain notice badge at the end.
    const QJsonValue typeValue = post.value(QLatin1String("post_type"));
    const QString type = typeValue.isString() ? typeValue.toString() : QStringLiteral("text");
    if (type == QLatin1String("promo")) {
        BadgeStyle s{QStringLiteral("PROMO"), QColor(0xF5, 0x9E, 0x0B), QStringLiteral("tag"), QString()};
        const std::optional<QDateTime> expiry = expiryOf(post.value(QLatin1String("expires_at")));
        if (expiry) {
            const qint64 remaining = nowUtc.msecsTo(*expiry);
            // Compares whole hours, so 23 h 59 min counts as 23 and turns the badge red, while
            // exactly 24 h keeps it amber. An expired promotion has a negative value and is red as
            // well.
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
        // The date leads: a time without a date is not shown, and a date without a time stands
        // alone.
        if (!date.isEmpty()) s.extra = time.isEmpty() ? date : date + QString::fromUtf8(" · ") + time;
        return s;
    }
    if (type == QLatin1String("quest")) {
        BadgeStyle s{QStringLiteral("QUEST"), QColor(0xA8, 0x55, 0xF7), QStringLiteral("award"), QString()};
        const QJsonValue xp = post.value(QLatin1String("quest_xp_reward"));
        // Only a JSON number counts here. Decimals are cut off, so 50.9 reads "+50 XP".
        if (xp.isDouble()) s.extra = QLatin1Char('+') + QString::number(qint64(std::trunc(xp.toDouble()))) + QStringLiteral(" XP");
        return s;
    }
    // The invalid colour means that the type has none of its own; rebuild then uses the primary
    // colour as accent.
    if (type == QLatin1String("image")) return {QStringLiteral("FOTO"), QColor(), QStringLiteral("image"), QString()};
    return {QStringLiteral("AVVISO"), QColor(), QStringLiteral("sticky"), QString()};
}

Header headerOf(const QJsonObject& post, const QDateTime& nowUtc) {
    Header h;
    QStringList lines;
    // Blank lines are dropped first, so the title is the first line with text. The content "\n
    // Sconto \n\nriga 1\nriga 2" gives the title "Sconto" and the body "riga 1\nriga 2". Blank
    // lines between paragraphs of the body are lost in the same way.
    for (const QString& line : promoText(post, "content").split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) lines << line;
    // Empty content still gives a title, so the sheet has a heading in that case too.
    h.title = lines.isEmpty() ? QStringLiteral("Post") : lines.first().trimmed();
    if (lines.size() >= 2) h.body = lines.mid(1).join(QLatin1Char('\n')).trimmed();
    h.imageUrl = promoText(post, "image_url");
    h.blurhash = promoText(post, "image_url_blurhash");
    h.badge = styleFor(post, nowUtc);
    const QString author = promoText(post, "author_username");
    h.author = author.isEmpty() ? AppLang::t(QStringLiteral("Palestra")) : author;
    const QJsonValue offer = post.value(QLatin1String("offer"));
    // Set only when the offer holds a non-null id. The text can still be empty, for example for an
    // id of an unexpected type, so rebuild also checks for that before it offers the redemptions
    // button.
    if (offer.isObject() && offer.toObject().contains(QLatin1String("offer_id")) && !offer.toObject().value(QLatin1String("offer_id")).isNull())
        h.offerId = promoText(offer.toObject(), "offer_id");
    return h;
}

}  // namespace promo_detail

using namespace promo_detail;

namespace {

QString promoPrice(double amount, const QString& currency) {
    // Only "usd", in any letter case, gives the dollar sign; other currencies are shown with the
    // euro sign. Whole amounts have no decimals and others have two: 29 reads "€29" and 29.9 reads
    // "€29.90".
    const QString sign = currency.toLower() == QLatin1String("usd") ? QStringLiteral("$") : QString::fromUtf8("€");
    const QString number = amount == std::floor(amount) ? QString::number(qint64(amount)) : QString::number(amount, 'f', 2);
    return sign + number;
}

// The offer: discount, who it is for, the coupon that copies its code, the plan's prices.
QWidget* promoOfferBlock(const QJsonObject& offer, const QColor& accent, QWidget* parent) {
    // The box takes its fill and its border from the badge's accent, at 8% and 30% opacity, so the
    // offer matches the badge of its post. The border colour is used again for the coupon chip.
    QColor fill = accent;
    fill.setAlphaF(0.08);
    QColor border = accent;
    border.setAlphaF(0.30);
    auto* box = new TintedBox({.fill = fill, .border = border, .borderWidth = 1, .radius = 14}, parent);
    box->setObjectName(QStringLiteral("promoOfferBlock"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(px(14), px(12), px(14), px(12));
    column->setSpacing(px(8));
    auto* discount = new QHBoxLayout();
    discount->setSpacing(px(8));
    const QString type = offer.value(QLatin1String("discount_type")).isString() ? offer.value(QLatin1String("discount_type")).toString()
                                                                                : QStringLiteral("percent");
    // Decimals are cut off and not rounded, so 12.5 percent reads "-12%". A value that isn't a
    // number becomes 0.
    const qint64 value = qint64(std::trunc(offer.value(QLatin1String("discount_value")).toDouble(0)));
    // A missing discount type was read as percent above. A type other than percent is shown as an
    // amount in euros.
    const QString badge = type == QLatin1String("percent") ? QString(QLatin1Char('-') + QString::number(value) + QLatin1Char('%'))
                                                           : QString(QString::fromUtf8("-€") + QString::number(value));
    auto* pill = new TintedBox({.fill = accent, .border = Qt::transparent, .radius = 8}, box);
    auto* ph = new QHBoxLayout(pill);
    ph->setContentsMargins(px(10), px(4), px(10), px(4));
    QLabel* b = record_kit::label(badge, 16, 900, Qt::white, false, pill);
    b->setObjectName(QStringLiteral("promoDiscount"));
    ph->addWidget(b);
    discount->addWidget(pill);
    const QJsonValue months = offer.value(QLatin1String("discount_duration_months"));
    // The duration is named from two months on. A single month, or a missing value, adds no text
    // next to the pill.
    if (months.isDouble() && months.toDouble() > 1)
        discount->addWidget(record_kit::label(QStringLiteral("per ") + QString::number(qint64(months.toDouble())) + QStringLiteral(" mesi"), 12.5,
                                              600, ClientColors::textSecondary(), false, box));
    discount->addStretch(1);
    column->addLayout(discount);
    const QJsonValue locked = offer.value(QLatin1String("viewer_locked_reason"));
    // An empty reason stands for an offer that isn't reported as locked, as well as for a reason
    // that isn't text.
    const QString reason = locked.isString() ? locked.toString() : QString();
    const QString target = offer.value(QLatin1String("offer_target")).isString() ? offer.value(QLatin1String("offer_target")).toString()
                                                                                 : QStringLiteral("plan");
    const bool firstTime = offer.value(QLatin1String("first_time_only")).toBool();
    QString note;
    // The order decides which note wins. What has happened to this viewer comes first: already
    // redeemed, then shut out as not a first-timer. Only after that comes the general first-time
    // condition, in wording for someone who can still use it. The target selects the wording for a
    // trainer, a mixed offer or a plan, with the plan wording as the fallback.
    if (reason == QLatin1String("redeemed")) note = AppLang::t(QString::fromUtf8("Già riscattata"));
    else if (reason == QLatin1String("first_time"))
        note = target == QLatin1String("trainer")
                   ? QString::fromUtf8("Solo prima volta — hai già fatto sessioni con questo trainer, quindi non è più disponibile per te.")
               : target == QLatin1String("mixed")
                   ? QString::fromUtf8("Solo prima volta — sei già iscritto e hai già fatto sessioni con questi trainer, quindi non è più disponibile per te.")
                   : QString::fromUtf8("Solo prima volta — riservata ai nuovi iscritti, non è più disponibile per il tuo account.");
    else if (firstTime)
        note = target == QLatin1String("trainer") ? QString::fromUtf8("Solo prima volta — riservata alla tua prima sessione col trainer.")
               : target == QLatin1String("mixed")
                   ? QString::fromUtf8("Solo prima volta — per i nuovi iscritti sui piani, o per la tua prima sessione col trainer.")
                   : QString::fromUtf8("Solo prima volta — riservata ai nuovi iscritti.");
    if (!note.isEmpty()) {
        // Only the redeemed note is in the success colour, the others use the secondary text
        // colour.
        QLabel* n = record_kit::label(note, 12, 500, reason == QLatin1String("redeemed") ? ClientColors::success() : ClientColors::textSecondary(),
                                      false, box);
        n->setObjectName(QStringLiteral("promoOfferNote"));
        n->setWordWrap(true);
        column->addWidget(n);
    }
    const QString coupon = offer.value(QLatin1String("coupon_code")).toString();
    // The chip needs a code and an offer that has no viewer_locked_reason key at all, so a locked
    // viewer gets the note but not the code to copy.
    if (!coupon.isEmpty() && locked.isUndefined()) {
        auto* chip = new TintedBox({.fill = ClientColors::inkA(0.04), .border = border, .borderWidth = 1, .radius = 10}, box);
        chip->setObjectName(QStringLiteral("promoCoupon"));
        auto* ch = new QHBoxLayout(chip);
        ch->setContentsMargins(px(12), px(8), px(12), px(8));
        ch->setSpacing(px(8));
        ch->addWidget(record_kit::label(QStringLiteral("CODICE"), 10, 700, ClientColors::textTertiary(), false, chip));
        ch->addWidget(record_kit::label(coupon, 14, 800, accent, true, chip));
        ch->addStretch(1);
        ch->addWidget(record_kit::icon(QStringLiteral("copy"), 14, accent, chip));
        // The code is captured by value because the tap comes long after this function has
        // returned. A null clipboard is skipped.
        chip->setOnTap([coupon] {
            if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(coupon);
        });
        column->addWidget(chip);
    }
    const QJsonValue plan = offer.value(QLatin1String("plan"));
    // The price lines are drawn only if the offer carries a plan object. The currency falls back
    // to euro, and the interval to monthly unless it is "year".
    if (plan.isObject()) {
        const QJsonObject p = plan.toObject();
        const QString currency = p.value(QLatin1String("currency")).isString() ? p.value(QLatin1String("currency")).toString() : QStringLiteral("eur");
        auto* card = new QHBoxLayout();
        auto* left = new QVBoxLayout();
        const QString name = p.value(QLatin1String("name")).toString();
        left->addWidget(record_kit::label(name.isEmpty() ? AppLang::t(QStringLiteral("Piano")) : name, 13.5, 700, ClientColors::textPrimary(), false, box));
        left->addWidget(record_kit::label(AppLang::t(QStringLiteral("Piano abbonamento")), 11, 400, ClientColors::textSecondary(), false, box));
        card->addLayout(left, 1);
        auto* right = new QVBoxLayout();
        QLabel* before = record_kit::label(promoPrice(p.value(QLatin1String("original_price")).toDouble(0), currency), 11.5, 500,
                                           ClientColors::textTertiary(), false, box);
        // Strikes out the original price, so that it reads as the former one above the new price.
        // The font is copied, changed and set again, because font() gives read-only access.
        QFont f = before->font();
        f.setStrikeOut(true);
        before->setFont(f);
        before->setAlignment(Qt::AlignRight);
        right->addWidget(before);
        const QString per = p.value(QLatin1String("billing_interval")).toString() == QLatin1String("year") ? QStringLiteral("/anno")
                                                                                                            : QStringLiteral("/mese");
        QLabel* after = record_kit::label(promoPrice(p.value(QLatin1String("new_price")).toDouble(0), currency) + per, 15, 800, accent, false, box);
        after->setObjectName(QStringLiteral("promoPlanPrice"));
        after->setAlignment(Qt::AlignRight);
        right->addWidget(after);
        card->addLayout(right);
        column->addLayout(card);
    }
    return box;
}

}  // namespace

QCoro::Task<void> showPromoDetailSheet(QWidget* context, core::ProviderContainer& container, QJsonObject post) {
    // Without a widget to open on, the task ends at once and no sheet appears.
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    // The post is copied into the builder, while the container is captured as a pointer. The
    // container must therefore outlive the sheet, which keeps a reference to it.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, post](const DialogRoute<bool>&) -> QWidget* {
        return new PromoDetailSheet(*c, post);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    // An alpha of 166 out of 255 darkens the page behind the sheet by about 65%.
    options.barrierColor = QColor(0, 0, 0, 166);
    options.extent = SheetExtent{0.85, 0.5, 0.95};
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 560;
    QCoro::Task<std::optional<bool>> showing = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    // The task finishes when the showing task does, and its result is dropped, so a caller that
    // awaits it learns only that the showing has ended.
    co_await std::move(showing);
}

PromoDetailSheet::PromoDetailSheet(core::ProviderContainer& container, QJsonObject post, QWidget* parent)
    : QWidget(parent), m_container(container), m_post(std::move(post)) {
    setObjectName(QStringLiteral("promoDetailSheet"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // Reads m_post and not the parameter, whose content was moved into the member above.
    const QString type = m_post.value(QLatin1String("post_type")).toString();
    if (type == QLatin1String("promo") || type == QLatin1String("event") || type == QLatin1String("quest")) {
        m_refresh = core::Clock::instance().createTimer(this);
        // Rebuilds once a minute, which fits the remaining time of a promotion, as that is shown
        // to the minute at its finest. The timer comes from core::Clock, the same source rebuild
        // asks for the current time. Image and plain notice posts get no timer.
        connect(m_refresh, &core::ClockTimer::timeout, this, [this] { rebuild(); });
        m_refresh->start(60000);
    }
    // The redemptions button depends on the user's role, so a sign-in, a sign-out or a change of
    // role while the sheet is open has to draw the content again.
    m_container.listen(currentUserProvider, this, [this](const std::optional<User>&, const std::optional<User>&) { rebuild(); });
    // The first build comes last, because it needs m_column to exist.
    rebuild();
}

bool PromoDetailSheet::viewerIsOwner() const {
    const std::optional<User> user = m_container.read(currentUserProvider);
    // False when nobody is signed in, so the redemptions button stays hidden then.
    return user && user->role == QLatin1String("owner");
}

void PromoDetailSheet::rebuild() {
    ++m_builds;
    if (m_content) {
        // Hidden at once so that the old content no longer takes up room in the column, but
        // deleted only from the event loop. A handler of one of its own buttons may still be
        // running when a rebuild happens, and deleting directly would destroy that button under
        // it.
        m_content->hide();
        m_content->deleteLater();
    }
    const Header h = headerOf(m_post, core::Clock::instance().now().toUTC());
    const QColor accent = h.badge.color.isValid() ? h.badge.color : AppColors::primary();
    m_content = new QWidget(this);
    m_column->addWidget(m_content);
    auto* outer = new QVBoxLayout(m_content);
    outer->setContentsMargins(0, px(8), 0, 0);
    outer->setSpacing(0);
    outer->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(px(12), px(4), px(12), 0);
    top->addStretch(1);
    // The button callbacks hold this guarded pointer, which becomes null when the sheet is
    // destroyed, and they test it before use.
    QPointer<PromoDetailSheet> self(this);
    if (viewerIsOwner() && h.offerId && !h.offerId->isEmpty()) {
        AppIconButtonLook look;
        auto* redemptions = new AppActionIconButton(std::nullopt, {}, look, m_content);
        redemptions->setAssetName(QStringLiteral("people"));
        redemptions->setTip(AppLang::t(QStringLiteral("Riscatti")));
        redemptions->setObjectName(QStringLiteral("promoRedemptions"));
        // Id and title are copied out, since h is gone by the time the button is pressed.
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
    scroll->setFrameShape(QFrame::NoFrame);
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
        // Together with the minimum, this keeps the picture between 200 and 300 px high at scale
        // 1, so it can't push the title and the offer far down.
        picture->setMaximumHeight(px(300));
        column->addWidget(picture);
    }
    auto* badgeRow = new QHBoxLayout();
    badgeRow->setSpacing(px(8));
    QColor tint = accent;
    tint.setAlphaF(0.15);
    auto* badge = new TintedBox({.fill = tint, .border = Qt::transparent, .radius = 999}, body);
    badge->setObjectName(QStringLiteral("promoBadge"));
    // Stores the badge text and accent as dynamic properties, so they can be read from the widget
    // without looking into its child labels.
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
        // The ignored width keeps a long text from widening the sheet. The label takes the room
        // beside the badge and no more.
        extra->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        badgeRow->addWidget(extra, 1);
    } else {
        // Without the extra text a stretch fills the row in its place, which keeps the badge at
        // the left edge.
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
    // The block gets the offer in its raw form, not through Header, and uses the same accent as
    // the badge. A post of another type shows it too if it carries an offer.
    if (offer.isObject()) column->addWidget(promoOfferBlock(offer.toObject(), accent, body));
    QLabel* author = record_kit::label(AppLang::tArgs(QStringLiteral("Da {a}"), {{QStringLiteral("a"), h.author}}), 12, 500,
                                       ClientColors::textTertiary(), false, body);
    author->setObjectName(QStringLiteral("promoAuthor"));
    column->addWidget(author);
    column->addStretch(1);
    scroll->setWidget(body);
    ui::clearScrollArea(scroll);
    // Has to wait until the body is filled, as its size hint comes from the finished layout. A
    // short post asks for just its own height, while a longer one asks for 720 px at scale 1 and
    // scrolls beyond that.
    scroll->setMinimumHeight(std::min(body->sizeHint().height(), px(720)));
    outer->addWidget(scroll, 1);
}
