/*
 * Shows the client's progress photos as a grid grouped by month and lets them be opened, filtered,
 * selected, compared, added and deleted. loadPhotos() fetches the list into m_photos, and
 * rebuildBody() builds a fresh body from that list, the filter and the selection. Taps and long
 * presses travel from a tile through the grid's callbacks to the page, which changes its state
 * first and then rebuilds the header, body or selection bar from it. The coroutines hold a
 * QPointer to the page and test it after a wait before they touch members again, because the page
 * can close meanwhile.
 */
#include "widgets/progress/photos_gallery_page.h"
#include "core/background_pool.h"
#include "widgets/progress/photo_viewer.h"
#include "widgets/progress/photo_compare_view.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/client_service.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/media/camera_scanner.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/file_pickers.h"
#include "widgets/form_field.h"
#include "widgets/home_panel_bits.h"
#include "widgets/layout.h"
#include "widgets/long_press.h"
#include "widgets/network_image.h"
#include "widgets/shell/sidebar_kit.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QMetaType>
#include <stdexcept>
#include <QSignalBlocker>
#include <cmath>
#include <numbers>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

// Has to stand at global scope, outside the anonymous namespace below, and before the first place
// that puts a PhotoFilter into a QVariant.
Q_DECLARE_METATYPE(PhotoFilter)

namespace {

// The Italian text itself is the key handed to the translation. It is decoded as UTF-8 because
// some of the texts carry accents, such as "verrà" in the delete question.
QString galleryText(const char* text) { return AppLang::t(QString::fromUtf8(text)); }

// Reads the base address anew on each call, so nothing here holds on to an old one. The grid, the
// viewer and the comparison are all given this same function.
QString galleryResolve(const QString& value) { return resolvePhotoUrl(ApiConfig::baseUrl(), value); }

// A five-pointed star in a box.
QPainterPath galleryStar(const QRectF& box) {
    // The radius comes from the box's width alone; the height merely places the centre, so callers
    // pass a square.
    QPainterPath path;
    const QPointF c = box.center();
    const double outer = box.width() / 2, inner = outer * 0.45;
    // Ten corners, outer and inner in turn. A box 16 wide gives radii 8 and 3.6. The first angle
    // is -90 degrees, which points up because y grows downward, and each step adds 36 degrees.
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF p(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0) path.moveTo(p);
        else path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// What lies over a tile's picture: the tint of a selected tile, the day,
// the tag, the favourite star and, while selecting, the selection circle.
class PhotoTileOverlay : public QWidget {
public:
    // The texts and the favourite flag are fixed for the overlay's life; a changed photo gets a
    // new tile with a new overlay. What changes afterwards is the selection state.
    PhotoTileOverlay(QString day, QString tag, bool favourite, QWidget* parent)
        : QWidget(parent), m_day(std::move(day)), m_tag(std::move(tag)), m_favourite(favourite) {
        // The overlay covers the whole tile, so without this it would take the presses that
        // PhotoTile needs for its tap and long press.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The grid calls this for its whole set of tiles after one toggle; the early return keeps the
    // unchanged ones from repainting.
    void setSelection(bool selecting, bool selected) {
        if (selecting == m_selecting && selected == m_selected) return;
        m_selecting = selecting;
        m_selected = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        // The rounded corners: the page's background over the picture's corners
        // (cheaper to lay out than a mask on every tile).
        QPainterPath corners;
        // With the odd-even rule the area inside both shapes counts twice and stays unpainted, so
        // the fill reaches just the four corners. The trick needs the page behind to have this
        // same background colour.
        corners.setFillRule(Qt::OddEvenFill);
        corners.addRect(r);
        corners.addRoundedRect(r, pxF(10), pxF(10));
        p.fillPath(corners, ClientColors::background());
        // Clipped to the same rounded shape, otherwise the tint would spill over the corners
        // painted a moment ago.
        if (m_selecting && m_selected) {
            QPainterPath clip;
            clip.addRoundedRect(r, pxF(10), pxF(10));
            p.fillPath(clip, colors::withAlpha(AppColors::primary(), 0.25));
        }
        QFont f = font();
        // Never below 9 pixels, so the day and the tag stay readable at a small scale.
        f.setPixelSize(std::max(9, px(11)));
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        const QFontMetricsF fm(f);
        const double pad = pxF(6), h = fm.height() + pxF(4);
        // The left limit for the tag. It starts at the padding, so a photo without a day leaves
        // the tag the full row, and moves behind the day's box when there is one.
        double dayRight = r.left() + pad;
        if (!m_day.isEmpty()) {
            const QRectF box(r.left() + pad, r.bottom() - pad - h, fm.horizontalAdvance(m_day) + pxF(10), h);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 140));
            p.drawRoundedRect(box, pxF(5), pxF(5));
            p.setPen(Qt::white);
            p.drawText(box, Qt::AlignCenter, m_day);
            dayRight = box.right() + pxF(4);
        }
        if (!m_tag.isEmpty()) {
            // The tag gets what the day leaves free. On a tile 120 wide at scale 1 with a day box
            // of 50, dayRight is 6 + 50 + 4 = 60 and room is 120 - 6 - 60 = 54, of which 44 is for
            // the letters. With 18 or less the tag is left out.
            const double room = r.right() - pad - dayRight;
            // On a narrow tile room can be smaller than the inner padding, even negative; the
            // lower bound keeps the width given to the elision at 0 or more.
            const QString shown = fm.elidedText(m_tag, Qt::ElideRight, std::max(0.0, room - pxF(10)));
            if (!shown.isEmpty() && room > pxF(18)) {
                // The box shrinks to a short tag and stays anchored to the right edge; a long one
                // is held to the room, so it can't run into the day.
                const double w = std::min(room, fm.horizontalAdvance(shown) + pxF(10));
                const QRectF box(r.right() - pad - w, r.bottom() - pad - h, w, h);
                p.setPen(Qt::NoPen);
                p.setBrush(AppColors::primary());
                p.drawRoundedRect(box, pxF(5), pxF(5));
                p.setPen(Qt::white);
                p.drawText(box, Qt::AlignCenter, shown);
            }
        }
        // The star gives way while selecting, so the tile then shows one mark in its top row, the
        // circle.
        if (!m_selecting && m_favourite) {
            const double s = pxF(16);
            const QPainterPath star = galleryStar(QRectF(r.left() + pad, r.top() + pad, s, s));
            p.setPen(QPen(QColor(0, 0, 0, 70), pxF(1)));
            p.setBrush(AppColors::primary());
            p.drawPath(star);
        }
        if (m_selecting) {
            const double s = pxF(22);
            const QRectF circle(r.right() - pad - s, r.top() + pad, s, s);
            p.setPen(QPen(Qt::white, pxF(1.2)));
            p.setBrush(m_selected ? AppColors::primary() : QColor(0, 0, 0, 102));
            p.drawEllipse(circle);
            if (m_selected) {
                QPen tick(Qt::white, pxF(2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                p.setPen(tick);
                // The tick's corners are fractions of the circle's side. With s = 22 they lie at
                // about (6.2, 11.4), (9.7, 15.0) and (16.1, 7.9) from its top left.
                const QPointF o = circle.topLeft();
                QPainterPath mark;
                mark.moveTo(o + QPointF(s * 0.28, s * 0.52));
                mark.lineTo(o + QPointF(s * 0.44, s * 0.68));
                mark.lineTo(o + QPointF(s * 0.73, s * 0.36));
                // drawPath() also fills an open path with the current brush; the tick should be a
                // stroke and nothing more.
                p.setBrush(Qt::NoBrush);
                p.drawPath(mark);
            }
        }
    }

private:
    QString m_day, m_tag;
    bool m_favourite;
    bool m_selecting = false, m_selected = false;
};

// One photo of the grid: the thumbnail (cover fit) and its overlay; a tap
// and a long press call back with the photo. Without a picture it reacts to nothing.
class PhotoTile : public QWidget {
public:
    // The tile is made without a parent; PhotoGridBody gives it one right after building its list
    // of tiles.
    PhotoTile(QJsonObject photo, const std::function<QString(const QString&)>& resolve, std::function<void(const QJsonObject&)> onTap,
              std::function<void(const QJsonObject&)> onHold)
        : m_photo(std::move(photo)), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("photoTile"));
        const QString url = resolve(m_photo.value(QStringLiteral("photo_url")).toString());
        // This flag decides about the pointer cursor, the long press, the tap and the placeholder
        // mark, so a photo without an address is drawn but does not react.
        m_hasPicture = !url.isEmpty();
        NetImageOptions o;
        o.memoryOnly = true;  // a body-progress photo never reaches the disk cache
        // The option stays unset instead of holding an empty address.
        if (m_hasPicture) o.url = url;
        o.size = NetImageSize::thumb;
        o.fit = NetImageFit::cover;
        o.background = ClientColors::fg(0.05);
        m_image = new NetImage(o, this);
        // The press has to reach the tile itself, as with the overlay.
        m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Created after the picture, because later siblings are stacked above earlier ones. The
        // other way round the picture would hide the day, the tag and the circle.
        m_overlay = new PhotoTileOverlay(photoDayShort(m_photo), photoTagOf(m_photo), photoIsFavourite(m_photo), this);
        if (m_hasPicture) {
            setCursor(Qt::PointingHandCursor);
            // The handler carries its own copy of the photo: the call can lead to
            // longPressPhoto(), whose rebuild discards this tile.
            const QJsonObject held = m_photo;
            installLongPress(this, [onHold, held](QPoint) {
                if (onHold) onHold(held);
            });
        }
        setAccessibleName(photoDayShort(m_photo));
    }
    const QJsonObject& photo() const { return m_photo; }
    // Empty when the photo carries no usable id. Such a tile can be shown but can't be selected,
    // since the selection is a list of ids.
    std::optional<qint64> id() const { return photoIdOf(m_photo); }
    bool hasPicture() const { return m_hasPicture; }
    NetImage* image() const { return m_image; }
    void setSelection(bool selecting, bool selected) { m_overlay->setSelection(selecting, selected); }

protected:
    // Neither child sits in a layout, so both are sized by hand. The tile's own size comes from
    // PhotoGridBody::relayout().
    void resizeEvent(QResizeEvent*) override {
        m_image->setGeometry(rect());
        m_overlay->setGeometry(rect());
    }
    void paintEvent(QPaintEvent*) override {
        if (m_hasPicture) return;
        // No picture: a muted gallery mark on the faint fill.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = std::min(width(), height()) * 0.3;
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), AppIcons::gallery, ClientColors::fg(0.3));
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Only a left press on a tile with a picture arms the tap. The event is accepted either
        // way, so it does not travel on to the widgets behind.
        if (e->button() == Qt::LeftButton && m_hasPicture) m_pressed = true;
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A tap needs the press and the release on the same tile; sliding off before letting go
        // cancels it.
        const bool tap = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
        // Cleared before the callback runs, so the tile has finished with its own state by the
        // time the page reacts.
        m_pressed = false;
        e->accept();
        if (tap && m_onTap) {
            // A local copy, because the callback receives a reference and may cause a rebuild that
            // discards the tile holding m_photo.
            const QJsonObject photo = m_photo;
            m_onTap(photo);
        }
    }

private:
    QJsonObject m_photo;
    std::function<void(const QJsonObject&)> m_onTap;
    NetImage* m_image;
    PhotoTileOverlay* m_overlay;
    bool m_hasPicture = false;
    bool m_pressed = false;
};

// A small rounded pill with a faint fill and a hairline border (optional icon first).
class GalleryStatPill : public QWidget {
public:
    // The pill's width follows its label through the layout; the icon is no widget but is painted
    // in the left margin.
    GalleryStatPill(std::optional<AppGlyph> glyph, const QString& text, const QString& name) : m_glyph(glyph) {
        setObjectName(name);
        auto* row = new QHBoxLayout(this);
        // With an icon the left margin is 30: the icon is painted from 11 to 25, which leaves 5
        // before the text. Change these numbers together with the rectangle in paintEvent().
        row->setContentsMargins(px(glyph ? 30 : 12), px(6), px(12), px(6));
        m_label = ui::text(text, ui::TextStyle::of(12.5, 700, ClientColors::textPrimary()), this);
        m_label->setObjectName(name + QStringLiteral("Text"));
        row->addWidget(m_label);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moved in by half a pixel so that the one pixel border falls on whole pixels and isn't
        // cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(ClientColors::fg(0.10), 1));
        p.setBrush(ClientColors::fg(0.04));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        if (m_glyph) {
            const double s = pxF(14);
            paintGlyph(p, QRectF(pxF(11), (height() - s) / 2, s, s), *m_glyph, ClientColors::textSecondary());
        }
    }

private:
    std::optional<AppGlyph> m_glyph;
    QLabel* m_label;
};

// A funnel of three lines, shorter downward.
void paintFilterMark(QPainter& p, const QRectF& box, const QColor& ink) {
    // An eighth of the box's height, but at least 1.5, so the lines don't fade away in a small
    // box.
    p.setPen(QPen(ink, std::max(1.5, box.height() / 8), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        // Each line is 18 % of the width shorter per side than the one above. A box of 12 gives
        // lengths 12, 7.68 and 3.36 at heights 2.4, 6 and 9.6.
        const double inset = box.width() * 0.18 * i;
        const double y = box.top() + box.height() * (0.2 + 0.3 * i);
        p.drawLine(QPointF(box.left() + inset, y), QPointF(box.right() - inset, y));
    }
}

// "Filtri": tinted with the accent while a filter is on.
class GalleryFilterEntry : public KitPressable {
public:
    // The active state is fixed here. PhotosGalleryPage::setFilter() rebuilds the body, which
    // makes a new entry with the new state, so no setter is needed.
    GalleryFilterEntry(bool active, std::function<void()> onTap) : m_active(active) {
        setObjectName(QStringLiteral("photosFilterEntry"));
        setOnPressed(std::move(onTap));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(galleryText("Filtri"));
        m_text = galleryText("Filtri");
    }
    bool filterOn() const { return m_active; }
    // The 44 is made of the 30 before the text, where the mark stands, and 14 after it. The font
    // must match the one in paintEvent(), or the text would be cut off or leave a gap.
    QSize sizeHint() const override {
        QFont f = font();
        f.setPixelSize(px(12.5));
        f.setWeight(QFont::Bold);
        return QSize(int(QFontMetricsF(f).horizontalAdvance(m_text)) + px(44), px(30));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = m_active ? AppColors::primary() : ClientColors::textPrimary();
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(m_active ? colors::withAlpha(AppColors::primary(), 0.5) : ClientColors::fg(0.12), 1));
        p.setBrush(m_active ? colors::withAlpha(AppColors::primary(), 0.12) : ClientColors::fg(0.04));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        paintFilterMark(p, QRectF(pxF(12), (height() - pxF(12)) / 2, pxF(12), pxF(12)), ink);
        QFont f = font();
        f.setPixelSize(px(12.5));
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(QRectF(pxF(30), 0, width() - pxF(30), height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    bool m_active;
    QString m_text;
};

// A rounded text chip: accent with white text when selected, else faint with a hairline.
class GalleryChip : public KitPressable {
public:
    // A chip doesn't select itself when pressed. It calls back, and the sheet's refresh then sets
    // the state of the whole row from the draft.
    GalleryChip(const QString& label, bool selected, std::function<void()> onTap) : m_label(label), m_selected(selected) {
        setObjectName(QStringLiteral("photoChip"));
        setOnPressed(std::move(onTap));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(label);
        // The state is repeated as a dynamic property so it can be read from a plain QWidget;
        // setSelected() keeps the two in step.
        setProperty("selected", selected);
    }
    QString label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) {
        if (selected == m_selected) return;
        m_selected = selected;
        setProperty("selected", selected);
        update();
    }
    // The text is centred, so the 28 gives 14 on either side. It is measured with the same font
    // that paints it.
    QSize sizeHint() const override {
        return QSize(int(QFontMetricsF(chipFont()).horizontalAdvance(m_label)) + px(28), px(32));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // A selected chip is a solid accent shape; the hairline belongs to the faint, unselected
        // look.
        p.setPen(m_selected ? QPen(Qt::NoPen) : QPen(ClientColors::fg(0.12), 1));
        p.setBrush(m_selected ? AppColors::primary() : ClientColors::fg(0.04));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(chipFont());
        p.setPen(m_selected ? QColor(Qt::white) : ClientColors::textPrimary());
        p.drawText(r, Qt::AlignCenter, m_label);
    }

private:
    QFont chipFont() const {
        QFont f = font();
        f.setPixelSize(px(12.5));
        f.setWeight(QFont::Bold);
        return f;
    }
    QString m_label;
    bool m_selected;
};

// Returns a box without a parent: the caller must put it into a layout, which then owns it
// together with the chips.
QWidget* galleryChipRow(const QList<GalleryChip*>& chips) {
    auto* box = new QWidget();
    auto* flow = new WrapLayout(px(8), px(8), box);
    flow->setContentsMargins(0, 0, 0, 0);
    for (GalleryChip* chip : chips) flow->addWidget(chip);
    return box;
}

QLabel* gallerySmallCaps(const QString& text) {
    return ui::text(text, ui::TextStyle::of(11.5, 800, ClientColors::textSecondary()));
}

// Shown as they stand and not translated, because the same text goes to the server as the photo's
// category. A translated value would split one category by language.
const char* const kGalleryPresetTags[] = {"FRONT", "SIDE", "BACK", "INIZIO", "PROGRESSO"};

}  // namespace

// --- the grid ------------------------------------------------------------------------------------

PhotoGridBody::PhotoGridBody(QList<PhotoMonthGroup> groups, std::function<QString(const QString&)> resolve,
                             std::function<void(const QJsonObject&)> onTap, std::function<void(const QJsonObject&)> onHold,
                             QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("photosGrid"));
    // Three lists are filled in step: one header and one size per month, and a flat run of tiles
    // over all months. Months of 5 and 3 photos give sizes 5, 3 and tiles 0 to 4 and 5 to 7;
    // heightForWidth() and relayout() count on this order.
    for (const PhotoMonthGroup& g : groups) {
        auto* header = ui::text(photoMonthHeader(g.month, int(g.photos.size())), ui::TextStyle::of(12.5, 800, ClientColors::textSecondary()), this);
        header->setObjectName(QStringLiteral("photosMonthHeader"));
        m_headers.append(header);
        for (const QJsonObject& photo : g.photos) m_tiles.append(new PhotoTile(photo, resolve, onTap, onHold));
        m_groupSizes.append(int(g.photos.size()));
    }
    // The tiles were made without a parent. This makes the grid their owner and their coordinate
    // system.
    for (QWidget* t : m_tiles) t->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A column change: the tiles grow or shrink to their new side on the program's clock.
    m_resize = new ClockTween(this, 280, [this](double t) {
        // A value of -1 means that no change is running. The target side is asked for in each
        // frame, so a window resized midway still ends at the right size. From 140 to 190, half
        // way gives 165; at the end the mark goes back to -1 and the exact column count takes
        // over.
        m_shownSide = t >= 1.0 ? -1.0 : m_fromSide + (tileSide() - m_fromSide) * t;
        relayout();
    });
}

// The side on screen right now: the running value during a change, else the one that follows from
// width and columns.
double PhotoGridBody::shownSide() const { return m_shownSide >= 0 ? m_shownSide : tileSide(); }

QStringList PhotoGridBody::headers() const {
    QStringList out;
    for (QLabel* h : m_headers) out << h->text();
    return out;
}

// The target side for the present width, without regard to a running change.
int PhotoGridBody::tileSide() const { return photoTileSide(width(), m_cols); }

void PhotoGridBody::setColumns(int columns) {
    if (columns == m_cols) return;
    // Must be read before m_cols changes, since the resting side is computed from it. During a
    // running change it gives the side reached so far, so a second change goes on from there
    // without a jump.
    const double from = shownSide();
    m_cols = columns;
    // Another column count means another height, so the surrounding layout has to ask again.
    updateGeometry();
    // A grid not yet on screen is laid out at once. This is the case of a new grid from
    // rebuildBody(), which gets the stored column count before it is shown and so doesn't animate.
    if (!isVisible() || width() <= 0) {
        relayout();
        return;
    }
    m_fromSide = from;
    m_resize->restart();
}

// Sets the marks on the tiles and then lays them out again. The caller must set each tile's
// "shrunk" property before this call, because relayout() reads it and nothing here updates it.
void PhotoGridBody::setSelection(bool selecting, const QList<qint64>& selected) {
    for (QWidget* w : m_tiles) {
        auto* tile = static_cast<PhotoTile*>(w);
        const std::optional<qint64> id = tile->id();
        // A photo without an id counts as unselected.
        tile->setSelection(selecting, id && selected.contains(*id));
    }
    relayout();
}

// Uses the final side and column count even while a change is running, so the page gets its new
// height at once. The sums must match those in relayout(), otherwise the last rows are cut off or
// a gap stays below them.
int PhotoGridBody::heightForWidth(int width) const {
    const int side = photoTileSide(width, m_cols);
    const int gap = px(8);
    int h = 0;
    for (int i = 0; i < m_headers.size(); ++i) {
        if (i > 0) h += px(12);
        h += m_headers.at(i)->sizeHint().height() + px(8);
        // Division rounded up: 7 photos in 3 columns give (7 + 2) / 3 = 3 rows, with two gaps
        // between them.
        const int rows = (m_groupSizes.at(i) + m_cols - 1) / m_cols;
        h += rows * side + std::max(0, rows - 1) * gap;
    }
    return h;
}

// The height depends on the width, so the hint is worked out for one nominal width of 600.
QSize PhotoGridBody::sizeHint() const { return QSize(px(600), heightForWidth(px(600))); }

void PhotoGridBody::resizeEvent(QResizeEvent*) { relayout(); }

// Places headers and tiles by hand. It runs for each new size, each frame of a column change and
// each new selection, and it creates nothing, so repeated calls do no harm.
void PhotoGridBody::relayout() {
    const int gap = px(8);
    // While the side runs to its new value the rows hold as many tiles as fit, as they will at the end.
    const int side = int(std::lround(shownSide()));
    // Adding one gap to the width makes up for the last tile of a row, which has none after it.
    // With width 600, gap 8 and side 140 that is 608 / 148, so 4 tiles. The lower bounds prevent a
    // division by zero and a row of none.
    const int perRow = m_shownSide >= 0 ? std::max(1, (width() + gap) / std::max(1, side + gap)) : m_cols;
    int y = 0, at = 0;
    for (int i = 0; i < m_headers.size(); ++i) {
        if (i > 0) y += px(12);
        QLabel* header = m_headers.at(i);
        const int hh = header->sizeHint().height();
        header->setGeometry(0, y, width(), hh);
        y += hh + px(8);
        const int n = m_groupSizes.at(i);
        // k counts inside the month and starts a new row there; at runs on through the flat list
        // of tiles across the months.
        for (int k = 0; k < n; ++k, ++at) {
            auto* tile = static_cast<PhotoTile*>(m_tiles.at(at));
            // Column is k modulo perRow, row is k divided by it: with 4 per row, photo 5 lands in
            // the second column of the second row.
            const QRect cell((k % perRow) * (side + gap), y + (k / perRow) * (side + gap), side, side);
            // While selecting, an unselected photo stands at 92 % of its cell.
            const bool small = tile->property("shrunk").toBool();
            // Whole number arithmetic: a side of 140 loses 5 pixels at each edge and is drawn 130
            // wide. The cell itself keeps its size, so the neighbours don't move.
            tile->setGeometry(small ? cell.adjusted(side * 4 / 100, side * 4 / 100, -side * 4 / 100, -side * 4 / 100) : cell);
        }
        const int rows = (n + perRow - 1) / perRow;
        y += rows * side + std::max(0, rows - 1) * gap;
    }
}

// --- the page ------------------------------------------------------------------------------------

PhotosGalleryPage::PhotosGalleryPage(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("photosGalleryPage"));
    // The page takes the keyboard focus itself for the Ctrl +/- keys, and the scroll area below is
    // set to refuse it so that they arrive here.
    setFocusPolicy(Qt::StrongFocus);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("photosScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the box inside fills itself, so the background painted by the page
    // shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_bodyBox = new QWidget();
    m_bodyBox->setAutoFillBackground(false);
    m_bodyLayout = new QVBoxLayout(m_bodyBox);
    m_bodyLayout->setContentsMargins(px(16), px(4), px(16), 0);
    m_bodyLayout->setSpacing(0);
    m_scroll->setWidget(m_bodyBox);
    ui::clearScrollArea(m_scroll);
    // Touchpad gestures over the grid are delivered to the viewport; the filter hands them on to
    // the page's event().
    m_scroll->viewport()->installEventFilter(this);
    rebuildHeader();
    m_root->addWidget(m_scroll, 1);
    // Read before the first body is built, so the grid starts with the stored column count. The
    // value is bounded again because a stored number may lie outside the range; without a store
    // the default stays.
    if (auto p = prefs())
        if (const std::optional<qint64> stored = p->getInt(QString::fromLatin1(kPhotoColumnsPref))) m_cols = boundedPhotoColumns(*stored);
    m_pinchBase = m_cols;
    rebuildBody();
    // Every new value of the shared list (a change made elsewhere too) reloads the page's own.
    QPointer<PhotosGalleryPage> self(this);
    // Our own uploads and deletions invalidate this provider too, so a reload can be asked for
    // twice. loadPhotos() copes with that through its generation number and its comparison with
    // the present list.
    container.listen(physiquePhotosProvider, this, [self](const core::AsyncValue<QJsonObject>&) {
        if (self) self->loadPhotos();
    });
    // The task isn't awaited: a QCoro task starts at once and runs on when its handle is dropped.
    loadPhotos();
}

PhotosGalleryPage::~PhotosGalleryPage() = default;

// Reading the provider can throw. The callers then get nullptr, and the column count simply isn't
// loaded or stored.
std::shared_ptr<core::Prefs> PhotosGalleryPage::prefs() const {
    try {
        return m_container.read(prefsProvider);
    } catch (...) {
        return nullptr;
    }
}

// Names what is on screen, testing in the same order as rebuildBody(): a filter that matches
// nothing is told apart from a gallery without photos.
QString PhotosGalleryPage::shownState() const {
    if (m_loading) return QStringLiteral("loading");
    if (m_photos.isEmpty()) return QStringLiteral("empty");
    return shownPhotos().isEmpty() ? QStringLiteral("filtered-empty") : QStringLiteral("photos");
}

void PhotosGalleryPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ClientColors::background());
}

void PhotosGalleryPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The inset depends on the window the page sits in, so it is read when the page is shown. With
    // an inset the page also keeps room at the bottom; without one both margins are 0.
    const int inset = px(TopBarInset::of(this));
    m_root->setContentsMargins(0, inset, 0, inset > 0 ? px(100) : 0);
    // Without the focus the grid's keys would do nothing until the first click.
    setFocus(Qt::OtherFocusReason);
}

// Fetches the list and applies it if it is still wanted. Failures end here with a log line, so
// callers may start it without waiting for it.
QCoro::Task<void> PhotosGalleryPage::loadPhotos() {
    QPointer<PhotosGalleryPage> self(this);
    // Each call takes the next number and compares it after the wait. If calls 4 and 5 overlap,
    // the answer to 4 is dropped, even when it arrives last.
    const quint64 generation = ++m_loadGeneration;
    // Stays empty when the request fails, which is different from a list without photos.
    std::optional<QList<QJsonObject>> photos;
    try {
        auto service = m_container.read(clientServiceProvider);
        QCoro::Task<QJsonObject> asking = service->getPhysiquePhotos();
        const QJsonObject answer = co_await std::move(asking);
        photos = readPhysiquePhotos(QJsonValue(answer));
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Photos] list not loaded: ") + QString::fromUtf8(e.what()));
    }
    // The first thing after the wait: if the page is gone, not even m_loadGeneration may be read.
    if (!self) co_return;
    // Overlapping reloads: only the newest is applied.
    if (generation != m_loadGeneration) co_return;
    // Remembered before the flag is cleared. The first answer has to replace the spinner whatever
    // it brings, so the later steps ask for it.
    const bool first = m_loading;
    m_loading = false;
    // The same list again (the shared list's own reload right after the
    // page's first, a refresh that changed nothing): the grid stays as it
    // is, and with it a press held on a tile and the scroll position.
    if (!first && photos && *photos == m_photos) co_return;
    // A failed reload leaves the old photos standing. If the first request fails, the list stays
    // empty and the body changes from the spinner to the empty state.
    if (photos) m_photos = *photos;
    if (photos || first) {
        // The selection keeps only the photos still there.
        QList<qint64> kept;
        // The outer loop runs over the selection, not the photos, so the ids keep the order in
        // which they were selected. deleteSelected() and openCompare() work in that order.
        for (qint64 id : m_selected)
            for (const QJsonObject& p : m_photos)
                if (photoIdOf(p) == id) {
                    kept.append(id);
                    break;
                }
        m_selected = kept;
        rebuildBody();
    }
}

// Builds a whole new header from m_selecting and m_selected and swaps it in. Call it after each
// change of these two, since the title and the buttons don't follow by themselves.
void PhotosGalleryPage::rebuildHeader() {
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("photosHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(px(12), px(12), px(16), px(10));
    row->setSpacing(px(8));
    QPointer<PhotosGalleryPage> self(this);
    AppIconButtonLook ghost;
    ghost.ghost = true;
    // While selecting, back means leaving the selection; the page itself closes on the next press.
    auto* back = new AppActionIconButton(AppIcons::arrowBack, [self] {
        if (!self) return;
        if (self->m_selecting) self->endSelection();
        else popRoute(self);
    }, ghost);
    back->setObjectName(QStringLiteral("photosBack"));
    back->setButtonSize(36);
    back->setAccessibleName(galleryText("Indietro"));
    row->addWidget(back);
    const QString title = m_selecting ? QString::number(m_selected.size()) + QStringLiteral(" selezionate") : galleryText("Progressi Foto");
    auto* label = homeElided(title, ui::TextStyle::of(20, 800, ClientColors::textPrimary()));
    label->setObjectName(QStringLiteral("photosTitle"));
    row->addWidget(label, 1);
    if (m_selecting) {
        auto* cancel = new AppActionIconButton(AppIcons::close, [self] {
            if (self) self->endSelection();
        }, ghost);
        cancel->setObjectName(QStringLiteral("photosCancelSelection"));
        cancel->setButtonSize(36);
        cancel->setTip(galleryText("Annulla"));
        row->addWidget(cancel);
    } else {
        auto* add = new AppActionButton(galleryText("Aggiungi"), [self] {
            if (self) self->addPhoto();
        }, AppActionVariant::primary);
        add->setObjectName(QStringLiteral("photosAdd"));
        add->setIcon(AppIcons::add);
        row->addWidget(add);
    }
    if (m_header) {
        // The place has to be asked for before the old header is discarded, so that the new one
        // lands in the same position above the scroll area.
        const int at = m_root->indexOf(m_header);
        ui::discard(m_header);
        m_root->insertWidget(at, header);
    } else {
        m_root->insertWidget(0, header);
    }
    m_header = header;
}

// Builds the body for the present state from nothing and puts it in place of the old one. It must
// run after the state has changed, as it reads m_loading, m_photos, m_filter, m_selecting and
// m_selected.
void PhotosGalleryPage::rebuildBody() {
    QPointer<PhotosGalleryPage> self(this);
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("photosBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The old grid goes away with the old body. The pointer is cleared first, so in the states
    // without a grid no other method reaches for the discarded one.
    m_grid = nullptr;
    if (m_loading) {
        column->addSpacing(px(80));
        auto* spinner = new KitSpinner(28, AppColors::primary(), 2.5);
        spinner->setObjectName(QStringLiteral("photosLoading"));
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (m_photos.isEmpty()) {
        auto* empty = new QWidget();
        empty->setObjectName(QStringLiteral("photosEmpty"));
        auto* c = new QVBoxLayout(empty);
        c->setContentsMargins(px(24), px(64), px(24), px(24));
        c->setSpacing(px(8));
        auto* mark = new QWidget();
        mark->setFixedSize(px(64), px(64));
        c->addWidget(mark, 0, Qt::AlignHCenter);
        // The mark is a bare QWidget with no paint code of its own. eventFilter() paints it and
        // recognises it by the object name set next.
        mark->installEventFilter(this);
        mark->setObjectName(QStringLiteral("photosEmptyMark"));
        auto* title = ui::text(galleryText("Nessuna foto"), ui::TextStyle::of(17, 800, ClientColors::textPrimary()));
        title->setAlignment(Qt::AlignCenter);
        c->addWidget(title);
        auto* line = ui::text(galleryText("Tocca + Aggiungi per caricare la prima"), ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()));
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        c->addWidget(line);
        c->addSpacing(px(12));
        auto* add = new AppActionButton(galleryText("Aggiungi"), [self] {
            if (self) self->addPhoto();
        }, AppActionVariant::primary);
        add->setObjectName(QStringLiteral("photosEmptyAdd"));
        add->setIcon(AppIcons::add);
        c->addWidget(add, 0, Qt::AlignHCenter);
        column->addWidget(empty);
    } else {
        const QList<QJsonObject> shown = shownPhotos();
        // Stats: the count, the span, and the filter chip on the right.
        auto* stats = new QHBoxLayout();
        stats->setSpacing(px(8));
        // Counts the photos that pass the filter, not the whole list; the period beside it is
        // taken from the same photos.
        stats->addWidget(new GalleryStatPill(AppIcons::gallery, QString::number(shown.size()) + QStringLiteral(" foto"), QStringLiteral("photosCount")));
        stats->addWidget(new GalleryStatPill(std::nullopt, photoPeriodLabel(shown, core::currentDateTime()), QStringLiteral("photosPeriod")));
        stats->addStretch(1);
        stats->addWidget(new GalleryFilterEntry(m_filter.active(), [self] {
            if (self) self->openFilterSheet();
        }));
        column->addSpacing(px(6));
        column->addLayout(stats);
        if (!m_selecting) {
            // Divided by the scale to compare in design units: at a scale of 1.25, 1300 pixels
            // count as 1040, so the hint about the keys is included.
            const bool wide = width() / WindowMetrics::scale() > 1024;
            auto* hint = homeElided(wide ? QStringLiteral("Tieni premuto per selezionare · tocca per aprire · Ctrl +/- per la griglia")
                                         : QStringLiteral("Tieni premuto per selezionare · tocca per aprire"),
                                    ui::TextStyle::of(12, 500, ClientColors::textTertiary()));
            hint->setObjectName(QStringLiteral("photosHint"));
            column->addSpacing(px(10));
            column->addWidget(hint);
        }
        column->addSpacing(px(14));
        if (shown.isEmpty()) {
            auto* none = ui::text(galleryText("Nessuna foto in questo filtro."), ui::TextStyle::of(14, 600, ClientColors::textSecondary()));
            none->setObjectName(QStringLiteral("photosFilteredEmpty"));
            none->setAlignment(Qt::AlignCenter);
            column->addSpacing(px(60));
            column->addWidget(none);
        } else {
            // Gets the filtered photos, whereas the viewer opened from a tile gets the full list;
            // tapPhoto() translates between the two by id.
            m_grid = new PhotoGridBody(groupPhotosByMonth(shown), &galleryResolve,
                                       [self](const QJsonObject& photo) {
                                           if (self) self->tapPhoto(photo);
                                       },
                                       [self](const QJsonObject& photo) {
                                           if (self) self->longPressPhoto(photo);
                                       });
            // The grid is not visible yet, so this takes effect at once and without the animation.
            m_grid->setColumns(m_cols);
            column->addWidget(m_grid);
        }
        // More room below the last row while selecting.
        column->addSpacing(px(m_selecting ? 96 : 32));
    }
    column->addStretch(1);
    if (m_body) {
        // As in the header, the position is read before the old body is discarded.
        const int at = m_bodyLayout->indexOf(m_body);
        ui::discard(m_body);
        m_bodyLayout->insertWidget(at, body);
    } else {
        m_bodyLayout->addWidget(body);
    }
    // Shown in this turn, not by Qt's queued show of a widget added to a shown
    // page: what shownState() says is on screen is, for the keys that follow.
    ui::setShown(body, true);
    m_body = body;
    // The "shrunk" marks come first and setSelection() after them, because it lays the tiles out
    // and reads the marks. Outside selection mode no tile is marked, so they fill their cells.
    if (m_grid) {
        for (QWidget* w : m_grid->tiles()) {
            auto* tile = static_cast<PhotoTile*>(w);
            const std::optional<qint64> id = tile->id();
            tile->setProperty("shrunk", m_selecting && !(id && m_selected.contains(*id)));
        }
        m_grid->setSelection(m_selecting, m_selected);
    }
    // The bar shows the same selection, so it is renewed with each new body. The callers of
    // rebuildBody() need not do it themselves.
    rebuildSelectionBar();
}

// Removes the old bar and, while selecting, builds a new one from the present count. Outside
// selection mode it just removes, which makes it fit for both entering and leaving.
void PhotosGalleryPage::rebuildSelectionBar() {
    if (m_selectionBar) {
        ui::discard(m_selectionBar);
        m_selectionBar = nullptr;
    }
    if (!m_selecting) return;
    QPointer<PhotosGalleryPage> self(this);
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("photosSelectionBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(px(16), px(10), px(16), px(12));
    row->setSpacing(px(10));
    const int n = int(m_selected.size());
    // One photo has its own sentence, because the Italian ending changes with the number and can't
    // come from the placeholder.
    const QString count = n == 1 ? QStringLiteral("1 foto selezionata")
                                 : AppLang::tArgs(QStringLiteral("{n} foto selezionate"), {{QStringLiteral("n"), n}});
    auto* text = homeElided(count, ui::TextStyle::of(13.5, 700, ClientColors::textPrimary()));
    text->setObjectName(QStringLiteral("photosSelectionCount"));
    row->addWidget(text, 1);
    const QString label = n > 1 ? AppLang::tArgs(QStringLiteral("Elimina ({n})"), {{QStringLiteral("n"), n}}) : galleryText("Elimina");
    auto* remove = new AppActionButton(label, [self] {
        if (self) self->deleteSelected();
    }, AppActionVariant::danger);
    remove->setObjectName(QStringLiteral("photosDeleteSelected"));
    remove->setIcon(AppIcons::trash);
    // The selection can be emptied by tapping the last photo again without leaving the mode. The
    // button then stays visible but disabled.
    remove->setEnabledOverride(n > 0);
    row->addWidget(remove);
    auto* compare = new AppActionButton(galleryText("Confronta"), [self] {
        if (self) self->openCompare();
    }, AppActionVariant::primary);
    compare->setObjectName(QStringLiteral("photosCompare"));
    compare->setIcon(AppIcons::layoutSideBySide);
    // The comparison takes exactly two photos; openCompare() checks the count once more.
    compare->setEnabledOverride(n == 2);
    row->addWidget(compare);
    // The bar is a bare widget as well; its surface and upper hairline are painted in
    // eventFilter().
    bar->installEventFilter(this);
    m_root->addWidget(bar);
    m_selectionBar = bar;
}

// Paints two plain widgets that have no class of their own and passes on the viewport's gestures.
// Other events go the normal way.
bool PhotosGalleryPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w == m_selectionBar) {
            QPainter p(w);
            p.fillRect(w->rect(), ClientColors::surface());
            p.fillRect(QRect(0, 0, w->width(), 1), ClientColors::fg(0.10));
            // False lets the bar's own paint handling follow; its texts and buttons are child
            // widgets and paint themselves on top.
            return false;
        }
        if (w && w->objectName() == QLatin1String("photosEmptyMark")) {
            QPainter p(w);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(colors::withAlpha(AppColors::primary(), ClientColors::isLight() ? 0.10 : 0.14));
            p.drawEllipse(QRectF(w->rect()));
            const double s = w->width() * 0.42;
            paintGlyph(p, QRectF((w->width() - s) / 2, (w->height() - s) / 2, s, s), AppIcons::gallery, AppColors::primary());
            // True ends the event here, as the circle and the glyph are the whole picture.
            return true;
        }
    }
    // Handled as if the gesture had reached the page directly. The explicit this is needed because
    // the parameter has the same name as the method.
    if (watched == m_scroll->viewport() && event->type() == QEvent::NativeGesture) return this->event(event);
    return QWidget::eventFilter(watched, event);
}

// The one way to change the column count, for keys and pinch alike. The wish is bounded first, so
// at either limit it equals the present count and nothing is stored or animated. The grid is
// adjusted in place, not rebuilt.
void PhotosGalleryPage::setColumns(int wanted) {
    const int cols = boundedPhotoColumns(wanted);
    if (cols == m_cols) return;
    m_cols = cols;
    if (auto p = prefs()) p->setInt(QString::fromLatin1(kPhotoColumnsPref), cols);
    if (m_grid) m_grid->setColumns(cols);
}

void PhotosGalleryPage::keyPressEvent(QKeyEvent* e) {
    const bool command = e->modifiers().testAnyFlags(Qt::ControlModifier | Qt::MetaModifier);
    const QString ch = e->text();
    // Plus sits on different keys by layout: on some it is Shift and "=", on others a key of its
    // own. So both the key code and the typed character are looked at, and Shift isn't required.
    const bool larger = e->key() == Qt::Key_Equal || e->key() == Qt::Key_Plus || ch == QLatin1String("+") || ch == QLatin1String("=");
    const bool smaller = e->key() == Qt::Key_Minus || ch == QLatin1String("-");
    // Larger photos mean fewer columns, so plus takes one column away and minus adds one.
    if (command && (larger || smaller)) {
        // Key repeats change nothing; the key is still the page's.
        if (!e->isAutoRepeat()) setColumns(larger ? m_cols - 1 : m_cols + 1);
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool PhotosGalleryPage::event(QEvent* e) {
    if (e->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(e);
        if (g->gestureType() == Qt::BeginNativeGesture) {
            // Each pinch starts from the column count of this moment. The later steps are measured
            // against it and not against the count they have already changed.
            m_pinchBase = m_cols;
            m_pinchScale = 1;
        } else if (g->gestureType() == Qt::ZoomNativeGesture) {
            // The touchpad's zoom: each step a relative change of scale.
            m_pinchScale *= 1 + g->value();
            // Changes under 18 % are ignored, so resting fingers don't move the grid. From 4
            // columns, two steps of 0.1 give a scale of 1.21 and 4 / 1.21 = 3.3, so 3 columns; a
            // scale of 0.7 gives 5.7, so 6 before the bounds.
            if (std::abs(m_pinchScale - 1) >= 0.18) setColumns(int(std::lround(m_pinchBase / m_pinchScale)));
        }
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

// One tap, two meanings: it toggles the photo while selecting and opens the viewer otherwise.
void PhotosGalleryPage::tapPhoto(const QJsonObject& photo) {
    const std::optional<qint64> id = photoIdOf(photo);
    if (m_selecting) {
        if (id) toggleSelected(*id);
        return;
    }
    int index = 0;
    // The viewer pages through the unfiltered list, so the index is looked up there by id; a
    // position in the filtered grid would open the wrong photo. The test for id matters, since two
    // missing ids would compare as equal.
    for (int i = 0; i < m_photos.size(); ++i)
        if (id && photoIdOf(m_photos.at(i)) == id) {
            index = i;
            break;
        }
    openPhoto(index);
}

void PhotosGalleryPage::longPressPhoto(const QJsonObject& photo) {
    const std::optional<qint64> id = photoIdOf(photo);
    // A photo without an id can't be held in the selection. Once selecting, a long press changes
    // nothing, which keeps it from throwing away what is already selected.
    if (!id || m_selecting) return;
    // Both members are set before the rebuilds that read them. The held photo is the first one
    // selected.
    m_selecting = true;
    m_selected = {*id};
    rebuildHeader();
    rebuildBody();
}

// Changes the existing tiles instead of rebuilding the body, so the grid stays in place under the
// pointer. The header and the bar are small and are rebuilt for the new count.
void PhotosGalleryPage::toggleSelected(qint64 id) {
    if (m_selected.contains(id)) m_selected.removeAll(id);
    else m_selected.append(id);
    rebuildHeader();
    if (m_grid) {
        for (QWidget* w : m_grid->tiles()) {
            auto* tile = static_cast<PhotoTile*>(w);
            const std::optional<qint64> tid = tile->id();
            // Must be set before setSelection(), which reads it while laying out. Here m_selecting
            // is known to be on, so the mark depends on the id alone.
            tile->setProperty("shrunk", !(tid && m_selected.contains(*tid)));
        }
        m_grid->setSelection(true, m_selected);
    }
    rebuildSelectionBar();
}

// Does nothing when no selection is running, so it may be called without asking first.
void PhotosGalleryPage::endSelection() {
    if (!m_selecting) return;
    m_selecting = false;
    m_selected.clear();
    rebuildHeader();
    rebuildBody();
}

void PhotosGalleryPage::setFilter(const PhotoFilter& filter) {
    // Applying an unchanged filter keeps the grid and its scroll position.
    if (filter == m_filter) return;
    m_filter = filter;
    rebuildBody();
}

namespace {

// The filter sheet's contents, working on a copy of the filter.
struct GalleryFilterDraft {
    PhotoFilter filter;
};

QWidget* galleryFilterSheet(const DialogRoute<PhotoFilter>& route, const QStringList& categories, const PhotoFilter& current) {
    // The chips, the switch and the buttons share this one draft through their closures, which
    // also keep it alive. The page's own filter isn't touched until the sheet returns a value.
    auto draft = std::make_shared<GalleryFilterDraft>();
    draft->filter = current;
    auto* sheet = new QWidget();
    sheet->setObjectName(QStringLiteral("photosFilterSheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(px(20), px(18), px(20), px(18));
    column->setSpacing(px(10));
    column->addWidget(ui::text(galleryText("Filtri"), ui::TextStyle::of(18, 800, ClientColors::textPrimary())));
    column->addWidget(gallerySmallCaps(QStringLiteral("CATEGORIA")));
    auto chips = std::make_shared<QList<GalleryChip*>>();
    // Derives the state of the whole row from the draft, so two categories can't be marked at
    // once. It holds the list by shared pointer and thus also sees the chips appended after this
    // point.
    auto refresh = [draft, chips] {
        for (GalleryChip* c : *chips) {
            // The chip for all categories is known by a property and not by its label, which is
            // translated and might equal the name of a real category. An unset category means no
            // restriction.
            const bool all = c->property("all").toBool();
            c->setSelected(all ? !draft->filter.category : draft->filter.category == c->label());
        }
    };
    auto* all = new GalleryChip(galleryText("Tutte"), false, [draft, refresh] {
        draft->filter.category.reset();
        refresh();
    });
    all->setProperty("all", true);
    chips->append(all);
    for (const QString& category : categories) {
        chips->append(new GalleryChip(category, false, [draft, refresh, category] {
            draft->filter.category = category;
            refresh();
        }));
    }
    column->addWidget(galleryChipRow(*chips));
    auto* favRow = new QHBoxLayout();
    favRow->setSpacing(px(10));
    auto* favLabel = ui::text(galleryText("Solo preferite"), ui::TextStyle::of(14, 600, ClientColors::textPrimary()));
    auto* favSwitch = new AppSwitch(draft->filter.favouritesOnly);
    favSwitch->setObjectName(QStringLiteral("photosFavouritesSwitch"));
    favSwitch->setOnToggled([draft, favSwitch](bool on) {
        draft->filter.favouritesOnly = on;
        favSwitch->setOn(on);
    });
    favRow->addWidget(favLabel, 1);
    favRow->addWidget(favSwitch);
    column->addSpacing(px(4));
    column->addLayout(favRow);
    column->addSpacing(px(8));
    // Clears the draft and shows it, but leaves the sheet open; the grid changes when the empty
    // filter is applied.
    auto* reset = new AppActionButton(galleryText("Azzera"), [draft, refresh, favSwitch] {
        draft->filter = PhotoFilter();
        // The switch is not part of refresh(), which covers the chips, so it is set by hand.
        favSwitch->setOn(false);
        refresh();
    }, AppActionVariant::neutral);
    reset->setObjectName(QStringLiteral("photosFilterReset"));
    // The one place in the sheet that returns a filter. Closing it in another way gives no value,
    // and openFilterSheet() then leaves the old filter.
    auto* apply = new AppActionButton(galleryText("Applica"), [draft, route] { route.pop(draft->filter); }, AppActionVariant::primary);
    apply->setObjectName(QStringLiteral("photosFilterApply"));
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(px(10));
    buttons->addWidget(reset, 1);
    buttons->addWidget(apply, 1);
    column->addLayout(buttons);
    // The chips were made unselected; this marks the one that fits the current filter.
    refresh();
    return sheet;
}

struct GalleryTagDraft {
    // Three cases: no value means nothing has been chosen yet, an empty text means the photo is
    // wanted without a tag, anything else is the tag.
    std::optional<QString> choice;
};

QWidget* galleryTagSheet(const DialogRoute<QString>& route) {
    auto draft = std::make_shared<GalleryTagDraft>();
    auto* sheet = new QWidget();
    sheet->setObjectName(QStringLiteral("photosTagSheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(px(20), px(18), px(20), px(18));
    column->setSpacing(px(10));
    column->addWidget(ui::text(galleryText("Tag della foto"), ui::TextStyle::of(18, 800, ClientColors::textPrimary())));
    auto* line = ui::text(galleryText("Aiuta a confrontare foto dello stesso tipo nel tempo."),
                          ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    line->setWordWrap(true);
    column->addWidget(line);
    auto chips = std::make_shared<QList<GalleryChip*>>();
    auto* field = formField(galleryText("es. BICEP, GAMBE…"));
    field->setObjectName(QStringLiteral("photosTagField"));
    field->setInputMethodHints(Qt::ImhUppercaseOnly);
    auto* upload = new AppActionButton(galleryText("Carica"), [draft, route] {
        // The button is disabled without a choice, and the check keeps an unset optional from
        // being read should the press arrive all the same.
        if (draft->choice) route.pop(*draft->choice);
    }, AppActionVariant::primary);
    upload->setObjectName(QStringLiteral("photosTagUpload"));
    // Brings the chips and the upload button in line with the draft. Typing a preset's exact value
    // marks that chip too, because the comparison is by value and not by where the choice came
    // from.
    auto refresh = [draft, chips, upload] {
        for (GalleryChip* c : *chips) {
            const QString value = c->property("value").toString();
            c->setSelected(draft->choice && *draft->choice == value);
        }
        upload->setEnabledOverride(draft->choice.has_value());
    };
    QList<std::pair<QString, QString>> presets;  // label, value
    for (const char* tag : kGalleryPresetTags) presets.append({QString::fromLatin1(tag), QString::fromLatin1(tag)});
    presets.append({galleryText("Senza tag"), QString()});
    for (const auto& [label, value] : presets) {
        const QString chosen = value;
        auto* chip = new GalleryChip(label, false, [draft, refresh, field, chosen] {
            // The choice is set first, then the field is emptied and the row refreshed, so a chip
            // replaces typed text and the two don't contradict each other on screen.
            draft->choice = chosen;
            {
                // The field's signals are held back while it is cleared, so that emptying it by
                // code isn't taken for input by a listener.
                const QSignalBlocker quiet(field);
                field->clear();
            }
            refresh();
        });
        chip->setProperty("value", value);
        chip->setObjectName(value.isEmpty() ? QStringLiteral("photoTagNone") : QStringLiteral("photoTag-") + value);
        chips->append(chip);
    }
    column->addWidget(galleryChipRow(*chips));
    column->addSpacing(px(4));
    column->addWidget(gallerySmallCaps(QStringLiteral("OPPURE PERSONALIZZATO")));
    // textEdited is sent for the user's typing and not for changes made by code, so clearing the
    // field from a chip can't overwrite the chip's choice.
    QObject::connect(field, &QLineEdit::textEdited, field, [draft, refresh](const QString& text) {
        draft->choice = typedPhotoTag(text);
        refresh();
    });
    column->addWidget(field);
    column->addSpacing(px(8));
    // Closes without a value. addPhoto() takes that as giving up the upload, unlike the chip for
    // no tag, which goes on with an empty one.
    auto* cancel = new AppActionButton(galleryText("Annulla"), [route] { route.dismiss(); }, AppActionVariant::neutral);
    cancel->setObjectName(QStringLiteral("photosTagCancel"));
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(px(10));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(upload, 1);
    column->addLayout(buttons);
    refresh();
    return sheet;
}

// Returns 1 for the camera and 2 for the gallery; addPhoto() reads these numbers, so both places
// must agree. Closing the sheet returns nothing.
QWidget* gallerySourceSheet(const DialogRoute<int>& route) {
    auto* sheet = new QWidget();
    sheet->setObjectName(QStringLiteral("photosSourceSheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(px(16), px(18), px(16), px(18));
    column->setSpacing(px(4));
    column->addWidget(ui::text(galleryText("Aggiungi foto"), ui::TextStyle::of(17, 800, ClientColors::textPrimary())));
    column->addSpacing(px(8));
    SidebarNavItem::Options cam;
    cam.glyph = AppIcons::camera;
    auto* shoot = new SidebarNavItem(galleryText("Scatta foto"), false, [route] { route.pop(1); }, cam);
    shoot->setObjectName(QStringLiteral("photosSourceCamera"));
    SidebarNavItem::Options gal;
    gal.glyph = AppIcons::gallery;
    auto* pick = new SidebarNavItem(galleryText("Galleria"), false, [route] { route.pop(2); }, gal);
    pick->setObjectName(QStringLiteral("photosSourceGallery"));
    column->addWidget(shoot);
    column->addWidget(pick);
    return sheet;
}

// Shared by the filter, tag and source sheets so that they look alike.
AppSheetOptions gallerySheetOptions() {
    AppSheetOptions options;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    return options;
}

}  // namespace

QCoro::Task<void> PhotosGalleryPage::openFilterSheet() {
    QPointer<PhotosGalleryPage> self(this);
    // Taken from the whole list and not the filtered one, otherwise an active category would hide
    // the others from the choice.
    const QStringList categories = photoCategories(m_photos);
    const PhotoFilter current = m_filter;
    // Captures copies, so the sheet doesn't depend on the page's members while it is being built.
    std::function<QWidget*(const DialogRoute<PhotoFilter>&)> build = [categories, current](const DialogRoute<PhotoFilter>& route) {
        return galleryFilterSheet(route, categories, current);
    };
    const AppSheetOptions options = gallerySheetOptions();
    const QColor background = ClientColors::surface();
    const std::optional<PhotoFilter> chosen = co_await showAppBottomSheet<PhotoFilter>(this, build, background, options);
    // No value means the sheet was closed without applying; the filter then stays.
    if (!self || !chosen) co_return;
    setFilter(*chosen);
}

// No value means cancelled, an empty text means no tag. The caller has to keep these two apart.
QCoro::Task<std::optional<QString>> PhotosGalleryPage::askTag() {
    std::function<QWidget*(const DialogRoute<QString>&)> build = [](const DialogRoute<QString>& route) { return galleryTagSheet(route); };
    const AppSheetOptions options = gallerySheetOptions();
    const QColor background = ClientColors::surface();
    std::optional<QString> tag = co_await showAppBottomSheet<QString>(this, build, background, options);
    co_return tag;
}

// Runs the whole way of a new photo: source, picture, tag, preparation, upload, reload. Giving up
// at one of the questions ends it silently, while a failure after them shows an error toast.
QCoro::Task<void> PhotosGalleryPage::addPhoto() {
    QPointer<PhotosGalleryPage> self(this);
    // Taken before the first wait, since m_container can't be reached through a page that has
    // closed. The container must therefore outlive the page.
    core::ProviderContainer& c = m_container;
    std::function<QWidget*(const DialogRoute<int>&)> build = [](const DialogRoute<int>& route) { return gallerySourceSheet(route); };
    const AppSheetOptions options = gallerySheetOptions();
    const QColor background = ClientColors::surface();
    const std::optional<int> source = co_await showAppBottomSheet<int>(this, build, background, options);
    if (!self || !source) co_return;
    QByteArray chosen;
    if (*source == 1) {
        // The camera page in photo mode (without a camera it offers the gallery).
        QCoro::Task<std::optional<ScanResult>> shooting = CameraScannerModal::showPhoto(this);
        const std::optional<ScanResult> shot = co_await std::move(shooting);
        // Leaving the camera, or a result without a picture, ends the upload here.
        if (!self || !shot || !shot->imageBytes) co_return;
        chosen = *shot->imageBytes;
    } else {
        const std::optional<PickedMedia> picked = pickImageCompat(85, kPhotoUploadMaxWidth, kPhotoUploadMaxHeight);
        // The picker is called without a co_await, yet the page is checked afterwards here too,
        // before anything else uses it.
        if (!self || !picked) co_return;
        chosen = picked->bytes;
    }
    QCoro::Task<std::optional<QString>> asking = askTag();
    const std::optional<QString> tag = co_await std::move(asking);
    if (!self || !tag) co_return;
    showAppToast(this, galleryText("Caricamento foto..."));
    // Runs on the background pool, so the window stays responsive during the work. The bytes are
    // passed by value and the job needs nothing from the page, which may close in the meantime.
    QFuture<QByteArray> preparing = QtConcurrent::run(&core::backgroundPool(), preparePhotoUpload, chosen);
    const QByteArray jpeg = co_await preparing;  // on a worker thread
    if (!self) co_return;
    // An empty result stands for a file that can't be used as a picture, so nothing is sent.
    if (jpeg.isEmpty()) {
        core::logLine(QStringLiteral("[Photos] the chosen file is not a picture"));
        showAppToast(this, galleryText("Errore nel caricamento"), ToastOptions::errorIf(true));
        co_return;
    }
    // The time in milliseconds keeps the names of photos taken one after the other apart.
    const QString fileName = QStringLiteral("progress_") + QString::number(core::currentDateTime().toMSecsSinceEpoch()) + QStringLiteral(".jpg");
    const QString day = core::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Remains unset for a photo without a tag, so the service is told of no category instead of an
    // empty one.
    std::optional<QString> category;
    if (!tag->isEmpty()) category = *tag;
    std::optional<QString> title = galleryText("Foto Progressi");
    // Set only after the awaited upload has returned, so an exception at either step leaves it
    // false and the message can be given in one place below.
    bool done = false;
    try {
        auto service = c.read(clientServiceProvider);
        QCoro::Task<QJsonObject> uploading = service->uploadPhysiquePhotoBytes(jpeg, fileName, day, category, title);
        co_await std::move(uploading);
        done = true;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Photos] upload failed: ") + QString::fromUtf8(e.what()));
    }
    if (!done) {
        if (self) showAppToast(self, galleryText("Errore nel caricamento"), ToastOptions::errorIf(true));
        co_return;
    }
    // Done before the page is checked: the photo is on the server, and other users of the shared
    // list must learn of it even if the gallery has been closed.
    c.invalidate(physiquePhotosProvider);
    if (!self) co_return;
    showAppToast(this, galleryText("Foto caricata!"));
    loadPhotos();
}

// Asks, deletes the selected photos one by one and reports the result as one toast. Photos that
// couldn't be deleted come back with the reload.
QCoro::Task<void> PhotosGalleryPage::deleteSelected() {
    QPointer<PhotosGalleryPage> self(this);
    core::ProviderContainer& c = m_container;
    // A copy, because a reload during the question or the deletions may shorten m_selected; what
    // is deleted is exactly what was asked about.
    const QList<qint64> ids = m_selected;
    const int n = int(ids.size());
    if (n == 0) co_return;
    ConfirmDialogOptions ask;
    ask.confirmLabel = galleryText("Elimina");
    ask.cancelLabel = galleryText("Annulla");
    ask.danger = true;
    const QString title = AppLang::tArgs(QStringLiteral("Eliminare {n} foto?"), {{QStringLiteral("n"), n}});
    const QString body = n == 1 ? galleryText("Questa foto verrà eliminata definitivamente.") : galleryText("Le foto verranno eliminate definitivamente.");
    const std::optional<bool> sure = co_await showConfirmDialog(this, title, body, ask);
    // Both a closed question and an explicit no stop here, before the first deletion.
    if (!self || !sure || !*sure) co_return;
    // One after the other, in the order they were selected; a failure does not stop the rest.
    int deleted = 0;
    // The loop works with the copied ids and the container and doesn't touch the page, so
    // deletions already confirmed are finished even when the page closes halfway.
    for (qint64 id : ids) {
        try {
            auto service = c.read(clientServiceProvider);
            QCoro::Task<void> deleting = service->deletePhysiquePhoto(id);
            co_await std::move(deleting);
            ++deleted;
        } catch (const std::exception& e) {
            core::logLine(QStringLiteral("[Photos] photo ") + QString::number(id) + QStringLiteral(" not deleted: ") + QString::fromUtf8(e.what()));
        }
    }
    // Also needed when some deletions failed, since the others have changed the shared list. It
    // comes before the check on the page for the same reason as after an upload.
    c.invalidate(physiquePhotosProvider);
    if (!self) co_return;
    // With 3 selected and one refusal, deleted is 2 and failed is 1, and the toast gives both
    // numbers and is marked as an error.
    const int failed = n - deleted;
    if (failed == 0) {
        showAppToast(this, n == 1 ? galleryText("Foto eliminata")
                                  : AppLang::tArgs(QStringLiteral("{n} foto eliminate"), {{QStringLiteral("n"), n}}));
    } else {
        showAppToast(this,
                     AppLang::tArgs(QStringLiteral("{d} foto eliminate, {f} non eliminate"), {{QStringLiteral("d"), deleted}, {QStringLiteral("f"), failed}}),
                     ToastOptions::errorIf(true));
    }
    // Ends the mode after a partial failure as well; the photos left over have to be selected
    // again.
    endSelection();
    loadPhotos();
}

PhotoViewer* PhotosGalleryPage::viewer() const { return m_viewer.data(); }

// Opens the comparison, or returns nullptr when there are not exactly two photos to show.
PhotoCompareView* PhotosGalleryPage::openCompare() {
    if (m_selected.size() != 2) return nullptr;
    // The two photos in the order they were selected; the comparison orders them by day.
    std::optional<QJsonObject> picked[2];
    for (int i = 0; i < 2; ++i)
        for (const QJsonObject& p : m_photos)
            if (photoIdOf(p) == m_selected.at(i)) {
                picked[i] = p;
                break;
            }
    // A selected id may no longer be in the list; then there is nothing to compare, and the empty
    // optionals must not be read below.
    if (!picked[0] || !picked[1]) return nullptr;
    return showPhotoCompare(this, m_container, *picked[0], *picked[1], galleryResolve);
}

PhotoViewer* PhotosGalleryPage::openPhoto(int index) {
    // This also covers an empty list, where no index is valid.
    if (index < 0 || index >= m_photos.size()) return nullptr;
    QPointer<PhotosGalleryPage> self(this);
    // The viewer gets the whole list and the page's delete callback. After a deletion it keeps its
    // own list up to date, while the page reloads its own.
    auto* viewer = new PhotoViewer(m_photos, index, galleryResolve,
                                   [self](qint64 id) -> QCoro::Task<void> {
                                       // Throwing is how the callback reports a failure. Returning
                                       // quietly would make the viewer drop a photo that was never
                                       // deleted.
                                       if (!self) throw std::runtime_error("the gallery is gone");
                                       return self->deletePhoto(id);
                                   },
                                   this);
    // Remembered so that viewer() can return it.
    m_viewer = viewer;
    return viewer;
}

// Used by the viewer, which has already asked the question. Unlike deleteSelected() it catches
// nothing, and it runs to the end of the reload before the viewer's wait is over.
QCoro::Task<void> PhotosGalleryPage::deletePhoto(qint64 id) {
    QPointer<PhotosGalleryPage> self(this);
    core::ProviderContainer& c = m_container;
    // A refusal goes to the caller, which says so and keeps the photo.
    auto service = c.read(clientServiceProvider);
    QCoro::Task<void> deleting = service->deletePhysiquePhoto(id);
    co_await std::move(deleting);
    c.invalidate(physiquePhotosProvider);
    // The deletion has succeeded by now, so a closed page is no failure: the task ends normally
    // and just leaves out the toast and the reload.
    if (!self) co_return;
    showAppToast(this, galleryText("Foto eliminata"));
    // Awaited here, unlike after an upload, so the page's list is up to date when the viewer goes
    // on. loadPhotos() handles its own errors, so a failed reload isn't mistaken for a refused
    // deletion.
    QCoro::Task<void> reload = loadPhotos();
    co_await std::move(reload);
}
