/*
 * Builds a page that draws the icon sets of the program as tiles, filters them by name and copies
 * a clicked tile's name to the clipboard. The sets are collected into plain entries, each with a
 * paint function, so one tile class can draw glyphs, SVGs and layered icons alike. The builder
 * given to the page frame makes the widgets and tags them with object names and dynamic
 * properties; filtering and the query methods at the end find them again through those tags, so a
 * renamed tag breaks both. Typing stores the query in m_query and then shows or hides existing
 * widgets instead of rebuilding them.
 */
#include "screens/dev/dev_icons_screen.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "icons/iconsax_icon.h"
#include "screens/dev/dev_page_frame.h"
#include "widgets/app_toast.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

using Painter = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// One icon, whatever its source. For prefixed sets the two names differ: "home" is matched against
// the query while "NavIcons.home" is shown and copied.
struct IconEntry {
    QString match;  // the bare name searched
    QString shown;  // the name shown and copied
    // Called at paint time with the target box and colour, so whatever it captures must be owned
    // by the function itself. When empty, the tile shows its name without an icon.
    Painter paint;
};

// Case-insensitive substring test: "CHECK" finds "passwordCheck". An empty query accepts any name;
// spaces are not trimmed, so a query of one space matches only names containing a space.
bool matches(const QString& name, const QString& query) {
    return query.isEmpty() || name.toLower().contains(query.toLower());
}

// One icon with its code name; a tap copies the name.
class DevIconTile : public QWidget {
public:
    DevIconTile(IconEntry entry, QWidget* page) : m_entry(std::move(entry)), m_page(page) {
        // The class has no Q_OBJECT macro, so findChildren cannot look for this type; the page
        // finds tiles as QWidget by this object name and reads the two properties below.
        setObjectName(QStringLiteral("iconTile"));
        setProperty("name", m_entry.shown);
        setProperty("match", m_entry.match);
        // Unscaled this is 69 + 12 = 81 high. The text starts at 10 + 26 + 7 = 43, which leaves 38
        // for the two lines of the name.
        setFixedSize(px(92), px(4 + 26 + 7 + 28 + 4) + px(12));
        setCursor(Qt::PointingHandCursor);
        setToolTip(m_entry.shown);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen of width 0 would be drawn by Qt as a one-pixel cosmetic line, so the width is kept
        // at 0.5 or more.
        const double bw = std::max(0.5, pxF(AppBorder::controlWidth()));
        p.setPen(QPen(ClientColors::fg(AppBorder::opacity()), bw));
        p.setBrush(ClientColors::fg(0.03));
        // The stroke is centred on the path; moving the rectangle in by half the pen width keeps
        // the whole border inside the widget instead of clipping its outer half.
        p.drawRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), pxF(12), pxF(12));
        const double s = pxF(22);
        // Centres the 22-unit icon in a 26-unit band that starts at 10: unscaled, its top is 10 +
        // (26 - 22) / 2 = 12.
        const QRectF icon((width() - s) / 2, pxF(10) + (pxF(26) - s) / 2, s, s);
        if (m_entry.paint) m_entry.paint(p, icon, ClientColors::textPrimary());
        QFont f = ui::TextStyle::of(9.5, 500).font();
        p.setFont(f);
        p.setPen(ClientColors::textSecondary());
        const QRectF text(pxF(4), pxF(10) + pxF(26) + pxF(7), width() - pxF(8), QFontMetricsF(f).lineSpacing() * 2 + 1);
        // Two lines at most, the rest cut with an ellipsis.
        const QFontMetricsF fm(f);
        // A copy is shortened, so the clipboard and the tooltip still get the full name.
        QString shown = m_entry.shown;
        // The name is first measured without an ellipsis, so one that just fits stays whole.
        // Wrapping anywhere is needed because names such as "passwordCheck" have no space to break
        // at.
        if (fm.boundingRect(text, Qt::AlignHCenter | Qt::TextWrapAnywhere, shown).height() > text.height()) {
            // Drops one character at a time, measuring with the ellipsis included since it takes
            // room too. The size check ends the loop at one character even if that is still too
            // tall.
            while (shown.size() > 1 && fm.boundingRect(text, Qt::AlignHCenter | Qt::TextWrapAnywhere, shown + QStringLiteral("…")).height() > text.height())
                shown.chop(1);
            shown += QStringLiteral("…");
        }
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, shown);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acts on a left-button release inside the tile; dragging off before letting go copies
        // nothing.
        if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
        QGuiApplication::clipboard()->setText(m_entry.shown);
        // The guarded pointer turns null when the page is destroyed; the name is then copied
        // without a toast.
        if (m_page) showAppToast(m_page, m_entry.shown + QStringLiteral(" copiato"));
    }

private:
    IconEntry m_entry;
    QPointer<QWidget> m_page;
};

struct SetDef {
    QString title;
    QString description;
    QList<IconEntry> entries;
};

// Captures the glyph by value, so the painter can outlive the call; the colour comes from the tile
// at each paint.
Painter glyphPainter(AppGlyph glyph) {
    return [glyph](QPainter& p, const QRectF& box, const QColor& c) { paintGlyph(p, box, glyph, c); };
}

// Collects the sets in the order the page shows them. Each call builds the list afresh and returns
// it by value; the entries carry copies of what their painters need.
QList<SetDef> iconSets() {
    QList<SetDef> sets;
    SetDef app{QStringLiteral("AppIcons — pacchetti tuoi"),
               QStringLiteral("AppIcons.<nome> · V2 = 06-09 (food/documenti/azioni), V3 = 05-09 (calendari/frecce/gym). Tap = copia nome."), {}};
    for (const AppIcons::Entry& e : AppIcons::entries())
        app.entries.append({QString::fromLatin1(e.name), QString::fromLatin1(e.name), glyphPainter(e.glyph)});
    sets << app;
    SetDef svg{QStringLiteral("AppSvgIcons — pacchetto 08-09 (SVG)"),
               QStringLiteral("AppSvgIcon(AppSvgIcons.<nome>) · sono SVG a tratto, non glifi: stampanti, portafoglio, luogo, discipline dei corsi."), {}};
    for (const AppSvgIcons::Entry& e : AppSvgIcons::entries()) {
        // The lambda below keeps this copy of the path, so it does not refer to the loop variable
        // after the loop ends.
        const QString path = e.path;
        svg.entries.append({e.name, e.name, [path](QPainter& p, const QRectF& box, const QColor& c) { AppSvgIcon::paintAsset(p, box, path, c); }});
    }
    sets << svg;
    SetDef legacy{QStringLiteral("Iconsax legacy"), QStringLiteral("IconsaxIcon(name: '<nome>') — la famiglia storica per nome."), {}};
    QStringList names = iconsaxNames();
    // Upper-case letters come before lower-case ones in this order, so "Z" would precede "a".
    std::sort(names.begin(), names.end());  // code-unit order
    for (const QString& name : names) {
        const QList<AppGlyph> glyphs = iconsaxGlyphs(name);
        // A name may stand for several glyphs. They are painted into the same box in list order, a
        // later one over the earlier ones.
        legacy.entries.append({name, name, [glyphs](QPainter& p, const QRectF& box, const QColor& c) {
                                   for (const AppGlyph& g : glyphs) paintGlyph(p, box, g, c);
                               }});
    }
    sets << legacy;
    // Builds a set from hand-written name and glyph pairs. The prefix goes into the shown name
    // alone, so searching "nav" does not bring up the NavIcons tiles through their prefix.
    auto prefixed = [](const QString& title, const QString& description, const QString& prefix,
                       std::initializer_list<std::pair<const char*, AppGlyph>> glyphs) {
        SetDef set{title, description, {}};
        for (const auto& [name, glyph] : glyphs)
            set.entries.append({QString::fromLatin1(name), prefix + QString::fromLatin1(name), glyphPainter(glyph)});
        return set;
    };
    sets << prefixed(QStringLiteral("NavIcons"), QStringLiteral("Le icone della bottom nav / sidebar."), QStringLiteral("NavIcons."),
                     {{"home", NavIcons::home}, {"salad", NavIcons::salad}, {"search", NavIcons::search}, {"user", NavIcons::user},
                      {"pencil", NavIcons::pencil}});
    sets << prefixed(QStringLiteral("LoginIcons"), QStringLiteral("Schermate di accesso."), QStringLiteral("LoginIcons."),
                     {{"email", LoginIcons::email}, {"passwordCheck", LoginIcons::passwordCheck}, {"getKey", LoginIcons::getKey}});
    sets << prefixed(QStringLiteral("CommunityIcons"), QStringLiteral("Fiamma streak e affini."), QStringLiteral("CommunityIcons."),
                     {{"fire", CommunityIcons::fire}, {"fireFilled", CommunityIcons::fireFilled},
                      {"archiveAdd", CommunityIcons::archiveAdd}, {"messageText", CommunityIcons::messageText}});
    return sets;
}

// Labels with fixed counts, typed in by hand and printed after the dot, as in "+ nudo (plus) ·
// 66". The list is created on the first call and handed out by reference.
const QList<QPair<QString, int>>& framelessGlyphs() {
    static const QList<QPair<QString, int>> list{{QStringLiteral("freccia GIÙ nuda (chevron down)"), 57},
                                                 {QStringLiteral("freccia SU nuda (chevron up)"), 26},
                                                 {QStringLiteral("+ nudo (plus)"), 66},
                                                 {QStringLiteral("− nudo (minus)"), 8}};
    return list;
}

// Also fixed data, in descending order of count, which is the order of the chips. The total in the
// page's caption is a separate literal and does not follow changes made here.
const QList<QPair<QString, int>>& missingGlyphs() {
    static const QList<QPair<QString, int>> list{
        {QStringLiteral("error_outline"), 26}, {QStringLiteral("favorite (cuore)"), 23}, {QStringLiteral("star"), 18},
        {QStringLiteral("play_arrow"), 17}, {QStringLiteral("send"), 16}, {QStringLiteral("warning_amber"), 15},
        {QStringLiteral("link"), 13}, {QStringLiteral("block"), 13}, {QStringLiteral("radio_button_unchecked"), 13},
        {QStringLiteral("info_outline"), 13}, {QStringLiteral("login"), 13}, {QStringLiteral("card_membership"), 11},
        {QStringLiteral("open_in_new"), 10}, {QStringLiteral("logout"), 10}, {QStringLiteral("print"), 10},
        {QStringLiteral("favorite_border"), 9}, {QStringLiteral("shield"), 9}, {QStringLiteral("layers"), 9},
        {QStringLiteral("trending_down"), 8}, {QStringLiteral("nightlight (luna)"), 8}, {QStringLiteral("undo"), 8},
        {QStringLiteral("auto_awesome (stelline AI)"), 8}};
    return list;
}

// The set titles and the two fixed headings share this object name, which is how shownHeadings()
// collects them all.
QLabel* iconsHeading(const QString& text, const QColor& color) {
    ui::TextStyle s = ui::TextStyle::of(11, 800, color);
    s.letterSpacing = 1.1;
    auto* l = ui::text(text, s);
    l->setObjectName(QStringLiteral("iconsHeading"));
    return l;
}

QWidget* line() {
    auto* l = new TintedBox({ClientColors::fg(0.08), QColor(), 0, 0});
    // One pixel without px(), so the rule stays a hairline at any scale.
    l->setFixedHeight(1);
    return l;
}

}  // namespace

DevIconsScreen::DevIconsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("devIconsScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The builder, the text signal and the queued call below can run later than this constructor,
    // so they hold a guarded pointer and do nothing once the screen is gone.
    QPointer<DevIconsScreen> self(this);
    auto* frame = new DevPageFrame(QStringLiteral("Icone — inventario"), 860, [self](QVBoxLayout* col) {
        if (!self) return;
        // The search field.
        auto* field = new TintedBox({ClientColors::fg(0.05), QColor(), 0, 12});
        auto* row = new QHBoxLayout(field);
        row->setContentsMargins(px(12), 0, px(12), 0);
        row->setSpacing(px(8));
        row->addWidget(new AppGlyphIcon(AppIcons::search, 15, AppBorder::controlColor()));
        // Starts from the stored query, so running the builder again keeps the user's search text.
        auto* input = new QLineEdit(self->m_query);
        input->setObjectName(QStringLiteral("iconsSearch"));
        input->setPlaceholderText(QStringLiteral("Cerca per nome..."));
        input->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: %1px 0; color: %2; font-size: %3px; }")
                                 .arg(px(9)).arg(ClientColors::textPrimary().name(QColor::HexArgb)).arg(px(14)));
        // Connected after the field has its initial text, so filling it does not call setQuery();
        // the screen as context object ends the connection when it is destroyed.
        QObject::connect(input, &QLineEdit::textChanged, self, [self](const QString& text) {
            if (self) self->setQuery(text);
        });
        row->addWidget(input, 1);
        col->addWidget(field);

        for (const SetDef& set : iconSets()) {
            auto* section = new QWidget;
            section->setObjectName(QStringLiteral("iconsSection"));
            // The plain title is kept here because applyQuery() writes the label anew with a count
            // each time and could not recover it from the label text.
            section->setProperty("title", set.title);
            auto* v = new QVBoxLayout(section);
            v->setContentsMargins(0, px(24), 0, 0);
            v->setSpacing(0);
            // Left empty on purpose until applyQuery() supplies the title and count.
            auto* h = iconsHeading(QString(), AppColors::primary());
            v->addWidget(h);
            v->addSpacing(px(3));
            auto* d = ui::text(set.description, ui::TextStyle::of(11.5, 400, ClientColors::textTertiary()));
            d->setWordWrap(true);
            v->addWidget(d);
            v->addSpacing(px(10));
            v->addWidget(line());
            v->addSpacing(px(12));
            auto* tiles = new QWidget;
            auto* flow = new WrapLayout(px(8), px(8), tiles);
            // The screen is passed as the place for the toast, not as the tile's parent.
            for (const IconEntry& e : set.entries) flow->addWidget(new DevIconTile(e, self));
            v->addWidget(tiles);
            col->addWidget(section);
        }
        col->addSpacing(px(24));
        col->addWidget(iconsHeading(QStringLiteral("SERVONO NUDE (ora sono nel riquadro)"), AppColors::primary()));
        col->addSpacing(px(10));
        auto* frameless = new QWidget;
        auto* fflow = new WrapLayout(px(8), px(8), frameless);
        for (const auto& [label, count] : framelessGlyphs()) {
            auto* chip = new TintedBox({ClientColors::fg(0.04), QColor(), 0, 12});
            chip->setObjectName(QStringLiteral("iconsFramelessChip"));
            auto* r = new QHBoxLayout(chip);
            r->setContentsMargins(px(10), px(7), px(10), px(7));
            r->addWidget(ui::text(label + QStringLiteral(" · ") + QString::number(count), ui::TextStyle::of(11.5, 500, ClientColors::textPrimary())));
            fflow->addWidget(chip);
        }
        col->addWidget(frameless);
        col->addSpacing(px(24));
        col->addWidget(iconsHeading(QStringLiteral("DA DISEGNARE — ? RESIDUI (snapshot 05-09)"), ClientColors::warningText()));
        col->addSpacing(px(3));
        col->addWidget(ui::text(QStringLiteral("838 AppIcons.missing totali; qui i tipi più frequenti col conteggio delle occorrenze."),
                                ui::TextStyle::of(11.5, 400, ClientColors::textTertiary())));
        col->addSpacing(px(10));
        col->addWidget(line());
        col->addSpacing(px(12));
        auto* missing = new QWidget;
        auto* mflow = new WrapLayout(px(8), px(8), missing);
        QColor warn = ClientColors::warning();
        warn.setAlphaF(0.35f);
        for (const auto& [label, count] : missingGlyphs()) {
            auto* chip = new TintedBox({ClientColors::fg(0.03), warn, AppBorder::controlWidth(), 10});
            chip->setObjectName(QStringLiteral("iconsMissingChip"));
            chip->setProperty("label", label);
            auto* r = new QHBoxLayout(chip);
            r->setContentsMargins(px(10), px(7), px(10), px(7));
            r->setSpacing(px(6));
            r->addWidget(new AppGlyphIcon(AppIcons::attention, 14, ClientColors::warning()));
            r->addWidget(ui::text(label + QStringLiteral(" · ") + QString::number(count), ui::TextStyle::of(11.5, 500, ClientColors::textPrimary())));
            mflow->addWidget(chip);
        }
        col->addWidget(missing);
        // Queued so that it runs after the builder has returned. applyQuery() searches the
        // screen's descendants, and during the frame's own construction the frame has not yet been
        // added to the screen.
        QMetaObject::invokeMethod(self, [self] { if (self) self->applyQuery(); }, Qt::QueuedConnection);
    });
    column->addWidget(frame);
    // The frame is a child of the screen from the line above on, so this filters whatever it has
    // already built; with nothing built, the loops find nothing.
    applyQuery();
}

// The one place that changes m_query. An unchanged text returns early and saves a walk over the
// tiles. The search field itself is not written to.
void DevIconsScreen::setQuery(const QString& query) {
    if (query == m_query) return;
    m_query = query;
    applyQuery();
}

// Brings the widgets in line with m_query and can be repeated freely, as it derives everything
// from the stored properties. With "fire", the community set keeps "fire" and "fireFilled" and its
// heading reads "COMMUNITYICONS (2)", while the NavIcons section has no match and is hidden whole.
void DevIconsScreen::applyQuery() {
    for (QWidget* section : findChildren<QWidget*>(QStringLiteral("iconsSection"))) {
        int shown = 0;
        for (QWidget* tile : section->findChildren<QWidget*>(QStringLiteral("iconTile"))) {
            const bool on = matches(tile->property("match").toString(), m_query);
            tile->setVisible(on);
            shown += on ? 1 : 0;
        }
        if (auto* h = section->findChild<QLabel*>(QStringLiteral("iconsHeading")))
            h->setText((section->property("title").toString() + QStringLiteral(" (") + QString::number(shown) + QStringLiteral(")")).toUpper());
        section->setVisible(shown > 0);
    }
    // The whole label is matched, including the part in brackets, so "luna" finds "nightlight
    // (luna)". The frameless chips are not filtered.
    for (QWidget* chip : findChildren<QWidget*>(QStringLiteral("iconsMissingChip")))
        chip->setVisible(matches(chip->property("label").toString(), m_query));
}

// Returns the headings as displayed, upper case and count included for the icon sets. The two
// fixed headings stay in the result whatever the query is.
QStringList DevIconsScreen::shownHeadings() const {
    QStringList out;
    for (QLabel* l : findChildren<QLabel*>(QStringLiteral("iconsHeading"))) {
        const QWidget* section = l->parentWidget();
        // isHidden() tells a widget's own state, not its parent's, so a heading in a hidden
        // section must be ruled out through the section.
        if (section && section->objectName() == QLatin1String("iconsSection") && section->isHidden()) continue;
        if (!l->isHidden()) out << l->text();
    }
    return out;
}

// Gives the full shown names, such as "NavIcons.home", of the tiles that passed the filter. Using
// isHidden() rather than isVisible() lets this work before the screen itself is on display.
QStringList DevIconsScreen::shownTiles() const {
    QStringList out;
    for (QWidget* section : findChildren<QWidget*>(QStringLiteral("iconsSection"))) {
        if (section->isHidden()) continue;
        for (QWidget* tile : section->findChildren<QWidget*>(QStringLiteral("iconTile")))
            if (!tile->isHidden()) out << tile->property("name").toString();
    }
    return out;
}

// Follows the query, since applyQuery() hides the chips that do not match.
int DevIconsScreen::shownMissingChips() const {
    int n = 0;
    for (QWidget* chip : findChildren<QWidget*>(QStringLiteral("iconsMissingChip"))) n += chip->isHidden() ? 0 : 1;
    return n;
}

// Does not change with the query, because applyQuery() leaves these chips alone.
int DevIconsScreen::shownFramelessChips() const {
    int n = 0;
    for (QWidget* chip : findChildren<QWidget*>(QStringLiteral("iconsFramelessChip"))) n += chip->isHidden() ? 0 : 1;
    return n;
}
