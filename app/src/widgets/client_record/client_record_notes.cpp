/*
 * Draws the notes of the client record and carries out adding, editing and deleting one. The
 * section never edits its own list: after a change it calls the callback it was given, and the new
 * notes have to come from there. The editor sheet sends the create or edit request itself and
 * hands back the saved object, or nothing when it is closed. Requests and dialogs are awaited in
 * coroutines, so each checks a guarded pointer to its widget before touching members again. A busy
 * flag blocks a second action while a request runs.
 */
#include "widgets/client_record/client_record_notes.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/client_record.h"
#include "platform/crash_reporting.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/client_record_kit.h"
#include "widgets/client_record/client_record_rows.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString notesT(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// Null, missing, array and object values all become an empty text, so the form and the delete
// question never show raw JSON. Numbers and booleans still go through json::textOf.
QString noteText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isNull() || v.isUndefined() || v.isArray() || v.isObject()) return {};
    return json::textOf(v);
}

}  // namespace

// Trims again although _submit already tested the trimmed title, because that test leaves the
// field's text as typed. An empty content is still sent, as "".
QJsonObject noteWriteBody(const QString& title, const QString& content) {
    return QJsonObject{{QStringLiteral("title"), title.trimmed()}, {QStringLiteral("content"), content.trimmed()}};
}

// ---- Section ----

RecordNotesSection::RecordNotesSection(core::ProviderContainer& container, QList<QJsonObject> notes, QString clientId,
                                       std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), m_container(container), m_notes(std::move(notes)), m_clientId(std::move(clientId)), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("recordNotes"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Throws the old shell away and builds a new one from m_notes and m_busy. Call it after changing
// either, since nothing else updates the buttons.
void RecordNotesSection::rebuild() {
    if (m_shell) ui::discard(m_shell);
    QPointer<RecordNotesSection> self(this);
    // While a deletion runs the button gets an empty callback. The check inside the other lambda
    // covers a click that comes after m_busy changed but before this button was replaced.
    auto* add = new record_kit::HeaderAction(QStringLiteral("plus-lg"), notesT("Aggiungi"),
                                             m_busy ? std::function<void()>() : std::function<void()>([self] {
                                                 if (self && !self->m_busy) self->_openEditor(std::nullopt);
                                             }));
    add->setObjectName(QStringLiteral("notesAdd"));
    auto* shell = new record_kit::SectionShell(
        {.title = AppLang::tArgs(QStringLiteral("Note interne ({n})"), {{QStringLiteral("n"), int(m_notes.size())}}),
         .icon = QStringLiteral("journal-text"),
         .trailing = add},
        this);
    QVBoxLayout* col = nullptr;
    QWidget* body = record_kit::column(&col, 0);
    if (m_notes.isEmpty()) {
        QLabel* empty = record_kit::mutedLine(
            notesT("Nessuna nota. Usa \"Aggiungi\" per registrare un'osservazione interna (telefonata, richiesta, segnalazione…)."), 11, body);
        empty->setObjectName(QStringLiteral("notesEmpty"));
        col->addWidget(empty);
    }
    if (!m_notes.isEmpty()) {
        // The handlers receive a row number, so they hold a copy of the list the rows were drawn
        // from. The number then keeps pointing at the note the user saw.
        const QList<QJsonObject> notes = m_notes;
        auto* list = new record_rows::NoteList(
            m_notes, m_busy,
            [self, notes](int row) {
                if (self && !self->m_busy && row < notes.size()) self->_openEditor(notes.at(row));
            },
            [self, notes](int row) {
                if (self && !self->m_busy && row < notes.size()) self->_delete(notes.at(row));
            },
            body);
        col->addWidget(list);
    }
    shell->setBody(body);
    m_shell = shell;
    layout()->addWidget(shell);
}

// The note is taken by value because the coroutine outlives the click that started it, and a
// reference would dangle after the first suspension.
QCoro::Task<void> RecordNotesSection::_openEditor(std::optional<QJsonObject> note) {
    QPointer<RecordNotesSection> self(this);
    core::ProviderContainer* c = &m_container;
    const QString clientId = m_clientId;
    // Captures copies and the container's address instead of the section, so building the sheet
    // doesn't depend on the section still being there.
    std::function<QWidget*(const DialogRoute<QJsonObject>&)> build = [c, clientId, note](const DialogRoute<QJsonObject>& route) -> QWidget* {
        return new NoteEditorSheet(*c, clientId, note, [route](std::optional<QJsonObject> saved) {
            if (saved) route.pop(*saved);
            else route.dismiss();
        });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    QCoro::Task<std::optional<QJsonObject>> sheet = showAppBottomSheet<QJsonObject>(this, build, ClientColors::surface(), options);
    const std::optional<QJsonObject> saved = co_await std::move(sheet);
    // A closed sheet gives no value and changes nothing, so the record is reloaded just after a
    // real save. The self check comes first because m_onChanged is a member.
    if (!self || !saved) co_return;
    if (m_onChanged) m_onChanged();
}

QCoro::Task<void> RecordNotesSection::_delete(QJsonObject note) {
    QPointer<RecordNotesSection> self(this);
    ConfirmDialogOptions confirm;
    confirm.confirmLabel = notesT("Elimina");
    confirm.danger = true;
    const QString title = notesT("Eliminare la nota?");
    const QString message = QLatin1Char('"') + noteText(note, "title") + QStringLiteral("\" verrà eliminata definitivamente.");
    QCoro::Task<std::optional<bool>> dialog = showConfirmDialog(this, title, message, confirm);
    const std::optional<bool> yes = co_await std::move(dialog);
    // Closing the dialog without an answer counts as a no.
    if (!self || !yes.value_or(false)) co_return;
    // Set before rebuild, which reads it to draw the inactive buttons.
    m_busy = true;
    rebuild();
    // The exception is kept so that the section is usable again before the error is reported. It
    // may also come from the callback, not just from the request.
    std::exception_ptr failure;
    try {
        std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
        const QString path = ApiConfig::trainerNoteById(json::idOr(note, QLatin1String("id")));
        QCoro::Task<http::HttpResponse> request = api->del(path);
        co_await std::move(request);
        if (self && m_onChanged) m_onChanged();
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked again because the callback can reload the record and destroy this section. After a
    // failure this brings the buttons back with the note still listed.
    if (self) {
        m_busy = false;
        rebuild();
    }
    // Nothing is shown for a failed deletion: it goes where uncaught errors go.
    if (failure) platform::reportUncaughtError(failure);
}

// ---- Editor ----

NoteEditorSheet::NoteEditorSheet(core::ProviderContainer& container, QString clientId, std::optional<QJsonObject> note,
                                 std::function<void(std::optional<QJsonObject>)> close, QWidget* parent)
    : QWidget(parent), m_container(container), m_clientId(std::move(clientId)), m_note(std::move(note)), m_close(std::move(close)) {
    setObjectName(QStringLiteral("noteEditorSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<NoteEditorSheet> self(this);
    column->addWidget(record_kit::sheetTop(isEdit() ? notesT("Modifica nota") : notesT("Nuova nota"),
                                           [self] {
                                               // Closing is ignored during a save, so the sheet
                                               // stays to receive the answer.
                                               if (self && !self->m_busy && self->m_close) self->m_close(std::nullopt);
                                           },
                                           &m_closeButton, this));
    auto* form = new QWidget(this);
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(px(20), px(16), px(20), px(20));
    v->setSpacing(0);
    // A new note uses an empty object, which makes both fields start empty without a separate
    // path.
    const QJsonObject n = m_note.value_or(QJsonObject());
    m_title = formField(notesT("Es. \"Telefonata 10/11 – richiesta cambio orario\""), noteText(n, "title"));
    m_title->setObjectName(QStringLiteral("noteTitleField"));
    v->addWidget(labelledField(notesT("Titolo *"), m_title));
    v->addSpacing(px(12));
    m_content = new QPlainTextEdit(noteText(n, "content"));
    m_content->setObjectName(QStringLiteral("noteContentField"));
    // The shared style is written for QLineEdit, and its selector would not match this widget
    // unless renamed.
    m_content->setStyleSheet(formFieldStyle().replace(QStringLiteral("QLineEdit"), QStringLiteral("QPlainTextEdit")));
    // Keeps the field between three and eight text lines plus padding. With a line spacing of 16
    // that is 48 to 128 pixels, each plus px(24).
    const int line = m_content->fontMetrics().lineSpacing();
    m_content->setMinimumHeight(line * 3 + px(24));
    m_content->setMaximumHeight(line * 8 + px(24));
    v->addWidget(labelledField(notesT("Contenuto"), m_content));
    m_errorLabel = record_kit::label(QString(), 12, 500, QColor(0xFFEF4444), false, form);
    m_errorLabel->setObjectName(QStringLiteral("noteError"));
    m_errorLabel->setWordWrap(true);
    v->addSpacing(px(12));
    v->addWidget(m_errorLabel);
    v->addSpacing(px(20));
    m_save = new PrimaryButton(isEdit() ? notesT("Salva") : notesT("Aggiungi nota"), [self] {
        if (self) self->_submit();
    }, form);
    m_save->setObjectName(QStringLiteral("noteSave"));
    m_save->setFullWidth(true);
    v->addWidget(m_save);
    column->addWidget(form);
    // Has to come last, as it touches the fields, the error label, the save button and the close
    // button.
    refresh();
}

// Updates the existing widgets in place, unlike the section's rebuild, so what the user typed
// survives an error.
void NoteEditorSheet::refresh() {
    m_title->setEnabled(!m_busy);
    m_content->setEnabled(!m_busy);
    m_save->setLoading(m_busy);
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    record_kit::setCloseEnabled(m_closeButton, !m_busy);
}

QCoro::Task<void> NoteEditorSheet::_submit() {
    if (m_busy) co_return;
    // A title of spaces counts as empty and stops here, before any request is made.
    if (m_title->text().trimmed().isEmpty()) {
        m_error = notesT("Inserisci un titolo");
        refresh();
        co_return;
    }
    QPointer<NoteEditorSheet> self(this);
    m_busy = true;
    m_error.reset();
    refresh();
    const QJsonObject body = noteWriteBody(m_title->text(), m_content->toPlainText());
    try {
        std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
        http::HttpResponse reply;
        // An existing note is replaced through its own id with PUT, a new one is posted to the
        // client's notes.
        if (m_note) {
            const QString path = ApiConfig::trainerNoteById(json::idOr(*m_note, QLatin1String("id")));
            QCoro::Task<http::HttpResponse> request = api->put(path, body);
            reply = co_await std::move(request);
        } else {
            const QString path = ApiConfig::trainerClientNotes(m_clientId);
            QCoro::Task<http::HttpResponse> request = api->post(path, body);
            reply = co_await std::move(request);
        }
        if (!self) co_return;
        // Thrown into the catch below, so a malformed reply is handled like a failed save: the
        // sheet stays open with the text in it.
        if (!reply.data.isObject()) throw json::JsonTypeError(QStringLiteral("note: an object was expected"));
        // m_busy stays true after a success, which keeps a second click from saving again while
        // the sheet closes.
        if (m_close) m_close(reply.data.toObject());
    } catch (...) {
        if (!self) co_return;
        // Prefers the detail carried by the backend's reply and falls back to a general message
        // when there is none.
        m_error = replyDetailOf(std::current_exception()).value_or(notesT("Errore durante il salvataggio"));
        m_busy = false;
        refresh();
    }
}
