#include "widgets/painted_list_setup.h"

#include "config/window_metrics.h"

#include <QListView>
#include <QScrollBar>

void setUpPaintedList(QListView* list) {
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->verticalScrollBar()->setSingleStep(px(24));
    list->setMouseTracking(true);
    list->viewport()->setAttribute(Qt::WA_Hover);
    list->viewport()->setCursor(Qt::PointingHandCursor);
    list->setFocusPolicy(Qt::NoFocus);
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    list->setPalette(pal);
    list->setAttribute(Qt::WA_TranslucentBackground);
}
