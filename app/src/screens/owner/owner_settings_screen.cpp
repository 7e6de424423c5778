/*
 * Shows one settings content widget in two layouts: beside a navigation column in a wide window,
 * or behind a list that opens one page at a time in a narrow one. The same widget is moved between
 * the two hosts on a layout change, so its loaded state and typed drafts survive a resize. A
 * tapped row selects the page in the content and then lays out again, while the content's own
 * signals cause the rows to be rebuilt. The screen is created through the page registry, with the
 * route's section as an optional starting page.
 */
#include "screens/owner/owner_settings_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/navigator_key.h"
#include "core/router.h"
#include "screens/owner/owner_settings_content.h"
#include "screens/page_registry.h"
#include "widgets/app_switch.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// This constant exists for its initialiser, which registers the page factory during static
// initialisation; the stored value carries no meaning.
const bool kOwnerSettingsRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("OwnerSettingsScreen"), [](const PageArgs& args) -> QWidget* {
        // A missing key gives an invalid QVariant. That and an empty string both become nullopt,
        // so a narrow window then starts on the list.
        const QVariant section = args.values.value(QStringLiteral("section"));
        return new OwnerSettingsScreen(args.container, section.isValid() && !section.toString().isEmpty()
                                                           ? std::optional<QString>(section.toString())
                                                           : std::nullopt);
    });
    return true;
}();

// One page of the settings list: its title over its sections.
QWidget* ownerSettingsNavRow(const OwnerSettingsContent::Page& page, bool selected, std::function<void()> onTap) {
    auto* row = new KitTapRow(std::move(onTap));
    row->setObjectName(QStringLiteral("settingsNavRow"));
    row->setProperty("pageKey", page.key);
    row->setProperty("selected", selected);
    QColor fill = AppColors::primary();
    fill.setAlphaF(0.12f);
    row->setLook(selected ? fill : Qt::transparent, Qt::transparent, 10);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(px(12), px(9), px(12), px(9));
    column->setSpacing(px(2));
    QLabel* title = ui::text(page.title, ui::TextStyle::of(14, selected ? 700 : 600, selected ? AppColors::primary() : ClientColors::textPrimary()));
    // The labels let mouse events through, so a click on the text reaches the row beneath and
    // counts as its tap.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(title);
    QLabel* sub = ui::text(page.sections.join(QStringLiteral(" · ")), ui::TextStyle::of(11, 400, ClientColors::textTertiary()));
    sub->setWordWrap(true);
    sub->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(sub);
    return row;
}

}  // namespace

OwnerSettingsScreen::OwnerSettingsScreen(core::ProviderContainer& container, std::optional<QString> section, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ownerSettingsScreen"));
    // A page of its own over the console: the theme's background behind it.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new AppModuleBar(QStringLiteral("Impostazioni palestra"), QString(), {}, {}, nullptr, AppModuleBarExit::back);
    bar->setObjectName(QStringLiteral("ownerSettingsBar"));
    outer->addWidget(bar);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack, 1);

    m_wideHost = new QWidget();
    auto* wide = new QHBoxLayout(m_wideHost);
    wide->setContentsMargins(0, 0, 0, 0);
    wide->setSpacing(0);
    m_nav = new QWidget();
    m_nav->setObjectName(QStringLiteral("ownerSettingsNav"));
    m_nav->setFixedWidth(px(260));
    m_navColumn = new QVBoxLayout(m_nav);
    m_navColumn->setContentsMargins(px(16), px(20), px(12), px(20));
    m_navColumn->setSpacing(px(4));
    wide->addWidget(m_nav);
    m_stack->addWidget(m_wideHost);

    m_narrowList = new QWidget();
    m_narrowList->setObjectName(QStringLiteral("ownerSettingsList"));
    m_narrowListColumn = new QVBoxLayout(m_narrowList);
    m_narrowListColumn->setContentsMargins(px(16), px(16), px(16), px(16));
    m_narrowListColumn->setSpacing(px(4));
    m_stack->addWidget(m_narrowList);

    m_narrowPage = new QWidget();
    m_narrowPageColumn = new QVBoxLayout(m_narrowPage);
    m_narrowPageColumn->setContentsMargins(0, 0, 0, 0);
    m_narrowPageColumn->setSpacing(0);
    m_stack->addWidget(m_narrowPage);

    // The content starts in the wide host, matching the initial m_wide; relayout() below moves it
    // if the window is narrow.
    m_content = new OwnerSettingsContent(container, m_wideHost);
    wide->addWidget(m_content, 1);
    if (section) {
        m_content->showPage(*section);
        // In a narrow window this opens the section's page directly instead of the list. In a wide
        // one it matters once the window shrinks.
        m_pageOpen = true;
    }
    // Connected after the starting page is chosen, so the first build of the rows is the explicit
    // rebuildNav() below.
    connect(m_content, &OwnerSettingsContent::groupsChanged, this, [this] { rebuildNav(); });
    connect(m_content, &OwnerSettingsContent::pageChanged, this, [this] { rebuildNav(); });
    rebuildNav();
    relayout();
}

bool OwnerSettingsScreen::pageOpen() const { return m_wide || m_pageOpen; }

// The page is selected before relayout(), because the narrow bar takes its title from the
// content's current page key.
void OwnerSettingsScreen::openPage(const QString& key) {
    m_content->showPage(key);
    m_pageOpen = true;
    relayout();
}

void OwnerSettingsScreen::backToList() {
    m_pageOpen = false;
    relayout();
}

// Fills both the wide column and the narrow list, whichever is showing, so a layout change need
// not rebuild them. The selected look is used in the wide column alone, since the narrow list is
// hidden while a page is open.
void OwnerSettingsScreen::rebuildNav() {
    for (QVBoxLayout* column : {m_navColumn, m_narrowListColumn}) {
        ui::clear(column);
        for (const OwnerSettingsContent::Group& g : m_content->settingsGroups()) {
            QLabel* head = ui::text(g.title.toUpper(), ui::TextStyle::of(11, 800, ClientColors::textTertiary()));
            head->setObjectName(QStringLiteral("settingsGroupTitle"));
            column->addWidget(head);
            for (const OwnerSettingsContent::Page& p : g.pages) {
                const bool selected = column == m_navColumn && p.key == m_content->pageKey();
                // Copied because p belongs to a temporary list that is gone by the time the row is
                // tapped.
                const QString key = p.key;
                column->addWidget(ownerSettingsNavRow(p, selected, [this, key] { openPage(key); }));
            }
        }
        column->addStretch(1);
    }
}

void OwnerSettingsScreen::relayout() {
    // The limit itself is narrow: a logical width of 1024 shows the list, 1025 the two columns.
    m_wide = WindowMetrics::logicalWidth(window()) > kWideAbove;
    if (m_wide) {
        if (m_content->parentWidget() != m_wideHost) {
            m_content->setParent(m_wideHost);
            static_cast<QHBoxLayout*>(m_wideHost->layout())->addWidget(m_content, 1);
        }
        // Qt hides a widget when its parent changes, so it has to be shown again after a move.
        m_content->show();
        m_stack->setCurrentWidget(m_wideHost);
        return;
    }
    if (m_content->parentWidget() != m_narrowPage) {
        m_content->setParent(m_narrowPage);
        // The bar is made on the first narrow pass and kept. As the content starts in the wide
        // host, that pass is sure to enter this branch, so the bar exists when its title is set
        // below.
        if (!m_pageBar) {
            m_pageBar = new AppModuleBar(QString(), QString(), {}, [this] { backToList(); }, m_narrowPage, AppModuleBarExit::back);
            m_pageBar->setObjectName(QStringLiteral("ownerSettingsPageBar"));
            m_narrowPageColumn->addWidget(m_pageBar);
        }
        m_narrowPageColumn->addWidget(m_content, 1);
    }
    // The pushed page's bar names the page.
    for (const OwnerSettingsContent::Group& g : m_content->settingsGroups())
        for (const OwnerSettingsContent::Page& p : g.pages)
            if (p.key == m_content->pageKey())
                if (auto* title = qobject_cast<ElidedLabel*>(static_cast<AppModuleBar*>(m_pageBar)->titleLabel())) title->setFullText(p.title);
    m_content->show();
    m_stack->setCurrentWidget(m_pageOpen ? m_narrowPage : m_narrowList);
}

void OwnerSettingsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wideNow = WindowMetrics::logicalWidth(window()) > kWideAbove;
    // The constructor measured the screen before it was placed in its final window, so the first
    // resize lays out regardless. Later ones do so when the width crosses the limit.
    if (wideNow != m_wide || !m_laidOut) {
        m_laidOut = true;
        relayout();
    }
}
