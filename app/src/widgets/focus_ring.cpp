#include "widgets/focus_ring.h"

#include "config/app_theme.h"
#include "config/window_metrics.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace {
const char* const kByKeyboard = "_movara_focus_by_keyboard";

bool keyboardReason(Qt::FocusReason r) {
    return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
}

// Follows the focus through the whole program. When the widget holding the
// focus is hidden (a header part that goes at a narrow width, a row taken
// away), Qt hands the focus on as if Tab had been pressed; the widget it
// lands on then came by the keyboard only when the hidden one had.
class FocusTrail final : public QObject {
public:
    static FocusTrail& instance() {
        static FocusTrail* trail = [] {
            auto* t = new FocusTrail;
            if (qApp) {
                t->setParent(qApp);
                qApp->installEventFilter(t);
            }
            return t;
        }();
        return *trail;
    }

    // How the focus of `event` came, when this trail saw the event.
    std::optional<bool> byKeyboard(const QFocusEvent* event) const {
        if (event != m_lastIn) return std::nullopt;
        return m_inByKeyboard;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        if (event->type() == QEvent::FocusOut) {
            m_lastOut = static_cast<QWidget*>(watched);
            // A control that marks its ring says how it holds the focus now
            // (a list shows its ring after a key, hides it after a click).
            const QVariant marked = watched->property(kByKeyboard);
            m_lastOutByKeyboard = marked.isValid() ? marked.toBool() : m_inByKeyboard;
        } else if (event->type() == QEvent::FocusIn) {
            const auto* focus = static_cast<QFocusEvent*>(event);
            const Qt::FocusReason r = focus->reason();
            bool kb = keyboardReason(r);
            const bool handedOn = (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason) && m_lastOut &&
                                  m_lastOut != watched && !m_lastOut->isVisible();
            if (kb && handedOn) kb = m_lastOutByKeyboard;
            m_lastIn = focus;
            m_inByKeyboard = kb;
        }
        return false;
    }

private:
    QPointer<QWidget> m_lastOut;
    bool m_lastOutByKeyboard = false;
    const QFocusEvent* m_lastIn = nullptr;
    bool m_inByKeyboard = false;
};
}  // namespace

namespace focus_ring {

void noteFocus(QWidget* control, QFocusEvent* event) {
    if (!control || !event) return;
    bool byKeyboard = false;
    if (event->gotFocus()) byKeyboard = FocusTrail::instance().byKeyboard(event).value_or(keyboardReason(event->reason()));
    else FocusTrail::instance();
    control->setProperty(kByKeyboard, byKeyboard);
    control->update();
}

void noteKeyboard(QWidget* control, bool byKeyboard) {
    if (!control || control->property(kByKeyboard).toBool() == byKeyboard) return;
    control->setProperty(kByKeyboard, byKeyboard);
    control->update();
}

bool visible(const QWidget* control) {
    return control && control->hasFocus() && control->property(kByKeyboard).toBool();
}

void paint(QPainter& painter, const QRectF& outline, double radius) {
    const AppThemeData::FocusRing ring = AppTheme::focusRing();
    const double w = pxF(ring.width);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ring.color, w));
    const QRectF r = outline.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    const double rr = std::clamp(radius - w / 2, 0.0, std::min(r.width(), r.height()) / 2);
    painter.drawRoundedRect(r, rr, rr);
    const double iw = pxF(ring.innerWidth);
    const double in = w / 2 + iw / 2;
    const QRectF ri = r.adjusted(in, in, -in, -in);
    if (ri.width() > 0 && ri.height() > 0) {
        painter.setPen(QPen(ring.inner, iw));
        const double rri = std::clamp(rr - in, 0.0, std::min(ri.width(), ri.height()) / 2);
        painter.drawRoundedRect(ri, rri, rri);
    }
    painter.restore();
}

void paintIfVisible(QPainter& painter, const QWidget* control, double radius) {
    if (visible(control)) paint(painter, QRectF(control->rect()), radius);
}

}  // namespace focus_ring
