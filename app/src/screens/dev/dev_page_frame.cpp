/*
 * Lays out a page as a fixed bar above a scroll area and fills the scrolled column through a
 * callback given by the owner. The constructor builds the lasting parts once and ends with
 * rebuild(), which empties the column and runs the callback again; a later primaryTick() queues
 * another rebuild. A callback must therefore create fresh widgets on every run and keep lasting
 * state outside the column.
 */
#include "screens/dev/dev_page_frame.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/tick.h"
#include "icons/app_glyph.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

QColor devPageBackground() { return ClientColors::isLight() ? QColor(0xFFF6F6F4) : QColor(0xFF0A0A0A); }

DevPageFrame::DevPageFrame(const QString& title, double maxWidth, std::function<void(QVBoxLayout*)> build, QWidget* parent)
    : QWidget(parent), m_build(std::move(build)) {
    // Tells Qt that the page paints its whole area itself, which holds because paintEvent() fills
    // the full rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<DevPageFrame> self(this);
    auto* back = new AppActionIconButton(AppIcons::arrowBack, [self] {
        if (self) popRoute(self);
    }, AppIconButtonLook{false, true, false});
    back->setObjectName(QStringLiteral("devPageBack"));
    back->setTip(QStringLiteral("Indietro"));
    m_title = ui::text(title, ui::TextStyle::of(20, 800, ClientColors::textPrimary()));
    m_title->setObjectName(QStringLiteral("devPageTitle"));
    auto* bar = ui::hbox({back, ui::gap(8), m_title, ui::stretch()});
    ui::padding(bar, 12, 10, 20, 10);
    column->addLayout(bar);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("devPageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* centre = new QWidget;
    auto* row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("devPageBody"));
    m_body->setMaximumWidth(px(maxWidth));
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(px(20), px(8), px(20), px(60));
    m_column->setSpacing(0);
    // The body takes nearly all the width until it reaches its maximum; the two equal stretches
    // then share the rest. At a scale of 1, a 1000 wide view with a limit of 640 leaves 180 on
    // each side.
    row->addWidget(m_body, 100);
    row->addStretch(1);
    scroll->setWidget(centre);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);
    rebuild();
    // Accent, look and border changes all bump the tick: the page follows at once.
    connect(&AppColors::primaryTick(), &core::Tick::changed, this, [self] {
        // Waiting for the next event loop turn lets a control inside the column, whose own handler
        // caused the tick, return before rebuild() clears it away.
        if (self) QTimer::singleShot(0, self, [self] { if (self) self->rebuild(); });
    });
}

void DevPageFrame::rebuild() {
    ui::clear(m_column);
    // The title sits in the bar, outside the cleared column, so its colour has to be refreshed
    // separately.
    ui::TextStyle::of(20, 800, ClientColors::textPrimary()).apply(m_title);
    if (m_build) m_build(m_column);
    m_column->addStretch();
    update();
}

void DevPageFrame::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), devPageBackground()); }

QWidget* devSectionHeading(const QString& title, const QString& note) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, px(26), 0, 0);
    column->setSpacing(0);
    ui::TextStyle heading = ui::TextStyle::of(11, 800, AppColors::primary());
    heading.letterSpacing = 1.2;
    heading.upperCase = true;
    auto* label = ui::text(title, heading);
    label->setObjectName(QStringLiteral("devSectionTitle"));
    column->addWidget(label);
    if (!note.isEmpty()) {
        column->addSpacing(px(3));
        auto* n = ui::text(note, ui::TextStyle::of(11.5, 400, ClientColors::textTertiary()));
        n->setWordWrap(true);
        column->addWidget(n);
    }
    column->addSpacing(px(10));
    auto* line = new QWidget;
    line->setFixedHeight(1);
    // A plain QWidget draws no background by default; this flag makes it paint the Window colour
    // set below.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, ClientColors::fg(0.08));
    line->setPalette(pal);
    column->addWidget(line);
    column->addSpacing(px(14));
    return box;
}
