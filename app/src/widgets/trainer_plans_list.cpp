/*
 * Asks before a new trainer plan is taken while others still renew, and lets the person cancel
 * those on the spot. confirmAlongsideOtherPlans filters the subscriptions, shows the remaining
 * ones in a dialog and turns the answer into a bool. The list inside works on its own: each
 * cancellation moves a plan's id through the running and cancelled sets, and rebuild draws all
 * rows anew from the unchanged plans and those two sets. Cancelling a plan does not answer the
 * dialog.
 */
#include "widgets/trainer_plans_list.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Brings strings, numbers and booleans to text, so ids can be compared whichever of these the JSON
// holds. Null, missing values, arrays and objects give an empty string, which the callers read as
// "not there".
QString trainerPlanText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble() || v.isBool()) return json::textOf(v);
    return {};
}

// One other plan: a rounded box with a faint fill.
class OtherTrainerPlanRow : public QWidget {
public:
    OtherTrainerPlanRow() { setObjectName(QStringLiteral("otherPlanRow")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.05));
        p.drawRoundedRect(QRectF(rect()), pxF(12), pxF(12));
    }
};

}  // namespace

// Builds the price in Italian form: 19.9 with "yearly" gives "€19,90 all'anno". A missing,
// infinite or NaN price is shown as "€0,00", and a missing interval counts as monthly.
QString trainerPlanPriceLine(std::optional<double> price, const std::optional<QString>& interval) {
    const double amount = price && std::isfinite(*price) ? *price : 0.0;
    // QString::number always writes a point and no thousands separator, whatever the locale, so
    // replacing the point is enough: 1234.5 becomes "€1234,50".
    const QString text = QStringLiteral("€") + QString::number(amount, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    const QString key = interval.value_or(QStringLiteral("monthly"));
    QString label;
    if (key == QLatin1String("monthly")) label = QStringLiteral("al mese");
    else if (key == QLatin1String("trimester")) label = QStringLiteral("ogni 3 mesi");
    else if (key == QLatin1String("quadrimester")) label = QStringLiteral("ogni 4 mesi");
    else if (key == QLatin1String("yearly")) label = QStringLiteral("all'anno");
    // An interval outside the four known keys leaves the price alone, without a period that might
    // be wrong.
    return label.isEmpty() ? text : text + QLatin1Char(' ') + AppLang::t(label);
}

// Keeps the subscriptions that go on renewing and belong to another offering, in their given
// order. No status field is consulted; the two tests below are the whole rule.
QList<QJsonObject> otherActivePlans(const QList<QJsonObject>& subscriptions, const QJsonObject& offering) {
    const QString id = trainerPlanText(offering.value(QLatin1String("id")));
    QList<QJsonObject> out;
    for (const QJsonObject& s : subscriptions) {
        // Only a JSON true drops the plan. A missing flag, null or the string "true" leaves it in
        // the list.
        if (s.value(QLatin1String("cancel_at_period_end")) == QJsonValue(true)) continue;
        if (trainerPlanText(s.value(QLatin1String("offering_id"))) == id) continue;
        out << s;
    }
    return out;
}

OtherPlansList::OtherPlansList(core::ProviderContainer& container, QList<QJsonObject> plans, PlanDateFormatter formatter,
                               QWidget* parent)
    : QWidget(parent), m_container(container), m_plans(std::move(plans)), m_formatter(std::move(formatter)) {
    setObjectName(QStringLiteral("otherPlansList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(14));
    QLabel* intro = ui::text(AppLang::t(QStringLiteral("Se continui, paghi anche il nuovo piano. Puoi annullare qui quello "
                                                       "che non ti serve più: resta attivo fino alla fine del periodo già pagato.")),
                             ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()));
    intro->setWordWrap(true);
    column->addWidget(intro);
    // The rows have a layout of their own, so that rebuild can clear them while the introduction
    // above stays.
    m_rows = new QVBoxLayout();
    m_rows->setSpacing(px(14));
    column->addLayout(m_rows);
    rebuild();
}

// Run after every change of m_running or m_cancelled. The rows hold no state, so whatever must
// survive a redraw has to live in the members.
void OtherPlansList::rebuild() {
    ui::clear(m_rows);
    for (const QJsonObject& plan : m_plans) {
        const QString id = trainerPlanText(plan.value(QLatin1String("id")));
        QString title = trainerPlanText(plan.value(QLatin1String("offering_title")));
        if (title.isEmpty()) title = AppLang::t(QStringLiteral("Piano"));
        const QString trainer = trainerPlanText(plan.value(QLatin1String("trainer_username")));
        if (!trainer.isEmpty()) title += QStringLiteral(" · @") + trainer;
        // There is no end date when no formatter was given or when the formatter returns none; the
        // line below then has to do without it.
        const std::optional<QString> end =
            m_formatter ? m_formatter(trainerPlanText(plan.value(QLatin1String("current_period_end")))) : std::nullopt;
        // A plan without an id can never be marked as cancelled, and cancel does nothing for it.
        const bool cancelled = !id.isEmpty() && m_cancelled.contains(id);
        QString second;
        ui::TextStyle secondStyle = ui::TextStyle::of(12.5, 400, ClientColors::textSecondary());
        // The second line takes the first that applies: cancelled, with the end date if known; the
        // renewal date; the price. A plan at 30 with "trimester" and no date reads "€30,00 ogni 3
        // mesi".
        if (cancelled) {
            second = end ? AppLang::tArgs(QStringLiteral("Annullato: finisce il {d}"), {{"d", *end}})
                         : AppLang::t(QStringLiteral("Annullato"));
            secondStyle = ui::TextStyle::of(12.5, 600, ClientColors::warning());
        } else if (end) {
            second = AppLang::tArgs(QStringLiteral("Si rinnova il {d}"), {{"d", *end}});
        } else {
            const QJsonValue interval = plan.value(QLatin1String("interval"));
            second = trainerPlanPriceLine(plan.value(QLatin1String("price_at_purchase")).isDouble()
                                              ? std::optional<double>(plan.value(QLatin1String("price_at_purchase")).toDouble())
                                              : std::nullopt,
                                          interval.isString() ? std::optional<QString>(interval.toString()) : std::nullopt);
        }
        auto* row = new OtherTrainerPlanRow();
        QLabel* name = ui::text(title, ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
        name->setObjectName(QStringLiteral("otherPlanTitle"));
        name->setWordWrap(true);
        QLabel* line = ui::text(second, secondStyle);
        line->setObjectName(QStringLiteral("otherPlanLine"));
        line->setWordWrap(true);
        auto* texts = ui::vbox({name, ui::gap(3), line});
        auto* h = ui::hbox({texts, ui::gap(10)});
        // The texts take all spare width, which puts the button at the right edge and lets long
        // titles wrap.
        h->setStretch(0, 1);
        // A cancelled plan keeps its row, so the person still sees until when it runs, but it
        // loses the button.
        if (!cancelled) {
            const bool busy = m_running.contains(id);
            QPointer<OtherPlansList> self(this);
            auto* cancel = new AppActionButton(
                busy ? AppLang::t(QStringLiteral("Un attimo...")) : AppLang::t(QStringLiteral("Annulla")),
                [self, plan] {
                    // The returned task is dropped on purpose-free terms: a QCoro task starts at
                    // once and runs to its end without being awaited.
                    if (self) self->cancel(plan);
                },
                AppActionVariant::danger);
            cancel->setObjectName(QStringLiteral("otherPlanCancel"));
            if (busy) cancel->setEnabledOverride(false);
            h->addWidget(cancel, 0, Qt::AlignVCenter);
        }
        ui::padding(h, 14, 12);
        row->setLayout(h);
        m_rows->addWidget(row);
    }
}

// Takes the plan by value: the rebuild below clears the row whose button callback holds the
// original, while this coroutine still needs its data.
QCoro::Task<void> OtherPlansList::cancel(QJsonObject plan) {
    const QString id = trainerPlanText(plan.value(QLatin1String("id")));
    // Stops a second request for the same plan, whether the first is still under way or has
    // already succeeded.
    if (id.isEmpty() || m_running.contains(id) || m_cancelled.contains(id)) co_return;
    QPointer<OtherPlansList> self(this);
    // The id goes in before the rebuild, which reads the set to draw the button disabled with its
    // waiting text.
    m_running.insert(id);
    rebuild();
    // The local shared pointer keeps the service alive across the wait, even if the container lets
    // go of it meanwhile.
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    bool ok = true;
    try {
        QCoro::Task<void> request = service->cancelTrainerSubscription(id);
        co_await std::move(request);
    } catch (...) {
        ok = false;
    }
    // The dialog may have been closed during the request. The cancellation itself is not undone by
    // that; there is just no list left to update.
    if (!self) co_return;
    if (ok) m_cancelled.insert(id);
    else showAppToast(this, AppLang::t(QStringLiteral("Non sono riuscito ad annullarlo. Riprova.")), ToastOptions::errorIf(true));
    // Runs after success and failure alike. On failure the id is now in neither set, so the redraw
    // brings back an enabled button for another try.
    m_running.remove(id);
    rebuild();
}

// True means "go on with the new plan". Without other plans that is the answer at once, with no
// dialog; with other plans but no context to show it on, the answer is false.
QCoro::Task<bool> confirmAlongsideOtherPlans(QWidget* context, core::ProviderContainer& container,
                                             QList<QJsonObject> subscriptions, PlanDateFormatter formatter,
                                             QJsonObject offering) {
    const QList<QJsonObject> others = otherActivePlans(subscriptions, offering);
    if (others.isEmpty()) co_return true;
    if (!context) co_return false;
    const QString title = others.size() == 1 ? AppLang::t(QStringLiteral("Hai già un piano trainer attivo"))
                                             : AppLang::t(QStringLiteral("Hai già dei piani trainer attivi"));
    // The builder keeps a pointer to the container, and the list reads its service through it, so
    // the container must outlive the dialog.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, others, formatter, title](const DialogRoute<bool>& route) {
        auto* list = new OtherPlansList(*c, others, formatter);
        AppDialogBoxOptions box;
        auto* back = new AppActionButton(AppLang::t(QStringLiteral("Indietro")), [route] { route.pop(false); },
                                         AppActionVariant::neutral);
        back->setObjectName(QStringLiteral("otherPlansBack"));
        auto* go = new AppActionButton(AppLang::t(QStringLiteral("Continua")), [route] { route.pop(true); },
                                       AppActionVariant::primary);
        go->setObjectName(QStringLiteral("otherPlansContinue"));
        box.actions = {back, go};
        auto* dialog = new AppDialogBox(title, list, box);
        dialog->setObjectName(QStringLiteral("otherPlansDialog"));
        return static_cast<QWidget*>(dialog);
    };
    QCoro::Task<std::optional<bool>> shown = showAppDialogBox<bool>(context, build);
    const std::optional<bool> answer = co_await std::move(shown);
    // Closing the dialog without either button yields no value and counts as going back.
    co_return answer.value_or(false);
}
