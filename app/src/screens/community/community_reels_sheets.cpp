// The reels' comments panel (a sheet over the reel, or the wide layout's
// column) and the likers sheet.

#include "screens/community/community_reels_screen.h"

#include "screens/community/community_side_kit.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "providers/follow_providers.h"
#include "services/client_service.h"
#include "services/offline_mutations.h"
#include "utils/api_error_text.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/community/comment_composer.h"
#include "widgets/account/email_verification.h"
#include "widgets/layout.h"
#include "widgets/initial_avatar.h"
#include "widgets/media/media_favourites.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using RSL1 = QLatin1StringView;

// In scaled pixels through pxF; both sheets' paintEvent() use it for their two top corners.
constexpr int kReelSheetRadius = 18;
// A fixed dark colour instead of a ClientColors one: the likers sheet draws its texts in white, so
// its panel must stay dark. The comments panel takes both its texts and its surface from
// ClientColors.
const QColor kLikersPanel(0x12, 0x12, 0x14);

// The drag handle: 38 x 4, white at 24 %, radius 4.
QWidget* reelSheetHandle() {
    auto* handle = new QWidget();
    handle->setFixedSize(px(38), px(4));
    // Alpha runs from 0 to 255 here: 61 / 255 is about 0.24.
    handle->setStyleSheet(QStringLiteral("background: rgba(255,255,255,61); border-radius: %1px;").arg(px(2)));
    return handle;
}

QWidget* reelSheetDivider() {
    auto* line = new QWidget();
    // Not passed through px(), so the line stays one logical pixel thick at any scale. Alpha 31 is
    // about 12 % white.
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,31);"));
    return line;
}

// One comment: avatar, username, text, picture (GIF, sticker or image) or "[allegato]".
QWidget* reelCommentRow(QWidget* context, core::ProviderContainer& container, const QJsonObject& comment) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("reelCommentRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(px(14), px(10), px(14), px(4));
    line->setSpacing(px(10));
    const QString username = posts::text(comment, RSL1("author_username"));
    const QString picture = posts::text(comment, RSL1("author_profile_picture"));
    auto* initial = new InitialAvatar(username, 30, AppColors::primary(), Qt::white);
    // An empty picture string becomes nullopt, so "no picture" never reaches the avatar as an
    // empty address.
    auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 15, NetImageSize::avatarSm,
                                 std::nullopt, initial);
    line->addWidget(avatar, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    auto* name = community_side::plainText(username, ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
    name->setObjectName(QStringLiteral("reelCommentAuthor"));
    column->addWidget(name);
    column->addSpacing(px(2));
    const QString content = posts::text(comment, RSL1("content"));
    const QString fileUrl = posts::text(comment, RSL1("file_url"));
    const QString mediaType = posts::text(comment, RSL1("media_type"));
    if (!content.isEmpty()) {
        auto* text = community_side::plainText(content, ui::TextStyle::of(13.5, 400, ClientColors::textPrimary()));
        text->setObjectName(QStringLiteral("reelCommentText"));
        text->setWordWrap(true);
        column->addWidget(text);
    }
    // media_type decides whether file_url is drawn as a picture. The values are compared exactly,
    // and "image" is also what sendImage() submits.
    const bool pictured = mediaType == QLatin1String("gif") || mediaType == QLatin1String("image") || mediaType == QLatin1String("sticker");
    if (!fileUrl.isEmpty() && pictured) {
        column->addSpacing(px(4));
        NetImageOptions options;
        options.url = fileUrl;
        options.size = NetImageSize::feed;
        options.fit = NetImageFit::contain;
        options.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        options.radius = 10;
        auto* broken = new QLabel(QStringLiteral("⊘"));
        broken->setAlignment(Qt::AlignCenter);
        auto* image = new NetImage(options, nullptr, nullptr, broken);
        image->setObjectName(QStringLiteral("reelCommentPicture"));
        // The box has its full size before the picture arrives, so the rows below don't jump while
        // it loads. With the contain fit a 440 x 160 picture is scaled by 0.5 and shown as 220 x
        // 80 inside the 220 x 160 box.
        image->setFixedSize(px(220), px(160));
        // The image goes into the column through the wrapper favouriteOnHold() returns, which also
        // gets the kind and the address. The left alignment keeps the wrapper from being stretched
        // across the column.
        column->addWidget(favouriteOnHold(context, container, image, mediaType, fileUrl), 0, Qt::AlignLeft);
    }
    // The placeholder needs both fields empty: a GIF sent without text has a file_url and shows
    // just its picture.
    if (content.isEmpty() && fileUrl.isEmpty()) {
        auto* attached = community_side::plainText(AppLang::t(QStringLiteral("[allegato]")), ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
        attached->setObjectName(QStringLiteral("reelCommentAttachment"));
        column->addWidget(attached);
    }
    // Stretch 1 gives the column all the width the avatar leaves, which is what the word-wrapped
    // text breaks against.
    line->addLayout(column, 1);
    return row;
}

// A tappable row of the likers sheet.
class ReelLikerRow final : public QWidget {
public:
    explicit ReelLikerRow(std::function<void()> onTap) : m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("reelLikerRow"));
        // An empty callback marks a row that can't be opened: it keeps the normal cursor, and the
        // release handler below does nothing.
        if (m_onTap) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The tap counts on release and inside the row, so pressing, dragging off and letting go
        // cancels it. Children that let the mouse event pass, such as the avatar, leave it to this
        // handler.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The follow button of a liker: 96 x 32, "Segui" on the accent or "Segui già" on white at 10 %.
class ReelFollowButton final : public QWidget {
public:
    // Both flags are fixed for the button's life. A new follow state is shown by showList()
    // building a new button, not by updating this one.
    ReelFollowButton(bool following, bool busy, std::function<void()> onTap)
        : m_following(following), m_busy(busy), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("reelFollow"));
        setFixedSize(px(96), px(32));
        setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setAccessibleName(label());
        if (busy) {
            auto* spinner = new KitSpinner(14, Qt::white, 2, this);
            // Centred by hand, since the button has no layout: at scale 1 the 14 px spinner sits
            // at x = (96 - 14) / 2 = 41 and y = (32 - 14) / 2 = 9.
            spinner->setGeometry((width() - px(14)) / 2, (height() - px(14)) / 2, px(14), px(14));
        }
    }
    QString label() const { return AppLang::t(m_following ? QStringLiteral("Segui già") : QStringLiteral("Segui")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_following ? QColor(255, 255, 255, 26) : AppColors::primary());
        p.drawRoundedRect(QRectF(rect()), pxF(10), pxF(10));
        // When busy, the background is painted but the label is left out, because the spinner
        // child occupies the middle.
        if (m_busy) return;
        p.setPen(Qt::white);
        p.setFont(ui::TextStyle::of(12.5, 700).font());
        p.drawText(rect(), Qt::AlignCenter, label());
    }
    // The press ends here and doesn't travel on to the row or the scroll area beneath.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Accepted whatever the outcome. A release passed on would reach ReelLikerRow's handler,
        // and one tap on the button would also open the profile.
        e->accept();
        if (!m_busy && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
    }

private:
    bool m_following;
    bool m_busy;
    std::function<void()> m_onTap;
};

}  // namespace

// ---------------------------------------------------------------------------
// Comments

ReelsCommentsSheet::ReelsCommentsSheet(core::ProviderContainer& container, QString postId, bool embedded,
                                       std::function<void(const std::optional<QJsonObject>&)> onCommentAdded, QWidget* parent)
    : QWidget(parent), m_container(container), m_postId(std::move(postId)), m_embedded(embedded),
      m_onCommentAdded(std::move(onCommentAdded)) {
    setObjectName(embedded ? QStringLiteral("reelsCommentsColumn") : QStringLiteral("reelsCommentsSheet"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto* column = new QVBoxLayout(this);
    // The 1 px left margin in the wide layout keeps the children off the border line that
    // paintEvent() draws at x = 0.
    column->setContentsMargins(embedded ? 1 : 0, px(8), 0, 0);
    column->setSpacing(0);
    if (!embedded) {
        column->addWidget(reelSheetHandle(), 0, Qt::AlignHCenter);
    }
    auto* title = community_side::plainText(AppLang::t(QStringLiteral("Commenti")), ui::TextStyle::of(15, 700, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("reelsCommentsTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(0, px(10), 0, px(10));
    column->addWidget(title);
    column->addWidget(reelSheetDivider());

    // Spinner, message, retry button and list share this one box. They are all created here once,
    // and showBody() picks which are visible, so switching state never rebuilds the panel.
    auto* body = new QWidget();
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    m_spinner = new KitSpinner(22);
    stack->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_message = community_side::plainText(QString(), ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()));
    m_message->setObjectName(QStringLiteral("reelsCommentsMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    stack->addWidget(m_message, 1);
    // The button's callback holds a QPointer, not a bare this, and so does nothing once the sheet
    // is destroyed.
    QPointer<ReelsCommentsSheet> retryGuard(this);
    m_retry = new AppActionButton(AppLang::t(QStringLiteral("Riprova")), [retryGuard] {
        if (retryGuard) retryGuard->retry();
    });
    m_retry->setObjectName(QStringLiteral("reelsCommentsRetry"));
    // Failed: the message above the middle, "Riprova" below it (each half of the space).
    stack->addWidget(m_retry, 1, Qt::AlignHCenter | Qt::AlignTop);
    m_scroll = new QScrollArea();
    m_scroll->setObjectName(QStringLiteral("reelsCommentsList"));
    // Lets the host follow the viewport's width, which the word-wrapped comments need with the
    // horizontal bar turned off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollBackground(m_scroll);
    auto* listHost = new QWidget();
    listHost->setAutoFillBackground(false);
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(0, 0, 0, px(8));
    m_list->setSpacing(0);
    m_list->addStretch();
    m_scroll->setWidget(listHost);
    stack->addWidget(m_scroll, 1);
    column->addWidget(body, 1);

    // The composer's callbacks share this guard. The requests they start can outlast the sheet, so
    // each callback tests it before touching a member.
    QPointer<ReelsCommentsSheet> self(this);
    CommentComposer::Callbacks callbacks;
    callbacks.onSend = [self] {
        if (self) platform::runDetached(self->send());
    };
    callbacks.onMedia = [self](const QString& kind, const QString& url) {
        if (self) platform::runDetached(self->sendMedia(kind, url));
    };
    // Unlike the two callbacks above, this one is a coroutine that awaits sendImage(), so the
    // composer gets a task that ends when upload and comment are both done.
    callbacks.onImage = [self](QByteArray bytes, QString fileName) -> QCoro::Task<void> {
        if (self) co_await self->sendImage(std::move(bytes), std::move(fileName));
    };
    callbacks.onPanelToggled = [self](bool open) {
        // In the sheet, the panel makes room for itself: the sheet grows to 0.95.
        if (self && open && !self->m_embedded) growSheet(self, 0.95, 220);
    };
    m_composer = new CommentComposer(container, callbacks, panelHeightFor(600));
    m_composer->setObjectName(QStringLiteral("reelsCommentComposer"));
    auto* strip = new QWidget();
    strip->setObjectName(QStringLiteral("reelsComposerStrip"));
    auto* stripBox = new QVBoxLayout(strip);
    stripBox->setContentsMargins(px(8), px(8), px(8), px(8));
    stripBox->addWidget(m_composer);
    column->addWidget(ui::hairline());
    column->addWidget(strip);
    // These two calls must stay last. showBody() touches the widgets made above, and load() starts
    // running at once: with no client service it gets as far as its own showBody() without ever
    // suspending.
    showBody();
    platform::runDetached(load());
}

// Keeps 240 of the height for the rest of the sheet and holds the result between 120 and 330: 500
// gives 260, 300 gives 60 raised to 120, and 700 gives 460 cut to 330.
int ReelsCommentsSheet::panelHeightFor(int availableHeight) { return std::clamp(availableHeight - 240, 120, 330); }

// Derives the one visible state from m_loading, m_failed and m_comments. Loading and failed also
// require an empty list, so comments already fetched win over both: ten comments and a failed
// reload still give "list". The order matters, as a retry in progress has to read as loading and
// not as empty.
QString ReelsCommentsSheet::shownBody() const {
    if (m_loading && m_comments.isEmpty()) return QStringLiteral("loading");
    if (m_failed && m_comments.isEmpty()) return QStringLiteral("failed");
    if (m_comments.isEmpty()) return QStringLiteral("empty");
    return QStringLiteral("list");
}

void ReelsCommentsSheet::showBody() {
    const QString shown = shownBody();
    m_spinner->setVisible(shown == QLatin1String("loading"));
    m_message->setVisible(shown == QLatin1String("failed") || shown == QLatin1String("empty"));
    // A time-out or a server out of reach says so; any other failure the sheet's words.
    m_message->setText(shown == QLatin1String("failed")
                           ? loadFailureText(m_failure, AppLang::t(QStringLiteral("Impossibile caricare i commenti")))
                           : AppLang::t(QStringLiteral("Nessun commento — inizia tu")));
    m_retry->setVisible(shown == QLatin1String("failed"));
    // When failed, the message and the retry button share the height equally, so bottom alignment
    // puts the text right above the button. For the empty state the message has the box to itself
    // and is centred.
    m_message->setAlignment(shown == QLatin1String("failed") ? Qt::AlignHCenter | Qt::AlignBottom : Qt::AlignCenter);
    m_scroll->setVisible(shown == QLatin1String("list"));
    // Any other state means m_comments is empty, and the scroll area is already hidden. Rows from
    // an earlier list can wait there until the next rebuild.
    if (shown != QLatin1String("list")) return;
    // Rows hold no state of their own, so they are rebuilt from m_comments every time. The stretch
    // goes in last and keeps a short list at the top.
    ui::clear(m_list);
    for (const QJsonObject& c : std::as_const(m_comments)) m_list->addWidget(reelCommentRow(this, m_container, c));
    m_list->addStretch();
}

QCoro::Task<void> ReelsCommentsSheet::load() {
    // Taken before the first suspension: the sheet may be closed while the request runs, and this
    // is how the coroutine finds out.
    QPointer<ReelsCommentsSheet> self(this);
    QJsonObject reply;
    bool ok = true;
    std::exception_ptr failure;
    try {
        // The local shared_ptr keeps the service alive across the co_await, even if the provider
        // gives it up meanwhile. A null service is thrown so that it takes the same path as a
        // failed request.
        const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        if (!service) throw std::runtime_error("no client service");
        reply = co_await service->getPostComments(m_postId, kLoadLimit);
    } catch (...) {
        ok = false;
        failure = std::current_exception();
    }
    // No member may be touched before this test. Everything up to here writes to locals for that
    // reason.
    if (!self) co_return;
    m_loading = false;
    m_failure = failure;
    if (ok) {
        m_failed = false;
        // Cleared only once a reply is in hand. The reply replaces the list as a whole, so a
        // comment just sent appears through the reload and is not added by hand.
        m_comments.clear();
        for (const QJsonValue& v : reply.value(RSL1("comments")).toArray())
            if (v.isObject()) m_comments.append(v.toObject());
    } else {
        // A reload that fails (always offline, right after a queued comment)
        // keeps what was shown; the failure text only stands in for nothing.
        m_failed = true;
    }
    showBody();
}

void ReelsCommentsSheet::retry() {
    // m_loading is the lock against a second request from a double tap; load() releases it on
    // success and on failure alike.
    if (m_loading) return;
    m_loading = true;
    m_failed = false;
    showBody();
    platform::runDetached(load());
}

QCoro::Task<void> ReelsCommentsSheet::send() {
    // Trimmed before the test, so a text of blanks sends nothing, while "  ciao " goes out as
    // "ciao".
    const QString text = m_composer->text().trimmed();
    if (text.isEmpty() || m_sending) co_return;
    co_await submit(text, std::nullopt, std::nullopt, std::nullopt);
}

// The arguments are taken by value because this runs detached: the references handed to onMedia
// may be gone by the time the request resumes.
QCoro::Task<void> ReelsCommentsSheet::sendMedia(QString kind, QString url) {
    if (m_sending) co_return;
    // The typed text goes along with the media, and unlike in send() it may be empty.
    co_await submit(m_composer->text().trimmed(), url, std::nullopt, kind);
}

// Works in two steps: upload the bytes for an object path, then submit a comment that names it. If
// the upload fails, no comment is attempted and the typed text stays in the composer.
QCoro::Task<void> ReelsCommentsSheet::sendImage(QByteArray bytes, QString fileName) {
    if (m_sending) co_return;
    QPointer<ReelsCommentsSheet> self(this);
    QString objectPath;
    bool ok = true;
    try {
        const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        if (!service) throw std::runtime_error("no client service");
        objectPath = co_await service->uploadCommentImage(std::move(bytes), std::move(fileName));
    } catch (...) {
        ok = false;
    }
    if (!self) co_return;
    if (!ok) {
        showAppToast(this, AppLang::t(QStringLiteral("Caricamento immagine fallito")), ToastOptions::errorIf(true));
        co_return;
    }
    // The text is read after the upload, so words typed while it ran are part of the comment. The
    // path goes in imageObjectPath and fileUrl stays empty, the reverse of sendMedia().
    co_await submit(m_composer->text().trimmed(), std::nullopt, objectPath, QStringLiteral("image"));
}

// The shared end of send(), sendMedia() and sendImage(). It sets m_sending and the composer's
// sending state, and every way out with the sheet still alive must reach the two resets at the
// bottom, or the composer would stay locked. The ways out with the sheet gone touch nothing.
QCoro::Task<void> ReelsCommentsSheet::submit(QString text, std::optional<QString> fileUrl, std::optional<QString> imageObjectPath,
                                             std::optional<QString> mediaType) {
    m_sending = true;
    m_composer->setSending(true);
    QPointer<ReelsCommentsSheet> self(this);
    std::optional<QJsonObject> reply;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<OfflineMutations> mutations = m_container.read(offlineMutationsProvider);
        if (!mutations) throw std::runtime_error("offline mutations unavailable");
        reply = co_await mutations->addComment(text, fileUrl, imageObjectPath, mediaType, m_postId);
    } catch (...) {
        // The exception is stored and handled below because C++ allows no co_await inside a catch
        // block, and the email branch needs one.
        failure = std::current_exception();
    }
    if (!self) co_return;  // the sheet went: the reel's count stays as it was
    if (!failure) {
        // Cleared on success alone, so after a failure the text is still there for another try.
        m_composer->clear();
        // Called before the reload, so the reel hears of the comment without waiting for the list.
        // The reply is passed on as it came and may be nullopt.
        if (m_onCommentAdded) m_onCommentAdded(reply);
        // m_sending stays true during this reload, which holds back the next comment until the
        // list has been refreshed. A failed reload doesn't undo the send.
        co_await load();
        if (!self) co_return;
    } else if (isEmailNotVerifiedError(failure)) {
        // An unverified address gets its own sheet instead of the toast. This waits until that
        // sheet is done, and the comments may have been closed by then, hence the new test.
        co_await showEmailVerificationRequiredSheet(this, m_container);
        if (!self) co_return;
    } else {
        showAppToast(this, AppLang::t(QStringLiteral("Commento non inviato")), ToastOptions::errorIf(true));
    }
    m_sending = false;
    m_composer->setSending(false);
}

void ReelsCommentsSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The emoji and media panel's limit follows the real height, also while growSheet() enlarges
    // the sheet.
    m_composer->setPanelHeight(panelHeightFor(height()));
}

void ReelsCommentsSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_embedded) {
        p.fillRect(rect(), ClientColors::surface());
        // The separator of the wide layout, in the pixel column the constructor's left margin
        // leaves free.
        p.fillRect(QRect(0, 0, 1, height()), ClientColors::border());
        return;
    }
    QPainterPath panel;
    const double r = pxF(kReelSheetRadius);
    // The rectangle reaches r below the widget, so its lower curves are clipped away and only the
    // top corners look round. At height 400 and r = 18 it ends at 418, and the bottom curves begin
    // at 400, just out of sight.
    panel.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
    p.fillPath(panel, ClientColors::surface());
}

// ---------------------------------------------------------------------------
// Likers

ReelsLikersSheet::ReelsLikersSheet(core::ProviderContainer& container, QString postId, int total,
                                   std::function<void(const QString&)> onOpenProfile, QWidget* parent)
    : QWidget(parent), m_container(container), m_postId(std::move(postId)), m_total(total),
      m_onOpenProfile(std::move(onOpenProfile)) {
    setObjectName(QStringLiteral("reelsLikersSheet"));
    QPointer<ReelsLikersSheet> guard(this);
    // Keeps the rows in step with follow changes: toggleFollow() never edits a row itself, the new
    // state arrives here. The value is optional, and nullopt is ignored.
    m_container.listen(followChangeProvider, this, [guard](const std::optional<FollowChange>& change) {
        if (guard && change) guard->showFollowChange(*change);
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, px(8), 0, 0);
    column->setSpacing(0);
    column->addWidget(reelSheetHandle(), 0, Qt::AlignHCenter);
    auto* heading = community_side::plainText(title(), ui::TextStyle::of(15, 700, Qt::white));
    heading->setObjectName(QStringLiteral("reelsLikersTitle"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setContentsMargins(0, px(10), 0, px(10));
    column->addWidget(heading);
    column->addWidget(reelSheetDivider());
    m_spinner = new KitSpinner(22, Qt::white);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_message = community_side::plainText(AppLang::t(QStringLiteral("Impossibile caricare i mi piace")),
                               ui::TextStyle::of(13.5, 400, QColor(255, 255, 255, 170)));
    m_message->setObjectName(QStringLiteral("reelsLikersMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    // The constructor doesn't call showList(), so the starting state is set by hand: spinner
    // visible, message and retry button hidden.
    m_message->hide();
    column->addWidget(m_message, 1);
    QPointer<ReelsLikersSheet> retryGuard(this);
    m_retry = new AppActionButton(AppLang::t(QStringLiteral("Riprova")), [retryGuard] {
        if (retryGuard) retryGuard->retry();
    });
    m_retry->setObjectName(QStringLiteral("reelsLikersRetry"));
    ui::setShown(m_retry, false);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollBackground(scroll);
    auto* host = new QWidget();
    m_list = new QVBoxLayout(host);
    m_list->setContentsMargins(0, 0, 0, px(8));
    m_list->setSpacing(0);
    scroll->setWidget(host);
    column->addWidget(scroll, 1);
    // Last for the same reason as in the comments panel: load() can reach showList() straight
    // away, which needs m_list and the widgets above.
    platform::runDetached(load());
}

QString ReelsLikersSheet::title() const {
    // Counts from the total the caller passed, not from m_likers, which is limited to kLoadLimit.
    // A total of 12 reads "Mi piace · 12" before translation.
    return AppLang::tArgs(QStringLiteral("Mi piace · {n}"), {{QStringLiteral("n"), QString::number(m_total)}});
}

QCoro::Task<void> ReelsLikersSheet::load() {
    QPointer<ReelsLikersSheet> self(this);
    QJsonObject reply;
    bool ok = true;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        if (!service) throw std::runtime_error("no client service");
        reply = co_await service->getPostLikers(m_postId, kLoadLimit);
    } catch (...) {
        ok = false;
        failure = std::current_exception();
    }
    if (!self) co_return;
    m_loading = false;
    // Follows the same pattern as the comments' load(), with one difference: a failure here always
    // shows the message, since showList() returns before adding rows when m_failed is set.
    m_failed = !ok;
    m_failure = failure;
    if (ok) {
        m_likers.clear();
        for (const QJsonValue& v : reply.value(RSL1("likers")).toArray())
            if (v.isObject()) m_likers.append(v.toObject());
    }
    showList();
}

void ReelsLikersSheet::retry() {
    if (m_loading) return;
    m_loading = true;
    m_failed = false;
    showList();
    platform::runDetached(load());
}

// Rebuilds the whole list from m_likers and sets the other widgets from m_loading and m_failed.
// load(), retry() and showFollowChange() all end up here, so a change of state needs no other
// drawing code.
void ReelsLikersSheet::showList() {
    m_spinner->setVisible(m_loading);
    // A time-out or a server out of reach says so; any other failure the sheet's words.
    if (m_failed) m_message->setText(loadFailureText(m_failure, AppLang::t(QStringLiteral("Impossibile caricare i mi piace"))));
    m_message->setVisible(m_failed);
    m_retry->setVisible(m_failed);
    ui::clear(m_list);
    if (m_failed) return;
    QPointer<ReelsLikersSheet> self(this);
    for (const QJsonObject& liker : std::as_const(m_likers)) {
        const QString userId = posts::idText(liker.value(RSL1("user_id")));
        const bool me = posts::flag(liker, RSL1("is_me"));
        const QString username = posts::text(liker, RSL1("username"));
        const QString name = posts::text(liker, RSL1("name"));
        // The user's own row, and one without an id, get an empty function, which ReelLikerRow
        // takes as not tappable.
        auto* row = new ReelLikerRow(userId.isEmpty() || me ? std::function<void()>() : [self, userId] {
            if (self) self->openProfile(userId);
        });
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(px(16), px(8), px(16), px(8));
        line->setSpacing(px(12));
        const QString picture = posts::text(liker, RSL1("profile_picture"));
        auto* initial = new InitialAvatar(username, 52, AppColors::primary(), Qt::white);
        auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 26, NetImageSize::avatarMd,
                                     std::nullopt, initial);
        // Mouse events fall through to the row, so a tap on the picture opens the profile as well.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(avatar);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        auto* titleRow = new QHBoxLayout();
        titleRow->setSpacing(px(6));
        auto* label = community_side::plainText(me ? AppLang::tArgs(QStringLiteral("{u} (tu)"), {{QStringLiteral("u"), username}}) : username,
                                     ui::TextStyle::of(14, 700, Qt::white));
        label->setObjectName(QStringLiteral("reelLikerName"));
        titleRow->addWidget(label);
        if (posts::flag(liker, RSL1("is_friend"))) {
            auto* chip = community_side::plainText(AppLang::t(QStringLiteral("Amico")), ui::TextStyle::of(10.5, 700, AppColors::primary()));
            chip->setObjectName(QStringLiteral("reelLikerFriend"));
            QColor fill = AppColors::primary();
            fill.setAlphaF(0.18f);
            // HexArgb puts the alpha first, as Qt style sheets expect: an accent of #3366ff at
            // 0.18 becomes #2e3366ff. Plain name() would drop the alpha and give a solid chip.
            chip->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; padding: %3px %4px;")
                                    .arg(fill.name(QColor::HexArgb))
                                    .arg(px(10))
                                    .arg(px(2))
                                    .arg(px(8)));
            titleRow->addWidget(chip);
        }
        titleRow->addStretch();
        texts->addLayout(titleRow);
        // The second line appears when it adds something: a name equal to the username would show
        // the same word twice.
        if (!name.isEmpty() && name != username) {
            auto* second = community_side::plainText(name, ui::TextStyle::of(12.5, 400, QColor(255, 255, 255, 160)));
            second->setObjectName(QStringLiteral("reelLikerFullName"));
            texts->addWidget(second);
        }
        line->addLayout(texts, 1);
        if (!me && !userId.isEmpty()) {
            const bool following = posts::flag(liker, RSL1("is_following"));
            // The lambda keeps the follow state this button shows. That stays right because
            // showFollowChange() rebuilds the rows, so the next tap comes from a button with the
            // new state.
            auto* follow = new ReelFollowButton(following, false, [self, userId, following] {
                if (self) platform::runDetached(self->toggleFollow(userId, following));
            });
            follow->setProperty("userId", userId);
            line->addWidget(follow);
        }
        m_list->addWidget(row);
    }
    m_list->addStretch();
}

void ReelsLikersSheet::openProfile(const QString& userId) {
    // Copied to a local because closing the route can end this sheet, after which m_onOpenProfile
    // must not be read. The sheet is closed first, so the profile doesn't open beneath it.
    std::function<void(const QString&)> open = m_onOpenProfile;
    OverlayRoute::pop(this);
    if (open) open(userId);
}

// followingNow is the state before the tap, as the button showed it. The outcome is not used:
// success shows up through the listener, and a refusal through the toast in the callback.
QCoro::Task<void> ReelsLikersSheet::toggleFollow(QString userId, bool followingNow) {
    if (userId.isEmpty()) co_return;
    QPointer<ReelsLikersSheet> self(this);
    // The rows show followChangeProvider (showFollowChange), the newest tap wins.
    // Named: no temporary lives inside the co_await.
    std::function<void(std::exception_ptr)> refused = [self](std::exception_ptr) {
        if (self) showAppToast(self, AppLang::t(QStringLiteral("Operazione non riuscita")));
    };
    QCoro::Task<optimistic::TapOutcome> tapping = tapFollow(m_container, userId, followingNow, std::move(refused));
    co_await std::move(tapping);
}

// The leading :: is required. Without it the name would find this one-argument member and hide the
// free function.
bool ReelsLikersSheet::followBusy(const QString& userId) const { return ::followBusy(m_container, userId); }

// Updates the stored liker and then redraws, so the state also survives later rebuilds. A user who
// isn't in the list changes nothing, and the search stops at the first match.
void ReelsLikersSheet::showFollowChange(const FollowChange& change) {
    for (QJsonObject& liker : m_likers)
        if (posts::idText(liker.value(RSL1("user_id"))) == change.userId) {
            // A repeated state returns early and spares the rebuild. A missing is_following counts
            // as false.
            if (liker.value(RSL1("is_following")).toBool(false) == change.following) return;
            QJsonObject copy = liker;
            copy.insert(QStringLiteral("is_following"), change.following);
            liker = copy;
            showList();
            return;
        }
}

void ReelsLikersSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    const double r = pxF(kReelSheetRadius);
    // The same overhang as in the comments panel: the lower corners fall outside the widget.
    panel.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
    p.fillPath(panel, kLikersPanel);
}
