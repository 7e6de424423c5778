/*
 * Draws the waiting change requests as cards and sends the trainer's answers to the service. The
 * first show starts load(), which fills m_requests; from then on rebuild() redraws the cards from
 * m_requests and m_busy whenever either changes. A card's two buttons go straight to respond(),
 * while a tap on the card goes through openDetail() and the dialog, whose decision ends in the
 * same respond(). m_busy holds the ids whose answer is under way, so one request is not sent twice
 * at once. The coroutines hold a QPointer to the section and test it after a wait before touching
 * members, because the widget can be destroyed meanwhile.
 */
#include "widgets/pro/trainer_change_requests_section.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "utils/date_format_pref.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

// Entries that are no object or have no usable name are skipped one by one, so a bad entry does
// not hide the others. The order of "items" is kept, and a missing or non-array "items" gives an
// empty list. The summary, the card and the dialog all take an empty list as the sign to fall back
// on the client's message.
QList<QJsonObject> planChangeItemsOf(const QJsonObject& request) {
    QList<QJsonObject> out;
    const QJsonValue items = request.value(QLatin1String("items"));
    if (!items.isArray()) return out;
    for (const QJsonValue& v : items.toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject item = v.toObject();
        const QJsonValue name = item.value(QLatin1String("exercise_name"));
        // The trim is only for the test: a name such as "  " is dropped, but a kept item is passed
        // on unchanged, spaces included.
        if (name.isUndefined() || name.isNull() || json::textOf(name).trimmed().isEmpty()) continue;
        out << item;
    }
    return out;
}

namespace {

// A missing key and a JSON null both come back as an empty string, so callers need a single
// isEmpty() test for "not given".
QString changeText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return QString();
    return json::textOf(v);
}

// The id as an integer (a numeric text too); none otherwise.
std::optional<qint64> changeId(const QJsonObject& request) {
    // A JSON number must be finite and is clamped to the 64-bit range. Anything else goes through
    // toString(), which is empty for a value that is not a string, so the parse fails and no id
    // results: "42" gives 42, while true, null or "abc" give none.
    const QJsonValue v = request.value(QLatin1String("id"));
    if (v.isDouble() && std::isfinite(v.toDouble())) return json::clampToInt64(v.toDouble());
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The fallback name applies only when the key is missing or null; an empty name stays empty, and
// changeInitial() then shows "?".
QString changeClient(const QJsonObject& request) {
    const QJsonValue v = request.value(QLatin1String("client_name"));
    return v.isUndefined() || v.isNull() ? QStringLiteral("Cliente") : json::textOf(v);
}

// Trimming first keeps a leading space from becoming the initial: " mario" gives "M", and a blank
// name gives "?".
QString changeInitial(const QString& name) {
    const QString t = name.trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t.left(1).toUpper();
}

QString planKind(const QJsonObject& request) {
    // Only the exact text "split" counts as a split. Any other value, a missing one included, is
    // shown as a workout.
    return request.value(QLatin1String("target_type")).toString() == QLatin1String("split") ? QStringLiteral("Split")
                                                                                             : QStringLiteral("Allenamento");
}

QWidget* changeAvatar(const QString& name, QWidget* parent) {
    QColor tint = AppColors::primary();
    // The alpha is set on a copy of the primary colour, so the disc is a pale tint while the
    // letter on it keeps the full colour.
    tint.setAlphaF(0.16);
    auto* avatar = new TintedBox({.fill = tint, .radius = 999}, parent);
    avatar->setFixedSize(px(36), px(36));
    auto* row = new QHBoxLayout(avatar);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel* letter = record_kit::label(changeInitial(name), 14, 800, AppColors::primary(), false, avatar);
    letter->setObjectName(QStringLiteral("planChangeInitial"));
    letter->setAlignment(Qt::AlignCenter);
    row->addWidget(letter);
    return avatar;
}

QLabel* smallCaps(const QString& text, QWidget* parent) {
    QLabel* l = record_kit::label(text, 11, 800, ClientColors::textTertiary(), false, parent);
    // The font is read back from the finished label and only its letter spacing is changed, so the
    // size and weight set by record_kit::label() survive.
    QFont f = l->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    l->setFont(f);
    return l;
}

QWidget* textBox(QWidget* parent) {
    return new TintedBox({.fill = ClientColors::fg(0.04), .radius = 10}, parent);
}

}  // namespace

// At most two names are spelled out and the rest are counted. With five items, n is the first two
// names and rest is 3, which gives the "altri 3" form; with three items rest is 1 and takes the
// singular form; with one or two items rest is -1 or 0 and the names stand alone.
QString planChangeSummary(const QJsonObject& request) {
    const QList<QJsonObject> items = planChangeItemsOf(request);
    if (items.isEmpty()) return changeText(request, "message");
    QStringList names;
    for (const QJsonObject& i : items) names << json::textOf(i.value(QLatin1String("exercise_name")));
    QString n = names.mid(0, 2).join(QStringLiteral(", "));
    const qsizetype rest = names.size() - 2;
    if (rest == 1) return AppLang::t(QStringLiteral("{n} e un altro")).replace(QStringLiteral("{n}"), n);
    if (rest > 1)
        return AppLang::t(QStringLiteral("{n} e altri {k}")).replace(QStringLiteral("{n}"), n).replace(QStringLiteral("{k}"), QString::number(rest));
    return n;
}

// The request is taken by value because the coroutine suspends while the dialog is open and the
// caller's object may be gone by then. The dialog only collects a decision: nothing is sent from
// here, and the caller passes the result to respond().
QCoro::Task<std::optional<PlanChangeDecision>> showPlanChangeRequestDetail(QWidget* context, QJsonObject request) {
    // This test comes before the first widget is built, so leaving here has nothing to clean up.
    if (!context) co_return std::nullopt;
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("planChangeDetail"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));

    // Who, which plan, when.
    const QString name = changeClient(request);
    auto* header = new QHBoxLayout();
    header->setSpacing(px(10));
    header->addWidget(changeAvatar(name, content));
    auto* who = new QVBoxLayout();
    who->setSpacing(px(1));
    QLabel* client = record_kit::label(name, 14, 700, ClientColors::textPrimary(), false, content);
    client->setObjectName(QStringLiteral("planChangeDetailClient"));
    who->addWidget(client);
    // The plan line is collected in parts and joined at the end, so a missing title or date leaves
    // no stray separator. With neither, only the kind of plan is shown.
    QStringList parts{AppLang::t(planKind(request))};
    const QString target = changeText(request, "target_title");
    if (!target.isEmpty()) parts << target;
    const QString created = changeText(request, "created_at");
    if (!created.isEmpty()) parts << formatIsoDate(std::optional<QString>(created));
    QLabel* plan = record_kit::label(parts.join(QStringLiteral(" · ")), 12, 500, ClientColors::textSecondary(), false, content);
    plan->setObjectName(QStringLiteral("planChangeDetailPlan"));
    who->addWidget(plan);
    header->addLayout(who, 1);
    column->addLayout(header);

    const QList<QJsonObject> items = planChangeItemsOf(request);
    if (!items.isEmpty()) {
        column->addWidget(smallCaps(AppLang::t(QStringLiteral("ESERCIZI DA CAMBIARE")), content));
        for (const QJsonObject& item : items) {
            QWidget* box = textBox(content);
            box->setObjectName(QStringLiteral("planChangeItem"));
            auto* line = new QHBoxLayout(box);
            line->setContentsMargins(px(12), px(8), px(12), px(8));
            line->setSpacing(px(10));
            line->addWidget(record_kit::icon(QStringLiteral("arrow-repeat"), 15, AppColors::primary(), box), 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout();
            texts->setSpacing(px(2));
            texts->addWidget(record_kit::label(json::textOf(item.value(QLatin1String("exercise_name"))), 13.5, 700,
                                               ClientColors::textPrimary(), false, box));
            // The trimmed reason only decides which label is built. A reason made of spaces counts
            // as none and gets the placeholder, while a real one is shown as the client typed it.
            const QString reason = changeText(item, "reason").trimmed();
            QLabel* why = reason.isEmpty()
                              ? record_kit::label(AppLang::t(QStringLiteral("Nessun motivo indicato")), 12, 500, ClientColors::textTertiary(), false, box)
                              : record_kit::label(changeText(item, "reason"), 12, 500, ClientColors::textSecondary(), true, box);
            why->setObjectName(QStringLiteral("planChangeItemReason"));
            why->setWordWrap(true);
            if (reason.isEmpty()) {
                // Italics, together with the paler colour, set the placeholder apart from words
                // the client wrote.
                QFont f = why->font();
                f.setItalic(true);
                why->setFont(f);
            }
            texts->addWidget(why);
            line->addLayout(texts, 1);
            column->addWidget(box);
        }
    }
    const QString message = changeText(request, "message");
    // The message block is left out only when exercises are listed and the message is blank.
    // Without exercises it is built even for a blank message, with a placeholder, so the dialog is
    // never without content about the request.
    if (!message.trimmed().isEmpty() || items.isEmpty()) {
        QLabel* caption = smallCaps(AppLang::t(items.isEmpty() ? QStringLiteral("COSA CHIEDE") : QStringLiteral("LA MODIFICA CHIESTA")), content);
        caption->setObjectName(QStringLiteral("planChangeMessageCaption"));
        column->addWidget(caption);
        QWidget* box = textBox(content);
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(px(12), px(10), px(12), px(10));
        const bool blank = message.trimmed().isEmpty();
        QLabel* text = record_kit::label(blank ? AppLang::t(QStringLiteral("Nessun testo")) : message, 13, 500,
                                         blank ? ClientColors::textTertiary() : ClientColors::textPrimary(), !blank, box);
        text->setObjectName(QStringLiteral("planChangeMessage"));
        text->setWordWrap(true);
        inner->addWidget(text);
        column->addWidget(box);
    }
    QPlainTextEdit* reply = formTextArea(AppLang::t(QStringLiteral("Rispondi al cliente (facoltativo)")), QString(), 3);
    reply->setObjectName(QStringLiteral("planChangeReply"));
    column->addWidget(reply);
    QLabel* note = record_kit::label(
        AppLang::t(QStringLiteral("La tua risposta arriva al cliente insieme all'esito. Approvare non cambia il piano: la modifica la fai tu nell'editor.")),
        11.5, 500, ClientColors::textTertiary(), false, content);
    note->setWordWrap(true);
    column->addWidget(note);

    // The buttons read the reply at the moment they are pressed, through this guarded pointer. If
    // the text area no longer exists, the pointer is null and the decision goes out with an empty
    // reply.
    QPointer<QPlainTextEdit> field(reply);
    AppDialogOptions<QString> options;
    options.maxWidth = 480;
    // The dialog returns a single string, so each deciding button packs two values into it: the
    // decision, a line break, then the typed text. The decision words contain no line break, which
    // is what makes the split after the wait unambiguous. Cancel dismisses the route without a
    // value.
    options.actionsBuilder = [field](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("planChangeCancel"));
        auto* reject = new AppActionButton(AppLang::t(QStringLiteral("Rifiuta")), [route, field] {
            route.pop(QStringLiteral("rejected\n") + (field ? field->toPlainText() : QString()));
        }, AppActionVariant::danger);
        reject->setObjectName(QStringLiteral("planChangeReject"));
        auto* approve = new AppActionButton(AppLang::t(QStringLiteral("Approva")), [route, field] {
            route.pop(QStringLiteral("approved\n") + (field ? field->toPlainText() : QString()));
        }, AppActionVariant::primary);
        approve->setObjectName(QStringLiteral("planChangeApprove"));
        return QList<QWidget*>{cancel, reject, approve};
    };
    const QString title = AppLang::t(QStringLiteral("Richiesta di modifica"));
    QCoro::Task<std::optional<QString>> dialog = showAppDialog<QString>(context, title, content, std::move(options));
    const std::optional<QString> closed = co_await std::move(dialog);
    if (!closed) co_return std::nullopt;
    // Only the first line break separates the two values, so a reply of several lines stays whole.
    // For "approved\nOk\nA presto", cut is 8: the left part is "approved" and the text from
    // position 9 on is "Ok\nA presto".
    const qsizetype cut = closed->indexOf(QLatin1Char('\n'));
    PlanChangeDecision decision;
    decision.decision = closed->left(cut);
    const QString typed = closed->mid(cut + 1).trimmed();
    // A reply that is blank after trimming stays unset, so callers see "no reply" rather than an
    // empty text.
    if (!typed.isEmpty()) decision.reply = typed;
    co_return decision;
}

TrainerChangeRequestsSection::TrainerChangeRequestsSection(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("trainerChangeRequests"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(10));
    // This must follow the creation of m_column, which rebuild() clears and fills. As m_requests
    // is still unset, this first call folds the section to zero height.
    rebuild();
}

// The flag is set before the load starts, so hiding and showing the section again during the wait
// does not start a second one. It is not reset after a failure either: a later show does not try
// again.
void TrainerChangeRequestsSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce) return;
    m_shownOnce = true;
    platform::runDetached(load());
}

QCoro::Task<void> TrainerChangeRequestsSection::load() {
    // Taken before the first suspension, while the section surely exists; after the wait this
    // pointer alone tells whether it still does.
    QPointer<TrainerChangeRequestsSection> self(this);
    const std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    QList<QJsonObject> list;
    try {
        QCoro::Task<QList<QJsonObject>> call = service->listPlanChangeRequests();
        list = co_await std::move(call);
    } catch (...) {
        // A failed load ends as an empty list, the same state as "no requests". m_requests is then
        // set but empty, and the section stays folded without an error message.
        list.clear();
    }
    if (!self) co_return;
    self->m_requests = list;
    self->m_loading = false;
    self->rebuild();
}

// Both the card buttons and the dialog end here. The id is marked busy and the cards are redrawn
// before the call, so the buttons are disabled during the wait. The parameters are values because
// they are used after the suspension, when the caller's own copies may be gone.
QCoro::Task<void> TrainerChangeRequestsSection::respond(qint64 id, QString decision, std::optional<QString> reply) {
    // A second answer for an id still under way is dropped silently. This also covers an id that
    // became busy while its detail dialog was open, since openDetail() checks only before opening.
    if (m_busy.contains(id)) co_return;
    QPointer<TrainerChangeRequestsSection> self(this);
    m_busy.insert(id);
    rebuild();
    const std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    bool ok = true;
    try {
        QCoro::Task<QJsonObject> call = service->respondToPlanChangeRequest(id, decision, reply);
        co_await std::move(call);
    } catch (...) {
        ok = false;
    }
    if (!self) co_return;
    // The mark is removed on success and on failure alike. After a failure the request stays in
    // the list, and the redraw makes its buttons usable again for another try.
    self->m_busy.remove(id);
    if (ok && self->m_requests)
        self->m_requests->removeIf([&](const QJsonObject& r) { return changeId(r) == std::optional<qint64>(id); });
    self->rebuild();
    // The list is already up to date at this point; a hidden section only skips the toast.
    if (!self->isVisible()) co_return;
    if (!ok) showAppToast(self, QStringLiteral("Errore"), ToastOptions::errorIf(true));
    else showAppToast(self, decision == QLatin1String("approved") ? QStringLiteral("Richiesta approvata") : QStringLiteral("Richiesta rifiutata"));
}

QCoro::Task<void> TrainerChangeRequestsSection::openDetail(QJsonObject request) {
    const std::optional<qint64> id = changeId(request);
    // Without an id there is nothing to answer to, so the dialog does not open.
    if (!id || m_busy.contains(*id)) co_return;
    QPointer<TrainerChangeRequestsSection> self(this);
    QCoro::Task<std::optional<PlanChangeDecision>> dialog = showPlanChangeRequestDetail(this, request);
    const std::optional<PlanChangeDecision> decision = co_await std::move(dialog);
    // Closing the dialog without a decision ends here and leaves the request as it was.
    if (!decision || !self) co_return;
    QCoro::Task<void> answer = self->respond(*id, decision->decision, decision->reply);
    co_await std::move(answer);
}

QWidget* TrainerChangeRequestsSection::card(const QJsonObject& request) {
    const std::optional<qint64> id = changeId(request);
    const bool busy = id && m_busy.contains(*id);
    // The card is built without a parent and gets one when rebuild() adds it to the column layout.
    auto* box = new TintedBox({.fill = ClientColors::surface(), .border = ClientColors::fg(0.10), .borderWidth = 1, .radius = 14});
    box->setObjectName(QStringLiteral("planChangeRequest_") + (id ? QString::number(*id) : QString()));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(px(14), px(12), px(14), px(12));
    column->setSpacing(px(10));
    QPointer<TrainerChangeRequestsSection> self(this);
    // While an answer is under way the card gets no tap handler, so the detail cannot be opened.
    // The handler keeps its own copy of the request and does not depend on the list staying
    // unchanged.
    if (!busy) box->setOnTap([self, request] {
        if (self) platform::runDetached(self->openDetail(request));
    });

    const QString name = changeClient(request);
    auto* who = new QHBoxLayout();
    who->setSpacing(px(10));
    who->addWidget(changeAvatar(name, box));
    auto* names = new QVBoxLayout();
    names->setSpacing(px(1));
    QLabel* client = record_kit::label(name, 14, 700, ClientColors::textPrimary(), false, box);
    client->setObjectName(QStringLiteral("planChangeClient"));
    names->addWidget(client);
    const QString target = changeText(request, "target_title");
    QLabel* plan = record_kit::label(planKind(request) + QStringLiteral(" · ") + (target.isEmpty() ? QStringLiteral("Allenamento") : target), 12,
                                     500, record_kit::mutedText(), false, box);
    plan->setObjectName(QStringLiteral("planChangePlan"));
    names->addWidget(plan);
    who->addLayout(names, 1);
    column->addLayout(who);

    QWidget* textArea = textBox(box);
    auto* lines = new QVBoxLayout(textArea);
    lines->setContentsMargins(px(12), px(8), px(12), px(8));
    lines->setSpacing(px(4));
    const QString summary = planChangeSummary(request);
    // Without named exercises the summary is the client's own message and is shown as it is; the
    // "Vuole cambiare" lead-in fits only a list of names.
    const QString shown = planChangeItemsOf(request).isEmpty()
                              ? summary
                              : AppLang::t(QStringLiteral("Vuole cambiare: {n}")).replace(QStringLiteral("{n}"), summary);
    QLabel* text = record_kit::label(shown, 13, 500, ClientColors::textPrimary(), false, textArea);
    text->setObjectName(QStringLiteral("planChangeSummary"));
    text->setWordWrap(true);
    // Limits the summary to about three lines, so a long message cannot stretch the card: with a
    // line spacing of 17 the limit is 53 pixels. The whole text is in the detail dialog.
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 3 + 2);
    lines->addWidget(text);
    lines->addWidget(record_kit::label(AppLang::t(QStringLiteral("Tocca per leggere la richiesta")), 11.5, 600, AppColors::primary(), false, textArea));
    column->addWidget(textArea);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(px(10));
    // The 0 only gives the handlers a value to capture. A card without an id has both buttons
    // disabled below, so 0 is not meant to reach respond().
    const qint64 rid = id.value_or(0);
    auto* reject = new AppActionButton(QStringLiteral("Rifiuta"), [self, rid] {
        if (self) platform::runDetached(self->respond(rid, QStringLiteral("rejected")));
    }, AppActionVariant::danger);
    reject->setObjectName(QStringLiteral("planChangeCardReject"));
    auto* approve = new AppActionButton(QStringLiteral("Approva"), [self, rid] {
        if (self) platform::runDetached(self->respond(rid, QStringLiteral("approved")));
    }, AppActionVariant::primary);
    approve->setObjectName(QStringLiteral("planChangeCardApprove"));
    reject->setEnabledOverride(!busy && id.has_value());
    approve->setEnabledOverride(!busy && id.has_value());
    // The busy look is put on the approve button whichever answer was sent; the reject button is
    // only disabled.
    approve->setBusy(busy);
    buttons->addWidget(reject, 1);
    buttons->addWidget(approve, 1);
    column->addLayout(buttons);
    return box;
}

// Draws everything anew from m_requests and m_busy, so any change to either must be followed by a
// call to this. An unset list (still loading) and an empty one look the same: no title and no
// height.
void TrainerChangeRequestsSection::rebuild() {
    ui::clear(m_column);
    const bool empty = !m_requests || m_requests->isEmpty();
    if (empty) {
        setFixedHeight(0);
        return;
    }
    // setFixedHeight(0) sets both the minimum and the maximum height, so both limits must be
    // lifted again, or the cards would stay squeezed into zero pixels.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    m_column->addWidget(record_kit::tintedHeader(QStringLiteral("Richieste modifica (%1)").arg(m_requests->size()), AppColors::primary(),
                                                 QStringLiteral("pencil-square"), QStringLiteral("planChangeTitle")));
    for (const QJsonObject& r : *m_requests) m_column->addWidget(card(r));
    m_column->addSpacing(px(8));
}
