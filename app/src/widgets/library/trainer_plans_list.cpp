/*
 * Lists a trainer's offerings next to the client's subscriptions, and asks for confirmation before
 * a plan is added to others still running. TrainerPlansList matches each offering with a
 * subscription and picks the row's pill, footer and action from it; the actions themselves belong
 * to the caller. confirmAlongsideOtherPlans() filters the subscriptions with otherActivePlans()
 * and shows the rest in an OtherPlansList, which cancels through the client service by itself.
 * That list redraws from m_plans, m_running and m_cancelled, so a state change there means
 * updating the sets first and calling rebuild() after.
 */
#include "widgets/library/trainer_plans_list.h"
#include "utils/number_text.h"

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
#include "widgets/profile_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Reads a field as text whether the backend sent a string, a number or a boolean, so ids can be
// compared without regard to their JSON type. Null, a missing field, an array or an object gives
// an empty string.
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

// No interval counts as "monthly", while an unknown one gives none, and callers then show the
// price alone. The labels are untranslated keys: callers pass them through AppLang::t.
std::optional<QString> trainerPlanIntervalLabel(const std::optional<QString>& interval) {
    const QString key = interval.value_or(QStringLiteral("monthly"));
    if (key == QLatin1String("monthly")) return QStringLiteral("al mese");
    if (key == QLatin1String("trimester")) return QStringLiteral("ogni 3 mesi");
    if (key == QLatin1String("quadrimester")) return QStringLiteral("ogni 4 mesi");
    if (key == QLatin1String("yearly")) return QStringLiteral("all'anno");
    return std::nullopt;
}

namespace {

QString trainerPlanPriceText(std::optional<double> price) {
    // A missing, infinite or NaN price is shown as zero, so the formatter gets a finite number.
    const double amount = price && std::isfinite(*price) ? *price : 0.0;
    return number_text::priceOfEuros(amount);
}

// Only a JSON number counts as a price; a numeric string gives none.
std::optional<double> trainerPlanPrice(const QJsonValue& v) { return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt; }

// An empty string becomes none here, which trainerPlanIntervalLabel() then reads as monthly.
std::optional<QString> trainerPlanInterval(const QJsonValue& v) {
    return v.isString() && !v.toString().isEmpty() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// A small rounded pill: bold text in its colour on the same colour at 14 %.
QLabel* trainerPlanPill(const QString& text, const QColor& color, const QString& name) {
    return tintedPill(text, color, ProfilePillStyle{11, 0.14, 6, 2, 7}, name);
}

}  // namespace

// Price and interval on one line: "yearly" adds a space and the translated "all'anno", while an
// unknown interval leaves just the price.
QString trainerPlanPriceLine(std::optional<double> price, const std::optional<QString>& interval) {
    const QString text = trainerPlanPriceText(price);
    const std::optional<QString> label = trainerPlanIntervalLabel(interval);
    return label ? text + QLatin1Char(' ') + AppLang::t(*label) : text;
}

// ---- TrainerPlansList ----

TrainerPlansList::TrainerPlansList(QList<QJsonObject> offerings, QList<QJsonObject> subscriptions, PlanDateFormatter formatter,
                                   Actions actions, QWidget* parent)
    : QWidget(parent),
      m_offerings(std::move(offerings)),
      m_subscriptions(std::move(subscriptions)),
      m_formatter(std::move(formatter)),
      m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("trainerPlansList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < m_offerings.size(); ++i) {
        // The hairline comes before every row but the first, so three offerings have two lines and
        // a single one has none.
        if (i > 0) {
            column->addSpacing(px(14));
            column->addWidget(ui::hairline());
            column->addSpacing(px(14));
        }
        column->addWidget(row(m_offerings.at(i)));
    }
}

// The first match in list order wins, so with several subscriptions to one offering the order of
// the list decides which of them the row shows and acts on.
std::optional<QJsonObject> TrainerPlansList::subFor(const QList<QJsonObject>& subscriptions, const QJsonObject& offering) {
    const QString id = trainerPlanText(offering.value(QLatin1String("id")));
    for (const QJsonObject& s : subscriptions)
        if (trainerPlanText(s.value(QLatin1String("offering_id"))) == id) return s;
    return std::nullopt;
}

QWidget* TrainerPlansList::row(const QJsonObject& offering) {
    auto* box = new QWidget();
    // The id is part of the object name, so one offering's row can be found among the others.
    box->setObjectName(QStringLiteral("trainerPlanRow-") + trainerPlanText(offering.value(QLatin1String("id"))));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::optional<QJsonObject> sub = subFor(m_subscriptions, offering);
    // Only a JSON true counts; a missing field, a number or the string "true" leaves the
    // subscription shown as running. The flag chooses both the pill and the footer below.
    const bool ending = sub && sub->value(QLatin1String("cancel_at_period_end")) == QJsonValue(true);

    auto* top = new QHBoxLayout();
    top->setSpacing(px(16));
    auto* left = new QVBoxLayout();
    left->setSpacing(px(4));
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(px(8));
    QLabel* title = ui::text(trainerPlanText(offering.value(QLatin1String("title"))), ui::TextStyle::of(15, 700, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("trainerPlanTitle"));
    // A QLabel otherwise detects rich text by itself, and a title containing tags would be shown
    // as markup instead of as typed.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    titleRow->addWidget(title);
    if (sub)
        titleRow->addWidget(ending ? trainerPlanPill(AppLang::t(QStringLiteral("In scadenza")), ClientColors::warning(),
                                                     QStringLiteral("trainerPlanEnding"))
                                   : trainerPlanPill(AppLang::t(QStringLiteral("Il tuo piano")), ClientColors::success(),
                                                     QStringLiteral("trainerPlanMine")),
                            0, Qt::AlignVCenter);
    titleRow->addStretch();
    left->addLayout(titleRow);
    const QString description = trainerPlanText(offering.value(QLatin1String("description"))).trimmed();
    if (!description.isEmpty()) {
        QLabel* d = ui::text(description, ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
        d->setObjectName(QStringLiteral("trainerPlanDescription"));
        d->setTextFormat(Qt::PlainText);
        d->setWordWrap(true);
        // Room for four lines and a little slack: with a line spacing of 16 and scale 1 that is
        // 66. Longer text is cut off there, so one description cannot stretch the list.
        d->setMaximumHeight(d->fontMetrics().lineSpacing() * 4 + px(2));
        left->addWidget(d);
    }
    // The left column takes all the spare width, and the price column keeps the width it needs.
    top->addLayout(left, 1);
    auto* right = new QVBoxLayout();
    right->setSpacing(px(2));
    QLabel* price = ui::text(trainerPlanPriceText(trainerPlanPrice(offering.value(QLatin1String("price")))),
                             ui::TextStyle::of(17, 800, ClientColors::textPrimary()));
    price->setObjectName(QStringLiteral("trainerPlanPrice"));
    price->setAlignment(Qt::AlignRight);
    right->addWidget(price);
    // An unknown interval adds no label, so the price stands alone.
    if (const std::optional<QString> label = trainerPlanIntervalLabel(trainerPlanInterval(offering.value(QLatin1String("interval"))))) {
        QLabel* l = ui::text(AppLang::t(*label), ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
        l->setObjectName(QStringLiteral("trainerPlanInterval"));
        l->setAlignment(Qt::AlignRight);
        right->addWidget(l);
    }
    right->addStretch();
    top->addLayout(right);
    column->addLayout(top);
    column->addSpacing(px(12));

    auto* footer = new QHBoxLayout();
    footer->setSpacing(px(10));
    // Three footers: no subscription offers subscribing, one that is ending offers resuming, and a
    // running one offers cancelling. The else branches may read sub freely because this test has
    // ruled out none.
    if (!sub) {
        footer->addStretch();
        const Actions actions = m_actions;
        // The handler has its own copies of the actions and the offering, so it does not depend on
        // the list or on the reference passed to row(). An action left unset makes the press do
        // nothing.
        auto* go = new AppActionButton(AppLang::t(QStringLiteral("Iscriviti")), [actions, offering] {
            if (actions.subscribe) actions.subscribe(offering);
        }, AppActionVariant::primary);
        go->setObjectName(QStringLiteral("trainerPlanSubscribe"));
        footer->addWidget(go);
    } else if (ending) {
        // No formatter, or a formatter that gives none, leads to the notice without a date rather
        // than one with a gap in it.
        const std::optional<QString> end =
            m_formatter ? m_formatter(trainerPlanText(sub->value(QLatin1String("current_period_end")))) : std::nullopt;
        QLabel* notice = ui::text(end ? AppLang::tArgs(QStringLiteral("Disdetto: resta attivo fino al {d}."), {{QStringLiteral("d"), *end}})
                                      : AppLang::t(QStringLiteral("Disdetto: resta attivo fino alla fine del periodo pagato.")),
                                  ui::TextStyle::of(12.5, 600, ClientColors::warningText()));
        notice->setObjectName(QStringLiteral("trainerPlanEndNotice"));
        notice->setWordWrap(true);
        footer->addWidget(notice, 1);
        const Actions actions = m_actions;
        // Copied out of sub, which is local to row() and gone by the time the button is pressed.
        // The action receives the whole subscription, not the offering.
        const QJsonObject subscription = *sub;
        auto* resume = new AppActionButton(AppLang::t(QStringLiteral("Riattiva")), [actions, subscription] {
            if (actions.resume) actions.resume(subscription);
        }, AppActionVariant::neutral);
        resume->setObjectName(QStringLiteral("trainerPlanResume"));
        footer->addWidget(resume);
    } else {
        footer->addStretch();
        const Actions actions = m_actions;
        const QJsonObject subscription = *sub;
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla iscrizione")), [actions, subscription] {
            if (actions.cancel) actions.cancel(subscription);
        }, AppActionVariant::danger);
        cancel->setObjectName(QStringLiteral("trainerPlanCancel"));
        footer->addWidget(cancel);
    }
    column->addLayout(footer);
    return box;
}

// The subscriptions that would go on being paid beside the offering, in their original order. With
// subscriptions to offerings 1, 2 and 3, where 3 is already ending, asking for offering 1 leaves
// only 2.
QList<QJsonObject> otherActivePlans(const QList<QJsonObject>& subscriptions, const QJsonObject& offering) {
    const QString id = trainerPlanText(offering.value(QLatin1String("id")));
    QList<QJsonObject> out;
    for (const QJsonObject& s : subscriptions) {
        // A plan already set to end will not renew, so it is no reason to ask.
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
    // The rows have a layout of their own, so rebuild() can clear them without touching the intro
    // text above.
    m_rows = new QVBoxLayout();
    m_rows->setSpacing(px(14));
    column->addLayout(m_rows);
    rebuild();
}

// Throws all rows away and makes them again from the plans and the two id sets. A cancelled plan
// is not removed: its row stays, with the end date if known and without a button.
void OtherPlansList::rebuild() {
    ui::clear(m_rows);
    for (const QJsonObject& plan : m_plans) {
        const QString id = trainerPlanText(plan.value(QLatin1String("id")));
        QString title = trainerPlanText(plan.value(QLatin1String("offering_title")));
        if (title.isEmpty()) title = AppLang::t(QStringLiteral("Piano"));
        const QString trainer = trainerPlanText(plan.value(QLatin1String("trainer_username")));
        if (!trainer.isEmpty()) title += QStringLiteral(" · @") + trainer;
        const std::optional<QString> end =
            m_formatter ? m_formatter(trainerPlanText(plan.value(QLatin1String("current_period_end")))) : std::nullopt;
        // Plans without an id are left out of the lookup, since the set identifies plans by id
        // alone.
        const bool cancelled = !id.isEmpty() && m_cancelled.contains(id);
        QString second;
        ui::TextStyle secondStyle = ui::TextStyle::of(12.5, 400, ClientColors::textSecondary());
        if (cancelled) {
            second = end ? AppLang::tArgs(QStringLiteral("Annullato: finisce il {d}"), {{"d", *end}})
                         : AppLang::t(QStringLiteral("Annullato"));
            secondStyle = ui::TextStyle::of(12.5, 600, ClientColors::warningText());
        } else if (end) {
            // A known period end says more than the price, so the price line is only the fallback
            // for a running plan whose date cannot be formatted.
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
        // The texts take the spare width, and the button keeps its own size at the right.
        h->setStretch(0, 1);
        if (!cancelled) {
            // While the request runs the button stays in place with a waiting label and is
            // disabled, so the row does not jump.
            const bool busy = m_running.contains(id);
            QPointer<OtherPlansList> self(this);
            auto* cancel = new AppActionButton(
                busy ? AppLang::t(QStringLiteral("Un attimo...")) : AppLang::t(QStringLiteral("Annulla")),
                [self, plan] {
                    // A QCoro task starts as soon as it is called and goes on when the returned
                    // object is dropped, so nothing has to wait for it here.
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

// Cancels one subscription and shows its progress. The plan is taken by value because the
// coroutine outlives the press that started it. State is kept by id, so several plans can be in
// progress at once without blocking each other.
QCoro::Task<void> OtherPlansList::cancel(QJsonObject plan) {
    const QString id = trainerPlanText(plan.value(QLatin1String("id")));
    // Stops a second request for a plan in progress or already cancelled, and any request that
    // would have no id to send.
    if (id.isEmpty() || m_running.contains(id) || m_cancelled.contains(id)) co_return;
    QPointer<OtherPlansList> self(this);
    // Inserted before rebuild(), which reads the set to draw the button as busy.
    m_running.insert(id);
    rebuild();
    // The local shared pointer keeps the service alive until the request ends, even if this list
    // is closed first.
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    bool ok = true;
    try {
        QCoro::Task<void> request = service->cancelTrainerSubscription(id);
        co_await std::move(request);
    } catch (...) {
        ok = false;
    }
    // Closing the dialog destroys the list but does not stop the coroutine, so members may be used
    // only after this check.
    if (!self) co_return;
    // A success marks the plan before the redraw below. After a failure the id is in neither set,
    // so the row gets its enabled button back and the person can try again.
    if (ok) m_cancelled.insert(id);
    else showAppToast(this, AppLang::t(QStringLiteral("Non sono riuscito ad annullarlo. Riprova.")), ToastOptions::errorIf(true));
    m_running.remove(id);
    rebuild();
}

// Gives true when the subscription may go ahead. Cancelling plans inside the dialog does not
// answer the question: one of the two buttons has to be pressed for that.
QCoro::Task<bool> confirmAlongsideOtherPlans(QWidget* context, core::ProviderContainer& container,
                                             QList<QJsonObject> subscriptions, PlanDateFormatter formatter,
                                             QJsonObject offering) {
    const QList<QJsonObject> others = otherActivePlans(subscriptions, offering);
    // Nothing else is running, so there is nothing to ask and no dialog appears.
    if (others.isEmpty()) co_return true;
    // Other plans exist but the question cannot be shown, so the answer is no rather than an
    // unasked yes.
    if (!context) co_return false;
    const QString title = others.size() == 1 ? AppLang::t(QStringLiteral("Hai già un piano trainer attivo"))
                                             : AppLang::t(QStringLiteral("Hai già dei piani trainer attivi"));
    // Capturing the reference by value would copy the container, so the builder captures a
    // pointer. The container has to outlive the dialog, whose list reads the service from it on
    // each cancellation.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, others, formatter, title](const DialogRoute<bool>& route) {
        auto* list = new OtherPlansList(*c, others, formatter);
        AppDialogBoxOptions box;
        // Each button holds its own copy of the route, since the reference given to the builder
        // need not last until the press.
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
    // A dialog closed without either button gives no answer, which counts as going back.
    co_return answer.value_or(false);
}
