/*
 * Translates legacy icon names into font glyphs, and glyphs back into icons of the set, through
 * one fixed table whose row numbers double as code points. The widget resolves its name to glyphs
 * whenever the name changes and uses them to decide whether it is visible and how large it is. For
 * the drawing itself it passes the name on to paintNamedIcon. The table and its index are built on
 * first use and then stay unchanged.
 */
#include "icons/iconsax_icon.h"

#include "icons/named_icon.h"

#include <QHash>
#include <QPainter>
#include <cmath>

namespace {

struct LegacyIcon {
    const char* name;
    bool actions;          // in the "IconsaxActions" font
    const char* iconName;  // the set icon of the same meaning
};

// The legacy table in its order. Each name is one glyph; its code point is
// the private-use slot 0xE900 + its row.
const QList<LegacyIcon>& legacyIcons() {
    // The order of the rows is part of the data: "send" is row 20 and so 0xE914. Inserting or
    // moving a row changes the code points of the rows behind it, while appending leaves the
    // existing ones alone.
    static const QList<LegacyIcon> rows = {
        {"setting", false, "gear"},
        {"muscle3", false, "lightning-charge"},
        {"ai-ac", false, "stars"},
        {"meal", false, "egg-fried"},
        {"security-user", false, "person-lock"},
        {"node-communication", false, "diagram-3"},
        {"diamonds", false, "gem"},
        {"sticky-note", false, "sticky"},
        {"contact", false, "person-rolodex"},
        {"weighing-scale2", false, "speedometer2"},
        {"camera", false, "camera"},
        {"home", false, "house"},
        {"drumstick", false, "egg"},
        {"lens", false, "search"},
        {"salad2", false, "basket"},
        {"conversation-box", false, "chat-square-text"},
        {"add-item", false, "plus-square"},
        {"calendar", false, "calendar3"},
        {"notification", false, "bell"},
        {"dumbbell", false, "trophy"},
        {"send", false, "send"},
        {"ai-key", false, "key"},
        {"chart", false, "bar-chart-line"},
        {"profile", false, "person-circle"},
        {"document-copy", false, "files"},
        {"folder", true, "folder"},
        {"archive-book", true, "journal-bookmark"},
        {"card-edit", true, "person-vcard"},
        {"user-add", true, "person-plus"},
        {"trash", true, "trash"},
        {"receipt-text", true, "receipt"},
        {"folder-minus", true, "folder-minus"},
        {"folder-open", true, "folder2-open"},
        {"empty-wallet", true, "wallet2"},
        {"bank", true, "bank"},
        {"document-download", true, "file-earmark-arrow-down"},
        {"directbox-default", true, "inbox"},
        {"edit", true, "pencil-square"},
        {"video", true, "camera-video"},
        {"gallery", true, "image"},
        {"document-text", true, "file-earmark-text"},
        {"row-vertical", true, "view-stacked"},
    };
    return rows;
}

constexpr char32_t kLegacyFirstCodePoint = 0xE900;

// Gives the row of a name, or -1 when it is unknown. The match is exact, including upper and lower
// case, and the index is built from the table on the first call.
int legacyRow(const QString& name) {
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto& rows = legacyIcons();
        for (int i = 0; i < rows.size(); ++i) h.insert(QString::fromLatin1(rows[i].name), i);
        return h;
    }();
    return index.value(name, -1);
}

QLatin1String fontOfRow(const LegacyIcon& row) {
    return row.actions ? glyph_fonts::iconsaxActions : glyph_fonts::iconsax;
}

}  // namespace

const QStringList& iconsaxNames() {
    static const QStringList names = [] {
        QStringList out;
        for (const auto& row : legacyIcons()) out << QString::fromLatin1(row.name);
        return out;
    }();
    return names;
}

QLatin1String iconsaxFontOf(const QString& name) {
    const int row = legacyRow(name);
    return row < 0 ? glyph_fonts::iconsax : fontOfRow(legacyIcons()[row]);
}

// "trash" is row 29, so it gives the single glyph 0xE91D in the actions font.
QList<AppGlyph> iconsaxGlyphs(const QString& name) {
    const int row = legacyRow(name);
    if (row < 0) return {};
    return {AppGlyph{fontOfRow(legacyIcons()[row]), char32_t(kLegacyFirstCodePoint + row)}};
}

// With no factors, paintNamedIcon leaves the colour's own alpha untouched on each layer.
QList<double> iconsaxLayerOpacities(const QString&) { return {}; }

QString iconsaxGlyphIconName(const AppGlyph& glyph) {
    const auto& rows = legacyIcons();
    // This test must precede the subtraction, which would otherwise go below the first row.
    if (glyph.codePoint < kLegacyFirstCodePoint) return {};
    const qsizetype row = qsizetype(glyph.codePoint - kLegacyFirstCodePoint);
    // The font has to match as well as the slot: 0xE91D in the actions font gives "trash", but the
    // same code point in the other font gives an empty text.
    if (row >= rows.size() || fontOfRow(rows[row]) != glyph.family) return {};
    return QString::fromLatin1(rows[row].iconName);
}

IconsaxIcon::IconsaxIcon(const QString& name, double size, QColor color, QWidget* parent)
    : QWidget(parent), m_name(name), m_size(size), m_color(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    applyName();
}

void IconsaxIcon::setName(const QString& name) {
    if (name == m_name) return;
    m_name = name;
    applyName();
}

// Runs from the constructor and after each real name change, since m_glyphs must match m_name
// before the size hint or a paint relies on it.
void IconsaxIcon::applyName() {
    m_glyphs = iconsaxGlyphs(m_name);
    // A name without glyphs takes no space: a hidden item is skipped by
    // layouts, spacing included. Only a hide of our own is undone here.
    if (!hasGlyphs()) {
        hide();
        m_hiddenForName = true;
    } else if (m_hiddenForName) {
        m_hiddenForName = false;
        // Without a parent, show() would open the icon as a window of its own.
        if (parentWidget()) show();
    }
    // The size hint may have switched between zero and the icon's size, so the layout has to ask
    // again before the repaint.
    updateGeometry();
    update();
}

void IconsaxIcon::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

QSize IconsaxIcon::sizeHint() const {
    if (!hasGlyphs()) return {0, 0};
    // A size of 22.5 reserves 23 pixels; painting keeps 22.5 and centres it.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void IconsaxIcon::paintEvent(QPaintEvent*) {
    if (!hasGlyphs()) return;
    QPainter p(this);
    paintNamedIcon(p, QRectF((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size), m_name, m_color);
}
