// Editing on the planner's week grid: selection, keys, the context menu, the
// planner's own clipboard, drags, resizes, member drops and copying the
// previous week. Every change goes through the action runner.
#include "screens/owner/shifts/owner_shifts_screen.h"

#include "config/client_colors.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/owner_service_provider.h"
#include "screens/owner/shifts/owner_shifts_model.h"
#include "services/owner_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_toast.h"
#include "widgets/chat_sheet_parts.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>

namespace {

using L = QLatin1StringView;
namespace os = owner_shifts;

void errorToast(QWidget* context, const QString& text) { showAppToast(context, text, ToastOptions::errorIf(true)); }

// Serves the menu labels and messages that carry a single count, such as copying, cutting, pasting
// or cancelling several shifts; the text must hold the placeholder {n}.
QString countText(const QString& italian, qsizetype n) {
    return AppLang::tArgs(italian, {{QStringLiteral("n"), QString::number(n)}});
}

QString pasteResultText(int pasted, int skipped) {
    return AppLang::tArgs(QStringLiteral("{n} incollati, {s} saltati"),
                          {{QStringLiteral("n"), QString::number(pasted)}, {QStringLiteral("s"), QString::number(skipped)}});
}

// Puts the counts before the reason: with five shifts selected and the third refused it reads "2
// di 5 turni annullati." followed by the refusal's text.
QString partialCancelText(int cancelled, int of, const QString& error) {
    return AppLang::tArgs(QStringLiteral("{n} di {m} turni annullati. {e}"),
                          {{QStringLiteral("n"), QString::number(cancelled)}, {QStringLiteral("m"), QString::number(of)},
                           {QStringLiteral("e"), error}});
}

// Carries only the end time, so a resize sends neither date, start nor texts. Ends past the bottom
// of the grid are clamped first: 1455 becomes 1440.
QJsonObject endOnlyBody(int end) {
    // The bottom of the day (1440) is midnight, "00:00".
    return QJsonObject{{QStringLiteral("end_time"), os::hhmm(std::min(end, 1440))}};
}

// The body of a new shift for a member dropped on the grid. The three texts are sent as empty
// strings, since a drop has no form to fill them in; the times come from the span that _dropMember
// has already checked.
QJsonObject memberDropBody(const QString& memberId, const QDate& day, const os::DropSpan& span) {
    return QJsonObject{{QStringLiteral("user_id"), memberId},
                       {QStringLiteral("date"), os::wireDay(day)},
                       {QStringLiteral("start_time"), os::hhmm(span.start)},
                       {QStringLiteral("end_time"), os::hhmm(span.end)},
                       {QStringLiteral("assignee_name"), QString()},
                       {QStringLiteral("label"), QString()},
                       {QStringLiteral("note"), QString()}};
}

// Always holds a text; the optional type is what _run takes as its success message.
std::optional<QString> memberAddedText(const QJsonObject& member) {
    return AppLang::tArgs(QStringLiteral("Turno di {n} aggiunto"), {{QStringLiteral("n"), os::memberName(member)}});
}

// Both counts come from the server's reply, not from anything counted here.
QString copyWeekResultText(const QJsonObject& reply) {
    return AppLang::tArgs(QStringLiteral("{n} turni copiati, {s} saltati"),
                          {{QStringLiteral("n"), json::textOf(reply.value(L("created")))},
                           {QStringLiteral("s"), json::textOf(reply.value(L("skipped")))}});
}

// The date names the first day of the source week as day/month without leading zeros, so 3 March
// reads "3/3".
QWidget* copyWeekMessage(const QDate& source) {
    auto* text = new QLabel(AppLang::tArgs(QStringLiteral("I turni singoli della settimana del {d} verranno copiati in questa settimana. "
                                                         "I turni ricorrenti non servono: si ripetono da soli."),
                                           {{QStringLiteral("d"), QStringLiteral("%1/%2").arg(source.day()).arg(source.month())}}));
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("shiftsCopyWeekText"));
    return text;
}

// Each button closes the dialog with its own value, false or true. _copyPreviousWeek treats an
// empty result like false, so only the confirm button starts the copy.
AppDialogOptions<bool> copyWeekDialogOptions() {
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* no = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); });
        no->setObjectName(QStringLiteral("shiftsCopyWeekCancel"));
        auto* yes = new AppActionButton(AppLang::t(QStringLiteral("Copia")), [route] { route.pop(true); }, AppActionVariant::primary);
        yes->setObjectName(QStringLiteral("shiftsCopyWeekConfirm"));
        return QList<QWidget*>{no, yes};
    };
    return options;
}

}  // namespace

// Resolves the selected ids to records in the order of the selection. Ids that are no longer among
// the loaded shifts are skipped, so the result can be shorter than m_selected, or empty.
QList<QJsonObject> OwnerShiftsScreen::selectedShifts() const {
    QList<QJsonObject> out;
    for (const QString& id : m_selected)
        if (m_shiftsById.contains(id)) out.append(m_shiftsById.value(id));
    return out;
}

// Adds a newly picked shift at the end, so m_selected keeps the order of picking, which copying
// then carries into the clipboard. The page is rebuilt from the last bundle without asking the
// server again.
void OwnerShiftsScreen::_toggleSelected(const QString& id) {
    if (m_selected.contains(id)) m_selected.removeAll(id);
    else m_selected.append(id);
    if (m_lastBundle) buildPage(*m_lastBundle);
}

// Selects the shifts lying in the marked cells. The hits are only tested for membership; the order
// comes from the walk over the bundle below. Without a bundle nothing is added.
void OwnerShiftsScreen::_selectByCells(const QSet<QString>& cells, bool additive) {
    // Every shift of the bundle counts, also those the member filter hides.
    const QStringList hits = os::shiftsInCells(cells, m_shiftsById.values());
    // An additive selection keeps what was there, in front; the check for duplicates below
    // prevents an id from entering twice.
    if (!additive) m_selected.clear();
    // In the bundle's order, so that a paste keeps the week's order.
    for (const QJsonValue& v : m_lastBundle ? m_lastBundle->value(L("shifts")).toArray() : QJsonArray()) {
        const QString id = os::shiftId(v.toObject());
        if (hits.contains(id) && !m_selected.contains(id)) m_selected.append(id);
    }
    if (m_lastBundle) buildPage(*m_lastBundle);
}

// Returns true when the key was used here and false when it was not. Someone without the right to
// manage shifts gets false for every key, so no shortcut can change anything for them.
bool OwnerShiftsScreen::_onKey(int key, Qt::KeyboardModifiers modifiers) {
    if (!m_canManage) return false;
    // Either modifier counts. On macOS Qt reports the Command key as ControlModifier and the
    // Control key as MetaModifier, so both work there.
    const bool command = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    // Escape and the delete keys are used only while something is selected; otherwise they fall
    // through to the final false.
    if (key == Qt::Key_Escape && !m_selected.isEmpty()) {
        m_selected.clear();
        if (m_lastBundle) buildPage(*m_lastBundle);
        return true;
    }
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && !m_selected.isEmpty()) {
        // Starts the coroutine without waiting for it: QCoro tasks begin at once and go on after
        // the returned Task is dropped. The confirmation dialog is opened inside, so the key alone
        // cancels nothing.
        _deleteSelection();
        return true;
    }
    if (command && key == Qt::Key_C) {
        _copySelection(false);
        return true;
    }
    if (command && key == Qt::Key_X) {
        _copySelection(true);
        return true;
    }
    if (command && key == Qt::Key_V) {
        // A key press has no position of its own, so the paste goes to the cell under the mouse.
        // The key counts as used even when there is no such cell and only the hint is shown.
        if (const auto cell = hoverCell()) _pasteAt(cell->first, cell->second);
        else errorToast(this, AppLang::t(QStringLiteral("Sposta il mouse sul calendario dove incollare (o usa il tasto destro)")));
        return true;
    }
    return false;
}

// Builds the menu for a shift or for an empty spot from the current selection and clipboard.
// _showContextMenu settles the selection first, so the counts in the labels match what the actions
// will work on.
QList<AppMenuEntry> OwnerShiftsScreen::contextMenuEntries(bool onShift) const {
    const qsizetype n = m_selected.size();
    const bool several = n >= 2;
    // The value string is what _showContextMenu compares after the choice; an entry with a new
    // value does nothing until a branch is added there. A disabled entry loses its own colour and
    // turns grey.
    const auto item = [](const QString& value, const QString& text, bool enabled, const std::optional<QColor>& color, AppGlyph icon) {
        CtxMenuRowOptions options;
        options.color = enabled ? color : std::optional<QColor>(ClientColors::textTertiary());
        options.icon = icon;
        AppMenuEntry e = ctxMenuRow(text, value, options);
        e.value = value;
        e.enabled = enabled;
        return e;
    };
    QList<AppMenuEntry> entries;
    if (!onShift) {
        // The paste entry stays visible but disabled with an empty clipboard. With 0 or 1 shifts
        // it reads "Incolla qui"; from 2 on it names the count.
        const qsizetype clip = m_clipboard.size();
        entries.append(item(QStringLiteral("paste"),
                            clip <= 1 ? AppLang::t(QStringLiteral("Incolla qui")) : countText(QStringLiteral("Incolla {n} turni"), clip),
                            clip > 0, std::nullopt, CommunityIcons::archiveAdd));
        entries.append(item(QStringLiteral("new"), AppLang::t(QStringLiteral("Nuovo turno")), true, std::nullopt, AppIcons::add));
        if (n > 0) entries.append(item(QStringLiteral("deselect"), AppLang::t(QStringLiteral("Deseleziona")), true, std::nullopt, AppIcons::close));
        return entries;
    }
    // The editor takes one record, so editing is offered only when fewer than two shifts are
    // selected.
    if (!several) entries.append(item(QStringLiteral("edit"), AppLang::t(QStringLiteral("Modifica")), true, std::nullopt, AppIcons::pen));
    entries.append(item(QStringLiteral("copy"), several ? countText(QStringLiteral("Copia {n} turni"), n) : AppLang::t(QStringLiteral("Copia")),
                        true, std::nullopt, AppIcons::copy));
    entries.append(item(QStringLiteral("cut"), several ? countText(QStringLiteral("Taglia {n} turni"), n) : AppLang::t(QStringLiteral("Taglia")),
                        true, std::nullopt, AppIcons::layoutOverlay));
    entries.append(item(QStringLiteral("delete"), several ? countText(QStringLiteral("Elimina {n} turni"), n) : AppLang::t(QStringLiteral("Elimina")),
                        true, ClientColors::danger(), AppIcons::trash));
    if (several) entries.append(item(QStringLiteral("deselect"), AppLang::t(QStringLiteral("Deseleziona")), true, std::nullopt, AppIcons::close));
    return entries;
}

// The parameters are taken by value because the coroutine resumes after the menu closes, when the
// caller's own objects may be gone. For the same reason the screen is held by a QPointer and
// checked before any member is used again.
QCoro::Task<void> OwnerShiftsScreen::_showContextMenu(QDate day, int minute, std::optional<CalendarPlacedEvent> event, QPoint global) {
    QPointer<OwnerShiftsScreen> self(this);
    setFocus();
    // Opening the menu on an unselected shift makes it the whole selection. On a shift already
    // selected the selection is left alone, so that copy, cut and delete act on the whole group.
    if (event && !m_selected.contains(event->id)) {
        m_selected.clear();
        m_selected.append(event->id);
        if (m_lastBundle) buildPage(*m_lastBundle);
    }
    const QList<AppMenuEntry> entries = contextMenuEntries(event.has_value());
    // The menu is anchored to a rectangle of one pixel at the mouse, in the window's coordinates.
    const QPoint local = window()->mapFromGlobal(global);
    const QRect at(local, QSize(1, 1));
    const std::optional<AppMenuConstraints> bounds;
    const std::optional<QVariant> chosen = co_await showAppMenu(this, entries, at, bounds);
    if (!self || !chosen) co_return;
    const QString value = chosen->toString();
    const QList<QJsonObject> team = m_team;
    if (value == QLatin1String("edit") && event) {
        // The shifts may have been reloaded while the menu was open; if this one is gone there is
        // no record to edit.
        if (!m_shiftsById.contains(event->id)) co_return;
        const std::optional<QJsonObject> record = m_shiftsById.value(event->id);
        const std::optional<QDate> none;
        co_await _openEditor(team, none, record);
    } else if (value == QLatin1String("copy") || value == QLatin1String("cut")) {
        _copySelection(value == QLatin1String("cut"));
    } else if (value == QLatin1String("delete")) {
        co_await _deleteSelection();
    } else if (value == QLatin1String("paste")) {
        co_await _pasteAt(day, minute);
    } else if (value == QLatin1String("new")) {
        const std::optional<QDate> onDay = day;
        const std::optional<QJsonObject> none;
        const std::optional<int> startAt = minute;
        co_await _openEditor(team, onDay, none, startAt);
    } else if (value == QLatin1String("deselect")) {
        m_selected.clear();
        if (m_lastBundle) buildPage(*m_lastBundle);
    }
}

// Copying and cutting differ only in the flag and the message. A cut changes nothing on the server
// by itself; the shifts move when they are pasted.
void OwnerShiftsScreen::_copySelection(bool cut) {
    const QList<QJsonObject> shifts = selectedShifts();
    if (shifts.isEmpty()) {
        errorToast(this, AppLang::t(QStringLiteral("Seleziona un turno con Ctrl+clic o col tasto destro")));
        return;
    }
    // Whole records are kept rather than ids, so the clipboard does not depend on which shifts are
    // loaded at the time of the paste.
    m_clipboard = shifts;
    m_clipboardIsCut = cut;
    chat_sheet::showSnack(this, countText(cut ? QStringLiteral("{n} turni tagliati: incolla dove spostarli") : QStringLiteral("{n} turni copiati"),
                              shifts.size()));
}

// Prepares the paste from the clipboard, m_pasteDay and m_pasteMinute as they are now, so _pasteAt
// must set the target before calling it. The returned action works on its own copies and reports
// through the shared tally, which the caller reads afterwards.
OwnerShiftsScreen::Action OwnerShiftsScreen::pasteAction(const std::shared_ptr<PasteTally>& tally) {
    const bool cut = m_clipboardIsCut;
    // The difference in size is what could not be planned: 3 shifts in the clipboard and 2 steps
    // give 1 skipped from the start. If one of the 2 steps is then refused, the tally ends at 1
    // pasted and 2 skipped.
    const QList<os::PasteStep> steps = os::pastePlan(m_clipboard, m_pasteDay, m_pasteMinute, cut);
    // Shifts whose times do not read count as skipped.
    const int unreadable = int(m_clipboard.size() - steps.size());
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QPointer<OwnerShiftsScreen> self(this);
    // A coroutine lambda reads its captures from the lambda object, not from its own frame, so
    // that object must live until the coroutine ends. The callers therefore keep the action in a
    // local variable across the co_await.
    return [self, service, steps, cut, tally, unreadable]() -> QCoro::Task<void> {
        tally->ran = true;
        tally->skipped = unreadable;
        // Strictly one after the other; a refusal is counted and the rest go on.
        for (const os::PasteStep& step : steps) {
            try {
                // A cut updates the existing shift under its id instead of creating a new one and
                // cancelling the old. The service is held by the action itself, so the remaining
                // steps go on even if the screen is closed meanwhile.
                if (cut) co_await service->updateShift(os::shiftId(step.source), step.body);
                else co_await service->createShift(step.body);
                ++tally->pasted;
            } catch (...) {
                ++tally->skipped;
            }
        }
        // A copy leaves the clipboard as it is and can be pasted again. A cut is used up by one
        // paste, and the selection is dropped with it.
        if (!self || !cut) co_return;
        self->m_clipboard.clear();
        self->m_clipboardIsCut = false;
        self->m_selected.clear();
    };
}

QCoro::Task<void> OwnerShiftsScreen::_pasteAt(QDate day, int minute) {
    QPointer<OwnerShiftsScreen> self(this);
    if (m_clipboard.isEmpty()) {
        errorToast(this, AppLang::t(QStringLiteral("Niente da incollare")));
        co_return;
    }
    m_pasteDay = day;
    m_pasteMinute = minute;
    const auto tally = std::make_shared<PasteTally>();
    const Action action = pasteAction(tally);
    // No success text is handed to _run, because the result with its two counts is shown below.
    const std::optional<QString> none;
    co_await _run(action, none);
    if (!self) co_return;
    if (!tally->ran) tally->skipped = 0;
    // The toast has the error look only when nothing was pasted; a partial paste is shown as a
    // normal result.
    showAppToast(this, pasteResultText(tally->pasted, tally->skipped), ToastOptions::errorIf(tally->pasted == 0));
}

// Cancels one shift after another and stops at the first refusal, unlike a paste, which goes on.
// The ids already cancelled and the text of the refusal are left in the shared objects for
// _deleteSelection.
OwnerShiftsScreen::Action OwnerShiftsScreen::deleteAction(const QList<QJsonObject>& shifts, const std::shared_ptr<QStringList>& cancelled,
                                                          const std::shared_ptr<std::optional<QString>>& failure) {
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QPointer<OwnerShiftsScreen> self(this);
    return [self, service, shifts, cancelled, failure]() -> QCoro::Task<void> {
        for (const QJsonObject& s : shifts) {
            const QString id = os::shiftId(s);
            try {
                co_await service->cancelShift(id);
            } catch (...) {
                *failure = os::errorText(std::current_exception());
                // Thrown on so that _run learns of the failure; the text was saved first because
                // the exception is only current inside this handler.
                throw;
            }
            cancelled->append(id);
        }
        // Reached only when every shift was cancelled; after a refusal the selection is left for
        // _deleteSelection to trim.
        if (self) self->m_selected.clear();
    };
}

// Asks first, then cancels the shifts that were selected when the question was put: the list is
// taken before the dialog and not read again afterwards.
QCoro::Task<void> OwnerShiftsScreen::_deleteSelection() {
    QPointer<OwnerShiftsScreen> self(this);
    const QList<QJsonObject> shifts = selectedShifts();
    if (shifts.isEmpty()) co_return;
    const bool one = shifts.size() == 1;
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Elimina"));
    options.cancelLabel = AppLang::t(QStringLiteral("No"));
    options.danger = true;
    const QString title = AppLang::t(one ? QStringLiteral("Annulla turno") : QStringLiteral("Annulla turni"));
    const QString message = one ? AppLang::t(QStringLiteral("Annullare il turno?")) : countText(QStringLiteral("Annullare {n} turni?"), shifts.size());
    const std::optional<bool> yes = co_await showConfirmDialog(this, title, message, options);
    if (!self || !yes || !*yes) co_return;
    const auto cancelled = std::make_shared<QStringList>();
    const auto failure = std::make_shared<std::optional<QString>>();
    const Action action = deleteAction(shifts, cancelled, failure);
    const std::optional<QString> success = AppLang::t(QStringLiteral("Turno annullato"));
    const bool ok = co_await _run(action, success);
    // The partial message is only for a refusal after at least one success. With none cancelled,
    // or when the run failed without a refusal from the service, nothing is added here.
    if (!self || ok || !*failure || cancelled->isEmpty()) co_return;
    // Some went before the refusal: they are gone, the rest stay selected.
    m_selected.removeIf([cancelled](const QString& id) { return cancelled->contains(id); });
    _refetch();
    errorToast(this, partialCancelText(int(cancelled->size()), int(shifts.size()), **failure));
}

// The single write shared by moving, duplicating, resizing and dropping a member. For a new shift
// the id is not used and callers pass an empty one. A refusal is not caught here and reaches
// whoever runs the action.
OwnerShiftsScreen::Action OwnerShiftsScreen::writeAction(const QString& shiftId, const QJsonObject& body, bool create) {
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QPointer<OwnerShiftsScreen> self(this);
    return [self, service, shiftId, body, create]() -> QCoro::Task<void> {
        QJsonObject reply;
        if (create) reply = co_await service->createShift(body);
        else reply = co_await service->updateShift(shiftId, body);
        // A saved shift can still come back with warnings, so the reply is handed on, but only
        // while the screen exists.
        if (self) self->_showWarnings(reply);
    };
}

QCoro::Task<void> OwnerShiftsScreen::_moveShift(CalendarPlacedEvent event, QDate day, int start) {
    // The loaded record is preferred; the data carried by the dragged event stands in when the id
    // is no longer among the loaded shifts.
    const QJsonObject record = m_shiftsById.value(event.id, event.data);
    // Without a body nothing is sent and no message appears.
    const std::optional<QJsonObject> body = os::movedBody(record, day, start);
    if (!body) co_return;
    const Action action = writeAction(os::shiftId(record), *body, false);
    const std::optional<QString> success = AppLang::t(QStringLiteral("Turno aggiornato"));
    co_await _run(action, success);
}

// Works like _moveShift but creates a new shift from the record and leaves the original untouched.
QCoro::Task<void> OwnerShiftsScreen::_duplicateShift(CalendarPlacedEvent event, QDate day, int start) {
    const QJsonObject record = m_shiftsById.value(event.id, event.data);
    const std::optional<QJsonObject> body = os::duplicateBody(record, day, start);
    if (!body) co_return;
    const Action action = writeAction(QString(), *body, true);
    const std::optional<QString> success = AppLang::t(QStringLiteral("Turno duplicato"));
    co_await _run(action, success);
}

QCoro::Task<void> OwnerShiftsScreen::_resizeShift(CalendarPlacedEvent event, int end) {
    // Both values are minutes of the day: a start of 540 with an end of 550 is refused before any
    // request, while an end of 555 gives exactly 15 minutes and passes.
    if (end - event.startMinute < 15) {
        errorToast(this, AppLang::t(QStringLiteral("Il turno deve durare almeno 15 minuti")));
        co_return;
    }
    const QJsonObject record = m_shiftsById.value(event.id, event.data);
    const Action action = writeAction(os::shiftId(record), endOnlyBody(end), false);
    const std::optional<QString> success = AppLang::t(QStringLiteral("Turno aggiornato"));
    co_await _run(action, success);
}

// Creates a shift for the member at the spot of the drop. An id that is not in the team ends it
// silently; the record found is needed only for the name in the success message.
QCoro::Task<void> OwnerShiftsScreen::_dropMember(QString memberId, QDate day, int minute) {
    std::optional<QJsonObject> member;
    for (const QJsonObject& m : m_team)
        if (json::textOf(m.value(L("id"))) == memberId) member = m;
    if (!member) co_return;
    const std::optional<os::DropSpan> span = os::dropSpan(minute);
    if (!span) {
        // From 23:00 on an hour-long shift no longer fits in the day.
        errorToast(this, AppLang::t(QStringLiteral("Troppo tardi: rilascia prima delle 23:00 per un turno di almeno un'ora")));
        co_return;
    }
    const Action action = writeAction(QString(), memberDropBody(memberId, day, *span), true);
    const std::optional<QString> success = memberAddedText(*member);
    co_await _run(action, success);
}

// Source and target are the first days of the two weeks. The server does the copying in one
// request, and its counts are shown from inside the action, where the reply is at hand.
OwnerShiftsScreen::Action OwnerShiftsScreen::copyWeekAction(const QDate& source, const QDate& target) {
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    QPointer<OwnerShiftsScreen> self(this);
    return [self, service, source, target]() -> QCoro::Task<void> {
        const QJsonObject reply = co_await service->copyShiftWeek(source, target);
        if (self) chat_sheet::showSnack(self, copyWeekResultText(reply));
    };
}

QCoro::Task<void> OwnerShiftsScreen::_copyPreviousWeek() {
    QPointer<OwnerShiftsScreen> self(this);
    // Both dates are fixed before the dialog opens, so the week that is copied is the one named in
    // the question even if the view changes meanwhile. A target of 10 March gives 3 March as the
    // source.
    const QDate target = visibleRange().first;
    const QDate source = target.addDays(-7);
    QWidget* text = copyWeekMessage(source);
    const AppDialogOptions<bool> options = copyWeekDialogOptions();
    const QString title = AppLang::t(QStringLiteral("Copia settimana precedente"));
    const std::optional<bool> yes = co_await showAppDialog<bool>(this, title, text, options);
    if (!self || !yes || !*yes) co_return;
    const Action action = copyWeekAction(source, target);
    // The action shows its own result, so a success text here would add a second message.
    const std::optional<QString> none;
    co_await _run(action, none);
}
