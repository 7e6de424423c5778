/*
 * Lays out one pending appointment as a glass card, built once in the constructor from the JSON
 * map. The functions in pending_appointment do the money in whole cents and the subtitle;
 * discountedCents also decides whether the card shows one price or a struck one followed by the
 * reduced one. Fields of the wrong type fall back to a default text or drop their part of the
 * card. The two callbacks move into the buttons, and the card keeps neither them nor the map.
 */
#include "widgets/card_payments/pending_appointment_card.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/app_glyph.h"
#include "widgets/app_button.h"
#include "widgets/client_record_kit.h"
#include "widgets/glass.h"
#include "widgets/card_payments/offer_form_widgets.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pending_appointment {

namespace {

// Numbers are written with up to 15 significant digits, so 5 reads "5" and not "5.000000". Null,
// booleans, lists and maps give an empty string.
QString appointmentText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    return QString();
}

// The largest price whose product with 10 000 still fits a qint64.
constexpr qint64 kCentsScaledMost = 900'000'000'000'000;

// Checked again after rounding: 0.001 is above 0 but makes 0 cents, and an amount too large for
// centsOf also comes back as 0. Both count as no price.
std::optional<qint64> priceCents(const QJsonObject& appointment) {
    const QJsonValue price = appointment.value(QLatin1String("price"));
    if (!price.isDouble() || !std::isfinite(price.toDouble()) || price.toDouble() <= 0) return std::nullopt;
    const qint64 cents = centsOf(price.toDouble());
    return cents > 0 ? std::optional<qint64>(cents) : std::nullopt;
}

}  // namespace

// Rounding matters because euros as a double are rarely exact: 19.99 * 100 comes out just under
// 1999, and cutting it off would lose a cent.
qint64 centsOf(double euros) {
    // An amount no whole number of cents holds is none (0), never wrapped.
    return json::roundedInt64(euros * 100.0).value_or(0);
}

// Shares the formatting of offer_badges, so amounts on the card and those written there read
// alike.
QString euroText(qint64 cents) { return offer_badges::euroText(cents); }

// Worked through for a price of 40: "fixed" with 5 gives 4000 - 500 = 3500, and "fixed" with 50
// gives -1000, raised to 0. An amount of 0 is a valid result and differs from none, which tells
// the card to show the plain price.
std::optional<qint64> discountedCents(const QJsonObject& appointment) {
    const QJsonValue offerValue = appointment.value(QLatin1String("redeemed_offer"));
    if (!offerValue.isObject()) return std::nullopt;
    const std::optional<qint64> price = priceCents(appointment);
    if (!price) return std::nullopt;
    const QJsonObject offer = offerValue.toObject();
    const QJsonValue v = offer.value(QLatin1String("discount_value"));
    // A missing or unreadable value counts as 0, which leaves the price unchanged and so ends as
    // no discount at the last check.
    const double value = v.isDouble() && std::isfinite(v.toDouble()) ? v.toDouble() : 0.0;
    qint64 result = 0;
    if (offer.value(QLatin1String("discount_type")).toString() == QLatin1String("fixed")) {
        result = *price - centsOf(value);
    } else {
        // The percentage in hundredths, the product in whole numbers, then
        // one rounding of the result: half a cent goes away from zero.
        // A share of the price (0 to 100 %); a price past what the product
        // keeps exact is not discounted.
        if (*price > kCentsScaledMost) return std::nullopt;
        // Two decimals of the percentage are kept: 12.5 becomes 1250 and 33.333 becomes 3333.
        // Values outside 0 to 100 are pulled to the nearer end, so 150 takes the whole price off.
        const qint64 hundredths = json::clampToInt64(std::round(std::clamp(value, 0.0, 100.0) * 100.0), 0, 10000);
        // At the limit above, 9 × 10^14 cents times 10 000 is 9 × 10^18, just under the qint64
        // maximum of about 9.22 × 10^18. An example with 50 % off 9.99: 999 × 5000 = 4 995 000, so
        // whole is 499 and rest 5000, which rounds up to 500.
        const qint64 scaled = *price * (10000 - hundredths);
        const qint64 whole = scaled / 10000;
        const qint64 rest = scaled % 10000;
        result = whole + (rest >= 5000 ? 1 : rest <= -5000 ? -1 : 0);
    }
    if (result < 0) result = 0;
    // Catches a discount too small to change a cent and a negative fixed value, which would raise
    // the price; striking out the old price would mislead in both cases.
    if (result >= *price) return std::nullopt;
    return result;
}

QString subtitleOf(const QJsonObject& appointment) {
    const QJsonValue type = appointment.value(QLatin1String("session_type"));
    // The default applies only when the type isn't a string; an empty string is kept as it is.
    QString kind = type.isString() ? type.toString() : QStringLiteral("training");
    kind.replace(QLatin1Char('_'), QLatin1Char(' '));
    return kind + QString::fromUtf8(" · ") + appointmentText(appointment, "date");
}

}  // namespace pending_appointment

using namespace pending_appointment;

PendingAppointmentCard::PendingAppointmentCard(const QJsonObject& appointment, std::function<void()> onAccept,
                                               std::function<void()> onReject, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pendingAppointmentCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, px(12));
    // Made without a parent because the GlassCard at the end of the constructor takes it as its
    // content.
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    const QColor accent = AppColors::primary();

    // Who, and what kind of session on which day.
    auto* header = new QHBoxLayout();
    header->setSpacing(px(10));
    const QJsonValue nameValue = appointment.value(QLatin1String("client_name"));
    const QString name = nameValue.isString() ? nameValue.toString() : QStringLiteral("Cliente");
    QColor tint = accent;
    tint.setAlphaF(0.15);
    auto* avatar = new TintedBox({.fill = tint, .border = Qt::transparent, .radius = 999}, body);
    avatar->setFixedSize(px(40), px(40));
    auto* ah = new QHBoxLayout(avatar);
    ah->setContentsMargins(0, 0, 0, 0);
    // The name is trimmed for the initial only: " anna" gives "A", and a name of blanks gives "?",
    // while the label beside it shows the name as received.
    QLabel* initial = record_kit::label(name.trimmed().isEmpty() ? QStringLiteral("?") : name.trimmed().left(1).toUpper(), 15, 800,
                                        accent, false, avatar);
    initial->setObjectName(QStringLiteral("pendingInitial"));
    ah->addWidget(initial, 0, Qt::AlignCenter);
    header->addWidget(avatar);
    auto* who = new QVBoxLayout();
    who->setSpacing(px(2));
    QLabel* nameLabel = record_kit::label(name, 14, 700, ClientColors::textPrimary(), false, body);
    nameLabel->setObjectName(QStringLiteral("pendingClientName"));
    // The width hint is ignored, here and for the subtitle, so a long name takes what the stretch
    // leaves and doesn't push the "In attesa" pill out of the card.
    nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    who->addWidget(nameLabel);
    QLabel* subtitle = record_kit::label(subtitleOf(appointment), 12, 500, ClientColors::textSecondary(), false, body);
    subtitle->setObjectName(QStringLiteral("pendingSubtitle"));
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    who->addWidget(subtitle);
    header->addLayout(who, 1);
    header->addWidget(record_kit::pill(QStringLiteral("In attesa"), ClientColors::warning(), body), 0, Qt::AlignTop);
    column->addLayout(header);

    // When, and how it is paid.
    auto* timeRow = new QHBoxLayout();
    timeRow->setSpacing(px(6));
    timeRow->addWidget(record_kit::icon(QStringLiteral("clock"), 14, ClientColors::textSecondary(), body));
    const QString start = appointment.value(QLatin1String("time")).isString() ? appointment.value(QLatin1String("time")).toString() : QString();
    const QString end =
        appointment.value(QLatin1String("end_time")).isString() ? appointment.value(QLatin1String("end_time")).toString() : QString();
    QLabel* time = record_kit::label(start + QStringLiteral(" - ") + end, 12.5, 600, ClientColors::textSecondary(), false, body);
    time->setObjectName(QStringLiteral("pendingTime"));
    timeRow->addWidget(time);
    timeRow->addStretch(1);
    const QJsonValue priceValue = appointment.value(QLatin1String("price"));
    // A session paid from a pack shows the chip in place of any amount, even when the map also
    // carries a price.
    if (appointment.value(QLatin1String("payment_method")).toString() == QLatin1String("pt_pack")) {
        timeRow->addWidget(new PtPackChip(body));
    } else if (priceValue.isDouble() && priceValue.toDouble() > 0) {
        timeRow->addWidget(record_kit::icon(QStringLiteral("cash-stack"), 14, ClientColors::textSecondary(), body));
        const qint64 price = centsOf(priceValue.toDouble());
        // Picks the look of the full price. Without a discount it stands alone, larger and bold;
        // with one it turns small, pale and struck. A price of 40 with 25 % off shows €40.00
        // struck, then €30.00.
        const std::optional<qint64> discounted = discountedCents(appointment);
        QLabel* full = record_kit::label(euroText(price), discounted ? 12 : 13, discounted ? 500 : 700,
                                         discounted ? ClientColors::textTertiary() : ClientColors::textPrimary(), false, body);
        full->setObjectName(QStringLiteral("pendingPrice"));
        // Set from the same condition as the strike-out font below, so the two agree; keep them
        // together when changing either.
        full->setProperty("struck", bool(discounted));
        if (discounted) {
            QFont f = full->font();
            f.setStrikeOut(true);
            full->setFont(f);
        }
        timeRow->addWidget(full);
        if (discounted) {
            QLabel* after = record_kit::label(euroText(*discounted), 13, 800, ClientColors::success(), false, body);
            after->setObjectName(QStringLiteral("pendingDiscountedPrice"));
            timeRow->addWidget(after);
        }
    }
    column->addLayout(timeRow);

    const QJsonValue notesValue = appointment.value(QLatin1String("notes"));
    // Numbers and booleans are turned into text too; null, lists and maps give an empty note. A
    // note that is empty or only blanks adds no label, so no gap appears in the column.
    const QString notes = notesValue.isString() ? notesValue.toString()
                          : notesValue.isDouble() ? QString::number(notesValue.toDouble(), 'g', 15)
                          : notesValue.isBool()   ? QString(notesValue.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                                  : QString();
    if (!notes.trimmed().isEmpty()) {
        QLabel* note = record_kit::label(notes, 12, 400, ClientColors::textTertiary(), false, body);
        note->setObjectName(QStringLiteral("pendingNotes"));
        QFont f = note->font();
        f.setItalic(true);
        note->setFont(f);
        note->setWordWrap(true);
        // Room for two lines; more text is cut off. Measured after the italic font is set, since
        // the line spacing comes from the label's current font.
        note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 2);
        note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(note);
    }
    const QJsonValue offer = appointment.value(QLatin1String("redeemed_offer"));
    // Depends only on the offer being a map, not on discountedCents: the badge also shows when the
    // session is paid from a pack or has no price to reduce.
    if (offer.isObject()) column->addWidget(new RedeemedOfferBadge(offer.toObject(), body));

    auto* answers = new QHBoxLayout();
    answers->setSpacing(px(10));
    // The callbacks are moved out of the parameters, so onReject and onAccept must not be used
    // after their button is made.
    auto* reject = new SecondaryButton(QStringLiteral("Rifiuta"), std::move(onReject), body);
    reject->setObjectName(QStringLiteral("pendingReject"));
    reject->setIcon(AppIcons::close);
    auto* accept = new PrimaryButton(QStringLiteral("Accetta"), std::move(onAccept), body);
    accept->setObjectName(QStringLiteral("pendingAccept"));
    accept->setIcon(AppIcons::tickCircle);
    accept->setFullWidth(true);
    // Both buttons expand and get the same stretch, so they share the row's width whatever the
    // length of their texts.
    reject->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    accept->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    answers->addWidget(reject, 1);
    answers->addWidget(accept, 1);
    column->addLayout(answers);

    GlassCard::Options options;
    options.variant = GlassVariant::base;
    options.padding = QMargins(px(16), px(14), px(16), px(14));
    options.radius = 18;
    outer->addWidget(new GlassCard(body, options, this));
}
