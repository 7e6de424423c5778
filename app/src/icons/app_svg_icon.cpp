/*
 * Resolves an asset path to one or more icon files and paints them, tinted, on top of each other.
 * A path is first looked up in a table of set icons and, if it has no row there, is passed to
 * IconLibrary. AppSvgIcon draws one such path, while AppAnyIcon draws either a path or a font
 * glyph. Both share the helpers for the square hint and the centred box, and both resolve their
 * icon again at each paint, so changing a path or colour needs just a repaint.
 */
#include "icons/app_svg_icon.h"

#include "icons/icon_library.h"

#include <QHash>
#include <QPainter>
#include <cmath>

namespace {

// The set icons standing in for the pack's stroke assets, by meaning.
const QHash<QString, QStringList>& packDrawings() {
    // The names of a row are layers, painted from first to last: printerSlash puts the slash over
    // the printer.
    static const QHash<QString, QStringList> table = {
        {AppSvgIcons::printer, {QStringLiteral("printer")}},
        {AppSvgIcons::printerSlash, {QStringLiteral("printer"), QStringLiteral("slash-lg")}},
        {AppSvgIcons::walletCheck, {QStringLiteral("wallet2")}},
        {AppSvgIcons::laptop, {QStringLiteral("laptop")}},
        {AppSvgIcons::reverseTimeArrow, {QStringLiteral("clock-history")}},
        {AppSvgIcons::location, {QStringLiteral("geo-alt")}},
        {AppSvgIcons::calendar, {QStringLiteral("calendar-week")}},
        {AppSvgIcons::cardio, {QStringLiteral("heart-pulse")}},
        {AppSvgIcons::cardio2, {QStringLiteral("activity")}},
        {AppSvgIcons::liftingWeights, {QStringLiteral("trophy")}},
        {AppSvgIcons::warmUp11, {QStringLiteral("thermometer-sun")}},
        {AppSvgIcons::warmUp12, {QStringLiteral("stopwatch")}},
        {AppSvgIcons::warmUp15, {QStringLiteral("bicycle")}},
        {AppSvgIcons::warmUp23, {QStringLiteral("fire")}},
        {AppSvgIcons::warmUp31, {QStringLiteral("lightning-charge")}},
        {AppSvgIcons::call, {QStringLiteral("telephone")}},
        {AppSvgIcons::callAdd, {QStringLiteral("telephone-plus")}},
        {AppSvgIcons::callCalling, {QStringLiteral("telephone-outbound")}},
        {AppSvgIcons::callMinus, {QStringLiteral("telephone-minus")}},
        {AppSvgIcons::shoppingBag, {QStringLiteral("bag")}},
        {AppSvgIcons::music, {QStringLiteral("music-note-beamed")}},
    };
    return table;
}

// Rounds up to whole pixels so a fractional icon fits: 19.5 gives a 20 pixel square.
QSize svgIconSquareHint(double size) {
    const int side = int(std::ceil(size));
    return {side, side};
}

// An icon of 19.5 in a widget 20 pixels wide starts at 0.25. The origin turns negative when the
// widget is smaller than the icon, which then overflows equally on both sides.
QRectF svgIconCentredBox(const QWidget* w, double size) {
    return {(w->width() - size) / 2.0, (w->height() - size) / 2.0, size, size};
}

}  // namespace

const QList<AppSvgIcons::Entry>& AppSvgIcons::entries() {
    // The first value is a label, not always the constant's own name: calendar is listed as
    // "calendar (v6)".
    static const QList<Entry> list = {
        {QStringLiteral("printer"), printer},
        {QStringLiteral("printerSlash"), printerSlash},
        {QStringLiteral("walletCheck"), walletCheck},
        {QStringLiteral("laptop"), laptop},
        {QStringLiteral("reverseTimeArrow"), reverseTimeArrow},
        {QStringLiteral("location"), location},
        {QStringLiteral("calendar (v6)"), calendar},
        {QStringLiteral("cardio"), cardio},
        {QStringLiteral("cardio2"), cardio2},
        {QStringLiteral("liftingWeights"), liftingWeights},
        {QStringLiteral("warmUp11"), warmUp11},
        {QStringLiteral("warmUp12"), warmUp12},
        {QStringLiteral("warmUp15"), warmUp15},
        {QStringLiteral("warmUp23"), warmUp23},
        {QStringLiteral("warmUp31"), warmUp31},
        {QStringLiteral("call"), call},
        {QStringLiteral("callAdd"), callAdd},
        {QStringLiteral("callCalling"), callCalling},
        {QStringLiteral("callMinus"), callMinus},
        {QStringLiteral("shoppingBag"), shoppingBag},
        {QStringLiteral("music"), music},
    };
    return list;
}

// The order of the result is the order of painting. The table wins over a file that the library
// might hold for the same path, and an empty list means there is nothing to draw.
QStringList AppSvgIcons::filesFor(const QString& assetPath) {
    const auto it = packDrawings().constFind(assetPath);
    if (it != packDrawings().constEnd()) {
        QStringList files;
        for (const QString& name : it.value()) files << IconLibrary::setIconPath(name);
        return files;
    }
    const QString own = IconLibrary::resolveFile(assetPath);
    return own.isEmpty() ? QStringList() : QStringList{own};
}

AppSvgIcon::AppSvgIcon(const QString& assetPath, double size, QColor color, QWidget* parent)
    : QWidget(parent), m_assetPath(assetPath), m_size(size), m_color(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The size does not depend on the asset, so the layout need not be told of the change.
void AppSvgIcon::setAssetPath(const QString& path) {
    if (path == m_assetPath) return;
    m_assetPath = path;
    update();
}

void AppSvgIcon::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

QSize AppSvgIcon::sizeHint() const { return svgIconSquareHint(m_size); }

// Returns true when at least one layer was drawn, so true does not promise that all of them were.
bool AppSvgIcon::paintAsset(QPainter& painter, const QRectF& box, const QString& assetPath, const QColor& color) {
    bool drew = false;
    for (const QString& file : AppSvgIcons::filesFor(assetPath))
        drew = IconLibrary::paintTinted(painter, box, file, color) || drew;
    return drew;
}

void AppSvgIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintAsset(p, svgIconCentredBox(this, m_size), m_assetPath, m_color);
}

AppAnyIcon::AppAnyIcon(std::optional<AppGlyph> glyph, std::optional<QString> assetPath, double size, QColor color,
                       QWidget* parent)
    : QWidget(parent), m_glyph(glyph), m_assetPath(std::move(assetPath)), m_size(size), m_color(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppAnyIcon::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

QSize AppAnyIcon::sizeHint() const { return svgIconSquareHint(m_size); }

void AppAnyIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = svgIconCentredBox(this, m_size);
    if (m_assetPath) {
        AppSvgIcon::paintAsset(p, box, *m_assetPath, m_color);
    } else if (m_glyph) {
        paintGlyph(p, box, *m_glyph, m_color);
    }
}
