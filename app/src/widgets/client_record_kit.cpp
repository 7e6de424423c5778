/*
 * Builds and paints the cards, rows and small views that make up a client record. A Section turns
 * its rows into line widgets and hands them as one body to the SectionShell it owns, which frames
 * them in a TintedBox under a header. A tap on a card with extra rows comes back to the Section,
 * which flips its state, saves it in the shared flags and builds the body anew. Header actions run
 * the callback given to them, by mouse or by keyboard. The free functions at the end return plain
 * widgets, and text made through label() is shown as plain text. Sizes pass through px() or pxF(),
 * and colours are mostly read when a widget is built, so a widget keeps those it was built with.
 */
#include "widgets/client_record_kit.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "icons/app_svg_icon.h"
#include "l10n/app_lang.h"
#include "widgets/app_button.h"
#include "widgets/focus_ring.h"
#include "widgets/sheet_drag_handle.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_label.h"
#include "widgets/kit_accessible.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace record_kit {

namespace {

// The alpha is replaced, not multiplied: a colour that comes in half transparent leaves with
// exactly the alpha asked for. The colour is taken by value, so the caller's own stays as it was.
QColor kitAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

}  // namespace

// The switch has no default, so a compiler that checks enum switches can point out a tone added
// later. The return after it serves a value outside the listed ones, which falls back to the muted
// ink.
QColor toneColor(client_record::Tone tone) {
    switch (tone) {
    case client_record::Tone::accent: return AppColors::primary();
    case client_record::Tone::success: return ClientColors::success();
    case client_record::Tone::amber: return QColor(0xFFE6A23C);
    case client_record::Tone::danger: return ClientColors::danger();
    case client_record::Tone::muted: return mutedInk();
    }
    return mutedInk();
}

// Looked up at each call, so a widget that stores the result keeps the ink of the look it was made
// in. The alphas are bytes: 0x66 is 102 of 255, 0x55 is 85 of 255.
QColor mutedInk() { return ClientColors::isLight() ? QColor(0, 0, 0, 0x66) : QColor(255, 255, 255, 0x55); }

QColor mutedText() { return ClientColors::textSecondary(); }

// ---- HeaderAction ----

HeaderAction::HeaderAction(const QString& iconName, const QString& label, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_label(label) {
    setObjectName(QStringLiteral("recordHeaderAction"));
    kit_accessible::markPressable(this, label);
    // paintEvent reads the icon's name back from this property and no member holds it, so the
    // property's name must stay the same in both places.
    setProperty("iconName", iconName);
    setOnTap(std::move(onTap));
    // The size is fixed from the same font that paintEvent draws with; change both together or the
    // label is cut. The 16 is two side margins of 8. At scale 1 a label 60 wide gives 14 + 5 + 60
    // + 16 = 95: the icon starts at 8, the text runs from 27 to 87, and 8 remain on the right.
    const QFont f = ui::TextStyle::of(11.5, 700).font();
    setFixedSize(px(14) + px(5) + QFontMetrics(f).horizontalAdvance(label) + px(16), px(26));
}

// An empty function turns the action off: arrow cursor, no keyboard focus, and a repaint at half
// opacity. Setting one later brings everything back, so the cursor, the focus policy and the look
// must change here together.
void HeaderAction::setOnTap(std::function<void()> onTap) {
    m_onTap = std::move(onTap);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(m_onTap ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

void HeaderAction::activate() {
    if (!m_onTap) return;
    // Runs a copy, so the callable stays alive until it returns even if the tap replaces m_onTap
    // or deletes this widget. Nothing of the object is touched after the call.
    auto tap = m_onTap;
    tap();
}

void HeaderAction::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_onTap ? 1.0 : 0.5);
    const QColor ink = AppColors::primary();
    // Half a pixel is taken off each side. At a height of 26 the box is 25 high and its radius
    // 12.5, which rounds the ends fully; the focus ring below follows the same box and radius.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kitAlpha(ink, m_hovered && m_onTap ? 0.16 : 0.10));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const double iconSize = pxF(14);
    const QRectF iconBox(pxF(8), (height() - iconSize) / 2, iconSize, iconSize);
    AppSvgIcon::paintAsset(p, iconBox, property("iconName").toString(), ink);
    p.setPen(ink);
    p.setFont(ui::TextStyle::of(11.5, 700).font());
    // The rectangle is wider than the room left, which does no harm: the text is left-aligned, and
    // the widget's fixed width was measured to hold the label.
    p.drawText(QRectF(iconBox.right() + pxF(5), 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    if (m_onTap && focus_ring::visible(this)) focus_ring::paint(p, box, box.height() / 2);
}

void HeaderAction::mouseReleaseEvent(QMouseEvent* event) {
    // The release must fall inside the widget, so dragging off before letting go cancels the tap.
    // Returning without the base call leaves the event accepted, and it does not travel on to the
    // card around the action.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        activate();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Return, the keypad's Enter and Space act like a tap. Other keys go to the base class, which
// ignores them so that a parent can handle them.
void HeaderAction::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HeaderAction::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}

void HeaderAction::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

// Both focus handlers report to focus_ring, which paintEvent then asks whether the ring is to be
// drawn. They belong together, and the base call must stay for the normal focus handling.
void HeaderAction::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusInEvent(event);
}

void HeaderAction::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusOutEvent(event);
}

// ---- SectionShell ----

SectionShell::SectionShell(Options options, QWidget* parent) : QWidget(parent), m_title(options.title), m_onTap(options.onTap) {
    setObjectName(QStringLiteral("recordSection"));
    setProperty("sectionTitle", options.title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, px(10), 0, 0);
    outer->setSpacing(0);
    TintedBox::Look look;
    look.radius = 12;
    look.borderWidth = AppBorder::width();
    if (options.accent) {
        look.fill = kitAlpha(*options.accent, 0.05);
        look.border = kitAlpha(*options.accent, 0.28);
        // An accented card has a border of at least 1, whatever the general width: 0.5 becomes 1,
        // while 2 stays 2.
        look.borderWidth = std::max(look.borderWidth, 1.0);
    } else {
        look.fill = ClientColors::fg(0.02);
        look.border = AppBorder::color();
    }
    m_card = new TintedBox(look, this);
    m_card->setObjectName(QStringLiteral("recordSectionCard"));
    outer->addWidget(m_card);
    m_column = new QVBoxLayout(m_card);
    m_column->setContentsMargins(px(14), px(14), px(14), px(14));
    m_column->setSpacing(px(10));
    auto* header = new QHBoxLayout();
    header->setSpacing(px(8));
    const QColor iconColor = options.accent.value_or(AppColors::primary());
    header->addWidget(icon(options.icon, 15, iconColor, m_card), 0, Qt::AlignVCenter);
    QLabel* title = ui::text(options.title, ui::TextStyle::of(12.5, 700, options.titleColor.value_or(ClientColors::textPrimary())), m_card);
    title->setObjectName(QStringLiteral("recordSectionTitle"));
    title->setTextFormat(Qt::PlainText);
    // With the Ignored policy the title's full length does not count as a wish for width, so a
    // long title cannot widen the card or push out the trailing view. The minimum keeps a piece of
    // it in view.
    title->setMinimumWidth(px(40));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(title, 1);
    if (options.trailing) {
        // The trailing view may arrive without a parent, as Section's does. From here the card
        // owns it and deletes it with itself.
        options.trailing->setParent(m_card);
        header->addWidget(options.trailing, 0, Qt::AlignVCenter);
    }
    m_column->addLayout(header);
    if (m_onTap) m_card->setOnTap(m_onTap);
}

// Takes over the body by making it a child of the card, and discards the one before, so a pointer
// to the old body must not be kept. Null just removes the body and leaves the header alone.
void SectionShell::setBody(QWidget* body) {
    if (m_body) ui::discard(m_body);
    m_body = body;
    if (!body) return;
    body->setParent(m_card);
    m_column->addWidget(body);
}

void SectionShell::activate() {
    if (!m_onTap) return;
    // Copied for the same reason as in HeaderAction::activate: the tap may change or delete what
    // holds it.
    auto tap = m_onTap;
    tap();
}

SectionPlaceholder::SectionPlaceholder(const QString& title, const QString& iconName, const QString& message, QWidget* parent)
    : SectionShell({.title = title, .icon = iconName}, parent) {
    // Set after the base constructor has run, so it replaces the object name given to every shell.
    // The text is made without a parent, and setBody gives it one.
    setObjectName(QStringLiteral("recordPlaceholder"));
    QLabel* text = mutedLine(message, 11);
    text->setObjectName(QStringLiteral("recordPlaceholderText"));
    setBody(text);
}

// ---- Section ----

Section::Section(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("recordRowsSection"));
    setProperty("sectionTitle", m_options.title);
    // Has to be read before the chevron and the body are built, since both start from it. A key
    // not yet stored counts as closed; without flags or without a key the state lives only as long
    // as this widget.
    if (m_options.flags && !m_options.flagKey.isEmpty()) m_extraShown = m_options.flags->value(m_options.flagKey, false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // On this path no shell, edit action or chevron is made, so editAction() returns null and
    // rebuildBody() stops at its check of m_shell.
    if (isEmptySection() && !m_options.onEdit) {
        // Nothing to show and nothing to add: no room at all.
        setFixedHeight(0);
        hide();
        return;
    }
    QWidget* trailing = nullptr;
    const bool hasExtra = !m_options.extraRows.isEmpty();
    if (m_options.onEdit || hasExtra) {
        trailing = new QWidget();
        auto* row = new QHBoxLayout(trailing);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(px(6));
        if (m_options.onEdit) {
            // Extra rows count as content: a section with no plain rows but one extra row gets the
            // pencil, not the plus.
            const bool empty = isEmptySection();
            m_edit = new HeaderAction(empty ? QStringLiteral("plus-lg") : QStringLiteral("pencil"),
                                      empty ? AppLang::t(QStringLiteral("Aggiungi")) : AppLang::t(QStringLiteral("Modifica")),
                                      m_options.onEdit, trailing);
            m_edit->setObjectName(QStringLiteral("recordSectionEdit"));
            row->addWidget(m_edit);
        }
        if (hasExtra) {
            m_chevron = chevron(m_extraShown, 18, mutedText(), trailing);
            m_chevron->setObjectName(QStringLiteral("recordSectionChevron"));
            row->addWidget(m_chevron);
        }
    }
    SectionShell::Options shell{.title = m_options.title, .icon = m_options.icon, .trailing = trailing};
    // The lambda keeps a bare pointer to this section. The shell that holds it is the section's
    // child and is destroyed with it.
    if (hasExtra) shell.onTap = [this] { toggleExtra(); };
    m_shell = new SectionShell(shell, this);
    outer->addWidget(m_shell);
    // Must come after m_shell is set, because without a shell rebuildBody() returns at once.
    rebuildBody();
}

// Without extra rows the call changes nothing. Otherwise the flag is stored before the rebuild:
// with 3 rows and 2 extra ones, opening goes from 3 lines to 5 and a second call back to 3.
void Section::toggleExtra() {
    if (m_options.extraRows.isEmpty()) return;
    m_extraShown = !m_extraShown;
    if (m_options.flags && !m_options.flagKey.isEmpty()) m_options.flags->insert(m_options.flagKey, m_extraShown);
    // Changing a dynamic property does not repaint a widget, so update() has to follow for the
    // chevron to turn.
    if (m_chevron) m_chevron->setProperty("up", m_extraShown), m_chevron->update();
    rebuildBody();
}

QList<client_record::Row> Section::shownRows() const {
    QList<client_record::Row> out = m_options.rows;
    if (m_extraShown) out += m_options.extraRows;
    return out;
}

// Builds all lines again instead of adding or removing some. The new body has no parent until
// setBody() at the end puts it in the card and discards the old one, so pointers to earlier lines
// do not outlive this call.
void Section::rebuildBody() {
    if (!m_shell) return;
    QVBoxLayout* col = nullptr;
    QWidget* body = column(&col, 0);
    // Reached only when there is an edit action, since the constructor returns early for an empty
    // section without one; the hint can therefore refer to that action.
    if (isEmptySection()) {
        QLabel* hint = ui::text(AppLang::t(QStringLiteral("Nessun dato — tocca \"Aggiungi\" per compilarlo.")),
                                ui::TextStyle::of(11, 400, mutedText()), body);
        QFont f = hint->font();
        f.setItalic(true);
        hint->setFont(f);
        hint->setWordWrap(true);
        hint->setObjectName(QStringLiteral("recordSectionEmptyHint"));
        col->addWidget(hint);
    }
    for (const client_record::Row& r : shownRows()) {
        auto* line = new QWidget(body);
        line->setObjectName(QStringLiteral("recordRow"));
        line->setProperty("rowLabel", r.first);
        line->setProperty("rowValue", r.second);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, px(4), 0, px(4));
        h->setSpacing(px(8));
        QLabel* l = label(r.first, 11, 400, mutedText(), false, line);
        l->setFixedWidth(px(160));
        l->setWordWrap(true);
        h->addWidget(l, 0, Qt::AlignTop);
        // Links are found by the exact label. Two rows with the same label share one link, and a
        // label that differs in a single character is shown as ordinary text.
        const auto link = m_options.links.constFind(r.first);
        if (link != m_options.links.constEnd()) {
            auto* box = new TintedBox({.fill = Qt::transparent, .border = Qt::transparent, .radius = 4}, line);
            box->setObjectName(QStringLiteral("recordRowLink"));
            auto* lh = new QHBoxLayout(box);
            lh->setContentsMargins(0, 0, 0, 0);
            lh->setSpacing(px(6));
            lh->addWidget(icon(QStringLiteral("link-45deg"), 13, AppColors::primary(), box));
            // Not selectable on purpose: a label with selectable text takes mouse presses for
            // itself, and the tap belongs to the box around it.
            QLabel* v = label(r.second, 12, 600, AppColors::primary(), false, box);
            QFont f = v->font();
            f.setUnderline(true);
            v->setFont(f);
            v->setWordWrap(true);
            lh->addWidget(v, 1);
            box->setOnTap(link.value());
            h->addWidget(box, 1);
        } else {
            QLabel* v = label(r.second, 12, 600, ClientColors::textPrimary(), true, line);
            v->setWordWrap(true);
            v->setObjectName(QStringLiteral("recordRowValue"));
            h->addWidget(v, 1);
        }
        col->addWidget(line);
    }
    m_shell->setBody(body);
}

// ---- Small views ----

namespace {

// The kit's label: a label that remembers its measurements (a layout asks
// again and again while it settles), not wrapping unless told. A selectable
// one takes its text document (what selecting needs) only when it is first
// pressed or given focus, so the many values of a record cost no document each.
class KitTextLabel : public WrapLabel {
public:
    KitTextLabel(const QString& text, bool selectable, QWidget* parent) : WrapLabel(text, parent, false), m_selectable(selectable) {
        // Plain text keeps record values literal: a value holding "<b>" shows those characters
        // instead of turning bold.
        setTextFormat(Qt::PlainText);
        if (selectable) {
            setFocusPolicy(Qt::ClickFocus);
            setCursor(Qt::IBeamCursor);
        }
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Comes before the base call, because the base handler acts on the interaction flags it
        // finds at that moment.
        makeSelectable();
        WrapLabel::mousePressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        makeSelectable();
        WrapLabel::focusInEvent(event);
    }

private:
    void makeSelectable() {
        if (!m_selectable || textInteractionFlags() != Qt::NoTextInteraction) return;
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFocusPolicy(Qt::ClickFocus);
    }

    bool m_selectable;
};

}  // namespace

QLabel* label(const QString& text, double size, int weight, const QColor& color, bool selectable, QWidget* parent) {
    auto* l = new KitTextLabel(text, selectable, parent);
    ui::TextStyle::of(size, weight, color).apply(l);
    return l;
}

QLabel* mutedLine(const QString& text, double size, QWidget* parent) {
    QLabel* l = label(text, size, 400, mutedText(), false, parent);
    l->setWordWrap(true);
    return l;
}

QWidget* pill(const QString& text, const QColor& color, QWidget* parent) {
    auto* box = new TintedBox({.fill = kitAlpha(color, 0.15), .border = kitAlpha(color, 0.40), .borderWidth = 1, .radius = 999}, parent);
    box->setObjectName(QStringLiteral("recordPill"));
    box->setProperty("pillText", text);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(px(8), px(2), px(8), px(2));
    // The 0.15 is the alpha of the fill above, passed on so the ink is chosen for that tint;
    // change the two together.
    QLabel* l = label(text, 10, 700, text_inks::badgeInk(color, 0.15), false, box);
    h->addWidget(l);
    // Fixed in both directions, so a layout with room to spare does not stretch the pill.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

QWidget* kvLine(const QString& labelText, const QString& value, int labelWidth, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("recordKvLine"));
    line->setProperty("rowLabel", labelText);
    line->setProperty("rowValue", value);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, px(3), 0, px(3));
    h->setSpacing(px(8));
    QLabel* l = label(labelText, 10.5, 400, mutedText(), false, line);
    // The width is given unscaled and goes through px() here, so callers must not scale it first.
    // Top alignment keeps the label beside the first line when the value wraps.
    l->setFixedWidth(px(labelWidth));
    l->setWordWrap(true);
    h->addWidget(l, 0, Qt::AlignTop);
    QLabel* v = label(value, 11.5, 600, ClientColors::textPrimary(), true, line);
    v->setWordWrap(true);
    h->addWidget(v, 1);
    return line;
}

namespace {

// The direction lives in the "up" property because the class is visible only here: Section holds
// it as a plain QWidget and can still turn it.
class KitChevron : public QWidget {
public:
    KitChevron(bool up, double size, QColor color, QWidget* parent) : QWidget(parent), m_size(size), m_color(color) {
        setProperty("up", up);
        setFixedSize(px(size), px(size));
        // Presses pass through to the widget below, so a tap on the chevron counts as a tap on the
        // card or line that carries it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Direction and fallback colour are read at each paint. An invalid colour, which is the
        // default argument of chevron(), becomes the muted text colour of that moment.
        const bool up = property("up").toBool();
        AppSvgIcon::paintAsset(p, QRectF(rect()).adjusted(2, 2, -2, -2), up ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                               m_color.isValid() ? m_color : mutedText());
    }

private:
    double m_size;
    QColor m_color;
};

}  // namespace

QWidget* chevron(bool up, double size, const QColor& color, QWidget* parent) { return new KitChevron(up, size, color, parent); }

QWidget* icon(const QString& name, double size, const QColor& color, QWidget* parent) {
    auto* i = new AppSvgIcon(name, px(size), color, parent);
    i->setAttribute(Qt::WA_TransparentForMouseEvents);
    return i;
}

// The open argument only sets how the chevron is drawn at the start. A tap runs onTap and does not
// turn the chevron, so the caller has to rebuild the line or update it.
TintedBox* toggleLine(const QString& text, bool open, std::function<void()> onTap, QWidget* parent) {
    auto* box = new TintedBox({.fill = Qt::transparent, .border = Qt::transparent, .radius = 6}, parent);
    box->setObjectName(QStringLiteral("recordToggleLine"));
    box->setProperty("toggleText", text);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, px(4), 0, px(4));
    h->setSpacing(px(6));
    h->addWidget(chevron(open, 16, AppColors::primary(), box));
    h->addWidget(label(text, 11.5, 600, AppColors::primary(), false, box), 1);
    box->setOnTap(std::move(onTap));
    return box;
}

QWidget* divider(QWidget* parent) {
    QWidget* line = ui::hairline();
    if (parent) line->setParent(parent);
    return line;
}

QWidget* tintedHeader(const QString& title, const QColor& color, const QString& icon, const QString& titleName, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(8), 0, px(8));
    line->setSpacing(px(10));
    QColor tint = color;
    tint.setAlphaF(0.16);
    auto* box = new TintedBox({.fill = tint, .radius = 9}, row);
    box->setFixedSize(px(28), px(28));
    auto* inner = new QHBoxLayout(box);
    inner->setContentsMargins(0, 0, 0, 0);
    // Qualified because the parameter named icon hides the function of that name here.
    inner->addWidget(record_kit::icon(icon, 15, color, box), 0, Qt::AlignCenter);
    line->addWidget(box);
    QLabel* text = label(title, 15, 800, ClientColors::textPrimary(), false, row);
    text->setObjectName(titleName);
    line->addWidget(text, 1);
    return row;
}

QWidget* sheetTop(const QString& title, std::function<void()> onClose, QWidget** closeButton, QWidget* parent) {
    auto* top = new QWidget(parent);
    top->setObjectName(QStringLiteral("recordSheetTop"));
    auto* v = new QVBoxLayout(top);
    v->setContentsMargins(0, px(6), 0, 0);
    v->setSpacing(px(6));
    v->addWidget(sheetDragHandle(top), 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(px(20), 0, px(12), 0);
    QLabel* t = label(title, 16, 700, ClientColors::textPrimary(), false, top);
    t->setObjectName(QStringLiteral("recordSheetTitle"));
    row->addWidget(t, 1);
    auto* close = new AppCloseButton(std::move(onClose), AppLang::t(QStringLiteral("Chiudi")), top);
    close->setObjectName(QStringLiteral("recordSheetClose"));
    row->addWidget(close);
    v->addLayout(row);
    v->addWidget(divider(top));
    // The pointer is optional and the button stays a child of the returned widget, so the caller
    // must not use it once that widget is gone.
    if (closeButton) *closeButton = close;
    return top;
}

// Null is accepted and does nothing. The button owns its effect and deletes the old one when
// another is set, so repeated calls with false do not add up, and passing null restores full
// opacity.
void setCloseEnabled(QWidget* closeButton, bool enabled) {
    if (!closeButton) return;
    closeButton->setEnabled(enabled);
    if (enabled) {
        closeButton->setGraphicsEffect(nullptr);
    } else {
        auto* dim = new QGraphicsOpacityEffect(closeButton);
        dim->setOpacity(0.5);
        closeButton->setGraphicsEffect(dim);
    }
}

// Without a parent the caller owns the widget until a layout or setParent adopts it. The layout
// pointer may be null when the caller has no use for it.
QWidget* column(QVBoxLayout** layout, double spacing, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(px(spacing));
    if (layout) *layout = v;
    return w;
}

}  // namespace record_kit
