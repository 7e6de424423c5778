/*
 * Builds the two pieces that the desk's pages have in common, a filled page with its stack of
 * layouts and a strip with a title. Both are free functions that keep no state between calls.
 */
#include "screens/desk/staff_desk_frame.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/layout.h"
#include "widgets/page_focus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace desk_frame {

QStackedLayout* pageStack(QWidget* page) {
    // A child widget paints its palette's Window colour only with this flag on, so the flag and
    // the palette belong together.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    page->setPalette(pal);
    auto* stack = new QStackedLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    page_focus::keepThroughPageChange(stack);
    return stack;
}

QWidget* titleStrip(const QString& text) {
    // Made without a parent: the layout that takes the strip in gives it one.
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("deskTitleStrip"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* line = new QHBoxLayout();
    line->setContentsMargins(px(20), px(10), px(20), px(10));
    line->addWidget(ui::text(text, ui::TextStyle::of(13, 500, ClientColors::fg(0.55))));
    column->addLayout(line);
    column->addWidget(ui::hairline());
    return box;
}

}  // namespace desk_frame
