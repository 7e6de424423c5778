/*
 * Builds the card for one proposed action from its JSON. contentOf picks the title, icon, body
 * widget and confirm label by the action's "type"; the CoachActionCard constructor lays these out
 * and ends the card with either a one-line verdict or a row of buttons. That choice is made once,
 * from the state and the allowed flag passed in, so a card keeps the look of the state it was
 * built with. The buttons only call the callbacks they were given. The date, price and discount
 * helpers at the top also serve the preview bodies.
 */
#include "widgets/coach/coach_action_card.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "widgets/app_button.h"
#include "widgets/coach/coach_action_previews.h"
#include "widgets/coach/coach_text_view.h"
#include "widgets/layout.h"
#include "widgets/wrap_layout.h"
#include "utils/calendar_names.h"

#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace coach_cards {

// The separators are not looked at and anything after the tenth character is dropped:
// "2025-03-07T18:30" gives y 2025, m 3, d 7 and so "7 mar 2025".
QString fmtDate(const std::optional<QString>& text) {
    if (!text) return {};
    if (text->size() < 10) return *text;
    bool okY = false, okM = false, okD = false;
    const int y = text->mid(0, 4).toInt(&okY);
    const int m = text->mid(5, 2).toInt(&okM);
    const int d = text->mid(8, 2).toInt(&okD);
    // The month is range-checked because it is used to look up a name, counted from 1. One
    // unreadable part is enough to hand back the whole text as it came.
    if (!okY || !okM || !okD || m < 1 || m > 12) return *text;
    return QString::number(d) + QLatin1Char(' ') + calendar_names::month(m, false, calendar_names::Form::abbreviated) + QLatin1Char(' ') + QString::number(y);
}

QString euro(const std::optional<double>& amount) {
    if (!amount) return {};
    const double v = *amount;
    return number_text::priceOfEuros(v);
}

QString discountAmount(const QString& type, double value) {
    // Any type other than "fixed", an empty one included, falls through to the percentage.
    if (type == QLatin1String("fixed")) return number_text::priceOfEuros(value);
    return number_text::trimmed(value, 2) + QLatin1Char('%');
}

}  // namespace coach_cards

namespace {

using coach_cards::fmtDate;
using coach_cards::kvRows;
using coach_cards::plainLabel;

using coach_json::has;
using coach_json::isTrue;
using coach_json::textAt;
// Joins two fields as "7 mar 2025 · 18:30". The dot is put in whatever the two fields hold.
QString when(const QJsonObject& a, const char* date, const char* time) {
    return fmtDate(textAt(a, date)) + QStringLiteral(" · ") + textAt(a, time);
}
// A missing key or a value that is not an array reads as an empty array, and elements that are not
// objects are dropped. Counts taken from the result are therefore counts of usable entries.
QList<QJsonObject> objectsIn(const QJsonObject& a, const char* key) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : a.value(QLatin1String(key)).toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}
// "nessun iscritto da avvisare", "1 iscritto verrà avvisato", "n iscritti verranno avvisati".
QString countPhrase(const QJsonObject& a) {
    // A missing or non-numeric "participants" counts as 0, a negative one is raised to 0, and a
    // fraction is cut: 2.9 becomes 2.
    const int n = int(std::max(0.0, a.value(QLatin1String("participants")).toDouble(0)));
    if (n == 0) return QStringLiteral("nessun iscritto da avvisare");
    if (n == 1) return QStringLiteral("1 iscritto verrà avvisato");
    return QString::number(n) + QStringLiteral(" iscritti verranno avvisati");
}

// What contentOf hands to the constructor. The body has no parent yet, so whoever receives it must
// put it in a layout, which then gives it an owner.
struct Content {
    QString title;
    AppGlyph icon;
    QWidget* body = nullptr;
    QString confirm;
};

// The types are tried in turn and the last return has no test, so a type matched by none of them
// is drawn as a message to one client. The action is dereferenced at once and must not be null.
// Each call creates a new body widget, so call it once per card.
Content contentOf(const CoachActionCardArgs& args) {
    const QJsonObject& a = *args.action;
    const QString type = textAt(a, "type");
    if (type == QLatin1String("navigate"))
        return {AppLang::t(QStringLiteral("Vai alla scheda")), AppIcons::profile, plainLabel(textAt(a, "client_name"), 13.5, 600, ClientColors::textPrimary()),
                AppLang::t(QStringLiteral("Apri"))};
    if (type == QLatin1String("create_post"))
        return {AppLang::t(QStringLiteral("Anteprima post")), AppIcons::megaphone, coach_cards::postPreview(a, args.author),
                AppLang::t(QStringLiteral("Pubblica"))};
    if (type == QLatin1String("create_offer"))
        return {AppLang::t(QStringLiteral("Nuova offerta")), AppIcons::offer, coach_cards::offerPreview(a), AppLang::t(QStringLiteral("Crea offerta"))};
    // The body gets the action handle itself, not the object read from it, because it writes the
    // generated picture's address back into that action and then calls persist.
    if (type == QLatin1String("open_banner_composer"))
        return {AppLang::t(QStringLiteral("Bozza banner")), AppIcons::gallery,
                new CoachBannerCardBody(args.action, args.container, args.persist), AppLang::t(QStringLiteral("Apri composer"))};
    if (type == QLatin1String("schedule_lesson")) {
        QList<QPair<QString, QString>> rows{{AppLang::t(QStringLiteral("Corso")), textAt(a, "course_name")},
                                            {AppLang::t(QStringLiteral("Quando")), when(a, "date", "time")}};
        if (has(a, "trainer_name")) rows.append({QStringLiteral("Trainer"), textAt(a, "trainer_name")});
        return {AppLang::t(QStringLiteral("Nuova lezione")), AppIcons::calendar, kvRows(rows), AppLang::t(QStringLiteral("Programma"))};
    }
    if (type == QLatin1String("move_lesson")) {
        // The count of people to be told is read only when "notify" is set; otherwise the row says
        // that nobody is told, whatever "participants" holds.
        const QString notice = isTrue(a, "notify") ? countPhrase(a) : QStringLiteral("nessun avviso agli iscritti");
        return {AppLang::t(QStringLiteral("Sposta lezione")), AppIcons::calendarPending,
                kvRows({{AppLang::t(QStringLiteral("Corso")), textAt(a, "course_name")},
                        {QStringLiteral("Da"), when(a, "from_date", "from_time")},
                        {QStringLiteral("A"), when(a, "to_date", "to_time")},
                        {AppLang::t(QStringLiteral("Avvisi")), notice}}),
                AppLang::t(QStringLiteral("Sposta"))};
    }
    if (type == QLatin1String("cancel_lesson")) {
        // The scope changes the title, the rows and the confirm label together. For a series the
        // participants number is left out, and the notice speaks of this lesson and all later ones
        // instead.
        const bool series = textAt(a, "scope") == QLatin1String("series");
        QList<QPair<QString, QString>> rows{{AppLang::t(QStringLiteral("Corso")), textAt(a, "course_name")},
                                            {AppLang::t(QStringLiteral("Quando")), when(a, "date", "time")}};
        if (series) rows.append({QStringLiteral("Serie"), AppLang::t(QStringLiteral("interrompe anche tutte le lezioni successive"))});
        rows.append({AppLang::t(QStringLiteral("Avvisi")),
                     series ? AppLang::t(QStringLiteral("verranno avvisati gli iscritti di questa e di tutte le lezioni successive"))
                            : countPhrase(a)});
        return {series ? AppLang::t(QStringLiteral("Annulla lezione e successive")) : AppLang::t(QStringLiteral("Annulla lezione")),
                AppIcons::close, kvRows(rows),
                series ? AppLang::t(QStringLiteral("Annulla serie")) : AppLang::t(QStringLiteral("Annulla lezione"))};
    }
    if (type == QLatin1String("toggle_automation")) {
        // One flag drives the title, the state row and the button, so the three cannot disagree.
        const bool on = isTrue(a, "enable");
        return {on ? AppLang::t(QStringLiteral("Attiva automazione")) : AppLang::t(QStringLiteral("Disattiva automazione")),
                AppIcons::setting,
                kvRows({{AppLang::t(QStringLiteral("Automazione")), textAt(a, "name")},
                        {QStringLiteral("Nuovo stato"), on ? QStringLiteral("ATTIVA") : QStringLiteral("DISATTIVATA")}}),
                on ? AppLang::t(QStringLiteral("Attiva")) : AppLang::t(QStringLiteral("Disattiva"))};
    }
    if (type == QLatin1String("create_automation"))
        return {AppLang::t(QStringLiteral("Nuova automazione")), AppIcons::setting, coach_cards::automationSummary(a),
                AppLang::t(QStringLiteral("Crea automazione"))};
    if (type == QLatin1String("send_bulk_message")) {
        // Uses the same filter and limit as bulkSummary, so the title, the button and the names in
        // the body agree: 35 recipients give 20 here and "Invia a 20" on the button. The template
        // argument is spelled out because the list size and the limit have different integer
        // types.
        const qsizetype reached = std::min<qsizetype>(objectsIn(a, "recipients").size(), coach_cards::kBulkLimit);
        const QString n = QString::number(reached);
        // The singular is for exactly 1; an empty list takes the plural form with 0.
        return {reached == 1 ? AppLang::t(QStringLiteral("Messaggio a 1 iscritto"))
                             : AppLang::tArgs(QStringLiteral("Messaggio a {n} iscritti"), {{"n", n}}),
                AppIcons::users, coach_cards::bulkSummary(a), AppLang::tArgs(QStringLiteral("Invia a {n}"), {{"n", n}})};
    }
    if (type == QLatin1String("create_workout")) {
        const QJsonObject workout = a.value(QLatin1String("workout")).toObject();
        // A workout without a title is called "Scheda"; the folder is added after either kind of
        // title.
        QString title = has(workout, "title") ? textAt(workout, "title") : AppLang::t(QStringLiteral("Scheda"));
        if (!textAt(a, "folder_name").isEmpty()) title += QStringLiteral("  ·  📁 ") + textAt(a, "folder_name");
        return {title, AppIcons::workout, coach_cards::exerciseList(a), AppLang::t(QStringLiteral("Salva"))};
    }
    if (type == QLatin1String("assign_workout")) {
        const QList<QJsonObject> clients = objectsIn(a, "clients");
        QStringList names;
        // Every client object adds an entry, even with an empty name, so the number on the button
        // is the number of objects in the list.
        for (const QJsonObject& c : clients) names << textAt(c, "name");
        return {AppLang::tArgs(QStringLiteral("Assegna \"{t}\""), {{"t", textAt(a, "workout_title")}}), AppIcons::workout,
                plainLabel(names.join(QStringLiteral(", ")), 13.5, 500, ClientColors::textPrimary()),
                AppLang::tArgs(QStringLiteral("Assegna a {n}"), {{"n", QString::number(clients.size())}})};
    }
    // Reached by the plain message and by any type not handled above.
    return {AppLang::tArgs(QStringLiteral("Messaggio per {n}"), {{"n", textAt(a, "client_name")}}), AppIcons::message,
            coach_cards::tintedBox(plainLabel(textAt(a, "text"), 13.5, 400, ClientColors::textPrimary())), AppLang::t(QStringLiteral("Invia"))};
}

}  // namespace

// Builds the whole card in one pass. If a verdict is shown it returns before any button is made,
// which leaves the three button pointers null; callers of the button accessors must expect that.
CoachActionCard::CoachActionCard(CoachActionCardArgs args, QWidget* parent) : QWidget(parent), m_args(std::move(args)) {
    setObjectName(QStringLiteral("coachActionCard"));
    // Stored as a dynamic property, so the kind can be read from the widget without its class.
    setProperty("actionType", json::textOf(m_args.action->value(QLatin1String("type"))));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The texts wrap, so a narrower card needs more height. This flag goes with the
    // hasHeightForWidth and heightForWidth overrides below.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Reads m_args, not args: the parameter was moved from in the initializer list and no longer
    // holds the action.
    const Content content = contentOf(m_args);
    m_confirmLabel = content.confirm;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(14), px(12), px(14), px(12));
    column->setSpacing(px(10));
    m_title = plainLabel(content.title, 14, 800, ClientColors::textPrimary());
    m_title->setObjectName(QStringLiteral("coachCardTitle"));
    column->addLayout(ui::hbox({new AppGlyphIcon(content.icon, 18, AppColors::primary()), ui::gap(8), m_title}));
    // Adding the body to the column makes it a child of the card, which from then on deletes it.
    if (content.body) column->addWidget(content.body);

    // The state is tested before the allowed flag, so a finished action keeps its own verdict even
    // for an account that may not run it. The note about the account appears only when no listed
    // state matched.
    const QString& state = m_args.state;
    if (state == coach_state::sent) {
        m_verdict = plainLabel(QStringLiteral("✓ ") + AppLang::t(QStringLiteral("Fatto")), 13, 700, ClientColors::success());
    } else if (state == coach_state::queued) {
        // Confirmed offline: the messages wait in the queue and leave by themselves.
        m_verdict = plainLabel(QStringLiteral("🕒 ") + AppLang::t(QStringLiteral("In coda")) + QStringLiteral(" · ") +
                                   AppLang::t(QStringLiteral("parte appena torna la connessione")),
                               13, 700, ClientColors::textSecondary());
    } else if (state == coach_state::refused) {
        m_verdict = plainLabel(AppLang::t(QStringLiteral("Non inviato: il server l'ha rifiutato.")), 13, 700, ClientColors::danger());
    } else if (state == coach_state::dismissed) {
        m_verdict = plainLabel(AppLang::t(QStringLiteral("Annullato")), 13, 600, ClientColors::textTertiary());
    } else if (state == coach_state::expired) {
        m_verdict = plainLabel(QStringLiteral("🕒 ") + AppLang::t(QStringLiteral("Bozza di prima — chiedi di nuovo a Veyla per rifarla.")),
                               12.5, 500, ClientColors::textTertiary());
    } else if (!m_args.allowed) {
        m_verdict = plainLabel(AppLang::t(QStringLiteral("Proposta — non disponibile per il tuo account.")), 12.5, 500,
                               ClientColors::textTertiary());
    }
    if (m_verdict) {
        m_verdict->setObjectName(QStringLiteral("coachCardVerdict"));
        column->addWidget(m_verdict);
        return;
    }
    // Reached when the action is allowed and its state is none of those above, so "pending" and
    // any unlisted state get the buttons.
    auto* buttons = new QWidget;
    auto* wrap = new WrapLayout(px(8), px(8), buttons);
    // The button's handler holds its own copy of the callback and does not capture the card. An
    // empty callback is skipped, since calling an empty std::function throws.
    std::function<void()> confirm = m_args.onConfirm;
    m_confirm = new AppActionButton(m_confirmLabel, [confirm] { if (confirm) confirm(); }, AppActionVariant::primary);
    m_confirm->setObjectName(QStringLiteral("coachCardConfirm"));
    wrap->addWidget(m_confirm);
    // The edit button depends on the callback alone, not on the action's type. As it is tested
    // here, the handler can call its copy without a further check.
    if (m_args.onEdit) {
        std::function<void()> edit = m_args.onEdit;
        m_edit = new AppActionButton(AppLang::t(QStringLiteral("Modifica")), [edit] { edit(); });
        m_edit->setObjectName(QStringLiteral("coachCardEdit"));
        wrap->addWidget(m_edit);
    }
    std::function<void()> dismiss = m_args.onDismiss;
    m_dismiss = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [dismiss] { if (dismiss) dismiss(); });
    m_dismiss->setObjectName(QStringLiteral("coachCardDismiss"));
    wrap->addWidget(m_dismiss);
    column->addWidget(buttons);
}

QString CoachActionCard::title() const { return m_title->text(); }

// findChildren goes down the whole tree, so the body's texts come along with the title and the
// verdict. Visibility is not tested and empty texts are left out.
QStringList CoachActionCard::texts() const {
    QStringList out;
    for (const QWidget* w : findChildren<QWidget*>()) {
        QString text;
        if (const auto* view = qobject_cast<const CoachTextView*>(w)) text = view->text();
        else if (const auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
        if (!text.isEmpty()) out << text;
    }
    return out;
}

bool CoachActionCard::hasHeightForWidth() const { return true; }

// The layout's total height includes the margins set in the constructor. Without a layout the
// answer is 0.
int CoachActionCard::heightForWidth(int width) const { return layout() ? layout()->totalHeightForWidth(width) : 0; }

void CoachActionCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppColors::primary();
    // Out of 255, so the accent tint is about 7% on a light theme and about 10% otherwise.
    fill.setAlpha(ClientColors::isLight() ? 18 : 26);
    QColor line = AppColors::primary();
    line.setAlpha(70);
    QPainterPath path;
    // The outline is 1 px wide and centred on the path. Drawn on the bare rectangle, half of it
    // would be cut off; moved in by half a pixel, a 300 px wide card has its path from 0.5 to
    // 299.5 and its line wholly inside 0 to 300.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(14), pxF(14));
    p.fillPath(path, fill);
    p.setPen(QPen(line, 1));
    p.drawPath(path);
}
