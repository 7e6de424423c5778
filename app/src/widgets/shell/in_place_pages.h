#pragma once
// Detail pages that open in place: on wide windows (over 1024 logical px) a
// page pushed from a screen takes the place of the content beside the role's
// sidebar (the nearest navigator, without a transition), so the sidebar
// stays; on narrower windows it slides up over the whole window (the root
// navigator, AppAnim::pageRoute). A page pushed from inside a dialog, sheet
// or the settings window slides up over the whole window above them; they
// step out of sight until it closes. Escape that nothing on the page takes
// goes back, as its back arrow does. Also the notice that workouts start
// from the phone.
//
//   const auto saved = co_await pushInPlace<bool>(this, new MemberPage(id));

#include "widgets/app_anim.h"
#include "widgets/app_routes.h"

#include <optional>

class QWidget;

namespace core {
class Navigator;
}

inline constexpr int kInPlaceMinWidth = 1025;

// Whether pages open in place for the window holding `context`.
bool opensInPlace(const QWidget* context);
// The route pushInPlace would use for the page.
AppRoute inPlaceRoute(const QWidget* context, QWidget* page);
// The navigator pushInPlace would push on (none before the root navigator exists).
core::Navigator* inPlaceNavigator(const QWidget* context);

QCoro::Task<std::optional<QVariant>> pushInPlaceRaw(QWidget* context, QWidget* page);

template <typename T>
QCoro::Task<std::optional<T>> pushInPlace(QWidget* context, QWidget* page) {
    const std::optional<QVariant> value = co_await pushInPlaceRaw(context, page);
    std::optional<T> out;
    if (value && value->isValid() && value->canConvert<T>()) out = value->value<T>();
    co_return out;
}

// "Disponibile solo su mobile": workouts are started from the phone.
QCoro::Task<void> showMobileOnlyDialog(QWidget* context);
