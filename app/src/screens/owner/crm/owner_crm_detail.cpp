/*
 * Turns one CRM row, a JSON object, into the detail sheet of a client, a daily visitor or a guest
 * from another gym. The first functions only derive texts, colours and line lists from the row and
 * build no widgets; the det* helpers turn those texts into cards, rows and boxes. buildDetailSheet
 * joins the two: it picks the kind once, fills a scrolling column for it, and wires the buttons to
 * the callbacks in Actions. No state is kept between calls, so a changed row needs a new sheet.
 */
#include "screens/owner/crm/owner_crm_detail.h"

#include "config/app_border.h"
#include "config/app_cards.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "utils/number_text.h"
#include "widgets/app_button.h"
#include "widgets/client_record/crm_kit.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"
#include "utils/date_format_pref.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace crm_detail {

namespace {

// A key that is missing, null or not a JSON number gives 0, so a count sent as the string "5" also
// shows as 0. Real numbers go through json::clampToInt before they become an int.
int detInt(const QJsonObject& row, const char* key) {
    const QJsonValue v = row.value(QLatin1String(key));
    return v.isDouble() ? json::clampToInt(v.toDouble()) : 0;
}

// The username is read only when the name is empty and the caller allows it. The member and guest
// branches allow it; the daily visitor branch reads the name directly, since its pill already
// carries the username.
QString detDisplayName(const QJsonObject& row, bool usernameFallback) {
    const QString name = crm::textOf(row, "name");
    if (!name.isEmpty() || !usernameFallback) return name;
    return crm::textOf(row, "username");
}

}  // namespace

// The comparison is exact, and member is the fallback: a missing status, an unknown one, or
// "active" and "churning" all land there. A new kind therefore needs its own test here, or its
// rows will open as clients.
Kind kindOf(const QJsonObject& row) {
    const QString s = crm::textOf(row, "pipeline_status");
    if (s == QLatin1String("guest")) return Kind::guest;
    if (s == QLatin1String("day")) return Kind::dayVisitor;
    return Kind::member;
}

// A known status decides first, whatever the days say: "active" with 30 days inactive is still
// "Attivo". The days choose the pill only when the status is none of the four tested here.
Pill memberPill(const QJsonObject& row) {
    const int d = detInt(row, "days_inactive");
    // From 999 days up the text reads "mai allenato" instead of a count: 998 gives "998g
    // inattivo", 999 gives "mai allenato". A missing count is read as 0, not as never trained.
    const QString inactive = d < 999 ? QString::number(d) + QStringLiteral("g inattivo") : QStringLiteral("mai allenato");
    const QString s = crm::textOf(row, "pipeline_status");
    const QColor green = QColor::fromRgba(crm::kGreen), red = QColor::fromRgba(crm::kRed), yellow = QColor::fromRgba(crm::kYellow);
    if (s == QLatin1String("new")) return {QStringLiteral("Nuovo iscritto"), green};
    if (s == QLatin1String("active")) return {QStringLiteral("Attivo"), green};
    if (s == QLatin1String("churning")) return {QStringLiteral("In Abbandono · ") + inactive, red};
    if (s == QLatin1String("at_risk")) return {QStringLiteral("A Rischio · ") + inactive, yellow};
    // The larger limit must be tested first, or the second test would catch those rows too. With
    // no known status, 4 days give "Attivo", 5 and 14 give "A Rischio", and 15 gives "In Abbandono
    // · 15g inattivo".
    if (d > 14) return {QStringLiteral("In Abbandono · ") + inactive, red};
    if (d >= 5) return {QStringLiteral("A Rischio · ") + inactive, yellow};
    return {QStringLiteral("Attivo"), green};
}

// Anything that is not a string, or that crm::isoDay can't read as a day, becomes a dash, so
// callers can show the result without testing it.
QString visitDate(const QJsonValue& value) {
    const std::optional<QDate> date = value.isString() ? crm::isoDay(value.toString(), true) : std::nullopt;
    return date ? formatDisplayDate(*date) : QStringLiteral("—");
}

// Rearranges the text without going through a date type: "2001-04-09" becomes "09/04/2001",
// whatever formatDisplayDate would give. The pattern is anchored at both ends, so a value with a
// time after the day gives the dash. dayVisitorLines relies on that dash to drop the line.
QString birthDate(const QJsonValue& value) {
    static const QRegularExpression shape(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch m = shape.match(crm::anyText(value));
    if (!m.hasMatch()) return QStringLiteral("—");
    return m.captured(3) + QLatin1Char('/') + m.captured(2) + QLatin1Char('/') + m.captured(1);
}

// The type leads: without it the result is empty even if a number is present, and dayVisitorLines
// then leaves the line out. Type "patente" with number "X1" gives "Patente n. X1"; without a
// number it gives just "Patente".
QString documentText(const QJsonObject& row) {
    const QString type = crm::anyText(row.value("id_document_type"));
    if (type.isEmpty()) return {};
    // Starting from the raw type means a code not listed below is still shown, as received, rather
    // than lost.
    QString label = type;
    if (type == QLatin1String("carta_identita")) label = QStringLiteral("Carta d'identità");
    else if (type == QLatin1String("passaporto")) label = QStringLiteral("Passaporto");
    else if (type == QLatin1String("patente")) label = QStringLiteral("Patente");
    const QString number = crm::anyText(row.value("id_document_number"));
    return number.isEmpty() ? label : label + QStringLiteral(" n. ") + number;
}

// The order of this list is the order on the sheet. Each value is prepared first and the empty
// ones are filtered afterwards, so a new line needs only an entry here, provided that it yields an
// empty text or the dash when there is nothing to show.
QList<QPair<QString, QString>> dayVisitorLines(const QJsonObject& row) {
    const QList<QPair<QString, QString>> all{
        {QStringLiteral("Nato/a il"), birthDate(row.value("date_of_birth"))},
        {QStringLiteral("Telefono"), crm::textOf(row, "phone").trimmed()},
        {QStringLiteral("Email"), crm::textOf(row, "email").trimmed()},
        {QStringLiteral("Documento"), documentText(row)},
        {QStringLiteral("Codice fiscale"), crm::anyText(row.value("fiscal_code"))},
        {QStringLiteral("Ultimo tipo"), crm::anyText(row.value("last_option"))},
    };
    QList<QPair<QString, QString>> out;
    // Two markers mean "nothing to show": the empty text and the dash that birthDate returns. A
    // row with none of these values gives an empty list, and the sheet then has no box at all.
    for (const auto& line : all)
        if (!line.second.isEmpty() && line.second != QStringLiteral("—")) out.append(line);
    return out;
}

// The fallback is worded to fit inside a sentence, because the same text goes into the pill
// ("Ospite da ..."), the note, the "Palestra" line and the button that switches gym.
QString guestGymName(const QJsonObject& row) {
    const QString of = crm::textOf(row, "guest_of");
    return of.isEmpty() ? QStringLiteral("un'altra palestra") : of;
}

// Unlike dayVisitorLines, nothing is filtered: there are always four lines, with a spoken fallback
// where a value is missing. The third one changes its label with the subscription status.
QList<QPair<QString, QString>> guestLines(const QJsonObject& row) {
    QList<QPair<QString, QString>> out;
    out.append({QStringLiteral("Palestra"), guestGymName(row)});
    const QString plan = crm::textOf(row, "plan_name");
    out.append({QStringLiteral("Piano"), plan.isEmpty() ? QStringLiteral("Nessun piano") : plan});
    const QString status = crm::textOf(row, "subscription_status");
    // Only a running or trial subscription has an expiry worth showing; if its date can't be read
    // the line stays, with a dash. Every other status, a missing one included, reads "non attivo".
    if (status == QLatin1String("active") || status == QLatin1String("trialing"))
        out.append({QStringLiteral("Scadenza"), visitDate(row.value("current_period_end"))});
    else out.append({QStringLiteral("Abbonamento"), QStringLiteral("non attivo")});
    // toBool() is true only for a JSON true, so a missing "valid_here", or a number such as 1,
    // reads as not valid here.
    out.append({QStringLiteral("Accesso qui"), row.value("valid_here").toBool() ? QStringLiteral("il piano vale in questa palestra")
                                                                                 : QStringLiteral("il piano non vale più qui")});
    return out;
}

// The username is trimmed before the test, so one made of spaces counts as no account. "anna"
// gives "Ingresso giornaliero · @anna".
QString dayVisitorPill(const QJsonObject& row) {
    const QString user = crm::textOf(row, "username").trimmed();
    return QStringLiteral("Ingresso giornaliero · ") + (user.isEmpty() ? QStringLiteral("senza account") : QStringLiteral("@") + user);
}

QString dayVisitorMessage(const QJsonObject& row) {
    return QStringLiteral("Ciao ") + crm::textOf(row, "first_name") +
           QStringLiteral(", grazie di essere passato/a da noi! Se vuoi tornare, ti aspettiamo.");
}

// The starting values for registering a daily visitor as a member. Phone and email are always
// strings, trimmed as on the sheet; the other fields keep the JSON value and type of the row.
QJsonObject dayVisitorPrefill(const QJsonObject& row) {
    auto raw = [&row](const char* key) {
        const QJsonValue v = row.value(QLatin1String(key));
        // An undefined value put into a QJsonObject leaves its key out. Turning it into null keeps
        // all six keys present, so the receiver finds the same shape for every visitor.
        return v.isUndefined() ? QJsonValue(QJsonValue::Null) : v;
    };
    return QJsonObject{{QStringLiteral("last_name"), raw("last_name")},
                       {QStringLiteral("first_name"), raw("first_name")},
                       {QStringLiteral("phone"), crm::textOf(row, "phone").trimmed()},
                       {QStringLiteral("email"), crm::textOf(row, "email").trimmed()},
                       {QStringLiteral("date_of_birth"), raw("date_of_birth")},
                       {QStringLiteral("fiscal_code"), raw("fiscal_code")}};
}

// --- the views --------------------------------------------------------------------------------

namespace {

// The card is created without a parent: the layout it is added to must give it one. The "label"
// and "value" properties repeat the shown texts, so a card can be identified without reading its
// labels; keep them in step with what is painted.
QWidget* detStatCard(const AppGlyph& glyph, const QString& value, const QString& label, const QColor& color) {
    auto* card = new TintedBox({crm::tint(color, 0.08), QColor(), 0, 12});
    card->setObjectName(QStringLiteral("crmDetailStat"));
    card->setProperty("label", label);
    card->setProperty("value", value);
    auto* column = new QVBoxLayout(card);
    ui::padding(column, 10, 10);
    column->setSpacing(px(4));
    auto* top = new QHBoxLayout();
    top->setSpacing(px(6));
    top->addWidget(new AppGlyphIcon(glyph, 15, color));
    QLabel* v = ui::text(value, ui::TextStyle::of(15, 800, color));
    v->setObjectName(QStringLiteral("crmDetailStatValue"));
    top->addWidget(v, 1);
    column->addLayout(top);
    column->addWidget(ui::text(label, ui::TextStyle::of(11.5, 500, ClientColors::textSecondary())));
    return card;
}

// The "label" property holds the bare label, while the painted one has ": " added. The value takes
// the spare width, with a small minimum so that a long label can't squeeze it to nothing.
QWidget* detInfoRow(const AppGlyph& glyph, const QString& label, const QString& value) {
    auto* line = new QWidget();
    line->setObjectName(QStringLiteral("crmDetailInfo"));
    line->setProperty("label", label);
    line->setProperty("value", value);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(8));
    row->addWidget(new AppGlyphIcon(glyph, 15, ClientColors::textTertiary()));
    row->addWidget(ui::text(label + QStringLiteral(": "), ui::TextStyle::of(13, 500, ClientColors::textSecondary())));
    QLabel* v = ui::text(value, ui::TextStyle::of(13, 600, ClientColors::textPrimary()));
    v->setMinimumWidth(px(40));
    row->addWidget(v, 1);
    return line;
}

// Adding the rows hands them to the box, so each must be a fresh widget that is not used
// elsewhere. They appear in the order of the list.
QWidget* detInfoBox(const QList<QWidget*>& rows) {
    auto* box = new TintedBox({AppCards::surface(), crm::border(), 1, 12});
    box->setObjectName(QStringLiteral("crmDetailInfoBox"));
    auto* column = new QVBoxLayout(box);
    ui::padding(column, 14, 12);
    column->setSpacing(px(8));
    for (QWidget* r : rows) column->addWidget(r);
    return box;
}

// Two colours are passed because the badge and its initials can differ: a member has a deep yellow
// tint under yellow initials, while daily visitors and guests pass the same colour twice. The pill
// below uses its own colour for both text and tint.
QWidget* detIdentity(const QString& name, const Pill& pill, const QColor& kind, const QColor& initialsInk) {
    auto* w = new QWidget();
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    auto* badge = new TintedBox({crm::tint(kind, 0.12), QColor(), 0, 16});
    badge->setFixedSize(px(56), px(56));
    auto* b = new QHBoxLayout(badge);
    b->setContentsMargins(0, 0, 0, 0);
    QLabel* ini = ui::text(crm::initials(name), ui::TextStyle::of(18, 800, initialsInk));
    ini->setAlignment(Qt::AlignCenter);
    b->addWidget(ini);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    QLabel* n = ui::text(name, ui::TextStyle::of(17, 800, ClientColors::textPrimary()));
    n->setObjectName(QStringLiteral("crmDetailName"));
    n->setAlignment(Qt::AlignCenter);
    column->addWidget(n);
    auto* p = new TintedBox({crm::tint(pill.color, 0.12), QColor(), 0, 999});
    p->setObjectName(QStringLiteral("crmDetailPill"));
    auto* pr = new QHBoxLayout(p);
    ui::padding(pr, 10, 4);
    QLabel* pt = ui::text(pill.text, ui::TextStyle::of(12, 700, pill.color));
    pt->setObjectName(QStringLiteral("crmDetailPillText"));
    pr->addWidget(pt);
    column->addWidget(p, 0, Qt::AlignHCenter);
    return w;
}

QWidget* detNote(const QString& text) {
    QLabel* l = ui::text(text, ui::TextStyle::of(12, 500, ClientColors::textTertiary()));
    l->setObjectName(QStringLiteral("crmDetailNote"));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Equal stretch gives the items equal shares of the width. The layout comes back without a parent,
// and its widgets get theirs only when the caller adds it to the column, so the result must not be
// dropped.
QHBoxLayout* detRow(std::initializer_list<QWidget*> items) {
    auto* row = new QHBoxLayout();
    row->setSpacing(px(8));
    for (QWidget* w : items) row->addWidget(w, 1);
    return row;
}

}  // namespace

// Returns the sheet without a parent, for the caller to place and own. `close` must be callable,
// since the buttons call it without a test; the entries of `actions` may be empty, and each is
// tested before use. The button callbacks hold copies of what they need, so `row` and `actions`
// need not outlive this call.
QWidget* buildDetailSheet(const QJsonObject& row, const Actions& actions, std::function<void()> close) {
    const Kind kind = kindOf(row);
    const QString title = kind == Kind::guest ? QStringLiteral("Ospite") : kind == Kind::dayVisitor ? QStringLiteral("Giornaliero")
                                                                                                    : QStringLiteral("Cliente");
    auto* sheet = new TintedBox({ClientColors::surface(), QColor(), 0, 20});
    sheet->setObjectName(QStringLiteral("crmDetailSheet"));
    sheet->setProperty("kind", title);
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppModuleBar(title, QString(), {}, close));
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    ui::padding(column, 20, 16);
    column->setSpacing(px(14));
    // The scroll area now owns the body. The column is filled after this point, which works
    // because the widget is resizable and follows its layout as the content grows.
    scroll->setWidget(body);
    ui::clearScrollArea(scroll);
    outer->addWidget(scroll, 1);

    const QColor violet = QColor::fromRgba(crm::kViolet), amber = QColor::fromRgba(crm::kAmber);
    const QColor blue = QColor::fromRgba(crm::kBlue), green = QColor::fromRgba(crm::kGreen);
    if (kind == Kind::member) {
        const QString name = detDisplayName(row, true);
        column->addWidget(detIdentity(name, memberPill(row), QColor::fromRgba(crm::kDeepYellow), QColor::fromRgba(crm::kYellow)));
        const QString trainer = crm::textOf(row, "trainer_name");
        column->addLayout(detRow({detStatCard(CommunityIcons::fireFilled, QString::number(detInt(row, "streak")), QStringLiteral("Record"),
                                              AppColors::primary()),
                                  detStatCard(AppIcons::health, QString::number(detInt(row, "health_score")), QStringLiteral("Salute"), green),
                                  detStatCard(AppIcons::profile, trainer.isEmpty() ? QStringLiteral("-") : trainer, QStringLiteral("Trainer"),
                                              blue)}));
        const QString plan = crm::textOf(row, "plan_name");
        // Shown as received, without visitDate: an unusual date text appears unchanged, and only
        // an empty one becomes "Mai".
        const QString last = crm::textOf(row, "last_workout_date");
        QList<QWidget*> lines{detInfoRow(AppIcons::subscriptions, QStringLiteral("Piano"), plan.isEmpty() ? QStringLiteral("Nessun piano attivo") : plan),
                              detInfoRow(AppIcons::workout, QStringLiteral("Ultimo allenamento"), last.isEmpty() ? QStringLiteral("Mai") : last)};
        // The test is on the JSON type, not on the text: a null or missing email drops the line.
        if (row.value("email").isString()) lines.append(detInfoRow(LoginIcons::email, QStringLiteral("Email"), crm::textOf(row, "email")));
        column->addWidget(detInfoBox(lines));
        const QString id = crm::anyText(row.value("id"));
        auto* buttons = new QHBoxLayout();
        buttons->addStretch();
        // Without an id the button is given an empty function instead of a callback. The type is
        // spelled out so that both branches of the condition convert to the same one. The sheet
        // closes before the record opens.
        auto* details = new AppActionButton(QStringLiteral("Dettagli"), id.isEmpty() ? std::function<void()>() : [actions, id, close] {
            close();
            if (actions.openRecord) actions.openRecord(id);
        });
        details->setObjectName(QStringLiteral("crmDetailOpenRecord"));
        // Depends on the id like the button beside it, although openChat receives the whole row.
        auto* chat = new AppActionButton(QStringLiteral("Apri chat"), id.isEmpty() ? std::function<void()>() : [actions, row, close] {
            close();
            if (actions.openChat) actions.openChat(row);
        }, AppActionVariant::primary);
        chat->setObjectName(QStringLiteral("crmDetailChat"));
        chat->setIcon(AppIcons::message);
        buttons->addWidget(details);
        buttons->addWidget(chat);
        column->addLayout(buttons);
    } else if (kind == Kind::dayVisitor) {
        const QString name = crm::textOf(row, "name");
        column->addWidget(detIdentity(name, {dayVisitorPill(row), amber}, amber, amber));
        const int visits = detInt(row, "visits");
        // Only exactly 1 takes the singular; 0, which is also what a missing count gives, takes
        // the plural. A missing "total_spent" is priced as 0.
        column->addLayout(detRow({detStatCard(AppIcons::accessGate, QString::number(visits),
                                              visits == 1 ? QStringLiteral("Ingresso") : QStringLiteral("Ingressi"), amber),
                                  detStatCard(AppIcons::wallet, number_text::priceOfEuros(row.value("total_spent").toDouble()),
                                              QStringLiteral("Speso"), amber)}));
        column->addLayout(detRow({detStatCard(AppIcons::calendar, visitDate(row.value("first_visit")), QStringLiteral("Primo ingresso"), amber),
                                  detStatCard(AppIcons::calendar, visitDate(row.value("last_visit")), QStringLiteral("Ultimo ingresso"), amber)}));
        const QList<QPair<QString, QString>> lines = dayVisitorLines(row);
        // A grid instead of detInfoRow lines: the fixed label column keeps the values aligned, and
        // long ones wrap. It carries the same object name as detInfoBox, so both are found in the
        // same way.
        if (!lines.isEmpty()) {
            auto* box = new TintedBox({AppCards::surface(), crm::border(), 1, 12});
            box->setObjectName(QStringLiteral("crmDetailInfoBox"));
            auto* grid = new QGridLayout(box);
            ui::padding(grid, 14, 12);
            grid->setHorizontalSpacing(px(8));
            grid->setVerticalSpacing(px(8));
            int r = 0;
            for (const auto& [label, value] : lines) {
                QLabel* l = ui::text(label, ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
                l->setFixedWidth(px(120));
                QLabel* v = ui::text(value, ui::TextStyle::of(13, 600, ClientColors::textPrimary()));
                v->setWordWrap(true);
                v->setObjectName(QStringLiteral("crmDetailLineValue"));
                v->setProperty("label", label);
                // Keeps the label beside the first line of a value that wraps over several.
                grid->addWidget(l, r, 0, Qt::AlignTop);
                grid->addWidget(v, r, 1);
                ++r;
            }
            grid->setColumnStretch(1, 1);
            column->addWidget(box);
        }
        column->addWidget(detNote(QStringLiteral("Non è iscritto: niente abbonamento, niente piano. Gli ingressi e gli incassi sono nella "
                                                 "cassa della palestra.")));
        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(px(8));
        const QString phone = crm::textOf(row, "phone").trimmed();
        // This button exists only with a phone number, and it does not call `close`, so the sheet
        // stays open behind it. When it is absent, the register button takes the whole width.
        if (!phone.isEmpty()) {
            const QString message = dayVisitorMessage(row);
            auto* wa = new AppActionButton(QStringLiteral("WhatsApp"), [actions, phone, message] {
                if (actions.openWhatsApp) actions.openWhatsApp(phone, message);
            });
            wa->setObjectName(QStringLiteral("crmDetailWhatsApp"));
            wa->setIcon(AppIcons::message);
            buttons->addWidget(wa, 1);
        }
        // Taken when the sheet is built, so the registration starts from the values shown here.
        const QJsonObject prefill = dayVisitorPrefill(row);
        auto* enrol = new AppActionButton(QStringLiteral("Registra come socio"), [actions, prefill, close] {
            close();
            if (actions.registerMember) actions.registerMember(prefill);
        }, AppActionVariant::primary);
        enrol->setObjectName(QStringLiteral("crmDetailRegister"));
        buttons->addWidget(enrol, 1);
        column->addLayout(buttons);
    } else {
        const QString name = detDisplayName(row, true);
        const QString gym = guestGymName(row);
        column->addWidget(detIdentity(name, {QStringLiteral("Ospite da ") + gym, violet}, violet, violet));
        const int visits = detInt(row, "visits");
        column->addLayout(detRow({detStatCard(AppIcons::accessGate, QString::number(visits),
                                              visits == 1 ? QStringLiteral("Ingresso qui") : QStringLiteral("Ingressi qui"), violet),
                                  detStatCard(AppIcons::calendar, visitDate(row.value("first_visit")), QStringLiteral("Primo"), blue),
                                  detStatCard(AppIcons::calendar, visitDate(row.value("last_visit")), QStringLiteral("Ultimo"), green)}));
        QList<QWidget*> lines;
        for (const auto& [label, value] : guestLines(row)) lines.append(detInfoRow(AppIcons::documentText, label, value));
        column->addWidget(detInfoBox(lines));
        column->addWidget(detNote(QStringLiteral("Abbonamento, pagamenti e rinnovi di ") + name + QStringLiteral(" si gestiscono da ") + gym +
                                  QStringLiteral(": in questa palestra entra come ospite.")));
        const QString gymId = crm::anyText(row.value("guest_gym_id"));
        // The lookup is made only when the callback is set and the row has a gym id. Its answer
        // just decides whether the switch button exists: the label uses the name from the row, not
        // the one returned.
        const std::optional<QString> own = actions.ownGymName && !gymId.isEmpty() ? actions.ownGymName(gymId) : std::nullopt;
        if (own) {
            auto* open = new AppActionButton(QStringLiteral("Apri ") + gym, [actions, gymId, close] {
                close();
                if (actions.switchToGym) actions.switchToGym(gymId);
            }, AppActionVariant::primary);
            open->setObjectName(QStringLiteral("crmDetailSwitchGym"));
            open->setIcon(NavIcons::building);
            auto* buttons = new QHBoxLayout();
            buttons->addStretch();
            buttons->addWidget(open);
            column->addLayout(buttons);
        }
    }
    // Takes up the spare height, so that short content stays at the top instead of spreading out.
    column->addStretch();
    // The sheet is as tall as its content (up to a window's worth): no inner scrolling for a usual row.
    const int width = px(480);
    // Must come after all content is added, because it measures the column. Wrapped texts get
    // taller as the width shrinks, so the height is asked for the given width when the layout
    // supports that; otherwise the plain size hint is used.
    const int wanted = column->hasHeightForWidth() ? column->totalHeightForWidth(width) : body->sizeHint().height();
    // The small extra leaves room so that content that fits does not scroll, and the cap keeps
    // long rows within a window. Before px() is applied, content of 500 asks for 508, while
    // content of 900 stops at 640 and scrolls.
    scroll->setMinimumHeight(std::min(wanted + px(8), px(640)));
    return sheet;
}

}  // namespace crm_detail
