#pragma once
// Where the secondary surfaces' views come from (the notification list, the
// chat inbox and conversation, requests, friends, challenges, the AI coach,
// and the few dialogs and sheets the shells open). Each subsystem registers
// its view by name in the page registry, like a routed page; the registry's
// side installs the resolver below. Until a view is registered, the caller
// shows the surface's neutral view (its title and a short line), never a
// blank box or a class name.
//
// Values every view may get: "docked" (true inside the side panel), "chat"
// (the conversation map, QVariantMap), "embedded" (the challenges inside the
// panel), and the opener's own values.

#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;

namespace core {
class ProviderContainer;
}

class SurfaceViews {
public:
    // Answers the registered view or nullptr when none is registered.
    using Resolver = std::function<QWidget*(const QString& name, const QVariantMap& values, core::ProviderContainer&)>;
    static void setResolver(Resolver resolver);

    // The registered view, or nullptr.
    static QWidget* build(const QString& name, const QVariantMap& values, core::ProviderContainer& container);
    // The registered view, or the neutral view with the title.
    static QWidget* buildOrNeutral(const QString& name, const QString& title, const QVariantMap& values,
                                   core::ProviderContainer& container);
    // A surface that is not in the program yet: its title (optional) and one line.
    static QWidget* neutralView(const QString& title, bool showTitle);
};
