/*
 * Keeps the set of forms holding unsaved input and ties each to a close hold. Marking a form
 * filled holds its close and registers a refusal handler, which starts a coroutine asking whether
 * to discard. A yes clears the mark, then pops the form's route.
 */
#include "widgets/form_guard.h"

#include "core/close_hold.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_routes.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace {

QSet<const QWidget*>& filledForms() {
    static QSet<const QWidget*> forms;
    return forms;
}

QSet<const QWidget*>& formsAsking() {
    static QSet<const QWidget*> asking;
    return asking;
}

int g_questionsAsked = 0;

// The question over the form; "discard" lets the form go and closes what holds it.
QCoro::Task<void> askBeforeDiscarding(QPointer<QWidget> form, form_guard::Question question) {
    // While a question is open for this form, further refused closes ask nothing.
    if (!form || formsAsking().contains(form.data())) co_return;
    const QWidget* key = form.data();
    formsAsking().insert(key);
    ++g_questionsAsked;
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(question.discard);
    options.cancelLabel = AppLang::t(question.keep);
    options.danger = true;
    const QString title = AppLang::t(question.title);
    const QString text = AppLang::t(question.text);
    QCoro::Task<std::optional<bool>> asked = showConfirmDialog(form, title, text, options);
    const std::optional<bool> discard = co_await std::move(asked);
    // The saved address clears the entry even if the form died during the await, when the QPointer
    // is null.
    formsAsking().remove(key);
    // A dialog ending without an answer counts as keeping the form.
    if (!form || !discard.value_or(false)) co_return;
    form_guard::setFilled(form, false);
    popRoute(form);
}

}  // namespace

namespace form_guard {

void setFilled(QWidget* form, bool filled, Question question) {
    if (!form) return;
    const bool was = filledForms().contains(form);
    // Only a repeated false stops here; a repeated true goes on and registers the handler with the
    // latest question.
    if (filled == was && !filled) return;
    if (filled) {
        if (!was) {
            filledForms().insert(form);
            // Without this, a new widget at a reused address would count as filled. The pointer
            // serves only as a key.
            QObject::connect(form, &QObject::destroyed, QCoreApplication::instance(), [form] {
                filledForms().remove(form);
                formsAsking().remove(form);
            });
        }
        core::holdClose(form, true);
        QPointer<QWidget> guarded(form);
        core::onCloseRefused(form, [guarded, question] { platform::runDetached(askBeforeDiscarding(guarded, question)); });
        return;
    }
    filledForms().remove(form);
    core::holdClose(form, false);
}

bool isFilled(const QWidget* form) { return form && filledForms().contains(form); }

int questionsAsked() { return g_questionsAsked; }

}  // namespace form_guard
