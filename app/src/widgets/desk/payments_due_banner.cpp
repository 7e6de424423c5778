/*
 * Turns the renewals coming due into a tinted panel for the client console. fetchRows reads the
 * rows from the service; the caller hands them, with the payment mode, to the widget, whose
 * constructor builds the whole view once. shownRows decides which rows count, and both the panel
 * and the public shown() go through it, so the two agree. The "bucket" of a row decides between
 * late and upcoming, while the date read by daysUntilDue supplies the number of days in its text.
 * Taps leave through the std::function members, which the owner may set after construction.
 */
#include "widgets/desk/payments_due_banner.h"
#include "utils/number_text.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "services/owner_service.h"
#include "utils/money.h"
#include "widgets/app_button.h"
#include "widgets/client_record_kit.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

const QColor kDueRed(0xEF, 0x44, 0x44);
const QColor kDueYellow(0xFA, 0xCC, 0x15);

// The colour comes in by value, so the shared constants keep their full opacity.
QColor dueAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

}  // namespace

namespace payments_due {

// Reads three shapes of text: ten characters as a date at midnight UTC, a time ending in Z or an
// offset as it says, any other time as UTC. The instant is turned to local time before its day is
// taken: 22:30 UTC seen from two hours ahead is 00:30 of the next day, so it counts one day more.
// A past day gives a negative number.
std::optional<int> daysUntilDue(const QString& text, const QDate& today) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    static const QRegularExpression offset(QStringLiteral("(Z|[+-]\\d{2}:?\\d{2})$"));
    QDateTime at;
    if (t.size() == 10) {
        const QDate day = QDate::fromString(t, Qt::ISODate);
        if (!day.isValid()) return std::nullopt;
        at = QDateTime(day, QTime(0, 0), Qt::UTC);
    } else if (offset.match(t).hasMatch()) {
        at = QDateTime::fromString(t, Qt::ISODateWithMs);
    } else {
        QString plain = t;
        const qsizetype dot = plain.indexOf(QLatin1Char('.'));
        if (dot > 0) plain = plain.left(dot);  // fractions of a second are dropped
        at = QDateTime::fromString(plain, Qt::ISODate);
        // The parse above yields a local time; the same date and clock reading are put under UTC
        // here without shifting them, and only the later toLocalTime moves the hour.
        if (at.isValid()) at = QDateTime(at.date(), at.time(), Qt::UTC);
    }
    if (!at.isValid()) return std::nullopt;
    const QDate due = at.toLocalTime().date();
    return int(today.daysTo(due));
}

// The bucket is asked first and the date second. An overdue row 3 days past gives "da 3g"; one
// that fell due earlier today has 0 days and gets the plain text without a count.
QString dueMessage(const QJsonObject& row, const QDate& today) {
    const QString bucket = json::textOf(row.value(QLatin1String("bucket")));
    const std::optional<int> d = daysUntilDue(json::textOf(row.value(QLatin1String("current_period_end"))), today);
    if (bucket == QLatin1String("overdue")) {
        if (d && *d < 0) return QStringLiteral("Pagamento scaduto da ") + QString::number(-*d) + QLatin1Char('g');
        return QStringLiteral("Pagamento scaduto");
    }
    // This test must stay ahead of the ones below, which read *d; without a readable date the text
    // names no day.
    if (!d) return QStringLiteral("Pagamento in scadenza");
    // A row that is not in the overdue bucket is never called late: a day already past reads as
    // due today.
    if (bucket == QLatin1String("today") || *d <= 0) return QStringLiteral("Pagamento in scadenza oggi");
    if (*d == 1) return QStringLiteral("Pagamento in scadenza domani");
    return QStringLiteral("Pagamento in scadenza tra ") + QString::number(*d) + QLatin1Char('g');
}

// The mode is compared without regard to case, and any value but "manual", an empty one included,
// leaves only the overdue rows.
QList<QJsonObject> shownRows(const QList<QJsonObject>& rows, const QString& paymentMode) {
    if (paymentMode.toLower() == QLatin1String("manual")) return rows;
    QList<QJsonObject> out;
    for (const QJsonObject& r : rows)
        if (json::textOf(r.value(QLatin1String("bucket"))) == QLatin1String("overdue")) out.append(r);
    return out;
}

// The service is held by value, so it lives in the coroutine's frame until the reply is there.
// Every exception ends as nullopt, which lets the caller tell a failed read from an empty list.
QCoro::Task<std::optional<QList<QJsonObject>>> fetchRows(std::shared_ptr<OwnerService> service) {
    QJsonObject reply;
    try {
        QCoro::Task<QJsonObject> loading = service->getRenewalsDue(10);
        reply = co_await std::move(loading);
    } catch (...) {
        co_return std::nullopt;
    }
    const QJsonValue list = reply.value(QLatin1String("renewals"));
    // An explicit null is neither an array nor undefined, so it counts as a malformed reply and
    // not as an empty list.
    if (!list.isArray() && !list.isUndefined()) co_return std::nullopt;
    QList<QJsonObject> rows;
    // An element that is not an object becomes an empty object and still takes a place in the
    // list.
    for (const QJsonValue& v : list.toArray()) rows.append(v.toObject());
    co_return rows;
}

}  // namespace payments_due

PaymentsDueBanner::PaymentsDueBanner(QList<QJsonObject> rows, QString paymentMode, QWidget* parent)
    : QWidget(parent), m_rows(std::move(rows)), m_paymentMode(std::move(paymentMode)) {
    setObjectName(QStringLiteral("paymentsDueBanner"));
    build();
}

// Meant to run once, from the constructor: it installs the widget's layout and has no step that
// clears an earlier one.
void PaymentsDueBanner::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const QList<QJsonObject> shown = payments_due::shownRows(m_rows, m_paymentMode);
    if (shown.isEmpty()) {
        // An explicit hide also keeps the child hidden when its parent is shown later.
        setVisible(false);
        return;
    }
    bool overdue = false;
    // One overdue row is enough to turn the frame, the heading and the count red; each row further
    // down still takes the colour of its own bucket.
    for (const QJsonObject& r : shown) overdue = overdue || json::textOf(r.value(QLatin1String("bucket"))) == QLatin1String("overdue");
    const QColor color = overdue ? kDueRed : kDueYellow;
    setProperty("overdue", overdue);
    auto* box = new TintedBox({.fill = dueAlpha(color, 0.07), .border = dueAlpha(color, 0.35), .borderWidth = 1, .radius = 12});
    box->setObjectName(QStringLiteral("paymentsDueBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(px(14), px(10), px(10), px(10));
    column->setSpacing(px(4));
    auto* head = new QHBoxLayout();
    head->setSpacing(px(8));
    head->addWidget(new AppGlyphIcon(AppIcons::warning, 18, color, box));
    head->addWidget(ui::text(QStringLiteral("Pagamenti in scadenza"), ui::TextStyle::of(14, 800, color)), 1);
    auto* count = new TintedBox({.fill = dueAlpha(color, 0.15), .radius = 999}, box);
    auto* countRow = new QHBoxLayout(count);
    countRow->setContentsMargins(px(8), px(1), px(8), px(1));
    QLabel* n = ui::text(QString::number(shown.size()), ui::TextStyle::of(12, 800, color));
    n->setObjectName(QStringLiteral("paymentsDueCount"));
    countRow->addWidget(n);
    head->addWidget(count);
    // Handlers hold a guarded pointer and look the callback up at the tap, since build runs before
    // the owner could have set any of them.
    QPointer<PaymentsDueBanner> self(this);
    auto* manage = new AppActionButton(QStringLiteral("Gestisci"), [self] {
        if (self && self->onManage) self->onManage();
    });
    manage->setObjectName(QStringLiteral("paymentsDueManage"));
    manage->setTone(color, AppToneStyle::text);
    head->addWidget(manage);
    auto* hide = new AppCloseButton([self] {
        if (self && self->onHide) self->onHide();
    });
    hide->setToolTip(QStringLiteral("Nascondi"));
    hide->setObjectName(QStringLiteral("paymentsDueHide"));
    head->addWidget(hide);
    column->addLayout(head);
    // Read once, so every row counts its days from the same date even when midnight passes
    // meanwhile.
    const QDate today = core::currentDate();
    // The chip above counts all rows while the list stops at four: with 7 rows it says 7, four are
    // drawn and the last line reads "e altri 3 clienti…".
    for (qsizetype i = 0; i < shown.size() && i < 4; ++i) {
        const QJsonObject& r = shown.at(i);
        const bool late = json::textOf(r.value(QLatin1String("bucket"))) == QLatin1String("overdue");
        const QColor rowColor = late ? kDueRed : kDueYellow;
        auto* row = new TintedBox({.fill = QColor(Qt::transparent), .radius = 8}, box);
        row->setObjectName(QStringLiteral("paymentsDueRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(px(4), px(4), px(4), px(4));
        line->setSpacing(px(10));
        auto* bar = new TintedBox({.fill = rowColor, .radius = 2}, row);
        bar->setFixedSize(px(3), px(30));
        line->addWidget(bar);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(1));
        const QString name = json::textOf(r.value(QLatin1String("client_name")));
        texts->addWidget(ui::text(name.isEmpty() ? QString::fromUtf8("—") : name, ui::TextStyle::of(13, 700, ClientColors::textPrimary())));
        QStringList details;
        const QString plan = json::textOf(r.value(QLatin1String("plan_name")));
        if (!plan.isEmpty()) details << plan;
        const double price = json::numberOr(r, QLatin1StringView("plan_price"));
        // A price of zero or less adds no detail. The line grows by parts, as in "Pagamento in
        // scadenza domani · Mensile · 49,50 €", and a missing plan or price leaves no stray
        // separator.
        if (price > 0) details << number_text::price(money::centsFromEuros(price).value_or(0));
        QString text = payments_due::dueMessage(r, today);
        if (!details.isEmpty()) text += QString::fromUtf8(" · ") + details.join(QString::fromUtf8(" · "));
        QLabel* due = ui::text(text, ui::TextStyle::of(12, 600, dueAlpha(rowColor, 0.95)));
        due->setObjectName(QStringLiteral("paymentsDueText"));
        texts->addWidget(due);
        line->addLayout(texts, 1);
        line->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 14, record_kit::mutedText(), row));
        // Copied out of the row because the tap comes long after the local list is gone; a row
        // without an id ignores the tap.
        const QString clientId = json::textOf(r.value(QLatin1String("client_id")));
        row->setOnTap([self, clientId] {
            if (self && !clientId.isEmpty() && self->onOpenClient) self->onOpenClient(clientId);
        });
        column->addWidget(row);
    }
    if (shown.size() > 4) {
        QLabel* more = ui::text(QStringLiteral("e altri ") + QString::number(shown.size() - 4) + QString::fromUtf8(" clienti…"),
                                ui::TextStyle::of(12, 500, record_kit::mutedText()));
        QFont f = more->font();
        f.setItalic(true);
        more->setFont(f);
        more->setObjectName(QStringLiteral("paymentsDueMore"));
        column->addWidget(more);
    }
    outer->addWidget(box);
    outer->addSpacing(px(20));
}
