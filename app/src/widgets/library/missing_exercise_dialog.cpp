/*
 * Shows a modal form for an exercise name and an optional note, sends both through ClientService
 * and resolves to true once the request went through. The entry coroutine builds the panel and
 * waits on the dialog, whose actions builder hands the panel its route. The panel's send coroutine
 * checks the name, locks the form while the request runs, and then either pops the route with true
 * or unlocks the form for another try. Everything needed after a wait is copied or held through a
 * QPointer, because panel and caller may be gone by then.
 */
#include "widgets/library/missing_exercise_dialog.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class MissingExercisePanel : public QWidget {
public:
    MissingExercisePanel(const QString& contextName, std::shared_ptr<ClientService> service)
        : m_context(contextName), m_service(std::move(service)) {
        setObjectName(QStringLiteral("missingExercisePanel"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* intro = ui::text(QStringLiteral("Dicci quale esercizio ti serve e lo aggiungiamo al catalogo."),
                               ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()), this);
        intro->setWordWrap(true);
        auto* nameHeading = ui::text(AppLang::t(QStringLiteral("NOME PRECISO DELL'ESERCIZIO")),
                                     ui::TextStyle::of(11, 800, ClientColors::textTertiary()), this);
        // The field starts from the trimmed context name while m_context keeps it as passed.
        // send() hands over both, so editing the name doesn't lose what the dialog was opened
        // with.
        m_name = new QLineEdit(contextName.trimmed(), this);
        m_name->setObjectName(QStringLiteral("missingName"));
        m_name->setPlaceholderText(AppLang::t(QStringLiteral("Es. \"Hip thrust con bilanciere\"")));
        auto* help = ui::text(AppLang::t(QStringLiteral("Scrivilo per esteso, come lo chiameresti in palestra: se è generico "
                                                        "(\"quello per i glutei\") non riusciamo a trovarlo.")),
                              ui::TextStyle::of(12, 400, ClientColors::textSecondary()), this);
        help->setWordWrap(true);
        auto* noteHeading = ui::text(AppLang::t(QStringLiteral("ALTRO (FACOLTATIVO)")),
                                     ui::TextStyle::of(11, 800, ClientColors::textTertiary()), this);
        m_note = new QPlainTextEdit(this);
        m_note->setObjectName(QStringLiteral("missingNote"));
        m_note->setPlaceholderText(AppLang::t(QStringLiteral("Attrezzo, variante, link a un video…")));
        m_note->setFixedHeight(px(64));
        m_error = ui::text(QString(), ui::TextStyle::of(12, 600, ClientColors::danger()), this);
        m_error->setObjectName(QStringLiteral("missingError"));
        m_error->hide();
        ui::add(column, {intro, ui::gap(14), nameHeading, ui::gap(6), m_name, ui::gap(6), help, ui::gap(14), noteHeading,
                         ui::gap(6), m_note, ui::gap(8), m_error});
        QObject::connect(m_name, &QLineEdit::textChanged, this, [this] { m_error->hide(); });
        // Focus waits for the next turn of the event loop, since the panel isn't part of the shown
        // dialog while its constructor runs.
        QTimer::singleShot(0, m_name, [field = QPointer<QLineEdit>(m_name)] {
            if (field) field->setFocus(Qt::OtherFocusReason);
        });
    }

    // Creates the buttons and keeps the route that send() pops later. It has to run before send(),
    // which holds because the button made here is what starts it.
    QList<QWidget*> actions(const DialogRoute<bool>& route) {
        m_route = route;
        m_cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); });
        m_cancel->setObjectName(QStringLiteral("missingCancel"));
        m_send = new AppActionButton(AppLang::t(QStringLiteral("Invia")), [this] { send(); }, AppActionVariant::primary);
        m_send->setObjectName(QStringLiteral("missingSend"));
        return {m_cancel, m_send};
    }

private:
    // The buttons are null until actions() has run, hence the checks.
    void setBusy(bool busy) {
        m_busy = busy;
        m_name->setEnabled(!busy);
        m_note->setEnabled(!busy);
        if (m_cancel) m_cancel->setEnabledOverride(!busy);
        if (m_send) {
            m_send->setEnabledOverride(!busy);
            m_send->setLabel(busy ? AppLang::t(QStringLiteral("Invio…")) : AppLang::t(QStringLiteral("Invia")));
        }
    }

    // The button drops the returned task. A QCoro task starts at once and keeps running without
    // its handle, so the request isn't cancelled by that.
    QCoro::Task<void> send() {
        if (m_busy) co_return;
        const QString name = m_name->text().trimmed();
        // Counted after trimming: "  ab " has 2 characters and is refused, "abc" is accepted.
        if (name.size() < 3) {
            m_error->setText(AppLang::t(QStringLiteral("Scrivi il nome preciso dell'esercizio")));
            m_error->show();
            co_return;
        }
        // The panel can be destroyed during the wait, so members are copied into the coroutine
        // frame beforehand and later uses of the panel go through self.
        QPointer<MissingExercisePanel> self(this);
        setBusy(true);
        m_error->hide();
        std::shared_ptr<ClientService> service = m_service;
        const DialogRoute<bool> route = m_route;
        try {
            const QString context = m_context;
            const QString note = m_note->toPlainText();
            co_await service->requestCatalogExercise(context, name, note);
        } catch (...) {
            // The typed name and note stay in their fields, so the user can send again without
            // retyping.
            if (self) {
                self->setBusy(false);
                self->m_error->setText(AppLang::t(QStringLiteral("Invio non riuscito, riprova")));
                self->m_error->show();
            }
            co_return;
        }
        // The form stays busy on success, so no second request can start while the dialog closes.
        if (self) route.pop(true);
    }

    QString m_context;
    std::shared_ptr<ClientService> m_service;
    DialogRoute<bool> m_route;
    QLineEdit* m_name;
    QPlainTextEdit* m_note;
    QLabel* m_error;
    AppActionButton* m_cancel = nullptr;
    AppActionButton* m_send = nullptr;
    bool m_busy = false;
};

}  // namespace

// The container is a reference and is read before the first suspension; after it, the coroutine
// uses its own copies and the guarded caller.
QCoro::Task<bool> showMissingExerciseDialog(QWidget* view, core::ProviderContainer& container, QString contextName) {
    QPointer<QWidget> caller(view);
    auto* panel = new MissingExercisePanel(contextName, container.read(clientServiceProvider));
    AppDialogOptions<bool> options;
    options.barrierDismissible = false;
    options.actionsBuilder = [panel](const DialogRoute<bool>& route) { return panel->actions(route); };
    const QString title = AppLang::t(QStringLiteral("Esercizio non in catalogo"));
    const std::optional<bool> answer = co_await showAppDialog<bool>(view, title, panel, options);
    // A dialog closed without an answer gives no value, which counts as not sent.
    const bool sent = answer.value_or(false);
    if (sent && caller) showAppToast(caller, AppLang::t(QStringLiteral("Grazie: lo aggiungiamo al catalogo")));
    co_return sent;
}
