/*
 * Lets a trainer assign a workout or a split to a client from a given day. The entry points at the
 * end each fill an AssignDialogSetup with texts, clients and callbacks and pass it to
 * showAssignToClientDialog, which shows the form with its two buttons. Form and buttons share one
 * AssignState: the form writes client, date and weeks into it, and the confirm button reads them.
 * On confirm, beforeAssign asks the sharing question and stores its extras, then sendAssignment
 * merges those into the request body. The dialog closes with true only after that request
 * succeeded; the success toast and onAssigned follow the closing.
 */
#include "screens/trainer/assign_workout_dialog.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sounds.h"
#include "widgets/app_toast.h"
#include "widgets/builder_paint.h"
#include "widgets/date_picker.h"
#include "widgets/library/exercise_share_consent.h"
#include "widgets/focus_ring.h"
#include "widgets/layout.h"
#include "widgets/initial_avatar.h"
#include "widgets/library/library_form_fields.h"
#include "widgets/overlay_host.h"
#include "widgets/search_field.h"
#include "utils/date_format_pref.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace assign_dialog_detail {

using L = QLatin1StringView;

// What one opening of the dialog holds.
struct AssignState {
    // Empty until a row is tapped, or preset from fixedClient before the form is built.
    std::optional<TrainerClient> selected;
    // Starts as the current moment and becomes midnight of the chosen day once a date is picked.
    // The request bodies use only its date part.
    QDateTime start = core::currentDateTime();
    // Also handed to the callbacks of a workout, which ignore it.
    int weeks = 4;
    QString query;
    // True from the press on confirm until the attempt fails or is declined. It stays true after a
    // success, so a further press while the dialog closes sends nothing.
    bool busy = false;
};

// One client of the picker: avatar, name, a check mark while selected.
class ClientPickRow : public QWidget {
public:
    // The row keeps no reference to the client: it copies name and id into its widgets, and onTap
    // carries whatever else a tap needs.
    ClientPickRow(const TrainerClient& client, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("assignClient_") + client.id);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(px(44));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(10), 0, px(12), 0);
        row->setSpacing(px(10));
        m_avatar = new InitialAvatar(client.name, 28, ClientColors::fg(0.08), ClientColors::textPrimary(), this);
        row->addWidget(m_avatar);
        m_name = ui::text(client.name, ui::TextStyle::of(13.5, 500, ClientColors::textPrimary()), this);
        m_name->setMinimumWidth(px(40));
        // Mouse events over the name go to the row below it, so the text is part of the clickable
        // area.
        m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_name, 1);
        m_check = new AppGlyphIcon(AppIcons::tickCircle, 18, AppColors::primary(), this);
        m_check->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_check);
        // Has to come last, because setSelected dereferences m_avatar, m_name and m_check, which
        // have no value before they are created above.
        setSelected(false);
    }
    // Changes the look only and never calls onTap, so AssignForm::refresh can call it on every row
    // without starting another refresh.
    void setSelected(bool selected) {
        m_selected = selected;
        m_check->setVisible(selected);
        ui::TextStyle::of(13.5, selected ? 700 : 500, selected ? AppColors::primary() : ClientColors::textPrimary()).apply(m_name);
        m_avatar->setFill(selected ? builder_paint::withAlpha(AppColors::primary(), 0.25) : ClientColors::fg(0.08));
        update();
    }
    bool isSelected() const { return m_selected; }
    QString name() const { return m_name->text(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Qt::transparent;
        // Selection wins over hover: a selected row keeps its tint when the mouse is over it.
        if (m_selected) fill = builder_paint::withAlpha(AppColors::primary(), 0.12);
        else if (underMouse()) fill = ClientColors::fg(0.05);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), pxF(10), pxF(10));
        focus_ring::paintIfVisible(p, this, pxF(10));
    }
    bool event(QEvent* e) override {
        // The fill depends on underMouse(), so entering and leaving ask for a repaint. The event
        // still goes on to the base class, which dispatches it to the other handlers.
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
        return QWidget::event(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acts on release and only inside the row, so dragging off the row before letting go
        // cancels the tap.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Return, Enter and Space do the same as a click. Other keys go to the base class, which
        // leaves them unaccepted so that they reach the parent widgets.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && m_onTap) m_onTap();
        else QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override { focus_ring::noteFocus(this, e); }
    void focusOutEvent(QFocusEvent* e) override { focus_ring::noteFocus(this, e); }

private:
    std::function<void()> m_onTap;
    InitialAvatar* m_avatar;
    QLabel* m_name;
    AppGlyphIcon* m_check;
    bool m_selected = false;
};

QLabel* caption(const QString& text, QWidget* parent) {
    return ui::text(text, ui::TextStyle::of(12, 700, ClientColors::textSecondary()), parent);
}

// A label on the left and a control on the right.
QHBoxLayout* fieldRow(QLabel* label, QWidget* control) {
    // Created without a parent. The caller passes it to addLayout, which takes ownership and makes
    // label and control children of the widget that holds the layout.
    auto* row = new QHBoxLayout();
    row->setSpacing(px(12));
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(control);
    return row;
}

// The dialog's content: header, date, weeks, client picker. Rebuilt in
// place from the shared state on every change.
class AssignForm : public QWidget {
public:
    // Creates the widgets once; later changes go through refresh, which updates them in place. A
    // section that the setup does not ask for is never created and its pointers stay null, which
    // is what refresh tests. The context is used only to measure the window.
    AssignForm(const AssignDialogSetup& setup, std::shared_ptr<AssignState> state, QWidget* context)
        : m_setup(setup), m_state(std::move(state)) {
        setObjectName(QStringLiteral("assignForm"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(px(14));

        auto* header = new QWidget(this);
        header->setObjectName(QStringLiteral("assignHeader"));
        auto* headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(px(12), px(12), px(12), px(12));
        headerRow->setSpacing(px(12));
        // The selector by object name keeps the background and the radius off the header's
        // children. HexArgb writes the alpha too, so a translucent colour is not flattened.
        header->setStyleSheet(QStringLiteral("#assignHeader { background: %1; border-radius: %2px; }")
                                  .arg(ClientColors::fg(0.04).name(QColor::HexArgb))
                                  .arg(px(14)));
        auto* tile = new QWidget(header);
        tile->setFixedSize(px(40), px(40));
        tile->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                                .arg(builder_paint::withAlpha(AppColors::primary(), 0.16).name(QColor::HexArgb))
                                .arg(px(10)));
        auto* tileRow = new QHBoxLayout(tile);
        tileRow->setContentsMargins(0, 0, 0, 0);
        if (setup.isSplit) tileRow->addWidget(new AppGlyphIcon(AppIcons::calendar, 20, AppColors::primary(), tile), 0, Qt::AlignCenter);
        else tileRow->addWidget(builder_paint::dumbbellMark(AppColors::primary(), tile), 0, Qt::AlignCenter);
        headerRow->addWidget(tile, 0, Qt::AlignTop);
        auto* headerTexts = new QVBoxLayout();
        headerTexts->setSpacing(px(2));
        m_planName = ui::text(setup.planName, ui::TextStyle::of(15, 800, ClientColors::textPrimary()), header);
        m_planName->setObjectName(QStringLiteral("assignPlanName"));
        m_planName->setWordWrap(true);
        // Room for two lines of the wrapped name plus a small margin; a longer name is cut off
        // instead of pushing the form down.
        m_planName->setMaximumHeight(QFontMetrics(m_planName->font()).lineSpacing() * 2 + px(2));
        headerTexts->addWidget(m_planName);
        if (setup.fixedClient) {
            QLabel* to = ui::text(AppLang::tArgs(QStringLiteral("a {c}"), {{QStringLiteral("c"), setup.fixedClient->name}}),
                                  ui::TextStyle::of(13, 500, ClientColors::textSecondary()), header);
            to->setObjectName(QStringLiteral("assignFixedClient"));
            headerTexts->addWidget(to);
        }
        headerRow->addLayout(headerTexts, 1);
        column->addWidget(header);

        // Has no parent yet and no text: the layout of fieldRow adopts it when added to the
        // column, and refresh sets the label.
        m_dateButton = new AppActionButton(QString(), [this] { pickDate(); });
        m_dateButton->setObjectName(QStringLiteral("assignDate"));
        m_dateButton->setIcon(AppIcons::calendar);
        column->addLayout(fieldRow(caption(setup.withWeeks ? AppLang::t(QStringLiteral("Inizio")) : AppLang::t(QStringLiteral("Data")), this),
                                   m_dateButton));
        if (setup.withWeeks) {
            m_weeks = new DurationWeeksStepper(m_state->weeks, 1, 52, [this](int weeks) {
                // The state is written before refresh runs, because refresh computes the "Fino al"
                // date from m_state->weeks.
                m_state->weeks = weeks;
                refresh();
            }, this);
            m_weeks->setObjectName(QStringLiteral("assignWeeks"));
            column->addLayout(fieldRow(caption(AppLang::t(QStringLiteral("Durata")), this), m_weeks));
            m_until = ui::text(QString(), ui::TextStyle::of(12, 500, ClientColors::textTertiary()), this);
            m_until->setObjectName(QStringLiteral("assignUntil"));
            m_until->setAlignment(Qt::AlignRight);
            column->addWidget(m_until);
        }
        // With a fixed client there is no picker: m_rows stays empty and m_none null, and the
        // selection is the one preset by showAssignToClientDialog.
        if (!setup.fixedClient) {
            auto* pick = new QVBoxLayout();
            pick->setSpacing(px(8));
            pick->addWidget(caption(AppLang::t(QStringLiteral("Cliente")), this));
            auto* search = new AppSearchField(AppLang::t(QStringLiteral("Cerca cliente...")), [this](const QString& q) {
                // The query only decides which rows are visible. The selected client stays
                // selected while its row is filtered out.
                m_state->query = q;
                refresh();
            }, nullptr, false, this);
            search->setObjectName(QStringLiteral("assignClientSearch"));
            pick->addWidget(search);
            const int windowHeight = context && context->window() ? context->window()->height() : px(800);
            QScrollArea* box = clearScrollArea(this);
            box->setObjectName(QStringLiteral("assignClientBox"));
            // About a third of the window, within limits. At a scale of 1, a window 700 high gives
            // 238, one 500 high gives 170 and is raised to 180, and one 1000 high gives 340 and is
            // lowered to 300.
            box->setFixedHeight(std::clamp(int(windowHeight * 0.34), px(180), px(300)));
            auto* inner = new QWidget();
            inner->setObjectName(QStringLiteral("assignClientList"));
            inner->setAutoFillBackground(false);
            auto* rows = new QVBoxLayout(inner);
            rows->setContentsMargins(0, 0, px(4), 0);
            rows->setSpacing(px(2));
            for (const TrainerClient& client : setup.clients) {
                // The callback captures the client by value, since the loop variable refers into
                // the setup passed to the constructor, which need not outlive it.
                auto* row = new ClientPickRow(client, [this, client] {
                    m_state->selected = client;
                    refresh();
                }, inner);
                m_rows.append({client.id, row});
                rows->addWidget(row);
            }
            m_none = ui::text(AppLang::t(QStringLiteral("Nessun cliente")), ui::TextStyle::of(13, 500, ClientColors::textTertiary()), inner);
            m_none->setObjectName(QStringLiteral("assignNoClient"));
            m_none->setAlignment(Qt::AlignCenter);
            rows->addWidget(m_none, 1);
            // Takes up the free height below the rows, so a short or filtered list stays at the
            // top instead of spreading over the box.
            rows->addStretch(1);
            box->setWidget(inner);
            pick->addWidget(box);
            column->addLayout(pick);
        }
        // Fills in the date label, the end date and the row states, which the code above leaves
        // blank.
        refresh();
    }

    // Brings the widgets in line with m_state. Whoever changes the state calls it afterwards,
    // since nothing observes the state by itself.
    void refresh() {
        m_dateButton->setLabel(assignDateText(m_state->start.date()));
        if (m_weeks) m_weeks->setValue(m_state->weeks);
        // The last day counts as part of the period: 4 weeks from 3 March add 7 * 4 - 1 = 27 days
        // and show 30 March, not 31 March.
        if (m_until)
            m_until->setText(AppLang::tArgs(QStringLiteral("Fino al {d}"),
                                            {{QStringLiteral("d"), assignDateText(assignPeriodEnd(m_state->start, m_state->weeks))}}));
        if (m_none) {
            const QList<TrainerClient> shown = clientsMatching(m_setup.clients, m_state->query);
            // Rows are hidden and shown by id instead of being created again, so they keep their
            // order and their callbacks. Clients with the same id would be shown and selected
            // together.
            QSet<QString> visible;
            for (const TrainerClient& c : shown) visible.insert(c.id);
            for (const auto& [id, row] : m_rows) {
                row->setVisible(visible.contains(id));
                row->setSelected(m_state->selected && m_state->selected->id == id);
            }
            // Appears both when the query matches nobody and when the setup came with no clients
            // at all.
            m_none->setVisible(shown.isEmpty());
        }
    }

private:
    void pickDate() {
        // The lambda captures nothing on purpose: it is a temporary that is gone after the call,
        // while its parameters are copied into the coroutine and last until it ends. The QPointer
        // tells whether the form was destroyed while the picker was open.
        [](QPointer<AssignForm> self, std::shared_ptr<AssignState> state) -> QCoro::Task<void> {
            AppDatePickerOptions o;
            const QDateTime now = core::currentDateTime();
            // 2592000 seconds are 30 days and 31536000 are 365, so the picker runs from about a
            // month back to about a year ahead.
            o.first = now.addSecs(-2592000).date();
            o.last = now.addSecs(31536000).date();
            o.initial = state->start.date();
            const std::optional<QDate> chosen = co_await showAppDatePicker(self, o);
            // A cancelled picker leaves the earlier date in place, and so does a form that has
            // gone in the meantime.
            if (!chosen || !self) co_return;
            state->start = QDateTime(*chosen, QTime(0, 0));
            self->refresh();
        }(this, m_state);
    }

    // A copy of its own, because refresh filters m_setup.clients long after the constructor has
    // returned.
    AssignDialogSetup m_setup;
    std::shared_ptr<AssignState> m_state;
    QLabel* m_planName = nullptr;
    AppActionButton* m_dateButton = nullptr;
    DurationWeeksStepper* m_weeks = nullptr;
    QLabel* m_until = nullptr;
    QLabel* m_none = nullptr;
    // Client id and row, in the order of the setup's clients. The rows belong to the list widget
    // inside the scroll area, not to this list.
    QList<std::pair<QString, ClientPickRow*>> m_rows;
};

// The pre-request step of every set-up: the sharing question for the
// workouts; the extras it gives are kept for the request.
std::function<QCoro::Task<bool>(TrainerClient)> askSharing(QPointer<QWidget> view, core::ProviderContainer* container,
                                                          std::shared_ptr<QJsonObject> extras,
                                                          std::function<QStringList()> workoutIds) {
    // The returned coroutine still uses the captured extras after its co_await, so the
    // std::function holding it must outlive the call. The confirm handler ensures this by keeping
    // the whole setup in its own coroutine frame.
    return [view, container, extras, workoutIds](TrainerClient client) -> QCoro::Task<bool> {
        // The ids are worked out when the trainer confirms, not when the dialog opens, so a lookup
        // behind workoutIds sees the data of that moment.
        const QStringList ids = workoutIds ? workoutIds() : QStringList();
        const QString name = client.name;
        // Null if the widget was destroyed after the dialog was set up.
        QWidget* shown = view.data();
        const std::optional<QJsonObject> answer = co_await exerciseShareExtras(shown, container, name, ids);
        // No answer means the assignment is called off, which is not an error. Otherwise the
        // answer replaces the extras of any earlier attempt, so a retry sends only the latest
        // choice.
        if (!answer) co_return false;
        *extras = *answer;
        co_return true;
    };
}

// On an equal key the extras win, because insert replaces the value already there. The body is
// taken by value, so the caller's object is unchanged.
QJsonObject withExtras(QJsonObject body, const QJsonObject& extras) {
    for (auto it = extras.begin(); it != extras.end(); ++it) body.insert(it.key(), it.value());
    return body;
}

// The fallback stands in for a missing or null value only; an empty string does not trigger it.
QString nameOr(const QJsonValue& value, const QString& fallback) {
    return value.isUndefined() || value.isNull() ? fallback : json::textOf(value);
}

// Finds the full split in the trainer data by comparing ids as text. Without a container, without
// loaded data or without a match the result is empty, and callers have to cope with that.
std::optional<QJsonObject> splitRecord(core::ProviderContainer* container, const QString& id) {
    if (!container) return std::nullopt;
    const auto data = container->read(trainerDataProvider);
    if (!data.hasValue()) return std::nullopt;
    for (const QJsonObject& s : data.value().splits)
        if (json::textOf(s.value(L("id"))) == id) return s;
    return std::nullopt;
}

// The id is passed as the QJsonValue it arrived in, so a number stays a number and a string stays
// a string in the request.
QJsonObject workoutBody(const QJsonValue& workoutId, const TrainerClient& client, const QDateTime& start) {
    // Keys in the order the backend documents them.
    QJsonObject body;
    body.insert(QStringLiteral("workout_id"), workoutId);
    body.insert(QStringLiteral("client_id"), client.id);
    body.insert(QStringLiteral("date"), assignRequestDate(start));
    return body;
}

// Differs from workoutBody in the key for the day, start_date, and in the added length. The end
// date shown in the form is not sent.
QJsonObject splitBody(const QJsonValue& splitId, const TrainerClient& client, const QDateTime& start, int weeks) {
    QJsonObject body;
    body.insert(QStringLiteral("split_id"), splitId);
    body.insert(QStringLiteral("client_id"), client.id);
    body.insert(QStringLiteral("start_date"), assignRequestDate(start));
    body.insert(QStringLiteral("duration_weeks"), weeks);
    return body;
}

// Used by both ways of assigning a split, so that they report it alike.
QString splitSuccess(const QString& name, const TrainerClient& c, int weeks) {
    return AppLang::tArgs(QStringLiteral("\"{s}\" assegnata a {c} per {n} settimane"),
                          {{QStringLiteral("s"), name}, {QStringLiteral("c"), c.name}, {QStringLiteral("n"), weeks}});
}

}  // namespace assign_dialog_detail

QString assignDateText(const QDate& day) { return formatDisplayDate(day); }
// Day and month without the year: 5 March becomes 05/03.
QString assignDayMonthText(const QDate& day) { return day.toString(QStringLiteral("dd/MM")); }
// Calendar days: a change of daylight-saving time within the period never moves its last day.
QDate assignPeriodEnd(const QDateTime& start, int weeks) { return start.date().addDays(qint64(7) * weeks - 1); }
// Date only, as in 2025-03-05. No time zone conversion takes place, so the day sent is the day
// shown.
QString assignRequestDate(const QDateTime& start) { return start.date().toString(Qt::ISODate); }

// Matches anywhere in the name, ignoring case and surrounding blanks: " ROS " finds "Anna Rossi".
// A blank query returns everyone, and the order of the input is kept.
QList<TrainerClient> clientsMatching(const QList<TrainerClient>& clients, const QString& query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return clients;
    QList<TrainerClient> out;
    for (const TrainerClient& c : clients)
        if (c.name.toLower().contains(q)) out.append(c);
    return out;
}

// Takes the overlay instead of a widget, so it still works when the widget that opened the dialog
// has gone. With no mounted overlay the message is dropped silently, and the sound with it.
void assignmentToastIn(OverlayHost* overlay, const QString& text, bool isError) {
    if (!overlay || !overlay->isMounted()) return;
    showAppToastIn(overlay, text, ToastOptions::errorIf(isError));
    if (!isError) AppSounds::conferma();
}

void assignmentToast(QWidget* context, const QString& text, bool isError) {
    if (!context) return;
    assignmentToastIn(OverlayHost::of(context), text, isError);
}

// The common part of all assignments. True means that the request went through; cancelling,
// dismissing the dialog or leaving it after a failure gives false.
QCoro::Task<bool> showAssignToClientDialog(QWidget* context, AssignDialogSetup setup) {
    using namespace assign_dialog_detail;
    auto state = std::make_shared<AssignState>();
    state->selected = setup.fixedClient;
    // Looked up before the first co_await, while context is still known to exist. The QPointer
    // becomes null if the overlay is destroyed while the dialog is open.
    QPointer<OverlayHost> overlay = context ? OverlayHost::of(context) : nullptr;
    auto* form = new AssignForm(setup, state, context);
    AppDialogOptions<bool> options;
    options.maxWidth = 460;
    options.barrierDismissible = true;
    options.actionsBuilder = [setup, state, overlay](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); });
        cancel->setObjectName(QStringLiteral("assignCancel"));
        auto* assign = new AppActionButton(AppLang::t(QStringLiteral("Assegna")), {}, AppActionVariant::primary);
        assign->setObjectName(QStringLiteral("assignConfirm"));
        assign->setIcon(AppIcons::tickCircle);
        // The handler needs the button it is attached to, hence the separate setOnPressed below.
        // The button may be deleted with the dialog while the request runs, so it is held by a
        // QPointer.
        QPointer<AppActionButton> button(assign);
        assign->setOnPressed([setup, state, overlay, route, button] {
            if (state->busy) return;
            // The dialog stays open after this message, so the trainer can pick a client and press
            // again.
            if (!state->selected) {
                assignmentToastIn(overlay, AppLang::t(QStringLiteral("Scegli un cliente")), true);
                return;
            }
            // As in pickDate, everything is passed as a parameter so that it lives in the
            // coroutine frame. That keeps the callbacks in s alive until the request ends, even if
            // the dialog closes first.
            [](AssignDialogSetup s, std::shared_ptr<AssignState> st, QPointer<OverlayHost> o, DialogRoute<bool> r,
               QPointer<AppActionButton> b) -> QCoro::Task<void> {
                const auto setBusy = [st, b](bool busy) {
                    st->busy = busy;
                    if (!b) return;
                    b->setLabel(busy ? AppLang::t(QString::fromUtf8("Assegno…")) : AppLang::t(QStringLiteral("Assegna")));
                    // False forces the button off during the request; an empty value lifts that
                    // override again.
                    b->setEnabledOverride(busy ? std::optional<bool>(false) : std::nullopt);
                };
                setBusy(true);
                // Copied before the first co_await, so the sharing question and the request
                // concern the same client even if another row is tapped in between. Date and weeks
                // are read later, when the request is sent.
                const TrainerClient client = *st->selected;
                try {
                    bool go = true;
                    if (s.beforeAssign) go = co_await s.beforeAssign(client);
                    // Declining ends the attempt without a message and makes the button usable
                    // again.
                    if (!go) {
                        setBusy(false);
                        co_return;
                    }
                    co_await s.sendAssignment(client, st->start, st->weeks);
                } catch (...) {
                    // Handles a failure of the sharing step as well as of the request. The busy
                    // state is cleared and the dialog stays open with its choices, so the trainer
                    // can try again.
                    const QString error = apiErrorText(std::current_exception());
                    setBusy(false);
                    assignmentToastIn(o, AppLang::tArgs(QStringLiteral("Assegnazione non riuscita: {e}"), {{QStringLiteral("e"), error}}), true);
                    co_return;
                }
                r.pop(true);
            }(setup, state, overlay, route, button);
        });
        return QList<QWidget*>{cancel, assign};
    };
    const QString title = setup.title;
    const std::optional<bool> closed = co_await showAppDialog<bool>(context, title, form, options);
    // An empty result means the dialog was closed without either button's answer. The check on
    // selected guards the dereference in the next line.
    if (!closed || !*closed || !state->selected) co_return false;
    if (setup.successText) assignmentToastIn(overlay, setup.successText(*state->selected, state->start, state->weeks));
    if (setup.onAssigned) setup.onAssigned();
    co_return true;
}

// The other workout overloads end up here. The service is dereferenced on confirm, so it must not
// be null.
QCoro::Task<bool> showAssignWorkoutDialog(QWidget* context, core::ProviderContainer* container, QList<TrainerClient> clients,
                                          std::function<void()> onAssigned, std::shared_ptr<TrainerService> service,
                                          QJsonObject workout) {
    using namespace assign_dialog_detail;
    auto extras = std::make_shared<QJsonObject>();
    const QString workoutId = json::textOf(workout.value(L("id")));
    AssignDialogSetup setup;
    setup.planName = nameOr(workout.value(L("title")), QStringLiteral("Workout"));
    setup.title = AppLang::t(QStringLiteral("Assegna workout"));
    setup.clients = std::move(clients);
    setup.onAssigned = std::move(onAssigned);
    // The same extras object is shared with sendAssignment below: this step fills it and the
    // request reads it.
    setup.beforeAssign = askSharing(context, container, extras, [workoutId] { return QStringList{workoutId}; });
    const QJsonValue id = workout.value(L("id"));
    setup.sendAssignment = [service, extras, id](TrainerClient client, QDateTime start, int) -> QCoro::Task<void> {
        // The extras are dereferenced only now, at sending time; when this lambda was created they
        // were still empty.
        const QJsonObject body = withExtras(workoutBody(id, client, start), *extras);
        co_await service->assignWorkout(body);
    };
    // A copy for the success text, which runs after setup has been moved into the dialog call.
    const QString name = setup.planName;
    setup.successText = [name](const TrainerClient& c, const QDateTime&, int) {
        return AppLang::tArgs(QStringLiteral("\"{w}\" assegnato a {c}"), {{QStringLiteral("w"), name}, {QStringLiteral("c"), c.name}});
    };
    co_return co_await showAssignToClientDialog(context, std::move(setup));
}

QCoro::Task<bool> showAssignWorkoutDialog(QWidget* context, core::ProviderContainer* container, QList<QJsonObject> clients,
                                          std::function<void()> onAssigned, std::shared_ptr<TrainerService> service,
                                          QJsonObject workout) {
    QList<TrainerClient> read;
    for (const QJsonObject& row : clients) {
        // A row that cannot be read is left out and the others stay usable. If none can be read,
        // the dialog opens with the "Nessun cliente" text.
        try {
            read.append(TrainerClient::fromJson(row));
        } catch (...) {
        }
    }
    co_return co_await showAssignWorkoutDialog(context, container, std::move(read), std::move(onAssigned), std::move(service),
                                               std::move(workout));
}

QCoro::Task<bool> showAssignWorkoutDialog(QWidget* context, QList<QJsonObject> clients, std::function<void()> onAssigned,
                                          std::shared_ptr<TrainerService> service, QJsonObject workout) {
    // Without a container, the sharing step receives a null one.
    co_return co_await showAssignWorkoutDialog(context, nullptr, std::move(clients), std::move(onAssigned), std::move(service),
                                               std::move(workout));
}

QCoro::Task<bool> showAssignSplitDialog(QWidget* context, core::ProviderContainer* container, QJsonObject split,
                                        std::function<void()> onAssigned) {
    using namespace assign_dialog_detail;
    QList<TrainerClient> clients;
    if (container) {
        const auto data = container->read(trainerDataProvider);
        if (data.hasValue()) clients = data.value().clients;
    }
    // Covers a null container too, since the list then stays empty. This is why the container can
    // be dereferenced below without another check.
    if (clients.isEmpty()) {
        showAppToast(context, AppLang::t(QStringLiteral("Nessun cliente. Aggiungine prima.")), ToastOptions::notice());
        co_return false;
    }
    std::shared_ptr<TrainerService> service = container->read(trainerServiceProvider);
    auto extras = std::make_shared<QJsonObject>();
    AssignDialogSetup setup;
    setup.planName = nameOr(split.value(L("name")), QStringLiteral("Split"));
    setup.title = AppLang::t(QStringLiteral("Assegna split"));
    setup.isSplit = true;
    setup.withWeeks = true;
    setup.clients = clients;
    setup.onAssigned = std::move(onAssigned);
    setup.beforeAssign = askSharing(context, container, extras, [split] { return workoutIdsOfSplit(split); });
    const QJsonValue id = split.value(L("id"));
    setup.sendAssignment = [service, extras, id](TrainerClient client, QDateTime start, int weeks) -> QCoro::Task<void> {
        const QJsonObject body = withExtras(splitBody(id, client, start, weeks), *extras);
        co_await service->assignSplit(body);
    };
    const QString name = setup.planName;
    setup.successText = [name](const TrainerClient& c, const QDateTime&, int weeks) { return splitSuccess(name, c, weeks); };
    co_return co_await showAssignToClientDialog(context, std::move(setup));
}

// The client is the one the plan was dropped on, so the dialog shows no picker and asks only for
// the date and, for a split, the weeks.
QCoro::Task<bool> assignDroppedPlan(QWidget* context, core::ProviderContainer* container, TrainerClient client,
                                    QJsonObject payload, std::function<void()> onAssigned,
                                    std::shared_ptr<TrainerService> service) {
    using namespace assign_dialog_detail;
    // Any type other than "workout", a missing one included, is handled as a split.
    const bool isWorkout = payload.value(L("type")).toString() == QLatin1String("workout");
    auto extras = std::make_shared<QJsonObject>();
    const QJsonValue id = payload.value(L("id"));
    const QString idText = json::textOf(id);
    AssignDialogSetup setup;
    setup.planName = isWorkout ? nameOr(payload.value(L("title")), QStringLiteral("Workout"))
                               : nameOr(payload.value(L("name")), QStringLiteral("Split"));
    setup.title = isWorkout ? AppLang::t(QStringLiteral("Assegna workout")) : AppLang::t(QStringLiteral("Assegna split"));
    setup.clients = {client};
    setup.fixedClient = client;
    setup.isSplit = !isWorkout;
    setup.withWeeks = !isWorkout;
    setup.onAssigned = std::move(onAssigned);
    setup.beforeAssign = askSharing(context, container, extras, [isWorkout, idText, container]() -> QStringList {
        if (isWorkout) return {idText};
        // The workouts of a split come from the loaded trainer data, not from the payload. If the
        // split is not found there, the sharing step gets an empty list and the assignment can
        // still go on. The container is held as a plain pointer and must outlive the dialog.
        const std::optional<QJsonObject> split = splitRecord(container, idText);
        return split ? workoutIdsOfSplit(*split) : QStringList();
    });
    const QString name = setup.planName;
    if (isWorkout) {
        setup.sendAssignment = [service, extras, id](TrainerClient c, QDateTime start, int) -> QCoro::Task<void> {
            const QJsonObject body = withExtras(workoutBody(id, c, start), *extras);
            co_await service->assignWorkout(body);
        };
        // Unlike the text of the dialog with a picker, this one also names the day, such as "per
        // il 05/03".
        setup.successText = [name](const TrainerClient& c, const QDateTime& start, int) {
            return AppLang::tArgs(QStringLiteral("\"{w}\" assegnato a {c} per il {d}"),
                                  {{QStringLiteral("w"), name}, {QStringLiteral("c"), c.name}, {QStringLiteral("d"), assignDayMonthText(start.date())}});
        };
    } else {
        setup.sendAssignment = [service, extras, id](TrainerClient c, QDateTime start, int weeks) -> QCoro::Task<void> {
            const QJsonObject body = withExtras(splitBody(id, c, start, weeks), *extras);
            co_await service->assignSplit(body);
        };
        setup.successText = [name](const TrainerClient& c, const QDateTime&, int weeks) { return splitSuccess(name, c, weeks); };
    }
    co_return co_await showAssignToClientDialog(context, std::move(setup));
}
