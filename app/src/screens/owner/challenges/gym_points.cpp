/*
 * Shows a gym's points balance and sells packs of points, from a small chip up to a page or a
 * bottom sheet with the packs. Opening reads the balance and then the packs, and hands both to one
 * body widget used by either frame. A press on a pack starts a purchase that is recognised as paid
 * by comparing a fresh balance with the one kept from before the checkout. That earlier balance
 * must therefore be stored before the checkout runs, and reused when an unfinished purchase is
 * taken up again. Work that waits on the network holds its widget through a guarded pointer and
 * checks it after waiting.
 */
#include "screens/owner/challenges/gym_points.h"
#include "utils/number_text.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/close_hold.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "screens/owner/products/owner_products_kit.h"
#include "services/api_client.h"
#include "services/money_intents.h"
#include "services/owner_service.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/card_payments/purchase_flow.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace gym_points {

// The label and the price per thousand points, each left out when the pack has no usable value for
// it, so the result may be empty. A pack labelled "Base" with 5000 points at 20 euros gives 20 /
// 5000 * 1000 = 4, shown as "Base", the dot and the price of 4 euros followed by " / 1000".
QString packLine(const QJsonObject& pack) {
    QStringList parts;
    const QJsonValue label = pack.value(QLatin1String("label"));
    if (label.isString() && !label.toString().isEmpty()) parts << label.toString();
    const QJsonValue points = pack.value(QLatin1String("points"));
    const QJsonValue price = pack.value(QLatin1String("price_eur"));
    // Points must be above zero because they are the divisor; zero would give an infinite price.
    if (points.isDouble() && price.isDouble() && points.toDouble() > 0 && std::isfinite(price.toDouble())) {
        const double perThousand = price.toDouble() / points.toDouble() * 1000.0;
        parts << number_text::priceOfEuros(perThousand) + QStringLiteral(" / 1000");
    }
    return parts.join(QStringLiteral(" · "));
}

QString packTitle(const QJsonObject& pack) { return json::textOf(pack.value(QLatin1String("points"))) + QStringLiteral(" punti"); }

// A numeric price is formatted as euros; a price of another JSON type is shown as the text it
// carries.
QString packPriceText(const QJsonObject& pack) {
    const QJsonValue price = pack.value(QLatin1String("price_eur"));
    return price.isDouble() ? number_text::priceOfEuros(price.toDouble()) : json::textOf(price);
}

// The same gym and pack give the same name, which is how buy() finds a purchase begun earlier.
// Pack "p1" without an active gym becomes "purchase/gym-points/-/p1"; the dash keeps the gym's
// place in the path from being empty.
QString intentOf(const QString& gymId, const QString& packKey) {
    return QStringLiteral("purchase/gym-points/") + (gymId.isEmpty() ? QStringLiteral("-") : gymId) + QLatin1Char('/') + packKey;
}

// A rise of at least the pack's points counts, so other credits arriving meanwhile do not hide the
// payment. From 100 with a pack of 500, a balance of 600 or 750 passes and 599 does not. A pack of
// zero or fewer points does not pass at any balance.
bool pointsArrived(qint64 before, qint64 now, qint64 points) {
    // now > before: the difference fits in an unsigned 64-bit number.
    return points > 0 && now > before && quint64(now) - quint64(before) >= quint64(points);
}

}  // namespace gym_points

namespace {

std::shared_ptr<OwnerService> pointsServiceOf(core::ProviderContainer& container) { return container.read(ownerServiceProvider); }

const QString kCheckoutPath = QStringLiteral("/api/gym-points/checkout");

// The balance a purchase started from: kept with its intent (so that a
// reopened sheet or a restarted program still tells), else the one read
// when this purchase began.
qint64 balanceBefore(const MoneyIntentStore& store, const QString& intent, qint64 fallback) {
    const std::optional<MoneyIntentStore::Intent> held = store.find(intent);
    // Without a stored purchase this is an undefined value, which fails the number test below just
    // as a missing or non-numeric balance does, so the three cases share the fallback.
    const QJsonValue kept = held ? held->before.value(QLatin1String("balance")) : QJsonValue();
    return kept.isDouble() ? json::clampToInt64(kept.toDouble()) : fallback;
}

// Whether the pack's points are on the balance now; the latest balance read
// goes to `latest`. A read that fails throws: it tells nothing.
QCoro::Task<bool> packPaid(std::shared_ptr<OwnerService> service, std::shared_ptr<MoneyIntentStore> store, QString intent,
                           qint64 fallbackBefore, qint64 points, std::shared_ptr<std::optional<qint64>> latest) {
    // A missing service is an error too, so that "not paid" is answered after a real balance has
    // been read.
    if (!service) throw std::runtime_error("no owner service");
    QCoro::Task<qint64> reading = service->getGymPointsBalance();
    const qint64 now = co_await std::move(reading);
    *latest = now;
    // The starting balance is looked up again at each check, so the one kept in the store wins
    // over the one passed in.
    co_return gym_points::pointsArrived(balanceBefore(*store, intent, fallbackBefore), now, points);
}

QColor pointsTint(double alpha) {
    QColor c = AppColors::primary();
    c.setAlphaF(float(alpha));
    return c;
}

// Sizes before scaling; px() turns them into the widget's real size.
constexpr int kPackButtonW = 84;
constexpr int kPackButtonH = 36;

// The pack's buy button: 84 × 36, accent fill, "20,00 €" in white bold; busy: a
// white spinner and no presses, the fill at half strength.
class PackBuyButton : public KitPressable {
public:
    // The busy state is fixed for the button's life. GymPointsBody::rebuildPacks() makes new
    // buttons when a purchase starts or ends.
    PackBuyButton(QString label, bool busy, QWidget* parent = nullptr) : KitPressable(parent), m_label(std::move(label)), m_busy(busy) {
        setFixedSize(px(kPackButtonW), px(kPackButtonH));
        setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setProperty("busy", busy);
        setAccessibleName(m_label);
        if (busy) {
            auto* spinner = new KitSpinner(16, Qt::white, 2, this);
            spinner->setObjectName(QStringLiteral("gymPointsPackSpinner"));
            auto* l = new QVBoxLayout(this);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(spinner, 0, Qt::AlignCenter);
        }
    }
    // Being busy overrides the base class's answer, so the button is inactive while its spinner
    // turns.
    bool isActive() const override { return !m_busy && KitPressable::isActive(); }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = AppColors::primary();
        if (m_busy) fill.setAlphaF(0.5f);
        else if (isHovered()) fill = fill.lighter(110);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), pxF(10), pxF(10));
        // The spinner is a child widget in the centre of the button; a price painted here would
        // lie beneath it.
        if (m_busy) return;
        p.setPen(Qt::white);
        p.setFont(ui::TextStyle::of(13, 800).font());
        // A long price is shortened to leave 4 px on each side before scaling; the accessible name
        // keeps the whole text.
        p.drawText(rect(), Qt::AlignCenter, QFontMetrics(p.font()).elidedText(m_label, Qt::ElideRight, width() - px(8)));
    }

private:
    QString m_label;
    bool m_busy;
};

// One pack on sale.
QWidget* pointsPackCard(const QJsonObject& pack, bool busy, std::function<void()> onBuy) {
    auto* card = new TintedBox({ClientColors::surface(), AppBorder::color(), 1, 14});
    card->setObjectName(QStringLiteral("gymPointsPack"));
    // The key is stored in the same text form that rebuildPacks() and buy() use to tell packs
    // apart.
    card->setProperty("packKey", json::textOf(pack.value(QLatin1String("key"))));
    card->setProperty("busy", busy);
    auto* row = new QHBoxLayout(card);
    ui::padding(row, 14, 12);
    ui::spacing(row, 12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    QLabel* title = ui::text(gym_points::packTitle(pack), ui::TextStyle::of(15, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("gymPointsPackTitle"));
    texts->addWidget(title);
    QLabel* line = ui::text(gym_points::packLine(pack), ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
    line->setObjectName(QStringLiteral("gymPointsPackLine"));
    line->setWordWrap(true);
    texts->addWidget(line);
    // The texts take the spare width, so the fixed-size buy button stays at the right edge and the
    // second line wraps before reaching it.
    row->addLayout(texts, 1);
    auto* buy = new PackBuyButton(gym_points::packPriceText(pack), busy);
    buy->setObjectName(QStringLiteral("gymPointsPackBuy"));
    buy->setOnPressed(std::move(onBuy));
    row->addWidget(buy, 0, Qt::AlignVCenter);
    return card;
}

// The text is shown as given, so callers pass it already in capitals, as in "SALDO".
QLabel* pointsSmallCaps(const QString& text) {
    ui::TextStyle style = ui::TextStyle::of(11, 800, ClientColors::textSecondary());
    style.letterSpacing = 1.0;
    return ui::text(text, style);
}

// The body scrolling in the page or the sheet.
QScrollArea* pointsScroll(QWidget* body) {
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the width of the visible area, so its wrapping labels break into lines;
    // with the horizontal bar off, a wider body could not be scrolled sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollBackground(scroll);
    products::styleThinScrollBars(scroll);
    // The scroll area takes ownership of the body, so callers must not delete it themselves.
    scroll->setWidget(body);
    return scroll;
}

// The page of wide windows: a 56 px bar (title in the centre, close at the
// right), a thin line, and the body scrolling below, at most 600 px wide.
class GymPointsPage : public QWidget {
public:
    explicit GymPointsPage(QWidget* body) {
        setObjectName(QStringLiteral("gymPointsPage"));
        // A plain child widget does not fill its background from the palette by itself; without
        // this the colour set below would not be painted.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ClientColors::background());
        setPalette(pal);
        auto* outer = new QHBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        // The side stretches of 1 against the column's 100 leave it nearly the whole width until
        // it reaches its maximum. After that they share the rest equally: at scale 1, a page 1000
        // px wide gives a column of 600 with 200 on each side.
        outer->addStretch(1);
        auto* column = new TintedBox({ClientColors::background(), QColor(Qt::transparent), 0, 0});
        column->setMaximumWidth(px(600));
        column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        outer->addWidget(column, 100);
        outer->addStretch(1);
        auto* v = new QVBoxLayout(column);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto* bar = new QWidget();
        bar->setFixedHeight(px(56));
        auto* barRow = new QHBoxLayout(bar);
        // The wide left margin stands against the close button and its smaller margin on the
        // right, which keeps the title near the middle of the bar.
        barRow->setContentsMargins(px(56), 0, px(12), 0);
        QLabel* title = ui::text(QStringLiteral("Punti palestra"), ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("gymPointsTitle"));
        title->setAlignment(Qt::AlignCenter);
        barRow->addWidget(title, 1);
        // The button's callback holds a guarded pointer, so a call after the page is destroyed
        // does nothing.
        QPointer<GymPointsPage> self(this);
        auto* close = new AppCloseButton([self] {
            if (self) popRoute(self);
        });
        close->setObjectName(QStringLiteral("gymPointsClose"));
        barRow->addWidget(close);
        v->addWidget(bar);
        auto* line = new TintedBox({AppBorder::color(), QColor(), 0, 0});
        // At least one pixel, so that a scale below 1 cannot round the line away.
        line->setFixedHeight(std::max(1, px(1)));
        v->addWidget(line);
        v->addWidget(pointsScroll(body), 1);
        m_column = column;
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QWidget::paintEvent(e);
        if (!m_column) return;
        // Thin borders left and right of the column.
        QPainter p(this);
        // The borders lie just outside the column, because a child widget paints over its parent.
        // QRect::right() is the last column of pixels inside: for a column at x 200 and 600 wide
        // it is 799, so the lines fall at 199 and 800.
        const QRect c = m_column->geometry();
        p.fillRect(QRect(c.left() - 1, 0, 1, height()), AppBorder::color());
        p.fillRect(QRect(c.right() + 1, 0, 1, height()), AppBorder::color());
    }

private:
    QPointer<QWidget> m_column;
};

// The bottom sheet of narrow windows: a grab handle, the title and the body.
QWidget* pointsSheetContent(QWidget* body) {
    auto* sheet = new QWidget();
    sheet->setObjectName(QStringLiteral("gymPointsSheet"));
    auto* v = new QVBoxLayout(sheet);
    v->setContentsMargins(0, px(8), 0, 0);
    v->setSpacing(px(6));
    auto* handle = new TintedBox({ClientColors::fg(0.25), QColor(), 0, 999});
    handle->setFixedSize(px(40), px(4));
    v->addWidget(handle, 0, Qt::AlignHCenter);
    QLabel* title = ui::text(QStringLiteral("Punti palestra"), ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("gymPointsTitle"));
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    // The body gets all the height left under the title and scrolls within it, while the handle
    // and the title stay in place.
    v->addWidget(pointsScroll(body), 1);
    return sheet;
}

}  // namespace

// --- chip --------------------------------------------------------------------------------------------

GymPointsChip::GymPointsChip(core::ProviderContainer& container, std::function<void()> onTap, QWidget* parent)
    : FocusPressable(parent), m_container(container) {
    setObjectName(QStringLiteral("gymPointsChip"));
    setFixedHeight(px(32));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QStringLiteral("Punti palestra"));
    setAccessibleName(QStringLiteral("Punti palestra"));
    setOnPressed(std::move(onTap));
    // The read is started without waiting, so the chip can be shown at once and fills in its
    // number when the answer comes.
    platform::runDetached(load());
}

// An unread balance is different from zero: the first shows "…", the second "0".
QString GymPointsChip::shownText() const { return m_balance ? QString::number(*m_balance) : QStringLiteral("…"); }

// Adds up the pieces in the order paintEvent() lays them out: left margin 12, coin 16, gap 6,
// text, gap 6, chevron 12, right margin 10, which is 62 plus the text before scaling. A change to
// one of the two methods must be made in the other, or the chevron is cut off or the chip has a
// loose end.
QSize GymPointsChip::sizeHint() const {
    const QFontMetrics fm(ui::TextStyle::of(13, 800).font());
    return QSize(px(12) + px(16) + px(6) + fm.horizontalAdvance(shownText()) + px(6) + px(12) + px(10), px(32));
}

QCoro::Task<void> GymPointsChip::load() {
    QPointer<GymPointsChip> self(this);
    // Taken from the container before the wait, while the chip is certainly alive; the local
    // shared pointer keeps the service alive during the request.
    std::shared_ptr<OwnerService> service = pointsServiceOf(m_container);
    std::optional<qint64> balance;
    try {
        if (service) {
            QCoro::Task<qint64> request = service->getGymPointsBalance();
            balance = co_await std::move(request);
        }
    } catch (...) {
        core::logLine(QStringLiteral("[GymPoints] balance not read: ") + http::errorTextForLog(std::current_exception()));
    }
    // The chip may have been destroyed during the wait, so no member is touched before this test.
    // After a failed read the shown text stays as it was.
    if (!self || !balance) co_return;
    self->m_balance = balance;
    // The number is usually wider or narrower than the text it replaces, so the layout must ask
    // for the size again; a repaint alone would keep the old width.
    self->updateGeometry();
    self->update();
}

void GymPointsChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the 1 px outline, centred on the edge of the box, stays inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(pointsTint(0.35), 1));
    p.setBrush(pointsTint(isHovered() ? 0.18 : 0.12));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    double x = pxF(12);
    const double icon = pxF(16);
    AppSvgIcon::paintAsset(p, QRectF(x, (height() - icon) / 2, icon, icon), QStringLiteral("coin"), AppColors::primary());
    x += icon + pxF(6);
    p.setPen(ClientColors::textPrimary());
    p.setFont(ui::TextStyle::of(13, 800).font());
    const QString text = shownText();
    const double w = QFontMetricsF(p.font()).horizontalAdvance(text);
    // One extra pixel of width keeps rounding from clipping the last digit.
    p.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    x += w + pxF(6);
    const double chevron = pxF(12);
    paintGlyph(p, QRectF(x, (height() - chevron) / 2, chevron, chevron), AppIcons::chevronRight, ClientColors::textSecondary());
    paintFocusMark(p, box, 16);
}

// --- body ----------------------------------------------------------------------------------------------

GymPointsBody::GymPointsBody(core::ProviderContainer& container, qint64 balance, QList<QJsonObject> packs, QWidget* parent)
    : QWidget(parent), m_container(container), m_packs(std::move(packs)) {
    setObjectName(QStringLiteral("gymPointsBody"));
    auto* v = new QVBoxLayout(this);
    ui::padding(v, 20, 16);
    ui::spacing(v, 12);
    QLabel* intro = ui::text(QStringLiteral("Compra i punti che assegni come premio alle sfide. Vengono scalati quando un cliente vince."),
                             ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    intro->setWordWrap(true);
    v->addWidget(intro);

    auto* balanceCard = new TintedBox({ClientColors::surface(), AppBorder::color(), 1, 16});
    balanceCard->setObjectName(QStringLiteral("gymPointsBalanceCard"));
    auto* b = new QHBoxLayout(balanceCard);
    ui::padding(b, 16, 14);
    ui::spacing(b, 14);
    auto* tile = new TintedBox({pointsTint(0.16), QColor(), 0, 12});
    tile->setFixedSize(px(44), px(44));
    auto* tl = new QVBoxLayout(tile);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(new AppSvgIcon(QStringLiteral("coin"), px(22), AppColors::primary()), 0, Qt::AlignCenter);
    b->addWidget(tile);
    auto* bt = new QVBoxLayout();
    bt->setSpacing(px(2));
    bt->addWidget(pointsSmallCaps(QStringLiteral("SALDO")));
    m_balanceLabel = ui::text(QString(), ui::TextStyle::of(24, 900, ClientColors::textPrimary()));
    m_balanceLabel->setObjectName(QStringLiteral("gymPointsBalance"));
    // Must come after the label is created, since showBalance() writes straight into it.
    showBalance(balance);
    bt->addWidget(m_balanceLabel);
    b->addLayout(bt, 1);
    v->addWidget(balanceCard);

    v->addSpacing(px(4));
    v->addWidget(pointsSmallCaps(QStringLiteral("PACCHETTI")));
    m_packList = new QWidget();
    m_packList->setObjectName(QStringLiteral("gymPointsPacks"));
    auto* list = new QVBoxLayout(m_packList);
    list->setContentsMargins(0, 0, 0, 0);
    ui::spacing(list, 8);
    v->addWidget(m_packList);
    QLabel* foot = ui::text(QStringLiteral("Il pagamento avviene su Stripe; i punti compaiono sul saldo appena confermato."),
                            ui::TextStyle::of(11, 500, ClientColors::textTertiary()));
    foot->setWordWrap(true);
    v->addWidget(foot);
    v->addStretch(1);
    // Comes last because it needs m_packList and the layout set on it above.
    rebuildPacks();
}

// If the body is destroyed during a purchase, buy() stops at its guard without reaching its own
// release, so the hold on closing is given back here.
GymPointsBody::~GymPointsBody() { core::holdClose(this, false); }

// Keeps the number as well as showing it: buy() starts from m_balance when no fresher balance can
// be read.
void GymPointsBody::showBalance(qint64 balance) {
    m_balance = balance;
    m_balanceLabel->setText(QString::number(balance) + QStringLiteral(" punti"));
}

// Rebuilds every card from m_packs and m_buying, so both must be up to date before the call. The
// cast relies on the vertical layout given to m_packList in the constructor.
void GymPointsBody::rebuildPacks() {
    auto* list = static_cast<QVBoxLayout*>(m_packList->layout());
    ui::clear(list);
    QPointer<GymPointsBody> self(this);
    for (const QJsonObject& pack : std::as_const(m_packs)) {
        // The busy card is found by key, so two packs with the same key would both show a spinner.
        // The other cards keep their normal look, but a press on them ends at the first test in
        // buy().
        const bool busy = m_buying && *m_buying == json::textOf(pack.value(QLatin1String("key")));
        // Each callback owns a copy of its pack and does not depend on m_packs or on the loop
        // variable.
        list->addWidget(pointsPackCard(pack, busy, [self, pack] {
            if (self) platform::runDetached(self->buy(pack));
        }));
    }
}

// Runs one purchase from press to result: marks the pack busy, fixes the starting balance, runs
// the checkout and restores the list. The pack is taken by value because rebuildPacks() replaces
// the card whose callback holds the other copy, while this coroutine still needs its own.
QCoro::Task<void> GymPointsBody::buy(QJsonObject pack) {
    // One purchase at a time for each body. m_buying is set below before the first wait, so a
    // second press cannot slip in between.
    if (m_buying) co_return;
    QPointer<GymPointsBody> self(this);
    const QString key = json::textOf(pack.value(QLatin1String("key")));
    const QJsonValue pointsValue = pack.value(QLatin1String("points"));
    // A points value that is not a number becomes 0, which pointsArrived() does not accept as
    // paid.
    const qint64 points = pointsValue.isDouble() ? json::clampToInt64(pointsValue.toDouble()) : 0;
    core::ProviderContainer* container = &m_container;
    // Held as shared pointers by this coroutine, so they stay valid across the waits even if the
    // body is destroyed.
    const std::shared_ptr<OwnerService> service = pointsServiceOf(*container);
    const std::shared_ptr<MoneyIntentStore> store = container->read(moneyIntentsProvider);
    const std::shared_ptr<ApiClient> api = container->read(apiClientProvider);
    // The gym is read once, at the start, so switching gyms during the purchase does not change
    // its name.
    const QString intent = gym_points::intentOf(api ? api->activeGymId().value_or(QString()) : QString(), key);
    m_buying = key;
    // Nothing closes the sheet or the page until the purchase ends.
    core::holdClose(this, true);
    rebuildPacks();
    qint64 before = m_balance;
    // A purchase already in the store keeps its first balance. Reading again could include points
    // already credited: with 100 kept, a pack of 500 and 600 now, the kept value proves payment,
    // while starting from 600 would wait for 1100.
    if (!store->contains(intent)) {
        // The balance the pack's points are added to, kept with the purchase.
        try {
            if (service) {
                QCoro::Task<qint64> reading = service->getGymPointsBalance();
                before = co_await std::move(reading);
            }
        } catch (...) {
            // A failed read does not stop the purchase; the balance shown in the body serves as
            // the starting point.
            core::logLine(QStringLiteral("[GymPoints] balance before the checkout not read: ") + http::errorTextForLog(std::current_exception()));
        }
        if (!self) co_return;
        // Stored before the checkout starts, so that a later attempt compares with the balance
        // from before the payment.
        store->begin(intent, QJsonObject{{QStringLiteral("balance"), before}, {QStringLiteral("pack"), key}});
    }
    KeptCheckout checkout;
    checkout.api = api;
    checkout.store = store;
    checkout.intent = intent;
    checkout.path = kCheckoutPath;
    // The request body names the pack by its key alone; the points and the price shown on the card
    // are not part of it.
    checkout.body = QJsonObject{{QStringLiteral("pack"), key}};
    // Shared by the two callbacks below: the check writes the balance it read and onPaid shows it,
    // which saves another request.
    auto latest = std::make_shared<std::optional<qint64>>();
    // This lambda is not a coroutine itself. It passes its captures by value to packPaid(), whose
    // own frame keeps them, so the running check does not depend on the lambda object staying
    // alive.
    CheckPaid check = [service, store, intent, before, points, latest]() -> QCoro::Task<bool> {
        return packPaid(service, store, intent, before, points, latest);
    };
    std::function<void()> onPaid = [self, latest] {
        // Both tests are needed: the body may be gone, and the value is empty if no check has
        // completed a read.
        if (self && *latest) self->showBalance(**latest);
    };
    QCoro::Task<bool> purchase = runKeptPurchase(this, checkout, QStringLiteral("OK"),
                                                 gym_points::packTitle(pack) + QStringLiteral(" sono sul saldo della palestra."),
                                                 QStringLiteral("Punti acquistati!"), check, onPaid);
    const bool paid = co_await std::move(purchase);
    core::logLine(QStringLiteral("[GymPoints] checkout of ") + key + (paid ? QStringLiteral(" paid") : QStringLiteral(" not confirmed")));
    if (!self) co_return;
    core::holdClose(self, false);
    // Cleared before the rebuild, or the pack would be drawn busy again. This happens whether the
    // payment was confirmed or not, so the pack can be pressed once more.
    self->m_buying.reset();
    self->rebuildPacks();
}

// --- opening ---------------------------------------------------------------------------------------------

QCoro::Task<void> showBuyGymPointsSheet(QWidget* context, core::ProviderContainer& container) {
    // Reads the data first and then opens the frame that suits the window. The guard covers the
    // wait, during which the calling widget may be destroyed.
    QPointer<QWidget> guard(context);
    if (!guard) co_return;
    qint64 balance = 0;
    QList<QJsonObject> packs;
    std::shared_ptr<OwnerService> service = pointsServiceOf(container);
    try {
        if (service) {
            // The two reads run one after the other, and an error in the first skips the second.
            // The error is logged and the opening goes on with the values held so far.
            QCoro::Task<qint64> balanceRequest = service->getGymPointsBalance();
            balance = co_await std::move(balanceRequest);
            QCoro::Task<QList<QJsonObject>> packsRequest = service->getGymPointsPacks();
            packs = co_await std::move(packsRequest);
        }
    } catch (...) {
        core::logLine(QStringLiteral("[GymPoints] purchase data not read: ") + http::errorTextForLog(std::current_exception()));
    }
    if (!guard) co_return;
    core::ProviderContainer* c = &container;
    if (opensInPlace(guard)) {
        // The page puts the body in its scroll area, which becomes its owner.
        auto* body = new GymPointsBody(*c, balance, packs);
        co_await pushInPlace<bool>(guard, new GymPointsPage(body));
        co_return;
    }
    // The builder captures the balance and the packs by value and makes a new body on each call,
    // so it does not refer to this coroutine's local variables.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, balance, packs](const DialogRoute<bool>&) {
        return pointsSheetContent(new GymPointsBody(*c, balance, packs));
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    // Over the whole window (not inside the side panel that may hold the screen).
    QWidget* over = guard->window() ? guard->window() : guard.data();
    co_await showAppBottomSheet<bool>(over, build, ClientColors::surface(), options);
}
