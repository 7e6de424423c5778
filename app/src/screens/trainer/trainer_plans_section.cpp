/*
 * Shows a trainer's plans and redraws them whole from stored state, not by patching single
 * widgets. Data runs one way: _load() fetches the overview and, when it holds a gym, the pack
 * clients; _apply() stores both; rebuild() then draws a spinner, an error or the chosen tab. The
 * tp:: rules turn the JSON into texts, and the small builders put those texts into painted tiles
 * and cards. Taps lead back to _load(), selectTab() or an editing coroutine. Since the content is
 * replaced on every rebuild, pointers to widgets inside it must not be kept.
 */
#include "screens/trainer/trainer_plans_section.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "providers/pt_pack_service_provider.h"
#include "providers/swr.h"
#include "providers/trainer_service_provider.h"
#include "screens/trainer/trainer_plans_rules.h"
#include "services/pt_pack_service.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/tinted_box.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tp = trainer_plans;

namespace {

// The Italian text itself is the key handed to AppLang::t. The literals hold letters such as the
// "é" of "finché", so the bytes are read as UTF-8 and not as Latin-1.
QString plansText(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// One painted row of the page: an icon, a title over a detail line, and at
// the right a value (optionally over a second, muted value, or in a pill).
// Painted rather than laid out of labels: the gym tab can hold hundreds of
// pack clients. The texts are kept as properties ("title", "detail",
// "value", "value2") for whoever reads the page.
class PlansTile : public QWidget {
public:
    // What one tile paints. An empty text leaves its part out. "value2" shows only beside a
    // non-empty "value" and without the pill, because the pill branch draws a single line.
    struct Look {
        AppGlyph icon;
        QString title;
        QString detail;
        QString value;
        QString value2;
        QString badge;        // a small grey pill after the title
        bool valuePill = false;  // the value in an amber pill
        bool boldTitle = true;
        QColor border;        // invalid: the neutral border
        int reserveRight = 0;  // logical px kept free at the right edge (a child button)
    };
    // The properties are read from m_look, since the parameter has already been moved from. They
    // and the height are set once here, so new data needs a new tile. The height depends only on
    // whether there is a detail line: 62 logical px with one, 52 without.
    explicit PlansTile(Look look) : m_look(std::move(look)) {
        setProperty("title", m_look.title);
        setProperty("detail", m_look.detail);
        setProperty("value", m_look.value);
        setProperty("value2", m_look.value2);
        setProperty("badge", m_look.badge);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(px(m_look.detail.isEmpty() ? 52 : 62));
    }
    QSize sizeHint() const override { return QSize(px(320), height()); }

protected:
    // Works from right to left: the value takes the width it needs first, then the title and
    // detail share what remains and are elided to fit. The value itself is never shortened.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole border inside
        // the widget and on full pixels.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(m_look.border.isValid() ? m_look.border : ClientColors::border(), 1));
        p.setBrush(ClientColors::fg(0.03));
        p.drawRoundedRect(box, px(12), px(12));
        const double pad = px(14);
        const double icon = px(20);
        paintGlyph(p, QRectF(pad, (height() - icon) / 2, icon, icon), m_look.icon, AppColors::primary());
        // From here on "right" is the edge still free for text. The reserved strip is taken off
        // first so that nothing is painted under a child button.
        double right = width() - pad - px(m_look.reserveRight);
        // The right-hand values.
        const QFont valueFont = ui::TextStyle::of(14, 700).font();
        const QFont smallFont = ui::TextStyle::of(11, 400).font();
        double valueWidth = 0;
        if (!m_look.value.isEmpty()) {
            const QFontMetricsF vm(valueFont);
            valueWidth = vm.horizontalAdvance(m_look.value);
            // Both lines share one right-aligned column, so the wider of the two sets its width.
            if (!m_look.value2.isEmpty()) valueWidth = std::max(valueWidth, QFontMetricsF(smallFont).horizontalAdvance(m_look.value2));
            if (m_look.valuePill) {
                const QRectF pill(right - valueWidth - px(16), (height() - px(24)) / 2, valueWidth + px(16), px(24));
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(ClientColors::amber().red(), ClientColors::amber().green(), ClientColors::amber().blue(), 40));
                p.drawRoundedRect(pill, px(12), px(12));
                p.setPen(ClientColors::amber());
                p.setFont(valueFont);
                p.drawText(pill, Qt::AlignCenter, m_look.value);
                // Counts the pill's padding as part of the value. At scale 1 a text 28 wide gets a
                // pill of 44, and with the gap of 12 the title loses 56.
                valueWidth += px(16);
            } else {
                p.setFont(valueFont);
                p.setPen(AppColors::primary());
                // With a second line the value moves up and value2 moves down by shifting
                // full-height boxes. In a tile 62 high at scale 1 their centres land at 23 and 41
                // instead of 31.
                const double top = m_look.value2.isEmpty() ? 0 : -px(8);
                p.drawText(QRectF(right - valueWidth, top, valueWidth, height()), Qt::AlignRight | Qt::AlignVCenter, m_look.value);
                if (!m_look.value2.isEmpty()) {
                    p.setFont(smallFont);
                    p.setPen(ClientColors::textSecondary());
                    p.drawText(QRectF(right - valueWidth, px(10), valueWidth, height()), Qt::AlignRight | Qt::AlignVCenter,
                               m_look.value2);
                }
            }
            right -= valueWidth + px(12);
        }
        // The title (with its badge) over the detail line.
        const double left = pad + icon + px(12);
        // In a very narrow tile the value can use up all the room; the clamp keeps a negative
        // width out of the elision and the text boxes.
        const double textWidth = std::max(0.0, right - left);
        const QFont titleFont = ui::TextStyle::of(14, m_look.boldTitle ? 600 : 500).font();
        const QFont detailFont = ui::TextStyle::of(12, 400).font();
        const bool two = !m_look.detail.isEmpty();
        // Two lines meet around the middle: at height 62 and scale 1 the title spans 12 to 32 and
        // the detail 32 to 50. A lone title is centred over the full height.
        const double titleY = two ? height() / 2 - px(19) : 0;
        const double titleH = two ? px(20) : height();
        const QFontMetricsF tm(titleFont);
        double badgeWidth = 0;
        // The room for the badge is taken from the title's width before eliding, so a long title
        // gives way and the badge stays readable.
        if (!m_look.badge.isEmpty()) badgeWidth = QFontMetricsF(smallFont).horizontalAdvance(m_look.badge) + px(14);
        const QString title = tm.elidedText(m_look.title, Qt::ElideRight, std::max(0.0, textWidth - badgeWidth));
        p.setFont(titleFont);
        p.setPen(ClientColors::textPrimary());
        p.drawText(QRectF(left, titleY, textWidth, titleH), Qt::AlignLeft | Qt::AlignVCenter, title);
        if (!m_look.badge.isEmpty()) {
            // Measured on the elided title, so the badge follows the text actually drawn.
            const double x = left + tm.horizontalAdvance(title) + px(8);
            const QRectF pill(x, titleY + (titleH - px(18)) / 2, badgeWidth - px(6), px(18));
            p.setPen(Qt::NoPen);
            p.setBrush(ClientColors::fg(0.1));
            p.drawRoundedRect(pill, px(9), px(9));
            p.setFont(smallFont);
            p.setPen(ClientColors::textSecondary());
            p.drawText(pill, Qt::AlignCenter, m_look.badge);
        }
        if (two) {
            p.setFont(detailFont);
            p.setPen(ClientColors::textSecondary());
            const QString detail = QFontMetricsF(detailFont).elidedText(m_look.detail, Qt::ElideRight, textWidth);
            p.drawText(QRectF(left, height() / 2 + px(1), textWidth, px(18)), Qt::AlignLeft | Qt::AlignVCenter, detail);
        }
    }

private:
    Look m_look;
};

// An invalid colour, the default, picks the neutral fill or border. QColor(Qt::transparent) is a
// valid colour, so passing it really removes the border. The card has no parent yet; the layout it
// is added to gives it one.
TintedBox* plansCard(QColor fill = QColor(), QColor border = QColor()) {
    TintedBox::Look look;
    look.fill = fill.isValid() ? fill : ClientColors::fg(0.03);
    look.border = border.isValid() ? border : ClientColors::border();
    look.borderWidth = 1;
    look.radius = 12;
    return new TintedBox(look);
}

// The alpha runs from 0 to 255, not 0 to 1: 22 is about 9% and 90 about 35%.
QColor accentTint(int alpha) {
    QColor c = AppColors::primary();
    c.setAlpha(alpha);
    return c;
}

// Upper-cases the text after translation, so the translation key keeps its normal spelling. The
// margins come on top of the column's own spacing and tie the label to the rows below it.
QWidget* plansSectionLabel(const QString& text) {
    QLabel* label = ui::text(text.toUpper(), ui::TextStyle::of(11, 700, ClientColors::textTertiary()));
    label->setContentsMargins(0, px(12), 0, px(2));
    return label;
}

QWidget* plansNote(const QString& text) {
    QLabel* note = ui::text(text, ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("plansNote"));
    return note;
}

// The name goes on the card, which tells the empty states apart; the title inside carries the same
// object name in all of them.
QWidget* plansEmptyCard(const QString& name, const QString& title, const QString& text) {
    TintedBox* card = plansCard(ClientColors::fg(0.04), QColor(Qt::transparent));
    card->setObjectName(name);
    auto* column = new QVBoxLayout(card);
    ui::padding(column, 16, 14);
    column->setSpacing(px(4));
    QLabel* t = ui::text(title, ui::TextStyle::of(14, 600, ClientColors::textPrimary()));
    t->setAlignment(Qt::AlignCenter);
    t->setObjectName(QStringLiteral("plansEmptyTitle"));
    QLabel* line = ui::text(text, ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addWidget(t);
    column->addWidget(line);
    return card;
}

// A card with the icon, the title over the subtitle, the value and an optional action link.
QWidget* plansInfoRow(const QString& name, AppGlyph icon, const QString& title, const QString& subtitle, const QString& value,
                      const QString& action = {}, std::function<void()> onAction = {}) {
    // The tile paints its texts itself; the layout added below holds nothing but the link. Without
    // an action text there is no link and the callback is dropped.
    PlansTile::Look look;
    look.icon = icon;
    look.title = title;
    look.detail = subtitle;
    look.value = value;
    AppActionButton* link = nullptr;
    if (!action.isEmpty()) {
        link = new AppActionButton(action, std::move(onAction));
        link->setTone(ClientColors::textSecondary(), AppToneStyle::text);
        // The action's name derives from the row's, so "rateRow" yields "rateRowAction". The width
        // in the size hint is already scaled, while reserveRight is scaled again when painting,
        // hence the division: at scale 1.5 a link 90 wide gives 60 + 4 = 64, painted as 96.
        link->setObjectName(name + QStringLiteral("Action"));
        // The value keeps clear of the link.
        look.reserveRight = int(link->sizeHint().width() / pxF(1.0)) + 4;
    }
    auto* tile = new PlansTile(look);
    tile->setObjectName(name);
    if (link) {
        // The stretch pushes the link to the right edge, into the strip the painting leaves free.
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 0, px(6), 0);
        row->addStretch(1);
        row->addWidget(link);
    }
    return tile;
}

}  // namespace

namespace trainer_plans_views {

// An offering as a tile with an edit button. A price of 49.99 without an interval and with three
// subscribers reads "€49.99/mese · 3 iscritti"; with no subscribers that part is left out. The
// price, suffix and count are also kept as separate properties, as the painted detail merges them.
QWidget* offeringTile(const QJsonObject& offering, std::function<void()> onEdit) {
    PlansTile::Look look;
    look.icon = AppIcons::receiptText;
    const bool active = tp::offeringActive(offering);
    look.title = tp::textOf(offering.value(QLatin1String("title")));
    QString detail = tp::offeringPrice(offering) + tp::intervalSuffix(offering);
    const int n = tp::subscribers(offering);
    if (n > 0) detail += QStringLiteral(" · ") + AppLang::tArgs(QStringLiteral("{n} iscritti"), {{QStringLiteral("n"), n}});
    look.detail = detail;
    look.badge = active ? QString() : AppLang::t(QStringLiteral("Inattivo"));
    // An active offering gets an accent border; the invalid colour sends an inactive one back to
    // the neutral border, next to its "Inattivo" badge.
    look.border = active ? accentTint(90) : QColor();
    // Fits the button below: 32 wide with a margin of 10 it starts 42 from the edge, while the
    // text ends at 14 + 40 = 54. Change these numbers together.
    look.reserveRight = 40;
    auto* tile = new PlansTile(look);
    tile->setObjectName(QStringLiteral("offeringTile"));
    tile->setProperty("price", tp::offeringPrice(offering));
    tile->setProperty("suffix", tp::intervalSuffix(offering));
    tile->setProperty("subscribers", n);
    auto* edit = new AppActionIconButton(AppIcons::pen, std::move(onEdit));
    edit->setObjectName(QStringLiteral("offeringEdit"));
    edit->setButtonSize(32);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, px(10), 0);
    row->addStretch(1);
    row->addWidget(edit);
    return tile;
}

// The discount goes in the pill, so this tile has no room for a second value.
QWidget* offerTile(const QJsonObject& offer) {
    PlansTile::Look look;
    look.icon = AppIcons::offer;
    look.title = tp::textOf(offer.value(QLatin1String("title")));
    look.detail = tp::offerDetail(offer);
    look.value = tp::offerDiscount(offer);
    look.valuePill = true;
    auto* tile = new PlansTile(look);
    tile->setObjectName(QStringLiteral("offerTile"));
    return tile;
}

// The total price stands over the price per session, so a pack of 10 sessions at 450 without a
// unit price of its own shows "€45/sessione" below.
QWidget* packTile(const QJsonObject& pack) {
    PlansTile::Look look;
    look.icon = AppIcons::ptPack;
    look.title = tp::textOf(pack.value(QLatin1String("name")));
    look.detail = tp::packDetail(pack);
    look.value = tp::packPrice(pack);
    look.value2 = tp::packUnitPrice(pack);
    auto* tile = new PlansTile(look);
    tile->setObjectName(QStringLiteral("packTile"));
    return tile;
}

// One client of a pack, with the session count as the value. The lighter title weight sets people
// apart from the plans and packs above them.
QWidget* packClientRow(const QJsonObject& client) {
    PlansTile::Look look;
    look.icon = AppIcons::profile;
    look.title = tp::packClientName(client);
    look.detail = tp::packClientDetail(client);
    look.value = tp::packClientCount(client);
    look.boldTitle = false;
    auto* tile = new PlansTile(look);
    tile->setObjectName(QStringLiteral("packClientRow"));
    return tile;
}

}  // namespace trainer_plans_views

// Lives outside the anonymous namespace, so other pages can use it too. The caller decides the
// mode and places the returned widget in a layout.
QWidget* trainerPaymentModePill(bool manual) {
    const QColor tone = manual ? ClientColors::warning() : ClientColors::success();
    TintedBox::Look pillLook;
    pillLook.fill = QColor(tone.red(), tone.green(), tone.blue(), 40);
    pillLook.radius = 999;
    auto* pill = new TintedBox(pillLook);
    auto* pillRow = new QHBoxLayout(pill);
    ui::padding(pillRow, 10, 4);
    // The ink is worked out for the tone at the fill's own opacity, 40 of 255. If the fill's alpha
    // changes, this fraction has to change with it.
    QLabel* mode = ui::text(manual ? plansText("Pagamenti al banco") : plansText("Pagamenti online"), ui::TextStyle::of(12, 600, text_inks::badgeInk(tone, 40 / 255.0)));
    mode->setObjectName(QStringLiteral("gymPaymentMode"));
    pillRow->addWidget(mode);
    return pill;
}


// Draws the state it starts with, then begins the first load without waiting for it. The container
// is kept by reference and must outlive the widget.
TrainerPlansSection::TrainerPlansSection(core::ProviderContainer& container, std::function<void()> onOpenPayments, QWidget* parent)
    : QWidget(parent), m_container(container), m_onOpenPayments(std::move(onOpenPayments)) {
    setObjectName(QStringLiteral("trainerPlansSection"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The gym-switch row follows the session's gym list.
    m_container.watch(currentUserProvider, this, [this](const std::optional<User>&) {
        if (!_loading) rebuild();
    });
    // Coming back to the foreground fetches again. _load() does not set _loading, so the content
    // on screen stays until the answer arrives.
    m_container.listen(appLifecycleProvider, this, [this](AppLifecycleState, AppLifecycleState next) {
        if (next == AppLifecycleState::resumed) platform::runDetached(_load());
    });
    rebuild();
    platform::runDetached(_load());
}

bool TrainerPlansSection::_stripeConnected() const { return tp::stripeConnected(_overview); }

// None both when there is no overview yet and when the overview carries no rate; the rate row
// shows the two alike.
std::optional<double> TrainerPlansSection::_sessionRate() const {
    return _overview ? tp::sessionRate(*_overview) : std::nullopt;
}

std::optional<QJsonObject> TrainerPlansSection::_gym() const { return _overview ? tp::gymOf(*_overview) : std::nullopt; }

// Fetches everything before touching the widget's state, so a page is never drawn from half an
// answer. Errors of both requests are caught here, as the callers run this detached and have
// nowhere to receive them.
QCoro::Task<void> TrainerPlansSection::_load() {
    // The widget can be destroyed while a request is pending. After a co_await only the locals may
    // be used until "self" has been checked, which is why the container's address is copied as
    // well.
    QPointer<TrainerPlansSection> self(this);
    core::ProviderContainer* container = &m_container;
    // Numbers this load. If load 1 is still waiting when load 2 starts, the count is 2, so the
    // answer to load 1 no longer matches and is dropped.
    const quint64 generation = ++m_generation;
    std::optional<QJsonObject> overview;
    std::optional<QString> failure;
    try {
        overview = co_await container->read(trainerServiceProvider)->getPlansOverview();
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    QList<QJsonObject> clients;
    // Pack clients appear only on the gym side and only with a gym, so without one the second
    // request is spared.
    if (overview && tp::gymOf(*overview)) {
        try {
            const QJsonObject packs = co_await container->read(ptPackServiceProvider)->trainerPacks();
            clients = tp::activePackClients(packs);
        } catch (...) {
            // A failure here is only logged: the overview is still applied, with an empty client
            // list.
            core::logLine(QStringLiteral("[TrainerPlans] pack clients: ") + apiErrorText(std::current_exception()));
        }
    }
    // A late answer of an older load changes nothing.
    if (!self || generation != m_generation) co_return;
    if (overview) {
        _apply(*overview, clients);
        co_return;
    }
    // Nothing known yet: say so rather than show "no gym" and "connect Stripe" as facts.
    if (!_overview) m_failure = failure;
    // Reached only when the overview could not be fetched. If an earlier one is held, it stays on
    // screen and the failure is not shown.
    _loading = false;
    rebuild();
}

// Takes over a fresh overview as the whole new state: clients, offerings and tab follow from it,
// and an earlier error is cleared. The rebuild comes last so that it sees all of them.
void TrainerPlansSection::_apply(const QJsonObject& overview, const QList<QJsonObject>& packClients) {
    // Counting up here as well makes a load still in flight fail its check, so it cannot overwrite
    // what is stored now. _load() has done its own check before calling.
    ++m_generation;
    _overview = overview;
    _packClients = packClients;
    _offerings = tp::offeringsOf(overview);
    m_failure.reset();
    // Without a gym the page moves to the personal tab. Tab 0 can still be opened by hand and then
    // shows the no-gym card.
    if (!tp::gymOf(overview) && _tab == 0) _tab = 1;
    _loading = false;
    rebuild();
}

// Choosing the tab already shown does nothing, which spares a rebuild. The tab is kept in _tab, so
// it survives later rebuilds.
void TrainerPlansSection::selectTab(int tab) {
    if (tab == _tab) return;
    _tab = tab;
    rebuild();
}

// Replaces the content with widgets made from the current fields. The order of the checks matters:
// loading hides everything else, and a failure hides the tabs, so the two sides are drawn only
// when neither applies.
void TrainerPlansSection::rebuild() {
    if (m_content) ui::discard(m_content);
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    m_column->addWidget(m_content);
    QPointer<TrainerPlansSection> self(this);
    if (_loading) {
        auto* spinner = new KitSpinner(20, AppColors::primary(), 1.5);
        spinner->setObjectName(QStringLiteral("plansLoading"));
        column->addSpacing(px(24));
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        column->addSpacing(px(24));
        return;
    }
    if (m_failure) {
        LoadErrorView::Options look;
        look.icon = AppIcons::cloudWarning;
        look.messageName = QStringLiteral("plansLoadErrorText");
        look.retryName = QStringLiteral("plansRetry");
        auto* box = new LoadErrorView(AppLang::tArgs(QStringLiteral("Non riesco a caricare i tuoi piani: {e}"), {{QStringLiteral("e"), *m_failure}}),
                                      look);
        box->setObjectName(QStringLiteral("plansLoadError"));
        // A retry leaves the error box in place until the new answer leads to another rebuild.
        connect(box, &LoadErrorView::retryRequested, this, [self] {
            if (self) platform::runDetached(self->_load());
        });
        column->addWidget(box);
        return;
    }
    column->addWidget(segments());
    column->addSpacing(px(4));
    if (_tab == 0) gymSide(column);
    else personalSide(column);
}

// The index of a label is the value stored in _tab: 0 for the gym, 1 for the personal plans.
// Reordering the labels would also mean changing rebuild() and _apply(), which test for 0.
QWidget* TrainerPlansSection::segments() {
    TintedBox* bar = plansCard(ClientColors::fg(0.05), QColor(Qt::transparent));
    bar->setObjectName(QStringLiteral("plansTabs"));
    auto* row = new QHBoxLayout(bar);
    ui::padding(row, 4);
    row->setSpacing(px(4));
    QPointer<TrainerPlansSection> self(this);
    const char* labels[] = {"Palestra", "Personali"};
    for (int i = 0; i < 2; ++i) {
        auto* tab = new AppActionButton(plansText(labels[i]), [self, i] {
            if (self) self->selectTab(i);
        });
        tab->setObjectName(QStringLiteral("plansTab_%1").arg(i));
        const bool on = i == _tab;
        tab->setTone(on ? AppColors::primary() : ClientColors::textSecondary(), on ? AppToneStyle::outlined : AppToneStyle::text);
        tab->setProperty("selected", on);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(tab, 1);
    }
    return bar;
}

// With Stripe connected: the plans or an empty card, then the button for a new one. Without it:
// the card leading to the payments page, then any plans that already exist, with a note that they
// are paused.
void TrainerPlansSection::personalSide(QVBoxLayout* column) {
    const QList<QJsonObject> offerings = _offerings.value_or(QList<QJsonObject>());
    QPointer<TrainerPlansSection> self(this);
    // Shared by both branches. The outer captures are by reference because it runs only inside
    // this method; the edit callback copies its offering, since the loop variable is gone when the
    // tap comes.
    const auto addTiles = [&] {
        for (const QJsonObject& offering : offerings)
            column->addWidget(trainer_plans_views::offeringTile(offering, [self, offering] {
                if (self) platform::runDetached(self->_showEditor(offering));
            }));
    };
    if (_stripeConnected()) {
        if (offerings.isEmpty())
            column->addWidget(plansEmptyCard(QStringLiteral("noOfferingsCard"), plansText("Nessun piano creato"),
                                             plansText("Crea piani di abbonamento per vendere i tuoi servizi direttamente.")));
        else addTiles();
        auto* add = new AppActionButton(plansText("Nuovo Piano"), [self] {
            if (self) platform::runDetached(self->_showEditor());
        });
        add->setIcon(AppIcons::add);
        add->setTone(AppColors::primary(), AppToneStyle::outlined);
        add->setObjectName(QStringLiteral("newOfferingButton"));
        add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(add);
        column->addWidget(plansNote(plansText("Gli incassi dei piani personali arrivano sul tuo account Stripe.")));
        return;
    }
    TintedBox* card = plansCard(accentTint(22), accentTint(80));
    card->setObjectName(QStringLiteral("connectStripeCard"));
    // The callback is optional, so the card checks it before calling and a tap does nothing
    // without it.
    card->setOnTap([self] {
        if (self && self->m_onOpenPayments) self->m_onOpenPayments();
    });
    auto* inner = new QVBoxLayout(card);
    ui::padding(inner, 18, 16);
    inner->setSpacing(px(6));
    QLabel* t = ui::text(plansText("Collega Stripe per vendere piani personali"), ui::TextStyle::of(15, 700, ClientColors::textPrimary()));
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    QLabel* s = ui::text(plansText("I piani personali sono tuoi: gli incassi arrivano sul tuo account Stripe, anche se la palestra "
                                   "incassa al banco."),
                         ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    s->setAlignment(Qt::AlignCenter);
    s->setWordWrap(true);
    QLabel* go = ui::text(plansText("Vai a Pagamenti"), ui::TextStyle::of(13, 700, AppColors::primary()));
    go->setAlignment(Qt::AlignCenter);
    go->setObjectName(QStringLiteral("goToPayments"));
    inner->addWidget(t);
    inner->addWidget(s);
    inner->addWidget(go);
    column->addWidget(card);
    if (!offerings.isEmpty()) {
        column->addSpacing(px(6));
        addTiles();
        column->addWidget(plansNote(plansText("Questi piani restano in pausa finché Stripe non è collegato.")));
    }
}

// Used on the gym side both with and without a gym. When the gym sets the rate, the row has no
// "Modifica" link and the subtitle says who decides.
QWidget* TrainerPlansSection::rateRow() {
    const std::optional<double> rate = _sessionRate();
    const bool byGym = _overview && tp::rateSetByGym(*_overview);
    QPointer<TrainerPlansSection> self(this);
    if (byGym)
        return plansInfoRow(QStringLiteral("rateRow"), AppIcons::wallet, plansText("Tariffa 1-a-1"), tp::rateSubtitle(true, rate),
                            tp::rateValue(rate));
    return plansInfoRow(QStringLiteral("rateRow"), AppIcons::wallet, plansText("Tariffa 1-a-1"), tp::rateSubtitle(false, rate),
                        tp::rateValue(rate), plansText("Modifica"), [self] {
                            if (self) platform::runDetached(self->_editRate());
                        });
}

QWidget* TrainerPlansSection::switchGymRow(const QJsonObject& gym) {
    const std::optional<User> user = m_container.read(currentUserProvider);
    const QJsonValue currentId = gym.value(QLatin1String("id"));
    // An absent and a null id both mean that the current gym is unknown; then any gym in the
    // user's list counts as another one.
    const bool hasId = !currentId.isUndefined() && !currentId.isNull();
    // Ids are compared as text because the JSON may carry a number. With the current id 7 and the
    // gyms "7" and "9", the second differs and the whole card becomes tappable.
    bool anotherGym = false;
    if (user)
        for (const GymInfo& g : user->gyms)
            if (!hasId || g.id != tp::textOf(currentId)) anotherGym = true;
    QPointer<TrainerPlansSection> self(this);
    const auto pick = [self] {
        if (self) platform::runDetached(self->_pickGym());
    };
    TintedBox* card = plansCard(accentTint(22), accentTint(70));
    card->setObjectName(QStringLiteral("switchGymRow"));
    if (anotherGym) card->setOnTap(pick);
    auto* row = new QHBoxLayout(card);
    ui::padding(row, 14, 12);
    row->setSpacing(px(12));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    QLabel* t = ui::text(plansText("Fai parte del team di tutte le palestre"), ui::TextStyle::of(14, 600, ClientColors::textPrimary()));
    t->setWordWrap(true);
    QLabel* s = ui::text(plansText("Cambia palestra: utenti, corsi, turni e chat diventano quelli della palestra scelta."),
                         ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    s->setWordWrap(true);
    texts->addWidget(t);
    texts->addWidget(s);
    row->addLayout(texts, 1);
    auto* change = new AppActionButton(plansText("Cambia"), pick, AppActionVariant::primary);
    change->setObjectName(QStringLiteral("switchGymButton"));
    row->addWidget(change, 0, Qt::AlignVCenter);
    return card;
}

// Without a gym only the empty card and the rate row appear, as a trainer can have a rate of their
// own. Everything after that return may rely on the gym being present.
void TrainerPlansSection::gymSide(QVBoxLayout* column) {
    const std::optional<QJsonObject> gym = _gym();
    if (!gym) {
        column->addWidget(plansEmptyCard(QStringLiteral("noGymCard"), plansText("Nessuna palestra collegata"),
                                         plansText("Quando lavori per una palestra, qui vedi tariffa, quota e offerte PT.")));
        column->addWidget(rateRow());
        return;
    }
    // Only the exact text "manual" means payment at the desk; any other value, or none, is shown
    // as online. The header pill and the closing note both use this result, so they agree.
    const bool manual = gym->value(QLatin1String("payment_mode")).toString() == QLatin1String("manual");
    // 1. The gym and how it takes payments.
    TintedBox* header = plansCard();
    header->setObjectName(QStringLiteral("gymHeader"));
    auto* headerRow = new QHBoxLayout(header);
    ui::padding(headerRow, 14, 12);
    headerRow->setSpacing(px(10));
    // Undefined means the key is absent, and only then does the generic label stand in.
    const QJsonValue nameValue = gym->value(QLatin1String("name"));
    QLabel* name = ui::text(nameValue.isUndefined() ? plansText("Palestra") : tp::textOf(nameValue),
                            ui::TextStyle::of(15, 700, ClientColors::textPrimary()));
    name->setObjectName(QStringLiteral("gymName"));
    headerRow->addWidget(name, 1);
    headerRow->addWidget(trainerPaymentModePill(manual));
    column->addWidget(header);
    // 2. The switch, for trainers of several gyms.
    const std::optional<User> user = m_container.read(currentUserProvider);
    // Taken from the session's user and not from the overview, which is why the constructor
    // watches that provider and rebuilds.
    if (user && user->gyms.size() > 1) column->addWidget(switchGymRow(*gym));
    // 3.–4. Rate and the gym's share.
    column->addWidget(rateRow());
    column->addWidget(plansInfoRow(QStringLiteral("commissionRow"), AppIcons::activity, plansText("Quota palestra"),
                                   tp::commissionSubtitle(*gym), tp::commissionValue(*gym)));
    // 5. Offers.
    column->addWidget(plansSectionLabel(plansText("Offerte PT su di te")));
    // Entries that are not objects are dropped first, so a list holding nothing usable also gets
    // the empty card. The loop below then has nothing to add.
    const QList<QJsonObject> offers = tp::objectsIn(gym->value(QLatin1String("offers")));
    if (offers.isEmpty())
        column->addWidget(plansEmptyCard(QStringLiteral("noOffersCard"), plansText("Nessuna offerta PT attiva"),
                                         plansText("Le offerte che la palestra crea sulle tue sessioni compaiono qui.")));
    for (const QJsonObject& offer : offers) column->addWidget(trainer_plans_views::offerTile(offer));
    // 6. Packs.
    column->addWidget(plansSectionLabel(plansText("Pacchetti PT")));
    const QList<QJsonObject> packs = tp::objectsIn(gym->value(QLatin1String("packs")));
    if (packs.isEmpty())
        column->addWidget(plansEmptyCard(QStringLiteral("noPacksCard"), plansText("Nessun pacchetto PT"),
                                         plansText("La palestra non ha ancora creato pacchetti sulle tue sessioni.")));
    for (const QJsonObject& pack : packs) column->addWidget(trainer_plans_views::packTile(pack));
    column->addWidget(plansNote(plansText("I pacchetti li vende la palestra al banco; ogni prenotazione con te scala una sessione.")));
    // 7. Pack clients.
    column->addWidget(plansSectionLabel(plansText("Clienti con pacchetto")));
    // This list comes from the separate packs request and not from the gym object, so it can be
    // empty while packs are listed above.
    if (_packClients.isEmpty())
        column->addWidget(plansEmptyCard(QStringLiteral("noPackClientsCard"), plansText("Nessun cliente con un pacchetto attivo"),
                                         plansText("Chi compra un pacchetto sulle tue sessioni compare qui.")));
    for (const QJsonObject& client : _packClients) column->addWidget(trainer_plans_views::packClientRow(client));
    // 8. Who collects what.
    column->addWidget(plansNote(
        manual ? plansText("Le sessioni 1-a-1 le incassa la palestra al banco; a te va la quota. I piani personali sono tuoi: tab Personali.")
               : plansText("Le sessioni 1-a-1 le incassa la palestra online; a te va la quota. I piani personali sono tuoi: tab Personali.")));
}
