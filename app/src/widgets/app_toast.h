#pragma once
// The toast: a small pill near the bottom of the window telling the outcome
// of an action. One toast at a time per process: a new one replaces the one
// shown at once. The message is shown as given (translate it beforehand).
// A toast stays 1900 ms between entrance and exit, 4000 ms with an action.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class OverlayHost;
class QWidget;

struct ToastOptions {
    bool isError = false;
    // A notice that asks for something (a value left empty): the attention
    // mark in the accent colour instead of the tick; no sound.
    bool isNotice = false;
    // The action is reachable only through its label: onAction without a label never runs.
    std::optional<QString> actionLabel{};
    std::function<void()> onAction{};
    // A toast raised from a drawer or a side panel: centred over that
    // widget's width (and no wider), not over the whole window.
    QPointer<QWidget> within{};
    // A toast about the state of a sheet or dialog (a failed sending, what
    // "Verifica" found): it goes at once with that widget, so a sheet opened
    // again never shows the last one's toast behind it.
    QPointer<QWidget> about{};

    // The options of a plain toast, or of an error toast when isError.
    static ToastOptions errorIf(bool isError) {
        ToastOptions o;
        o.isError = isError;
        return o;
    }
    static ToastOptions notice() {
        ToastOptions o;
        o.isNotice = true;
        return o;
    }
};

// In the overlay of the window holding context.
void showAppToast(QWidget* context, const QString& message, ToastOptions options = {});
// In that overlay; nothing at all (no sound either) when it is null or no longer mounted.
void showAppToastIn(OverlayHost* overlay, const QString& message, ToastOptions options = {});
// For code without a view: the root navigator's window; nothing while there is none.
void showAppToastGlobal(const QString& message, bool isError = false);

// The toast on screen now (nullptr when none).
QWidget* currentAppToast();

// Where a late message goes: the outcome of a request may arrive after the
// view that sent it went. Made from the view while it is there; then the
// view, else the window it was in, else the program's window (as
// showAppToastGlobal); nothing when none is left.
class ToastPlace {
public:
    explicit ToastPlace(QWidget* view = nullptr);
    // The view, else its window, else the program's window; null when none is left.
    QWidget* widget() const;
    bool viewShown() const { return !m_view.isNull(); }
    void show(const QString& message, ToastOptions options = {}) const;

private:
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_window;
};

namespace toast_timing {
inline constexpr int enterMs = 320;
inline constexpr int exitMs = 260;
inline constexpr int shownMs = 1900;
inline constexpr int shownWithActionMs = 4000;
// The pill's motion value (0..1) at a controller value: ease-out cubic while
// entering, ease-in cubic while leaving after a full entrance.
double motionValue(double controller, bool leaving, bool enteredFully);
// How far above the bottom edge of its overlay a toast reaches (pill of one
// line and its 86 px lift): pages keep their own last controls above it.
inline constexpr int reachAboveBottom = 86 + 40 + 8;
}  // namespace toast_timing
