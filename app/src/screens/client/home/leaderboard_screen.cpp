/*
 * Draws the leaderboard page and opens and registers it. The constructor builds one scrolled
 * column with the header on top, then watches the ranking, the client data and the two gem
 * providers; the ranking's state picks a loading, error or data body, which setBody swaps in below
 * the header. A data body starts without ranking rows: buildMoreRows adds them in steps as the
 * page is shown, scrolled or resized. Gem counts are kept as the server sent them and the
 * optimistic delta is added whenever a label is written, so the header and the client's own row
 * move together.
 */
#include "screens/client/home/leaderboard_screen.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/avatar_service.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "screens/client/home/leaderboard_league.h"
#include "screens/client/home/leaderboard_quests.h"
#include "screens/shell/page_registry.h"
#include "services/image_precache.h"
#include "utils/image_urls.h"
#include "widgets/after_paint.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/community/member_profile_sheet.h"
#include "widgets/network_image.h"
#include "widgets/skeleton.h"
#include "widgets/shell/surface_openers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace leaderboard {

// Reads one entry of the ranking and tolerates missing keys: without "rank", "streak" or "gems"
// the number is 0. The picture and the user id stay unset when they cannot be used, and
// buildUserRow relies on that to choose the fallback avatar and to leave out the tap.
Member memberOf(const QJsonObject& o) {
    Member m;
    m.rank = json::clampToInt(json::numberOr(o, QLatin1String("rank"), 0));
    m.name = json::stringOr(o, QLatin1String("name"));
    m.streak = json::clampToInt(json::numberOr(o, QLatin1String("streak"), 0));
    m.gems = json::clampToInt64(json::numberOr(o, QLatin1String("gems"), 0));
    m.isCurrentUser = o.value(QLatin1String("isCurrentUser")).toBool(false);
    const QJsonValue pic = o.value(QLatin1String("profile_picture"));
    // An empty string counts as no picture, so the row falls back to the avatar made from the
    // name.
    if (pic.isString() && !pic.toString().isEmpty()) m.picture = pic.toString();
    const QJsonValue id = o.value(QLatin1String("user_id"));
    // The id may come as a number or as a string; both end up as text. Null, a missing key, an
    // object or an array leave it unset, and the row then opens no profile.
    if (!id.isNull() && !id.isUndefined() && !id.isObject() && !id.isArray()) m.userId = json::textOf(id);
    return m;
}

// Ranks 1 and 3 share the accent medal and only 2 is grey. Everything else gets a number,
// including the 0 of an entry without a rank.
RankBadge rankBadgeFor(int rank) {
    if (rank == 1 || rank == 3) return RankBadge::accentMedal;
    if (rank == 2) return RankBadge::greyMedal;
    return RankBadge::number;
}

QString avatarInitial(const QString& name) { return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(); }

}  // namespace leaderboard

namespace leaderboard_view {

// Follows the theme in spite of its name: near black on the light theme, white on the other.
QColor darkInk() { return ClientColors::isLight() ? QColor(0xFF141414) : QColor(Qt::white); }

// The colour comes by value, so the caller's own is not changed. The alpha (0 to 1) replaces the
// one the colour had; it is not multiplied with it.
QColor withAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// A medal: a disc hanging from a two-sided ribbon.
class MedalIcon : public QWidget {
public:
    // The size is in design units: px() gives the widget's fixed size and paintEvent scales the
    // same number with pxF(), so the drawing keeps to the box.
    MedalIcon(double size, const QColor& color) : m_size(size), m_color(color) { setFixedSize(px(size), px(size)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // All points below are fractions of this side, so the medal scales as a whole. With a side
        // of 18 the disc has its centre at (9, 11.88) and a radius of 5.4.
        const double s = pxF(m_size);
        QPainterPath ribbon;
        ribbon.moveTo(s * 0.22, 0);
        ribbon.lineTo(s * 0.42, 0);
        ribbon.lineTo(s * 0.56, s * 0.4);
        ribbon.lineTo(s * 0.38, s * 0.46);
        ribbon.closeSubpath();
        // The second band mirrors the first around x = 0.5: 0.22 becomes 0.78, 0.42 becomes 0.58,
        // and so on. A change to one band needs the mirrored change in the other.
        ribbon.moveTo(s * 0.78, 0);
        ribbon.lineTo(s * 0.58, 0);
        ribbon.lineTo(s * 0.44, s * 0.4);
        ribbon.lineTo(s * 0.62, s * 0.46);
        ribbon.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(m_color, 0.7));
        p.drawPath(ribbon);
        // The disc is painted after the ribbon so that it covers the bands' lower ends.
        p.setBrush(m_color);
        p.drawEllipse(QPointF(s * 0.5, s * 0.66), s * 0.3, s * 0.3);
        p.setBrush(withAlpha(Qt::white, 0.35));
        p.drawEllipse(QPointF(s * 0.5, s * 0.66), s * 0.13, s * 0.13);
    }

private:
    double m_size;
    QColor m_color;
};

// The rank badge: a 32 px circle with a medal, or the number in a 32 px box.
QWidget* buildRankBadge(int rank) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("rankBadge"));
    box->setFixedSize(px(32), px(32));
    const leaderboard::RankBadge kind = leaderboard::rankBadgeFor(rank);
    box->setProperty("badgeKind", int(kind));
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    if (kind == leaderboard::RankBadge::number) {
        QLabel* n = ui::text(QString::number(rank), ui::TextStyle::of(14, 700, ClientColors::textSecondary()));
        n->setObjectName(QStringLiteral("rankNumber"));
        n->setAlignment(Qt::AlignCenter);
        l->addWidget(n);
        return box;
    }
    const bool accent = kind == leaderboard::RankBadge::accentMedal;
    const QColor fill = accent ? withAlpha(AppColors::primary(), 0.2) : withAlpha(QColor(0xFF9CA3AF), 0.2);
    // The selector names the box, so the background does not spread to the medal inside it. The
    // radius is half of the 32 px side, which makes the square a circle. HexArgb keeps the alpha
    // in the colour's name: 0.2 is written as 33, as in #339ca3af.
    box->setStyleSheet(QStringLiteral("#rankBadge { background: %1; border-radius: %2px; }")
                           .arg(fill.name(QColor::HexArgb))
                           .arg(px(16)));
    // Has the style engine paint the sheet's background on this plain widget.
    box->setAttribute(Qt::WA_StyledBackground);
    auto* medal = new MedalIcon(18, accent ? AppColors::primary() : QColor(0xFFD1D5DB));
    medal->setObjectName(QStringLiteral("rankMedal"));
    l->addWidget(medal, 0, Qt::AlignCenter);
    return box;
}

// The initial letter, white on the avatar circle.
QLabel* initialLabel(const QString& name) {
    QLabel* l = ui::text(leaderboard::avatarInitial(name), ui::TextStyle::of(16, 700, Qt::white));
    l->setObjectName(QStringLiteral("avatarInitial"));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The avatar's fallback: the generated avatar when its service is set, the initial otherwise
// (and whenever that image cannot be shown).
QWidget* avatarFallback(const QString& name) {
    const std::optional<QString> generated = AvatarService::avatarUrl(name);
    if (!generated) return initialLabel(name);
    NetImageOptions o;
    o.url = generated;
    o.fit = NetImageFit::cover;
    o.circle = true;
    // Two separate labels are made because a widget can stand in only one place; one label passed
    // twice could not serve both.
    auto* image = new NetImage(o, nullptr, initialLabel(name), initialLabel(name));
    image->setObjectName(QStringLiteral("generatedAvatar"));
    return image;
}

// A ranking row: its box (the client's own row in the success colour) and a tap action.
class MemberRow : public QWidget {
public:
    // An empty function makes a row that is only read: no hand cursor, no keyboard focus, and the
    // mouse and key handlers do nothing of their own.
    MemberRow(bool own, std::function<void()> onTap) : m_own(own), m_onTap(std::move(onTap)) {
        setObjectName(own ? QStringLiteral("leaderboardOwnRow") : QStringLiteral("leaderboardRow"));
        if (m_onTap) {
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::StrongFocus);
        }
    }
    bool hasTap() const { return bool(m_onTap); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double bw = pxF(AppBorder::width());
        // A pen is centred on its path, so the box is drawn half a border further in; otherwise
        // the outer half of the line would be cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        if (m_own) {
            QLinearGradient g(box.topLeft(), box.bottomRight());
            g.setColorAt(0, withAlpha(ClientColors::success(), 0.10));
            g.setColorAt(1, withAlpha(ClientColors::success(), 0.05));
            p.setBrush(g);
            p.setPen(QPen(withAlpha(ClientColors::success(), 0.4), bw));
        } else {
            p.setBrush(ClientColors::isLight() ? ClientColors::fg(0.04) : QColor(255, 255, 255, 10));
            p.setPen(QPen(ClientColors::fg(0.06), bw));
        }
        p.drawRoundedRect(box, pxF(16), pxF(16));
        // The ring goes over the finished box, a little further in and with a radius smaller by
        // the same 1 px, so the corners stay parallel. QWidget's own focus handlers repaint a
        // focusable widget, so no override is needed for the ring to come and go.
        if (hasFocus()) {
            p.setPen(QPen(AppColors::primary(), pxF(1.5)));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(pxF(1), pxF(1), -pxF(1), -pxF(1)), pxF(15), pxF(15));
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The tap counts on release and only inside the row, so pressing and then sliding off
        // cancels it.
        if (m_onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) m_onTap();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (m_onTap && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
            m_onTap();
            return;
        }
        // Keys the row does not use go on to QWidget, which leaves them to the parent; swallowing
        // them here would take the page's other keys away while a row has focus.
        QWidget::keyPressEvent(e);
    }

private:
    bool m_own;
    std::function<void()> m_onTap;
};

// A 40 px circle of the header with an icon; a push button called `name`
// for a screen reader, whose press does what a click does.
class HeaderIconButton : public QWidget {
    Q_OBJECT
public:
    HeaderIconButton(QWidget* icon, const QString& name, std::function<void()> onTap) : m_onTap(std::move(onTap)) {
        setFixedSize(px(40), px(40));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(icon, 0, Qt::AlignCenter);
        setToolTip(name);
        kit_accessible::markPressable(this, name);
    }
    // Q_INVOKABLE lets the action be called by name through the meta-object. That is why this
    // class has Q_OBJECT although it lives in a .cpp, and why the .moc is included at the end.
    Q_INVOKABLE void activate() { m_onTap(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double bw = pxF(AppBorder::width());
        p.setBrush(ClientColors::fg(0.05));
        // With focus the accent ring takes the place of the border, unlike in MemberRow, where it
        // is drawn in addition.
        p.setPen(hasFocus() ? QPen(AppColors::primary(), pxF(1.5)) : QPen(AppBorder::color(), bw));
        p.drawEllipse(QRectF(rect()).adjusted(bw, bw, -bw, -bw));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) m_onTap();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
            m_onTap();
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    std::function<void()> m_onTap;
};

// The header's backdrop: black at 80 % fading out downwards.
class HeaderBar : public QWidget {
public:
    HeaderBar() { setObjectName(QStringLiteral("leaderboardHeader")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0, 0, 0, 204));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(rect(), g);
    }
};

// The gem chip: "🔶", the count in the accent colour.
class GemChip : public QWidget {
public:
    explicit GemChip(QLabel* count) {
        setObjectName(QStringLiteral("leaderboardGemChip"));
        auto* row = ui::hbox({new GemGlyph(13), ui::gap(4), count});
        ui::padding(row, 12, 6);
        setLayout(row);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(withAlpha(AppColors::primary(), 0.2));
        p.setPen(QPen(withAlpha(AppColors::primary(), 0.3), pxF(AppBorder::width())));
        // The radius never exceeds half the height, so a low chip becomes a pill: a height of 28
        // gives 14, and from twice the scaled 20 upwards the corners stay at that value.
        const double r = std::min(pxF(20), height() / 2.0);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    }
};

// The clock glyph of the countdown.
class ClockIcon : public QWidget {
public:
    ClockIcon() { setFixedSize(px(16), px(16)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        // Leaves room for half of the 1.6 px pen outside the circle's path: at scale 1 the radius
        // is 8 - 1.2 = 6.8 and the line reaches 7.6 of the 8 available.
        const double r = width() / 2.0 - pxF(1.2);
        p.setPen(QPen(AppColors::primary(), pxF(1.6), Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(c, r, r);
        p.drawLine(c, QPointF(c.x(), c.y() - r * 0.6));
        p.drawLine(c, QPointF(c.x() + r * 0.45, c.y() + r * 0.2));
    }
};

}  // namespace leaderboard_view

// The order matters: the widgets and the countdown text exist before the providers are watched,
// because the watchers' callbacks write to the header's label, put bodies into m_column and copy
// m_countdown.
LeaderboardScreen::LeaderboardScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("leaderboardScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("leaderboardScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width; the blocks inside get their own capped width from
    // applyContentWidth.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    root->addWidget(m_scroll);
    m_content = new QWidget();
    m_content->setObjectName(QStringLiteral("leaderboardContent"));
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_header = buildHeader();
    m_column->addWidget(m_header);
    // The stretch stays last in the column: the body, the quests and the bottom space are inserted
    // before it, so a short page keeps to the top.
    m_column->addStretch(1);
    m_scroll->setWidget(m_content);
    ui::clearScrollArea(m_scroll);
    // The page's own background shows through (the scroll area would fill its content).
    m_content->setAutoFillBackground(false);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildMoreRows(); });
    // The column follows the viewport's width (it settles after the page's own resize).
    m_scroll->viewport()->installEventFilter(this);

    // The timer comes from the container's clock, the same one _updateCountdown reads the time
    // from, so both follow one source of time.
    m_countdownTimer = container.clock().createTimer(this);
    connect(m_countdownTimer, &core::ClockTimer::timeout, this, [this] { _updateCountdown(); });
    // Sets the text at once instead of after the first interval. No label exists yet; the text
    // waits in m_countdown for showBundle.
    _updateCountdown();
    m_countdownTimer->start(kCountdownMs);

    // The gem state lives as long as the page watches it.
    container.watch(optimisticGemsDeltaProvider, this, [this](int) { refreshGems(); });
    // Nothing is drawn from the baseline. The empty watcher keeps this page-scoped provider alive,
    // since it would otherwise dispose and lose the count that reconcileGems compares with.
    container.watch(baselineGemsProvider, this, [](const std::optional<int>&) {});
    container.watch(clientDataProvider, this, [this](const core::AsyncValue<ClientProfile>& v) {
        // Reconciling comes before the labels are written. With 120 gems and a tick of 15 the page
        // shows 135; when the server then sends 135, the delta has to be cleared first, or the
        // header would be written as 150.
        if (v.hasValue()) quests::reconcileGems(m_container, v.value().gems);
        refreshGems();
    });
    container.watch(leaderboardProvider, this, [this](const core::AsyncValue<QJsonObject>& v) {
        if (v.hasValue()) showBundle(v.value());
        else if (v.hasError()) showError(v.errorText());
        else showLoading();
    });
}

LeaderboardScreen::~LeaderboardScreen() = default;

// Keeps the text in m_countdown as well as in the label, because the label belongs to the data
// body: it is absent while loading or after an error, and a new body starts from the kept text.
void LeaderboardScreen::_updateCountdown() {
    m_countdown = league::countdownText(m_container.clock().now());
    if (m_countdownLabel) m_countdownLabel->setText(m_countdown);
}

void LeaderboardScreen::_openMemberProfile(const QString& userId) { showMemberProfileSheet(this, m_container, userId); }

// Looks for the router of the navigator around the given widget first, then for that of the app's
// global navigator, so it also works with null or with a widget outside any navigator. Returns
// false only when neither gives a router.
bool openLeaderboard(QWidget* from) {
    core::Navigator* nav = from ? core::Navigator::of(from) : nullptr;
    core::Router* router = nav ? nav->router() : nullptr;
    if (!router) {
        if (auto* root = qobject_cast<core::Navigator*>(globalNavigatorKey().currentWidget())) router = root->router();
    }
    if (!router) return false;
    // The page is already on top: nothing is pushed, so a second tap does not stack another
    // leaderboard, and the caller still gets true.
    if (router->currentState().path == QLatin1String("/leaderboard")) return true;
    router->push(QStringLiteral("/leaderboard"));
    return true;
}

// Tries the router's history, then the navigator's own stack. When the page was the first one
// opened there is nothing to pop, and the router goes to "/" so that the button still leads
// somewhere.
void LeaderboardScreen::goBack() {
    core::Navigator* nav = core::Navigator::of(this);
    core::Router* router = nav ? nav->router() : nullptr;
    if (router && router->canPop()) router->pop();
    else if (nav && nav->canPop()) nav->pop();
    else if (router) router->go(QStringLiteral("/"));
}

QWidget* LeaderboardScreen::buildHeader() {
    auto* bar = new leaderboard_view::HeaderBar();
    auto* row = new QHBoxLayout(bar);
    ui::padding(row, 16, 54, 16, 8);
    row->setSpacing(0);
    auto* back = new leaderboard_view::HeaderIconButton(new AppGlyphIcon(AppIcons::arrowBack, 20, Qt::white),
                                                     AppLang::t(QStringLiteral("Indietro")), [this] { goBack(); });
    back->setObjectName(QStringLiteral("leaderboardBack"));
    row->addWidget(back);
    row->addSpacing(px(12));
    QLabel* title = ui::text(AppLang::t(QStringLiteral("Classifica")), ui::TextStyle::of(20, 700, Qt::white));
    title->setObjectName(QStringLiteral("leaderboardTitle"));
    row->addWidget(title);
    row->addStretch(1);
    // The "0" is a placeholder; refreshGems writes the count once the watchers run.
    m_gemLabel = ui::text(QStringLiteral("0"), ui::TextStyle::of(13, 700, AppColors::primary()));
    m_gemLabel->setObjectName(QStringLiteral("leaderboardGems"));
    row->addWidget(new leaderboard_view::GemChip(m_gemLabel));
    row->addSpacing(px(8));
    auto* messages = new leaderboard_view::HeaderIconButton(new AppGlyphIcon(AppIcons::message, 20, leaderboard_view::darkInk()),
                                                            AppLang::t(QStringLiteral("Messaggi")),
                                                            [this] { showConversationsSheet(this, m_container); });
    messages->setObjectName(QStringLiteral("leaderboardMessages"));
    row->addWidget(messages);
    row->addSpacing(px(8));
    auto* notifications = new leaderboard_view::HeaderIconButton(new IconsaxIcon(QStringLiteral("notification"), 20, leaderboard_view::darkInk()),
                                                                 AppLang::t(QStringLiteral("Notifiche")),
                                                                 [this] { showNotificationsSheet(this, m_container); });
    notifications->setObjectName(QStringLiteral("leaderboardNotifications"));
    row->addWidget(notifications);
    return bar;
}

// Writes all gem labels again from the server's counts plus the current delta. Until the client
// data has a value the header counts from 0, so it shows the delta alone.
void LeaderboardScreen::refreshGems() {
    const core::AsyncValue<ClientProfile> data = m_container.read(clientDataProvider);
    m_headerGems = quests::shownGems(m_container, data.hasValue() ? data.value().gems : 0);
    if (m_gemLabel) m_gemLabel->setText(QString::number(m_headerGems));
    for (const auto& [label, gems] : m_ownGems)
        if (label) label->setText(QString::number(quests::shownGems(m_container, gems)));
}

// Takes over the new body and drops the old one with its rows and labels. The old one is deleted
// from the event loop, not here, so pointers into it must be given up by the caller: showBundle
// clears m_rows before it calls this.
void LeaderboardScreen::setBody(QWidget* body) {
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_body = body;
    // The bar kept for a ranking's rows to come goes with them.
    if (m_scroll->verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded)
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One column; on wide windows it keeps a readable width in the middle.
    m_column->insertWidget(1, body, 0, Qt::AlignHCenter);
    // The new body has no fixed width yet; the viewport need not resize again to give it one.
    applyContentWidth();
}

void LeaderboardScreen::showLoading() {
    // A repeated loading state keeps the shimmer that is already there instead of building it
    // anew.
    if (m_shown == QLatin1String("loading")) return;
    m_shown = QStringLiteral("loading");
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("leaderboardLoading"));
    auto* col = new QVBoxLayout(holder);
    ui::padding(col, 16, 16, 16, 16);
    col->addWidget(leaderboardShimmer());
    setBody(holder);
    // The quests are hidden, not deleted, so the section keeps its rows and its open or closed
    // state until data shows again.
    if (m_quests) m_quests->hide();
}

void LeaderboardScreen::showError(const QString& text) {
    m_shown = QStringLiteral("error");
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("leaderboardError"));
    auto* col = new QVBoxLayout(holder);
    ui::padding(col, 24, 80, 24, 24);
    QLabel* l = ui::text(QStringLiteral("Errore: ") + text, ui::TextStyle::of(14, 400, ClientColors::danger()));
    l->setObjectName(QStringLiteral("leaderboardErrorText"));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    col->addWidget(l);
    setBody(holder);
    if (m_quests) m_quests->hide();
}

void LeaderboardScreen::showBundle(const QJsonObject& bundle) {
    // An equal bundle leaves the page as it is, with its built rows. The check of m_shown is
    // needed too: after an error the kept bundle may equal the new one although its body is gone.
    if (m_shown == QLatin1String("data") && m_bundle && *m_bundle == bundle) return;
    m_shown = QStringLiteral("data");
    m_bundle = bundle;
    const QJsonArray users = json::arrayOr(bundle, QLatin1String("users"));
    const QJsonObject leagueMap = json::objectOr(bundle, QLatin1String("league"));
    const QJsonObject current = json::objectOr(leagueMap, QLatin1String("current_tier"));

    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("leaderboardBody"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(buildLeagueTiers(json::arrayOr(leagueMap, QLatin1String("all_tiers")), current));
    col->addWidget(buildLeagueInfo(current, int(users.size()), league::advanceCountOf(leagueMap)));
    col->addSpacing(px(8));
    m_countdownLabel = ui::text(m_countdown, ui::TextStyle::of(14, 500, AppColors::primary()));
    m_countdownLabel->setObjectName(QStringLiteral("leaderboardCountdown"));
    col->addLayout(ui::hbox({ui::stretch(), new leaderboard_view::ClockIcon(), ui::gap(6), m_countdownLabel.data(), ui::stretch()}));
    col->addWidget(buildWeeklyChallenge(json::objectOr(bundle, QLatin1String("weekly_challenge"))));

    ui::TextStyle label = ui::TextStyle::of(12, 700, ClientColors::softInk(ClientColors::textSecondary()));
    label.letterSpacing = 1.2;
    QLabel* ranking = ui::text(QStringLiteral("CLASSIFICHE"), label);
    ranking->setObjectName(QStringLiteral("leaderboardRankingLabel"));
    auto* labelRow = ui::hbox({ranking, ui::stretch()});
    ui::padding(labelRow, 20, 20, 20, 12);
    col->addLayout(labelRow);

    // Only the empty holder is made here. The rows are built later from m_members, so a long
    // ranking does not hold up this turn.
    m_rowsHolder = new QWidget();
    m_rowsHolder->setObjectName(QStringLiteral("leaderboardRows"));
    m_rowsBox = new QVBoxLayout(m_rowsHolder);
    ui::padding(m_rowsBox, 16, 0, 16, 0);
    m_rowsBox->setSpacing(px(8));
    m_rowsBox->setAlignment(Qt::AlignTop);  // the room kept for the rows to come is below the rows built
    col->addWidget(m_rowsHolder);
    m_members = users;
    // The rows belong to the old body. The list must be empty before buildMoreRows runs, because
    // its size is also the index of the next member to build.
    m_rows.clear();
    m_ownGems.clear();
    setBody(body);

    // The section is made once and outlives later bodies. The column is then header 0, body 1,
    // quests 2, bottom space 3 and the stretch; setBody takes out and inserts at index 1, which
    // keeps this order.
    if (!m_quests) {
        m_quests = new DailyQuestsSection(m_container);
        m_column->insertWidget(2, m_quests, 0, Qt::AlignHCenter);
        applyContentWidth();
        m_bottom = new QWidget();
        m_bottom->setFixedHeight(px(kBottomSpace));
        m_column->insertWidget(3, m_bottom);
    }
    m_quests->show();
    refreshGems();
    buildMoreRows();
}

// Builds the row at `index` of the ranking. The index places the row in the list and for the
// precache; the badge shows the rank the server sent, which need not be index + 1.
QWidget* LeaderboardScreen::buildUserRow(const QJsonObject& json, int index) {
    const leaderboard::Member m = leaderboard::memberOf(json);
    // The next three avatars go into the image cache ahead of their rows.
    precacheUpcoming(index, m_members, {{QStringLiteral("profile_picture"), avatarSm}});
    std::function<void()> tap;
    // The client's own row and a row without an id get no action, which also keeps them out of the
    // keyboard's focus order.
    if (!m.isCurrentUser && m.userId) {
        // The action holds the page weakly and the id as a copy, since `m` ends with this method.
        QPointer<LeaderboardScreen> self(this);
        const QString id = *m.userId;
        tap = [self, id] {
            if (self) self->_openMemberProfile(id);
        };
    }
    auto* row = new leaderboard_view::MemberRow(m.isCurrentUser, tap);
    row->setProperty("memberIndex", index);
    auto* line = new QHBoxLayout(row);
    ui::padding(line, 12, 10);
    line->setSpacing(0);
    line->addWidget(leaderboard_view::buildRankBadge(m.rank));
    line->addSpacing(px(12));
    auto* avatar = new NetAvatar(m.picture, 20, NetImageSize::avatarSm, ClientColors::fg(0.1), leaderboard_view::avatarFallback(m.name));
    avatar->setObjectName(QStringLiteral("memberAvatar"));
    line->addWidget(avatar);
    line->addSpacing(px(12));
    auto* names = new QVBoxLayout();
    names->setSpacing(0);
    QLabel* name = m.isCurrentUser
                       ? ui::text(AppLang::tArgs(QStringLiteral("{name} (Tu)"), {{QStringLiteral("name"), m.name}}),
                                  ui::TextStyle::of(14, 700, ClientColors::success()))
                       : ui::text(m.name, ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
    name->setObjectName(QStringLiteral("memberName"));
    names->addWidget(name);
    names->addSpacing(px(2));
    QLabel* streak = ui::text(QString::number(m.streak), ui::TextStyle::of(10, 400, ClientColors::textSecondary()));
    streak->setObjectName(QStringLiteral("memberStreak"));
    names->addLayout(ui::hbox({new AppGlyphIcon(CommunityIcons::fireFilled, 12, AppColors::primary()), ui::gap(3), streak, ui::stretch()}));
    line->addLayout(names, 1);
    line->addSpacing(px(8));
    const qint64 gems = m.isCurrentUser ? quests::shownGems(m_container, m.gems) : m.gems;
    QLabel* gemCount = ui::text(QString::number(gems), ui::TextStyle::of(14, 700, AppColors::primary()));
    gemCount->setObjectName(QStringLiteral("memberGems"));
    // The server's count is kept, not the text shown, because refreshGems adds the delta each
    // time. Keeping the 135 of 120 + 15 would show 150 at the next refresh.
    if (m.isCurrentUser) m_ownGems.append({QPointer<QLabel>(gemCount), m.gems});
    line->addWidget(new GemGlyph(13));
    line->addSpacing(px(4));
    line->addWidget(gemCount);
    return row;
}

// Adds the next rows in order and queues itself until they reach the target below the view.
// Scrolling, showing, resizing and a new bundle build what is in view; the queued turn passes
// `ahead` and adds rows in advance. With no members or with all rows built it returns at once.
void LeaderboardScreen::buildMoreRows(bool ahead) {
    if (!m_rowsBox || m_buildingRows || m_rows.size() >= m_members.size()) return;
    // Activating layouts and changing the scroll bar below can move the bar, whose signal calls
    // this method again. The flag turns that inner call away, so no row is built twice.
    m_buildingRows = true;
    // The blocks above the rows in their place (a body just put in is laid
    // out only when it shows, after this turn).
    m_content->layout()->activate();
    if (m_body && m_body->layout()) m_body->layout()->activate();
    // Rows are built down to a screen below the visible end of the page: the
    // ones in view at once, the others a screen of rows a turn, the first of
    // those after the paint that shows the view's (the bundle's turn built
    // and laid out two screens of rows, over a frame at the large gym).
    const int estimate = px(62);
    const int count = int(m_members.size());
    const int rowsTop = m_rowsHolder->mapTo(m_content, QPoint(0, 0)).y();
    const int top = m_scroll->verticalScrollBar()->value();
    const int screen = std::max(m_scroll->viewport()->height(), px(600));
    // Counts the rows needed to reach height y, rounded up: with the rows starting at 500, a y of
    // 800 and an estimate of 62, 300 / 62 gives 5. The lower bound of 1 covers rows that start
    // below y; count is at least 1 here, as std::clamp needs.
    const auto rowsDownTo = [&](int y) { return std::clamp(int(std::ceil(double(y - rowsTop) / estimate)), 1, count); };
    const int inView = rowsDownTo(top + m_scroll->viewport()->height());
    // Measured from the scroll position, so the target moves down with the page: the view plus
    // about one screen more. The 600 px minimum of `screen` covers a viewport that has no real
    // height yet.
    const int wanted = rowsDownTo(top + screen * 2);
    const int before = int(m_rows.size());
    // Ahead only once the view has its rows (a page placed or grown since waits for their paint again).
    ahead = ahead && before >= inView;
    // A step ahead adds at most one screen of rows: with a screen of 800 and an estimate of 62
    // that is 12. When the view already has more rows than the target, as after scrolling up, the
    // loop adds none.
    const int target = ahead ? std::min(wanted, before + std::max(1, screen / estimate)) : inView;
    while (m_rows.size() < target) {
        const int i = int(m_rows.size());
        QWidget* row = buildUserRow(m_members.at(i).toObject(), i);
        m_rows.append(row);
        m_rowsBox->addWidget(row);
    }
    // Runs while m_buildingRows is still set, because a new minimum height or bar policy can lead
    // back into this method.
    keepRoomOfRowsToCome();
    m_buildingRows = false;
    // At most one continuation waits at a time, however many scroll or resize events arrive.
    if (m_rows.size() >= wanted || m_rowsQueued) return;
    m_rowsQueued = true;
    const auto next = [this] {
        // Cleared before the call, so that the call can queue the turn after it.
        m_rowsQueued = false;
        buildMoreRows(true);
    };
    // Rows just put in view wait for their paint; otherwise the next turn.
    if (ahead || m_rows.size() == before) ui::oneATurn(this, next);
    else ui::afterNextPaint(this, next);
}

void LeaderboardScreen::keepRoomOfRowsToCome() {
    // Every row has the same height: the ones not built yet keep theirs, so
    // the page is as tall from the bundle's turn as with all its rows and a
    // long ranking has its scroll bar from the first layout (the rows built
    // after the first paint brought it, narrowed the view, and the whole
    // page was laid out and painted again at the new width). The rows stand
    // at the top of their room; once all are there it is their own.
    const int count = int(m_members.size());
    // Without rows there is no height to measure, and with all of them no room is left to keep.
    // Both cases also undo the forced scroll bar, so a ranking that fits is not left with one.
    if (m_rows.isEmpty() || m_rows.size() >= count) {
        m_rowsHolder->setMinimumHeight(0);
        if (m_scroll->verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded)
            m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return;
    }
    const QMargins margins = m_rowsBox->contentsMargins();
    const int spacing = m_rowsBox->spacing();
    // Measured on a real row; the estimate in buildMoreRows only decides how many rows to build. A
    // row type with another height would make this room wrong.
    const int row = m_rows.first()->sizeHint().height();
    // There is one gap fewer than rows: 200 rows of 60 with a spacing of 8 and no vertical margins
    // need 12000 + 1592 = 13592.
    const int room = margins.top() + margins.bottom() + count * row + (count - 1) * spacing;
    m_rowsHolder->setMinimumHeight(room);
    // A room taller than the view needs the scroll bar: it stands at once,
    // in this turn (the bar a longer page asks for is shown a few posted
    // events later, and a paint waiting before them drew the page at the
    // view's width without it).
    const int rowsTop = m_rowsHolder->mapTo(m_content, QPoint(0, 0)).y();
    if (rowsTop + room > m_scroll->viewport()->height() &&
        m_scroll->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn)
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// Gives the body and the quests the same fixed width, so their edges line up. Either may still be
// null: the first resize can come before any data.
void LeaderboardScreen::applyContentWidth() {
    const int w = std::min(m_scroll->viewport()->width(), px(kMaxContentWidth));
    for (QWidget* block : {m_body, static_cast<QWidget*>(m_quests)})
        if (block) block->setFixedWidth(std::max(0, w));
}

bool LeaderboardScreen::eventFilter(QObject* watched, QEvent* event) {
    // The viewport also changes width when the scroll bar comes or goes, without a resize of the
    // page itself. The event is only watched and goes on to the viewport.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) applyContentWidth();
    return QWidget::eventFilter(watched, event);
}

void LeaderboardScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyContentWidth();
    // Waits for the next turn, when the layout has given the viewport its new height; a taller
    // view may need more rows. With `this` as context the call is dropped if the page is deleted
    // first.
    QTimer::singleShot(0, this, [this] { buildMoreRows(); });
}

void LeaderboardScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    QTimer::singleShot(0, this, [this] { buildMoreRows(); });
}

namespace {

// Registers the page as a side effect of initialising this constant, so no other code has to call
// it. The order of such initialisers across source files is not fixed, so registerPage must not
// depend on another file's having run.
const bool leaderboardRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("LeaderboardScreen"),
                               [](const PageArgs& args) -> QWidget* { return new LeaderboardScreen(args.container); });
    return true;
}();

}  // namespace

#include "leaderboard_screen.moc"
