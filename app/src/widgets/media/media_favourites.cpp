/*
 * Keeps a process-wide set of starred GIF URLs and gives media bubbles a hold or secondary-click
 * sheet with one action. favouriteOnHold hangs a HoldWatcher on a bubble, which starts
 * showMediaFavouriteSheet; that loads the set if needed, chooses between adding, removing and
 * saving, and launches the chosen task after the sheet closes. Adding and removing touch the set
 * only once the server call has succeeded, then move the revision counter. Stickers are
 * downloaded, checked and uploaded as a copy, without touching the set. Tasks watch their widget
 * through QPointer, but hold the container by reference, so it must outlive them.
 */
#include "widgets/media/media_favourites.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "platform/haptics.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/web_links.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"

#include <QContextMenuEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace {

// An empty set means two different things: with loaded false the favourites are unknown, with
// loaded true the user has none.
struct StarredGifs {
    QSet<QString> urls;
    bool loaded = false;
};

// The one instance behind every query and change here. It has no lock, so callers must stay on one
// thread.
StarredGifs& starredGifs() {
    static StarredGifs s;
    return s;
}

// A toast only while the calling view is still shown.
void favouriteSnack(const QPointer<QWidget>& context, const QString& message, bool isError = false) {
    if (context) showAppToast(context, message, ToastOptions::errorIf(isError));
}

// The server's "detail" text of a failed request, else the fallback.
QString favouriteDetailOf(std::exception_ptr error, const QString& fallback) {
    // Rethrowing is how the stored exception gets its type back. A null pointer, another exception
    // type, or a body that is no object or has no string "detail" all end at the fallback.
    try {
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (e.response() && e.response()->data.isObject()) {
            const QJsonValue detail = e.response()->map().value(QLatin1String("detail"));
            if (detail.isString()) return detail.toString();
        }
    } catch (...) {
    }
    return fallback;
}

std::shared_ptr<ClientService> favouritesClient(core::ProviderContainer& container) {
    return container.read(clientServiceProvider);
}

// Loads the set at most once until it is cleared. A failure is swallowed, so the caller goes on
// with whatever the set holds and must not take a return as proof of loading.
QCoro::Task<void> ensureStarred(core::ProviderContainer& container) {
    if (starredGifs().loaded) co_return;
    try {
        // The shared pointer stays in the coroutine frame, which keeps the client alive while the
        // request is pending.
        const auto service = favouritesClient(container);
        const QJsonObject reply = co_await service->gifFavorites();
        // Filled apart from the shared set and assigned only at the end, so an exception halfway
        // cannot leave a partial list behind. Items that are not objects or have no URL are
        // skipped, and duplicates collapse.
        QSet<QString> urls;
        for (const QJsonValue& item : reply.value(QLatin1String("items")).toArray()) {
            if (!item.isObject()) continue;
            const QString url = item.toObject().value(QLatin1String("url")).toString();
            if (!url.isEmpty()) urls.insert(url);
        }
        starredGifs().urls = urls;
        starredGifs().loaded = true;
    } catch (...) {
        // The set and its flag stay as they were; the next sheet tries again.
    }
}

// Marks refusals raised by downloadSticker itself, so that saveStickerToFavourites can log their
// reason; the user still sees the general message.
class StickerDownloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The sticker's bytes: https (loopback http for tests), an image content
// type, at most kStickerMaxBytes, and the bytes of an image file.
QCoro::Task<QByteArray> downloadSticker(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!web_links::isSafeWebLink(url)) throw StickerDownloadError("sticker address refused");
    // The reply is a child of this local manager, so leaving the coroutine by return or by throw
    // destroys both.
    QNetworkAccessManager network;  // a client of its own: no sign-in headers
    QNetworkRequest request(url);
    // Milliseconds: a transfer in which no bytes move for 30 seconds is aborted and then reported
    // as a network error below.
    request.setTransferTimeout(30000);
    // Redirects are followed, but not from https down to http, so the address check above is not
    // undone by a later hop.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network.get(request);
    // Captured by reference in the progress handler. That works because the flag lives in the
    // coroutine frame, which outlasts the reply.
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64 total) {
        // Stops an oversized download early. The total is -1 when the server sends no length,
        // which never exceeds the limit, so the received count has to be tested too.
        if (received > kStickerMaxBytes || total > kStickerMaxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // never resume.
    if (!reply->isFinished()) co_await qCoro(reply, &QNetworkReply::finished);
    // Tested before the network error, because abort() also sets an error and would hide the real
    // reason.
    if (tooLarge) throw StickerDownloadError("sticker larger than the limit");
    if (reply->error() != QNetworkReply::NoError) throw StickerDownloadError("sticker download failed");
    // Lower-cased and matched by prefix, so "Image/PNG" and "image/webp; q=1" both pass.
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString().trimmed().toLower();
    if (!type.startsWith(QLatin1String("image/"))) throw StickerDownloadError("the sticker is not an image");
    const QByteArray bytes = reply->readAll();
    if (bytes.size() > kStickerMaxBytes) throw StickerDownloadError("sticker larger than the limit");
    // The header is only the server's claim, so the first bytes are checked as well. An empty body
    // passes here and is returned, because the caller has a message of its own for it.
    if (!bytes.isEmpty() && !looksLikeStickerImage(bytes)) throw StickerDownloadError("the sticker is not an image");
    co_return bytes;
}

// One tappable row of the favourite sheet: icon and label.
class FavouriteActionRow final : public KitPressable {
public:
    FavouriteActionRow(AppGlyph icon, const QString& label, bool danger, QWidget* parent)
        : KitPressable(parent), m_icon(icon), m_label(label), m_danger(danger) {
        setObjectName(QStringLiteral("mediaFavouriteAction"));
        setAccessibleName(label);
        setFixedHeight(px(48));
        setMinimumWidth(px(240));
    }
    // Gives read access to the text, which is otherwise only painted and set as the accessible
    // name.
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 20));
            p.drawRoundedRect(QRectF(rect()), pxF(12), pxF(12));
        }
        // A dangerous action colours text and icon alike; otherwise the text is white and only the
        // icon takes the primary colour.
        const QColor ink = m_danger ? ClientColors::danger() : QColor(Qt::white);
        const QColor iconInk = m_danger ? ClientColors::danger() : AppColors::primary();
        const double s = pxF(22);
        paintGlyph(p, QRectF(pxF(14), (height() - s) / 2, s, s), m_icon, iconInk);
        p.setPen(ink);
        p.setFont(ui::TextStyle::of(15, 600).font());
        p.drawText(QRectF(pxF(14) + s + pxF(12), 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    }

private:
    AppGlyph m_icon;
    QString m_label;
    bool m_danger;
};

// Opens the sheet on a long press (500 ms) or a secondary click of the bubble.
class HoldWatcher final : public QObject {
public:
    HoldWatcher(QWidget* context, core::ProviderContainer& container, QWidget* bubble, QString type, QString url)
        : QObject(bubble), m_context(context), m_container(container), m_type(std::move(type)), m_url(std::move(url)),
          m_hold(core::Clock::instance().createTimer(this)) {
        m_hold->setSingleShot(true);
        m_hold->setInterval(500);
        QObject::connect(m_hold, &core::ClockTimer::timeout, this, [this] { open(); });
        bubble->installEventFilter(this);
    }

protected:
    // Only the context menu event is consumed. Mouse events are observed and passed on, so the
    // bubble's own click handling keeps working.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ContextMenu:
            open();
            return true;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m_hold->start();
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Leave:
            // A move with a button still held does not cancel the hold, so a slightly unsteady
            // finger or hand still opens the sheet. A move with no button, a release or a leave
            // stops the timer.
            if (event->type() != QEvent::MouseMove || static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) m_hold->stop();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void open() {
        // A secondary click can arrive while a hold is being timed; stopping the timer keeps one
        // gesture from opening two sheets.
        m_hold->stop();
        // If the original context has been destroyed, the bubble itself, which is the parent,
        // serves as the context.
        QWidget* context = m_context ? m_context.data() : qobject_cast<QWidget*>(parent());
        platform::runDetached(showMediaFavouriteSheet(context, m_container, m_type, m_url));
    }
    QPointer<QWidget> m_context;
    core::ProviderContainer& m_container;
    QString m_type;
    QString m_url;
    core::ClockTimer* m_hold;
};

}  // namespace

bool isGifStarred(const QString& url) {
    return starredGifs().urls.contains(url);
}

// Replaces the set instead of merging, so GIFs removed elsewhere disappear too. The revision stays
// untouched, since grids reload on it and a grid reporting its own load would set off another one.
void noteGifFavourites(const QStringList& urls) {
    QSet<QString> set;
    for (const QString& url : urls) {
        if (!url.isEmpty()) set.insert(url);
    }
    starredGifs().urls = set;
    starredGifs().loaded = true;
}

// Resetting the flag along with the set makes the next GIF sheet ask the server again.
void clearGifFavouritesCache() {
    starredGifs().urls.clear();
    starredGifs().loaded = false;
}

bool gifFavouritesLoaded() {
    return starredGifs().loaded;
}

core::Tick& gifFavouritesRevision() {
    static auto* tick = new core::Tick();  // lives for the process
    return *tick;
}

QCoro::Task<bool> addGifToFavourites(QWidget* context, core::ProviderContainer& container, QString url,
                                     std::optional<QString> preview, std::optional<int> width,
                                     std::optional<int> height) {
    // The widget may be closed during the request. The result is still recorded then, and only the
    // toast is dropped.
    QPointer<QWidget> guard(context);
    std::exception_ptr error;
    try {
        const auto service = favouritesClient(container);
        // The service takes height, preview, URL and width in that order, unlike this function.
        // Height and width have the same type, so swapping them would compile.
        const QJsonObject reply = co_await service->addGifFavorite(height, preview, url, width);
        starredGifs().urls.insert(url);
        starredGifs().loaded = true;
        gifFavouritesRevision().increment();
        // A GIF the server already had counts as success too and returns true; only the wording of
        // the toast differs.
        const bool already = reply.value(QLatin1String("already")).toBool();
        favouriteSnack(guard, AppLang::t(already ? QStringLiteral("Già nei preferiti") : QStringLiteral("GIF aggiunta ai preferiti")));
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    favouriteSnack(guard, favouriteDetailOf(error, AppLang::t(QStringLiteral("Impossibile salvare la GIF"))), true);
    co_return false;
}

// The server goes first: if it refuses, the set and the revision stay as they were and false is
// returned. Removing a URL the set does not hold is harmless.
QCoro::Task<bool> removeGifFromFavourites(QWidget* context, core::ProviderContainer& container, QString url) {
    QPointer<QWidget> guard(context);
    std::exception_ptr error;
    try {
        const auto service = favouritesClient(container);
        co_await service->removeGifFavorite(url);
        starredGifs().urls.remove(url);
        gifFavouritesRevision().increment();
        favouriteSnack(guard, AppLang::t(QStringLiteral("GIF rimossa dai preferiti")));
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    favouriteSnack(guard, favouriteDetailOf(error, AppLang::t(QStringLiteral("Impossibile rimuovere la GIF"))), true);
    co_return false;
}

QCoro::Task<bool> saveStickerToFavourites(QWidget* context, core::ProviderContainer& container, QString url) {
    if (url.isEmpty()) co_return false;
    QPointer<QWidget> guard(context);
    // Shown before the first wait, since the download and the upload may both take a while.
    favouriteSnack(guard, AppLang::t(QStringLiteral("Salvataggio sticker…")));
    std::exception_ptr error;
    try {
        const QByteArray bytes = co_await downloadSticker(url);
        if (bytes.isEmpty()) {
            favouriteSnack(guard, AppLang::t(QStringLiteral("Sticker non scaricabile")), true);
            co_return false;
        }
        const auto service = favouritesClient(container);
        // The file name is built from the bytes and not from the address, so a WebP served under a
        // ".png" link is uploaded as "saved.webp".
        co_await service->uploadCustomSticker(bytes, QStringLiteral("saved.") + stickerExt(bytes));
        favouriteSnack(guard, AppLang::t(QStringLiteral("Sticker salvato nei preferiti")));
        co_return true;
    } catch (const StickerDownloadError& e) {
        core::logLine(QStringLiteral("[MEDIA] sticker not saved: ") + QString::fromUtf8(e.what()));
        error = std::current_exception();
    } catch (...) {
        error = std::current_exception();
    }
    favouriteSnack(guard, favouriteDetailOf(error, AppLang::t(QStringLiteral("Impossibile salvare lo sticker"))), true);
    co_return false;
}

// A WebP file is a RIFF container: "RIFF" in bytes 0 to 3, a length in 4 to 7, then "WEBP" in 8 to
// 11, hence the minimum of 12. "png" is also the answer for unknown or empty input, so it proves
// nothing by itself.
QString stickerExt(const QByteArray& bytes) {
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return QStringLiteral("webp");
    if (bytes.size() >= 3 && bytes.startsWith("GIF")) return QStringLiteral("gif");
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8) return QStringLiteral("jpg");
    return QStringLiteral("png");
}

bool looksLikeStickerImage(const QByteArray& bytes) {
    const QString ext = stickerExt(bytes);
    // The other three extensions are given only after a signature matched. "png" may be the
    // fallback, so it needs the full eight-byte PNG signature.
    if (ext != QLatin1String("png")) return true;
    return bytes.startsWith("\x89PNG\r\n\x1a\n");
}

QWidget* favouriteOnHold(QWidget* context, core::ProviderContainer& container, QWidget* bubble, const QString& type,
                         const QString& fileUrl) {
    if (!bubble || fileUrl.isEmpty() || (type != QLatin1String("gif") && type != QLatin1String("sticker"))) return bubble;
    // Not stored because the bubble owns it. Each call adds another watcher, so call this once per
    // bubble.
    new HoldWatcher(context, container, bubble, type, fileUrl);
    return bubble;
}

// Repeats the type and URL test of favouriteOnHold because it can also be called directly. The
// strings are taken by value, so they survive even if the watcher that passed them is destroyed.
QCoro::Task<void> showMediaFavouriteSheet(QWidget* context, core::ProviderContainer& container, QString type,
                                          QString fileUrl) {
    if (fileUrl.isEmpty() || (type != QLatin1String("gif") && type != QLatin1String("sticker"))) co_return;
    QPointer<QWidget> guard(context);
    // Comes before the wait for the favourites, so the press is felt at once even on a slow
    // connection.
    Haptics::medium();
    const bool isGif = type == QLatin1String("gif");
    if (isGif) co_await ensureStarred(container);
    if (!guard) co_return;
    // Decided once, before the sheet is built. If loading failed, the GIF counts as not starred
    // and adding is offered; the server's "already" answer covers that case.
    const bool isStarred = isGif && isGifStarred(fileUrl);

    // Starts at 1, and these numbers are what the sheet's route returns as its result.
    enum Action { add = 1, remove = 2, sticker = 3 };
    const QString url = fileUrl;
    // Captures by value, so the builder does not depend on this coroutine's locals when the sheet
    // calls it.
    std::function<QWidget*(const DialogRoute<int>&)> build = [isGif, isStarred, url](const DialogRoute<int>& route) {
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("mediaFavouriteSheet"));
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(px(16), px(18), px(16), px(14));
        column->setSpacing(px(12));
        NetImageOptions image;
        image.url = url;
        image.width = 200;
        image.height = 140;
        image.fit = NetImageFit::contain;
        image.radius = 12;
        auto* media = new NetImage(image, body);
        media->setFixedSize(px(200), px(140));
        column->addWidget(media, 0, Qt::AlignHCenter);
        FavouriteActionRow* row = nullptr;
        int action = sticker;
        if (!isGif) {
            row = new FavouriteActionRow(AppIcons::like, AppLang::t(QStringLiteral("Salva sticker nei preferiti")), false, body);
        } else if (isStarred) {
            row = new FavouriteActionRow(AppIcons::trash, AppLang::t(QStringLiteral("Rimuovi dai preferiti")), true, body);
            action = remove;
        } else {
            row = new FavouriteActionRow(AppIcons::like, AppLang::t(QStringLiteral("Aggiungi ai preferiti")), false, body);
            action = add;
        }
        row->setOnPressed([route, action] { route.pop(action); });
        column->addWidget(row);
        return body;
    };
    AppSheetOptions options;
    // Measured once at opening: 599 wide gives a sheet with radius 20, 600 gives a centred dialog
    // with radius 18. Later resizing does not change the choice.
    const bool wide = guard->window() && guard->window()->width() >= 600;
    options.forceCenter = wide;
    options.desktopMaxWidth = 340;
    options.shapeRadius = wide ? 18 : 20;
    const QColor background = ClientColors::darkOr(QColor::fromRgba(0xFF1C1917));
    const std::optional<int> chosen = co_await showAppBottomSheet<int>(guard, std::move(build), background, options);
    // No value means the sheet was dismissed without pressing the row. The context may also have
    // gone while it was open.
    if (!chosen || !guard) co_return;
    // The sheet is closed; the action runs on its own.
    QWidget* target = guard;
    switch (*chosen) {
    case add:
        platform::runDetached(addGifToFavourites(target, container, url));
        break;
    case remove:
        platform::runDetached(removeGifFromFavourites(target, container, url));
        break;
    case sticker:
        platform::runDetached(saveStickerToFavourites(target, container, url));
        break;
    default:
        break;
    }
}
