/*
 * Settles at the desk whether an applicable offer goes on a payment, and turns the answer into an
 * amount in cents and an offer id. askDeskOffer fetches the offers, hands them to
 * showDeskOfferPrompt and reads the map that comes back; an exception on the way ends in the full
 * price. Inside the dialog the chosen index lives in the body's "chosen" property: tile taps and a
 * matching coupon write it through one shared lambda, and the apply button reads it when pressed.
 * Both functions are coroutines, so a widget used after a wait has to be checked again first.
 */
#include "widgets/card_payments/desk_offer_prompt.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "icons/app_svg_icon.h"
#include "l10n/app_lang.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "utils/money.h"
#include "utils/number_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/client_record_kit.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace desk_offers {

// A type other than "percent", a missing one included, is read as an amount in euros, and an
// amount that cannot become cents shows as a zero price. Percentages keep four significant digits
// and drop trailing zeros: 20 gives "-20%" and 33.333 gives "-33.33%".
QString discountText(const QJsonObject& offer) {
    const double value = json::numberOr(offer, QLatin1String("discount_value"));
    if (json::stringOr(offer, QLatin1String("discount_type")) == QLatin1String("percent"))
        return QStringLiteral("-") + QString::number(value, 'g', 4) + QStringLiteral("%");
    return QLatin1Char('-') + number_text::price(money::centsFromEuros(value).value_or(0));
}

// Compares whole codes, not beginnings, and stops at the first hit, so of two offers with the same
// code the earlier one wins. Typing " sum10 " against the codes "" and "SUM10" gives 1. The index
// is only meaningful for a list in the same order as `offers`, which the prompt's tiles keep.
std::optional<int> couponMatch(const QList<QJsonObject>& offers, const QString& typed) {
    const QString code = typed.trimmed();
    if (code.isEmpty()) return std::nullopt;
    for (int i = 0; i < offers.size(); ++i) {
        const QString own = json::textOf(offers.at(i).value(QLatin1String("coupon_code"))).trimmed();
        if (!own.isEmpty() && own.compare(code, Qt::CaseInsensitive) == 0) return i;
    }
    return std::nullopt;
}

// The label sits between two pieces that are translated separately, so it is shown as given; the
// pieces carry the space and punctuation around it. A count other than 1 takes the plural wording.
QString question(int count, const QString& label) {
    const QString quoted = QLatin1Char('"') + label + QLatin1Char('"');
    if (count == 1)
        return AppLang::t(QStringLiteral("Un'offerta vale per ")) + quoted + AppLang::t(QStringLiteral(". Applicarla a questo pagamento?"));
    return AppLang::t(QString::fromUtf8("Più offerte valgono per ")) + quoted +
           AppLang::t(QStringLiteral(". Applicarne una a questo pagamento?"));
}

}  // namespace desk_offers

namespace {

// An empty result means "no price" and makes the tile leave that price out; a number that cannot
// become cents still shows, as zero.
QString deskOfferEuros(const QJsonValue& v) {
    if (!v.isDouble()) return QString();
    return number_text::price(money::centsFromEuros(v.toDouble()).value_or(0));
}

// One offer: its title and discount, the price crossed to the discounted
// one, and the note of an offer the client redeemed in the app.
class DeskOfferTile : public TintedBox {
public:
    // Builds the content only. The tile gets its look from setChosen, so that has to run once on
    // each new tile, as the prompt does by choosing index 0 after creating them.
    DeskOfferTile(int index, const QJsonObject& offer, bool withMark, QWidget* parent)
        : TintedBox({}, parent), m_color(json::boolOr(offer, QLatin1String("is_pending")) ? ClientColors::success() : ClientColors::warning()) {
        setObjectName(QStringLiteral("deskOffer_%1").arg(index));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(px(12), px(10), px(12), px(10));
        column->setSpacing(px(4));
        auto* top = new QHBoxLayout();
        top->setSpacing(px(8));
        // Created even when it stays hidden, so setChosen can update it without asking how many
        // offers there are.
        m_mark = record_kit::icon(QStringLiteral("circle"), 16, record_kit::mutedText(), this);
        top->addWidget(m_mark);
        m_mark->setVisible(withMark);  // a single offer needs no mark
        const QString title = json::stringOr(offer, QLatin1String("title")).trimmed();
        top->addWidget(record_kit::label(title.isEmpty() ? AppLang::t(QStringLiteral("Offerta")) : title, 13.5, 700,
                                         ClientColors::textPrimary(), false, this),
                       1);
        top->addWidget(record_kit::pill(desk_offers::discountText(offer), m_color, this));
        column->addLayout(top);
        const QString before = deskOfferEuros(offer.value(QLatin1String("plan_price")));
        const QString after = deskOfferEuros(offer.value(QLatin1String("discounted_price")));
        // The discounted price decides whether the row exists: without it the plan price is not
        // shown either, and without a plan price the discounted one stands alone with no arrow.
        if (!after.isEmpty()) {
            auto* prices = new QHBoxLayout();
            prices->setSpacing(px(6));
            // The 16 of the mark plus the 8 of the gap beside it, so the prices start under the
            // title when the mark is shown. The note below uses the same indent.
            prices->addSpacing(px(24));
            if (!before.isEmpty()) {
                QLabel* old = record_kit::label(before, 12.5, 500, record_kit::mutedText(), false, this);
                QFont f = old->font();
                f.setStrikeOut(true);
                old->setFont(f);
                prices->addWidget(old);
                prices->addWidget(record_kit::label(QString::fromUtf8("→"), 12.5, 500, record_kit::mutedText(), false, this));
            }
            QLabel* now = record_kit::label(after, 13, 800, m_color, false, this);
            now->setObjectName(QStringLiteral("deskOfferPrice"));
            prices->addWidget(now);
            prices->addStretch();
            column->addLayout(prices);
        }
        if (json::boolOr(offer, QLatin1String("is_pending"))) {
            QLabel* note = record_kit::label(AppLang::t(QString::fromUtf8("Riscattata dal cliente in app — da onorare")), 11.5, 600,
                                             m_color, false, this);
            note->setObjectName(QStringLiteral("deskOfferPending"));
            note->setWordWrap(true);
            note->setContentsMargins(px(24), 0, 0, 0);
            column->addWidget(note);
        }
    }
    // A chosen tile is tinted in its colour: green for an offer the client redeemed, else yellow.
    void setChosen(bool chosen) {
        // A bool here, unlike the body's property of the same name, which holds the index of the
        // chosen tile.
        setProperty("chosen", chosen);
        QColor fill = m_color;
        fill.setAlphaF(chosen ? 0.10 : 0.0);
        setLook({.fill = chosen ? fill : ClientColors::fg(0.03),
                 .border = chosen ? m_color : ClientColors::fg(0.12),
                 .borderWidth = chosen ? 1.5 : 1,
                 .radius = 10});
        if (auto* mark = dynamic_cast<AppSvgIcon*>(m_mark)) {
            mark->setAssetPath(chosen ? QStringLiteral("record-circle-fill") : QStringLiteral("circle"));
            mark->setColor(chosen ? m_color : record_kit::mutedText());
        }
    }

private:
    // Set once from "is_pending" and shared by the discount pill, the new price, the note and the
    // chosen look.
    QColor m_color;
    QWidget* m_mark;
};

}  // namespace

// The list and the label are taken by value because the coroutine goes on using its parameters
// while the dialog is open, when a caller's temporaries may be gone.
QCoro::Task<std::optional<QJsonObject>> showDeskOfferPrompt(QWidget* context, QList<QJsonObject> offers, QString label) {
    if (offers.isEmpty() || !context) co_return std::nullopt;
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("deskOfferPrompt"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    QLabel* ask = record_kit::label(desk_offers::question(int(offers.size()), label), 13.5, 400, ClientColors::textPrimary(), false, body);
    ask->setWordWrap(true);
    ask->setObjectName(QStringLiteral("deskOfferQuestion"));
    column->addWidget(ask);
    QList<DeskOfferTile*> tiles;
    for (int i = 0; i < offers.size(); ++i) {
        auto* tile = new DeskOfferTile(i, offers.at(i), offers.size() > 1, body);
        tiles << tile;
        column->addWidget(tile);
    }
    body->setProperty("chosen", 0);
    // The single place that changes the choice: it stores the index and restyles each tile, so
    // exactly one looks chosen. The tiles are children of the body, and the handlers that hold
    // this lambda belong to widgets inside it.
    const auto choose = [body, tiles](int index) {
        body->setProperty("chosen", index);
        for (int i = 0; i < tiles.size(); ++i) tiles.at(i)->setChosen(i == index);
    };
    for (int i = 0; i < tiles.size(); ++i) tiles.at(i)->setOnTap([choose, i] { choose(i); });
    // Gives the tiles their first look and makes the first offer the answer when nothing else is
    // picked.
    choose(0);
    bool anyCoupon = false;
    for (const QJsonObject& o : offers) anyCoupon = anyCoupon || !json::textOf(o.value(QLatin1String("coupon_code"))).trimmed().isEmpty();
    if (anyCoupon) {
        QLineEdit* coupon = formField(AppLang::t(QStringLiteral("Coupon del cliente (facoltativo)")));
        coupon->setObjectName(QStringLiteral("deskOfferCoupon"));
        coupon->setParent(body);
        // Coupons are written in capitals.
        QObject::connect(coupon, &QLineEdit::textEdited, coupon, [coupon](const QString& text) {
            if (text == text.toUpper()) return;
            const int at = coupon->cursorPosition();
            // setText does not emit textEdited, so this handler does not call itself, but it does
            // emit textChanged, which refreshes the verdict. It also moves the cursor to the end:
            // typing "b" inside "AC" leaves the cursor at 2, setText("ABC") moves it to 3, and the
            // next line puts it back.
            coupon->setText(text.toUpper());
            coupon->setCursorPosition(at);
        });
        column->addWidget(coupon);
        QLabel* verdict = record_kit::label(QString(), 12, 600, record_kit::mutedText(), false, body);
        verdict->setObjectName(QStringLiteral("deskOfferCouponVerdict"));
        verdict->hide();
        column->addWidget(verdict);
        QObject::connect(coupon, &QLineEdit::textChanged, verdict, [offers, verdict, choose](const QString& text) {
            if (text.trimmed().isEmpty()) {
                verdict->hide();
                return;
            }
            const std::optional<int> match = desk_offers::couponMatch(offers, text);
            // Only a match moves the choice; an unknown or cleared code leaves the tile chosen
            // before as it was.
            if (match) choose(*match);
            verdict->setText(match ? AppLang::t(QStringLiteral("Coupon valido")) : AppLang::t(QStringLiteral("Nessuna offerta con questo coupon")));
            verdict->setProperty("matched", match.has_value());
            QPalette p = verdict->palette();
            p.setColor(QPalette::WindowText, match ? ClientColors::success() : ClientColors::warningText());
            verdict->setPalette(p);
            verdict->show();
        });
    }
    AppDialogOptions<QJsonObject> options;
    options.barrierDismissible = false;
    options.maxWidth = 480;
    // The button handlers are kept by the dialog rather than the body, so they look at the body
    // through a guarded pointer.
    QPointer<QWidget> bodyRef(body);
    options.actionsBuilder = [bodyRef, offers](const DialogRoute<QJsonObject>& route) {
        auto* full = new AppActionButton(AppLang::t(QStringLiteral("Prezzo pieno")), [route] { route.dismiss(); });
        full->setObjectName(QStringLiteral("deskOfferFullPrice"));
        auto* apply = new AppActionButton(
            AppLang::t(QStringLiteral("Applica offerta")),
            [route, bodyRef, offers] {
                const int at = bodyRef ? bodyRef->property("chosen").toInt() : 0;
                // The index is read at the press, so it reflects the last tap or coupon. An index
                // outside the list falls back to the first offer, which exists because an empty
                // list returned at the top.
                route.pop(offers.value(at, offers.first()));
            },
            AppActionVariant::primary);
        apply->setObjectName(QStringLiteral("deskOfferApply"));
        return QList<QWidget*>{full, apply};
    };
    const QString title = AppLang::t(QStringLiteral("Offerta disponibile"));
    QCoro::Task<std::optional<QJsonObject>> dialog = showAppDialog<QJsonObject>(context, title, body, options);
    const std::optional<QJsonObject> chosen = co_await std::move(dialog);
    co_return chosen;
}

QCoro::Task<DeskOfferChoice> askDeskOffer(QWidget* context, std::shared_ptr<OwnerService> service, QString planId,
                                          QString clientId, QString label, qint64 fullCents) {
    // Prepared before anything can throw, so each early exit and the path after the catch return
    // the same answer.
    DeskOfferChoice full{fullCents, std::nullopt};
    QPointer<QWidget> at(context);
    try {
        // Holds a value even when the id is an empty string.
        const std::optional<QString> client = clientId;
        QCoro::Task<QJsonObject> asking = service->getApplicableOffers(planId, client);
        const QJsonObject reply = co_await std::move(asking);
        QList<QJsonObject> offers;
        for (const QJsonValue& v : reply.value(QLatin1String("offers")).toArray())
            if (v.isObject()) offers.append(v.toObject());
        // The context may have been destroyed during the request, so it is checked after the wait
        // and before it becomes the dialog's context.
        if (!at || offers.isEmpty()) co_return full;
        QCoro::Task<std::optional<QJsonObject>> prompt = showDeskOfferPrompt(at.data(), offers, label);
        const std::optional<QJsonObject> chosen = co_await std::move(prompt);
        if (!chosen) co_return full;
        DeskOfferChoice out = full;
        const QJsonValue id = chosen->value(QLatin1String("offer_id"));
        // Id and price are taken independently. With a full price of 5000 cents, an offer with an
        // id and a discounted price of 40.0 gives 4000 and the id; without a numeric price it
        // gives 5000 and still the id.
        if (!id.isUndefined() && !id.isNull()) out.offerId = json::textOf(id);
        const QJsonValue discounted = chosen->value(QLatin1String("discounted_price"));
        if (discounted.isDouble()) out.cents = money::centsFromEuros(discounted.toDouble()).value_or(fullCents);
        co_return out;
    } catch (...) {
        // The handler only logs and then falls through to the full price, so callers of this task
        // do not see the exception.
        core::logLine(QStringLiteral("[DESK] Offers not applied: ") + apiErrorText(std::current_exception()));
    }
    co_return full;
}
