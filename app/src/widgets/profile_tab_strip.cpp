/*
 * Paints a row of equal-width tabs, as text or as icons, and reports the one chosen. Painting, hit
 * testing and accessibility all take their geometry from tabRect, so what is drawn and what
 * answers stay aligned. A mouse release and an accessible press both end in pressAccessibleItem,
 * which moves the selection and then calls the callback; setSelected alone is silent.
 */
#include "widgets/profile_tab_strip.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/icon_library.h"
#include "widgets/layout.h"

#include <QMouseEvent>
#include <QPainter>

ProfileTabStrip::ProfileTabStrip(QStringList items, int selected, std::function<void(int)> onSelect, Options options,
                                 QWidget* parent)
    : QWidget(parent), m_items(std::move(items)), m_selected(selected), m_onSelect(std::move(onSelect)), m_options(options) {
    setObjectName(QStringLiteral("profileTabStrip"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(px(m_options.height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProfileTabStrip::setSelected(int index) {
    if (index == m_selected) return;
    m_selected = index;
    update();
    kit_accessible::itemsChanged(this);
}

// The selected index is kept as it is; when it lies past the new list, no tab is highlighted until
// setSelected is called.
void ProfileTabStrip::setItems(QStringList items) {
    m_items = std::move(items);
    update();
    kit_accessible::itemsChanged(this);
}

// With icons the items are icon names for IconLibrary, not readable labels, so none are listed.
int ProfileTabStrip::accessibleItemCount() const { return m_options.icons ? 0 : int(m_items.size()); }

kit_accessible::PaintedItems::Item ProfileTabStrip::accessibleItem(int index) const {
    Item item;
    item.name = m_items.value(index);
    item.rect = tabRect(index);
    item.role = QAccessible::PageTab;
    item.pressable = true;
    item.selected = index == m_selected;
    return item;
}

void ProfileTabStrip::pressAccessibleItem(int index) {
    if (index < 0 || index >= m_items.size()) return;
    // The selection moves first, so a callback that sets the same index again finds nothing to
    // change. The callback also runs for the tab already selected.
    setSelected(index);
    if (m_onSelect) m_onSelect(index);
}

QRect ProfileTabStrip::tabRect(int index) const {
    if (m_items.isEmpty() || index < 0 || index >= m_items.size()) return {};
    const double w = double(width()) / m_items.size();
    // Rounds outward, so neighbours can share a pixel column: 320 px over 3 tabs gives columns 0
    // to 106, then 106 to 213.
    return QRectF(index * w, 0, w, height()).toAlignedRect();
}

QSize ProfileTabStrip::sizeHint() const { return {px(320), px(m_options.height)}; }

void ProfileTabStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double line = std::max(1.0, pxF(0.5));
    p.fillRect(QRectF(0, height() - line, width(), line), ClientColors::border());
    for (int i = 0; i < m_items.size(); ++i) {
        const QRectF box = tabRect(i);
        const bool on = i == m_selected;
        const QColor ink = on ? (m_options.accent.isValid() ? m_options.accent : AppColors::primary()) : ClientColors::textSecondary();
        if (m_options.icons) {
            const double s = pxF(m_options.iconSize);
            const QRectF icon(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
            IconLibrary::paintTinted(p, icon, IconLibrary::setIconPath(m_items.at(i)), ink);
        } else {
            p.setFont(ui::TextStyle::of(m_options.textSize, on ? 700 : 500).font());
            p.setPen(ink);
            p.drawText(box, Qt::AlignCenter, m_items.at(i));
        }
        // Drawn after the bottom line, so it covers it under the selected tab.
        if (on) p.fillRect(QRectF(box.left(), height() - pxF(m_options.underline), box.width(), pxF(m_options.underline)), ink);
    }
}

void ProfileTabStrip::mouseReleaseEvent(QMouseEvent* event) {
    for (int i = 0; i < m_items.size(); ++i) {
        // The first match wins, so a shared column belongs to the left tab.
        if (!tabRect(i).contains(event->position().toPoint())) continue;
        pressAccessibleItem(i);
        return;
    }
}
