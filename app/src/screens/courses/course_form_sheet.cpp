/*
 * Builds and runs the course create/edit form, from its two columns of controls to the overlay
 * that presents it. One form state is the source of truth: the controls write into it, and most of
 * them then call refresh(), which copies it back into the pills, switches and summaries. The parts
 * whose rows change in number (trailer, capacity, music, exercises) are instead emptied and filled
 * again by their own rebuild method. Picking, uploading and saving are coroutines; after each wait
 * they check that the form still exists before touching it. Construction order matters: columns
 * first, footer last, since refresh() does nothing until the submit button exists. The columns
 * enter their scroll areas at the first show, and the rows of a long course are completed after
 * the first paint.
 */
#include "screens/courses/course_form_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/course_records.h"
#include "platform/media_player.h"
#include "screens/courses/audio_drop_zone.h"
#include "screens/courses/course_form_controls.h"
#include "screens/courses/exercise_picker_dialog.h"
#include "screens/courses/playlist_row.h"
#include "services/upload_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/calendar_paint.h"
#include "widgets/date_picker.h"
#include "widgets/file_pickers.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/media/trailer_player.h"
#include "widgets/wrap_label.h"
#include "widgets/wrap_layout.h"

#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

namespace cf = course_form;
namespace cp = calendar_paint;

// Compared with the window's logical width, not the form's own: at 900 the form has two columns,
// at 899 one.
constexpr double kTwoColumnsFrom = 900;
const QColor kCourseOrange = QColor(0xFFFB923C);

// The day comes from the program's clock, so the presets, the repeat summary and the date picker
// all count from the same today.
QDate formToday() { return core::Clock::instance().now().date(); }

// The text wraps, so a long translation grows downwards instead of widening the column it stands
// in.
QLabel* mutedLine(const QString& text, QWidget* parent, double size = 12) {
    auto* label = new WrapLabel(text, parent);
    ui::TextStyle::of(size, 500, ClientColors::textSecondary()).apply(label);
    return label;
}

// The content is resized with the viewport, so a column takes the width it is given and scrolls
// vertically only.
QScrollArea* formScroll(QWidget* parent, const QString& name) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No style sheet here: one on the scroll area would hand the style-sheet
    // style to every widget moved into it (a polish of the whole form).
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// A row of a settings card: the title with its line under it, and a control at the end.
QWidget* switchRow(const QString& title, QLabel* line, QWidget* control, QWidget* parent) {
    // Both the line and the control may be null. Those given become children of the row through
    // its layouts, whichever parent they were created with.
    auto* row = new QWidget(parent);
    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(px(2));
    auto* t = new WrapLabel(title, row);
    ui::TextStyle::of(13, 800, ClientColors::textPrimary()).apply(t);
    texts->addWidget(t);
    if (line) texts->addWidget(line);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(px(10));
    h->addLayout(texts, 1);
    if (control) h->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

// The hairline is made without a parent argument, so it gets its parent here and is owned by it
// even before a layout takes it.
QWidget* thinDivider(QWidget* parent) {
    QWidget* line = ui::hairline();
    line->setParent(parent);
    return line;
}

// Tab moves on to the next field instead of entering a tab character, so the form stays usable
// from the keyboard.
QPlainTextEdit* descriptionInput(const QString& hint, const QString& text, QWidget* parent) {
    auto* input = new QPlainTextEdit(parent);
    input->setPlaceholderText(hint);
    input->setPlainText(text);
    input->setTabChangesFocus(true);
    input->setStyleSheet(QStringLiteral("QPlainTextEdit{background:%1;border:none;border-radius:%2px;padding:%3px %4px;font-size:%5px;color:%6;}")
                             .arg(ClientColors::fg(0.05).name(QColor::HexArgb))
                             .arg(px(12))
                             .arg(px(6))
                             .arg(px(8))
                             .arg(px(14))
                             .arg(ClientColors::textPrimary().name()));
    // A fixed height: a long description scrolls inside the input and does not push the schedule
    // card down.
    input->setFixedHeight(px(84));
    return input;
}

}  // namespace

// Builds the whole tree in one go, with the state read first because the builders take their
// initial values from it. The close callback is kept for close(), which passes it whether the
// course was saved.
CourseFormSheet::CourseFormSheet(CourseFormInputs inputs, std::function<void(bool)> onClose, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("courseFormSheet"));
    // The starting facility is passed for a new course only. An edited course without a facility
    // must open without one, not silently receive the caller's.
    m_state = cf::FormState::fromCourse(m_inputs.course, m_inputs.course ? std::nullopt : m_inputs.initialFacilityId);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(ui::hairline());
    m_leftScroll = formScroll(this, QStringLiteral("courseFormLeftScroll"));
    m_rightScroll = formScroll(this, QStringLiteral("courseFormRightScroll"));
    // Fixed at 320 logical pixels, so the left column takes all the width that a wider window
    // adds.
    m_rightScroll->setFixedWidth(px(300 + 20));
    m_singleScroll = formScroll(this, QStringLiteral("courseFormScroll"));
    // The columns are built where the two-column form shows them (moving a
    // built tree would resolve its fonts and styles again), and enter their
    // scroll areas once the form has its size (a scroll area measures what
    // it is given at its own size: before that, at a size nobody sees).
    m_left = buildLeftColumn(m_leftScroll->viewport());
    m_right = buildRightColumn(m_rightScroll->viewport());
    // Until applyLayout() places them, the columns are plain children of the viewports with no
    // layout to position them; hidden, they are not painted at a provisional place and size.
    m_left->hide();
    m_right->hide();
    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_leftScroll, 1);
    body->addWidget(m_rightScroll);
    body->addWidget(m_singleScroll, 1);
    column->addLayout(body, 1);
    column->addWidget(ui::hairline());
    column->addWidget(buildFooter());
    // A first guess from the parent's window. The form's own window is known for certain in
    // showEvent(), which measures again before placing the columns.
    m_wide = parent ? WindowMetrics::logicalWidth(parent->window()) >= kTwoColumnsFrom : true;
    m_singleScroll->setVisible(false);
    // The first refresh that has an effect: those requested while the columns were being built
    // returned early, as the submit button did not exist yet.
    refresh();
}

// Deleting the form does not call the close callback; it only marks the form closed, so close()
// would return at once.
CourseFormSheet::~CourseFormSheet() { m_closed = true; }

// --- building ------------------------------------------------------------------------

QWidget* CourseFormSheet::buildHeader() {
    auto* header = new QWidget(this);
    auto* icon = new AppGlyphIcon(NavIcons::courses, 22, AppColors::primary(), header);
    auto* title = ui::keptText(titleText(), ui::TextStyle::of(18, 900, ClientColors::textPrimary()), header);
    title->setObjectName(QStringLiteral("courseFormTitle"));
    auto* subtitle = mutedLine(subtitleText(), header, 12.5);
    subtitle->setObjectName(QStringLiteral("courseFormSubtitle"));
    auto* texts = ui::vbox({title, ui::gap(2), subtitle});
    // Leaves without saving: the callback receives false, as with the cancel button. Unlike that
    // button, this one is not disabled while a save runs, so save() has to cope with a form closed
    // in the meantime.
    auto* closeButton = new AppCloseButton([this] { close(false); }, AppLang::t(QStringLiteral("Chiudi")), header);
    closeButton->setObjectName(QStringLiteral("courseFormClose"));
    auto* row = ui::hbox({icon, ui::gap(12)});
    row->addLayout(texts, 1);
    row->addWidget(closeButton, 0, Qt::AlignTop);
    ui::padding(row, 22, 16, 16, 14);
    header->setLayout(row);
    return header;
}

// Creates the left column's controls with their starting values and connects each to the state.
// Selections are not set here: the pills start unselected and get their look from the
// constructor's final refresh().
QWidget* CourseFormSheet::buildLeftColumn(QWidget* parent) {
    auto* col = new QWidget(parent);
    col->setObjectName(QStringLiteral("courseFormLeft"));
    auto* v = new QVBoxLayout(col);
    ui::padding(v, 22, 18, 18, 22);
    ui::spacing(v, 12);

    // Type.
    v->addWidget(courseSectionLabel(AppLang::t(QStringLiteral("Tipo di Corso")), col));
    auto* types = new QWidget(col);
    auto* wrap = new WrapLayout(px(8), px(8), types);
    wrap->setContentsMargins(0, 0, 0, 0);
    QList<CourseType> all = builtInCourseTypes();
    // A custom pill is present whatever the course's type. For a course of another type it is made
    // from the form's current icon and label, so choosing it later shows what would be used.
    all.append(m_state.type().key == QLatin1String("custom") ? m_state.type() : customCourseType(m_state.customIcon, m_state.customLabel));
    for (const CourseType& t : all) {
        // Copied, because the tap handler runs long after the loop's reference has ended.
        const QString key = t.key;
        auto* pill = new CoursePill(t.label, false, [this, key] {
            m_state.courseType = key;
            refresh();
        }, CoursePill::Look::select, types);
        // The object name also carries the type's key: refresh() cuts off the 11 characters of
        // "courseType_" and reads "yoga" back from "courseType_yoga". Changing the prefix here
        // means changing it there.
        pill->setObjectName(QStringLiteral("courseType_") + key);
        pill->setType(t);
        pill->setFixedPillHeight(34);
        wrap->addWidget(pill);
        m_typePills.append(pill);
    }
    v->addWidget(types);

    // The custom type's label and icon.
    m_customBox = new QWidget(col);
    auto* custom = new QVBoxLayout(m_customBox);
    custom->setContentsMargins(0, 0, 0, 0);
    ui::spacing(custom, 8);
    m_customLabel = formField(AppLang::t(QStringLiteral("Nome del tipo (facoltativo), es. Zumba")), m_state.customLabel);
    m_customLabel->setObjectName(QStringLiteral("courseCustomLabel"));
    m_customLabel->setParent(m_customBox);
    // Each keystroke refreshes, since the custom pill takes its label from this text.
    connect(m_customLabel, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.customLabel = text;
        refresh();
    });
    custom->addWidget(m_customLabel);
    custom->addWidget(courseMicroLabel(QStringLiteral("ICONA"), m_customBox));
    m_iconGrid = new CourseIconGrid(m_state.customIcon, [this](const QString& key) {
        m_state.customIcon = key;
        refresh();
    }, m_customBox);
    custom->addWidget(m_iconGrid);
    v->addWidget(m_customBox);

    // Name and description.
    m_name = formField(AppLang::t(QStringLiteral("Nome Corso")), m_state.name);
    m_name->setObjectName(QStringLiteral("courseName"));
    m_name->setParent(col);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.name = text;
        // The error goes as soon as the text holds something other than spaces. Typing another
        // space after a refused blank name leaves it up.
        if (!text.trimmed().isEmpty()) setNameError(QString());
        refresh();
    });
    v->addWidget(m_name);
    // Starts empty and hidden; save() fills it through setNameError() when the name is blank.
    m_nameError = ui::keptText(QString(), ui::TextStyle::of(12, 700, ClientColors::danger()), col);
    m_nameError->setObjectName(QStringLiteral("courseNameError"));
    m_nameError->hide();
    v->addWidget(m_nameError);
    m_description = descriptionInput(AppLang::t(QStringLiteral("Descrizione del corso (opzionale)")), m_state.description, col);
    m_description->setObjectName(QStringLiteral("courseDescription"));
    // No refresh here: the description appears nowhere else in the form, so storing it is enough.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] { m_state.description = m_description->toPlainText(); });
    v->addWidget(m_description);

    // Schedule.
    auto* schedule = new CourseRightCard(QStringLiteral("PROGRAMMAZIONE"), AppIcons::calendar, AppColors::primary(), nullptr, col);
    schedule->setObjectName(QStringLiteral("courseScheduleCard"));
    schedule->body()->addWidget(courseMicroLabel(QStringLiteral("GIORNI DELLA SETTIMANA"), schedule));
    auto* days = new QHBoxLayout();
    days->setSpacing(px(6));
    const QStringList dayNames = cf::dayLabels();
    // The index is the day's number in the state (0 = Monday, 6 = Sunday) and also the pill's
    // position in the list that refresh() walks. The labels must therefore come in that order,
    // seven of them.
    for (int i = 0; i < 7; ++i) {
        auto* pill = new CoursePill(dayNames.at(i), false, [this, i] {
            m_state.toggleDay(i);
            refresh();
        }, CoursePill::Look::select, schedule);
        pill->setObjectName(QStringLiteral("courseDay%1").arg(i));
        pill->setFixedPillHeight(36);
        pill->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        days->addWidget(pill, 1);
        m_dayPills.append(pill);
    }
    schedule->body()->addLayout(days);
    m_time = new CourseTimeField(m_state.timeSlot, [this](const QString& text) {
        m_state.timeSlot = text;
        refresh();
    }, schedule);
    m_time->setObjectName(QStringLiteral("courseTime"));
    cf::FormState* state = &m_state;
    m_duration = new CourseNumberStepper(
        {m_state.duration, cf::kDurationStep, cf::kDurationMin, cf::kDurationMax, [](int v) -> QString { return QString::number(v) + QStringLiteral(" min"); },
         [this, state](int v) {
             state->duration = v;
             // The value goes into the state, then back into the stepper, and refresh() then
             // brings the footer summary in line. The limits passed above keep a step within 15 to
             // 180 minutes.
             m_duration->setValue(v);
             refresh();
         },
         false},
        schedule);
    m_duration->setObjectName(QStringLiteral("courseDuration"));
    auto* timeCol = ui::vbox({courseMicroLabel(QStringLiteral("ORA INIZIO"), schedule), ui::gap(6), m_time});
    auto* durationCol = ui::vbox({courseMicroLabel(QStringLiteral("DURATA"), schedule), ui::gap(6), m_duration});
    auto* timeRow = new QHBoxLayout();
    timeRow->setSpacing(px(12));
    timeRow->addLayout(timeCol, 1);
    timeRow->addLayout(durationCol, 1);
    schedule->body()->addLayout(timeRow);
    schedule->body()->addWidget(courseMicroLabel(QStringLiteral("SI RIPETE"), schedule));
    auto* chips = new QWidget(schedule);
    auto* chipWrap = new WrapLayout(px(6), px(6), chips);
    chipWrap->setContentsMargins(0, 0, 0, 0);
    // Chips are appended in the order they are added, and refresh() addresses them by position: 0
    // is "no end", 1 to 4 the presets, 5 the date chip. A chip added in between would shift those
    // numbers.
    auto addChip = [&](const QString& name, const QString& label, std::function<void()> onTap) {
        auto* chip = new CoursePill(label, false, std::move(onTap), CoursePill::Look::select, chips);
        chip->setObjectName(name);
        chip->setFixedPillHeight(30);
        chipWrap->addWidget(chip);
        m_repeatChips.append(chip);
    };
    addChip(QStringLiteral("repeatForever"), AppLang::t(QStringLiteral("Senza fine")), [this] {
        m_state.repeatWithoutEnd();
        refresh();
    });
    // Four labels are expected, matching the four positions that refresh() reserves for presets.
    const QStringList presets = cf::presetLabels();
    for (int i = 0; i < presets.size(); ++i)
        addChip(QStringLiteral("repeatPreset%1").arg(i), presets.at(i), [this, i] {
            // Today is read at the tap, not when the chip is built, so a form left open past
            // midnight still counts from the current day. The first preset adds 30 days: tapped on
            // 10 March, it ends the course on 9 April.
            m_state.choosePreset(i, formToday());
            refresh();
        });
    addChip(QStringLiteral("repeatDate"), cf::dateChipLabel(m_state), [this] { pickRepeatEnd(); });
    schedule->body()->addWidget(chips);
    // Created empty; refresh() writes the text, because it depends on today as well as on the
    // chosen end.
    m_repeatSummary = mutedLine(QString(), schedule);
    m_repeatSummary->setObjectName(QStringLiteral("courseRepeatSummary"));
    schedule->body()->addWidget(m_repeatSummary);
    v->addWidget(schedule);

    // Trailer.
    v->addWidget(courseMicroLabel(QStringLiteral("TRAILER VIDEO URL"), col));
    // Created once for the life of the form. It is not added to a layout here: rebuildTrailer()
    // puts it into the trailer box or hides it behind the poster.
    m_trailerLink = formField(QStringLiteral("https://www.youtube.com/watch?v=..."), m_state.trailerLink);
    m_trailerLink->setObjectName(QStringLiteral("courseTrailerLink"));
    m_trailerLink->setParent(col);
    connect(m_trailerLink, &QLineEdit::textChanged, this, [this](const QString& text) { m_state.trailerLink = text; });
    m_trailerBox = new QVBoxLayout();
    m_trailerBox->setContentsMargins(0, 0, 0, 0);
    m_trailerBox->setSpacing(px(8));
    v->addLayout(m_trailerBox);
    v->addStretch(1);
    // Called last, when both the link field and its box exist. It is the first filling of the box,
    // so a course with a stored video opens with the poster.
    rebuildTrailer();
    return col;
}

// Builds the cards of the right column. Those whose content varies get an empty box, filled by the
// rebuild calls at the end; the facility and trainer cards exist only when the inputs bring a
// list.
QWidget* CourseFormSheet::buildRightColumn(QWidget* parent) {
    auto* col = new QWidget(parent);
    col->setObjectName(QStringLiteral("courseFormRight"));
    auto* v = new QVBoxLayout(col);
    ui::padding(v, 14, 18, 20, 22);
    ui::spacing(v, 12);

    // Visibility.
    m_visibility = new CourseRightCard(QString(), AppIcons::users, AppColors::primary(), nullptr, col);
    m_visibility->setObjectName(QStringLiteral("courseVisibilityCard"));
    m_visibilityLine = mutedLine(QString(), m_visibility);
    // The switch is the inverse of the stored flag: on means private, so isShared is false. The
    // toggle handler and refresh() both negate it and have to stay in step.
    m_privateSwitch = new AppSwitch(!m_state.isShared, m_visibility);
    m_privateSwitch->setObjectName(QStringLiteral("coursePrivateSwitch"));
    m_privateSwitch->setOnToggled([this](bool isPrivate) {
        m_state.isShared = !isPrivate;
        refresh();
    });
    m_visibility->body()->addWidget(switchRow(AppLang::t(QStringLiteral("Corso privato")), m_visibilityLine, m_privateSwitch, m_visibility));
    v->addWidget(m_visibility);

    // Decided once, as neither the role nor the edit mode changes while the form is open. An
    // owner, a staff member or anyone editing an existing course does not get this note.
    if (cf::needsOwnerApproval(isEditing(), m_inputs.role)) {
        m_approvalLine = new WrapLabel(AppLang::t(QString::fromUtf8("Il corso sarà visibile ai clienti dopo l'approvazione del titolare.")), col);
        ui::TextStyle::of(12, 700, kCourseOrange).apply(m_approvalLine);
        m_approvalLine->setObjectName(QStringLiteral("courseApprovalNote"));
        v->addWidget(m_approvalLine);
    }

    // The same test decides in save() whether "facility_id" is part of the body: without a list
    // there is neither a card nor a key.
    if (!m_inputs.facilities.isEmpty()) {
        auto* card = new CourseRightCard(AppLang::t(QStringLiteral("Struttura")), NavIcons::building, AppColors::primary(), nullptr, col);
        QList<AppDropdownItem> items;
        for (const QJsonObject& f : m_inputs.facilities)
            items.append({course_records::idText(f.value(QLatin1StringView("id"))),
                          course_records::textOf(f.value(QLatin1StringView("name"))).value_or(QString())});
        // A stored id that is missing from the list leaves the drop-down without a value. The id
        // itself stays in the state until the user chooses an entry.
        const QVariant initial = cf::listHasId(m_inputs.facilities, m_state.facilityId) ? QVariant(*m_state.facilityId) : QVariant();
        m_facility = new AppDropdown(initial, items, [this](const QVariant& v) {
            // An invalid value means no choice and is stored as none, not as an empty id.
            m_state.facilityId = v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
            m_facility->setValue(v);
        }, card);
        m_facility->setObjectName(QStringLiteral("courseFacility"));
        m_facility->setHint(AppLang::t(QStringLiteral("Scegli la struttura")));
        m_facility->setExpanded(true);
        card->body()->addWidget(m_facility);
        v->addWidget(card);
    }

    if (!m_inputs.trainers.isEmpty()) {
        auto* card = new CourseRightCard(AppLang::t(QStringLiteral("Trainer")), AppIcons::profile, AppColors::primary(), nullptr, col);
        // The first entry carries an invalid value on purpose: choosing it clears the trainer,
        // which stands for whoever creates the course.
        QList<AppDropdownItem> items{{QVariant(), AppLang::t(QStringLiteral("Chi crea il corso"))}};
        for (const QJsonObject& t : m_inputs.trainers)
            items.append({course_records::idText(t.value(QLatin1StringView("id"))), cf::trainerLabel(t)});
        const QVariant initial = cf::listHasId(m_inputs.trainers, m_state.trainerId) ? QVariant(*m_state.trainerId) : QVariant();
        m_trainer = new AppDropdown(initial, items, [this](const QVariant& v) {
            // Both the invalid value of the first entry and an empty text count as no trainer, so
            // an empty id never reaches the state from here.
            m_state.trainerId = v.isValid() && !v.toString().isEmpty() ? std::optional<QString>(v.toString()) : std::nullopt;
            m_trainer->setValue(v);
        }, card);
        m_trainer->setObjectName(QStringLiteral("courseTrainer"));
        m_trainer->setExpanded(true);
        card->body()->addWidget(m_trainer);
        v->addWidget(card);
    }

    // Places, booking and waiting list.
    auto* capacity = new CourseRightCard(QString::fromUtf8("CAPACITÀ E LISTA D'ATTESA"), AppIcons::users, AppColors::primary(), nullptr, col);
    capacity->setObjectName(QStringLiteral("courseCapacityCard"));
    // Must be inside the card's layout before rebuildCapacity() runs, since that method takes the
    // owner of its new widgets from the box's parent widget. The music and exercise boxes follow
    // the same rule.
    m_capacityBox = new QVBoxLayout();
    m_capacityBox->setContentsMargins(0, 0, 0, 0);
    capacity->body()->addLayout(m_capacityBox);
    capacity->body()->addWidget(thinDivider(capacity));
    m_bookingLine = mutedLine(QString(), capacity, 11.5);
    m_bookingSwitch = new AppSwitch(m_state.requiresBooking, capacity);
    m_bookingSwitch->setObjectName(QStringLiteral("courseBookingSwitch"));
    m_bookingSwitch->setOnToggled([this](bool on) {
        m_state.requiresBooking = on;
        refresh();
    });
    capacity->body()->addWidget(switchRow(AppLang::t(QStringLiteral("Richiede prenotazione")), m_bookingLine, m_bookingSwitch, capacity));
    capacity->body()->addWidget(thinDivider(capacity));
    m_waitlistSwitch = new AppSwitch(m_state.waitlistEnabled, capacity);
    m_waitlistSwitch->setObjectName(QStringLiteral("courseWaitlistSwitch"));
    m_waitlistSwitch->setOnToggled([this](bool on) {
        // A waiting list makes sense only with bookings. While booking is off the toggle changes
        // nothing, and the stored choice survives: switch booking off and on again and the waiting
        // list is as it was.
        if (!m_state.requiresBooking) return;
        m_state.waitlistEnabled = on;
        refresh();
    });
    m_waitlistRow = switchRow(AppLang::t(QStringLiteral("Lista d'attesa")), mutedLine(AppLang::t(QStringLiteral("Abilita coda automatica")), capacity, 11.5),
                              m_waitlistSwitch, capacity);
    m_waitlistRow->setObjectName(QStringLiteral("courseWaitlistRow"));
    // Installed once and owned by the row. refresh() casts the row's effect to this very type to
    // set its opacity, so replacing it with another kind of effect would break that cast.
    m_waitlistRow->setGraphicsEffect(new QGraphicsOpacityEffect(m_waitlistRow));
    capacity->body()->addWidget(m_waitlistRow);
    capacity->body()->addWidget(thinDivider(capacity));
    FormFieldLook look;
    look.padX = 6;
    m_grace = formField(QString(), QString::number(m_state.accessGraceAfter), look);
    m_grace->setObjectName(QStringLiteral("courseGrace"));
    m_grace->setParent(capacity);
    m_grace->setAlignment(Qt::AlignCenter);
    m_grace->setFixedWidth(px(64));
    // Only a hint for on-screen keyboards. A hardware keyboard can still type letters, which is
    // why applyGraceText() judges the text.
    m_grace->setInputMethodHints(Qt::ImhDigitsOnly);
    // Listens to the user's edits and not to text set by the program. Typing "15" stores 15,
    // clearing the field stores 0, and "1x" keeps the last number stored.
    connect(m_grace, &QLineEdit::textEdited, this, [this](const QString& text) { m_state.applyGraceText(text); });
    capacity->body()->addWidget(switchRow(
        AppLang::t(QStringLiteral("Accesso QR dopo la lezione (min)")),
        mutedLine(AppLang::t(QStringLiteral("Per clienti con piano \"Solo corsi\": minuti extra in cui il QR funziona dopo la fine della lezione. 0 = uscita stretta.")),
                  capacity, 11.5),
        m_grace, capacity));
    v->addWidget(capacity);

    // Music.
    auto* musicActions = new QWidget();
    m_addLink = new CoursePill(QStringLiteral("+ Link"), false, [this] {
        // The new entry goes into the state first and the rows are then rebuilt from it. With the
        // first link this also replaces the drop zone by the list.
        m_state.musicLinks.append(cf::newPlaylistLink());
        rebuildMusic();
    }, CoursePill::Look::action, musicActions);
    m_addLink->setObjectName(QStringLiteral("courseAddLink"));
    m_addMp3 = new CoursePill(QStringLiteral("+ MP3"), false, [this] { pickAndUploadMp3(); }, CoursePill::Look::action, musicActions);
    m_addMp3->setObjectName(QStringLiteral("courseAddMp3"));
    musicActions->setLayout(ui::hbox({m_addLink, ui::gap(6), m_addMp3}));
    auto* music = new CourseRightCard(QStringLiteral("PLAYLISTS MUSICALI"), AppIcons::play, QColor(0xFF1DB954), musicActions, col);
    music->setObjectName(QStringLiteral("courseMusicCard"));
    m_musicBox = new QVBoxLayout();
    m_musicBox->setContentsMargins(0, 0, 0, 0);
    m_musicBox->setSpacing(px(8));
    music->body()->addLayout(m_musicBox);
    v->addWidget(music);

    // Exercises.
    m_exerciseCount = new CoursePill(QString(), false, {}, CoursePill::Look::action);
    m_exerciseCount->setObjectName(QStringLiteral("courseExerciseCount"));
    auto* exercises = new CourseRightCard(QStringLiteral("ESERCIZI"), AppIcons::workout, QColor(0xFFF97316), m_exerciseCount, col);
    exercises->setObjectName(QStringLiteral("courseExercisesCard"));
    m_exerciseBox = new QVBoxLayout();
    m_exerciseBox->setContentsMargins(0, 0, 0, 0);
    m_exerciseBox->setSpacing(px(6));
    exercises->body()->addLayout(m_exerciseBox);
    auto* manage = new CourseOutlineButton(AppLang::t(QStringLiteral("Gestisci Esercizi")), [this] { openExercisePicker(); }, exercises);
    manage->setObjectName(QStringLiteral("courseManageExercises"));
    exercises->body()->addWidget(manage);
    v->addWidget(exercises);
    v->addStretch(1);

    // The boxes are filled once all cards are in place. These calls can ask for a refresh, which
    // has no effect yet because the footer is still to come.
    rebuildCapacity();
    rebuildMusic();
    rebuildExercises();
    return col;
}

// Has to be built after both columns: once the submit button exists, refresh() works and expects
// their controls to be there.
QWidget* CourseFormSheet::buildFooter() {
    auto* footer = new QWidget(this);
    auto* v = new QVBoxLayout(footer);
    ui::padding(v, 20, 10, 20, 14);
    ui::spacing(v, 8);
    m_saveError = new WrapLabel(QString(), footer);
    ui::TextStyle::of(12.5, 700, ClientColors::danger()).apply(m_saveError);
    m_saveError->setObjectName(QStringLiteral("courseFormError"));
    // Shown by save() when the save action fails, and hidden again when the next attempt starts.
    m_saveError->hide();
    v->addWidget(m_saveError);
    m_cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [this] { close(false); }, AppActionVariant::neutral, footer);
    m_cancel->setObjectName(QStringLiteral("courseFormCancel"));
    m_cancel->setIcon(std::nullopt);
    m_footerSummary = ui::keptText(QString(), ui::TextStyle::of(12.5, 700, ClientColors::textSecondary()), footer);
    m_footerSummary->setObjectName(QStringLiteral("courseFormSummary"));
    m_footerSummary->setAlignment(Qt::AlignCenter);
    // The last control that refresh() needs, and the one whose presence it tests. A control that
    // refresh() uses must therefore be created before this line.
    m_submit = new AppActionButton(isEditing() ? AppLang::t(QStringLiteral("Salva Modifiche")) : AppLang::t(QStringLiteral("Crea Corso")),
                                   [this] { save(); }, AppActionVariant::primary, footer);
    m_submit->setObjectName(QStringLiteral("courseFormSave"));
    m_submit->setIcon(AppIcons::tickCircle);
    auto* row = new QHBoxLayout();
    row->setSpacing(px(12));
    row->addWidget(m_cancel);
    row->addWidget(m_footerSummary, 1);
    row->addWidget(m_submit);
    v->addLayout(row);
    return footer;
}

// Moves the same two columns between the two-column areas and the single scroll area, so typed
// text, focus handlers and rebuilt rows survive a change of width. First it frees the columns from
// wherever they are, then places them for the new mode.
void CourseFormSheet::applyLayout(bool wide) {
    m_wide = wide;
    m_columnsPlaced = true;
    // takeWidget() hands the column back without deleting it. The comparison skips this at the
    // first placement, when the column is merely a child of the viewport.
    if (m_leftScroll->widget() == m_left) m_leftScroll->takeWidget();
    if (m_rightScroll->widget() == m_right) m_rightScroll->takeWidget();
    if (m_singleScroll->widget()) {
        // The narrow layout wraps both columns in a container, and deleting it would delete its
        // children. They are detached first, so only the wrapper goes.
        m_left->setParent(nullptr);
        m_right->setParent(nullptr);
        delete m_singleScroll->takeWidget();
    }
    if (wide) {
        // Given their size first: a scroll area asks a widget that was never
        // sized for its size hint (a pass over every row) only to resize it.
        m_left->resize(m_leftScroll->viewport()->size());
        m_right->resize(m_rightScroll->viewport()->size());
        m_leftScroll->setWidget(m_left);
        m_rightScroll->setWidget(m_right);
    } else {
        auto* single = new QWidget();
        auto* stack = new QVBoxLayout(single);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        stack->addWidget(m_left);
        stack->addWidget(m_right);
        m_singleScroll->setWidget(single);
    }
    m_leftScroll->setVisible(wide);
    m_rightScroll->setVisible(wide);
    m_singleScroll->setVisible(!wide);
}

void CourseFormSheet::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Sizes that arrive before the first show are provisional; placing the columns at them would
    // lay out every row for nothing.
    if (!m_columnsPlaced) return;  // placed when first shown
    const bool wide = WindowMetrics::logicalWidth(window()) >= kTwoColumnsFrom;
    // Dragging the window's edge re-places the columns only when the width crosses 900. Between
    // crossings the layouts follow the size by themselves.
    if (wide != m_wide) applyLayout(wide);
}

// Places the columns the first time, when the real window is known. On later shows it acts only if
// the window crossed the width limit while the form was hidden.
void CourseFormSheet::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    const bool wide = WindowMetrics::logicalWidth(window()) >= kTwoColumnsFrom;
    if (!m_columnsPlaced || wide != m_wide) applyLayout(wide);
}

void CourseFormSheet::paintEvent(QPaintEvent*) {
    if (m_rowsWaitForFrame) {
        // The first frame: the rows below it follow in the next turns.
        m_rowsWaitForFrame = false;
        if (!m_rowsScheduled) {
            m_rowsScheduled = true;
            // Widgets are not created inside a paint: the work waits for the next turn of the
            // event loop. With the form as context object, the timer's call is dropped if the form
            // is deleted first.
            QTimer::singleShot(0, this, [this] { buildRemainingRows(); });
        }
    }
    QPainter p(this);
    const QRectF box = cp::beginLogical(p, *this);
    // The same limit as the placement in showCourseForm(): below 600 the form sits at the bottom
    // edge, otherwise it is a centred panel with four rounded corners.
    const bool sheet = WindowMetrics::logicalWidth(window()) < 600;
    if (!sheet) {
        cp::drawTallPanel(p, box, 16, ClientColors::surface(), ClientColors::fg(0.08));
        return;
    }
    p.setPen(QPen(ClientColors::fg(0.08), 1));
    p.setBrush(ClientColors::surface());
    // A bottom sheet: rounded top corners only.
    QPainterPath path;
    // The rectangle reaches 16 below the widget, exactly the corner radius, so the lower rounding
    // and the bottom border fall outside what is painted.
    path.addRoundedRect(box.adjusted(0, 0, 0, 16), 16, 16);
    p.drawPath(path);
}

// --- state to view ---------------------------------------------------------------------

QString CourseFormSheet::titleText() const {
    return isEditing() ? AppLang::t(QStringLiteral("Modifica Corso")) : AppLang::t(QStringLiteral("Crea Nuovo Corso"));
}

QString CourseFormSheet::subtitleText() const {
    return isEditing() ? AppLang::t(QStringLiteral("Aggiorna i dettagli del corso nel calendario settimanale"))
                       : AppLang::t(QStringLiteral("Aggiungi un corso al calendario settimanale"));
}

// The one way from the state to the visible controls. It reads the state without changing it, so
// it may be called after any change and more than once. The text inputs are left alone: writing
// into them while the user types would disturb the cursor.
void CourseFormSheet::refresh() {
    if (!m_submit) return;  // still being built
    const CourseType type = m_state.type();
    for (CoursePill* pill : m_typePills) {
        const QString key = pill->objectName().mid(QStringLiteral("courseType_").size());
        pill->setSelected(key == m_state.courseType || (key == QLatin1String("custom") && m_state.courseType == QLatin1String("custom")));
        if (key == QLatin1String("custom")) {
            // The custom pill is renewed even when another type is selected, so its label and icon
            // match the fields whenever it is chosen.
            const CourseType custom = customCourseType(m_state.customIcon, m_state.customLabel);
            pill->setLabel(custom.label);
            pill->setType(custom);
        }
    }
    // A type key that is no pill's selects none; "yoga" is what it reads as.
    m_customBox->setVisible(m_state.courseType == QLatin1String("custom"));
    // The grid receives its selection even while its box is hidden, so it is right when the custom
    // type brings the box back.
    m_iconGrid->setSelectedKey(m_state.customIcon);
    for (int i = 0; i < m_dayPills.size(); ++i) m_dayPills.at(i)->setSelected(m_state.selectedDays.contains(i));
    // By position: with no end chip 0 is lit; with preset 2 it is chip 3; a date picked by hand
    // lights chip 5.
    m_repeatChips.at(0)->setSelected(!m_state.recurrenceEnd);
    // An unset preset compares unequal to every index, so all four chips go off when the end is
    // open or picked by hand.
    for (int i = 0; i < 4; ++i) m_repeatChips.at(1 + i)->setSelected(m_state.repeatPreset == i);
    // The label is renewed together with the selection, because a picked date is written into the
    // chip itself.
    m_repeatChips.at(5)->setLabel(cf::dateChipLabel(m_state));
    m_repeatChips.at(5)->setSelected(cf::dateChipSelected(m_state));
    m_repeatSummary->setText(cf::repeatSummary(m_state, formToday()));
    m_visibility->setTitle(m_state.isShared ? AppLang::t(QStringLiteral("Condiviso con la Palestra")) : AppLang::t(QStringLiteral("Corso Privato")));
    m_visibilityLine->setText(m_state.isShared ? AppLang::t(QStringLiteral("Gli altri trainer possono vederlo"))
                                               : AppLang::t(QStringLiteral("Visibile solo a te")));
    m_privateSwitch->setOn(!m_state.isShared);
    m_bookingSwitch->setOn(m_state.requiresBooking);
    m_bookingLine->setText(m_state.requiresBooking ? QStringLiteral("I clienti devono prenotarsi per partecipare")
                                                   : AppLang::t(QString::fromUtf8("Corso libero — niente prenotazione")));
    m_waitlistSwitch->setOn(m_state.waitlistEnabled);
    // The switch shows the stored choice but cannot be used while booking is off; the row's lower
    // opacity tells the user so.
    m_waitlistSwitch->setEnabled(m_state.requiresBooking);
    static_cast<QGraphicsOpacityEffect*>(m_waitlistRow->graphicsEffect())->setOpacity(m_state.requiresBooking ? 1.0 : 0.4);
    m_addMp3->setLabel(m_uploadingAudio ? QStringLiteral("...") : QStringLiteral("+ MP3"));
    // An empty action while an upload runs: the pill shows "..." and does nothing. The same flag
    // is tested again in pickAndUploadMp3().
    m_addMp3->setAction(m_uploadingAudio ? std::function<void()>() : [this] { pickAndUploadMp3(); });
    m_addMp3->setTint(AppColors::primary());
    m_addLink->setTint(QColor(0xFF1DB954));
    const qsizetype n = m_state.exercises.size();
    m_exerciseCount->setLabel(QString::number(n) + QStringLiteral(" sel."));
    // The count takes the colour of the selected type, so it changes along with the type pills.
    m_exerciseCount->setTint(type.color);
    m_exerciseCount->setMuted(n == 0);
    m_footerSummary->setText(cf::scheduleSummary(m_state));
    m_submit->setBusy(m_saving);
    // Set after the busy look, as saving is one of the two reasons for the button to be off.
    m_submit->setEnabledOverride(saveEnabled());
    m_cancel->setEnabledOverride(!m_saving);
}

// Only an entirely empty name disables the button. A name of spaces leaves it enabled, so that
// save() can explain why it is refused.
bool CourseFormSheet::saveEnabled() const { return !m_state.name.isEmpty() && !m_saving; }
// Asks whether the label itself is hidden, not whether it is on screen: the answer is the same
// when the form has not been shown yet.
QString CourseFormSheet::nameErrorText() const { return m_nameError->isHidden() ? QString() : m_nameError->text(); }
QString CourseFormSheet::saveErrorText() const { return m_saveError->isHidden() ? QString() : m_saveError->text(); }
QString CourseFormSheet::scheduleSummaryText() const { return m_footerSummary->text(); }
QString CourseFormSheet::repeatSummaryText() const { return m_repeatSummary->text(); }

// An empty text also hides the label, so it takes no room in the column when there is nothing to
// say.
void CourseFormSheet::setNameError(const QString& text) {
    m_nameError->setText(text);
    m_nameError->setVisible(!text.isEmpty());
}

// Fills the trailer area for one of three cases: a poster when a video is stored, the link field
// with an upload button, or the link field with a spinner while a video is being read or sent.
void CourseFormSheet::rebuildTrailer() {
    // The link field is named as the widget to keep: it is created once and used again below,
    // unlike the rest of the box.
    ui::clear(m_trailerBox, m_trailerLink);
    // During the first call, from within buildLeftColumn(), the column has not been assigned to
    // m_left yet; the link field's parent is that same column.
    QWidget* owner = m_left ? m_left : m_trailerLink->parentWidget();
    if (m_state.trailerUrl) {
        m_trailerLink->hide();
        TrailerPoster::Options options;
        options.url = *m_state.trailerUrl;
        options.height = 150;
        options.cornerRadius = 12;
        options.onRemove = [this] {
            m_state.trailerUrl.reset();
            // The field comes back empty. If it held text, its change handler also empties the
            // stored link, so no earlier link returns with the next save.
            m_trailerLink->clear();
            rebuildTrailer();
        };
        auto* poster = new TrailerPoster(options, owner);
        poster->setObjectName(QStringLiteral("courseTrailerPoster"));
        m_trailerBox->addWidget(poster);
        return;
    }
    m_trailerLink->show();
    m_trailerBox->addWidget(m_trailerLink);
    auto* row = new QHBoxLayout();
    row->setSpacing(px(10));
    // Short words on one line each (a wrapping label would take the narrowest width it can).
    row->addWidget(ui::keptText(AppLang::t(QStringLiteral("oppure")), ui::TextStyle::of(12, 500, ClientColors::textSecondary()), owner));
    // While an upload runs the button is not there at all, so a second one cannot be started from
    // here.
    if (m_uploadingTrailer) {
        row->addWidget(new KitSpinner(20, AppColors::primary(), 2, owner));
    } else {
        auto* upload = new AppActionIconButton(AppIcons::add, [this] { pickAndUploadTrailer(); }, AppIconButtonLook{}, owner);
        upload->setObjectName(QStringLiteral("courseTrailerUpload"));
        upload->setButtonSize(32);
        // Half the button's size of 32, which makes it a circle.
        upload->setCornerRadius(16);
        upload->setTip(AppLang::t(QStringLiteral("Aggiungi un video dal dispositivo")));
        row->addWidget(upload);
    }
    row->addWidget(ui::keptText(QString::fromUtf8("mp4, mov, webm · max 300 MB"), ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()), owner));
    row->addStretch(1);
    m_trailerBox->addLayout(row);
}

// Run again after each change of the limit, because the stepper exists only when there is one; the
// row is made anew and takes its numbers from the state.
void CourseFormSheet::rebuildCapacity() {
    ui::clear(m_capacityBox);
    QWidget* owner = m_capacityBox->parentWidget();
    // The title, then the stepper and the toggle: under it when the column is narrow.
    auto* row = new CourseFitRow(8);
    auto* title = ui::keptText(AppLang::t(QStringLiteral("Posti massimi")), ui::TextStyle::of(13, 800, ClientColors::textPrimary()), owner);
    row->setLead(title);
    auto* controls = new QWidget(owner);
    controls->setObjectName(QStringLiteral("courseCapacityControls"));
    auto* line = new QHBoxLayout(controls);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(8));
    if (m_state.maxCapacity) {
        auto* stepper = new CourseNumberStepper({*m_state.maxCapacity, 1, cf::kCapacityMin, cf::kCapacityMax, {},
                                                 [this](int v) {
                                                     // Stored before the rebuild, which reads the value
                                                     // back from the state to create the next stepper.
                                                     m_state.maxCapacity = v;
                                                     rebuildCapacity();
                                                 },
                                                 true},
                                                controls);
        stepper->setObjectName(QStringLiteral("courseCapacity"));
        line->addWidget(stepper);
    }
    auto* toggle = new CoursePill(m_state.maxCapacity ? AppLang::t(QStringLiteral("Limitato")) : AppLang::t(QStringLiteral("Illimitato")),
                                  !m_state.maxCapacity, [this] {
                                      // The former number is not remembered: a limit of 35
                                      // switched to unlimited and back starts again at 20.
                                      m_state.toggleCapacity();
                                      rebuildCapacity();
                                  }, CoursePill::Look::toggle, controls);
    toggle->setObjectName(QStringLiteral("courseCapacityToggle"));
    line->addWidget(toggle);
    row->setTrail(controls);
    m_capacityBox->addLayout(row);
}

// Shows either the drop zone (no entries) or one row per entry, with a spinner line below while an
// upload runs. Called after entries are added or removed and whenever an upload starts or ends.
void CourseFormSheet::rebuildMusic() {
    ui::clear(m_musicBox);
    // The pointer is also a flag: buildRemainingRows() takes null to mean that the list is
    // showing. The clear above removed the zone, so the pointer must not outlast it.
    m_dropZone = nullptr;
    m_musicShown = 0;
    QWidget* owner = m_musicBox->parentWidget();
    if (m_state.musicLinks.isEmpty()) {
        const bool busy = m_uploadingAudio;
        // During an upload the zone gets empty actions, so neither a click nor a drop can start a
        // second one; it is rebuilt with working actions when the upload ends.
        m_dropZone = new AudioDropZone(busy ? std::function<void()>() : [this] { pickAndUploadMp3(); },
                                       busy ? AudioDropZone::DropAction() : [this](const QStringList& paths) { uploadDroppedAudio(paths); },
                                       busy, owner);
        m_musicBox->addWidget(m_dropZone);
    } else {
        const int count = int(m_state.musicLinks.size());
        // Before the first frame only the first rows are built, to open a long course quickly;
        // afterwards the whole list is built at once.
        appendMusicRows(m_rowsWaitForFrame ? std::min(count, kMusicRowsBeforeFrame) : count);
        if (m_uploadingAudio) {
            auto* busy = ui::hbox({new KitSpinner(16, AppColors::primary(), 2, owner), ui::gap(8),
                                   mutedLine(AppLang::t(QStringLiteral("Caricamento...")), owner), ui::stretch()});
            m_musicBox->addLayout(busy);
        }
    }
    if (m_addMp3) refresh();
}

// The music rows up to `upTo`, after those already built.
void CourseFormSheet::appendMusicRows(int upTo) {
    // Can be called repeatedly with a growing limit: it continues at m_musicShown, the number of
    // rows present, and does nothing when that limit is already reached.
    QWidget* owner = m_musicBox->parentWidget();
    for (int i = m_musicShown; i < upTo && i < m_state.musicLinks.size(); ++i) {
        auto* row = new PlaylistRow(m_state.musicLinks.at(i), [this, i](const QJsonObject& link) {
            // The row writes its edits to the entry at its own index. Indices stay right because a
            // removal rebuilds the rows; the bounds check covers a call from a row whose entry is
            // gone.
            if (i < m_state.musicLinks.size()) m_state.musicLinks[i] = link;
        }, [this, i] {
            if (i < m_state.musicLinks.size()) m_state.musicLinks.removeAt(i);
            rebuildMusic();
        }, owner);
        // Inserted at its index, not added at the end: rows that arrive in later turns then stand
        // above the spinner line, which is already the last item.
        m_musicBox->insertWidget(i, row);
        // A child added to a parent that is already on screen is not shown along with it, so it is
        // shown here. While the form is being built the parent does that later.
        if (owner->isVisible()) row->show();
        m_musicShown = i + 1;
    }
}

// Works like rebuildMusic(): empties the box, then shows a placeholder line or the numbered chips,
// at first only as many as the first frame needs.
void CourseFormSheet::rebuildExercises() {
    ui::clear(m_exerciseBox);
    m_exercisesShown = 0;
    QWidget* owner = m_exerciseBox->parentWidget();
    if (m_state.exercises.isEmpty()) {
        auto* none = mutedLine(AppLang::t(QStringLiteral("Nessun esercizio aggiunto")), owner);
        none->setObjectName(QStringLiteral("courseNoExercises"));
        m_exerciseBox->addWidget(none);
    } else {
        const int count = int(m_state.exercises.size());
        appendExerciseChips(m_rowsWaitForFrame ? std::min(count, kExercisesBeforeFrame) : count);
    }
    // The count pill belongs to refresh(), so it is brought up to date after every addition or
    // removal.
    if (m_exerciseCount) refresh();
}

// The exercise chips up to `upTo`, after those already built.
void CourseFormSheet::appendExerciseChips(int upTo) {
    QWidget* owner = m_exerciseBox->parentWidget();
    const QColor color = m_state.type().color;
    for (int i = m_exercisesShown; i < upTo && i < m_state.exercises.size(); ++i) {
        const QString name = m_state.exercises.at(i).value(QLatin1StringView("name")).toString();
        // Shown numbers start at 1. Removing a chip rebuilds them all, so after the second of
        // three is removed the former third is number 2 and its handler again points at its own
        // entry.
        auto* chip = new CourseExerciseChip(i + 1, name, color, [this, i] {
            if (i < m_state.exercises.size()) m_state.exercises.removeAt(i);
            rebuildExercises();
        }, owner);
        m_exerciseBox->insertWidget(i, chip);
        if (owner->isVisible()) chip->show();
        m_exercisesShown = i + 1;
    }
}

// After the form's first frame: the rest of a long course's music rows and
// exercises, a few per turn (they start below the visible part of their column).
void CourseFormSheet::buildRemainingRows() {
    // The turn that was scheduled has begun; the flag is set again below only if another follows,
    // so there is at most one pending.
    m_rowsScheduled = false;
    const bool musicRows = m_dropZone == nullptr;
    // Music rows advance by half as many as exercise chips in a turn. The limit is cut to the
    // list's length, so the last turn builds just the remainder.
    if (musicRows) appendMusicRows(std::min(int(m_state.musicLinks.size()), m_musicShown + kRowsPerTurn / 2));
    if (!m_state.exercises.isEmpty()) appendExerciseChips(std::min(int(m_state.exercises.size()), m_exercisesShown + kRowsPerTurn));
    // If a rebuild between two turns has already built everything, the counts match the lists and
    // the chain ends here.
    const bool more = (musicRows && m_musicShown < m_state.musicLinks.size()) ||
                      (!m_state.exercises.isEmpty() && m_exercisesShown < m_state.exercises.size());
    if (more) {
        m_rowsScheduled = true;
        QTimer::singleShot(0, this, [this] { buildRemainingRows(); });
    }
}

// --- actions ---------------------------------------------------------------------------

void CourseFormSheet::close(bool saved) {
    // Only the first call counts, so the callback runs at most once however often the form is
    // asked to close.
    if (m_closed) return;
    m_closed = true;
    if (m_onClose) {
        // Run from a local copy: the callback may end with the form deleted, and the function
        // being executed must not vanish with it.
        const auto onClose = m_onClose;
        onClose(saved);
    }
}

QCoro::Task<void> CourseFormSheet::pickRepeatEnd() {
    // The coroutine can outlive the form. After the wait, `this` may be used only if this guarded
    // pointer is still set; the other coroutines follow the same pattern.
    QPointer<CourseFormSheet> self(this);
    const cf::EndPickerRange range = cf::endPickerRange(m_state, formToday());
    AppDatePickerOptions options;
    options.first = range.first;
    options.last = range.last;
    options.initial = range.initial;
    const std::optional<QDate> picked = co_await showAppDatePicker(this, options);
    // Without a picked date the state stays as it was, including a preset chosen earlier.
    if (!self || !picked) co_return;
    m_state.pickEnd(*picked);
    refresh();
}

// Checks the form, sends the body through the caller's save action and closes on success. On
// failure the form stays open with its content, so the user can try again.
QCoro::Task<void> CourseFormSheet::save() {
    if (m_saving || m_closed) co_return;
    QPointer<CourseFormSheet> self(this);
    switch (cf::saveBlock(m_state, m_inputs.facilities)) {
    // Needs no message: with an empty name the save button is disabled.
    case cf::SaveBlock::emptyName:
        co_return;
    case cf::SaveBlock::blankName:
        // The button is enabled for a name made of spaces, so the reason is shown at the field,
        // which also takes the focus.
        setNameError(AppLang::t(QStringLiteral("Scrivi il nome del corso: solo spazi non bastano")));
        m_name->setFocus();
        co_return;
    case cf::SaveBlock::noFacility:
        showAppToast(this, AppLang::t(QStringLiteral("Scegli la struttura in cui si tiene il corso")), ToastOptions::errorIf(true));
        co_return;
    case cf::SaveBlock::none:
        break;
    }
    // Set before the first wait, so that a second press finds it and returns; the refresh below
    // shows it on the buttons.
    m_saving = true;
    m_saveError->hide();
    refresh();
    // The body is taken now. The fields stay editable while the save runs, but later edits do not
    // reach what is being sent.
    const QJsonObject body = m_state.body(!m_inputs.trainers.isEmpty(), !m_inputs.facilities.isEmpty());
    // Copied into the coroutine, so that the action stays alive for the whole wait even if the
    // form and its inputs are deleted.
    const auto onSave = m_inputs.onSave;
    QString failure;
    try {
        if (onSave) co_await onSave(body);
    } catch (...) {
        // The error is turned into text inside the handler, where the exception is current. An
        // empty text afterwards stands for success.
        failure = AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), apiErrorText(std::current_exception())}});
    }
    // A form closed during the save has already reported its result, so there is nothing left to
    // update.
    if (!self || m_closed) co_return;
    m_saving = false;
    if (failure.isEmpty()) {
        close(true);
        co_return;
    }
    // Shown twice on purpose: the toast catches the eye, while the line in the footer stays until
    // the next attempt.
    m_saveError->setText(failure);
    m_saveError->show();
    refresh();
    showAppToast(this, failure, ToastOptions::errorIf(true));
}

// Bytes and name are taken by value, because references could end while the upload is suspended.
// Errors, including a missing backend, travel as exceptions to the two callers, which handle them
// in their own way.
QCoro::Task<DirectUploadResult> CourseFormSheet::uploadAudioBytes(QByteArray bytes, QString name) {
    // This share keeps the client alive until the upload ends, even if the form is deleted
    // meanwhile; the service below works on a reference to it.
    const std::shared_ptr<ApiClient> api = m_inputs.api;
    if (!api) throw UploadError(QStringLiteral("no backend"));
    // The type sent follows the file's name, not its content: "Brano.MP3" gives "mp3", and so does
    // a name without a dot.
    const QString ext = cf::audioExtension(name);
    UploadService uploads(*api);
    co_return co_await uploads.uploadToStorage(std::move(bytes), cf::audioContentType(ext), ext, QStringLiteral("course_music"));
}

QCoro::Task<void> CourseFormSheet::pickAndUploadMp3() {
    if (m_uploadingAudio) co_return;
    QPointer<CourseFormSheet> self(this);
    QStringList patterns;
    // Turns each extension into a pattern such as "*.mp3", so the dialog offers the same formats
    // that the form accepts.
    for (const QString& ext : cf::acceptedAudioExtensions()) patterns.append(QStringLiteral("*.") + ext);
    const std::optional<PickedFile> picked = pickAnyFile(AppLang::t(QStringLiteral("Scegli un audio")), cf::kMaxAudioBytes,
                                                         QStringLiteral("Audio (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'),
                                                         cf::acceptedAudioExtensions());
    // Checked although nothing was awaited: the form may have gone while the file dialog was open.
    if (!self || !picked) co_return;
    // The limit is 50 x 1024 x 1024 = 52,428,800 bytes. It is reported with the file's name,
    // before the more general error below.
    if (picked->tooLarge) {
        showAppToast(this, AppLang::tArgs(QString::fromUtf8("«{f}» supera i 50 MB: scegli un file più piccolo"), {{QStringLiteral("f"), picked->name}}),
                     ToastOptions::errorIf(true));
        co_return;
    }
    if (picked->error) {
        showAppToast(this, AppLang::tArgs(QStringLiteral("Upload MP3 fallito: {e}"), {{QStringLiteral("e"), *picked->error}}), ToastOptions::errorIf(true));
        co_return;
    }
    if (picked->bytes.isEmpty()) co_return;
    // The flag is shared with the drop path, so only one audio upload runs at a time. The rebuild
    // makes it visible as a spinner or a busy drop zone.
    m_uploadingAudio = true;
    rebuildMusic();
    const QString name = picked->name;
    QString failure;
    DirectUploadResult result;
    try {
        result = co_await uploadAudioBytes(picked->bytes, name);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self || m_closed) co_return;
    // Cleared before the rebuild, so that the rows return without the spinner and the "+ MP3" pill
    // works again, after a failure too.
    m_uploadingAudio = false;
    if (failure.isEmpty()) m_state.musicLinks.append(cf::audioEntry(name, result.publicUrl));
    rebuildMusic();
    if (!failure.isEmpty())
        showAppToast(this, AppLang::tArgs(QStringLiteral("Upload MP3 fallito: {e}"), {{QStringLiteral("e"), failure}}), ToastOptions::errorIf(true));
}

// Sends the dropped files one after another and goes on past those that fail; a single toast at
// the end sums up. The list is a copy, as the loop continues across waits.
QCoro::Task<void> CourseFormSheet::uploadDroppedAudio(QStringList paths) {
    if (m_uploadingAudio || paths.isEmpty()) co_return;
    QPointer<CourseFormSheet> self(this);
    m_uploadingAudio = true;
    rebuildMusic();
    int uploaded = 0, failed = 0;
    QStringList tooLarge;
    for (const QString& path : paths) {
        const QString name = cf::fileNameOf(path);
        // The size is checked before anything is read: a larger file is never loaded nor sent.
        const QFileInfo info(path);
        // A file that does not exist has size 0 and passes this check; it fails below, when it
        // cannot be opened.
        if (info.size() > cf::kMaxAudioBytes) {
            ++failed;
            tooLarge.append(name);
            continue;
        }
        QFile file(path);
        QByteArray bytes;
        // Reads at most one byte more than allowed. A file that grew after the size check then
        // shows up as too large, without being loaded whole.
        if (file.open(QIODevice::ReadOnly)) bytes = file.read(cf::kMaxAudioBytes + 1);
        // Unreadable, empty and oversized files all count as failed, but only the oversized ones
        // are named in the final message.
        if (bytes.isEmpty() || file.error() != QFileDevice::NoError || bytes.size() > cf::kMaxAudioBytes) {
            if (bytes.size() > cf::kMaxAudioBytes) tooLarge.append(name);
            ++failed;
            continue;
        }
        // Closed before the upload, so the file is not held open for as long as the network takes.
        file.close();
        bool ok = false;
        DirectUploadResult result;
        try {
            result = co_await uploadAudioBytes(std::move(bytes), name);
            // Reached only if the upload did not throw. The error's own text is dropped: the toast
            // tells how many files failed, not why.
            ok = true;
        } catch (...) {
        }
        // Ends the whole loop: once the form is closed, the remaining files are not sent.
        if (!self || m_closed) co_return;
        if (!ok) {
            ++failed;
            continue;
        }
        m_state.musicLinks.append(cf::audioEntry(name, result.publicUrl));
        ++uploaded;
        // After each file, so that the list grows while the others are still on their way; the
        // flag is still set, which keeps the spinner in place.
        rebuildMusic();
    }
    m_uploadingAudio = false;
    rebuildMusic();
    // With three files, one of them too large, this reads "2 caricati, 1 falliti", followed by the
    // name of the large one.
    QString message = cf::dropSummary(uploaded, failed);
    if (!tooLarge.isEmpty())
        message += QString::fromUtf8(" — ") +
                   AppLang::tArgs(QString::fromUtf8("«{f}» supera i 50 MB"), {{QStringLiteral("f"), tooLarge.join(QStringLiteral(", "))}});
    // Styled as an error only when nothing was uploaded; a partial success stays a normal message
    // that mentions the failures.
    showAppToast(this, message, ToastOptions::errorIf(failed > 0 && uploaded == 0));
}

QCoro::Task<void> CourseFormSheet::pickAndUploadTrailer() {
    if (m_uploadingTrailer) co_return;
    QPointer<CourseFormSheet> self(this);
    // Up to 300 MiB: its size is checked first, then it is read on a worker
    // thread with the spinner in place of the upload button.
    // Named, not a temporary of the await (this compiler destroys those twice).
    const std::function<void()> reading = [self] {
        if (!self) return;
        self->m_uploadingTrailer = true;
        self->rebuildTrailer();
    };
    QCoro::Task<std::optional<PickedVideo>> choosing = pickVideoOffThread(cf::kMaxTrailerBytes, reading);
    std::optional<PickedVideo> picked = co_await std::move(choosing);
    if (!self || m_closed) co_return;
    // Brings the upload button back on the early exits below. It uses `this` directly, which is
    // valid because it is called only after the check above and before the next wait.
    const auto stopWaiting = [this] {
        if (!m_uploadingTrailer) return;
        m_uploadingTrailer = false;
        rebuildTrailer();
    };
    if (!picked) co_return;
    if (picked->error) {
        stopWaiting();
        showAppToast(this, *picked->error, ToastOptions::errorIf(true));
        co_return;
    }
    const std::shared_ptr<ApiClient> api = m_inputs.api;
    if (!api) {
        stopWaiting();
        co_return;
    }
    m_uploadingTrailer = true;
    rebuildTrailer();
    // Taken from the name before the picked file is released.
    const QString ext = cf::trailerExtension(picked->name);
    // The file's bytes move into the upload: one copy in memory.
    QByteArray bytes = std::move(picked->bytes);
    // Lets go of the emptied result, so that a video of up to 300 MiB is not kept alive here
    // during the upload.
    picked.reset();
    QString failure;
    DirectUploadResult result;
    try {
        UploadService uploads(*api);
        result = co_await uploads.uploadToStorage(std::move(bytes), cf::trailerContentType(ext), ext, QStringLiteral("course_trailer"));
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self || m_closed) co_return;
    m_uploadingTrailer = false;
    if (failure.isEmpty()) {
        // An uploaded file takes the place of a typed link, so the link is emptied both in the
        // field and in the state. After a failure neither is touched, and the typed link is still
        // there.
        m_state.trailerUrl = result.publicUrl;
        m_trailerLink->clear();
        m_state.trailerLink.clear();
    }
    // With the address stored this shows the poster; after a failure it shows the link field and
    // the upload button again.
    rebuildTrailer();
    if (failure.isEmpty()) showAppToast(this, AppLang::t(QStringLiteral("Video caricato")));
    else showAppToast(this, AppLang::tArgs(QStringLiteral("Caricamento video fallito: {e}"), {{QStringLiteral("e"), failure}}), ToastOptions::errorIf(true));
}

QCoro::Task<void> CourseFormSheet::openExercisePicker() {
    QPointer<CourseFormSheet> self(this);
    // The picker starts from the current type and exercises, and its answer comes back as a
    // complete list.
    ExercisePickerInputs inputs{m_state.type(), m_state.exercises, m_inputs.exerciseLibrary, m_inputs.onCreateExercise};
    const std::optional<QList<QJsonObject>> chosen = co_await showExercisePicker(this, std::move(inputs));
    if (!self || m_closed || !chosen) co_return;
    // Replaces the list as a whole, order included. Without an answer the line is not reached and
    // the exercises stay as they were.
    m_state.exercises = *chosen;
    rebuildExercises();
}

// --- presentation ------------------------------------------------------------------------

QCoro::Task<bool> showCourseForm(QWidget* context, CourseFormInputs inputs) {
    // Without an overlay to show it in, the form is not even created and the answer is false, the
    // same as for an unsaved form.
    OverlayHost* host = dialog_detail::hostFor(context);
    if (!host) co_return false;
    // The form needs its close callback before the route exists. The shared pointer is empty at
    // first and filled by presentModal() below; the guarded pointer inside makes a close after the
    // route's end do nothing.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    auto* form = new CourseFormSheet(std::move(inputs), [route](bool saved) {
        if (*route) (*route)->close(QVariant(saved));
    });
    dialog_detail::ModalPresentation how;
    how.barrierDismissible = true;
    how.placement = [](const QRect& area, QWidget* view) {
        const double logicalWidth = WindowMetrics::logicalWidth(view->window());
        if (logicalWidth < 600) {
            // A bottom sheet over the full width. In an area 800 high, starting at 0, it is 760
            // high and begins at 40; the + 1 is there because QRect's bottom() is the last row
            // inside, here 799.
            const int h = int(area.height() * 0.95);
            return QRect(area.left(), area.bottom() + 1 - h, area.width(), h);
        }
        // At most 1080 wide, and never closer than 24 to either side: at scale 1 an area 1000 wide
        // gives 952, one 1400 wide gives 1080.
        const int w = std::min(px(1080), area.width() - px(48));
        const int h = int(area.height() * 0.92);
        QRect r(0, 0, w, h);
        r.moveCenter(area.center());
        return r;
    };
    *route = dialog_detail::presentModal(host, form, how);
    if (!*route) co_return false;
    const std::optional<QVariant> value = co_await (*route)->result();
    // A route that ends without a value, not through the form's own close(), counts as not saved.
    co_return value && value->toBool();
}
