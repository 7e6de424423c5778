/*
 * Keeps factories for pages, frames and shells under string names and builds the widget for a name
 * on request. Other files fill the tables through the register calls, and a build call then looks
 * the name up and runs the factory it finds. A name without a factory still gives a usable widget:
 * a neutral page, a bare frame or a plain shell with a row of branch buttons. All the tables and
 * the build counter sit in one shared registry.
 */
#include "screens/shell/page_registry.h"

#include "config/client_colors.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "screens/shell/page_titles.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/shell/surface_views.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct Registry {
    QHash<QString, PageFactory> pages;
    QHash<QString, FrameFactory> frames;
    QHash<QString, ShellFactory> shells;
    QHash<QString, ShellFactory> defaultShells;
    // Build requests per name. Pages, frames and shells share this table, so equal names add to
    // the same count.
    QHash<QString, int> built;
};

// The function-local static is created on first use, so static initialisers in other files can
// register before this file's own globals are set up.
Registry& registry() {
    static Registry r;
    return r;
}

// The page of a location whose screen is not in the program yet: its title
// and a line saying so (the page's name stays a property for tests). Over
// another page of its navigator it has a header bar whose close button goes
// back.
class NeutralPage : public QWidget {
public:
    NeutralPage(const QString& name, const PageArgs& args) {
        setObjectName(QStringLiteral("neutralPage"));
        setProperty("pageName", name);
        setProperty("location", args.state.location);
        const QString title = pageTitleFor(name, args.state.location);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_bar = new AppModuleBar(title, QString(), {}, [this] {
            if (core::Navigator* n = core::Navigator::of(this)) n->pop();
        });
        // Stays hidden until showEvent can tell whether there is a page to go back to.
        m_bar->hide();
        column->addWidget(m_bar);
        column->addWidget(SurfaceViews::neutralView(title, true), 1);
    }

protected:
    // Decided on each show, not in the constructor, because the page has no parent there and so no
    // navigator to find. The top page may be this widget or a wrapper around it, hence the
    // ancestor test.
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        const core::Navigator* n = core::Navigator::of(this);
        m_bar->setVisible(n && n->canPop() && n->topPage() && (n->topPage() == this || n->topPage()->isAncestorOf(this)));
    }

private:
    AppModuleBar* m_bar;
};

QWidget* neutralPage(const QString& name, const PageArgs& args) { return new NeutralPage(name, args); }

}  // namespace

// Registering a name again replaces its earlier factory.
void PageRegistry::registerPage(const QString& name, PageFactory factory) {
    registry().pages.insert(name, std::move(factory));
}

void PageRegistry::registerFrame(const QString& name, FrameFactory factory) {
    registry().frames.insert(name, std::move(factory));
}

void PageRegistry::registerShell(const QString& name, ShellFactory factory) {
    registry().shells.insert(name, std::move(factory));
}

// Kept in its own table, so a shell from registerShell wins whichever of the two was registered
// first.
void PageRegistry::registerDefaultShell(const QString& name, ShellFactory factory) {
    registry().defaultShells.insert(name, std::move(factory));
}

bool PageRegistry::hasPage(const QString& name) {
    return registry().pages.contains(name);
}

// Returns a snapshot; later builds don't change it.
QHash<QString, int> PageRegistry::builtCounts() { return registry().built; }

QWidget* PageRegistry::buildPage(const QString& name, const PageArgs& args) {
    // Counted before the lookup, so fallbacks count too; a new name starts at 0 and becomes 1.
    ++registry().built[name];
    if (auto it = registry().pages.constFind(name); it != registry().pages.cend()) {
        // A factory may return null to decline, which leads to the neutral page.
        if (QWidget* page = (*it)(args)) return page;
    }
    return neutralPage(name, args);
}

QWidget* PageRegistry::buildFrame(const QString& name, QWidget* navigator, core::ProviderContainer& container) {
    ++registry().built[name];
    if (auto it = registry().frames.constFind(name); it != registry().frames.cend()) return (*it)(navigator, container);
    auto* frame = new QWidget();
    frame->setObjectName(name);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout reparents the navigator, so the frame then owns it.
    layout->addWidget(navigator);
    return frame;
}

QWidget* PageRegistry::buildShell(const QString& name, core::StatefulNavigationShell& shell,
                                  core::ProviderContainer& container, const QStringList& branchLabels) {
    ++registry().built[name];
    if (auto it = registry().shells.constFind(name); it != registry().shells.cend()) return (*it)(shell, container);
    if (auto it = registry().defaultShells.constFind(name); it != registry().defaultShells.cend())
        return (*it)(shell, container);
    // A plain shell: one button per branch above the branch pages.
    auto* view = new QWidget();
    view->setObjectName(name);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(view);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    for (int i = 0; i < branchLabels.size(); ++i) {
        auto* button = new QPushButton(branchLabels[i], bar);
        button->setObjectName(QStringLiteral("branch_%1").arg(i));
        button->setCheckable(true);
        // The signal below reports only later changes, so the starting branch is checked here.
        button->setChecked(i == shell.currentIndex());
        QObject::connect(button, &QPushButton::clicked, &shell, [s = &shell, i] { s->goBranch(i); });
        // Each button compares its own index: on a change to 1, branch_1 is checked and the others
        // are cleared. The button as context ends the connection when it is destroyed.
        QObject::connect(&shell, &core::StatefulNavigationShell::currentIndexChanged, button,
                         [button, i](int current) { button->setChecked(current == i); });
        row->addWidget(button);
    }
    row->addStretch();
    column->addWidget(bar);
    column->addWidget(shell.branchContainer(), 1);
    return view;
}
