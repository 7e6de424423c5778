/*
 * Shows an exercise's video as a playing clip, a still picture or a placeholder. The player comes
 * from a replaceable factory and is made on the first openPlayback, then reused for later
 * addresses; setInputs, showEvent and hideEvent steer it through setPlaying, which remembers the
 * last state sent. Stills come from a store shared by the views, which also counts how many views
 * want each address. m_opened says that playback was tried, with or without a player as result.
 */
#include "widgets/library/exercise_video_view.h"

#include "config/client_colors.h"
#include "utils/video_links.h"
#include "widgets/media/video_player.h"
#include "widgets/workout_glyphs.h"

#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <cmath>

namespace {

// The program's clip: muted, looping, cropped to fill; it decodes only while
// on screen and within the shared decoder budget.
class LibmpvClipPlayer final : public ExerciseClipPlayer {
public:
    // The clip is a child of the parent widget, which owns and deletes it. This object only
    // watches it, so destroying the player does not remove the clip.
    explicit LibmpvClipPlayer(QWidget* parent) {
        VideoClip::Options options;
        options.muted = true;
        options.looping = true;
        options.cropToFill = true;
        options.autoplay = true;
        m_clip = new VideoClip(options, parent);
    }
    QWidget* view() override { return m_clip; }
    void open(const QString& url) override {
        if (m_clip) m_clip->setSource(url);
    }
    void play() override {
        if (m_clip) m_clip->setPlaying(true);
    }
    void pause() override {
        if (m_clip) m_clip->setPlaying(false);
    }

private:
    QPointer<VideoClip> m_clip;
};

// The single place the factory lives: a function static, set up with the default player on first
// use. An empty factory may be stored; openPlayback then makes no player and the placeholder
// stays.
ExerciseClipPlayerFactory& factorySlot() {
    static ExerciseClipPlayerFactory factory = [](QWidget* parent) -> std::unique_ptr<ExerciseClipPlayer> {
        return std::make_unique<LibmpvClipPlayer>(parent);
    };
    return factory;
}

struct ThumbnailStore {
    QHash<QString, QByteArray> cache;
    QHash<QString, int> wanted;
};

ThumbnailStore& store() {
    static ThumbnailStore s;
    return s;
}

// Two views wanting one address bring its count to 2; the first to let go leaves 1, the second
// removes the entry. A new entry starts at 0 before the increment.
int wantThumbnail(const QString& url) { return ++store().wanted[url]; }

void unwantThumbnail(const QString& url) {
    auto& wanted = store().wanted;
    const auto it = wanted.find(url);
    // The entry is removed rather than left at 0, so the map holds only addresses still wanted.
    if (it == wanted.end() || *it <= 1)
        wanted.remove(url);
    else
        --*it;
}

const QColor kBackdrop(0x1A, 0x1A, 0x1A);

// A clip stored on our backend comes as a path ("/storage/…"): the address
// on the backend. Anything else is played as given.
QString playableUrl(const QString& url) {
    return url.startsWith(QLatin1Char('/')) ? exerciseVideoUrlFromId(url) : url;
}

}  // namespace

void setExerciseClipPlayerFactory(ExerciseClipPlayerFactory factory) { factorySlot() = std::move(factory); }
bool hasExerciseClipPlayerFactory() { return bool(factorySlot()); }

// Only looks in the store and starts no request: an empty or unknown address answers none.
QCoro::Task<std::optional<QByteArray>> fetchExerciseThumbnail(QString videoUrl) {
    if (videoUrl.isEmpty()) co_return std::nullopt;
    const auto it = store().cache.constFind(videoUrl);
    if (it == store().cache.constEnd()) co_return std::nullopt;
    co_return QByteArray(*it);
}

void clearExerciseThumbnailCache() {
    store().cache.clear();
    store().wanted.clear();
}

int exerciseThumbnailWanted(const QString& videoUrl) { return store().wanted.value(videoUrl, 0); }

// ---- placeholder ----

ExerciseVideoPlaceholder::ExerciseVideoPlaceholder(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The icon takes 44% of the shorter side, held between 14 and 64: a side of 100 gives 44, 180
// gives 79.2 and so 64, 20 gives 8.8 and so 14. A side that is not finite gives 28.
double ExerciseVideoPlaceholder::iconSizeFor(double width, double height) {
    const double side = std::min(width, height);
    if (!std::isfinite(side)) return 28;
    return std::clamp(side * 0.44, 14.0, 64.0);
}

void ExerciseVideoPlaceholder::paintInto(QPainter& p, const QRectF& area) {
    p.fillRect(area, ClientColors::darkOr(kBackdrop));
    const double size = iconSizeFor(area.width(), area.height());
    QColor ink = ClientColors::inkA(1.0);
    ink.setAlphaF(0.24);
    const QRectF box(area.left() + (area.width() - size) / 2.0, area.top() + (area.height() - size) / 2.0, size, size);
    paintWorkoutGlyph(p, box, WorkoutGlyph::dumbbell, ink);
}

void ExerciseVideoPlaceholder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintInto(p, QRectF(rect()));
}

// ---- view ----

ExerciseVideoView::ExerciseVideoView(const QString& videoUrl, bool autoplay, QWidget* parent)
    : QWidget(parent), m_url(playableUrl(videoUrl)), m_autoplay(autoplay) {
    setObjectName(QStringLiteral("ExerciseVideoView"));
    m_placeholder = new ExerciseVideoPlaceholder(this);
    if (!m_url.isEmpty() && m_autoplay)
        openPlayback();
    else if (!m_url.isEmpty())
        loadThumbnail();
}

// Gives back this view's count in the shared store, which outlives it. The player goes while the
// clip, a child widget, still exists.
ExerciseVideoView::~ExerciseVideoView() {
    setWanted(std::nullopt);
    m_player.reset();
}

void ExerciseVideoView::setWanted(const std::optional<QString>& url) {
    // The same address again changes nothing, which keeps this view's share of the count at one at
    // most.
    if (url == m_wanted) return;
    if (m_wanted) unwantThumbnail(*m_wanted);
    m_wanted = url;
    if (m_wanted) wantThumbnail(*m_wanted);
}

// A stored still is copied into m_thumbnail and drawn by paintEvent; with none the placeholder
// stays in view.
void ExerciseVideoView::loadThumbnail() {
    const auto it = store().cache.constFind(m_url);
    if (it != store().cache.constEnd()) {
        m_thumbnail = *it;
        setWanted(std::nullopt);
        update();
        return;
    }
    setWanted(m_url);
    // Nothing makes thumbnails here: the lookup answers at once with none.
    setWanted(std::nullopt);
}

void ExerciseVideoView::openPlayback() {
    setWanted(std::nullopt);
    // Set even if no player results, so setInputs does not come back here and ask the factory
    // again.
    m_opened = true;
    if (!m_player && factorySlot()) {
        m_player = factorySlot()(this);
        if (m_player && m_player->view()) {
            m_player->view()->setGeometry(rect());
            m_player->view()->show();
        }
    }
    if (m_player) {
        m_player->open(m_url);
        // isVisible() is false while a parent is still hidden; the second test also lets a view
        // play that is not itself hidden. A freshly built view is hidden, so it waits for
        // showEvent.
        setPlaying(isVisible() || !testAttribute(Qt::WA_WState_Hidden));
    }
    m_placeholder->setVisible(!m_player);
    update();
}

void ExerciseVideoView::setPlaying(bool playing) {
    // Repeated requests stop here, so the player hears only changes.
    if (!m_player || playing == m_playing) return;
    m_playing = playing;
    if (playing)
        m_player->play();
    else
        m_player->pause();
}

void ExerciseVideoView::setInputs(const QString& given, bool autoplay) {
    const QString videoUrl = playableUrl(given);
    const bool urlChanged = videoUrl != m_url;
    m_url = videoUrl;
    m_autoplay = autoplay;
    // The old still belongs to the old address; it is dropped before a new one is looked up, and
    // that only when nothing will play.
    if (urlChanged) {
        setWanted(std::nullopt);
        m_thumbnail.reset();
        if (!m_url.isEmpty() && !m_autoplay) loadThumbnail();
    }
    // With no address the player is paused but kept, ready for the next address.
    if (m_url.isEmpty()) {
        setPlaying(false);
        m_placeholder->show();
        update();
        return;
    }
    if (m_autoplay && !m_opened) {
        openPlayback();
    } else if (m_autoplay && urlChanged) {
        if (m_player) {
            m_player->open(m_url);
            // open() gave the player a new clip, so the remembered state no longer counts. Without
            // this reset a view that was already playing would have its play() swallowed by
            // setPlaying.
            m_playing = false;
            setPlaying(isVisible());
        }
    } else if (!m_autoplay && m_opened) {
        // Turning autoplay off pauses the clip but does not close it: m_opened stays true, so no
        // still is drawn in its place.
        setPlaying(false);
    } else if (m_autoplay) {
        setPlaying(isVisible());
    }
    m_placeholder->setVisible(!m_player);
    update();
}

void ExerciseVideoView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_url.isEmpty() || (!m_opened && !m_thumbnail)) return;  // the placeholder covers it
    p.fillRect(rect(), kBackdrop);
    if (!m_opened && m_thumbnail) {
        QImage image;
        if (image.loadFromData(*m_thumbnail)) {
            // Scales the still to cover the view and centres it, cutting off the excess. A 320x160
            // still in a 100x100 view becomes 200x100 and is drawn from x = -50.
            const QImage scaled = image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.drawImage(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        }
    }
}

void ExerciseVideoView::resizeEvent(QResizeEvent* event) {
    m_placeholder->setGeometry(rect());
    if (m_player && m_player->view()) m_player->view()->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void ExerciseVideoView::showEvent(QShowEvent* event) {
    // Starts only what openPlayback has opened; a view without autoplay stays paused when shown.
    if (m_autoplay && m_opened) setPlaying(true);
    QWidget::showEvent(event);
}

void ExerciseVideoView::hideEvent(QHideEvent* event) {
    // Also sets m_playing to false, so the next showEvent counts as a change and sends play()
    // again.
    setPlaying(false);
    QWidget::hideEvent(event);
}
