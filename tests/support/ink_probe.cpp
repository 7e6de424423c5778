#include "support/ink_probe.h"

#include "config/client_colors.h"
#include "config/color_ops.h"

#include <QHash>
#include <QLayout>
#include <QList>
#include <QListView>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace ink_probe {

namespace {

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 && std::abs(qBlue(a) - qBlue(b)) <= 3;
}

}  // namespace

QImage painted(QWidget* w, QSize size) {
    if (size.isValid()) w->resize(size);
    else w->adjustSize();
    w->ensurePolished();
    if (w->layout()) w->layout()->activate();
    QImage image(w->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(ClientColors::background());
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A list or table shown as a window (its lines laid out), painted the same way.
QImage paintedShown(QWidget* w, QSize size) {
    w->resize(size);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    for (QListView* view : w->findChildren<QListView*>()) view->doItemsLayout();
    if (auto* view = qobject_cast<QListView*>(w)) view->doItemsLayout();
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(ClientColors::background());
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}


// The text on a tint: inside `area` (logical; the whole picture when empty)
// the fill `tone` at `tint` makes over the page or one of the colours the
// picture shows most is found, and the strongest pixel inside the fill's bounds is read
// against it. No fill found reads as 1.
Reading onTint(const std::string& what, const QImage& image, const QColor& tone, double tint, QRect area) {
    const QRect box = area.isEmpty() ? image.rect() : QRect(area.topLeft() * 2, area.size() * 2).intersected(image.rect());
    QHash<QRgb, int> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++seen[image.pixel(x, y) | 0xFF000000u];
    QList<std::pair<int, QRgb>> common;
    for (auto it = seen.begin(); it != seen.end(); ++it) common.append({it.value(), it.key()});
    std::sort(common.begin(), common.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<QRgb> grounds{ClientColors::background().rgb()};
    for (qsizetype i = 0; i < std::min<qsizetype>(6, common.size()); ++i) grounds << common.at(i).second;
    Reading best{what};
    for (QRgb ground : grounds) {
        const QColor fill = colors::over(colors::withAlpha(tone, tint), QColor::fromRgb(ground));
        int count = 0;
        QRect bounds;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (near(image.pixel(x, y), fill.rgb())) {
                    ++count;
                    bounds = bounds.united(QRect(x, y, 1, 1));
                }
        if (count <= best.pixels) continue;
        double strongest = 1;
        for (int y = bounds.top(); y <= bounds.bottom(); ++y)
            for (int x = bounds.left(); x <= bounds.right(); ++x)
                strongest = std::max(strongest, colors::contrastRatio(image.pixelColor(x, y), fill));
        best.pixels = count;
        best.contrast = strongest;
    }
    return best;
}

// The text of a piece drawn on a card: the pixels that differ from the same
// piece drawn without it, read against the colour those pixels have there.
Reading changed(const std::string& what, const QImage& with, const QImage& without) {
    Reading r{what};
    QHash<QRgb, int> under;
    for (int y = 0; y < std::min(with.height(), without.height()); ++y)
        for (int x = 0; x < std::min(with.width(), without.width()); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) ++under[without.pixel(x, y)];
    if (under.isEmpty()) return r;
    QRgb ground = under.begin().key();
    for (auto it = under.begin(); it != under.end(); ++it)
        if (it.value() > under.value(ground)) ground = it.key();
    const QColor g = QColor::fromRgba(ground);
    for (int y = 0; y < std::min(with.height(), without.height()); ++y)
        for (int x = 0; x < std::min(with.width(), without.width()); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                ++r.pixels;
                r.contrast = std::max(r.contrast, colors::contrastRatio(with.pixelColor(x, y), g));
            }
    return r;
}

// A label's place inside the widget painted.
QRect placeOf(QWidget* root, QWidget* child) { return QRect(child->mapTo(root, QPoint()), child->size()); }

}  // namespace ink_probe
