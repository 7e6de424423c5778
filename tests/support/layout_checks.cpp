/*
 * Looks at widgets already laid out and shown, and answers with a text that is empty when nothing
 * is wrong. The icon check grabs the tray as a picture and samples its colour beside and between
 * the icons, stopping at the first fault. The label check compares heights without painting and
 * gathers every label that falls short.
 */
#include "support/layout_checks.h"

#include "config/client_colors.h"
#include "screens/shell/shell_parts.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <algorithm>

namespace testsupport {

QString floatingIconsBacked(const QList<ShellFloatingIcon*>& icons) {
    QList<ShellFloatingIcon*> shown;
    for (ShellFloatingIcon* icon : icons)
        if (icon && icon->isVisible()) shown.append(icon);
    // Null and hidden icons are left out before counting; with fewer than two left there is no gap
    // to sample.
    if (shown.size() < 2) return QStringLiteral("fewer than two icons shown");
    auto* tray = qobject_cast<ShellIconTray*>(shown.first()->parentWidget());
    if (!tray) return QStringLiteral("the icons stand on no tray");
    for (ShellFloatingIcon* icon : shown)
        if (icon->parentWidget() != tray) return icon->objectName() + QStringLiteral(" stands off the tray");
    if (!tray->isVisible()) return QStringLiteral("the tray is hidden");
    std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    // Between neighbours, and just outside the first and the last icon.
    QList<QPoint> points;
    // The icons are children of the tray, so their geometry and these points are in the tray's own
    // coordinates, as its picture is.
    const int mid = shown.first()->geometry().center().y();
    points.append({shown.first()->x() - 2, mid});
    // An icon ending at 49 and the next starting at 58 are sampled at x = 53, halfway across the
    // gap.
    for (int i = 1; i < shown.size(); ++i) points.append({(shown[i - 1]->geometry().right() + shown[i]->x()) / 2, mid});
    points.append({shown.last()->geometry().right() + 3, mid});
    const QImage band = tray->grab().toImage();
    // The picture is in device pixels: at a ratio of 2, point (53, 20) is read at pixel (106, 40).
    const double ratio = band.width() / double(std::max(1, tray->width()));
    const QColor page = ClientColors::background();
    for (const QPoint& p : points) {
        if (!tray->rect().contains(p)) return QStringLiteral("the tray does not reach (%1, %2)").arg(p.x()).arg(p.y());
        const QColor c = band.pixelColor(int(p.x() * ratio), int(p.y() * ratio));
        if (c.alphaF() < 0.9) return QStringLiteral("the band is see-through at (%1, %2): alpha %3").arg(p.x()).arg(p.y()).arg(c.alphaF());
        // The channel that differs most decides: a page value of 250 accepts 226 in the band and
        // refuses 225.
        const int off = std::max({std::abs(c.red() - page.red()), std::abs(c.green() - page.green()), std::abs(c.blue() - page.blue())});
        if (off > 24) return QStringLiteral("the band at (%1, %2) is %3, not the page's %4").arg(p.x()).arg(p.y()).arg(c.name(), page.name());
    }
    return {};
}

QString labelsCut(const QWidget* root) {
    QStringList cut;
    if (!root) return QStringLiteral("no widget");
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().trimmed().isEmpty() || label->textFormat() == Qt::RichText) continue;
        const QFontMetrics fm(label->font());
        const QRect box = label->contentsRect();
        // The height for a width includes the contents margins, so they are taken off before
        // comparing with the box. A label 50 high with a box of 42 whose text asks for 58 needs
        // 50, and is reported.
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) - (label->height() - box.height())
                                             : fm.height();
        // One pixel short is tolerated: a box of 16 passes for a needed 17, one of 15 does not.
        if (box.height() + 1 < needed)
            cut << QStringLiteral("\"%1\" is %2 px high, its text needs %3").arg(label->text()).arg(box.height()).arg(needed);
    }
    return cut.join(QLatin1Char('\n'));
}

}  // namespace testsupport
