/*
 * Shows, adds and deletes the client's progress photos, with physiquePhotosProvider as the one
 * source of what the gallery displays. The page listens to that provider and builds its whole body
 * anew from the value, error or loading state it reads. Uploading and deleting leave the page's
 * own list alone: they call the client service and then invalidate the provider, so changes arrive
 * through the listener. These flows are coroutines that can outlive the widget that started them,
 * so they hold it in a QPointer and test that after each wait before using it.
 */
#include "screens/client_progress_pages.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "screens/page_registry.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_surface_page.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/file_pickers.h"
#include "widgets/form_field.h"
#include "widgets/home/home_motion.h"
#include "widgets/home/home_panel.h"
#include "widgets/home/home_panel_bits.h"
#include "widgets/home/home_progress_tiles.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/sidebar_kit.h"

#include <QDate>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The Italian text is itself the translation key. It is decoded as UTF-8 because keys such as
// "Qualcosa è andato storto" hold letters outside ASCII.
QString ptext(const char* text) { return AppLang::t(QString::fromUtf8(text)); }

// A round tinted badge holding an icon.
class ProgressBadgeIcon : public QWidget {
public:
    // size is unscaled: px() is applied here for the widget and pxF() in paintEvent for the glyph,
    // so callers must not scale it beforehand.
    ProgressBadgeIcon(AppGlyph glyph, QColor ink, double size) : m_glyph(glyph), m_ink(std::move(ink)), m_size(size) {
        setFixedSize(px(size), px(size));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(m_ink, ClientColors::isLight() ? 0.10 : 0.14));
        p.drawEllipse(QRectF(rect()));
        // The glyph takes 42% of the badge and is centred: for a size of 64 at a scale of 1 it is
        // 26.88 px wide, with 18.56 px left on each side.
        const double s = pxF(m_size * 0.42);
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_glyph, m_ink);
    }

private:
    AppGlyph m_glyph;
    QColor m_ink;
    double m_size;
};

// The centred message of a page without content: icon, title, line and an action.
QWidget* progressEmptyState(AppGlyph icon, const QString& title, const QString& body, QWidget* action, const QString& name) {
    // action may be null; otherwise the layout hands it to the box, which then owns it. The error
    // state is built here too, with its retry button as the action.
    auto* box = new QWidget();
    box->setObjectName(name);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(px(24), px(48), px(24), px(24));
    column->setSpacing(0);
    auto* circle = new ProgressBadgeIcon(icon, AppColors::primary(), 64);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addSpacing(px(16));
    auto* head = ui::text(title, ui::TextStyle::of(17, 800, home_ink::primary()));
    head->setAlignment(Qt::AlignCenter);
    column->addWidget(head);
    column->addSpacing(px(6));
    auto* line = ui::text(body, ui::TextStyle::of(13.5, 400, home_ink::secondary()));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addWidget(line);
    if (action) {
        column->addSpacing(px(20));
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return box;
}

QWidget* progressLoadingState(const QString& name) {
    auto* box = new QWidget();
    box->setObjectName(name);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, px(80), 0, 0);
    column->addWidget(new KitSpinner(28, AppColors::primary(), 2.5), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QWidget* progressErrorState(const QString& text, std::function<void()> retry, const QString& name) {
    auto* again = new AppActionButton(ptext("Riprova"), std::move(retry), AppActionVariant::primary);
    // The button's object name is derived from the state's: "photosError" gives
    // "photosErrorRetry".
    again->setObjectName(name + QStringLiteral("Retry"));
    return progressEmptyState(AppIcons::cloudWarning, ptext("Qualcosa è andato storto"), text, again, name);
}

}  // namespace

// --- the physique photo --------------------------------------------------------------

QCoro::Task<void> takePhysiquePhoto(QWidget* context, core::ProviderContainer& container) {
    // The widget may be destroyed while the sheet is open or the upload runs, so only self is used
    // after the first wait. The container is held by reference and must outlive the whole flow.
    QPointer<QWidget> self(context);
    core::ProviderContainer& c = container;
    enum Source { camera = 1, gallery = 2 };
    std::function<QWidget*(const DialogRoute<int>&)> build = [](const DialogRoute<int>& route) -> QWidget* {
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("physiqueSourceSheet"));
        auto* column = new QVBoxLayout(sheet);
        column->setContentsMargins(px(16), px(18), px(16), px(18));
        column->setSpacing(px(4));
        column->addWidget(ui::text(ptext("Foto Fisico"), ui::TextStyle::of(17, 800, ClientColors::textPrimary())));
        column->addSpacing(px(8));
        SidebarNavItem::Options cam;
        cam.glyph = AppIcons::camera;
        auto* shoot = new SidebarNavItem(ptext("Scatta Foto"), false, [route] { route.pop(camera); }, cam);
        shoot->setObjectName(QStringLiteral("physiqueCamera"));
        SidebarNavItem::Options gal;
        gal.glyph = AppIcons::gallery;
        auto* pick = new SidebarNavItem(ptext("Galleria"), false, [route] { route.pop(gallery); }, gal);
        pick->setObjectName(QStringLiteral("physiqueGallery"));
        column->addWidget(shoot);
        column->addWidget(pick);
        return sheet;
    };
    AppSheetOptions options;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    const QColor background = ClientColors::surface();
    const std::optional<int> source = co_await showAppBottomSheet<int>(context, std::move(build), background, options);
    // Only whether a choice was made counts from here on, not which one. An empty result ends the
    // flow without a message, as do a cancelled picker and a file without bytes below.
    if (!source || !self) co_return;
    // No camera on the desktop: both sources pick a picture file.
    const std::optional<PickedMedia> picked = pickImageCompat(85, 1280);
    if (!picked || !self) co_return;
    if (picked->bytes.isEmpty()) co_return;
    // The day of saving, not the day the picture was taken. It goes both into the file name, such
    // as "physique_2026-12-05.jpg", and to the service as the photo's date, so two photos saved on
    // one day share a name.
    const QString date = core::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    try {
        auto service = c.read(clientServiceProvider);
        co_await service->uploadPhysiquePhotoBytes(picked->bytes, QStringLiteral("physique_") + date + QStringLiteral(".jpg"), date);
        // Done without testing self: the new photo must reach whoever shows the list even if the
        // widget that started the upload is gone. Only the toast needs the widget.
        c.invalidate(physiquePhotosProvider);
        if (self) showAppToast(self, ptext("Foto fisico salvata!"));
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[HomeScreen] physique photo not saved: ") + QString::fromUtf8(e.what()));
        if (self) showAppToast(self, ptext("Errore nel salvare la foto"), ToastOptions::errorIf(true));
    }
}

// --- the photo gallery -----------------------------------------------------------------

namespace {

// The photos side by side, three to a row from 560 px (two below), each
// 3 : 4 with its date under it.
class ProgressPhotoGrid : public QWidget {
public:
    // Takes ownership of the tiles by making them children. There is no layout: resizeEvent places
    // them, and their order in the list is their order on screen, row by row.
    explicit ProgressPhotoGrid(QList<QWidget*> tiles) : m_tiles(std::move(tiles)) {
        setObjectName(QStringLiteral("photosGrid"));
        for (QWidget* tile : m_tiles) tile->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    // Must agree with resizeEvent, which is why both go through cells() and tileHeight(). At a
    // scale of 1, 7 tiles in 600 px make 3 columns of 192 px, (7 + 2) / 3 = 3 rows of 256 + 26 =
    // 282 px, and 3 * 282 + 2 * 12 = 870 px in all.
    int heightForWidth(int w) const override {
        const auto [cols, cell] = cells(w);
        const int rows = (int(m_tiles.size()) + cols - 1) / cols;
        // Without the test for zero rows an empty grid would ask for a height of minus one gap.
        return rows == 0 ? 0 : rows * tileHeight(cell) + (rows - 1) * px(12);
    }
    QSize sizeHint() const override { return QSize(px(600), heightForWidth(px(600))); }

protected:
    void resizeEvent(QResizeEvent*) override {
        const auto [cols, cell] = cells(width());
        for (int i = 0; i < m_tiles.size(); ++i) {
            const int r = i / cols, col = i % cols;
            // The column offset is cut to whole pixels only after multiplying, so fractions do not
            // add up across a row: at 602 px the third tile starts at 2 * 204.67 = 409, not at 2 *
            // 204 = 408.
            m_tiles[i]->setGeometry(int(col * (cell + px(12))), r * (tileHeight(cell) + px(12)), int(cell), tileHeight(cell));
        }
    }

private:
    // The gaps are taken off before dividing, so the columns and the gaps between them fill the
    // width exactly. There are at least two columns, so the divisions by cols are sound.
    std::pair<int, double> cells(int w) const {
        const int cols = w >= px(560) ? 3 : 2;
        return {cols, (w - (cols - 1) * px(12)) / double(cols)};
    }
    // A 3 : 4 picture plus a fixed strip that holds the tile's 6 px spacing and its date line.
    // Changing either in progressPhotoTile() calls for a matching change here, or the picture
    // loses its proportions.
    static int tileHeight(double cell) { return int(cell * 4 / 3) + px(26); }
    QList<QWidget*> m_tiles;
};

QWidget* progressPhotoTile(const QJsonObject& photo) {
    auto* tile = new QWidget();
    tile->setObjectName(QStringLiteral("photoTile"));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    NetImageOptions o;
    o.url = photo.value(QStringLiteral("photo_url")).toString();
    o.size = NetImageSize::feed;
    o.radius = 14;
    o.background = ClientColors::fg(0.05);
    auto* image = new NetImage(o, nullptr, new ProgressBadgeIcon(AppIcons::gallery, home_ink::tertiary(), 44));
    // With the stretch below, the picture takes all the height that the date line leaves. The grid
    // sets the tile's size, so the image's own dimensions do not matter to the layout.
    image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(image, 1);
    auto* date = homeElided(physiquePhotoDateLabel(photo.value(QStringLiteral("photo_date")).toString()),
                            ui::TextStyle::of(12.5, 600, home_ink::secondary()));
    date->setObjectName(QStringLiteral("photoTileDate"));
    column->addWidget(date);
    return tile;
}

}  // namespace

// The frame has to exist before the listener and the first rebuild(), since rebuild() puts its
// result into it. The listener ignores the value it is given and lets rebuild() read the provider,
// so the first fill and later changes take the same path.
PhotosGalleryPage::PhotosGalleryPage(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("photosGalleryPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* add = new AppActionButton(ptext("Aggiungi foto"), [this] { takePhysiquePhoto(this, m_container); },
                                    AppActionVariant::primary);
    add->setObjectName(QStringLiteral("photosAdd"));
    add->setIcon(AppIcons::camera);
    m_frame = new ClientSurfacePage(ptext("Foto progressi"), ptext("I tuoi cambiamenti, foto dopo foto"), {add}, this);
    root->addWidget(m_frame);
    container.listen(physiquePhotosProvider, this, [this](const core::AsyncValue<QJsonObject>&) { rebuild(); });
    rebuild();
}

// Sets m_state together with the body, so the two always describe the same reading. m_photos is
// refilled only when there is a value; in the loading and error states it keeps the last list.
void PhotosGalleryPage::rebuild() {
    const core::AsyncValue<QJsonObject> v = m_container.read(physiquePhotosProvider);
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(14));
    // Tested before the error, so a reading that carries both a value and an error still shows the
    // photos.
    if (v.hasValue()) {
        m_photos.clear();
        // Entries that are not objects or have no address to load are left out, so the count shown
        // is that of the tiles. A missing "photos" key reads as an empty array and leads to the
        // empty state.
        for (const QJsonValue& p : v.value().value(QStringLiteral("photos")).toArray())
            if (p.isObject() && !p.toObject().value(QStringLiteral("photo_url")).toString().isEmpty()) m_photos.append(p.toObject());
        // Newest first; the dates are "YYYY-MM-DD…", so text order is date order.
        std::stable_sort(m_photos.begin(), m_photos.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(QStringLiteral("photo_date")).toString() > b.value(QStringLiteral("photo_date")).toString();
        });
        if (m_photos.isEmpty()) {
            m_state = QStringLiteral("empty");
            auto* first = new AppActionButton(ptext("Scatta la prima foto"), [this] { takePhysiquePhoto(this, m_container); },
                                              AppActionVariant::primary);
            first->setObjectName(QStringLiteral("photosFirst"));
            column->addWidget(progressEmptyState(AppIcons::gallery, ptext("Nessuna foto ancora"),
                                         ptext("Una foto al mese, stessa luce e stessa posa: così vedrai davvero i cambiamenti."),
                                         first, QStringLiteral("photosEmpty")));
        } else {
            m_state = QStringLiteral("photos");
            auto* count = homeElided(AppLang::tArgs(QStringLiteral("{n} foto"), {{"n", int(m_photos.size())}}),
                                     ui::TextStyle::of(13, 600, home_ink::secondary()));
            count->setObjectName(QStringLiteral("photosCount"));
            column->addWidget(count);
            QList<QWidget*> tiles;
            for (const QJsonObject& photo : m_photos) {
                // The tile keeps its own copy, because m_photos is cleared and refilled by the
                // next rebuild.
                const QJsonObject one = photo;
                auto* pressable = new Pressable(progressPhotoTile(photo), [this, one] { openPhoto(one); }, 0.98);
                tiles << pressable;
            }
            column->addWidget(new ProgressPhotoGrid(tiles));
        }
    } else if (v.hasError()) {
        m_state = QStringLiteral("error");
        column->addWidget(progressErrorState(ptext("Impossibile caricare le foto."),
                                     [this] { m_container.invalidate(physiquePhotosProvider); },
                                     QStringLiteral("photosError")));
    } else {
        m_state = QStringLiteral("loading");
        column->addWidget(progressLoadingState(QStringLiteral("photosLoading")));
    }
    column->addStretch(1);
    m_frame->setBody(body);
}

// The photo is taken by value because a rebuild can delete the tile, and the copy in its callback,
// while the viewer is open. The viewer answers true for delete and false for close; an empty
// answer counts as close.
QCoro::Task<void> PhotosGalleryPage::openPhoto(QJsonObject photo) {
    QPointer<PhotosGalleryPage> self(this);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("photoViewer"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    NetImageOptions o;
    o.url = photo.value(QStringLiteral("photo_url")).toString();
    o.size = NetImageSize::full;
    o.fit = NetImageFit::contain;
    o.radius = 12;
    o.background = ClientColors::fg(0.04);
    auto* image = new NetImage(o);
    image->setMinimumSize(px(360), px(480));
    column->addWidget(image, 1);
    // deletePhoto() turns the id into a number without checking it, and a missing one would become
    // 0. The delete button is therefore offered only when the id really is a number.
    const bool canDelete = photo.value(QStringLiteral("id")).isDouble();
    AppDialogOptions<bool> options;
    options.actionsBuilder = [canDelete](const DialogRoute<bool>& route) {
        QList<QWidget*> actions;
        if (canDelete) {
            auto* del = new AppActionButton(ptext("Elimina"), [route] { route.pop(true); }, AppActionVariant::danger);
            del->setObjectName(QStringLiteral("photoDelete"));
            actions << del;
        }
        auto* close = new AppActionButton(ptext("Chiudi"), [route] { route.pop(false); }, AppActionVariant::neutral);
        close->setObjectName(QStringLiteral("photoClose"));
        actions << close;
        return actions;
    };
    const QString title = physiquePhotoDateLabel(photo.value(QStringLiteral("photo_date")).toString());
    const std::optional<bool> remove = co_await showAppDialog<bool>(this, title, content, std::move(options));
    if (!self || !remove || !*remove) co_return;
    // Reached once the viewer has given its answer, so the confirmation is a second, separate
    // question.
    co_await deletePhoto(photo);
}

QCoro::Task<void> PhotosGalleryPage::deletePhoto(QJsonObject photo) {
    QPointer<PhotosGalleryPage> self(this);
    // Taken before the first wait, so that the steps after the service call do not go through
    // this, which may be gone by then.
    core::ProviderContainer& c = m_container;
    ConfirmDialogOptions ask;
    ask.confirmLabel = ptext("Elimina");
    ask.danger = true;
    const std::optional<bool> sure =
        co_await showConfirmDialog(this, ptext("Eliminare la foto?"), ptext("La foto verrà rimossa dai tuoi progressi."), ask);
    if (!self || !sure || !*sure) co_return;
    try {
        auto service = c.read(clientServiceProvider);
        // JSON numbers are doubles, so the id is exact only up to 2^53.
        co_await service->deletePhysiquePhoto(qint64(photo.value(QStringLiteral("id")).toDouble()));
        // Skipped when the service throws: the list stays as it was and only the error toast
        // appears.
        c.invalidate(physiquePhotosProvider);
        if (self) showAppToast(self, ptext("Foto eliminata"));
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Progress] photo not deleted: ") + QString::fromUtf8(e.what()));
        if (self) showAppToast(self, ptext("Impossibile eliminare la foto"), ToastOptions::errorIf(true));
    }
}

// --- registration --------------------------------------------------------------------

namespace {

// The constant exists for its initializer, which registers the page during static initialization,
// before main() in an ordinary program. The page is created without a parent, so whoever asks the
// registry for it has to take ownership.
const bool progressPagesRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("PhotosGallery"),
                               [](const PageArgs& args) -> QWidget* { return new PhotosGalleryPage(args.container); });
    return true;
}();

}  // namespace
