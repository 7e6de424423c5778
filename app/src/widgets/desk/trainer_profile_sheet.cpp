/*
 * Shows a trainer's profile and the sessions of one week, grouped into seven day blocks from
 * Monday to Sunday. The constructor builds the fixed bar and the scroll area, draws a first state
 * with rebuild() and starts _load(), which stores either m_data or m_error, clears m_loading and
 * calls rebuild() again. Header and body are made anew from those members each time. The
 * trainer_week functions do the grouping, dates and labels without touching a widget. The chat
 * opens from the sheet without closing it.
 */
#include "widgets/desk/trainer_profile_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/conversation_list.h"
#include "providers/client_service_provider.h"
#include "providers/staff_data_providers.h"
#include "services/client_service.h"
#include "services/staff_service.h"
#include "utils/api_error_text.h"
#include "utils/server_time.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"
#include "utils/calendar_names.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A missing field and a null both give an empty text, so callers need a single isEmpty() test for
// "nothing to show".
QString trainerText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1StringView(key));
    if (v.isUndefined() || v.isNull()) return {};
    return json::textOf(v);
}

QColor trainerAccentAt(double alpha) {
    QColor c = AppColors::primary();
    c.setAlphaF(float(alpha));
    return c;
}

// Here the alpha is out of 255: 102 is 40% black on a light theme, 84 about 33% white on a dark
// one.
QColor trainerMuted() { return ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor(255, 255, 255, 84); }

ElidedLabel* trainerElided(const QString& text, const ui::TextStyle& style, QWidget* parent) {
    auto* l = new ElidedLabel(text, parent);
    style.apply(l);
    l->setFullText(text);
    return l;
}

// Serves both as the photo itself and as the chip handed to the network image, so it sets no size
// of its own; buildHeader fixes the size. The letter is also stored as a property, readable
// without searching for the label.
QWidget* trainerInitialChip(const QString& initial, QWidget* parent) {
    auto* chip = new TintedBox({.fill = trainerAccentAt(0.18), .border = Qt::transparent, .borderWidth = 0, .radius = 12}, parent);
    chip->setObjectName(QStringLiteral("trainerInitial"));
    chip->setProperty("initial", initial);
    auto* c = new QVBoxLayout(chip);
    c->setContentsMargins(0, 0, 0, 0);
    QLabel* l = ui::text(initial, ui::TextStyle::of(22, 800, AppColors::primary()), chip);
    l->setAlignment(Qt::AlignCenter);
    c->addWidget(l);
    return chip;
}

QWidget* trainerSessionRow(const QJsonObject& s) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("trainerSession"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(10));
    QString time = trainerText(s, "time");
    // A missing start still leaves a readable pill. With "09:00" and "10:00" the text is "09:00 →
    // 10:00", without an end it is "09:00", and without a start "--:-- → 10:00".
    if (time.isEmpty()) time = QStringLiteral("--:--");
    const QString end = trainerText(s, "end_time");
    if (!end.isEmpty()) time += QString::fromUtf8(" → ") + end;
    auto* pill = new TintedBox({.fill = trainerAccentAt(0.10), .border = Qt::transparent, .borderWidth = 0, .radius = 6});
    pill->setObjectName(QStringLiteral("trainerSessionTime"));
    pill->setProperty("text", time);
    // A minimum and not a fixed width: short times share one width, so the names beside them line
    // up, while a range with an end may grow.
    pill->setMinimumWidth(px(64));
    auto* pillLine = new QHBoxLayout(pill);
    pillLine->setContentsMargins(px(6), px(4), px(6), px(4));
    ui::TextStyle timeStyle = ui::TextStyle::of(10, 700, AppColors::primary());
    QLabel* timeLabel = ui::text(time, timeStyle, pill);  // the app font's figures are close to tabular
    timeLabel->setAlignment(Qt::AlignCenter);
    pillLine->addWidget(timeLabel);
    line->addWidget(pill, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    QString client = trainerText(s, "client_name");
    // Only a missing or null name becomes "Cliente"; a name sent as an empty string stays empty.
    // Both tests are needed, because value() of a missing key is undefined and isNull() is false
    // for that.
    if (!s.contains(QLatin1StringView("client_name")) || s.value(QLatin1StringView("client_name")).isNull())
        client = AppLang::t(QStringLiteral("Cliente"));
    ElidedLabel* name = trainerElided(client, ui::TextStyle::of(13, 600, ClientColors::textPrimary()), row);
    name->setObjectName(QStringLiteral("trainerSessionClient"));
    texts->addWidget(name);
    const QString type = trainerText(s, "session_type");
    // Without a type no second label is made, so the name stands alone and leaves no blank line
    // under it.
    if (!type.isEmpty()) {
        ElidedLabel* t = trainerElided(type, ui::TextStyle::of(11, 500, ClientColors::textSecondary()), row);
        t->setObjectName(QStringLiteral("trainerSessionType"));
        texts->addWidget(t);
    }
    line->addLayout(texts, 1);
    // Only the exact status "completed" gets the tick; other values, or none, add nothing to the
    // row.
    if (trainerText(s, "status") == QLatin1String("completed")) {
        auto* tick = new AppGlyphIcon(AppIcons::tickCircle, 16, ClientColors::success(), row);
        tick->setObjectName(QStringLiteral("trainerSessionDone"));
        line->addWidget(tick);
    }
    return row;
}

// Draws one day from the list it is given and does not sort it, so the sessions appear in the
// order of the server's reply. Whether the day is today is decided by the caller; here it changes
// the border, the name's colour and the badge.
QWidget* trainerDayBlock(const QString& dayName, const QList<QJsonObject>& sessions, bool today) {
    auto* block = new TintedBox({.fill = ClientColors::fg(0.025),
                                 .border = today ? trainerAccentAt(0.45) : ClientColors::fg(0.07),
                                 .borderWidth = 1,
                                 .radius = 10});
    block->setObjectName(QStringLiteral("trainerDay"));
    block->setProperty("day", dayName);
    block->setProperty("today", today);
    // The day's name, the today flag and the count are kept as properties, so a block's state can
    // be read without going through its labels.
    block->setProperty("sessions", int(sessions.size()));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(px(12), px(9), px(12), px(10));
    column->setSpacing(0);
    auto* top = new QHBoxLayout();
    top->setSpacing(px(6));
    ui::TextStyle dayStyle = ui::TextStyle::of(12, 800, today ? AppColors::primary() : ClientColors::textPrimary());
    dayStyle.letterSpacing = 0.4;
    top->addWidget(ui::text(dayName, dayStyle));
    if (today) {
        auto* badge = new TintedBox({.fill = trainerAccentAt(0.18), .border = Qt::transparent, .borderWidth = 0, .radius = 3});
        badge->setObjectName(QStringLiteral("trainerTodayBadge"));
        auto* b = new QHBoxLayout(badge);
        b->setContentsMargins(px(5), px(1), px(5), px(1));
        b->addWidget(ui::text(AppLang::t(QStringLiteral("Oggi")), ui::TextStyle::of(9, 700, AppColors::primary())));
        top->addWidget(badge);
    }
    top->addStretch();
    // A free day says "Libero" instead of "0 sessioni", in the muted colour.
    QLabel* count = sessions.isEmpty() ? ui::text(AppLang::t(QStringLiteral("Libero")), ui::TextStyle::of(10, 600, trainerMuted()))
                                       : ui::text(trainer_week::sessionsCount(int(sessions.size())),
                                                  ui::TextStyle::of(10, 600, ClientColors::textSecondary()));
    count->setObjectName(QStringLiteral("trainerDayCount"));
    top->addWidget(count);
    column->addLayout(top);
    // A free day gets neither the gap nor the list, so its block is just the top line.
    if (!sessions.isEmpty()) {
        column->addSpacing(px(8));
        auto* rows = new QVBoxLayout();
        rows->setSpacing(px(6));
        for (const QJsonObject& s : sessions) rows->addWidget(trainerSessionRow(s));
        column->addLayout(rows);
    }
    return block;
}

}  // namespace

namespace trainer_week {

// Index 0 is Monday and 6 is Sunday. Dates are not compared with week_start, so this relies on the
// schedule holding a single week. Without the "week_appointments" array all seven lists come back
// empty.
std::array<QList<QJsonObject>, 7> groupedByWeekday(const QJsonObject& schedule) {
    std::array<QList<QJsonObject>, 7> days;
    const QJsonArray items = schedule.value(QLatin1StringView("week_appointments")).toArray();
    for (const QJsonValue& v : items) {
        if (!v.isObject()) continue;
        const QJsonObject item = v.toObject();
        const std::optional<QDate> date = isoCalendarDate(trainerText(item, "date"));
        // Entries that are not objects or have no readable date are left out. buildBody counts
        // these lists, so such entries are missing from the week's total as well.
        if (!date) continue;
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday gives 3 - 1 = 2 and
        // the index stays within the array.
        days[size_t(date->dayOfWeek() - 1)].append(item);
    }
    return days;
}

QString range(const QString& start, const QString& end) {
    const std::optional<QDate> a = isoCalendarDate(start);
    const std::optional<QDate> b = isoCalendarDate(end);
    // Half a range is not shown: if either end cannot be read the text is empty. The year is left
    // out on purpose of the format, which prints day and month alone.
    if (!a || !b) return {};
    return a->toString(QStringLiteral("dd/MM")) + QString::fromUtf8(" – ") + b->toString(QStringLiteral("dd/MM"));
}

bool isToday(const QString& weekStart, int index, const QDateTime& now) {
    // Calendar days, not 24-hour steps: a week across a clock change still marks the right day.
    const std::optional<QDate> start = isoCalendarDate(weekStart);
    // An unreadable week start marks no day at all. With a Monday as the start, index 3 is
    // compared with that week's Thursday, and now is first brought to local time so that the day
    // changes at local midnight.
    return start && start->addDays(index) == now.toLocalTime().date();
}

// The role given by the opener wins over the one in the schedule, even when it is an empty string;
// the schedule is asked only when none was given. Anything but "both" and "nutritionist" reads
// "Trainer", which is also the label until a reply brings another role.
QString roleLabel(const std::optional<QString>& subRole, const std::optional<QJsonObject>& schedule) {
    QString role = subRole.value_or(QString());
    if (!subRole && schedule) role = trainerText(*schedule, "sub_role");
    if (role == QLatin1String("both")) return AppLang::t(QStringLiteral("Trainer / Nutrizionista"));
    if (role == QLatin1String("nutritionist")) return AppLang::t(QStringLiteral("Nutrizionista"));
    return QStringLiteral("Trainer");
}

// Only 1 takes the singular. Both callers put their own words in place of a zero count, so "0
// sessioni" does not appear on the card.
QString sessionsCount(int n) { return QString::number(n) + (n == 1 ? QStringLiteral(" sessione") : QStringLiteral(" sessioni")); }

}  // namespace trainer_week

// The order matters: the bar's label, m_host and m_column must exist before rebuild() uses them,
// and rebuild() comes before _load() so that the sheet has content while the request runs.
TrainerProfileSheet::TrainerProfileSheet(core::ProviderContainer& container, TrainerProfileInput input, std::function<void()> close,
                                         QWidget* parent)
    : QWidget(parent), m_container(container), m_input(std::move(input)), m_close(std::move(close)) {
    setObjectName(QStringLiteral("trainerProfileSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("trainerTopBar"));
    bar->setFixedHeight(px(48));
    auto* barLine = new QHBoxLayout(bar);
    barLine->setContentsMargins(px(20), 0, px(10), 0);
    // Left empty here, because rebuild() sets the role and may change it once the schedule has
    // arrived.
    m_barRole = ui::text(QString(), ui::TextStyle::of(15, 600, ClientColors::textPrimary()));
    m_barRole->setObjectName(QStringLiteral("trainerBarRole"));
    barLine->addWidget(m_barRole, 1);
    auto* closeButton = new AppCloseButton([this] {
        if (m_close) m_close();
    });
    closeButton->setObjectName(QStringLiteral("trainerClose"));
    barLine->addWidget(closeButton);
    outer->addWidget(bar);
    outer->addWidget(ui::hairline());
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("trainerScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_host = new QWidget();
    m_column = new QVBoxLayout(m_host);
    m_column->setContentsMargins(px(20), px(16), px(20), px(20));
    m_column->setSpacing(0);
    scroll->setWidget(m_host);
    ui::clearScrollArea(scroll);
    outer->addWidget(scroll, 1);
    rebuild();
    // The returned task is not awaited. A QCoro task starts at once and keeps running without its
    // handle, and errors of the request are caught inside _load().
    _load();
}

TrainerProfileSheet::~TrainerProfileSheet() = default;

QSize TrainerProfileSheet::sizeHint() const {
    // The card is as tall as its content (the window caps it); the list scrolls past that.
    const int content = m_host ? m_host->sizeHint().height() : 0;
    // 49 is the top bar's 48 and one more for the hairline under it. With content 300 high at a
    // scale of 1, the card asks for 349.
    return QSize(px(520), px(49) + content);
}

// Either outcome ends in rebuild(): an error fills m_error and a reply fills m_data. Nothing is
// written to the sheet before the guarded pointer has been tested, since the sheet may be closed
// during the wait.
QCoro::Task<void> TrainerProfileSheet::_load() {
    QPointer<TrainerProfileSheet> self(this);
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    QJsonObject reply;
    try {
        reply = co_await service->getTrainerSchedule(m_input.userId);
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        if (!self) co_return;
        m_error = text;
        // Has to be cleared on failure too, because buildBody looks at m_loading first and would
        // go on showing the spinner instead of the error.
        m_loading = false;
        rebuild();
        co_return;
    }
    if (!self) co_return;
    // From here on the schedule's own sub_role can supply the role, so the following rebuild() may
    // change the label in the bar and in the header as well as the body.
    m_data = reply;
    m_loading = false;
    rebuild();
}

// The sheet stays open during the fetch and afterwards, so the error toast and the chat are both
// attached to it. If it has been closed meanwhile, the coroutine ends without showing either.
QCoro::Task<void> TrainerProfileSheet::_openChat() {
    QPointer<TrainerProfileSheet> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString picture = m_input.profilePicture.value_or(QString());
    QJsonArray all;
    try {
        all = co_await service->getConversations(false);
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        if (self) showAppToast(this, AppLang::tArgs(QStringLiteral("Errore apertura chat: {e}"), {{QStringLiteral("e"), text}}), ToastOptions::errorIf(true));
        co_return;
    }
    if (!self) co_return;
    // The name and the picture go along with the id, so the entry for the chat is made in one
    // place from the list and the trainer's own data.
    const QJsonObject conversation = conversation_list::conversationWith(all, m_input.userId, m_input.name, picture);
    // Not awaited: the chat runs on its own and this coroutine ends here.
    showChatSheet(this, m_container, conversation);
}

void TrainerProfileSheet::rebuild() {
    const QString role = trainer_week::roleLabel(m_input.subRole, m_data);
    // The bar lies outside the column that is cleared below, so its label is kept and only its
    // text changes.
    m_barRole->setText(role);
    ui::clear(m_column);
    m_column->addWidget(buildHeader());
    m_column->addSpacing(px(18));
    m_column->addWidget(buildBody());
    m_column->addStretch();
    // sizeHint() depends on the content that was just replaced; without this call the surrounding
    // layout could keep the height of the earlier state.
    updateGeometry();
}

QWidget* TrainerProfileSheet::buildHeader() {
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("trainerHeader"));
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(12));
    // The first letter in upper case; an empty name gives "?" so that the chip is not blank.
    const QString initial = m_input.name.isEmpty() ? QStringLiteral("?") : m_input.name.left(1).toUpper();
    const QString picture = m_input.profilePicture.value_or(QString());
    QWidget* photo = nullptr;
    if (picture.isEmpty()) {
        photo = trainerInitialChip(initial, header);
    } else {
        NetImageOptions o;
        o.url = picture;
        o.size = NetImageSize::avatarLg;
        o.width = 52;
        o.height = 52;
        o.radius = 12;
        auto* image = new NetImage(o, header, trainerInitialChip(initial, nullptr));
        image->setObjectName(QStringLiteral("trainerPicture"));
        photo = image;
    }
    // Both forms get the same fixed size, so the name and the button keep their place with or
    // without a picture.
    photo->setFixedSize(px(52), px(52));
    line->addWidget(photo);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(3));
    ElidedLabel* name = trainerElided(m_input.name, ui::TextStyle::of(17, 800, ClientColors::textPrimary()), header);
    name->setObjectName(QStringLiteral("trainerName"));
    texts->addWidget(name);
    QLabel* role = ui::text(trainer_week::roleLabel(m_input.subRole, m_data), ui::TextStyle::of(12, 600, AppColors::primary()), header);
    role->setObjectName(QStringLiteral("trainerRole"));
    texts->addWidget(role);
    line->addLayout(texts, 1);
    QPointer<TrainerProfileSheet> self(this);
    auto* chat = new AppActionButton(AppLang::t(QStringLiteral("Apri chat")), [self] {
        if (self) self->_openChat();
    }, AppActionVariant::primary);
    chat->setObjectName(QStringLiteral("trainerOpenChat"));
    chat->setIcon(AppIcons::message);
    line->addWidget(chat, 0, Qt::AlignVCenter);
    return header;
}

// Shows exactly one of three states, tested in this order: loading, error, week. The first two
// return early, so the code after them can count on a finished load without an error.
QWidget* TrainerProfileSheet::buildBody() {
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("trainerBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_loading) {
        auto* box = new QWidget();
        box->setFixedHeight(px(120));
        auto* c = new QVBoxLayout(box);
        c->addWidget(new KitSpinner(26, AppColors::primary(), 3), 0, Qt::AlignCenter);
        column->addWidget(box);
        return body;
    }
    if (m_error) {
        QLabel* error = ui::text(AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), *m_error}}),
                                 ui::TextStyle::of(13, 500, ClientColors::danger()));
        error->setObjectName(QStringLiteral("trainerError"));
        error->setAlignment(Qt::AlignCenter);
        error->setWordWrap(true);
        error->setMinimumHeight(px(80));
        column->addWidget(error);
        return body;
    }
    // Without data an empty object is used, which leads to seven free days and "Nessuna sessione"
    // rather than a special case.
    const QJsonObject data = m_data.value_or(QJsonObject());
    const std::array<QList<QJsonObject>, 7> days = trainer_week::groupedByWeekday(data);
    // Adds up the grouped lists and not the raw reply, so the total always equals the sum of the
    // counts on the day blocks.
    int total = 0;
    for (const auto& d : days) total += int(d.size());
    const QString start = trainerText(data, "week_start");
    const QString end = trainerText(data, "week_end");

    auto* summary = new QHBoxLayout();
    summary->setSpacing(px(6));
    summary->addWidget(new AppGlyphIcon(AppIcons::calendar, 14, ClientColors::textSecondary(), body));
    QLabel* week = ui::text(AppLang::tArgs(QStringLiteral("Settimana {r}"), {{QStringLiteral("r"), trainer_week::range(start, end)}}),
                            ui::TextStyle::of(12, 600, ClientColors::textSecondary()));
    week->setObjectName(QStringLiteral("trainerWeek"));
    summary->addWidget(week);
    summary->addStretch();
    QLabel* count = total == 0 ? ui::text(AppLang::t(QStringLiteral("Nessuna sessione")), ui::TextStyle::of(11, 700, trainerMuted()))
                               : ui::text(trainer_week::sessionsCount(total), ui::TextStyle::of(11, 700, AppColors::primary()));
    count->setObjectName(QStringLiteral("trainerTotal"));
    summary->addWidget(count);
    column->addLayout(summary);
    column->addSpacing(px(12));

    const bool en = AppLang::isEnglish();
    // The time is read once for all seven blocks. If each block asked for itself, a midnight
    // passing in between could mark two days as today, or none.
    const QDateTime now = core::Clock::instance().now();
    auto* blocks = new QVBoxLayout();
    blocks->setSpacing(px(8));
    // i counts from 0 while the weekday names count from 1, hence the i + 1. The lists go by
    // weekday but isToday() adds i days to week_start, so the two agree when the week starts on a
    // Monday.
    for (int i = 0; i < 7; ++i) {
        const QString dayName = calendar_names::weekday(i + 1, en, calendar_names::Form::full, calendar_names::Case::capitalised);
        blocks->addWidget(trainerDayBlock(dayName, days[size_t(i)], trainer_week::isToday(start, i, now)));
    }
    column->addLayout(blocks);
    return body;
}

// Without a context nothing is opened and the task ends at once; otherwise it ends when the sheet
// is closed. The container is a reference and is not copied into the coroutine, so it must outlive
// the sheet.
QCoro::Task<void> showTrainerProfileSheet(QWidget* context, core::ProviderContainer& container, std::optional<QString> picture,
                                          std::optional<QString> subRole, QString userId, QString name) {
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    TrainerProfileInput input;
    input.userId = userId;
    input.name = name;
    input.profilePicture = picture;
    input.subRole = subRole;
    // The builder holds its own copy of the input, so the sheet does not depend on this call's
    // arguments. The close callback is the route's dismiss(), which the sheet calls from its close
    // button.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, input](const DialogRoute<bool>& route) -> QWidget* {
        return new TrainerProfileSheet(*c, input, [route] { route.dismiss(); });
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    options.desktopMaxWidth = 520;
    options.shapeRadius = 20;
    options.extent = SheetExtent{0.70, 0.40, 0.92};
    // The light theme uses plain white behind the card, and the dark theme uses the common surface
    // colour.
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, build, background, options);
    co_await std::move(sheet);
}
