/*
 * Turns a (family, code point) pair into the name of a set icon and paints that icon tinted. The
 * hand-written rows are indexed once, by family and then by code point, and the lookups here read
 * that index, except for the two Iconsax families that are handed to iconsaxGlyphIconName.
 * Painting goes from glyph to name to file path to IconLibrary, and a glyph that yields no name
 * stops before the painter is touched. The two widgets keep a size and a colour, ask their layout
 * for a whole-pixel square and paint through the same paintGlyph.
 */
#include "icons/app_glyph.h"

#include "icons/icon_library.h"
#include "icons/iconsax_icon.h"

#include <QHash>
#include <QPainter>
#include <cmath>

namespace {

// One row of the table. The name is a plain pointer because the rows hold string literals, which
// live as long as the program.
struct GlyphDrawing {
    AppGlyph glyph;
    const char* iconName;  // empty: known, drawn by another layer
};

// The drawing of every glyph of the app's own fonts, chosen by meaning.
const QList<GlyphDrawing>& glyphDrawings() {
    // Several glyphs may share one icon, as fire and fireFilled do, but a (family, code point)
    // pair should appear once: the rows are inserted into a hash in this order, so a later
    // duplicate would replace the earlier one. A glyph constant with no row here has no name and
    // paints nothing, even if it is listed in AppIcons::entries().
    static const QList<GlyphDrawing> rows = {
        {NavIcons::home, "house"},
        {NavIcons::salad, "basket"},
        {NavIcons::search, "search"},
        {NavIcons::user, "person"},
        {NavIcons::pencil, "pencil"},
        {NavIcons::community, "people"},
        {NavIcons::arrowUp, "arrow-up"},
        {NavIcons::bug, "bug"},
        {NavIcons::logout, "box-arrow-right"},
        {NavIcons::dashboard, "grid"},
        {NavIcons::crm, "graph-up"},
        {NavIcons::building, "building"},
        {NavIcons::courses, "calendar-week"},
        {NavIcons::documents, "file-earmark-text"},
        {NavIcons::agenda, "calendar-check"},
        {NavIcons::plans, "journal-text"},
        {LoginIcons::email, "envelope"},
        {LoginIcons::passwordCheck, "shield-check"},
        {LoginIcons::getKey, "key"},
        {CommunityIcons::fire, "fire"},
        {CommunityIcons::fireFilled, "fire"},
        {CommunityIcons::archiveAdd, "bookmark-plus"},
        {CommunityIcons::messageText, "chat-left-text"},
        {AppIcons::folder, "folder"},
        {AppIcons::archiveBook, "journal-bookmark"},
        {AppIcons::cardEdit, "person-vcard"},
        {AppIcons::userAdd, "person-plus"},
        {AppIcons::trash, "trash"},
        {AppIcons::camera, "camera"},
        {AppIcons::video, "camera-video"},
        {AppIcons::rowVertical, "view-stacked"},
        {AppIcons::croissant, "cup-hot"},
        {AppIcons::cookie, "cup-straw"},
        {AppIcons::salad, "basket"},
        {AppIcons::foodScale, "speedometer"},
        {AppIcons::arrowBack, "arrow-left"},
        {AppIcons::arrowForward, "arrow-right"},
        {AppIcons::copy, "files"},
        {AppIcons::terminal, "terminal"},
        {AppIcons::cloudWarning, "cloud-slash"},
        {AppIcons::quickAccess, "lightning-charge"},
        {AppIcons::eye, "eye"},
        {AppIcons::folderOpen, "folder2-open"},
        {AppIcons::folderMinus, "folder-minus"},
        {AppIcons::shoppingCart, "cart3"},
        {AppIcons::planActive, "bookmark-star"},
        {AppIcons::planSaved, "journal-text"},
        {AppIcons::save, "save"},
        {AppIcons::receiptText, "receipt"},
        {AppIcons::update, "arrow-down-circle"},
        {AppIcons::warning, "exclamation-triangle"},
        {AppIcons::tickCircle, "check-circle-fill"},
        {AppIcons::close, "x-lg"},
        {AppIcons::search, "search"},
        {AppIcons::profile, "person-circle"},
        {AppIcons::users, "people"},
        {AppIcons::palette, "palette"},
        {AppIcons::documentPdf, "file-earmark-pdf"},
        {AppIcons::dinner, "egg-fried"},
        {AppIcons::gallery, "image"},
        {AppIcons::document, "file-earmark"},
        {AppIcons::special, "stars"},
        {AppIcons::award, "award"},
        {AppIcons::documentText, "file-earmark-text"},
        {AppIcons::setting, "gear"},
        {AppIcons::shieldLock, "shield-lock"},
        {AppIcons::layoutOverlay, "layers"},
        {AppIcons::morningSnack, "cup"},
        {AppIcons::wallet, "wallet2"},
        {AppIcons::layoutSideBySide, "layout-split"},
        {AppIcons::pen, "pen"},
        {AppIcons::grains, "basket2"},
        {AppIcons::message, "chat-dots"},
        {AppIcons::attention, "exclamation-circle"},
        {AppIcons::ptPack, "box-seam"},
        {AppIcons::health, "heart-pulse"},
        {AppIcons::database, "database"},
        {AppIcons::calendar, "calendar3"},
        {AppIcons::bodyComposition, "pie-chart"},
        {AppIcons::poll, "bar-chart"},
        {AppIcons::calendarPending, "calendar-event"},
        {AppIcons::offer, "tag"},
        {AppIcons::weight, "speedometer2"},
        {AppIcons::activity, "activity"},
        {AppIcons::fruit, "apple"},
        {AppIcons::mention, "at"},
        {AppIcons::security, "shield-check"},
        {AppIcons::like, "heart"},
        {AppIcons::megaphone, "megaphone"},
        {AppIcons::workout, "stopwatch"},
        {AppIcons::accessGate, "door-open"},
        {AppIcons::qrCode, "qr-code"},
        {AppIcons::notificationSettings, "sliders"},
        {AppIcons::language, "translate"},
        {AppIcons::subscriptions, "credit-card"},
        {AppIcons::play, "play-fill"},
        {AppIcons::pin, "pin-angle"},
        {AppIcons::circle, "circle"},
        {AppIcons::plantProtein, "tree"},
        {AppIcons::display, "display"},
        {AppIcons::chevronDown, "chevron-down"},
        {AppIcons::chevronUp, "chevron-up"},
        {AppIcons::chevronRight, "chevron-right"},
        {AppIcons::hideColumn, "chevron-bar-left"},
        {AppIcons::redo, "arrow-clockwise"},
        {AppIcons::add, "plus-lg"},
        {AppIcons::addCircle, "plus-circle"},
        // The maximise drawing comes whole with its first layer.
        {AppGlyph{glyph_fonts::v5, 0xFFC9E}, "arrows-fullscreen"},
        {AppGlyph{glyph_fonts::v5, 0xFAB26}, ""},
        {AppGlyph{glyph_fonts::v5, 0xF7B16}, ""},
        {AppGlyph{glyph_fonts::v5, 0xF2475}, ""},
        {AppGlyph{glyph_fonts::v5, 0xF66EE}, ""},
        {AppGlyph{glyph_fonts::v5, 0xFBE32}, ""},
        {AppGlyph{glyph_fonts::v5, 0xF8F54}, ""},
        {AppGlyph{glyph_fonts::v5, 0xF5D72}, ""},
        {AppGlyph{glyph_fonts::v5, 0xFB4AA}, ""},
    };
    return rows;
}

using GlyphTable = QHash<QString, QHash<char32_t, QString>>;

// Two levels are needed because code points repeat between families: 0xF501F is the search glyph
// both in iconsaxNav and in v2, and each has its own row. The index is built on the first call and
// stays unchanged afterwards.
const GlyphTable& glyphTable() {
    static const GlyphTable table = [] {
        GlyphTable t;
        for (const auto& row : glyphDrawings())
            t[QString(row.glyph.family)].insert(row.glyph.codePoint, QString::fromLatin1(row.iconName));
        return t;
    }();
    return table;
}

// Gives null for a family that has no rows, so callers must check before use. The pointer leads
// into the static index, which is not modified after it is built, so it stays valid and must not
// be deleted.
const QHash<char32_t, QString>* fontTable(QLatin1String family) {
    const auto& table = glyphTable();
    const auto it = table.constFind(QString(family));
    return it == table.constEnd() ? nullptr : &it.value();
}

}  // namespace

// Unknown family, unknown code point and secondary layer all end in an empty string, so the result
// alone can't tell them apart; isKnownGlyph can.
QString glyphIconName(const AppGlyph& glyph) {
    if (glyph.isNull()) return {};
    // These two families have no rows in the table above; without this branch their glyphs would
    // be looked up there and come back empty.
    if (glyph.family == glyph_fonts::iconsax || glyph.family == glyph_fonts::iconsaxActions)
        return iconsaxGlyphIconName(glyph);
    const auto* font = fontTable(glyph.family);
    // value() gives a default, empty QString when the code point is missing, the same outcome for
    // the caller as a row with an empty name.
    return font ? font->value(glyph.codePoint) : QString();
}

// Tests for the key and not for the name. For example {v5, 0xFAB26} has a row with an empty name:
// glyphIconName returns an empty string, yet this returns true.
bool isKnownGlyph(const AppGlyph& glyph) {
    if (glyph.isNull()) return false;
    // There is no row to look for in these families, so a glyph counts as known exactly when it
    // has an icon name.
    if (glyph.family == glyph_fonts::iconsax || glyph.family == glyph_fonts::iconsaxActions)
        return !iconsaxGlyphIconName(glyph).isEmpty();
    const auto* font = fontTable(glyph.family);
    return font && font->contains(glyph.codePoint);
}

// The result comes from paintTinted once a name is found, so a glyph with a name can still report
// false if the library draws nothing.
bool paintGlyph(QPainter& painter, const QRectF& box, const AppGlyph& glyph, const QColor& color) {
    const QString name = glyphIconName(glyph);
    if (name.isEmpty()) return false;
    return IconLibrary::paintTinted(painter, box, IconLibrary::setIconPath(name), color);
}

// The list order is what callers get, and it differs from the order of declaration: shoppingCart,
// planActive, planSaved and save come last. Because the function is defined as a member of
// AppIcons, short names such as close and search resolve to the glyph constants of that namespace.
// A new glyph needs a row here to be listed and one in glyphDrawings() to be drawn.
const QList<AppIcons::Entry>& AppIcons::entries() {
    static const QList<Entry> list = {
        {"folder", folder},
        {"archiveBook", archiveBook},
        {"cardEdit", cardEdit},
        {"userAdd", userAdd},
        {"trash", trash},
        {"camera", camera},
        {"video", video},
        {"rowVertical", rowVertical},
        {"croissant", croissant},
        {"cookie", cookie},
        {"salad", salad},
        {"foodScale", foodScale},
        {"arrowBack", arrowBack},
        {"arrowForward", arrowForward},
        {"copy", copy},
        {"terminal", terminal},
        {"cloudWarning", cloudWarning},
        {"quickAccess", quickAccess},
        {"eye", eye},
        {"folderOpen", folderOpen},
        {"folderMinus", folderMinus},
        {"receiptText", receiptText},
        {"update", update},
        {"warning", warning},
        {"tickCircle", tickCircle},
        {"close", close},
        {"search", search},
        {"profile", profile},
        {"users", users},
        {"palette", palette},
        {"documentPdf", documentPdf},
        {"dinner", dinner},
        {"gallery", gallery},
        {"document", document},
        {"special", special},
        {"award", award},
        {"documentText", documentText},
        {"setting", setting},
        {"shieldLock", shieldLock},
        {"layoutOverlay", layoutOverlay},
        {"morningSnack", morningSnack},
        {"wallet", wallet},
        {"layoutSideBySide", layoutSideBySide},
        {"pen", pen},
        {"grains", grains},
        {"message", message},
        {"attention", attention},
        {"ptPack", ptPack},
        {"health", health},
        {"database", database},
        {"calendar", calendar},
        {"bodyComposition", bodyComposition},
        {"poll", poll},
        {"calendarPending", calendarPending},
        {"offer", offer},
        {"weight", weight},
        {"activity", activity},
        {"fruit", fruit},
        {"mention", mention},
        {"security", security},
        {"like", like},
        {"megaphone", megaphone},
        {"workout", workout},
        {"accessGate", accessGate},
        {"qrCode", qrCode},
        {"notificationSettings", notificationSettings},
        {"language", language},
        {"subscriptions", subscriptions},
        {"play", play},
        {"pin", pin},
        {"circle", circle},
        {"plantProtein", plantProtein},
        {"display", display},
        {"chevronDown", chevronDown},
        {"chevronUp", chevronUp},
        {"chevronRight", chevronRight},
        {"hideColumn", hideColumn},
        {"redo", redo},
        {"add", add},
        {"addCircle", addCircle},
        {"shoppingCart", shoppingCart},
        {"planActive", planActive},
        {"planSaved", planSaved},
        {"save", save},
    };
    return list;
}

AppGlyphIcon::AppGlyphIcon(AppGlyph glyph, double size, QColor color, QWidget* parent)
    : QWidget(parent), m_glyph(glyph), m_size(size), m_color(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    // With a fixed policy a layout keeps the widget at its sizeHint, so the icon is neither
    // stretched nor squeezed.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A repaint is enough here: the hint depends on m_size alone, so a new glyph never changes the
// layout. Setting the same glyph again costs no repaint.
void AppGlyphIcon::setGlyph(AppGlyph glyph) {
    if (glyph == m_glyph) return;
    m_glyph = glyph;
    update();
}

void AppGlyphIcon::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

QSize AppGlyphIcon::sizeHint() const {
    // Rounded up so that a fractional size is not cut off: 22.5 asks for a 23 pixel square.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void AppGlyphIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Centres the icon whatever size the widget really has. A size of 22.5 in a 23 pixel widget
    // starts at 0.25; a size of 24 forced into 20 pixels starts at -2 and loses the same amount on
    // both sides.
    const QRectF box((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size);
    // The result is ignored on purpose of layout: a glyph without a drawing leaves the widget
    // blank but still takes up its square.
    paintGlyph(p, box, m_glyph, m_color);
}

MaximizeFrameIcon::MaximizeFrameIcon(double size, QColor color, QWidget* parent)
    : QWidget(parent), m_size(size), m_color(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// These are the same nine code points that close the table in glyphDrawings(), and the order is
// the order of painting. The first one carries the whole drawing.
const QList<AppGlyph>& MaximizeFrameIcon::layers() {
    using glyph_fonts::v5;
    static const QList<AppGlyph> list = {
        {v5, 0xFFC9E}, {v5, 0xFAB26}, {v5, 0xF7B16}, {v5, 0xF2475}, {v5, 0xF66EE},
        {v5, 0xFBE32}, {v5, 0xF8F54}, {v5, 0xF5D72}, {v5, 0xFB4AA},
    };
    return list;
}

// Only the colour can change the picture here, since the layers are fixed, so an equal colour
// needs no repaint.
void MaximizeFrameIcon::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

QSize MaximizeFrameIcon::sizeHint() const {
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void MaximizeFrameIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size);
    // Of the nine calls just the one for 0xFFC9E finds a name; the other eight return false and
    // draw nothing. A semi-transparent colour is therefore applied once. Giving another layer an
    // icon name would paint that icon over the first.
    for (const AppGlyph& layer : layers()) paintGlyph(p, box, layer, m_color);
}
