/*
 * Builds the toolbar's buttons, label and tray once, then sizes and places them by hand instead of
 * with a Qt layout. restyle sets whatever depends on the width class, the view or the UI scale and
 * ends in relayout, which computes the positions; a new label or slot widget needs only relayout.
 * Clicks go out through the callbacks in m_config and change nothing here, so the highlighted view
 * moves only when setView is called. heightForWidth repeats the row arithmetic of relayout for a
 * given width, and the two must agree.
 */
#include "widgets/calendar/calendar_toolbar.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "widgets/app_button.h"
#include "widgets/calendar_paint.h"
#include "widgets/elided_label.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoRowsBelow = 820;
constexpr double kToolbarWideFrom = 1000;
constexpr double kToggleButton = 28;
constexpr double kToggleInset = 3;
constexpr double kToggleGap = 2;

// Widths and hints are divided by this value, so it is kept above zero.
double toolbarScale() { return std::max(0.1, WindowMetrics::scale()); }

// The framed tray of the week / month buttons.
class ViewToggleTray : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // This painter is not scaled, so each measure is converted to widget pixels on its own.
        const double bw = std::max(0.5, pxF(AppBorder::width()));
        p.setPen(QPen(AppBorder::color(), bw));
        p.setBrush(ClientColors::fg(0.03));
        // A stroke is centred on its path; moving the path in by half the pen width keeps the
        // whole frame inside the widget. A pen of 2 insets each side by 1.
        p.drawRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), pxF(10), pxF(10));
    }
};

}  // namespace

CalendarToolbar::CalendarToolbar(CalendarToolbarConfig config, QWidget* leading, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)) {
    setObjectName(QStringLiteral("calendarToolbar"));
    // The callback is looked up at click time, and an empty one makes the click do nothing.
    m_previous = new AppActionIconButton(AppIcons::arrowBack, [this] { if (m_config.onPrevious) m_config.onPrevious(); },
                                         AppIconButtonLook{}, this);
    m_previous->setObjectName(QStringLiteral("calendarPrevious"));
    m_next = new AppActionIconButton(AppIcons::arrowForward, [this] { if (m_config.onNext) m_config.onNext(); },
                                     AppIconButtonLook{}, this);
    m_next->setObjectName(QStringLiteral("calendarNext"));
    m_label = new ElidedLabel(m_config.periodLabel, this);
    m_label->setObjectName(QStringLiteral("calendarPeriodLabel"));
    m_toggle = new ViewToggleTray(this);
    m_toggle->setObjectName(QStringLiteral("calendarViewToggle"));
    const auto choose = [this](CalendarView v) {
        return [this, v] {
            if (m_config.onViewChanged) m_config.onViewChanged(v);
        };
    };
    m_weekButton = new AppActionIconButton(AppIcons::calendar, choose(CalendarView::week), AppIconButtonLook{}, m_toggle);
    m_weekButton->setObjectName(QStringLiteral("calendarWeekButton"));
    m_weekButton->setTip(QStringLiteral("Settimana"));
    m_monthButton = new AppActionIconButton(AppIcons::calendar, choose(CalendarView::month), AppIconButtonLook{}, m_toggle);
    m_monthButton->setObjectName(QStringLiteral("calendarMonthButton"));
    m_monthButton->setTip(QStringLiteral("Mese"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The setters run relayout, which uses the label, the arrows and the tray, so all of these
    // must exist by now.
    setLeading(leading);
    setTrailing(trailing);
    restyle();
}

void CalendarToolbar::setView(CalendarView view) {
    m_config.view = view;
    restyle();
}

void CalendarToolbar::setPeriodLabel(const QString& label) {
    m_config.periodLabel = label;
    m_label->setFullText(label);
    // The label's text width decides how much room the navigator takes from the leading view.
    relayout();
}

void CalendarToolbar::setLeading(QWidget* leading) {
    // The toolbar owns its slot widgets: a replaced one is deleted once control returns to the
    // event loop, and passing null just empties the slot. Setting the same widget again keeps it.
    if (m_leading && m_leading != leading) m_leading->deleteLater();
    m_leading = leading;
    if (leading) {
        leading->setParent(this);
        // setParent hides a widget, so it has to be shown again.
        leading->show();
    }
    updateGeometry();
    relayout();
}

void CalendarToolbar::setTrailing(QWidget* trailing) {
    if (m_trailing && m_trailing != trailing) m_trailing->deleteLater();
    m_trailing = trailing;
    if (trailing) {
        trailing->setParent(this);
        trailing->show();
    }
    updateGeometry();
    relayout();
}

bool CalendarToolbar::isTwoRows() const { return width() / toolbarScale() < kTwoRowsBelow; }
bool CalendarToolbar::isWideNavigator() const { return width() / toolbarScale() >= kToolbarWideFrom; }

void CalendarToolbar::restyle() {
    const bool wide = isWideNavigator();
    const double button = std::max(wide ? 40.0 : 36.0, ControlMetrics::height);
    for (AppActionIconButton* b : {m_previous, m_next}) {
        b->setButtonSize(button);
        b->setIconSize(wide ? 20 : 18);
    }
    m_previous->setTip(AppLang::t(QStringLiteral("Precedente")));
    m_next->setTip(AppLang::t(QStringLiteral("Successivo")));
    QFont f = QApplication::font();
    f.setWeight(QFont::ExtraBold);
    // The label is not drawn through a scaled painter, so its font size is converted here.
    f.setPixelSize(std::max(1, px(wide ? 17 : 15)));
    m_label->setFont(f);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, ClientColors::textPrimary());
    m_label->setPalette(pal);
    // The alignment also records which width class was styled last: resizeEvent reads its
    // horizontal centring as "was wide". Centring the narrow label too would break that test.
    m_label->setAlignment(wide ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    for (AppActionIconButton* b : {m_weekButton, m_monthButton}) {
        b->setButtonSize(kToggleButton);
        b->setIconSize(15);
        b->setCornerRadius(8);
    }
    // Exactly one of the two buttons gets the selected view's look; the other gets the opposite
    // flags.
    const bool week = m_config.view == CalendarView::week;
    m_weekButton->setLook(AppIconButtonLook{week, !week, false});
    m_monthButton->setLook(AppIconButtonLook{!week, week, false});
    m_toggle->setFixedSize(px(2 * kToggleInset + 2 * kToggleButton + kToggleGap), px(2 * kToggleInset + kToggleButton));
    relayout();
}

double CalendarToolbar::rowHeight(bool wide) const {
    // The last term is the tray's height, 2 × 3 + 28 = 34.
    double h = std::max({wide ? 40.0 : 36.0, ControlMetrics::height, 2 * kToggleInset + kToggleButton});
    if (m_trailing) h = std::max(h, m_trailing->sizeHint().height() / toolbarScale());
    return h;
}

int CalendarToolbar::heightForWidth(int width) const {
    const double s = toolbarScale();
    // Works from the width passed in, not the current one, because a layout may ask about widths
    // the toolbar does not have yet.
    const double w = width / s;
    const bool wide = w >= kToolbarWideFrom;
    double h = rowHeight(wide);
    if (w >= kTwoRowsBelow) {
        if (m_leading) h = std::max(h, m_leading->sizeHint().height() / s);
    } else if (m_leading) {
        // The 12 is the gap relayout leaves under the leading view. At scale 1, a leading view 30
        // high over a row of 40 needs 82; side by side they need 40.
        h += m_leading->sizeHint().height() / s + 12;
    }
    return int(std::ceil(h * s));
}

// Never asks for the height of less than 900 logical px, so this hint describes the single row.
QSize CalendarToolbar::sizeHint() const { return QSize(px(900), heightForWidth(std::max(width(), px(900)))); }

QSize CalendarToolbar::minimumSizeHint() const { return QSize(px(300), heightForWidth(std::max(width(), px(300)))); }

void CalendarToolbar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const bool wide = isWideNavigator();
    const bool wasWide = m_label->alignment() & Qt::AlignHCenter;
    // restyle already ends in relayout, so one of the two is enough. Fonts and button sizes are
    // redone only when the 1000 px limit is crossed.
    if (wide != wasWide) restyle();
    else relayout();
    if (height() != heightForWidth(width())) updateGeometry();
}

bool CalendarToolbar::event(QEvent* e) {
    if (e->type() == UiScaleChangeEvent::eventType()) restyle();
    return QWidget::event(e);
}

void CalendarToolbar::relayout() {
    const double s = toolbarScale();
    const int w = width();
    const bool wide = isWideNavigator();
    const int gap = px(wide ? 10 : 8);
    const int button = m_previous->sizeHint().width();
    const int toggleW = m_toggle->width();
    const int trailingW = m_trailing ? m_trailing->sizeHint().width() : 0;
    // The few extra pixels are slack around the measured text.
    const int textW = m_label->fontMetrics().horizontalAdvance(m_config.periodLabel) + px(4);
    const int row = px(rowHeight(wide));
    int y = 0;
    const auto centreY = [&row](QWidget* widget, int top, int height) { return top + (row - height) / 2; };
    int navLeft = 0, navRight = 0;  // the navigator's span
    if (!isTwoRows()) {
        const int leadingH = m_leading ? m_leading->sizeHint().height() : 0;
        const int rowH = std::max(row, leadingH);
        // The single row is filled from the right: trailing view, tray, then navigator, with the
        // leading view taking what is left. At scale 1 and width 1100, with a trailing view of
        // 100, `right` goes to 988 and, past the 64 px tray, to 912.
        int right = w;
        if (m_trailing) {
            const int th = m_trailing->sizeHint().height();
            m_trailing->setGeometry(right - trailingW, (rowH - th) / 2, trailingW, th);
            right -= trailingW + px(12);
        }
        m_toggle->move(right - toggleW, (rowH - m_toggle->height()) / 2);
        right -= toggleW + px(12);
        const int labelMin = wide ? px(200) : px(60);
        const int labelW = std::max(labelMin, textW);
        // With 40 px arrows, gaps of 10 and a label of 200 this is 300, so with `right` at 912 a
        // leading view gets 612 and the navigator spans 612 to 912. Without one it spans 0 to 300.
        const int navW = 2 * button + 2 * gap + labelW;
        if (m_leading) {
            // When space runs short the leading view shrinks to nothing first; only then does the
            // label lose width.
            const int leadW = std::max(0, right - navW);
            m_leading->setGeometry(0, (rowH - leadingH) / 2, leadW, leadingH);
            navLeft = leadW;
            navRight = right;
        } else {
            navLeft = 0;
            navRight = std::min(right, navW);
        }
        // Centres the navigator's row when the leading view is taller than it.
        y = (rowH - row) / 2;
    } else {
        if (m_leading) {
            const int lh = m_leading->sizeHint().height();
            m_leading->setGeometry(0, 0, w, lh);
            y = lh + px(12);
        }
        int right = w;
        if (m_trailing) {
            const int th = m_trailing->sizeHint().height();
            m_trailing->setGeometry(right - trailingW, y + (row - th) / 2, trailingW, th);
            right -= trailingW + px(8);
        }
        m_toggle->move(right - toggleW, y + (row - m_toggle->height()) / 2);
        right -= toggleW + px(8);
        navLeft = 0;
        // Here the navigator takes all the width left of the tray, whatever the length of its
        // label.
        navRight = right;
    }
    const int span = std::max(0, navRight - navLeft);
    // The arrows and gaps keep their size, so the label absorbs any shortage, down to zero width.
    const int labelW = std::max(0, span - 2 * button - 2 * gap);
    m_previous->move(navLeft, centreY(m_previous, y, m_previous->height()));
    m_label->setGeometry(navLeft + button + gap, y, labelW, row);
    m_next->move(navLeft + button + gap + labelW + gap, centreY(m_next, y, m_next->height()));
    m_weekButton->move(px(kToggleInset), px(kToggleInset));
    // Positions are relative to the tray: the month button starts at 3 + 28 + 2 = 33 and ends at
    // 61, leaving the same inset of 3 on the right.
    m_monthButton->move(px(kToggleInset + kToggleButton + kToggleGap), px(kToggleInset));
    (void)s;
}
