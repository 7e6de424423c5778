/*
 * Gathers a client's diet answers over six steps and saves them when the last one is confirmed.
 * The steps share one m_answers value, which the handlers write and the step texts, the summary
 * and the save read. A tapped tile, card or chip ends in rebuild(), because its selected look is
 * fixed when it is built, while typed text and the birth year end in answered(), which refreshes
 * in place. buildStep() creates the widgets and keeps pointers to the live ones, and refreshStep()
 * fills those that exist. finish() starts _save(), which works on its own copy of the answers.
 */
#include "screens/client/diet/diet_onboarding_wizard.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "core/wall_clock.h"
#include "core/http_types.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/diet_notifier.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_menu.h"
#include "widgets/app_toast.h"
#include "widgets/diet/diet_surfaces.h"
#include "widgets/diet/diet_visuals.h"
#include "widgets/diet/meal_sheet_kit.h"
#include "widgets/diet/weight_goal_chart.h"
#include "widgets/layout.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace kit = diet_wizard_kit;
using diet_targets::Choice;

namespace {

// Used by goalColor() for the "cut" goal; from there it reaches the goal tile, the chart and the
// banner.
const QColor kOnboardingCutRed(0xFFEF4444);

// Returns a parentless page that the caller must hand on to an owner. The layout is created as a
// QVBoxLayout, which onboardingBox() counts on.
QWidget* onboardingColumn(double spacing) {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(px(20), px(6), px(20), px(18));
    column->setSpacing(px(spacing));
    return body;
}

// The cast is unchecked, so this fits only widgets made by onboardingColumn(), whose layout is
// known to be a QVBoxLayout.
QVBoxLayout* onboardingBox(QWidget* body) { return static_cast<QVBoxLayout*>(body->layout()); }

// Zero stands for "no usable weight" and shows as a dash, so an empty field never reads "0.0 kg";
// 72.5 gives "72.5 kg".
QString onboardingKg(double v) { return v > 0 ? number_text::fixed(v, 1) + QStringLiteral(" kg") : QStringLiteral("—"); }

// A small caption over a large value.
QWidget* onboardingReadOnlyTile(const QString& caption, QLabel* value) {
    // The surface gets no tap action and serves purely as a painted box. The value label is passed
    // in by the caller, which keeps a pointer to it for later updates; adding it to the layout
    // hands its ownership to the tile.
    auto* tile = new meal_sheet::TapSurface({}, meal_sheet::TapLook{ClientColors::fg(0.04), ClientColors::fg(0.08), 14, 1, false, false});
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(px(14), px(10), px(14), px(12));
    column->setSpacing(px(4));
    ui::TextStyle style = ui::TextStyle::of(10.5, 800, ClientColors::textTertiary());
    style.letterSpacing = 0.6;
    column->addWidget(ui::text(caption, style));
    column->addWidget(value);
    return tile;
}

}  // namespace

// The 6 given to the base is the number of steps and has to agree with the titles in stepTitle(),
// the cases in buildStep() and the last-step test in nextLabel(). Edit mode depends solely on
// whether a profile was passed, not on how complete it is.
DietOnboardingWizard::DietOnboardingWizard(core::ProviderContainer& container, std::optional<ClientProfile> initialProfile,
                                           QWidget* parent)
    : DietStepWizard(container, 6, QStringLiteral("dietOnboardingWizard"), parent), m_edit(initialProfile.has_value()) {
    // Read once, so that the answers taken from the profile and the list of birth years are based
    // on the same year.
    const int year = core::currentDate().year();
    if (initialProfile) m_answers = diet_targets::DietAnswers::fromProfile(*initialProfile, year);
    // Has to follow the assignment above, which replaces the whole answers value, and it also
    // covers the start without a profile.
    m_answers.currentYear = year;
    // Comes last because the first step reads the answers while it is built. It runs in this
    // constructor's body, where virtual calls already reach this class's overrides.
    rebuild();
}

QString DietOnboardingWizard::stepTitle(int step) const {
    // The titles hold accented letters and are therefore decoded as UTF-8. The decoded Italian
    // text is also what is passed to the translation lookup.
    static const char* const titles[] = {"Parlaci di te", "Le tue misure", "Quanto ti muovi?", "Qual è il tuo obiettivo?",
                                         "Allergie / Intolleranze", "Il tuo piano"};
    // The clamp keeps the index inside the table: a step of 7 would give "Il tuo piano" and a step
    // of -1 "Parlaci di te".
    return AppLang::t(QString::fromUtf8(titles[std::clamp(step, 0, 5)]));
}

QString DietOnboardingWizard::nextLabel(int step) const {
    // Steps 0 to 4 move forward; step 5 is the one that saves, so its label depends on the mode.
    if (step < 5) return AppLang::t(QStringLiteral("Avanti"));
    return m_edit ? AppLang::t(QStringLiteral("Salva modifiche")) : AppLang::t(QStringLiteral("Conferma e attiva"));
}

// The rule for each step lives in the answers, next to the problem texts that refreshStep() shows,
// so this class holds no limits of its own.
bool DietOnboardingWizard::canGoNext(int step) const { return m_answers.canGoNext(step); }

// Nothing waits for the detached task, so _save() has to report its own failures and refuse a
// second start by itself.
void DietOnboardingWizard::finish() { platform::runDetached(_save()); }

// For input typed or picked in a field. It calls refresh() rather than rebuild(), because building
// the step again would create a new field in place of the one being typed in, with the cursor and
// focus lost.
void DietOnboardingWizard::answered() { refresh(); }

QColor DietOnboardingWizard::goalColor() const {
    const std::optional<QString> g = m_answers.goal();
    if (!g) return QColor(0xFF9E9E9E);
    // Any other goal key falls through to the accent colour, so a key added later would be drawn
    // like bulk and maintain.
    if (*g == QLatin1String("cut")) return kOnboardingCutRed;
    return AppColors::primary();
}

QString DietOnboardingWizard::goalLine() const {
    if (!m_answers.goal()) return QString();
    // The verb and the amount come from comparing the two weights here, while the leading word
    // comes from the goal's label. With 80 now and 75 as the goal, w > g picks "perdere" and |75 -
    // 80| gives "5.0 kg da perdere"; equal weights give "0.0 kg da mantenere".
    const double w = m_answers.weight(), g = m_answers.weightGoal();
    const QString verb = w < g ? QStringLiteral("guadagnare") : (w > g ? QStringLiteral("perdere") : QStringLiteral("mantenere"));
    return AppLang::t(m_answers.goalLabel()) + QStringLiteral(" — ") + number_text::fixed(std::abs(g - w), 1) +
           QStringLiteral(" kg da ") + verb;
}

QWidget* DietOnboardingWizard::buildStep(int step) {
    // Cleared before the new step is built, so that refreshStep() touches nothing of the previous
    // one. The QPointers would reset themselves only when the old widgets are destroyed, which may
    // come later than this call. A live pointer added to the class belongs in this list too.
    m_ageLine = nullptr;
    m_weightReason = m_heightReason = m_goalReason = nullptr;
    m_currentTile = m_goalTile = nullptr;
    m_chart = nullptr;
    m_banner = nullptr;
    m_bannerIcon = nullptr;
    m_bannerText = m_goalHint = nullptr;
    m_otherAllergies = nullptr;
    m_allergySummary = nullptr;
    switch (step) {
    case 0:
        return buildStepSexAge();
    case 1:
        return buildStepBody();
    case 2:
        return buildStepActivity();
    case 3:
        return buildStepGoal();
    case 4:
        return buildStepAllergies();
    // Covers step 5 and also any number outside the range, matching the upper clamp in
    // stepTitle().
    default:
        return buildStepSummary();
    }
}

// --- step 0: sex and birth year -----------------------------------------------------------------

QWidget* DietOnboardingWizard::buildStepSexAge() {
    // Two tiles for the sex, which rebuild the step when tapped, and below them the year list,
    // which updates nothing but the live parts.
    QWidget* body = onboardingColumn(10);
    QVBoxLayout* box = onboardingBox(body);
    box->addWidget(kit::caption(AppLang::t(QStringLiteral("Sesso"))));
    auto* row = new QHBoxLayout();
    row->setSpacing(px(12));
    for (const auto& [value, label] : {std::pair{QStringLiteral("M"), QStringLiteral("Uomo")}, std::pair{QStringLiteral("F"), QStringLiteral("Donna")}}) {
        const bool selected = m_answers.sex == value;
        meal_sheet::TapLook look;
        look.radius = 16;
        QColor fill = selected ? AppColors::primary() : ClientColors::fg(0.04);
        // Applied to the accent colour alone. The unselected fill is already translucent, and
        // setAlphaF() would replace its alpha instead of scaling it.
        if (selected) fill.setAlphaF(0.14);
        look.fill = fill;
        look.border = selected ? AppColors::primary() : ClientColors::fg(0.1);
        look.borderWidth = selected ? 1.4 : 1;
        // A copy of its own for the tap handler, which runs long after the temporary list this
        // loop walks over is gone.
        const QString v = value;
        auto* tile = new meal_sheet::TapSurface([this, v] {
            m_answers.sex = v;
            // The fill, border and ink colours are chosen while the tile is built, so showing the
            // new choice on both tiles takes a new build of the step.
            rebuild();
        }, look);
        tile->setObjectName(QStringLiteral("onboardingSex"));
        // Both tiles carry the same object name; the "value" property, "M" or "F", tells them
        // apart.
        tile->setProperty("value", value);
        tile->setSelected(selected);
        tile->setMinimumHeight(px(104));
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(px(12), px(16), px(12), px(14));
        column->setSpacing(px(8));
        const QColor ink = selected ? AppColors::primary() : ClientColors::textSecondary();
        column->addWidget(new AppGlyphIcon(AppIcons::profile, 32, ink), 0, Qt::AlignHCenter);
        auto* text = ui::text(AppLang::t(label), ui::TextStyle::of(14.5, 700, selected ? AppColors::primary() : ClientColors::textPrimary()));
        text->setAlignment(Qt::AlignHCenter);
        column->addWidget(text);
        row->addWidget(tile, 1);
    }
    box->addLayout(row);
    box->addSpacing(px(8));
    box->addWidget(kit::caption(AppLang::t(QStringLiteral("Anno di nascita"))));
    QList<AppDropdownItem> years;
    const int now = m_answers.currentYear;
    // Newest first, both ends included: with 2025 as the current year the list runs from 2011 down
    // to 1925, which is 87 entries.
    for (int y = now - 14; y >= now - 100; --y) years.append({y, QString::number(y)});
    // A stored year outside the offered ones stays shown (and can be changed).
    if (m_answers.birthYear && (*m_answers.birthYear > now - 14 || *m_answers.birthYear < now - 100))
        years.append({*m_answers.birthYear, QString::number(*m_answers.birthYear)});
    // Without a stored year the selection is an invalid QVariant, which stands for no choice and
    // matches none of the integer items.
    auto* dropdown = new AppDropdown(m_answers.birthYear ? QVariant(*m_answers.birthYear) : QVariant(), years, [this](const QVariant& v) {
        m_answers.birthYear = v.toInt();
        answered();
    });
    dropdown->setObjectName(QStringLiteral("onboardingBirthYear"));
    dropdown->setHint(AppLang::t(QStringLiteral("Seleziona anno")));
    box->addWidget(dropdown);
    // Created empty; refreshStep() writes the age into it and hides it while the age is not above
    // zero.
    auto* age = ui::text(QString(), ui::TextStyle::of(13, 600, AppColors::primary()));
    age->setObjectName(QStringLiteral("onboardingAge"));
    m_ageLine = age;
    box->addWidget(age);
    box->addStretch(1);
    return body;
}

// --- step 1: measures ------------------------------------------------------------------------

QLineEdit* DietOnboardingWizard::weightField(const QString& objectName, const QString& text) {
    // Shared by the current weight and the goal weight, so both accept the same characters and
    // carry the same unit.
    QLineEdit* f = meal_sheet::field(QString(), text);
    f->setObjectName(objectName);
    // Lets through digits and the decimal comma, eight characters at most: "72,5" can be typed,
    // "72.5" cannot. It limits the characters and not the form, since "7,,2" also matches, so the
    // answers still have to judge the text. The field owns the validator.
    f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]{0,8}")), f));
    f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return meal_sheet::withSuffix(f, QStringLiteral("kg"));
}

QWidget* DietOnboardingWizard::buildStepBody() {
    QWidget* body = onboardingColumn(8);
    QVBoxLayout* box = onboardingBox(body);
    box->addWidget(kit::caption(AppLang::t(QStringLiteral("Peso attuale"))));
    // The field is filled before the signal is connected, so putting the stored text back does not
    // count as an edit.
    QLineEdit* weight = weightField(QStringLiteral("onboardingWeight"), m_answers.weightText);
    connect(weight, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The raw text is stored, not a number, so an unfinished entry such as "72," comes back
        // unchanged when the step is built again.
        m_answers.weightText = t;
        answered();
    });
    box->addWidget(weight);
    // Starts without a message. The line is placed directly under its field, and refreshStep()
    // sets or removes the reason after each change.
    m_weightReason = kit::reason();
    m_weightReason->setObjectName(QStringLiteral("onboardingWeightReason"));
    box->addWidget(m_weightReason);
    box->addSpacing(px(8));
    box->addWidget(kit::caption(AppLang::t(QStringLiteral("Altezza"))));
    QLineEdit* height = meal_sheet::withSuffix(meal_sheet::field(QString(), m_answers.heightText, true), QStringLiteral("cm"));
    height->setObjectName(QStringLiteral("onboardingHeight"));
    connect(height, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_answers.heightText = t;
        answered();
    });
    box->addWidget(height);
    m_heightReason = kit::reason();
    m_heightReason->setObjectName(QStringLiteral("onboardingHeightReason"));
    box->addWidget(m_heightReason);
    box->addStretch(1);
    // The page has no parent and is not on screen yet, so the focus request waits for the next
    // turn of the event loop. The field is also the timer's context object, which cancels the call
    // if the field is destroyed first.
    QPointer<QLineEdit> focus(weight);
    QTimer::singleShot(0, weight, [focus] {
        if (focus) focus->setFocus(Qt::OtherFocusReason);
    });
    return body;
}

// --- step 2: activity ------------------------------------------------------------------------

QWidget* DietOnboardingWizard::buildStepActivity() {
    QWidget* body = onboardingColumn(8);
    QVBoxLayout* box = onboardingBox(body);
    // Adds a titled group of radio cards bound to one optional text answer. The tap handler keeps
    // the pointer to that answer, which is a member of m_answers and so stays valid as long as the
    // wizard does. The layout is captured by reference, which is fine only because the lambda is
    // used inside this method.
    const auto section = [&](const QString& title, const QString& name, const QList<Choice>& table, std::optional<QString>* answer) {
        box->addSpacing(px(6));
        box->addWidget(kit::sectionLabel(AppLang::t(title)));
        for (const Choice& c : table) {
            const QString key = c.key;
            // An answer that is still empty equals no key, so the group then starts with no card
            // selected.
            QWidget* card = kit::radioCard(c.label, c.description, *answer == key, [this, answer, key] {
                *answer = key;
                rebuild();
            });
            card->setObjectName(name);
            // The cards of a group share one object name, and the key tells which choice a card
            // stands for.
            card->setProperty("key", key);
            box->addWidget(card);
        }
    };
    section(QStringLiteral("Allenamenti a settimana"), QStringLiteral("onboardingActivity"), diet_targets::activityLevels(),
            &m_answers.activityLevel);
    section(QStringLiteral("Tipo di allenamento prevalente"), QStringLiteral("onboardingTraining"), diet_targets::trainingTypes(),
            &m_answers.trainingType);
    // The session length is a number of minutes, so it cannot go through section(), which binds to
    // optional text. Its chips write the number directly.
    box->addSpacing(px(6));
    box->addWidget(kit::sectionLabel(AppLang::t(QStringLiteral("Durata media di una sessione"))));
    auto* chips = new QWidget();
    auto* wrap = new WrapLayout(px(8), px(8), chips);
    for (const auto& [minutes, label] : diet_targets::sessionLengths()) {
        const int m = minutes;
        QWidget* chip = kit::chip(AppLang::t(label), m_answers.sessionMinutes == m, [this, m] {
            m_answers.sessionMinutes = m;
            rebuild();
        }, false);
        chip->setObjectName(QStringLiteral("onboardingSession"));
        chip->setProperty("minutes", m);
        wrap->addWidget(chip);
    }
    box->addWidget(chips);
    section(QStringLiteral("Da quanto tempo ti alleni"), QStringLiteral("onboardingExperience"), diet_targets::trainingExperiences(),
            &m_answers.trainingExperience);
    section(QStringLiteral("Passi medi al giorno"), QStringLiteral("onboardingSteps"), diet_targets::stepsBuckets(), &m_answers.stepsBucket);
    section(QStringLiteral("Tipo di lavoro"), QStringLiteral("onboardingJob"), diet_targets::occupationTypes(), &m_answers.occupationType);
    return body;
}

// --- step 3: the goal ------------------------------------------------------------------------

QWidget* DietOnboardingWizard::buildStepGoal() {
    // Builds the page with empty texts and leaves the values to refreshStep(). The hint and the
    // banner are both created here; which of them is visible depends on whether the answers yield
    // a goal.
    QWidget* body = onboardingColumn(10);
    QVBoxLayout* box = onboardingBox(body);
    box->addWidget(kit::lead(AppLang::t(QStringLiteral("Qual è il tuo peso obiettivo?"))));
    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(px(10));
    // Shows the weight entered in step 1. It cannot be edited here, so changing it means going
    // back.
    auto* current = ui::text(QString(), ui::TextStyle::of(20, 800, ClientColors::textSecondary()));
    current->setObjectName(QStringLiteral("onboardingCurrentTile"));
    m_currentTile = current;
    auto* goal = ui::text(QString(), ui::TextStyle::of(20, 800, goalColor()));
    goal->setObjectName(QStringLiteral("onboardingGoalTile"));
    m_goalTile = goal;
    tiles->addWidget(onboardingReadOnlyTile(QStringLiteral("PESO ATTUALE"), current), 1);
    tiles->addWidget(onboardingReadOnlyTile(QStringLiteral("OBIETTIVO"), goal), 1);
    box->addLayout(tiles);
    box->addSpacing(px(4));
    box->addWidget(kit::caption(AppLang::t(QStringLiteral("Peso obiettivo"))));
    QLineEdit* field = weightField(QStringLiteral("onboardingGoalWeight"), m_answers.weightGoalText);
    connect(field, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Each keystroke moves the tile, the reason, the chart and the banner along without
        // building the step again.
        m_answers.weightGoalText = t;
        answered();
    });
    box->addWidget(field);
    m_goalReason = kit::reason();
    m_goalReason->setObjectName(QStringLiteral("onboardingGoalReason"));
    box->addWidget(m_goalReason);
    // Created without values; refreshStep() passes in both weights and the goal's colour, also
    // while the goal field is still empty.
    m_chart = new WeightGoalChart();
    box->addWidget(m_chart);
    auto* hint = kit::note(AppLang::t(QStringLiteral("Inserisci il peso obiettivo per vedere la traiettoria.")));
    hint->setObjectName(QStringLiteral("onboardingGoalHint"));
    m_goalHint = hint;
    box->addWidget(hint);
    // m_banner is declared as a plain QWidget pointer, and refreshStep() casts it back to
    // TapSurface to recolour it, so whatever is stored there has to be one.
    auto* banner = new meal_sheet::TapSurface({}, {});
    banner->setObjectName(QStringLiteral("onboardingGoalBanner"));
    auto* line = new QHBoxLayout(banner);
    line->setContentsMargins(px(14), px(10), px(14), px(10));
    line->setSpacing(px(10));
    m_bannerIcon = new AppGlyphIcon(AppIcons::weight, 18, goalColor());
    line->addWidget(m_bannerIcon, 0, Qt::AlignVCenter);
    auto* text = ui::text(QString(), ui::TextStyle::of(13.5, 700, goalColor()));
    text->setObjectName(QStringLiteral("onboardingGoalLine"));
    text->setWordWrap(true);
    m_bannerText = text;
    line->addWidget(text, 1);
    m_banner = banner;
    box->addWidget(banner);
    box->addStretch(1);
    return body;
}

// --- step 4: allergies -----------------------------------------------------------------------

QWidget* DietOnboardingWizard::buildStepAllergies() {
    // Chips for the known allergens plus the "other" one, a free text field that exists only while
    // "other" is chosen, and a summary line that follows both.
    QWidget* body = onboardingColumn(10);
    QVBoxLayout* box = onboardingBox(body);
    box->addWidget(kit::lead(AppLang::t(QStringLiteral("Seleziona eventuali allergie o intolleranze. Se non ne hai, lascia vuoto e prosegui."))));
    auto* chips = new QWidget();
    auto* wrap = new WrapLayout(px(8), px(8), chips);
    // A local list, so adding the "other" entry leaves the shared table of allergens as it was.
    // The entry goes last and thus becomes the final chip.
    QStringList all = diet_targets::allergens();
    all << diet_targets::kOtherAllergy;
    for (const QString& a : all) {
        QWidget* chip = kit::chip(a, m_answers.allergies.contains(a), [this, a] {
            m_answers.toggleAllergy(a);
            // Building again is what adds or removes the free text field, because the check below
            // runs only while the step is built.
            rebuild();
        }, true);
        chip->setObjectName(QStringLiteral("onboardingAllergy"));
        chip->setProperty("chip", a);
        wrap->addWidget(chip);
    }
    box->addWidget(chips);
    if (m_answers.allergies.contains(diet_targets::kOtherAllergy)) {
        auto* other = new QWidget();
        auto* column = new QVBoxLayout(other);
        column->setContentsMargins(0, px(4), 0, 0);
        column->setSpacing(px(6));
        column->addWidget(kit::caption(AppLang::t(QStringLiteral("Specifica altre allergie/intolleranze"))));
        QLineEdit* field = meal_sheet::withSuffix(meal_sheet::field(QString(), m_answers.otherAllergies), QStringLiteral("es. Kiwi, Mandorle"));
        field->setObjectName(QStringLiteral("onboardingOtherAllergies"));
        connect(field, &QLineEdit::textChanged, this, [this](const QString& t) {
            // The typed text goes to the answers at once, so the summary line below can follow it
            // while the field keeps the focus.
            m_answers.otherAllergies = t;
            answered();
        });
        column->addWidget(field);
        m_otherAllergies = other;
        box->addWidget(other);
    }
    auto* summary = new meal_sheet::TapSurface({}, meal_sheet::TapLook{ClientColors::fg(0.04), Qt::transparent, 12, 1, false, false});
    auto* line = new QHBoxLayout(summary);
    line->setContentsMargins(px(12), px(10), px(12), px(10));
    line->setSpacing(px(10));
    line->addWidget(new AppGlyphIcon(AppIcons::health, 18, ClientColors::textSecondary()), 0, Qt::AlignVCenter);
    auto* text = ui::text(QString(), ui::TextStyle::of(13, 600, ClientColors::textPrimary()));
    text->setObjectName(QStringLiteral("onboardingAllergySummary"));
    text->setWordWrap(true);
    m_allergySummary = text;
    line->addWidget(text, 1);
    box->addWidget(summary);
    box->addStretch(1);
    return body;
}

// --- step 5: the summary ---------------------------------------------------------------------

QWidget* DietOnboardingWizard::buildStepSummary() {
    // Sets no live pointers. Its handlers change no answer, so the figures are read once, while
    // the step is built. They come from the same targetKcal(), proteinG(), carbsG() and fatG()
    // that _save() sends.
    QWidget* body = onboardingColumn(10);
    QVBoxLayout* box = onboardingBox(body);
    const diet_targets::DietAnswers& a = m_answers;
    QColor tint = AppColors::primary();
    // The accent tint is stronger on the dark theme, 0.14 against 0.08 on the light one.
    tint.setAlphaF(ClientColors::isLight() ? 0.08 : 0.14);
    QColor edge = AppColors::primary();
    edge.setAlphaF(0.35);
    auto* card = new meal_sheet::TapSurface({}, meal_sheet::TapLook{tint, edge, 18, 1, false, false});
    card->setObjectName(QStringLiteral("onboardingTargets"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(px(18), px(16), px(18), px(16));
    column->setSpacing(px(6));
    ui::TextStyle eyebrow = ui::TextStyle::of(10.5, 800, AppColors::primary());
    eyebrow.letterSpacing = 0.8;
    column->addWidget(ui::text(QStringLiteral("FABBISOGNO GIORNALIERO"), eyebrow));
    auto* figures = new QHBoxLayout();
    figures->setSpacing(px(6));
    auto* kcal = ui::text(QString::number(a.targetKcal()), dietHeadlineStyle(38).withColor(AppColors::primary()));
    kcal->setObjectName(QStringLiteral("onboardingTargetKcal"));
    figures->addWidget(kcal, 0, Qt::AlignBottom);
    figures->addWidget(ui::text(QStringLiteral("kcal"), ui::TextStyle::of(15, 800, AppColors::primary())), 0, Qt::AlignBottom);
    figures->addStretch(1);
    column->addLayout(figures);
    auto* method = ui::text(AppLang::tArgs(QStringLiteral("Calcolato con Mifflin-St Jeor · attività {a} · obiettivo {g}"),
                                           {{QStringLiteral("a"), a.activityLabel()}, {QStringLiteral("g"), AppLang::t(a.goalLabel())}}),
                            ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
    method->setObjectName(QStringLiteral("onboardingMethod"));
    method->setWordWrap(true);
    column->addWidget(method);
    box->addWidget(card);
    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(px(10));
    // Makes one tile of the macro row. The object name goes on the number's label and not on the
    // tile, so looking it up gives the gram value.
    const auto macroTile = [](const QString& name, int grams, const QString& label) {
        auto* tile = new meal_sheet::TapSurface({}, meal_sheet::TapLook{ClientColors::fg(0.04), ClientColors::fg(0.08), 14, 1, false, false});
        auto* c = new QVBoxLayout(tile);
        c->setContentsMargins(px(12), px(12), px(12), px(12));
        c->setSpacing(px(2));
        auto* figure = new QHBoxLayout();
        figure->setSpacing(px(2));
        auto* number = ui::text(QString::number(grams), ui::TextStyle::of(22, 800, AppColors::primary()));
        number->setObjectName(name);
        figure->addWidget(number, 0, Qt::AlignBottom);
        figure->addWidget(ui::text(QStringLiteral("g"), ui::TextStyle::of(13, 700, AppColors::primary())), 0, Qt::AlignBottom);
        figure->addStretch(1);
        c->addLayout(figure);
        c->addWidget(ui::text(label, ui::TextStyle::of(12, 600, ClientColors::textSecondary())));
        return tile;
    };
    tiles->addWidget(macroTile(QStringLiteral("onboardingProtein"), a.proteinG(), AppLang::t(QStringLiteral("Proteine"))), 1);
    tiles->addWidget(macroTile(QStringLiteral("onboardingCarbs"), a.carbsG(), AppLang::t(QStringLiteral("Carbo"))), 1);
    tiles->addWidget(macroTile(QStringLiteral("onboardingFat"), a.fatG(), AppLang::t(QStringLiteral("Grassi"))), 1);
    box->addLayout(tiles);
    box->addSpacing(px(6));
    box->addWidget(ui::text(AppLang::t(QStringLiteral("Riepilogo dati")), ui::TextStyle::of(15, 800, ClientColors::textPrimary())));
    // Decimals are cut, not rounded, so 178.9 shows as "178 cm". The clamp comes first because
    // converting a double beyond the 64-bit range to an integer is undefined; a million million is
    // far inside that range.
    const QString height = QString::number(qint64(std::trunc(std::clamp(a.height(), -1.0e12, 1.0e12)))) + QStringLiteral(" cm");
    box->addWidget(kit::recapRow(AppLang::t(QStringLiteral("Sesso")),
                                 a.sex == QLatin1String("M") ? AppLang::t(QStringLiteral("Uomo")) : AppLang::t(QStringLiteral("Donna"))));
    box->addWidget(kit::recapRow(AppLang::t(QStringLiteral("Età")),
                                 AppLang::tArgs(QStringLiteral("{n} anni"), {{QStringLiteral("n"), a.age()}})));
    box->addWidget(kit::recapRow(AppLang::t(QStringLiteral("Peso")), number_text::fixed(a.weight(), 1) + QStringLiteral(" kg")));
    box->addWidget(kit::recapRow(AppLang::t(QStringLiteral("Altezza")), height));
    box->addWidget(kit::recapRow(AppLang::t(QStringLiteral("Attività")), a.activityLabel()));
    box->addWidget(kit::recapRow(AppLang::t(QStringLiteral("Obiettivo")), AppLang::t(a.goalLabel())));
    box->addWidget(kit::recapRow(AppLang::t(QStringLiteral("Allergie")), a.allergiesString()));
    box->addSpacing(px(4));
    box->addWidget(kit::note(AppLang::t(QStringLiteral("Potrai sempre modificare i target dal menu della dieta."))));
    box->addStretch(1);
    return body;
}

// --- the live parts ---------------------------------------------------------------------------

void DietOnboardingWizard::refreshStep() {
    // Brings the visible step in line with the answers. It has one body for the six steps, and
    // buildStep() leaves null what the current step does not have, hence the checks.
    const diet_targets::DietAnswers& a = m_answers;
    if (m_ageLine) {
        m_ageLine->setVisible(a.age() > 0);
        m_ageLine->setText(AppLang::tArgs(QStringLiteral("Età calcolata: {n} anni"), {{QStringLiteral("n"), a.age()}}));
    }
    // Keeps "no problem" as an empty optional, so that it stays distinct from a message and is
    // never sent to the translation lookup.
    const auto translated = [](const std::optional<QString>& t) { return t ? std::optional<QString>(AppLang::t(*t)) : std::nullopt; };
    // These three calls have no check in front of them. On a step without the label the pointer
    // passed is null, so that case has to be handled inside kit::setReason().
    kit::setReason(m_weightReason, translated(a.weightProblem()));
    kit::setReason(m_heightReason, translated(a.heightProblem()));
    kit::setReason(m_goalReason, translated(a.weightGoalProblem()));
    const QColor color = goalColor();
    if (m_currentTile) m_currentTile->setText(onboardingKg(a.weight()));
    if (m_goalTile) {
        m_goalTile->setText(onboardingKg(a.weightGoal()));
        // The size and weight repeat those given in buildStepGoal(); if the two places differed,
        // the number would change its look on the first refresh.
        ui::TextStyle::of(20, 800, color).apply(m_goalTile);
    }
    if (m_chart) m_chart->setValues(a.weight(), a.weightGoal(), color);
    // One condition drives both the hint and the banner, so exactly one of them is visible.
    const bool hasGoal = a.goal().has_value();
    if (m_goalHint) m_goalHint->setVisible(!hasGoal);
    if (m_banner) {
        m_banner->setVisible(hasGoal);
        // Both start as the solid goal colour and differ in alpha alone, a faint fill inside a
        // clearer border.
        QColor fill = color, border = color;
        fill.setAlphaF(0.1);
        border.setAlphaF(0.45);
        static_cast<meal_sheet::TapSurface*>(m_banner.data())->setLook(meal_sheet::TapLook{fill, border, 12, 1, false, false});
        if (m_bannerIcon) m_bannerIcon->setColor(color);
    }
    if (m_bannerText) {
        // Without a goal the line is empty, and the banner around it has been hidden above.
        m_bannerText->setText(goalLine());
        ui::TextStyle::of(13.5, 700, color).apply(m_bannerText);
    }
    if (m_allergySummary) {
        // "Nessuna" is the text the answers give for no allergies. The comparison uses the
        // untranslated string, so it works in any app language. Another value, say "Lattosio",
        // becomes "Allergie: Lattosio".
        const QString s = a.allergiesString();
        m_allergySummary->setText(s == QLatin1String("Nessuna")
                                      ? AppLang::t(QStringLiteral("Nessuna allergia segnalata"))
                                      : AppLang::tArgs(QStringLiteral("Allergie: {a}"), {{QStringLiteral("a"), s}}));
    }
}

// --- saving ----------------------------------------------------------------------------------

namespace {

// (Outside the coroutine: its braced lists stay out of the coroutine frame.)
void onboardingErrorToast(QWidget* context, const QString& italian, const QString& error) {
    showAppToast(context, AppLang::tArgs(italian, {{QStringLiteral("e"), error}}), ToastOptions{.isError = true});
}

}  // namespace


// Sends the targets, the profile answers and the goal weight one after another. A failure in
// either of the first two ends the save and leaves the wizard open; the third may fail without
// undoing the rest. A new try after a failed profile request starts from the top, so the targets
// are sent again.
QCoro::Task<void> DietOnboardingWizard::_save() {
    // Check and flag come before the first suspension, so a second tap finds the flag already set.
    // Each path that keeps the wizard open has to clear it again.
    if (isSaving()) co_return;
    setSaving(true);
    // The wizard can be closed while a request is running. The flag is held through a shared
    // pointer in the coroutine itself, because a member could no longer be read once the object is
    // gone.
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    // Holding the shared pointer keeps the service alive across the requests, whatever happens to
    // its provider meanwhile.
    const std::shared_ptr<ClientService> service = c->read(clientServiceProvider);
    // A copy, so edits made during the requests cannot mix old and new values, and so the values
    // remain readable after the wizard is gone.
    const diet_targets::DietAnswers a = m_answers;
    const int kcal = a.targetKcal(), protein = a.proteinG(), carbs = a.carbsG(), fat = a.fatG();
    try {
        // The order here is energy, carbs, fat, protein, unlike the line that computes them. They
        // are four plain ints, so a swap would compile without a word.
        co_await service->selfAssignDiet(kcal, carbs, fat, protein);
    } catch (...) {
        // Taken inside the handler, where the current exception is still available. The liveness
        // check follows before anything uses this object.
        const QString e = apiErrorText(std::current_exception());
        if (!*alive) co_return;
        onboardingErrorToast(this, QStringLiteral("Errore salvataggio target: {e}. Riprova."), e);
        setSaving(false);
        co_return;
    }
    // There is no liveness check at this point, and the code uses nothing but locals until the
    // next one. Once the targets are stored, the profile is therefore sent even if the wizard was
    // closed in the meantime.
    ClientService::OnboardingAnswers answers;
    answers.fitnessGoal = a.fitnessGoalValue();
    answers.weight = a.weight();
    answers.heightCm = a.height();
    answers.gender = a.genderValue();
    answers.allergies = a.allergiesString();
    answers.activityLevel = a.activityLevel;
    answers.dateOfBirth = a.dateOfBirthValue();
    answers.occupationType = a.occupationType;
    answers.trainingType = a.trainingType;
    answers.sessionDurationMinutes = a.sessionMinutes;
    answers.dailyStepsBucket = a.stepsBucket;
    answers.trainingExperience = a.trainingExperience;
    try {
        co_await service->completeOnboarding(answers);
    } catch (...) {
        const QString e = apiErrorText(std::current_exception());
        if (!*alive) co_return;
        onboardingErrorToast(this, QStringLiteral("Errore salvataggio profilo: {e}. Riprova."), e);
        setSaving(false);
        co_return;
    }
    bool goalKept = true;
    const double goal = a.weightGoal();
    // Without a goal weight nothing is sent, and goalKept stays true, so no message appears
    // either.
    if (goal > 0) {
        try {
            co_await service->setWeightGoal(goal);
        } catch (...) {
            // The targets and the profile are already stored, so this failure is logged and
            // remembered instead of ending the save.
            goalKept = false;
            core::logLine(QStringLiteral("[Wizard] setWeightGoal failed: ") + http::errorTextForLog(std::current_exception()));
        }
    }
    if (!*alive) co_return;
    // Invalidated only after the requests, so that the next read fetches what was just saved.
    c->invalidate(clientDataProvider);
    c->invalidate(dietNotifierProvider);
    // Waits for the client data to load again before closing, so the screen underneath has the new
    // values. This suspends once more, which is why the flag is checked again afterwards.
    co_await core::settledRead(*c, clientDataProvider);
    if (!*alive) co_return;
    // Shown through the global toast, because this widget is about to close and could not carry
    // it.
    if (!goalKept) showAppToastGlobal(AppLang::t(QStringLiteral("Target salvati, ma il peso obiettivo non è stato salvato. Riprova dal profilo.")), true);
    finishWith(true);
}

QCoro::Task<bool> showDietBodyWizard(QWidget* context, core::ProviderContainer& container, std::optional<ClientProfile> profile) {
    core::ProviderContainer* c = &container;
    // The factory holds its own copy of the profile and a pointer to the container, which must
    // outlive the dialog. As a named local it stays in the coroutine's frame until the wizard has
    // closed.
    std::function<QWidget*()> build = [c, profile] { return new DietOnboardingWizard(*c, profile); };
    const bool saved = co_await presentDietWizardView(context, build);
    co_return saved;
}
