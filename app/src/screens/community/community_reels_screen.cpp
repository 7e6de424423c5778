/*
 * Plays video posts in a vertical pager, with a single player and a single video view that move to
 * whichever page is current. m_posts, m_index and m_offset decide what is shown: keys, wheel and
 * drags end in goToPage(), which changes the index, lets syncPages() keep the current page and its
 * neighbours, and has openCurrent() load the video. Likes, saves and comment counts travel as
 * patches through applyPatch() into m_posts, and from there to the pages and the rail, which
 * rebuild themselves. In a wide window the rail and a comments column belong to the screen; in a
 * narrow one each page has its own rail and comment bar.
 */
#include "screens/community/community_reels_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "platform/crash_reporting.h"
#include "platform/media_player.h"
#include "providers/client_service_provider.h"
#include "providers/community_providers.h"
#include "providers/session_toggles.h"
#include "screens/community/post_by_id_page.h"
#include "screens/shell/page_registry.h"
#include "services/client_service.h"
#include "services/offline_mutations.h"
#include "utils/optimistic_toggle.h"
#include "utils/image_urls.h"
#include "utils/reply_details.h"
#include "widgets/app_anim.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/community/community_openers.h"
#include "widgets/community/comment_composer.h"
#include "widgets/community/post_actions.h"
#include "widgets/community/post_media.h"
#include "widgets/account/email_verification.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/shell/surface_views.h"
#include "widgets/layout.h"
#include "widgets/initial_avatar.h"
#include "widgets/network_image.h"
#include "widgets/media/video_player.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

using RL1 = QLatin1StringView;

// Goes up by one in each screen's constructor and not per page, so reels::playersMade() can show
// that paging creates no further players.
int reelsPlayersMade = 0;

constexpr int kReelsTapWaitMs = 300;     // a second tap within this is a double tap
constexpr int kReelsSettleMs = 220;
constexpr int kReelsBurstMs = 900;
constexpr int kReelsWobbleMs = 2200;
constexpr double kReelsAvatarStep = 11.7;
constexpr double kReelsAvatarSize = 20;

QColor reelsAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// Any tap target: calls onTap on a left click released inside.
class ReelTapArea : public QWidget {
public:
    explicit ReelTapArea(std::function<void()> onTap, QWidget* parent = nullptr) : QWidget(parent), m_onTap(std::move(onTap)) {
        if (m_onTap) setCursor(Qt::PointingHandCursor);
    }
    std::function<void()> m_onTap;

protected:
    // Accepting the press makes Qt send the release here too, and keeps the click from the page
    // below, where the screen's event filter would take it for a tap and pause the video. This
    // holds for an area without onTap as well.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    // The second press of two quick clicks arrives as a double click. Accepted here, it can't
    // reach the page and like the post; its release still calls onTap, so two quick clicks act
    // twice.
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
    }
};

// One action of the rail: the icon centred in 44 x 36 and its label below.
class ReelRailButton final : public ReelTapArea {
public:
    ReelRailButton(QString icon, double iconSize, QColor color, QString label, bool shadow, std::function<void()> onTap)
        : ReelTapArea(std::move(onTap)), m_icon(std::move(icon)), m_iconSize(iconSize), m_color(color),
          m_label(std::move(label)), m_shadow(shadow) {
        // The taller size is the 36 of the icon box, a gap of 2 and 16 for the label, the same
        // numbers paintEvent() uses. A button without a label is announced by its icon's name.
        setFixedSize(px(52), px(m_label.isEmpty() ? 36 : 54));
        setAccessibleName(m_label.isEmpty() ? m_icon : m_label);
    }
    QString label() const { return m_label; }
    QString icon() const { return m_icon; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 44 wide box is centred in the 52 wide button, so at a scale of 1 a 30 px icon starts
        // at x 11 and y 3. The shadow is the same icon in translucent black, one pixel lower, and
        // has to be painted first.
        const QRectF box((width() - pxF(44)) / 2, 0, pxF(44), pxF(36));
        const double s = pxF(m_iconSize);
        const QRectF icon(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
        if (m_shadow) IconLibrary::paintTinted(p, icon.translated(0, pxF(1)), IconLibrary::setIconPath(m_icon), QColor(0, 0, 0, 90));
        IconLibrary::paintTinted(p, icon, IconLibrary::setIconPath(m_icon), m_color);
        if (m_label.isEmpty()) return;
        QFont f = ui::TextStyle::of(12, 600).font();
        p.setFont(f);
        const QRectF text(0, box.bottom() + pxF(2), width(), pxF(16));
        if (m_shadow) {
            p.setPen(QColor(0, 0, 0, 110));
            // Four faint copies at slightly different offsets add up to a soft shadow, which keeps
            // the white label readable over a bright picture.
            for (const QPointF d : {QPointF(0, 1), QPointF(1, 1), QPointF(-1, 1), QPointF(0, 2)})
                p.drawText(text.translated(d), Qt::AlignHCenter | Qt::AlignTop, m_label);
        }
        p.setPen(Qt::white);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop, m_label);
    }

private:
    QString m_icon;
    double m_iconSize;
    QColor m_color;
    QString m_label;
    bool m_shadow;
};

// A round button of the video controls: a 36 px circle of black at 45 % with a white 20 px icon.
class ReelControlButton final : public ReelTapArea {
public:
    ReelControlButton(QString icon, std::function<void()> onTap) : ReelTapArea(std::move(onTap)), m_icon(std::move(icon)) {
        setFixedSize(px(36), px(36));
    }
    void setIcon(const QString& icon) {
        // ReelPage::refreshControls() sets the icon on every call, changed or not; the test saves
        // a repaint.
        if (icon == m_icon) return;
        m_icon = icon;
        update();
    }
    QString icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 115));
        p.drawEllipse(QRectF(rect()));
        const double s = pxF(20);
        IconLibrary::paintTinted(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), IconLibrary::setIconPath(m_icon), Qt::white);
    }

private:
    QString m_icon;
};

// The close button: a white close icon of 28 px with a soft shadow.
class ReelCloseButton final : public ReelTapArea {
public:
    explicit ReelCloseButton(std::function<void()> onTap, QWidget* parent) : ReelTapArea(std::move(onTap), parent) {
        setFixedSize(px(44), px(44));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = pxF(28);
        const QRectF box((width() - s) / 2, (height() - s) / 2, s, s);
        const QString icon = IconLibrary::setIconPath(QStringLiteral("x-lg"));
        IconLibrary::paintTinted(p, box.translated(0, pxF(1)), icon, QColor(0, 0, 0, 110));
        IconLibrary::paintTinted(p, box, icon, Qt::white);
    }
};

// The big play mark while paused, or the spinner while the video starts.
class ReelPlayMark final : public QWidget {
public:
    explicit ReelPlayMark(QWidget* parent) : QWidget(parent) {
        // The mark lies over the middle of the page, so clicks have to pass through it to toggle
        // playback.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(px(72), px(72));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        IconLibrary::paintTinted(p, QRectF(rect()).adjusted(pxF(6), pxF(6), -pxF(6), -pxF(6)),
                                 IconLibrary::setIconPath(QStringLiteral("play-fill")), QColor(255, 255, 255, 220));
    }
};

// The heart of a double tap: 96 px, growing from 0.4 to 1.15, settling at
// 1.0 and fading out over the last 35 % of its 900 ms.
class ReelHeartBurst final : public QWidget {
public:
    ReelHeartBurst(QWidget* parent, std::function<void()> onEnd) : QWidget(parent), m_onEnd(std::move(onEnd)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("reelHeartBurst"));
        m_ctrl = new ClockTween(this, kReelsBurstMs, [this](double t) {
            m_t = t;
            update();
            if (t >= 1.0) {
                QPointer<ReelHeartBurst> self(this);
                // The callback leads to the removal of this widget, which owns m_onEnd. Calling a
                // local copy keeps the function object alive until it returns.
                std::function<void()> end = m_onEnd;
                if (end) end();
            }
        }, QEasingCurve::Linear);
    }
    void start() { m_ctrl->restart(); }
    // Scale and opacity at a point of the run (0..1).
    static double scaleAt(double t) {
        // The tween is linear and the easing is applied here, with e = t * (2 - t). The heart
        // reaches 1.15 at e = 0.25, about 121 ms into the 900, and is back at 1.0 at e = 0.40,
        // about 203 ms. Then it keeps its size while opacityAt() fades it.
        const double e = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(t);
        if (e < 0.25) return AppAnim::lerp(0.4, 1.15, e / 0.25);
        if (e < 0.40) return AppAnim::lerp(1.15, 1.0, (e - 0.25) / 0.15);
        return 1.0;
    }
    // Full until 585 ms of the 900, then straight down: t = 0.825 gives 0.5. The lower bound keeps
    // rounding near the end from giving a negative opacity.
    static double opacityAt(double t) { return t < 0.65 ? 1.0 : std::max(0.0, 1.0 - (t - 0.65) / 0.35); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacityAt(m_t));
        const double s = pxF(96) * scaleAt(m_t);
        const QRectF box(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s);
        const QString heart = IconLibrary::setIconPath(QStringLiteral("heart-fill"));
        // The shadow is three larger, faint hearts, each moved 3 pixels down; the largest reaches
        // 6 pixels past the white one on the left and right.
        for (int i = 1; i <= 3; ++i) IconLibrary::paintTinted(p, box.adjusted(-i * 2, -i * 2 + 3, i * 2, i * 2 + 3), heart, QColor(0, 0, 0, 38));
        IconLibrary::paintTinted(p, box, heart, Qt::white);
    }

private:
    std::function<void()> m_onEnd;
    ClockTween* m_ctrl = nullptr;
    double m_t = 0;
};

// "Piace a …": the cached likers' avatars, overlapping and wobbling, then the text.
class ReelLikedByRow final : public ReelTapArea {
public:
    ReelLikedByRow(const QJsonArray& likers, const QString& text, std::function<void()> onTap)
        : ReelTapArea(std::move(onTap)) {
        setObjectName(QStringLiteral("reelLikedBy"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, px(8));
        row->setSpacing(px(8));
        const int count = int(std::min<qsizetype>(3, likers.size()));
        m_group = new QWidget(this);
        m_group->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Three avatars need 2 * 11.7 + 20 = 43.4. The extra 4 is the room for the wobble: bubbles
        // rest 2 from the edges and move at most 1.2 sideways and 1.6 up or down, so the group
        // never cuts them off.
        m_group->setFixedSize(px(reels::avatarGroupWidth(count)) + px(4), px(kReelsAvatarSize) + px(4));
        // The first liker on top: the others go in first.
        for (int i = count - 1; i >= 0; --i) {
            const QJsonObject liker = likers.at(i).toObject();
            const QString username = posts::text(liker, RL1("username"));
            auto* initial = new InitialAvatar(username, 18, AppColors::primary(), Qt::white);
            const QString picture = posts::text(liker, RL1("profile_picture"));
            auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 9,
                                         NetImageSize::avatarSm, std::nullopt, initial);
            auto* ring = new QWidget(m_group);
            ring->setFixedSize(px(kReelsAvatarSize), px(kReelsAvatarSize));
            ring->setStyleSheet(QStringLiteral("background: #141414; border-radius: %1px;").arg(px(kReelsAvatarSize) / 2));
            avatar->setParent(ring);
            // At least one pixel on each side, so that the dark ring which separates overlapping
            // avatars survives a small scale.
            const int inset = std::max(1, px(1.25 * 0.5 * 2));
            avatar->setGeometry(inset, inset, ring->width() - 2 * inset, ring->height() - 2 * inset);
            m_bubbles.prepend(ring);
        }
        m_loop = new AppLoop(this, kReelsWobbleMs);
        QObject::connect(m_loop, &AppLoop::tick, this, [this](double) { placeBubbles(); });
        placeBubbles();
        row->addWidget(m_group);
        auto* label = ui::text(text, ui::TextStyle::of(12.5, 600, Qt::white));
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(QStringLiteral("reelLikedByText"));
        // A narrow frame (the wide layout's video at its smallest) has no room
        // for the avatars and a long "Piace a … e ad altri …" on one line.
        label->setWordWrap(true);
        // With the width hint ignored, a long text can't widen the row; the label takes the width
        // left beside the avatars and wraps in it.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(label, 1);
        m_text = text;
    }
    QString text() const { return m_text; }
    int avatarCount() const { return int(m_bubbles.size()); }

protected:
    // The loop runs just while the row is on show, so a hidden page costs no ticks.
    void showEvent(QShowEvent*) override { m_loop->start(); }
    void hideEvent(QHideEvent*) override { m_loop->stop(); }

private:
    void placeBubbles() {
        for (int i = 0; i < m_bubbles.size(); ++i) {
            // The offset of 2.1 radians per avatar keeps them from moving in step. Sideways makes
            // one cycle per loop and up-and-down two, so both end where they began and the loop
            // joins without a jump. With animations off, the avatars rest at 2, 13.7 and 25.4.
            const double t = m_loop->phase() * 2 * M_PI + i * 2.1;
            const double dx = AppAnim::enabled() ? 1.2 * std::sin(t) : 0;
            const double dy = AppAnim::enabled() ? 1.6 * std::cos(2 * t) : 0;
            m_bubbles.at(i)->move(px(i * kReelsAvatarStep + 2 + dx), px(2 + dy));
        }
    }
    QWidget* m_group = nullptr;
    QList<QWidget*> m_bubbles;  // liker 0 first
    AppLoop* m_loop = nullptr;
    QString m_text;
};

// The narrow layout's comment bar: a rounded field that opens the comments.
class ReelCommentBar final : public ReelTapArea {
public:
    explicit ReelCommentBar(std::function<void()> onTap) : ReelTapArea(std::move(onTap)) {
        setObjectName(QStringLiteral("reelCommentBar"));
        // The field's 44 with 10 above and 12 below. ReelPage::place() reads this height to set
        // the rail and the author block above the bar.
        setFixedHeight(px(10 + 44 + 12));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0x0B, 0x0B, 0x0D));
        const QRectF field(pxF(16), pxF(10), width() - pxF(32), pxF(44));
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        p.setBrush(QColor(255, 255, 255, 20));
        p.drawRoundedRect(field, pxF(22), pxF(22));
        p.setPen(QColor(255, 255, 255, 150));
        p.setFont(ui::TextStyle::of(14, 400).font());
        // This is painted text, not an input: a tap on the bar opens the comments sheet, which has
        // the real composer. The 48 kept free on the right holds the send icon, 20 wide and 16
        // from the edge.
        p.drawText(field.adjusted(pxF(18), 0, -pxF(48), 0), Qt::AlignVCenter | Qt::AlignLeft,
                   AppLang::t(QStringLiteral("Aggiungi un commento…")));
        const double s = pxF(20);
        IconLibrary::paintTinted(p, QRectF(field.right() - pxF(16) - s, field.center().y() - s / 2, s, s),
                                 IconLibrary::setIconPath(QStringLiteral("send")), QColor(255, 255, 255, 200));
    }
};

// Any one of the three marks is enough, so a post published for a gym gets the badge even when its
// author's role is an ordinary one.
bool reelsIsGymPost(const QJsonObject& post) {
    const QString role = posts::text(post, RL1("author_role"));
    return role == QLatin1String("gym") || role == QLatin1String("owner") || posts::flag(post, RL1("posted_as_gym"));
}

// The "Palestra" badge beside the author of a gym's post.
QLabel* reelsGymBadge() {
    auto* badge = ui::text(AppLang::t(QStringLiteral("Palestra")), ui::TextStyle::of(9, 700, Qt::white));
    badge->setObjectName(QStringLiteral("reelGymBadge"));
    const QColor fill = reelsAlpha(AppColors::primary(), 0.85);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; padding: %3px %4px;")
                             .arg(fill.name(QColor::HexArgb))
                             .arg(px(6))
                             .arg(px(2))
                             .arg(px(6)));
    return badge;
}

}  // namespace

// ---------------------------------------------------------------------------
// Rules

namespace reels {

bool isWide(int windowWidth) { return windowWidth >= kWideFrom; }

WideFrame wideFrame(QSize available) {
    // With 1000 left beside the column and a height of 900, h is 852, w is 479 and the frame
    // starts at (260, 24). m is itself at least 240, so the last clamp never gets an upper limit
    // below its lower one, which std::clamp doesn't allow.
    const int W = available.width(), H = available.height();
    const int A = W - kCommentsColumn;
    const int h = std::clamp(H - 48, 320, 1200);
    const int m = std::clamp(A - 160, 240, 900);
    const int w = std::clamp(int(std::lround(h * 9.0 / 16.0)), 240, m);
    WideFrame out;
    out.frame = QRect((A - w) / 2, (H - h) / 2, w, h);
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. In the example above
    // the rail starts at 757, which is 18 past the frame, and ends at 872.
    out.railLeft = out.frame.right() + 1 + 18;
    out.railBottom = out.frame.bottom() + 1 - 4;
    return out;
}

// Posts already listed keep their place and their copy, and just the unknown ids are appended: 1,
// 2 with a page of 2, 3 gives 1, 2, 3. The screen relies on both, since m_index must go on meaning
// the same post and the listed copy holds the current likes. Entries that aren't objects are
// skipped.
QList<QJsonObject> mergePage(const QList<QJsonObject>& listed, const QJsonArray& page) {
    QList<QJsonObject> out = listed;
    QSet<QString> known;
    for (const QJsonObject& p : listed) known.insert(posts::postId(p));
    for (const QJsonValue& v : page) {
        if (!v.isObject()) continue;
        const QJsonObject post = v.toObject();
        const QString id = posts::postId(post);
        if (known.contains(id)) continue;
        known.insert(id);
        out.append(post);
    }
    return out;
}

PageCursor pageCursor(const QJsonObject& reply) {
    PageCursor out;
    const QJsonValue next = reply.value(RL1("next_cursor"));
    if (!next.isNull() && !next.isUndefined()) {
        const QString text = posts::idText(next);
        if (!text.isEmpty()) out.cursor = text;
    }
    // has_more counts just as the JSON value true and together with a cursor. Without a cursor the
    // next request would ask for the first page again.
    out.hasMore = reply.value(RL1("has_more")) == QJsonValue(true) && out.cursor.has_value();
    return out;
}

int likeCount(const QJsonObject& post) {
    // A like_count of 0 is a real answer and is used; likes_count is read when like_count is
    // missing or null. The patches of toggleLike() write both, so the two can't drift apart there.
    if (post.contains(RL1("like_count")) && !post.value(RL1("like_count")).isNull()) return posts::count(post, RL1("like_count"));
    return posts::count(post, RL1("likes_count"));
}

QString coverUrl(const QJsonObject& post) {
    const QString thumb = posts::text(post, RL1("video_thumb_url"));
    if (!thumb.isEmpty()) return thumb;
    const QString video = posts::text(post, RL1("video_url"));
    // Without a thumbnail of its own the post uses the video's address plus a suffix: "clip.mp4"
    // becomes "clip.mp4.thumb.jpg". No video gives an empty string, and the page then sets no
    // picture address.
    return video.isEmpty() ? QString() : video + QStringLiteral(".thumb.jpg");
}

// The total includes the person named, so a total of 5 with "anna" first reads "Piace a anna e ad
// altri 4", and a total of 1 just "Piace a anna". An empty result tells buildOverlay() to leave
// the row out.
QString likedByText(const QJsonObject& likersReply) {
    const QJsonArray likers = likersReply.value(RL1("likers")).toArray();
    const int total = posts::count(likersReply, RL1("total"));
    if (likers.isEmpty() || total == 0) return {};
    const QJsonObject first = likers.first().toObject();
    const QString name = posts::flag(first, RL1("is_me")) ? AppLang::t(QStringLiteral("te")) : posts::text(first, RL1("username"));
    if (total < 2) return AppLang::tArgs(QStringLiteral("Piace a {name}"), {{QStringLiteral("name"), name}});
    return AppLang::tArgs(QStringLiteral("Piace a {name} e ad altri {n}"),
                          {{QStringLiteral("name"), name}, {QStringLiteral("n"), QString::number(total - 1)}});
}

double avatarGroupWidth(int count) { return count <= 0 ? 0 : (count - 1) * kReelsAvatarStep + kReelsAvatarSize; }

int commentCountAfter(int previous, const std::optional<QJsonObject>& reply) {
    if (reply) {
        const QJsonValue v = reply->value(RL1("comment_count"));
        if (v.isDouble() && v.toDouble() == std::floor(v.toDouble())) return v.toInt();
    }
    return previous + 1;
}

std::optional<double> startSeekSeconds(std::optional<qint64> startMs, double durationSeconds) {
    // 4500 ms in a 10 second video gives 4.5. A start of 12000 ms lies past its end and gives
    // nothing, so the video plays from the beginning; so does an unknown duration of 0.
    if (!startMs || *startMs <= 0 || durationSeconds <= 0) return std::nullopt;
    const double at = double(*startMs) / 1000.0;
    if (at >= durationSeconds) return std::nullopt;
    return at;
}

int playersMade() { return reelsPlayersMade; }

}  // namespace reels

// ---------------------------------------------------------------------------
// The rail

ReelRail::ReelRail(CommunityReelsScreen* screen, QJsonObject post, bool shadowedLabels, bool wide, QWidget* parent)
    : QWidget(parent), m_screen(screen), m_post(std::move(post)), m_shadow(shadowedLabels), m_wide(wide) {
    setObjectName(wide ? QStringLiteral("reelWideRail") : QStringLiteral("reelRail"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(18));
    rebuild();
}

void ReelRail::setPost(const QJsonObject& post) {
    // rebuild() replaces all the buttons, so an unchanged post must not get that far.
    if (post == m_post) return;
    m_post = post;
    rebuild();
}

void ReelRail::rebuild() {
    for (QWidget* b : std::as_const(m_buttons)) ui::discard(b);
    m_buttons.clear();
    QPointer<CommunityReelsScreen> screen(m_screen);
    const QJsonObject post = m_post;
    const bool liked = posts::flag(post, RL1("is_liked_by_me"));
    const bool saved = posts::flag(post, RL1("is_saved_by_me"));
    // Wraps an action so that a click on a button does nothing once the screen is gone. The post
    // is a copy from the time of drawing; toggleLike() and toggleSave() look up the listed one for
    // the current state.
    const auto act = [screen, post](auto fn) {
        return [screen, post, fn] {
            if (screen) fn(screen.data(), post);
        };
    };
    m_buttons << new ReelRailButton(liked ? QStringLiteral("heart-fill") : QStringLiteral("heart"), 30,
                                    liked ? AppColors::primary() : QColor(Qt::white), QString::number(reels::likeCount(post)), m_shadow,
                                    act([](CommunityReelsScreen* s, const QJsonObject& p) { platform::runDetached(s->toggleLike(p)); }));
    m_buttons << new ReelRailButton(QStringLiteral("chat"), 28, Qt::white, QString::number(posts::count(post, RL1("comment_count"))),
                                    m_shadow, act([](CommunityReelsScreen* s, const QJsonObject& p) { s->commentAction(p); }));
    m_buttons << new ReelRailButton(saved ? QStringLiteral("bookmark-fill") : QStringLiteral("bookmark"), 28,
                                    saved ? AppColors::primary() : QColor(Qt::white), QString(), m_shadow,
                                    act([](CommunityReelsScreen* s, const QJsonObject& p) { platform::runDetached(s->toggleSave(p)); }));
    m_buttons << new ReelRailButton(QStringLiteral("send"), 28, Qt::white, QString(), m_shadow,
                                    act([](CommunityReelsScreen* s, const QJsonObject& p) { platform::runDetached(s->openShare(p)); }));
    // The names go to the buttons by position, so the list must keep the order and the number of
    // the buttons added above.
    const char* names[] = {"reelLike", "reelComment", "reelSave", "reelShare"};
    for (int i = 0; i < m_buttons.size(); ++i) {
        m_buttons.at(i)->setObjectName(QString::fromLatin1(names[i]));
        m_column->addWidget(m_buttons.at(i), 0, Qt::AlignHCenter);
    }
    // No layout holds the rail: the page or the screen places it by its size, which must therefore
    // be right at once.
    adjustSize();
}

// ---------------------------------------------------------------------------
// A page

ReelPage::ReelPage(CommunityReelsScreen* screen, QJsonObject post, QWidget* parent)
    : QWidget(parent), m_screen(screen), m_post(std::move(post)) {
    setObjectName(QStringLiteral("reelPage"));
    const QString cover = reels::coverUrl(m_post);
    NetImageOptions options;
    if (!cover.isEmpty()) options.url = cover;
    options.size = NetImageSize::feed;
    options.fit = NetImageFit::contain;
    options.background = QColor(Qt::black);
    auto* image = new NetImage(options, this);
    image->setObjectName(QStringLiteral("reelCover"));
    // The cover fills the page, so clicks have to fall through to the page itself, where the
    // screen's event filter waits for them.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_cover = image;
    m_playMark = new ReelPlayMark(this);
    m_playMark->hide();
    // Comes last because it ends in refreshControls() and place(), which use the cover and the
    // play mark without a test. Both also ask the screen for its player and its view.
    buildOverlay();
}

// Builds anew all that depends on the post, on m_compact or on m_current; the cover, the play mark
// and a running heart stay. m_likedBy and the two control buttons are children of discarded
// widgets, so their pointers must be cleared along with the others.
void ReelPage::buildOverlay() {
    for (QWidget* w : {m_info, static_cast<QWidget*>(m_rail), m_commentBar, m_controls})
        if (w) ui::discard(w);
    m_info = m_likedBy = m_commentBar = m_controls = m_playButton = m_muteButton = nullptr;
    m_rail = nullptr;
    QPointer<CommunityReelsScreen> screen(m_screen);
    const QJsonObject post = m_post;
    const QString id = posts::postId(post);

    auto* info = new ReelTapArea(id.isEmpty() ? std::function<void()>() : [screen, id] {
        if (screen) platform::runDetached(screen->openPost(id));
    }, this);
    info->setObjectName(QStringLiteral("reelInfo"));
    auto* column = new QVBoxLayout(info);
    column->setContentsMargins(px(16), px(24), px(8), px(12));
    column->setSpacing(0);
    // No cached answer gives an empty object and so no row. loadLikers() calls refreshOverlay()
    // when the answer arrives, and the row appears then.
    const QJsonObject likers = m_screen->likersCache().value(id);
    const QString likedText = reels::likedByText(likers);
    if (!likedText.isEmpty()) {
        const int total = posts::count(likers, RL1("total"));
        m_likedBy = new ReelLikedByRow(likers.value(RL1("likers")).toArray(), likedText, id.isEmpty() ? std::function<void()>() : [screen, id, total] {
            if (screen) platform::runDetached(screen->openLikers(id, total));
        });
        column->addWidget(m_likedBy);
    }
    auto* author = new QHBoxLayout();
    author->setSpacing(px(8));
    const QString username = posts::text(post, RL1("author_username"));
    const QString picture = posts::text(post, RL1("author_profile_picture"));
    auto* initial = new InitialAvatar(username, 30, AppColors::primary(), Qt::white);
    auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 15, NetImageSize::avatarSm,
                                 std::nullopt, initial);
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    author->addWidget(avatar);
    auto* name = ui::text(username, ui::TextStyle::of(14, 700, Qt::white));
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("reelAuthor"));
    author->addWidget(name);
    if (reelsIsGymPost(post)) author->addWidget(reelsGymBadge());
    author->addStretch();
    column->addLayout(author);
    const QString caption = posts::text(post, RL1("content")).trimmed();
    if (!caption.isEmpty()) {
        column->addSpacing(px(8));
        // Two lines at most, with an ellipsis.
        auto* label = new QLabel(info);
        label->setObjectName(QStringLiteral("reelCaption"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        QFont f = ui::TextStyle::of(13.5, 400).font();
        label->setFont(f);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(pal);
        // The label itself gets a shortened text. place() cuts it afresh from this full one at
        // each new width, so a caption shortened in a narrow page grows back in a wider one.
        label->setProperty("fullText", caption);
        label->setMaximumHeight(int(QFontMetricsF(f).lineSpacing() * 1.3 * 2) + px(2));
        column->addWidget(label);
    }
    m_info = info;

    // In the wide layout the screen's single rail and its comments column take the place of these
    // two.
    if (m_compact) {
        m_rail = new ReelRail(m_screen, post, true, false, this);
        m_commentBar = new ReelCommentBar(id.isEmpty() ? std::function<void()>() : [screen, post] {
            if (screen) platform::runDetached(screen->openComments(post));
        });
        m_commentBar->setParent(this);
    }
    if (m_current) {
        m_controls = new QWidget(this);
        m_controls->setObjectName(QStringLiteral("reelControls"));
        auto* row = new QHBoxLayout(m_controls);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(px(8));
        m_playButton = new ReelControlButton(QStringLiteral("pause-fill"), [screen] {
            if (screen) screen->togglePlay();
        });
        m_playButton->setObjectName(QStringLiteral("reelPlayPause"));
        m_muteButton = new ReelControlButton(QStringLiteral("volume-up-fill"), [screen] {
            if (screen) screen->toggleMute();
        });
        m_muteButton->setObjectName(QStringLiteral("reelMute"));
        row->addWidget(m_playButton);
        row->addWidget(m_muteButton);
        m_controls->adjustSize();
    }
    // Qt keeps a child hidden when it is added to a parent already on show, and most rebuilds
    // happen then.
    for (QWidget* w : {m_info, static_cast<QWidget*>(m_rail), m_commentBar, m_controls})
        if (w) w->show();
    refreshControls();
    place();
}

void ReelPage::setPost(const QJsonObject& post) {
    if (post == m_post) return;
    m_post = post;
    refreshOverlay();
}

void ReelPage::refreshOverlay() { buildOverlay(); }

void ReelPage::setCurrent(bool current) {
    // syncPages() calls setCurrent(), setPost() and setCompact() on every page it keeps. The early
    // returns in the three stop each sync from rebuilding overlays that haven't changed.
    if (current == m_current) return;
    m_current = current;
    buildOverlay();
}

void ReelPage::setCompact(bool compact) {
    if (compact == m_compact) return;
    m_compact = compact;
    buildOverlay();
}

// isHidden() reads the mark's own state. isVisible() would also be false whenever the page or the
// window isn't on screen.
bool ReelPage::showsPlayMark() const { return m_playMark && !m_playMark->isHidden(); }

// The player's state isn't watched, so whoever pauses, resumes or mutes calls this afterwards. On
// pages that aren't current the two button pointers are null, and a static_cast leaves them so.
void ReelPage::refreshControls() {
    platform::MediaPlayer* player = m_screen->player();
    const bool paused = player && player->isPaused() && !posts::text(m_post, RL1("video_url")).isEmpty();
    m_playMark->setVisible(m_current && paused);
    if (auto* b = static_cast<ReelControlButton*>(m_playButton))
        b->setIcon(paused ? QStringLiteral("play-fill") : QStringLiteral("pause-fill"));
    if (auto* b = static_cast<ReelControlButton*>(m_muteButton))
        b->setIcon(m_screen->muted() ? QStringLiteral("volume-mute-fill") : QStringLiteral("volume-up-fill"));
    // The video view lies at the bottom of the current page's children, so a cover left visible
    // would hide the video.
    m_cover->setVisible(!m_current);
    m_playMark->raise();
}

void ReelPage::startBurst() {
    if (m_burst) ui::discard(m_burst);
    QPointer<ReelPage> self(this);
    QPointer<CommunityReelsScreen> screen(m_screen);
    const QString id = posts::postId(m_post);
    // Identifies this run: doubleTap() raises the counter before it starts the hearts. If a second
    // double tap makes it 2 during run 1, the end of run 1 sees a different number and leaves the
    // new heart alone.
    const int run = m_screen->burstCounter();
    auto* burst = new ReelHeartBurst(this, [self, screen, id, run] {
        if (!self || !screen) return;
        // Only the run still shown ends the burst; a newer tap has replaced it otherwise.
        if (screen->burstCounter() != run) return;
        if (screen->m_burstPostId == id) screen->m_burstPostId.clear();
        if (self->m_burst) {
            QWidget* old = self->m_burst;
            // The code runs inside a tick of the heart's own tween, so the widget is hidden now
            // and deleted by the event loop later.
            self->m_burst = nullptr;
            old->hide();
            old->deleteLater();
        }
    });
    m_burst = burst;
    burst->setGeometry(rect());
    burst->show();
    burst->raise();
    if (m_info) m_info->raise();
    burst->start();
}

// Places the parts from the bottom up, each above the last. At a scale of 1 in a 400 x 800 page,
// the 66 high bar leaves a bottom of 734, the 52 wide rail ends at 720, and the author block gets
// 400 - 66 = 334 of the width and ends at 734.
void ReelPage::place() {
    const int w = width(), h = height();
    m_cover->setGeometry(rect());
    if (m_screen->videoView() && m_screen->videoView()->parentWidget() == this) m_screen->videoView()->setGeometry(rect());
    m_playMark->move((w - m_playMark->width()) / 2, (h - m_playMark->height()) / 2);
    if (m_burst) m_burst->setGeometry(rect());
    int bottom = h;
    if (m_commentBar) {
        m_commentBar->setGeometry(0, h - m_commentBar->height(), w, m_commentBar->height());
        bottom -= m_commentBar->height();
    }
    int railWidth = 0;
    if (m_rail) {
        m_rail->adjustSize();
        railWidth = m_rail->width() + px(4) + px(10);
        m_rail->move(w - px(10) - m_rail->width(), bottom - px(14) - m_rail->height());
    }
    if (m_info) {
        const int infoWidth = std::max(px(120), w - railWidth);
        if (auto* caption = m_info->findChild<QLabel*>(QStringLiteral("reelCaption"))) {
            // Elide the caption to two lines of the width it gets.
            const QString full = caption->property("fullText").toString();
            const QFontMetrics fm(caption->font());
            const int lineWidth = std::max(px(60), infoWidth - px(24));
            QString shown = full;
            // The layout is used just to find where the second line starts. The text up to there
            // stays as it is, and all the rest is joined into one line and cut with an ellipsis at
            // the line's width. A caption that ends before a second line is shown in full.
            QTextLayout layout(full, caption->font());
            layout.beginLayout();
            for (int lines = 1;; ++lines) {
                QTextLine line = layout.createLine();
                if (!line.isValid()) break;
                line.setLineWidth(lineWidth);
                if (lines == 2) {
                    shown = full.left(line.textStart()) + fm.elidedText(full.mid(line.textStart()).simplified(), Qt::ElideRight, lineWidth);
                    break;
                }
            }
            layout.endLayout();
            caption->setText(shown);
        }
        // Comes after the caption is set, since the height depends on its lines. heightForWidth()
        // gives no positive value when the layout has no such rule, and the size hint serves then.
        const int infoHeight = m_info->heightForWidth(infoWidth) > 0 ? m_info->heightForWidth(infoWidth) : m_info->sizeHint().height();
        m_info->setGeometry(0, bottom - infoHeight, infoWidth, infoHeight);
    }
    if (m_controls) m_controls->move(w - px(12) - m_controls->width(), px(14));
    for (QWidget* top : {m_info, static_cast<QWidget*>(m_rail), m_commentBar, m_controls})
        if (top) top->raise();
    m_playMark->raise();
}

void ReelPage::resizeEvent(QResizeEvent*) { place(); }

void ReelPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // The band under the author block: transparent to black at 54 %.
    const int bottom = m_commentBar ? height() - m_commentBar->height() : height();
    const int top = m_info ? std::max(0, m_info->y() - px(40)) : bottom - px(160);
    QLinearGradient band(0, top, 0, bottom);
    band.setColorAt(0, QColor(0, 0, 0, 0));
    band.setColorAt(1, QColor(0, 0, 0, 138));
    p.fillRect(QRect(0, top, width(), bottom - top), band);
}

void ReelPage::mouseDoubleClickEvent(QMouseEvent* event) { QWidget::mouseDoubleClickEvent(event); }

// ---------------------------------------------------------------------------
// The screen

CommunityReelsScreen::CommunityReelsScreen(core::ProviderContainer& container, QJsonObject post,
                                           std::optional<qint64> startPositionMs, QWidget* parent)
    : QWidget(parent), m_container(container), m_startMs(startPositionMs) {
    setObjectName(QStringLiteral("communityReelsScreen"));
    setProperty("surfaceName", QStringLiteral("CommunityReelsScreen"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    // The tapped post is listed before anything is loaded, so its video starts without waiting for
    // the feed. If the feed brings it again, mergePage() drops the copy.
    m_posts.append(post);

    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("reelFrame"));
    m_frame->setAutoFillBackground(true);
    QPalette black = m_frame->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_frame->setPalette(black);
    m_stage = new QWidget(m_frame);
    m_stage->setObjectName(QStringLiteral("reelsPager"));

    // One player and one view for the whole screen.
    platform::MediaPlayer::Options options;
    options.looping = true;
    m_player = createPlayer(options);
    ++reelsPlayersMade;
    m_player->setParent(this);
    m_view = new VideoView(m_stage);
    m_view->setObjectName(QStringLiteral("reelVideo"));
    // The view covers the page it sits in, so clicks must pass through it to reach the event
    // filter on that page.
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_view->setPlayer(m_player);
    connect(m_player, &platform::MediaPlayer::firstFrame, this, [this] {
        if (ReelPage* page = currentPage()) page->refreshControls();
    });

    m_settle = new ClockTween(this, kReelsSettleMs, [this](double t) {
        // m_offset counts page heights, 0 meaning at rest. The tween takes it from where
        // goToPage() left it to 0.
        m_offset = m_settleFrom * (1.0 - t);
        placePages();
    });
    // Waits out the double click: started when a plain tap is released, stopped by a second one,
    // it toggles playback if it gets to run out.
    m_tapTimer = core::Clock::instance().createTimer(this);
    m_tapTimer->setSingleShot(true);
    m_tapTimer->setInterval(kReelsTapWaitMs);
    connect(m_tapTimer, &core::ClockTimer::timeout, this, [this] { togglePlay(); });

    auto* close = new ReelCloseButton([this] { this->close(); }, this);
    close->setObjectName(QStringLiteral("reelsClose"));
    close->setToolTip(AppLang::t(QStringLiteral("Chiudi")));
    m_closeButton = close;

    QPointer<CommunityReelsScreen> self(this);
    // Likes, saves and counts changed in other views arrive here, so the reels show them without
    // asking the server.
    m_container.listen(postStatsPatchProvider, this, [self](const std::optional<QJsonObject>& patch) {
        if (self && patch) self->applyPatch(*patch);
    });

    // Has to be known before syncPages(), which builds the pages for one layout or the other. The
    // player and the view must exist by then too, since a new page asks for them.
    m_wide = reels::isWide(window() ? window()->width() : width());
    syncPages();
    openCurrent();
    platform::runDetached(loadMore());
    platform::runDetached(loadLikers(posts::postId(post)));
}

CommunityReelsScreen::~CommunityReelsScreen() {
    for (const QMetaObject::Connection& c : std::as_const(m_durationWatch)) disconnect(c);
    // The view lets go of the player before the player is disposed of, so it can't draw from one
    // that is going away.
    if (m_view) m_view->setPlayer(nullptr);
    disposePlayerSafely(m_player.data());
}

platform::MediaPlayer* CommunityReelsScreen::player() const { return m_player.data(); }

QJsonObject CommunityReelsScreen::currentPost() const {
    // clampedIndex() needs at least one post: with none its upper limit would be -1, below the
    // lower one, which std::clamp doesn't allow.
    if (m_posts.isEmpty()) return {};
    return m_posts.at(clampedIndex());
}

int CommunityReelsScreen::clampedIndex() const { return std::clamp(m_index, 0, int(m_posts.size()) - 1); }

ReelPage* CommunityReelsScreen::currentPage() const { return m_pages.value(m_index); }

QRect CommunityReelsScreen::frameRect() const { return m_frame->geometry(); }

QVariantMap CommunityReelsScreen::closeResult() const {
    // The player counts in seconds and the route's result in whole milliseconds, rounded down:
    // 12.3456 becomes 12345. Whoever opened the reels can go on from that post and position.
    const qint64 position = m_player ? qint64(std::floor(m_player->position() * 1000.0)) : 0;
    const QString id = posts::postId(currentPost());
    return {{QStringLiteral("videoPositionMs"), position}, {QStringLiteral("postId"), id.isEmpty() ? QVariant() : QVariant(id)}};
}

void CommunityReelsScreen::close() { popRoute(this, QVariant(closeResult())); }

void CommunityReelsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus();
    relayout();
}

// ---- Paging ----

QCoro::Task<void> CommunityReelsScreen::loadMore() {
    // m_loading is set before the first await, so calls made while a request runs return at once.
    // After the await the screen is tested before any member is touched. A failure leaves the
    // cursor and m_hasMore as they were, so the same page can be asked for again.
    if (m_loading || !m_hasMore) co_return;
    m_loading = true;
    QPointer<CommunityReelsScreen> self(this);
    const std::optional<QString> cursor = m_cursor;
    QJsonObject reply;
    bool ok = true;
    try {
        const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        if (!service) throw std::runtime_error("no client service");
        reply = co_await service->getVideoFeed(cursor);
    } catch (...) {
        ok = false;
    }
    if (!self) co_return;
    m_loading = false;
    if (!ok) co_return;  // silent: the next page change near the end asks again
    appendPage(reply);
}

void CommunityReelsScreen::appendPage(const QJsonObject& reply) {
    m_posts = reels::mergePage(m_posts, reply.value(RL1("posts")).toArray());
    const reels::PageCursor next = reels::pageCursor(reply);
    m_cursor = next.cursor;
    m_hasMore = next.hasMore;
    // If the current post was the last one, its next neighbour gets its page here.
    syncPages();
}

// An index outside the list or equal to the current one just slides back to rest. Otherwise the
// offset is restated for the new index: let go at 0.4 on page 2, going to 3 makes it -0.6, and
// page 3 stays 0.6 of a height down. That must happen before onPageChanged(), whose syncPages()
// already places the pages by the new index.
void CommunityReelsScreen::goToPage(int index) {
    if (index < 0 || index >= m_posts.size()) {
        // Past either end: spring back.
        m_settleFrom = m_offset;
        m_settle->restart();
        return;
    }
    if (index == m_index) {
        m_settleFrom = m_offset;
        m_settle->restart();
        return;
    }
    // Keep the picture where it is, then settle onto the new page.
    m_offset = m_offset - (index - m_index);
    m_settleFrom = m_offset;
    onPageChanged(index);
    m_settle->restart();
}

// syncPages() comes first: it moves the view into the new page, and openCurrent() then shows or
// hides it and loads the video. loadMore() may be asked at every change near the end, as it turns
// away calls it has no use for.
void CommunityReelsScreen::onPageChanged(int index) {
    m_index = index;
    syncPages();
    openCurrent();
    platform::runDetached(loadLikers(posts::postId(currentPost())));
    if (m_index >= m_posts.size() - reels::kFeedPageNearEnd) platform::runDetached(loadMore());
    if (m_wide) {
        replaceColumn();
        if (m_wideRail) m_wideRail->setPost(currentPost());
    }
}

void CommunityReelsScreen::openCurrent() {
    // Handlers still waiting for the previous video's duration would otherwise seek the new one to
    // the old start.
    for (const QMetaObject::Connection& c : std::as_const(m_durationWatch)) disconnect(c);
    m_durationWatch.clear();
    if (!m_player) return;
    const QString url = posts::text(currentPost(), RL1("video_url"));
    const std::optional<qint64> start = m_startMs;
    m_startMs.reset();  // only the first open uses it
    // Nothing to play: the shared player still holds the previous video, so it is paused and its
    // view hidden.
    if (url.isEmpty() || !isPlayableVideoUrl(url)) {
        m_player->setPaused(true);
        m_view->hide();
        if (ReelPage* page = currentPage()) page->refreshControls();
        return;
    }
    m_view->show();
    m_player->open(resolveImageUrl(url).value_or(url), true);
    // Set again for each video, so that the choice kept in m_muted carries over from page to page.
    m_player->setMuted(m_muted);
    if (ReelPage* page = currentPage()) page->refreshControls();
    if (!start || *start <= 0) return;
    QPointer<CommunityReelsScreen> self(this);
    // A seek needs the duration, which isn't known when open() returns. Three signals call this
    // check; the first that finds a duration disconnects them all and seeks once, so later frames
    // can't pull the video back.
    const auto check = [self, start] {
        if (!self || !self->m_player) return;
        const double duration = self->m_player->duration();
        if (duration <= 0) return;
        for (const QMetaObject::Connection& c : std::as_const(self->m_durationWatch)) disconnect(c);
        self->m_durationWatch.clear();
        if (const std::optional<double> at = reels::startSeekSeconds(start, duration)) self->m_player->seek(*at);
    };
    m_durationWatch << connect(m_player, &platform::MediaPlayer::fileLoaded, this, check);
    m_durationWatch << connect(m_player, &platform::MediaPlayer::firstFrame, this, check);
    m_durationWatch << connect(m_player, &platform::MediaPlayer::frameReady, this, check);
}

void CommunityReelsScreen::togglePlay() {
    if (!m_player || posts::text(currentPost(), RL1("video_url")).isEmpty()) return;
    m_player->setPaused(!m_player->isPaused());
    if (ReelPage* page = currentPage()) page->refreshControls();
}

void CommunityReelsScreen::toggleMute() {
    m_muted = !m_muted;
    if (m_player) m_player->setMuted(m_muted);
    if (ReelPage* page = currentPage()) page->refreshControls();
}

ReelPage* CommunityReelsScreen::pageAt(int index) {
    // Returns the existing page if there is one; otherwise index must lie within m_posts. The
    // event filter gives the screen the page's presses, drags and taps.
    if (ReelPage* page = m_pages.value(index)) return page;
    auto* page = new ReelPage(this, m_posts.at(index), m_stage);
    page->setCompact(!m_wide);
    page->installEventFilter(this);
    m_pages.insert(index, page);
    return page;
}

// At index 5 the pages 4, 5 and 6 stay and all others are dropped. Existing pages get their post
// again too, since the listed copy may have changed; setters given nothing new do nothing.
void CommunityReelsScreen::syncPages() {
    if (m_posts.isEmpty()) return;
    m_index = clampedIndex();
    // Only the current page and its neighbours exist; the others are built when reached.
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (std::abs(it.key() - m_index) > 1) {
            ReelPage* gone = it.value();
            // The one video view would be destroyed along with the page it sits in, so it is moved
            // to the stage first.
            if (m_view->parentWidget() == gone) m_view->setParent(m_stage);
            ui::discard(gone);
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = std::max(0, m_index - 1); i <= std::min(int(m_posts.size()) - 1, m_index + 1); ++i) {
        ReelPage* page = pageAt(i);
        page->setPost(m_posts.at(i));
        page->setCompact(!m_wide);
        page->setCurrent(i == m_index);
        page->show();
    }
    ReelPage* current = m_pages.value(m_index);
    if (m_view->parentWidget() != current) {
        m_view->setParent(current);
        // Qt hides a widget when its parent changes, so the view has to be made visible again.
        m_view->setVisible(!posts::text(currentPost(), RL1("video_url")).isEmpty());
    }
    m_view->setGeometry(current->rect());
    // Below all the page's other children, or the video would cover the author block, the rail and
    // the controls.
    m_view->lower();
    current->refreshControls();
    placePages();
}

void CommunityReelsScreen::placePages() {
    const int h = m_stage->height();
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
        // At index 3 with an offset of 0.25 and a height of 800, page 3 lies at -200 and page 4 at
        // 600.
        const double y = (it.key() - m_index - m_offset) * h;
        it.value()->setGeometry(0, int(std::lround(y)), m_stage->width(), h);
    }
}

void CommunityReelsScreen::relayout() {
    // The width of the whole window decides, not that of this widget, which may be narrower beside
    // a sidebar.
    const bool wide = reels::isWide(window() ? window()->width() : width());
    if (wide != m_wide) {
        m_wide = wide;
        for (ReelPage* page : std::as_const(m_pages)) page->setCompact(!m_wide);
    }
    if (m_wide) {
        reels::WideFrame f = reels::wideFrame(size());
        if (!m_wideRail) {
            m_wideRail = new ReelRail(this, currentPost(), false, true, this);
            m_wideRail->show();
        }
        // A narrow place beside the sidebar: the frame moves left so that the rail keeps clear of the column.
        m_wideRail->adjustSize();
        // If the column starts at 900 and a 52 wide rail at 870, the rail with its 8 of space
        // reaches 930, so the overlap is 30. Frame and rail move left by that much, but never so
        // far that the frame comes closer than 8 to the left edge.
        const int overlap = f.railLeft + m_wideRail->width() + px(8) - (width() - reels::kCommentsColumn);
        if (overlap > 0) {
            const int shift = std::min(overlap, std::max(0, f.frame.left() - px(8)));
            f.frame.translate(-shift, 0);
            f.railLeft -= shift;
        }
        m_frame->setGeometry(f.frame);
        // The mask cuts off the corners of everything inside the frame, the video and the pages
        // included, which a rounded background of its own wouldn't do.
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, f.frame.width(), f.frame.height()), px(12), px(12));
        m_frame->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
        m_wideRail->setPost(currentPost());
        m_wideRail->adjustSize();
        m_wideRail->move(f.railLeft, f.railBottom - m_wideRail->height());
        m_wideRail->raise();
        if (!m_column || m_columnPostId != posts::postId(currentPost())) replaceColumn();
        if (m_column) m_column->setGeometry(width() - reels::kCommentsColumn, 0, reels::kCommentsColumn, height());
    } else {
        m_frame->setGeometry(rect());
        m_frame->clearMask();
        if (m_wideRail) {
            ui::discard(m_wideRail);
            m_wideRail = nullptr;
        }
        if (m_column) {
            ui::discard(m_column);
            m_column = nullptr;
            m_columnPostId.clear();
        }
    }
    // From the outside in: the stage takes the frame's size, the pages the stage's, the view the
    // page's. placePages() then needs the new height to set the pages apart.
    m_stage->setGeometry(m_frame->rect());
    for (ReelPage* page : std::as_const(m_pages)) page->resize(m_stage->size());
    if (ReelPage* current = currentPage()) m_view->setGeometry(current->rect());
    placePages();
    m_closeButton->move(px(8), px(8));
    m_closeButton->raise();
}

void CommunityReelsScreen::replaceColumn() {
    if (!m_wide || m_posts.isEmpty()) return;
    const QString id = posts::postId(currentPost());
    // Keeps the column of a post that hasn't changed, so a call for the same post doesn't throw
    // away its list and whatever is being typed.
    if (m_column && m_columnPostId == id) return;
    if (m_column) ui::discard(m_column);
    QPointer<CommunityReelsScreen> self(this);
    // The id is captured, not read later, so a comment that is confirmed after the user has paged
    // on still counts for the post it was written under.
    m_column = new ReelsCommentsSheet(m_container, id, true, [self, id](const std::optional<QJsonObject>& reply) {
        if (self) self->onCommentAdded(id, reply);
    }, this);
    m_column->setObjectName(QStringLiteral("comments-") + id);
    m_columnPostId = id;
    m_column->setGeometry(width() - reels::kCommentsColumn, 0, reels::kCommentsColumn, height());
    m_column->show();
}

void CommunityReelsScreen::resizeEvent(QResizeEvent*) { relayout(); }

void CommunityReelsScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ClientColors::background());
}

void CommunityReelsScreen::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        nextPage();
        return;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        previousPage();
        return;
    case Qt::Key_Space:
        togglePlay();
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CommunityReelsScreen::wheelEvent(QWheelEvent* event) {
    if (m_column && m_column->geometry().contains(event->position().toPoint())) return;
    // A notch of an ordinary wheel is 120, while touchpads send many small steps: three of -40 add
    // up to one page forward. While a page settles the sum is dropped, so the tail of a swipe
    // doesn't turn a second page.
    m_wheel += event->angleDelta().y();
    if (m_settle->isRunning()) {
        m_wheel = 0;
        return;
    }
    if (m_wheel <= -120) {
        m_wheel = 0;
        nextPage();
    } else if (m_wheel >= 120) {
        m_wheel = 0;
        previousPage();
    }
    event->accept();
}

bool CommunityReelsScreen::eventFilter(QObject* watched, QEvent* event) {
    auto* page = qobject_cast<ReelPage*>(watched);
    if (!page) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) return false;
        // Global coordinates, because the page moves with the drag: a position within the page
        // would change as it follows the pointer.
        m_pressAt = e->globalPosition().toPoint();
        m_dragging = false;
        setFocus();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_pressAt) return false;
        auto* e = static_cast<QMouseEvent*>(event);
        const int dy = e->globalPosition().toPoint().y() - m_pressAt->y();
        // Up to 10 px of movement still counts as a tap. Past that the settling stops, or its
        // ticks would overwrite the offset set by the hand.
        if (!m_dragging && std::abs(dy) > px(10)) {
            m_dragging = true;
            m_settle->stop();
        }
        if (m_dragging && m_stage->height() > 0) {
            // Dragging up shows the next page, hence the sign: 200 px up on a stage 800 high gives
            // 0.25.
            m_offset = -double(dy) / m_stage->height();
            placePages();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !m_pressAt) return false;
        m_pressAt.reset();
        if (m_dragging) {
            m_dragging = false;
            const double moved = m_offset;
            // Past 18 % of the height the page turns, which is 144 px on 800; less goes to
            // goToPage() with the same index, which slides it back.
            if (moved > 0.18)
                goToPage(m_index + 1);
            else if (moved < -0.18)
                goToPage(m_index - 1);
            else
                goToPage(m_index);
            return true;
        }
        if (page == currentPage()) m_tapTimer->start();
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        // A double click comes as press, release, double click, release. The first release started
        // the timer, which is stopped here before it pauses the video, and with m_pressAt cleared
        // the last release isn't taken for another tap.
        m_tapTimer->stop();
        m_pressAt.reset();
        doubleTap(page->post());
        return true;
    }
    default:
        return false;
    }
}

// ---- Actions ----

void CommunityReelsScreen::doubleTap(const QJsonObject& post) {
    const QString id = posts::postId(post);
    if (id.isEmpty()) return;
    // The listed copy is the one that knows the like state.
    QJsonObject listed = post;
    for (const QJsonObject& p : std::as_const(m_posts))
        if (posts::postId(p) == id) {
            listed = p;
            break;
        }
    // A double tap likes but never takes a like back; on a post already liked it just shows the
    // heart.
    if (!posts::flag(listed, RL1("is_liked_by_me"))) platform::runDetached(toggleLike(listed));
    m_burstPostId = id;
    // Raised before startBurst(), which stores the number to tell its run from later ones.
    ++m_burstCounter;
    for (ReelPage* page : std::as_const(m_pages))
        if (posts::postId(page->post()) == id) page->startBurst();
}

void CommunityReelsScreen::publish(const QJsonObject& patch) {
    applyPatch(patch);
    publishPostStatsPatch(m_container, patch);
}

QCoro::Task<void> CommunityReelsScreen::toggleLike(QJsonObject post) {
    const QString id = posts::postId(post);
    if (id.isEmpty()) co_return;
    // The listed copy carries the state the user sees.
    for (const QJsonObject& p : std::as_const(m_posts))
        if (posts::postId(p) == id) {
            post = p;
            break;
        }
    // The id is passed on as the post has it, number or text, so the patch carries the same JSON
    // type.
    const QJsonValue idValue = post.value(RL1("id"));
    // The request can outlast the reels, so the hooks hold nothing that depends on the screen: it
    // and the container are watched by QPointer, and the service is kept alive by its shared
    // pointer. With the screen gone, show still publishes the patch to the other views.
    QPointer<CommunityReelsScreen> self(this);
    const QPointer<core::ProviderContainer> container(&m_container);
    const std::shared_ptr<OfflineMutations> mutations = m_container.read(offlineMutationsProvider);
    // The session's toggle: a tap made while the first request runs is sent
    // also after the reels closed, and what it shows reaches every view.
    optimistic::ToggleHooks hooks;
    hooks.show = [self, container, idValue](bool liked, int count) {
        const QJsonObject patch{{"id", idValue}, {"is_liked_by_me", liked}, {"like_count", count}, {"likes_count", count}};
        if (self) self->applyPatch(patch);
        if (container && !container->isDisposed()) publishPostStatsPatch(*container, patch);
    };
    hooks.send = [mutations, id](bool liked) -> QCoro::Task<void> {
        if (!mutations) throw std::runtime_error("offline mutations unavailable");
        co_await mutations->toggleLike(liked, id);
    };
    hooks.refused = refusedChangeSayer(this, m_container);
    const optimistic::Shown shown{posts::flag(post, RL1("is_liked_by_me")), reels::likeCount(post)};
    QCoro::Task<optimistic::TapOutcome> tapping =
        session_toggles::tapAsShown(m_container, session_toggles::Kind::postLike, id, shown, std::move(hooks));
    const optimistic::TapOutcome outcome = co_await std::move(tapping);
    // A changed like makes the cached names out of date, so they are fetched again past the cache.
    if (self && !outcome.joined && outcome.held) platform::runDetached(self->loadLikers(id, true));
}

QCoro::Task<void> CommunityReelsScreen::toggleSave(QJsonObject post) {
    const QString id = posts::postId(post);
    // One save request per post at a time (a tap while it runs flips what is
    // wanted next), so a save and an unsave never race to the server.
    if (id.isEmpty()) co_return;
    for (const QJsonObject& p : std::as_const(m_posts))
        if (posts::postId(p) == id) {
            post = p;
            break;
        }
    const QJsonValue idValue = post.value(RL1("id"));
    QPointer<CommunityReelsScreen> self(this);
    const QPointer<core::ProviderContainer> container(&m_container);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    optimistic::ToggleHooks hooks;
    // Works as in toggleLike(), but a save has no count: the second argument is ignored, and 0 is
    // passed as the count shown.
    hooks.show = [self, container, idValue](bool saved, int) {
        const QJsonObject patch{{"id", idValue}, {"is_saved_by_me", saved}};
        if (self) self->applyPatch(patch);
        if (container && !container->isDisposed()) publishPostStatsPatch(*container, patch);
    };
    hooks.send = [service, id](bool saved) -> QCoro::Task<void> {
        if (!service) throw std::runtime_error("no client service");
        co_await service->toggleSavePost(id, saved);
    };
    hooks.refused = refusedChangeSayer(this, m_container);
    const optimistic::Shown shown{posts::flag(post, RL1("is_saved_by_me")), 0};
    QCoro::Task<optimistic::TapOutcome> tapping =
        session_toggles::tapAsShown(m_container, session_toggles::Kind::postSave, id, shown, std::move(hooks));
    co_await std::move(tapping);
}

void CommunityReelsScreen::applyPatch(const QJsonObject& patch) {
    const QString id = posts::idText(patch.value(RL1("id")));
    if (id.isEmpty()) return;
    // A false result means there is nothing here to redraw, so pages and rail are left alone.
    if (!posts::mergeStatsPatch(m_posts, patch)) return;
    refreshPost(id);
}

void CommunityReelsScreen::refreshPost(const QString& id) {
    // Pages are found through the list and not by the post they hold, so each gets the merged
    // copy. The index test covers a page whose place the list doesn't have.
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
        if (it.key() < m_posts.size() && posts::postId(m_posts.at(it.key())) == id) it.value()->setPost(m_posts.at(it.key()));
    if (m_wideRail && posts::postId(currentPost()) == id) m_wideRail->setPost(currentPost());
}

QCoro::Task<void> CommunityReelsScreen::loadLikers(QString postId, bool force) {
    if (postId.isEmpty()) co_return;
    // One request per post at a time. A forced call during a request is noted in m_likersPending,
    // because the running answer may be older than the like that caused it; when it ends, one more
    // request follows, however many calls were noted. Without force a cached answer is enough.
    if (m_likersInFlight.contains(postId)) {
        if (force) m_likersPending.insert(postId);
        co_return;
    }
    if (!force && m_likers.contains(postId)) co_return;
    m_likersInFlight.insert(postId);
    QPointer<CommunityReelsScreen> self(this);
    try {
        const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        if (!service) throw std::runtime_error("no client service");
        const QJsonObject reply = co_await service->getPostLikers(postId, 3);
        if (self) {
            self->m_likers.insert(postId, reply);
            // The pages take the likers from the cache and their post hasn't changed, so setPost()
            // would do nothing; the overlay is rebuilt directly.
            for (ReelPage* page : std::as_const(self->m_pages))
                if (posts::postId(page->post()) == postId) page->refreshOverlay();
        }
    } catch (...) {
        // Silent: the row keeps what it showed.
    }
    if (!self) co_return;
    m_likersInFlight.remove(postId);
    if (m_likersPending.remove(postId)) platform::runDetached(loadLikers(postId, true));
}

QCoro::Task<void> CommunityReelsScreen::openShare(QJsonObject post) {
    QPointer<CommunityReelsScreen> self(this);
    const std::function<void()> external = [self, post] {
        if (self) platform::runDetached(self->shareExternal(post));
    };
    co_await community_open::sendPostToChat(this, m_container, post, external);
}

QCoro::Task<void> CommunityReelsScreen::shareExternal(QJsonObject post) {
    // The post's link through the share targets, recorded as "copy_link" or "share_sheet".
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    co_await post_actions::sharePost(this, post, service);
}

QCoro::Task<void> CommunityReelsScreen::openPost(QString postId) {
    if (postId.isEmpty()) co_return;
    // The position is read before pausing and handed to the post's page, so its video goes on from
    // the same place. On return the page's own position is sought if the result holds one as a
    // whole number; playback resumes either way.
    const qint64 position = m_player ? qint64(std::floor(m_player->position() * 1000.0)) : 0;
    if (m_player) m_player->setPaused(true);
    if (ReelPage* page = currentPage()) page->refreshControls();
    QPointer<CommunityReelsScreen> self(this);
    auto* page = new PostByIdPage(m_container, postId, position);
    const std::optional<QVariant> back = co_await pushInPlaceRaw(this, page);
    if (!self || !m_player) co_return;
    if (back && back->typeId() == QMetaType::QVariantMap) {
        const QVariant at = back->toMap().value(QStringLiteral("videoPositionMs"));
        if (at.typeId() == QMetaType::Int || at.typeId() == QMetaType::LongLong) m_player->seek(at.toLongLong() / 1000.0);
    }
    m_player->setPaused(false);
    if (ReelPage* current = currentPage()) current->refreshControls();
}

void CommunityReelsScreen::commentAction(const QJsonObject& post) {
    if (posts::postId(post).isEmpty()) return;
    if (m_wide) {
        // The wide layout already shows the comments, so the button puts the cursor in the
        // column's composer instead of opening a sheet.
        if (m_column && m_column->composer()) m_column->composer()->focusInput();
        return;
    }
    platform::runDetached(openComments(post));
}

QCoro::Task<void> CommunityReelsScreen::openComments(QJsonObject post) {
    const QString id = posts::postId(post);
    if (id.isEmpty()) co_return;
    QPointer<CommunityReelsScreen> self(this);
    core::ProviderContainer* c = &m_container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, id, self](const DialogRoute<bool>&) -> QWidget* {
        return new ReelsCommentsSheet(*c, id, false, [self, id](const std::optional<QJsonObject>& reply) {
            // The sheet may report a comment after the screen has gone, hence the test; the id
            // ties the report to the post the sheet was opened for.
            if (self) self->onCommentAdded(id, reply);
        });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.extent = SheetExtent{0.65, 0.4, 0.95};
    options.shapeRadius = 18;
    const QColor background = Qt::transparent;
    co_await showAppBottomSheet<bool>(this, build, background, options);
}

QCoro::Task<void> CommunityReelsScreen::openLikers(QString postId, int total) {
    if (postId.isEmpty()) co_return;
    QPointer<CommunityReelsScreen> self(this);
    core::ProviderContainer* c = &m_container;
    const std::function<void(const QString&)> openProfile = [self](const QString& userId) {
        if (!self) return;
        if (self->m_player) self->m_player->setPaused(true);
        // The lambda captures nothing and takes the screen and the user as parameters, because run
        // ends with this callback while the coroutine goes on, and parameters live in the
        // coroutine's own frame. The video paused above resumes when the profile is closed.
        auto run = [](QPointer<CommunityReelsScreen> screen, QString user) -> QCoro::Task<void> {
            QWidget* page = SurfaceViews::buildOrNeutral(QStringLiteral("UserProfileScreen"), AppLang::t(QStringLiteral("Profilo")),
                                                         {{QStringLiteral("id"), user}}, screen->m_container);
            co_await pushInPlaceRaw(screen, page);
            if (screen && screen->m_player) {
                screen->m_player->setPaused(false);
                if (ReelPage* current = screen->currentPage()) current->refreshControls();
            }
        };
        platform::runDetached(run(self, userId));
    };
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, postId, total, openProfile](const DialogRoute<bool>&) -> QWidget* {
        return new ReelsLikersSheet(*c, postId, total, openProfile);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.extent = SheetExtent{0.55, 0.35, 0.9};
    options.shapeRadius = 18;
    const QColor background = Qt::transparent;
    co_await showAppBottomSheet<bool>(this, build, background, options);
}

void CommunityReelsScreen::onCommentAdded(const QString& postId, const std::optional<QJsonObject>& reply) {
    int previous = 0;
    QJsonValue idValue(postId);
    for (const QJsonObject& p : std::as_const(m_posts))
        if (posts::postId(p) == postId) {
            previous = posts::count(p, RL1("comment_count"));
            // The post's own id value replaces the text form, so the patch has the same JSON type
            // as the post.
            idValue = p.value(RL1("id"));
            break;
        }
    publish(QJsonObject{{"id", idValue}, {"comment_count", reels::commentCountAfter(previous, reply)}});
}

// ---------------------------------------------------------------------------
// Registration: the community's openers push the reels by name.

namespace {

const bool kReelsRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("CommunityReelsScreen"), [](const PageArgs& args) -> QWidget* {
        const QJsonObject post = QJsonObject::fromVariantMap(args.values.value(QStringLiteral("post")).toMap());
        std::optional<qint64> start;
        const QVariant at = args.values.value(QStringLiteral("startPositionMs"));
        // A missing position stays unset rather than becoming 0, and the video then plays from its
        // beginning without a seek.
        if (at.isValid()) start = at.toLongLong();
        return new CommunityReelsScreen(args.container, post, start);
    });
    return true;
}();

}  // namespace
