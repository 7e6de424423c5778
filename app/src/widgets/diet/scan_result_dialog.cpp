/*
 * Builds an editable form from a map of scan values, rescales its four numbers when the portion
 * text changes, and logs the corrected meal. The constructor first settles the base numbers, the
 * grams they refer to and the meal slot, then creates the fields, so canRecalc() is final before
 * the portion row is built or left out. After that the line edits hold the state that counts:
 * _recalcFromPortion() overwrites the number fields, and _submit() reads them back together with
 * m_type, which the dropdown keeps current. The dialog ends through OverlayRoute::pop, with true
 * after a successful log and false from the close and cancel buttons.
 */
#include "widgets/diet/scan_result_dialog.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/client_profile.h"
#include "models/meal_plan.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/diet_notifier.h"
#include "providers/food_search.h"
#include "utils/scan_numbers.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_toast.h"
#include "widgets/diet/meal_sheet_kit.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

// "food" wins over "name". A null value counts as missing, but an empty string does not, so "?"
// appears only when both keys are missing or null.
QString scanItemName(const QJsonObject& item) {
    for (const char* key : {"food", "name"}) {
        const QJsonValue v = item.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull()) return json::textOf(v);
    }
    return QStringLiteral("?");
}

// The coloured dot and word of how sure the analysis is.
QWidget* confidenceBadge(const QString& confidence) {
    QColor color;
    QString label;
    // Any word other than "high" or "medium", the empty string included, ends in the red branch.
    if (confidence == QLatin1String("high")) {
        color = QColor(0xFF22C55E);
        label = AppLang::t(QStringLiteral("Affidabile"));
    } else if (confidence == QLatin1String("medium")) {
        color = AppColors::primary();
        label = AppLang::t(QStringLiteral("Da verificare"));
    } else {
        color = QColor(0xFFEF4444);
        label = AppLang::t(QStringLiteral("Incerto"));
    }
    auto* badge = new QWidget();
    badge->setObjectName(QStringLiteral("scanConfidence"));
    badge->setProperty("label", label);
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(px(8), px(3), px(10), px(3));
    row->setSpacing(px(6));
    row->addWidget(ui::dot(7, color));
    row->addWidget(ui::text(label, ui::TextStyle::of(11.5, 800, color)));
    // The background is the text's own colour at 12 % opacity. It has to be written as HexArgb,
    // because the plain colour name drops the alpha and would put the label on a solid patch of
    // its own colour.
    QColor tint = color;
    tint.setAlphaF(0.12);
    badge->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector limits the background to the badge itself, so the dot and the label inside
    // do not get a second tint.
    badge->setStyleSheet(QStringLiteral("#scanConfidence { background: %1; border-radius: %2px; }")
                             .arg(tint.name(QColor::HexArgb))
                             .arg(px(10)));
    return badge;
}

// A portion that is present decides alone: portion_grams is read only when portion is missing or
// null, not when the portion text yields no grams.
double itemGrams(const QJsonObject& item) {
    const QJsonValue portion = item.value(QLatin1String("portion"));
    if (!portion.isUndefined() && !portion.isNull()) return gramsFromText(json::textOf(portion));
    const QJsonValue grams = item.value(QLatin1String("portion_grams"));
    if (!grams.isUndefined() && !grams.isNull()) return gramsFromText(json::textOf(grams));
    return 0;
}

}  // namespace

// Hours are decimal, so 10.5 stands for 10:30.
double ScanResultDialog::canonicalHour(const QString& key) {
    static const QList<std::pair<QString, double>> hours{
        {QStringLiteral("colazione"), 8},     {QStringLiteral("spuntino_mattina"), 10.5},   {QStringLiteral("pre_pranzo"), 12},
        {QStringLiteral("pranzo"), 13},       {QStringLiteral("pre_merenda"), 16},          {QStringLiteral("spuntino_pomeriggio"), 17},
        {QStringLiteral("cena"), 20},         {QStringLiteral("spuntino_sera"), 22}};
    for (const auto& [k, h] : hours)
        if (k == key) return h;
    return 13;
}

// Keeps the smallest distance seen so far; the strict comparison is what lets the earlier slot win
// a tie. With pranzo (13) and spuntino_pomeriggio (17), 14.5 gives distances 1.5 and 2.5 and picks
// pranzo, and 15.0 gives 2 and 2 and still picks pranzo. The distance does not wrap at midnight:
// 0.5 is 7.5 away from colazione and 19.5 from cena. An empty list returns an empty string.
QString ScanResultDialog::slotForTime(const QStringList& keys, double hours) {
    QString best;
    double bestDistance = 1e9;
    for (const QString& k : keys) {
        const double d = std::abs(canonicalHour(k) - hours);
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

// The tests are case-sensitive substring searches run from top to bottom, so a source that
// contains two of the words gets the label of the upper one. Text that matches none, such as the
// constructor's default "AI", gets the general label at the end.
QString ScanResultDialog::sourceLabel(const QString& source) {
    if (source.contains(QLatin1String("gemini"))) return QStringLiteral("AI Vision (Gemini)");
    if (source.contains(QLatin1String("groq"))) return QStringLiteral("AI Vision (Groq)");
    if (source.contains(QLatin1String("barcode")) || source.contains(QLatin1String("Barcode"))) return QStringLiteral("Open Food Facts");
    if (source.contains(QLatin1String("openfoodfacts"))) return QStringLiteral("Open Food Facts");
    if (source.contains(QLatin1String("nutritionix"))) return QStringLiteral("Nutritionix");
    if (source.contains(QLatin1String("usda"))) return QStringLiteral("USDA Database");
    return QStringLiteral("AI Vision");
}

// Keeps the order of m_slots, on which slotForTime() relies to settle ties.
QStringList ScanResultDialog::slotKeys() const {
    QStringList keys;
    for (const auto& s : m_slots) keys << s.first;
    return keys;
}

ScanResultDialog::ScanResultDialog(core::ProviderContainer& container, const QVariantMap& values, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("scanResultDialog"));
    setMinimumWidth(px(400));
    setMaximumWidth(px(440));
    const QString name = values.value(QStringLiteral("name")).toString();
    // A missing key yields an invalid QVariant, whose toInt() is 0, so an incomplete map shows
    // zeros in the fields.
    m_baseCals = values.value(QStringLiteral("calories")).toInt();
    m_basePro = values.value(QStringLiteral("protein")).toInt();
    m_baseCarbs = values.value(QStringLiteral("carbs")).toInt();
    m_baseFat = values.value(QStringLiteral("fat")).toInt();
    // The default applies only when the key is absent. An empty string under "confidence" is
    // passed on as it is and gets the red badge.
    const QString confidence = values.value(QStringLiteral("confidence"), QStringLiteral("medium")).toString();
    const QString source = values.value(QStringLiteral("source"), QStringLiteral("AI")).toString();
    m_items = QJsonArray::fromVariantList(values.value(QStringLiteral("items")).toList());
    const QVariantMap per100 = values.value(QStringLiteral("per_100g")).toMap();
    // An empty map must leave m_per100 unset. canRecalc() and _recalcFromPortion() only ask
    // whether it is there, so an empty object would win over m_baseGrams and turn the four numbers
    // into 0.
    if (!per100.isEmpty()) m_per100 = QJsonObject::fromVariantMap(per100);
    const QString portion = values.value(QStringLiteral("portion")).toString();

    // The grams the numbers refer to: the portion, else the items' portions.
    m_baseGrams = gramsFromText(portion);
    // Items of 150 g and 80 g give a base of 230 g. Entries that are not objects are skipped. If
    // the sum is 0 too and there are no per-100 g values, canRecalc() is false and the form has no
    // portion row.
    if (m_baseGrams <= 0 && !m_items.isEmpty()) {
        double sum = 0;
        for (const QJsonValue& v : m_items)
            if (v.isObject()) sum += itemGrams(v.toObject());
        m_baseGrams = sum;
    }
    std::optional<QString> frequency;
    const core::AsyncValue<ClientProfile> profile = container.read(clientDataProvider);
    // The profile is looked at once, while the dialog is being built. Without a value at that
    // moment the frequency stays empty and mealsPerDay() decides without it; the slots do not
    // change afterwards.
    if (profile.hasValue()) frequency = profile.value().mealFrequency;
    for (const meal_plan::SlotChoice& s : meal_plan::slotsForFrequency(meal_plan::mealsPerDay(frequency))) m_slots.append({s.key, s.label});
    const QTime now = core::Clock::instance().now().time();
    // The time goes in as decimal hours, 13:30 as 13.5. This needs m_slots to be filled already.
    m_type = slotForTime(slotKeys(), now.hour() + now.minute() / 60.0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(22), px(18), px(22), px(18));
    column->setSpacing(0);
    auto* subtitle = ui::text(AppLang::t(QStringLiteral("Analizzato via {s}")).replace(QStringLiteral("{s}"), sourceLabel(source)),
                              ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
    subtitle->setObjectName(QStringLiteral("scanSource"));
    auto* head = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    titles->setSpacing(px(3));
    titles->addWidget(ui::text(AppLang::t(QStringLiteral("Pasto scansionato")), ui::TextStyle::of(18, 800, ClientColors::textPrimary())));
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);
    head->addWidget(confidenceBadge(confidence), 0, Qt::AlignTop);
    // Closing stays possible while a log is running, which is why _submit() checks after its wait
    // whether the dialog still exists.
    auto* close = new AppCloseButton([this] { OverlayRoute::pop(this, QVariant(false)); });
    close->setObjectName(QStringLiteral("scanClose"));
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);
    column->addSpacing(px(14));

    auto* body = new QWidget();
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(px(12));
    if (!m_items.isEmpty()) {
        auto* itemsBox = new QWidget();
        auto* itemsColumn = new QVBoxLayout(itemsBox);
        itemsColumn->setContentsMargins(0, 0, 0, 0);
        itemsColumn->setSpacing(px(4));
        auto* rows = new QWidget();
        rows->setObjectName(QStringLiteral("scanItems"));
        auto* rowsBox = new QVBoxLayout(rows);
        rowsBox->setContentsMargins(px(6), 0, px(6), 0);
        rowsBox->setSpacing(px(4));
        for (const QJsonValue& v : m_items) {
            // An entry that is not an object becomes an empty one here and is listed as "?" with
            // "?g", although the gram sum above skipped it. The grams shown come from
            // portion_grams alone, while itemGrams() prefers portion.
            const QJsonObject item = v.toObject();
            const QJsonValue grams = item.value(QLatin1String("portion_grams"));
            QJsonValue kcal = item.value(QLatin1String("kcal"));
            if (kcal.isUndefined() || kcal.isNull()) kcal = item.value(QLatin1String("cals"));
            auto* line = new QHBoxLayout();
            line->addWidget(ui::text(QStringLiteral("• ") + scanItemName(item) + QStringLiteral(" — ") +
                                         (grams.isUndefined() || grams.isNull() ? QStringLiteral("?") : json::textOf(grams)) +
                                         QStringLiteral("g"),
                                     ui::TextStyle::of(12.5, 500, ClientColors::textPrimary())),
                            1);
            line->addWidget(ui::text(QString::number(scanNumber(kcal)) + QStringLiteral(" kcal"),
                                     ui::TextStyle::of(12.5, 700, ClientColors::textSecondary())));
            rowsBox->addLayout(line);
        }
        // Matches the initial m_itemsExpanded of false. An explicit hide() also keeps the rows
        // hidden when the dialog itself is shown.
        rows->hide();
        auto* toggle = new AppActionButton(QString::number(m_items.size()) + QStringLiteral(" alimenti rilevati"), {});
        toggle->setObjectName(QStringLiteral("scanItemsToggle"));
        toggle->setIcon(AppIcons::chevronDown);
        toggle->setOnPressed([this, rows, toggle] {
            m_itemsExpanded = !m_itemsExpanded;
            rows->setVisible(m_itemsExpanded);
            toggle->setIcon(m_itemsExpanded ? AppIcons::chevronUp : AppIcons::chevronDown);
        });
        itemsColumn->addWidget(toggle);
        itemsColumn->addWidget(rows);
        form->addWidget(itemsBox);
    }

    m_nameC = meal_sheet::field(QString(), name);
    m_nameC->setObjectName(QStringLiteral("scanName"));
    m_nameMissing = meal_sheet::nameMissingMark();
    auto* nameBox = new QVBoxLayout();
    nameBox->setSpacing(px(4));
    nameBox->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Nome Pasto")), m_nameC));
    nameBox->addWidget(m_nameMissing);
    form->addLayout(nameBox);
    // textEdited fires for typing but not for setText(), so the mark that _submit() sets goes away
    // with the user's first change to the name.
    connect(m_nameC, &QLineEdit::textEdited, this, [this] { meal_sheet::showNameMissing(m_nameC, m_nameMissing, false); });

    QList<AppDropdownItem> items;
    for (const auto& s : m_slots) items.append({s.first, s.second});
    // m_type holds the slot preselected above until the user picks another; _submit() reads it
    // from there and not from the dropdown.
    auto* type = new AppDropdown(m_type, items, [this](const QVariant& v) { m_type = v.toString(); });
    type->setObjectName(QStringLiteral("scanMealType"));
    form->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Tipo Pasto")), type));

    // Without this row m_portionC stays null, which _recalcFromPortion() checks for.
    if (canRecalc()) {
        m_portionC = meal_sheet::field(QString(), portion);
        m_portionC->setObjectName(QStringLiteral("scanPortion"));
        // Connected only after the field has its initial text. The number fields are still null at
        // this point and _recalcFromPortion() writes to them, and the scanned numbers should first
        // appear as they came in.
        connect(m_portionC, &QLineEdit::textChanged, this, [this] { _recalcFromPortion(); });
        // Gives a way back after the numbers were edited by hand: the portion text has not changed
        // then, so textChanged would not fire.
        auto* recalc = new AppActionIconButton(AppIcons::redo, [this] { _recalcFromPortion(); });
        recalc->setObjectName(QStringLiteral("scanRecalc"));
        recalc->setTip(AppLang::t(QStringLiteral("Ricalcola")));
        auto* portionRow = new QHBoxLayout();
        portionRow->setSpacing(px(8));
        portionRow->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Porzione (g)")), m_portionC), 1);
        portionRow->addWidget(recalc, 0, Qt::AlignBottom);
        form->addLayout(portionRow);
    }
    const auto numberField = [](int value, const QString& objectName) {
        QLineEdit* f = meal_sheet::field(QString(), QString::number(value));
        f->setObjectName(objectName);
        // This is only a hint for on-screen keyboards and rejects no text, so _submit() has to
        // parse the fields with a fallback.
        f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        return f;
    };
    m_calsC = numberField(m_baseCals, QStringLiteral("scanCalories"));
    m_proC = numberField(m_basePro, QStringLiteral("scanProtein"));
    m_carbsC = numberField(m_baseCarbs, QStringLiteral("scanCarbs"));
    m_fatC = numberField(m_baseFat, QStringLiteral("scanFat"));
    auto* first = new QHBoxLayout();
    first->setSpacing(px(10));
    first->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Calorie")), m_calsC), 1);
    first->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Proteine (g)")), m_proC), 1);
    form->addLayout(first);
    auto* second = new QHBoxLayout();
    second->setSpacing(px(10));
    second->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Carboidrati (g)")), m_carbsC), 1);
    second->addWidget(meal_sheet::labelled(AppLang::t(QStringLiteral("Grassi (g)")), m_fatC), 1);
    form->addLayout(second);
    form->addStretch(1);
    column->addWidget(meal_sheet::scroll(body, QStringLiteral("scanBody")), 1);
    column->addSpacing(px(16));

    auto* footer = new QHBoxLayout();
    footer->setSpacing(px(10));
    auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [this] { OverlayRoute::pop(this, QVariant(false)); });
    cancel->setObjectName(QStringLiteral("scanCancel"));
    // The button's callback is an ordinary function and cannot await the task, so the task is
    // started detached.
    m_register = new AppActionButton(AppLang::t(QStringLiteral("Registra")), [this] { platform::runDetached(_submit()); },
                                     AppActionVariant::primary);
    m_register->setObjectName(QStringLiteral("scanRegister"));
    footer->addStretch(1);
    footer->addWidget(cancel);
    footer->addWidget(m_register);
    column->addLayout(footer);
    // The minimum height is 560 scaled px or 86 % of the window, whichever is less. At scale 1 a
    // window 600 px high gives 516, while one of 760 px would allow 653 and so gives 560.
    const int window = parent && parent->window() ? parent->window()->height() : px(760);
    setMinimumHeight(std::min(px(560), int(window * 0.86)));
}

// Scales from the stored base values and not from the fields, so repeated changes do not pile up
// rounding errors, but numbers typed by hand are overwritten. Per-100 g values take precedence:
// 250 kcal per 100 g at 150 g gives 250 * 1.5 = 375. Otherwise the base grams count: 400 kcal for
// 200 g at 150 g gives 400 * 0.75 = 300.
void ScanResultDialog::_recalcFromPortion() {
    if (!m_portionC) return;
    const double grams = gramsFromText(m_portionC->text());
    // While the portion is being retyped the text may hold no grams for a moment; the last numbers
    // then stay in place instead of dropping to 0.
    if (grams <= 0) return;
    int cals, pro, carbs, fat;
    if (m_per100) {
        const double factor = grams / 100.0;
        const auto per = [&](const char* key) { return food_search::roundHalfAway(m_per100->value(QLatin1String(key)).toDouble() * factor); };
        cals = per("cals");
        pro = per("protein");
        carbs = per("carbs");
        fat = per("fat");
    } else if (m_baseGrams > 0) {
        const double factor = grams / m_baseGrams;
        cals = food_search::roundHalfAway(m_baseCals * factor);
        pro = food_search::roundHalfAway(m_basePro * factor);
        carbs = food_search::roundHalfAway(m_baseCarbs * factor);
        fat = food_search::roundHalfAway(m_baseFat * factor);
    } else {
        return;
    }
    m_calsC->setText(QString::number(cals));
    m_proC->setText(QString::number(pro));
    m_carbsC->setText(QString::number(carbs));
    m_fatC->setText(QString::number(fat));
}

QCoro::Task<void> ScanResultDialog::_submit() {
    // The button is disabled during a log as well, but this flag also covers calls that do not
    // come through the button.
    if (m_submitting) co_return;
    const QString name = m_nameC->text().trimmed();
    if (name.isEmpty()) {
        meal_sheet::showNameMissing(m_nameC, m_nameMissing, true);
        co_return;
    }
    // Set after the name check, so that an empty name leaves the button usable, and before the
    // co_await, so that a second call made during the wait returns at once.
    m_submitting = true;
    m_register->setLabel(AppLang::t(QStringLiteral("Registro…")));
    m_register->setEnabledOverride(false);
    // Everything the log needs is copied out of the widgets before the coroutine suspends, as the
    // fields may be gone when it resumes. Text that is not a whole number counts as 0.
    const QString type = m_type;
    const int cals = meal_sheet::wholeOr(m_calsC->text(), 0);
    const int pro = meal_sheet::wholeOr(m_proC->text(), 0);
    const int carbs = meal_sheet::wholeOr(m_carbsC->text(), 0);
    const int fat = meal_sheet::wholeOr(m_fatC->text(), 0);
    core::ProviderContainer* c = &m_container;
    // Turns null when the dialog is destroyed. The container is only referenced, so it has to
    // outlive the running log.
    QPointer<ScanResultDialog> self(this);
    // The dialog stays, with what was corrected in it, until the log is done:
    // a failure leaves it open to try again.
    DietNotifier& notifier = c->notifier(dietNotifierProvider);
    // From here on neither this nor a member may be touched until self has been checked. An empty
    // id means that the log failed.
    const std::optional<int> id = co_await notifier.logMeal(name, type, cals, pro, carbs, fat);
    const QString failed = AppLang::t(QStringLiteral("Pasto non salvato. Riprova."));
    // The dialog was closed during the wait. Only a failure is worth telling then, and it needs
    // the global toast, because there is no dialog left to attach one to.
    if (!self) {
        if (!id) showAppToastGlobal(failed, true);
        co_return;
    }
    if (id) {
        // m_submitting stays true on this path, so no second log can start while the dialog is
        // closing.
        OverlayRoute::pop(self, QVariant(true));
        co_return;
    }
    // Undoes the three changes made before the wait and leaves the fields alone, so pressing the
    // button again sends the same corrected values.
    m_submitting = false;
    m_register->setLabel(AppLang::t(QStringLiteral("Registra")));
    m_register->setEnabledOverride(true);
    showAppToast(this, failed, ToastOptions::errorIf(true));
}
