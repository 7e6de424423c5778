/*
 * Shows the client's bookings in one scrolling list and carries out their cancellation. Three
 * backend lists are merged into m_items, and rebuild() draws the list from m_items, m_loading,
 * m_cancelling and the money intent store, so a change to these shows only after a rebuild. An
 * appointment is cancelled under a kept intent and changes only once that is confirmed, with a
 * check for a lost answer. A course or facility booking leaves the list at once and comes back if
 * the call fails. The coroutines can outlive the sheet, so those that touch it after a wait hold
 * it by QPointer and test that first.
 */
#include "widgets/booking/appointments_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "config/api_config.h"
#include "core/close_hold.h"
#include "core/http_types.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/booking_lists.h"
#include "models/model_readers.h"
#include "core/json.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/client_service.h"
#include "services/money_intents.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/booking/booking_parts.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/sheet_drag_handle.h"
#include "widgets/tinted_box.h"
#include "widgets/skeleton.h"
#include "widgets/shell/surface_openers.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

using L = QLatin1StringView;
namespace bl = booking_lists;

constexpr QRgb kCourseBlue = 0xFF3B82F6;
constexpr QRgb kWindowGreen = 0xFF4ADE80;

// Gives an empty text for a key that is absent, null, an array or an object, so callers need only
// isEmpty() to choose a fallback. Numbers go through json::textOf, which lets an id sent as a
// number be compared as text like one sent as a string.
QString appointmentRowText(const QJsonObject& row, L key) {
    const QJsonValue v = row.value(key);
    if (v.isString()) return v.toString();
    if (v.isDouble() || v.isBool()) return json::textOf(v);
    return QString();
}

// A small tag behind a row's title.
QWidget* appointmentTag(const QString& text, const QColor& color, const QString& name) {
    QWidget* tag = booking_ui::box(colors::withAlpha(color, 0.16), QColor(), 4);
    tag->setObjectName(name);
    tag->setLayout(ui::padding(ui::hbox({booking_ui::label(text, ui::TextStyle::of(9, 800, color))}), 5, 2));
    return tag;
}

// A tinted box of a dialog with an icon and a note.
QWidget* appointmentNoteBox(const QColor& color, const QString& icon, const QString& text, const QColor& ink, const QString& name) {
    QWidget* box = booking_ui::box(colors::withAlpha(color, 0.08), colors::withAlpha(color, 0.20), 10);
    box->setObjectName(name);
    auto* row = ui::hbox({});
    // Without an icon its gap is left out too, so the note starts at the box's own padding. The
    // note's object name is the box's with "Text" added: cancelWindowNote holds
    // cancelWindowNoteText.
    if (!icon.isEmpty()) ui::add(row, {booking_ui::icon(icon, 14, color), ui::gap(8)});
    row->addWidget(booking_ui::wrapped(text, ui::TextStyle::of(12, 600, ink), name + QStringLiteral("Text")), 1);
    box->setLayout(ui::padding(row, 12, 10));
    return box;
}

}  // namespace

// The scroll area and m_list must exist before rebuild() runs, since it reads the scroll bar and
// fills the list. The loads start last and are not awaited: a QCoro coroutine runs on after its
// Task is dropped, and _load redraws the list itself when it ends.
AppointmentsSheetContent::AppointmentsSheetContent(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("appointmentsSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(sheetDragHandle(this), 0, Qt::AlignHCenter);

    auto* title = ui::text(AppLang::t(QStringLiteral("Appuntamenti")), ui::TextStyle::of(18, 700, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("appointmentsTitle"));
    // The local button is named book as well, so the handler has to say this->book() to reach the
    // method.
    auto* book = new AppActionButton(AppLang::t(QStringLiteral("Prenota")), [this] { this->book(); }, AppActionVariant::primary);
    book->setObjectName(QStringLiteral("appointmentsBook"));
    book->setIcon(AppIcons::add);
    auto* header = ui::hbox({title, ui::stretch(), book});
    ui::padding(header, 16, 10, 16, 12);
    column->addLayout(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("appointmentsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget();
    m_list = new QVBoxLayout(inner);
    ui::padding(m_list, 16, 0, 16, 16);
    // No spacing here: each row brings its own 8 px below it through the holder made in _row.
    m_list->setSpacing(0);
    m_scroll->setWidget(inner);
    ui::clearScrollArea(m_scroll);
    column->addWidget(m_scroll, 1);

    rebuild();
    _load();
    _loadPacks();
}

QSize AppointmentsSheetContent::sizeHint() const { return QSize(px(560), px(660)); }

void AppointmentsSheetContent::book() {
    // Closing the route may destroy this sheet, so the window and the container's address are
    // copied out first and no member is read after the pop. The booking sheet then opens over the
    // window, if that is still there.
    QPointer<QWidget> host = window();
    core::ProviderContainer* c = &m_container;
    OverlayRoute::pop(this);
    if (host) showBookAppointmentSheet(host, *c);
}

QCoro::Task<void> AppointmentsSheetContent::_load() {
    QPointer<AppointmentsSheetContent> self(this);
    // The shared pointer keeps the service alive in the coroutine's frame through the waits,
    // whatever becomes of the sheet.
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // The three requests are in flight together.
    QCoro::Task<QJsonArray> appointments = service->getAppointments();
    QCoro::Task<QJsonArray> courses = service->getMyCourseBookings();
    QCoro::Task<QJsonArray> facilities = service->getMyFacilityBookings();
    try {
        // Appointments and courses are both needed: if either fails, the outer catch runs and
        // m_items stays as it was. The tasks were started by the calls above, so awaiting them one
        // after the other does not make the requests wait for each other.
        const QJsonArray a = co_await std::move(appointments);
        const QJsonArray c = co_await std::move(courses);
        QJsonArray f;
        // Facility bookings have a catch of their own: when only they fail, f stays empty and the
        // merge still shows the other two lists.
        try {
            f = co_await std::move(facilities);
        } catch (const std::exception& e) {
            core::logLine(QStringLiteral("[Appointments] facility bookings not loaded: ") + QString::fromUtf8(e.what()));
        }
        if (!self) co_return;
        self->m_items = bl::mergeBookings(a, c, f);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Appointments] not loaded: ") + QString::fromUtf8(e.what()));
        if (!self) co_return;
    }
    // Reached after a failure as well, so the skeleton does not stay on screen for good.
    self->m_loading = false;
    self->rebuild();
}

// The rows are handed out as JSON copies; changing them does not change what the sheet shows.
QList<QJsonObject> AppointmentsSheetContent::items() const {
    QList<QJsonObject> rows;
    rows.reserve(m_items.size());
    for (const bl::BookingRow& row : m_items) rows.append(row.toJson());
    return rows;
}

// Clears the list and builds it anew, so no pointer to a row's widget may be kept across a call.
// There are three outcomes: the skeleton while loading, the empty note, or the rows.
void AppointmentsSheetContent::rebuild() {
    // Read before the list is cleared, because an emptied area has no position left to read. It is
    // put back only when there are rows, so that acting on a row far down does not send the client
    // back to the top.
    const int scroll = m_scroll->verticalScrollBar()->value();
    ui::clear(m_list);
    if (m_loading) {
        auto* skeleton = new QWidget();
        skeleton->setObjectName(QStringLiteral("appointmentsLoading"));
        auto* rows = new QVBoxLayout(skeleton);
        rows->setContentsMargins(0, 0, 0, 0);
        ui::spacing(rows, 8);
        for (int i = 0; i < 6; ++i) rows->addWidget(ShimmerBox::filling(68, 12));
        m_list->addWidget(new ShimmerWrap(skeleton));
        m_list->addStretch(1);
        return;
    }
    // Added before the test for no bookings, so the packs card can stand above the empty note as
    // well as above rows.
    if (_showPacksCard()) m_list->addWidget(_buildPacksCard());
    if (m_items.isEmpty()) {
        auto* empty = new QWidget();
        empty->setObjectName(QStringLiteral("appointmentsEmpty"));
        auto* box = new QVBoxLayout(empty);
        box->setContentsMargins(0, px(40), 0, px(40));
        box->addWidget(booking_ui::icon(QStringLiteral("calendar-x"), 48, ClientColors::textTertiary()), 0, Qt::AlignHCenter);
        box->addSpacing(px(12));
        auto* text = ui::text(AppLang::t(QStringLiteral("Nessun appuntamento")), ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
        text->setAlignment(Qt::AlignCenter);
        box->addWidget(text);
        m_list->addWidget(empty);
        m_list->addStretch(1);
        return;
    }
    for (const bl::BookingRow& row : m_items) m_list->addWidget(_row(row.toJson()));
    // The stretch takes the spare height, which keeps a short list at the top instead of spread
    // over the sheet.
    m_list->addStretch(1);
    m_scroll->verticalScrollBar()->setValue(scroll);
}

// The look chosen by bl::statusBadge sets the colour, and the fill is that colour at 20%:
// "confirmed" gives green text on pale green. A look not named here keeps the secondary text
// colour with a 20% fill of it, while an empty look keeps the neutral fill.
QWidget* AppointmentsSheetContent::_statusBadge(const QString& status) {
    const bl::StatusBadge badge = bl::statusBadge(status);
    QColor color = ClientColors::textSecondary();
    QColor fill = ClientColors::fg(0.10);
    if (badge.look == QLatin1String("confirmed")) color = QColor::fromRgba(0xFF22C55E);
    else if (badge.look == QLatin1String("pending") || badge.look == QLatin1String("pending_trainer")) color = QColor::fromRgba(0xFFEAB308);
    else if (badge.look == QLatin1String("cancelled")) color = ClientColors::danger();
    else if (badge.look == QLatin1String("completed")) color = QColor::fromRgba(0xFF60A5FA);
    if (!badge.look.isEmpty()) fill = colors::withAlpha(color, 0.20);
    QWidget* pill = booking_ui::box(fill, QColor(), 8);
    pill->setObjectName(QStringLiteral("appointmentStatus"));
    pill->setLayout(ui::padding(ui::hbox({booking_ui::label(badge.text, ui::TextStyle::of(11, 600, color), QStringLiteral("appointmentStatusText"))}),
                                10, 4));
    return pill;
}

// The kind decides most of what follows: "course" gets its own tile and tag, and an empty kind is
// a plain appointment, the only one with a kept cancellation, an unconfirmed box and a
// cancellation window line.
QWidget* AppointmentsSheetContent::_row(const QJsonObject& row) {
    const QString kind = bl::rowKind(row);
    const bool course = kind == QLatin1String("course");
    const bool active = bl::isActiveRow(row);
    const QString rowId = appointmentRowText(row, L("id"));
    const QColor accent = AppColors::primary();
    QWidget* card = booking_ui::box(ClientColors::fg(0.04), ClientColors::fg(0.08), 12);
    card->setObjectName(QStringLiteral("appointmentRow_") + appointmentRowText(row, L("id")));

    QWidget* lead = nullptr;
    if (course) {
        // The tile stays in the accent tint; the icon is the course blue.
        lead = booking_ui::box(colors::withAlpha(accent, 0.15), QColor(), 12);
        lead->setFixedSize(px(48), px(48));
        lead->setLayout(ui::hbox({booking_ui::icon(QStringLiteral("people-fill"), 22, QColor::fromRgba(kCourseBlue))}));
    } else {
        lead = booking_ui::iconTile(QStringLiteral("calendar3"), accent, 48, 12, 20);
    }
    QString title = appointmentRowText(row, L("session_type"));
    if (title.isEmpty()) title = AppLang::t(QStringLiteral("Sessione"));
    auto* titleRow = ui::hbox({booking_ui::elided(title, ui::TextStyle::of(14, 600, ClientColors::textPrimary()),
                                                  QStringLiteral("appointmentTitle"))});
    if (course) ui::add(titleRow, {ui::gap(6), appointmentTag(AppLang::t(QStringLiteral("Corso")), QColor::fromRgba(kCourseBlue),
                                                              QStringLiteral("appointmentCourseTag"))});
    if (bl::paidWithPack(row))
        ui::add(titleRow, {ui::gap(6), appointmentTag(AppLang::t(QStringLiteral("Pacchetto PT")), accent, QStringLiteral("appointmentPackTag"))});
    // The stretch comes after the tags, so they stay right behind the title instead of moving to
    // the far edge.
    titleRow->addStretch(1);
    auto* texts = ui::vbox({});
    texts->addLayout(titleRow);
    texts->addSpacing(px(2));
    texts->addWidget(booking_ui::label(appointmentRowText(row, L("date")) + QStringLiteral(" • ") + appointmentRowText(row, L("time")),
                                       ui::TextStyle::of(12, 500, ClientColors::textSecondary()), QStringLiteral("appointmentWhen")));
    const QString trainer = appointmentRowText(row, L("trainer_name"));
    if (!trainer.isEmpty())
        texts->addWidget(booking_ui::elided(QStringLiteral("con ") + trainer, ui::TextStyle::of(12, 500, ClientColors::textTertiary()),
                                            QStringLiteral("appointmentWith")));

    auto* line = ui::hbox({lead, ui::gap(12)});
    line->addLayout(texts, 1);
    line->addSpacing(px(8));
    line->addWidget(_statusBadge(appointmentRowText(row, L("status"))), 0, Qt::AlignVCenter);
    if (active) {
        const bool can = bl::canCancel(row);
        QPointer<AppointmentsSheetContent> self(this);
        // Sent, or its outcome not known: nothing more until it is settled.
        const bool held = kind.isEmpty() && (m_cancelling.contains(rowId) || cancelUnknown(rowId));
        // Left empty for a held row, so the button has nothing to run. Otherwise the row is
        // captured by value, since m_items may have changed by the time of the click.
        std::function<void()> onCancel;
        if (!held)
            onCancel = [self, row] {
                if (self) self->_cancelAppointment(row);
            };
        // An active row that can no longer be cancelled still has its button, with a lock in place
        // of the cross. For an appointment the click then leads to the dialog giving the reason.
        auto* cancel = new AppActionIconButton(can ? AppIcons::close : AppIcons::shieldLock, std::move(onCancel),
                                               AppIconButtonLook{false, !can, can});
        cancel->setObjectName(QStringLiteral("appointmentCancel"));
        cancel->setButtonSize(32);
        cancel->setCornerRadius(8);
        cancel->setIconSize(15);
        cancel->setTip(AppLang::t(QStringLiteral("Annulla")));
        line->addSpacing(px(8));
        line->addWidget(cancel, 0, Qt::AlignVCenter);
    }
    auto* column = ui::vbox({});
    column->addLayout(line);
    // Not tied to the row being active: as long as the outcome is unsettled the client needs the
    // way to check it, whatever status the row shows.
    if (kind.isEmpty() && cancelUnknown(rowId)) {
        column->addSpacing(px(8));
        column->addWidget(_cancelUnknownBox(rowId));
    }
    if (active && kind.isEmpty()) {
        const bool can = bl::canCancel(row);
        const QColor green = QColor::fromRgba(kWindowGreen);
        ui::TextStyle style = ui::TextStyle::of(11.5, 500, can ? green : ClientColors::textTertiary());
        QLabel* text = booking_ui::label(bl::cancelWindowLine(row), style, QStringLiteral("appointmentWindow"));
        if (!can) {
            QFont f = text->font();
            f.setItalic(true);
            text->setFont(f);
        }
        // The 60 px gap is the 48 px tile plus the 12 px gap behind it, so this line starts under
        // the title. A change to the tile's size has to be made here too.
        auto* window = ui::hbox({ui::gap(60), booking_ui::icon(can ? QStringLiteral("clock") : QStringLiteral("slash-circle"), 11,
                                                                can ? green : ClientColors::textTertiary()),
                                 ui::gap(5), text, ui::stretch()});
        column->addSpacing(px(8));
        column->addLayout(window);
    }
    card->setLayout(ui::padding(column, 14));
    auto* holder = new QWidget();
    holder->setLayout(ui::padding(ui::vbox({card}), 0, 0, 0, 8));
    return holder;
}

// Sends each kind of booking its own way. Courses and facilities leave before canCancel is asked,
// so the blocked dialog is for plain appointments only. The row is a copy because the dialogs wait
// for an answer while the list may be rebuilt.
QCoro::Task<void> AppointmentsSheetContent::_cancelAppointment(QJsonObject row) {
    const QString kind = bl::rowKind(row);
    if (kind == QLatin1String("course")) {
        co_await _cancelCourseBooking(row);
        co_return;
    }
    if (kind == QLatin1String("facility")) {
        co_await _cancelFacilityBooking(row);
        co_return;
    }
    if (!bl::canCancel(row)) {
        co_await _showCancelBlockedDialog(row);
        co_return;
    }
    QPointer<AppointmentsSheetContent> self(this);
    const QString id = appointmentRowText(row, L("id"));
    const int days = bl::cancelDaysRemaining(row);
    const std::optional<QString> refund = bl::refundNote(row);

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    ui::spacing(column, 10);
    column->addWidget(booking_ui::wrapped(bl::cancelQuestion(row), ui::TextStyle::of(14, 500, ClientColors::textSecondary()),
                                          QStringLiteral("cancelQuestion")));
    const QColor green = QColor::fromRgba(kWindowGreen);
    column->addWidget(appointmentNoteBox(green, QStringLiteral("check-circle"), bl::windowNote(days), green, QStringLiteral("cancelWindowNote")));
    // The refund note appears only when bl::refundNote has something to say for this row;
    // otherwise the dialog makes no mention of money.
    if (refund)
        column->addWidget(appointmentNoteBox(AppColors::primary(), QStringLiteral("info-circle"), *refund, ClientColors::textPrimary(),
                                             QStringLiteral("cancelRefundNote")));
    AppDialogOptions<bool> options;
    options.actionsBuilder = booking_ui::cancelQuestionActions();
    const QString title = AppLang::t(QStringLiteral("Annulla appuntamento"));
    const std::optional<bool> sure = co_await showAppDialog<bool>(this, title, content, options);
    // A dialog closed without an answer, a "no" and a sheet that went away meanwhile all end here
    // with nothing sent.
    if (!self || !sure || !*sure) co_return;
    co_await self->_sendCancel(id);
}

// One intent for each appointment, with nothing in it that varies between attempts: id 57 gives
// "appointment-cancel/57" every time. That is how a repeat, or a sheet opened later, finds the
// same kept entry.
QString AppointmentsSheetContent::cancelIntent(const QString& appointmentId) {
    return QStringLiteral("appointment-cancel/") + appointmentId;
}

// Without a store nothing counts as unknown. contains() is asked before state(), so a state is
// read only for an intent that is really kept.
bool AppointmentsSheetContent::cancelUnknown(const QString& appointmentId) const {
    const std::shared_ptr<MoneyIntentStore> store = m_container.read(moneyIntentsProvider);
    return store && store->contains(cancelIntent(appointmentId)) && MoneyIntentStore::unsettled(store->state(cancelIntent(appointmentId)));
}

// The cancellation may give money back (the gym's policy refunds it): one
// kept key, nothing shown cancelled before the backend said so, the sheet
// held open while it is on its way, and a lost answer is not known.
QCoro::Task<void> AppointmentsSheetContent::_sendCancel(QString id) {
    // Tested here and not only when the row is drawn: the question may have been open while
    // another one for the same appointment was confirmed, and the second must not send again.
    if (m_cancelling.contains(id) || cancelUnknown(id)) co_return;
    QPointer<AppointmentsSheetContent> self(this);
    core::ProviderContainer* c = &m_container;
    // The id goes in before rebuild(), which then draws this row's button without a handler. Both
    // come before the request, so no second click can slip in between.
    m_cancelling.insert(id);
    core::holdClose(this, true);
    rebuild();
    // send() is given the bare pointer, so this shared one must stay in the frame until the answer
    // is in.
    const std::shared_ptr<MoneyIntentStore> store = c->read(moneyIntentsProvider);
    QCoro::Task<money_intents::Answer> sending =
        money_intents::send(c->read(apiClientProvider), store.get(), QStringLiteral("POST"), ApiConfig::appointmentCancel(id), cancelIntent(id),
                            QJsonObject{{QStringLiteral("cancellation_reason"), QJsonValue(QJsonValue::Null)}});
    const money_intents::Answer answer = co_await std::move(sending);
    // The providers are refreshed before the test on self: a confirmed cancellation must reach the
    // other views even when this sheet is gone. That is also why the container's address was
    // copied before the wait.
    if (answer.confirmed()) {
        c->invalidate(appointmentsProvider);
        c->invalidate(clientDataProvider);
    } else {
        core::logLine(QStringLiteral("[Appointments] cancellation not confirmed: ") + answer.detail);
    }
    if (!self) co_return;
    self->m_cancelling.remove(id);
    // With two cancellations on their way, the first to end leaves one id in the set and the sheet
    // stays held for the second.
    core::holdClose(self, !self->m_cancelling.isEmpty());
    // The id is out of m_cancelling by now, so the redraw shows the settled state. Confirmed, the
    // row turns cancelled; unknown, it gets the box with "Verifica"; refused, its button works
    // again and the toast carries the detail. markCancelled redraws by itself, hence no rebuild()
    // in the first branch.
    if (answer.confirmed()) {
        self->markCancelled(id);
        showAppToast(self, AppLang::t(QStringLiteral("Appuntamento annullato")));
    } else if (answer.unknown()) {
        self->rebuild();
        showAppToast(self, AppLang::t(cancelUnknownText()), ToastOptions::errorIf(true));
    } else {
        self->rebuild();
        showAppToast(self, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), answer.detail}}), ToastOptions::errorIf(true));
    }
}

QString AppointmentsSheetContent::cancelUnknownText() {
    return QString::fromUtf8("Esito non confermato: l'annullamento potrebbe essere già registrato. Premi «Verifica» per saperlo "
                             "(non verrà rimborsato due volte).");
}

// Changes the status in the row already held instead of loading again, so the row stays in its
// place with a cancelled badge. An id that is no longer in the list changes nothing but still
// redraws.
void AppointmentsSheetContent::markCancelled(const QString& id) {
    for (bl::BookingRow& r : m_items) {
        if (r.id() != id) continue;
        r.source.insert(QStringLiteral("status"), QStringLiteral("canceled"));
        break;
    }
    rebuild();
}

// "Verifica": the upcoming appointments as the backend has them now. Gone
// from them, or shown cancelled, the cancellation took effect; still there
// and active, it did not, and "Annulla" sends it again with the same key.
QCoro::Task<void> AppointmentsSheetContent::_verifyCancel(QString id) {
    const QString intent = cancelIntent(id);
    // Only an unsettled cancellation can be checked, and only once at a time; a second click
    // during the read ends here.
    if (m_cancelling.contains(id) || !cancelUnknown(id)) co_return;
    QPointer<AppointmentsSheetContent> self(this);
    core::ProviderContainer* c = &m_container;
    const std::shared_ptr<MoneyIntentStore> store = c->read(moneyIntentsProvider);
    // A check uses the same set as a sending. While it runs the row's cancel button has no handler
    // and the box shows the check as in progress.
    m_cancelling.insert(id);
    rebuild();
    // Empty means the list could not be read, which is not the same as a "no". Only a read that
    // succeeded gives it a value, so a network failure is never taken for a cancelled appointment.
    std::optional<bool> stillActive;
    try {
        const std::shared_ptr<ClientService> service = c->read(clientServiceProvider);
        QCoro::Task<QJsonArray> reading = service->getAppointments();
        const QJsonArray upcoming = co_await std::move(reading);
        // Starts as false, so an appointment absent from the list counts as cancelled. With id 57
        // and a list of 55 and 60 it stays false; if 57 is there as "confirmed" it becomes true.
        stillActive = false;
        for (const QJsonValue& v : upcoming) {
            const QJsonObject o = v.toObject();
            if (appointmentRowText(o, L("id")) != id) continue;
            const QString status = appointmentRowText(o, L("status"));
            // Both spellings count as cancelled; markCancelled itself writes the one with a single
            // l.
            stillActive = status != QLatin1String("cancelled") && status != QLatin1String("canceled");
        }
    } catch (...) {
        core::logLine(QStringLiteral("[Appointments] verification not read: ") + http::errorTextForLog(std::current_exception()));
    }
    QString text;
    bool failed = false;
    bool cancelled = false;
    // Sent again meanwhile: only that sending settles it.
    if (stillActive && store->unknown(intent)) {
        if (*stillActive) {
            // The entry is marked, not resolved: the backend still has the appointment active, so
            // the client may send the cancellation again.
            store->markNotApplied(intent);
            text = AppLang::t(QStringLiteral("Verificato: l'appuntamento non risulta annullato. Puoi annullarlo di nuovo."));
        } else {
            // Settles the intent, so cancelUnknown is false from here on and the box is gone at
            // the next redraw.
            store->resolve(intent);
            cancelled = true;
            c->invalidate(appointmentsProvider);
            c->invalidate(clientDataProvider);
            text = AppLang::t(QStringLiteral("Verificato: l'appuntamento risulta annullato."));
        }
    } else {
        failed = true;
        text = AppLang::t(QStringLiteral("Verifica non riuscita: l'esito dell'annullamento è ancora non confermato. Riprova tra poco."));
    }
    // The store and the providers are up to date by this point, so a sheet closed during the check
    // loses only its redraw and its toast, not the outcome.
    if (!self) co_return;
    self->m_cancelling.remove(id);
    if (cancelled) self->markCancelled(id);
    else self->rebuild();
    showAppToast(self, text, ToastOptions::errorIf(failed));
}

// The box under a row whose cancellation was sent and not confirmed.
QWidget* AppointmentsSheetContent::_cancelUnknownBox(const QString& id) {
    auto* box = new TintedBox({.fill = colors::withAlpha(ClientColors::warning(), 0.12),
                               .border = colors::withAlpha(ClientColors::warning(), 0.45),
                               .borderWidth = 1,
                               .radius = 10});
    box->setObjectName(QStringLiteral("appointmentCancelUnconfirmed"));
    auto* v = ui::vbox({});
    v->addWidget(booking_ui::label(AppLang::t(money_intents::unknownTitle()), ui::TextStyle::of(13, 800, ClientColors::textPrimary()),
                                   QStringLiteral("appointmentCancelUnconfirmedTitle")));
    v->addSpacing(px(2));
    v->addWidget(booking_ui::wrapped(AppLang::t(QString::fromUtf8("L'annullamento potrebbe essere già registrato, con il suo rimborso: "
                                                                  "«Verifica» controlla i tuoi appuntamenti.")),
                                     ui::TextStyle::of(12, 500, ClientColors::textSecondary()), QStringLiteral("appointmentCancelUnconfirmedText")));
    v->addSpacing(px(6));
    QPointer<AppointmentsSheetContent> self(this);
    // Read once, when the box is built. The label and the enabled state follow a check only
    // because _verifyCancel rebuilds the list after adding the id and again after removing it.
    const bool busy = m_cancelling.contains(id);
    auto* verify = new AppActionButton(AppLang::t(busy ? QString::fromUtf8("Verifica in corso…") : money_intents::verifyLabel()),
                                       [self, id] {
                                           if (self) self->_verifyCancel(id);
                                       },
                                       AppActionVariant::primary);
    verify->setObjectName(QStringLiteral("appointmentCancelVerify"));
    verify->setEnabledOverride(!busy);
    v->addWidget(verify, 0, Qt::AlignLeft);
    box->setLayout(ui::padding(v, 12, 10));
    return box;
}

// The row's own reason comes first, with a general sentence when it is empty. The dialog only
// informs: its answer is dropped and nothing is sent.
QCoro::Task<void> AppointmentsSheetContent::_showCancelBlockedDialog(QJsonObject row) {
    QString reason = appointmentRowText(row, L("cancel_blocked_reason"));
    if (reason.isEmpty()) reason = AppLang::t(QStringLiteral("Questo appuntamento non può più essere annullato."));
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    ui::spacing(column, 10);
    column->addWidget(appointmentNoteBox(ClientColors::danger(), QStringLiteral("exclamation-circle"), reason,
                                         ClientColors::textPrimary(), QStringLiteral("cancelBlockedReason")));
    column->addWidget(booking_ui::wrapped(
        QStringLiteral("La nostra politica permette ai clienti di annullare entro 7 giorni dalla prenotazione, e fino a 1 giorno "
                       "prima dell'appuntamento. Se hai bisogno di aiuto, contatta direttamente la palestra."),
        ui::TextStyle::of(12, 500, ClientColors::textSecondary()), QStringLiteral("cancelBlockedPolicy")));
    AppDialogOptions<bool> options;
    // The button's handler keeps its own copy of the route, because it runs long after this
    // builder has returned.
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* ok = new AppActionButton(AppLang::t(QStringLiteral("Ho capito")), [route] { route.pop(true); });
        ok->setObjectName(QStringLiteral("cancelBlockedOk"));
        return QList<QWidget*>{ok};
    };
    const QString title = AppLang::t(QStringLiteral("Cancellazione non disponibile"));
    co_await showAppDialog<bool>(this, title, content, options);
}

// The answer is empty when the dialog closes without a choice. No member is touched after the
// wait, as the sheet may be gone by then; the caller has to test that itself.
QCoro::Task<std::optional<bool>> AppointmentsSheetContent::askCancelBooking(QString question) {
    auto* text = booking_ui::wrapped(question, ui::TextStyle::of(14, 500, ClientColors::textSecondary()), QStringLiteral("cancelQuestion"));
    AppDialogOptions<bool> options;
    options.actionsBuilder = booking_ui::cancelQuestionActions();
    const QString title = AppLang::t(QStringLiteral("Annulla prenotazione"));
    const std::optional<bool> answer = co_await showAppDialog<bool>(this, title, text, options);
    co_return answer;
}

// The booking is cancelled by its facility_booking_id, not by the row's id, which serves only to
// find the row in the list. Without that value there is nothing to send, so no question is asked.
QCoro::Task<void> AppointmentsSheetContent::_cancelFacilityBooking(QJsonObject row) {
    const QString bookingId = appointmentRowText(row, L("facility_booking_id"));
    if (bookingId.isEmpty()) co_return;
    QString subject = appointmentRowText(row, L("session_type"));
    if (subject.isEmpty()) subject = AppLang::t(QStringLiteral("questa struttura"));
    const QString question = AppLang::tArgs(QStringLiteral("Vuoi annullare la prenotazione di {s}?"), {{QStringLiteral("s"), subject}});
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // The call owns the service and the id, so it can still run when the sheet has closed.
    RemoveCall call = [service, bookingId]() -> QCoro::Task<void> { co_await service->cancelFacilityBooking(bookingId); };
    co_await cancelRemovedRow(row, question, std::move(call), false);
}

QCoro::Task<void> AppointmentsSheetContent::_cancelCourseBooking(QJsonObject row) {
    const std::optional<double> lesson = models::read::decimal(row.value(L("lesson_id")));
    // Turning NaN or an infinity into an integer is undefined in C++, so these are stopped before
    // the cast along with a missing id. A lesson read as 42.0 becomes 42.
    if (!lesson || !std::isfinite(*lesson)) co_return;
    const qint64 lessonId = qint64(std::trunc(*lesson));
    QString subject = appointmentRowText(row, L("session_type"));
    if (subject.isEmpty()) subject = AppLang::t(QStringLiteral("questo corso"));
    const QString question = AppLang::tArgs(QStringLiteral("Vuoi annullare la prenotazione a {s}?"), {{QStringLiteral("s"), subject}});
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    RemoveCall call = [service, lessonId]() -> QCoro::Task<void> { co_await service->cancelLessonEnrollment(lessonId); };
    co_await cancelRemovedRow(row, question, std::move(call), true);
}

// Shared by courses and facilities: asks, takes the row out, runs the call, and puts the row back
// if it throws. The call is a parameter by value so that it lives in this coroutine's frame: the
// lambdas passed in are coroutines that read their captures while they run.
QCoro::Task<void> AppointmentsSheetContent::cancelRemovedRow(QJsonObject row, QString question, RemoveCall call, bool course) {
    QPointer<AppointmentsSheetContent> self(this);
    const std::optional<bool> sure = co_await askCancelBooking(question);
    if (!self || !sure || !*sure) co_return;
    // The row goes at once; the toast waits for the server, so an offline
    // client is never told a booking is cancelled when it is not.
    const QString id = appointmentRowText(row, L("id"));
    // Keeps the position together with a copy of the row, which is all that is needed to undo the
    // removal. It stays empty if the list no longer had the row when the answer came.
    std::optional<std::pair<qsizetype, bl::BookingRow>> removed;
    for (qsizetype i = 0; i < self->m_items.size(); ++i) {
        if (self->m_items.at(i).id() != id) continue;
        removed = std::make_pair(i, self->m_items.at(i));
        self->m_items.removeAt(i);
        break;
    }
    self->rebuild();
    // Taken while the sheet is known to be there; the lines after the call use it without going
    // through self. The container therefore has to outlive the request.
    core::ProviderContainer& c = self->m_container;
    try {
        co_await call();
        c.invalidate(clientDataProvider);
        // Only a course booking also makes the appointments read again; a facility booking
        // refreshes the client data alone.
        if (course) c.invalidate(appointmentsProvider);
        if (self) showAppToast(self, AppLang::t(QStringLiteral("Prenotazione annullata")));
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Appointments] booking not cancelled: ") + QString::fromUtf8(e.what()));
        // With the sheet gone, or no row taken out, there is nothing to put back and no toast is
        // shown; the log line is the only trace.
        if (!self || !removed) co_return;
        // The list may have become shorter during the call, and inserting past its end is not
        // allowed. A row taken from position 4 when only 3 rows are left goes in at 3, the end;
        // otherwise it returns to its old place.
        self->m_items.insert(std::min(removed->first, self->m_items.size()), removed->second);
        self->rebuild();
        showAppToast(self, AppLang::t(QStringLiteral("Impossibile annullare. Riprova.")), ToastOptions::errorIf(true));
    }
}

// --- opening --------------------------------------------------------------------------

QCoro::Task<void> showAppointmentsSheet(QWidget* context, core::ProviderContainer& container) {
    // Without a widget to open over, the call ends quietly and no sheet is built.
    if (!context) co_return;
    // The builder captures this address and the sheet keeps a reference to the same container, so
    // the container must live at least as long as the sheet.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c](const DialogRoute<bool>&) {
        return new AppointmentsSheetContent(*c);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.extent = SheetExtent{0.70, 0.40, 0.90};
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 620;
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}
