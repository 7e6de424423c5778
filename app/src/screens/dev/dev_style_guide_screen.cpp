/*
 * Shows the design system as one long page of samples: tokens, type, buttons, inputs, chips, cards
 * and working dialogs, sheets, menus and toasts. The screen hands DevPageFrame a callback that
 * runs the section functions in order, and each section appends captioned demos to the same
 * column. Colours are read while a section runs, so a rebuild is what brings a new accent or look
 * into the samples. The selected chip is kept in the screen itself, because the chips are
 * recreated on each rebuild. Demos that open something guard the page pointer and run as detached
 * coroutines.
 */
#include "screens/dev/dev_style_guide_screen.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "screens/dev/dev_page_frame.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

// Writes a colour as 0x followed by eight upper case digits in the order alpha, red, green, blue.
// Black with alpha 153 gives 153 = 0x99 and so "0x99000000". Zero padding keeps the width at eight
// digits for a transparent colour too, and toUpper() applies only to the digits, so the x stays
// small.
QString swatchHex(const QColor& color) {
    // alphaF() is a float, so 0.6 * 255 can land a hair under 153; rounding keeps it at 153, where
    // cutting off the fraction would give 152. The clamp keeps the result within one byte.
    const quint32 a = quint32(std::lround(std::clamp(color.alphaF(), 0.0f, 1.0f) * 255.0));
    const quint32 argb = (a << 24) | (quint32(color.red()) << 16) | (quint32(color.green()) << 8) | quint32(color.blue());
    return QStringLiteral("0x") + QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

namespace {

// Replaces the alpha instead of multiplying it: a colour that is already half transparent comes
// out at exactly the given opacity. The colour is taken by value, so the caller's copy stays as it
// was.
QColor guideAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// The height is one raw pixel without px(), so the line does not thicken with the scale. The
// TintedBox values are fill, border colour, border width and radius; an invalid colour with width
// 0 stands for no border throughout these demos.
QWidget* hairline(double opacity) {
    auto* line = new TintedBox({ClientColors::fg(opacity), QColor(), 0, 0});
    line->setFixedHeight(1);
    return line;
}

// A caption over its demo.
QWidget* item(const QString& caption, QWidget* demo) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, px(16));
    column->setSpacing(px(7));
    auto* c = ui::text(caption, ui::TextStyle::of(11, 500, ClientColors::textTertiary()));
    c->setObjectName(QStringLiteral("styleCaption"));
    c->setWordWrap(true);
    column->addWidget(c);
    column->addWidget(demo);
    return box;
}

// Wraps a bare layout in a widget so that it can go through the other overload. Its margins are
// cleared to line the demo up with the caption. The holder takes over the layout, so the layout
// must not already belong to another widget.
QWidget* item(const QString& caption, QLayout* demo) {
    demo->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget;
    holder->setLayout(demo);
    return item(caption, holder);
}

// The gap is given in design pixels and scaled here, once, for both directions. Callers pass the
// plain number.
QWidget* guideWrap(QList<QWidget*> widgets, int gap = 10) {
    auto* box = new QWidget;
    auto* flow = new WrapLayout(px(gap), px(gap), box);
    for (QWidget* w : widgets) flow->addWidget(w);
    return box;
}

// A swatch: the colour box and its label; a tap copies the value.
QWidget* swatch(const QString& label, const QColor& color, bool bordered, QWidget* page) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("styleSwatch"));
    box->setProperty("label", label);
    box->setProperty("hex", swatchHex(color));
    box->setFixedWidth(px(108));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(5));
    // The border is needed for colours close to the page: the "background" swatch has the very
    // colour the page is painted with and would vanish without an outline. The accent swatches
    // stand out and go without.
    auto* fill = new TintedBox({color, bordered ? AppBorder::color() : QColor(), bordered ? AppBorder::controlWidth() : 0, 10});
    fill->setFixedHeight(px(44));
    QPointer<QWidget> where(page);
    // The value is fixed when the swatch is built. That keeps the copied text equal to the colour
    // on show, since a theme change builds new swatches. Copying does not need the page; only the
    // toast does, hence the check in front of it.
    const QString hex = swatchHex(color);
    fill->setOnTap([where, hex, label] {
        QGuiApplication::clipboard()->setText(hex);
        if (where) showAppToast(where, label + QStringLiteral(" copiato"));
    });
    column->addWidget(fill);
    column->addWidget(ui::text(label, ui::TextStyle::of(10, 500, ClientColors::textSecondary())));
    return box;
}

QWidget* radiusSample(const QString& label, double radius) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(5));
    auto* fill = new TintedBox({ClientColors::fg(0.05), AppBorder::color(), AppBorder::width(), radius});
    fill->setFixedSize(px(64), px(44));
    column->addWidget(fill);
    column->addWidget(ui::text(label, ui::TextStyle::of(10, 500, ClientColors::textSecondary())));
    return box;
}

// A painted button of the demos: fill, border, radius, padding, optional icons around the label.
class DemoButton : public KitPressable {
public:
    // Sizes are design pixels, scaled only while measuring and painting. An unset fill or border
    // is an invalid QColor, which the painting takes as "draw none", so a look that sets only an
    // ink gives a plain text button.
    struct Look {
        QColor fill;
        QColor border;
        double borderWidth = 0;
        double radius = 14;
        double padX = 16, padY = 12;
        QColor ink;
        double fontPx = 13;
        int weight = 700;
        std::optional<AppGlyph> leading;
        double leadingSize = 16;
        std::optional<AppGlyph> trailing;
        double trailingSize = 16;
    };
    // The handler defaults to one that does nothing. The menu demo relies on this: it creates its
    // button first and sets the real handler afterwards.
    DemoButton(const QString& label, Look look, std::function<void()> onPressed = [] {})
        : m_label(label), m_look(std::move(look)) {
        setObjectName(QStringLiteral("styleDemoButton"));
        setProperty("label", label);
        setOnPressed(std::move(onPressed));
    }
    // Adds up text, padding and icons with their gaps. At a scale of 1, a look with padX 16 and a
    // leading icon of 18 is as wide as its text plus 32 + 18 + 8 = 58. paintEvent() subtracts the
    // padding from this width to centre the content, so a changed gap has to be changed there too.
    QSize sizeHint() const override {
        const QFontMetricsF fm(font());
        double w = fm.horizontalAdvance(m_label) + 2 * pxF(m_look.padX);
        if (m_look.leading) w += pxF(m_look.leadingSize) + pxF(8);
        if (m_look.trailing) w += pxF(m_look.trailingSize) + pxF(6);
        // The icon sizes count even when no icon is set, so a button without an icon is as tall as
        // its twin with one. With a line height of 15, an icon size of 18 and padY 12 the height
        // is 18 + 24 = 42.
        const double h = std::max(fm.height(), pxF(std::max(m_look.leadingSize, m_look.trailingSize))) + 2 * pxF(m_look.padY);
        return QSize(int(std::ceil(w)), int(std::ceil(h)));
    }

protected:
    // Hides QWidget::font() inside this class, so that sizeHint() and paintEvent() measure with
    // the same font. It is built from the look and does not depend on the font set on the widget.
    QFont font() const { return ui::TextStyle::of(m_look.fontPx, m_look.weight).font(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A scaled border is kept at half a pixel or more so that it does not fade out at small
        // scales. Without a valid colour or a positive width it is 0, which also turns the pen off
        // below.
        const double bw = m_look.border.isValid() && m_look.borderWidth > 0 ? std::max(0.5, pxF(m_look.borderWidth)) : 0;
        QColor fill = m_look.fill;
        // An opaque fill gets 8% brighter under the pointer. For a translucent one the alpha is
        // raised instead, capped at 1: a fill of 0.04 goes to 0.072. A button without a fill is
        // painted the same whether hovered or not.
        if (isHovered() && fill.isValid()) fill = fill.alpha() == 255 ? fill.lighter(108) : guideAlpha(fill, std::min(1.0, fill.alphaF() * 1.8));
        p.setPen(bw > 0 ? QPen(m_look.border, bw) : Qt::NoPen);
        p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
        // The pen is centred on the outline, so the box shrinks by half its width on each side;
        // otherwise the outer half of the border would fall outside the widget and be cut off.
        const QRectF box = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        // A radius above half the height is cut down to it, which gives fully rounded ends.
        const double r = std::min(pxF(m_look.radius), box.height() / 2);
        p.drawRoundedRect(box, r, r);
        const QFont f = font();
        p.setFont(f);
        const QFontMetricsF fm(f);
        // The hint width without its padding is the width of the content, which is centred in the
        // real width. With a width of 200, a hint of 120 and padding of 16 the content is 88 wide
        // and starts at (200 - 88) / 2 = 56. A button stretched by its layout thus keeps its label
        // in the middle.
        double x = (width() - (sizeHint().width() - 2 * pxF(m_look.padX))) / 2.0;
        if (m_look.leading) {
            const double s = pxF(m_look.leadingSize);
            paintGlyph(p, QRectF(x, (height() - s) / 2, s, s), *m_look.leading, m_look.ink);
            x += s + pxF(8);
        }
        p.setPen(m_look.ink);
        const double tw = fm.horizontalAdvance(m_label);
        // The spare pixel leaves room for rounding, so that the last letter is not trimmed at the
        // edge of the rectangle.
        p.drawText(QRectF(x, 0, tw + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
        // The gaps of 6 here and 8 after the leading icon are the same as in sizeHint(); if they
        // differ, the content drifts off centre.
        x += tw + pxF(6);
        if (m_look.trailing) {
            const double s = pxF(m_look.trailingSize);
            paintGlyph(p, QRectF(x, (height() - s) / 2, s, s), *m_look.trailing, m_look.ink);
        }
    }

private:
    QString m_label;
    Look m_look;
};

// Reads the colours and the border width at the time of the call, so it belongs inside a section
// function, where a rebuild calls it afresh, and not in a static value.
DemoButton::Look outlinedLook(double radius, double padX, double padY, double fontPx) {
    DemoButton::Look l;
    l.fill = ClientColors::fg(0.04);
    l.border = AppBorder::color();
    l.borderWidth = AppBorder::controlWidth();
    l.radius = radius;
    l.padX = padX;
    l.padY = padY;
    l.ink = ClientColors::textPrimary();
    l.fontPx = fontPx;
    return l;
}

// The radio and the checkbox of the demos: drawn in the accent colour, they never change.
class DemoMark : public QWidget {
public:
    enum Kind { radioOn, radioOff, check };
    explicit DemoMark(Kind kind) : m_kind(kind) {
        setFixedSize(px(22), px(22));
        setCursor(Qt::PointingHandCursor);
        setObjectName(kind == check ? QStringLiteral("styleCheckbox") : QStringLiteral("styleRadio"));
        // The two marks drawn as selected report true; only radioOff reports false.
        setProperty("checked", kind != radioOff);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At a scale of 1 the 22 pixel widget leaves a box of 18. The radio insets it by 1 more
        // for a ring 16 across, measured at the middle of its 2 pixel line, and by 5 for a dot 8
        // across.
        const QRectF box = QRectF(rect()).adjusted(pxF(2), pxF(2), -pxF(2), -pxF(2));
        if (m_kind == check) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::primary());
            p.drawRoundedRect(box, pxF(4), pxF(4));
            p.setPen(QPen(Qt::white, pxF(2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            // The points are fractions of the box, so the tick scales with it. In a box of 18 it
            // starts near (4.7, 9.4), goes down to (7.7, 12.2) and rises to (13.5, 6.1), measured
            // from the top left corner.
            tick.moveTo(box.left() + box.width() * 0.26, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.68);
            tick.lineTo(box.left() + box.width() * 0.75, box.top() + box.height() * 0.34);
            p.drawPath(tick);
            return;
        }
        p.setPen(QPen(m_kind == radioOn ? AppColors::primary() : ClientColors::textTertiary(), pxF(2)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.adjusted(pxF(1), pxF(1), -pxF(1), -pxF(1)));
        if (m_kind == radioOn) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::primary());
            p.drawEllipse(box.adjusted(pxF(5), pxF(5), -pxF(5), -pxF(5)));
        }
    }

private:
    Kind m_kind;
};

// One colour serves both the letter, at its own strength, and the background, at 12%, so the two
// cannot drift apart. The value keeps the normal text colour.
QWidget* pill(const QString& letter, const QString& value, const QColor& color) {
    auto* box = new TintedBox({guideAlpha(color, 0.12), QColor(), 0, 999});
    box->setObjectName(QStringLiteral("styleMacroPill"));
    box->setProperty("color", color);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(px(9), px(4), px(9), px(4));
    row->setSpacing(px(4));
    row->addWidget(ui::text(letter, ui::TextStyle::of(11, 800, color)));
    row->addWidget(ui::text(value, ui::TextStyle::of(11, 600, ClientColors::textPrimary())));
    return box;
}

// Only the side is scaled here. The radius and the icon size go on as plain design numbers, as in
// the other TintedBox and AppGlyphIcon calls of these demos, so callers must not wrap them in
// px().
QWidget* iconTile(double side, const QColor& fill, double radius, AppGlyph glyph, double iconSize, const QColor& ink) {
    auto* tile = new TintedBox({fill, QColor(), 0, radius});
    tile->setFixedSize(px(side), px(side));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new AppGlyphIcon(glyph, iconSize, ink), 0, Qt::AlignCenter);
    return tile;
}

TintedBox* standardCard() { return new TintedBox({ClientColors::fg(0.02), AppBorder::color(), AppBorder::width(), 20}); }

// ---- sections ----

void tokensSection(QVBoxLayout* col, QWidget* page) {
    col->addWidget(devSectionHeading(QStringLiteral("Token"), QStringLiteral("Tap su uno swatch per copiare il valore.")));
    const bool light = ClientColors::isLight();
    col->addWidget(item(QStringLiteral("Accenti"),
                        guideWrap({swatch(QStringLiteral("primary"), AppColors::primary(), false, page),
                              swatch(QStringLiteral("success"), ClientColors::success(), false, page),
                              swatch(QStringLiteral("warning"), ClientColors::warning(), false, page),
                              swatch(QStringLiteral("danger"), ClientColors::danger(), false, page)})));
    col->addWidget(item(QStringLiteral("Superfici"),
                        guideWrap({swatch(QStringLiteral("background"), light ? QColor(0xFFF6F6F4) : QColor(0xFF0A0A0A), true, page),
                              swatch(QStringLiteral("surface"), light ? QColor(Qt::white) : QColor(0xFF121212), true, page),
                              swatch(QStringLiteral("elevated"), light ? QColor(Qt::white) : QColor(0xFF111111), true, page),
                              swatch(QStringLiteral("menu #1F1F1F"), ClientColors::darkOr(QColor(0xFF1F1F1F)), true, page)})));
    const QColor primary = light ? QColor(0xFF141414) : QColor(0xFFF5F5F5);
    // Black at alpha 153 is 60% and at 102 is 40%; the dark look uses white at 0x8C, about 55%,
    // and 0x55, about 33%. fromRgba() is needed for these whites because the QColor constructor
    // that takes a number ignores the alpha byte and would yield opaque white.
    const QColor secondary = light ? QColor(0, 0, 0, 153) : QColor::fromRgba(0x8CFFFFFF);
    const QColor tertiary = light ? QColor(0, 0, 0, 102) : QColor::fromRgba(0x55FFFFFF);
    col->addWidget(item(QStringLiteral("Testo"), guideWrap({swatch(QStringLiteral("textPrimary"), primary, true, page),
                                                      swatch(QStringLiteral("textSecondary"), secondary, true, page),
                                                      swatch(QStringLiteral("textTertiary"), tertiary, true, page)})));
    QList<QWidget*> scale;
    // The label and the colour come from the same number, so they cannot disagree: 0.03 gives the
    // label "fg(0.03)".
    for (double v : {0.03, 0.06, 0.09, 0.15, 0.25})
        scale << swatch(QStringLiteral("fg(") + QString::number(v) + QStringLiteral(")"), ClientColors::fg(v), true, page);
    col->addWidget(item(QStringLiteral("Scala fg() — bordi e riempimenti neutri"), guideWrap(scale)));
    col->addWidget(item(QStringLiteral("Raggi — 12 controlli · 14 tile/bottoni · 20 card"),
                        guideWrap({radiusSample(QStringLiteral("r12"), 12), radiusSample(QStringLiteral("r14"), 14),
                              radiusSample(QStringLiteral("r16"), 16), radiusSample(QStringLiteral("r20"), 20),
                              radiusSample(QStringLiteral("pill"), 999)},
                             14)));
}

void typographySection(QVBoxLayout* col) {
    col->addWidget(devSectionHeading(QStringLiteral("Tipografia")));
    // Size, weight, ink and spacing decide how the sample is drawn, while the caption is free text
    // that nothing checks against them; change both together. The strings are UTF-8 and must be
    // read with fromUtf8(), as some hold accented letters and long dashes.
    struct Row {
        const char* sample;
        double size;
        int weight;
        int ink;  // 0 primary, 1 secondary, 2 tertiary
        double spacing;
        const char* caption;
    } rows[] = {
        {"Il tuo piano, in ritmo.", 32, 900, 0, 0, "Titolo pagina — 32 w900, coda in fg(0.35)"},
        {"Impostazioni piano", 17, 800, 0, 0, "Titolo modulo — 17 w800"},
        {"I tuoi pasti", 22, 900, 0, 0, "Titolo card — 22 w900"},
        {"OBIETTIVO GIORNALIERO", 11, 800, 1, 1.0, "Label sezione — 11 w800 caps ls1"},
        {"Ogni pasto è un piccolo passo verso il tuo obiettivo.", 13.5, 400, 0, 0, "Body — 13/13.5 textPrimary"},
        {"Seleziona un giorno per vedere i dettagli", 12.5, 400, 1, 0, "Secondario — 12/12.5 textSecondary"},
        {"292 kcal rimanenti", 11, 400, 2, 0, "Caption — 10.5/11 textTertiary"},
    };
    for (const Row& r : rows) {
        // The table stores an index and not a colour. An ink other than 0 or 1 falls through to
        // the tertiary colour.
        const QColor ink = r.ink == 0 ? ClientColors::textPrimary() : r.ink == 1 ? ClientColors::textSecondary() : ClientColors::textTertiary();
        ui::TextStyle style = ui::TextStyle::of(r.size, r.weight, ink);
        style.letterSpacing = r.spacing;
        auto* sample = ui::text(QString::fromUtf8(r.sample), style);
        sample->setWordWrap(true);
        col->addWidget(item(QString::fromUtf8(r.caption), sample));
    }
}

void buttonsSection(QVBoxLayout* col) {
    col->addWidget(devSectionHeading(QStringLiteral("Bottoni"), QStringLiteral("Una sola azione piena (arancione) per riga di azioni.")));
    DemoButton::Look filled;
    filled.fill = AppColors::primary();
    filled.ink = Qt::white;
    filled.radius = 14;
    filled.leading = AppIcons::add;
    filled.leadingSize = 18;
    auto* full = new DemoButton(QStringLiteral("Crea piano dieta"), filled);
    // The trailing stretch takes up the spare width, so the button stays at the size it asks for
    // and does not fill the row.
    col->addWidget(item(QStringLiteral("Pieno — ElevatedButton r14, il CTA primario"), ui::hbox({full, ui::stretch()})));

    DemoButton::Look outlined = outlinedLook(14, 16, 12, 13);
    outlined.leading = AppIcons::calendar;
    col->addWidget(item(QStringLiteral("Outlined — fg(0.04) + bordo fg(0.1), il secondario"),
                        ui::hbox({new DemoButton(QStringLiteral("Cambia giornata"), outlined), ui::stretch()})));

    // No fill is set, so only the outline, label and arrow are painted. The border uses the accent
    // at 45% so that the label in full accent stays stronger than its frame.
    DemoButton::Look ghost;
    ghost.border = guideAlpha(AppColors::primary(), 0.45);
    ghost.borderWidth = AppBorder::controlWidth();
    ghost.radius = 12;
    ghost.padX = 14;
    ghost.padY = 10;
    ghost.ink = AppColors::primary();
    ghost.fontPx = 12.5;
    ghost.trailing = AppIcons::arrowForward;
    col->addWidget(item(QStringLiteral("Ghost accento — bordo primary 45%, testo primary"),
                        ui::hbox({new DemoButton(QStringLiteral("Vedi piano completo"), ghost), ui::stretch()})));

    DemoButton::Look textNeutral;
    textNeutral.ink = ClientColors::textSecondary();
    textNeutral.fontPx = 13.5;
    textNeutral.weight = 400;
    textNeutral.padX = 10;
    textNeutral.padY = 8;
    // Copied after the neutral look is complete, so both buttons share font size and padding and
    // differ only in ink and weight. A size set on the neutral look below this line would not
    // reach the copy.
    DemoButton::Look textDanger = textNeutral;
    textDanger.ink = ClientColors::danger();
    textDanger.weight = 700;
    col->addWidget(item(QStringLiteral("TextButton — azione neutra nei moduli"),
                        ui::hbox({new DemoButton(QStringLiteral("Annulla"), textNeutral), ui::gap(6),
                                  new DemoButton(QStringLiteral("Elimina"), textDanger), ui::stretch()})));

    // These two are the program's shared widgets with handlers that do nothing, so changes to
    // those classes show up here. The samples above are painted by DemoButton and have to be
    // adjusted separately.
    auto* next = new PrimaryButton(QStringLiteral("Avanti"), [] {});
    auto* back = new SecondaryButton(QStringLiteral("Indietro"), [] {});
    col->addWidget(item(QStringLiteral("Widget condivisi — PrimaryButton / SecondaryButton"),
                        ui::hbox({next, ui::gap(10), back, ui::stretch()})));

    auto* bare = new AppActionIconButton(AppIcons::add, [] {}, AppIconButtonLook{false, true, false});
    // An icon of 22 in an area of 36 leaves 7 on each side that still take the click. The tile
    // next to it is only a picture and gets no handler.
    bare->setButtonSize(36);
    bare->setIconSize(22);
    auto* tiled = iconTile(38, ClientColors::fg(0.05), 11, AppIcons::add, 19, AppColors::primary());
    col->addWidget(item(QStringLiteral("Tasto icona nudo — frecce e \"+\" senza riquadro di sfondo (36px di area)"),
                        ui::hbox({bare, ui::gap(10), tiled, ui::stretch()})));
}

void inputsSection(QVBoxLayout* col) {
    col->addWidget(devSectionHeading(QStringLiteral("Input"), QStringLiteral("Riempiti fg(0.05), senza bordo, r12; niente outline al focus.")));
    col->addWidget(item(QStringLiteral("Campo standard"), formField(QStringLiteral("Nome"))));
    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(px(8));
    // Equal stretch factors split the row evenly between the three fields, whatever the length of
    // their labels.
    for (const char* label : {"Proteine (g)", "Carboidrati (g)", "Grassi (g)"}) numbers->addWidget(formField(QString::fromUtf8(label)), 1);
    col->addWidget(item(QStringLiteral("Riga numerica — tre campi affiancati"), numbers));

    // The radius of 22 is half the height of 44, which makes the ends full half circles; the two
    // numbers have to change together.
    auto* pillField = new TintedBox({ClientColors::fg(0.06), QColor(), 0, 22});
    pillField->setFixedHeight(px(44));
    auto* pillRow = new QHBoxLayout(pillField);
    pillRow->setContentsMargins(px(12), 0, px(16), 0);
    pillRow->setSpacing(px(2));
    pillRow->addWidget(new AppGlyphIcon(AppIcons::search, 20, ClientColors::fg(0.55)));
    FormFieldLook bare;
    bare.fill = 0;
    bare.padX = 8;
    bare.padY = 2;
    auto* comment = formField(QStringLiteral("Scrivi un commento..."), QString(), bare);
    // The surrounding box draws the pill, so the field itself is made transparent and borderless.
    // arg() fills the lowest number left, so the order is vertical padding, horizontal padding,
    // colour, font size. HexArgb writes the alpha too, which a plain name() would drop.
    comment->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: %1px %2px; color: %3; font-size: %4px; }")
                               .arg(px(2)).arg(px(8)).arg(ClientColors::textPrimary().name(QColor::HexArgb)).arg(px(14)));
    pillRow->addWidget(comment, 1);
    col->addWidget(item(QStringLiteral("Pillola conversazionale — r22, 44px (commenti/chat)"), pillField));

    auto* sw = new AppSwitch(true);
    sw->setOnToggled([](bool) {});  // the demo never changes
    sw->setObjectName(QStringLiteral("styleSwitch"));
    col->addWidget(item(QStringLiteral("Switch e radio — accento primary"),
                        ui::hbox({sw, ui::gap(16), new DemoMark(DemoMark::radioOn), ui::gap(4),
                                  ui::text(QStringLiteral("1"), ui::TextStyle::of(12.5, 500, ClientColors::textSecondary())), ui::gap(12),
                                  new DemoMark(DemoMark::radioOff), ui::gap(4),
                                  ui::text(QStringLiteral("2"), ui::TextStyle::of(12.5, 500, ClientColors::textSecondary())), ui::gap(16),
                                  new DemoMark(DemoMark::check), ui::stretch()})));
}

// The selected pointer leads to a member of the page and not to something in the column, so the
// choice survives the rebuild that a tap triggers. It is valid only as long as the page lives,
// which is why the tap handler checks its guard before writing through it.
void chipsSection(QVBoxLayout* col, DevStyleGuideScreen* page, int* selected, std::function<void()> redraw) {
    col->addWidget(devSectionHeading(QStringLiteral("Chip & pill"), QStringLiteral("Selezionato = pieno arancione, testo bianco; mai emoji nelle label.")));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(px(6));
    const QStringList labels{QStringLiteral("Sett"), QStringLiteral("Mese"), QStringLiteral("Trimestre")};
    for (int i = 0; i < labels.size(); ++i) {
        // An index that matches no label leaves all the chips unselected.
        const bool on = *selected == i;
        auto* chip = new TintedBox({on ? AppColors::primary() : ClientColors::fg(0.05), QColor(), 0, 999});
        chip->setObjectName(QStringLiteral("styleChip"));
        chip->setProperty("label", labels[i]);
        chip->setProperty("selected", on);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(px(12), px(6), px(12), px(6));
        row->addWidget(ui::text(labels[i], ui::TextStyle::of(12, on ? 700 : 500, on ? QColor(Qt::white) : ClientColors::textTertiary())));
        QPointer<DevStyleGuideScreen> guard(page);
        chip->setOnTap([guard, selected, i, redraw] {
            if (!guard) return;
            *selected = i;
            // redraw() clears the column, including the chip whose tap handler is running now.
            // Queuing it lets this handler return first. The page is the receiver of the queued
            // call, so Qt drops the call if the page is destroyed in between.
            QMetaObject::invokeMethod(guard, [guard, redraw] { if (guard) redraw(); }, Qt::QueuedConnection);
        });
        chips->addWidget(chip);
    }
    chips->addStretch();
    col->addWidget(item(QStringLiteral("ChoiceChip — selettori (periodi, giorni, opzioni)"), chips));
    col->addWidget(item(QStringLiteral("Pill macro — dietMacroPill (P primary, C success, G danger)"),
                        ui::hbox({pill(QStringLiteral("P"), QStringLiteral("27g"), AppColors::primary()), ui::gap(6),
                                  pill(QStringLiteral("C"), QStringLiteral("48g"), ClientColors::success()), ui::gap(6),
                                  pill(QStringLiteral("G"), QStringLiteral("9g"), ClientColors::danger()), ui::stretch()})));
    auto* badge = new TintedBox({guideAlpha(AppColors::primary(), 0.18), guideAlpha(AppColors::primary(), 0.40), AppBorder::controlWidth(), 999});
    badge->setObjectName(QStringLiteral("styleTypeBadge"));
    auto* b = new QHBoxLayout(badge);
    b->setContentsMargins(px(9), px(3), px(9), px(3));
    b->setSpacing(px(5));
    b->addWidget(new AppGlyphIcon(AppIcons::calendar, 11, AppColors::primary()));
    ui::TextStyle badgeText = ui::TextStyle::of(10, 800, AppColors::primary());
    badgeText.letterSpacing = 0.6;
    b->addWidget(ui::text(QStringLiteral("EVENTO"), badgeText));
    col->addWidget(item(QStringLiteral("Badge tipo — outlined con accento (feed)"), ui::hbox({badge, ui::stretch()})));
    auto* counter = new TintedBox({AppColors::primary(), QColor(), 0, 10});
    auto* c = new QHBoxLayout(counter);
    c->setContentsMargins(px(7), px(2), px(7), px(2));
    c->addWidget(ui::text(QStringLiteral("3"), ui::TextStyle::of(10.5, 800, Qt::white)));
    col->addWidget(item(QStringLiteral("Contatore — badge pieno (notifiche non lette)"), ui::hbox({counter, ui::stretch()})));
}

void cardsSection(QVBoxLayout* col) {
    col->addWidget(devSectionHeading(QStringLiteral("Card & superfici"),
                                     QStringLiteral("Bordi via AppBorder: colore e spessore unici per tutta l'app (accenti tengono il colore, prendono lo spessore).")));
    {
        auto* card = standardCard();
        auto* v = new QVBoxLayout(card);
        v->setContentsMargins(px(20), px(20), px(20), px(20));
        // Spacing is off so that the gaps can differ: 8 between label and title, 6 between title
        // and text.
        v->setSpacing(0);
        ui::TextStyle label = ui::TextStyle::of(11, 800, ClientColors::textSecondary());
        label.letterSpacing = 1.0;
        v->addWidget(ui::text(QStringLiteral("LABEL SEZIONE"), label));
        v->addSpacing(px(8));
        v->addWidget(ui::text(QStringLiteral("Titolo della card"), ui::TextStyle::of(22, 900, ClientColors::textPrimary())));
        v->addSpacing(px(6));
        v->addWidget(ui::text(QStringLiteral("Contenuto secondario della card."), ui::TextStyle::of(12.5, 400, ClientColors::textSecondary())));
        col->addWidget(item(QStringLiteral("Card standard con label + titolo"), card));
    }
    {
        // The border is a quarter thicker than the common card width but still derived from it, so
        // it follows a change of the shared setting: a width of 1 gives 1.25 here.
        auto* tile = new TintedBox({guideAlpha(AppColors::primary(), 0.07), AppColors::primary(), AppBorder::width() * 1.25, 14});
        auto* h = new QHBoxLayout(tile);
        h->setContentsMargins(px(12), px(12), px(12), px(12));
        h->setSpacing(px(12));
        h->addWidget(iconTile(38, guideAlpha(AppColors::primary(), 0.14), 11, AppIcons::salad, 19, AppColors::primary()));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(px(2));
        texts->addWidget(ui::text(QStringLiteral("Pranzo"), ui::TextStyle::of(13.5, 800, ClientColors::textPrimary())));
        texts->addWidget(ui::text(QStringLiteral("13:00 · 738 kcal · 3 alimenti"), ui::TextStyle::of(11, 400, ClientColors::textSecondary())));
        h->addLayout(texts, 1);
        auto* dot = new TintedBox({AppColors::primary(), QColor(), 0, 999});
        dot->setFixedSize(px(6), px(6));
        h->addWidget(dot);
        col->addWidget(item(QStringLiteral("Tile riga — icona colorata + testo + trailing (selezionabile)"), tile));
    }
    {
        auto* quiet = new TintedBox({ClientColors::fg(0.04), QColor(), 0, 12});
        auto* h = new QHBoxLayout(quiet);
        h->setContentsMargins(px(16), px(12), px(16), px(12));
        h->setSpacing(0);
        h->addWidget(ui::text(QStringLiteral("Totale pasto"), ui::TextStyle::of(12.5, 400, ClientColors::textSecondary())));
        h->addStretch();
        h->addWidget(ui::text(QStringLiteral("738"), ui::TextStyle::of(17, 900, AppColors::primary())));
        h->addSpacing(px(3));
        h->addWidget(ui::text(QStringLiteral("kcal"), ui::TextStyle::of(11, 400, ClientColors::textTertiary())));
        col->addWidget(item(QStringLiteral("Riquadro quieto — fg(0.04) r12 (totali, meta)"), quiet));
    }
    {
        auto* banner = standardCard();
        auto* h = new QHBoxLayout(banner);
        h->setContentsMargins(px(16), px(14), px(16), px(14));
        h->setSpacing(px(12));
        h->addWidget(iconTile(38, guideAlpha(ClientColors::success(), 0.14), 11, AppIcons::receiptText, 19, ClientColors::success()));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(px(2));
        texts->addWidget(ui::text(QStringLiteral("Tutto pronto per domani?"), ui::TextStyle::of(13.5, 800, ClientColors::textPrimary())));
        auto* sub = ui::text(QStringLiteral("Genera una lista della spesa dai tuoi pasti."), ui::TextStyle::of(11.5, 400, ClientColors::textSecondary()));
        // Wrapping lets the sentence break in a narrow window; on a single line it would press
        // against the button at the end of the row.
        sub->setWordWrap(true);
        texts->addWidget(sub);
        h->addLayout(texts, 1);
        h->addWidget(new DemoButton(QStringLiteral("Genera lista"), outlinedLook(12, 14, 10, 12.5)));
        col->addWidget(item(QStringLiteral("Banner azione — icona tile + testo + bottone"), banner));
    }
    {
        // The fill is left out, so the page shows through inside the outline. The equal stretches
        // at both ends of the row keep the icon and label centred.
        auto* invite = new TintedBox({QColor(), AppBorder::color(), AppBorder::controlWidth(), 12});
        invite->setObjectName(QStringLiteral("styleInvite"));
        auto* h = new QHBoxLayout(invite);
        h->setContentsMargins(0, px(12), 0, px(12));
        h->setSpacing(px(6));
        h->addStretch();
        h->addWidget(new AppGlyphIcon(AppIcons::add, 16, ClientColors::textSecondary()));
        h->addWidget(ui::text(QStringLiteral("Aggiungi alimento"), ui::TextStyle::of(12.5, 700, ClientColors::textSecondary())));
        h->addStretch();
        col->addWidget(item(QStringLiteral("Invito tratteggiato — azione di creazione vuota"), invite));
    }
    auto* lines = new QVBoxLayout;
    lines->setSpacing(px(10));
    lines->addWidget(hairline(0.06));
    lines->addWidget(hairline(0.08));
    col->addWidget(item(QStringLiteral("Separatori — hairline fg(0.06/0.08)"), lines));
}

// Word wrap lets the text follow the width of its container. A label that does not wrap asks for
// the full length of its line and would push a dialog or sheet wide.
QWidget* paragraph(const QString& text) {
    auto* l = ui::text(text, ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    l->setWordWrap(true);
    return l;
}

// Every demo here works on the real page: handlers hold a guarded pointer and do nothing once the
// page is gone. Content is created at the tap and not when the section is built, so each opening
// gets its own widgets in the current colours.
void modulesSection(QVBoxLayout* col, QWidget* page) {
    col->addWidget(devSectionHeading(QStringLiteral("Moduli interattivi"),
                                     QStringLiteral("La formula moduli: box ≤440-460px, titolo / separatore / corpo / separatore / azioni a destra.")));
    QPointer<QWidget> guard(page);
    const DemoButton::Look look = outlinedLook(12, 14, 11, 12.5);
    auto* dialog = new DemoButton(QStringLiteral("Dialogo standard"), look, [guard] {
        if (!guard) return;
        auto* content = paragraph(QStringLiteral("Il modello di riferimento: titolo, separatore, corpo, separatore, azioni a destra — "
                                                 "neutra a sinistra, primaria/destruttiva a destra."));
        AppDialogOptions<bool> options;
        // The actions need the route to close the dialog, and it exists only once the dialog
        // opens, hence a builder. Both handlers copy the route because they run long after the
        // builder has returned. "Annulla" dismisses without a value, "Esci" closes with true.
        options.actionsBuilder = [](const DialogRoute<bool>& route) {
            return QList<QWidget*>{new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); }),
                                   new AppActionButton(QStringLiteral("Esci"), [route] { route.pop(true); }, AppActionVariant::danger)};
        };
        // The widget, content and options go in as parameters because a coroutine keeps those in
        // its own frame until the dialog closes. Captures would stay in this temporary lambda,
        // which is gone by then.
        platform::runDetached([](QWidget* w, QWidget* c, AppDialogOptions<bool> o) -> QCoro::Task<void> {
            const auto r = co_await showAppDialog<bool>(w, QStringLiteral("Uscire da Pelorta?"), c, std::move(o));
            Q_UNUSED(r);
        }(guard, content, options));
    });
    auto* sheet = new DemoButton(QStringLiteral("Bottom sheet (centrato)"), look, [guard] {
        if (!guard) return;
        AppSheetOptions options;
        options.isScrollControlled = true;
        options.shapeRadius = 20;
        options.centerOnDesktop = true;
        options.desktopMaxWidth = 440;
        std::function<QWidget*(const DialogRoute<bool>&)> build = [](const DialogRoute<bool>&) -> QWidget* {
            auto* body = new QWidget;
            auto* v = new QVBoxLayout(body);
            v->setContentsMargins(px(20), px(20), px(20), px(20));
            v->setSpacing(0);
            v->addWidget(ui::text(QStringLiteral("Sheet centrato"), ui::TextStyle::of(17, 800, ClientColors::textPrimary())));
            v->addSpacing(px(14));
            v->addWidget(hairline(0.08));
            v->addSpacing(px(14));
            v->addWidget(paragraph(QStringLiteral("Su mobile sale dal basso; su desktop diventa un dialogo centrato con angoli tondi, hairline e ombra.")));
            v->addSpacing(px(16));
            return body;
        };
        // Read at the tap and handed over as a finished colour. The pair is the same as in the
        // "surface" swatch.
        const QColor bg = ClientColors::isLight() ? QColor(Qt::white) : QColor(0xFF121212);
        platform::runDetached([](QWidget* w, std::function<QWidget*(const DialogRoute<bool>&)> b, QColor c, AppSheetOptions o) -> QCoro::Task<void> {
            const auto r = co_await showAppBottomSheet<bool>(w, std::move(b), c, o);
            Q_UNUSED(r);
        }(guard, build, bg, options));
    });
    auto* composer = new DemoButton(QStringLiteral("Card composer"), look, [guard] {
        if (!guard) return;
        auto* body = new QWidget;
        auto* v = new QVBoxLayout(body);
        v->setContentsMargins(px(24), px(24), px(24), px(24));
        v->setSpacing(px(10));
        // The close button sits inside the body and gets no route to capture, unlike the dialog's
        // actions, so it closes the card through the body widget. The guard turns a click after
        // the body is gone into nothing.
        QPointer<QWidget> b(body);
        auto* close = new AppCloseButton([b] { if (b) OverlayRoute::pop(b); });
        v->addLayout(ui::hbox({ui::text(QStringLiteral("Card composer"), ui::TextStyle::of(17, 800, ClientColors::textPrimary())), ui::stretch(), close}));
        v->addWidget(paragraph(QStringLiteral("La presentazione dei flussi grandi su desktop (banner, crea dieta, piano): card centrata nel "
                                              "contenuto, fade+scale, scrim che parte dopo la sidebar.")));
        v->addSpacing(px(20));
        platform::runDetached([](QWidget* w, QWidget* c) -> QCoro::Task<void> {
            const auto r = co_await showComposerDialog<bool>(w, c, QStringLiteral("Demo"), 640);
            Q_UNUSED(r);
        }(guard, body));
    });
    auto* menu = new DemoButton(QStringLiteral("Menu compatto"), look);
    QPointer<QWidget> anchor(menu);
    // Set after construction because the handler needs a pointer to the button itself, from which
    // the menu takes its position. A hidden or destroyed button gives no place to open at, so the
    // tap is then ignored.
    static_cast<KitPressable*>(menu)->setOnPressed([guard, anchor] {
        if (!guard || !anchor || !anchor->isVisible()) return;
        QList<AppMenuEntry> entries;
        for (const char* label : {"Prima opzione", "Seconda opzione", "Terza opzione"}) {
            AppMenuEntry e;
            e.value = QString::fromUtf8(label);
            // The builder holds its own copy of the text and creates a new label on each call, so
            // it does not depend on the loop that made it.
            e.build = [text = QString::fromUtf8(label)] { return ui::text(text, ui::TextStyle::of(13, 400, ClientColors::textPrimary())); };
            entries << e;
        }
        QRect position = menuBelow(anchor);
        position.translate(0, px(2));  // 6 below the button
        platform::runDetached([](QWidget* w, QList<AppMenuEntry> e, QRect p) -> QCoro::Task<void> {
            const auto r = co_await showAppMenu(w, std::move(e), p);
            Q_UNUSED(r);
        }(anchor, entries, position));
    });
    auto* toast = new DemoButton(QStringLiteral("Snackbar"), look, [guard] {
        if (guard) showAppToast(guard, QStringLiteral("Operazione completata"));
    });
    auto* errorToast = new DemoButton(QStringLiteral("Snackbar errore"), look, [guard] {
        if (guard) showAppToast(guard, QStringLiteral("Operazione non riuscita"), ToastOptions::errorIf(true));
    });
    col->addWidget(item(QStringLiteral("Aprili per vedere il comportamento reale"), guideWrap({dialog, sheet, composer, menu, toast, errorToast}, 8)));
}

}  // namespace

// Only wires the frame to the sections. The frame runs the callback for the first time inside its
// own constructor, so the sections are filled in before the frame is added to the layout.
DevStyleGuideScreen::DevStyleGuideScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("devStyleGuideScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<DevStyleGuideScreen> self(this);
    auto* frame = new DevPageFrame(QStringLiteral("Stile — riferimento"), 760, [self](QVBoxLayout* col) {
        if (!self) return;
        tokensSection(col, self);
        typographySection(col);
        buttonsSection(col);
        inputsSection(col);
        // The address of the member stays the same across rebuilds, so chips made later write to
        // the same place. The frame is looked up at the time of the tap because its variable has
        // no value yet when this callback first runs, during the frame's construction.
        chipsSection(col, self, &self->m_chip, [self] {
            if (auto* fr = self ? self->findChild<DevPageFrame*>() : nullptr) fr->rebuild();
        });
        cardsSection(col);
        modulesSection(col, self);
    });
    column->addWidget(frame);
}
