/*
 * Builds the visible part of a community comment: its picture, sticker or GIF, then its text or a
 * few enlarged emoji, plus the avatar, tap label and notices that go with it. CommentBody
 * classifies the comment's JSON through mediaOf, has makeMediaView build the picture and puts the
 * text below it. CommentPicture settles at once from local bytes or a cached image; otherwise it
 * shows a spinner while a detached coroutine loads, and ends in setImage or fail, which both
 * resize it and emit stateChanged. The free functions at the end turn a send's error or reply into
 * text for the user.
 */
#include "widgets/community/comment_body.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "models/post_comments.h"
#include "platform/crash_reporting.h"
#include "services/image_cache.h"
#include "utils/emoji_text.h"
#include "utils/emoji_text_style.h"
#include "utils/image_urls.h"
#include "utils/jumbo_emoji.h"
#include "utils/reply_details.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/community/post_media.h"
#include "widgets/media/media_favourites.h"
#include "widgets/network_image.h"
#include "widgets/plain_text.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

using L1 = QLatin1StringView;

// Logical size used while a picture loads, and also after a failure when the look has no
// photoFailure.
constexpr QSize kCommentPlaceholderBox(180, 140);

// Takes the URL by value so that the coroutine frame owns it across the suspension. A load can
// report ok and still carry a null image; the image is then read from the cache, and stays null if
// the cache has none, which callers treat as a failure.
QCoro::Task<ImageLoadResult> commentLoadOne(QString url) {
    QCoro::Task<ImageLoadResult> loading = NetImage::cache().load(url);
    ImageLoadResult result = co_await std::move(loading);
    if (result.image.isNull() && result.ok) result.image = NetImage::cache().image(url).value_or(QImage());
    co_return result;
}

}  // namespace

// --- CommentPicture ------------------------------------------------------------------

CommentPicture::CommentPicture(const QString& url, const QByteArray& bytes, Look look, QWidget* parent)
    : QWidget(parent), m_url(url), m_look(std::move(look)) {
    setObjectName(QStringLiteral("commentPicture"));
    // No URL means a local picture, decoded right here. This path and the cache hit below emit
    // stateChanged inside the constructor, before a creator can have connected to it, so code that
    // builds the widget must not wait for the signal.
    if (m_url.isEmpty()) {
        const QImage image = QImage::fromData(bytes);
        if (image.isNull()) {
            fail();
        } else {
            setImage(image);
        }
        return;
    }
    // Looks with photoFailure try the feed-sized address first and keep the full one as a second
    // attempt. For the others both addresses are the same, so the retry below is skipped.
    const std::optional<QString> sized = m_look.photoFailure ? feedImageUrl(m_url) : resolveImageUrl(m_url);
    const std::optional<QString> full = resolveImageUrl(m_url);
    if (sized) {
        if (std::optional<QImage> cached = NetImage::cache().image(*sized); cached && !cached->isNull()) {
            setImage(*cached);
            return;
        }
    }
    m_spinner = new KitSpinner(22, ClientColors::fg(0.4), 2, this);
    applySize();
    // The lambda captures nothing on purpose: captures would live in the closure object, which is
    // gone once this statement ends, while parameters are kept in the coroutine's frame. The
    // widget may be deleted during a load, hence the QPointer, which must be tested after a
    // co_await before the widget is used.
    platform::runDetached([](QPointer<CommentPicture> self, std::optional<QString> sized,
                             std::optional<QString> full) -> QCoro::Task<void> {
        QImage image;
        if (sized) {
            QCoro::Task<ImageLoadResult> loading = commentLoadOne(*sized);
            const ImageLoadResult first = co_await std::move(loading);
            image = first.image;
        }
        // Also reached when there was no sized address at all. With neither address the image
        // stays null and the picture fails.
        if (image.isNull() && full && full != sized) {
            if (!self) co_return;
            QCoro::Task<ImageLoadResult> loading = commentLoadOne(*full);
            const ImageLoadResult second = co_await std::move(loading);
            image = second.image;
        }
        if (!self) co_return;
        if (image.isNull()) {
            self->fail();
        } else {
            self->setImage(image);
        }
    }(QPointer<CommentPicture>(this), sized, full));
}

// The image and state must be set before applySize, which reads them; the signal goes last so that
// listeners see the final size.
void CommentPicture::setImage(const QImage& image) {
    m_image = image;
    m_state = State::shown;
    delete m_spinner;
    m_spinner = nullptr;
    applySize();
    update();
    Q_EMIT stateChanged(m_state);
}

void CommentPicture::fail() {
    m_state = State::failed;
    delete m_spinner;
    m_spinner = nullptr;
    // Created once, even if fail runs again. The explicit show is needed because a child added to
    // an already visible widget stays hidden.
    if (m_look.photoFailure && !m_failure) {
        m_failure = imageUnavailableView(this);
        m_failure->show();
    }
    applySize();
    update();
    Q_EMIT stateChanged(m_state);
}

// Picks the fixed size from the current image and state, so it has to run after either changes.
void CommentPicture::applySize() {
    QSize size;
    if (!m_image.isNull()) {
        const QSizeF img = QSizeF(m_image.size()) / m_image.devicePixelRatio();
        const double maxW = px(m_look.maxSize.width()), maxH = px(m_look.maxSize.height());
        // Fits the image inside maxSize, keeping its proportions and enlarging it at most twice.
        // With px at 1 and a 240x320 limit, 1200x800 gives min(2, 0.2, 0.4) = 0.2, so 240x160,
        // while 50x40 stops at factor 2, so 100x80. The floor of 1 below keeps a very thin picture
        // from rounding to nothing.
        const double scale = std::min({pxF(1.0) * 2.0, maxW / img.width(), maxH / img.height()});
        size = QSize(std::max(1, int(img.width() * scale)), std::max(1, int(img.height() * scale)));
    } else if (m_state == State::failed && m_look.photoFailure) {
        // Takes the full width but at most 180 in height: a 240x320 look gives 240x180.
        size = QSize(px(m_look.maxSize.width()), px(std::min(m_look.maxSize.height(), 180)));
    } else {
        size = QSize(px(kCommentPlaceholderBox.width()), px(kCommentPlaceholderBox.height()));
    }
    setFixedSize(size);
    // Placed here as well as in resizeEvent, because Qt sends no resize event when the size is
    // unchanged and delays it while the widget is hidden.
    if (m_failure) m_failure->setGeometry(rect());
    if (m_spinner) m_spinner->move((size.width() - m_spinner->sizeHint().width()) / 2, (size.height() - m_spinner->sizeHint().height()) / 2);
}

void CommentPicture::resizeEvent(QResizeEvent*) {
    if (m_failure) m_failure->setGeometry(rect());
}

void CommentPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    QPainterPath clip;
    clip.addRoundedRect(r, pxF(m_look.radius), pxF(m_look.radius));
    p.setClipPath(clip);
    if (!m_image.isNull()) {
        p.drawImage(r, m_image);
        return;
    }
    // The failure view is a child that covers the whole area, so nothing is drawn beneath it.
    // Without one, a failed picture gets the tinted background and an icon, and a loading one only
    // the background under its spinner.
    if (m_failure) return;
    p.fillRect(r, ClientColors::fg(0.05));
    if (m_state == State::failed) {
        const double s = pxF(24);
        IconLibrary::paintTinted(p, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s),
                                 IconLibrary::setIconPath(QStringLiteral("image")), ClientColors::fg(0.4));
    }
}

void CommentPicture::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing outside the picture cancels the tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && m_onTap) m_onTap();
}

// --- CommentBody ------------------------------------------------------------------------

CommentBody::Media CommentBody::mediaOf(const QJsonObject& comment, bool hasLocalImage) {
    // Local bytes win over whatever the JSON says. Otherwise both type and URL must be present,
    // and an unknown type counts as no media.
    if (hasLocalImage) return Media::local;
    const QString type = posts::text(comment, L1("media_type"));
    const QString url = posts::text(comment, L1("file_url"));
    if (type.isEmpty() || url.isEmpty()) return Media::none;
    if (type == L1("sticker")) return Media::sticker;
    if (type == L1("gif")) return Media::gif;
    if (type == L1("image")) return Media::image;
    return Media::none;
}

double CommentBody::jumboSizeOf(const QJsonObject& comment, bool hasLocalImage) {
    // A comment with a media_type never gets big emoji, even where mediaOf answers none because
    // the URL is missing or the type is unknown.
    if (mediaOf(comment, hasLocalImage) != Media::none || !posts::text(comment, L1("media_type")).isEmpty()) return 0;
    const int emoji = jumboEmojiCount(posts::text(comment, L1("content")));
    // One emoji gives 44, two 36, three 30; any other count gives 0, which means normal text.
    return emoji == 1 ? 44 : emoji == 2 ? 36 : emoji == 3 ? 30 : 0;
}

// Returns null when the comment has no media, so callers must check. The view otherwise belongs to
// parent.
QWidget* CommentBody::makeMediaView(core::ProviderContainer& container, const QJsonObject& comment, const QByteArray& localImage,
                                    QWidget* parent) {
    const Media media = mediaOf(comment, !localImage.isEmpty());
    const QString url = posts::text(comment, L1("file_url"));
    QWidget* view = nullptr;
    switch (media) {
    case Media::none: return nullptr;
    case Media::local: view = new CommentPicture(QString(), localImage, {QSize(240, 320), 12, true}, parent); break;
    case Media::sticker:
    case Media::gif: {
        const bool sticker = media == Media::sticker;
        // Built without a parent; the view that favouriteOnHold returns is put under parent
        // afterwards. With photoFailure false, a failure shows the small icon instead of the
        // unavailable view.
        auto* picture = new CommentPicture(url, {}, sticker ? CommentPicture::Look{QSize(160, 160), 0, false}
                                                            : CommentPicture::Look{QSize(240, 300), 12, false});
        view = favouriteOnHold(parent, container, picture, sticker ? QStringLiteral("sticker") : QStringLiteral("gif"), url);
        view->setParent(parent);
        break;
    }
    case Media::image: {
        auto* picture = new CommentPicture(url, {}, {QSize(240, 320), 12, true}, parent);
        picture->setCursor(Qt::PointingHandCursor);
        QPointer<CommentPicture> self(picture);
        picture->setOnTap([self, url] {
            if (self) ImageLightbox::open(self, {posts::PostImage{url, std::nullopt}}, 0);
        });
        view = picture;
        break;
    }
    }
    // CommentPicture names itself, so this only reaches a view from favouriteOnHold that came back
    // unnamed.
    if (view->objectName().isEmpty()) view->setObjectName(QStringLiteral("commentMedia"));
    return view;
}

CommentBody::CommentBody(core::ProviderContainer& container, const QJsonObject& comment, const QByteArray& localImage,
                         std::optional<RichPostText::Mentions> mentions, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("commentBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_media = mediaOf(comment, !localImage.isEmpty());
    m_mediaView = makeMediaView(container, comment, localImage, this);
    if (m_mediaView) {
        column->addSpacing(px(4));
        column->addWidget(m_mediaView, 0, Qt::AlignLeft);
        column->addSpacing(px(4));
    }
    const QString text = posts::text(comment, L1("content"));
    // A comment with media alone ends here, leaving m_text and m_jumbo at their initial values.
    if (text.isEmpty()) return;
    m_jumbo = jumboSizeOf(comment, !localImage.isEmpty());
    if (m_jumbo > 0) {
        // Pictures of the shared emoji cache at the big size (the text escaped; nothing else is markup).
        auto* big = new QLabel(this);
        big->setObjectName(QStringLiteral("commentJumboEmoji"));
        big->setFont(emojiTextStyle(m_jumbo));
        ui::setRichText(big, emoji_text::toRichText(text.trimmed(), px(m_jumbo)));
        // The label holds markup with pictures, so the plain emoji are given separately for
        // assistive tools.
        big->setAccessibleName(text.trimmed());
        m_text = big;
    } else {
        ui::TextStyle style = ui::TextStyle::of(14, 400, ClientColors::textPrimary());
        auto* rich = new RichPostText(container, text, style, std::move(mentions), this);
        rich->setObjectName(QStringLiteral("commentText"));
        m_text = rich;
    }
    column->addWidget(m_text);
}

// --- shared bits -------------------------------------------------------------------------

CommentTapLabel::CommentTapLabel(const QString& text, std::function<void()> onTap, QWidget* parent)
    : QLabel(parent), m_onTap(std::move(onTap)) {
    setTextFormat(Qt::PlainText);  // names and comments as typed; the jumbo emoji label opts in to rich text
    setText(text);
    if (m_onTap) setCursor(Qt::PointingHandCursor);
}

void CommentTapLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && m_onTap) m_onTap();
}

// The radius is in logical units: 16 gives a box of px(32) and a letter of size 12.8. The box is
// returned without a parent, so the caller has to place it.
QWidget* commentAvatar(const QString& picture, const QString& name, double radius, const QString& fallback,
                       std::function<void()> onTap) {
    auto* letter = ui::text(name.isEmpty() ? fallback : name.left(1).toUpper(),
                            ui::TextStyle::of(radius * 0.8, 800, ClientColors::textSecondary()));
    letter->setAlignment(Qt::AlignCenter);
    auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), radius,
                                 NetImageSize::avatarSm, ClientColors::fg(0.08), letter);
    avatar->setFixedSize(px(radius * 2), px(radius * 2));
    auto* box = new CommentTapLabel(QString(), std::move(onTap));
    box->setObjectName(QStringLiteral("authorAvatar"));
    box->setFixedSize(px(radius * 2), px(radius * 2));
    avatar->setParent(box);
    // Lets clicks pass through the avatar to the box, which holds the tap handler.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

// --- notices ----------------------------------------------------------------------------

QString commentErrorText(std::exception_ptr error) {
    // Only a refusal (4xx) speaks in the backend's words; a server failure is not the user's to read.
    if (const std::optional<int> status = replyStatusOf(error); status && *status >= 400 && *status < 500) {
        // A 422 with a detail shows that detail; a 422 with none, a 503 or an error without a
        // status falls through to the general sentence.
        if (const std::optional<QString> detail = replyDetailOf(error); detail && !detail->isEmpty())
            return AppLang::tServer(*detail);
    }
    return AppLang::t(QStringLiteral("Commento non inviato"));
}

// Compares the sent text with the backend's reply, so it does nothing without one, and shows no
// toast when the notice comes out empty.
void notifyUnresolvedMentions(QWidget* context, const QString& text, const std::optional<QJsonObject>& reply,
                              const std::optional<QString>& ownUsername) {
    if (!context || !reply) return;
    const QString notice = comments::undeliveredMentionsNotice(comments::undeliveredMentions(text, reply, ownUsername));
    if (!notice.isEmpty()) showAppToast(context, notice);
}
