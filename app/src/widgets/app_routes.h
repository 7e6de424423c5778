#pragma once
// Putting the kit's routes (AppAnim::pageRoute, zoomPageRoute, dialogRoute)
// on screen, and the page transitions every navigator runs.
//
//   const auto saved = co_await pushRoute<bool>(rootNavigator(), AppAnim::pageRoute(new EditorPage()));
//
// A page route goes on top of a navigator's stack and closes with
// core::Navigator::pop(value) (or popRoute(widgetInside, value)); a dialog
// route goes over the navigator's window (inside the side panel when the
// navigator lies in it) and closes with OverlayRoute::pop.

#include "widgets/app_anim.h"

#include <QVariant>
#include <optional>

#include <qcoro/qcorotask.h>

class QColor;
class QPixmap;

class QWidget;

namespace core {
class Navigator;
class Router;
}

// The root navigator (the router's), or none before it exists.
core::Navigator* rootNavigator();
// The router holding `from` (the nearest one among its parents), else the
// one holding the root navigator's current page; none before a router exists.
core::Router* routerAbove(const QWidget* from);

// Shows the route on the navigator; its closing value. None without a
// navigator (the page is deleted).
QCoro::Task<std::optional<QVariant>> presentRoute(core::Navigator* navigator, AppRoute route);

template <typename T>
QCoro::Task<std::optional<T>> pushRoute(core::Navigator* navigator, AppRoute route) {
    const std::optional<QVariant> value = co_await presentRoute(navigator, route);
    std::optional<T> out;
    if (value && value->isValid() && value->canConvert<T>()) out = value->value<T>();
    co_return out;
}

// Closes the page or dialog route that holds `inside` with a value; false when there is none.
bool popRoute(const QWidget* inside, std::optional<QVariant> value = std::nullopt);

// Installs the transitions of "page" and "zoom" (and the sliding switches
// "forward" / "back" of content areas) as every navigator's runner, and
// notes each page a navigator puts on top as shown whole from the window's
// next frame (a transition away from it copies it from there). The program
// does this once at start; without it navigators switch at once.
void installPageTransitions();

// Runs one of those transitions inside `area` between two widgets that are
// both alive now (`from` may go right after the call). Besides the routes'
// kinds, "grow" cross-fades two contents of one page while the new one grows
// from 94 % (250 ms; a wizard's steps).
void runPageTransition(QWidget* area, QWidget* from, QWidget* to, const QString& kind, bool reverse);
// The same sideways switch over a part of a page, between two pictures of
// it, on `fill` ("forward" brings the new one in from the right).
void runSideSwitch(QWidget* area, QPixmap from, QPixmap to, bool forward, const QColor& fill, int ms);
