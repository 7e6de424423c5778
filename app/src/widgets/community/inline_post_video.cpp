/*
 * Plays one post's video inside its page, fitted into a black band with two marks over it. The
 * constructor builds the view, the player and the marks, then opens the address; the player's
 * signals later bring the size and the duration, on which the layout and the single resume seek
 * depend. placeParts sets both the geometry and the play mark's visibility, so it has to follow a
 * resize, a new video size and a pause change made here. openFullscreen hands the position over in
 * a map, either closing the page with it or waiting for one from the reels.
 */
#include "widgets/community/inline_post_video.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "platform/crash_reporting.h"
#include "utils/image_urls.h"
#include "widgets/app_routes.h"
#include "widgets/community/community_openers.h"
#include "widgets/community/post_media.h"
#include "widgets/media/video_player.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantMap>

namespace {

using L1 = QLatin1StringView;

constexpr double kInlineVideoMaxHeight = 520;

// A mark over the video that lets taps through (the play mark) or takes them (the fullscreen control).
class InlineVideoMark final : public QWidget {
public:
    // An empty onTap makes the mark transparent to the mouse, so a tap on the play mark reaches
    // the video widget below and toggles playback.
    InlineVideoMark(QString icon, double size, bool disc, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_icon(std::move(icon)), m_disc(disc), m_onTap(std::move(onTap)) {
        setFixedSize(px(size), px(size));
        if (!m_onTap) {
            setAttribute(Qt::WA_TransparentForMouseEvents);
        } else {
            setCursor(Qt::PointingHandCursor);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QRectF icon = QRectF(rect());
        if (m_disc) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 140));
            p.drawEllipse(QRectF(rect()));
            icon = icon.adjusted(width() * 0.25, height() * 0.25, -width() * 0.25, -height() * 0.25);
        }
        IconLibrary::paintTinted(p, icon, IconLibrary::setIconPath(m_icon), m_disc ? QColor(Qt::white) : QColor(255, 255, 255, 178));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A press dragged outside before the release does nothing. The release ends here, so a tap
        // on the fullscreen control does not also reach togglePlay.
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && m_onTap) m_onTap();
    }

private:
    QString m_icon;
    bool m_disc;
    std::function<void()> m_onTap;
};

// What the page closes with when the reels lie under it.
QVariant inlineVideoResult(qint64 position, const QString& postId) {
    return QVariantMap{{QStringLiteral("videoPositionMs"), position}, {QStringLiteral("postId"), postId}};
}

}  // namespace

InlinePostVideo::InlinePostVideo(core::ProviderContainer& container, QJsonObject post, std::optional<qint64> resumeAtMs,
                                 bool returnsToReels, QWidget* parent)
    : QWidget(parent), m_container(container), m_post(std::move(post)), m_resumeAt(resumeAtMs), m_returns(returnsToReels) {
    setObjectName(QStringLiteral("inlinePostVideo"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_view = new VideoView(this);
    // The view passes clicks on to this widget, whose mouseReleaseEvent toggles playback. The
    // marks are created after it and so are stacked above it.
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    platform::MediaPlayer::Options options;
    options.looping = true;
    m_player = createPlayer(options);
    m_view->setPlayer(m_player);
    m_playMark = new InlineVideoMark(QStringLiteral("play-fill"), 52, false, {}, this);
    m_playMark->setObjectName(QStringLiteral("inlineVideoPlayMark"));
    QPointer<InlinePostVideo> self(this);
    m_fullscreen = new InlineVideoMark(QStringLiteral("arrows-fullscreen"), 34, true, [self] {
        if (self) platform::runDetached(self->openFullscreen());
    }, this);
    m_fullscreen->setObjectName(QStringLiteral("inlineVideoFullscreen"));
    m_fullscreen->setToolTip(AppLang::t(QStringLiteral("Schermo intero")));
    connect(m_player, &platform::MediaPlayer::outputInitialised, this, [this] {
        updateGeometry();
        placeParts();
    });
    // The duration may still be unknown at one of these signals, so both try; m_resumeApplied
    // keeps the seek to one.
    connect(m_player, &platform::MediaPlayer::fileLoaded, this, [this] { maybeResume(); });
    connect(m_player, &platform::MediaPlayer::firstFrame, this, [this] { maybeResume(); });
    const QString url = posts::text(m_post, L1("video_url"));
    if (isPlayableVideoUrl(url)) m_player->open(resolveImageUrl(url).value_or(url), m_returns);
    placeParts();
}

InlinePostVideo::~InlinePostVideo() {
    // The view lets go of the player before the player is disposed of, so that it does not go on
    // drawing from it.
    if (m_view) m_view->setPlayer(nullptr);
    disposePlayerSafely(m_player.data());
}

platform::MediaPlayer* InlinePostVideo::player() const { return m_player.data(); }

bool InlinePostVideo::playing() const { return m_player && !m_player->isPaused() && !m_player->source().isEmpty(); }

double InlinePostVideo::aspect() const {
    const QSize size = m_player ? m_player->videoSize() : QSize();
    if (size.width() < 1 || size.height() < 1) return 16.0 / 9.0;
    return double(size.width()) / size.height();
}

qint64 InlinePostVideo::positionMs() const { return m_player ? qint64(m_player->position() * 1000.0) : 0; }

// Returns without setting the flag while the duration is unknown, so the next signal tries again.
// Once it is known the attempt is spent: 45000 ms in a 30 s video gives 45.0, which is not below
// 30, and no seek follows.
void InlinePostVideo::maybeResume() {
    if (m_resumeApplied || !m_resumeAt || *m_resumeAt <= 0 || !m_player) return;
    const double duration = m_player->duration();
    if (duration <= 0) return;
    m_resumeApplied = true;
    const double at = double(*m_resumeAt) / 1000.0;
    if (at < duration) m_player->seek(at);
}

void InlinePostVideo::togglePlay() {
    if (!m_player) return;
    m_player->setPaused(!m_player->isPaused());
    update();
    placeParts();
}

QCoro::Task<void> InlinePostVideo::openFullscreen() {
    QPointer<InlinePostVideo> self(this);
    const qint64 position = positionMs();
    const QString postId = posts::postId(m_post);
    if (m_returns) {
        const QVariant result = inlineVideoResult(position, postId);
        popRoute(this, result);
        co_return;
    }
    if (m_player) m_player->setPaused(true);
    placeParts();
    const std::optional<qint64> start = position;
    QWidget* context = this;
    QCoro::Task<std::optional<QVariant>> opening = community_open::openCommunityReels(context, m_container, m_post, start);
    const std::optional<QVariant> back = co_await std::move(opening);
    // The page or the player may have gone while the reels were open.
    if (!self || !m_player) co_return;
    if (back && back->typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = back->toMap();
        const QVariant at = map.value(QStringLiteral("videoPositionMs"));
        const QVariant forPost = map.value(QStringLiteral("postId"));
        bool ok = false;
        const qlonglong ms = at.toLongLong(&ok);
        // Only a real integer counts, though toLongLong would also convert a text such as "1200".
        // A result naming another post is ignored; one without a postId is taken as this post's.
        if (ok && (at.typeId() == QMetaType::Int || at.typeId() == QMetaType::LongLong) &&
            (!forPost.isValid() || forPost.isNull() || forPost.toString() == postId))
            m_player->seek(double(ms) / 1000.0);
    }
    m_player->setPaused(false);
    placeParts();
}

// At unit scale, 560 px of width gives 315 for 16:9; a 1080x1920 video would need 995 and is cut
// to 520, and 200 px at 16:9 gives 112, raised to 120.
int InlinePostVideo::heightForWidth(int width) const {
    return std::min(px(kInlineVideoMaxHeight), std::max(px(120), int(width / aspect())));
}

QSize InlinePostVideo::sizeHint() const { return QSize(px(560), heightForWidth(px(560))); }

// Bounds the width by the height first, then the height by that width: 560x520 with a ratio of
// 0.5625 gives a box of 292x519 starting at x 134. The black band shows on either side of it.
void InlinePostVideo::placeParts() {
    const double ratio = aspect();
    int h = height();
    int w = std::min(width(), int(h * ratio));
    h = std::min(h, int(w / ratio));
    const QRect box((width() - w) / 2, (height() - h) / 2, w, h);
    m_view->setGeometry(box);
    m_playMark->move(box.center().x() - m_playMark->width() / 2, box.center().y() - m_playMark->height() / 2);
    m_playMark->setVisible(!playing());
    m_fullscreen->move(box.right() - px(8) - m_fullscreen->width(), box.bottom() - px(8) - m_fullscreen->height());
}

void InlinePostVideo::resizeEvent(QResizeEvent*) { placeParts(); }

void InlinePostVideo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath band;
    band.addRoundedRect(QRectF(rect()), pxF(12), pxF(12));
    p.fillPath(band, Qt::black);
}

void InlinePostVideo::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->pos())) togglePlay();
}
