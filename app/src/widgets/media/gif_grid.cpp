/*
 * Turns the JSON lists of the client service into tappable picture cells, with a search field
 * above them. The constructor builds the fixed widgets once, then starts fetch() and loadMine(),
 * which fill m_results and m_saved independently of each other. State changes end in rebuild(),
 * which discards the whole body and builds a new one from those lists and the flags for view,
 * loading and availability. A cell knows no grid: it loads its own image and calls back into
 * pick(), hold() or deleteMine(). Because cells and grids can be deleted while a request is under
 * way, the coroutines keep a QPointer and test it before touching members after an await.
 */
#include "widgets/media/gif_grid.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "platform/haptics.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "services/image_cache.h"
#include "utils/image_urls.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/file_pickers.h"
#include "widgets/form_field.h"
#include "widgets/long_press.h"
#include "widgets/media/media_favourites.h"
#include "widgets/network_image.h"

#include "widgets/layout.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace {

// A missing key and a JSON null both give an empty string, which the callers take to mean that the
// item has no such value.
QString gifText(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

// One cell: the preview cropped to cover a box of the item's proportion,
// radius 10 on a faint ground; a broken-image mark when it cannot be had.
class GifCell : public QWidget {
public:
    // An empty onTap or onHold makes the cell inert for that gesture. The aspect must be above
    // zero because heightForWidth() divides by it; masonry() passes gifAspect(), which is at least
    // 0.6, and stickerFavourites() passes 1.
    GifCell(const QString& preview, double aspect, bool fit, std::function<void()> onTap, std::function<void()> onHold)
        : m_aspect(aspect), m_fit(fit), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("gifCell"));
        setAttribute(Qt::WA_TranslucentBackground);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Tests the member, since the parameter has already been moved from.
        if (m_onTap) setCursor(Qt::PointingHandCursor);
        // The long-press closure takes its own copy of onHold, so this has to come before the move
        // into m_onHold below. The member serves the secondary click.
        if (onHold) installLongPress(this, [onHold](QPoint) { onHold(); });
        m_onHold = std::move(onHold);
        if (!preview.isEmpty()) load(preview);
    }
    bool hasHeightForWidth() const override { return true; }
    // The layout fixes the width and asks for the height: 140 wide at an aspect of 1.75 gives 80,
    // at 0.6 it gives 233.
    int heightForWidth(int w) const override { return int(std::lround(w / m_aspect)); }
    QSize sizeHint() const override { return {px(140), heightForWidth(px(140))}; }
    bool failed() const { return m_failed; }
    bool animates() const { return m_movie != nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), pxF(10), pxF(10));
        p.fillPath(path, ClientColors::fg(0.05));
        // Once a movie exists its current frame replaces the still image, so each frameChanged
        // only has to request a repaint.
        const QImage frame = m_movie ? m_movie->currentImage() : m_image;
        if (!frame.isNull()) {
            p.setClipPath(path);
            const QRectF box = m_fit ? QRectF(rect()).adjusted(pxF(6), pxF(6), -pxF(6), -pxF(6)) : QRectF(rect());
            const QSizeF img = frame.size();
            // Fit mode shows the whole picture inside the 6 px inset. At scale 1, a 100 x 100 cell
            // leaves a box of 88 x 88, where a 200 x 100 picture is drawn 88 x 44 and centred.
            if (m_fit) {
                const QSizeF shown = img.scaled(box.size(), Qt::KeepAspectRatio);
                p.drawImage(QRectF(box.center().x() - shown.width() / 2, box.center().y() - shown.height() / 2, shown.width(),
                                   shown.height()),
                            frame);
            } else {
                // Cover mode takes the larger ratio, so both sides of the box are filled and the
                // excess is cut evenly. For a 200 x 100 picture in a 140 x 100 box the ratios are
                // 0.7 and 1; with scale 1 the source part is 140 x 100, starting at x = 30.
                const double scale = std::max(box.width() / img.width(), box.height() / img.height());
                const QSizeF part(box.width() / scale, box.height() / scale);
                p.drawImage(box, frame,
                            QRectF((img.width() - part.width()) / 2, (img.height() - part.height()) / 2, part.width(), part.height()));
            }
        } else if (m_failed) {
            const double s = pxF(m_fit ? 18 : 24);
            IconLibrary::paintTinted(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s),
                                     IconLibrary::setIconPath(QStringLiteral("image-alt")), ClientColors::fg(0.3));
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The release must fall inside the cell, so dragging off it before letting go cancels the
        // tap.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::RightButton && m_onHold) m_onHold();
        QWidget::mousePressEvent(e);
    }

private:
    // Shows an image already in the cache at once, then still awaits the cache's load, since the
    // file on disk is needed to tell whether the picture is animated. When the URL cannot be
    // resolved nothing is loaded, and the cell stays a plain ground without the failure mark.
    void load(const QString& preview) {
        const std::optional<QString> url = resolveImageUrl(preview);
        if (!url) return;
        if (const std::optional<QImage> cached = NetImage::cache().image(*url)) m_image = *cached;
        QPointer<GifCell> self(this);
        // The lambda captures nothing and takes its data as parameters, because parameters are
        // copied into the coroutine frame. Captures would live in the temporary lambda object,
        // which is gone by the time the coroutine resumes.
        [](QPointer<GifCell> self, QString u) -> QCoro::Task<void> {
            ImageLoadResult result;
            try {
                result = co_await NetImage::cache().load(u);
            } catch (...) {
            }
            // rebuild() may have dropped this cell during the load.
            if (!self) co_return;
            ImageCache& cache = NetImage::cache();
            if (const std::optional<QImage> image = cache.image(u)) self->m_image = *image;
            else if (!result.image.isNull()) self->m_image = result.image;
            // A failed load counts as a failure only if there is nothing to show; an image taken
            // from the cache earlier stays on screen.
            self->m_failed = !result.ok && self->m_image.isNull();
            // An animated file on disk plays.
            if (cache.onDisk(u)) {
                auto* movie = new QMovie(cache.diskPath(u), QByteArray(), self);
                // QMovie reports 0 frames when the format cannot tell the count, so only an exact
                // 1 is treated as a still picture. A still needs no movie, as m_image already
                // holds it.
                if (movie->isValid() && movie->frameCount() != 1) {
                    self->m_movie = movie;
                    QObject::connect(movie, &QMovie::frameChanged, self, [self](int) {
                        if (self) self->update();
                    });
                    movie->start();
                } else {
                    delete movie;
                }
            }
            self->update();
        }(self, *url);
    }

    double m_aspect;
    bool m_fit;
    std::function<void()> m_onTap;
    std::function<void()> m_onHold;
    QImage m_image;
    // Child of the cell, so it is deleted with it. Null for still pictures.
    QMovie* m_movie = nullptr;
    bool m_failed = false;
};

// A toggle chip of the saved/results switch.
QLabel* gifChip(const QString& text, std::function<void()> onTap) {
    class Chip : public QLabel {
    public:
        Chip(const QString& text, std::function<void()> onTap) : QLabel(text), m_onTap(std::move(onTap)) {
            setCursor(Qt::PointingHandCursor);
            setContentsMargins(px(12), px(5), px(12), px(5));
            setFont([] {
                QFont f;
                f.setPixelSize(px(12.5));
                f.setWeight(QFont::DemiBold);
                return f;
            }());
        }

    protected:
        void mouseReleaseEvent(QMouseEvent* e) override {
            if (e->button() == Qt::LeftButton && m_onTap) m_onTap();
        }

    private:
        std::function<void()> m_onTap;
    };
    return new Chip(text, std::move(onTap));
}

// Restyles a chip for its state; rebuild() calls it for both chips with opposite values, so one of
// them is always marked.
void styleChip(QLabel* chip, bool on) {
    QColor fill = on ? AppColors::primary() : ClientColors::fg(0.06);
    if (on) fill.setAlphaF(0.16);
    // The fill is written as #AARRGGBB because the default name() drops the alpha, which would
    // turn the 16 % tint into a solid colour.
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; }")
                            .arg(fill.name(QColor::HexArgb))
                            .arg((on ? AppColors::primary() : ClientColors::textSecondary()).name())
                            .arg(px(13)));
}

QLabel* centredText(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("gifBodyText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(px(13));
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ClientColors::textSecondary());
    label->setPalette(pal);
    return label;
}

// The content is resized with the viewport, which gives the cells a real width from which to work
// out their heights. The scroll area takes ownership of the content.
QScrollArea* gifScroll(QWidget* content) {
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    ui::clearScrollArea(scroll);
    return scroll;
}

}  // namespace

double GifGrid::gifAspect(const QJsonObject& item) {
    const double w = item.value(QLatin1String("width")).toDouble(0);
    const double h = item.value(QLatin1String("height")).toDouble(0);
    if (w <= 0 || h <= 0) return 1;
    return std::clamp(w / h, 0.6, 1.8);
}

// Greedy dealing in item order, with one entry in the result per item. Heights of 1.6, 1, 1 and 1
// give 0, 1, 1, 0: the left column stands at 1.6, the right one grows to 1 and then 2, and the
// fourth item goes left again. The gaps between cells are not counted.
QList<int> GifGrid::masonryColumns(const QList<QJsonObject>& items) {
    QList<int> out;
    double left = 0, right = 0;
    for (const QJsonObject& item : items) {
        const double h = 1 / gifAspect(item);
        if (left <= right) {
            out.append(0);
            left += h;
        } else {
            out.append(1);
            right += h;
        }
    }
    return out;
}

// A reply without an "items" array gives an empty list, just like a search that found nothing.
QList<QJsonObject> GifGrid::itemsOf(const QJsonObject& reply) {
    QList<QJsonObject> out;
    const QJsonValue items = reply.value(QLatin1String("items"));
    if (!items.isArray()) return out;
    for (const QJsonValue& v : items.toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

// The order matters at the end: rebuild() uses the chips, the toggle row and the body layout, so
// all of them must exist before the first rebuild() and before the two loads start.
GifGrid::GifGrid(core::ProviderContainer& container, std::function<void(const QString& url)> onPick, bool sticker,
                 QWidget* parent)
    : QWidget(parent), m_container(container), m_onPick(std::move(onPick)), m_sticker(sticker) {
    setObjectName(sticker ? QStringLiteral("stickerGrid") : QStringLiteral("gifGrid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, px(8), 0, 0);
    column->setSpacing(px(6));
    auto* top = new QHBoxLayout();
    top->setContentsMargins(px(8), 0, px(8), 0);
    top->setSpacing(px(8));
    if (sticker) {
        class AddButton : public QWidget {
        public:
            AddButton(GifGrid* grid) : m_grid(grid) {
                setObjectName(QStringLiteral("stickerAdd"));
                setFixedSize(px(38), px(38));
                setCursor(Qt::PointingHandCursor);
            }

        protected:
            void paintEvent(QPaintEvent*) override {
                QPainter p(this);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(ClientColors::fg(0.08));
                p.drawEllipse(QRectF(rect()));
                const double s = pxF(18);
                IconLibrary::paintTinted(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s),
                                         IconLibrary::setIconPath(QStringLiteral("plus-lg")), ClientColors::fg(0.7));
            }
            void mouseReleaseEvent(QMouseEvent* e) override {
                if (e->button() == Qt::LeftButton && m_grid) platform::runDetached(m_grid->openStickerSourceMenu());
            }

        private:
            QPointer<GifGrid> m_grid;
        };
        m_add = new AddButton(this);
        m_add->setToolTip(AppLang::t(QStringLiteral("Aggiungi sticker")));
        top->addWidget(m_add);
    }
    FormFieldLook look;
    look.padY = 8;
    look.radius = 19;
    m_search = formField(AppLang::t(sticker ? QStringLiteral("Cerca sticker") : QStringLiteral("Cerca GIF")), QString(), look);
    m_search->setObjectName(QStringLiteral("gifSearch"));
    m_search->setFixedHeight(px(38));
    m_search->addAction(QIcon(QPixmap::fromImage(IconLibrary::renderTinted(
                            IconLibrary::setIconPath(QStringLiteral("search")), 16, ClientColors::fg(0.5), devicePixelRatioF()))),
                        QLineEdit::LeadingPosition);
    auto* credit = new QLabel(QStringLiteral("via GIPHY"));
    credit->setObjectName(QStringLiteral("gifCredit"));
    QFont cf = credit->font();
    cf.setPixelSize(px(10.5));
    cf.setWeight(QFont::Bold);
    credit->setFont(cf);
    QPalette cp = credit->palette();
    cp.setColor(QPalette::WindowText, ClientColors::textTertiary());
    credit->setPalette(cp);
    // The field and the credit share one grid cell, so the credit lies on top of the field's right
    // end. It lets mouse events through to the field, and the field's right text margin keeps
    // typed text from running beneath it.
    auto* field = new QWidget();
    auto* fl = new QGridLayout(field);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->addWidget(m_search, 0, 0);
    fl->addWidget(credit, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    credit->setContentsMargins(0, 0, px(12), 0);
    credit->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_search->setTextMargins(0, 0, px(64), 0);
    top->addWidget(field, 1);
    column->addLayout(top);

    m_toggle = new QWidget();
    m_toggle->setObjectName(QStringLiteral("gifToggle"));
    auto* tl = new QHBoxLayout(m_toggle);
    tl->setContentsMargins(px(8), 0, px(8), 0);
    tl->setSpacing(px(8));
    m_favChip = gifChip(QString(), [this] {
        Haptics::light();
        setFavouritesView(true);
    });
    m_favChip->setObjectName(QStringLiteral("gifFavouritesChip"));
    m_giphyChip = gifChip(QStringLiteral("GIPHY"), [this] {
        Haptics::light();
        setFavouritesView(false);
    });
    m_giphyChip->setObjectName(QStringLiteral("gifResultsChip"));
    tl->addWidget(m_favChip);
    tl->addWidget(m_giphyChip);
    tl->addStretch(1);
    column->addWidget(m_toggle);
    m_body = new QWidget();
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body, 1);

    // One single-shot timer is restarted by each change of the text, so only the last one leads to
    // a request.
    m_debounce = m_container.clock().createTimer(this);
    m_debounce->setSingleShot(true);
    connect(m_debounce, &core::ClockTimer::timeout, this, [this] { platform::runDetached(fetch()); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& t) { onSearchChanged(t); });
    // Reloads the saved items when the favourites change outside this grid's own calls. The
    // connection is kept so that the destructor can cut it.
    m_revision = connect(&gifFavouritesRevision(), &core::Tick::changed, this, [this](int) { platform::runDetached(loadMine()); });
    rebuild();
    platform::runDetached(fetch());
    platform::runDetached(loadMine());
}

GifGrid::~GifGrid() {
    // The signal and the timer are silenced first, so neither can start a load on a grid that is
    // being torn down.
    if (m_revision) disconnect(m_revision);
    if (m_debounce) m_debounce->stop();
}

void GifGrid::onSearchChanged(const QString& text) {
    m_query = text;
    // The query applies only to the results, so typing leaves the saved view. Blanks alone do not,
    // although they still restart the timer.
    if (!text.trimmed().isEmpty() && m_favouritesView) setFavouritesView(false);
    m_debounce->stop();
    // With changes at 0, 200 and 400 ms, a single fetch starts at 850 ms.
    m_debounce->start(kDebounceMs);
}

// Loads the results for the current query, or the trending ones when it is blank. The spinner
// appears before the request goes out, unless the saved view is showing.
QCoro::Task<void> GifGrid::fetch() {
    QPointer<GifGrid> self(this);
    m_loading = true;
    rebuild();
    // Requests can end out of order. If 4 and 5 are both running and 4 ends first, m_fetchNumber
    // is already 5, so 4 leaves without touching m_loading and the spinner stays until 5 is done.
    const quint64 number = ++m_fetchNumber;
    const QString q = m_query.trimmed();
    std::optional<QJsonObject> reply;
    try {
        // The provider is read inside the try, so a failure there ends like a failed request, with
        // reply left empty.
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        // One awaited call per branch (no co_await inside a conditional expression: GCC 12).
        if (m_sticker && q.isEmpty()) {
            reply = co_await service->stickerTrending();
        } else if (m_sticker) {
            reply = co_await service->stickerSearch(q);
        } else if (q.isEmpty()) {
            reply = co_await service->gifTrending();
        } else {
            reply = co_await service->gifSearch(q);
        }
    } catch (...) {
    }
    // A reply to an older request than the newest one started is dropped.
    if (!self || number != m_fetchNumber) co_return;
    m_loading = false;
    if (reply) {
        m_results = itemsOf(*reply);
        // Only a literal false switches the grid to the unavailable text. A missing key is an
        // undefined value, which differs from false and so counts as configured.
        m_configured = reply->value(QLatin1String("configured")) != QJsonValue(false);
    } else {
        // A failed request clears the old results but leaves m_configured as the last reply set
        // it.
        m_results.clear();
    }
    rebuild();
}

// Reloads the saved items from the service. On failure it leaves m_saved and the view as they
// were.
QCoro::Task<void> GifGrid::loadMine() {
    QPointer<GifGrid> self(this);
    QJsonObject reply;
    try {
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        if (m_sticker)
            reply = co_await service->myStickers();
        else
            reply = co_await service->gifFavorites();
    } catch (...) {
        co_return;
    }
    if (!self) co_return;
    const QList<QJsonObject> items = itemsOf(reply);
    // Only GIF favourites are passed on to the shared favourites code; in the sticker grid the
    // list holds the user's own stickers.
    if (!m_sticker) {
        QStringList urls;
        for (const QJsonObject& item : items) urls.append(gifText(item, "url"));
        noteGifFavourites(urls);
    }
    m_saved = items;
    // With nothing saved, rebuild() hides the toggle row, so staying in the saved view would leave
    // no chip to get back to the results.
    if (m_saved.isEmpty()) m_favouritesView = false;
    rebuild();
}

void GifGrid::setFavouritesView(bool on) {
    // Skips a rebuild that would throw away the cells, and their running loads and movies, for an
    // unchanged view.
    if (on == m_favouritesView) return;
    m_favouritesView = on;
    rebuild();
}

void GifGrid::pick(const QJsonObject& item) {
    const QString url = gifText(item, "url");
    if (!url.isEmpty() && m_onPick) m_onPick(url);
}

// The item is taken by value because the coroutine outlives the call, and a reference into a
// cell's closure could dangle after a rebuild. inFavourites turns the gesture from saving into
// removing.
QCoro::Task<void> GifGrid::hold(QJsonObject item, bool inFavourites) {
    const QString url = gifText(item, "url");
    if (url.isEmpty()) co_return;
    Haptics::medium();
    if (inFavourites) {
        co_await deleteMine(item);
        co_return;
    }
    QPointer<GifGrid> self(this);
    if (!m_sticker) {
        const QString preview = gifText(item, "preview");
        const std::optional<QString> previewOrNone = preview.isEmpty() ? std::nullopt : std::optional<QString>(preview);
        const QJsonValue w = item.value(QLatin1String("width")), h = item.value(QLatin1String("height"));
        // JSON numbers arrive as doubles and are clamped into int range; a missing or non-numeric
        // size is passed as no value rather than as 0.
        const std::optional<int> width = w.isDouble() ? std::optional<int>(json::clampToInt(w.toDouble())) : std::nullopt;
        const std::optional<int> height = h.isDouble() ? std::optional<int>(json::clampToInt(h.toDouble())) : std::nullopt;
        co_await addGifToFavourites(this, m_container, url, previewOrNone, width, height);
        co_return;
    }
    co_await saveStickerToFavourites(this, m_container, url);
    // A newly saved sticker shows up through this reload; the GIF branch above does not reload by
    // itself.
    if (self) co_await loadMine();
}

// A GIF is identified by its URL, a sticker by its name; an item without its key is left alone.
// Afterwards the list is reloaded rather than edited here, so m_saved keeps mirroring the service.
QCoro::Task<void> GifGrid::deleteMine(QJsonObject item) {
    QPointer<GifGrid> self(this);
    if (!m_sticker) {
        const QString url = gifText(item, "url");
        if (url.isEmpty()) co_return;
        const bool removed = co_await removeGifFromFavourites(this, m_container, url);
        if (self && removed) co_await loadMine();
        co_return;
    }
    const QString name = gifText(item, "name");
    if (name.isEmpty()) co_return;
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Elimina"));
    options.cancelLabel = AppLang::t(QStringLiteral("Annulla"));
    options.danger = true;
    const QString title = AppLang::t(QStringLiteral("Elimina sticker"));
    const QString text = AppLang::t(QStringLiteral("Eliminare lo sticker?"));
    const std::optional<bool> sure = co_await showConfirmDialog(this, title, text, options);
    // The answer is optional: both an explicit no and a dialog closed without an answer differ
    // from true and stop here.
    if (!self || sure != true) co_return;
    try {
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        co_await service->deleteCustomSticker(name);
    } catch (...) {
        if (self) {
            ToastOptions toast;
            toast.isError = true;
            showAppToast(this, AppLang::t(QStringLiteral("Impossibile eliminare")), toast);
        }
        co_return;
    }
    if (self) co_await loadMine();
}

QString GifGrid::bodyText() const { return m_bodyText; }

// Searches by the object name set in the GifCell constructor, at any depth, because the cells sit
// inside the scroll area's content and not directly in m_body.
QList<QWidget*> GifGrid::cells() const { return m_body->findChildren<QWidget*>(QStringLiteral("gifCell")); }

// Builds the two-column view for results and for saved GIFs; the favourites flag only travels on
// to hold() to choose between saving and removing.
QWidget* GifGrid::masonry(const QList<QJsonObject>& items, bool favourites) {
    auto* content = new QWidget();
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(px(8), 0, px(8), px(8));
    row->setSpacing(px(8));
    auto* left = new QVBoxLayout();
    auto* right = new QVBoxLayout();
    for (QVBoxLayout* c : {left, right}) {
        c->setSpacing(px(8));
        c->setContentsMargins(0, 0, 0, 0);
    }
    const QList<int> columns = masonryColumns(items);
    QPointer<GifGrid> self(this);
    for (int i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i);
        const bool hasUrl = !gifText(item, "url").isEmpty();
        std::function<void()> tap, held;
        // Without a URL both callbacks stay empty, so the cell is drawn but does not react.
        if (hasUrl) {
            // The closures own a copy of the item, so they stay valid when m_results or m_saved is
            // replaced.
            tap = [self, item] {
                if (self) self->pick(item);
            };
            held = [self, item, favourites] {
                if (self) platform::runDetached(self->hold(item, favourites));
            };
        }
        auto* cell = new GifCell(gifText(item, "preview"), gifAspect(item), false, tap, held);
        cell->setProperty("url", gifText(item, "url"));
        (columns.at(i) == 0 ? left : right)->addWidget(cell);
    }
    // The stretch takes up the spare height below the shorter column; otherwise its cells would be
    // spread out or enlarged to match the longer one.
    left->addStretch(1);
    right->addStretch(1);
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    return gifScroll(content);
}

// Saved stickers are square and shown whole, four to a row, with the sticker's own URL as the
// preview.
QWidget* GifGrid::stickerFavourites() {
    auto* content = new QWidget();
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(px(10), px(2), px(10), px(10));
    grid->setSpacing(px(8));
    QPointer<GifGrid> self(this);
    for (int i = 0; i < m_saved.size(); ++i) {
        const QJsonObject item = m_saved.at(i);
        const QString url = gifText(item, "url");
        std::function<void()> tap;
        if (!url.isEmpty())
            tap = [self, item] {
                if (self) self->pick(item);
            };
        // Set even without a URL, since deleteMine() finds a sticker by its name.
        const std::function<void()> held = [self, item] {
            if (self) platform::runDetached(self->deleteMine(item));
        };
        auto* cell = new GifCell(url, 1, true, tap, held);
        cell->setProperty("url", url);
        // Index 5 lands in row 1, column 1.
        grid->addWidget(cell, i / 4, i % 4);
    }
    // Equal stretch on all four columns keeps the cell width the same when fewer than four
    // stickers are saved.
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
    // The spare height goes to the first row after the last sticker: 5 stickers fill rows 0 and 1,
    // and (5 + 3) / 4 = 2.
    grid->setRowStretch(int(m_saved.size() + 3) / 4, 1);
    return gifScroll(content);
}

// The single place where the body is chosen. It may run at any time after construction, including
// from a callback of a widget it is about to replace.
void GifGrid::rebuild() {
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Deletion waits for the event loop because a handler of one of these widgets may
            // still be on the call stack. Hiding it first keeps the old body from showing next to
            // the new one until then.
            w->deleteLater();
        }
        // takeAt() hands over the layout item, which does not own its widget, so the two are
        // released separately.
        delete item;
    }
    m_toggle->setVisible(!m_saved.isEmpty());
    m_favChip->setText(QStringLiteral("⭐ ") + AppLang::t(QStringLiteral("Preferiti")) + QStringLiteral(" (") +
                       QString::number(m_saved.size()) + QStringLiteral(")"));
    styleChip(m_favChip, m_favouritesView);
    styleChip(m_giphyChip, !m_favouritesView);
    m_bodyText.clear();
    QWidget* body = nullptr;
    // The order of the cases decides what wins. The saved view comes first, so a running search
    // does not cover it with the spinner; loading comes before the checks on m_configured and
    // m_results, which describe the previous reply until the new one is in.
    if (m_favouritesView) {
        if (m_saved.isEmpty())
            m_bodyText = AppLang::t(m_sticker ? QStringLiteral("Nessuno sticker salvato") : QStringLiteral("Nessuna GIF salvata"));
        else
            body = m_sticker ? stickerFavourites() : masonry(m_saved, true);
    } else if (m_loading) {
        auto* box = new QWidget();
        box->setObjectName(QStringLiteral("gifLoading"));
        auto* bl = new QVBoxLayout(box);
        bl->addWidget(new KitSpinner(24, AppColors::primary(), 2), 0, Qt::AlignCenter);
        body = box;
    } else if (!m_configured) {
        m_bodyText = m_sticker ? AppLang::t(QStringLiteral("Sticker non ancora disponibili")) : QStringLiteral("GIF non ancora disponibili");
    } else if (m_results.isEmpty()) {
        m_bodyText = AppLang::t(m_sticker ? QStringLiteral("Nessuno sticker") : QStringLiteral("Nessuna GIF"));
    } else {
        body = masonry(m_results, false);
    }
    // No widget was built in the cases that only set m_bodyText, so that text becomes the body. In
    // the others m_bodyText stays empty.
    if (!body) body = centredText(m_bodyText);
    m_bodyLayout->addWidget(body);
    // Emitted last, so a listener finds the new body and its text already in place.
    Q_EMIT shownChanged();
}
