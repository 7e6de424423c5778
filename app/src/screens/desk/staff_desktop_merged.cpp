#include "screens/desk/staff_desktop_merged.h"

#include "screens/desk/staff_enrolment_wizard.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/ordered_worker.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "models/conversation_list.h"
#include "models/desk_member.h"
#include "models/desk_register.h"
#include "models/staff_permissions.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "providers/staff_data_providers.h"
#include "providers/staff_permissions_provider.h"
#include "screens/desk/staff_desk_frame.h"
#include "screens/desk/staff_desk_requests.h"
#include "screens/desk/staff_manual_check_in.h"
#include "screens/desk/staff_member_profile.h"
#include "services/client_service.h"
#include "services/staff_service.h"
#include "services/websocket_service.h"
#include "utils/api_error_text.h"
#include "utils/person_labels.h"
#include "platform/crash_reporting.h"
#include "widgets/client_record/client_import_flow.h"
#include "widgets/after_paint.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/overlay_route.h"
#include "widgets/page_focus.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/app_card.h"
#include "widgets/dashboard_slots.h"
#include "widgets/desk/desk_avatar.h"
#include "widgets/elided_label.h"
#include "widgets/desk/desk_client_table.h"
#include "widgets/layout.h"
#include "widgets/search_field.h"
#include "widgets/skeleton.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"
#include "widgets/desk/trainer_profile_sheet.h"
#include "widgets/wrap_layout.h"
#include "utils/calendar_names.h"

#include <QShowEvent>
#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr qint64 kMergedRefreshMs = 10000;
constexpr int kMergedResultsMax = 8;

constexpr int kMergedAppointmentsMax = 5;
const QColor kMergedViolet(0xA7, 0x8B, 0xFA);
const QColor kMergedBlue(0x60, 0xA5, 0xFA);

// The operations column: 400 px wide while the window has room, narrower
// down to 360 px rather than make the window wider than the screen (a
// window sized down from a wide layout meets this layout's least width
// before it turns compact).
class MergedOperationsScroll : public QScrollArea {
public:
    QSize sizeHint() const override { return {px(400), QScrollArea::sizeHint().height()}; }
};

// A block's heading: its icon in the block's colour, the title, and at the
// end an optional muted count.
QHBoxLayout* mergedHeading(AppGlyph icon, const QString& title, const QColor& color, QLabel** trailing = nullptr) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(8));
    row->addWidget(new AppGlyphIcon(icon, 15, color));
    QLabel* t = ui::text(title, ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
    t->setObjectName(QStringLiteral("deskPanelHeading"));
    row->addWidget(t);
    row->addStretch(1);
    if (trailing) {
        *trailing = ui::text(QString(), ui::TextStyle::of(11, 500, record_kit::mutedText()));
        row->addWidget(*trailing);
    }
    return row;
}

// One figure of the day: the icon in a tinted square and the value on the
// top line, the caption under them.
QWidget* mergedStatTile(AppGlyph icon, const QString& label, const QString& value, const QColor& color, const QString& name) {
    auto* tile = new TintedBox({.fill = ClientColors::surface(), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 12});
    tile->setObjectName(name);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(px(12), px(12), px(12), px(12));
    column->setSpacing(px(6));
    auto* top = new QHBoxLayout();
    top->setSpacing(0);
    QColor tint = color;
    tint.setAlphaF(0.15f);
    auto* square = new TintedBox({.fill = tint, .border = Qt::transparent, .borderWidth = 0, .radius = 6});
    square->setObjectName(QStringLiteral("deskStatIcon"));
    square->setFixedSize(px(22), px(22));
    auto* squareLine = new QHBoxLayout(square);
    squareLine->setContentsMargins(0, 0, 0, 0);
    squareLine->addWidget(new AppGlyphIcon(icon, 13, color), 0, Qt::AlignCenter);
    top->addWidget(square, 0, Qt::AlignVCenter);
    top->addStretch(1);
    QLabel* v = ui::text(value, ui::TextStyle::of(20, 800, ClientColors::textPrimary()));
    v->setObjectName(QStringLiteral("deskStatValue"));
    top->addWidget(v, 0, Qt::AlignVCenter);
    column->addLayout(top);
    column->addWidget(ui::text(label, ui::TextStyle::of(11, 500, ClientColors::textSecondary())));
    return tile;
}

// The message of an empty list.
QWidget* mergedEmptyTile(const QString& text) {
    auto* box = new TintedBox({.fill = ClientColors::fg(0.02), .border = ClientColors::fg(0.07), .borderWidth = 1, .radius = 10});
    box->setObjectName(QStringLiteral("deskEmptyTile"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(px(14), px(20), px(14), px(20));
    QLabel* l = ui::text(text, ui::TextStyle::of(12, 500, record_kit::mutedText()));
    l->setObjectName(QStringLiteral("deskEmptyText"));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    line->addWidget(l, 1);
    return box;
}

// A block whose list could not be read.
QLabel* mergedError(const QString& error) {
    QLabel* l = ui::text(QStringLiteral("Errore: ") + error, ui::TextStyle::of(12, 500, ClientColors::danger()));
    l->setObjectName(QStringLiteral("deskBlockError"));
    l->setWordWrap(true);
    return l;
}

// One line of text cut with an ellipsis.
ElidedLabel* mergedElided(const QString& text, double size, int weight, const QColor& color) {
    auto* l = new ElidedLabel(text);
    ui::TextStyle::of(size, weight, color).apply(l);
    l->setFullText(text);
    return l;
}

// The colour of an appointment's bar by its status.
QColor mergedStatusColor(const QString& status) {
    if (status == QLatin1String("confirmed")) return ClientColors::success();
    if (status == QLatin1String("completed")) return kMergedBlue;
    if (status == QLatin1String("canceled")) return ClientColors::danger();
    if (status == QLatin1String("pending_trainer")) return QColor(0xFF, 0x98, 0x00);
    return ClientColors::warning();
}

// One of today's appointments: the status bar, the client, time and trainer.
QWidget* mergedAppointmentRow(const QJsonObject& a) {
    const QJsonValue statusValue = a.value(QLatin1StringView("status"));
    const QString status = statusValue.isUndefined() || statusValue.isNull() ? QStringLiteral("scheduled") : json::textOf(statusValue);
    const QJsonValue clientValue = a.value(QLatin1StringView("client_name"));
    const QString client = clientValue.isUndefined() || clientValue.isNull() ? QStringLiteral("Cliente") : json::textOf(clientValue);
    auto* row = new TintedBox({.fill = Qt::transparent, .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 10});
    row->setObjectName(QStringLiteral("deskAppointment"));
    row->setProperty("status", status);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(px(10), px(8), px(10), px(8));
    line->setSpacing(px(10));
    auto* bar = new TintedBox({.fill = mergedStatusColor(status), .border = Qt::transparent, .borderWidth = 0, .radius = 1.5});
    bar->setObjectName(QStringLiteral("deskAppointmentBar"));
    bar->setFixedSize(px(3), px(26));
    line->addWidget(bar, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    ElidedLabel* name = mergedElided(client, 13, 600, ClientColors::textPrimary());
    name->setObjectName(QStringLiteral("deskLineTitle"));
    texts->addWidget(name);
    ElidedLabel* when = mergedElided(json::textOf(a.value(QLatin1StringView("time"))) + QString::fromUtf8(" · ") +
                                         json::textOf(a.value(QLatin1StringView("trainer_name"))),
                                     11, 500, record_kit::mutedText());
    when->setObjectName(QStringLiteral("deskLineSubtitle"));
    texts->addWidget(when);
    line->addLayout(texts, 1);
    return row;
}

constexpr int kMergedRecentMax = 6;

// One check-in of the day: avatar, name, the guest and day-pass labels, the
// time; a tap opens the chat when the check-in names its member.
QWidget* mergedCheckinRow(const QJsonObject& c, const std::function<void(const QJsonObject&)>& onOpen) {
    const QString name = json::textOf(c.value(QLatin1StringView("member_name")));
    const QString id = json::textOf(c.value(QLatin1StringView("member_id")));
    const QString picture = json::textOf(c.value(QLatin1StringView("profile_picture")));
    auto* row = new KitTapRow(id.isEmpty() ? std::function<void()>() : std::function<void()>([onOpen, c] { onOpen(c); }));
    row->setObjectName(QStringLiteral("deskRecentCheckin"));
    row->setProperty("memberId", id);
    row->setLook(ClientColors::fg(0.02), ClientColors::fg(0.07), 8);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(px(10), px(6), px(10), px(6));
    line->setSpacing(px(10));
    line->addWidget(new DeskAvatar(name, 26, picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), row));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    QLabel* title = ui::text(name, ui::TextStyle::of(13, 600, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("deskLineTitle"));
    texts->addWidget(title);
    const QString guest = guestOfLabel(c);
    if (!guest.isEmpty()) texts->addWidget(ui::text(guest, ui::TextStyle::of(10.5, 600, QColor(0xA7, 0x8B, 0xFA))));
    const QString dayPass = dayPassLabel(c);
    if (!dayPass.isEmpty()) texts->addWidget(ui::text(dayPass, ui::TextStyle::of(10.5, 600, QColor(0xF5, 0x9E, 0x0B))));
    line->addLayout(texts, 1);
    line->addWidget(ui::text(json::textOf(c.value(QLatin1StringView("time"))), ui::TextStyle::of(11, 500, record_kit::mutedText())));
    for (QWidget* w : row->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

QByteArray shownValueOf(const QJsonObject& o) { return json::compact(o); }
QByteArray shownValueOf(const QList<QJsonObject>& rows) {
    QJsonArray list;
    for (const QJsonObject& o : rows) list.append(o);
    return json::compact(list);
}

// What a block was last filled from, in the order it is drawn: its value
// (kept through a failed or loading read again), else its error, else its
// loading step. The same again (a refresh, its loading step) keeps the rows.
template <class Read>
QByteArray shownKeyOf(const Read& read) {
    if (read.hasValue()) return QByteArray("v") + shownValueOf(read.value());
    if (read.hasError()) return QByteArray("e") + read.errorText().toUtf8();
    return QByteArray("l");
}

// Rows put in a shown block are shown by Qt on a later pass (a queued call),
// the pass that lays the column out and paints it: their first polish and
// sizing then fell in the window's paint (the trainers' cards at the
// sign-in). They are shown in the turn that makes them, and so is a block's
// heading: rows shown under a heading still waiting for its show read as a
// block without its title and count.
void showRowsOf(QLayout* list) {
    for (int i = 0; i < list->count(); ++i)
        if (QWidget* row = list->itemAt(i)->widget()) ui::setShown(row, true);
}

struct MergedChip {
    const char* label;
    const char* key;  // "" for "Tutti"
    QColor color;
};

}  // namespace

DeskTodayCheckinsView::DeskTodayCheckinsView(std::shared_ptr<StaffService> service, QWidget* parent)
    : QWidget(parent), m_service(std::move(service)) {
    setObjectName(QStringLiteral("deskTodayCheckins"));
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(px(6));
    m_rows->addWidget(scheduleShimmer());
    load();
}

void DeskTodayCheckinsView::setTitle(const QString& text) {
    // The title is the dialog's own, in the header above this list.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (w->objectName() == QLatin1String("appDialogBox")) {
            if (auto* title = w->findChild<QLabel*>(QStringLiteral("appDialogTitle"))) title->setText(text);
            return;
        }
}

QSize DeskTodayCheckinsView::sizeHint() const { return QSize(px(380), std::min(px(480), m_rows->sizeHint().height())); }

QCoro::Task<void> DeskTodayCheckinsView::load() {
    QPointer<DeskTodayCheckinsView> self(this);
    std::shared_ptr<StaffService> service = m_service;
    QJsonObject reply;
    try {
        const std::optional<int> everything = 0;
        reply = co_await service->getCheckinsToday(everything);
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        if (!self) co_return;
        ui::clear(m_rows);
        QLabel* error = mergedError(text);
        error->setObjectName(QStringLiteral("deskTodayError"));
        m_rows->addWidget(error);
        co_return;
    }
    if (!self) co_return;
    m_loaded = true;
    const QJsonArray recent = reply.value(QLatin1StringView("recent")).toArray();
    const QJsonValue count = reply.value(QLatin1StringView("count"));
    setTitle(QStringLiteral("Check-in di oggi (") +
             (count.isUndefined() || count.isNull() ? QString::number(recent.size()) : json::textOf(count)) + QLatin1Char(')'));
    ui::clear(m_rows);
    if (recent.isEmpty()) m_rows->addWidget(mergedEmptyTile(QStringLiteral("Nessun check-in oggi")));
    const auto open = [self](const QJsonObject& c) {
        if (self && self->onOpenChat) self->onOpenChat(c);
    };
    for (const QJsonValue& v : recent) m_rows->addWidget(mergedCheckinRow(v.toObject(), open));
    updateGeometry();
}

QString StaffDesktopMerged::italianDate(const QDate& date) {
    return calendar_names::weekday(date.dayOfWeek(), false, calendar_names::Form::abbreviated, calendar_names::Case::capitalised) +
           QLatin1Char(' ') + QString::number(date.day()) + QLatin1Char(' ') + calendar_names::month(date.month(), false) +
           QLatin1Char(' ') + QString::number(date.year());
}

StaffDesktopMerged::StaffDesktopMerged(core::ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("staffDesktopMerged"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(desk_frame::titleStrip(QString::fromUtf8("Staff · Prenotazioni & Utenti")));
    auto* panels = new QHBoxLayout();
    panels->setSpacing(0);
    outer->addLayout(panels, 1);

    // Left: the day's operations.
    auto* leftScroll = new MergedOperationsScroll();
    leftScroll->setObjectName(QStringLiteral("deskLeftPanel"));
    leftScroll->setMinimumWidth(px(360));
    leftScroll->setMaximumWidth(px(400));
    leftScroll->setWidgetResizable(true);
    leftScroll->setFrameShape(QFrame::NoFrame);
    leftScroll->setAutoFillBackground(false);
    leftScroll->viewport()->setAutoFillBackground(false);
    leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* left = new QWidget();
    // The column draws nothing of its own: as its blocks and cards come in
    // and it grows, only what is new or moved is drawn again, not the whole
    // column above them.
    left->setAttribute(Qt::WA_StaticContents);
    auto* lc = new QVBoxLayout(left);
    lc->setContentsMargins(px(20), px(18), px(20), px(24));
    lc->setSpacing(0);
    lc->addWidget(ui::text(QStringLiteral("Operazioni"), ui::TextStyle::of(20, 900, ClientColors::textPrimary())));
    lc->addSpacing(px(2));
    QLabel* date = ui::text(italianDate(core::Clock::instance().now().date()), ui::TextStyle::of(12, 500, record_kit::mutedText()));
    date->setObjectName(QStringLiteral("deskToday"));
    lc->addWidget(date);
    lc->addSpacing(px(12));
    QVariantMap slotValues;
    slotValues.insert(QStringLiteral("bottomGap"), 12.0);
    const DashboardSlotArgs slotArgs{m_container, slotValues};
    if (QWidget* shifts = DashboardSlots::build(QString::fromLatin1(dashboard_slot::myShiftsCard), slotArgs)) lc->addWidget(shifts);
    m_stats = new QHBoxLayout();
    m_stats->setSpacing(px(8));
    lc->addLayout(m_stats);
    lc->addSpacing(px(22));
    lc->addLayout(mergedHeading(AppIcons::tickCircle, QStringLiteral("Check-In Rapido"), ClientColors::success()));
    lc->addSpacing(px(8));
    m_checkinSearch = new AppSearchField(QString::fromUtf8("Cerca cliente per check-in…"), [this](const QString& t) {
        m_checkinQuery = t;
        rebuildResults();
    });
    m_checkinSearch->setObjectName(QStringLiteral("deskCheckinSearch"));
    lc->addWidget(m_checkinSearch);
    // A receptionist types the name of the member at the desk straight away:
    // the quick check-in's search is the workspace's first focus, whatever
    // comes in before it (the register's actions once the rights are read).
    page_focus::setFirstControl(this, m_checkinSearch->input());
    m_results = new QVBoxLayout();
    m_results->setContentsMargins(0, 0, 0, 0);
    m_results->setSpacing(0);
    lc->addLayout(m_results);
    // Under the quick check-in: the requests waiting for the desk and the
    // day's lists, made on the turn after the column's first paint (the
    // sign-in's frame is the top of the desk's, not the whole column's).
    m_lower = new QWidget();
    m_lower->setObjectName(QStringLiteral("deskLowerBlocks"));
    auto* lower = new QVBoxLayout(m_lower);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(0);
    lc->addWidget(m_lower);
    m_left = left;
    ui::afterNextPaintOf(left, this, [this] { buildLowerBlocks(); });
    lc->addStretch();
    leftScroll->setWidget(left);
    left->setAutoFillBackground(false);  // setWidget turns it on
    // The column never grows past the panel: long lines wrap or elide instead.
    left->setMaximumWidth(px(400) - leftScroll->verticalScrollBar()->sizeHint().width());
    panels->addWidget(leftScroll);
    auto* divider = new QWidget();
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, ClientColors::fg(0.08));
    divider->setPalette(pal);
    panels->addWidget(divider);

    // Right: the register.
    auto* right = new QWidget();
    right->setObjectName(QStringLiteral("deskRightPanel"));
    m_right = right;
    auto* rc = new QVBoxLayout(right);
    rc->setContentsMargins(px(20), px(18), px(20), px(12));
    rc->setSpacing(px(12));
    auto* header = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    titles->setSpacing(px(2));
    titles->addWidget(ui::text(QStringLiteral("Clienti"), ui::TextStyle::of(20, 900, ClientColors::textPrimary())));
    m_total = ui::text(QString::fromUtf8("Caricamento…"), ui::TextStyle::of(12, 500, record_kit::mutedText()));
    m_total->setObjectName(QStringLiteral("deskClientsTotal"));
    titles->addWidget(m_total);
    header->addLayout(titles, 1);
    m_headerActions = new QHBoxLayout();
    m_headerActions->setSpacing(px(8));
    header->addLayout(m_headerActions);
    rc->addLayout(header);
    m_clientSearch = new AppSearchField(QString::fromUtf8("Cerca per nome o email…"), [this](const QString& t) { setClientQuery(t); });
    m_clientSearch->setObjectName(QStringLiteral("deskClientSearch"));
    rc->addWidget(m_clientSearch);
    auto* chipHost = new QWidget();
    chipHost->setObjectName(QStringLiteral("deskFilterRow"));
    m_chips = new WrapLayout(px(6), px(6), chipHost);
    m_chips->setContentsMargins(0, 0, 0, 0);
    rc->addWidget(chipHost);
    m_table = new DeskClientTable(m_container.read(prefsProvider));
    QPointer<StaffDesktopMerged> self(this);
    m_table->onRowClicked = [self](const QJsonObject& m) {
        const QString id = desk_member::actionId(m);
        if (self && !id.isEmpty()) showStaffMemberProfileSheet(self, self->m_container, id);
    };
    m_table->onCheckIn = [self](const QJsonObject& m) {
        const QString id = desk_member::actionId(m);
        if (self && !id.isEmpty()) self->_quickCheckIn(id, desk_member::nameOr(m, QStringLiteral("Cliente")), false);
    };
    m_table->onMessage = [self](const QJsonObject& m) {
        const QString id = desk_member::actionId(m);
        if (self && !id.isEmpty())
            self->_openChat(id, desk_member::nameOr(m, QStringLiteral("Cliente")), json::textOf(m.value(QLatin1StringView("profile_picture"))));
    };
    m_tableError = ui::text(QString(), ui::TextStyle::of(13, 600, ClientColors::danger()));
    m_tableError->setObjectName(QStringLiteral("deskTableError"));
    m_tableError->setAlignment(Qt::AlignCenter);
    m_tableError->setWordWrap(true);
    m_tableError->hide();
    auto* tableBox = new TintedBox({.fill = ClientColors::surface(), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 14});
    auto* tableColumn = new QVBoxLayout(tableBox);
    tableColumn->setContentsMargins(0, px(4), 0, px(4));
    // While the register loads: ten skeleton rows in its place.
    m_tableLoading = new QWidget();
    m_tableLoading->setObjectName(QStringLiteral("deskTableLoading"));
    auto* loadingColumn = new QVBoxLayout(m_tableLoading);
    loadingColumn->setContentsMargins(0, 0, 0, 0);
    loadingColumn->addWidget(listShimmer(10));
    loadingColumn->addStretch(1);
    // The skeleton fills what room there is and asks for none: its ten rows
    // would otherwise make the window taller than a 900-line screen.
    m_tableLoading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_tableLoading->hide();
    tableColumn->addWidget(m_table, 1);
    tableColumn->addWidget(m_tableError, 1);
    tableColumn->addWidget(m_tableLoading, 1);
    rc->addWidget(tableBox, 1);
    panels->addWidget(right, 1);

    rebuildChips();
    m_container.watch(myStaffPermissionsProvider, this, [this](const auto&) { rebuildHeaderActions(); });
    m_container.watch(staffMembersProvider, this, [this](const auto&) {
        rebuildMembers();
        rebuildResults();
    });
    m_container.watch(staffCheckinsProvider, this, [this](const auto&) {
        ++m_checkinsTurn;
        rebuildStats();
        fillInTurn(&StaffDesktopMerged::rebuildRecent);
        showTodaysCheckins();
    });
    m_container.watch(staffAppointmentsProvider, this, [this](const auto&) {
        rebuildStats();
        fillInTurn(&StaffDesktopMerged::rebuildAppointments);
    });
    m_container.watch(staffTrainersProvider, this, [this](const auto&) {
        rebuildStats();
        fillInTurn(&StaffDesktopMerged::rebuildTrainers);
    });
    connect(&checkinNotifier(), &FrameNotifier::changed, this, [this](const std::optional<QJsonObject>& frame) {
        if (!frame) return;
        if (!isVisible()) {
            // Read again when the register shows next.
            m_checkinsMissed = true;
            return;
        }
        m_container.invalidate(staffCheckinsProvider);
        // The member's line shows the check-in from the event itself (or, for
        // a name that several lines have, from today's check-ins read again);
        // only a frame that names no one listed reads the whole list again.
        if (!m_table->showCheckin(*frame) && !m_table->listsAnyoneOf(*frame)) m_container.invalidate(staffMembersProvider);
    });
    m_refresh = core::Clock::instance().createTimer(this);
    connect(m_refresh, &core::ClockTimer::timeout, this, [this] {
        if (isVisible()) m_container.invalidate(staffCheckinsProvider);
    });
    m_refresh->start(kMergedRefreshMs);
}

StaffDesktopMerged::~StaffDesktopMerged() = default;

void StaffDesktopMerged::buildLowerBlocks() {
    if (m_requests) return;
    if (waitForTheLines([this] { buildLowerBlocks(); })) return;
    auto* lower = static_cast<QVBoxLayout*>(m_lower->layout());
    // The requests waiting for the desk, under the quick check-in; the box
    // takes no room while none of them has anything to show.
    m_requests = new QWidget();
    m_requests->setObjectName(QStringLiteral("deskRequests"));
    auto* requests = new QVBoxLayout(m_requests);
    requests->setContentsMargins(0, px(22), 0, 0);
    requests->setSpacing(px(8));
    // Their cards one a turn, each after the window's paint of the one before.
    auto* fills = new DeskRequestFills(this);
    fills->setWait([this](std::function<void()> again) { return waitForTheLines(std::move(again)); });
    for (QWidget* banner : std::initializer_list<QWidget*>{new PendingTransfersBanner(m_container, fills),
                                                          new PendingPackRequestsBanner(m_container, fills),
                                                          new OutgoingInvitesChip(m_container, fills)}) {
        requests->addWidget(banner);
        banner->installEventFilter(this);
    }
    lower->addWidget(m_requests);
    refreshRequestsBox();
    queueNextLowerBlock();
}

void StaffDesktopMerged::queueNextLowerBlock() {
    // After the window has painted the block before: a block's rows and the
    // paint of the one before are not one stretch of the UI thread.
    ui::afterNextPaint(this, [this] { buildNextLowerBlock(); });
}

void StaffDesktopMerged::buildNextLowerBlock() {
    if (waitForTheLines([this] { buildNextLowerBlock(); })) return;
    // One block a turn, each under the ones before (which stay where they
    // are): a block's rows are shown, laid out and painted on the turn after
    // it is made, and the next block is made on the turn after that paint,
    // instead of the rows of all of them on one turn.
    const struct {
        AppGlyph icon;
        const char* title;
        QColor color;
        QVBoxLayout* StaffDesktopMerged::*list;
        void (StaffDesktopMerged::*fill)();
    } blocks[] = {{AppIcons::calendar, "Appuntamenti di Oggi", kMergedViolet, &StaffDesktopMerged::m_appointments,
                   &StaffDesktopMerged::rebuildAppointments},
                  {AppIcons::rowVertical, "Check-in Recenti", kMergedBlue, &StaffDesktopMerged::m_recent, &StaffDesktopMerged::rebuildRecent},
                  {AppIcons::users, "Trainer", AppColors::primary(), &StaffDesktopMerged::m_trainers, &StaffDesktopMerged::rebuildTrainers}};
    auto* lower = static_cast<QVBoxLayout*>(m_lower->layout());
    for (std::size_t i = 0; i < std::size(blocks); ++i) {
        const auto& b = blocks[i];
        if (this->*b.list) continue;
        lower->addSpacing(px(22));
        QLabel* trailing = nullptr;
        const bool trainers = b.list == &StaffDesktopMerged::m_trainers;
        QHBoxLayout* heading = mergedHeading(b.icon, QString::fromUtf8(b.title), b.color, trainers ? &trailing : nullptr);
        lower->addLayout(heading);
        showRowsOf(heading);
        if (trailing) {
            m_trainersCount = trailing;
            m_trainersCount->setObjectName(QStringLiteral("deskTrainersCount"));
        }
        lower->addSpacing(px(8));
        auto* list = new QVBoxLayout();
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(px(6));
        lower->addLayout(list);
        this->*b.list = list;
        (this->*b.fill)();
        if (i + 1 < std::size(blocks)) queueNextLowerBlock();
        return;
    }
}

void StaffDesktopMerged::fillInTurn(void (StaffDesktopMerged::*fill)()) {
    // A block not made yet is filled when it is made.
    if (!m_requests) return;
    if (!m_fillsDue.contains(fill)) m_fillsDue.append(fill);
    if (std::exchange(m_fillQueued, true)) return;
    ui::oneATurn(this, [this] { fillNextDue(); });
}

void StaffDesktopMerged::fillNextDue() {
    m_fillQueued = false;
    if (m_fillsDue.isEmpty()) return;
    if (waitForTheLines([this] { fillNextDue(); })) {
        m_fillQueued = true;
        return;
    }
    const int fillsBefore = m_lowerBlockFills;
    (this->*m_fillsDue.takeFirst())();
    // Rows made wait for the paint that draws them before the next list's
    // fill, whether that list is due already or comes before the paint (its
    // answer a moment after the others'); a list that kept its rows (the
    // same answer) leaves nothing to paint.
    if (m_lowerBlockFills != fillsBefore) {
        m_fillQueued = true;
        ui::afterNextPaint(this, [this] { fillNextDue(); });
    } else if (!m_fillsDue.isEmpty()) {
        m_fillQueued = true;
        ui::oneATurn(this, [this] { fillNextDue(); });
    }
}

namespace {
// How many waits the operations column's pieces make in all for the
// register's first lines, one each time a piece meets them undrawn (the lines
// are drawn on the first or second paint after they are let go; a handful of
// pieces waiting on each paint of a register that never draws, covered, go
// after about eight paints).
constexpr int kLinesWaitsMax = 40;
}  // namespace

bool StaffDesktopMerged::linesAhead() const {
    return m_linesWaits < kLinesWaitsMax && m_table->linesDrawn() == 0 && m_table->shownCount() > 0 && m_table->view()->isVisible();
}

bool StaffDesktopMerged::waitForTheLines(std::function<void()> again) {
    if (!linesAhead()) return false;
    ++m_linesWaits;
    ui::afterNextPaint(this, std::move(again));
    return true;
}

void StaffDesktopMerged::refreshRequestsBox() {
    if (!m_requests) return;
    bool any = false;
    for (QWidget* banner : m_requests->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) any = any || !banner->isHidden();
    m_requests->setVisible(any);
}

void StaffDesktopMerged::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again (back from another page): the register's lines, then the
    // blocks under the quick check-in, are painted on the turns after the
    // window's first paint of the workspace, not all in that one.
    // Shown first (the sign-in): the window's first paint of the desk draws
    // its title and the operations column; the register's panel (titles,
    // count, search, chips) is drawn on the turn after it, and its table (the
    // skeleton, or the lines) on the turn after that; the first of them waits
    // for the column's own paint (the window paints the cover over the page
    // while the desk's rights are read). The first paint of all
    // of it (every text of the desk drawn for the first time) went over a
    // frame at the large gym.
    if (!event->spontaneous()) {
        if (std::exchange(m_shownBefore, true))
            ui::paintInTurns(this, {m_table, m_lower});
        else
            ui::paintInTurnsAfter(m_left, {m_right, m_table});
    }
    if (!std::exchange(m_checkinsMissed, false)) return;
    m_container.invalidate(staffCheckinsProvider);
    m_container.invalidate(staffMembersProvider);
}

bool StaffDesktopMerged::eventFilter(QObject* watched, QEvent* event) {
    // In the turn the banner is shown or hidden: the box shown on a later
    // pass showed, polished and sized the banner's cards in the pass of the
    // window's paint.
    if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) && watched->parent() == m_requests)
        refreshRequestsBox();
    return QWidget::eventFilter(watched, event);
}

void StaffDesktopMerged::notAvailableYet(const QString& what) {
    showAppToast(this, what + QStringLiteral(": non ancora disponibile"));
}

void StaffDesktopMerged::setFilter(std::optional<QString> key) {
    m_filter = (key && m_filter == key) ? std::nullopt : key;
    rebuildChips();
    m_table->setFilter(m_filter, m_clientQuery);
}

void StaffDesktopMerged::setClientQuery(const QString& text) {
    m_clientQuery = text;
    m_table->setFilter(m_filter, m_clientQuery);
}

void StaffDesktopMerged::setCheckinQuery(const QString& text) {
    m_checkinSearch->setText(text);
    m_checkinQuery = text;
    rebuildResults();
}

void StaffDesktopMerged::rebuildMembers() {
    const auto members = m_container.read(staffMembersProvider);
    const quint64 turn = ++m_membersTurn;
    if (members.hasValue()) {
        placeMembers(turn, members.value());
        return;
    }
    m_counts.reset();
    m_total->setText(QString::fromUtf8("Caricamento…"));
    m_table->hide();
    m_tableError->setVisible(members.hasError());
    m_tableLoading->setVisible(!members.hasError());
    if (members.hasError()) m_tableError->setText(QStringLiteral("Errore: ") + members.errorText());
    rebuildChips();
}

namespace {
struct DeskMembersRead {
    QList<desk_register::Row> rows;
    DeskClientTable::RowTexts texts;
    desk_member::Counts counts;
};
}  // namespace

QCoro::Task<void> StaffDesktopMerged::placeMembers(quint64 turn, QList<QJsonObject> members) {
    const QPointer<StaffDesktopMerged> self(this);
    const int total = int(members.size());
    // The lines of today's check-ins come marked from the worker: the rows
    // set are not copied on this thread to mark them.
    const auto checkins = m_container.read(staffCheckinsProvider);
    const QJsonObject today = checkins.hasValue() ? checkins.value() : QJsonObject();
    const quint64 checkinsTurn = m_checkinsTurn;
    auto job = [members = std::move(members), today] {
        QList<desk_register::Row> rows = desk_register::rowsOf(members);
        desk_register::markCheckedIn(rows, desk_register::checkedInIds(today));
        DeskClientTable::RowTexts texts = DeskClientTable::rowTextsOf(rows);
        return DeskMembersRead{std::move(rows), std::move(texts), desk_member::countsOf(members)};
    };
    DeskMembersRead read = co_await core::inOrderOffThread(std::move(job));
    if (!self || turn != m_membersTurn) co_return;
    m_total->setText(QString::number(total) + (total == 1 ? QStringLiteral(" cliente totale") : QStringLiteral(" clienti totali")));
    m_table->setRows(std::move(read.rows), std::move(read.texts));
    // Check-ins that came while the worker marked the rows are marked now.
    if (m_checkinsTurn != checkinsTurn) showTodaysCheckins();
    m_table->setFilter(m_filter, m_clientQuery);
    const bool firstLines = !std::exchange(m_linesShown, true);
    m_table->show();
    m_tableError->hide();
    m_tableLoading->hide();
    m_counts = read.counts;
    rebuildChips();
    // The register's first lines at the sign-in: the count, the chips and the
    // layout they move are painted first, the lines on a paint of their own
    // in the turn after it (both in one paint went over a frame at the large
    // gym). They keep their place; only their pixels come a frame later.
    if (firstLines && m_shownBefore && isVisible()) ui::paintInTurns(this, {m_table});
}

void StaffDesktopMerged::showTodaysCheckins() {
    const auto checkins = m_container.read(staffCheckinsProvider);
    if (checkins.hasValue()) m_table->showCheckins(desk_register::checkedInIds(checkins.value()));
}

TintedBox* deskChipBox(const DeskChipLook& look, const QString& label, const QColor& color, bool selected) {
    QColor fill = color;
    fill.setAlphaF(0.16f);
    QColor border = color;
    border.setAlphaF(look.borderAlpha);
    auto* chip = new TintedBox({.fill = selected ? fill : ClientColors::fg(0.04),
                                .border = selected ? border : ClientColors::fg(0.10),
                                .borderWidth = 1,
                                .radius = 15});
    chip->setObjectName(look.objectName);
    chip->setProperty("label", label);
    chip->setProperty("selected", selected);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(px(look.margins.left()), px(look.margins.top()), px(look.margins.right()), px(look.margins.bottom()));
    row->setSpacing(px(6));
    // The tone as it reads on its tint.
    row->addWidget(ui::text(label, ui::TextStyle::of(12.5, selected ? 700 : 500, selected ? text_inks::badgeInk(color, 0.16) : ClientColors::textPrimary())));
    return chip;
}

TintedBox* deskWorkspaceChip(const QString& label, const QColor& color, bool selected, int count) {
    TintedBox* chip = deskChipBox({QStringLiteral("deskFilterChip"), 0.55, QMargins(12, 5, 8, 5)}, label, color, selected);
    auto* row = static_cast<QHBoxLayout*>(chip->layout());
    // The count's tone as it reads on its own tint, which lies over the chip's.
    QColor badgeFill = selected ? color : ClientColors::fg(0.5);
    badgeFill.setAlphaF(0.18f);
    auto* badge = new TintedBox({.fill = badgeFill, .border = Qt::transparent, .borderWidth = 0, .radius = 8});
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(px(6), px(1), px(6), px(1));
    QLabel* n = ui::text(QString::number(count), ui::TextStyle::of(11, 700, selected ? text_inks::badgeInk(color, 0.31) : record_kit::mutedText()));
    n->setObjectName(QStringLiteral("deskChipCount"));
    badgeRow->addWidget(n);
    row->addWidget(badge);
    return chip;
}

void StaffDesktopMerged::rebuildChips() {
    ui::clear(m_chips);
    if (!m_counts) return;
    const desk_member::Counts counts = *m_counts;
    const MergedChip chips[] = {{"Tutti", "", AppColors::primary()},
                                {"Attivi", "active", ClientColors::success()},
                                {"In ritardo", "lapsed", QColor(0xFB, 0x92, 0x3C)},
                                {"Cash", "cash", AppColors::primary()},
                                {"In scadenza", "cert_expiring", ClientColors::warning()},
                                {"Scaduto", "cert_expired", ClientColors::danger()},
                                {"Da verificare", "cert_pending", QColor(0xEA, 0xB3, 0x08)}};
    QPointer<StaffDesktopMerged> self(this);
    for (const MergedChip& c : chips) {
        const QString key = QLatin1String(c.key);
        const bool selected = key.isEmpty() ? !m_filter : m_filter == key;
        const int count = key.isEmpty() ? counts.all : counts.of(key);
        TintedBox* chip = deskWorkspaceChip(QLatin1String(c.label), c.color, selected, count);
        chip->setOnTap([self, key] {
            QTimer::singleShot(0, self, [self, key] {
                if (self) self->setFilter(key.isEmpty() ? std::nullopt : std::optional<QString>(key));
            });
        });
        chip->setCursor(Qt::PointingHandCursor);
        m_chips->addWidget(chip);
    }
}

void StaffDesktopMerged::rebuildHeaderActions() {
    ui::clear(m_headerActions);
    const StaffPermissions rights = staffPermissionsOf(m_container.read(myStaffPermissionsProvider));
    QPointer<StaffDesktopMerged> self(this);
    const auto icon = [](AppGlyph glyph, const QString& tip, std::function<void()> fn, const QString& name) {
        auto* b = new AppActionIconButton(glyph, std::move(fn));
        b->setObjectName(name);
        b->setTip(tip);
        return b;
    };
    const bool clients = rights.canEdit(QStringLiteral("clients"));
    if (clients)
        m_headerActions->addWidget(icon(AppIcons::qrCode, QStringLiteral("Mostra QR invito"), [self] {
            if (self) showJoinQrCodeDialog(self, self->m_container);
        }, QStringLiteral("deskJoinQr")));
    if (rights.canEdit(QStringLiteral("checkin")))
        m_headerActions->addWidget(icon(AppIcons::accessGate, QStringLiteral("Check-in"), [self] {
            if (self) showManualCheckInSheet(self, self->m_container);
        }, QStringLiteral("deskManualCheckIn")));
    if (clients) {
        m_headerActions->addWidget(icon(AppIcons::database, QStringLiteral("Importa clienti dal gestionale"), [self] {
            if (self) platform::runDetached(runStaffClientImport(self, self->m_container));
        }, QStringLiteral("deskImport")));
        auto* enrol = new AppActionButton(QStringLiteral("Registra"), [self] {
            if (self) platform::runDetached(showClientRegistrationWizard(self, self->m_container));
        });
        enrol->setObjectName(QStringLiteral("deskEnrol"));
        enrol->setIcon(AppIcons::userAdd);
        m_headerActions->addWidget(enrol);
    }
}

void StaffDesktopMerged::rebuildStats() {
    const auto checkins = m_container.read(staffCheckinsProvider);
    const auto appointments = m_container.read(staffAppointmentsProvider);
    const auto trainers = m_container.read(staffTrainersProvider);
    const auto figure = [](bool has, bool error, int n) {
        return has ? QString::number(n) : error ? QStringLiteral("-") : QString::fromUtf8("…");
    };
    const QString checkinFigure = figure(checkins.hasValue(), checkins.hasError(),
                                         checkins.hasValue() ? int(json::intOr(checkins.value(), QLatin1StringView("count"), 0)) : 0);
    const QString appointmentFigure =
        figure(appointments.hasValue(), appointments.hasError(), appointments.hasValue() ? int(appointments.value().size()) : 0);
    const QString trainerFigure =
        figure(trainers.hasValue(), trainers.hasError(), trainers.hasValue() ? int(trainers.value().size()) : 0);
    const QString shown = checkinFigure + QLatin1Char('|') + appointmentFigure + QLatin1Char('|') + trainerFigure;
    if (shown == m_statsShown && m_stats->count() > 0) return;
    m_statsShown = shown;
    // The tiles are made once; a list read changes their figures only.
    if (m_stats->count() > 0) {
        const QString figures[] = {checkinFigure, appointmentFigure, trainerFigure};
        for (int i = 0; i < 3; ++i)
            if (auto* value = m_stats->itemAt(i)->widget()->findChild<QLabel*>(QStringLiteral("deskStatValue"))) value->setText(figures[i]);
        return;
    }
    m_stats->addWidget(mergedStatTile(AppIcons::tickCircle, QStringLiteral("Check-in"), checkinFigure, ClientColors::success(),
                                      QStringLiteral("deskStatCheckins")),
                       1);
    m_stats->addWidget(mergedStatTile(AppIcons::calendar, QStringLiteral("Appuntam."), appointmentFigure, kMergedViolet,
                                      QStringLiteral("deskStatAppointments")),
                       1);
    m_stats->addWidget(mergedStatTile(AppIcons::users, QStringLiteral("Trainer"), trainerFigure, AppColors::primary(),
                                      QStringLiteral("deskStatTrainers")),
                       1);
}

void StaffDesktopMerged::rebuildResults() {
    // A result's button that goes with the rows hands the keyboard back to
    // the search, so that the panel does not jump to the next control.
    if (QWidget* focus = QApplication::focusWidget())
        for (int i = 0; i < m_results->count(); ++i)
            if (QWidget* w = m_results->itemAt(i)->widget(); w && w->isAncestorOf(focus)) {
                m_checkinSearch->input()->setFocus(Qt::OtherFocusReason);
                break;
            }
    ui::clear(m_results);
    if (m_checkinQuery.size() < 2) return;
    const auto members = m_container.read(staffMembersProvider);
    if (!members.hasValue()) {
        if (!members.hasError()) {
            m_results->addSpacing(px(8));
            m_results->addWidget(new KitLinearProgress(3, ClientColors::success()));
        }
        return;
    }
    QList<QJsonObject> found;
    for (const QJsonObject& m : members.value()) {
        if (!desk_member::matchesCheckinSearch(m, m_checkinQuery)) continue;
        found.append(m);
        if (found.size() == kMergedResultsMax) break;
    }
    m_results->addSpacing(px(8));
    if (found.isEmpty()) {
        QLabel* none = ui::text(QStringLiteral("Nessun risultato"), ui::TextStyle::of(12, 500, record_kit::mutedText()));
        none->setObjectName(QStringLiteral("deskCheckinNoResult"));
        m_results->addWidget(none);
        return;
    }
    auto* card = new TintedBox({.fill = ClientColors::surface(), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 12});
    card->setObjectName(QStringLiteral("deskCheckinResults"));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(px(4), px(4), px(4), px(4));
    rows->setSpacing(0);
    QPointer<StaffDesktopMerged> self(this);
    for (const QJsonObject& m : found) {
        const QString id = desk_member::id(m).value_or(QString());
        const QString name = desk_member::nameOr(m, QString());
        auto* row = new QWidget();
        row->setObjectName(QStringLiteral("deskCheckinResult"));
        row->setProperty("memberId", id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(px(8), px(4), px(4), px(4));
        line->setSpacing(px(10));
        line->addWidget(new DeskAvatar(name, 28, std::nullopt));
        ElidedLabel* title = mergedElided(name, 13, 600, ClientColors::textPrimary());
        title->setObjectName(QStringLiteral("deskLineTitle"));
        line->addWidget(title, 1);
        // One request per member at a time: the button rests while it runs.
        const bool pending = m_pending.contains(id);
        auto* go = new AppActionIconButton(AppIcons::tickCircle, pending ? std::function<void()>() : std::function<void()>([self, id, name] {
            if (self) self->_quickCheckIn(id, name, true);
        }), AppIconButtonLook{.ghost = true, .ink = ClientColors::success()});
        go->setObjectName(QStringLiteral("deskResultCheckIn"));
        go->setTip(QStringLiteral("Check-in"));
        go->setButtonSize(30);
        line->addWidget(go);
        rows->addWidget(row);
    }
    m_results->addWidget(card);
}

void StaffDesktopMerged::rebuildAppointments() {
    if (!m_appointments) return;
    // Rows made after the window: shown now, and back in the Tab order under the quick check-in, before the register.
    const auto placed = qScopeGuard([this] {
        showRowsOf(m_appointments);
        page_focus::placeInTabOrder(m_lower);
    });
    const auto appointments = m_container.read(staffAppointmentsProvider);
    const QByteArray shown = shownKeyOf(appointments);
    if (shown == m_appointmentsShown && m_appointments->count() > 0) return;
    m_appointmentsShown = shown;
    ++m_lowerBlockFills;
    ui::clear(m_appointments);
    if (!appointments.hasValue()) {
        m_appointments->addWidget(appointments.hasError() ? static_cast<QWidget*>(mergedError(appointments.errorText())) : scheduleShimmer());
        return;
    }
    if (appointments.value().isEmpty()) {
        m_appointments->addWidget(mergedEmptyTile(QStringLiteral("Nessun appuntamento oggi")));
        return;
    }
    for (const QJsonObject& a : appointments.value().mid(0, kMergedAppointmentsMax)) m_appointments->addWidget(mergedAppointmentRow(a));
}

void StaffDesktopMerged::rebuildRecent() {
    if (!m_recent) return;
    // Rows made after the window: shown now, and back in the Tab order under the quick check-in, before the register.
    const auto placed = qScopeGuard([this] {
        showRowsOf(m_recent);
        page_focus::placeInTabOrder(m_lower);
    });
    const auto checkins = m_container.read(staffCheckinsProvider);
    // The same answer (a timed refresh, its loading step) keeps the rows as they are.
    const QByteArray shown = shownKeyOf(checkins);
    if (shown == m_recentShown && m_recent->count() > 0) return;
    m_recentShown = shown;
    ++m_lowerBlockFills;
    ui::clear(m_recent);
    if (!checkins.hasValue()) {
        m_recent->addWidget(checkins.hasError() ? static_cast<QWidget*>(mergedError(checkins.errorText())) : scheduleShimmer());
        return;
    }
    const QJsonArray recent = checkins.value().value(QLatin1StringView("recent")).toArray();
    if (recent.isEmpty()) {
        m_recent->addWidget(mergedEmptyTile(QStringLiteral("Nessun check-in oggi")));
        return;
    }
    QPointer<StaffDesktopMerged> self(this);
    const auto openChat = [self](const QJsonObject& c) {
        if (self)
            self->_openChat(json::textOf(c.value(QLatin1StringView("member_id"))), json::textOf(c.value(QLatin1StringView("member_name"))),
                            json::textOf(c.value(QLatin1StringView("profile_picture"))));
    };
    int n = 0;
    for (const QJsonValue& v : recent) {
        if (++n > kMergedRecentMax) break;
        m_recent->addWidget(mergedCheckinRow(v.toObject(), openChat));
    }
    const int total = int(json::intOr(checkins.value(), QLatin1StringView("count"), recent.size()));
    if (std::min<int>(int(recent.size()), kMergedRecentMax) < total) {
        auto* all = new KitTapRow([self] {
            if (self) self->_showAllToday();
        });
        all->setObjectName(QStringLiteral("deskRecentAll"));
        all->setLook(Qt::transparent, Qt::transparent, 8);
        auto* line = new QHBoxLayout(all);
        line->setContentsMargins(px(2), px(4), px(2), px(4));
        line->setSpacing(px(6));
        const QColor blue = kMergedBlue;
        QLabel* label = ui::text(QStringLiteral("Vedi tutti (") + QString::number(total) + QLatin1Char(')'), ui::TextStyle::of(12, 600, blue));
        label->setObjectName(QStringLiteral("deskRecentAllLabel"));
        line->addWidget(label);
        line->addWidget(new AppGlyphIcon(AppIcons::arrowForward, 13, blue, all));
        line->addStretch();
        for (QWidget* w : all->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_recent->addWidget(all);
    }
}

QCoro::Task<void> StaffDesktopMerged::_showAllToday() {
    QPointer<StaffDesktopMerged> self(this);
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    auto* view = new DeskTodayCheckinsView(service);
    QPointer<DeskTodayCheckinsView> viewRef(view);
    view->onOpenChat = [self, viewRef](const QJsonObject& c) {
        if (viewRef) OverlayRoute::pop(viewRef);
        if (self)
            self->_openChat(json::textOf(c.value(QLatin1StringView("member_id"))), json::textOf(c.value(QLatin1StringView("member_name"))),
                            json::textOf(c.value(QLatin1StringView("profile_picture"))));
    };
    AppDialogOptions<bool> options;
    options.maxWidth = 420;
    options.leading = new AppGlyphIcon(AppIcons::rowVertical, 18, QColor(0x60, 0xA5, 0xFA));
    const QString title = QStringLiteral("Check-in di oggi");
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(this, title, view, options);
    co_await std::move(dialog);
}

void StaffDesktopMerged::rebuildTrainers() {
    if (!m_trainers) return;
    // Rows made after the window: shown now, and back in the Tab order under the quick check-in, before the register.
    const auto placed = qScopeGuard([this] {
        showRowsOf(m_trainers);
        page_focus::placeInTabOrder(m_lower);
    });
    const auto trainers = m_container.read(staffTrainersProvider);
    const QByteArray shown = shownKeyOf(trainers);
    if (shown == m_trainersShown && m_trainers->count() > 0) return;
    m_trainersShown = shown;
    ++m_lowerBlockFills;
    // A card of the list shown before, still to come, goes with it.
    const quint64 turn = ++m_trainersTurn;
    ui::clear(m_trainers);
    m_trainersCount->setText(trainers.hasValue() ? QString::number(trainers.value().size()) + QStringLiteral(" attivi") : QString());
    if (!trainers.hasValue()) {
        m_trainers->addWidget(trainers.hasError() ? static_cast<QWidget*>(mergedError(trainers.errorText())) : scheduleShimmer());
        return;
    }
    if (trainers.value().isEmpty()) {
        m_trainers->addWidget(mergedEmptyTile(QStringLiteral("Nessun trainer registrato")));
        return;
    }
    // The first card with the count, the others one a turn after it, each
    // under the one before (all of them in one turn, with the window's
    // paint beside it, made the sign-in's longest stretch).
    m_trainers->addWidget(trainerCard(trainers.value().first()));
    if (trainers.value().size() > 1) addTrainerCards(turn, trainers.value(), 1);
}

void StaffDesktopMerged::addTrainerCards(quint64 turn, QList<QJsonObject> trainers, int next) {
    ui::oneATurn(this, [this, turn, trainers = std::move(trainers), next]() mutable {
        if (turn != m_trainersTurn || !m_trainers) return;
        if (waitForTheLines([this, turn, trainers, next] { addTrainerCards(turn, trainers, next); })) return;
        m_trainers->addWidget(trainerCard(trainers.at(next)));
        showRowsOf(m_trainers);
        page_focus::placeInTabOrder(m_lower);
        if (next + 1 < trainers.size()) addTrainerCards(turn, std::move(trainers), next + 1);
    });
}

QWidget* StaffDesktopMerged::trainerCard(const QJsonObject& t) {
    QPointer<StaffDesktopMerged> self(this);
    const QString name = desk_member::nameOrUsername(t, QStringLiteral("?"));
    const QJsonValue subRoleValue = t.value(QLatin1StringView("sub_role"));
    const QString subRole = subRoleValue.isUndefined() || subRoleValue.isNull() ? QStringLiteral("trainer") : json::textOf(subRoleValue);
    const QString role = subRole == QLatin1String("both")           ? QStringLiteral("Trainer / Nutrizionista")
                         : subRole == QLatin1String("nutritionist") ? QStringLiteral("Nutrizionista")
                                                                    : QStringLiteral("Trainer");
    auto* content = new QWidget();
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(10));
    line->addWidget(new DeskAvatar(name, 30, std::nullopt));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    ElidedLabel* title = mergedElided(name, 13, 600, ClientColors::textPrimary());
    title->setObjectName(QStringLiteral("deskLineTitle"));
    texts->addWidget(title);
    QLabel* roleLabel = ui::text(role, ui::TextStyle::of(11, 500, record_kit::mutedText()));
    roleLabel->setObjectName(QStringLiteral("deskTrainerRole"));
    texts->addWidget(roleLabel);
    line->addLayout(texts, 1);
    line->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 16, record_kit::mutedText()));
    for (QWidget* w : content->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    AppCardOptions options;
    options.padding = QMargins(px(10), px(8), px(10), px(8));
    options.radius = 10;
    options.kind = CardKind::tile;
    options.onTap = [self, t] {
        if (self) self->_openTrainerProfile(t);
    };
    auto* row = new AppCard(content, options);
    row->setObjectName(QStringLiteral("deskTrainer"));
    row->setProperty("trainerId", json::textOf(t.value(QLatin1StringView("id"))));
    row->setCursor(Qt::PointingHandCursor);
    return row;
}

QCoro::Task<void> StaffDesktopMerged::_openTrainerProfile(QJsonObject trainer) {
    const QString id = json::textOf(trainer.value(QLatin1StringView("id")));
    if (id.isEmpty() || m_opening) co_return;
    QPointer<StaffDesktopMerged> self(this);
    m_opening = true;
    const auto optionalText = [&trainer](const char* key) -> std::optional<QString> {
        const QJsonValue v = trainer.value(QLatin1StringView(key));
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        return json::textOf(v);
    };
    const std::optional<QString> picture = optionalText("profile_picture");
    const std::optional<QString> subRole = optionalText("sub_role");
    const QString name = desk_member::nameOrUsername(trainer, QStringLiteral("?"));
    QCoro::Task<void> sheet = showTrainerProfileSheet(this, m_container, picture, subRole, id, name);
    co_await std::move(sheet);
    if (self) m_opening = false;
}

QCoro::Task<void> StaffDesktopMerged::_quickCheckIn(QString memberId, QString name, bool clearSearch) {
    if (memberId.isEmpty() || m_pending.contains(memberId)) co_return;
    QPointer<StaffDesktopMerged> self(this);
    m_pending.insert(memberId);
    m_table->setPending(m_pending);
    rebuildResults();
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    try {
        co_await service->checkIn(memberId);
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        if (!self) co_return;
        m_pending.remove(memberId);
        m_table->setPending(m_pending);
        rebuildResults();
        showAppToast(this, QStringLiteral("Errore: ") + text, ToastOptions::errorIf(true));
        co_return;
    }
    if (!self) co_return;
    m_pending.remove(memberId);
    m_table->setPending(m_pending);
    // As every check-in: an expired plan or a certificate not in order is said with it.
    QStringList cautions;
    const auto members = m_container.read(staffMembersProvider);
    if (members.hasValue())
        for (const QJsonObject& m : members.value())
            if (desk_member::actionId(m) == memberId) cautions = desk_member::checkInCautions(m);
    const QString done = name + QStringLiteral(" check-in effettuato");
    if (cautions.isEmpty()) showAppToast(this, done);
    else showAppToast(this, done + QStringLiteral(" — attenzione: ") + cautions.join(QStringLiteral(", ")), ToastOptions::notice());
    // Her line shows the check-in at once and today's check-ins are read
    // again; the member list itself did not change, so it is not fetched.
    m_table->showCheckin(QJsonObject{{QStringLiteral("member_id"), memberId}});
    m_container.invalidate(staffCheckinsProvider);
    if (clearSearch) setCheckinQuery(QString());
    else rebuildResults();
}

QCoro::Task<void> StaffDesktopMerged::_openChat(QString memberId, QString name, QString picture) {
    if (memberId.isEmpty() || m_opening) co_return;
    QPointer<StaffDesktopMerged> self(this);
    m_opening = true;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QJsonArray all;
    try {
        all = co_await service->getConversations(false);
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        if (!self) co_return;
        m_opening = false;
        showAppToast(this, QStringLiteral("Errore apertura chat: ") + text, ToastOptions::errorIf(true));
        co_return;
    }
    if (!self) co_return;
    const QJsonObject conversation = conversation_list::conversationWith(all, memberId, name, picture);
    QCoro::Task<void> chat = showChatSheet(this, m_container, conversation);
    co_await std::move(chat);
    if (self) m_opening = false;
}
