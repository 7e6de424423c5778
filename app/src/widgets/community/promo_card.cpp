/*
 * Turns the JSON of a promotion post into a card whose widgets are built once, in the constructor.
 * The static helpers read the title, body, expiry and pill label straight from the post, so they
 * work without a card. A copy of the post stays in m_post for what happens later: the minute timer
 * calls refreshTimeLeft, and a press on the pill calls openAuthorProfile. Both read the post again
 * from that copy. The time-left widgets exist only if the promotion was still running when the
 * card was built.
 */
#include "widgets/community/promo_card.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "core/clock.h"
#include "core/wall_clock.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "models/community_rules.h"
#include "providers/auth_provider.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/community/community_openers.h"
#include "widgets/community/rich_post_text.h"
#include "widgets/layout.h"
#include "widgets/plan_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

using L1 = QLatin1StringView;

// The posted_as_gym flag is enough on its own: a post with author_role "trainer" and the flag set
// gets the gym label and opens the gym page.
bool promoByGym(const QJsonObject& post) {
    const QString role = posts::text(post, L1("author_role"));
    return posts::flag(post, L1("posted_as_gym")) || role == L1("gym") || role == L1("owner");
}

// The accent bar at half opacity.
class PromoBar final : public QWidget {
public:
    PromoBar(QColor color, QWidget* parent) : QWidget(parent), m_color(std::move(color)) { setFixedWidth(px(3)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = m_color;
        c.setAlphaF(0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // Half the width as corner radius gives the bar fully round ends.
        p.drawRoundedRect(QRectF(rect()), width() / 2.0, width() / 2.0);
    }

private:
    QColor m_color;
};

// The outlined pill with its label and an arrow.
class PromoPill final : public KitPressable {
public:
    PromoPill(QString label, QColor accent, QWidget* parent)
        : KitPressable(parent), m_label(std::move(label)), m_accent(std::move(accent)) {
        setObjectName(QStringLiteral("promoCta"));
        setAccessibleName(m_label);
        setFixedHeight(px(30));
    }
    QString label() const { return m_label; }
    QSize sizeHint() const override {
        // Before scaling, a label 100 wide asks for 142: the text runs from 12 to 112 and the
        // arrow starts at 142 - 24 = 118, a gap of 6. Change this sum together with the offsets in
        // paintEvent, or the label meets the arrow.
        return QSize(QFontMetrics(ui::TextStyle::of(12.5, 700).font()).horizontalAdvance(m_label) + px(42), px(30));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_accent;
        fill.setAlphaF(isHovered() ? 0.10 : 0.0);
        p.setBrush(fill);
        p.setPen(QPen(m_accent, 1.3));
        // The 1.3 pen reaches 0.65 to each side of its path, so an inset of 0.7 keeps the outline
        // from being cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setFont(ui::TextStyle::of(12.5, 700).font());
        p.setPen(m_accent);
        const QRectF text(px(12), 0, width() - px(34), height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, m_label);
        IconLibrary::paintTinted(p, QRectF(width() - px(24), (height() - px(13)) / 2.0, px(13), px(13)),
                                 IconLibrary::setIconPath(QStringLiteral("arrow-right")), m_accent);
    }

private:
    QString m_label;
    QColor m_accent;
};

}  // namespace

QString PromoCard::titleOf(const QJsonObject& post) {
    // Splitting an empty text still gives one empty entry, so the result is then "". A text that
    // begins with a line break also has an empty title, and all its words go to the body.
    return posts::text(post, L1("content")).split(QLatin1Char('\n')).value(0).trimmed();
}

QString PromoCard::bodyOf(const QJsonObject& post) {
    const QStringList lines = posts::text(post, L1("content")).split(QLatin1Char('\n'));
    if (lines.size() <= 1) return {};
    return lines.mid(1).join(QLatin1Char('\n')).trimmed();
}

std::optional<qint64> PromoCard::secondsLeft(const QJsonObject& post, const QDateTime& nowUtc) {
    const std::optional<QDateTime> expiry = community_rules::parseServerUtc(posts::text(post, L1("expires_at")));
    if (!expiry) return std::nullopt;
    // The result turns negative once the expiry has passed; callers that want a running promotion
    // test for at least 1.
    return nowUtc.secsTo(*expiry);
}

bool PromoCard::urgent(const QJsonObject& post, const QDateTime& nowUtc) {
    const std::optional<qint64> left = secondsLeft(post, nowUtc);
    // 86399 seconds left is urgent and 86400 is not. A past expiry counts as urgent too, since its
    // negative value is below the limit; a post without an expiry does not.
    return left && *left < 24 * 3600;
}

bool PromoCard::showsCallToAction(const QJsonObject& post) {
    return promoByGym(post) || posts::text(post, L1("author_role")) == L1("trainer");
}

QString PromoCard::callToActionLabel(const QJsonObject& post) {
    // Trimming first makes a label of blanks count as missing. The post's own label is shown as it
    // was written; only the two defaults go through the translation.
    const QString own = posts::text(post, L1("banner_cta_label")).trimmed();
    if (!own.isEmpty()) return own;
    return AppLang::t(promoByGym(post) ? QStringLiteral("Vedi abbonamenti") : QStringLiteral("Vedi offerte"));
}

PromoCard::PromoCard(core::ProviderContainer& container, const QJsonObject& post, QWidget* parent)
    : QWidget(parent), m_container(container), m_post(post) {
    setObjectName(QStringLiteral("promoCard"));
    const QDateTime now = core::currentDateTimeUtc();
    // One accent serves the bar, the clock icon, the time and the pill. It is picked here, and the
    // minute refresh touches only text and visibility.
    const QColor accent = urgent(post, now) ? ClientColors::danger() : AppColors::primary();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(12));
    row->addWidget(new PromoBar(accent, this));
    auto* column = new QVBoxLayout();
    column->setSpacing(px(6));
    row->addLayout(column, 1);
    const QString title = titleOf(post);
    if (!title.isEmpty()) {
        auto* label = ui::text(title, ui::TextStyle::of(16, 800, ClientColors::textPrimary()), this);
        label->setObjectName(QStringLiteral("promoTitle"));
        label->setWordWrap(true);
        column->addWidget(label);
    }
    const QString body = bodyOf(post);
    if (!body.isEmpty()) {
        auto* text = new RichPostText(container, body, ui::TextStyle::of(14, 400, ClientColors::textSecondary()),
                                      posts::mentionsOf(post), this);
        text->setObjectName(QStringLiteral("promoBody"));
        column->addWidget(text);
    }
    auto* bottom = new QHBoxLayout();
    bottom->setSpacing(px(6));
    const std::optional<qint64> left = secondsLeft(post, now);
    // Without a running expiry both pointers stay null, which refreshTimeLeft and expiryText take
    // as "no time line".
    if (left && *left >= 1) {
        m_expiryIcon = new PlanSetIcon(QStringLiteral("clock"), 13, accent, this);
        bottom->addWidget(m_expiryIcon);
        m_expiry = ui::text(QString(), ui::TextStyle::of(12.5, 800, accent), this);
        m_expiry->setObjectName(QStringLiteral("promoExpiry"));
        bottom->addWidget(m_expiry);
        // The label was created empty; this fills it at once instead of after the first minute.
        refreshTimeLeft();
    }
    bottom->addStretch(1);
    if (showsCallToAction(post)) {
        auto* pill = new PromoPill(callToActionLabel(post), accent, this);
        QPointer<PromoCard> self(this);
        pill->setOnPressed([self] {
            if (self) self->openAuthorProfile();
        });
        bottom->addWidget(pill);
    }
    column->addLayout(bottom);
    m_timer = core::Clock::instance().createTimer(this);
    connect(m_timer, &core::ClockTimer::timeout, this, [this] { refreshTimeLeft(); });
    m_timer->start(60 * 1000);
}

// isHidden() reports the label's own state, set by refreshTimeLeft, and not whether the card is on
// screen, so the text can be read before the card is shown.
QString PromoCard::expiryText() const { return m_expiry && !m_expiry->isHidden() ? m_expiry->text() : QString(); }

bool PromoCard::refreshTimerRunning() const { return m_timer && m_timer->isActive(); }

// Reads the clock anew on each call, so a late or missed tick leaves no drift. At expiry the icon
// and label are hidden and the old text stays in the label, which is why expiryText checks the
// hidden state.
void PromoCard::refreshTimeLeft() {
    if (!m_expiry) return;
    const std::optional<qint64> left = secondsLeft(m_post, core::currentDateTimeUtc());
    const bool shown = left && *left >= 1;
    m_expiry->setHidden(!shown);
    if (m_expiryIcon) m_expiryIcon->setHidden(!shown);
    if (shown)
        m_expiry->setText(AppLang::tArgs(QStringLiteral("Scade fra {t}"), {{QStringLiteral("t"), community_rules::promoRemaining(*left)}}));
}

QCoro::Task<void> PromoCard::openAuthorProfile() {
    const QJsonValue real = m_post.value(L1("real_author_id"));
    // real_author_id wins when it is present and not null; otherwise author_id is used. If neither
    // gives an id, the tap does nothing.
    const QString author = posts::idText(real.isUndefined() || real.isNull() ? m_post.value(L1("author_id")) : real);
    if (author.isEmpty()) co_return;
    if (promoByGym(m_post)) {
        const QString gym = posts::idText(m_post.value(L1("gym_id")));
        // A gym post without a gym_id falls back to the author's id as the page to open.
        const QString page = gym.isEmpty() ? author : gym;
        co_await community_open::openGymPage(this, m_container, page);
        co_return;
    }
    const std::optional<User> user = m_container.read(currentUserProvider);
    if (user && user->id == author) {
        // The router and the target are fetched before the route is popped, so nothing after
        // popRoute has to read from the card.
        core::Router* router = community_open::routerOf(this);
        const QString own = community_open::ownProfileLocation(user->role);
        popRoute(this);
        if (router) router->go(own);
        co_return;
    }
    co_await community_open::openUserProfile(this, m_container, author);
}
