/*
 * Stacks the bar, a scrolling body and a footer row without gaps on the sheet and hands back the
 * two empty layouts for the caller to fill; the sheet's own layout adopts them all, so they are
 * freed with the sheet.
 */
#include "widgets/desk/desk_sheet_frame.h"

#include "config/window_metrics.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

DeskSheetFrame buildDeskSheetFrame(QWidget* sheet, QWidget* bar, const QMargins& bodyMargins, int bodySpacing,
                                   const QMargins& footerMargins) {
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(bar);
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* host = new QWidget();
    DeskSheetFrame frame;
    frame.body = new QVBoxLayout(host);
    frame.body->setContentsMargins(px(bodyMargins.left()), px(bodyMargins.top()), px(bodyMargins.right()), px(bodyMargins.bottom()));
    frame.body->setSpacing(px(bodySpacing));
    scroll->setWidget(host);
    // QScrollArea::setWidget() switches autoFillBackground on for the widget it takes, so this
    // must come after it or it would be undone.
    host->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // The stretch of 1 gives the body the spare height, so the footer stays at the bottom edge.
    outer->addWidget(scroll, 1);
    frame.footerHost = new QWidget();
    frame.footer = new QHBoxLayout(frame.footerHost);
    frame.footer->setContentsMargins(px(footerMargins.left()), px(footerMargins.top()), px(footerMargins.right()),
                                     px(footerMargins.bottom()));
    frame.footer->setSpacing(px(10));
    outer->addWidget(frame.footerHost);
    return frame;
}
