/*
 * Builds the page of one space: a header with photo, name, gym and access line, above three tabs
 * for booking by day, courses and plans. The constructor builds all three tabs up front; after
 * that, choosing a day rebuilds the booking tab alone. A rebuild shows a spinner and starts an
 * asynchronous request to the slot source, whose answer fills the slot area unless a newer rebuild
 * has overtaken it. The access value is shared by the tabs: when it is locked, times and courses
 * stay readable but offer no booking. Tapping a slot, a course button or a plan button shows a
 * toast and changes no state of the page.
 */
#include "screens/owner/spaces/facility_place_page.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "core/wall_clock.h"
#include "platform/crash_reporting.h"
#include "screens/owner/spaces/facility_place_views.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/profile_tab_strip.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"
#include "widgets/plain_text.h"
#include "utils/calendar_names.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace fp = facility_places;
namespace fv = facility_place_views;

namespace {

using L = QLatin1StringView;

// The colour is taken by value, so the caller's copy keeps its own alpha.
QColor placePageAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// A turn: its times, the places left or "pieno"; dimmed and deaf when full or locked.
QWidget* slotChip(const QJsonObject& slot, const QColor& accent, bool enabled, QWidget* context) {
    // Only an explicit false closes a turn, while booked on the next line needs an explicit true.
    // A slot with neither key is therefore available and not booked, and a null or a string such
    // as "false" under "available" still leaves it open.
    const bool available = !(slot.value(L("available")).isBool() && !slot.value(L("available")).toBool());
    const bool booked = slot.value(L("booked")).isBool() && slot.value(L("booked")).toBool();
    const QString start = fp::textOf(slot.value(L("start_time")));
    const QString label = start + QStringLiteral("–") + fp::textOf(slot.value(L("end_time")));
    const bool tappable = available && enabled;
    // The tap handler outlives this call, so it holds the context weakly and does nothing once
    // that widget is gone.
    QPointer<QWidget> guard(context);
    // A turn that is full or locked gets an empty function in place of a handler, so there is
    // nothing to run on a tap.
    auto* chip = new KitTapRow(tappable ? std::function<void()>([guard, start] {
        if (guard) showAppToast(guard, QStringLiteral("Prototipo: qui partirebbe la prenotazione delle ") + start);
    })
                                        : std::function<void()>());
    chip->setObjectName(QStringLiteral("slotChip"));
    chip->setProperty("label", label);
    chip->setProperty("tappable", tappable);
    const QColor ink = fv::accentInk(accent);
    // The booked look depends on the booked flag alone, so a turn that is booked and also full
    // keeps its accent colours under the dimming added below.
    if (booked) chip->setLook(placePageAlpha(accent, 0.12), ink, 12);
    else chip->setLook(ClientColors::fg(0.04), ClientColors::fg(0.12), 12);
    auto* col = new QVBoxLayout(chip);
    ui::padding(col, 12, 7);
    col->setSpacing(px(1));
    QLabel* time = ui::text(label, ui::TextStyle::of(13.5, 600, booked ? ink : ClientColors::textPrimary()));
    col->addWidget(time, 0, Qt::AlignHCenter);
    // "pieno" wins over any count. Otherwise a count is shown when spots_left is a number or a
    // string: 3 gives "3 posti", while a missing or null value leaves the note out instead of
    // reading as zero places.
    QString note;
    if (!available) note = QStringLiteral("pieno");
    else if (slot.contains(L("spots_left")) && (slot.value(L("spots_left")).isDouble() || slot.value(L("spots_left")).isString()))
        note = QString::number(fp::intOf(slot.value(L("spots_left")), 0)) + QStringLiteral(" posti");
    if (!note.isEmpty()) {
        QLabel* n = fv::mutedText(note, 11, QStringLiteral("slotNote"));
        n->setWordWrap(false);
        col->addWidget(n, 0, Qt::AlignHCenter);
    }
    // The effect dims the chip together with its labels, so the texts need no separate disabled
    // colours. The chip takes ownership of the effect.
    if (!tappable) {
        auto* dim = new QGraphicsOpacityEffect(chip);
        dim->setOpacity(0.45);
        chip->setGraphicsEffect(dim);
    }
    return chip;
}

}  // namespace

// The arguments are moved into the members before the body runs, and the body reads the members
// from then on. The tabs built at the end depend on this: building the booking tab already asks
// the slot source for m_day, which starts as today.
FacilityPlacePage::FacilityPlacePage(QJsonObject space, QString gymName, QList<QJsonObject> plans, QList<QJsonObject> lessons,
                                     fp::Access access, FacilitySlotSource slots, QWidget* parent)
    : QWidget(parent),
      m_space(std::move(space)),
      m_gymName(std::move(gymName)),
      m_plans(std::move(plans)),
      m_lessons(std::move(lessons)),
      m_access(std::move(access)),
      m_slotSource(std::move(slots)),
      m_day(core::currentDateTime()) {
    setObjectName(QStringLiteral("facilityPlacePage"));
    fv::pageBackground(this);
    const QString name = fp::textOf(m_space.value(L("name")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(fv::topRow(name));

    // Header: picture, name · gym, access.
    auto* header = new QHBoxLayout;
    ui::padding(header, 20, 8, 20, 12);
    header->setSpacing(px(14));
    header->addWidget(fv::spacePhoto(m_space, 64), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(px(6));
    auto* title = new QLabel;
    // Both names are escaped because the label renders HTML, where a "<" in a name would be read
    // as markup. The placeholders are filled from the lowest number up: 15 goes to %1, the four
    // strings to %2 to %5, and 18 to %6, although %6 stands first in the text.
    ui::setRichText(title, QStringLiteral("<span style='font-size:%6px;font-weight:600;color:%2'>%3</span>"
                                            "<span style='font-size:%1px;color:%4'> · %5</span>")
                                 .arg(pxF(15))
                                 .arg(ClientColors::textPrimary().name(), name.toHtmlEscaped(), ClientColors::textSecondary().name(),
                                      m_gymName.toHtmlEscaped())
                                 .arg(pxF(18)));
    title->setObjectName(QStringLiteral("placeTitle"));
    title->setWordWrap(true);
    // Caps a long wrapped title so that it can't keep pushing the tabs down.
    title->setMaximumHeight(px(52));
    texts->addWidget(title);
    texts->addWidget(fv::accessLine(m_access, QStringLiteral("placeAccess")));
    header->addLayout(texts, 1);
    column->addLayout(header);

    QPointer<FacilityPlacePage> self(this);
    m_tabStrip = new ProfileTabStrip({QStringLiteral("Prenota"), QStringLiteral("Corsi"), QStringLiteral("Piani")}, 0,
                                     [self](int i) {
                                         if (self) self->setTab(i);
                                     },
                                     ProfileTabStrip::Options{.accent = fv::accentInk(fv::spaceAccent(m_space))});
    m_tabStrip->setObjectName(QStringLiteral("placeTabs"));
    column->addWidget(m_tabStrip);
    m_views = new QStackedWidget;
    // The pages must be added in the order of the strip's labels, since setTab uses one index for
    // both: 0 is "Prenota", 1 "Corsi" and 2 "Piani".
    m_views->addWidget(buildBook());
    m_views->addWidget(buildCourses());
    m_views->addWidget(buildPlans());
    column->addWidget(m_views, 1);
}

FacilityPlacePage::~FacilityPlacePage() = default;

// Answers 0, the first tab, while the stack does not exist yet.
int FacilityPlacePage::tab() const { return m_views ? m_views->currentIndex() : 0; }

// Moves the stack and the strip together so they can't show different tabs. An index outside the
// stack, such as -1 or 3 with the three pages, is ignored and the current tab stays.
void FacilityPlacePage::setTab(int index) {
    if (!m_views || index < 0 || index >= m_views->count()) return;
    m_views->setCurrentIndex(index);
    m_tabStrip->setSelected(index);
}

// Midnight is just a filler, as the booking tab reads only the date part. Choosing the day already
// shown still rebuilds the tab and asks for its slots again.
void FacilityPlacePage::chooseDay(const QDate& day) {
    m_day = QDateTime(day, QTime(0, 0));
    rebuildBook();
}

// The signal marks the end of a load, whatever its result: "error", "empty" and "slots" emit it,
// "loading" does not. Callers set the state after the widgets are in place, so a listener finds
// the result already laid out.
void FacilityPlacePage::setSlotsState(const QString& state) {
    m_slotsState = state;
    if (state != QLatin1String("loading")) Q_EMIT slotsShown();
}

// The column is kept in m_bookColumn so that later rebuilds swap its contents and leave the scroll
// area and the stack page in place.
QWidget* FacilityPlacePage::buildBook() {
    auto* content = new QWidget;
    m_bookColumn = new QVBoxLayout(content);
    ui::padding(m_bookColumn, 20, 14);
    m_bookColumn->setSpacing(px(12));
    auto* scroll = fv::scrolling(content, QStringLiteral("placeBook"));
    rebuildBook();
    return scroll;
}

// Replaces everything in the booking tab, day strip included, which is how the chosen chip changes
// its look. It leaves the tab in the "loading" state and hands over to loadSlots for the rest.
void FacilityPlacePage::rebuildBook() {
    if (!m_bookColumn) return;
    ui::clear(m_bookColumn);
    const QColor accent = fv::spaceAccent(m_space);
    QPointer<FacilityPlacePage> self(this);
    // The week strip from today.
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("placeDays"));
    auto* days = new QHBoxLayout(strip);
    days->setContentsMargins(0, 0, 0, 0);
    days->setSpacing(px(6));
    // Today is read again at each rebuild, so after midnight the strip moves on by a day. On the
    // 10th it runs from the 10th to the 16th.
    const QDate today = core::currentDate();
    for (int i = 0; i < 7; ++i) {
        const QDate d = today.addDays(i);
        const bool chosen = fp::iso(d) == fp::iso(m_day.date());
        auto* chip = new KitTapRow([self, d] {
            if (self) self->chooseDay(d);
        });
        chip->setObjectName(QStringLiteral("placeDay-") + fp::iso(d));
        chip->setProperty("chosen", chosen);
        chip->setFixedSize(px(50), px(58));
        if (chosen) chip->setLook(fv::accentStrong(accent), QColor(), 12);
        else chip->setLook(QColor(Qt::transparent), ClientColors::fg(0.14), 12);
        auto* col = new QVBoxLayout(chip);
        ui::padding(col, 0, 8);
        col->setSpacing(px(2));
        const QColor ink = chosen ? QColor(Qt::white) : ClientColors::textPrimary();
        col->addWidget(ui::text(calendar_names::weekday(d.dayOfWeek(), false, calendar_names::Form::abbreviated, calendar_names::Case::capitalised),
                                ui::TextStyle::of(11.5, 500, chosen ? QColor(Qt::white) : ClientColors::textSecondary())),
                       0, Qt::AlignHCenter);
        col->addWidget(ui::text(QString::number(d.day()), ui::TextStyle::of(16, 700, ink)), 0, Qt::AlignHCenter);
        days->addWidget(chip);
    }
    days->addStretch(1);
    m_bookColumn->addWidget(strip);
    // A locked space still loads its slots below; this line explains why the chips then appear
    // dimmed and don't respond.
    if (m_access.locked) {
        QLabel* lock = ui::text(m_access.label + QStringLiteral(". Gli orari si vedono, ma non si prenotano."),
                                ui::TextStyle::of(13, 500, ClientColors::warningText()));
        lock->setObjectName(QStringLiteral("placeBookLocked"));
        lock->setWordWrap(true);
        m_bookColumn->addWidget(lock);
    }
    // The slots get a host of their own, so the answer can replace the spinner without touching
    // the day strip above it.
    m_slotsHost = new QWidget;
    m_slotsHost->setObjectName(QStringLiteral("placeSlots-") + fp::iso(m_day.date()));
    auto* hostBox = new QVBoxLayout(m_slotsHost);
    hostBox->setContentsMargins(0, 0, 0, 0);
    hostBox->addWidget(new KitSpinner(18), 0, Qt::AlignLeft);
    m_bookColumn->addWidget(m_slotsHost);
    m_bookColumn->addStretch(1);
    m_slotsState = QStringLiteral("loading");
    // Raising the generation makes any load still running out of date: if load 1 is waiting when
    // another day is chosen, the counter becomes 2 and answer 1 is dropped. The host and the
    // "loading" state must be set before this call, because the task starts at once and, with no
    // slot source, runs to its error text before returning.
    platform::runDetached(loadSlots(++m_slotsGeneration, m_day.date()));
}

// The parameters are values because the coroutine may resume long after the caller has returned.
// An unset result means failure, either no slot source or an exception, and is kept apart from an
// empty list, which means the day has no turns.
QCoro::Task<void> FacilityPlacePage::loadSlots(quint64 generation, QDate day) {
    // The page can be destroyed during the wait, so this pointer is tested before any member is
    // read again.
    QPointer<FacilityPlacePage> self(this);
    std::optional<QList<QJsonObject>> slots;
    if (m_slotSource) {
        try {
            QCoro::Task<QList<QJsonObject>> ask = m_slotSource(day);
            slots = co_await std::move(ask);
        } catch (...) {
        }
    }
    // A newer day (or a rebuild) asked meanwhile: its answer is the one shown.
    if (!self || generation != m_slotsGeneration || !m_slotsHost) co_return;
    // The cast relies on rebuildBook having given the host a QVBoxLayout. Clearing it takes the
    // spinner away before the result goes in.
    auto* box = static_cast<QVBoxLayout*>(m_slotsHost->layout());
    ui::clear(box);
    if (!slots) {
        box->addWidget(fv::mutedText(QStringLiteral("Orari non disponibili."), 13, QStringLiteral("placeSlotsError")));
        setSlotsState(QStringLiteral("error"));
        co_return;
    }
    if (slots->isEmpty()) {
        box->addWidget(fv::mutedText(QStringLiteral("Chiuso in questo giorno."), 13, QStringLiteral("placeSlotsClosed")));
        setSlotsState(QStringLiteral("empty"));
        co_return;
    }
    showSlots(*slots);
}

// Expects loadSlots to have cleared the host and to have ruled out an empty list. The lock is
// passed to each chip, so with a locked access even turns with free places are dimmed.
void FacilityPlacePage::showSlots(const QList<QJsonObject>& slots) {
    auto* box = static_cast<QVBoxLayout*>(m_slotsHost->layout());
    auto* wrapHost = new QWidget;
    auto* wrap = new WrapLayout(px(8), px(8), wrapHost);
    const QColor accent = fv::spaceAccent(m_space);
    for (const QJsonObject& slot : slots) wrap->addWidget(slotChip(slot, accent, !m_access.locked, this));
    box->addWidget(wrapHost);
    setSlotsState(QStringLiteral("slots"));
}

// Walks the lessons in the order given and starts a heading whenever the date differs from the one
// before. The list must therefore arrive grouped by date: days A, A, B give two headings, but A,
// B, A would give three.
QWidget* FacilityPlacePage::buildCourses() {
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    ui::padding(col, 20, 14);
    col->setSpacing(px(8));
    QPointer<FacilityPlacePage> self(this);
    if (m_lessons.isEmpty()) {
        col->addWidget(fv::mutedText(fp::noLessonsText(m_space), 13, QStringLiteral("placeNoLessons")));
    }
    QString lastDate;
    // Needed for a first lesson with an empty date: it would equal the empty lastDate and be left
    // without a heading.
    bool first = true;
    for (const QJsonObject& lesson : m_lessons) {
        const QString date = fp::textOf(lesson.value(L("date")));
        if (first || date != lastDate) {
            QLabel* heading = ui::text(fp::lessonDayHeading(date), ui::TextStyle::of(11.5, 700, ClientColors::textSecondary()));
            heading->setObjectName(QStringLiteral("placeDayHeading"));
            if (!first) col->addSpacing(px(6));
            col->addWidget(heading);
            lastDate = date;
            first = false;
        }
        auto* card = fv::borderedBox(nullptr, 12);
        card->setObjectName(QStringLiteral("placeLesson"));
        auto* row = new QHBoxLayout(card);
        ui::padding(row, 14, 10);
        row->setSpacing(px(10));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(px(3));
        // A missing or non-string name becomes empty here, and the card then falls back to "Corso"
        // while the toast below says "questo corso".
        const QString course = lesson.value(L("course_name")).toString();
        texts->addWidget(fv::elided(course.isEmpty() ? QStringLiteral("Corso") : course, 14, 600, ClientColors::textPrimary()));
        texts->addWidget(fv::elided(fp::lessonDetail(lesson), 12.5, 400, ClientColors::textSecondary(), QStringLiteral("placeLessonDetail")));
        // The lock line does not depend on whether the lesson is held, so a held lesson in a
        // locked space shows both the lock and "Prenotato".
        if (m_access.locked) {
            auto* lockRow = new QHBoxLayout;
            lockRow->setSpacing(px(5));
            lockRow->addWidget(fv::setIcon(QStringLiteral("lock-fill"), 12, ClientColors::warning()));
            QLabel* lockText = ui::text(m_access.label, ui::TextStyle::of(12, 500, ClientColors::warningText()));
            lockText->setObjectName(QStringLiteral("placeLessonLock"));
            lockRow->addWidget(lockText, 1);
            texts->addLayout(lockRow);
        }
        row->addLayout(texts, 1);
        // There are three outcomes: a held lesson shows its label even when locked, one not held
        // in an open space gets the button, and one not held in a locked space gets neither.
        if (fp::lessonHeld(lesson)) {
            QLabel* held = ui::text(QStringLiteral("Prenotato"), ui::TextStyle::of(13, 600, text_inks::readableInk(ClientColors::success())));
            held->setObjectName(QStringLiteral("placeLessonHeld"));
            row->addWidget(held, 0, Qt::AlignVCenter);
        } else if (!m_access.locked) {
            const QString what = course.isEmpty() ? QStringLiteral("questo corso") : course;
            auto* book = new AppActionButton(QStringLiteral("Prenota"), [self, what] {
                if (self) showAppToast(self, QStringLiteral("Prototipo: qui ti iscriveresti a ") + what);
            });
            book->setObjectName(QStringLiteral("placeLessonBook"));
            row->addWidget(book, 0, Qt::AlignVCenter);
        }
        col->addWidget(card);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    col->addStretch(1);
    return fv::scrolling(content, QStringLiteral("placeCourses"));
}

// Doesn't look at the lock, so plans can still be chosen when the space itself can't be booked.
QWidget* FacilityPlacePage::buildPlans() {
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    ui::padding(col, 20, 14);
    col->setSpacing(px(8));
    QPointer<FacilityPlacePage> self(this);
    // The heading and the list come from the same call and belong together; the heading is shown
    // even when the list is empty, with the "Nessun piano" text under it.
    const fp::PlacePlans shown = fp::placePlans(m_space, m_plans);
    col->addWidget(fv::mutedText(shown.heading, 13, QStringLiteral("placePlansHeading")));
    if (shown.plans.isEmpty()) col->addWidget(fv::mutedText(QStringLiteral("Nessun piano disponibile."), 13, QStringLiteral("placeNoPlans")));
    const QString spaceName = fp::textOf(m_space.value(L("name")));
    for (const QJsonObject& plan : shown.plans) {
        auto* card = fv::borderedBox(nullptr, 14);
        card->setObjectName(QStringLiteral("placePlan"));
        auto* box = new QVBoxLayout(card);
        ui::padding(box, 16, 12);
        box->setSpacing(px(6));
        auto* first = new QHBoxLayout;
        const QString planName = plan.value(L("name")).toString();
        // The stretch gives the name the width the price leaves, so a long name is shortened and
        // the price stays whole.
        first->addWidget(fv::elided(planName.isEmpty() ? QStringLiteral("Piano") : planName, 15, 600, ClientColors::textPrimary()), 1);
        QLabel* price = ui::text(fp::planPriceText(plan), ui::TextStyle::of(14, 600, ClientColors::textPrimary()));
        price->setObjectName(QStringLiteral("placePlanPrice"));
        first->addWidget(price);
        box->addLayout(first);
        auto* includes = new QHBoxLayout;
        includes->setSpacing(px(6));
        includes->addWidget(ui::dot(7, ClientColors::success()), 0, Qt::AlignVCenter);
        includes->addWidget(ui::text(QStringLiteral("Include ") + spaceName,
                                     ui::TextStyle::of(12.5, 500, text_inks::readableInk(ClientColors::success()))),
                            1);
        box->addLayout(includes);
        const QString features = fp::planFeatures(plan);
        if (!features.isEmpty()) {
            QLabel* f3 = fv::mutedText(features, 12.5, QStringLiteral("placePlanFeatures"));
            // Limits a long feature text in height, so one plan can't stretch its card far beyond
            // the others.
            f3->setMaximumHeight(px(36));
            box->addWidget(f3);
        }
        // The fallback differs from the card title's "Piano" because this text ends a sentence.
        const QString what = planName.isEmpty() ? QStringLiteral("il piano") : planName;
        auto* choose = new AppActionButton(QStringLiteral("Scegli"), [self, what] {
            if (self) showAppToast(self, QStringLiteral("Prototipo: qui compreresti ") + what);
        }, AppActionVariant::primary);
        choose->setObjectName(QStringLiteral("placePlanChoose"));
        box->addWidget(choose, 0, Qt::AlignRight);
        col->addWidget(card);
    }
    col->addStretch(1);
    return fv::scrolling(content, QStringLiteral("placePlans"));
}
