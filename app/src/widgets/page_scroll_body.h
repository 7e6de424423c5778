#pragma once
// The scrolling body of a page with two forms (desktop and narrow): a scroll
// area named after its form, with pull-to-refresh, built again from the top
// when the form changes.
//
//   if (ensurePageScrollBody(this, m_scroll, m_pull, name, makeContent, reload)) … a fresh body …

#include <QString>
#include <functional>

#include <qcoro/qcorotask.h>

class QScrollArea;
class QWidget;
class WheelPullRefresh;

// Builds the body into page's layout when there is none or when its name is
// another (the old one is discarded): a vertical scroll area without a
// frame, holding makeContent(), and a pull-to-refresh whose indicator spins
// until refresh() has finished (the pull belongs to the page, so refresh
// runs only while the page is there). True when it built a body.
bool ensurePageScrollBody(QWidget* page, QScrollArea*& scroll, WheelPullRefresh*& pull, const QString& name,
                          const std::function<QWidget*()>& makeContent, std::function<QCoro::Task<void>()> refresh);
