#include "widgets/sheet_drag_handle.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"

#include <QPainter>
#include <QWidget>

namespace {

// Inside a sheet shown as a centred card (wide windows), where nothing is
// dragged.
bool handleInCentredCard(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p->objectName() == QLatin1String("appCenteredSheet")) return true;
    return false;
}

class SheetDragHandle : public QWidget {
public:
    explicit SheetDragHandle(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("sheetDragHandle"));
        setFixedHeight(px(4));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The bar's own width: a layout that centres the handle gives it room.
    QSize sizeHint() const override { return {px(40), px(4)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (handleInCentredCard(this)) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::textTertiary());
        p.drawRoundedRect(QRectF((width() - px(40)) / 2.0, 0, px(40), px(4)), px(2), px(2));
    }
};

}  // namespace

QWidget* sheetDragHandle(QWidget* parent) { return new SheetDragHandle(parent); }
