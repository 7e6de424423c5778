/*
 * Holds one page and, when the UI scale changes, renews the application theme before it sends each
 * widget of that page the new scale, starting with the page itself.
 */
#include "widgets/shell/ui_scale_wrapper.h"

#include "config/app_theme.h"
#include "config/window_metrics.h"
#include "utils/ui_scale_pref.h"

#include <QApplication>
#include <QVBoxLayout>

UiScaleWrapper::UiScaleWrapper(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child) layout->addWidget(child);
    connect(&UiScalePref::notifier(), &UiScaleValue::changed, this, &UiScaleWrapper::onScaleChanged);
}

void UiScaleWrapper::onScaleChanged(double scale) {
    // The theme goes first so that handlers of the event already meet the new style and font.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) AppTheme::apply(*app);
    if (!m_child) return;
    // Collected first: a widget may add or remove children while handling it.
    QList<QPointer<QWidget>> targets{m_child.data()};
    for (QWidget* w : m_child->findChildren<QWidget*>()) targets.append(w);
    for (const QPointer<QWidget>& w : targets) {
        // The QPointer is null when an earlier handler deleted this widget.
        if (!w) continue;
        UiScaleChangeEvent event(scale);
        QCoreApplication::sendEvent(w.data(), &event);
    }
    // Only now do all widgets have their new sizes, so the layout asks the page for its hint
    // again.
    m_child->updateGeometry();
}
