/*
 * Builds the sheet in which a gym owner creates or edits a subscription plan, together with the
 * row widget that edits one weekly access window. PlanSheet copies the stored plan into m_form,
 * m_windows and its inputs. Dropdowns, the switch and the gym picker write to m_form at once,
 * while text fields are read only by collect(), which therefore runs before a preview or a request
 * body is built. After a structural change refresh() rebuilds the header, gym and window areas and
 * the preview from that state. Saving, switching and deleting go through the shared product
 * helpers with kPlanItem, and their callbacks clear the busy flags or close the sheet.
 */
#include "screens/owner/products/owner_plan_editor.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/gym_providers.h"
#include "providers/owner_service_provider.h"
#include "screens/owner/dashboard/owner_dashboard_context.h"
#include "screens/owner/products/owner_products_kit.h"
#include "screens/owner/products/owner_products_rules.h"
#include "screens/owner/products/owner_products_zone.h"
#include "services/owner_service.h"
#include "utils/access_windows.h"
#include "utils/api_error_text.h"
#include "utils/money.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/gym/gym_scope_picker.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"
#include "widgets/time_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// --- one access window ----------------------------------------------------------------------------

namespace {

// Indexed by the day numbers stored in a window's "days" array: 0 is Monday (L) and 6 is Sunday
// (D). The order must stay in step with that numbering, because the row's toggles are created from
// the same index.
const QStringList kDayLetters{"L", "M", "M", "G", "V", "S", "D"};

// Returns the stored text of "start" or "end", or an empty string when the key is missing or holds
// something other than a string. Callers can then treat a missing time and a malformed one alike.
QString windowEnd(const QJsonObject& w, const char* key) {
    const QJsonValue v = w.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// "08:00" → 08:00; an hour that is not a number counts as 8, minutes as 0.
QTime pickerStart(const QString& text) {
    // Only the first two parts are looked at, and values out of range fall back like unreadable
    // ones. "07:75" gives 07:00, "24:00" gives 08:00, and an empty text gives 08:00, so the picker
    // always opens on a valid time.
    const QStringList parts = text.split(QLatin1Char(':'));
    bool okH = false, okM = false;
    int h = parts.value(0).toInt(&okH);
    int m = parts.size() > 1 ? parts.value(1).toInt(&okM) : 0;
    if (!okH || h < 0 || h > 23) h = 8;
    if (!okM || m < 0 || m > 59) m = 0;
    return QTime(h, m);
}

}  // namespace

// Edits the caller's JSON object in place through m_window, which the row does not own: the object
// must stay at the same address for as long as the row uses it. An empty onRemove means the row
// gets no remove button. The widgets are created without state here and the closing refresh()
// fills in the look and the texts.
AccessWindowRow::AccessWindowRow(QJsonObject* window, std::function<void()> onChanged, std::function<void()> onRemove,
                                 QWidget* parent)
    : QWidget(parent), m_window(window), m_onChanged(std::move(onChanged)), m_onRemove(std::move(onRemove)) {
    setObjectName(QStringLiteral("productsWindowRow"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, px(4), 0, px(4));
    ui::spacing(v, 6);
    auto* days = new QHBoxLayout();
    ui::spacing(days, 5);
    for (int d = 0; d < 7; ++d) {
        auto* toggle = new TintedBox({ClientColors::fg(0.06), AppBorder::color(), 1, 999});
        toggle->setObjectName(QStringLiteral("productsWindowDay%1").arg(d));
        toggle->setFixedSize(px(30), px(30));
        toggle->setCursor(Qt::PointingHandCursor);
        // The day number is captured by value, so each toggle keeps its own index after the loop
        // ends.
        toggle->setOnTap([this, d] { toggleDay(d); });
        auto* l = new QVBoxLayout(toggle);
        l->setContentsMargins(0, 0, 0, 0);
        QLabel* letter = ui::text(kDayLetters.at(d), ui::TextStyle::of(11, 700, ClientColors::textPrimary()));
        letter->setAlignment(Qt::AlignCenter);
        l->addWidget(letter);
        m_dayToggles.append(toggle);
        days->addWidget(toggle);
    }
    days->addStretch(1);
    if (m_onRemove) {
        auto* remove = new AppActionIconButton(AppIcons::close, [this] {
            // The callback is copied to a local before it runs, because removing the window leads
            // to this row, and the m_onRemove it owns, being torn down. The copy keeps the
            // function alive until the call returns.
            auto remove = m_onRemove;
            remove();
        }, AppIconButtonLook{false, true, false, false, ClientColors::textSecondary()});
        remove->setObjectName(QStringLiteral("productsWindowRemove"));
        remove->setTip(QStringLiteral("Rimuovi fascia"));
        days->addWidget(remove);
    }
    v->addLayout(days);
    auto* times = new QHBoxLayout();
    ui::spacing(times, 6);
    // Builds one tappable time box and hands its label back through the reference parameter, so
    // that m_start and m_end can be updated by refresh(). The end name is captured by value
    // because the tap comes long after the constructor has returned.
    const auto chip = [this](const QString& end, QLabel*& label) {
        auto* box = new TintedBox({ClientColors::fg(0.06), AppBorder::color(), 1, 8});
        box->setObjectName(end == QLatin1String("start") ? QStringLiteral("productsWindowStart") : QStringLiteral("productsWindowEnd"));
        box->setCursor(Qt::PointingHandCursor);
        box->setOnTap([this, end] { pick(end); });
        auto* l = new QHBoxLayout(box);
        ui::padding(l, 10, 5);
        label = ui::text(QString(), ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
        l->addWidget(label);
        return box;
    };
    times->addWidget(chip(QStringLiteral("start"), m_start));
    times->addWidget(ui::text(QStringLiteral("–"), ui::TextStyle::of(13, 600, ClientColors::textSecondary())));
    times->addWidget(chip(QStringLiteral("end"), m_end));
    m_description = ui::text(QString(), ui::TextStyle::of(11, 500, ClientColors::textSecondary()));
    m_description->setObjectName(QStringLiteral("productsWindowDescription"));
    times->addWidget(m_description, 1);
    v->addLayout(times);
    refresh();
}

// Reads the days from the JSON object on each call instead of keeping a copy, so the row cannot
// drift from the window it edits. A missing "days" key gives an empty list.
QList<int> AccessWindowRow::days() const {
    QList<int> out;
    for (const QJsonValue& d : m_window->value(QLatin1String("days")).toArray()) out.append(d.toInt());
    return out;
}

QString AccessWindowRow::describe(const QJsonObject& window) {
    QList<int> days;
    for (const QJsonValue& d : window.value(QLatin1String("days")).toArray()) days.append(d.toInt());
    QString text = describeDays(days);
    // The times are compared as text, which matches clock order only while both are zero-padded
    // "HH:mm", the format pick() stores. For 22:00 to 02:00, "02:00" is not greater than "22:00",
    // so the midnight note is added; equal start and end times count as crossing midnight too.
    if (!(windowEnd(window, "end") > windowEnd(window, "start"))) text += QStringLiteral(" · oltre la mezzanotte");
    return text;
}

QString AccessWindowRow::description() const { return describe(*m_window); }

QString AccessWindowRow::chipText(const QString& end) const {
    const QString t = windowEnd(*m_window, end == QLatin1String("start") ? "start" : "end");
    return t.isEmpty() ? QStringLiteral("--:--") : t;
}

// Brings the toggles, both time chips and the description in line with the JSON object. It changes
// existing widgets and creates none, so it can run from inside the row's own tap handlers.
void AccessWindowRow::refresh() {
    const QList<int> selected = days();
    for (int d = 0; d < m_dayToggles.size(); ++d) {
        const bool on = selected.contains(d);
        TintedBox* t = m_dayToggles.at(d);
        t->setLook({on ? AppColors::primary() : ClientColors::fg(0.06), on ? QColor() : AppBorder::color(), on ? 0.0 : 1.0, 999});
        // Exposes the state as a dynamic property, so it can be read from the widget without
        // comparing colours.
        t->setProperty("selected", on);
        if (auto* letter = t->findChild<QLabel*>())
            ui::TextStyle::of(11, 700, on ? QColor(Qt::white) : ClientColors::textPrimary()).apply(letter);
    }
    m_start->setText(chipText(QStringLiteral("start")));
    m_end->setText(chipText(QStringLiteral("end")));
    m_description->setText(description());
}

// Switches one day on or off and writes the result back into the window. The order matters: the
// object is updated first, then the row redraws from it, and the owner is told last, when its
// callback can already read the new days.
void AccessWindowRow::toggleDay(int day) {
    QList<int> selected = days();
    if (selected.contains(day)) {
        // The last selected day cannot be switched off, so a tap never leaves the window without
        // days. With only [2] selected, tapping day 2 changes nothing and does not report a
        // change.
        if (selected.size() == 1) return;
        selected.removeAll(day);
    } else {
        selected.append(day);
    }
    // Keeps the stored days in week order whatever the order of the taps: adding day 0 to [2, 4]
    // stores [0, 2, 4].
    std::sort(selected.begin(), selected.end());
    QJsonArray out;
    for (int d : selected) out.append(d);
    m_window->insert(QStringLiteral("days"), out);
    refresh();
    if (m_onChanged) m_onChanged();
}

namespace {

// Waits for the time picker and then passes the chosen time to store. Everything is taken by
// value, because the coroutine is still running after pick() has returned and references to its
// locals would dangle.
QCoro::Task<void> pickWindowTime(QPointer<AccessWindowRow> row, QString key, QTime initial, QString help,
                                 std::function<void(QString, QString)> store) {
    const std::optional<QTime> picked = co_await showAppTimePicker(row, initial, help);
    // The row may have been rebuilt or the sheet closed while the picker was open, so the pointer
    // is checked again after the wait. A cancelled picker leaves the window as it was.
    if (!row || !picked) co_return;
    store(key, picked->toString(QStringLiteral("HH:mm")));
}

}  // namespace

// Opens the picker for one end of the window, starting from the stored time. Any value other than
// "start" is treated as "end". The method returns at once; the window changes later, in the
// callback, and only if the row still exists.
void AccessWindowRow::pick(const QString& end) {
    const QString key = end == QLatin1String("start") ? QStringLiteral("start") : QStringLiteral("end");
    const QTime initial = pickerStart(windowEnd(*m_window, key == QLatin1String("start") ? "start" : "end"));
    const QString help = key == QLatin1String("start") ? QStringLiteral("Dalle") : QStringLiteral("Alle");
    QPointer<AccessWindowRow> self(this);
    platform::runDetached(pickWindowTime(self, key, initial, help, [self](QString k, QString time) {
        if (!self) return;
        self->m_window->insert(k, time);
        self->refresh();
        if (self->m_onChanged) self->m_onChanged();
    }));
}

// --- the plan sheet ------------------------------------------------------------------------------------

namespace products {

namespace {

// Tells the shared product helpers how to find, create, update and delete a plan and what to run
// after a change. Save, the active switch and the delete action all pass this same record.
const ProductItemKind kPlanItem{planById, &OwnerService::createPlan, &OwnerService::updatePlan, _deletePlan, afterPlanChange};

void sectionGap(QVBoxLayout* v) { v->addSpacing(px(10)); }

class PlanSheet : public QWidget {
public:
    // Loads the stored plan into the form state first and builds the widgets afterwards, since the
    // inputs take their starting values from that state. The texts, visibility and rebuilt areas
    // depend on widgets from all over the form, so refresh() comes last. The sheet keeps a plain
    // pointer to ctx, which has to outlive it.
    PlanSheet(OwnerDashboardContext& ctx, std::optional<QString> planId, const DialogRoute<bool>& route)
        : m_ctx(&ctx), m_host(ctx.page()), m_planId(std::move(planId)), m_route(route) {
        setObjectName(QStringLiteral("productsPlanSheet"));
        // Takes a copy of the plan, so the starting values do not depend on the shared list. A new
        // plan, or an id that is not found, yields an empty object, and each field below then
        // falls back to its default.
        const QJsonObject plan = m_planId && planById(ctx, *m_planId) ? *planById(ctx, *m_planId) : QJsonObject();
        PlanForm& f = m_form;
        f.editing = m_planId.has_value();
        m_subscribers = intOf(plan.value(QLatin1String("active_subscriptions"))).value_or(0);
        // An explicit duration wins. Without one the billing type decides: "monthly" becomes 1
        // month and everything else, including a missing value, becomes 12.
        if (const std::optional<int> m = intOf(plan.value(QLatin1String("duration_months")))) f.months = *m;
        else f.months = plan.value(QLatin1String("billing_type")).toString() == QLatin1String("monthly") ? 1 : 12;
        f.instalments = intOf(plan.value(QLatin1String("installment_count"))).value_or(12);
        // Unset is kept distinct from 0: no value means no VAT rate was chosen, while 0 is shown
        // as exempt.
        f.vatRate = intOf(plan.value(QLatin1String("iva_rate_percent")));
        f.accessScope = plan.value(QLatin1String("access_scope")).isString() ? plan.value(QLatin1String("access_scope")).toString()
                                                                              : QStringLiteral("full");
        const AccessWindowsParse parsed = readAccessWindows(plan.value(QLatin1String("access_windows")));
        // Only the windows that could be read are editable. The restriction switch then starts on
        // exactly when at least one of them is present.
        for (const QJsonValue& w : parsed.windows) m_windows.append(w.toObject());
        f.restrictHours = !m_windows.isEmpty();
        // Remembers that part of the stored windows was dropped in parsing. Together with the raw
        // value kept in storedWindows, this lets collect() mark the originals as to be kept as
        // long as the owner has not edited the windows.
        m_storedUnreadable = parsed.droppedAny;
        f.storedWindows = plan.value(QLatin1String("access_windows"));
        const QList<GymInfo> gyms = ctx.container().read(ownerGymsProvider);
        m_gyms = gyms;
        f.ownerGymCount = int(gyms.size());
        for (const GymInfo& g : gyms) f.ownerGymIds.insert(g.id);
        const std::optional<QString> current = ctx._currentGymId();
        m_current = current;
        for (const QJsonValue& id : plan.value(QLatin1String("gym_ids")).toArray()) f.initialGymIds.insert(json::textOf(id));
        // The gym being managed always belongs to the starting set. A new plan opened in gym A
        // starts with {A}, and a plan stored for B but opened in A starts with {A, B}.
        if (current) f.initialGymIds.insert(*current);
        f.gymIds = f.initialGymIds;
        // Only a real JSON true counts; a missing value, a number or a string gives false. The two
        // initial fields are not written again after this, while the picker changes gymIds and
        // allGyms, so the form holds both the starting scope and the chosen one.
        f.initialAllGyms = f.allGyms = plan.value(QLatin1String("all_gyms")).toBool(false) && plan.value(QLatin1String("all_gyms")).isBool();

        // As tall as the window allows (at most 90 per cent), the form scrolling inside.
        QVBoxLayout* v = productEditorFrame(this, m_host, 760, 560);
        // The header and the preview, gym and window slots are fixed containers whose contents are
        // thrown away and rebuilt by the refresh methods. The containers themselves stay, which
        // keeps their place in the layout.
        m_header = new QWidget();
        m_headerRow = new QHBoxLayout(m_header);
        m_headerRow->setContentsMargins(px(20), px(16), px(14), px(8));
        ui::spacing(m_headerRow, 10);
        v->addWidget(m_header);

        QWidget* form = nullptr;
        QVBoxLayout* b = nullptr;
        QScrollArea* scroll = productSheetForm(form, b);
        b->addWidget(_modalLabel(QStringLiteral("Anteprima")));
        m_previewSlot = new QHBoxLayout();
        b->addLayout(m_previewSlot);
        sectionGap(b);
        m_name = addModalField(b, _modalLabel(QStringLiteral("Nome Piano")), QStringLiteral("es. Base, Premium, VIP"),
                               plan.value(QLatin1String("name")).toString(), QStringLiteral("productsPlanName"));
        m_description = addModalField(b, _modalLabel(QStringLiteral("Descrizione")), QStringLiteral("Breve descrizione del piano"),
                                      plan.value(QLatin1String("description")).toString(), QStringLiteral("productsPlanDescription"), 3);
        m_gymSlot = new QVBoxLayout();
        b->addLayout(m_gymSlot);
        sectionGap(b);
        b->addWidget(_modalLabel(QStringLiteral("Durata Piano")));
        QList<AppDropdownItem> durations;
        for (const auto& [months, label] : planDurations()) durations.append({months, label});
        m_duration = _planModalDropdown(f.months, durations, [this](const QVariant& value) {
            m_form.months = value.toInt();
            refresh();
        });
        m_duration->setObjectName(QStringLiteral("productsPlanDuration"));
        m_duration->setAccessibleName(QStringLiteral("Durata Piano"));
        b->addWidget(m_duration);
        // Prices: the three fields keep their text when the duration changes.
        const QString price = fieldNumberText(plan.value(QLatin1String("price")));
        const QJsonValue annual = plan.value(QLatin1String("annual_price"));
        const QJsonValue term = plan.value(QLatin1String("term_price"));
        // All three price inputs exist at once and refresh() shows the one that fits the duration.
        // The annual and term inputs start from their own stored price when it is a number or
        // text, and otherwise from the general price: with price 50 and no annual_price, the
        // annual field opens with 50.
        m_monthly = _modalInput(QStringLiteral("49.90"), price);
        m_monthly->setObjectName(QStringLiteral("productsPlanMonthlyPrice"));
        m_annual = _modalInput(QStringLiteral("600.00"), annual.isDouble() || annual.isString() ? fieldNumberText(annual) : price);
        m_annual->setObjectName(QStringLiteral("productsPlanAnnualPrice"));
        m_term = _modalInput(QStringLiteral("150.00"), term.isDouble() || term.isString() ? fieldNumberText(term) : price);
        m_term->setObjectName(QStringLiteral("productsPlanTermPrice"));
        for (ModalInput* field : {m_monthly, m_annual, m_term}) {
            field->setDecimal();
            field->setOnChanged([this, field](const QString&) {
                // Clears the error that save() may have put on this field, so the message does not
                // outlast the value it was about. Only the preview is redrawn, which leaves the
                // field being typed in untouched.
                field->setError(std::nullopt);
                refreshPreview();
            });
        }
        m_name->setOnChanged([this](const QString&) { refreshPreview(); });
        sectionGap(b);
        auto* priceRow = new QHBoxLayout();
        ui::spacing(priceRow, 12);
        auto* priceCol = new QVBoxLayout();
        m_priceLabel = _modalLabel(QString());
        priceCol->addWidget(m_priceLabel);
        priceCol->addWidget(m_monthly);
        priceCol->addWidget(m_annual);
        priceCol->addWidget(m_term);
        priceCol->addStretch(1);
        priceRow->addLayout(priceCol, 1);
        m_instalmentsBox = new QWidget();
        auto* instCol = new QVBoxLayout(m_instalmentsBox);
        instCol->setContentsMargins(0, 0, 0, 0);
        instCol->addWidget(_modalLabel(QStringLiteral("Rate")));
        QList<AppDropdownItem> instalments;
        for (int n : {1, 2, 3, 4, 6, 12})
            instalments.append({n, n == 1 ? QStringLiteral("1 (unico)") : QString::number(n) + QStringLiteral(" rate")});
        m_instalments = _planModalDropdown(f.instalments, instalments, [this](const QVariant& value) {
            m_form.instalments = value.toInt();
            refresh();
        });
        m_instalments->setObjectName(QStringLiteral("productsPlanInstalments"));
        m_instalments->setAccessibleName(QStringLiteral("Rate"));
        instCol->addWidget(m_instalments);
        instCol->addStretch(1);
        priceRow->addWidget(m_instalmentsBox, 1);
        b->addLayout(priceRow);
        sectionGap(b);
        auto* trialRow = new QHBoxLayout();
        ui::spacing(trialRow, 12);
        auto* trialCol = new QVBoxLayout();
        trialCol->addWidget(_modalLabel(QStringLiteral("Periodo di Prova (giorni)")));
        const QJsonValue trial = plan.value(QLatin1String("trial_period_days"));
        m_trial = _modalInput(QStringLiteral("0"), trial.isDouble() || trial.isString() ? fieldNumberText(trial) : QStringLiteral("0"));
        m_trial->setObjectName(QStringLiteral("productsPlanTrial"));
        m_trial->setFieldName(QStringLiteral("Periodo di Prova (giorni)"));
        m_trial->setDecimal();
        trialCol->addWidget(m_trial);
        trialRow->addLayout(trialCol, 1);
        auto* vatCol = new QVBoxLayout();
        vatCol->addWidget(_modalLabel(QStringLiteral("Aliquota IVA")));
        QList<AppDropdownItem> vats;
        // The dropdown needs a concrete value for each entry, so "no rate" travels as -1 and
        // becomes an empty optional again in the callback. Zero cannot play that part, because it
        // is the exempt rate.
        for (const auto& [rate, label] : vatChoices()) vats.append({rate ? QVariant(*rate) : QVariant(-1), label});
        m_vat = _planModalDropdown(f.vatRate ? QVariant(*f.vatRate) : QVariant(-1), vats, [this](const QVariant& value) {
            m_form.vatRate = value.toInt() < 0 ? std::nullopt : std::optional<int>(value.toInt());
            refresh();
        });
        m_vat->setObjectName(QStringLiteral("productsPlanVat"));
        m_vat->setAccessibleName(QStringLiteral("Aliquota IVA"));
        vatCol->addWidget(m_vat);
        trialRow->addLayout(vatCol, 1);
        b->addLayout(trialRow);
        sectionGap(b);
        QStringList features;
        // The list is edited as one text with a line per feature: ["A", "B"] opens as two lines,
        // and collect() hands the whole text back to the form unsplit.
        for (const QJsonValue& line : plan.value(QLatin1String("features")).toArray()) features.append(json::textOf(line));
        m_features = addModalField(b, _modalLabelWithHint(QStringLiteral("Caratteristiche"), QStringLiteral("(una per riga)")),
                                   QStringLiteral("Allenamenti illimitati\nPiani alimentari\nCoaching 1-a-1"), features.join(QLatin1Char('\n')),
                                   QStringLiteral("productsPlanFeatures"), 4);
        sectionGap(b);
        m_category = addModalField(b, _modalLabelWithHint(QStringLiteral("Categoria Fiscale"), QStringLiteral("(opzionale)")),
                                   QStringLiteral("es. Abbonamento, Personal training, Integratori"),
                                   plan.value(QLatin1String("iva_category")).toString(), QStringLiteral("productsPlanCategory"));
        b->addWidget(ui::text(QStringLiteral("Raggruppa le righe nel report per il commercialista."),
                              ui::TextStyle::of(11, 400, ClientColors::textTertiary())));
        sectionGap(b);
        b->addWidget(_modalLabel(QStringLiteral("Accesso incluso")));
        m_scope = _planModalDropdown(f.accessScope,
                                     {{QStringLiteral("full"), QStringLiteral("Sala pesi + corsi")},
                                      {QStringLiteral("corsi_only"), QStringLiteral("Solo corsi")},
                                      {QStringLiteral("sala_pesi_only"), QStringLiteral("Solo sala pesi")}},
                                     [this](const QVariant& value) {
                                         // An empty choice is stored as "full", the same default
                                         // used when the plan has no access scope.
                                         m_form.accessScope = value.toString().isEmpty() ? QStringLiteral("full") : value.toString();
                                         refresh();
                                     });
        m_scope->setObjectName(QStringLiteral("productsPlanScope"));
        m_scope->setAccessibleName(QStringLiteral("Accesso incluso"));
        b->addWidget(m_scope);
        m_scopeNote = ui::text(QString(), ui::TextStyle::of(11, 400, ClientColors::textSecondary()));
        m_scopeNote->setWordWrap(true);
        b->addWidget(m_scopeNote);
        sectionGap(b);
        b->addWidget(_modalLabel(QStringLiteral("Fasce orarie di accesso")));
        auto* restrictRow = new QHBoxLayout();
        m_restrictText = ui::text(QString(), ui::TextStyle::of(12, 500, ClientColors::textPrimary()));
        m_restrictText->setWordWrap(true);
        restrictRow->addWidget(m_restrictText, 1);
        m_restrict = new AppSwitch(f.restrictHours);
        m_restrict->setObjectName(QStringLiteral("productsPlanRestrict"));
        m_restrict->setAccessibleName(QStringLiteral("Fasce orarie di accesso"));
        m_restrict->setOnToggled([this](bool on) {
            // Set before anything else because switching counts as an edit even if the windows end
            // up the same; from here on unreadable stored windows are no longer marked to be kept.
            m_windowsTouched = true;
            m_form.restrictHours = on;
            m_restrict->setOn(on);
            // Switching on with no windows adds Monday to Friday, 08:00 to 13:00, so the
            // restriction never starts out empty. Switching off leaves m_windows alone, so
            // switching on again within the same sheet brings the earlier windows back.
            if (on && m_windows.isEmpty())
                m_windows.append(QJsonObject{{"days", QJsonArray{0, 1, 2, 3, 4}}, {"start", "08:00"}, {"end", "13:00"}});
            refresh();
        });
        restrictRow->addWidget(m_restrict);
        b->addLayout(restrictRow);
        m_windowsSlot = new QVBoxLayout();
        b->addLayout(m_windowsSlot);
        b->addStretch(1);
        scroll->setWidget(form);
        v->addWidget(scroll, 1);

        m_save = addProductSheetFooter(v, QStringLiteral("productsPlan"),
                                       f.editing ? QStringLiteral("Salva Modifiche") : QStringLiteral("Crea Piano"), [this] { save(); },
                                       [this] { m_route.dismiss(); });
        refresh();
    }

    bool editing() const { return m_form.editing; }

private:
    // Looks the plan up again on each call, so the header and preview follow a completed switch
    // without reopening the sheet. A new plan, a plan that is not found and a missing or null flag
    // count as active; any other value that is not a JSON true, such as 0 or "true", counts as
    // inactive.
    bool active() const {
        if (!m_planId) return true;
        const QJsonObject* plan = planById(*m_ctx, *m_planId);
        if (!plan) return true;
        const QJsonValue v = plan->value(QLatin1String("is_active"));
        return v.isUndefined() || v.isNull() || (v.isBool() && v.toBool());
    }

    // Copies the texts and windows into m_form. The duration, instalments, VAT rate, access scope
    // and gyms are absent here because their callbacks have already written them. It can run
    // repeatedly, as the window array is rebuilt from scratch each time.
    void collect() {
        m_form.name = m_name->text();
        m_form.description = m_description->text();
        m_form.monthlyPrice = m_monthly->text();
        m_form.annualPrice = m_annual->text();
        m_form.termPrice = m_term->text();
        m_form.trial = m_trial->text();
        m_form.features = m_features->text();
        m_form.vatCategory = m_category->text();
        m_form.windows = QJsonArray();
        for (const QJsonObject& w : m_windows) m_form.windows.append(w);
        // The stored windows are kept only if some could not be read and no window edit was made
        // in this sheet. One touched day or time is enough to make the edited list count instead.
        m_form.keepStoredWindows = m_storedUnreadable && !m_windowsTouched;
    }

    // Rebuilds the whole header row, because the status dot, the title, the subscriber count and
    // the buttons depend on the active state and on m_toggling. The subscriber pill appears only
    // for an existing plan with at least one active subscription.
    void refreshHeader() {
        ui::clear(m_headerRow);
        const bool on = active();
        m_headerRow->addWidget(productSheetDot(on));
        m_headerRow->addWidget(productSheetTitle(m_form.editing ? QStringLiteral("Modifica Piano") : QStringLiteral("Crea Piano")), 1);
        if (m_form.editing && m_subscribers > 0) {
            auto* pill = new TintedBox({ClientColors::fg(0.06), QColor(), 0, 999});
            auto* h = new QHBoxLayout(pill);
            ui::padding(h, 8, 3);
            ui::spacing(h, 4);
            h->addWidget(new AppGlyphIcon(AppIcons::users, 12, ClientColors::textSecondary()));
            h->addWidget(ui::text(subscribersText(m_subscribers), ui::TextStyle::of(11, 600, ClientColors::textSecondary())));
            m_headerRow->addWidget(pill);
        }
        ProductSheetButtons buttons{QStringLiteral("productsPlan"), QStringLiteral("piano"), m_form.editing, on, m_toggling};
        buttons.onSwitch = [this] { switchActive(); };
        buttons.onDelete = productDeleteAction(*m_ctx, kPlanItem, m_planId, [this] { m_route.dismiss(); });
        buttons.onClose = [this] { m_route.dismiss(); };
        addProductSheetButtons(m_headerRow, buttons, AppIcons::tickCircle);
    }

    // Assembles a plan-shaped object from the unsaved form and passes it to planCard, so the owner
    // sees the effect of typing before saving. It calls collect() first, otherwise the card would
    // show the texts of the previous refresh.
    void refreshPreview() {
        collect();
        ui::clear(m_previewSlot);
        QJsonObject shown{{"is_active", active()},
                          {"duration_months", m_form.months},
                          {"price", money::eurosFromCents(previewCents(m_form))},
                          {"annual_price", money::eurosFromCents(previewCents(m_form))},
                          {"installment_count", m_form.instalments},
                          {"active_subscriptions", m_subscribers},
                          {"name", m_form.name.trimmed().isEmpty() ? QStringLiteral("Nome piano") : m_form.name.trimmed()}};
        CarouselCard card = planCard(shown, std::nullopt, true);
        // No rate gives no line, 0 gives the exempt text, and 22 gives "IVA 22%".
        card.vatLine = !m_form.vatRate ? QString()
                                       : (*m_form.vatRate == 0 ? QStringLiteral("Esente IVA")
                                                               : QStringLiteral("IVA %1%").arg(*m_form.vatRate));
        card.accessLine.clear();
        auto* preview = new CarouselRow({card}, {});
        preview->setObjectName(QStringLiteral("productsPlanPreview"));
        m_previewSlot->addStretch(1);
        m_previewSlot->addWidget(preview);
        m_previewSlot->addStretch(1);
    }

    // Rebuilds the gym picker and the note under it. With one gym or none there is nothing to
    // choose, so the slot stays empty.
    void refreshGyms() {
        ui::clear(m_gymSlot);
        if (m_form.ownerGymCount <= 1) return;
        // The gym scope's chips: the owner's gyms, with the current one fixed.
        m_gymSlot->addSpacing(px(10));
        m_gymSlot->addWidget(_modalLabel(QStringLiteral("Valido in")));
        GymScopeInputs in{m_gyms, m_current, m_form.gymIds, m_form.allGyms, std::nullopt, QStringLiteral("Tutte le palestre")};
        auto* picker = new GymScopePicker(in, [this](QSet<QString> ids, bool all) {
            m_form.gymIds = std::move(ids);
            m_form.allGyms = all;
            // The rebuild clears the slot that holds this picker, so it waits for the next turn of
            // the event loop, when the picker's callback has returned. Passing this as context
            // drops the call if the sheet is destroyed first.
            QTimer::singleShot(0, this, [this] { refresh(); });
        });
        picker->setObjectName(QStringLiteral("productsPlanGyms"));
        m_gymSlot->addWidget(picker);
        QString note;
        if (m_form.allGyms)
            note = QStringLiteral("Vale in tutte le tue palestre, comprese quelle che aprirai. Chi lo sottoscrive in una entra in tutte.");
        else if (planGymIds(m_form).size() < 2)
            note = QStringLiteral("Vale solo in questa palestra.");
        else
            note = QStringLiteral("Chi lo sottoscrive in una di queste palestre entra anche nelle altre. Prezzo e modifiche valgono per tutte.");
        QLabel* l = ui::text(note, ui::TextStyle::of(11, 400, ClientColors::textSecondary()));
        l->setWordWrap(true);
        l->setObjectName(QStringLiteral("productsPlanGymsNote"));
        m_gymSlot->addWidget(l);
    }

    // Recreates one row per window plus the add button and the example. Rows hold pointers into
    // m_windows and remove callbacks hold indexes, so both go stale when the list grows or
    // shrinks; every append or removal has to be followed by this rebuild.
    void refreshWindows() {
        ui::clear(m_windowsSlot);
        m_restrictText->setText(m_form.restrictHours ? QStringLiteral("Il tornello apre solo negli orari qui sotto.")
                                                     : QStringLiteral("Ingresso in qualsiasi orario di apertura."));
        if (!m_form.restrictHours) return;
        const int n = int(m_windows.size());
        for (int i = 0; i < n; ++i) {
            std::function<void()> remove;
            // With a single window the remove callback stays empty and the row shows no button. A
            // restricted plan therefore keeps at least one window; to lift the restriction the
            // owner uses the switch.
            if (n >= 2)
                remove = [this, i] {
                    m_windowsTouched = true;
                    m_windows.removeAt(i);
                    // Deferred because the call comes from a button inside the row that the
                    // rebuild takes away.
                    QTimer::singleShot(0, this, [this] { refresh(); });
                };
            // The row writes straight into this list element, so its callback has nothing to copy
            // back. It redraws only the preview: the row has already updated itself, and a full
            // refresh would remove it while its own handler is still running.
            auto* row = new AccessWindowRow(&m_windows[i], [this] {
                m_windowsTouched = true;
                refreshPreview();
            }, remove);
            // Holds both the position and the count, so it differs after an addition or a removal:
            // the second of three rows is "access-window-1-3".
            row->setProperty("key", QStringLiteral("access-window-%1-%2").arg(i).arg(n));
            m_windowsSlot->addWidget(row);
        }
        auto* add = new AppActionButton(QStringLiteral("Aggiungi fascia"), [this] {
            // Seven windows is the limit. It is checked here as well as through the disabled
            // button below, so the handler holds the limit by itself.
            if (m_windows.size() >= 7) return;
            m_windowsTouched = true;
            m_windows.append(QJsonObject{{"days", QJsonArray{0, 1, 2, 3, 4, 5, 6}}, {"start", "08:00"}, {"end", "13:00"}});
            refresh();
        }, AppActionVariant::neutral);
        add->setObjectName(QStringLiteral("productsPlanAddWindow"));
        add->setIcon(AppIcons::add);
        add->setTone(AppColors::primary(), AppToneStyle::text);
        if (m_windows.size() >= 7) add->setEnabledOverride(false);
        auto* addRow = new QHBoxLayout();
        addRow->addWidget(add);
        addRow->addStretch(1);
        m_windowsSlot->addLayout(addRow);
        QLabel* example = ui::text(QStringLiteral("Esempio: \"Sala pesi mattina\" = Lun–Ven 08:00–13:00. Con più fasce il piano apre in "
                                                  "ognuna. Una fine prima dell'inizio (22:00–02:00) vale oltre la mezzanotte."),
                                   ui::TextStyle::of(11, 400, ClientColors::textTertiary()));
        example->setWordWrap(true);
        m_windowsSlot->addWidget(example);
    }

    // Brings everything that depends on the form state up to date and can be called after any
    // change. It never writes the texts of the inputs, so unsaved typing survives, and it ends by
    // locking the save button while a save is running.
    void refresh() {
        refreshHeader();
        refreshGyms();
        m_priceLabel->setText(priceLabel(m_form.months));
        // All three inputs take the current label as their field name, including the hidden ones,
        // so the name is right whichever becomes visible. The label text must be set first.
        for (ModalInput* field : {m_monthly, m_annual, m_term}) field->setFieldName(m_priceLabel->text());
        // Exactly one price input is visible: 1 month shows the monthly one, 12 the annual one,
        // and any other duration, such as 3, the term one. Instalments are offered for 12 months
        // only.
        m_monthly->setVisible(m_form.months == 1);
        m_annual->setVisible(m_form.months == 12);
        m_term->setVisible(m_form.months != 1 && m_form.months != 12);
        m_instalmentsBox->setVisible(m_form.months == 12);
        m_scopeNote->setText(accessScopeNote(m_form.accessScope));
        refreshWindows();
        refreshPreview();
        // An empty optional withdraws the override and leaves the button to its normal behaviour,
        // whereas false forces it off.
        m_save->setEnabledOverride(m_saving ? std::optional<bool>(false) : std::nullopt);
    }

    // Picks the input by the same duration rule refresh() uses for visibility. The two must agree,
    // or a price error would land on a hidden field.
    ModalInput* priceField() const { return m_form.months == 1 ? m_monthly : (m_form.months == 12 ? m_annual : m_term); }

    // Checks the form, then sends it in the background. A price error stops it before anything is
    // sent and is shown on the visible price field, which is scrolled into view. On failure the
    // sheet stays open with its contents, the button is released and a toast explains; on success
    // the sheet closes with the result true.
    void save() {
        if (m_saving) return;
        collect();
        const PlanBody body = planBody(m_form);
        if (body.priceError) {
            priceField()->setError(body.priceError);
            revealInSheetForm(priceField());
            return;
        }
        // Set before the request starts, so a second tap returns at the top of this method.
        // Success leaves it set, because the sheet is closing.
        m_saving = true;
        refresh();
        platform::runDetached(saveProductItem(
            *m_ctx, kPlanItem, m_planId, body.body, this,
            [this](std::exception_ptr failure) {
                m_saving = false;
                refresh();
                showAppToast(this, productFailureText(failure), ToastOptions::errorIf(true));
            },
            [this] { m_route.pop(true); }));
    }

    // Switches the plan between active and inactive at once, independently of the save button, and
    // keeps the sheet open. It does nothing for a plan that has not been created yet or while an
    // earlier switch is still running.
    void switchActive() {
        if (m_toggling || !m_planId) return;
        const bool to = !active();
        // The header is redrawn right after this so that its buttons are built with the busy
        // state.
        m_toggling = true;
        refreshHeader();
        platform::runDetached(switchProductItem(
            *m_ctx, kPlanItem, *m_planId, to, this,
            [this](std::exception_ptr failure) {
                m_toggling = false;
                refreshHeader();
                showAppToast(this, QStringLiteral("Errore: ") + apiErrorText(failure), ToastOptions::errorIf(true));
            },
            [this] {
                m_toggling = false;
                // A full refresh, since the active state appears in the preview as well as the
                // header. After a failure the state has not changed, so redrawing the header to
                // end the busy state is enough.
                refresh();
            }));
    }

    OwnerDashboardContext* m_ctx;
    QPointer<QWidget> m_host;
    std::optional<QString> m_planId;
    DialogRoute<bool> m_route;
    PlanForm m_form;
    int m_subscribers = 0;
    QList<GymInfo> m_gyms;
    std::optional<QString> m_current;
    // The working copy of the windows. Rows point directly at its elements, so it must not be
    // resized without rebuilding them.
    QList<QJsonObject> m_windows;
    bool m_storedUnreadable = false;
    // Set by every window edit and by the restriction switch, and never reset during the life of
    // the sheet.
    bool m_windowsTouched = false;
    bool m_saving = false;
    bool m_toggling = false;
    QWidget* m_header = nullptr;
    QHBoxLayout* m_headerRow = nullptr;
    QHBoxLayout* m_previewSlot = nullptr;
    QVBoxLayout* m_gymSlot = nullptr;
    QVBoxLayout* m_windowsSlot = nullptr;
    ModalInput* m_name = nullptr;
    ModalInput* m_description = nullptr;
    ModalInput* m_monthly = nullptr;
    ModalInput* m_annual = nullptr;
    ModalInput* m_term = nullptr;
    ModalInput* m_trial = nullptr;
    ModalInput* m_features = nullptr;
    ModalInput* m_category = nullptr;
    AppDropdown* m_duration = nullptr;
    AppDropdown* m_instalments = nullptr;
    AppDropdown* m_vat = nullptr;
    AppDropdown* m_scope = nullptr;
    QWidget* m_instalmentsBox = nullptr;
    QLabel* m_priceLabel = nullptr;
    QLabel* m_scopeNote = nullptr;
    QLabel* m_restrictText = nullptr;
    AppSwitch* m_restrict = nullptr;
    AppActionButton* m_save = nullptr;
};

}  // namespace

// Returns the sheet without a parent, so the caller has to place it in the dialog or otherwise
// take ownership.
QWidget* _buildPlanSheet(OwnerDashboardContext& ctx, std::optional<QString> planId, const DialogRoute<bool>& route) {
    return new PlanSheet(ctx, std::move(planId), route);
}

// Opens the editor for the given plan, or for a new one when no id is passed. The builder holds
// its own copy of the id, so it does not depend on this call's argument still existing when it
// runs.
void _showPlanModal(OwnerDashboardContext& ctx, std::optional<QString> planId) {
    showProductEditor(ctx, 560, [planId](OwnerDashboardContext& c, const DialogRoute<bool>& route) -> QWidget* {
        return _buildPlanSheet(c, planId, route);
    });
}

}  // namespace products
