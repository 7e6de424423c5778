/*
 * Builds a search box from a frameless line edit, a label laid over it as the hint, and an outline
 * it paints itself. applyMetrics() sets sizes, fonts and colours for the current window and may
 * run any number of times: construction, show, window resize, a scale change and a colour change
 * all lead to it. The wide or narrow choice depends on the window's width and not the field's, so
 * the field filters its window's events.
 */
#include "widgets/search_field.h"

#include "l10n/app_lang.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "widgets/app_button.h"
#include "widgets/layout.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

AppSearchField::AppSearchField(const QString& hint, std::function<void(const QString&)> onChanged, QWidget* trailing,
                               bool autofocus, QWidget* parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)), m_trailing(trailing), m_autofocus(autofocus) {
    setObjectName(QStringLiteral("appSearchField"));
    setAttribute(Qt::WA_TranslucentBackground);

    m_slot = new QWidget(this);
    m_slot->setObjectName(QStringLiteral("searchGlyphSlot"));
    m_icon = new AppAnyIcon(AppIcons::search, std::nullopt, 15, AppBorder::controlColor(), m_slot);
    auto* slotLayout = ui::hbox({ui::stretch(), m_icon, ui::stretch()});
    m_slot->setLayout(slotLayout);

    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("searchInput"));
    m_input->setFrame(false);
    m_input->setTextMargins(0, 0, 0, 0);
    m_hint = new QLabel(hint, m_input);
    m_hint->setObjectName(QStringLiteral("searchHint"));
    // The painted hint is what a screen reader calls the field.
    m_input->setAccessibleName(hint.isEmpty() ? AppLang::t(QStringLiteral("Cerca")) : hint);
    // The label covers the input, so clicks have to pass through it to place the cursor.
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* inputColumn = ui::vbox({ui::gap(1), m_input});
    m_row = ui::hbox({m_slot, inputColumn});
    m_row->setStretch(1, 1);
    if (m_trailing) m_row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    // This must stay the row's last item, because applyMetrics() looks for the spacer at count() -
    // 1.
    m_row->addSpacing(0);  // the right-hand space, sized in applyMetrics()
    setLayout(m_row);

    // textChanged also fires for setText(), so the hint follows text set by code as well as
    // typing.
    connect(m_input, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_hint->setVisible(t.isEmpty());
    });
    // A change of look (light or dark) or of accent recolours the text and the hint.
    connect(&AppColors::primaryTick(), &core::Tick::changed, this, [this] { applyMetrics(); });
    // textEdited fires for the user's edits and not for setText(), so a caller that sets the text
    // gets no callback.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_onChanged) m_onChanged(t);
    });
    applyMetrics();
}

bool AppSearchField::isWide(const QWidget* context) {
    const QWidget* win = context ? context->window() : nullptr;
    // The bound is strict: 1024 still gives the 44 px field, 1025 the 34 px one. A null context
    // counts as narrow.
    return win && WindowMetrics::logicalWidth(win) > 1024;
}

int AppSearchField::heightFor(const QWidget* context) { return isWide(context) ? 34 : 44; }

QString AppSearchField::text() const { return m_input->text(); }
void AppSearchField::setText(const QString& text) { m_input->setText(text); }

void AppSearchField::applyMetrics() {
    const bool wide = isWide(this);
    setFixedHeight(px(heightFor(this)));
    m_slot->setFixedWidth(px(wide ? 32 : 44));
    const int right = m_trailing ? px(wide ? 4 : 8) : px(wide ? 10 : 14);
    if (auto* spacer = m_row->itemAt(m_row->count() - 1)->spacerItem()) {
        // A spacer already in a layout takes its new size once the layout is invalidated, which is
        // why m_row->invalidate() follows below.
        spacer->changeSize(right, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    }
    m_icon->setColor(AppBorder::controlColor());

    m_input->setFont(ui::TextStyle::of(wide ? 13 : 14, 400).font());
    // The style sheet once: setting it again restores the palette it found
    // first (the dark look's ink after a change of look).
    const QString sheet = QStringLiteral("QLineEdit{background:transparent;border:none;padding:0;}");
    if (m_input->styleSheet() != sheet) m_input->setStyleSheet(sheet);
    QPalette pal = m_input->palette();
    pal.setColor(QPalette::Text, ClientColors::textPrimary());
    pal.setColor(QPalette::Base, Qt::transparent);
    m_input->setPalette(pal);
    ui::TextStyle::of(13, 400, ClientColors::textTertiary()).apply(m_hint);
    // The input keeps at least the hint's height, so typing never moves the row.
    m_input->setMinimumHeight(m_hint->sizeHint().height());
    // And its width: a row short of room never cuts the hint ("Cerc").
    m_input->setMinimumWidth(int(std::ceil(QFontMetricsF(m_hint->font()).horizontalAdvance(m_hint->text()))) + 1);
    // The hint belongs to no layout, so its geometry is copied from the input by hand here, in
    // resizeEvent() and in event().
    m_hint->setGeometry(0, 0, m_input->width(), m_input->height());
    m_hint->setVisible(m_input->text().isEmpty());
    m_row->invalidate();
    update();
}

void AppSearchField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QWidget* win = window();
    if (win != m_watchedWindow && win != this) {
        if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = win;
        win->installEventFilter(this);
    }
    // The constructor may have measured before the field was put in its window, so the metrics are
    // taken again now that it is shown.
    applyMetrics();
    if (m_autofocus) {
        // Focus is taken on the first show; hiding and showing the field again leaves the focus
        // alone.
        m_autofocus = false;
        m_input->setFocus(Qt::OtherFocusReason);
    }
}

void AppSearchField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_hint->setGeometry(0, 0, m_input->width(), m_input->height());
}

bool AppSearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) applyMetrics();
    return QWidget::eventFilter(watched, event);
}

bool AppSearchField::event(QEvent* event) {
    if (event->type() == UiScaleChangeEvent::eventType()) applyMetrics();
    // The layout can resize the input while the field keeps its own size, for instance when the
    // trailing widget changes, and resizeEvent() would not run then.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Polish) {
        m_hint->setGeometry(0, 0, m_input->width(), m_input->height());
    }
    return QWidget::event(event);
}

void AppSearchField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is at least half a pixel wide, and the box is inset by half the stroke to keep
    // it inside the widget.
    const double bw = std::max(0.5, pxF(AppBorder::controlWidth()));
    const QRectF box = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    // The radius is capped at half the box's height, where the ends become half circles.
    const double r = std::min(pxF(ControlMetrics::radius), box.height() / 2);
    p.setPen(QPen(AppBorder::controlColor(), bw));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, r, r);
}
