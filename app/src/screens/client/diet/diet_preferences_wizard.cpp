/*
 * Builds the four preference steps from one answers object, m_prefs, and sends those answers to
 * the server from the last step. The controls write straight into m_prefs, so moving between steps
 * or rebuilding one loses nothing. A taste chip rebuilds its step, because a text field comes and
 * goes with one of the chips, while typing, the dropdown and the slider just ask for a refresh and
 * stay in place. A failed save leaves the wizard open with its answers, and a successful one
 * closes it after the profile has been read again.
 */
#include "screens/client/diet/diet_preferences_wizard.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_menu.h"
#include "widgets/app_toast.h"
#include "widgets/diet/diet_slider.h"
#include "widgets/diet/diet_surfaces.h"
#include "widgets/diet/meal_sheet_kit.h"
#include "widgets/layout.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kit = diet_wizard_kit;

namespace {

// The padded column that each step fills. The steps cast its layout() to QVBoxLayout without a
// check, so the kind of layout made here cannot change alone.
QWidget* preferencesColumn() {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(px(20), px(6), px(20), px(18));
    column->setSpacing(px(10));
    return body;
}

}  // namespace

DietPreferencesWizard::DietPreferencesWizard(core::ProviderContainer& container, std::optional<ClientProfile> profile, QWidget* parent)
    : DietStepWizard(container, 4, QStringLiteral("dietPreferencesWizard"), parent) {
    // Without a profile m_prefs keeps its default answers.
    if (profile) m_prefs = diet_targets::DietPreferences::fromProfile(*profile);
    // The first build belongs here and not in the base constructor: virtual calls made there would
    // not reach this class's buildStep(), and m_prefs would not be filled yet.
    rebuild();
}

QString DietPreferencesWizard::stepTitle(int step) const {
    static const char* const titles[] = {"Le tue preferenze di gusto", "Quanti pasti al giorno", "Quanto tempo in cucina",
                                         "Riepilogo preferenze"};
    // The clamp keeps the index inside the four titles: step -1 gives the first and step 7 the
    // last.
    return AppLang::t(QString::fromUtf8(titles[std::clamp(step, 0, 3)]));
}

QString DietPreferencesWizard::nextLabel(int step) const {
    return step < 3 ? AppLang::t(QStringLiteral("Avanti")) : AppLang::t(QStringLiteral("Salva preferenze"));
}

// The meals step (index 1) is the one that can hold the client back, until a number is chosen. No
// taste at all is a valid answer, and the cooking time has a value from the start.
bool DietPreferencesWizard::canGoNext(int step) const { return step != 1 || m_prefs.mealsPerDay.has_value(); }

// finish() cannot wait, so the save runs detached and reports its own failure with a toast.
void DietPreferencesWizard::finish() { platform::runDetached(_save()); }

QWidget* DietPreferencesWizard::buildStep(int step) {
    // Dropped before any step is built, so that refreshStep() does not write into the label of a
    // page being replaced. The cooking step sets it again; on the other steps it stays null.
    m_minutesLabel = nullptr;
    switch (step) {
    case 0:
        return buildStepTastes();
    case 1:
        return buildStepFrequency();
    case 2:
        return buildStepCookingTime();
    default:
        return buildStepRecap();
    }
}

QWidget* DietPreferencesWizard::buildStepTastes() {
    QWidget* body = preferencesColumn();
    auto* box = static_cast<QVBoxLayout*>(body->layout());
    box->addWidget(kit::lead(AppLang::t(QStringLiteral("Cosa preferisci mangiare? Seleziona uno o più gusti."))));
    auto* chips = new QWidget();
    auto* wrap = new WrapLayout(px(8), px(8), chips);
    QStringList all = diet_targets::tasteLabels();
    all << diet_targets::kOtherTaste;
    for (const QString& t : all) {
        QWidget* chip = kit::chip(t, m_prefs.tastes.contains(t), [this, t] {
            m_prefs.toggleTaste(t);
            // A rebuild, not a refresh: choosing or leaving "Altro" adds or removes the text field
            // below the chips.
            rebuild();
        }, true);
        chip->setObjectName(QStringLiteral("preferencesTaste"));
        chip->setProperty("chip", t);
        wrap->addWidget(chip);
    }
    box->addWidget(chips);
    // The field starts from m_prefs.otherTaste, which follows each keystroke, so the rebuild
    // caused by another chip brings the typed text back.
    if (m_prefs.tastes.contains(diet_targets::kOtherTaste)) {
        box->addWidget(kit::caption(AppLang::t(QStringLiteral("Specifica altre preferenze"))));
        QLineEdit* field = meal_sheet::withSuffix(meal_sheet::field(QString(), m_prefs.otherTaste), QStringLiteral("es. Mediterraneo, Asiatico"));
        field->setObjectName(QStringLiteral("preferencesOtherTaste"));
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_prefs.otherTaste = text;
            // A rebuild here would replace the field while it is being typed in, and the cursor
            // and focus would go with it.
            refresh();
        });
        box->addWidget(field);
    }
    box->addStretch(1);
    return body;
}

QWidget* DietPreferencesWizard::buildStepFrequency() {
    QWidget* body = preferencesColumn();
    auto* box = static_cast<QVBoxLayout*>(body->layout());
    box->addWidget(kit::lead(AppLang::t(QStringLiteral("Quanti pasti fai in una giornata?"))));
    QList<AppDropdownItem> items;
    for (int n = 1; n <= 8; ++n) items.append({n, QString::number(n)});
    // A stored number outside 1..8 stays shown as it is.
    if (m_prefs.mealsPerDay && (*m_prefs.mealsPerDay < 1 || *m_prefs.mealsPerDay > 8))
        items.append({*m_prefs.mealsPerDay, QString::number(*m_prefs.mealsPerDay)});
    // With no answer yet the value is an invalid QVariant, which matches none of the numbers, so
    // no choice is made on the client's behalf.
    auto* dropdown = new AppDropdown(m_prefs.mealsPerDay ? QVariant(*m_prefs.mealsPerDay) : QVariant(), items, [this](const QVariant& v) {
        m_prefs.mealsPerDay = v.toInt();
        refresh();
    });
    dropdown->setObjectName(QStringLiteral("preferencesMeals"));
    dropdown->setHint(AppLang::t(QStringLiteral("Seleziona numero")));
    box->addWidget(dropdown);
    box->addStretch(1);
    return body;
}

QWidget* DietPreferencesWizard::buildStepCookingTime() {
    QWidget* body = preferencesColumn();
    auto* box = static_cast<QVBoxLayout*>(body->layout());
    box->addWidget(kit::lead(AppLang::t(QStringLiteral("Quanti minuti al giorno puoi dedicare a cucinare? ")) +
                             AppLang::t(QStringLiteral("Trascina la barra verso l'alto o verso il basso."))));
    auto* row = new QHBoxLayout();
    row->setSpacing(px(16));
    auto* ticks = new QVBoxLayout();
    ticks->setSpacing(0);
    const QStringList labels{QStringLiteral("120+ min"), QStringLiteral("90 min"), QStringLiteral("60 min"), QStringLiteral("30 min"),
                             QStringLiteral("5 min")};
    // A stretch between neighbours, and none at the ends, puts the first label at the top, the
    // last at the bottom and the rest at even distances.
    for (int i = 0; i < labels.size(); ++i) {
        if (i > 0) ticks->addStretch(1);
        ticks->addWidget(ui::text(labels.at(i), ui::TextStyle::of(12, 600, ClientColors::textTertiary())), 0, Qt::AlignRight);
    }
    auto* tickBox = new QWidget();
    tickBox->setLayout(ticks);
    // The same height as the slider below, so that the labels run along its whole length. Change
    // the two together.
    tickBox->setFixedHeight(px(320));
    row->addWidget(tickBox);
    DietSlider::Options o;
    o.minimum = 5;
    o.maximum = 120;
    // 120 - 5 = 115 minutes over 23 divisions gives steps of 5 minutes. A new minimum or maximum
    // needs a new count here to keep that step.
    o.divisions = 23;
    o.value = m_prefs.cookingMinutes;
    o.color = AppColors::primary();
    o.vertical = true;
    o.onChanged = [this](double v) {
        m_prefs.cookingMinutes = v;
        refresh();
    };
    auto* slider = new DietSlider(o);
    slider->setObjectName(QStringLiteral("preferencesCooking"));
    slider->setFixedHeight(px(320));
    row->addWidget(slider);
    auto* figure = new QVBoxLayout();
    figure->addStretch(1);
    // Made empty: refreshStep() writes the figure through m_minutesLabel, both at first and while
    // the slider moves.
    auto* minutes = ui::text(QString(), ui::TextStyle::of(40, 900, AppColors::primary()));
    minutes->setObjectName(QStringLiteral("preferencesMinutes"));
    m_minutesLabel = minutes;
    figure->addWidget(minutes);
    figure->addWidget(ui::text(AppLang::t(QStringLiteral("minuti / giorno")), ui::TextStyle::of(13, 600, ClientColors::textSecondary())));
    figure->addStretch(1);
    row->addLayout(figure, 1);
    box->addLayout(row);
    box->addStretch(1);
    return body;
}

QWidget* DietPreferencesWizard::buildStepRecap() {
    QWidget* body = preferencesColumn();
    auto* box = static_cast<QVBoxLayout*>(body->layout());
    box->addWidget(ui::text(AppLang::t(QStringLiteral("Riepilogo preferenze")), ui::TextStyle::of(15, 800, ClientColors::textPrimary())));
    box->addWidget(kit::recapRow(AppLang::t(QStringLiteral("Gusti preferiti")),
                                 m_prefs.tastesString(AppLang::t(QStringLiteral("Nessuna preferenza")))));
    box->addWidget(kit::recapRow(AppLang::t(QStringLiteral("Pasti al giorno")),
                                 m_prefs.mealsPerDay ? QString::number(*m_prefs.mealsPerDay) : QStringLiteral("-")));
    box->addWidget(kit::recapRow(AppLang::t(QStringLiteral("Tempo in cucina")),
                                 m_prefs.cookingMinutesLabel() + AppLang::t(QStringLiteral(" min / giorno"))));
    box->addSpacing(px(6));
    box->addWidget(kit::note(AppLang::t(QStringLiteral("Useremo queste preferenze per generare ricette e suggerimenti su misura."))));
    box->addStretch(1);
    return body;
}

void DietPreferencesWizard::refreshStep() {
    if (m_minutesLabel) m_minutesLabel->setText(m_prefs.cookingMinutesLabel());
}

namespace {

// (Outside the coroutine: its braced list stays out of the coroutine frame.)
QString preferencesSaveError(const QString& error) {
    return AppLang::tArgs(QStringLiteral("Errore salvataggio preferenze: {e}"), {{QStringLiteral("e"), error}});
}

}  // namespace

QCoro::Task<void> DietPreferencesWizard::_save() {
    // A second tap while the request runs must not send the answers twice.
    if (isSaving()) co_return;
    setSaving(true);
    // The wizard can be destroyed during a wait. The copied flag and the container pointer live in
    // the coroutine, so both can be used without touching members.
    const std::shared_ptr<bool> alive = m_alive;
    core::ProviderContainer* c = &m_container;
    const std::shared_ptr<ClientService> service = c->read(clientServiceProvider);
    ClientService::OnboardingAnswers answers;
    // The same call as in the recap, so what is sent is what the client has just read there.
    answers.tastePreferences = m_prefs.tastesString(AppLang::t(QStringLiteral("Nessuna preferenza")));
    if (m_prefs.mealsPerDay) answers.mealFrequency = QString::number(*m_prefs.mealsPerDay);
    answers.cookingTimeMinutes = m_prefs.cookingMinutesSent();
    try {
        co_await service->completeOnboarding(answers);
    } catch (...) {
        const QString e = apiErrorText(std::current_exception());
        if (!*alive) co_return;
        showAppToast(this, preferencesSaveError(e));
        // Clearing the saving state lets the button work again, since the check at the top would
        // otherwise turn a new attempt away.
        setSaving(false);
        co_return;
    }
    if (!*alive) co_return;
    // The profile is marked stale and waited for before closing, so the page underneath does not
    // come back with the old answers.
    c->invalidate(clientDataProvider);
    co_await core::settledRead(*c, clientDataProvider);
    if (!*alive) co_return;
    finishWith(true);
}

QCoro::Task<bool> showDietPreferencesWizard(QWidget* context, core::ProviderContainer& container, std::optional<ClientProfile> profile) {
    core::ProviderContainer* c = &container;
    // The lambda owns a copy of the profile, so it does not matter when the view is built.
    std::function<QWidget*()> build = [c, profile] { return new DietPreferencesWizard(*c, profile); };
    const bool saved = co_await presentDietWizardView(context, build);
    co_return saved;
}
