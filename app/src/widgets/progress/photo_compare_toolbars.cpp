// The comparison page's toolbars: the small painted controls (segmented
// choices, bottom-bar entries, on/off pills, bare icon buttons, pen dots, the
// tool tray and the transparency slider) and the headers, trays and bottom bar
// the page puts around the stage, wide or compact.
#include "widgets/progress/photo_compare_view.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/layout.h"
#include "widgets/progress/photo_compare_look.h"
#include "widgets/progress/photo_compare_stage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// One choice of the segmented control or the bottom bar.
struct CmpSegItem {
    // Becomes the object name of the control built from the item; the layout keys are the same in
    // the desktop header and the compact bar.
    QString key;
    // When empty, the segmented button reserves no icon space and its label starts right at the
    // side padding, as with the two overlay modes.
    std::optional<AppGlyph> icon;
    // Handed on to cmpPaintGlyph when the icon is painted, so one glyph can serve two choices.
    int quarterTurns = 0;
    QString label;
    // A snapshot taken when the item is built. A change of choice shows up because the page builds
    // its toolbars again, not because this field is updated.
    bool selected = false;
    std::function<void()> onTap;
};

// One choice inside the capsule. It keeps its own copy of the item and has no way to change it, so
// a tap just runs the action and the page replaces the button with one in the new state.
class CmpSegButton final : public KitPressable {
public:
    CmpSegButton(const CmpSegItem& item, bool dense, QWidget* parent = nullptr) : KitPressable(parent), m_item(item), m_dense(dense) {
        setObjectName(item.key);
        setOnPressed(item.onTap);
        setAccessibleName(item.label);
        setCursor(Qt::PointingHandCursor);
    }
    bool selected() const { return m_item.selected; }
    QSize sizeHint() const override {
        // The measuring font has to be the one used in paintEvent, or the label would not fit its
        // box. With an icon, the regular size and a label 70 wide, the width in unscaled units is
        // 12 * 2 + 70 + 15 + 6 = 115.
        const QFontMetrics fm(cmpFont(m_dense ? 12.5 : 13, 600));
        int w = px(m_dense ? 11 : 12) * 2 + fm.horizontalAdvance(m_item.label);
        if (m_item.icon) w += px(15) + px(6);
        return {w, px(m_dense ? 26 : 28)};
    }
    // Keeps the layout from squeezing the button below its content, since the label is painted
    // without eliding and would be cut off.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        QColor fill = Qt::transparent;
        // Selection wins over hover, so the chosen segment looks the same with the pointer on it.
        if (m_item.selected) fill = AppColors::primary();
        else if (isHovered()) fill = ClientColors::fg(0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QColor ink = m_item.selected ? QColor(Qt::white) : ClientColors::textPrimary();
        double x = px(m_dense ? 11 : 12);
        if (m_item.icon) {
            cmpPaintGlyph(p, QRectF(x, (r.height() - px(15)) / 2, px(15), px(15)), *m_item.icon, ink, m_item.quarterTurns);
            // Same icon width and gap as sizeHint adds; change both together.
            x += px(15) + px(6);
        }
        p.setPen(ink);
        p.setFont(cmpFont(m_dense ? 12.5 : 13, 600));
        p.drawText(QRectF(x, 0, r.width() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, m_item.label);
    }

private:
    CmpSegItem m_item;
    bool m_dense;
};

// The capsule holding the choices.
class CmpSegmented final : public QWidget {
public:
    // Turns each item into a button in list order. The 3-unit margin leaves the capsule's outline
    // visible around the selected segment's fill.
    CmpSegmented(const QList<CmpSegItem>& items, bool dense, QWidget* parent = nullptr) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(3), px(3), px(3), px(3));
        row->setSpacing(0);
        for (const CmpSegItem& item : items) row->addWidget(new CmpSegButton(item, dense, this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double bw = std::max(1.0, AppBorder::controlWidth());
        // A pen is centred on the path it draws, so the outline is moved inwards by half its
        // width: a 1-wide line sits on a 0.5 inset and is not clipped at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        p.setPen(QPen(AppBorder::controlColor(), bw));
        p.setBrush(ClientColors::fg(0.04));
        // Half the height gives round ends; the cap stops the corners from growing further when
        // the capsule is taller than 46 unscaled units.
        const double radius = std::min(r.height() / 2, double(px(23)));
        p.drawRoundedRect(r, radius, radius);
    }
};

// An entry of the compact bottom bar.
class CmpBarItem final : public KitPressable {
public:
    explicit CmpBarItem(const CmpSegItem& item, QWidget* parent = nullptr) : KitPressable(parent), m_item(item) {
        setObjectName(item.key);
        setOnPressed(item.onTap);
        setAccessibleName(item.label);
        setCursor(Qt::PointingHandCursor);
        // This floor lies below the 64 of sizeHint, so the entries can shrink on narrow windows;
        // the label is elided to match.
        setMinimumWidth(px(40));
    }
    bool selected() const { return m_item.selected; }
    // Measured with the 700 weight whether or not the entry is selected, so choosing an entry
    // doesn't change the bar's height. The sum follows paintEvent: top padding 4, icon band 24,
    // gap 3, text, bottom padding 4.
    QSize sizeHint() const override { return {px(64), px(4) + px(24) + px(3) + QFontMetrics(cmpFont(10.5, 700)).height() + px(4)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = m_item.selected ? AppColors::primary() : ClientColors::textSecondary();
        const double top = px(4);
        // The 21-unit glyph is centred in the 24-unit icon band: (24 - 21) / 2 gives the 1.5
        // offset from the top.
        if (m_item.icon) cmpPaintGlyph(p, QRectF((width() - px(21)) / 2.0, top + px(1.5), px(21), px(21)), *m_item.icon, ink, m_item.quarterTurns);
        const QFont f = cmpFont(10.5, m_item.selected ? 700 : 500);
        p.setFont(f);
        p.setPen(ink);
        const QRectF textBox(px(2), top + px(24) + px(3), width() - px(4), QFontMetrics(f).height());
        // Elided with the metrics of the font being drawn, because the selected weight is wider
        // than the normal one and may need cutting sooner.
        p.drawText(textBox, Qt::AlignCenter, QFontMetrics(f).elidedText(m_item.label, Qt::ElideRight, int(textBox.width())));
    }

private:
    CmpSegItem m_item;
};

// An on/off pill; icon only below the labelled width.
class CmpTogglePill final : public KitPressable {
public:
    CmpTogglePill(const QString& key, AppGlyph icon, const QString& label, bool on, bool iconOnly, std::function<void()> onTap,
                  QWidget* parent = nullptr)
        : KitPressable(parent), m_icon(icon), m_label(label), m_on(on), m_iconOnly(iconOnly) {
        setObjectName(key);
        setOnPressed(std::move(onTap));
        setAccessibleName(label);
        // Without a painted label the tooltip is where a pointer user can read the name; the
        // accessible name is set in both forms.
        if (iconOnly) setToolTip(label);
        setCursor(Qt::PointingHandCursor);
    }
    bool isOn() const { return m_on; }
    bool iconOnly() const { return m_iconOnly; }
    QSize sizeHint() const override {
        // Worked in unscaled units: icon only is 11 * 2 + 15 = 37 wide, and with a label 60 wide
        // it is 14 * 2 + 15 + 7 + 60 = 110. paintEvent repeats these paddings and has to stay in
        // step.
        const int pad = px(m_iconOnly ? 11 : 14);
        int w = pad * 2 + px(15);
        if (!m_iconOnly) w += px(7) + QFontMetrics(cmpFont(13, 600)).horizontalAdvance(m_label);
        return {w, px(34)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::primary();
        const double bw = std::max(1.0, AppBorder::controlWidth());
        const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        // Four states: an active pill is tinted with the accent and gets stronger under the
        // pointer, while an inactive one is transparent until hovered.
        QColor fill = m_on ? colors::withAlpha(accent, isHovered() ? 0.20 : 0.14) : (isHovered() ? ClientColors::fg(0.05) : QColor(Qt::transparent));
        const QColor border = m_on ? colors::withAlpha(accent, 0.5) : AppBorder::controlColor();
        const QColor ink = m_on ? accent : ClientColors::textPrimary();
        p.setPen(QPen(border, bw));
        p.setBrush(fill);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const double pad = px(m_iconOnly ? 11 : 14);
        cmpPaintGlyph(p, QRectF(pad, (height() - px(15)) / 2.0, px(15), px(15)), m_icon, ink);
        if (!m_iconOnly) {
            p.setPen(ink);
            p.setFont(cmpFont(13, 600));
            const double x = pad + px(15) + px(7);
            p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
        }
    }

private:
    AppGlyph m_icon;
    QString m_label;
    bool m_on;
    bool m_iconOnly;
};

// A borderless icon button; disabled without an action.
class CmpBareIconButton final : public KitPressable {
public:
    CmpBareIconButton(const QString& key, AppGlyph icon, const QString& label, std::function<void()> onTap, double size,
                      bool mirrored = false, QWidget* parent = nullptr)
        : KitPressable(parent), m_icon(icon), m_size(size), m_mirrored(mirrored) {
        setObjectName(key);
        setToolTip(label);
        setAccessibleName(label);
        // An empty function is not installed, so hasPressAction() can tell an active button from a
        // disabled one. This has to come before the cursor is chosen, which asks the same
        // question.
        if (onTap) setOnPressed(std::move(onTap));
        setCursor(hasPressAction() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFixedSize(px(38), px(38));
    }
    // The muted colour marks a button without an action, such as undo with no strokes or the
    // compact save button during an export.
    QColor ink() const { return hasPressAction() ? ClientColors::textPrimary() : cmpMuted(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // No hover disc without an action, so a disabled button gives no sign of being clickable.
        if (hasPressAction() && isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ClientColors::fg(0.06));
            p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        }
        const double s = px(m_size);
        cmpPaintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_icon, ink(), 0, m_mirrored);
    }

private:
    AppGlyph m_icon;
    double m_size;
    bool m_mirrored;
};

// A pen colour or a pen width: a dot inside a ring shown when chosen.
class CmpChoiceDot final : public KitPressable {
public:
    // The dot argument is a diameter in unscaled units. The widget is 32 square whatever the dot's
    // size, so thin and thick choices take equal room and the ring always fits.
    CmpChoiceDot(const QString& key, const QString& tip, QColor color, double dot, bool selected, bool hairline,
                 std::function<void()> onTap, QWidget* parent = nullptr)
        : KitPressable(parent), m_color(color), m_dot(dot), m_selected(selected), m_hairline(hairline) {
        setObjectName(key);
        setToolTip(tip);
        setAccessibleName(tip);
        setOnPressed(std::move(onTap));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(px(32), px(32));
    }
    bool selected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        if (m_selected) {
            p.setPen(QPen(ClientColors::textPrimary(), pxF(1.5)));
            p.setBrush(Qt::NoBrush);
            // The radius is reduced by half the 1.5 pen so that the ring's outer edge lies at 12.
            // Its inner edge is then at 10.5, which leaves a gap around a colour dot of diameter
            // 18, whose radius is 9.
            p.drawEllipse(c, pxF(12) - pxF(0.75), pxF(12) - pxF(0.75));
        }
        // The outline keeps a colour close to the tray's own, such as white on the light tray,
        // distinguishable.
        p.setPen(m_hairline ? QPen(AppBorder::controlColor(), std::max(1.0, AppBorder::controlWidth())) : QPen(Qt::NoPen));
        p.setBrush(m_color);
        p.drawEllipse(c, pxF(m_dot) / 2, pxF(m_dot) / 2);
    }

private:
    QColor m_color;
    double m_dot;
    bool m_selected;
    bool m_hairline;
};

// A thin vertical divider in a tool tray.
class CmpTraySeparator final : public QWidget {
public:
    explicit CmpTraySeparator(QWidget* parent = nullptr) : QWidget(parent) {
        // The line's width is added to 16 units of space. With a border width of 1 the line is 2
        // wide and 8 units stay free on each side. The line is at least 1 wide, so it doesn't
        // vanish with a thin or zero border.
        setFixedSize(px(16) + std::max(1, int(std::round(2 * AppBorder::width()))), px(20));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const double w = std::max(1.0, 2 * AppBorder::width());
        p.fillRect(QRectF((width() - w) / 2, 0, w, height()), AppBorder::strong());
    }
};

// The rounded bar holding a tool group.
class CmpToolTray final : public QWidget {
public:
    // Paints just the background; toolTray() installs the layout and fills it.
    explicit CmpToolTray(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool light = ClientColors::isLight();
        // The bottom is inset by 2 rather than 1 to make room for the shadow. Moved down by 1.5,
        // the shadow ends half a unit above the widget's edge instead of being clipped.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -2);
        const double radius = std::min(r.height() / 2, double(px(23)));
        // The shadow is painted before the bar so that the bar covers all but its lower rim. The
        // dark theme has none.
        if (light) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 14));
            p.drawRoundedRect(r.translated(0, 1.5), radius, radius);
        }
        p.setPen(QPen(AppBorder::controlColor(), std::max(1.0, AppBorder::controlWidth())));
        p.setBrush(light ? QColor(Qt::white) : QColor(0xFF121212));
        p.drawRoundedRect(r, radius, radius);
    }
};

// The transparency slider: 0.1..0.9, accent track and thumb.
class CmpOpacitySlider final : public QWidget {
public:
    // The value is taken as given, without clamping; the page passes its own opacity, which
    // setGhostOpacity keeps within 0.1..0.9.
    CmpOpacitySlider(double value, std::function<void(double)> onChanged, QWidget* parent = nullptr)
        : QWidget(parent), m_value(value), m_onChanged(std::move(onChanged)) {
        setObjectName(QStringLiteral("cmp-ghost-opacity"));
        setCursor(Qt::PointingHandCursor);
        setMinimumWidth(px(80));
        setFixedHeight(px(26));
    }
    double value() const { return m_value; }
    // The value at a point of the track.
    double valueAt(double x) const {
        const double left = px(8);
        // The track leaves 8 units at both ends for the thumb, whose radius is 7. The floor of 1
        // prevents a division by zero when the widget is narrower than the two margins.
        const double span = std::max(1.0, width() - 2.0 * left);
        // With unscaled units and a width of 170, the span is 170 - 16 = 154. A point at x = 85
        // gives 0.1 + 77 / 154 * 0.8 = 0.5, and points beyond the ends stop at 0.1 and 0.9.
        return std::clamp(0.1 + (x - left) / span * 0.8, 0.1, 0.9);
    }

protected:
    // A press jumps straight to that point of the track; the thumb doesn't have to be grabbed
    // first.
    void mousePressEvent(QMouseEvent* e) override { change(e->position().x()); }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() & Qt::LeftButton) change(e->position().x());
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double left = px(8);
        const double span = std::max(1.0, width() - 2.0 * left);
        const double y = height() / 2.0;
        // The inverse of valueAt, using the same margin and span, so the thumb lands under the
        // pointer. A value of 0.5 gives (0.5 - 0.1) / 0.8 = 0.5, the middle of the track.
        const double x = left + (m_value - 0.1) / 0.8 * span;
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.12));
        p.drawRoundedRect(QRectF(left, y - pxF(1.5), span, pxF(3)), pxF(1.5), pxF(1.5));
        p.setBrush(AppColors::primary());
        p.drawRoundedRect(QRectF(left, y - pxF(1.5), x - left, pxF(3)), pxF(1.5), pxF(1.5));
        p.drawEllipse(QPointF(x, y), pxF(7), pxF(7));
    }

private:
    // The slider moves its own thumb before telling the page, because the page answers by
    // rebuilding the stage alone and never writes a value back to this widget. The callback also
    // runs when the value is unchanged; setGhostOpacity drops such repeats.
    void change(double x) {
        m_value = valueAt(x);
        update();
        if (m_onChanged) m_onChanged(m_value);
    }
    double m_value;
    std::function<void(double)> m_onChanged;
};

}  // namespace

// Replaces every toolbar widget around the stage, which stays in m_root throughout and is never
// listed in m_chrome. The controls hold snapshots of the page's state, so whatever changes that
// state has to come through here to be seen in them.
void PhotoCompareView::rebuildChrome() {
    for (QWidget* w : m_chrome) ui::discard(w);
    m_chrome.clear();
    QList<QWidget*> groups;
    // Both groups can be present at once: the overlay tools depend on the arrangement, the pens on
    // their own switch.
    if (m_layout == CompareLayout::overlay) groups << overlayTools(m_compact);
    if (m_showPens) groups << penTools(m_compact);
    int at = 0;
    // The widgets are created without a parent; inserting them into the page's layout gives them
    // one. Listing them in m_chrome is what lets the next rebuild remove them.
    auto add = [&](QWidget* w, int before) {
        m_root->insertWidget(before, w);
        w->show();  // at once, not on the next turn of the loop
        m_chrome << w;
    };
    if (!m_compact) {
        add(desktopHeader(), at++);
        // With no tools open no holder is inserted, and the stage follows the header directly.
        // Otherwise the order is header at 0, tray at 1 and stage at 2, with all groups sharing
        // one tray.
        if (!groups.isEmpty()) {
            auto* holder = new QWidget();
            auto* row = new QHBoxLayout(holder);
            row->setContentsMargins(px(20), 0, px(20), px(4));
            row->addStretch();
            row->addWidget(toolTray(groups, false));
            row->addStretch();
            add(holder, at++);
        }
        m_root->setContentsMargins(0, 0, 0, 0);
    } else {
        add(compactHeader(), at++);
        // Looked up after the header has gone in, which puts the stage at 1 and this index at 2.
        // With both tool groups open they land at 2 and 3, and the bottom bar at 4.
        int after = m_root->indexOf(m_stage) + 1;
        // On a narrow window each group gets a tray of its own, stretched over the full width,
        // instead of sharing one.
        for (QWidget* g : groups) {
            auto* holder = new QWidget();
            auto* row = new QHBoxLayout(holder);
            row->setContentsMargins(px(12), 0, px(12), px(6));
            row->addWidget(toolTray({g}, true), 1);
            add(holder, after++);
        }
        add(compactBar(), after++);
    }
}

namespace {

// The three arrangements as items, used by both the desktop capsule and the compact bar so that
// keys, labels and actions can't drift apart.
QList<CmpSegItem> cmpLayoutItems(PhotoCompareView* view) {
    // The actions hold a guarded pointer, which turns null when the page is destroyed, so a late
    // call does nothing.
    QPointer<PhotoCompareView> self(view);
    // Builds the action for one arrangement. The inner function copies both the guard and the
    // layout, since it runs long after this function has returned.
    auto choose = [self](CompareLayout layout) {
        return [self, layout] {
            if (self) self->setLayout(layout);
        };
    };
    const CompareLayout now = view->layout();
    // Side by side and stacked share a glyph; one quarter turn tells them apart.
    return {{QStringLiteral("cmp-layout-side"), AppIcons::layoutSideBySide, 1, cmpText("Affiancate"), now == CompareLayout::side, choose(CompareLayout::side)},
            {QStringLiteral("cmp-layout-stacked"), AppIcons::layoutSideBySide, 0, cmpText("Impilate"), now == CompareLayout::stacked,
             choose(CompareLayout::stacked)},
            {QStringLiteral("cmp-layout-overlay"), AppIcons::layoutOverlay, 0, cmpText("Sovrapposte"), now == CompareLayout::overlay,
             choose(CompareLayout::overlay)}};
}

// Shared by both headers, so the button has the same key and behaviour in either width.
CmpBareIconButton* cmpBackButton(PhotoCompareView* view) {
    QPointer<PhotoCompareView> self(view);
    return new CmpBareIconButton(QStringLiteral("cmp-back"), AppIcons::arrowBack, cmpText("Indietro"), [self] {
        if (self) popRoute(self);
    }, 22);
}

}  // namespace

QWidget* PhotoCompareView::desktopHeader() {
    QPointer<PhotoCompareView> self(this);
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("cmp-desktop-header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(px(16), px(12), px(20), px(8));
    row->setSpacing(0);
    row->addWidget(cmpBackButton(this));
    row->addSpacing(px(4));
    QLabel* title = ui::text(cmpText("Confronta"), ui::TextStyle::of(20, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("cmp-title"));
    row->addWidget(title);
    row->addSpacing(px(16));
    // Takes up the free width, keeping the title at the left and the controls at the right.
    row->addStretch(1);
    row->addWidget(new CmpSegmented(cmpLayoutItems(this), false));
    row->addSpacing(px(10));
    // Decided once, while the header is built. resizeEvent watches the same threshold and rebuilds
    // when the width crosses it.
    const bool iconOnly = WindowMetrics::logicalWidth(this) < kCmpPillsLabelledFrom;
    row->addWidget(new CmpTogglePill(QStringLiteral("cmp-metrics"), AppIcons::weight, cmpText("Metriche"), m_showMetrics, iconOnly, [self] {
        if (self) self->toggleMetrics();
    }));
    row->addSpacing(px(8));
    row->addWidget(new CmpTogglePill(QStringLiteral("cmp-pens"), AppIcons::pen, cmpText("Pennarelli"), m_showPens, iconOnly, [self] {
        if (self) self->togglePens();
    }));
    row->addSpacing(px(10));
    // Stays empty while an export is running, so a second one can't be started from this button.
    std::function<void()> save;
    if (!m_exporting) save = [self] {
        if (self) self->exportImage();
    };
    auto* share = new AppActionButton(cmpText("Salva immagine"), save, AppActionVariant::primary);
    share->setObjectName(QStringLiteral("cmp-share"));
    share->setIcon(AppIcons::update);
    // The enabled state is set explicitly from the same flag that decides whether there is an
    // action.
    share->setEnabledOverride(!m_exporting);
    row->addWidget(share);
    return header;
}

QWidget* PhotoCompareView::compactHeader() {
    QPointer<PhotoCompareView> self(this);
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("cmp-compact-header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(px(8), px(8), px(8), px(4));
    row->setSpacing(0);
    row->addWidget(cmpBackButton(this));
    row->addSpacing(px(2));
    QLabel* title = ui::text(cmpText("Confronta"), ui::TextStyle::of(19, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("cmp-title"));
    // The title takes the spare width, which pushes the save button to the right edge.
    row->addWidget(title, 1);
    // An empty function makes CmpBareIconButton drop its press action and turn muted while an
    // export is running.
    std::function<void()> save;
    if (!m_exporting) save = [self] {
        if (self) self->exportImage();
    };
    row->addWidget(new CmpBareIconButton(QStringLiteral("cmp-share"), AppIcons::update, cmpText("Salva immagine"), save, 20));
    return header;
}

namespace {

// The bottom bar's background and its hairline.
class CmpBottomBar final : public QWidget {
public:
    // Made without a parent; rebuildChrome adopts it when inserting it below the stage and the
    // tool trays.
    CmpBottomBar() { setObjectName(QStringLiteral("cmp-compact-bar")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), cmpPageBackground());
        // Painted after the background, along the top edge, at least 1 wide even with a thinner
        // border setting.
        p.fillRect(QRectF(0, 0, width(), std::max(1.0, AppBorder::width())), AppBorder::color());
    }
};

}  // namespace

QWidget* PhotoCompareView::compactBar() {
    QPointer<PhotoCompareView> self(this);
    auto* bar = new CmpBottomBar();
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(px(4), px(6), px(4), px(6));
    row->setSpacing(0);
    QList<CmpSegItem> items = cmpLayoutItems(this);
    // The two switches reuse the item type of the arrangements. For them, selected means switched
    // on, so several entries of the bar can be highlighted together.
    items.append({QStringLiteral("cmp-metrics"), AppIcons::weight, 0, cmpText("Metriche"), m_showMetrics, [self] {
                      if (self) self->toggleMetrics();
                  }});
    items.append({QStringLiteral("cmp-pens"), AppIcons::pen, 0, cmpText("Pennarelli"), m_showPens, [self] {
                      if (self) self->togglePens();
                  }});
    // Equal stretch gives the five entries a fifth of the bar each. In unscaled units, a 360-wide
    // window leaves 360 - 8 = 352, about 70 per entry.
    for (const CmpSegItem& item : items) row->addWidget(new CmpBarItem(item), 1);
    return bar;
}

QWidget* PhotoCompareView::overlayTools(bool compact) {
    QPointer<PhotoCompareView> self(this);
    auto* group = new QWidget();
    group->setObjectName(QStringLiteral("cmp-overlay-tools"));
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(10));
    // Exactly one of the two is selected, since both read m_ghostMode, one of them negated.
    // Tapping the mode already in use is ignored by setGhostMode.
    const QList<CmpSegItem> modes{{QStringLiteral("cmp-overlay-slider"), std::nullopt, 0, cmpText("Cursore"), !m_ghostMode, [self] {
                                       if (self) self->setGhostMode(false);
                                   }},
                                  {QStringLiteral("cmp-overlay-ghost"), std::nullopt, 0, cmpText("Trasparenza"), m_ghostMode, [self] {
                                       if (self) self->setGhostMode(true);
                                   }}};
    row->addWidget(new CmpSegmented(modes, true));
    // The opacity has an effect in the transparency mode alone, so the slider is absent otherwise.
    // setGhostMode does a full rebuild for this reason.
    if (m_ghostMode) {
        auto* slider = new CmpOpacitySlider(m_ghostOpacity, [self](double v) {
            if (self) self->setGhostOpacity(v);
        });
        if (compact) row->addWidget(slider, 1);
        else {
            // In the desktop tray the width is fixed, because the tray is as wide as its content;
            // in the compact one the slider stretches instead.
            slider->setFixedWidth(px(170));
            row->addWidget(slider);
        }
    } else if (compact) {
        // Without a slider something else has to take the spare width, or the capsule would be
        // spread over the full-width tray.
        row->addStretch(1);
    }
    return group;
}

QWidget* PhotoCompareView::penTools(bool compact) {
    QPointer<PhotoCompareView> self(this);
    auto* group = new QWidget();
    group->setObjectName(QStringLiteral("cmp-pen-tools"));
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QList<QColor> colours = penColors();
    const char* names[] = {"Arancione", "Bianco", "Giallo", "Verde"};
    // The count has to match the names above, the list from penColors() and the 0..3 range
    // accepted by setPenIndex. The position of a colour is its pen index.
    for (int i = 0; i < 4; ++i) {
        row->addWidget(new CmpChoiceDot(QStringLiteral("cmp-pen-") + QString::number(i), cmpText(names[i]), colours.at(i), 24 - 6,
                                        i == m_penIndex, true, [self, i] {
                                            if (self) self->setPenIndex(i);
                                        }));
    }
    row->addWidget(new CmpTraySeparator());
    // The 5 and 10 are the diameters of the sample dots; the widths drawn on the photos are
    // kInkThin and kInkThick, chosen in inkStart. The dots use the text colour, not the chosen
    // pen's.
    row->addWidget(new CmpChoiceDot(QStringLiteral("cmp-width-thin"), cmpText("Sottile"), ClientColors::textPrimary(), 5, !m_thickPen, false,
                                    [self] {
                                        if (self) self->setThickPen(false);
                                    }));
    row->addWidget(new CmpChoiceDot(QStringLiteral("cmp-width-thick"), cmpText("Spesso"), ClientColors::textPrimary(), 10, m_thickPen, false,
                                    [self] {
                                        if (self) self->setThickPen(true);
                                    }));
    row->addWidget(new CmpTraySeparator());
    // Looks at the strokes of the current arrangement alone, so undo and clear can be disabled
    // here while another arrangement still has a drawing. Since it is read once per build,
    // inkStart rebuilds when the first stroke arrives.
    const bool any = !ink().isEmpty();
    std::function<void()> undoFn;
    std::function<void()> clearFn;
    if (any) {
        undoFn = [self] {
            if (self) self->undo();
        };
        clearFn = [self] {
            if (self) self->clearInk();
        };
    }
    // The redo glyph is painted mirrored, which is the final argument, to point the other way for
    // undo.
    row->addWidget(new CmpBareIconButton(QStringLiteral("cmp-undo"), AppIcons::redo, cmpText("Annulla tratto"), undoFn, 20, true));
    row->addWidget(new CmpBareIconButton(QStringLiteral("cmp-clear"), AppIcons::trash, cmpText("Cancella disegno"), clearFn, 20));
    if (compact) row->addStretch(1);
    return group;
}

// Puts the groups in one row with a separator before each but the first. Adding them to the layout
// makes the tray their parent, so they are destroyed together with it.
QWidget* PhotoCompareView::toolTray(const QList<QWidget*>& groups, bool compact) {
    auto* tray = new CmpToolTray();
    tray->setObjectName(QStringLiteral("cmp-tool-tray"));
    auto* row = new QHBoxLayout(tray);
    row->setContentsMargins(px(8), px(4), px(8), px(4));
    row->setSpacing(0);
    for (int i = 0; i < groups.size(); ++i) {
        if (i) row->addWidget(new CmpTraySeparator());
        // The stretch lets a compact group fill the tray, which the opacity slider inside it
        // relies on.
        row->addWidget(groups.at(i), compact ? 1 : 0);
    }
    return tray;
}
