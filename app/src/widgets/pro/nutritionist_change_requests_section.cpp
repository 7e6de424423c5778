/*
 * Loads the pending requests, draws one card for each and sends the answers back. The first show
 * event starts load(), and later values of nutritionistDataProvider start it again; a button on a
 * card starts respond(). Both coroutines change the members and then call rebuild(), which throws
 * away the column and draws it again from m_requests and m_busy, so a change to either set shows
 * only after a rebuild. The request id as text ties a card, its busy mark and its answered mark
 * together. The functions in change_requests turn raw JSON keys and values into the text on the
 * cards.
 */
#include "widgets/pro/nutritionist_change_requests_section.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "providers/nutritionist_data_providers.h"
#include "services/nutritionist_service.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

namespace change_requests {

QString fieldLabel(const QString& key) {
    static const QList<std::pair<const char*, const char*>> labels{
        {"weight", "Peso"},
        {"height_cm", "Altezza"},
        {"gender", "Sesso"},
        {"date_of_birth", "Data di nascita"},
        {"activity_level", "Attività"},
        {"fitness_goal", "Obiettivo"},
        {"weight_goal", "Obiettivo peso"},
        {"allergies", "Allergie"},
        {"occupation_type", "Occupazione"},
        {"training_type", "Tipo allenamento"},
        {"session_duration_minutes", "Durata sessione"},
        {"daily_steps_bucket", "Passi giornalieri"},
        {"training_experience", "Esperienza"},
    };
    // Keys must match exactly, case included. The labels are decoded as UTF-8 because some hold
    // accented letters, such as "Attività".
    for (const auto& [k, label] : labels)
        if (key == QLatin1String(k)) return QString::fromUtf8(label);
    return key;
}

QString valueText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // A number written without a decimal point arrives as an integer.
        if (value.toVariant().typeId() == QMetaType::LongLong) return QString::number(value.toInteger());
        // The shortest form that reads back as the same double, so 72.5 does not pick up stray
        // digits.
        QString text = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        // A whole double prints without a point, so 72.0 gives "72" and gets ".0" back. Text with
        // an exponent is left alone, and the test for "n" does the same for "inf" and "nan".
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
            text += QStringLiteral(".0");
        return text;
    }
    case QJsonValue::Array: {
        QStringList parts;
        // Elements go through the same function, so nesting works to any depth and texts inside
        // stay unquoted: ["a", 1] becomes "[a, 1]".
        for (const QJsonValue& v : value.toArray()) parts << valueText(v);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QJsonValue::Object: {
        QStringList parts;
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) parts << it.key() + QStringLiteral(": ") + valueText(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

QString formatValue(const QString& key, const QJsonValue& value) {
    // Only the two exact texts are translated; any other gender value falls through to the plain
    // text at the end.
    if (key == QLatin1String("gender")) {
        if (value == QJsonValue(QStringLiteral("male"))) return QStringLiteral("Uomo");
        if (value == QJsonValue(QStringLiteral("female"))) return QStringLiteral("Donna");
    }
    if (key == QLatin1String("weight") || key == QLatin1String("weight_goal")) {
        // A weight in the language's own figures ("70,5 kg").
        if (value.isDouble()) return number_text::trimmed(value.toDouble(), 2) + QStringLiteral(" kg");
        // A weight that arrives as text gets no number formatting: "70" becomes "70 kg".
        return valueText(value) + QStringLiteral(" kg");
    }
    if (key == QLatin1String("height_cm")) return valueText(value) + QStringLiteral(" cm");
    return valueText(value);
}

}  // namespace change_requests

namespace {

// This text is the key used in m_busy and m_answered and for removing a request, so two requests
// with the same id text would be treated as one.
QString changeRequestId(const QJsonObject& r) { return json::textOf(r.value(QLatin1String("id"))); }

// Only a missing or null name becomes "Cliente". An empty name is kept, and card() then shows "?"
// as its initial.
QString changeRequestClient(const QJsonObject& r) {
    const QJsonValue name = r.value(QLatin1String("client_name"));
    return name.isUndefined() || name.isNull() ? QStringLiteral("Cliente") : json::textOf(name);
}

}  // namespace

// The container is held by reference and must outlive the section. The closing rebuild() runs with
// no list yet, so the section starts at zero height.
NutritionistChangeRequestsSection::NutritionistChangeRequestsSection(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("nutritionistChangeRequests"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(10));
    // Every new value of the practice bundle loads the list again (once shown).
    m_container.listen(nutritionistDataProvider, this, [this](const core::AsyncValue<QJsonObject>& next) {
        // A value still marked as loading is passed over, so the reload waits for the finished
        // one. m_shownOnce leaves the first load to showEvent().
        if (next.hasValue() && !next.isLoading() && m_shownOnce && isVisible()) load();
    });
    rebuild();
}

void NutritionistChangeRequestsSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce) return;
    // Set before load() so that hiding and showing the section again does not repeat the first
    // load.
    m_shownOnce = true;
    load();
}

// The widget may be destroyed while the call is pending, so after the co_await members are reached
// only through the QPointer. m_loading starts true and turns false when a current load ends; later
// loads do not raise it again.
QCoro::Task<void> NutritionistChangeRequestsSection::load() {
    QPointer<NutritionistChangeRequestsSection> self(this);
    // Each load remembers its own number. If load 2 starts while load 1 is pending, m_loadsStarted
    // is 2, and load 1's late answer, carrying 1, is dropped whether it succeeded or failed.
    const int generation = ++m_loadsStarted;
    const std::shared_ptr<NutritionistService> service = m_container.read(nutritionistServiceProvider);
    QList<QJsonObject> list;
    try {
        QCoro::Task<QList<QJsonObject>> call = service->listDataChangeRequests();
        list = co_await std::move(call);
    } catch (...) {
        // A failure counts as an empty list: it replaces the requests shown before, and rebuild()
        // collapses the section.
        list.clear();
    }
    // Only the newest load counts; what was answered here stays out.
    if (!self || generation != self->m_loadsStarted) co_return;
    // Covers a list requested before an answer but delivered after it. In the opposite order,
    // respond() removes the request from the list already in place.
    list.removeIf([&](const QJsonObject& r) { return self->m_answered.contains(changeRequestId(r)); });
    self->m_requests = list;
    self->m_loading = false;
    self->rebuild();
}

// Takes both texts by value because the cards are rebuilt while the coroutine runs, so it needs
// copies of its own. Different requests can be answered at the same time; only a second answer to
// the same id is refused.
QCoro::Task<void> NutritionistChangeRequestsSection::respond(QString id, QString decision) {
    if (m_busy.contains(id)) co_return;
    QPointer<NutritionistChangeRequestsSection> self(this);
    // Marked before the first suspension, so a second press finds the id busy and returns without
    // sending anything.
    m_busy.insert(id);
    rebuild();
    const std::shared_ptr<NutritionistService> service = m_container.read(nutritionistServiceProvider);
    bool ok = true;
    try {
        QCoro::Task<QJsonObject> call = service->respondToDataChangeRequest(id, decision);
        co_await std::move(call);
    } catch (...) {
        ok = false;
    }
    if (!self) co_return;
    // Cleared after success and failure alike; after a failure the rebuild brings the card back
    // with working buttons.
    self->m_busy.remove(id);
    if (ok) {
        // Recorded before the invalidate below, so the reload that it can trigger already filters
        // this request out.
        self->m_answered.insert(id);
        // Looked up by id, not by position, because a load may have replaced the list during the
        // wait.
        if (self->m_requests) self->m_requests->removeIf([&](const QJsonObject& r) { return changeRequestId(r) == id; });
        // An approved change is now the client's data: the views of the practice read it again.
        if (decision == QLatin1String("approved")) self->m_container.invalidate(nutritionistDataProvider);
    }
    self->rebuild();
    // The state above is updated even when the section is hidden; only the toast is left out.
    if (!self->isVisible()) co_return;
    if (!ok) showAppToast(self, QStringLiteral("Errore"), ToastOptions::errorIf(true));
    else showAppToast(self, decision == QLatin1String("approved") ? QStringLiteral("Modifica approvata") : QStringLiteral("Modifica rifiutata"));
}

// Returns a box without a parent; adding it to the column in rebuild() gives it one.
QWidget* NutritionistChangeRequestsSection::card(const QJsonObject& request) {
    const QString id = changeRequestId(request);
    auto* box = new TintedBox({.fill = ClientColors::surface(), .border = ClientColors::fg(0.10), .borderWidth = 1, .radius = 14});
    box->setObjectName(QStringLiteral("changeRequest_") + id);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(px(14), px(12), px(14), px(12));
    column->setSpacing(px(10));

    auto* who = new QHBoxLayout();
    who->setSpacing(px(10));
    const QString name = changeRequestClient(request);
    // Blanks are trimmed first: " anna" gives "A", and a name made only of spaces gives "?".
    const QString initial = name.trimmed().isEmpty() ? QStringLiteral("?") : name.trimmed().left(1).toUpper();
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.16);
    auto* avatar = new TintedBox({.fill = tint, .radius = 999}, box);
    avatar->setFixedSize(px(36), px(36));
    auto* avatarText = new QHBoxLayout(avatar);
    avatarText->setContentsMargins(0, 0, 0, 0);
    QLabel* letter = record_kit::label(initial, 14, 800, AppColors::primary(), false, avatar);
    letter->setAlignment(Qt::AlignCenter);
    avatarText->addWidget(letter);
    who->addWidget(avatar);
    auto* names = new QVBoxLayout();
    names->setSpacing(px(1));
    QLabel* client = record_kit::label(name, 14, 700, ClientColors::textPrimary(), false, box);
    client->setObjectName(QStringLiteral("changeRequestClient"));
    names->addWidget(client);
    names->addWidget(record_kit::label(QStringLiteral("Richiede di modificare i suoi dati"), 12, 500, record_kit::mutedText(), false, box));
    who->addLayout(names, 1);
    column->addLayout(who);

    auto* values = new TintedBox({.fill = ClientColors::fg(0.04), .radius = 10}, box);
    values->setObjectName(QStringLiteral("changeRequestValues"));
    auto* lines = new QVBoxLayout(values);
    lines->setContentsMargins(px(12), px(8), px(12), px(8));
    lines->setSpacing(px(4));
    const QJsonValue payload = request.value(QLatin1String("payload"));
    // A payload that is not an object adds no value lines; the note below can still appear.
    if (payload.isObject()) {
        const QJsonObject fields = payload.toObject();
        // In the order the client asked ("payload_keys", read from the reply's
        // text); keys it does not name follow in their sorted order.
        QStringList order;
        // Names absent from the payload and repeats are skipped. With fields height_cm and weight
        // and payload_keys [weight, weight, foo], the order is weight, then height_cm. Without
        // payload_keys the array is empty and the sorted order stands alone.
        for (const QJsonValue& k : request.value(QLatin1String("payload_keys")).toArray())
            if (fields.contains(k.toString()) && !order.contains(k.toString())) order << k.toString();
        for (const QString& k : fields.keys())
            if (!order.contains(k)) order << k;
        for (const QString& key : order) {
            auto* line = new QHBoxLayout();
            QLabel* label = record_kit::label(change_requests::fieldLabel(key), 12.5, 600, record_kit::mutedText(), false, values);
            label->setObjectName(QStringLiteral("changeRequestLabel"));
            line->addWidget(label, 0, Qt::AlignTop);
            QLabel* value = record_kit::label(change_requests::formatValue(key, fields.value(key)), 13, 700, ClientColors::textPrimary(),
                                              false, values);
            value->setObjectName(QStringLiteral("changeRequestValue"));
            // A long value wraps at the right, so the card keeps to the panel's width.
            value->setWordWrap(true);
            value->setAlignment(Qt::AlignRight | Qt::AlignTop);
            line->addWidget(value, 1);
            lines->addLayout(line);
        }
    }
    const QString message = json::textOf(request.value(QLatin1String("message")));
    if (!message.isEmpty()) {
        QLabel* note = record_kit::label(message, 11.5, 500, record_kit::mutedText(), false, values);
        note->setObjectName(QStringLiteral("changeRequestMessage"));
        note->setWordWrap(true);
        lines->addWidget(note);
    }
    column->addWidget(values);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(px(10));
    // Read once while the card is built, which is why respond() calls rebuild() after each change
    // to m_busy.
    const bool busy = m_busy.contains(id);
    // The button callbacks hold a QPointer and their own copy of the id, so a press after the
    // section is gone does nothing.
    QPointer<NutritionistChangeRequestsSection> self(this);
    auto* reject = new AppActionButton(QStringLiteral("Rifiuta"), [self, id] {
        if (self) self->respond(id, QStringLiteral("rejected"));
    }, AppActionVariant::danger);
    reject->setObjectName(QStringLiteral("changeRequestReject"));
    auto* approve = new AppActionButton(QStringLiteral("Approva"), [self, id] {
        if (self) self->respond(id, QStringLiteral("approved"));
    }, AppActionVariant::primary);
    approve->setObjectName(QStringLiteral("changeRequestApprove"));
    reject->setEnabledOverride(!busy);
    approve->setBusy(busy);
    buttons->addWidget(reject, 1);
    buttons->addWidget(approve, 1);
    column->addLayout(buttons);
    return box;
}

void NutritionistChangeRequestsSection::rebuild() {
    ui::clear(m_column);
    const bool empty = !m_requests || m_requests->isEmpty();
    ui::setShown(this, true);
    if (empty) {
        // The section shrinks to nothing instead of hiding, because the first load depends on
        // showEvent() and later ones on isVisible(); a hidden section would not load.
        setFixedHeight(0);
        return;
    }
    setMinimumHeight(0);
    // setFixedHeight(0) set both the minimum and the maximum, so the maximum has to be lifted
    // again or the cards would stay squeezed into zero height.
    setMaximumHeight(QWIDGETSIZE_MAX);
    auto* header = new QHBoxLayout();
    header->setSpacing(px(10));
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.14);
    auto* iconBox = new TintedBox({.fill = tint, .radius = 10});
    iconBox->setFixedSize(px(30), px(30));
    auto* iconRow = new QHBoxLayout(iconBox);
    iconRow->setContentsMargins(px(7), px(7), px(7), px(7));
    iconRow->addWidget(record_kit::icon(QStringLiteral("person-vcard"), 16, AppColors::primary(), iconBox));
    header->addWidget(iconBox);
    QLabel* title = record_kit::label(QStringLiteral("Richieste modifica dati (%1)").arg(m_requests->size()), 15, 800,
                                      ClientColors::textPrimary(), false);
    title->setObjectName(QStringLiteral("changeRequestsTitle"));
    header->addWidget(title, 1);
    m_column->addLayout(header);
    for (const QJsonObject& r : *m_requests) m_column->addWidget(card(r));
}
