/*
 * Fills a form from a client's JSON record and turns the edited form back into a JSON body. Two
 * static tables, choices() and inputs(), drive the reading of the record, the controls and the
 * label named in a refusal. The sheet's constructor copies the record into m_values before it
 * builds a control, and each control writes its edits straight back there. save() therefore reads
 * m_values, not the widgets, passes it through bodyOf and calls either onRefused or onSave.
 */
#include "screens/nutritionist/nutritionist_health_profile.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "screens/nutritionist/nutritionist_dashboard_rules.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace health_profile {

// Built on the first call and kept until the program ends, so pointers into the list, such as the
// constructor's spec, stay valid. A value has its label only together with its key: "sedentary" is
// "Sedentary" under activity_level but "Desk Job" under occupation_type.
const QList<Choice>& choices() {
    static const QList<Choice> all{
        {"gender", "Gender", {{"", "—"}, {"male", "Male"}, {"female", "Female"}, {"other", "Other"}}},
        {"activity_level",
         "Activity Level",
         {{"", "—"}, {"sedentary", "Sedentary"}, {"light", "Lightly Active"}, {"moderate", "Moderately Active"}, {"active", "Active"},
          {"very_active", "Very Active"}}},
        {"meal_frequency",
         "Meal Frequency",
         {{"", "—"}, {"3_meals", "3 Meals"}, {"5_small", "5 Small Meals"}, {"intermittent_fasting", "Intermittent Fasting"}, {"custom", "Custom"}}},
        {"food_preferences",
         "Food Preferences",
         {{"", "—"}, {"none", "No Restrictions"}, {"vegan", "Vegan"}, {"vegetarian", "Vegetarian"}, {"halal", "Halal"}, {"kosher", "Kosher"},
          {"other", "Other"}}},
        {"occupation_type", "Occupation", {{"", "—"}, {"sedentary", "Desk Job"}, {"light_physical", "Light Physical"}, {"heavy_physical", "Heavy Physical"}}},
    };
    return all;
}

// These keys, those of choices() and the list in bodyOf have to agree: six inputs and five
// drop-downs make its eleven keys. A key missing from bodyOf could be shown and edited but would
// not be sent. The number flag only sets the keyboard hint in the sheet; bodyOf picks the numbers
// by key.
const QList<Input>& inputs() {
    static const QList<Input> all{{"height_cm", "Height (cm)", true},
                                  {"date_of_birth", "Date of Birth", false},
                                  {"allergies", "Allergies / Intolerances", false},
                                  {"medical_conditions", "Medical Conditions", false},
                                  {"supplements", "Supplements", false},
                                  {"sleep_hours", "Sleep (hrs/day)", true}};
    return all;
}

// Walks both tables, so each key gets an entry even where the record lacks it.
Values valuesFrom(const QJsonObject& record) {
    Values v;
    for (const Input& i : inputs()) v.insert(QString::fromLatin1(i.key), nutri_dash::inputText(record.value(QLatin1String(i.key))));
    for (const Choice& c : choices()) v.insert(QString::fromLatin1(c.key), nutri_dash::inputText(record.value(QLatin1String(c.key))));
    return v;
}

// For gender, "male" gives "Male", while a value such as "m" matches no option and falls through
// to the dash.
QString shownLabel(const Choice& choice, const QString& value) {
    for (const auto& [v, label] : choice.options)
        if (v == value) return label;
    return QStringLiteral("—");
}

// The alternative held by the result tells the outcome: an object is ready to send, a string is
// the label of the refused field. The first number that does not read ends the work, so with both
// numbers unreadable only "Height (cm)" is reported.
std::variant<QJsonObject, QString> bodyOf(const QString& clientId, const Values& values) {
    QJsonObject body{{"client_id", clientId}};
    for (const char* key : {"height_cm", "gender", "date_of_birth", "activity_level", "allergies", "medical_conditions", "supplements",
                            "sleep_hours", "meal_frequency", "food_preferences", "occupation_type"}) {
        const QString k = QString::fromLatin1(key);
        const QString text = values.value(k);
        const bool number = k == QLatin1String("height_cm") || k == QLatin1String("sleep_hours");
        // Trimming only decides whether a field counts as empty: "  " becomes null, while " nuts "
        // goes out with its spaces. The key stays in the body as null, so an emptied field is sent
        // as empty and not left out.
        if (text.trimmed().isEmpty()) {
            body.insert(k, QJsonValue::Null);
        } else if (number) {
            // For sleep_hours, "7.5" is sent as the number 7.5, while "7,5" does not read and
            // returns "Sleep (hrs/day)".
            const std::optional<double> n = nutri_dash::typedNumber(text);
            if (!n) {
                // Both number keys stand in inputs(), so this loop returns whenever n is empty,
                // and *n below is reached only with a value. Renaming one of them in the table
                // alone would break that.
                for (const Input& i : inputs())
                    if (k == QLatin1String(i.key)) return QString::fromLatin1(i.label);
            }
            body.insert(k, *n);
        } else {
            body.insert(k, text);
        }
    }
    return body;
}

}  // namespace health_profile

namespace {

ui::TextStyle healthLabelStyle(double spacing) {
    ui::TextStyle s = ui::TextStyle::of(10, 700, ClientColors::textSecondary());
    s.letterSpacing = spacing;
    return s;
}

// The box is made without a parent; it takes the control as its child and gets its own parent when
// the caller puts it into a layout.
QWidget* healthLabelled(const QString& label, QWidget* control) {
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(6));
    col->addWidget(ui::text(label, healthLabelStyle(0.5)));
    col->addWidget(control);
    return box;
}

}  // namespace

// m_values is filled in the initialiser list because the builders below read it for each control's
// first value.
HealthProfileSheet::HealthProfileSheet(const QJsonObject& record, QString clientId, QWidget* parent)
    : QWidget(parent), m_clientId(std::move(clientId)), m_values(health_profile::valuesFrom(record)) {
    setObjectName(QStringLiteral("healthProfileSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    ui::padding(col, 20);
    col->setSpacing(px(12));
    auto* header = new QHBoxLayout();
    header->setSpacing(px(10));
    auto* tile = new TintedBox({.fill = ClientColors::fg(0.06), .border = Qt::transparent, .borderWidth = 0, .radius = 9});
    tile->setFixedSize(px(32), px(32));
    auto* tl = new QVBoxLayout(tile);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(new AppGlyphIcon(AppIcons::documentText, 16, ClientColors::textPrimary()), 0, Qt::AlignCenter);
    header->addWidget(tile);
    header->addWidget(ui::text(QStringLiteral("Profilo di salute"), ui::TextStyle::of(18, 800, ClientColors::textPrimary())), 1);
    col->addLayout(header);

    // The key must be one of inputs(), since spec stays null otherwise and is read below. The
    // comparison goes through QLatin1String because == on two const char* would compare addresses,
    // not characters.
    const auto input = [this](const char* key) -> QWidget* {
        const health_profile::Input* spec = nullptr;
        for (const health_profile::Input& i : health_profile::inputs())
            if (QLatin1String(i.key) == QLatin1String(key)) spec = &i;
        QLineEdit* edit = formField(QString(), m_values.value(QString::fromLatin1(key)), FormFieldLook{.fontPx = 13, .padX = 10, .padY = 8});
        edit->setObjectName(QStringLiteral("health_") + QString::fromLatin1(key));
        // Only a hint to input methods such as on-screen keyboards; letters can still be typed,
        // and bodyOf decides whether the text is a number.
        if (spec->number) edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        const QString k = QString::fromLatin1(key);
        // textEdited fires for the user's own edits, not for setText. The key is captured by value
        // because the connection outlives this builder call.
        connect(edit, &QLineEdit::textEdited, this, [this, k](const QString& t) { m_values.insert(k, t); });
        return healthLabelled(QString::fromLatin1(spec->label), edit);
    };
    const auto dropdown = [this](const char* key) -> QWidget* {
        const health_profile::Choice* spec = nullptr;
        for (const health_profile::Choice& c : health_profile::choices())
            if (QLatin1String(c.key) == QLatin1String(key)) spec = &c;
        QList<AppDropdownItem> items;
        for (const auto& [value, label] : spec->options) items.append({value, label});
        const QString k = QString::fromLatin1(key);
        const QString current = m_values.value(k);
        // A record value outside the options selects the empty entry but stays in m_values. A
        // stored gender of "m" is thus shown as "—" and still sent back as "m" unless the user
        // picks another entry.
        bool known = false;
        for (const auto& [value, label] : spec->options) known = known || value == current;
        auto* drop = new AppDropdown(known ? current : QString(), items, [this, k](const QVariant& v) { m_values.insert(k, v.toString()); });
        drop->setObjectName(QStringLiteral("health_") + k);
        drop->setExpanded(true);
        return healthLabelled(QString::fromLatin1(spec->label), drop);
    };
    // Equal stretch gives both fields half of the row; the top alignment keeps their labels level
    // when the controls differ in height.
    const auto row = [&](QWidget* a, QWidget* b) {
        auto* r = new QHBoxLayout();
        r->setSpacing(px(12));
        r->addWidget(a, 1, Qt::AlignTop);
        r->addWidget(b, 1, Qt::AlignTop);
        col->addLayout(r);
    };
    const auto section = [&](const char* title) {
        col->addSpacing(px(6));
        col->addWidget(ui::text(QString::fromUtf8(title), healthLabelStyle(1)));
    };
    section("BASIC MEASUREMENTS");
    row(input("height_cm"), dropdown("gender"));
    row(input("date_of_birth"), dropdown("activity_level"));
    section("MEDICAL & DIETARY");
    col->addWidget(input("allergies"));
    col->addWidget(input("medical_conditions"));
    col->addWidget(input("supplements"));
    section("LIFESTYLE");
    row(input("sleep_hours"), dropdown("meal_frequency"));
    row(dropdown("food_preferences"), dropdown("occupation_type"));
    col->addSpacing(px(8));
    m_save = new AppActionButton(QStringLiteral("Salva dati di salute"), [this] { save(); }, AppActionVariant::primary);
    m_save->setObjectName(QStringLiteral("healthProfileSave"));
    col->addWidget(m_save, 0, Qt::AlignRight);
    col->addStretch();
    // The scroll area takes ownership of the body, and with it of the controls laid out inside.
    scroll->setWidget(body);
    ui::clearScrollArea(scroll);
    outer->addWidget(scroll);
}

// The sheet does not call this itself: whoever handles onSave turns it on for the request and off
// again once that has ended, or the button stays disabled.
void HealthProfileSheet::setSaving(bool saving) { m_save->setEnabledOverride(!saving); }

void HealthProfileSheet::save() {
    // save() is public and can be called without the button, so the button's state is checked here
    // too.
    if (!m_save->isShownEnabled()) return;
    const std::variant<QJsonObject, QString> body = health_profile::bodyOf(m_clientId, m_values);
    // A refusal leaves m_values untouched, so the typed text is still there to be corrected.
    if (const QString* field = std::get_if<QString>(&body)) {
        if (onRefused) onRefused(QStringLiteral("Valore non valido: ") + *field);
        return;
    }
    if (onSave) onSave(std::get<QJsonObject>(body));
}
