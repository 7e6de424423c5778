/*
 * Builds a page frame with a fixed module bar over a scroll area, and a coroutine that pushes the
 * calendar page in place. The constructor leaves the scroll area empty until setBody wraps a
 * widget in a centring holder and installs it. The layout's outer margins depend on where the page
 * sits, so they are worked out again at each show and resize.
 */
#include "widgets/shell/client_surface_page.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

ClientSurfacePage::ClientSurfacePage(const QString& title, const QString& subtitle, QList<QWidget*> actions,
                                     QWidget* parent)
    : QWidget(parent) {
    // Qt no longer erases the background before painting, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_bar = new AppModuleBar(title, subtitle, std::move(actions), {}, this);
    root->addWidget(m_bar);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("surfacePageScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    root->addWidget(m_scroll, 1);
}

void ClientSurfacePage::setBody(QWidget* body) {
    // Read before the old holder is taken out, because an emptied scroll area loses its range and
    // with it the position.
    const int keep = m_scroll->verticalScrollBar()->value();
    // The column: at most kMaxColumnWidth wide, centred, with the page's margins.
    auto* holder = new QWidget();
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(px(20), px(16), px(20), px(40));
    row->addStretch(1);
    body->setMaximumWidth(px(kMaxColumnWidth));
    // The body outweighs the side stretches 100 to 1 until it reaches its maximum; at scale 1, a
    // 1000 px viewport leaves 960 inside the margins, so the body gets 760 and each side 100.
    row->addWidget(body, 100);
    row->addStretch(1);
    QWidget* old = m_scroll->takeWidget();
    m_scroll->setWidget(holder);
    ui::clearScrollArea(m_scroll);
    if (old) old->deleteLater();
    m_body = body;
    // The scroll bar clamps to its current range, so the position is restored one event loop turn
    // later, after the new holder can be laid out; a shorter body ends at its own maximum.
    QTimer::singleShot(0, m_scroll, [s = QPointer<QScrollArea>(m_scroll), keep] {
        if (s) s->verticalScrollBar()->setValue(keep);
    });
}

void ClientSurfacePage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ClientColors::background());
}

void ClientSurfacePage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    followInsets();
}

void ClientSurfacePage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    followInsets();
}

void ClientSurfacePage::followInsets() {
    const int top = px(TopBarInset::of(this));
    // The narrow home's bottom navigation floats over the last 100 px.
    const int bottom = top > 0 ? px(100) : 0;
    if (auto* root = qobject_cast<QVBoxLayout*>(layout())) {
        const QMargins m = root->contentsMargins();
        // Setting margins invalidates the layout, so unchanged values are skipped.
        if (m.top() != top || m.bottom() != bottom) root->setContentsMargins(0, top, 0, bottom);
    }
}

QCoro::Task<void> showCalendarSheet(QWidget* context, core::ProviderContainer& container, std::optional<QDate> initialDay) {
    if (!context) co_return;
    QVariantMap values;
    // A missing or invalid day leaves the key out altogether.
    if (initialDay && initialDay->isValid()) values.insert(QStringLiteral("initialDay"), *initialDay);
    co_await pushInPlaceRaw(context, surfacePage(QStringLiteral("CalendarSheet"), AppLang::t(QStringLiteral("Calendario")),
                                                 values, container));
}
