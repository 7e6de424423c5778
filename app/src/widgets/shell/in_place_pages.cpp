#include "widgets/shell/in_place_pages.h"

#include "config/client_colors.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "config/window_metrics.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

namespace {

// Escape that nothing on the page took goes back one page, as the page's
// back arrow does (a form that holds what was typed keeps it: the page
// stays). Also an Escape the window gets with the focus nowhere (after a
// dialog over the page closed): the page shown on top takes it.
class InPlaceEscapeBack : public QObject {
public:
    explicit InPlaceEscapeBack(QWidget* page) : QObject(page), m_page(page) {
        page->installEventFilter(this);
        if (QWidget* top = page->window(); top && top != page) {
            m_window = top;
            top->installEventFilter(this);
        }
    }
    ~InPlaceEscapeBack() override {
        if (m_window) m_window->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ParentChange && watched == m_page && m_page->window() != m_window.data()) {
            if (m_window) m_window->removeEventFilter(this);
            m_window = m_page->window() != m_page ? m_page->window() : nullptr;
            if (m_window) m_window->installEventFilter(this);
        }
        const bool ours = watched == m_page || (watched == m_window.data() && !focusInside());
        if (ours && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && m_page->isVisible() &&
                !OverlayHost::isCovered(m_page) && onTop()) {
                popRoute(m_page);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The focus lies in some widget of the window other than the window itself.
    bool focusInside() const {
        QWidget* focused = QApplication::focusWidget();
        return focused && focused != m_window.data();
    }
    // The top page of its navigator (a page pushed over it takes the key).
    bool onTop() const {
        core::PageRoute* route = core::PageRoute::of(m_page);
        if (!route || !route->page()) return false;
        core::Navigator* navigator = core::Navigator::of(route->page());
        return navigator && navigator->topPage() == route->page();
    }

    QWidget* m_page;
    QPointer<QWidget> m_window;
};

}  // namespace

bool opensInPlace(const QWidget* context) {
    return context && WindowMetrics::logicalWidth(context->window()) >= kInPlaceMinWidth;
}

AppRoute inPlaceRoute(const QWidget* context, QWidget* page) {
    return opensInPlace(context) ? AppAnim::noTransitionRoute(page) : AppAnim::pageRoute(page);
}

core::Navigator* inPlaceNavigator(const QWidget* context) {
    if (opensInPlace(context)) {
        if (core::Navigator* nearest = core::Navigator::of(context)) return nearest;
    }
    return rootNavigator();
}

QCoro::Task<std::optional<QVariant>> pushInPlaceRaw(QWidget* context, QWidget* page) {
    if (page) new InPlaceEscapeBack(page);
    // From inside a dialog, sheet or window of the overlay (one that holds no
    // navigator of its own for the page) the page covers the whole window,
    // above them: they step out of sight until it closes and are then found
    // as they were.
    core::Navigator* navigator = inPlaceNavigator(context);
    QPointer<OverlayHost> host = OverlayHost::holding(context);
    if (host && !(navigator && host->isAncestorOf(navigator))) {
        const QList<QWidget*> below = host->entries();
        QList<QPointer<QWidget>> kept;
        for (QWidget* entry : below) kept.append(entry);
        host->setEntriesHidden(below, true);
        std::optional<QVariant> value = co_await presentRoute(rootNavigator(), AppAnim::pageRoute(page));
        if (host) {
            QList<QWidget*> back;
            for (const QPointer<QWidget>& entry : kept)
                if (entry) back.append(entry.data());
            host->setEntriesHidden(back, false);
        }
        co_return value;
    }
    const AppRoute route = inPlaceRoute(context, page);
    std::optional<QVariant> value = co_await presentRoute(navigator, route);
    co_return value;
}

QCoro::Task<void> showMobileOnlyDialog(QWidget* context) {
    QLabel* content = ui::text(AppLang::t(QStringLiteral("Gli allenamenti possono essere avviati solo dall'app mobile. "
                                                         "Apri Movara Fit sul telefono per iniziare.")),
                               ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()));
    content->setObjectName(QStringLiteral("mobileOnlyText"));
    content->setWordWrap(true);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* ok = new AppActionButton(AppLang::t(QStringLiteral("OK")), [route] { route.dismiss(); },
                                       AppActionVariant::neutral);
        ok->setObjectName(QStringLiteral("mobileOnlyOk"));
        return QList<QWidget*>{ok};
    };
    const QString title = AppLang::t(QStringLiteral("Disponibile solo su mobile"));
    co_await showAppDialog<bool>(context, title, content, std::move(options));
}
