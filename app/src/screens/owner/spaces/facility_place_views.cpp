/*
 * Builds the small styled widgets that the spaces screen is made of: labels, boxes, icon tiles,
 * switch rows, the title bar and a space's picture. Colours start from the space's id, and the
 * picture falls back to a painted initial in that colour. Most builders return a widget without a
 * parent, so the caller must put it in a layout or give it an owner. The theme's colours are read
 * when a widget is built, so these functions do not recolour what already exists.
 */
#include "screens/owner/spaces/facility_place_views.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "icons/icon_library.h"
#include "screens/owner/facilities/facility_occupancy.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace facility_place_views {

namespace fp = facility_places;
using L = QLatin1StringView;

namespace {

// The colour is a copy, so the caller's is unchanged; a runs from 0 (clear) to 1 (opaque).
QColor placeAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

}  // namespace

// Depends on the id alone, so renaming a space or changing its picture keeps its colour.
QColor spaceAccent(const QJsonObject& space) { return facility_occupancy::facilityAccentColor(fp::textOf(space.value(L("id")))); }

// Caps the HSL lightness at 0.40: 0.62 comes down to 0.40, while 0.30 stays. Qt gives greys a hue
// of -1; it becomes 0, which shows no tint because a grey's saturation is 0.
QColor accentStrong(const QColor& accent) {
    float h = 0, s = 0, l = 0, a = 1;
    accent.getHslF(&h, &s, &l, &a);
    return QColor::fromHslF(h < 0 ? 0 : h, s, std::min(l, 0.40f), a);
}

// On the light theme a pale accent would be hard to read as text, so the darker form is used
// there.
QColor accentInk(const QColor& accent) { return ClientColors::isLight() ? accentStrong(accent) : accent; }

QWidget* setIcon(const QString& name, double size, const QColor& color) {
    return new AppAnyIcon(std::nullopt, IconLibrary::setIconPath(name), size, color);
}

QLabel* elided(const QString& text, double size, int weight, const QColor& color, const QString& objectName) {
    auto* label = new ElidedLabel(text);
    ui::TextStyle::of(size, weight, color).apply(label);
    // Ignored lets the layout make the label narrower than its text, which is what makes it elide
    // instead of pushing the row wider. In return it asks for no width of its own, so callers give
    // it a stretch.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (!objectName.isEmpty()) label->setObjectName(objectName);
    return label;
}

void pageBackground(QWidget* page) {
    // A plain child widget does not paint its palette's background unless this is on.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    page->setPalette(pal);
}

QLabel* mutedText(const QString& text, double size, const QString& objectName) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, 400, ClientColors::textSecondary()));
    // Names come from data; with Qt's default format, text that looks like markup, such as
    // "<b>Sala</b>", would be rendered as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!objectName.isEmpty()) l->setObjectName(objectName);
    return l;
}

QLabel* bodyText(const QString& text, double size, int weight, const QString& objectName) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, weight, ClientColors::textPrimary()));
    l->setTextFormat(Qt::PlainText);
    if (!objectName.isEmpty()) l->setObjectName(objectName);
    return l;
}

QWidget* borderedBox(QWidget* parent, double radius) {
    return new TintedBox(TintedBox::Look{ClientColors::fg(0.03), ClientColors::fg(0.09), 1, radius}, parent);
}

// Corner and icon scale with the tile: a size of 40 gives a radius of 10 and an icon of 18.
QWidget* iconTile(const QString& icon, int size, const QColor& color) {
    auto* tile = new TintedBox(TintedBox::Look{placeAlpha(color, 0.16), QColor(), 0, size / 4.0});
    tile->setFixedSize(px(size), px(size));
    auto* box = new QHBoxLayout(tile);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(setIcon(icon, size * 0.45, color), 0, Qt::AlignCenter);
    return tile;
}

QScrollArea* scrolling(QWidget* content, const QString& objectName) {
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so long texts wrap; with the horizontal bar off,
    // this is what keeps them reachable.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!objectName.isEmpty()) scroll->setObjectName(objectName);
    scroll->setWidget(content);
    ui::clearScrollBackground(scroll);
    return scroll;
}

QWidget* topRow(const QString& title) {
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("spacesTopRow"));
    auto* row = new QHBoxLayout(bar);
    ui::padding(row, 8, 8, 16, 8);
    row->setSpacing(px(8));
    QPointer<QWidget> guard(bar);
    auto* back = new AppActionIconButton(AppIcons::arrowBack, [guard] {
        if (!guard) return;
        // On a page with nothing beneath it, or outside a navigator, the tap does nothing.
        if (core::Navigator* navigator = core::Navigator::of(guard); navigator && navigator->canPop()) navigator->pop();
    }, AppIconButtonLook{.ghost = true});
    back->setObjectName(QStringLiteral("spacesBack"));
    back->setTip(QStringLiteral("Indietro"));
    row->addWidget(back);
    QLabel* titleLabel = elided(title, 17, 700, ClientColors::textPrimary(), QStringLiteral("spacesTitle"));
    row->addWidget(titleLabel, 1);
    auto* pill = new TintedBox(TintedBox::Look{QColor(Qt::transparent), ClientColors::fg(0.16), 1, 999});
    pill->setObjectName(QStringLiteral("spacesPrototypePill"));
    auto* pillRow = new QHBoxLayout(pill);
    ui::padding(pillRow, 10, 3);
    pillRow->addWidget(ui::text(QStringLiteral("Prototipo"), ui::TextStyle::of(11.5, 600, ClientColors::textSecondary())));
    row->addWidget(pill, 0, Qt::AlignVCenter);
    return bar;
}

namespace {

// A space without a name still gets a mark, "?", so its tile is never blank.
QString initialOf(const QJsonObject& space) {
    const QString name = fp::textOf(space.value(L("name")));
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

// A space without a picture: its initial on its accent tint, painted.
class SpaceInitialTile : public QWidget {
public:
    // The font is made once here, not at each paint.
    SpaceInitialTile(QJsonObject space, int size) : m_space(std::move(space)), m_font(spaceInitialFont(size)) {
        setFixedSize(px(size), px(size));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintSpaceInitial(p, QRectF(rect()), m_space, m_font);
    }

private:
    QJsonObject m_space;
    QFont m_font;
};

}  // namespace

QFont spaceInitialFont(int size) { return ui::TextStyle::of(size * 0.4, 700).font(); }

// Also usable inside another widget's painting: save() and restore() give the painter back with
// its pen, brush and font as they were. The corner is a quarter of the box's width, the same
// proportion as in spacePhoto().
void paintSpaceInitial(QPainter& p, const QRectF& box, const QJsonObject& space, const QFont& font) {
    const QColor accent = spaceAccent(space);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(placeAlpha(accent, 0.18));
    const double r = box.width() / 4.0;
    p.drawRoundedRect(box, r, r);
    p.setPen(accent);
    p.setFont(font);
    p.drawText(box, Qt::AlignCenter, initialOf(space));
    p.restore();
}

// The space's own picture wins over its type's. An absent or null value reads as an empty string,
// so a result that is empty means neither exists.
QString spacePictureUrl(const QJsonObject& space) {
    const QString own = space.value(L("image_url")).toString();
    return !own.isEmpty() ? own : space.value(L("activity_type_image_url")).toString();
}

QWidget* spacePhoto(const QJsonObject& space, int size) {
    const QColor accent = spaceAccent(space);
    const QString url = spacePictureUrl(space);
    if (url.isEmpty()) {
        auto* tile = new SpaceInitialTile(space, size);
        tile->setObjectName(QStringLiteral("spacePhoto"));
        return tile;
    }
    // The fallback shares the photo's size and tint. It gets no object name, so a search for
    // "spacePhoto" finds just the outer widget, as it does when there is no picture.
    auto* fallback = new SpaceInitialTile(space, size);
    NetImageOptions options;
    options.url = url;
    options.size = NetImageSize::thumb;
    options.width = px(size);
    options.height = px(size);
    options.radius = pxF(size / 4.0);
    options.background = placeAlpha(accent, 0.18);
    auto* photo = new NetImage(options, nullptr, fallback);
    photo->setObjectName(QStringLiteral("spacePhoto"));
    photo->setFixedSize(px(size), px(size));
    return photo;
}

QWidget* accessLine(const fp::Access& access, const QString& objectName) {
    auto* line = new QWidget();
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(6));
    const QColor color = access.color();
    // The lock's shape tells a closed space apart even without its colour.
    if (access.locked) row->addWidget(setIcon(QStringLiteral("lock-fill"), 13, color), 0, Qt::AlignVCenter);
    else row->addWidget(ui::dot(7, color), 0, Qt::AlignVCenter);
    QLabel* label = elided(access.label, 12.5, 500, color, objectName.isEmpty() ? QStringLiteral("accessLabel") : objectName);
    row->addWidget(label, 1);
    return line;
}

// The switch gets the given name and the row the same name plus "Row", for example
// "spacesSimulate" and "spacesSimulateRow". switchOut, when given, receives a pointer to the
// switch, which the row still owns.
QWidget* switchRow(const QString& title, const QString& subtitle, bool on, std::function<void(bool)> onChange,
                   const QString& objectName, AppSwitch** switchOut) {
    auto* host = new QWidget();
    host->setObjectName(objectName + QStringLiteral("Row"));
    auto* row = new QHBoxLayout(host);
    ui::padding(row, 0, 8);
    row->setSpacing(px(12));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(px(2));
    texts->addWidget(bodyText(title, 14, 600));
    texts->addWidget(mutedText(subtitle, 12));
    row->addLayout(texts, 1);
    auto* sw = new AppSwitch(on);
    sw->setObjectName(objectName);
    sw->setOnToggled(std::move(onChange));
    row->addWidget(sw, 0, Qt::AlignVCenter);
    if (switchOut) *switchOut = sw;
    return host;
}

}  // namespace facility_place_views
