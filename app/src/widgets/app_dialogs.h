#pragma once
// Dialogs as overlay entries. A dialog closes with an optional value that the
// caller awaits:
//
//   const auto ok = co_await showConfirmDialog(this, AppLang::t("Eliminare?"), AppLang::t("…"));
//   AppDialogOptions<QString> options;
//   options.actionsBuilder = [=](const DialogRoute<QString>& route) {
//       return QList<QWidget*>{new AppActionButton(AppLang::t("Salva"), [=] { route.pop(edit->text()); })};
//   };
//   const auto name = co_await showAppDialog<QString>(this, title, content, std::move(options));
//
// Inside a coroutine, build lambdas, lists and option structs in locals and
// pass those: GCC 12 destroys temporaries of a co_await expression twice.
//
// The value is none when the dialog was dismissed (close button, barrier,
// Escape) or its window went away. Widgets inside a dialog can also close it
// with OverlayRoute::pop(widget, value).

#include "widgets/overlay_route.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class OverlayHost;

struct AppDialogBoxOptions {
    QWidget* leading = nullptr;  // shown before the title
    QList<QWidget*> actions{};     // possibly empty
    double maxWidth = 440;
    bool dismissible = true;     // a barrier tap closes it; the header carries a close button
    std::optional<bool> closeButton{};  // the header's close button apart from `dismissible` (none: as it)
};

// The frame of every dialog: header, separators, scrolling body, action row.
class AppDialogBox : public QWidget {
    Q_OBJECT
public:
    AppDialogBox(const QString& title, QWidget* content, AppDialogBoxOptions options = {}, QWidget* parent = nullptr);

    void setActions(const QList<QWidget*>& actions);
    bool hasCloseButton() const { return m_close != nullptr; }
    QScrollArea* actionsScroll() const { return m_actionsScroll; }
    double maxWidth() const { return m_options.maxWidth; }
    // The height the dialog wants at a width (as tall as its content).
    int preferredHeight(int width) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppDialogBoxOptions m_options;
    int m_lastPreferredHeight = -1;
    QVBoxLayout* m_column;
    QWidget* m_header;
    QWidget* m_bodyInner;
    QWidget* m_content;
    QWidget* m_close = nullptr;
    QWidget* m_lowerLine = nullptr;
    QScrollArea* m_actionsScroll = nullptr;
    QWidget* m_actionsRow = nullptr;
};

template <typename T>
struct AppDialogOptions {
    QList<QWidget*> actions;
    // Builds the actions with the dialog's route (to pop a value); wins over `actions`.
    std::function<QList<QWidget*>(const DialogRoute<T>&)> actionsBuilder;
    bool barrierDismissible = true;
    // The header's close button (none: shown when a barrier tap closes the dialog too).
    std::optional<bool> closeButton;
    QWidget* leading = nullptr;
    double maxWidth = 440;
};

struct ConfirmDialogOptions {
    QString confirmLabel;  // empty: "Conferma"
    QString cancelLabel;   // empty: "Annulla"
    bool danger = false;   // the confirm action in the danger variant
    bool barrierDismissible = true;
};

namespace dialog_detail {
using ActionsFactory = std::function<QList<QWidget*>(OverlayRoute*)>;
// The host a dialog opened from context goes to: the side panel's when the
// context lies in it, else the window's.
OverlayHost* hostFor(QWidget* context);
OverlayRoute* openDialog(QWidget* context, const QString& title, QWidget* content, AppDialogBoxOptions box,
                         const ActionsFactory& actions);
OverlayRoute* openDialogBox(QWidget* context, const std::function<QWidget*(OverlayRoute*)>& build);
// How a ready view is presented as a modal entry.
struct ModalPresentation {
    QColor dim = QColor(0, 0, 0, 138);  // black 54 %
    bool barrierDismissible = true;
    // Where the view goes in the overlay's area; none: dialogPlacement.
    std::function<QRect(const QRect& area, QWidget* view)> placement;
};
// The dialogs' place: centred inside 40 px side and 24 px top and bottom
// insets, as wide as the view asks (never below its minimum width) and as
// tall as its content at that width.
QRect dialogPlacement(const QRect& area, QWidget* view);
// Presents a ready view as a modal, centred dialog entry.
OverlayRoute* presentModal(OverlayHost* host, QWidget* view, bool barrierDismissible);
OverlayRoute* presentModal(OverlayHost* host, QWidget* view, const ModalPresentation& how);
}  // namespace dialog_detail

// A titled dialog with actions.
template <typename T>
QCoro::Task<std::optional<T>> showAppDialog(QWidget* context, const QString& title, QWidget* content,
                                            AppDialogOptions<T> options = {}) {
    AppDialogBoxOptions box{options.leading, {}, options.maxWidth, options.barrierDismissible, options.closeButton};
    auto builder = options.actionsBuilder;
    auto actions = options.actions;
    OverlayRoute* route = dialog_detail::openDialog(context, title, content, box, [builder, actions](OverlayRoute* r) {
        if (builder) return builder(DialogRoute<T>(r));
        return actions;
    });
    if (!route) return overlay_detail::typedResult<T>(overlay_detail::noResult());
    return overlay_detail::typedResult<T>(route->result());
}

// A ready-made dialog view (usually an AppDialogBox with its own state); a barrier tap closes it.
template <typename T>
QCoro::Task<std::optional<T>> showAppDialogBox(QWidget* context,
                                               std::function<QWidget*(const DialogRoute<T>&)> builder) {
    OverlayRoute* route = dialog_detail::openDialogBox(
        context, [builder](OverlayRoute* r) { return builder ? builder(DialogRoute<T>(r)) : nullptr; });
    if (!route) return overlay_detail::typedResult<T>(overlay_detail::noResult());
    return overlay_detail::typedResult<T>(route->result());
}

// The usual yes/no question: true for confirm, false for cancel, none when dismissed.
QCoro::Task<std::optional<bool>> showConfirmDialog(QWidget* context, const QString& title, const QString& message,
                                                   ConfirmDialogOptions options = {});
