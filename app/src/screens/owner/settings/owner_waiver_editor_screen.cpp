/*
 * Edits one waiver text of the gym: the record for a given kind is loaded after the first show,
 * edited as plain text with tappable placeholders, then saved or reset through the owner service.
 * The record decides what the body shows, and the last stored text is the baseline that unsaved
 * edits are measured against. After a change to the record, the text or the saving flag,
 * refreshState() must run, because it derives the buttons, the subtitle and the close hold from
 * them. Every way out handled here goes through requestLeave(), which asks before dropping an
 * edit. The coroutines check a QPointer after each wait, since the page may be destroyed
 * meanwhile.
 */
#include "screens/owner/settings/owner_waiver_editor_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/close_hold.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "screens/shell/page_registry.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"
#include "widgets/skeleton.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QFontDatabase>
#include <algorithm>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The constant exists for its initializer, which registers the page during static initialization.
// A missing "kind" argument arrives as an empty string.
const bool kWaiverEditorRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("OwnerWaiverEditorScreen"), [](const PageArgs& args) -> QWidget* {
        return new OwnerWaiverEditorScreen(args.container, args.values.value(QStringLiteral("kind")).toString());
    });
    return true;
}();

QLabel* waiverEditorText(const QString& text, double size, int weight, const QColor& color) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, weight, color));
    l->setWordWrap(true);
    return l;
}

}  // namespace

// Any kind other than "minor" and "day", an empty one included, gets the adult title. Only the
// title falls back: m_kind itself goes to the service and the record lookup unchanged.
QString OwnerWaiverEditorScreen::titleOf(const QString& kind) {
    if (kind == QLatin1String("minor")) return QStringLiteral("Liberatoria minorenni");
    if (kind == QLatin1String("day")) return QStringLiteral("Liberatoria accesso giornaliero");
    return QStringLiteral("Liberatoria maggiorenni");
}

// Picks the server's message out of the error text by pattern, so the JSON may have other text
// around it. For example, HTTP 422 {"detail": "Manca \"X\""} gives Manca "X". Without a quoted
// string after "detail" the result is empty and the callers use their own message.
std::optional<QString> OwnerWaiverEditorScreen::_detail(const QString& errorText) {
    // The group takes either an ordinary character or a backslash with the character after it, so
    // an escaped quote inside the message does not end the match.
    static const QRegularExpression pattern(QStringLiteral(R"re("detail"\s*:\s*"((?:[^"\\]|\\.)*)")re"));
    const QRegularExpressionMatch m = pattern.match(errorText);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).replace(QStringLiteral("\\\""), QStringLiteral("\""));
}

// Builds the frame only; showEvent() starts the loading. The buttons, the bar and m_body must
// exist before the two calls at the end, which use them without a null check.
OwnerWaiverEditorScreen::OwnerWaiverEditorScreen(core::ProviderContainer& container, QString kind, QWidget* parent)
    : QWidget(parent), m_container(container), m_kind(std::move(kind)) {
    setObjectName(QStringLiteral("ownerWaiverEditorScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    // The callbacks hold a QPointer instead of the bare pointer, so one that runs after the page
    // is destroyed does nothing.
    QPointer<OwnerWaiverEditorScreen> self(this);
    m_resetButton = new AppActionButton(QStringLiteral("Ripristina"), [self] {
        if (self) platform::runDetached(self->_reset());
    });
    m_resetButton->setObjectName(QStringLiteral("waiverReset"));
    m_saveButton = new AppActionButton(QStringLiteral("Salva"), [self] {
        if (self) platform::runDetached(self->_save());
    }, AppActionVariant::primary);
    m_saveButton->setObjectName(QStringLiteral("waiverSave"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A bar made without a subtitle keeps none: the version line comes with the record.
    m_bar = new AppModuleBar(titleOf(m_kind), QStringLiteral(" "), {m_resetButton, m_saveButton}, [self] {
        if (self) self->requestLeave();
    });
    m_bar->setObjectName(QStringLiteral("waiverBar"));
    column->addWidget(m_bar);
    auto* bodyHost = new QWidget();
    auto* centred = new QHBoxLayout(bodyHost);
    centred->setContentsMargins(px(20), px(16), px(20), px(20));
    auto* body = new QWidget();
    body->setMaximumWidth(px(900));
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(px(10));
    centred->addWidget(body, 1);
    column->addWidget(bodyHost, 1);
    // A close refused because of the hold leads to the same question as the bar's back action.
    core::onCloseRefused(this, [self] {
        if (self) self->requestLeave();
    });
    // With neither a record nor an error yet, this shows the shimmer; refreshState() then hides
    // the reset button and disables saving.
    rebuildBody();
    refreshState();
}

// Releases the hold, so a page destroyed with unsaved text does not leave one behind.
OwnerWaiverEditorScreen::~OwnerWaiverEditorScreen() { core::holdClose(this, false); }

void OwnerWaiverEditorScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Qt sends a show event each time the page reappears. The flag keeps the load to the first
    // one, so a later show cannot replace text being edited.
    if (m_started) return;
    m_started = true;
    QPointer<OwnerWaiverEditorScreen> self(this);
    // The zero timer puts the load off to the next turn of the event loop, after the show event
    // has been handled.
    QTimer::singleShot(0, this, [self] {
        if (self) platform::runDetached(self->_load());
    });
}

// Compares whole texts instead of remembering that a key was pressed: with "A" saved, typing "AB"
// is dirty and deleting the B is clean again. Without an editor or a record nothing counts as
// unsaved.
bool OwnerWaiverEditorScreen::_dirty() const { return m_editor && m_record && m_editor->toPlainText() != m_savedText; }

QString OwnerWaiverEditorScreen::text() const { return m_editor ? m_editor->toPlainText() : QString(); }

// Draws one of three states: shimmer while loading, the error, or the editor. The editor pointer
// is cleared before the layout is emptied, so _dirty(), text() and _insert() see null instead of a
// widget being discarded. Callers run refreshState() afterwards.
void OwnerWaiverEditorScreen::rebuildBody() {
    if (m_editor) m_editor->removeEventFilter(this);
    m_editor = nullptr;
    ui::clear(m_body);
    if (!m_record) {
        if (m_loadError) {
            QLabel* error = waiverEditorText(*m_loadError, 14, 500, ClientColors::textSecondary());
            error->setObjectName(QStringLiteral("waiverLoadError"));
            error->setAlignment(Qt::AlignCenter);
            m_body->addStretch();
            m_body->addWidget(error);
            m_body->addStretch();
        } else {
            m_body->addWidget(dashboardShimmer());
            m_body->addStretch();
        }
        return;
    }
    auto* note = new TintedBox({ClientColors::fg(0.04), ClientColors::fg(0.08), 1, 12});
    auto* noteCol = new QVBoxLayout(note);
    ui::padding(noteCol, 14, 10);
    QLabel* noteText = waiverEditorText(QStringLiteral("Il testo di partenza è scritto per rispettare le norme italiane: la seconda firma approva "
                                                 "una per una le clausole limitative (artt. 1341 e 1342 c.c.), senza non sono efficaci. Puoi "
                                                 "riscriverlo come vuoi, ma il blocco \"SECONDA FIRMA\" deve restare e le modifiche sono sotto "
                                                 "la responsabilità della palestra. I segnaposto tra doppie graffe vengono compilati con i "
                                                 "dati della palestra e del cliente al momento della firma. Chi ha già firmato non cambia."),
                                  12, 400, ClientColors::textSecondary());
    noteText->setObjectName(QStringLiteral("waiverNote"));
    noteCol->addWidget(noteText);
    m_body->addWidget(note);

    auto* box = new TintedBox({ClientColors::fg(0.035), ClientColors::fg(0.10), 1, 12});
    auto* boxCol = new QVBoxLayout(box);
    boxCol->setContentsMargins(px(12), px(10), px(6), px(10));
    m_editor = new QPlainTextEdit();
    m_editor->setObjectName(QStringLiteral("waiverEditor"));
    m_editor->setAccessibleName(QStringLiteral("Testo della liberatoria"));
    m_editor->setFrameShape(QFrame::NoFrame);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Adding 0.5 before the cut to int rounds to the nearest pixel: 12.5 becomes 13. The lower
    // bound of 1 is there because Qt requires a pixel size above zero.
    mono.setPixelSize(std::max(1, int(px(12.5) + 0.5)));
    m_editor->setFont(mono);
    QPalette pal = m_editor->palette();
    // A transparent base, together with the unfilled viewport below, lets the tint of the
    // surrounding box show through.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, ClientColors::textPrimary());
    pal.setColor(QPalette::Highlight, AppColors::primary());
    m_editor->setPalette(pal);
    m_editor->viewport()->setAutoFillBackground(false);
    // Filled before textChanged is connected, so the initial text does not trigger refreshState()
    // halfway through the rebuild.
    m_editor->setPlainText(m_savedText);
    // The focused editor receives keys before the page does, so the filter is what lets Escape and
    // Alt+Left leave the page while typing.
    m_editor->installEventFilter(this);
    QPointer<OwnerWaiverEditorScreen> self(this);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [self] {
        if (self) self->refreshState();
    });
    boxCol->addWidget(m_editor);
    m_body->addWidget(box, 1);

    m_body->addWidget(waiverEditorText(QStringLiteral("Segnaposto (tocca per inserire dove c'è il cursore)"), 12.5, 600,
                                 ClientColors::textSecondary()));
    auto* strip = new QScrollArea();
    strip->setObjectName(QStringLiteral("waiverPlaceholders"));
    strip->setFixedHeight(px(64));
    // The chip area follows the strip's width, so chips wrap onto new rows and overflow scrolls
    // vertically inside the fixed height.
    strip->setWidgetResizable(true);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollBackground(strip);
    auto* chips = new QWidget();
    auto* flow = new WrapLayout(px(6), px(6), chips);
    flow->setContentsMargins(0, 0, 0, 0);
    QFont chipFont = mono;
    chipFont.setPixelSize(std::max(1, int(px(11) + 0.5)));
    // A record without a "placeholders" array yields an empty list, and the strip stays empty.
    for (const QJsonValue& v : m_record->value(QLatin1String("placeholders")).toArray()) {
        const QString name = json::textOf(v);
        auto* chip = new TintedBox({ClientColors::fg(0.05), ClientColors::fg(0.12), 1, 8});
        chip->setObjectName(QStringLiteral("waiverPlaceholder"));
        chip->setProperty("placeholder", name);
        auto* h = new QHBoxLayout(chip);
        ui::padding(h, 8, 3);
        auto* label = new QLabel(QStringLiteral("{{") + name + QStringLiteral("}}"));
        label->setFont(chipFont);
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, ClientColors::textPrimary());
        label->setPalette(lp);
        h->addWidget(label);
        // A tap must not take keyboard focus away from the editor, where the text is going to be
        // inserted.
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setOnTap([self, name] {
            if (self) self->_insert(name);
        });
        flow->addWidget(chip);
    }
    strip->setWidget(chips);
    m_body->addWidget(strip);
}

// Changes no text, so it can run on each keystroke. It reads m_record, m_saving and _dirty() and
// sets everything that depends on them.
void OwnerWaiverEditorScreen::refreshState() {
    const bool dirty = _dirty();
    if (m_record) {
        // Only a JSON true counts as the gym's own text; a missing value, null or the number 1 is
        // treated as the platform text, which has nothing to reset.
        const bool custom = m_record->value(QLatin1String("is_custom")) == QJsonValue(true);
        m_bar->setSubtitle(custom ? QStringLiteral("Testo della palestra · versione %1")
                                        .arg(json::intOr(*m_record, QLatin1String("version"), 0))
                                  : QStringLiteral("Testo di Movara Fit"));
        m_resetButton->setVisible(custom);
    } else {
        m_resetButton->setVisible(false);
    }
    // An empty override leaves the button to its own enabled state; false is forced only while a
    // request runs.
    m_resetButton->setEnabledOverride(m_saving ? std::optional<bool>(false) : std::nullopt);
    m_saveButton->setLabel(m_saving ? QStringLiteral("Salvataggio…") : QStringLiteral("Salva"));
    // Saving needs a loaded record, a text that differs from the stored one and no request in
    // progress.
    m_saveButton->setEnabledOverride(!m_saving && m_record && dirty);
    // An unsaved text holds the page: a plain close asks first.
    core::holdClose(this, dirty);
}

// Takes the service's reply as the new stored state. The baseline is set before the editor is
// filled because setPlainText() fires textChanged at once, and refreshState() would otherwise
// compare the new text with the old baseline.
void OwnerWaiverEditorScreen::applyRecord(const QJsonObject& record) {
    m_record = record;
    m_savedText = record.value(QLatin1String("text")).toString();
    if (m_editor) {
        m_editor->setPlainText(m_savedText);
        // setPlainText() puts the cursor back at the start, so it is moved to the end explicitly.
        QTextCursor end = m_editor->textCursor();
        end.movePosition(QTextCursor::End);
        m_editor->setTextCursor(end);
    }
}

// No service, an exception, a missing kind and a value that is not an object all leave entry empty
// and end in the same error message.
QCoro::Task<void> OwnerWaiverEditorScreen::_load() {
    QPointer<OwnerWaiverEditorScreen> self(this);
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    const QString kind = m_kind;  // the page may be closed while the texts load
    std::optional<QJsonObject> entry;
    try {
        if (service) {
            QCoro::Task<QJsonObject> read = service->getWaiverTemplates();
            const QJsonObject all = co_await std::move(read);
            // The reply holds the records of the kinds side by side, keyed by kind, so one read is
            // enough and this page picks its own.
            const QJsonValue v = all.value(kind);
            if (v.isObject()) entry = v.toObject();
        }
    } catch (...) {
        entry.reset();
    }
    // The page may have been destroyed during the wait; from here on members may be touched only
    // if it still exists.
    if (!self) co_return;
    if (entry) {
        m_loadError.reset();
        // The fields are set directly because there is no editor to update yet; rebuildBody()
        // creates it and fills it from m_savedText.
        m_record = *entry;
        m_savedText = entry->value(QLatin1String("text")).toString();
    } else {
        m_loadError = QStringLiteral("Impossibile caricare il testo.");
    }
    rebuildBody();
    refreshState();
}

// Writes the name in double braces at the cursor, replacing a selection if there is one. With the
// cursor after "Io ", the name "nome" gives "Io {{nome}}".
void OwnerWaiverEditorScreen::_insert(const QString& name) {
    if (!m_editor) return;
    // A field that never had a cursor takes the placeholder at the end.
    QTextCursor cursor = m_editor->textCursor();
    // The mark is a property of the editor widget, so an editor made by a rebuild starts without
    // it. eventFilter() sets it on focus.
    if (!m_editor->property("hadCursor").toBool() || cursor.isNull()) {
        cursor = QTextCursor(m_editor->document());
        cursor.movePosition(QTextCursor::End);
    }
    cursor.insertText(QStringLiteral("{{") + name + QStringLiteral("}}"));
    cursor.clearSelection();
    // textCursor() returns a copy, so the editor's own cursor moves behind the placeholder only
    // when the copy is handed back. The next tap then inserts after this one.
    m_editor->setTextCursor(cursor);
    m_editor->setProperty("hadCursor", true);
    m_editor->setFocus();
    refreshState();
}

// The saving flag is set before the first wait, so a second tap during the request returns at
// once.
QCoro::Task<void> OwnerWaiverEditorScreen::_save() {
    if (m_saving || !m_record) co_return;
    m_saving = true;
    refreshState();
    QPointer<OwnerWaiverEditorScreen> self(this);
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    const QString typed = text();
    std::optional<QJsonObject> reply;
    std::optional<QString> failure;
    try {
        // Throwing here sends a missing service down the same failure path as a failed request.
        if (!service) throw std::runtime_error("Nessuna sessione");
        QCoro::Task<QJsonObject> sent = service->saveWaiverTemplate(m_kind, typed);
        reply = co_await std::move(sent);
    } catch (...) {
        failure = _detail(apiErrorText(std::current_exception())).value_or(QStringLiteral("Salvataggio non riuscito."));
    }
    // Must come before m_saving is cleared, as that already touches the page.
    if (!self) co_return;
    m_saving = false;
    if (reply) {
        // The stored text comes from the reply, not from what was typed, so the baseline matches
        // what the service returned and the page is no longer dirty.
        applyRecord(*reply);
        // The reply tells whether the text is still the gym's own; a save that comes back as not
        // custom means the platform text applies again.
        showAppToast(this, reply->value(QLatin1String("is_custom")) == QJsonValue(true)
                               ? QStringLiteral("Testo salvato: da ora i nuovi iscritti firmano questo.")
                               : QStringLiteral("Testo identico a quello della piattaforma: la palestra torna a usarlo."));
    } else {
        // Exactly one of reply and failure is set after the try block, so failure has a value
        // here.
        showAppToast(this, *failure, ToastOptions::errorIf(true));
    }
    refreshState();
}

// Asks first and marks the page as saving only after a yes, so the flag is tested both before and
// after the dialog.
QCoro::Task<void> OwnerWaiverEditorScreen::_reset() {
    if (m_saving || !m_record) co_return;
    QPointer<OwnerWaiverEditorScreen> self(this);
    AppDialogOptions<bool> options;
    // The value given to route.pop() is the answer awaited below.
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* no = new AppActionButton(QStringLiteral("Annulla"), [route] { route.pop(false); }, AppActionVariant::neutral);
        no->setObjectName(QStringLiteral("waiverResetNo"));
        auto* yes = new AppActionButton(QStringLiteral("Ripristina"), [route] { route.pop(true); }, AppActionVariant::danger);
        yes->setObjectName(QStringLiteral("waiverResetYes"));
        return QList<QWidget*>{no, yes};
    };
    auto* message = waiverEditorText(QStringLiteral("Il testo che hai scritto resta nello storico ma non si usa più: i nuovi iscritti firmano il "
                                              "testo di Movara Fit, anche nelle sue prossime revisioni. Chi ha già firmato non cambia."),
                               14, 400, ClientColors::textSecondary());
    QCoro::Task<std::optional<bool>> asked =
        showAppDialog<bool>(this, QStringLiteral("Ripristinare il testo della piattaforma?"), message, std::move(options));
    const std::optional<bool> answer = co_await std::move(asked);
    // A dialog closed without a choice gives an empty answer, which differs from true and so
    // cancels the reset. A save may have started while the question was open, hence the second
    // look at m_saving.
    if (!self || answer != true || m_saving) co_return;
    m_saving = true;
    refreshState();
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    std::optional<QJsonObject> reply;
    std::optional<QString> failure;
    try {
        if (!service) throw std::runtime_error("Nessuna sessione");
        QCoro::Task<QJsonObject> sent = service->resetWaiverTemplate(m_kind);
        reply = co_await std::move(sent);
    } catch (...) {
        failure = _detail(apiErrorText(std::current_exception())).value_or(QStringLiteral("Ripristino non riuscito."));
    }
    if (!self) co_return;
    m_saving = false;
    if (reply) {
        // Puts the returned text in the editor, replacing unsaved edits as well, and renews the
        // record behind the subtitle and the reset button.
        applyRecord(*reply);
        showAppToast(this, QStringLiteral("Testo della piattaforma ripristinato."));
    } else {
        showAppToast(this, *failure, ToastOptions::errorIf(true));
    }
    refreshState();
}

// With nothing unsaved it answers true without a dialog. Only an explicit yes on an existing page
// allows leaving; a dismissed dialog means stay.
QCoro::Task<bool> OwnerWaiverEditorScreen::_confirmLeave() {
    if (!_dirty()) co_return true;
    QPointer<OwnerWaiverEditorScreen> self(this);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* stay = new AppActionButton(QStringLiteral("Resta"), [route] { route.pop(false); }, AppActionVariant::neutral);
        stay->setObjectName(QStringLiteral("waiverStay"));
        auto* leave = new AppActionButton(QStringLiteral("Esci senza salvare"), [route] { route.pop(true); }, AppActionVariant::danger);
        leave->setObjectName(QStringLiteral("waiverLeave"));
        return QList<QWidget*>{stay, leave};
    };
    auto* message = waiverEditorText(QStringLiteral("Uscire senza salvare il testo?"), 14, 400, ClientColors::textSecondary());
    QCoro::Task<std::optional<bool>> asked = showAppDialog<bool>(this, QStringLiteral("Modifiche non salvate"), message, std::move(options));
    const std::optional<bool> answer = co_await std::move(asked);
    co_return self && answer == true;
}

void OwnerWaiverEditorScreen::requestLeave() {
    // Escape, the mouse back button, the bar and a refused close all arrive here, so the flag
    // keeps a second question from opening on top of the first.
    if (m_asking) return;
    m_asking = true;
    QPointer<OwnerWaiverEditorScreen> self(this);
    // The page is passed as a parameter, not captured: parameters are copied into the coroutine
    // frame, while the captures would vanish with the temporary lambda at the end of this
    // statement.
    platform::runDetached([](QPointer<OwnerWaiverEditorScreen> page) -> QCoro::Task<void> {
        QCoro::Task<bool> asked = page->_confirmLeave();
        const bool leave = co_await std::move(asked);
        if (!page) co_return;
        // Cleared before the answer is looked at, so someone who stays can be asked again later.
        page->m_asking = false;
        if (!leave) co_return;
        // The text is still dirty at this point, so the hold has to be lifted by hand before the
        // page is popped.
        core::holdClose(page, false);  // the edit is dropped
        if (core::Navigator* navigator = core::Navigator::of(page)) navigator->pop();
    }(self));
}

// Modifiers must match exactly: plain Escape and Alt+Left leave, Shift+Escape does not. Both
// accepted event types carry a QKeyEvent, which makes the cast valid.
bool OwnerWaiverEditorScreen::isLeaveKey(const QEvent* e) const {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<const QKeyEvent*>(e);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) return true;
    return key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier;
}

bool OwnerWaiverEditorScreen::event(QEvent* e) {
    if (isLeaveKey(e)) {
        // Accepting the ShortcutOverride claims the key, so Qt delivers it as a key press instead
        // of triggering a shortcut. Only the key press asks, so one stroke does not ask twice.
        e->accept();
        if (e->type() == QEvent::KeyPress) requestLeave();
        return true;
    }
    return QWidget::event(e);
}

// Applies the page's leave keys and back button to the editor. Returning true keeps the event from
// the editor; the cursor mark is set without consuming anything.
bool OwnerWaiverEditorScreen::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_editor) {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress) m_editor->setProperty("hadCursor", true);
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::BackButton) {
            requestLeave();
            return true;
        }
        if (isLeaveKey(e)) {
            e->accept();
            if (e->type() == QEvent::KeyPress) requestLeave();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Handles the back button for presses that reach the page itself; accepting it stops the press
// from travelling on to the parent.
void OwnerWaiverEditorScreen::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::BackButton) {
        e->accept();
        requestLeave();
        return;
    }
    QWidget::mousePressEvent(e);
}
