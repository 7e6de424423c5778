#pragma once
// Where the pages and shells of the route table come from. Each subsystem
// registers the factories of its pages by name ("DashboardScreen", …) when
// it is linked in; a name nobody registered yet resolves to a neutral page
// that names the location, so the route table is complete from the start.

#include <QHash>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>

namespace core {
class ProviderContainer;
class StatefulNavigationShell;
struct RouteState;
}

// What a page factory gets: the route state, the values the route table
// took from the location ("id", "autoAccept", …) and the program's container.
struct PageArgs {
    const core::RouteState& state;
    QVariantMap values;
    core::ProviderContainer& container;
};

using PageFactory = std::function<QWidget*(const PageArgs&)>;
// A frame around a nested navigator ("ClientDesktopShell").
using FrameFactory = std::function<QWidget*(QWidget* navigator, core::ProviderContainer&)>;
// A role's navigation shell view ("HomeScreen", "OwnerHomeScreen", …).
using ShellFactory = std::function<QWidget*(core::StatefulNavigationShell&, core::ProviderContainer&)>;

class PageRegistry {
public:
    static void registerPage(const QString& name, PageFactory factory);
    static void registerFrame(const QString& name, FrameFactory factory);
    static void registerShell(const QString& name, ShellFactory factory);
    // The shell used for a name until its subsystem registers its own
    // (registerShell wins whatever the order of registration).
    static void registerDefaultShell(const QString& name, ShellFactory factory);
    static bool hasPage(const QString& name);

    // The registered page, or the neutral page with the page's title.
    static QWidget* buildPage(const QString& name, const PageArgs& args);
    static QWidget* buildFrame(const QString& name, QWidget* navigator, core::ProviderContainer& container);
    // `branchLabels` name the branches of the neutral shell.
    static QWidget* buildShell(const QString& name, core::StatefulNavigationShell& shell, core::ProviderContainer& container,
                               const QStringList& branchLabels);

    // How many pages, frames and shells of each name this run has built:
    // pages are built when first shown, and the start-up checks count them.
    static QHash<QString, int> builtCounts();
};
