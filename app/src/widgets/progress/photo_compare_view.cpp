#include "widgets/progress/photo_compare_view.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/plain_text.h"

#include <QBuffer>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

QString cmpText(const char* text) { return AppLang::t(QString::fromUtf8(text)); }

QColor cmpPageBackground() { return ClientColors::isLight() ? QColor(0xFFF6F6F4) : QColor(0xFF0A0A0A); }
QColor cmpMuted() { return ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor(255, 255, 255, 0x55); }
QColor cmpPaneFill() { return ClientColors::isLight() ? QColor(0xFFE6E6E2) : QColor(Qt::black); }

constexpr int kCmpCompactBelow = 760;
constexpr int kCmpPillsLabelledFrom = 960;

// --- small painted controls ---------------------------------------------------------------------

void cmpPaintGlyph(QPainter& p, const QRectF& box, const AppGlyph& glyph, const QColor& color, int quarterTurns = 0,
                   bool mirrored = false) {
    p.save();
    p.translate(box.center());
    if (quarterTurns) p.rotate(90.0 * quarterTurns);
    if (mirrored) p.scale(-1, 1);
    const QRectF local(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    paintGlyph(p, local, glyph, color);
    p.restore();
}

QFont cmpFont(double size, int weight) {
    QFont f;
    f.setPixelSize(std::max(1, px(size)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// One choice of the segmented control or the bottom bar.
struct CmpSegItem {
    QString key;
    std::optional<AppGlyph> icon;
    int quarterTurns = 0;
    QString label;
    bool selected = false;
    std::function<void()> onTap;
};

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
        const QFontMetrics fm(cmpFont(m_dense ? 12.5 : 13, 600));
        int w = px(m_dense ? 11 : 12) * 2 + fm.horizontalAdvance(m_item.label);
        if (m_item.icon) w += px(15) + px(6);
        return {w, px(m_dense ? 26 : 28)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        QColor fill = Qt::transparent;
        if (m_item.selected) fill = AppColors::primary();
        else if (isHovered()) fill = ClientColors::fg(0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QColor ink = m_item.selected ? QColor(Qt::white) : ClientColors::textPrimary();
        double x = px(m_dense ? 11 : 12);
        if (m_item.icon) {
            cmpPaintGlyph(p, QRectF(x, (r.height() - px(15)) / 2, px(15), px(15)), *m_item.icon, ink, m_item.quarterTurns);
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
        const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        p.setPen(QPen(AppBorder::controlColor(), bw));
        p.setBrush(ClientColors::fg(0.04));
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
        setMinimumWidth(px(40));
    }
    bool selected() const { return m_item.selected; }
    QSize sizeHint() const override { return {px(64), px(4) + px(24) + px(3) + QFontMetrics(cmpFont(10.5, 700)).height() + px(4)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = m_item.selected ? AppColors::primary() : ClientColors::textSecondary();
        const double top = px(4);
        if (m_item.icon) cmpPaintGlyph(p, QRectF((width() - px(21)) / 2.0, top + px(1.5), px(21), px(21)), *m_item.icon, ink, m_item.quarterTurns);
        const QFont f = cmpFont(10.5, m_item.selected ? 700 : 500);
        p.setFont(f);
        p.setPen(ink);
        const QRectF textBox(px(2), top + px(24) + px(3), width() - px(4), QFontMetrics(f).height());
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
        if (iconOnly) setToolTip(label);
        setCursor(Qt::PointingHandCursor);
    }
    bool isOn() const { return m_on; }
    bool iconOnly() const { return m_iconOnly; }
    QSize sizeHint() const override {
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
        if (onTap) setOnPressed(std::move(onTap));
        setCursor(hasPressAction() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFixedSize(px(38), px(38));
    }
    QColor ink() const { return hasPressAction() ? ClientColors::textPrimary() : cmpMuted(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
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
            p.drawEllipse(c, pxF(12) - pxF(0.75), pxF(12) - pxF(0.75));
        }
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
    explicit CmpToolTray(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool light = ClientColors::isLight();
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -2);
        const double radius = std::min(r.height() / 2, double(px(23)));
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
        const double span = std::max(1.0, width() - 2.0 * left);
        return std::clamp(0.1 + (x - left) / span * 0.8, 0.1, 0.9);
    }

protected:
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
        const double x = left + (m_value - 0.1) / 0.8 * span;
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.12));
        p.drawRoundedRect(QRectF(left, y - pxF(1.5), span, pxF(3)), pxF(1.5), pxF(1.5));
        p.setBrush(AppColors::primary());
        p.drawRoundedRect(QRectF(left, y - pxF(1.5), x - left, pxF(3)), pxF(1.5), pxF(1.5));
        p.drawEllipse(QPointF(x, y), pxF(7), pxF(7));
    }

private:
    void change(double x) {
        m_value = valueAt(x);
        update();
        if (m_onChanged) m_onChanged(m_value);
    }
    double m_value;
    std::function<void(double)> m_onChanged;
};

}  // namespace

// --- the stage -----------------------------------------------------------------------------------

namespace {

// The 48 px picture mark shown while a photo loads, when it fails and without one.
QWidget* cmpPlaceholder() {
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->addStretch();
    col->addWidget(new AppGlyphIcon(AppIcons::gallery, 48, ClientColors::textTertiary()), 0, Qt::AlignCenter);
    col->addStretch();
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

NetImage* cmpPhoto(const QString& url, NetImageFit fit, QWidget* parent) {
    NetImageOptions o;
    o.memoryOnly = true;  // a body-progress photo never reaches the disk cache
    if (!url.isEmpty()) o.url = url;
    o.size = NetImageSize::full;
    o.fit = fit;
    auto* image = new NetImage(o, parent, cmpPlaceholder(), cmpPlaceholder());
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    return image;
}

// Paints the page background outside a rounded box and its thin border, over what lies below.
void cmpPaintPaneEdge(QPainter& p, const QRectF& box) {
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = pxF(14);
    QPainterPath outside;
    outside.addRect(box.adjusted(-1, -1, 1, 1));
    QPainterPath inside;
    inside.addRoundedRect(box, radius, radius);
    p.fillPath(outside.subtracted(inside), cmpPageBackground());
    const double bw = std::max(1.0, AppBorder::controlWidth());
    p.setPen(QPen(ClientColors::isLight() ? AppBorder::controlColor() : ClientColors::fg(0.14), bw));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), radius, radius);
}

// What lies on top of a pane: its rounded edge (and, for the overlay, the tags, line and handle).
class CmpEdge final : public QWidget {
public:
    explicit CmpEdge(std::function<void(QPainter&, const QRectF&)> extra = {}, QWidget* parent = nullptr)
        : QWidget(parent), m_extra(std::move(extra)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (m_extra) m_extra(p, QRectF(rect()));
        cmpPaintPaneEdge(p, QRectF(rect()));
    }

private:
    std::function<void(QPainter&, const QRectF&)> m_extra;
};

// One photo fitted whole, zoomable (1x to 5x) and movable while the pens are off.
class CmpPane final : public QWidget {
public:
    CmpPane(const QString& key, const QString& url, QWidget* parent) : QWidget(parent) {
        setObjectName(key);
        m_image = cmpPhoto(url, NetImageFit::contain, this);
        m_edge = new CmpEdge({}, this);
    }
    void setInteractive(bool on) {
        m_interactive = on;
        setCursor(on ? Qt::OpenHandCursor : Qt::ArrowCursor);
    }
    double zoom() const { return m_zoom; }
    NetImage* image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), cmpPaneFill()); }
    void resizeEvent(QResizeEvent*) override { place(); }
    void wheelEvent(QWheelEvent* e) override {
        if (!m_interactive) return e->ignore();
        const double steps = e->angleDelta().y() / 120.0;
        if (steps == 0) return e->ignore();
        const QPointF at = e->position();
        const double next = std::clamp(m_zoom * std::pow(1.15, steps), 1.0, 5.0);
        // Keep the point under the pointer where it is.
        const QPointF content = (at - m_pan) / m_zoom;
        m_zoom = next;
        m_pan = at - content * m_zoom;
        if (m_zoom == 1.0) m_pan = {};
        place();
        e->accept();
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!m_interactive) return e->ignore();
        m_dragFrom = e->position();
        m_panFrom = m_pan;
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!m_interactive || !(e->buttons() & Qt::LeftButton)) return e->ignore();
        m_pan = m_panFrom + (e->position() - m_dragFrom);
        place();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (!m_interactive) return e->ignore();
        m_zoom = 1;
        m_pan = {};
        place();
    }

private:
    void place() {
        m_image->setGeometry(QRectF(m_pan, QSizeF(size()) * m_zoom).toRect());
        m_edge->setGeometry(rect());
        m_edge->raise();
    }
    NetImage* m_image;
    CmpEdge* m_edge;
    bool m_interactive = true;
    double m_zoom = 1;
    QPointF m_pan;
    QPointF m_dragFrom;
    QPointF m_panFrom;
};

void cmpPaintTag(QPainter& p, const QString& text, const QPointF& corner, bool alignRight) {
    const QFont f = cmpFont(10.5, 800);
    p.setFont(f);
    const QFontMetricsF fm(f);
    const QSizeF box(fm.horizontalAdvance(text) + pxF(14), fm.height() + pxF(6));
    const QRectF r(alignRight ? corner.x() - box.width() : corner.x(), corner.y(), box.width(), box.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 140));
    p.drawRoundedRect(r, pxF(6), pxF(6));
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
}

}  // namespace

// The overlay: the earlier photo under the later one, split by a cursor or seen through it.
class CompareOverlayFrame final : public QWidget {
public:
    CompareOverlayFrame(const QString& beforeUrl, const QString& afterUrl, std::function<void(double)> onSplit, QWidget* parent)
        : QWidget(parent), m_onSplit(std::move(onSplit)) {
        setObjectName(QStringLiteral("cmp-overlay"));
        m_beforeImage = cmpPhoto(beforeUrl, NetImageFit::cover, this);
        m_clip = new QWidget(this);
        m_clip->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_afterImage = cmpPhoto(afterUrl, NetImageFit::cover, m_clip);
        m_fade = new QGraphicsOpacityEffect(m_clip);
        m_clip->setGraphicsEffect(m_fade);
        m_edge = new CmpEdge([this](QPainter& p, const QRectF& r) { paintMarks(p, r); }, this);
    }
    void setState(bool ghost, double opacity, double split) {
        m_ghost = ghost;
        m_opacity = opacity;
        m_split = split;
        setCursor(ghost ? Qt::ArrowCursor : Qt::SizeHorCursor);
        place();
        m_edge->update();
    }
    NetImage* beforeImage() const { return m_beforeImage; }
    NetImage* afterImage() const { return m_afterImage; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), cmpPaneFill()); }
    void resizeEvent(QResizeEvent*) override { place(); }
    void mousePressEvent(QMouseEvent* e) override { follow(e); }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() & Qt::LeftButton) follow(e);
    }

private:
    void follow(QMouseEvent* e) {
        if (m_ghost || width() <= 0) return e->ignore();
        e->accept();
        if (m_onSplit) m_onSplit(std::clamp(e->position().x() / width(), 0.0, 1.0));
    }
    void place() {
        m_beforeImage->setGeometry(rect());
        if (m_ghost) {
            m_clip->setGeometry(rect());
            m_afterImage->setGeometry(rect());
            m_fade->setOpacity(m_opacity);
            m_fade->setEnabled(true);
        } else {
            const int x = int(std::round(width() * m_split));
            m_clip->setGeometry(x, 0, width() - x, height());
            m_afterImage->setGeometry(-x, 0, width(), height());
            m_fade->setEnabled(false);
        }
        m_edge->setGeometry(rect());
        m_edge->raise();
    }
    void paintMarks(QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        if (!m_ghost) {
            const double x = r.width() * m_split;
            p.fillRect(QRectF(x - pxF(3), 0, pxF(6), r.height()), QColor(0, 0, 0, 40));
            p.fillRect(QRectF(x - pxF(1), 0, pxF(2), r.height()), Qt::white);
            const QPointF c(x, r.height() / 2);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 50));
            p.drawEllipse(c + QPointF(0, pxF(1.5)), pxF(18), pxF(18));
            p.setBrush(Qt::white);
            p.drawEllipse(c, pxF(17), pxF(17));
            cmpPaintGlyph(p, QRectF(c.x() - pxF(9), c.y() - pxF(9), pxF(18), pxF(18)), AppIcons::layoutOverlay, QColor(0xFF1F1F1F));
        }
        cmpPaintTag(p, QStringLiteral("PRIMA"), QPointF(pxF(10), pxF(10)), false);
        cmpPaintTag(p, compareAfterTag(m_ghost, m_opacity), QPointF(r.width() - pxF(10), pxF(10)), true);
    }

    std::function<void(double)> m_onSplit;
    NetImage* m_beforeImage;
    QWidget* m_clip;
    NetImage* m_afterImage;
    QGraphicsOpacityEffect* m_fade;
    CmpEdge* m_edge;
    bool m_ghost = false;
    double m_opacity = 0.5;
    double m_split = 0.5;
};

// The drawing over the stage: takes the pointer only while the pens are on.
class CompareInkLayer final : public QWidget {
public:
    CompareInkLayer(std::function<void(QPointF)> onStart, std::function<void(QPointF)> onUpdate, QWidget* parent)
        : QWidget(parent), m_onStart(std::move(onStart)), m_onUpdate(std::move(onUpdate)) {
        setObjectName(QStringLiteral("cmp-ink"));
        setEnabledForPens(false);
        // A resize makes the drawing's picture again on a worker thread; shown when ready.
        m_canvas.bakeOffThread([this] { update(); });
    }
    void setStrokes(const QList<InkStroke>* strokes) {
        if (strokes == m_strokes) return;
        m_strokes = strokes;
        update();
    }
    // A new point: only the newest segment is painted again.
    void updateNewest() {
        if (m_strokes) update(InkCanvas::newestSegmentArea(*m_strokes, size()));
    }
    void setEnabledForPens(bool on) {
        setAttribute(Qt::WA_TransparentForMouseEvents, !on);
        setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!m_strokes || m_strokes->isEmpty()) return;
        QPainter p(this);
        m_canvas.paint(p, *m_strokes, size(), p.device()->devicePixelRatioF(), event->rect() == rect() ? QRect() : event->rect());
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return e->ignore();
        if (m_onStart) m_onStart(normaliseInkPoint(e->position(), QSizeF(size())));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton)) return;
        if (m_onUpdate) m_onUpdate(normaliseInkPoint(e->position(), QSizeF(size())));
    }

private:
    std::function<void(QPointF)> m_onStart;
    std::function<void(QPointF)> m_onUpdate;
    const QList<InkStroke>* m_strokes = nullptr;
    InkCanvas m_canvas;
};

// What the stage shows, handed over on every rebuild.
struct CompareStageData {
    CompareLayout layout = CompareLayout::side;
    bool pens = false;
    bool metrics = true;
    bool loading = false;
    bool ghost = false;
    double opacity = 0.5;
    double split = 0.5;
    bool compact = false;
    std::optional<BodySample> beforeSample;
    std::optional<BodySample> afterSample;
    std::optional<CompareDelta> delta;
};

namespace {

QLabel* cmpLabel(const QString& text, double size, int weight, const QColor& color, Qt::Alignment align = Qt::AlignCenter) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, weight, color));
    l->setAlignment(align);
    l->setWordWrap(true);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// A small rounded chip: muted label and bold value.
QWidget* cmpDeltaChip(const QString& label, const QString& value, const QString& key) {
    auto* chip = new QLabel();
    chip->setObjectName(key);
    const QColor muted = ClientColors::textSecondary();
    ui::setRichText(chip, QStringLiteral("<span style=\"color:%1\">%2 </span><b>%3</b>").arg(muted.name(), label.toHtmlEscaped(), value.toHtmlEscaped()));
    QFont f = cmpFont(12, 500);
    chip->setFont(f);
    QPalette pal = chip->palette();
    pal.setColor(QPalette::WindowText, ClientColors::textPrimary());
    chip->setPalette(pal);
    chip->setContentsMargins(px(9), px(4), px(9), px(4));
    chip->setStyleSheet(QStringLiteral("QLabel{background:%1;border:1px solid %2;border-radius:%3px;}")
                            .arg(ClientColors::fg(0.05).name(QColor::HexArgb), AppBorder::controlColor().name(QColor::HexArgb))
                            .arg(px(10)));
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    return chip;
}

QList<QWidget*> cmpDeltaChips(const CompareDelta& d) {
    QList<QWidget*> chips;
    if (d.bodyFatPct) chips << cmpDeltaChip(cmpText("Grasso"), compareSigned(*d.bodyFatPct) + QLatin1Char('%'), QStringLiteral("cmp-delta-fat"));
    if (d.leanMassKg) chips << cmpDeltaChip(cmpText("Magra"), compareSigned(*d.leanMassKg) + QStringLiteral(" kg"), QStringLiteral("cmp-delta-lean"));
    return chips;
}

// The difference between the photos, as a column between them.
QWidget* cmpDeltaColumn(const CompareDelta& d) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("cmp-delta"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addStretch();
    const bool weight = d.weightKg.has_value();
    QLabel* big = weight ? cmpLabel(compareSigned(*d.weightKg) + QStringLiteral(" kg"), 22, 800, AppColors::primary())
                         : cmpLabel(QString::number(d.days.value_or(0)) + QStringLiteral(" gg"), 22, 800, ClientColors::textPrimary());
    big->setObjectName(QStringLiteral("cmp-delta-main"));
    col->addWidget(big);
    col->addSpacing(px(3));
    QLabel* small = cmpLabel(weight ? compareDaysPhrase(d.days.value_or(0)) : cmpText("tra le due foto"), 11.5, 500, ClientColors::textSecondary());
    small->setObjectName(QStringLiteral("cmp-delta-sub"));
    col->addWidget(small);
    const QList<QWidget*> chips = cmpDeltaChips(d);
    if (!chips.isEmpty()) col->addSpacing(px(8));
    for (int i = 0; i < chips.size(); ++i) {
        if (i) col->addSpacing(px(5));
        col->addWidget(chips.at(i), 0, Qt::AlignHCenter);
    }
    col->addStretch();
    return box;
}

// The difference as a row under the photos.
QWidget* cmpDeltaRow(const CompareDelta& d) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("cmp-delta"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(10));
    row->addStretch();
    if (d.weightKg) {
        QLabel* w = cmpLabel(compareSigned(*d.weightKg) + QStringLiteral(" kg"), 15, 800, AppColors::primary());
        w->setWordWrap(false);
        w->setObjectName(QStringLiteral("cmp-delta-main"));
        row->addWidget(w);
        QLabel* phrase = cmpLabel(compareDaysPhrase(d.days.value_or(0)), 12.5, 500, ClientColors::textSecondary());
        phrase->setWordWrap(false);
        phrase->setObjectName(QStringLiteral("cmp-delta-sub"));
        row->addWidget(phrase);
    } else {
        QLabel* days = cmpLabel(AppLang::tArgs(QStringLiteral("{n} giorni tra le due foto"), {{QStringLiteral("n"), d.days.value_or(0)}}), 12.5,
                                600, ClientColors::textSecondary());
        days->setWordWrap(false);
        days->setObjectName(QStringLiteral("cmp-delta-sub"));
        row->addWidget(days);
    }
    for (QWidget* chip : cmpDeltaChips(d)) row->addWidget(chip);
    row->addStretch();
    return box;
}

// A photo's caption: tag, day and category, then the nearest weigh-in.
QWidget* cmpCaption(const QString& key, const CompareShot& shot, const std::optional<BodySample>& sample, bool metrics, bool loading,
                    const QString& tag, Qt::Alignment align) {
    auto* box = new QWidget();
    box->setObjectName(key);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* first = new QHBoxLayout();
    first->setContentsMargins(0, 0, 0, 0);
    first->setSpacing(px(8));
    if (align != Qt::AlignLeft) first->addStretch();
    if (!tag.isEmpty()) {
        QLabel* t = cmpLabel(tag, 10.5, 800, ClientColors::textSecondary());
        t->setWordWrap(false);
        first->addWidget(t);
    }
    QLabel* day = cmpLabel(shot.date ? compareDateLabel(shot.date->date()) : QStringLiteral("—"), 14, 700, ClientColors::textPrimary());
    day->setWordWrap(false);
    day->setObjectName(key + QStringLiteral("-date"));
    first->addWidget(day);
    if (shot.category) {
        auto* chip = cmpLabel(*shot.category, 10.5, 800, AppColors::primary());
        chip->setWordWrap(false);
        chip->setObjectName(key + QStringLiteral("-tag"));
        chip->setContentsMargins(px(7), px(2), px(7), px(2));
        chip->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:%2px;}")
                                .arg(colors::withAlpha(AppColors::primary(), 0.14).name(QColor::HexArgb))
                                .arg(px(8)));
        first->addWidget(chip);
    }
    if (align != Qt::AlignRight) first->addStretch();
    col->addLayout(first);
    if (metrics) {
        col->addSpacing(px(4));
        QString line;
        if (!sample) {
            line = loading ? QStringLiteral("…") : cmpText("Nessuna pesata vicina a questa data");
        } else {
            QStringList parts;
            // Each measure stays on one line; the row wraps between them.
            const QString nb = QStringLiteral("&nbsp;");
            parts << QStringLiteral("<b>") + compareDecimal(sample->weightKg) + nb + QStringLiteral("kg</b>");
            if (sample->bodyFatPct) parts << compareDecimal(*sample->bodyFatPct) + QStringLiteral("%") + nb + cmpText("grasso").toHtmlEscaped();
            if (sample->leanMassKg) parts << compareDecimal(*sample->leanMassKg) + nb + QStringLiteral("kg") + nb + cmpText("magra").toHtmlEscaped();
            line = parts.join(QStringLiteral("&nbsp; · &nbsp;"));
        }
        QLabel* weigh = cmpLabel(line, 12.5, 500, ClientColors::textSecondary(), align | Qt::AlignVCenter);
        if (sample) ui::setRichText(weigh, line);
        weigh->setObjectName(key + QStringLiteral("-weight"));
        col->addWidget(weigh);
        if (sample && shot.date && sample->day != shot.date->date()) {
            const QString d = QString::number(sample->day.day()) + QLatin1Char(' ') + compareShortMonth(sample->day.month());
            QLabel* when = cmpLabel(AppLang::tArgs(QStringLiteral("pesata del {d}"), {{QStringLiteral("d"), d}}), 11, 500, cmpMuted(),
                                    align | Qt::AlignVCenter);
            when->setObjectName(key + QStringLiteral("-weighed"));
            col->addWidget(when);
        }
    }
    return box;
}

int cmpHeightAt(QWidget* w, int width) {
    if (!w) return 0;
    if (w->hasHeightForWidth()) return w->heightForWidth(width);
    if (QLayout* l = w->layout(); l && l->hasHeightForWidth()) return l->totalHeightForWidth(width);
    return w->sizeHint().height();
}

}  // namespace

// The exported part of the page: the arrangement, its captions and differences, and the drawing.
class CompareStage final : public QWidget {
public:
    CompareStage(const CompareShot& before, const CompareShot& after, std::function<void(double)> onSplit,
                 std::function<void(QPointF)> onInkStart, std::function<void(QPointF)> onInkUpdate, QWidget* parent)
        : QWidget(parent), m_before(before), m_after(after) {
        setObjectName(QStringLiteral("cmp-stage"));
        m_beforePane = new CmpPane(QStringLiteral("cmp-before"), before.url, this);
        m_afterPane = new CmpPane(QStringLiteral("cmp-after"), after.url, this);
        m_overlay = new CompareOverlayFrame(before.url, after.url, std::move(onSplit), this);
        m_ink = new CompareInkLayer(std::move(onInkStart), std::move(onInkUpdate), this);
    }
    void setData(const CompareStageData& data, const QList<InkStroke>* strokes) {
        const bool captionsChange = !m_built || data.layout != m_data.layout || data.metrics != m_data.metrics ||
                                    data.loading != m_data.loading || sampleKey(data) != sampleKey(m_data) ||
                                    data.compact != m_data.compact || m_language != AppLang::isEnglish();
        m_data = data;
        m_built = true;
        m_language = AppLang::isEnglish();
        if (captionsChange) rebuildTexts();
        m_beforePane->setInteractive(!data.pens);
        m_afterPane->setInteractive(!data.pens);
        m_overlay->setState(data.ghost, data.opacity, data.split);
        m_ink->setEnabledForPens(data.pens);
        m_ink->setStrokes(strokes);
        relayout();
    }
    void repaintInk() { m_ink->update(); }
    void repaintNewestInk() { m_ink->updateNewest(); }
    CmpPane* beforePane() const { return m_beforePane; }
    CmpPane* afterPane() const { return m_afterPane; }
    CompareOverlayFrame* overlay() const { return m_overlay; }
    CompareInkLayer* inkLayer() const { return m_ink; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), cmpPageBackground());
        if (!ClientColors::isLight()) return;
        // The panes' soft shadow.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (QWidget* pane : {static_cast<QWidget*>(m_beforePane), static_cast<QWidget*>(m_afterPane), static_cast<QWidget*>(m_overlay)}) {
            if (!pane->isVisible()) continue;
            const QRectF r = QRectF(pane->geometry());
            for (int i = 3; i >= 1; --i) {
                p.setBrush(QColor(0, 0, 0, 7));
                p.drawRoundedRect(r.adjusted(-i, -i + 2, i, i + 3), pxF(14) + i, pxF(14) + i);
            }
        }
    }
    void resizeEvent(QResizeEvent*) override { relayout(); }

private:
    static QString sampleKey(const CompareStageData& d) {
        auto one = [](const std::optional<BodySample>& s) {
            return s ? s->day.toString(Qt::ISODate) + QString::number(s->weightKg) + QString::number(s->bodyFatPct.value_or(-1)) +
                           QString::number(s->leanMassKg.value_or(-1))
                     : QStringLiteral("-");
        };
        return one(d.beforeSample) + QLatin1Char('|') + one(d.afterSample) + QLatin1Char('|') + (d.delta ? QStringLiteral("d") : QString());
    }
    QMargins padding() const {
        return m_data.compact ? QMargins(px(12), px(4), px(12), px(10)) : QMargins(px(20), px(6), px(20), px(20));
    }
    void rebuildTexts() {
        for (QWidget* w : {m_beforeCaption, m_afterCaption, m_deltaColumn, m_deltaRow})
            if (w) ui::discard(w);
        m_beforeCaption = m_afterCaption = m_deltaColumn = m_deltaRow = nullptr;
        const bool overlay = m_data.layout == CompareLayout::overlay;
        const Qt::Alignment beforeAlign = overlay ? Qt::AlignLeft : Qt::AlignHCenter;
        const Qt::Alignment afterAlign = overlay ? Qt::AlignRight : Qt::AlignHCenter;
        m_beforeCaption = cmpCaption(QStringLiteral("cmp-before-caption"), m_before, m_data.beforeSample, m_data.metrics, m_data.loading,
                                     overlay ? QStringLiteral("PRIMA") : QString(), beforeAlign);
        m_afterCaption = cmpCaption(QStringLiteral("cmp-after-caption"), m_after, m_data.afterSample, m_data.metrics, m_data.loading,
                                    overlay ? QStringLiteral("DOPO") : QString(), afterAlign);
        m_beforeCaption->setParent(this);
        m_afterCaption->setParent(this);
        if (m_data.delta) {
            m_deltaColumn = cmpDeltaColumn(*m_data.delta);
            m_deltaRow = cmpDeltaRow(*m_data.delta);
            m_deltaColumn->setParent(this);
            m_deltaRow->setParent(this);
        }
        for (QWidget* w : {m_beforeCaption, m_afterCaption, m_deltaColumn, m_deltaRow})
            if (w) w->show();
    }
    void showOnly(bool panes, bool overlay, bool column, bool row) {
        m_beforePane->setVisible(panes);
        m_afterPane->setVisible(panes);
        m_overlay->setVisible(overlay);
        if (m_deltaColumn) m_deltaColumn->setVisible(column);
        if (m_deltaRow) m_deltaRow->setVisible(row);
    }
    void relayout() {
        if (!m_built) return;
        const QRect box = rect().marginsRemoved(padding());
        const double W = std::max(0, box.width());
        const double H = std::max(0, box.height());
        const bool hasDelta = m_data.delta.has_value();
        const double c = px(m_data.metrics ? 92 : 32);
        if (m_data.layout == CompareLayout::side) layoutSide(box, W, H, hasDelta, c);
        else if (m_data.layout == CompareLayout::stacked) layoutStacked(box, W, H, hasDelta, c);
        else layoutOverlay(box, W, H, hasDelta);
        m_ink->setGeometry(box);
        m_ink->raise();
        update();
    }
    void layoutSide(const QRect& box, double W, double H, bool hasDelta, double c) {
        const bool column = hasDelta && W >= px(640);
        const double m = px(column ? 136 : 10);
        const double r = hasDelta && !column ? px(66) : 0;
        const double k = (W - m) / 2;
        QSizeF pane = fitComparePane(k, H - px(8) - c - r);
        const double cell = std::min(k, pane.width() + px(80));
        const int capH = std::max(cmpHeightAt(m_beforeCaption, int(cell)), cmpHeightAt(m_afterCaption, int(cell)));
        const int rowH = hasDelta && !column ? cmpHeightAt(m_deltaRow, int(W)) : 0;
        double total = pane.height() + px(8) + capH + (rowH ? px(12) + rowH : 0);
        if (total > H && pane.height() > 0) {  // scaled down to fit, never up
            const double h = std::max(0.0, pane.height() - (total - H));
            pane = QSizeF(h * 3 / 4, h);
            total = H;
        }
        const double rowW = 2 * cell + m;
        const double x0 = box.x() + (W - rowW) / 2;
        const double y0 = box.y() + std::max(0.0, (H - total) / 2);
        m_beforePane->setGeometry(QRectF(x0 + (cell - pane.width()) / 2, y0, pane.width(), pane.height()).toRect());
        m_afterPane->setGeometry(QRectF(x0 + cell + m + (cell - pane.width()) / 2, y0, pane.width(), pane.height()).toRect());
        if (column && m_deltaColumn) m_deltaColumn->setGeometry(QRectF(x0 + cell, y0, m, pane.height()).toRect());
        const double capY = y0 + pane.height() + px(8);
        m_beforeCaption->setGeometry(QRectF(x0, capY, cell, capH).toRect());
        m_afterCaption->setGeometry(QRectF(x0 + cell + m, capY, cell, capH).toRect());
        if (rowH && m_deltaRow) m_deltaRow->setGeometry(QRectF(box.x(), capY + capH + px(12), W, rowH).toRect());
        showOnly(true, false, column, rowH > 0);
    }
    void layoutStacked(const QRect& box, double W, double H, bool hasDelta, double c) {
        const double d = px(hasDelta ? 58 : 12);
        QSizeF pane = fitComparePane(W, (H - d - 2 * (c + px(8))) / 2);
        const double capW = std::min(W, std::max(pane.width() + px(80), double(px(360))));
        const int capH = std::max(cmpHeightAt(m_beforeCaption, int(capW)), cmpHeightAt(m_afterCaption, int(capW)));
        const int rowH = hasDelta ? cmpHeightAt(m_deltaRow, int(W)) : 0;
        const double middle = hasDelta ? px(12) + rowH + px(12) : px(12);
        double total = 2 * (pane.height() + px(8) + capH) + middle;
        if (total > H && pane.height() > 0) {
            const double h = std::max(0.0, pane.height() - (total - H) / 2);
            pane = QSizeF(h * 3 / 4, h);
            total = H;
        }
        const double cx = box.x() + W / 2;
        double y = box.y() + std::max(0.0, (H - total) / 2);
        m_beforePane->setGeometry(QRectF(cx - pane.width() / 2, y, pane.width(), pane.height()).toRect());
        y += pane.height() + px(8);
        m_beforeCaption->setGeometry(QRectF(cx - capW / 2, y, capW, capH).toRect());
        y += capH;
        if (hasDelta && m_deltaRow) {
            m_deltaRow->setGeometry(QRectF(box.x(), y + px(12), W, rowH).toRect());
            y += middle;
        } else {
            y += px(12);
        }
        m_afterPane->setGeometry(QRectF(cx - pane.width() / 2, y, pane.width(), pane.height()).toRect());
        y += pane.height() + px(8);
        m_afterCaption->setGeometry(QRectF(cx - capW / 2, y, capW, capH).toRect());
        showOnly(true, false, false, hasDelta);
    }
    void layoutOverlay(const QRect& box, double W, double H, bool hasDelta) {
        const double rowW = std::min(W, double(px(640)));
        const bool column = hasDelta && W >= px(520);
        const double middle = column ? px(12) + px(136) + px(12) : px(12);
        const double capW = std::max(0.0, (rowW - middle) / 2);
        const int capH = std::max(cmpHeightAt(m_beforeCaption, int(capW)), cmpHeightAt(m_afterCaption, int(capW)));
        const int colH = column && m_deltaColumn ? m_deltaColumn->sizeHint().height() : 0;
        const int rowsH = std::max(capH, colH);
        const int deltaRowH = hasDelta && !column ? cmpHeightAt(m_deltaRow, int(W)) : 0;
        const double below = px(10) + rowsH + (deltaRowH ? px(10) + deltaRowH : 0);
        const double avail = std::max(0.0, H - below);
        double fh = avail;
        double fw = fh * 3 / 4;
        if (fw > W) {
            fw = W;
            fh = fw * 4 / 3;
        }
        const double top = box.y() + (avail - fh) / 2;
        m_overlay->setGeometry(QRectF(box.x() + (W - fw) / 2, top, fw, fh).toRect());
        const double rowX = box.x() + (W - rowW) / 2;
        const double rowY = box.y() + avail + px(10);
        m_beforeCaption->setGeometry(QRectF(rowX, rowY, capW, capH).toRect());
        m_afterCaption->setGeometry(QRectF(rowX + rowW - capW, rowY, capW, capH).toRect());
        if (column && m_deltaColumn) m_deltaColumn->setGeometry(QRectF(rowX + capW + px(12), rowY, px(136), colH).toRect());
        if (deltaRowH && m_deltaRow) m_deltaRow->setGeometry(QRectF(box.x(), rowY + rowsH + px(10), W, deltaRowH).toRect());
        showOnly(false, true, column, deltaRowH > 0);
    }

    CompareShot m_before;
    CompareShot m_after;
    CompareStageData m_data;
    bool m_built = false;
    bool m_language = false;
    CmpPane* m_beforePane;
    CmpPane* m_afterPane;
    CompareOverlayFrame* m_overlay;
    CompareInkLayer* m_ink;
    QWidget* m_beforeCaption = nullptr;
    QWidget* m_afterCaption = nullptr;
    QWidget* m_deltaColumn = nullptr;
    QWidget* m_deltaRow = nullptr;
};

// --- the page ------------------------------------------------------------------------------------

PhotoCompareView::PhotoCompareView(core::ProviderContainer& container, const QJsonObject& first, const QJsonObject& second,
                                   std::function<QString(const QString&)> resolve, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("photoCompareView"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    const auto [before, after] = orderCompareShots(CompareShot::from(first, resolve), CompareShot::from(second, resolve));
    m_before = before;
    m_after = after;
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    // The toolbars never hold the window wide: below 760 px the compact arrangement takes over.
    m_root->setSizeConstraint(QLayout::SetNoConstraint);
    QPointer<PhotoCompareView> self(this);
    m_stage = new CompareStage(
        m_before, m_after,
        [self](double f) {
            if (self) self->setSplitPosition(f);
        },
        [self](QPointF at) {
            if (self) self->inkStart(at);
        },
        [self](QPointF at) {
            if (self) self->inkUpdate(at);
        },
        this);
    m_root->addWidget(m_stage, 1);
    m_compact = WindowMetrics::logicalWidth(this) < kCmpCompactBelow;
    watchSamples();
    rebuild();
}

PhotoCompareView::~PhotoCompareView() {
    for (const QPointer<core::Subscription>& s : m_subscriptions)
        if (s) s->close();
}

const QList<InkStroke>& PhotoCompareView::ink() const { return m_inkByLayout.at(size_t(m_layout)); }
QList<InkStroke>& PhotoCompareView::activeInk() { return m_inkByLayout[size_t(m_layout)]; }
QWidget* PhotoCompareView::stage() const { return m_stage; }

QList<QColor> PhotoCompareView::penColors() {
    return {AppColors::primary(), QColor(Qt::white), ClientColors::warning(), ClientColors::success()};
}

void PhotoCompareView::watchSamples() {
    for (const QPointer<core::Subscription>& s : m_subscriptions)
        if (s) s->close();
    m_subscriptions.clear();
    if (!m_showMetrics) return;
    QPointer<PhotoCompareView> self(this);
    for (const QString period : {QStringLiteral("quarter"), QStringLiteral("year")}) {
        m_subscriptions << m_container.listen(weightHistoryProvider(period), this, [self](const core::AsyncValue<QJsonObject>&) {
            if (!self) return;
            self->refreshSamples();
            self->rebuild();
        });
    }
    refreshSamples();
}

void PhotoCompareView::refreshSamples() {
    m_beforeSample.reset();
    m_afterSample.reset();
    m_delta.reset();
    m_samplesLoading = false;
    if (!m_showMetrics) return;
    QList<std::optional<QJsonObject>> answers;
    for (const QString period : {QStringLiteral("quarter"), QStringLiteral("year")}) {
        const core::AsyncValue<QJsonObject> value = m_container.read(weightHistoryProvider(period));
        if (value.isLoading()) m_samplesLoading = true;
        answers.append(value.hasValue() ? std::optional<QJsonObject>(value.value()) : std::nullopt);
    }
    const QList<BodySample> samples = mergeBodySamples(answers);
    if (m_before.date) m_beforeSample = nearestBodySample(samples, m_before.date->date());
    if (m_after.date) m_afterSample = nearestBodySample(samples, m_after.date->date());
    m_delta = compareDelta(m_before, m_after, m_beforeSample, m_afterSample);
}

void PhotoCompareView::rebuild() {
    m_compact = WindowMetrics::logicalWidth(this) < kCmpCompactBelow;
    m_labelled = WindowMetrics::logicalWidth(this) >= kCmpPillsLabelledFrom;
    rebuildChrome();
    rebuildStage();
}

void PhotoCompareView::rebuildStage() {
    CompareStageData data;
    data.layout = m_layout;
    data.pens = m_showPens;
    data.metrics = m_showMetrics;
    data.loading = m_samplesLoading;
    data.ghost = m_ghostMode;
    data.opacity = m_ghostOpacity;
    data.split = m_split;
    data.compact = m_compact;
    data.beforeSample = m_beforeSample;
    data.afterSample = m_afterSample;
    data.delta = m_delta;
    m_stage->setData(data, &ink());
}

void PhotoCompareView::rebuildChrome() {
    for (QWidget* w : m_chrome) ui::discard(w);
    m_chrome.clear();
    QList<QWidget*> groups;
    if (m_layout == CompareLayout::overlay) groups << overlayTools(m_compact);
    if (m_showPens) groups << penTools(m_compact);
    int at = 0;
    auto add = [&](QWidget* w, int before) {
        m_root->insertWidget(before, w);
        w->show();  // at once, not on the next turn of the loop
        m_chrome << w;
    };
    if (!m_compact) {
        add(desktopHeader(), at++);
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
        int after = m_root->indexOf(m_stage) + 1;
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

QList<CmpSegItem> cmpLayoutItems(PhotoCompareView* view) {
    QPointer<PhotoCompareView> self(view);
    auto choose = [self](CompareLayout layout) {
        return [self, layout] {
            if (self) self->setLayout(layout);
        };
    };
    const CompareLayout now = view->layout();
    return {{QStringLiteral("cmp-layout-side"), AppIcons::layoutSideBySide, 1, cmpText("Affiancate"), now == CompareLayout::side, choose(CompareLayout::side)},
            {QStringLiteral("cmp-layout-stacked"), AppIcons::layoutSideBySide, 0, cmpText("Impilate"), now == CompareLayout::stacked,
             choose(CompareLayout::stacked)},
            {QStringLiteral("cmp-layout-overlay"), AppIcons::layoutOverlay, 0, cmpText("Sovrapposte"), now == CompareLayout::overlay,
             choose(CompareLayout::overlay)}};
}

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
    row->addStretch(1);
    row->addWidget(new CmpSegmented(cmpLayoutItems(this), false));
    row->addSpacing(px(10));
    const bool iconOnly = WindowMetrics::logicalWidth(this) < kCmpPillsLabelledFrom;
    row->addWidget(new CmpTogglePill(QStringLiteral("cmp-metrics"), AppIcons::weight, cmpText("Metriche"), m_showMetrics, iconOnly, [self] {
        if (self) self->toggleMetrics();
    }));
    row->addSpacing(px(8));
    row->addWidget(new CmpTogglePill(QStringLiteral("cmp-pens"), AppIcons::pen, cmpText("Pennarelli"), m_showPens, iconOnly, [self] {
        if (self) self->togglePens();
    }));
    row->addSpacing(px(10));
    std::function<void()> save;
    if (!m_exporting) save = [self] {
        if (self) self->exportImage();
    };
    auto* share = new AppActionButton(cmpText("Salva immagine"), save, AppActionVariant::primary);
    share->setObjectName(QStringLiteral("cmp-share"));
    share->setIcon(AppIcons::update);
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
    row->addWidget(title, 1);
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
    CmpBottomBar() { setObjectName(QStringLiteral("cmp-compact-bar")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), cmpPageBackground());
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
    items.append({QStringLiteral("cmp-metrics"), AppIcons::weight, 0, cmpText("Metriche"), m_showMetrics, [self] {
                      if (self) self->toggleMetrics();
                  }});
    items.append({QStringLiteral("cmp-pens"), AppIcons::pen, 0, cmpText("Pennarelli"), m_showPens, [self] {
                      if (self) self->togglePens();
                  }});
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
    const QList<CmpSegItem> modes{{QStringLiteral("cmp-overlay-slider"), std::nullopt, 0, cmpText("Cursore"), !m_ghostMode, [self] {
                                       if (self) self->setGhostMode(false);
                                   }},
                                  {QStringLiteral("cmp-overlay-ghost"), std::nullopt, 0, cmpText("Trasparenza"), m_ghostMode, [self] {
                                       if (self) self->setGhostMode(true);
                                   }}};
    row->addWidget(new CmpSegmented(modes, true));
    if (m_ghostMode) {
        auto* slider = new CmpOpacitySlider(m_ghostOpacity, [self](double v) {
            if (self) self->setGhostOpacity(v);
        });
        if (compact) row->addWidget(slider, 1);
        else {
            slider->setFixedWidth(px(170));
            row->addWidget(slider);
        }
    } else if (compact) {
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
    for (int i = 0; i < 4; ++i) {
        row->addWidget(new CmpChoiceDot(QStringLiteral("cmp-pen-") + QString::number(i), cmpText(names[i]), colours.at(i), 24 - 6,
                                        i == m_penIndex, true, [self, i] {
                                            if (self) self->setPenIndex(i);
                                        }));
    }
    row->addWidget(new CmpTraySeparator());
    row->addWidget(new CmpChoiceDot(QStringLiteral("cmp-width-thin"), cmpText("Sottile"), ClientColors::textPrimary(), 5, !m_thickPen, false,
                                    [self] {
                                        if (self) self->setThickPen(false);
                                    }));
    row->addWidget(new CmpChoiceDot(QStringLiteral("cmp-width-thick"), cmpText("Spesso"), ClientColors::textPrimary(), 10, m_thickPen, false,
                                    [self] {
                                        if (self) self->setThickPen(true);
                                    }));
    row->addWidget(new CmpTraySeparator());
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
    row->addWidget(new CmpBareIconButton(QStringLiteral("cmp-undo"), AppIcons::redo, cmpText("Annulla tratto"), undoFn, 20, true));
    row->addWidget(new CmpBareIconButton(QStringLiteral("cmp-clear"), AppIcons::trash, cmpText("Cancella disegno"), clearFn, 20));
    if (compact) row->addStretch(1);
    return group;
}

QWidget* PhotoCompareView::toolTray(const QList<QWidget*>& groups, bool compact) {
    auto* tray = new CmpToolTray();
    tray->setObjectName(QStringLiteral("cmp-tool-tray"));
    auto* row = new QHBoxLayout(tray);
    row->setContentsMargins(px(8), px(4), px(8), px(4));
    row->setSpacing(0);
    for (int i = 0; i < groups.size(); ++i) {
        if (i) row->addWidget(new CmpTraySeparator());
        row->addWidget(groups.at(i), compact ? 1 : 0);
    }
    return tray;
}

void PhotoCompareView::setLayout(CompareLayout layout) {
    if (layout == m_layout) return;
    m_layout = layout;
    rebuild();
}

void PhotoCompareView::toggleMetrics() {
    m_showMetrics = !m_showMetrics;
    watchSamples();
    if (!m_showMetrics) refreshSamples();
    rebuild();
}

void PhotoCompareView::togglePens() {
    m_showPens = !m_showPens;
    rebuild();
}

void PhotoCompareView::setGhostMode(bool on) {
    if (on == m_ghostMode) return;
    m_ghostMode = on;
    rebuild();
}

void PhotoCompareView::setGhostOpacity(double opacity) {
    const double v = std::clamp(opacity, 0.1, 0.9);
    if (v == m_ghostOpacity) return;
    m_ghostOpacity = v;
    // The slider keeps its place under the pointer; only the stage changes.
    rebuildStage();
}

void PhotoCompareView::setSplitPosition(double fraction) {
    const double v = std::clamp(fraction, 0.0, 1.0);
    if (v == m_split) return;
    m_split = v;
    rebuildStage();
}

void PhotoCompareView::setPenIndex(int index) {
    if (index < 0 || index > 3 || index == m_penIndex) return;
    m_penIndex = index;
    rebuild();
}

void PhotoCompareView::setThickPen(bool thick) {
    if (thick == m_thickPen) return;
    m_thickPen = thick;
    rebuild();
}

void PhotoCompareView::inkStart(const QPointF& point) {
    InkStroke stroke;
    stroke.color = penColors().at(m_penIndex);
    stroke.width = m_thickPen ? kInkThick : kInkThin;
    stroke.points.append(point);
    const bool wasEmpty = activeInk().isEmpty();
    activeInk().append(stroke);
    if (wasEmpty) rebuild();  // undo and clear become available
    m_stage->repaintInk();
}

void PhotoCompareView::inkUpdate(const QPointF& point) {
    QList<InkStroke>& strokes = activeInk();
    if (strokes.isEmpty()) return;
    strokes.last().points.append(point);
    m_stage->repaintNewestInk();
}

void PhotoCompareView::undo() {
    QList<InkStroke>& strokes = activeInk();
    if (strokes.isEmpty()) return;
    strokes.removeLast();
    rebuild();
    m_stage->repaintInk();
}

void PhotoCompareView::clearInk() {
    QList<InkStroke>& strokes = activeInk();
    if (strokes.isEmpty()) return;
    strokes.clear();
    rebuild();
    m_stage->repaintInk();
}

QImage PhotoCompareView::renderStage(double ratio) const {
    const QSize logical = m_stage->size();
    QImage image(QSize(int(std::ceil(logical.width() * ratio)), int(std::ceil(logical.height() * ratio))), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.setDevicePixelRatio(ratio);
    image.fill(cmpPageBackground());
    m_stage->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QCoro::Task<void> PhotoCompareView::exportImage() {
    if (m_exporting) co_return;
    QPointer<PhotoCompareView> self(this);
    m_exporting = true;
    rebuild();
    try {
        if (!m_stage || !m_stage->isVisible() || m_stage->size().isEmpty()) throw std::runtime_error("stage not mounted");
        const double screenRatio = window() && window()->windowHandle() ? window()->windowHandle()->devicePixelRatio() : devicePixelRatioF();
        const double ratio = std::max(2.0, screenRatio);
        QByteArray bytes;
        {
            QImage image = renderStage(ratio);
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (image.isNull() || !image.save(&buffer, "PNG")) bytes.clear();
        }
        if (bytes.isEmpty()) throw std::runtime_error("png encode failed");
        const QString name = compareExportName(m_before, m_after);
        const QString mime = QStringLiteral("image/png");
        QCoro::Task<bool> handing = sharePlanFile(this, bytes, name, mime);
        co_await std::move(handing);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[PhotoCompare] export failed: ") + QString::fromUtf8(e.what()));
        if (self) showAppToast(self, cmpText("Esportazione non riuscita"), ToastOptions::errorIf(true));
    }
    if (!self) co_return;
    m_exporting = false;
    rebuild();
}

void PhotoCompareView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), cmpPageBackground()); }

void PhotoCompareView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool compact = WindowMetrics::logicalWidth(this) < kCmpCompactBelow;
    const bool labelled = WindowMetrics::logicalWidth(this) >= kCmpPillsLabelledFrom;
    if (compact != m_compact || labelled != m_labelled) {
        m_labelled = labelled;
        rebuild();
    }
}

void PhotoCompareView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    rebuild();
}

void PhotoCompareView::keyPressEvent(QKeyEvent* event) {
    if (m_showPens && event->key() == Qt::Key_Z && (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        undo();
        return event->accept();
    }
    if (m_showPens && event->key() == Qt::Key_Escape) {
        togglePens();
        return event->accept();
    }
    event->ignore();
}

PhotoCompareView* showPhotoCompare(QWidget* context, core::ProviderContainer& container, const QJsonObject& first,
                                   const QJsonObject& second, std::function<QString(const QString&)> resolve) {
    if (!context) return nullptr;
    auto* view = new PhotoCompareView(container, first, second, std::move(resolve));
    QPointer<PhotoCompareView> opened(view);
    platform::runDetached(presentRoute(rootNavigator(), AppAnim::pageRoute(view)));
    return opened.data();
}
