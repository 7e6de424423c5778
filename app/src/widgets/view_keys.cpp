#include "widgets/view_keys.h"

#include <QApplication>
#include <QHash>
#include <QLayout>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace view_keys_detail {

struct Registry {
    QList<QPair<QString, QString>> declared;  // key, area
    QHash<QString, QList<QPointer<QWidget>>> tagged;
};

Registry& registry() {
    static Registry r;
    return r;
}

// The view a widget marks for key: itself (object name, "homeTourKey"), or
// for a group marked with "homeTourKeys": its child named after the key,
// else the widget at the key's position when its layout holds one widget
// per key, else the group itself (a group that places its children by hand
// would give one block for every key).
QWidget* carrierOf(QWidget* w, const QString& key) {
    if (w->objectName() == key) return w;
    const QVariant one = w->property("homeTourKey");
    if (one.isValid() && one.toString() == key) return w;
    const QVariant many = w->property("homeTourKeys");
    if (!many.isValid()) return nullptr;
    const QStringList keys = many.toStringList();
    const qsizetype at = keys.indexOf(key);
    if (at < 0) return nullptr;
    if (QWidget* named = w->findChild<QWidget*>(key)) return named;
    if (QLayout* layout = w->layout()) {
        QList<QWidget*> items;
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* child = layout->itemAt(i)->widget()) items.append(child);
        if (items.size() == keys.size()) return items.at(at);
    }
    return w;
}

// The client home's keys, declared when the library loads.
const bool homeKeysDeclared = [] {
    using namespace view_keys;
    for (const QString& k : {homeTourStreak, homeTourWorkout, homeTourMetrics, homeTourPhoto, clientNavTourDesktop,
                             clientNavTourMobile, homePanelWeek, homePanelDiet, homePanelGym, homePanelVeyla})
        ViewKeys::declare(k, QStringLiteral("client-home"));
    return true;
}();

}  // namespace view_keys_detail

void ViewKeys::declare(const QString& key, const QString& area) {
    auto& r = view_keys_detail::registry();
    for (const auto& [k, a] : r.declared)
        if (k == key) return;
    r.declared.append({key, area});
}

bool ViewKeys::isDeclared(const QString& key) {
    for (const auto& [k, a] : view_keys_detail::registry().declared)
        if (k == key) return true;
    return false;
}

QStringList ViewKeys::declared(const QString& area) {
    QStringList out;
    for (const auto& [k, a] : view_keys_detail::registry().declared)
        if (area.isEmpty() || a == area) out.append(k);
    return out;
}

void ViewKeys::tag(QWidget* view, const QString& key) {
    if (!view) return;
    QList<QPointer<QWidget>>& list = view_keys_detail::registry().tagged[key];
    list.removeAll(QPointer<QWidget>());
    for (const QPointer<QWidget>& w : list)
        if (w == view) return;
    list.append(view);
}

void ViewKeys::untag(QWidget* view, const QString& key) {
    auto& tagged = view_keys_detail::registry().tagged;
    auto it = tagged.find(key);
    if (it == tagged.end()) return;
    it->removeAll(QPointer<QWidget>(view));
    it->removeAll(QPointer<QWidget>());
}

bool ViewKeys::isMountedView(const QWidget* view) {
    return view && view->isVisible() && view->window() && view->window()->isVisible();
}

QWidget* ViewKeys::find(const QString& key) {
    auto& tagged = view_keys_detail::registry().tagged;
    if (auto it = tagged.find(key); it != tagged.end()) {
        it->removeAll(QPointer<QWidget>());
        for (const QPointer<QWidget>& w : *it)
            if (isMountedView(w)) return w;
    }
    // Views marked by name or property: found once, then held as tagged.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        if (QWidget* c = view_keys_detail::carrierOf(top, key); c && isMountedView(c)) return c;
        for (QWidget* w : top->findChildren<QWidget*>()) {
            QWidget* c = view_keys_detail::carrierOf(w, key);
            if (!c || !isMountedView(c)) continue;
            tag(c, key);
            return c;
        }
    }
    return nullptr;
}
