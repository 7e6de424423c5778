/*
 * Shows short messages in a pill near the bottom of an overlay, one at a time for the whole
 * process. The entry points all end in showAppToastIn, which removes the toast on show, builds a
 * view, inserts it into the overlay and starts it. The view then runs on its own: entrance, wait,
 * exit, and a last callback that takes it out of its host. The overlay asks the view for its
 * place, and one progress value drives its width, its clipping and its opacity. Notices raised in
 * core arrive through a presenter registered at start-up.
 */
#include "widgets/app_toast.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/global_notice.h"
#include "core/navigator_key.h"
#include "icons/app_glyph.h"
#include "widgets/app_anim.h"
#include "widgets/app_sounds.h"
#include "widgets/overlay_host.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>
#include <cmath>

namespace {

// Room around the pill for its shadow (black 40 %, 6 px down, blur 20).
constexpr int kShadowSide = 20;
// The blur of 20 less the 6 px the shadow is moved down; below the pill it is 20 plus 6.
constexpr int kShadowTop = 14;
constexpr int kShadowBottom = 26;

QFont toastFont(double size, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(px(size));
    f.setWeight(weight);
    return f;
}

// Declared ahead because the label's constructor installs it, while its body needs the accessible
// class that is defined after the label.
QAccessibleInterface* toastActionAccessible(const QString&, QObject* object);

// Has no Q_OBJECT macro, so qobject_cast cannot tell it from a plain QLabel; the factory uses
// dynamic_cast instead.
class ToastActionLabel : public QLabel {
public:
    ToastActionLabel(const QString& text, std::function<void()> onTap, QWidget* parent)
        : QLabel(parent), m_onTap(std::move(onTap)) {
        // A static initialiser runs once, so the factory is installed with the first action label
        // and not again for later ones.
        static const bool told = [] {
            QAccessible::installFactory(toastActionAccessible);
            return true;
        }();
        Q_UNUSED(told);
        setTextFormat(Qt::PlainText);
        setText(text);
        setObjectName(QStringLiteral("appToastAction"));
        setCursor(Qt::PointingHandCursor);
    }

    void tap() {
        if (m_onTap) m_onTap();
    }

protected:
    // Accepted so that the press does not travel on to the pill or to what lies behind it.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        if (rect().contains(e->position().toPoint())) tap();
    }

private:
    std::function<void()> m_onTap;
};

// The action as assistive technology sees it: a push button named as its
// text, whose "Press" does what a tap does.
class ToastActionAccessible : public QAccessibleWidget {
public:
    explicit ToastActionAccessible(ToastActionLabel* action) : QAccessibleWidget(action, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        // An accessible name set on the label wins over its visible text.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override {
        if (name != pressAction()) return QAccessibleWidget::doAction(name);
        // After the caller's answer: the tap may close the toast and this interface with it.
        auto* action = static_cast<ToastActionLabel*>(widget());
        // Queued on the label itself, so the tap is dropped if the label is destroyed before the
        // event loop gets to it.
        QMetaObject::invokeMethod(action, [action] { action->tap(); }, Qt::QueuedConnection);
    }
};

// Returning null for other objects lets Qt go on to its other factories.
QAccessibleInterface* toastActionAccessible(const QString&, QObject* object) {
    if (auto* action = dynamic_cast<ToastActionLabel*>(object)) return new ToastActionAccessible(action);
    return nullptr;
}

// The pill with its shadow margin. m_content holds the row at full size and m_clip is the window
// onto it that opens and closes. m_controller is the linear position of the motion from 0 to 1,
// and m_t the eased value that is drawn. m_contentW and m_pill are set by placeIn, so until then
// the pill has no size.
class AppToastView : public QWidget {
public:
    AppToastView(const QString& message, const ToastOptions& options, std::function<void(AppToastView*)> onDone)
        : m_options(options), m_onDone(std::move(onDone)) {
        setObjectName(QStringLiteral("appToast"));
        // The look it has: "error" (warning mark, danger ink), "notice" or "done".
        setProperty("toastKind", options.isError ? QStringLiteral("error") : options.isNotice ? QStringLiteral("notice") : QStringLiteral("done"));
        setAttribute(Qt::WA_NoSystemBackground);
        m_opacity = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_opacity);
        m_clip = new QWidget(this);
        m_content = new QWidget(m_clip);
        const bool light = ClientColors::isLight();
        const QColor ink = light ? QColor(0xFF141414) : QColor(0xFFF5F5F5);
        const AppGlyph glyph = options.isError    ? AppIcons::warning
                               : options.isNotice ? AppIcons::attention
                                                  : AppIcons::tickCircle;
        m_icon = new AppGlyphIcon(glyph, px(16),
                                  options.isError ? ClientColors::danger() : AppColors::primary(), m_content);
        m_message = new QLabel(m_content);
        m_message->setTextFormat(Qt::PlainText);  // names and server texts shown as typed
        m_message->setText(message);
        m_message->setObjectName(QStringLiteral("appToastMessage"));
        m_message->setWordWrap(true);
        m_message->setFont(toastFont(13, QFont::DemiBold));
        m_message->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink.name(QColor::HexArgb)));
        if (options.actionLabel) {
            m_action = new ToastActionLabel(*options.actionLabel, [this] { tapAction(); }, m_content);
            m_action->setFont(toastFont(13, QFont::ExtraBold));
            m_action->setContentsMargins(0, px(2), 0, px(2));
            m_action->setStyleSheet(
                QStringLiteral("color: %1; background: transparent;").arg(AppColors::primary().name(QColor::HexArgb)));
        }
        // Starts closed and transparent, so nothing flashes up before the first step of the
        // entrance.
        setProgress(0.0);
    }

    bool hasAction() const { return m_action != nullptr; }
    bool isLeaving() const { return m_leaving; }

    // The entrance, the wait and the exit (started once the toast is in its overlay).
    // The controller runs linearly; the pill follows ease-out cubic on the
    // way in and ease-in cubic on the way out (a toast that leaves during its
    // entrance keeps the entrance curve, so it does not jump).
    void run() {
        m_motion = AppAnim::run(this, toast_timing::enterMs, [this](double c) {
            m_controller = c;
            // Stays false when the toast leaves early; leave uses it to choose the exit curve.
            if (c >= 1.0) m_entered = true;
            setProgress(toast_timing::motionValue(c, false, false));
        }, QEasingCurve::Linear);
        const int wait = hasAction() ? toast_timing::shownWithActionMs : toast_timing::shownMs;
        // Counted from the start of the entrance, so the waiting time is spent fully open.
        core::Clock::instance().singleShot(toast_timing::enterMs + wait, this, [this] { leave(); });
    }

    // May be called twice, by a tap and then by the timer of run; the second call finds m_leaving
    // set and returns. It also returns when the toast is no longer in its host.
    void leave() {
        if (!isMounted() || m_leaving) return;
        m_leaving = true;
        if (m_motion) m_motion->stop();  // an entrance still running gives way to the exit
        const double from = m_controller;
        const bool entered = m_entered;
        // Back from where the controller stands, at the exit's pace.
        const int ms = std::max(1, int(std::round(toast_timing::exitMs * from)));
        m_motion = AppAnim::run(this, ms, [this, from, entered](double u) {
            m_controller = from * (1.0 - u);
            setProgress(toast_timing::motionValue(m_controller, true, entered));
        }, QEasingCurve::Linear);
        // Removal waits for the clock and not for the animation to end. If the toast was taken out
        // of its host meanwhile, the callback is skipped.
        core::Clock::instance().singleShot(ms, this, [this] {
            if (isMounted() && m_onDone) m_onDone(this);
        });
    }

    // Lays the pill out for an overlay area: bottom centred, 86 px above the
    // bottom edge (within the columns of `within` when given).
    QRect placeIn(const QRect& whole) {
        QRect area = whole;
        if (m_options.within && parentWidget() && m_options.within->isVisible()) {
            // Global coordinates bridge the two widgets, which need not share a parent. Only the
            // left edge and the width are used; the height stays that of the overlay.
            const QRect over(parentWidget()->mapFromGlobal(m_options.within->mapToGlobal(QPoint())), m_options.within->size());
            const QRect columns = QRect(over.left(), whole.top(), over.width(), whole.height()).intersected(whole);
            // Columns of 80 px or less are too narrow for a pill, so the whole area is used.
            if (columns.width() > px(80)) area = columns;
        }
        const int pad = px(16), padV = px(11);
        const int maxPill = std::max(0, area.width() - px(32));
        const int iconW = m_icon->sizeHint().width(), gap = px(8);
        const int actionW = m_action ? m_action->sizeHint().width() + px(14) : 0;
        // In an area of 400 at a scale of 1, with an icon of 16 and no action, the pill may be 368
        // wide and the message 368 - 32 - 16 - 8 = 312. The floor of 20 keeps the width positive
        // in a tiny area.
        const int maxMessage = std::max(px(20), maxPill - 2 * pad - iconW - gap - actionW);
        const QFontMetrics fm(m_message->font());
        int messageW = 0;
        // The pill is as wide as the longest typed line, up to the maximum; beyond that the label
        // wraps and heightForWidth gives the height. The 2 px spare keep a line that just fits
        // from wrapping.
        for (const QString& line : m_message->text().split(QLatin1Char('\n')))
            messageW = std::max(messageW, fm.horizontalAdvance(line) + 2);
        messageW = std::min(messageW, maxMessage);
        const int messageH = std::max(fm.height(), m_message->heightForWidth(messageW));
        const int actionH = m_action ? m_action->sizeHint().height() : 0;
        const int rowH = std::max({iconW, messageH, actionH});
        m_contentW = iconW + gap + messageW + actionW;
        int x = 0;
        m_icon->setGeometry(x, (rowH - iconW) / 2, iconW, iconW);
        x += iconW + gap;
        m_message->setGeometry(x, (rowH - messageH) / 2, messageW, messageH);
        x += messageW;
        if (m_action) m_action->setGeometry(x + px(14), (rowH - actionH) / 2, actionW - px(14), actionH);
        m_content->resize(m_contentW, rowH);
        m_pill = QSize(m_contentW + 2 * pad, rowH + 2 * padV);
        const QSize full(m_pill.width() + 2 * kShadowSide, m_pill.height() + kShadowTop + kShadowBottom);
        // QRect::bottom is the last row inside, hence the + 1. In an area 800 high the pill ends
        // at 714. A pill 40 high makes a widget of 80 with its top at 660, which puts the pill
        // from 674 to 714.
        const int pillBottom = area.bottom() + 1 - px(86);
        const QRect r(area.left() + (area.width() - full.width()) / 2, pillBottom + kShadowBottom - full.height(),
                      full.width(), full.height());
        // The widget does not have its new size yet, so the size is passed in.
        applyReveal(r.size());
        return r;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF pill = pillRect();
        const double radius = pxF(12);
        // Approximates a blur with six stacked shapes of alpha 12, growing from about 1.7 to 10 px
        // beyond the pill. They overlap most near the pill, so the shadow is darkest there and
        // fades outwards.
        for (int i = 0; i < 6; ++i) {
            const double grow = pxF(20) * (i + 1) / 12.0;
            QColor c(0, 0, 0, int(255 * 0.40 / 8));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(pill.translated(0, pxF(6)).adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
        }
        const bool light = ClientColors::isLight();
        p.setBrush(light ? QColor(0xFFE3E3E0) : QColor(0xFF1E1E1E));
        QColor border = ClientColors::fg(0.1);
        if (m_options.isError) {
            border = ClientColors::danger();
            border.setAlphaF(0.5);
        }
        const double bw = AppBorder::controlWidth();
        p.setPen(QPen(border, bw));
        // Moved in by half the pen's width, so the border does not reach outside the pill.
        p.drawRoundedRect(pill.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), radius, radius);
    }

private:
    // Timers and taps can come after the toast was replaced or its host went, so the host is
    // looked up each time and asked whether it still holds this view.
    bool isMounted() const {
        auto* host = qobject_cast<OverlayHost*>(parentWidget());
        return host && host->isMounted() && host->contains(this);
    }
    QRectF pillRect() const {
        // The padding stays and the content width opens. With a content of 200 and a pill of 232
        // the width is 32 at 0, 132 at 0.5 and 232 at 1; the height does not change.
        const double w = m_pill.width() - m_contentW * (1.0 - m_t);
        return QRectF((width() - w) / 2.0, kShadowTop, w, m_pill.height());
    }
    void setProgress(double t) {
        m_t = std::clamp(t, 0.0, 1.0);
        // Fully opaque from the half-way point on, while the pill is still widening.
        m_opacity->setOpacity(std::min(1.0, 2.0 * m_t));
        applyReveal(size());
        update();
    }
    // The content area is t times the content's width, centred and clipped.
    void applyReveal(const QSize& full) {
        const int clipW = int(std::round(m_contentW * m_t));
        const int clipH = m_content->height();
        m_clip->setGeometry((full.width() - clipW) / 2, kShadowTop + (m_pill.height() - clipH) / 2, clipW, clipH);
        // The offset is zero or negative and keeps the row centred as the clip opens: with a
        // content of 200 at 0.5, the clip is 100 wide and the row sits at -50, showing its middle.
        m_content->move((clipW - m_contentW) / 2, 0);
    }
    void tapAction() {
        // Leaving comes first, so the exit has started by the time the action runs, and a second
        // tap during it finds the toast already leaving.
        leave();
        if (m_options.onAction) m_options.onAction();
    }

    ToastOptions m_options;
    std::function<void(AppToastView*)> m_onDone;
    QGraphicsOpacityEffect* m_opacity;
    QWidget* m_clip;
    QWidget* m_content;
    AppGlyphIcon* m_icon;
    QLabel* m_message;
    // Null when the options have no action label; the layout and the waiting time depend on it.
    ToastActionLabel* m_action = nullptr;
    QSize m_pill;
    int m_contentW = 0;
    double m_t = 0.0;
    double m_controller = 0.0;
    bool m_entered = false;
    bool m_leaving = false;
    // Guarded because the animation may be gone by the time leave wants to stop it.
    QPointer<QVariantAnimation> m_motion;
};

// The toast on show and the overlay holding it. Both pointers clear themselves when their widget
// is destroyed, so a window that closes leaves no stale record.
struct ShownToast {
    QPointer<AppToastView> view;
    QPointer<OverlayHost> host;
};

ShownToast& shownToast() {
    static ShownToast shown;
    return shown;
}

}  // namespace

QWidget* currentAppToast() { return shownToast().view.data(); }

// Both curves give 0 at 0 and 1 at 1, so changing from one to the other is seamless when fully
// open. Half way they differ widely, 0.875 for ease-out and 0.125 for ease-in, which is why an
// interrupted entrance keeps its own curve.
double toast_timing::motionValue(double controller, bool leaving, bool enteredFully) {
    const double c = std::clamp(controller, 0.0, 1.0);
    const QEasingCurve curve(leaving && enteredFully ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
    return curve.valueForProgress(c);
}

void showAppToastIn(OverlayHost* overlay, const QString& message, ToastOptions options) {
    // Returns before the error sound, so an error that cannot be shown is not heard either.
    if (!overlay || !overlay->isMounted()) return;
    if (options.isError) AppSounds::errore();
    ShownToast& shown = shownToast();
    // The toast before goes at once, without its exit, so two pills do not overlap.
    if (shown.view && shown.host) shown.host->remove(shown.view);
    shown = {};
    // Without a label there is nothing to tap, so the handler and what it captured are not kept.
    if (!options.actionLabel) options.onAction = nullptr;
    const bool takesInput = options.actionLabel.has_value();
    auto* view = new AppToastView(message, options, [](AppToastView* self) {
        auto* host = qobject_cast<OverlayHost*>(self->parentWidget());
        // Compared first, because a newer toast may have taken the record by now and must not be
        // forgotten.
        if (shownToast().view == self) shownToast() = {};
        if (host) host->remove(self);
    });
    shown.view = view;
    shown.host = overlay;
    if (options.about) {
        // The view is the context object, so the connection ends with the toast. When the object
        // goes, the toast is removed without an exit.
        QObject::connect(options.about, &QObject::destroyed, view, [view] {
            if (shownToast().view == view) shownToast() = {};
            // Its host, unless the host itself is being torn down (its window
            // going, the sheet with it): then the toast goes with the host.
            if (auto* host = qobject_cast<OverlayHost*>(view->parentWidget())) host->remove(view);
        });
    }
    OverlayEntryOptions entry;
    entry.takesInput = takesInput;
    // The overlay calls this for the geometry; it holds the view by plain pointer, so it must not
    // be called after the view is gone.
    entry.placement = [view](const QRect& area, QWidget*) { return view->placeIn(area); };
    overlay->insert(view, entry);
    view->run();
}

void showAppToast(QWidget* context, const QString& message, ToastOptions options) {
    if (!context) return;
    // The overlay found may be null; showAppToastIn checks for that.
    showAppToastIn(OverlayHost::of(context), message, std::move(options));
}

// The window is noted now, while the view exists, because it can no longer be asked for once the
// view has gone. This suits a request whose answer may come after its page was closed.
ToastPlace::ToastPlace(QWidget* view) : m_view(view), m_window(view ? view->window() : nullptr) {}

// Tries the view, then its window, then the global navigator's current widget, and can still
// return null.
QWidget* ToastPlace::widget() const {
    if (m_view) return m_view;
    if (m_window) return m_window;
    return globalNavigatorKey().currentWidget();
}

void ToastPlace::show(const QString& message, ToastOptions options) const {
    QWidget* on = widget();
    if (!on) return;
    // A toast about a view that went would go with it at once.
    if (!m_view) {
        // The options are a copy, so clearing them leaves the caller's own untouched.
        options.within = nullptr;
        options.about = nullptr;
    }
    showAppToastIn(OverlayHost::of(on), message, std::move(options));
}

void showAppToastGlobal(const QString& message, bool isError) {
    QWidget* navigator = globalNavigatorKey().currentWidget();
    // With no navigator widget, as before the first window, the message is dropped.
    if (!navigator) return;
    ToastOptions options;
    options.isError = isError;
    showAppToastIn(OverlayHost::of(navigator), message, options);
}

namespace {
// Notices of code without a view become global toasts.
[[maybe_unused]] const bool g_noticePresenterRegistered = [] {
    // Runs while the statics are initialised, so core can raise a notice without knowing the
    // widgets. The widgets are looked up when a notice comes, not here.
    core::setNoticePresenter([](const QString& message, bool isError) { showAppToastGlobal(message, isError); });
    return true;
}();
}  // namespace
