// The selected client's record on the nutritionist's client page: the
// overview tiles, the body composition form, the weight goal and daily
// targets, and the nutritionist's notes, in collapsible sections on cards.
// Built again for every loaded record; the inputs' texts live in the page.

#include "screens/nutritionist/nutritionist_dashboard_screen.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/nutritionist_data_providers.h"
#include "screens/nutritionist/nutritionist_client_charts.h"
#include "screens/nutritionist/nutritionist_dashboard_rules.h"
#include "screens/nutritionist/nutritionist_health_profile.h"
#include "services/nutritionist_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"
#include "widgets/plain_text.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace nd = nutri_dash;

namespace {

QLabel* recordCaption(const QString& text) { return ui::text(text, ui::TextStyle::of(12.5, 700, ClientColors::textSecondary())); }

// A tile of the overview: the value with its unit, the label under it.
QWidget* recordTile(const nd::MetricTile& tile) {
    // The tile goes through setRichText, so value and unit are both HTML-escaped before any markup
    // is added; unescaped, a "<" in the data would be read as a tag. A value "72" with the unit
    // "kg" becomes 72 followed by a smaller span holding a non-breaking space and kg, so the unit
    // can't wrap onto a line of its own.
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    ui::padding(col, 6, 12);
    col->setSpacing(px(3));
    QString value = tile.value.toHtmlEscaped();
    if (!tile.unit.isEmpty())
        value += QStringLiteral("<span style=\"font-size:%1px; font-weight:600\">&nbsp;%2</span>").arg(px(11)).arg(tile.unit.toHtmlEscaped());
    // The label starts empty and gets its text from setRichText below, because the value may carry
    // the unit's span.
    QLabel* v = ui::text(QString(), ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
    ui::setRichText(v, value);
    v->setAlignment(Qt::AlignCenter);
    v->setObjectName(QStringLiteral("nutriTileValue"));
    col->addWidget(v);
    ui::TextStyle labelStyle = ui::TextStyle::of(9, 600, ClientColors::textSecondary());
    labelStyle.letterSpacing = 0.3;
    QLabel* l = ui::text(tile.label, labelStyle);
    l->setAlignment(Qt::AlignCenter);
    col->addWidget(l);
    return box;
}

// A one pixel divider between tiles. The width is fixed and the height is left to the row's
// layout. A plain child widget doesn't paint its palette's Window colour by itself, so without
// autoFillBackground the line would be invisible.
QWidget* recordVLine() {
    auto* line = new QWidget();
    line->setFixedWidth(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, AppBorder::color());
    line->setPalette(pal);
    return line;
}

}  // namespace

// The input writes straight into the string behind `text`, so that string must outlive the widget;
// the callers pass members of this screen. `text` also supplies the starting content, so it has to
// be filled before this call. The hint is stored as the "caption" property, not as a placeholder:
// a caller that wants a placeholder sets it itself.
QLineEdit* NutritionistDashboardScreen::recordInput(const QString& hint, QString* text, double width) {
    QLineEdit* input = formField(QString(), *text);
    input->setFixedWidth(px(width));
    // This steers on-screen keyboards only and validates nothing. The string may hold any text,
    // and it is parsed when a button is pressed, by nd::typedNumber or nd::bodyCompositionOf.
    input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    input->setProperty("caption", hint);
    // textEdited fires for the user's typing but not for setText, so filling the field from code
    // doesn't write back into the string. With `this` as context the connection ends with the
    // screen that owns the string.
    QObject::connect(input, &QLineEdit::textEdited, this, [text](const QString& t) { *text = t; });
    return input;
}

// Stacks the parts in the order given and takes them over through the layout. The column has no
// spacing of its own, so dividers and gaps have to be passed in as parts.
QWidget* NutritionistDashboardScreen::buildGroupCard(const QList<QWidget*>& parts) {
    auto* card = new TintedBox({.fill = ClientColors::fg(0.03), .border = AppBorder::color(), .borderWidth = AppBorder::width(), .radius = 20});
    auto* col = new QVBoxLayout(card);
    ui::padding(col, 20);
    col->setSpacing(0);
    for (QWidget* w : parts) col->addWidget(w);
    return card;
}

// Builds a header and a body that folds. The key ties three things together: its presence in
// m_openSections says whether the section is open, m_sectionBodies finds the body again for
// toggleSection, and the object names end in it. As the open state lives in the screen and not in
// the widgets, a section stays open or folded when the record is built again.
QWidget* NutritionistDashboardScreen::buildSection(const QString& title, const QString& key, QWidget* content) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("nutriSection_") + key);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const bool open = m_openSections.contains(key);
    auto* header = new TintedBox({.fill = Qt::transparent, .border = Qt::transparent, .borderWidth = 0, .radius = 8});
    header->setObjectName(QStringLiteral("nutriSectionHeader_") + key);
    header->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(header);
    ui::padding(row, 0, 12);
    // The stretch of 1 gives the title all the spare width, which pushes the chevron to the right
    // edge.
    row->addWidget(ui::text(title, ui::TextStyle::of(15, 600, ClientColors::textPrimary())), 1);
    auto* chevron = new AppGlyphIcon(open ? AppIcons::chevronUp : AppIcons::chevronDown, 20, ClientColors::textSecondary());
    chevron->setObjectName(QStringLiteral("nutriSectionChevron"));
    row->addWidget(chevron);
    // A QPointer turns null when the screen is destroyed, so a tap that arrives after that does
    // nothing. The other handlers on this page use the same guard.
    QPointer<NutritionistDashboardScreen> self(this);
    header->setOnTap([self, key] {
        if (self) self->toggleSection(key);
    });
    col->addWidget(header);
    auto* body = new QWidget();
    auto* bcol = new QVBoxLayout(body);
    ui::padding(bcol, 0, 0, 0, 4);
    bcol->addWidget(content);
    col->addWidget(body);
    // Must come after the body was put into the box's layout: showing a widget that has no parent
    // would open it as a window of its own. The content is built even for a folded section, so
    // unfolding is just a change of visibility.
    body->setVisible(open);
    // insert replaces the body of an earlier build under the same key, so toggleSection acts on
    // the newest one.
    m_sectionBodies.insert(key, body);
    return box;
}

// Flips the state and then the widgets in place, without building the record again, so the inputs
// keep their text and focus is not lost to a rebuild. The set is changed even when no body is
// registered for the key; the next buildSection then picks the state up.
void NutritionistDashboardScreen::toggleSection(const QString& key) {
    if (m_openSections.contains(key)) m_openSections.remove(key);
    else m_openSections.insert(key);
    const bool open = m_openSections.contains(key);
    if (QWidget* body = m_sectionBodies.value(key)) {
        body->setVisible(open);
        // Each section's chevron has the same object name, so the search starts at the body's
        // parent, which is this section's own box. Starting higher up could find another section's
        // chevron.
        if (auto* chevron = body->parentWidget()->findChild<AppGlyphIcon*>(QStringLiteral("nutriSectionChevron")))
            chevron->setGlyph(open ? AppIcons::chevronUp : AppIcons::chevronDown);
        // The record's height follows at once: a tall section (the planner)
        // folded away must not leave the scroll range of its old height for a turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// Assembles the page in three cards and returns it without a parent; whoever places it takes
// ownership. The builders it calls also point members such as m_measureButton, m_notesColumn and
// m_chartsColumn at the new widgets, so from here on the refresh methods and actions work on this
// build.
QWidget* NutritionistDashboardScreen::buildRecordContent(const QJsonObject& record) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("nutriRecordContent"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(16));
    // Two separate spacers, since a widget can sit in one place of a layout only: adding the same
    // one twice would move it instead of repeating it.
    auto* gap = new QWidget();
    gap->setFixedHeight(px(12));
    auto* gapBelow = new QWidget();
    gapBelow->setFixedHeight(px(12));
    col->addWidget(buildGroupCard({buildOverviewCard(record), gap, ui::hairline(), gapBelow, buildHealthProfileButton()}));
    col->addWidget(buildGroupCard({buildSection(QStringLiteral("Composizione Corporea"), QStringLiteral("body_composition"),
                                                buildBodyCompositionForm(record)),
                                   ui::hairline(),
                                   buildSection(QStringLiteral("Obiettivi & Dieta"), QStringLiteral("goals_diet"),
                                                buildGoalsDietContent(record))}));
    // Both builders draw from what the screen already holds and start no request; loadCharts
    // fetches the chart data on its own.
    col->addWidget(buildGroupCard({buildSection(QStringLiteral("Grafici Progressi"), QStringLiteral("charts"), buildChartsContent()),
                                   ui::hairline(), buildSection(QStringLiteral("Note"), QStringLiteral("notes"), buildNotesContent())}));
    return content;
}

QWidget* NutritionistDashboardScreen::buildOverviewCard(const QJsonObject& record) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("nutriOverview"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Dividers go between neighbours only, hence the tests for r > 0 and i > 0: two rows of three
    // tiles get one hairline and two vertical lines in each row. The stretch of 1 gives the tiles
    // of a row equal shares of the width.
    const QList<QList<nd::MetricTile>> rows = nd::overviewRows(record);
    for (int r = 0; r < rows.size(); ++r) {
        if (r > 0) col->addWidget(ui::hairline());
        auto* row = new QHBoxLayout();
        row->setSpacing(0);
        for (int i = 0; i < rows.at(r).size(); ++i) {
            if (i > 0) row->addWidget(recordVLine());
            row->addWidget(recordTile(rows.at(r).at(i)), 1);
        }
        col->addLayout(row);
    }
    return box;
}

// Fills four members from the record, then builds inputs bound to them. The order matters, because
// recordInput copies the member's text when it creates the field. Unlike the goals form, each
// build overwrites what was typed here.
QWidget* NutritionistDashboardScreen::buildBodyCompositionForm(const QJsonObject& record) {
    // Each loaded record fills the inputs; between loads they keep what was typed.
    m_bodyWeight = nd::inputText(record.value(QLatin1String("weight")));
    m_bodyFatPct = nd::inputText(record.value(QLatin1String("body_fat_pct")));
    m_fatMass = nd::inputText(record.value(QLatin1String("fat_mass")));
    m_leanMass = nd::inputText(record.value(QLatin1String("lean_mass")));
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(12));
    auto* fields = new QWidget();
    auto* wrap = new WrapLayout(px(12), px(12), fields);
    const auto add = [&](const QString& caption, QString* text, const char* name) {
        QLineEdit* input = recordInput(caption, text, 150);
        input->setObjectName(QString::fromLatin1(name));
        wrap->addWidget(labelledField(caption, input));
    };
    // The star marks the one required value: when bodyCompositionOf yields nothing,
    // recordMeasurement refuses with a message that the weight is obligatory.
    add(QStringLiteral("Peso (kg) *"), &m_bodyWeight, "nutriBodyWeight");
    add(QStringLiteral("Massa Grassa %"), &m_bodyFatPct, "nutriBodyFatPct");
    add(QStringLiteral("Massa Grassa (kg)"), &m_fatMass, "nutriFatMass");
    add(QStringLiteral("Massa Magra (kg)"), &m_leanMass, "nutriLeanMass");
    col->addWidget(fields);
    QPointer<NutritionistDashboardScreen> self(this);
    m_measureButton = new AppActionButton(QStringLiteral("Registra Misurazione"), [self] {
        if (self) self->recordMeasurement();
    }, AppActionVariant::primary);
    m_measureButton->setObjectName(QStringLiteral("nutriRecordMeasurement"));
    // The record can be built again while a measurement is being sent. The new button takes its
    // state from m_measuring, so it starts disabled and can't send the same values twice.
    m_measureButton->setEnabledOverride(!m_measuring);
    col->addWidget(m_measureButton, 0, Qt::AlignRight);
    return box;
}

QWidget* NutritionistDashboardScreen::buildGoalsDietContent(const QJsonObject& record) {
    // The inputs are filled for each new client, and again, one by one, when
    // the stored value changed since (the field then shows the current goal,
    // never an old one a press would write back); a reload of the same
    // values keeps what was typed.
    const QJsonObject diet = record.value(QLatin1String("diet")).toObject();
    const QString goalNow = nd::inputText(record.value(QLatin1String("weight_goal")));
    // A record without a "diet" object gives an empty one, so these four lookups get undefined
    // values instead of failing.
    const QString caloriesNow = nd::inputText(diet.value(QLatin1String("calories_target")));
    const QString proteinNow = nd::inputText(diet.value(QLatin1String("protein_target")));
    const QString carbsNow = nd::inputText(diet.value(QLatin1String("carbs_target")));
    const QString fatNow = nd::inputText(diet.value(QLatin1String("fat_target")));
    // Compared before m_goalsClientId is updated on the next line; the other way round a change of
    // client would go unnoticed and the previous client's typed goals would stay in the fields.
    const bool newClient = m_goalsClientId != m_selectedClientId;
    m_goalsClientId = m_selectedClientId;
    // `from` remembers the stored value the field was last filled with, `field` is what the input
    // shows. Stored 70, typed 68: a reload that still brings 70 finds from == now and keeps 68,
    // while a reload that brings 69 sets both to 69. For a new client both are replaced even if
    // the stored values happen to match.
    const auto fill = [newClient](QString& field, QString& from, const QString& now) {
        if (!newClient && from == now) return;
        field = now;
        from = now;
    };
    // These calls have to precede the inputs below, which take their starting text from the
    // members.
    fill(m_goalWeight, m_goalWeightFrom, goalNow);
    fill(m_calories, m_caloriesFrom, caloriesNow);
    fill(m_protein, m_proteinFrom, proteinNow);
    fill(m_carbs, m_carbsFrom, carbsNow);
    fill(m_fat, m_fatFrom, fatNow);
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(8));
    col->addWidget(recordCaption(QStringLiteral("Obiettivo Peso")));
    // The line shows the stored goal, not the typed one, so it stays put while the input next to
    // it is edited. The figure is escaped because it lands in rich text.
    const std::optional<QString> goal = nd::shownFigure(record.value(QLatin1String("weight_goal")));
    QLabel* current = ui::text(QString(), ui::TextStyle::of(13, 500, ClientColors::textPrimary()));
    ui::setRichText(current, QStringLiteral("Obiettivo attuale: <b>%1</b>")
                                 .arg(goal ? (goal->toHtmlEscaped() + QStringLiteral(" kg")) : QStringLiteral("Non impostato")));
    current->setObjectName(QStringLiteral("nutriCurrentGoal"));
    col->addWidget(current);
    auto* goalRow = new QHBoxLayout();
    goalRow->setSpacing(px(8));
    QLineEdit* goalInput = recordInput(QStringLiteral("Peso obiettivo kg"), &m_goalWeight, 150);
    goalInput->setObjectName(QStringLiteral("nutriGoalWeight"));
    goalInput->setPlaceholderText(QStringLiteral("Peso obiettivo kg"));
    goalInput->setAccessibleName(QStringLiteral("Obiettivo peso in kg"));
    goalRow->addWidget(goalInput);
    QPointer<NutritionistDashboardScreen> self(this);
    // This button sends the weight goal alone; the four diet targets further down are not part of
    // setWeightGoal.
    m_goalButton = new AppActionButton(QStringLiteral("Imposta"), [self] {
        if (self) self->setWeightGoal();
    });
    m_goalButton->setObjectName(QStringLiteral("nutriSetGoal"));
    // As with the measurement button, a rebuild during a running request must not bring back an
    // enabled button.
    m_goalButton->setEnabledOverride(!m_settingGoal);
    goalRow->addWidget(m_goalButton);
    goalRow->addStretch();
    col->addLayout(goalRow);
    col->addSpacing(px(12));
    col->addWidget(recordCaption(QStringLiteral("Piano Dieta")));
    auto* targets = new QWidget();
    auto* wrap = new WrapLayout(px(12), px(12), targets);
    const auto add = [&](const QString& caption, QString* text, const char* name) {
        QLineEdit* input = recordInput(caption, text, 150);
        input->setObjectName(QString::fromLatin1(name));
        wrap->addWidget(labelledField(caption, input));
    };
    // Each target is bound to its own member, so a value typed here outlives the widgets and goes
    // through the same keep-or-replace rule above at the next build.
    add(QStringLiteral("Calorie"), &m_calories, "nutriTargetCalories");
    add(QStringLiteral("Proteine (g)"), &m_protein, "nutriTargetProtein");
    add(QStringLiteral("Carboidrati (g)"), &m_carbs, "nutriTargetCarbs");
    add(QStringLiteral("Grassi (g)"), &m_fat, "nutriTargetFat");
    col->addWidget(targets);
    col->addSpacing(px(14));
    col->addWidget(buildFoodPlanner());
    col->addWidget(buildAssignDietCta());
    return box;
}

// The draft lives in m_noteTitle and m_noteContent, and the inputs are created from them, so a
// note half written survives a rebuild of the record. The list below is filled by refreshNotes,
// which can later run alone without touching the draft.
QWidget* NutritionistDashboardScreen::buildNotesContent() {
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(10));
    auto* inputs = new TintedBox({.fill = ClientColors::fg(0.05), .border = Qt::transparent, .borderWidth = 0, .radius = 12});
    auto* icol = new QVBoxLayout(inputs);
    ui::padding(icol, 4, 2);
    icol->setSpacing(0);
    FormFieldLook bare;
    bare.fill = 0;
    m_noteTitleInput = formField(QStringLiteral("Titolo..."), m_noteTitle, bare);
    m_noteTitleInput->setObjectName(QStringLiteral("nutriNoteTitle"));
    // textChanged, unlike the textEdited used for the number inputs, also fires when code sets the
    // text. The members therefore follow the setText calls in editNote and the clear calls in
    // saveNote too.
    connect(m_noteTitleInput, &QLineEdit::textChanged, this, [this](const QString& t) { m_noteTitle = t; });
    m_noteContentInput = formField(QStringLiteral("Contenuto..."), m_noteContent, bare);
    m_noteContentInput->setObjectName(QStringLiteral("nutriNoteContent"));
    connect(m_noteContentInput, &QLineEdit::textChanged, this, [this](const QString& t) { m_noteContent = t; });
    icol->addWidget(m_noteTitleInput);
    icol->addWidget(m_noteContentInput);
    col->addWidget(inputs);
    QPointer<NutritionistDashboardScreen> self(this);
    m_noteButton = new AppActionButton(QStringLiteral("+ Aggiungi"), [self] {
        if (self) self->saveNote();
    });
    m_noteButton->setObjectName(QStringLiteral("nutriAddNote"));
    m_noteButton->setEnabledOverride(!m_savingNote);
    col->addWidget(m_noteButton, 0, Qt::AlignRight);
    auto* list = new QWidget();
    list->setObjectName(QStringLiteral("nutriNotesList"));
    // refreshNotes returns at once without this column, so it has to be set before the call at the
    // end of this method.
    m_notesColumn = new QVBoxLayout(list);
    m_notesColumn->setContentsMargins(0, 0, 0, 0);
    m_notesColumn->setSpacing(px(4));
    col->addWidget(list);
    refreshNotes();
    return box;
}

// Empties the list and builds it again from the current state; it may be called at any time, as it
// does nothing before the column exists. The tests are ordered: a failure is shown even if notes
// are held, an unset m_notes means still loading, and an empty list means there are none.
void NutritionistDashboardScreen::refreshNotes() {
    if (!m_notesColumn) return;
    ui::clear(m_notesColumn);
    const auto say = [&](const QString& text) {
        QLabel* l = ui::text(text, ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
        l->setObjectName(QStringLiteral("nutriNotesState"));
        m_notesColumn->addWidget(l);
    };
    if (m_notesFailed) return say(QStringLiteral("Errore"));
    if (!m_notes) return say(QStringLiteral("Caricamento..."));
    if (m_notes->isEmpty()) return say(QStringLiteral("Nessuna nota"));
    QPointer<NutritionistDashboardScreen> self(this);
    for (const QJsonObject& note : *m_notes) {
        auto* row = new TintedBox({.fill = ClientColors::fg(0.02), .border = Qt::transparent, .borderWidth = 0, .radius = 10});
        row->setObjectName(QStringLiteral("nutriNoteRow"));
        row->setCursor(Qt::PointingHandCursor);
        auto* r = new QHBoxLayout(row);
        ui::padding(r, 10, 8);
        r->setSpacing(px(10));
        auto* bar = new TintedBox({.fill = AppColors::primary(), .border = Qt::transparent, .borderWidth = 0, .radius = 2});
        bar->setFixedSize(px(3), px(24));
        r->addWidget(bar);
        const QJsonValue title = note.value(QLatin1String("title"));
        // The fallback is for a title that is missing or not a string. An empty string counts as a
        // title and is shown as it is.
        QLabel* t = ui::text(title.isString() ? title.toString() : QStringLiteral("Untitled"),
                             ui::TextStyle::of(13, 600, ClientColors::textPrimary()));
        t->setObjectName(QStringLiteral("nutriNoteTitleText"));
        // An explicit minimum takes the place of the label's own minimum size hint, so a long
        // title can shrink with the row instead of forcing the card wider.
        t->setMinimumWidth(px(40));
        r->addWidget(t, 1);
        // A note without a usable id gets an empty string here, and deleteNote ignores a press for
        // such a note.
        const QString id = nd::shownValue(note.value(QLatin1String("id"))).value_or(QString());
        // The handlers of the row hold their own copy of the note, since m_notes may be replaced
        // while the row is still on screen.
        auto* remove = new AppActionIconButton(AppIcons::trash, [self, note] {
            if (self) self->deleteNote(note);
        }, AppIconButtonLook{false, true, false});
        remove->setObjectName(QStringLiteral("nutriNoteRemove"));
        remove->setToolTip(QStringLiteral("Elimina"));
        // deleteNote adds the id to m_removingNotes and calls this method, and that is how the
        // button of a note being deleted becomes disabled. The set lets several deletions run at
        // the same time, each blocking its own row.
        remove->setEnabled(!m_removingNotes.contains(id));
        r->addWidget(remove);
        row->setOnTap([self, note] {
            if (self) self->editNote(note);
        });
        m_notesColumn->addWidget(row);
    }
}

// Loads a note into the form, replacing the draft there. Nothing is sent until saveNote runs. A
// title that isn't a string becomes empty, which saveNote turns into "Untitled".
void NutritionistDashboardScreen::editNote(const QJsonObject& note) {
    m_noteTitle = note.value(QLatin1String("title")).toString();
    m_noteContent = note.value(QLatin1String("content")).toString();
    // This id is what makes the next save refer to the existing note: saveNote passes it on and
    // resets it after a success. A note without an id leaves it unset, and the save then goes out
    // as for a new note.
    m_editingNoteId = nd::shownValue(note.value(QLatin1String("id")));
    if (m_noteTitleInput) m_noteTitleInput->setText(m_noteTitle);
    if (m_noteContentInput) m_noteContentInput->setText(m_noteContent);
}

// ---- Health profile ----

QWidget* NutritionistDashboardScreen::buildHealthProfileButton() {
    auto* row = new TintedBox({.fill = ClientColors::fg(0.04), .border = Qt::transparent, .borderWidth = 0, .radius = 12});
    row->setObjectName(QStringLiteral("nutriHealthProfile"));
    row->setCursor(Qt::PointingHandCursor);
    auto* r = new QHBoxLayout(row);
    ui::padding(r, 12, 10);
    r->setSpacing(px(10));
    r->addWidget(new AppGlyphIcon(AppIcons::documentText, 18, AppColors::primary()));
    r->addWidget(ui::text(QStringLiteral("Profilo di salute"), ui::TextStyle::of(14, 700, ClientColors::textPrimary())), 1);
    r->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 16, ClientColors::textSecondary()));
    QPointer<NutritionistDashboardScreen> self(this);
    // showHealthProfile is a coroutine whose task is dropped here. A QCoro task starts at once and
    // runs on after its Task object is gone, so nobody has to hold it.
    row->setOnTap([self] {
        if (self) self->showHealthProfile();
    });
    return row;
}

// Opens the health sheet for the selected client and waits until it closes. Record and id are
// copied first, because the selection can change while the sheet is open; the sheet keeps working
// on the client it was opened for.
QCoro::Task<void> NutritionistDashboardScreen::showHealthProfile() {
    if (!m_selectedClient || !m_selectedClientId) co_return;
    QPointer<NutritionistDashboardScreen> self(this);
    const QJsonObject record = *m_selectedClient;
    const QString clientId = *m_selectedClientId;
    std::function<QWidget*(const DialogRoute<bool>&)> builder = [self, record, clientId](const DialogRoute<bool>& route) -> QWidget* {
        auto* sheet = new HealthProfileSheet(record, clientId);
        // The sheet can be closed while its save is still running, so the save handler reaches it
        // through this guard and tests it before each use.
        QPointer<HealthProfileSheet> guard(sheet);
        sheet->onRefused = [self](const QString& message) {
            if (self) self->toast(message, true);
        };
        sheet->onSave = [self, guard, route, clientId](const QJsonObject& body) {
            // One save at a time: a second press while a request is running is dropped.
            if (!self || self->m_savingHealth) return;
            // The coroutine takes everything as parameters and captures nothing. Parameters are
            // copied into the coroutine's frame, but captures would stay in the lambda object, a
            // temporary that is destroyed at the end of this statement, while the coroutine still
            // waits for the answer.
            [](QPointer<NutritionistDashboardScreen> dash, QPointer<HealthProfileSheet> sheet, DialogRoute<bool> r, QString id,
               QJsonObject sent) -> QCoro::Task<void> {
                dash->m_savingHealth = true;
                if (sheet) sheet->setSaving(true);
                // The error is kept as text rather than handled in the catch block, so that
                // clearing the saving state below runs once for success and failure alike.
                std::optional<QString> failure;
                try {
                    co_await dash->m_container.read(nutritionistServiceProvider)->updateHealthData(sent);
                } catch (...) {
                    failure = apiErrorText(std::current_exception());
                }
                // The screen may have been destroyed during the request, so this test comes before
                // anything touches a member again.
                if (!dash) co_return;
                dash->m_savingHealth = false;
                if (sheet) sheet->setSaving(false);
                if (failure) {
                    dash->toast(QStringLiteral("Errore: ") + *failure, true);
                    co_return;
                }
                // Reached on success only. After a failure the method has already returned, so the
                // sheet stays open with what was entered and can be sent again. If the sheet was
                // closed meanwhile there is no route left to pop.
                if (sheet) r.pop(true);
                dash->toast(QStringLiteral("Health data saved!"));
                // Reloads the record so the page shows the saved data, unless another client was
                // chosen meanwhile; selecting the old id then would pull the user back.
                if (dash->m_selectedClientId == id) co_await dash->selectClient(id);
            }(self, guard, route, clientId, body);
        };
        return sheet;
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.extent = SheetExtent{0.85, 0.25, 0.95};
    const QColor background = ClientColors::surface();
    // The sheet's result is not used: onSave does the saving, the messages and the reload itself.
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(this, builder, background, options);
    co_await std::move(sheet);
}

// ---- Charts ----

namespace {

// A row of toggle buttons: (key, label), the current one in the primary look.
QWidget* recordToggle(const QList<std::pair<QString, QString>>& options, const QString& current, const QString& namePrefix,
                      const std::function<void(const QString&)>& onChoose) {
    auto* box = new QWidget();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(6));
    for (const auto& [key, label] : options) {
        // The button keeps copies of the key and of onChoose, because the option list is a
        // temporary of the caller and is gone long before a press.
        auto* b = new AppActionButton(label, [onChoose, key = key] { onChoose(key); },
                                      key == current ? AppActionVariant::primary : AppActionVariant::neutral);
        // With the prefix "nutriPeriod_" and the key "week" the button is named nutriPeriod_week.
        b->setObjectName(namePrefix + key);
        row->addWidget(b);
    }
    return box;
}

// The weight chart's series as its toggle and its name say it.
QString weightTabLabel(const QString& tab) {
    // Any key other than these two, "weight" included, falls through to the weight label. The
    // colour and unit chosen in refreshCharts have the same fallback.
    if (tab == QLatin1String("bodyfat")) return QStringLiteral("Massa grassa");
    if (tab == QLatin1String("composition")) return QStringLiteral("Massa magra");
    return QStringLiteral("Peso");
}

// Stands in for a chart while there is none to draw. The fixed height keeps the card from
// collapsing to a single line of text.
QWidget* recordChartState(const QString& text) {
    QLabel* l = ui::text(text, ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    l->setObjectName(QStringLiteral("nutriChartState"));
    l->setAlignment(Qt::AlignCenter);
    l->setFixedHeight(px(160));
    return l;
}

}  // namespace

// Creates the column and lets refreshCharts fill it. The column must be set first, since
// refreshCharts returns at once without it.
QWidget* NutritionistDashboardScreen::buildChartsContent() {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("nutriCharts"));
    m_chartsColumn = new QVBoxLayout(box);
    m_chartsColumn->setContentsMargins(0, 0, 0, 0);
    m_chartsColumn->setSpacing(px(12));
    refreshCharts();
    return box;
}

// Throws away both cards and the toggles and builds them again from the members. The toggles are
// rebuilt as well because the highlighted button is decided when it is created, from m_chartPeriod
// and m_weightTab.
void NutritionistDashboardScreen::refreshCharts() {
    if (!m_chartsColumn) return;
    ui::clear(m_chartsColumn);
    QPointer<NutritionistDashboardScreen> self(this);
    auto* periodRow = new QHBoxLayout();
    periodRow->addStretch();
    periodRow->addWidget(recordToggle({{"week", "Sett"}, {"month", "Mese"}, {"year", "Anno"}}, m_chartPeriod, QStringLiteral("nutriPeriod_"),
                                      [self](const QString& k) {
                                          if (self) self->setChartPeriod(k);
                                      }));
    m_chartsColumn->addLayout(periodRow);
    const auto card = [&](const QString& title, QWidget* toggle, QWidget* chart) {
        auto* c = new TintedBox({.fill = ClientColors::fg(0.03), .border = AppBorder::color(), .borderWidth = AppBorder::width(), .radius = 14});
        auto* col = new QVBoxLayout(c);
        ui::padding(col, 14);
        col->setSpacing(px(10));
        auto* head = new QHBoxLayout();
        head->addWidget(ui::text(title, ui::TextStyle::of(14, 700, ClientColors::textPrimary())), 1);
        if (toggle) head->addWidget(toggle);
        col->addLayout(head);
        col->addWidget(chart);
        m_chartsColumn->addWidget(c);
    };
    // Weight: loading, nothing to show, or the chosen series.
    QWidget* weight = nullptr;
    // Unset means that no answer has come yet. After a failed request loadCharts stores an empty
    // object, so a failure leaves the loading state and ends in the branch for no data.
    if (!m_weightHistory) {
        weight = recordChartState(QStringLiteral("Caricamento..."));
    } else {
        const std::optional<QList<double>> series = nutri_charts::weightSeries(*m_weightHistory, m_weightTab);
        const QJsonValue data = m_weightHistory->value(QLatin1String("data"));
        // Covers a series that could not be read as well as an empty list. toArray gives an empty
        // array when "data" is missing or isn't a list, so the empty object of a failed load is
        // caught here too.
        if (!series || data.toArray().isEmpty()) {
            weight = recordChartState(QStringLiteral("Nessun dato disponibile"));
        } else {
            const QColor color = m_weightTab == QLatin1String("bodyfat")       ? QColor(0xF5, 0x9E, 0x0B)
                                 : m_weightTab == QLatin1String("composition") ? ClientColors::success()
                                                                               : AppColors::primary();
            // Body fat is a percentage, the other two series are masses in kilograms. The unit for
            // those starts with a space, so that a figure reads "72 kg" but "18%".
            const QString unit = m_weightTab == QLatin1String("bodyfat") ? QStringLiteral("%") : QStringLiteral(" kg");
            weight = new NutriLineChart(*series, color, QStringLiteral("Andamento Peso: ") + weightTabLabel(m_weightTab), unit);
        }
    }
    card(QStringLiteral("Andamento Peso"),
         recordToggle({{"weight", weightTabLabel(QStringLiteral("weight"))},
                       {"bodyfat", weightTabLabel(QStringLiteral("bodyfat"))},
                       {"composition", weightTabLabel(QStringLiteral("composition"))}},
                      m_weightTab, QStringLiteral("nutriWeightTab_"),
                      [self](const QString& k) {
                          if (self) self->setWeightTab(k);
                      }),
         weight);
    QWidget* diet = nullptr;
    // The same three states as for the weight: unset is loading, no scores or an empty list is no
    // data, anything else is drawn. This card has no toggle of its own and passes null for it.
    if (!m_dietConsistency) {
        diet = recordChartState(QStringLiteral("Caricamento..."));
    } else {
        const std::optional<QList<double>> scores = nutri_charts::scoreSeries(*m_dietConsistency);
        if (!scores || m_dietConsistency->value(QLatin1String("data")).toArray().isEmpty())
            diet = recordChartState(QStringLiteral("Nessun dato disponibile"));
        else
            diet = new NutriBarChart(*scores, QStringLiteral("Costanza Dieta"));
    }
    card(QStringLiteral("Costanza Dieta"), nullptr, diet);
}

// Redraws first so that the chosen period is highlighted at once, then loads. The charts held so
// far are not cleared, so the old period's curves stay visible until the new answers arrive.
void NutritionistDashboardScreen::setChartPeriod(const QString& period) {
    m_chartPeriod = period;
    refreshCharts();
    loadCharts();
}

// Needs no request: the loaded history serves all three tabs, and weightSeries picks the one to
// draw.
void NutritionistDashboardScreen::setWeightTab(const QString& tab) {
    m_weightTab = tab;
    refreshCharts();
}

// Loads the weight history and then the diet consistency, one after the other, redrawing after
// each, so the first chart doesn't wait for the second. A load that has been overtaken stops after
// its first answer and skips the second request.
QCoro::Task<void> NutritionistDashboardScreen::loadCharts() {
    if (!m_selectedClientId) co_return;
    QPointer<NutritionistDashboardScreen> self(this);
    // Each load takes the next number. If the month's load is 1 and the user switches to the year,
    // that load is 2; when the answer for 1 arrives, 1 no longer equals m_chartLoad and it is
    // dropped, even if it comes in last.
    const int mine = ++m_chartLoad;
    // Id and period are copied so that both requests ask for the same client and period, whatever
    // is chosen while the first one is running.
    const QString id = *m_selectedClientId;
    const QString period = m_chartPeriod;
    const std::shared_ptr<NutritionistService> service = m_container.read(nutritionistServiceProvider);
    // Only the newest load's answers count; a failure (or an answer without a
    // list) shows that there is nothing to draw.
    QJsonObject history;
    try {
        history = co_await service->getClientWeightHistory(id, period);
    } catch (...) {
    }
    // `self` has to be tested first: with the screen gone, reading m_chartLoad would touch freed
    // memory.
    if (!self || mine != self->m_chartLoad) co_return;
    m_weightHistory = history;
    refreshCharts();
    QJsonObject consistency;
    try {
        consistency = co_await service->getClientDietConsistency(id, period);
    } catch (...) {
    }
    if (!self || mine != self->m_chartLoad) co_return;
    m_dietConsistency = consistency;
    refreshCharts();
}

// ---- Record actions ----

QCoro::Task<void> NutritionistDashboardScreen::recordMeasurement() {
    // m_measuring is set before the first wait, so a second press during the request ends here.
    // Without a selected client there is nobody to record for.
    if (m_measuring || !m_selectedClientId) co_return;
    const std::optional<nd::BodyCompositionValues> values = nd::bodyCompositionOf({m_bodyWeight, m_bodyFatPct, m_fatMass, m_leanMass});
    if (!values) {
        toast(QStringLiteral("Il peso è obbligatorio"), true);
        co_return;
    }
    QPointer<NutritionistDashboardScreen> self(this);
    // A copy of the id, because the selection may change during the request; it is needed again at
    // the end to tell whether this client is still shown.
    const QString id = *m_selectedClientId;
    m_measuring = true;
    if (m_measureButton) m_measureButton->setEnabledOverride(false);
    std::optional<QString> failure;
    try {
        co_await m_container.read(nutritionistServiceProvider)
            ->addBodyComposition(values->bodyFatPct, id, values->fatMass, values->leanMass, values->weight);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    // After the wait `this` may be gone. Members and toast may be used only once this test has
    // passed, and the other actions below follow the same order.
    if (!self) co_return;
    m_measuring = false;
    // m_measureButton points at the newest button, which may have been built during the request
    // and started disabled, so this enables the one now on the page.
    if (m_measureButton) m_measureButton->setEnabledOverride(true);
    if (failure) {
        toast(QStringLiteral("Errore: ") + *failure, true);
        co_return;
    }
    toast(QStringLiteral("Composizione corporea registrata!"));
    // The reload fills the form with the stored values and updates the overview. It is skipped
    // when the user has moved on to another client.
    if (m_selectedClientId == id) co_await selectClient(id);
}

QCoro::Task<void> NutritionistDashboardScreen::setWeightGoal() {
    if (m_settingGoal || !m_selectedClientId) co_return;
    // Checks in order: the text must be a number, it must be above zero, and it must differ from
    // the stored goal. With 70 stored, "0" is refused as invalid, an untouched "70" gets the
    // notice that it is already set, and "68" is sent.
    const std::optional<double> goal = nd::typedNumber(m_goalWeight);
    if (!goal || *goal <= 0) {
        toast(QStringLiteral("Obiettivo non valido"), true);
        co_return;
    }
    // The field as it was filled from the record: the goal is that already,
    // nothing to write (only a typed value is sent).
    if (m_goalsClientId == m_selectedClientId && m_goalWeight.trimmed() == m_goalWeightFrom.trimmed()) {
        toast(QStringLiteral("Obiettivo già impostato: scrivi quello nuovo"));
        co_return;
    }
    QPointer<NutritionistDashboardScreen> self(this);
    const QString id = *m_selectedClientId;
    m_settingGoal = true;
    if (m_goalButton) m_goalButton->setEnabledOverride(false);
    std::optional<QString> failure;
    try {
        co_await m_container.read(nutritionistServiceProvider)->setWeightGoal(id, *goal);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    m_settingGoal = false;
    if (m_goalButton) m_goalButton->setEnabledOverride(true);
    if (failure) {
        toast(QStringLiteral("Errore: ") + *failure, true);
        co_return;
    }
    toast(QStringLiteral("Obiettivo impostato!"));
    // When the reloaded record brings the new goal, buildGoalsDietContent sees a changed stored
    // value and refills the field, which also makes that goal the one a further press is compared
    // with.
    if (m_selectedClientId == id) co_await selectClient(id);
}

// Sends the draft as a new note or, after editNote, under the id of the opened one. It needs no
// selected client, unlike the measurement and the goal.
QCoro::Task<void> NutritionistDashboardScreen::saveNote() {
    if (m_savingNote) co_return;
    const QString title = m_noteTitle.trimmed();
    const QString content = m_noteContent.trimmed();
    // An empty form is ignored without a message. One of the two texts is enough: content alone is
    // sent with the title "Untitled", a title alone with empty content.
    if (title.isEmpty() && content.isEmpty()) co_return;
    QPointer<NutritionistDashboardScreen> self(this);
    const QString sentTitle = title.isEmpty() ? QStringLiteral("Untitled") : title;
    const std::optional<QString> noteId = m_editingNoteId;
    m_savingNote = true;
    if (m_noteButton) m_noteButton->setEnabledOverride(false);
    std::optional<QString> failure;
    try {
        co_await m_container.read(nutritionistServiceProvider)->saveNote(content, noteId, sentTitle);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    m_savingNote = false;
    if (m_noteButton) m_noteButton->setEnabledOverride(true);
    if (failure) {
        toast(QStringLiteral("Errore: ") + *failure, true);
        co_return;
    }
    // The draft and the id are cleared after a success only, so a failed save leaves the text in
    // place for another try. Resetting the id matters as much as the texts: the next note typed
    // would otherwise be sent under the id of this one.
    m_noteTitle.clear();
    m_noteContent.clear();
    m_editingNoteId.reset();
    if (m_noteTitleInput) m_noteTitleInput->clear();
    if (m_noteContentInput) m_noteContentInput->clear();
    // The saved note isn't added to m_notes by hand; invalidating the provider marks the held
    // notes as out of date.
    m_container.invalidate(nutritionistNotesProvider);
}

// The note is taken by value, so the coroutine has its own copy. The row that started the
// deletion, along with the copy held in its handler, is removed by the refreshNotes call below.
QCoro::Task<void> NutritionistDashboardScreen::deleteNote(QJsonObject note) {
    const QString id = nd::shownValue(note.value(QLatin1String("id"))).value_or(QString());
    if (id.isEmpty() || m_removingNotes.contains(id)) co_return;
    QPointer<NutritionistDashboardScreen> self(this);
    // The id goes in before the redraw, so the row comes back with its button disabled. It also
    // makes a second call for the same note return at the check above.
    m_removingNotes.insert(id);
    refreshNotes();
    std::optional<QString> failure;
    try {
        co_await m_container.read(nutritionistServiceProvider)->deleteNote(id);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    // Taken out in both cases. After a failure the redraw that follows enables the button again,
    // which allows another try.
    m_removingNotes.remove(id);
    if (failure) {
        // The note stays listed; the nutritionist is told.
        refreshNotes();
        toast(QStringLiteral("Errore eliminazione nota: ") + *failure, true);
        co_return;
    }
    // No redraw here on success: the row stays as it was built, with its button disabled, until
    // the list is drawn again.
    m_container.invalidate(nutritionistNotesProvider);
}
