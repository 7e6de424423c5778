/*
 * Registers the owner settings page with the page registry and decides which settings frame view
 * fills it. Construction only prepares the background and an empty column; the first show or
 * resize measures the window and calls relayout(), which creates the view. Later resizes replace
 * the view only when the width crosses kWideAbove, so ordinary resizing keeps it and its state.
 * The views receive a factory for their content, and content() reaches the result through the view
 * currently held.
 */
#include "screens/owner/settings/owner_settings_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/tick.h"
#include "config/window_metrics.h"
#include "screens/owner/settings/owner_settings_content.h"
#include "screens/shell/page_registry.h"
#include "widgets/layout.h"
#include "widgets/shell/settings_frame.h"

#include <QPalette>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

const bool kOwnerSettingsRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("OwnerSettingsScreen"), [](const PageArgs& args) -> QWidget* {
        const QVariant section = args.values.value(QStringLiteral("section"));
        // A missing section and an empty one both become nullopt.
        return new OwnerSettingsScreen(args.container, section.isValid() && !section.toString().isEmpty()
                                                           ? std::optional<QString>(section.toString())
                                                           : std::nullopt);
    });
    return true;
}();

}  // namespace

OwnerSettingsScreen::OwnerSettingsScreen(core::ProviderContainer& container, std::optional<QString> section, QWidget* parent)
    : QWidget(parent), m_container(container), m_section(std::move(section)) {
    setObjectName(QStringLiteral("ownerSettingsScreen"));
    // A page of its own: the theme's background behind the frame's views,
    // the new look's when "Tema chiaro" is chosen on it.
    setAutoFillBackground(true);
    // The palette holds a copy of the colour, so it has to be set again on each theme tick.
    const auto paintBackground = [this] {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ClientColors::background());
        setPalette(pal);
    };
    paintBackground();
    connect(&AppColors::primaryTick(), &core::Tick::changed, this, paintBackground);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Built once the page has its place (and so its window's width).
}

SettingsFrameView* OwnerSettingsScreen::frame() const { return qobject_cast<SettingsFrameView*>(m_frame.data()); }

OwnerSettingsContent* OwnerSettingsScreen::content() const {
    SettingsFrameView* view = frame();
    return view ? dynamic_cast<OwnerSettingsContent*>(view->content()) : nullptr;
}

void OwnerSettingsScreen::relayout() {
    if (m_frame) {
        // Deletion waits for the event loop, so the old view is hidden at once to keep it from
        // sharing the column with the new one.
        m_frame->hide();
        m_frame->deleteLater();
    }
    core::ProviderContainer* container = &m_container;
    const std::optional<QString> section = m_section;
    SettingsContentFactory factory = [container, section] { return std::make_unique<OwnerSettingsContent>(*container, section); };
    if (m_wide) {
        m_frame = new SettingsDesktopView(m_container, factory, this);
    } else if (const std::optional<QString> key = OwnerSettingsContent::ownerSettingsPageFor(m_section)) {
        m_frame = new SettingsMobilePageView(m_container, factory, *key, this);
    } else {
        m_frame = new SettingsMobileListView(m_container, factory, this);
    }
    m_column->addWidget(m_frame, 1);
    m_frame->show();
}

void OwnerSettingsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page hidden and shown again keeps its view.
    if (m_laidOut) return;
    m_laidOut = true;
    m_wide = WindowMetrics::logicalWidth(window()) > kWideAbove;
    relayout();
}

void OwnerSettingsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wideNow = WindowMetrics::logicalWidth(window()) > kWideAbove;
    // A resize that arrives before the first show also builds the view, and showEvent() then
    // leaves it alone. Exactly 1024 counts as narrow.
    if (wideNow != m_wide || !m_laidOut) {
        m_laidOut = true;
        m_wide = wideNow;
        relayout();
    }
}
