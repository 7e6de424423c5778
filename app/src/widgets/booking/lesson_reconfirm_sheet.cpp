/*
 * Shows a client one changed or cancelled group lesson in a bottom sheet and sends the client's
 * answer to the backend. The constructor starts _load; factsOf merges the lesson read there with
 * the notification's data, and _content draws what those facts allow. rebuild draws the whole
 * sheet from the members, so a change of state has to be followed by a call to it. _confirm and
 * _cancel share m_busy as a lock. Each coroutine method holds a QPointer and checks it after a
 * wait, because the sheet may be gone by then.
 */
#include "widgets/booking/lesson_reconfirm_sheet.h"
#include "widgets/shell/notification_intent_listener.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/course_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/unread_counters.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_loader.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/booking/booking_parts.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/overlay_route.h"
#include "widgets/sheet_drag_handle.h"
#include "utils/calendar_names.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lesson_reconfirm {

namespace {
using L = QLatin1StringView;

// A missing key and a JSON null both become an empty string, so factsOf can test isEmpty() alone
// to decide on its fallback.
QString factText(const QJsonObject& map, L key) {
    const QJsonValue v = map.value(key);
    if (v.isUndefined() || v.isNull()) return QString();
    return json::textOf(v);
}
}  // namespace

// Only the parse uses the trimmed text; an invalid or empty input goes back exactly as it came.
// QDate counts the weekday from 1 for Monday to 7 for Sunday, which is what
// calendar_names::weekday is given.
QString humanDate(const QString& isoDate) {
    const QDate d = QDate::fromString(isoDate.trimmed(), Qt::ISODate);
    if (!d.isValid()) return isoDate;
    const bool en = AppLang::isEnglish();
    return calendar_names::weekday(d.dayOfWeek(), en, calendar_names::Form::full, calendar_names::Case::capitalised) +
           QLatin1Char(' ') + QString::number(d.day()) + QLatin1Char(' ') +
           calendar_names::month(d.month(), en, calendar_names::Form::abbreviated);
}

// The order of the assignments matters: day and time must have their fallback before moved
// compares them, and enrolled must be set before pending and canAct read it.
Facts factsOf(const QJsonObject& lesson, const QJsonObject& data) {
    Facts f;
    f.day = factText(lesson, L("date"));
    if (f.day.isEmpty()) f.day = factText(data, L("date"));
    f.time = factText(lesson, L("start_time"));
    if (f.time.isEmpty()) f.time = factText(data, L("time"));
    f.oldDay = factText(data, L("old_date"));
    f.oldTime = factText(data, L("old_time"));
    // toBool() gives false for a missing key and for anything that is not a JSON boolean, so a
    // lesson without the field counts as not cancelled.
    f.cancelled = lesson.value(L("cancelled")).toBool();
    f.enrolled = factText(lesson, L("user_status")) == QLatin1String("enrolled");
    // pending ignores cancelled, so both can be true for one lesson. Readers therefore test
    // cancelled first, or combine pending with canAct as the confirm button does.
    f.pending = f.enrolled && lesson.value(L("reconfirm_pending")).toBool();
    f.canAct = f.enrolled && !f.cancelled;
    // The comparison is on plain text. With the same day but an old time of "18:00" against
    // "19:00", moved is true; without an old day it stays false whatever the times say, because
    // the row for the earlier time would have no day to show.
    f.moved = !f.oldDay.isEmpty() && (f.oldDay != f.day || f.oldTime != f.time);
    return f;
}

}  // namespace lesson_reconfirm

namespace {

using L = QLatin1StringView;
namespace lr = lesson_reconfirm;

// Both constants carry their alpha in the top byte, which QColor::fromRgba keeps.
constexpr QRgb kReconfirmGreen = 0xFF4ADE80;
constexpr QRgb kReconfirmRed = 0xFFEF4444;

// One row of the time box: the label in capitals in a fixed column, the value beside it.
QWidget* reconfirmTimeRow(const QString& label, const QString& value, std::optional<QColor> accent, bool muted,
                          const QString& name) {
    auto* row = new QWidget();
    row->setObjectName(name);
    ui::TextStyle labelStyle = ui::TextStyle::of(11, 700, ClientColors::textTertiary());
    labelStyle.letterSpacing = 0.6;
    auto* caption = ui::text(AppLang::t(label).toUpper(), labelStyle);
    caption->setObjectName(QStringLiteral("reconfirmRowLabel"));
    // The fixed width makes the values of the "Prima" and "Adesso" rows start at the same x,
    // although their labels differ in length.
    caption->setFixedWidth(px(76));
    QLabel* shown = nullptr;
    // A muted row is the time that no longer holds: smaller, grey and struck out. The accent is
    // ignored here and counts only in the other branch.
    if (muted) {
        shown = ui::text(value, ui::TextStyle::of(13, 500, ClientColors::textTertiary()));
        // QLabel hands out its font as a constant reference, so the strike-out goes on a copy that
        // is then set back.
        QFont f = shown->font();
        f.setStrikeOut(true);
        shown->setFont(f);
    } else {
        shown = ui::text(value, ui::TextStyle::of(17, 800, accent.value_or(ClientColors::textPrimary())));
    }
    shown->setObjectName(QStringLiteral("reconfirmRowValue"));
    shown->setWordWrap(true);
    row->setLayout(ui::hbox({caption, shown, ui::stretch()}));
    return row;
}

// Translates the text itself, so callers pass the Italian source string and not an already
// translated one. reconfirmTimeRow does the same with its label, but shows its value as given.
QWidget* reconfirmNote(const QString& text) {
    QLabel* note = booking_ui::wrapped(AppLang::t(text), ui::TextStyle::of(13.5, 500, ClientColors::textSecondary()),
                                       QStringLiteral("reconfirmNote"));
    return note;
}

QWidget* reconfirmBadge() {
    const QColor green = QColor::fromRgba(kReconfirmGreen);
    QWidget* badge = booking_ui::box(colors::withAlpha(green, 0.14), colors::withAlpha(green, 0.35), 10);
    badge->setObjectName(QStringLiteral("reconfirmConfirmedBadge"));
    auto* row = ui::hbox({booking_ui::icon(QStringLiteral("check-circle-fill"), 13, green), ui::gap(6),
                          booking_ui::label(AppLang::t(QStringLiteral("Presenza confermata")), ui::TextStyle::of(12.5, 700, green))});
    badge->setLayout(ui::padding(row, 10, 6));
    return badge;
}

}  // namespace

LessonReconfirmSheet::LessonReconfirmSheet(core::ProviderContainer& container, qint64 lessonId, QJsonObject data, QWidget* parent)
    : QWidget(parent), m_container(container), m_lessonId(lessonId), m_data(std::move(data)) {
    setObjectName(QStringLiteral("lessonReconfirmSheet"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // m_column must exist before these two calls, since both fill it. m_loading starts out true,
    // so this first pass draws the loader.
    rebuild();
    // A QCoro task starts running when it is called, so the returned object can be dropped and the
    // read still goes on to its end.
    _load();
}

// The lesson sits in a scroll area, whose own hint does not follow the full height of its content,
// so the hint is worked out from the content. The 520 matches desktopMaxWidth in
// showLessonReconfirmSheet; change both together.
QSize LessonReconfirmSheet::sizeHint() const {
    return booking_ui::scrolledContentHint(this, 520).value_or(QWidget::sizeHint());
}

QCoro::Task<void> LessonReconfirmSheet::_load() {
    QPointer<LessonReconfirmSheet> self(this);
    // Clears what an earlier failure left behind and redraws before the wait, so a retry replaces
    // the error with the loader straight away.
    m_loading = true;
    m_error = false;
    m_failure = nullptr;
    rebuild();
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        const QJsonObject lesson = co_await service->getLesson(m_lessonId);
        // The wait may have outlived the sheet. From here the members are reached through self,
        // and only after this test.
        if (!self) co_return;
        self->m_lesson = lesson;
        self->m_loading = false;
    } catch (const std::exception& e) {
        if (!self) co_return;
        core::logLine(QStringLiteral("[Courses] lesson not loaded: ") + QString::fromUtf8(e.what()));
        self->m_error = true;
        // Keeps the exception alive after the catch block ends; rebuild passes it on to the error
        // view.
        self->m_failure = std::current_exception();
        self->m_loading = false;
    }
    self->rebuild();
}

void LessonReconfirmSheet::rebuild() {
    ui::clear(m_column);
    // Past this block m_lesson surely holds a value, which _content relies on. m_loading is tested
    // before the error, so a running retry shows the loader and not the old failure.
    if (m_loading || m_error || !m_lesson) {
        auto* area = new QWidget();
        area->setFixedHeight(px(240));
        auto* box = new QVBoxLayout(area);
        box->addStretch();
        if (m_loading) {
            auto* spinner = new AppLoader(area, 36);
            spinner->setObjectName(QStringLiteral("reconfirmLoading"));
            box->addWidget(spinner, 0, Qt::AlignHCenter);
        } else {
            LoadErrorView::Options look;
            look.messageName = QStringLiteral("reconfirmError");
            look.retryName = QStringLiteral("reconfirmRetry");
            auto* failed = new LoadErrorView(m_failure, AppLang::t(QStringLiteral("Impossibile caricare la lezione")), look, area);
            // The sheet is the context object of the connection, so the lambda cannot run after
            // the sheet is destroyed.
            connect(failed, &LoadErrorView::retryRequested, this, [this] { _load(); });
            box->addWidget(failed);
        }
        box->addStretch();
        m_column->addWidget(area);
        return;
    }
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(_content());
    ui::clearScrollArea(scroll);
    m_column->addWidget(scroll);
}

// Needs m_lesson to be set; rebuild, its one caller, sees to that. The note on the state is chosen
// in a fixed order: cancelled, then no longer enrolled, then pending. The green badge is left for
// an enrolled client of a lesson that still takes place and has no open question.
QWidget* LessonReconfirmSheet::_content() {
    const QJsonObject lesson = *m_lesson;
    const lr::Facts f = lr::factsOf(lesson, m_data);
    const QJsonValue type = lesson.value(L("course_type"));
    // A course type that is missing or not text is passed on as no type at all, and
    // colorForCourseType picks the colour for that case.
    const QColor color = colorForCourseType(type.isString() ? std::optional<QString>(type.toString()) : std::nullopt);
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    ui::padding(column, 22, 6, 22, 18);
    column->setSpacing(0);
    column->addWidget(sheetDragHandle(content), 0, Qt::AlignHCenter);
    column->addSpacing(px(14));

    // Header.
    ui::TextStyle tagStyle = ui::TextStyle::of(11, 800, color);
    tagStyle.letterSpacing = 0.8;
    const QString tag = AppLang::t(f.cancelled ? QStringLiteral("Lezione cancellata") : QStringLiteral("Orario cambiato")).toUpper();
    auto* tagLabel = booking_ui::label(tag, tagStyle, QStringLiteral("reconfirmTag"));
    // The fallback word stands in for a name that is missing or not text.
    const QString courseName = lesson.value(L("course_name")).isString() ? lesson.value(L("course_name")).toString()
                                                                         : AppLang::t(QStringLiteral("Corso"));
    auto* name = booking_ui::wrapped(courseName, ui::TextStyle::of(21, 800, ClientColors::textPrimary()),
                                     QStringLiteral("reconfirmCourse"));
    auto* texts = ui::vbox({tagLabel, ui::gap(2), name});
    QStringList where;
    // Blank names are skipped before the join, so the dot appears only between two real values;
    // with just the facility known, the line is the facility alone.
    for (L key : {L("trainer_name"), L("facility_name")}) {
        const QString t = lesson.value(key).toString().trimmed();
        if (!t.isEmpty()) where.append(t);
    }
    if (!where.isEmpty())
        ui::add(texts, {ui::gap(3), booking_ui::label(where.join(QStringLiteral(" · ")),
                                                      ui::TextStyle::of(13, 500, ClientColors::textSecondary()),
                                                      QStringLiteral("reconfirmWhere"))});
    auto* head = ui::hbox({booking_ui::iconTile(QStringLiteral("calendar2-event"), color, 42, 12, 20), ui::gap(12)});
    head->addLayout(texts, 1);
    column->addLayout(head);
    column->addSpacing(px(16));

    // The time box.
    QWidget* timeBox = booking_ui::box(colors::withAlpha(color, 0.07), colors::withAlpha(color, 0.18), 14);
    timeBox->setObjectName(QStringLiteral("reconfirmTimeBox"));
    auto* times = new QVBoxLayout(timeBox);
    ui::padding(times, 14, 12);
    // A moved lesson gets two rows, "Prima" and "Adesso". Otherwise there is one row labelled
    // "Quando", since there is no earlier time to compare with.
    if (f.moved) {
        times->addWidget(reconfirmTimeRow(QStringLiteral("Prima"), lr::humanDate(f.oldDay) + QStringLiteral(" · ") + f.oldTime,
                                          std::nullopt, true, QStringLiteral("reconfirmBefore")));
        times->addSpacing(px(8));
    }
    times->addWidget(reconfirmTimeRow(f.moved ? QStringLiteral("Adesso") : QStringLiteral("Quando"),
                                      lr::humanDate(f.day) + QStringLiteral(" · ") + f.time, color, false,
                                      QStringLiteral("reconfirmNow")));
    column->addWidget(timeBox);
    column->addSpacing(px(14));

    // The state.
    if (f.cancelled) column->addWidget(reconfirmNote(QStringLiteral("Questa lezione è stata cancellata.")));
    else if (!f.enrolled) column->addWidget(reconfirmNote(QStringLiteral("Non sei più iscritto a questa lezione.")));
    else if (f.pending)
        column->addWidget(reconfirmNote(QStringLiteral("Il trainer ha spostato questa lezione. Vuoi restare iscritto al nuovo orario?")));
    else column->addWidget(reconfirmBadge(), 0, Qt::AlignLeft);
    column->addSpacing(px(18));

    // The actions.
    if (m_busy) {
        // Returning here leaves out all the buttons, the closing one too, so no second request can
        // be started from the sheet while one is on its way.
        auto* spinner = new AppLoader(content, 32);
        spinner->setObjectName(QStringLiteral("reconfirmBusy"));
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        return content;
    }
    // canAct is needed as well, because pending alone can be true for a cancelled lesson.
    if (f.canAct && f.pending) {
        auto* confirm = new PrimaryButton(AppLang::t(QStringLiteral("Confermo la presenza")), [this] { _confirm(); });
        confirm->setObjectName(QStringLiteral("reconfirmConfirm"));
        confirm->setFullWidth(true);
        column->addWidget(confirm);
    }
    // Giving up the place does not depend on pending, so a client who has already confirmed can
    // still leave the lesson.
    if (f.canAct) {
        column->addSpacing(px(10));
        const QColor red = QColor::fromRgba(kReconfirmRed);
        booking_ui::Tile::Look look;
        look.fill = QColor(0, 0, 0, 0);
        look.hoverFill = colors::withAlpha(red, 0.08);
        look.border = red;
        look.radius = 14;
        auto* cancel = new booking_ui::Tile(look, [this] { _cancel(); });
        cancel->setObjectName(QStringLiteral("reconfirmCancel"));
        // The visible words belong to a child label, so the tile itself is given the name that
        // assistive tools read.
        cancel->setAccessibleName(AppLang::t(QStringLiteral("Annulla iscrizione")));
        auto* label = booking_ui::label(AppLang::t(QStringLiteral("Annulla iscrizione")), ui::TextStyle::of(14, 700, red));
        label->setAlignment(Qt::AlignCenter);
        cancel->setLayout(ui::padding(ui::hbox({label}), 16, 12));
        column->addWidget(cancel);
    }
    column->addSpacing(px(4));
    // The wording follows the open question, but both versions just close the sheet and send
    // nothing. A pending lesson stays pending.
    auto* later = new AppActionButton(AppLang::t(f.canAct && f.pending ? QStringLiteral("Decido dopo") : QStringLiteral("Chiudi")),
                                      [this] { close(); });
    later->setObjectName(QStringLiteral("reconfirmClose"));
    column->addWidget(later, 0, Qt::AlignHCenter);
    return content;
}

// Hides QWidget::close inside this class, so the calls here take the whole overlay route away and
// not just this widget.
void LessonReconfirmSheet::close() { OverlayRoute::pop(this); }

// Called only after the backend has accepted a change. It marks the cached appointments, client
// data and notifications as out of date so that they are read again.
void LessonReconfirmSheet::_refreshProviders() {
    m_container.invalidate(appointmentsProvider);
    m_container.invalidate(clientDataProvider);
    m_container.invalidate(unreadNotificationsProvider);
    m_container.invalidate(notificationsProvider);
}

QCoro::Task<void> LessonReconfirmSheet::_confirm() {
    if (m_busy) co_return;
    QPointer<LessonReconfirmSheet> self(this);
    // Set before the first wait, so a second tap meets the test above. It stays set on success,
    // which keeps the buttons from coming back while the sheet closes.
    m_busy = true;
    rebuild();
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        co_await service->reconfirmLesson(m_lessonId);
        if (!self) co_return;
        self->_refreshProviders();
        // The toast goes to the window because the sheet is about to close, and window() is asked
        // while the sheet is still in place. The failure toast below uses the sheet, which stays
        // open.
        showAppToast(self->window(), AppLang::t(QStringLiteral("Presenza confermata")));
        self->close();
    } catch (const std::exception&) {
        if (!self) co_return;
        // Unlocks before the redraw, so the buttons return and the client can try again.
        self->m_busy = false;
        self->rebuild();
        showAppToast(self, AppLang::t(QStringLiteral("Errore, riprova")), ToastOptions::errorIf(true));
    }
}

QCoro::Task<void> LessonReconfirmSheet::_cancel() {
    if (m_busy) co_return;
    QPointer<LessonReconfirmSheet> self(this);
    auto* text = booking_ui::wrapped(AppLang::t(QStringLiteral("Il tuo posto verrà liberato per gli altri iscritti.")),
                                     ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
    AppDialogOptions<bool> options;
    // The buttons keep their own copy of the route, as the reference given to the builder need not
    // live until a click.
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* stay = new AppActionButton(AppLang::t(QStringLiteral("Resta iscritto")), [route] { route.pop(false); });
        stay->setObjectName(QStringLiteral("reconfirmStay"));
        auto* leave = new AppActionButton(AppLang::t(QStringLiteral("Annulla iscrizione")), [route] { route.pop(true); },
                                          AppActionVariant::danger);
        leave->setObjectName(QStringLiteral("reconfirmLeave"));
        return QList<QWidget*>{stay, leave};
    };
    const QString title = AppLang::t(QStringLiteral("Annullare l'iscrizione?"));
    const std::optional<bool> sure = co_await showAppDialog<bool>(this, title, text, options);
    // sure is empty when the dialog closes without an answer, and that counts as staying. self
    // comes first because the sheet may have gone while the dialog was open.
    if (!self || !sure || !*sure) co_return;
    self->m_busy = true;
    self->rebuild();
    std::shared_ptr<ClientService> service = self->m_container.read(clientServiceProvider);
    try {
        co_await service->cancelLessonEnrollment(self->m_lessonId);
        if (!self) co_return;
        self->_refreshProviders();
        showAppToast(self->window(), AppLang::t(QStringLiteral("Iscrizione annullata")));
        self->close();
    } catch (const std::exception&) {
        if (!self) co_return;
        self->m_busy = false;
        self->rebuild();
        showAppToast(self, AppLang::t(QStringLiteral("Errore, riprova")), ToastOptions::errorIf(true));
    }
}

QCoro::Task<void> showLessonReconfirmSheet(QWidget* context, core::ProviderContainer& container, QJsonObject data,
                                           qint64 lessonId) {
    // Without a context the task ends at once and nothing is shown.
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    // The lesson id and the data are copied into the builder, but the container is held by pointer
    // and then by reference in the sheet, so it must outlive the open sheet.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, lessonId, data](const DialogRoute<bool>&) {
        return new LessonReconfirmSheet(*c, lessonId, data);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.useRootNavigator = true;
    options.shapeRadius = 22;
    options.barrierColor = QColor(0, 0, 0, 166);  // black 65 %
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 520;
    const QColor background = ClientColors::background();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}

namespace {

// A lesson's reconfirmation intent (a notification tapped) opens the sheet.
const bool kLessonReconfirmOpenerRegistered = [] {
    // The constant exists to run this lambda once during static initialisation. The listener
    // receives a plain callback, so it can open the sheet without knowing its class.
    NotificationIntentListener::setLessonReconfirmOpener(
        [](QWidget* context, core::ProviderContainer& container, QJsonObject data, qint64 lessonId) {
            return showLessonReconfirmSheet(context, container, std::move(data), lessonId);
        });
    return true;
}();

}  // namespace
