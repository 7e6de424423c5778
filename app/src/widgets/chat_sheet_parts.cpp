/*
 * Builds the small widgets that list sheets and panel bodies are put together from, and runs a
 * bottom sheet that stays inside one pane. The builder functions return widgets without a parent,
 * so the caller's layout has to adopt them. showConfinedSheet() wraps its child in a
 * ConfinedSheet, inserts that into the OverlayHost and suspends until the route yields a result;
 * meanwhile the animation raises `progress` and the placement callback turns it into a position.
 * The buttons share one pattern: the constructor stores the press action and calls refreshLook(),
 * and paintEvent() draws everything from the current state.
 */
#include "widgets/chat_sheet_parts.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "config/window_metrics.h"
#include "core/close_hold.h"
#include "widgets/app_anim.h"
#include "widgets/app_toast.h"
#include "widgets/chat_parts.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/sheet_drag_handle.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace chat_sheet {

namespace {

// Black at 40 % (102 of 255) on the light theme, white at about 33 % on the dark one.
QColor faintInk() { return ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor(255, 255, 255, 84); }

// The sheet confined to the chat pane: white or near-black, top corners of 24.
class ConfinedSheet : public QWidget {
public:
    explicit ConfinedSheet(QWidget* child) {
        setObjectName(QStringLiteral("chatConfinedSheet"));
        setAttribute(Qt::WA_TranslucentBackground);
        auto* col = new QVBoxLayout(this);
        // Leaves 8 px of the sheet's own background above the child.
        col->setContentsMargins(0, px(8), 0, 0);
        col->addWidget(child);
    }
    // Written by the animation in showConfinedSheet() and read by the placement callback there;
    // changing it moves nothing until the host lays out again.
    double progress = 0;  // 0 hidden below the pane … 1 in place

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // As a QRectF the right and bottom are the true outer edges; QRect would give the last
        // pixel inside, one short.
        const QRectF r(rect());
        const double k = pxF(24);
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + k);
        // Qt counts arc angles counter-clockwise from three o'clock, so 180 with a sweep of -90
        // runs from the left edge up to the top edge. The second arc goes from 90 to 0 in the same
        // way. The bottom corners stay square because the sheet ends flush with the pane's bottom.
        path.arcTo(QRectF(r.left(), r.top(), 2 * k, 2 * k), 180, -90);
        path.lineTo(r.right() - k, r.top());
        path.arcTo(QRectF(r.right() - 2 * k, r.top(), 2 * k, 2 * k), 90, -90);
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        p.fillPath(path, ClientColors::isLight() ? QColor(Qt::white) : QColor::fromRgba(0xFF121214));
    }
};

}  // namespace

QWidget* sheetHandle() {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("sheetHandle"));
    w->setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, px(16));
    col->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
    return w;
}

QWidget* sheetTitle(const QString& title) {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("sheetTitle"));
    w->setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, px(16));
    // The text gets at most 640 px of width, scaled by px().
    auto* text = new ChatPlainText(title, chat_look::font(18, 700), ClientColors::textPrimary(), px(640));
    col->addWidget(text);
    return w;
}

QWidget* emptyState(const QString& text, const QString& icon) {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("chatEmptyState"));
    w->setAttribute(Qt::WA_TranslucentBackground);
    // Keeps the text readable as a dynamic property on the returned widget, without having to find
    // the label inside it.
    w->setProperty("text", text);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(px(24), px(40), px(24), px(40));
    col->setSpacing(px(12));
    col->addWidget(new ChatIcon(icon, 48, faintInk()), 0, Qt::AlignHCenter);
    auto* label = new ChatPlainText(text, chat_look::font(14),
                                    ClientColors::isLight() ? QColor(0, 0, 0, 153) : QColor(255, 255, 255, 140), px(320));
    label->setAlignment(Qt::AlignHCenter);
    col->addWidget(label, 0, Qt::AlignHCenter);
    // Takes up the spare height, which keeps the icon and text at the top instead of spreading
    // them down the area.
    col->addStretch(1);
    return w;
}

// Call it with true when the save starts and with false when it ends, or the sheet stays held. A
// null sheet is ignored.
void holdWhileSaving(QWidget* sheet, bool saving) {
    if (!sheet) return;
    core::holdClose(sheet, saving);
    // Releasing the hold needs no message, so the refusal callback is set only when a save begins.
    if (!saving) return;
    // The callback may run after the sheet is gone; the guarded pointer then reads null and no
    // toast is shown.
    QPointer<QWidget> guard(sheet);
    core::onCloseRefused(sheet, [guard] {
        if (guard) showSnack(guard, AppLang::t(QStringLiteral("Salvataggio in corso: attendi che finisca")));
    });
}

void showSnack(QWidget* context, const QString& message, bool isError) {
    ToastOptions options;
    options.isError = isError;
    showAppToast(context, message, options);
}

// Shows child in a sheet over the pane rectangle (window coordinates) of `pane`: a
// scrim over exactly the pane, the sheet at its bottom, at most maxWidth wide, centred on it.
QCoro::Task<std::optional<QVariant>> showConfinedSheet(QWidget* pane, QWidget* child, double maxWidth) {
    // The function takes over the child: without a mounted host it deletes it and returns no
    // value, so the caller must not touch the child after an empty result.
    OverlayHost* host = pane ? OverlayHost::of(pane) : nullptr;
    if (!host || !host->isMounted()) {
        delete child;
        co_return std::nullopt;
    }
    auto* sheet = new ConfinedSheet(child);
    auto* route = new OverlayRoute(host, sheet);
    QPointer<QWidget> paneGuard(pane);
    QPointer<OverlayHost> hostGuard(host);
    // Stands in until the pane has been seen visible once. After that the last visible rectangle
    // is kept, so a sheet whose pane is hidden or destroyed stays where it was.
    QRect last(0, 0, px(800), px(600));
    // Maps the pane into the coordinates of the host's area. The lambda is copied into dimArea and
    // into placement, and each copy remembers its own `last`.
    auto paneRect = [paneGuard, hostGuard, last]() mutable {
        if (paneGuard && hostGuard && paneGuard->isVisible())
            last = QRect(paneGuard->mapTo(hostGuard->area(), QPoint(0, 0)), paneGuard->size());
        return last;
    };
    OverlayEntryOptions entry;
    entry.modal = true;
    entry.dimColor = QColor(0, 0, 0, 138);
    entry.dismissOnBarrierTap = true;
    // Ignores the rectangle the host offers, so the dimming covers the pane and not the whole
    // area.
    entry.dimArea = [paneRect](const QRect&) mutable { return paneRect(); };
    // A tap on the scrim closes the route without a value. The guard covers a route that has
    // already gone.
    entry.onDismiss = [route = QPointer<OverlayRoute>(route)] {
        if (route) route->close();
    };
    // Worked example: a pane at x 100, y 100 of 600 by 600 with maxWidth 400 at scale 1 and a
    // child 300 high gives width 400 and x 200. bottom() is 699, so y is 700 at progress 0, 550 at
    // 0.5 and 400 at 1. The height is capped at the pane's.
    entry.placement = [paneRect, maxWidth](const QRect&, QWidget* w) mutable {
        auto* s = static_cast<ConfinedSheet*>(w);
        const QRect r = paneRect();
        const int width = std::clamp(r.width(), 0, px(maxWidth));
        const int height = std::min(s->sizeHint().height(), r.height());
        const int x = r.left() + (r.width() - width) / 2;
        const int y = r.bottom() + 1 - int(height * s->progress);
        return QRect(x, y, width, height);
    };
    // Inserted while progress is still 0, so placement puts the sheet just below the pane until
    // the first animation step.
    host->insert(sheet, entry);
    QPointer<ConfinedSheet> sheetGuard(sheet);
    // Each step stores the eased value and asks the host to place the sheet again. Both pointers
    // are guarded because the sheet or host can go while the animation runs.
    if (!AppAnim::run(sheet, 240, [sheetGuard, hostGuard](double t) {
            if (!sheetGuard) return;
            sheetGuard->progress = t;
            if (hostGuard) hostGuard->relayout();
        }, QEasingCurve::OutCubic)) {
        // When no animation was started nothing else would raise progress, and the sheet would
        // stay below the pane.
        sheet->progress = 1;
        host->relayout();
    }
    co_return co_await route->result();
}


// --- buttons -------------------------------------------------------------------

FilledButton::FilledButton(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : KitPressable(parent), m_label(label) {
    setObjectName(QStringLiteral("chatFilledButton"));
    m_onPressed = std::move(onPressed);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refreshLook();
}

void FilledButton::setLabel(const QString& label) {
    // Only a repaint is needed, as sizeHint() doesn't depend on the label.
    m_label = label;
    update();
}

void FilledButton::setOn(bool on) {
    if (m_on == on) return;
    m_on = on;
    // isActive() depends on m_on, so the look is refreshed as well as the flag.
    refreshLook();
}

void FilledButton::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    // The timer is made on the first busy state, owned by the button, and reused later.
    if (busy && !m_spin) {
        m_spin = new QTimer(this);
        connect(m_spin, &QTimer::timeout, this, [this] {
            // Sixty steps of 33 ms make one turn in about two seconds; paintEvent() passes m_step
            // / 60 to the spinner.
            m_step = (m_step + 1) % 60;
            update();
        });
    }
    if (m_spin) {
        if (busy)
            m_spin->start(33);
        else
            m_spin->stop();
    }
    refreshLook();
}

QSize FilledButton::sizeHint() const { return {px(200), px(46)}; }

void FilledButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppColors::primary();
    // The off state wins over hovering, and a busy button doesn't brighten under the pointer.
    if (!m_on) fill.setAlphaF(0.3);
    else if (isHovered() && !m_busy) fill = fill.lighter(108);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), pxF(14), pxF(14));
    p.fillPath(path, fill);
    if (m_busy) {
        const double s = pxF(20);
        paintKitSpinner(p, QRectF(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s), Qt::white, pxF(2), m_step / 60.0);
        return;
    }
    p.setPen(QColor(255, 255, 255, m_on ? 255 : 200));
    p.setFont(chat_look::font(15, 700));
    // The label is cut with an ellipsis to leave 12 px free on each side.
    p.drawText(rect(), Qt::AlignCenter, p.fontMetrics().elidedText(m_label, Qt::ElideRight, width() - px(24)));
}

PillButton::PillButton(const QString& icon, const QString& label, std::function<void()> onPressed, QWidget* parent)
    : KitPressable(parent), m_icon(icon), m_label(label) {
    setObjectName(QStringLiteral("chatPillButton"));
    m_onPressed = std::move(onPressed);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refreshLook();
}

QSize PillButton::sizeHint() const {
    const QFontMetrics fm(chat_look::font(13.5, 600));
    // Left margin, icon, gap, text and right margin: a label 80 px wide gives 14 + 16 + 6 + 80 +
    // 16 = 132. The label isn't elided when painted, so the font and these figures must match
    // paintEvent().
    return {px(14) + px(16) + px(6) + fm.horizontalAdvance(m_label) + px(16), px(36)};
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = AppColors::primary();
    tint.setAlphaF(isHovered() && isActive() ? 0.18 : 0.12);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.fillPath(path, tint);
    // Set after the capsule is filled, so an inactive pill fades its icon and label but keeps its
    // tint.
    p.setOpacity(isActive() ? 1.0 : 0.5);
    const double s = pxF(16);
    IconLibrary::paintTinted(p, QRectF(px(14), (height() - s) / 2, s, s), IconLibrary::setIconPath(m_icon), AppColors::primary());
    p.setPen(AppColors::primary());
    p.setFont(chat_look::font(13.5, 600));
    p.drawText(QRect(px(14) + int(s) + px(6), 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

ListRow::ListRow(const QString& icon, const QString& label, std::function<void()> onPressed, bool danger, QWidget* parent)
    : KitPressable(parent), m_icon(icon), m_label(label), m_danger(danger) {
    setObjectName(QStringLiteral("chatListRow"));
    m_onPressed = std::move(onPressed);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refreshLook();
}

QSize ListRow::sizeHint() const { return {px(240), px(50)}; }

void ListRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isHovered() && isActive()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), pxF(12), pxF(12));
        p.fillPath(path, ClientColors::fg(0.05));
    }
    const QColor ink = m_danger ? ClientColors::danger() : ClientColors::textPrimary();
    const double s = pxF(20);
    IconLibrary::paintTinted(p, QRectF(px(14), (height() - s) / 2, s, s), IconLibrary::setIconPath(m_icon),
                             m_danger ? ink : ClientColors::fg(0.7));
    p.setPen(ink);
    p.setFont(chat_look::font(15, 500));
    // The label starts at 14 + 20 + 14 = 48 px and its box ends 12 px before the right edge.
    p.drawText(QRect(px(14) + int(s) + px(14), 0, width() - px(60), height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

}  // namespace chat_sheet
