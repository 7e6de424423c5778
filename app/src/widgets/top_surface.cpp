#include "widgets/top_surface.h"

#include "core/router.h"
#include "widgets/overlay_host.h"

#include <QWidget>

bool isTopMostPage(const QWidget* page) {
    if (!page) return false;
    // Every navigator above the page shows the page's branch on top.
    const QWidget* child = page;
    for (const QWidget* w = page->parentWidget(); w; child = w, w = w->parentWidget()) {
        const auto* nav = qobject_cast<const core::Navigator*>(w);
        if (!nav) continue;
        const QWidget* top = nav->topPage();
        if (!top) return false;
        if (top != child && !top->isAncestorOf(child) && !child->isAncestorOf(top)) return false;
    }
    // No sheet, dialog or menu above the pages.
    if (OverlayHost* host = OverlayHost::of(const_cast<QWidget*>(page)->window())) {
        for (QWidget* e : host->entries())
            if (host->barrierOf(e)) return false;
    }
    return true;
}
