#pragma once
// Opening and closing a sheet over a built page, on the UI thread: the sheet
// put on the window's overlay as a modal entry (dimming: everything it covers
// is disabled; clear: nothing is) and taken off again, each followed by the
// events it posted (what the event loop's next turn does). range(0): 1 a
// dimming sheet, 0 a clear one (what the overlay costs without covering);
// range(1): 0 measures the opening, 1 the closing.

#include "widgets/overlay_host.h"

#include <QCoreApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace sheet_cover {

inline void openAndClose(benchmark::State& state, QWidget* page) {
    OverlayHost* host = OverlayHost::of(page);
    const bool dims = state.range(0) != 0;
    const bool closing = state.range(1) != 0;
    const auto options = [dims] {
        OverlayEntryOptions o;
        o.modal = true;
        o.dimColor = dims ? QColor(0, 0, 0, 110) : QColor(0, 0, 0, 0);
        return o;
    };
    int disabled = 0;
    const auto coveredNow = [page] {
        int n = 0;
        for (QObject* o : page->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isEnabled()) ++n;
        return n;
    };
    for (auto _ : state) {
        if (closing) state.PauseTiming();
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("benchSheet"));
        sheet->setMinimumSize(420, 320);
        host->insert(sheet, options());
        QCoreApplication::sendPostedEvents();
        if (!closing) state.PauseTiming();
        disabled = coveredNow();
        if (closing) state.ResumeTiming();
        host->remove(sheet);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!closing) state.ResumeTiming();
    }
    state.counters["widgets"] = double(page->findChildren<QWidget*>().size());
    state.counters["covered_disabled"] = disabled;
}

}  // namespace sheet_cover
