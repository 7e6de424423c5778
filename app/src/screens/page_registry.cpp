/*
 * Maps names to factories for pages, frames and shells, and builds a plain Qt widget where no
 * factory is registered. The register calls fill one process-wide set of tables, and the build
 * calls look a name up there and run the factory found. A name can therefore be navigated to
 * before its screen is registered: the visitor sees the page's name and location, a bare frame
 * around the navigator, or a row of branch buttons. Registration has to come before the build that
 * needs it, since widgets already built are not replaced.
 */
#include "screens/page_registry.h"

#include "config/client_colors.h"
#include "core/router.h"
#include "l10n/app_lang.h"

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
};

// A function-local static is created on the first call, so registering from another file's static
// initialiser works whatever the initialisation order.
Registry& registry() {
    static Registry r;
    return r;
}

// The page of a location whose screen is not in the program yet.
QWidget* neutralPage(const QString& name, const PageArgs& args) {
    // Built without a parent, so whoever receives the page has to take it over. The name is shown
    // as it is, untranslated.
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("neutralPage"));
    page->setProperty("pageName", name);
    page->setProperty("location", args.state.location);
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    auto* title = new QLabel(name, page);
    title->setObjectName(QStringLiteral("neutralPageName"));
    QFont f = title->font();
    f.setPixelSize(22);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    auto* location = new QLabel(args.state.location, page);
    location->setObjectName(QStringLiteral("neutralPageLocation"));
    QPalette pal = location->palette();
    pal.setColor(QPalette::WindowText, ClientColors::textTertiary());
    location->setPalette(pal);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(location, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

}  // namespace

void PageRegistry::registerPage(const QString& name, PageFactory factory) {
    // QHash::insert replaces the value of an existing key, so registering a name twice keeps the
    // later factory.
    registry().pages.insert(name, std::move(factory));
}

void PageRegistry::registerFrame(const QString& name, FrameFactory factory) {
    registry().frames.insert(name, std::move(factory));
}

void PageRegistry::registerShell(const QString& name, ShellFactory factory) {
    registry().shells.insert(name, std::move(factory));
}

// Tells whether a factory is registered, not whether it yields a widget: buildPage still shows the
// neutral page when the factory returns null.
bool PageRegistry::hasPage(const QString& name) {
    return registry().pages.contains(name);
}

QWidget* PageRegistry::buildPage(const QString& name, const PageArgs& args) {
    if (auto it = registry().pages.constFind(name); it != registry().pages.cend()) {
        if (QWidget* page = (*it)(args)) return page;
    }
    return neutralPage(name, args);
}

QWidget* PageRegistry::buildFrame(const QString& name, QWidget* navigator, core::ProviderContainer& container) {
    // Unlike in buildPage, the factory's result is returned unchecked, so a frame factory must not
    // return null. The same holds for buildShell.
    if (auto it = registry().frames.constFind(name); it != registry().frames.cend()) return (*it)(navigator, container);
    auto* frame = new QWidget();
    frame->setObjectName(name);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator);
    return frame;
}

QWidget* PageRegistry::buildShell(const QString& name, core::StatefulNavigationShell& shell,
                                  core::ProviderContainer& container, const QStringList& branchLabels) {
    // branchLabels serves the plain shell below; a registered factory gets no labels and has to
    // bring its own.
    if (auto it = registry().shells.constFind(name); it != registry().shells.cend()) return (*it)(shell, container);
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
        button->setChecked(i == shell.currentIndex());
        // The shell is the context object here and the button in the next connection, so Qt drops
        // each connection when either end is destroyed and neither lambda meets a dead pointer.
        QObject::connect(button, &QPushButton::clicked, &shell, [s = &shell, i] { s->goBranch(i); });
        QObject::connect(&shell, &core::StatefulNavigationShell::currentIndexChanged, button,
                         [button, i](int current) { button->setChecked(current == i); });
        row->addWidget(button);
    }
    row->addStretch();
    column->addWidget(bar);
    column->addWidget(shell.branchContainer(), 1);
    return view;
}
