// The panel's "Allenamenti" tab (assigned split, upcoming workouts, the
// workout history) with the split assignment, and the notes section that
// ends the "Note" tab.
#include "screens/trainer/client_workout_log_panel.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "icons/app_svg_icon.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "screens/trainer/client_assessment_form.h"
#include "providers/trainer_data_providers.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "utils/cardio.h"
#include "utils/client_log_rules.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/library/exercise_share_consent.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/tinted_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <functional>

namespace cl = client_log;

namespace {

using Look = TintedBox::Look;

// Gives a fresh copy of the primary colour with its alpha replaced, so the shared colour stays as
// it was. alpha is a fraction from 0 to 1: 0.12 gives the light fills of tiles and chips, 0.45 the
// border of the "Cambia" pill.
QColor logTabAccent(double alpha) {
    QColor c = AppColors::primary();
    c.setAlphaF(alpha);
    return c;
}

// The returned box has no parent yet. It must be put into a layout or given a parent, which then
// owns it.
TintedBox* logTabCard(double radius = 12) {
    return new TintedBox(Look{ClientColors::fg(0.03), ClientColors::fg(0.08), AppBorder::width(), radius});
}

// The corner radius follows the size at 30 percent: a tile of 36 gets 10.8, one of 56 gets 16.8.
// The layout makes the tile the parent of the icon, so the caller hands over the widget and must
// not put it anywhere else.
QWidget* logTabTile(double size, const QColor& fill, QWidget* icon) {
    auto* tile = new TintedBox(Look{fill, QColor(), 0, size * 0.3});
    tile->setFixedSize(px(size), px(size));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(icon, 0, Qt::AlignCenter);
    return tile;
}

QWidget* logTabChevron(bool open) {
    return new AppAnyIcon(open ? AppIcons::chevronUp : AppIcons::chevronDown, std::nullopt, 16, ClientColors::textSecondary());
}

// above is used for both the top and the bottom padding, so logTabSpinner(18) puts 18 over the
// ring and 18 under it.
QWidget* logTabSpinner(double above) {
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    ui::padding(col, 0, above, 0, above);
    col->addWidget(new KitSpinner(20, AppColors::primary()), 0, Qt::AlignCenter);
    return box;
}

// The object name goes on the label itself, because callers add it straight to their column. Those
// that want more air around it set contents margins on the returned label.
QLabel* logTabCentred(const QString& text, const QString& name) {
    QLabel* l = ui::text(text, ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    ui::padding(new QVBoxLayout(), 0);
    return l;
}

// A small pill of text: accent text on a light accent fill, or neutral.
QWidget* logTabChip(const QString& text, bool accent, const QString& name = QString()) {
    auto* chip = new TintedBox(Look{accent ? logTabAccent(0.12) : ClientColors::fg(0.06), QColor(), 0, 999});
    if (!name.isEmpty()) chip->setObjectName(name);
    auto* row = new QHBoxLayout(chip);
    ui::padding(row, 8, 3);
    QLabel* label = ui::text(text, ui::TextStyle::of(11, 700, accent ? AppColors::primary() : ClientColors::textSecondary()));
    // The label is named after its chip, so "lastLoadChip" holds "lastLoadChipText". A chip
    // without a name leaves its label unnamed too.
    label->setObjectName(name.isEmpty() ? QString() : name + QStringLiteral("Text"));
    row->addWidget(label);
    // The fixed policy holds the pill to the size its text asks for. Without it a row with spare
    // width could stretch the chip.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

// The header of a collapsible section: a tap anywhere flips it.
TintedBox* logTabSectionHeader(QWidget* tile, const QString& title, const QString& count, bool open, std::function<void()> onTap,
                               const QString& name) {
    // The tile is taken over by the header's layout. The header draws the state it is given and
    // does not change it: onTap flips the flag in the panel, and the next rebuild makes a new
    // header with the other chevron.
    auto* header = new TintedBox(Look{Qt::transparent, QColor(), 0, 12});
    header->setObjectName(name);
    header->setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(header);
    ui::padding(row, 14, 12);
    row->setSpacing(px(10));
    row->addWidget(tile);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    titles->addWidget(ui::text(title, ui::TextStyle::of(14, 700, ClientColors::textPrimary())));
    // An empty count means the number is not known yet, so the second line is left out and no
    // misleading zero appears while the section loads.
    if (!count.isEmpty()) {
        QLabel* c = ui::text(count, ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()));
        c->setObjectName(name + QStringLiteral("Count"));
        titles->addWidget(c);
    }
    // The stretch of 1 gives the titles all the spare width and so pushes the chevron to the right
    // edge.
    row->addLayout(titles, 1);
    row->addWidget(logTabChevron(open));
    return header;
}

// The dashed outline of the no-split card: dashes of 7, gaps of 5, a stroke of 1.4.
class DashedRRectCard : public QWidget {
public:
    DashedRRectCard() { setObjectName(QStringLiteral("noSplitCard")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double stroke = pxF(1.4);
        QPen pen(ClientColors::fg(0.15), stroke);
        // QPen measures a dash pattern in pen widths, not pixels, so both lengths are divided by
        // the stroke. At scale 1 that is 7 / 1.4 = 5 and 5 / 1.4 = about 3.57. If the stroke
        // changes, the dashes keep their length because the division follows it.
        pen.setDashPattern({pxF(7) / stroke, pxF(5) / stroke});
        // Qt's default square cap would lengthen each dash by half a stroke at both ends, turning
        // a gap of 5 into 3.6. The flat cap ends the dash at its exact length.
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so the box is drawn in by half the stroke, 0.7 at scale
        // 1. On the bare widget rectangle the outer half of the line would be clipped.
        const QRectF box = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
        p.drawRoundedRect(box, pxF(14), pxF(14));
    }
};

// The split picker: the list known now at once, the fetched one when it arrives.
class SplitPickerSheet : public QWidget {
public:
    // retry: reads the list again after a failed read ("Riprova").
    SplitPickerSheet(std::optional<QList<QJsonObject>> known, DialogRoute<QJsonObject> route, std::function<void(SplitPickerSheet*)> retry)
        : m_list(std::move(known)), m_route(route), m_retry(std::move(retry)) {
        setObjectName(QStringLiteral("splitPickerSheet"));
        auto* col = new QVBoxLayout(this);
        ui::padding(col, 18, 10, 18, 18);
        col->setSpacing(px(10));
        col->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
        col->addWidget(ui::text(AppLang::t(QStringLiteral("Scegli uno split")), ui::TextStyle::of(16, 700, ClientColors::textPrimary())));
        // m_body has to exist before refresh() runs at the end of the constructor, since refresh
        // clears and fills it. The handle and the title sit outside it and so survive each
        // refresh.
        m_body = new QVBoxLayout();
        m_body->setSpacing(px(8));
        col->addLayout(m_body, 1);
        refresh();
    }
    // The fetched list replaces the known one as a whole, and any earlier failure is forgotten. An
    // empty list is a valid answer and leads to the "no split" text.
    void arrived(QList<QJsonObject> list) {
        m_list = std::move(list);
        m_failed = false;
        m_failure = nullptr;
        refresh();
    }
    // m_list is left as it is, but refresh tests m_failed first, so the error view also takes the
    // place of a list that was already on screen.
    void failed(std::exception_ptr failure) {
        m_failed = true;
        m_failure = std::move(failure);
        refresh();
    }

private:
    // Rebuilds the body from the three state members. The order of the tests matters: a failure
    // wins, then a list that is not there yet shows the spinner, then an empty list its text, and
    // what remains is drawn as rows. Each change of state must be followed by a call to it.
    void refresh() {
        ui::clear(m_body);
        if (m_failed) {
            // A time-out or a server out of reach says so; any other failure the picker's words.
            LoadErrorView::Options options;
            options.messageName = QStringLiteral("splitPickerError");
            options.retryName = QStringLiteral("splitPickerRetry");
            auto* failedView = new LoadErrorView(m_failure, AppLang::t(QStringLiteral("Impossibile caricare gli split")), options);
            QPointer<SplitPickerSheet> self(this);
            connect(failedView, &LoadErrorView::retryRequested, this, [self] {
                if (!self || !self->m_retry) return;
                // The state is put back to "loading" and drawn before m_retry is called. In the
                // other order an answer that came at once would be wiped by the reset and the
                // sheet would stay on its spinner.
                self->m_failed = false;
                self->m_failure = nullptr;
                self->m_list.reset();
                self->refresh();
                self->m_retry(self.data());
            });
            m_body->addWidget(failedView, 1);
            return;
        }
        // A list without a value means the answer is still awaited, which differs from a list that
        // arrived empty. The next test may dereference m_list because this one has returned.
        if (!m_list) {
            m_body->addWidget(logTabSpinner(12));
            return;
        }
        if (m_list->isEmpty()) {
            m_body->addWidget(logTabCentred(AppLang::t(QStringLiteral("Nessuno split disponibile.\nCreane uno dalla sezione Allenamenti.")),
                                            QStringLiteral("splitPickerEmpty")));
            return;
        }
        auto* inner = new QWidget();
        auto* rows = new QVBoxLayout(inner);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(px(8));
        for (const QJsonObject& split : *m_list) {
            auto* row = new TintedBox(Look{ClientColors::fg(0.04), ClientColors::fg(0.08), AppBorder::width(), 12});
            row->setObjectName(QStringLiteral("splitPickerRow"));
            // Going through QVariant gives text for an id sent as a string and for one sent as a
            // number alike, so 12 and "12" both end up as "12".
            row->setProperty("splitId", split.value(QLatin1String("id")).toVariant().toString());
            // The route and the split are captured by value, because m_list may be replaced by a
            // later answer while the row's handler still exists. The popped object is what the
            // waiting _openAssignSplitSheet receives as its pick.
            row->setOnTap([route = m_route, split] { route.pop(split); });
            auto* line = new QHBoxLayout(row);
            ui::padding(line, 12, 10);
            line->setSpacing(px(12));
            line->addWidget(logTabTile(36, logTabAccent(0.12), new IconsaxIcon(QStringLiteral("dumbbell"), 18, AppColors::primary())));
            auto* texts = new QVBoxLayout();
            texts->setSpacing(0);
            const QJsonValue name = split.value(QLatin1String("name"));
            // A name that is missing or not a string is shown as a dash. An empty string counts as
            // a name and stays empty.
            texts->addWidget(ui::text(name.isString() ? name.toString() : QStringLiteral("\u2014"),
                                      ui::TextStyle::of(14, 700, ClientColors::textPrimary())));
            texts->addWidget(ui::text(QString::number(cl::scheduleDayCount(split.value(QLatin1String("schedule")))) + QStringLiteral(" giorni"),
                                      ui::TextStyle::of(11.5, 500, ClientColors::textSecondary())));
            line->addLayout(texts, 1);
            line->addWidget(new AppAnyIcon(AppIcons::chevronRight, std::nullopt, 16, ClientColors::textSecondary()));
            rows->addWidget(row);
        }
        // The stretch takes up spare height, so a short list stays at the top and its rows do not
        // spread out.
        rows->addStretch();
        auto* scroll = new QScrollArea();
        scroll->setWidgetResizable(true);
        scroll->setWidget(inner);
        ui::clearScrollArea(scroll);
        // The list asks for the height of its content up to a ceiling of 420, scaled by px: at
        // scale 1, content of 180 sets a minimum of 180 and content of 900 sets 420, with the rest
        // reached by scrolling.
        scroll->setMinimumHeight(std::min(px(420), inner->sizeHint().height()));
        m_body->addWidget(scroll, 1);
    }

    // No value means a read is under way; a value, even an empty list, means there is an answer to
    // show.
    std::optional<QList<QJsonObject>> m_list;
    bool m_failed = false;
    std::exception_ptr m_failure;  // the failed read's error
    DialogRoute<QJsonObject> m_route;
    // It is handed the sheet itself, so the function can be made before the sheet exists and still
    // deliver the new answer to the right one.
    std::function<void(SplitPickerSheet*)> m_retry;
    QVBoxLayout* m_body;
};

// The name replaces {s} in the translated sentence, so a split called Push reads: Split "Push"
// assegnato.
QString logTabAssignedText(const QString& name) {
    return AppLang::tArgs(QStringLiteral("Split \"{s}\" assegnato"), {{QStringLiteral("s"), name}});
}

// Waits for one read of the splits and passes its outcome to the sheet. Both arguments are taken
// by value so they live in the coroutine's frame: callers do not wait for this task, and a
// reference to one of their locals could outlive it.
QCoro::Task<void> logTabFetchSplits(QPointer<SplitPickerSheet> sheet, QCoro::Task<QList<QJsonObject>> fetch) {
    QList<QJsonObject> list;
    bool ok = false;
    std::exception_ptr failure;
    try {
        // Each kind of exception is caught here, because no caller awaits this task and could
        // receive it. The pointer keeps the error itself, from which LoadErrorView chooses its
        // words.
        list = co_await std::move(fetch);
        ok = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // The sheet may have been closed, by a pick or without one, while the read was running. The
    // QPointer is then null and the answer is dropped.
    if (!sheet) co_return;
    if (ok) sheet->arrived(list);
    else sheet->failed(failure);
}

}  // namespace

// ---- The workouts tab ----

void ClientWorkoutLogPanel::rebuildWorkouts() {
    // Builds the whole tab anew from the members and swaps it into the scroll area. No widget of
    // the old content may be kept across this call, so anything that must survive, such as which
    // sections are open, is held in members of the panel.
    QScrollArea* scroll = m_scrolls[workoutsTab];
    const int keep = scroll->verticalScrollBar()->value();
    auto* inner = new QWidget();
    inner->setObjectName(QStringLiteral("clientWorkoutsTab"));
    auto* col = new QVBoxLayout(inner);
    if (m_compact) ui::padding(col, 14, 12, 14, 24);
    else ui::padding(col, 24, 16, 24, 24);
    col->setSpacing(0);
    // The split decides for the whole tab: until it has loaded, or while an assignment is being
    // sent, a lone spinner is shown, even if the upcoming workouts and the history have already
    // arrived.
    if (_loadingSplit) {
        col->addStretch();
        col->addWidget(new KitSpinner(24, AppColors::primary()), 0, Qt::AlignCenter);
        col->addStretch();
    } else {
        // buildAssignedSplitSection dereferences the optional without a test, so this choice is
        // its guard. No value here means that the client has no split, since the loading case was
        // handled above.
        col->addWidget(_assignedSplit ? buildAssignedSplitSection() : buildNoSplitCard());
        col->addSpacing(px(14));
        col->addWidget(buildUpcomingSection());
        col->addSpacing(px(14));
        col->addWidget(buildHistorySection());
        col->addStretch();
    }
    // QScrollArea::setWidget deletes the widget it replaces. Taking the old one out first hands it
    // back to the panel, so that its disposal can go through ui::discard after the new content is
    // in place.
    QWidget* old = scroll->takeWidget();
    scroll->setWidget(inner);
    ui::clearScrollArea(scroll);
    if (old) ui::discard(old);
    // The position is restored last, once the new content is set. The scroll bar limits the value
    // to its range, so if a section was closed and the content is now shorter, the view ends at
    // the new bottom.
    scroll->verticalScrollBar()->setValue(keep);
}

// Offers the same picker as the "Cambia" pill of the assigned split: both taps lead to
// _openAssignSplitSheet, which handles a first assignment and a replacement in the same way.
QWidget* ClientWorkoutLogPanel::buildNoSplitCard() {
    auto* card = new DashedRRectCard();
    auto* col = new QVBoxLayout(card);
    ui::padding(col, 20, 22);
    col->setSpacing(px(8));
    col->addWidget(logTabTile(56, logTabAccent(0.12), new IconsaxIcon(QStringLiteral("dumbbell"), 26, AppColors::primary())), 0,
                   Qt::AlignHCenter);
    QLabel* title = ui::text(AppLang::t(QStringLiteral("Nessuno split assegnato")), ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    QLabel* line = ui::text(AppLang::t(QStringLiteral("Assegna uno split al cliente per programmare i suoi allenamenti.")),
                            ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    col->addWidget(line);
    auto* button = new TintedBox(Look{logTabAccent(0.12), QColor(), 0, 999});
    button->setObjectName(QStringLiteral("assignSplitButton"));
    button->setOnTap([this] { _openAssignSplitSheet(); });
    auto* brow = new QHBoxLayout(button);
    ui::padding(brow, 16, 8);
    brow->addWidget(ui::text(AppLang::t(QStringLiteral("Assegna split")), ui::TextStyle::of(13, 700, AppColors::primary())));
    col->addSpacing(px(4));
    col->addWidget(button, 0, Qt::AlignHCenter);
    return card;
}

// Needs _assignedSplit to hold a value. The card is a header that opens and closes, followed by
// one row for each entry of "days" while _splitExpanded is set.
QWidget* ClientWorkoutLogPanel::buildAssignedSplitSection() {
    const QJsonObject& split = *_assignedSplit;
    auto* card = logTabCard(14);
    card->setObjectName(QStringLiteral("assignedSplitCard"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const QJsonValue nameValue = split.value(QLatin1String("name"));
    // The fallback covers a name that is missing or not a string. An empty string passes through,
    // which is why the initial below has its own fallback "S": name "push" gives "P", an empty
    // name gives "S".
    const QString name = nameValue.isString() ? nameValue.toString() : QStringLiteral("Split");
    // The date is shown as it was sent, without parsing. A missing or empty one turns the subtitle
    // into "Programma settimanale".
    const QString expiry = split.value(QLatin1String("expiry_date")).toString();
    const QString subtitle = expiry.isEmpty() ? AppLang::t(QStringLiteral("Programma settimanale"))
                                              : AppLang::tArgs(QStringLiteral("Scade il {d}"), {{QStringLiteral("d"), expiry}});

    auto* header = new TintedBox(Look{Qt::transparent, QColor(), 0, 14});
    header->setObjectName(QStringLiteral("assignedSplitHeader"));
    header->setOnTap([this] { toggleSplit(); });
    auto* row = new QHBoxLayout(header);
    ui::padding(row, 14, 12);
    row->setSpacing(px(12));
    QLabel* initial = ui::text(name.isEmpty() ? QStringLiteral("S") : name.left(1).toUpper(), ui::TextStyle::of(16, 800, AppColors::primary()));
    initial->setAlignment(Qt::AlignCenter);
    row->addWidget(logTabTile(38, logTabAccent(0.12), initial));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    QLabel* title = ui::text(name, ui::TextStyle::of(15, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("assignedSplitName"));
    titles->addWidget(title);
    QLabel* sub = ui::text(subtitle, ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()));
    sub->setObjectName(QStringLiteral("assignedSplitSubtitle"));
    titles->addWidget(sub);
    row->addLayout(titles, 1);
    auto* change = new TintedBox(Look{logTabAccent(0.10), logTabAccent(0.45), AppBorder::width() * 2, 999});
    change->setObjectName(QStringLiteral("changeSplitButton"));
    change->setOnTap([this] { _openAssignSplitSheet(); });
    auto* crow = new QHBoxLayout(change);
    ui::padding(crow, 12, 5);
    crow->addWidget(ui::text(AppLang::t(QStringLiteral("Cambia")), ui::TextStyle::of(12, 700, AppColors::primary())));
    row->addWidget(change);
    row->addWidget(logTabChevron(_splitExpanded));
    col->addWidget(header);
    if (_splitExpanded) {
        col->addWidget(ui::hairline());
        auto* days = new QVBoxLayout();
        ui::padding(days, 10, 8, 10, 10);
        days->setSpacing(px(4));
        for (const QJsonValue& d : split.value(QLatin1String("days")).toArray()) days->addWidget(buildSplitDayCard(d.toObject()));
        col->addLayout(days);
    }
    return card;
}

QWidget* ClientWorkoutLogPanel::buildSplitDayCard(const QJsonObject& day) {
    // The name is the key under which the open state is remembered, while the label is what the
    // trainer reads. Days that share a name open and close together.
    const QString dayName = day.value(QLatin1String("day_name")).toString();
    const QJsonValue labelValue = day.value(QLatin1String("day_label"));
    const QString label = labelValue.isString() ? labelValue.toString() : dayName;
    const bool rest = day.value(QLatin1String("is_rest")).toBool();
    const QJsonArray exercises = day.value(QLatin1String("exercises")).toArray();
    // A rest day stays closed even when its name is in the set, which can hold names that were
    // opened before. Its header gets no tap and no chevron either.
    const bool open = !rest && _expandedSplitDays.contains(dayName);

    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("splitDay"));
    box->setProperty("dayName", dayName);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* head = new TintedBox(Look{Qt::transparent, QColor(), 0, 10});
    head->setObjectName(QStringLiteral("splitDayHeader"));
    // dayName is captured by value because day refers to a temporary made in the caller's loop,
    // which is gone long before the tap.
    if (!rest) head->setOnTap([this, dayName] { toggleSplitDay(dayName); });
    auto* row = new QHBoxLayout(head);
    ui::padding(row, 6, 7);
    row->setSpacing(px(10));
    auto* bar = new TintedBox(Look{rest ? ClientColors::fg(0.12) : AppColors::primary(), QColor(), 0, 2});
    bar->setFixedSize(px(3), px(24));
    row->addWidget(bar);
    QLabel* dayLabel = ui::text(label, ui::TextStyle::of(12.5, 700, ClientColors::textPrimary()));
    dayLabel->setFixedWidth(px(64));
    row->addWidget(dayLabel);
    if (rest) {
        QLabel* r = ui::text(AppLang::t(QStringLiteral("Riposo")), ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
        QFont f = r->font();
        f.setItalic(true);
        r->setFont(f);
        row->addWidget(r, 1);
    } else {
        QLabel* w = ui::text(day.value(QLatin1String("workout_title")).toString(), ui::TextStyle::of(12.5, 600, ClientColors::textPrimary()));
        // The small minimum lets a long title become narrower than its text, so on a narrow panel
        // the count and the chevron keep their room instead of the row growing too wide.
        w->setMinimumWidth(px(40));
        row->addWidget(w, 1);
        row->addWidget(ui::text(cl::countWord(exercises.size(), "esercizio", "esercizi"),
                                ui::TextStyle::of(11.5, 500, ClientColors::textSecondary())));
        row->addWidget(logTabChevron(open));
    }
    col->addWidget(head);
    if (open) {
        auto* list = new QVBoxLayout();
        ui::padding(list, 20, 2, 6, 8);
        list->setSpacing(px(6));
        if (exercises.isEmpty())
            list->addWidget(ui::text(AppLang::t(QStringLiteral("Nessun esercizio in questo workout.")),
                                     ui::TextStyle::of(12, 500, ClientColors::textSecondary())));
        for (const QJsonValue& e : exercises) list->addWidget(buildPlannedExerciseRow(e.toObject()));
        col->addLayout(list);
    }
    return box;
}

// One exercise of a split day: its name, then up to three optional details, namely the last logged
// load, the prescription and the rest. A detail whose helper returns no value leaves no gap in the
// row.
QWidget* ClientWorkoutLogPanel::buildPlannedExerciseRow(const QJsonObject& exercise) {
    auto* rowBox = new QWidget();
    rowBox->setObjectName(QStringLiteral("plannedExercise"));
    auto* row = new QHBoxLayout(rowBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(8));
    row->addWidget(ui::dot(5, AppColors::primary()));
    const QJsonValue nameValue = exercise.value(QLatin1String("name"));
    const QString name = nameValue.isString() ? nameValue.toString() : AppLang::t(QStringLiteral("Esercizio"));
    QLabel* n = ui::text(name, ui::TextStyle::of(12.5, 500, ClientColors::textPrimary()));
    n->setMinimumWidth(px(40));
    row->addWidget(n, 1);
    if (!isCardioExercise(exercise)) {
        // The load is looked up by exercise name in the logged workouts, not in the split. The
        // chip therefore depends on another section's data: while _workoutLog is still empty there
        // is nothing to find, and it can appear when the tab is rebuilt after the workouts have
        // arrived. Cardio exercises are left out of the lookup.
        if (const auto load = cl::lastLoggedWeight(_workoutLog, name)) {
            QWidget* chip = logTabChip(*load, false, QStringLiteral("lastLoadChip"));
            chip->setToolTip(AppLang::t(QStringLiteral("Carico dell'ultima sessione registrata")));
            row->addWidget(chip);
        }
    }
    if (const auto rx = cl::prescriptionText(exercise)) row->addWidget(logTabChip(*rx, true, QStringLiteral("prescriptionChip")));
    if (const auto rest = cl::restText(exercise)) {
        QLabel* r = ui::text(*rest, ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()));
        r->setObjectName(QStringLiteral("restLabel"));
        row->addWidget(r);
    }
    return rowBox;
}

QWidget* ClientWorkoutLogPanel::buildUpcomingSection() {
    auto* card = logTabCard();
    card->setObjectName(QStringLiteral("upcomingSection"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // While the list loads, the count is left empty and the header omits it. Once loaded, even
    // zero is written out.
    const QString count = _loadingUpcoming ? QString() : cl::countWord(_upcoming.size(), "allenamento", "allenamenti");
    col->addWidget(logTabSectionHeader(logTabTile(34, logTabAccent(0.12), new IconsaxIcon(QStringLiteral("dumbbell"), 17, AppColors::primary())),
                                       AppLang::t(QStringLiteral("In programma")), count, _upcomingExpanded, [this] { toggleUpcoming(); },
                                       QStringLiteral("upcomingHeader")));
    // The header is built before this return, so a closed section can still be opened. The
    // spinner, the empty text and the rows below are made just for an open one.
    if (!_upcomingExpanded) return card;
    col->addWidget(ui::hairline());
    if (_loadingUpcoming) {
        col->addWidget(logTabSpinner(18));
        return card;
    }
    if (_upcoming.isEmpty()) {
        QLabel* empty = logTabCentred(AppLang::t(QStringLiteral("Nessun allenamento in programma")), QStringLiteral("upcomingEmpty"));
        empty->setContentsMargins(0, px(16), 0, px(16));
        col->addWidget(empty);
        return card;
    }
    auto* inner = new QWidget();
    auto* rows = new QVBoxLayout(inner);
    ui::padding(rows, 14, 6, 14, 8);
    rows->setSpacing(0);
    // The dates are compared as text, so an item counts as today only if its "date" is exactly in
    // the form yyyy-MM-dd. With a time appended it would not match and would lose the bold accent
    // style.
    const QString today = core::currentDate().toString(Qt::ISODate);
    for (const QJsonObject& item : _upcoming) {
        auto* rowBox = new QWidget();
        rowBox->setObjectName(QStringLiteral("upcomingRow"));
        auto* row = new QHBoxLayout(rowBox);
        ui::padding(row, 0, 7);
        row->setSpacing(px(10));
        const QString date = item.value(QLatin1String("date")).toString();
        const bool isToday = date == today;
        QLabel* d = ui::text(cl::upcomingDateLabel(date),
                             ui::TextStyle::of(12, isToday ? 700 : 500, isToday ? AppColors::primary() : ClientColors::textSecondary()));
        d->setObjectName(QStringLiteral("upcomingDate"));
        // The same width for each date makes the titles line up in a column across the rows,
        // whatever the length of the label.
        d->setFixedWidth(px(104));
        row->addWidget(d);
        const QJsonValue titleValue = item.value(QLatin1String("title"));
        QLabel* t = ui::text(titleValue.isString() ? titleValue.toString() : AppLang::t(QStringLiteral("Allenamento")),
                             ui::TextStyle::of(12.5, 600, ClientColors::textPrimary()));
        t->setMinimumWidth(px(40));
        row->addWidget(t, 1);
        // The tick appears only for a JSON true. A missing value, or one of another type such as 1
        // or "true", reads as false.
        if (item.value(QLatin1String("completed")).toBool()) {
            auto* tick = new AppAnyIcon(AppIcons::tickCircle, std::nullopt, 16, ClientColors::success());
            tick->setObjectName(QStringLiteral("upcomingDone"));
            row->addWidget(tick);
        }
        rows->addWidget(rowBox);
    }
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("upcomingList"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    ui::clearScrollArea(scroll);
    // The height is that of the rows up to 300, again scaled by px: at scale 1, content of 150
    // gives a list of 150 without scrolling, content of 500 a list of 300 that scrolls. It is
    // measured after the rows were added, since an empty widget would give too small a hint.
    scroll->setFixedHeight(std::min(px(300), inner->sizeHint().height()));
    col->addWidget(scroll);
    return card;
}

QWidget* ClientWorkoutLogPanel::buildHistorySection() {
    auto* card = logTabCard();
    card->setObjectName(QStringLiteral("historySection"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // As in the upcoming section, no count is shown until the workouts are there. Each entry of
    // the log is one session, so two workouts on the same day count as two.
    const QString count = _loadingWorkouts ? QString() : cl::countWord(_workoutLog.size(), "sessione", "sessioni");
    col->addWidget(logTabSectionHeader(logTabTile(34, ClientColors::fg(0.06), new IconsaxIcon(QStringLiteral("calendar"), 17, ClientColors::textSecondary())),
                                       AppLang::t(QStringLiteral("Storico allenamenti")), count, _historyExpanded,
                                       [this] { toggleHistory(); }, QStringLiteral("historyHeader")));
    if (!_historyExpanded) return card;
    col->addWidget(ui::hairline());
    if (_loadingWorkouts) {
        col->addWidget(logTabSpinner(24));
        return card;
    }
    if (_workoutLog.isEmpty()) {
        QLabel* empty = logTabCentred(AppLang::t(QStringLiteral("Nessun allenamento completato")), QStringLiteral("historyEmpty"));
        empty->setContentsMargins(0, px(20), 0, px(20));
        col->addWidget(empty);
        return card;
    }
    auto* inner = new QWidget();
    auto* rows = new QVBoxLayout(inner);
    ui::padding(rows, 12, 12, 12, 12);
    rows->setSpacing(px(12));
    for (const QJsonValue& w : _workoutLog) rows->addWidget(buildDayCard(w.toObject()));
    rows->addStretch();
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("historyList"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    ui::clearScrollArea(scroll);
    // Unlike the upcoming list this one has a fixed height, whatever its content. The stretch
    // after the last card keeps a single session at the top of it.
    scroll->setFixedHeight(px(420));
    col->addWidget(scroll);
    return card;
}

// One logged session: a band with the day and the number of exercises, then a tile for each
// exercise. A session without exercises is still shown, as the band alone with "0 esercizi".
QWidget* ClientWorkoutLogPanel::buildDayCard(const QJsonObject& workout) {
    auto* card = new TintedBox(Look{ClientColors::fg(0.025), ClientColors::fg(0.07), AppBorder::width(), 12});
    card->setObjectName(QStringLiteral("historyDayCard"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const QJsonArray exercises = workout.value(QLatin1String("exercises")).toArray();
    auto* band = new TintedBox(Look{ClientColors::fg(0.04), QColor(), 0, 12});
    auto* head = new QHBoxLayout(band);
    ui::padding(head, 12, 9);
    head->setSpacing(px(8));
    head->addWidget(new IconsaxIcon(QStringLiteral("calendar"), 15, logTabAccent(0.7)));
    QLabel* date = ui::text(cl::dayCardLabel(workout.value(QLatin1String("date")).toString(), core::currentDate(), AppLang::isEnglish()),
                            ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
    date->setObjectName(QStringLiteral("historyDayLabel"));
    head->addWidget(date, 1);
    // Only exactly one takes the singular: 1 gives "1 esercizio", while 0 and 3 give "0 esercizi"
    // and "3 esercizi".
    QLabel* n = ui::text(QString::number(exercises.size()) + QLatin1String(exercises.size() == 1 ? " esercizio" : " esercizi"),
                         ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()));
    n->setObjectName(QStringLiteral("historyDayCount"));
    head->addWidget(n);
    col->addWidget(band);
    if (!exercises.isEmpty()) {
        auto* tiles = new QVBoxLayout();
        ui::padding(tiles, 12, 10, 12, 12);
        tiles->setSpacing(px(10));
        for (const QJsonValue& e : exercises) tiles->addWidget(buildExerciseTile(e.toObject()));
        col->addLayout(tiles);
    }
    return card;
}

// Shows an exercise's sets as a table whose columns depend on how the exercise is measured. The
// headings and the cells come from the same columns list, which keeps each value under its own
// heading.
QWidget* ClientWorkoutLogPanel::buildExerciseTile(const QJsonObject& exercise) {
    auto* tile = new QWidget();
    tile->setObjectName(QStringLiteral("historyExercise"));
    auto* col = new QVBoxLayout(tile);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(6));
    const QJsonArray sets = exercise.value(QLatin1String("sets")).toArray();
    const QJsonValue nameValue = exercise.value(QLatin1String("exercise_name"));
    auto* title = new QHBoxLayout();
    title->setSpacing(px(7));
    title->addWidget(ui::dot(5, AppColors::primary()));
    title->addWidget(ui::text(nameValue.isString() ? nameValue.toString() : AppLang::t(QStringLiteral("Sconosciuto")),
                              ui::TextStyle::of(12.5, 700, ClientColors::textPrimary())),
                     1);
    title->addWidget(ui::text(QString::number(sets.size()) + QStringLiteral(" set"), ui::TextStyle::of(11, 500, ClientColors::textSecondary())));
    col->addLayout(title);

    const QJsonValue metric = exercise.value(QLatin1String("metric_type"));
    // A metric type that is missing or not a string is passed on as no value, so the choice of
    // default columns is left to setColumns and is not repeated here.
    const QStringList columns = cl::setColumns(metric.isString() ? std::optional<QString>(metric.toString()) : std::nullopt);
    auto* table = new TintedBox(Look{ClientColors::fg(0.02), ClientColors::fg(0.07), AppBorder::width(), 8});
    table->setObjectName(QStringLiteral("setTable"));
    table->setProperty("columns", columns);
    auto* grid = new QGridLayout(table);
    ui::padding(grid, 10, 6);
    grid->setHorizontalSpacing(px(8));
    grid->setVerticalSpacing(px(4));
    grid->setColumnMinimumWidth(0, px(32));
    const ui::TextStyle head = ui::TextStyle::of(10.5, 700, ClientColors::textTertiary());
    grid->addWidget(ui::text(QStringLiteral("Set"), head), 0, 0);
    for (int c = 0; c < columns.size(); ++c) {
        // "Reps" is shown as it is in either language; the other headings go through the
        // translation. The untranslated names stay in columns, because setCells needs them to pick
        // the values.
        const QString shown = columns.at(c) == QLatin1String("Reps") ? columns.at(c) : AppLang::t(columns.at(c));
        grid->addWidget(ui::text(shown, head), 0, c + 1);
        grid->setColumnStretch(c + 1, 1);
    }
    auto* line = ui::hairline();
    // The line spans the value columns and the one for the set number: two value columns give a
    // span of 3. It takes grid row 1, below the headings in row 0, so the sets start at row 2.
    grid->addWidget(line, 1, 0, 1, int(columns.size()) + 1);
    int r = 2;
    for (const QJsonValue& sv : sets) {
        const QJsonObject set = sv.toObject();
        const QJsonValue number = set.value(QLatin1String("set_number"));
        QString badgeText;
        // The set number may arrive as a number or as text. With anything else the badge stays
        // blank, and the row is still drawn so that the set's values are not lost.
        if (number.isDouble()) badgeText = QString::number(number.toInteger());
        else if (number.isString()) badgeText = number.toString();
        auto* badge = new TintedBox(Look{logTabAccent(0.12), QColor(), 0, 6});
        auto* brow = new QHBoxLayout(badge);
        ui::padding(brow, 6, 1);
        brow->addWidget(ui::text(badgeText, ui::TextStyle::of(10.5, 700, AppColors::primary())), 0, Qt::AlignCenter);
        badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        grid->addWidget(badge, r, 0, Qt::AlignLeft);
        const QStringList cells = cl::setCells(set, columns);
        for (int c = 0; c < cells.size(); ++c) {
            QLabel* cell = ui::text(cells.at(c), ui::TextStyle::of(12, 600, ClientColors::textPrimary()));
            cell->setObjectName(QStringLiteral("setCell"));
            // Column 0 belongs to the badge, so cell c goes to column c + 1, the same shift as for
            // the headings.
            grid->addWidget(cell, r, c + 1);
        }
        ++r;
    }
    col->addWidget(table);
    return tile;
}

void ClientWorkoutLogPanel::toggleHistory() {
    _historyExpanded = !_historyExpanded;
    // The header that was tapped is part of the content a rebuild throws away. The rebuild is
    // therefore asked for through scheduleRebuild and rebuildWorkouts is not called from inside
    // the tap. The other toggles do the same.
    scheduleRebuild(workoutsTab);
}
void ClientWorkoutLogPanel::toggleUpcoming() {
    _upcomingExpanded = !_upcomingExpanded;
    scheduleRebuild(workoutsTab);
}
void ClientWorkoutLogPanel::toggleSplit() {
    _splitExpanded = !_splitExpanded;
    scheduleRebuild(workoutsTab);
}
void ClientWorkoutLogPanel::toggleSplitDay(const QString& dayName) {
    // The set holds the names of the open days, so several days can be open at once and opening
    // one does not close another.
    if (_expandedSplitDays.contains(dayName)) _expandedSplitDays.remove(dayName);
    else _expandedSplitDays.insert(dayName);
    scheduleRebuild(workoutsTab);
}

// ---- Split assignment ----

QCoro::Task<void> ClientWorkoutLogPanel::_openAssignSplitSheet() {
    // The panel can be destroyed during any of the waits below. self is tested after each of them
    // before a member is touched, because the raw this of a resumed coroutine says nothing about
    // whether the object still exists.
    QPointer<ClientWorkoutLogPanel> self(this);
    core::ProviderContainer& c = m_container;
    // What is already known is read before the provider is invalidated, so the sheet can show rows
    // at once. The provider's own value comes first, then the splits of the trainer's data bundle;
    // with neither, the sheet starts on its spinner.
    std::optional<QList<QJsonObject>> known = c.read(trainerSplitsProvider).valueOpt();
    if (!known) {
        if (const auto bundle = c.read(trainerDataProvider).valueOpt()) known = bundle->splits;
    }
    // Invalidating first makes the future below a new read, so a split created a moment ago can
    // appear in the sheet even though an older list was known.
    c.invalidate(trainerSplitsProvider);
    QCoro::Task<QList<QJsonObject>> fetch = c.future(trainerSplitsProvider);
    QPointer<SplitPickerSheet> sheet;
    // A retry repeats the pair of steps used for the first read, invalidate and then fetch. The
    // sheet is passed on as a QPointer because it may be closed before the answer comes.
    std::function<void(SplitPickerSheet*)> retry = [&c](SplitPickerSheet* view) {
        c.invalidate(trainerSplitsProvider);
        logTabFetchSplits(QPointer<SplitPickerSheet>(view), c.future(trainerSplitsProvider));
    };
    // Besides making the sheet, the builder stores it in the local sheet variable, which the fetch
    // needs as its target. The capture by reference holds because that variable lives in the
    // coroutine's frame while the picker is open.
    std::function<QWidget*(const DialogRoute<QJsonObject>&)> build = [known, &sheet, retry](const DialogRoute<QJsonObject>& route) {
        auto* view = new SplitPickerSheet(known, route, retry);
        sheet = view;
        return view;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.shapeRadius = 20;
    options.isScrollControlled = true;
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : QColor::fromRgba(0xFF121212);
    QCoro::Task<std::optional<QJsonObject>> picking = showAppBottomSheet<QJsonObject>(this, build, background, options);
    // This runs beside the open sheet and is not awaited, so the trainer can pick from the known
    // list before the fresh one arrives. It comes after showAppBottomSheet because sheet is filled
    // by the builder; started earlier it would be handed a null pointer.
    logTabFetchSplits(sheet, std::move(fetch));
    const std::optional<QJsonObject> picked = co_await std::move(picking);
    // No value means that the sheet was closed without a pick. Nothing has been changed by then,
    // so there is nothing to undo.
    if (!self || !picked) co_return;
    const QJsonObject split = *picked;
    // The client is fixed at the moment of the pick. The later waits compare this id with the
    // client then shown, so the split goes to the one it was picked for.
    const QString clientId = m_client.id;
    const QString clientName = m_client.name;
    const QStringList workoutIds = workoutIdsOfSplit(split);
    const std::optional<QJsonObject> extras = co_await exerciseShareExtras(this, &c, clientName, workoutIds);
    // No value from the consent step ends the assignment before anything is sent. So does a change
    // of client during that step. The loading flag is set only after this test, which is why no
    // path before it has to clear it.
    if (!self || !extras || self->_stale(clientId)) co_return;
    _loadingSplit = true;
    scheduleRebuild(workoutsTab);
    QJsonObject body;
    body.insert(QStringLiteral("client_id"), clientId);
    body.insert(QStringLiteral("split_id"), split.value(QLatin1String("id")));
    // The extra fields go into the same request as the two ids. QJsonObject::insert replaces an
    // existing value, so the extras must not use the keys client_id or split_id.
    for (auto it = extras->begin(); it != extras->end(); ++it) body.insert(it.key(), it.value());
    // The local shared pointer keeps the service alive until the request ends, even if the panel
    // and its own pointer are gone by then.
    const std::shared_ptr<TrainerService> service = m_service;
    const QString splitName = split.value(QLatin1String("name")).toString();
    bool failed = false;
    try {
        const QJsonObject reply = co_await service->assignSplit(body);
        if (!self) co_return;
        const QJsonValue assigned = reply.value(QLatin1String("assigned_split"));
        // The reply may already carry the new split, which saves a read. If the field is missing
        // or is not an object, the split is loaded again instead.
        if (assigned.isObject()) {
            // After a change of client the reply must not be written: the split members then
            // belong to the other client, including the loading flag.
            if (!self->_stale(clientId)) {
                _assignedSplit = assigned.toObject();
                _loadingSplit = false;
                scheduleRebuild(workoutsTab);
            }
        } else {
            co_await self->_loadAssignedSplit();
            if (!self) co_return;
        }
        showAppToast(this, logTabAssignedText(splitName));
        // The upcoming workouts are read again because they were loaded before this assignment.
        co_await self->_loadUpcoming();
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Trainer] split assignment: %1").arg(QString::fromUtf8(e.what())));
        failed = true;
    }
    if (!failed || !self) co_return;
    // On failure _assignedSplit was not touched, so clearing the flag brings back what was shown
    // before: the earlier split or the no-split card. If another client is shown by now, the flag
    // is left to that client's own load.
    if (!self->_stale(clientId)) {
        _loadingSplit = false;
        scheduleRebuild(workoutsTab);
    }
    showAppToast(this, AppLang::t(QStringLiteral("Assegnazione split fallita")), ToastOptions::errorIf(true));
}

// ---- Notes ----

void ClientWorkoutLogPanel::toggleNotes() {
    _notesExpanded = !_notesExpanded;
    scheduleRebuild(notesTab);
}

void ClientWorkoutLogPanel::_startAddNote() {
    _notesExpanded = true;
    // The notes are built at once, not scheduled, so that the field is in its place when the focus
    // call runs.
    rebuildNotes();
    QPointer<ClientWorkoutLogPanel> self(this);
    // The focus is set from a queued call, after the current tap has been handled. A focus set now
    // could be taken away again by the rest of that event.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->_noteCtrl) self->_noteCtrl->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

// Sends the typed note, then reads the list again. It is reached from the Return key as well as
// the send button, so the checks at its start have to hold for both.
QCoro::Task<void> ClientWorkoutLogPanel::_saveNote() {
    const QString text = _noteCtrl ? _noteCtrl->text().trimmed() : QString();
    // Text made of spaces counts as empty. The flag is tested and set with no wait in between, so
    // pressing Return twice sends one note.
    if (text.isEmpty() || _savingNote) co_return;
    QPointer<ClientWorkoutLogPanel> self(this);
    _savingNote = true;
    scheduleRebuild(notesTab);
    // The id is copied before the wait because m_client may be another client when the reply
    // comes. The stale test and the draft lookup both need the one the note was written for.
    const QString id = m_client.id;
    const QString title = AppLang::t(QStringLiteral("Nota"));
    const std::shared_ptr<TrainerService> service = m_service;
    bool saved = false;
    try {
        co_await service->saveClientNote(id, text, title);
        saved = true;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("SAVE NOTE ERROR: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!self) co_return;
    if (saved && _stale(id)) {
        // Another client was chosen meanwhile: the saved note leaves that client's draft only.
        if (m_noteDrafts.value(id).trimmed() == text) m_noteDrafts.remove(id);
    } else if (saved) {
        // The field is cleared only if it still holds the text that was sent. If "Ginocchio ok"
        // was sent and the trainer has since typed more, the longer text stays in the field. A
        // failed save does not clear it either, so the note can be sent again.
        if (_noteCtrl && _noteCtrl->text().trimmed() == text) _noteCtrl->clear();
        // The reload is awaited before _savingNote is cleared, so the send button keeps its
        // spinner and a second save is refused until the list has been read again.
        co_await self->_loadNotes();
        if (!self) co_return;
    } else {
        showAppToast(this, AppLang::t(QStringLiteral("Impossibile salvare la nota")), ToastOptions::errorIf(true));
    }
    // The three outcomes, saved, saved for an earlier client and failed, all meet here. The flag
    // must be cleared in each of them, or _saveNote would refuse every later note.
    _savingNote = false;
    scheduleRebuild(notesTab);
}

// noteId is taken by value on purpose. It comes from the tap handler of a card that a rebuild may
// destroy during the wait, and a reference to it would then dangle.
QCoro::Task<void> ClientWorkoutLogPanel::_deleteNote(QString noteId) {
    QPointer<ClientWorkoutLogPanel> self(this);
    const std::shared_ptr<TrainerService> service = m_service;
    bool removed = false;
    try {
        co_await service->deleteNote(noteId);
        removed = true;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Trainer] note removal: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!self) co_return;
    // The card stays in place until the service has confirmed the removal, so a failure needs no
    // repair of the list, just the toast. After a success the list is read again, not edited here.
    if (!removed) {
        showAppToast(this, AppLang::t(QStringLiteral("Impossibile eliminare la nota")), ToastOptions::errorIf(true));
        co_return;
    }
    co_await self->_loadNotes();
}

QWidget* ClientWorkoutLogPanel::buildNoteItem(const QJsonObject& note) {
    auto* card = new TintedBox(Look{ClientColors::fg(0.03), ClientColors::fg(0.08), AppBorder::width(), 10});
    card->setObjectName(QStringLiteral("noteCard"));
    const QJsonValue idValue = note.value(QLatin1String("id"));
    // An id sent as a number is turned into text, so 42 becomes "42". Any other type gives an
    // empty id.
    const QString id = idValue.isString() ? idValue.toString() : idValue.isDouble() ? QString::number(idValue.toInteger()) : QString();
    card->setProperty("noteId", id);
    auto* row = new QHBoxLayout(card);
    ui::padding(row, 12);
    row->setSpacing(px(8));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(4));
    QLabel* content = ui::text(note.value(QLatin1String("content")).toString(), ui::TextStyle::of(12.5, 500, ClientColors::textPrimary()));
    content->setObjectName(QStringLiteral("noteContent"));
    content->setWordWrap(true);
    texts->addWidget(content);
    // The age is reckoned from the UTC clock at build time, so it moves on when the notes are
    // rebuilt and not by itself. An empty result leaves the line out.
    const QString age = cl::noteAge(note.value(QLatin1String("updated_at")), core::currentDateTimeUtc());
    if (!age.isEmpty()) {
        QLabel* a = ui::text(age, ui::TextStyle::of(10.5, 500, ClientColors::textTertiary()));
        a->setObjectName(QStringLiteral("noteAge"));
        texts->addWidget(a);
    }
    row->addLayout(texts, 1);
    auto* remove = new TintedBox(Look{Qt::transparent, QColor(), 0, 8});
    remove->setObjectName(QStringLiteral("noteRemove"));
    remove->setToolTip(AppLang::t(QStringLiteral("Elimina")));
    // The id is captured by value, as the note object does not outlive the building of the card.
    remove->setOnTap([this, id] { _deleteNote(id); });
    auto* rrow = new QHBoxLayout(remove);
    ui::padding(rrow, 4);
    rrow->addWidget(new AppAnyIcon(AppIcons::close, std::nullopt, 14, ClientColors::textTertiary()));
    row->addWidget(remove, 0, Qt::AlignTop);
    return card;
}

QWidget* ClientWorkoutLogPanel::buildNotesGrid(int width) {
    // At most 50 notes become cards, which bounds the number of widgets made on each rebuild. The
    // header still counts them all.
    const int shown = int(std::min<qsizetype>(_notes.size(), 50));
    // width comes in screen pixels and is divided by the size of one unit, because the column rule
    // works in unscaled units: at a scale of 1.25, 1000 pixels count as 800. The lower bound of
    // 0.01 avoids a division by zero.
    const int columns = cl::notesColumns(int(width / std::max(0.01, pxF(1))));
    auto* grid = new QWidget();
    grid->setObjectName(QStringLiteral("notesGrid"));
    grid->setProperty("columns", columns);
    auto* row = new QHBoxLayout(grid);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(8));
    // The helper returns, for each column, the indexes of the notes it holds. The columns are
    // independent stacks, so a long note pushes down the cards below it and not those beside it.
    for (const QList<int>& column : cl::notesGridColumns(shown, columns)) {
        auto* col = new QVBoxLayout();
        col->setSpacing(0);
        for (int i : column) {
            col->addWidget(buildNoteItem(_notes.at(i).toObject()));
            col->addSpacing(px(8));
        }
        col->addStretch();
        row->addLayout(col, 1);
    }
    return grid;
}

// Builds the notes' header and, when open, the entry row and the list. The header is new each
// time, but the entry row is the panel's own widget and is moved into the new section, so what has
// been typed is kept.
QWidget* ClientWorkoutLogPanel::buildNotesSection() {
    auto* section = new QWidget();
    section->setObjectName(QStringLiteral("notesSection"));
    auto* col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* header = new TintedBox(Look{Qt::transparent, QColor(), 0, 8});
    header->setObjectName(QStringLiteral("notesHeader"));
    header->setOnTap([this] { toggleNotes(); });
    auto* row = new QHBoxLayout(header);
    ui::padding(row, 0, 8);
    row->setSpacing(px(6));
    ui::TextStyle caps = ui::TextStyle::of(11, 800, ClientColors::textSecondary());
    caps.letterSpacing = 1.2;
    row->addWidget(ui::text(QStringLiteral("NOTE"), caps));
    QLabel* count = ui::text(QStringLiteral("· ") + QString::number(_notes.size()), ui::TextStyle::of(11, 700, ClientColors::textSecondary()));
    count->setObjectName(QStringLiteral("notesCount"));
    row->addWidget(count);
    row->addStretch();
    auto* add = new TintedBox(Look{logTabAccent(0.12), QColor(), 0, 999});
    add->setObjectName(QStringLiteral("notesAdd"));
    add->setOnTap([this] { _startAddNote(); });
    auto* arow = new QHBoxLayout(add);
    ui::padding(arow, 10, 4);
    arow->setSpacing(px(4));
    arow->addWidget(new AppAnyIcon(AppIcons::add, std::nullopt, 13, AppColors::primary()));
    arow->addWidget(ui::text(AppLang::t(QStringLiteral("Aggiungi")), ui::TextStyle::of(12, 700, AppColors::primary())));
    row->addWidget(add);
    row->addWidget(logTabChevron(_notesExpanded));
    col->addWidget(header);
    if (!_notesExpanded) return section;

    // The new-note row: the field kept by the panel and its send button.
    m_noteRow->setParent(section);
    // Changing a widget's parent hides it in Qt, and rebuildNotes has hidden the row as well, so
    // it has to be shown again explicitly.
    m_noteRow->show();
    // The row outlives each rebuild, so its content is made once, and an existing layout is the
    // sign that this is done. Running it again would connect returnPressed a second time and call
    // _saveNote twice for each Return.
    if (!m_noteRow->layout()) {
        auto* line = new QHBoxLayout(m_noteRow);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(px(8));
        _noteCtrl->setPlaceholderText(AppLang::t(QStringLiteral("Scrivi una nota...")));
        _noteCtrl->setFixedHeight(px(40));
        _noteCtrl->setFrame(false);
        _noteCtrl->setFont(ui::TextStyle::of(13, 500).font());
        _noteCtrl->setTextMargins(px(10), 0, px(10), 0);
        connect(_noteCtrl, &QLineEdit::returnPressed, this, [this] { _saveNote(); });
        line->addWidget(_noteCtrl, 1);
        auto* sendStack = new QStackedWidget(m_noteRow);
        sendStack->setObjectName(QStringLiteral("noteSendStack"));
        sendStack->setFixedSize(px(40), px(40));
        auto* send = new TintedBox(Look{AppColors::primary(), QColor(), 0, 10});
        send->setObjectName(QStringLiteral("noteSend"));
        send->setOnTap([this] { _saveNote(); });
        auto* srow = new QHBoxLayout(send);
        srow->setContentsMargins(0, 0, 0, 0);
        srow->addWidget(new IconsaxIcon(QStringLiteral("send"), 17, Qt::white), 0, Qt::AlignCenter);
        sendStack->addWidget(send);
        auto* spin = new QWidget();
        auto* spinRow = new QHBoxLayout(spin);
        spinRow->setContentsMargins(0, 0, 0, 0);
        spinRow->addWidget(new KitSpinner(16, AppColors::primary()), 0, Qt::AlignCenter);
        sendStack->addWidget(spin);
        line->addWidget(sendStack);
    }
    // The colours are set on each build, outside the one-time setup above, because the field lives
    // on while the theme's colours may have changed since.
    QPalette pal = _noteCtrl->palette();
    pal.setColor(QPalette::Base, ClientColors::fg(0.05));
    pal.setColor(QPalette::Text, ClientColors::textPrimary());
    pal.setColor(QPalette::PlaceholderText, ClientColors::textTertiary());
    _noteCtrl->setPalette(pal);
    // Page 0 is the send button and page 1 the spinner. The stack has a fixed size, so the field
    // keeps its width when they change places.
    if (auto* stack = m_noteRow->findChild<QStackedWidget*>(QStringLiteral("noteSendStack"))) stack->setCurrentIndex(_savingNote ? 1 : 0);
    col->addWidget(m_noteRow);
    col->addSpacing(px(10));
    if (_loadingNotes) {
        col->addWidget(logTabSpinner(12));
    } else if (_notes.isEmpty()) {
        QLabel* empty = ui::text(AppLang::t(QStringLiteral("Nessuna nota per questo cliente")), ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
        empty->setObjectName(QStringLiteral("notesEmpty"));
        col->addWidget(empty);
    } else {
        // The padding to the left and right of the page, as set in rebuildNotes: 14 + 14 for the
        // compact panel, 24 + 24 otherwise. The two places must be changed together, or the number
        // of columns is worked out from a wrong width.
        const int pad = m_compact ? 28 : 48;
        // The width comes from the panel itself, since the section has not been laid out yet. It
        // is kept in a member as the width this grid was built for, and a panel narrower than its
        // padding gives 0, not a negative number.
        m_notesWidth = std::max(0, width() - px(pad));
        col->addWidget(buildNotesGrid(m_notesWidth));
        // With 63 notes, 50 cards are shown and this line reads "+ altre 13 note meno recenti".
        // The wording relies on _notes being ordered with the newest first.
        if (_notes.size() > 50) {
            QLabel* more = ui::text(QStringLiteral("+ altre ") + QString::number(_notes.size() - 50) + QStringLiteral(" note meno recenti"),
                                    ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()));
            more->setObjectName(QStringLiteral("notesMore"));
            col->addWidget(more);
        }
    }
    return section;
}

void ClientWorkoutLogPanel::rebuildNotes() {
    // One page for the panel's life: the spinner, the assessments and the notes
    // below them; only the notes are built again, so a field being typed in
    // the assessment form keeps its focus when the notes reload.
    if (!m_notesPage) {
        m_notesPage = new QWidget();
        m_notesPage->setObjectName(QStringLiteral("clientNotesTab"));
        auto* col = new QVBoxLayout(m_notesPage);
        if (m_compact) ui::padding(col, 14, 12, 14, 24);
        else ui::padding(col, 24, 16, 24, 24);
        col->setSpacing(0);
        m_notesSpinner = new QWidget();
        auto* spin = new QVBoxLayout(m_notesSpinner);
        ui::padding(spin, 0, 60);
        spin->addWidget(new KitSpinner(24, AppColors::primary()), 0, Qt::AlignCenter);
        col->addWidget(m_notesSpinner);
        // The form was made elsewhere and is moved into the page, which owns it from here on.
        m_assessment->setParent(m_notesPage);
        col->addWidget(m_assessment);
        col->addSpacing(px(18));
        m_notesHost = new QWidget();
        m_notesHost->setLayout(new QVBoxLayout());
        m_notesHost->layout()->setContentsMargins(0, 0, 0, 0);
        col->addWidget(m_notesHost);
        col->addStretch();
        // The page is set once and later rebuilds change just its inside. That is why this tab,
        // unlike rebuildWorkouts, has no scroll position to save and restore.
        m_scrolls[notesTab]->setWidget(m_notesPage);
        ui::clearScrollArea(m_scrolls[notesTab]);
    }
    // The entry row must be taken out of the old section before the host is cleared. As a child of
    // that section it would be destroyed with it, along with the field, its text and the
    // connections.
    m_noteRow->setParent(this);
    m_noteRow->hide();
    auto* host = static_cast<QVBoxLayout*>(m_notesHost->layout());
    ui::clear(host);
    // The three parts follow the assessments' load: the spinner stands alone until they are there,
    // then the form and the notes appear together. Notes that arrive earlier are held in _notes
    // and shown then.
    m_notesSpinner->setVisible(m_loadingAssessments);
    m_assessment->setVisible(!m_loadingAssessments);
    m_notesHost->setVisible(!m_loadingAssessments);
    // While the assessments load the host stays empty and the entry row stays hidden under the
    // panel. The end of that load must therefore lead to another rebuild of this tab, or the notes
    // would not appear.
    if (!m_loadingAssessments) host->addWidget(buildNotesSection());
}
