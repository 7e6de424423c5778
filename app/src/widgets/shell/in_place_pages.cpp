#include "widgets/shell/in_place_pages.h"

#include "config/client_colors.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "config/window_metrics.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

namespace {

// Escape that nothing on the page took goes back one page, as the page's
// back arrow does (a form that holds what was typed keeps it: the page stays).
class InPlaceEscapeBack : public QObject {
public:
    explicit InPlaceEscapeBack(QWidget* page) : QObject(page), m_page(page) { page->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_page && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !OverlayHost::isCovered(m_page)) {
                popRoute(m_page);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_page;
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
