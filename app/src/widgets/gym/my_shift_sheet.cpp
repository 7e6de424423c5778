// The sheet of one of the worker's own shifts: its day, times and note, the
// status of its change request (a pending one can be withdrawn), and on an
// upcoming shift without a pending request the two ways to ask for a
// change: a swap with a colleague of the shift's gym, or an absence.

#include "widgets/gym/my_shifts_card.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/member_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "providers/staff_data_providers.h"
#include "services/staff_service.h"
#include "utils/person_name.h"
#include "widgets/app_button.h"
#include "widgets/app_loader.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/booking/booking_parts.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/sheet_drag_handle.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;
namespace ms = my_shifts;

// Sky marks the swap and rose the absence, both on the two action buttons and on the form each one
// opens, so a change here keeps a button and its form in step.
constexpr QRgb kShiftSky = 0xFF38BDF8;
constexpr QRgb kShiftRose = 0xFFFB7185;
// Counted in QString units (UTF-16), so an emoji outside the basic plane uses two of the 300. The
// counter text and the clipping in _buildForm both read this constant.
constexpr int kShiftMessageMax = 300;

// A missing or null field becomes an empty string before json::textOf is asked, so callers can
// test isEmpty() for "not there". Ids are read through it too and are compared as text.
QString shiftSheetText(const QJsonObject& m, L key) {
    const QJsonValue v = m.value(key);
    if (v.isUndefined() || v.isNull()) return QString();
    return json::textOf(v);
}

// The text form of an error as the friendly message reads it: the error's
// own text and the body of the server's reply, where its "detail" is.
QString shiftErrorText(const std::exception& e) {
    QString text = QString::fromUtf8(e.what());
    if (const auto* http = dynamic_cast<const http::HttpError*>(&e)) {
        text = http->toString();
        // The reply's raw body is appended because ms::friendlyError searches this text for a
        // "detail" entry. An HttpError without a response, or another kind of exception, leaves
        // only the error's own words, and the search then normally ends in the generic message.
        if (http->response()) text += QLatin1Char(' ') + QString::fromUtf8(http->response()->bytes);
    }
    return text;
}

// A colleague's pill: the member colour, the initial in a small circle.
class ColleagueChip : public KitPressable {
public:
    // The colour is derived from the id and not from the name. The chip takes its selected state
    // once, at construction: choosing a colleague makes the sheet build new chips instead of
    // updating these.
    ColleagueChip(const QString& id, const QString& name, bool selected, std::function<void()> onTap)
        : m_name(name), m_color(memberColor(id)), m_selected(selected) {
        setOnPressed(std::move(onTap));
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(name);
        setObjectName(QStringLiteral("colleagueChip_") + id);
        // The name is measured in the same 12.5/700 style that paintEvent draws it in; change both
        // together or names get cut. With px() leaving values as they are, a name 60 wide gives a
        // chip of 60 + 44 = 104. The text then starts at 31.5 (0.5 inset, 7 margin, 18 circle, 6
        // gap) and has 68 to draw in, 8 more than it needs.
        const QFontMetricsF fm(ui::TextStyle::of(12.5, 700).font());
        setFixedSize(int(fm.horizontalAdvance(name)) + px(18 + 8 + 14 + 4), px(34));
    }
    bool isSelected() const { return m_selected; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it inside the
        // widget, where it isn't clipped.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = pxF(18);
        if (m_selected) {
            p.setPen(QPen(colors::withAlpha(m_color, 0.70), 1));
            p.setBrush(colors::withAlpha(m_color, 0.18));
        } else {
            p.setPen(QPen(ClientColors::fg(m_hovered ? 0.16 : 0.10), 1));
            p.setBrush(ClientColors::fg(m_hovered ? 0.07 : 0.04));
        }
        // The radius is held to half the height: a 34 high chip has a 33 high outline, so 16.5
        // wins over 18 and the ends are full half circles.
        p.drawRoundedRect(r, std::min(radius, r.height() / 2), std::min(radius, r.height() / 2));
        const QRectF circle(r.left() + pxF(7), r.center().y() - pxF(9), pxF(18), pxF(18));
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(m_color, 0.25));
        p.drawEllipse(circle);
        p.setPen(m_color);
        p.setFont(ui::TextStyle::of(9, 800).font());
        p.drawText(circle, Qt::AlignCenter, m_name.isEmpty() ? QStringLiteral("?") : m_name.left(1).toUpper());
        p.setPen(m_selected ? m_color : ClientColors::textSecondary());
        p.setFont(ui::TextStyle::of(12.5, 700).font());
        p.drawText(QRectF(circle.right() + pxF(6), r.top(), r.right() - circle.right() - pxF(10), r.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, m_name);
        // Drawn last and one pixel further in, so the keyboard focus ring lies over the fill and
        // stays apart from the outline that shows selection.
        if (hasFocus()) {
            p.setPen(QPen(AppColors::primary(), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.height() / 2, r.height() / 2);
        }
    }

private:
    QString m_name;
    QColor m_color;
    bool m_selected;
};

// A full-width tinted action ("Segnala assenza", "Chiedi cambio").
QWidget* shiftActionButton(const QString& label, const QColor& color, std::function<void()> onTap, const QString& name) {
    booking_ui::Tile::Look look;
    look.fill = colors::withAlpha(color, 0.14);
    look.hoverFill = colors::withAlpha(color, 0.22);
    look.border = colors::withAlpha(color, 0.50);
    look.radius = 10;
    auto* button = new booking_ui::Tile(look, std::move(onTap));
    button->setObjectName(name);
    button->setAccessibleName(label);
    auto* text = booking_ui::label(label, ui::TextStyle::of(13, 800, color));
    text->setAlignment(Qt::AlignCenter);
    button->setLayout(ui::padding(ui::hbox({ui::stretch(), text, ui::stretch()}), 10, 10));
    return button;
}

QString shiftFieldStyle() {
    // HexArgb writes the alpha as well, in the #AARRGGBB form that Qt style sheets read. The plain
    // name() would drop it and turn a translucent background opaque.
    const auto css = [](const QColor& c) { return c.name(QColor::HexArgb); };
    return QStringLiteral("QPlainTextEdit{background-color:%1;color:%2;border:none;border-radius:%3px;padding:%4px;}")
        .arg(css(ClientColors::fg(0.05)), css(ClientColors::textPrimary()), QString::number(px(10)), QString::number(px(8)));
}

}  // namespace

// Keeps its own copy of the shift and the colleagues, so a refetch of the list while the sheet is
// open doesn't change what it shows. The container is held by reference and has to outlive the
// sheet. rebuild() comes last because it fills m_column.
MyShiftSheet::MyShiftSheet(core::ProviderContainer& container, QJsonObject shift, QList<QJsonObject> colleagues, QWidget* parent)
    : QWidget(parent), m_container(container), m_shift(std::move(shift)), m_colleagues(std::move(colleagues)) {
    setObjectName(QStringLiteral("myShiftSheet"));
    m_column = new QVBoxLayout(this);
    ui::padding(m_column, 20, 6, 20, 20);
    m_column->setSpacing(0);
    rebuild();
}

// The editor exists only while the form is shown. Without it the answer is m_typed, the text saved
// when the form was last taken down.
QString MyShiftSheet::message() const { return m_message ? m_message->toPlainText() : m_typed; }

// Switches between the two action buttons (no mode) and the form for "absence" or "swap". The
// typed text is saved first because rebuild() drops the editor; it survives a cancel and also a
// change from one kind of request to the other. The chosen partner is kept as well.
void MyShiftSheet::setMode(std::optional<QString> mode) {
    if (m_message) m_typed = m_message->toPlainText();
    m_mode = std::move(mode);
    rebuild();
}

// Saves the message before rebuilding, as setMode does; otherwise a tap on a colleague would empty
// the field. The rebuild is what moves the highlight and enables the send button.
void MyShiftSheet::choosePartner(const QString& id) {
    if (m_message) m_typed = m_message->toPlainText();
    m_partnerId = id;
    rebuild();
}

void MyShiftSheet::closeSheet() { OverlayRoute::pop(this); }

// Recreates the whole content from m_shift, m_mode, m_partnerId, m_typed and m_busy. Whoever calls
// it must have stored the editor's text in m_typed beforehand, since the editor goes with the old
// content.
void MyShiftSheet::rebuild() {
    ui::clear(m_column);
    // The old editor was in the column just cleared, so the pointer is reset before anything can
    // read it through message(). _buildForm sets it again if the form is shown.
    m_message = nullptr;
    m_column->addWidget(sheetDragHandle(this), 0, Qt::AlignHCenter);
    m_column->addSpacing(px(12));
    m_column->addWidget(ui::text(AppLang::t(QStringLiteral("Dettagli turno")), ui::TextStyle::of(17, 800, ClientColors::textPrimary())));
    m_column->addSpacing(px(8));
    auto* date = ui::text(ms::dateLabel(shiftSheetText(m_shift, L("date"))), ui::TextStyle::of(14, 800, ClientColors::textPrimary()));
    date->setObjectName(QStringLiteral("myShiftDate"));
    m_column->addWidget(date);
    m_column->addSpacing(px(4));
    auto* timeRow = ui::hbox({booking_ui::icon(QStringLiteral("clock"), 13, ClientColors::textSecondary()), ui::gap(6),
                              booking_ui::wrapped(ms::window(m_shift), ui::TextStyle::of(13, 500, ClientColors::textPrimary()),
                                                  QStringLiteral("myShiftTime"))});
    if (m_shift.value(L("is_recurring")).toBool())
        ui::add(timeRow, {ui::gap(8), booking_ui::label(AppLang::t(QStringLiteral("Ricorrente")), ui::TextStyle::of(11, 600, ClientColors::textTertiary()),
                                                         QStringLiteral("myShiftRecurring"))});
    timeRow->addStretch(1);
    m_column->addLayout(timeRow);
    // Trimmed before the test, so a note of spaces only takes no room.
    const QString note = shiftSheetText(m_shift, L("note")).trimmed();
    if (!note.isEmpty()) {
        m_column->addSpacing(px(6));
        m_column->addWidget(booking_ui::wrapped(AppLang::t(QStringLiteral("Nota")) + QStringLiteral(": ") + note,
                                                ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()), QStringLiteral("myShiftNote")));
    }
    m_column->addSpacing(px(16));

    const QJsonObject request = m_shift.value(L("request")).toObject();
    // Without a request, toObject() yields an empty object, the status reads as empty and pending
    // is false.
    const bool pending = shiftSheetText(request, L("status")) == QLatin1String("pending");
    const std::optional<ms::RequestBadge> badge = ms::requestBadge(m_shift);
    if (badge) m_column->addWidget(_statusBox(*badge, pending));
    // A pending request shows only its status box, so a second one can't be started beside it. An
    // approved or rejected one on an upcoming shift shows the box and, below it, the ways to ask
    // again. A past shift shows the box at most.
    if (ms::isUpcoming(m_shift, core::currentDate()) && !pending) {
        if (badge) m_column->addSpacing(px(12));
        m_column->addWidget(m_mode ? _buildForm() : _buildActions());
    }
    m_column->addStretch(1);
}

// `withdrawable` is true just for a pending request and adds the waiting line and the withdraw
// button. A kind other than "swap" is worded as an absence.
QWidget* MyShiftSheet::_statusBox(const ms::RequestBadge& badge, bool withdrawable) {
    const QJsonObject request = m_shift.value(L("request")).toObject();
    QWidget* box = booking_ui::box(colors::withAlpha(badge.color, 0.10), colors::withAlpha(badge.color, 0.40), 12);
    box->setObjectName(QStringLiteral("myShiftRequestBox"));
    QString first;
    if (shiftSheetText(request, L("kind")) == QLatin1String("swap")) {
        // The colleague by name: the request's own, else the colleague list's, the login name only without either.
        QString who = person_name::firstText(request, {L("target_name")});
        const QString login = shiftSheetText(request, L("target_username"));
        // Testing who.isEmpty() in the loop makes the first colleague with a usable name win. For
        // example, with no target_name and the login "staff2", a colleague whose username is
        // "staff2" and whose name is "Sara" gives "Cambio con Sara"; with no such colleague it
        // reads "Cambio con staff2", and with no login either "Cambio con ?".
        for (const QJsonObject& c : m_colleagues)
            if (who.isEmpty() && !login.isEmpty() && shiftSheetText(c, L("username")) == login) who = person_name::firstText(c, {L("name")});
        if (who.isEmpty()) who = login.isEmpty() ? QStringLiteral("?") : login;
        first = AppLang::tArgs(QStringLiteral("Cambio con {n}"), {{QStringLiteral("n"), who}});
    } else {
        first = AppLang::t(QStringLiteral("Assenza"));
    }
    first += QStringLiteral(" · ") + badge.label;
    auto* texts = ui::vbox({booking_ui::wrapped(first, ui::TextStyle::of(13, 800, badge.color), QStringLiteral("myShiftRequestText"))});
    auto* row = ui::hbox({});
    row->addLayout(texts, 1);
    if (withdrawable) {
        ui::add(texts, {ui::gap(2), booking_ui::label(AppLang::t(QStringLiteral("Richiesta in attesa di risposta")),
                                                      ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()),
                                                      QStringLiteral("myShiftRequestWaiting"))});
        auto* withdraw = new AppActionButton(AppLang::t(QStringLiteral("Annulla richiesta")), [this] { _withdraw(); });
        withdraw->setObjectName(QStringLiteral("myShiftWithdraw"));
        // The button is created anew by each rebuild, so its disabled and spinning state has to be
        // set from m_busy here; _withdraw just sets the flag and rebuilds.
        withdraw->setEnabledOverride(!m_busy);
        if (m_busy) withdraw->setBusy(true);
        row->addSpacing(px(8));
        row->addWidget(withdraw, 0, Qt::AlignVCenter);
    }
    box->setLayout(ui::padding(row, 14, 12));
    return box;
}

// Both buttons only set the mode. Nothing is sent until the form that replaces them is submitted.
QWidget* MyShiftSheet::_buildActions() {
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("myShiftActions"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(booking_ui::wrapped(AppLang::t(QStringLiteral("Non puoi coprire questo turno? Avvisa chi gestisce i turni.")),
                                          ui::TextStyle::of(12.5, 500, ClientColors::textSecondary())));
    column->addSpacing(px(10));
    auto* row = new QHBoxLayout();
    row->setSpacing(px(10));
    row->addWidget(shiftActionButton(AppLang::t(QStringLiteral("Segnala assenza")), QColor::fromRgba(kShiftRose),
                                     [this] { setMode(QStringLiteral("absence")); }, QStringLiteral("myShiftAbsence")),
                   1);
    row->addWidget(shiftActionButton(AppLang::t(QStringLiteral("Chiedi cambio")), QColor::fromRgba(kShiftSky),
                                     [this] { setMode(QStringLiteral("swap")); }, QStringLiteral("myShiftSwap")),
                   1);
    column->addLayout(row);
    return holder;
}

// Needs m_mode to be set, which rebuild() checks. The colleague picker is added for "swap"; the
// message field, counter, cancel and send are common to both kinds.
QWidget* MyShiftSheet::_buildForm() {
    const bool swap = m_mode == QStringLiteral("swap");
    const QColor color = QColor::fromRgba(swap ? kShiftSky : kShiftRose);
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("myShiftForm"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ui::text(AppLang::t(swap ? QStringLiteral("Chiedi cambio") : QStringLiteral("Segnala assenza")),
                               ui::TextStyle::of(14, 800, color)));
    column->addSpacing(px(10));
    if (swap) {
        column->addWidget(ui::text(AppLang::t(QStringLiteral("Chi copre il turno")), ui::TextStyle::of(12, 600, ClientColors::textSecondary())));
        column->addSpacing(px(8));
        // Only colleagues who may work at the shift's gym are offered. With none, a line says so,
        // and unless a partner is already chosen sending stays disabled.
        const QList<QJsonObject> partners = ms::partners(m_shift, m_colleagues);
        if (partners.isEmpty()) {
            auto* none = ui::text(AppLang::t(QStringLiteral("Nessun collega disponibile")), ui::TextStyle::of(12.5, 500, ClientColors::textTertiary()));
            none->setObjectName(QStringLiteral("myShiftNoColleague"));
            column->addWidget(none);
        } else {
            auto* chips = new QWidget();
            auto* wrap = new WrapLayout(px(8), px(8), chips);
            // The chips' callbacks go through a QPointer, so a tap delivered after the sheet is
            // gone does nothing.
            QPointer<MyShiftSheet> self(this);
            for (const QJsonObject& c : partners) {
                const QString id = shiftSheetText(c, L("id"));
                const QString name = person_name::of(c);
                wrap->addWidget(new ColleagueChip(id, name, m_partnerId == id, [self, id] {
                    if (self) self->choosePartner(id);
                }));
            }
            column->addWidget(chips);
        }
        column->addSpacing(px(12));
    }
    // Created without a parent; adding it to the column's layout hands it to the holder, which
    // then owns it.
    m_message = new QPlainTextEdit();
    m_message->setObjectName(QStringLiteral("myShiftMessage"));
    m_message->setPlaceholderText(AppLang::t(QStringLiteral("Messaggio (facoltativo)")));
    m_message->setStyleSheet(shiftFieldStyle());
    QFont font = m_message->font();
    font.setPixelSize(px(13.5));
    m_message->setFont(font);
    m_message->setTabChangesFocus(true);
    // Two lines of text plus 20 for the frame: the style sheet's padding takes 8 above and 8
    // below, leaving 4 spare.
    m_message->setFixedHeight(QFontMetrics(font).lineSpacing() * 2 + px(20));
    // Restored before textChanged is connected, so the handler doesn't run for it; that is why the
    // counter gets its first text by hand.
    m_message->setPlainText(m_typed);
    auto* counter = ui::text(QString(), ui::TextStyle::of(11, 500, ClientColors::textTertiary()));
    counter->setObjectName(QStringLiteral("myShiftCounter"));
    counter->setAlignment(Qt::AlignRight);
    counter->setText(QStringLiteral("%1/%2").arg(m_typed.size()).arg(kShiftMessageMax));
    // The handler captures this form's own editor instead of reading m_message, which changes with
    // each rebuild.
    QPlainTextEdit* field = m_message;
    connect(field, &QPlainTextEdit::textChanged, counter, [field, counter] {
        const QString text = field->toPlainText();
        // Text over the limit is cut from the end, wherever the typing took place. Pasting up to
        // 305 characters keeps the first 300 and moves the cursor from 305 to 300; typing a
        // character at position 10 of a full field drops the last one and leaves the cursor at 11.
        // setPlainText puts the cursor at the start, hence the move back. It also fires
        // textChanged again, and that nested call writes "300/300", so this one just returns.
        if (text.size() > kShiftMessageMax) {
            QTextCursor cursor = field->textCursor();
            const int position = std::min(cursor.position(), kShiftMessageMax);
            field->setPlainText(text.left(kShiftMessageMax));
            cursor = field->textCursor();
            cursor.setPosition(position);
            field->setTextCursor(cursor);
            return;
        }
        counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kShiftMessageMax));
    });
    column->addWidget(m_message);
    column->addSpacing(px(2));
    column->addWidget(counter);
    column->addSpacing(px(8));

    auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [this] { setMode(std::nullopt); });
    cancel->setObjectName(QStringLiteral("myShiftFormCancel"));
    cancel->setEnabledOverride(!m_busy);
    // An absence can be sent at once and a swap needs a chosen partner. _send repeats these
    // conditions, so a call that doesn't come from the button is held to them too.
    const bool canSend = !m_busy && (!swap || m_partnerId.has_value());
    booking_ui::Tile::Look look;
    // Three looks: full colour when sending is possible, full colour under the spinner while a
    // request runs, and 35% when a swap still lacks its partner.
    look.fill = canSend || m_busy ? color : colors::withAlpha(color, 0.35);
    look.hoverFill = canSend ? color.lighter(110) : look.fill;
    look.radius = 10;
    // Stays empty when sending isn't possible, so the tile is built without an action.
    std::function<void()> send;
    if (canSend) send = [this] { _send(); };
    auto* sendButton = new booking_ui::Tile(look, send);
    sendButton->setObjectName(QStringLiteral("myShiftSend"));
    sendButton->setProperty("sendEnabled", canSend);
    sendButton->setAccessibleName(AppLang::t(QStringLiteral("Invia richiesta")));
    QWidget* inside = m_busy ? static_cast<QWidget*>(new AppLoader(nullptr, 18))
                             : booking_ui::label(AppLang::t(QStringLiteral("Invia richiesta")), ui::TextStyle::of(13, 800, QColor(Qt::white)));
    sendButton->setLayout(ui::padding(ui::hbox({ui::stretch(), inside, ui::stretch()}), 16, 9));
    column->addLayout(ui::hbox({cancel, ui::stretch(), sendButton}));
    return holder;
}

// Sends the request shown in the form, then closes the sheet on success or brings the form back on
// failure. Everything needed after the wait is copied into locals first, because the user may
// close the sheet meanwhile and `this` would be gone.
QCoro::Task<void> MyShiftSheet::_send() {
    if (m_busy || !m_mode || (*m_mode == QLatin1String("swap") && !m_partnerId)) co_return;
    QPointer<MyShiftSheet> self(this);
    const QString kind = *m_mode;
    const QString messageText = message().trimmed();
    // A partner picked earlier stays in m_partnerId after a change to "absence", so the target is
    // passed only for a swap.
    const std::optional<QString> target = kind == QLatin1String("swap") ? m_partnerId : std::nullopt;
    const QString shiftId = shiftSheetText(m_shift, L("id"));
    // Must come before rebuild(), which drops the editor. The untrimmed text is kept, so after a
    // failure the field shows exactly what was typed, although the trimmed form was sent.
    m_typed = message();
    m_busy = true;
    rebuild();
    // From the co_await on, the container is reached through this local and not through
    // m_container, which belongs to a sheet that may no longer exist. The shared_ptr likewise
    // keeps the service alive during the call.
    core::ProviderContainer& c = m_container;
    std::shared_ptr<StaffService> service = c.read(staffServiceProvider);
    try {
        co_await service->requestShiftChange(shiftId, kind, messageText, target);
        // Invalidated before the check on `self`: the request has been accepted, so the shifts
        // have to be read again even if the sheet was closed during the wait.
        c.invalidate(myUpcomingShiftsProvider);
        if (!self) co_return;
        // The window is taken while the sheet is still in it; the toast needs a widget that stays
        // after closeSheet().
        QWidget* window = self->window();
        self->closeSheet();
        showAppToast(window, AppLang::t(QStringLiteral("Richiesta inviata")));
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Shifts] request not sent: ") + QString::fromUtf8(e.what()));
        if (!self) co_return;
        // Only the failure path clears the flag, since success closes the sheet. The rebuild
        // brings back the editor with m_typed and the chosen partner, ready for another try.
        self->m_busy = false;
        self->rebuild();
        showAppToast(self, ms::friendlyError(shiftErrorText(e)), ToastOptions::errorIf(true));
    }
}

// Follows the same steps as _send: guard, copy, busy, wait, invalidate, close. There is no text to
// save, because its button shows only for a pending request and the form is never shown with one.
// Without a request id it does nothing.
QCoro::Task<void> MyShiftSheet::_withdraw() {
    const QString requestId = shiftSheetText(m_shift.value(L("request")).toObject(), L("id"));
    if (m_busy || requestId.isEmpty()) co_return;
    QPointer<MyShiftSheet> self(this);
    m_busy = true;
    rebuild();
    core::ProviderContainer& c = m_container;
    std::shared_ptr<StaffService> service = c.read(staffServiceProvider);
    try {
        co_await service->withdrawShiftRequest(requestId);
        c.invalidate(myUpcomingShiftsProvider);
        if (!self) co_return;
        QWidget* window = self->window();
        self->closeSheet();
        showAppToast(window, AppLang::t(QStringLiteral("Richiesta ritirata")));
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Shifts] request not withdrawn: ") + QString::fromUtf8(e.what()));
        if (!self) co_return;
        self->m_busy = false;
        self->rebuild();
        showAppToast(self, ms::friendlyError(shiftErrorText(e)), ToastOptions::errorIf(true));
    }
}

// The list and the shift are taken by value because a coroutine may outlive its caller's
// arguments; the container is only referred to and must last until the sheet has closed. A null
// context ends it at once.
QCoro::Task<void> showMyShiftSheet(QWidget* context, core::ProviderContainer& container, QList<QJsonObject> colleagues,
                                   QJsonObject shift) {
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    // The builder copies what it needs, so it doesn't depend on this call's parameters. The
    // route's bool result isn't used: the sheet reports its outcome through the invalidated
    // provider and a toast.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, colleagues, shift](const DialogRoute<bool>&) {
        return new MyShiftSheet(*c, shift, colleagues);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 520;
    const QColor background = ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}
