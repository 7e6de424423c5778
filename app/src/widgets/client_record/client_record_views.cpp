/*
 * Builds the sections of the client record as widgets, each from a JSON block of the server's
 * reply. A section that folds or unfolds is wrapped in ViewsRebuilding, which keeps a build
 * function and runs it again after a tap. The open or closed state lives in the ViewFlags map
 * handed in by the caller, so the build function reads it afresh on each run and nothing is kept
 * in the discarded widgets. The remaining sections are built once from their arguments. Some
 * functions return nullptr when there is nothing to show, so the caller has to test the result
 * before placing it.
 */
#include "widgets/client_record/client_record_views.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "l10n/status_words.h"
#include "models/client_record_sections.h"
#include "utils/money.h"
#include "widgets/app_button.h"
#include "widgets/client_record/client_record_rows.h"
#include "widgets/elided_text.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace record_views {

namespace {

using client_record::Tone;
using record_kit::ViewFlags;

// The literal is decoded as UTF-8 because many texts hold accents or dashes, as in "Attività"; the
// Italian text itself is what AppLang::t receives, so changing a literal also changes what is
// looked up.
QString viewsT(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// Works on its own copy of the colour, so one base colour can be used for a fill and a border at
// different opacities. The alpha runs from 0 to 1.
QColor viewsAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// Callers test the result for empty and choose their own fallback, such as a dash, a default title
// or leaving the line out.
QString viewsText(const QJsonObject& o, const char* key) { return client_record::textAt(o, QLatin1String(key)); }

// Reads a counter without failing: a missing key, null or a number sent as text gives 0, so "5" in
// quotes counts as 0 while 5 counts as 5. Real numbers pass through clampToInt, since a JSON
// number is a double and may lie outside the range of int.
int viewsCount(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? json::clampToInt(v.toDouble()) : 0;
}

// Unlike viewsCount, this keeps "no value" apart from zero, so a missing measurement can be shown
// as a dash or left out instead of as 0.
std::optional<double> viewsNumber(const QJsonValue& v) {
    if (v.isDouble()) return v.toDouble();
    return std::nullopt;
}

// A null map or a key not yet written reads as false, so a section starts folded until its first
// tap.
bool viewsFlag(const ViewFlags& flags, const QString& key) { return flags && flags->value(key, false); }
// The const reference protects only the handle: the map behind it is changed, and whoever else
// holds the same map sees the new value. With a null map the write is dropped and the section
// stays folded whatever is tapped.
void viewsSetFlag(const ViewFlags& flags, const QString& key, bool on) {
    if (flags) flags->insert(key, on);
}

// A section whose content is built again when one of its flags flips.
class ViewsRebuilding : public QWidget {
public:
    using Build = std::function<QWidget*(ViewsRebuilding* host)>;
    // The layout has to exist before rebuild runs, because rebuild adds the built content to it.
    // The build function is therefore already called inside the constructor, with a host that has
    // no parent yet, and must not count on the host's final size or place in the window.
    ViewsRebuilding(const QString& name, Build build) : m_build(std::move(build)) {
        setObjectName(name);
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        rebuild();
    }
    // Throws away the current content and builds a new one from the flags as they stand now. A
    // build function may return nullptr; the host then stays empty, and the next rebuild has
    // nothing to discard.
    void rebuild() {
        if (m_content) ui::discard(m_content);
        m_content = m_build(this);
        if (m_content) m_layout->addWidget(m_content);
    }
    // A tap action that flips a flag and rebuilds (later, off the tapped view's stack).
    std::function<void()> flip(ViewFlags flags, QString key) {
        // The returned action can outlive the host, for instance when the whole record is
        // reloaded, so it holds a guarded pointer, which turns null once the host is destroyed; a
        // late tap then does nothing.
        QPointer<ViewsRebuilding> self(this);
        return [self, flags, key] {
            if (!self) return;
            // The flag is read at the time of the tap and not when the action was made. Two quick
            // taps before the queued rebuild therefore go false, true, false, and both rebuilds
            // show the folded state.
            viewsSetFlag(flags, key, !viewsFlag(flags, key));
            // The tapped view is part of the content that rebuild discards, so a direct call would
            // remove it while its own handler is still running. The host is tested once more
            // inside, since time passes before the queued call is delivered.
            QMetaObject::invokeMethod(self, [self] {
                if (self) self->rebuild();
            }, Qt::QueuedConnection);
        };
    }

private:
    // Kept for the life of the host and run at every rebuild, so the lambdas passed in must
    // capture their data by value; a reference to a caller's argument would dangle by the first
    // tap.
    Build m_build;
    QVBoxLayout* m_layout;
    // Starts as null, which is what lets the first rebuild, called from the constructor, skip the
    // discard.
    QWidget* m_content = nullptr;
};

// Makes a box that uses one base colour for both fill and border, with a column layout inside. The
// upper and lower margins are 2 smaller than the side ones: a padding of 7 gives 7 at the sides
// and 5 above and below, before scaling. The layout belongs to the box; `column` only lends it to
// the caller and may be null.
QWidget* viewsTinted(QWidget* parent, const QColor& base, double fill, double border, double radius, QVBoxLayout** column,
                     double padding = 10) {
    auto* box = new TintedBox({.fill = viewsAlpha(base, fill), .border = viewsAlpha(base, border), .borderWidth = 1, .radius = radius},
                              parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(px(padding), px(padding - 2), px(padding), px(padding - 2));
    v->setSpacing(px(4));
    if (column) *column = v;
    return box;
}

}  // namespace

// ---- Payments ----

QWidget* paymentsSection(const QJsonObject& payments, const ViewFlags& flags, std::function<void()> openList) {
    // The section's prefix keeps this flag apart from those of other sections when they share one
    // map. The same key must be used for reading the flag and for flipping it, or taps would have
    // no visible effect.
    const QString key = QStringLiteral("payments:expanded");
    // Everything is captured by value because the function has long returned when a tap runs the
    // lambda again. The data is thus a snapshot: unfolding shows the same payments and does not
    // ask the server.
    return new ViewsRebuilding(QStringLiteral("recordPayments"), [payments, flags, key, openList](ViewsRebuilding* host) -> QWidget* {
        const bool expanded = viewsFlag(flags, key);
        const QColor success = ClientColors::success();
        // The tap action sits on the shell itself and the chevron only mirrors the flag, so there
        // is no separate toggle line as in the other folding sections.
        auto* shell = new record_kit::SectionShell({.title = viewsT("Pagamenti & ricavi"),
                                                    .icon = QStringLiteral("cash-stack"),
                                                    .trailing = record_kit::chevron(expanded, 18, record_kit::mutedText()),
                                                    .accent = success,
                                                    .onTap = host->flip(flags, key)});
        QVBoxLayout* col = nullptr;
        QWidget* body = record_kit::column(&col, 6);
        auto* headline = new QHBoxLayout();
        headline->setSpacing(px(8));
        // If money gives no value for the lifetime revenue, the headline falls back to a price of
        // zero, so the figure is present even for a client who has never paid.
        QLabel* ltv = record_kit::label(client_record::money(payments.value(QLatin1String("lifetime_revenue"))).value_or(number_text::price(0)),
                                        22, 800, success, false, body);
        ltv->setObjectName(QStringLiteral("paymentsLifetime"));
        headline->addWidget(ltv, 0, Qt::AlignBaseline);
        QLabel* count = record_kit::label(
            AppLang::tArgs(QString::fromUtf8("LTV · {n} pagamenti"), {{QStringLiteral("n"), viewsCount(payments, "succeeded_count")}}),
            11, 500, record_kit::mutedText(), false, body);
        count->setObjectName(QStringLiteral("paymentsCount"));
        headline->addWidget(count, 0, Qt::AlignBaseline);
        headline->addStretch();
        col->addLayout(headline);
        // This line stands outside the expanded part, so the last payment can be read while the
        // section is folded; without such a block the line is left out.
        if (const auto last = client_record::objectBlock(payments, QLatin1String("last_payment"))) {
            QLabel* line = record_kit::mutedLine(client_record::lastPaymentLine(*last), 11.5, body);
            line->setObjectName(QStringLiteral("paymentsLast"));
            col->addWidget(line);
        }
        // Only the details depend on the flag: payment method, refunds and the Stripe customer id.
        // They are created on unfolding and not hidden beforehand, so code that looks for them in
        // a folded section finds nothing.
        if (expanded) {
            col->addWidget(record_kit::divider(body));
            const QString method = viewsText(payments, "payment_method_on_file");
            col->addWidget(record_kit::kvLine(viewsT("Metodo di pagamento"), method.isEmpty() ? QString::fromUtf8("—") : method, 140, body));
            const QJsonValue refunded = payments.value(QLatin1String("total_refunded"));
            // Refunds appear only for a JSON number above zero; 0, null or a missing field adds no
            // line. An amount with a refunded_count of 2 ends in "(2 storni)".
            if (refunded.isDouble() && refunded.toDouble() > 0)
                col->addWidget(record_kit::kvLine(viewsT("Totale rimborsato"),
                                                  client_record::money(refunded).value_or(number_text::price(0)) + QStringLiteral(" (") +
                                                      client_record::plainText(payments.value(QLatin1String("refunded_count"))) +
                                                      QStringLiteral(" storni)"),
                                                  140, body));
            const QString stripe = viewsText(payments, "stripe_customer_id");
            if (!stripe.isEmpty()) col->addWidget(record_kit::kvLine(viewsT("ID Cliente Stripe"), stripe, 140, body));
        }
        // The button depends on the callback and not on the flag: a caller that passes an empty
        // function gets a section without it, and otherwise it shows in the folded state too.
        if (openList) {
            auto* list = new AppActionButton(viewsT("Pagamenti e scontrini"), openList, AppActionVariant::neutral, body);
            list->setObjectName(QStringLiteral("recordPaymentsList"));
            list->setIcon(AppIcons::receiptText);
            col->addWidget(list, 0, Qt::AlignLeft);
        }
        shell->setBody(body);
        return shell;
    });
}

// ---- Appointments ----

QWidget* appointmentsSection(const QJsonObject& appointments, const ViewFlags& flags) {
    const QString key = QStringLiteral("appointments:history");
    // Future appointments are shown whatever the flag says; the flag governs only the list of
    // recent ones. The number in the title is the server's counter and not the length of the list
    // below it.
    return new ViewsRebuilding(QStringLiteral("recordAppointments"), [appointments, flags, key](ViewsRebuilding* host) -> QWidget* {
        const bool history = viewsFlag(flags, key);
        auto* shell = new record_kit::SectionShell(
            {.title = AppLang::tArgs(QStringLiteral("Appuntamenti ({n} in programma)"),
                                     {{QStringLiteral("n"), viewsCount(appointments, "upcoming_count")}}),
             .icon = QStringLiteral("calendar-event")});
        QVBoxLayout* col = nullptr;
        QWidget* body = record_kit::column(&col, 6);
        const QList<QJsonObject> upcoming = client_record::objectList(appointments, QLatin1String("upcoming"));
        const QList<QJsonObject> recent = client_record::objectList(appointments, QLatin1String("recent"));
        if (upcoming.isEmpty()) col->addWidget(record_kit::mutedLine(viewsT("Nessun appuntamento futuro"), 11, body));
        if (!upcoming.isEmpty()) col->addWidget(new record_rows::AppointmentList(upcoming, false, body));
        const int completed = viewsCount(appointments, "completed_count");
        const int noShow = viewsCount(appointments, "no_show_count");
        // Any one of the three is enough for the history line, because it also serves as a
        // summary: 3 completed and no recent entries still gives "3 completati · 0 no-show". The
        // list itself needs both the open flag and entries in `recent`.
        if (completed > 0 || noShow > 0 || !recent.isEmpty()) {
            col->addWidget(record_kit::divider(body));
            TintedBox* toggle = record_kit::toggleLine(
                AppLang::tArgs(QString::fromUtf8("Storico: {c} completati · {n} no-show"),
                               {{QStringLiteral("c"), completed}, {QStringLiteral("n"), noShow}}),
                history, host->flip(flags, key), body);
            toggle->setObjectName(QStringLiteral("appointmentsHistoryToggle"));
            col->addWidget(toggle);
            if (history && !recent.isEmpty()) col->addWidget(new record_rows::AppointmentList(recent, true, body));
        }
        shell->setBody(body);
        return shell;
    });
}

// ---- Course enrolments ----

namespace {

// One line for a lesson, used for both future and past ones. `past` changes only the tint and the
// object name; the content follows the same rules in both cases.
QWidget* lessonRow(const QJsonObject& l, bool past, QWidget* parent) {
    const QColor base = past ? record_kit::mutedInk() : AppColors::primary();
    auto* box = new TintedBox({.fill = viewsAlpha(base, 0.05), .border = viewsAlpha(base, 0.12), .borderWidth = 1, .radius = 6}, parent);
    box->setObjectName(past ? QStringLiteral("lessonPast") : QStringLiteral("lessonUpcoming"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(px(10), px(7), px(10), px(7));
    row->setSpacing(px(8));
    auto* when = new QWidget(box);
    // A fixed width for the date column makes the course names start at the same place in every
    // row, whatever the date's length and whether or not a time is given.
    when->setFixedWidth(px(80));
    auto* whenCol = new QVBoxLayout(when);
    whenCol->setContentsMargins(0, 0, 0, 0);
    whenCol->setSpacing(px(1));
    const QString date = viewsText(l, "lesson_date");
    whenCol->addWidget(record_kit::label(date.isEmpty() ? QString::fromUtf8("—") : date, 11.5, 700, ClientColors::textPrimary(), false, when));
    const QString time = viewsText(l, "lesson_time");
    if (!time.isEmpty()) whenCol->addWidget(record_kit::label(time, 10.5, 400, record_kit::mutedText(), false, when));
    row->addWidget(when);
    auto* what = new QVBoxLayout();
    what->setSpacing(px(1));
    const QString course = viewsText(l, "course_name");
    what->addWidget(record_kit::label(course.isEmpty() ? QString::fromUtf8("—") : course, 12, 600, ClientColors::textPrimary(), false, box));
    // The test is made on the label and not on the raw type, so the line is also left out when
    // courseTypeLabel returns an empty text.
    const QString type = client_record::courseTypeLabel(viewsText(l, "course_type"));
    if (!type.isEmpty()) {
        QLabel* t = record_kit::label(type, 10.5, 400, record_kit::mutedText(), false, box);
        t->setObjectName(QStringLiteral("lessonType"));
        what->addWidget(t);
    }
    row->addLayout(what, 1);
    const QString status = viewsText(l, "status");
    // A confirmed lesson is the normal case and gets no pill, nor does one without a status. Any
    // other status is shown, with its wording and its tone taken from the same raw value.
    if (!status.isEmpty() && status != QLatin1String("confirmed")) {
        QWidget* pill = record_kit::pill(client_record::lessonStatusLabel(status), record_kit::toneColor(client_record::lessonStatusTone(status)), box);
        pill->setObjectName(QStringLiteral("lessonStatus"));
        row->addWidget(pill, 0, Qt::AlignVCenter);
    }
    return box;
}

}  // namespace

QWidget* courseEnrollmentsSection(const QJsonObject& courses, const ViewFlags& flags) {
    const QString key = QStringLiteral("courses:history");
    // The two numbers in the title come from the server's counters, while the history line further
    // down counts the entries of `recent` that arrived. The figures answer different questions and
    // need not add up.
    return new ViewsRebuilding(QStringLiteral("recordCourses"), [courses, flags, key](ViewsRebuilding* host) -> QWidget* {
        const bool history = viewsFlag(flags, key);
        auto* shell = new record_kit::SectionShell(
            {.title = AppLang::tArgs(QString::fromUtf8("Corsi e lezioni ({p} prossime · {t} totali)"),
                                     {{QStringLiteral("p"), viewsCount(courses, "upcoming_count")},
                                      {QStringLiteral("t"), viewsCount(courses, "total_count")}}),
             .icon = QStringLiteral("people")});
        QVBoxLayout* col = nullptr;
        QWidget* body = record_kit::column(&col, 6);
        const QList<QJsonObject> upcoming = client_record::objectList(courses, QLatin1String("upcoming"));
        const QList<QJsonObject> recent = client_record::objectList(courses, QLatin1String("recent"));
        if (upcoming.isEmpty()) col->addWidget(record_kit::mutedLine(viewsT("Nessuna iscrizione futura"), 11, body));
        for (const QJsonObject& l : upcoming) col->addWidget(lessonRow(l, false, body));
        // Here an empty list removes the history line altogether, as there are no further counters
        // to summarise as in the appointments section.
        if (!recent.isEmpty()) {
            col->addWidget(record_kit::divider(body));
            TintedBox* toggle = record_kit::toggleLine(
                AppLang::tArgs(QStringLiteral("Storico ({n})"), {{QStringLiteral("n"), int(recent.size())}}), history,
                host->flip(flags, key), body);
            toggle->setObjectName(QStringLiteral("coursesHistoryToggle"));
            col->addWidget(toggle);
            if (history)
                for (const QJsonObject& l : recent) col->addWidget(lessonRow(l, true, body));
        }
        shell->setBody(body);
        return shell;
    });
}

// ---- Subscriptions ----

namespace {

// Draws one subscription and holds no state of its own: whether it is open comes in as `expanded`,
// and a tap on any part of the card runs `onTap`, which flips the flag and has the whole section
// built again.
QWidget* subscriptionCard(const QJsonObject& s, bool expanded, std::function<void()> onTap, QWidget* parent) {
    QVBoxLayout* col = nullptr;
    auto* box = new TintedBox({.fill = ClientColors::fg(0.03), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 10}, parent);
    box->setObjectName(QStringLiteral("subscriptionCard"));
    col = new QVBoxLayout(box);
    col->setContentsMargins(px(12), px(10), px(12), px(10));
    col->setSpacing(px(6));
    // The start of the current period is preferred; only when it is empty does the original start
    // date stand in, so that a subscription without period data still shows where it began.
    QString start = client_record::cleanDate(viewsText(s, "current_period_start"));
    if (start.isEmpty()) start = client_record::cleanDate(viewsText(s, "start_date"));
    const QString end = client_record::cleanDate(viewsText(s, "current_period_end"));
    const QString status = viewsText(s, "status");
    const QColor statusColor = record_kit::toneColor(client_record::subscriptionStatusTone(status));
    auto* title = new QHBoxLayout();
    title->setSpacing(px(8));
    const QString plan = viewsText(s, "plan_name_snapshot");
    QLabel* name = record_kit::label(plan.isEmpty() ? viewsT("Abbonamento") : plan, 13, 700, ClientColors::textPrimary(), false, box);
    name->setObjectName(QStringLiteral("subscriptionName"));
    name->setWordWrap(true);
    title->addWidget(name, 1);
    // No price is shown when money gives no value, instead of a zero that could be taken for a
    // free plan.
    if (const auto price = client_record::money(s.value(QLatin1String("plan_price_snapshot")))) {
        QLabel* p = record_kit::label(*price, 12.5, 700, AppColors::primary(), false, box);
        p->setObjectName(QStringLiteral("subscriptionPrice"));
        title->addWidget(p);
    }
    title->addWidget(record_kit::chevron(expanded, 16, record_kit::mutedText(), box));
    col->addLayout(title);
    auto* second = new QHBoxLayout();
    second->setSpacing(px(8));
    // One known end is enough for the line, and the other side becomes a dash: a start without an
    // end reads as the date, the arrow and "—". With neither date the line is left out and the
    // status pill moves to the front.
    if (!start.isEmpty() || !end.isEmpty()) {
        QLabel* period = record_kit::label((start.isEmpty() ? QString::fromUtf8("—") : client_record::shownDate(start)) +
                                               QString::fromUtf8(" → ") +
                                               (end.isEmpty() ? QString::fromUtf8("—") : client_record::shownDate(end)),
                                           11, 500, record_kit::mutedText(), false, box);
        period->setObjectName(QStringLiteral("subscriptionPeriod"));
        second->addWidget(period);
    }
    QWidget* pill = record_kit::pill(status.isEmpty() ? QString::fromUtf8("—") : client_record::subscriptionStatusLabel(status), statusColor, box);
    pill->setObjectName(QStringLiteral("subscriptionStatus"));
    second->addWidget(pill);
    second->addStretch();
    col->addLayout(second);
    if (expanded) {
        col->addWidget(record_kit::divider(box));
        // The field is read again on purpose of the label: `start` may hold the fallback date,
        // which is not the start of a current period, so this row appears only when the period
        // field itself is filled.
        const QString currentStart = client_record::cleanDate(viewsText(s, "current_period_start"));
        if (!currentStart.isEmpty()) col->addWidget(record_kit::kvLine(viewsT("Inizio periodo corrente"), client_record::shownDate(currentStart), 140, box));
        const QString stripe = viewsText(s, "stripe_subscription_id");
        // The Stripe id decides which wording applies. With one, the subscription is described by
        // its renewal; without one, it simply ends, so the end date and the days of tolerance are
        // shown, provided an end date exists.
        if (!stripe.isEmpty()) {
            // Only a JSON true counts as cancelled. False, null, a missing field or the text
            // "true" all lead to the wording for automatic renewal.
            col->addWidget(record_kit::kvLine(viewsT("Si rinnova"),
                                              s.value(QLatin1String("cancel_at_period_end")) == QJsonValue(true)
                                                  ? viewsT("No — annullato a fine periodo")
                                                  : viewsT("Sì, automaticamente"),
                                              140, box));
        } else if (!end.isEmpty()) {
            col->addWidget(record_kit::kvLine(viewsT("Scade il"), client_record::shownDate(end), 140, box));
            // The seven days are added to the cleaned date and the result is formatted afterwards;
            // `end` must stay the raw value here, not the text already prepared for display.
            col->addWidget(record_kit::kvLine(viewsT("Accesso fino al"),
                                              client_record::shownDate(client_record::addSevenDays(end)) + QStringLiteral(" (7 giorni di tolleranza)"), 140, box));
        }
        if (!stripe.isEmpty()) col->addWidget(record_kit::kvLine(viewsT("ID Stripe"), stripe, 140, box));
        const QString id = viewsText(s, "id");
        if (!id.isEmpty()) col->addWidget(record_kit::kvLine(viewsT("ID interno"), id, 140, box));
    }
    // `onTap` was taken by value and is not needed again, so it can be moved into the box.
    box->setOnTap(std::move(onTap));
    return box;
}

}  // namespace

// An empty `onRenew` stands for a viewer who cannot add subscriptions: the header action
// disappears and the empty message no longer tells the reader to tap "Nuovo". With a callback, the
// action reads "Nuovo" for an empty list and "Rinnova" otherwise.
QWidget* subscriptionsSection(const QList<QJsonObject>& subscriptions, std::function<void()> onRenew, const ViewFlags& flags) {
    return new ViewsRebuilding(QStringLiteral("recordSubscriptions"), [subscriptions, onRenew, flags](ViewsRebuilding* host) -> QWidget* {
        const bool showAll = viewsFlag(flags, QStringLiteral("subs:all"));
        QWidget* action = nullptr;
        if (onRenew) {
            auto* a = new record_kit::HeaderAction(QStringLiteral("plus-lg"),
                                                   subscriptions.isEmpty() ? viewsT("Nuovo") : viewsT("Rinnova"), onRenew);
            a->setObjectName(QStringLiteral("subscriptionsRenew"));
            action = a;
        }
        auto* shell = new record_kit::SectionShell(
            {.title = AppLang::tArgs(QStringLiteral("Abbonamenti ({n})"), {{QStringLiteral("n"), int(subscriptions.size())}}),
             .icon = QStringLiteral("assets/icons/pack0809/wallet_check.svg"),
             .trailing = action});
        QVBoxLayout* col = nullptr;
        QWidget* body = record_kit::column(&col, 6);
        if (subscriptions.isEmpty()) {
            col->addWidget(record_kit::mutedLine(onRenew ? viewsT("Nessun abbonamento attivo. Tocca \"Nuovo\" per registrarne uno.")
                                                         : viewsT("Nessun abbonamento attivo."),
                                                 11, body));
        }
        // At most five cards are built until the list is opened. With 8 subscriptions, 5 appear
        // and the line below offers 3 more; once open, all 8 appear. The explicit qsizetype is
        // needed because the literal 5 is an int and std::min wants both arguments of one type.
        const qsizetype shown = showAll ? subscriptions.size() : std::min<qsizetype>(5, subscriptions.size());
        for (qsizetype i = 0; i < shown; ++i) {
            // The open state is tied to the position in the list, so each card unfolds on its own.
            // The order in which the subscriptions arrive therefore decides which card a stored
            // flag applies to.
            const QString key = QStringLiteral("sub:%1").arg(i);
            col->addWidget(subscriptionCard(subscriptions.at(i), viewsFlag(flags, key), host->flip(flags, key), body));
        }
        // The threshold must match the limit used for `shown` above. With exactly five entries
        // nothing is held back and no line is needed.
        if (subscriptions.size() > 5) {
            TintedBox* more = record_kit::toggleLine(
                showAll ? viewsT("Riduci")
                        : AppLang::tArgs(QStringLiteral("Mostra altri {n}"), {{QStringLiteral("n"), int(subscriptions.size() - 5)}}),
                showAll, host->flip(flags, QStringLiteral("subs:all")), body);
            more->setObjectName(QStringLiteral("subscriptionsMore"));
            col->addWidget(more, 0, Qt::AlignLeft);
        }
        shell->setBody(body);
        return shell;
    });
}

// ---- Medical data ----

QWidget* medicalSection(const QJsonObject& medical, bool certificateVisible, bool healthVisible, const QString& baseUrl,
                        std::function<void(const QString&)> openFile) {
    // Formats a numeric field with the given function and gives JSON null for anything that is not
    // a number, so a missing weight is never written as a measured one. It refers to `medical` by
    // reference, which is fine because it is used only while this function runs.
    const auto number = [&medical](const char* key, QString (*format)(double)) -> QJsonValue {
        const std::optional<double> v = viewsNumber(medical.value(QLatin1String(key)));
        return v ? QJsonValue(format(*v)) : QJsonValue(QJsonValue::Null);
    };
    // Health data stays off the sheet of a role that may not see it, whatever the reply carries.
    const QList<client_record::Row> clinical = !healthVisible ? QList<client_record::Row>() : client_record::rows({
        {viewsT("Peso"), number("weight", client_record::kilograms)},
        {viewsT("Altezza"), number("height_cm", client_record::centimetres)},
        {viewsT("Massa grassa"), number("body_fat_pct", client_record::percent)},
        {viewsT("Allergie"), medical.value(QLatin1String("allergies"))},
        {viewsT("Condizioni mediche"), medical.value(QLatin1String("medical_conditions"))},
    });
    // An absent block and a block without usable rows are different cases: the first may lead to
    // the "no certificate" placeholder further down, the second does not.
    const std::optional<QJsonObject> certificate = client_record::objectBlock(medical, QLatin1String("certificate"));
    QList<client_record::Row> certRows;
    if (certificate) {
        // Dereferences the optional, so this helper may exist only inside the branch that has
        // checked it.
        const auto v = [&certificate](const char* key) { return certificate->value(QLatin1String(key)); };
        // Days as the person reads them, the state in words (never "approved").
        const auto day = [&v](const char* key) {
            // Only text is treated as a date, trimmed and put into the reader's form. Null and
            // other types pass through unchanged, so a missing date stays missing.
            const QJsonValue value = v(key);
            return value.isString() ? QJsonValue(client_record::shownDate(value.toString().trimmed())) : value;
        };
        const QJsonValue approval = v("approval_status");
        certRows = client_record::rows({
            {viewsT("Tipo certificato"), v("certificate_type")},
            {viewsT("Data emissione"), day("issue_date")},
            {viewsT("Scadenza"), day("expiration_date")},
            {viewsT("Stato approvazione"),
             approval.isString() ? QJsonValue(status_words::label(approval.toString())) : approval},
            {viewsT("File"), v("filename")},
        });
    }
    // With no rows at all there are two outcomes: the placeholder, if the viewer may see
    // certificates and none was sent, or nullptr, which tells the caller to leave the section out.
    if (clinical.isEmpty() && certRows.isEmpty()) {
        if (certificateVisible && !certificate)
            return new record_kit::SectionPlaceholder(viewsT("Certificato medico"), QStringLiteral("file-earmark-medical"),
                                                      viewsT("Nessun certificato medico caricato."));
        return nullptr;
    }
    QVBoxLayout* col = nullptr;
    QWidget* out = record_kit::column(&col, 0);
    out->setObjectName(QStringLiteral("recordMedical"));
    if (!certRows.isEmpty()) {
        // The address is worked out from the certificate's file_url and the base URL. If it comes
        // out empty, or no opener was given, no link is registered and the file name remains plain
        // text.
        const QString address =
            client_record::certificateAddress(certificate ? client_record::textAt(*certificate, QLatin1String("file_url")) : QString(), baseUrl);
        QHash<QString, std::function<void()>> links;
        // The link is keyed by the translated label of its row, so "File" here and in the
        // certificate rows above must be changed together.
        if (!address.isEmpty() && openFile) links.insert(viewsT("File"), [openFile, address] { openFile(address); });
        auto* section = new record_kit::Section({.title = viewsT("Certificato medico"), .icon = QStringLiteral("file-earmark-medical"),
                                                 .rows = certRows, .links = links});
        section->setObjectName(QStringLiteral("recordCertificate"));
        col->addWidget(section);
    }
    if (!clinical.isEmpty()) {
        auto* section = new record_kit::Section({.title = viewsT("Dati clinici"), .icon = QStringLiteral("heart-pulse"), .rows = clinical});
        section->setObjectName(QStringLiteral("recordClinical"));
        col->addWidget(section);
    }
    // Explains the gap to a viewer who sees the certificate but not the health data. In that case
    // `clinical` is empty, so this point is reached only when there are certificate rows above the
    // hint.
    if (certificateVisible && !healthVisible) {
        auto* hint = new record_kit::SectionPlaceholder(
            viewsT("Dati clinici"), QStringLiteral("heart-pulse"),
            viewsT("Peso, massa grassa, allergie e condizioni mediche sono visibili solo al cliente e al suo trainer/nutrizionista (con consenso)."));
        hint->setObjectName(QStringLiteral("recordClinicalHidden"));
        col->addWidget(hint);
    }
    return out;
}

// ---- Body progress ----

QWidget* bodyProgressSection(const QJsonObject& bodyProgress, const ViewFlags& flags) {
    // Both lists are taken out before the host is made, so that a client with neither weights nor
    // photos gets nullptr and not an empty shell. The lambda then captures the lists and not the
    // whole block.
    const QList<QJsonObject> history = client_record::objectList(bodyProgress, QLatin1String("weight_history"));
    const QList<QJsonObject> photos = client_record::objectList(bodyProgress, QLatin1String("physique_photos"));
    if (history.isEmpty() && photos.isEmpty()) return nullptr;
    const QString key = QStringLiteral("body:history");
    return new ViewsRebuilding(QStringLiteral("recordBodyProgress"), [history, photos, flags, key](ViewsRebuilding* host) -> QWidget* {
        const bool open = viewsFlag(flags, key);
        auto* shell = new record_kit::SectionShell({.title = viewsT("Progressi corporei"), .icon = QStringLiteral("graph-up")});
        QVBoxLayout* col = nullptr;
        QWidget* body = record_kit::column(&col, 8);
        if (!history.isEmpty()) {
            // The first entry is taken as the latest measurement, so the history has to arrive
            // newest first; nothing here sorts it. The list test just above makes first() valid.
            const QJsonObject latest = history.first();
            auto* figures = new QHBoxLayout();
            figures->setSpacing(px(22));
            // Adds one label and value pair to the row of figures. The value also carries its
            // label as the "figure" property, since all of them share one object name.
            const auto figure = [body, figures](const QString& label, const QString& value) {
                auto* f = new QVBoxLayout();
                f->setSpacing(px(1));
                f->addWidget(record_kit::label(label, 10, 500, record_kit::mutedText(), false, body));
                QLabel* v = record_kit::label(value, 15, 800, ClientColors::textPrimary(), false, body);
                v->setObjectName(QStringLiteral("bodyFigure"));
                v->setProperty("figure", label);
                f->addWidget(v);
                figures->addLayout(f);
            };
            // Weight is the main figure and keeps its place with a dash when missing, whereas body
            // fat and lean mass are added only if they hold a number.
            const std::optional<double> weight = viewsNumber(latest.value(QLatin1String("weight")));
            figure(viewsT("Peso"), weight ? client_record::kilograms(*weight) : QString::fromUtf8("—"));
            if (const auto bf = viewsNumber(latest.value(QLatin1String("body_fat_pct"))))
                figure(QStringLiteral("BF%"), number_text::fixed(*bf, 1) + QLatin1Char('%'));
            if (const auto lean = viewsNumber(latest.value(QLatin1String("lean_mass"))))
                figure(viewsT("Massa magra"), client_record::kilograms(*lean));
            figures->addStretch();
            col->addLayout(figures);
            const QString at = viewsText(latest, "recorded_at");
            col->addWidget(record_kit::mutedLine(AppLang::tArgs(QStringLiteral("Ultima misurazione: {d}"),
                                                                {{QStringLiteral("d"), at.isEmpty() ? QString::fromUtf8("—") : at}}),
                                                 10.5, body));
        }
        // A single measurement is already shown in full above, so a history makes sense only from
        // two onwards.
        if (history.size() >= 2) {
            TintedBox* toggle = record_kit::toggleLine(
                AppLang::tArgs(QStringLiteral("Storico ({n} misurazioni)"), {{QStringLiteral("n"), int(history.size())}}), open,
                host->flip(flags, key), body);
            toggle->setObjectName(QStringLiteral("bodyHistoryToggle"));
            col->addWidget(toggle);
            if (open) {
                // Starts at 1 because entry 0 is the latest one, already shown as figures. The
                // toggle counts every measurement, so "4 misurazioni" opens 3 lines.
                for (qsizetype i = 1; i < history.size(); ++i) {
                    const QJsonObject m = history.at(i);
                    auto* line = new QWidget(body);
                    line->setObjectName(QStringLiteral("bodyHistoryLine"));
                    auto* h = new QHBoxLayout(line);
                    h->setContentsMargins(0, 0, 0, 0);
                    h->setSpacing(px(10));
                    const QString at = viewsText(m, "recorded_at");
                    QLabel* d = record_kit::label(at.isEmpty() ? QString::fromUtf8("—") : at, 11, 500, record_kit::mutedText(), false, line);
                    // Keeps the weights of successive lines in one column, even where the date is
                    // only a dash.
                    d->setFixedWidth(px(90));
                    h->addWidget(d);
                    const auto w = viewsNumber(m.value(QLatin1String("weight")));
                    h->addWidget(record_kit::label(w ? client_record::kilograms(*w) : QString::fromUtf8("—"), 11.5, 600,
                                                   ClientColors::textPrimary(), false, line));
                    if (const auto bf = viewsNumber(m.value(QLatin1String("body_fat_pct"))))
                        h->addWidget(record_kit::label(number_text::fixed(*bf, 1) + QStringLiteral("% BF"), 11, 500,
                                                       record_kit::mutedText(), false, line));
                    h->addStretch();
                    col->addWidget(line);
                }
            }
        }
        if (!photos.isEmpty()) {
            col->addWidget(record_kit::divider(body));
            col->addWidget(record_kit::mutedLine(AppLang::tArgs(QStringLiteral("Foto fisico ({n})"), {{QStringLiteral("n"), int(photos.size())}}),
                                                 10.5, body));
            // The photo entries are cards with date and title in a strip that scrolls sideways
            // only. Its height of 64 has to hold the cards, which are 60 high, so the two sizes
            // belong together.
            auto* strip = new QScrollArea(body);
            strip->setFixedHeight(px(64));
            strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // Created without a parent because the scroll area takes ownership of it in setWidget.
            auto* row = new QWidget();
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(px(6));
            for (const QJsonObject& p : photos) {
                QVBoxLayout* pc = nullptr;
                QWidget* card = viewsTinted(row, AppColors::primary(), 0.06, 0.16, 8, &pc, 7);
                card->setObjectName(QStringLiteral("physiquePhoto"));
                card->setFixedSize(px(80), px(60));
                const QString date = viewsText(p, "photo_date");
                pc->addWidget(record_kit::label(date.isEmpty() ? QString::fromUtf8("—") : date, 10, 700, ClientColors::textPrimary(), false, card));
                const QString title = viewsText(p, "title");
                if (!title.isEmpty()) {
                    auto* t = new ElidedText(title, ui::TextStyle::of(9.5, 400).font(), record_kit::mutedText(), 2, 0.0, card);
                    pc->addWidget(t);
                }
                pc->addStretch();
                h->addWidget(card);
            }
            h->addStretch();
            // This has to come after the cards and the layout are in place: the scroll area is not
            // set to resize its widget, so the row takes its size from its contents at this
            // moment, and cards added later would not widen it.
            strip->setWidget(row);
            ui::clearScrollArea(strip);
            col->addWidget(strip);
        }
        shell->setBody(body);
        return shell;
    });
}

// ---- Programme ----

QWidget* programSection(const QJsonObject& program) {
    // The programme has nothing to unfold, so it is a plain shell built once, without flags. A
    // missing name becomes a dash, while a missing description or fact takes no room.
    auto* shell = new record_kit::SectionShell({.title = viewsT("Programma di allenamento"), .icon = QStringLiteral("clipboard2-pulse")});
    shell->setObjectName(QStringLiteral("recordProgram"));
    QVBoxLayout* col = nullptr;
    QWidget* body = record_kit::column(&col, 4);
    const QString name = viewsText(program, "name");
    QLabel* n = record_kit::label(name.isEmpty() ? QString::fromUtf8("—") : name, 13, 700, ClientColors::textPrimary(), false, body);
    n->setObjectName(QStringLiteral("programName"));
    n->setWordWrap(true);
    col->addWidget(n);
    const QString description = viewsText(program, "description");
    if (!description.isEmpty()) col->addWidget(record_kit::mutedLine(description, 11.5, body));
    QStringList facts;
    const QJsonValue days = program.value(QLatin1String("days_per_week"));
    // The test is on null and undefined and not on zero or type, so the value may be a number or a
    // text: 3 gives "3 giorni / settimana".
    if (!(days.isNull() || days.isUndefined())) facts << client_record::plainText(days) + QStringLiteral(" giorni / settimana");
    // Emptiness is judged on the formatted date, so the expiry is left out whenever shownDate
    // yields no text.
    const QString expiry = client_record::shownDate(viewsText(program, "expiry_date"));
    if (!expiry.isEmpty()) facts << AppLang::tArgs(QStringLiteral("Scade il {d}"), {{QStringLiteral("d"), expiry}});
    // The facts share a single label, separated by spaces, so with none of them no empty line is
    // added.
    if (!facts.isEmpty()) {
        QLabel* f = record_kit::label(facts.join(QStringLiteral("      ")), 10.5, 500, record_kit::mutedText(), false, body);
        f->setObjectName(QStringLiteral("programFacts"));
        col->addWidget(f);
    }
    shell->setBody(body);
    return shell;
}

// ---- Visits ----

namespace {

// A small bar chart painted by hand, one column per week, with the number of visits above the bar
// and the week's label below it. The counts and the scale are fixed in the constructor; new data
// needs a new widget.
class ViewsWeekBars : public QWidget {
public:
    explicit ViewsWeekBars(QList<int> counts, QWidget* parent) : QWidget(parent), m_counts(std::move(counts)) {
        setObjectName(QStringLiteral("activityWeekBars"));
        setFixedHeight(px(74));
        // The scale is the largest count but at least 1, so that a client with only empty weeks
        // still has a usable scale. Counts of 0, 2, 4 and 1 give 4.
        m_scale = 1;
        for (int c : m_counts) m_scale = std::max(m_scale, c);
    }
    // QList::value returns 0 for an index outside the list, so a wrong index gives the fraction of
    // an empty week instead of failing.
    double fraction(int i) const { return client_record::weekBarFraction(m_counts.value(i), m_scale); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int n = int(m_counts.size());
        // Must come before the width is divided by the number of columns.
        if (n == 0) return;
        const double w = double(width()) / n;
        const QFont countFont = ui::TextStyle::of(10, 700).font();
        const QFont labelFont = ui::TextStyle::of(9, 500).font();
        const double countH = QFontMetricsF(countFont).height();
        const double labelH = QFontMetricsF(labelFont).height();
        // Room for the number over the tallest bar. A bar of fraction 1 starts at countH + 2, and
        // its number is drawn from countH + 1 above that, so it begins 1 below the widget's upper
        // edge.
        const double top = countH + pxF(2);
        const double bottom = height() - labelH - pxF(2);
        // Stays at 1 or more even if large fonts leave no room between the two text lines, which
        // keeps the bar heights from turning negative.
        const double area = std::max(1.0, bottom - top);
        for (int i = 0; i < n; ++i) {
            const int c = m_counts.at(i);
            const double h = area * fraction(i);
            // Each bar leaves 6 free on both sides of its column. Four weeks in a width of 320
            // give columns of 80 and bars of 68, the second starting at 86, before scaling. The
            // bar grows upwards, so its top is the bottom line minus its height.
            const QRectF bar(i * w + pxF(6), bottom - h, std::max(1.0, w - pxF(12)), h);
            QColor fill = AppColors::primary();
            fill.setAlphaF(c > 0 ? 0.70 : 0.15);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(bar, pxF(3), pxF(3));
            p.setFont(countFont);
            p.setPen(c > 0 ? ClientColors::textPrimary() : record_kit::mutedInk());
            p.drawText(QRectF(i * w, bar.top() - countH - pxF(1), w, countH), Qt::AlignCenter, QString::number(c));
            p.setFont(labelFont);
            p.setPen(record_kit::mutedText());
            // The label depends only on the position, so the order of the counts decides which
            // week a bar is read as.
            p.drawText(QRectF(i * w, bottom + pxF(2), w, labelH), Qt::AlignCenter, client_record::weekBarLabel(i));
        }
    }

private:
    QList<int> m_counts;
    int m_scale = 1;
};

// One coloured figure of the activity section. The colour is used for the icon and the value, and
// in weaker form for the background and the optional subtitle; an empty subtitle adds no label.
QWidget* activityTile(const QString& glyph, const QString& value, const QString& label, const QColor& color,
                      const QString& subtitle, QWidget* parent) {
    QVBoxLayout* col = nullptr;
    auto* box = new TintedBox({.fill = viewsAlpha(color, 0.08), .border = Qt::transparent, .radius = 10}, parent);
    box->setObjectName(QStringLiteral("activityTile"));
    // Repeats the tile's content on the box itself, as the tiles share one object name and can be
    // told apart by these properties.
    box->setProperty("tileLabel", label);
    box->setProperty("tileValue", value);
    box->setProperty("tileColor", color);
    col = new QVBoxLayout(box);
    col->setContentsMargins(px(10), px(9), px(10), px(9));
    col->setSpacing(px(2));
    col->addWidget(record_kit::icon(glyph, 15, color, box));
    col->addWidget(record_kit::label(value, 16, 900, color, false, box));
    QLabel* l = record_kit::label(label, 10, 500, record_kit::mutedText(), false, box);
    l->setWordWrap(true);
    col->addWidget(l);
    if (!subtitle.isEmpty()) {
        QLabel* s = record_kit::label(subtitle, 9.5, 600, viewsAlpha(color, 0.75), false, box);
        s->setObjectName(QStringLiteral("activityTileSubtitle"));
        col->addWidget(s);
    }
    // Tiles in a row share the height of the tallest, and the one with a subtitle is taller; the
    // stretch keeps the content of the others at the top.
    col->addStretch();
    return box;
}

}  // namespace

// Joins two sources: visits from `visits` and the workout record from `crm`. They are independent,
// so a client who never checked in can still have the trophy line.
QWidget* activitySection(const QJsonObject& visits, const QJsonObject& crm) {
    auto* shell = new record_kit::SectionShell({.title = viewsT("Attività"), .icon = QStringLiteral("activity")});
    shell->setObjectName(QStringLiteral("recordActivity"));
    QVBoxLayout* col = nullptr;
    QWidget* body = record_kit::column(&col, 0);
    const int total = viewsCount(visits, "total_all_time");
    // The all-time total decides alone. At zero, or when it is missing, the other visit fields are
    // not looked at and only the message is shown.
    if (total < 1) {
        QLabel* none = record_kit::mutedLine(viewsT("Nessun accesso in palestra registrato."), 11, body);
        none->setObjectName(QStringLiteral("activityNone"));
        col->addWidget(none);
    } else {
        auto* tiles = new QHBoxLayout();
        tiles->setSpacing(px(8));
        const int best = viewsCount(visits, "best_week_streak");
        const std::optional<double> days = viewsNumber(visits.value(QLatin1String("days_since_last_checkin")));
        // The optional is tested before it is read, so an unknown last visit is not recent. Day 7
        // still counts as recent and turns the tile green; day 8 makes it grey.
        const bool recent = days && *days <= 7;
        tiles->addWidget(activityTile(QStringLiteral("door-open"), QString::number(viewsCount(visits, "this_month")),
                                      viewsT("Accessi questo mese"), AppColors::primary(), QString(), body), 1);
        tiles->addWidget(activityTile(QStringLiteral("fire"), QString::number(viewsCount(visits, "current_week_streak")),
                                      viewsT("Settimane di fila"), QColor(0xFFF59E0B),
                                      best >= 1 ? QStringLiteral("record ") + QString::number(best) : QString(), body),
                         1);
        tiles->addWidget(activityTile(QStringLiteral("clock-history"), client_record::relativeDays(days), viewsT("Ultimo accesso"),
                                      recent ? QColor(0xFF4ADE80) : record_kit::mutedInk(), QString(), body),
                         1);
        col->addLayout(tiles);
        QList<int> counts;
        const QJsonValue byWeek = visits.value(QLatin1String("by_week"));
        // An entry that is not a number becomes 0 and is not skipped, because each bar gets its
        // label from its position: dropping one would move the later weeks under the wrong label.
        if (byWeek.isArray())
            for (const QJsonValue& v : byWeek.toArray()) counts << (v.isDouble() ? json::clampToInt(v.toDouble()) : 0);
        if (!counts.isEmpty()) {
            col->addSpacing(px(14));
            col->addWidget(record_kit::mutedLine(viewsT("Accessi per settimana (ultime 4)"), 10.5, body));
            col->addSpacing(px(4));
            col->addWidget(new ViewsWeekBars(counts, body));
        }
        const QString last = viewsText(visits, "last_checkin_at");
        if (!last.isEmpty()) {
            col->addSpacing(px(8));
            QLabel* l = record_kit::mutedLine(AppLang::tArgs(QString::fromUtf8("Ultimo check-in: {d} · {n} totali"),
                                                             {{QStringLiteral("d"), client_record::shownDate(last)}, {QStringLiteral("n"), total}}),
                                              10.5, body);
            l->setObjectName(QStringLiteral("activityLastCheckin"));
            col->addWidget(l);
        }
    }
    // Stands outside the branch on visits, so it is reached in both cases; a record of zero or a
    // missing one adds nothing.
    const int record = viewsCount(crm, "best_workout_streak");
    if (record > 0) {
        col->addSpacing(px(8));
        auto* line = new QHBoxLayout();
        line->setSpacing(px(6));
        line->addWidget(record_kit::icon(QStringLiteral("trophy"), 14, QColor(0xFFF59E0B), body));
        QLabel* l = record_kit::label(AppLang::tArgs(QStringLiteral("Record allenamenti: {n} giorni di fila"), {{QStringLiteral("n"), record}}),
                                      11, 600, ClientColors::textPrimary(), false, body);
        l->setObjectName(QStringLiteral("activityWorkoutRecord"));
        line->addWidget(l, 1);
        col->addLayout(line);
    }
    shell->setBody(body);
    return shell;
}

// ---- Consents ----

QWidget* consentSection(const QJsonObject& consent, const QStringList& migrationOrder) {
    const std::optional<QJsonObject> migration = client_record::objectBlock(consent, QLatin1String("migration_consent"));
    // Only grants whose status is exactly "active" are kept; any other status, or none, is left
    // out here, so the code below can show each remaining grant as given.
    QList<QJsonObject> grants;
    for (const QJsonObject& g : client_record::objectList(consent, QLatin1String("professional_grants")))
        if (g.value(QLatin1String("status")) == QJsonValue(QStringLiteral("active"))) grants << g;
    // Returns nullptr when there are neither imported consents nor active grants, so that no empty
    // consent section appears.
    if (!migration && grants.isEmpty()) return nullptr;
    auto* shell = new record_kit::SectionShell({.title = viewsT("Consensi"), .icon = QStringLiteral("shield-check")});
    shell->setObjectName(QStringLiteral("recordConsents"));
    QVBoxLayout* col = nullptr;
    QWidget* body = record_kit::column(&col, 6);
    // A chip is green for a consent given and red for one refused. The mark is used for the
    // imported consents, which can be either; the scopes of an active grant are all given and go
    // without it.
    const auto chip = [](const QString& text, bool given, bool withMark, QWidget* parent) {
        const QColor c = given ? ClientColors::success() : ClientColors::danger();
        auto* box = new TintedBox({.fill = viewsAlpha(c, 0.12), .border = viewsAlpha(c, 0.30), .borderWidth = 1, .radius = 999}, parent);
        box->setObjectName(QStringLiteral("consentChip"));
        box->setProperty("chipText", text);
        box->setProperty("given", given);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(px(8), px(3), px(10), px(3));
        h->setSpacing(px(4));
        if (withMark) h->addWidget(record_kit::icon(given ? QStringLiteral("check-lg") : QStringLiteral("x-lg"), 11, c, box));
        h->addWidget(record_kit::label(text, 10.5, 600, c, false, box));
        return box;
    };
    if (migration) {
        col->addWidget(record_kit::mutedLine(viewsT("Importati dal gestionale precedente:"), 10.5, body));
        auto* wrap = new QWidget(body);
        auto* flow = new WrapLayout(px(6), px(6), wrap);
        // Puts the keys in display order: first those named in `migrationOrder` that are present,
        // then the rest, which QJsonObject lists in sorted order. With the order b, a and an
        // object holding a, b and c, the result is b, a, c. The contains checks keep a key from
        // appearing twice.
        QStringList keys;
        for (const QString& k : migrationOrder)
            if (migration->contains(k) && !keys.contains(k)) keys << k;
        for (const QString& k : migration->keys())
            if (!keys.contains(k)) keys << k;
        for (const QString& key : keys) {
            // This entry is a date and not a yes or no, so it gets no chip and is written as a
            // line of its own below.
            if (key == QLatin1String("privacy_date")) continue;
            // Only a JSON true counts as given; false, null or any other value is shown as
            // refused.
            flow->addWidget(chip(client_record::consentKeyLabel(key), migration->value(key) == QJsonValue(true), true, wrap));
        }
        col->addWidget(wrap);
        const QJsonValue date = migration->value(QLatin1String("privacy_date"));
        if (!(date.isNull() || date.isUndefined())) {
            QLabel* d = record_kit::mutedLine(AppLang::tArgs(QStringLiteral("Data consenso: {d}"), {{QStringLiteral("d"), client_record::plainText(date)}}),
                                              10.5, body);
            d->setObjectName(QStringLiteral("consentPrivacyDate"));
            col->addWidget(d);
        }
    }
    if (!grants.isEmpty()) {
        col->addSpacing(px(12));
        col->addWidget(record_kit::mutedLine(viewsT("Accessi concessi ai professionisti:"), 10.5, body));
        for (const QJsonObject& g : grants) {
            QLabel* role = record_kit::label(client_record::professionalRoleLabel(g.value(QLatin1String("professional_role"))), 12, 700,
                                             ClientColors::textPrimary(), false, body);
            role->setObjectName(QStringLiteral("consentGrantRole"));
            col->addWidget(role);
            const QStringList scopes = client_record::parseScopes(g.value(QLatin1String("consent_scope")));
            // A grant without scopes is still listed, with its role and a short note, and the loop
            // moves on before an empty chip area is made for it.
            if (scopes.isEmpty()) {
                col->addWidget(record_kit::mutedLine(viewsT("Nessun ambito"), 10.5, body));
                continue;
            }
            auto* wrap = new QWidget(body);
            auto* flow = new WrapLayout(px(6), px(6), wrap);
            for (const QString& s : scopes) flow->addWidget(chip(client_record::scopeLabel(s), true, false, wrap));
            col->addWidget(wrap);
        }
    }
    shell->setBody(body);
    return shell;
}

}  // namespace record_views
