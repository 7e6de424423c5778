/*
 * Collects four numbers by hand, checks them and sends them as the client's daily targets. The
 * constructor lays out the form through field(), which also fills in the line edit pointers that
 * saving reads later. The save button starts _save(), a coroutine that validates, locks the form,
 * waits for the service and then either closes the sheet or unlocks it with an error toast.
 * Because the sheet can be destroyed during that wait, the coroutine holds its own copy of the
 * m_alive flag and checks it before touching the sheet again.
 */
#include "screens/client/diet/manual_targets_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/diet/meal_sheet_kit.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/sheet_drag_handle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// A whole number with blanks around it, or none.
std::optional<int> manualWhole(const QString& text) {
    // Nine digits at most keep the value within an int, since 999999999 is below 2147483647. "
    // 1800 " gives 1800 once trimmed, while an empty text, "12.5" and "1 800" give none.
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d{1,9}$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// The backend's "detail", when the reply was a map that has one.
std::optional<QString> manualDetail(const std::exception_ptr& error) {
    // An exception_ptr cannot be inspected directly, so it is thrown again here to be sorted by
    // type. Whatever is not an HTTP error with a usable body ends as std::nullopt, which makes the
    // caller fall back to its general message.
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (!e.response() || !e.response()->data.isObject()) return std::nullopt;
        const QJsonValue detail = e.response()->data.toObject().value(QLatin1String("detail"));
        if (detail.isUndefined() || detail.isNull()) return std::nullopt;
        return json::textOf(detail);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

ManualTargetsSheet::ManualTargetsSheet(core::ProviderContainer& container, bool hasNutritionist, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)) {
    setObjectName(QStringLiteral("manualTargetsSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(12), px(20), px(24));
    column->setSpacing(px(10));
    column->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
    auto* title = ui::text(AppLang::t(QStringLiteral("Inserisci i tuoi target")), ui::TextStyle::of(19, 800, ClientColors::textPrimary()));
    column->addWidget(title);
    auto* subtitle = ui::text(hasNutritionist
                                  ? AppLang::t(QStringLiteral("Imposta calorie e macro giornalieri. Il tuo nutrizionista riceverà una notifica della modifica."))
                                  : AppLang::t(QStringLiteral("Imposta calorie e macro giornalieri. Potrai modificarli in qualsiasi momento.")),
                              ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    subtitle->setObjectName(QStringLiteral("manualTargetsSubtitle"));
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    column->addSpacing(px(6));
    auto* first = new QHBoxLayout();
    first->setSpacing(px(10));
    first->addWidget(field(m_kcalCtrl, QStringLiteral("manualKcal"), QStringLiteral("Calorie"), QStringLiteral("kcal")), 1);
    first->addWidget(field(m_proCtrl, QStringLiteral("manualProtein"), QStringLiteral("Proteine"), QStringLiteral("g")), 1);
    column->addLayout(first);
    auto* second = new QHBoxLayout();
    second->setSpacing(px(10));
    second->addWidget(field(m_carbCtrl, QStringLiteral("manualCarbs"), QStringLiteral("Carbo"), QStringLiteral("g")), 1);
    second->addWidget(field(m_fatCtrl, QStringLiteral("manualFat"), QStringLiteral("Grassi"), QStringLiteral("g")), 1);
    column->addLayout(second);
    column->addSpacing(px(8));
    // A click callback cannot wait for a coroutine, so the save is started detached and reports
    // its outcome through toasts or by closing the sheet.
    m_save = new AppActionButton(AppLang::t(QStringLiteral("Salva")), [this] { platform::runDetached(_save()); }, AppActionVariant::primary);
    m_save->setObjectName(QStringLiteral("manualTargetsSave"));
    m_save->setMinimumHeight(px(44));
    column->addWidget(m_save);
}

// Tells a save still waiting for its reply that the sheet must not be touched any more.
ManualTargetsSheet::~ManualTargetsSheet() { *m_alive = false; }

// Builds one panel and stores its new line edit in the member passed by reference. Each of the
// four members must go through here before setSaving() or _save() uses it, because both
// dereference them without a null check.
QWidget* ManualTargetsSheet::field(QLineEdit*& edit, const QString& objectName, const QString& label, const QString& unit) {
    auto* panel = new meal_sheet::TapSurface({}, meal_sheet::TapLook{ClientColors::fg(0.04), Qt::transparent, 12, 1, false, false});
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(px(14), px(10), px(14), px(10));
    column->setSpacing(px(2));
    ui::TextStyle caption = ui::TextStyle::of(10.5, 800, AppColors::primary());
    caption.letterSpacing = 0.8;
    caption.upperCase = true;
    column->addWidget(ui::text(AppLang::t(label), caption));
    auto* row = new QHBoxLayout();
    row->setSpacing(px(6));
    edit = new QLineEdit();
    edit->setObjectName(objectName);
    // Just a hint, not a value: a field left untouched is empty and fails the check in _save().
    edit->setPlaceholderText(QStringLiteral("0"));
    edit->setFrame(false);
    // This merely suggests a keyboard layout to input methods and restricts nothing, so the text
    // still has to be parsed when saving.
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    const QColor accent = AppColors::primary();
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; font-size: %2px; font-weight: 800; "
                                       "selection-background-color: %3; }")
                            .arg(accent.name(), QString::number(px(24)), accent.name()));
    row->addWidget(edit, 1);
    row->addWidget(ui::text(unit, ui::TextStyle::of(12.5, 600, ClientColors::textTertiary())), 0, Qt::AlignBottom);
    column->addLayout(row);
    return panel;
}

// Locks the fields together with the button, so the numbers on screen stay the ones being sent.
// Passing std::nullopt removes the override instead of forcing the button on.
void ManualTargetsSheet::setSaving(bool saving) {
    m_saving = saving;
    for (QLineEdit* e : {m_kcalCtrl, m_proCtrl, m_carbCtrl, m_fatCtrl}) e->setEnabled(!saving);
    m_save->setBusy(saving);
    m_save->setEnabledOverride(saving ? std::optional<bool>(false) : std::nullopt);
}

QCoro::Task<void> ManualTargetsSheet::_save() {
    // A second click during a save ends here. This works because setSaving(true) runs before the
    // first co_await, with no gap in which another click could start.
    if (m_saving) co_return;
    const std::optional<int> kcal = manualWhole(m_kcalCtrl->text()), pro = manualWhole(m_proCtrl->text()),
                             carbs = manualWhole(m_carbCtrl->text()), fat = manualWhole(m_fatCtrl->text());
    if (!kcal || !pro || !carbs || !fat) {
        showAppToast(this, AppLang::t(QStringLiteral("Compila tutti i campi con un numero valido.")));
        co_return;
    }
    // Both limits are allowed: 500 and 10000 pass, 499 and 10001 are refused. The optionals may be
    // dereferenced only because the check above has returned for missing values.
    if (*kcal < 500 || *kcal > 10000) {
        showAppToast(this, AppLang::t(QStringLiteral("Le calorie devono essere tra 500 e 10000.")));
        co_return;
    }
    setSaving(true);
    // Copied into the coroutine's own frame: after the wait the sheet, and m_alive with it, may no
    // longer exist. The local service pointer likewise keeps the service alive for the whole
    // request.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const int k = *kcal, p = *pro, c = *carbs, f = *fat;
    try {
        // The argument order differs from the form's: calories, carbohydrates, fat, protein. With
        // 2000 kcal, 150 g protein, 200 g carbohydrates and 60 g fat the call is (2000, 200, 60,
        // 150). All four are plain ints, so the compiler would not notice a swap.
        co_await service->selfAssignDiet(k, c, f, p);
    } catch (...) {
        const std::optional<QString> detail = manualDetail(std::current_exception());
        if (!*alive) co_return;
        // Unlocked before the toast, with the fields untouched, so the client can correct a number
        // and try again.
        setSaving(false);
        showAppToast(this, detail.value_or(AppLang::t(QStringLiteral("Errore nel salvataggio"))), ToastOptions::errorIf(true));
        co_return;
    }
    if (!*alive) co_return;
    // The saving state is left on here, so the form cannot be sent again while the sheet closes.
    OverlayRoute::pop(this, QVariant(true));
}
