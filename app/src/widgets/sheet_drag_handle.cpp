#include "widgets/sheet_drag_handle.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"

#include <QPainter>
#include <QWidget>

namespace {

class SheetDragHandle : public QWidget {
public:
    explicit SheetDragHandle(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("sheetDragHandle"));
        setFixedHeight(px(4));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::textTertiary());
        p.drawRoundedRect(QRectF((width() - px(40)) / 2.0, 0, px(40), px(4)), px(2), px(2));
    }
};

}  // namespace

QWidget* sheetDragHandle(QWidget* parent) { return new SheetDragHandle(parent); }
