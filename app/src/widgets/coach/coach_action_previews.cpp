/*
 * Builds the bodies shown inside an action card. The coach_cards functions each turn JSON into a
 * widget without a parent, which the caller must place in a layout, and they share a few small
 * builders for labels, rows, chips and boxes. CoachBannerCardBody is the one body that changes
 * after it is built: its constructor decides whether a picture has to be generated,
 * startGeneration waits for it and writes the outcome into the action, and rebuild brings the
 * widgets in line. Its state lies in m_generating, m_generated and the action's "prefill", so a
 * change to any of them must be followed by rebuild.
 */
#include "widgets/coach/coach_action_previews.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/veyla_banner_images.h"
#include "utils/number_text.h"
#include "widgets/app_switch.h"
#include "widgets/coach/coach_action_card.h"
#include "widgets/coach/coach_text_view.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QEvent>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace coach_cards {

namespace {

using coach_json::has;
using coach_json::isTrue;
using coach_json::textAt;
// Reads a number given as a JSON number or as text, with a comma or a point for the decimals: "
// 12,5 " gives 12.5. Text with both, such as "1.234,50", becomes "1.234.50", does not parse and
// gives none. Any other kind of value gives none as well.
std::optional<double> numberAt(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble()) return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        // Qt also parses "inf" and "nan" as doubles, so the finite check keeps those out of the
        // price sums.
        if (ok && std::isfinite(d)) return d;
    }
    return std::nullopt;
}
QString numberText(double v) { return number_text::trimmed(v, 2); }

// Alpha runs from 0 to 255. The accent is read at the call, so a widget keeps the tint that was
// current when it was built.
QColor accentTint(int alpha) {
    QColor c = AppColors::primary();
    c.setAlpha(alpha);
    return c;
}

QWidget* iconRow(QWidget* icon, const QString& text) {
    auto* row = new QWidget;
    auto* line = ui::hbox({icon, ui::gap(8), plainLabel(text, 13, 500, ClientColors::textSecondary()), ui::stretch()});
    // Setting the layout makes the icon and the label children of the row, so the row takes over
    // the icon passed in.
    row->setLayout(line);
    return row;
}

QWidget* chipRow(const QStringList& labels) {
    auto* holder = new QWidget;
    auto* wrap = new WrapLayout(px(6), px(6), holder);
    for (const QString& l : labels) wrap->addWidget(chip(l, ClientColors::textPrimary(), accentTint(38)));
    return holder;
}

// An unknown target is shown as it came, so a new kind still leaves something to read.
QString offerTargetLabel(const QString& target) {
    if (target == QLatin1String("new_clients")) return AppLang::t(QStringLiteral("Nuovi iscritti"));
    if (target == QLatin1String("renewal")) return AppLang::t(QStringLiteral("Rinnovi"));
    if (target == QLatin1String("all")) return AppLang::t(QStringLiteral("Tutti gli iscritti"));
    if (target == QLatin1String("plan")) return AppLang::t(QStringLiteral("Un piano"));
    if (target == QLatin1String("trainer")) return AppLang::t(QStringLiteral("Un trainer"));
    if (target == QLatin1String("mixed")) return AppLang::t(QStringLiteral("Piani e trainer"));
    return target;
}

QString triggerLabel(const QJsonObject& t) {
    const QString type = textAt(t, "trigger_type");
    const QJsonObject config = t.value(QLatin1String("trigger_config")).toObject();
    const std::optional<double> days = numberAt(config, "days_threshold");
    const std::optional<double> hours = numberAt(config, "hours_before");
    // Worked out before the type is looked at: the days come first, then the hours, then 5. A
    // config with just "hours_before" 24 gives "24 ore prima dell'appuntamento"; an empty one
    // gives 5. Types whose text has no {n} ignore it.
    const QString n = numberText(days.value_or(hours.value_or(5)));
    if (type == QLatin1String("new_client")) return AppLang::t(QStringLiteral("Nuovo cliente"));
    if (type == QLatin1String("inactive_client"))
        return AppLang::tArgs(QStringLiteral("Cliente inattivo da {n} giorni"), {{"n", n}});
    if (type == QLatin1String("subscription_expiring"))
        return AppLang::tArgs(QStringLiteral("Abbonamento in scadenza tra {n} giorni"), {{"n", n}});
    if (type == QLatin1String("upcoming_appointment"))
        return AppLang::tArgs(QStringLiteral("{n} ore prima dell'appuntamento"), {{"n", n}});
    if (type == QLatin1String("birthday")) return AppLang::t(QStringLiteral("Compleanno"));
    // A trigger without a text of its own shows its raw type.
    return type;
}

}  // namespace

// The common text builder for these bodies. Strike-through is set on the font, while colour and
// wrapping travel in the look.
CoachTextView* plainLabel(const QString& text, double size, int weight, const QColor& color, PlainLabelLook look) {
    auto* label = new CoachTextView;
    CoachTextView::Look shown;
    QFont font = ui::TextStyle::of(size, weight).font();
    font.setStrikeOut(look.struck);
    shown.font = font;
    shown.lineHeight = 0;
    shown.color = color;
    shown.wrap = look.wrap;
    label->setLook(shown);
    label->setPlainText(text);
    return label;
}

// Lays out label and value pairs in two columns, with the spare width going to the values. The
// labels are made first and get their width afterwards, because the common width is known only
// when the last one has been measured.
QWidget* kvRows(const QList<QPair<QString, QString>>& rows) {
    auto* holder = new QWidget;
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(px(8));
    grid->setVerticalSpacing(px(4));
    grid->setColumnStretch(1, 1);
    // The label column is as wide as its longest label (a translation may be
    // longer than the Italian), at least 78 px and at most 130 px.
    QList<CoachTextView*> keys;
    int keyWidth = px(78);
    for (int i = 0; i < rows.size(); ++i) {
        CoachTextView* key = plainLabel(rows.at(i).first, 11, 700, ClientColors::textSecondary());
        // Adds 2 px to the measured text. With a longest label of 90 the column is 92 wide; one of
        // 140 gives 142, which the cap below brings back to 130 (before px scaling).
        keyWidth = std::max(keyWidth, key->naturalWidth() + px(2));
        keys << key;
        // Top alignment keeps a label level with the first line of a value that wraps.
        grid->addWidget(key, i, 0, Qt::AlignTop);
        grid->addWidget(plainLabel(rows.at(i).second, 13.5, 500, ClientColors::textPrimary()), i, 1, Qt::AlignTop);
    }
    keyWidth = std::min(keyWidth, px(130));
    // All labels get the same fixed width, so the values start at one edge.
    for (CoachTextView* key : keys) key->setFixedWidth(keyWidth);
    return holder;
}

QWidget* chip(const QString& text, const QColor& ink, const QColor& fill) {
    auto* box = new TintedBox(TintedBox::Look{fill, QColor(), 0, 999, false});
    QLabel* label = ui::text(QString(), ui::TextStyle::of(11.5, 700, ink));
    // The format is set while the label is still empty. A QLabel left to guess could take a name
    // or coupon with tags in it for rich text; this way it shows the characters as they are.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    auto* row = ui::hbox({label});
    ui::padding(row, 9, 4);
    box->setLayout(row);
    return box;
}

// Wraps the content in a faint accent box. The box owns the content once the layout is set.
QWidget* tintedBox(QWidget* content) {
    auto* box = new TintedBox(TintedBox::Look{accentTint(22), QColor(), 0, 10, false});
    auto* column = ui::vbox({content});
    ui::padding(column, 10, 8);
    box->setLayout(column);
    return box;
}

namespace {

// A round accent badge with the author's initial.
class LetterAvatar : public QWidget {
public:
    // The size is fixed and square, which is what makes the ellipse in paintEvent a circle.
    explicit LetterAvatar(QString letter) : m_letter(std::move(letter)) { setFixedSize(px(34), px(34)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The circle is filled without an outline; the pen is then set to white because drawText
        // draws with the pen. Swapping the steps would outline the circle or lose the letter.
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::primary());
        p.drawEllipse(QRectF(rect()));
        p.setPen(Qt::white);
        p.setFont(ui::TextStyle::of(14, 800).font());
        // An empty letter is drawn as "G".
        p.drawText(rect(), Qt::AlignCenter, m_letter.isEmpty() ? QStringLiteral("G") : m_letter);
    }

private:
    QString m_letter;
};

}  // namespace

QWidget* postPreview(const QJsonObject& a, const std::optional<QString>& author) {
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("coachPostPreview"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    // A missing and an empty author are treated alike. The avatar takes the first letter of
    // whichever name is used, so "marco" shows "M" and the untranslated fallback shows "L".
    const QString name = author && !author->isEmpty() ? *author : AppLang::t(QStringLiteral("La tua palestra"));
    auto* avatar = new LetterAvatar(name.left(1).toUpper());
    CoachTextView* authorLabel = plainLabel(name, 13.5, 700, ClientColors::textPrimary(), {.wrap = false});
    auto* who = new QWidget;
    who->setLayout(ui::vbox({authorLabel, plainLabel(QStringLiteral("adesso · Community"), 11.5, 500, ClientColors::textTertiary())}));
    column->addLayout(ui::hbox({avatar, ui::gap(10), who, ui::stretch()}));
    // Empty content adds no label, which would otherwise leave a gap from the column's spacing.
    if (!textAt(a, "content").isEmpty()) column->addWidget(plainLabel(textAt(a, "content"), 13.5, 400, ClientColors::textPrimary()));
    // The event box is drawn for this post type alone, whatever event fields the action carries.
    // Its title and date lines are always added, the time and the place only when present.
    if (textAt(a, "post_type") == QLatin1String("event")) {
        auto* event = new QWidget;
        auto* lines = new QVBoxLayout(event);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(px(4));
        lines->addWidget(plainLabel(textAt(a, "event_title"), 14, 800, ClientColors::textPrimary()));
        const QColor accent = AppColors::primary();
        lines->addWidget(iconRow(new AppGlyphIcon(AppIcons::calendar, 14, accent), fmtDate(textAt(a, "event_date"))));
        if (has(a, "event_time"))
            lines->addWidget(iconRow(new AppSvgIcon(IconLibrary::setIconPath(QStringLiteral("clock")), 14, accent), textAt(a, "event_time")));
        if (has(a, "event_location"))
            lines->addWidget(iconRow(new AppSvgIcon(AppSvgIcons::location, 14, accent), textAt(a, "event_location")));
        column->addWidget(tintedBox(event));
    }
    return holder;
}

namespace {

// The accent gradient card of an offer.
class OfferCard : public QWidget {
public:
    OfferCard() { setObjectName(QStringLiteral("coachOfferCard")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        const QColor accent = AppColors::primary();
        g.setColorAt(0, accent);
        // darker(150) divides the colour's brightness by 1.5, so the card runs from the accent at
        // the top left to a deeper shade at the bottom right.
        g.setColorAt(1, accent.darker(150));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), pxF(12), pxF(12));
        p.fillPath(path, g);
    }
};

}  // namespace

// Two objects feed the card: "offer_data" gives all that describes the offer, while "preview"
// gives just the plan's price for the before-and-after line.
QWidget* offerPreview(const QJsonObject& action) {
    const QJsonObject o = action.value(QLatin1String("offer_data")).toObject();
    const QJsonObject preview = action.value(QLatin1String("preview")).toObject();
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));

    auto* card = new OfferCard;
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(px(14), px(12), px(14), px(12));
    inside->setSpacing(px(4));
    const QColor white(Qt::white);
    QColor soft = white;
    soft.setAlphaF(0.85);
    inside->addWidget(plainLabel(textAt(o, "title"), 16, 800, white));
    if (!textAt(o, "description").isEmpty()) inside->addWidget(plainLabel(textAt(o, "description"), 12.5, 500, soft));
    const std::optional<double> value = numberAt(o, "discount_value");
    const QString type = textAt(o, "discount_type");
    QString discount;
    // Without a readable value the text stays empty, so the card shows no figure rather than a
    // discount of zero. A fixed 5 gives "-5,00 €", a percentage of 12.5 gives "-12,5%".
    if (value) {
        discount = QStringLiteral("-") + discountAmount(type, *value);
    }
    // Runs after the figure is made, because it replaces it. It applies to "percent" from 100 up;
    // a fixed 100 is an amount and keeps its price form.
    if (type == QLatin1String("percent") && value && *value >= 100) discount = AppLang::t(QStringLiteral("GRATIS"));
    auto* big = plainLabel(discount, 26, 900, white, {.wrap = false});
    inside->addLayout(ui::hbox({big, ui::gap(10), plainLabel(offerTargetLabel(textAt(o, "offer_target")), 12.5, 700, soft), ui::stretch()}));
    // The plan's price beside what the offer takes off it.
    const std::optional<double> planPrice = numberAt(preview, "plan_price");
    // All three are needed: a price to start from, a plan the offer is tied to, and a value to
    // take off.
    if (planPrice && has(o, "plan_id") && value) {
        // Neither branch goes below zero for a price of zero or more. A fixed 60 off 50 gives 0;
        // 20% off 49.90 gives 39.92; a percentage of 150 is read as 100 and gives 0. A type other
        // than "fixed" is taken as a percentage, as in discountAmount.
        const double after = type == QLatin1String("fixed") ? std::max(0.0, *planPrice - *value) : *planPrice * (1 - std::min(*value, 100.0) / 100);
        CoachTextView* before = plainLabel(euro(*planPrice), 13, 500, soft, {.wrap = false, .struck = true});
        // Rounded to whole cents before formatting: 15% off 29.99 is 25.4915, times 100 is
        // 2549.15, which rounds to 2549 and shows as 25.49.
        inside->addLayout(ui::hbox({before, ui::gap(8), plainLabel(euro(std::round(after * 100) / 100), 14, 800, white), ui::stretch()}));
    }
    column->addWidget(card);

    QStringList chips;
    // Each condition gets a chip only when the offer sets it, and with none set the chip row is
    // left out altogether.
    if (has(o, "coupon_code")) chips << QStringLiteral("Coupon ") + textAt(o, "coupon_code");
    if (has(o, "expires_at")) chips << QStringLiteral("fino al ") + fmtDate(textAt(o, "expires_at"));
    if (has(o, "max_redemptions")) chips << QStringLiteral("max ") + textAt(o, "max_redemptions") + QStringLiteral(" riscatti");
    if (isTrue(o, "first_time_only")) chips << AppLang::t(QStringLiteral("Solo prima volta"));
    if (!chips.isEmpty()) column->addWidget(chipRow(chips));
    // An offer whose "is_active" does not read as true is announced as a draft. Publication in the
    // feed is a separate flag, so its note can follow either state.
    QString status = QStringLiteral("Stato iniziale: ") + (isTrue(o, "is_active") ? QStringLiteral("attiva") : QStringLiteral("bozza"));
    if (isTrue(o, "publish_to_feed")) status += QStringLiteral(" · verrà pubblicata nel feed della community");
    column->addWidget(plainLabel(status, 12, 500, ClientColors::textSecondary()));
    return holder;
}

QWidget* automationSummary(const QJsonObject& action) {
    const QJsonObject t = action.value(QLatin1String("template_data")).toObject();
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    QStringList channels;
    for (const QJsonValue& c : t.value(QLatin1String("delivery_methods")).toArray()) channels << json::textOf(c);
    // With no channel listed the row shows "in_app".
    if (channels.isEmpty()) channels << QStringLiteral("in_app");
    QList<QPair<QString, QString>> rows{{AppLang::t(QStringLiteral("Nome")), textAt(t, "name")},
                                        {QStringLiteral("Trigger"), triggerLabel(t)},
                                        {AppLang::t(QStringLiteral("Canali")), channels.join(QStringLiteral(", "))}};
    // The offer's title is preferred; its id stands in when the title is absent, so the link is
    // still visible.
    if (has(t, "linked_offer_id"))
        rows.append({AppLang::t(QStringLiteral("Offerta")),
                     has(t, "linked_offer_title") ? textAt(t, "linked_offer_title") : textAt(t, "linked_offer_id")});
    // The hour is padded to two digits and any fraction is cut: 9 and 9.5 both give "09:00".
    if (const std::optional<double> hour = numberAt(t, "send_hour"))
        rows.append({AppLang::t(QStringLiteral("Orario invio")), QStringLiteral("%1:00").arg(int(*hour), 2, 10, QLatin1Char('0'))});
    // Two spellings are accepted, and the presence of "is_enabled" decides which is read, not its
    // value: when it is there but null, "enabled" is not consulted.
    const QJsonValue enabled = t.contains(QLatin1String("is_enabled")) ? t.value(QLatin1String("is_enabled")) : t.value(QLatin1String("enabled"));
    // Absent or null means on. Any other value must be a JSON true, because toBool gives false for
    // text and numbers.
    const bool on = enabled.isUndefined() || enabled.isNull() ? true : enabled.toBool();
    rows.append({AppLang::t(QStringLiteral("Stato")), on ? QStringLiteral("attiva") : QStringLiteral("disattivata")});
    column->addWidget(kvRows(rows));
    auto* message = new QWidget;
    auto* lines = new QVBoxLayout(message);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(px(4));
    // The subject is optional, while the message line is added even when empty.
    if (!textAt(t, "subject").isEmpty()) lines->addWidget(plainLabel(textAt(t, "subject"), 13.5, 800, ClientColors::textPrimary()));
    lines->addWidget(plainLabel(textAt(t, "message_template"), 13.5, 400, ClientColors::textPrimary()));
    column->addWidget(tintedBox(message));
    return holder;
}

// Shows the text, the names it goes to and a warning with the count. The list is filtered as in
// contentOf, so the numbers on the card match.
QWidget* bulkSummary(const QJsonObject& action) {
    QList<QJsonObject> recipients;
    for (const QJsonValue& r : action.value(QLatin1String("recipients")).toArray())
        if (r.isObject()) recipients.append(r.toObject());
    const qsizetype all = recipients.size();
    // The full count was taken above, before this cut, because the warning needs both numbers.
    // With fewer than 20 entries mid returns them all.
    const QList<QJsonObject> reached = recipients.mid(0, kBulkLimit);
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    column->addWidget(tintedBox(plainLabel(textAt(action, "text"), 13.5, 400, ClientColors::textPrimary())));
    QStringList names;
    for (const QJsonObject& r : reached) names << textAt(r, "name");
    if (!names.isEmpty()) column->addWidget(chipRow(names));
    const qsizetype n = reached.size();
    // "destinatari" becomes "destinatario" by adding an "o" for exactly one recipient; zero and
    // several keep the plural.
    QString warning = QStringLiteral("⚠️ Verrà inviato a ") + QString::number(n) + QStringLiteral(" destinatari") +
                      (n == 1 ? QStringLiteral("o") : QString()) + QStringLiteral(" in chat.");
    // Added only when the limit left someone out: 35 recipients give "(i primi 20 di 35)".
    if (all > n) warning += QStringLiteral(" (i primi ") + QString::number(n) + QStringLiteral(" di ") + QString::number(all) + QLatin1Char(')');
    column->addWidget(plainLabel(warning, 12, 500, ClientColors::textSecondary()));
    return holder;
}

// Lists the first eight exercises, one line each, such as "• Squat  4×10, rec 90s", and sums up
// the rest in a closing line.
QWidget* exerciseList(const QJsonObject& action) {
    const QJsonObject workout = action.value(QLatin1String("workout")).toObject();
    QList<QJsonObject> exercises;
    for (const QJsonValue& e : workout.value(QLatin1String("exercises")).toArray())
        if (e.isObject()) exercises.append(e.toObject());
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(3));
    for (qsizetype i = 0; i < std::min<qsizetype>(8, exercises.size()); ++i) {
        const QJsonObject& e = exercises.at(i);
        column->addWidget(plainLabel(QStringLiteral("• ") + textAt(e, "name") + QStringLiteral("  ") + textAt(e, "sets") +
                                         QStringLiteral("×") + textAt(e, "reps") + QStringLiteral(", rec ") + textAt(e, "rest") +
                                         QStringLiteral("s"),
                                     13, 500, ClientColors::textPrimary()));
    }
    // The 8 here and in the closing line must stay equal to the loop's limit. With 11 exercises
    // there are eight lines and then "… e altri 3 esercizi"; with exactly 8 there is no closing
    // line.
    if (exercises.size() > 8)
        column->addWidget(plainLabel(QStringLiteral("… e altri ") + QString::number(exercises.size() - 8) + QStringLiteral(" esercizi"),
                                     12.5, 500, ClientColors::textSecondary()));
    return holder;
}

}  // namespace coach_cards

// --- the banner body ---------------------------------------------------------------

namespace {

QString textIn(const QJsonObject& o, const char* key) { return json::textOf(o.value(QLatin1String(key))); }

// What lies over the banner's picture: a darkening gradient (the accent
// gradient without a picture), the headline, the subhead and the pill.
class BannerOverlay : public QWidget {
public:
    // The overlay covers the whole picture, so it lets mouse events through. It keeps its own copy
    // of the preview: a later change to the action's texts does not reach it.
    BannerOverlay(NetImage* picture, QJsonObject preview, QWidget* parent) : QWidget(parent), m_picture(picture), m_preview(std::move(preview)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Set by CoachBannerCardBody::rebuild while a picture is being made. Setting it does not
    // repaint, so an update() has to follow.
    bool veiled = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPainterPath clip;
        clip.addRoundedRect(r, pxF(12), pxF(12));
        // The clip rounds the corners of everything painted below, the veil included. Its radius
        // equals the one given to the picture, so the two edges meet.
        p.setClipPath(clip);
        // The picture's own state is asked at every paint, so one that is missing, still loading
        // or failed gets the accent gradient. The pointer is tested first because it turns null
        // when the picture is destroyed.
        const bool hasPicture = m_picture && m_picture->shown() == NetImage::Shown::image;
        if (hasPicture) {
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, QColor(0, 0, 0, 40));
            g.setColorAt(1, QColor(0, 0, 0, 190));
            p.fillRect(r, g);
        } else {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, AppColors::primary());
            g.setColorAt(1, AppColors::primary().darker(170));
            p.fillRect(r, g);
        }
        const double pad = pxF(14);
        // y is the lower edge of the space still free, and each element moves it up. At a scale of
        // 1 with an area of 150 it starts at 136; a pill font 15 high gives a pill of 25, with its
        // top at 111, and the next text must end at 103.
        double y = r.bottom() - pad;
        // The pill at the bottom, then the subhead and the headline above it.
        QFont pillFont = ui::TextStyle::of(12, 800).font();
        const QString cta = textIn(m_preview, "cta_label").isEmpty() ? AppLang::t(QStringLiteral("Scopri")) : textIn(m_preview, "cta_label");
        const QFontMetricsF pm(pillFont);
        // Sized from the text with 24 px added across and 10 px down. The half-height radius used
        // below turns the short sides into half circles.
        const QRectF pill(r.left() + pad, y - pm.height() - pxF(10), pm.horizontalAdvance(cta) + pxF(24), pm.height() + pxF(10));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p.setFont(pillFont);
        p.setPen(QColor(20, 20, 20));
        p.drawText(pill, Qt::AlignCenter, cta);
        y = pill.top() - pxF(8);
        const double textWidth = r.width() - 2 * pad;
        const QString subhead = textIn(m_preview, "subhead");
        if (!subhead.isEmpty()) {
            const QFont f = ui::TextStyle::of(13, 500).font();
            // The height of 1000 only gives the wrapped text room to be measured. The same font,
            // width and wrap flag are used for drawing, so the lines break in the same places.
            const QRectF box = QFontMetricsF(f).boundingRect(QRectF(0, 0, textWidth, 1000), Qt::TextWordWrap, subhead);
            p.setFont(f);
            p.setPen(QColor(255, 255, 255, 225));
            p.drawText(QRectF(r.left() + pad, y - box.height(), textWidth, box.height()), Qt::TextWordWrap, subhead);
            // The space is taken only when there is a subhead; without one the headline sits
            // directly above the pill.
            y -= box.height() + pxF(4);
        }
        const QFont hf = ui::TextStyle::of(20, 900).font();
        const QString headline = textIn(m_preview, "headline");
        const QRectF hbox = QFontMetricsF(hf).boundingRect(QRectF(0, 0, textWidth, 1000), Qt::TextWordWrap, headline);
        p.setFont(hf);
        p.setPen(Qt::white);
        p.drawText(QRectF(r.left() + pad, y - hbox.height(), textWidth, hbox.height()), Qt::TextWordWrap, headline);
        // Painted last, so it dims the picture and the texts alike by about 55%. The spinner stays
        // bright because it lives in a separate widget above this one.
        if (veiled) p.fillRect(r, QColor(0, 0, 0, 140));
    }

private:
    // A guarded pointer, because the picture is a sibling owned by the banner area and may be
    // deleted before the overlay.
    QPointer<NetImage> m_picture;
    QJsonObject m_preview;
};

}  // namespace

// Builds the banner area, the chips and the status line, and schedules the picture if one is
// needed. The action is a shared handle that is also written to later, and it is dereferenced
// here, so it must not be null.
CoachBannerCardBody::CoachBannerCardBody(CoachAction action, core::ProviderContainer* container,
                                         std::function<void()> persist, QWidget* parent)
    : QWidget(parent), m_action(std::move(action)), m_container(container), m_persist(std::move(persist)) {
    setObjectName(QStringLiteral("coachBannerBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    const QJsonObject preview = m_action->value(QLatin1String("preview")).toObject();

    m_area = new QWidget;
    // The height is fixed, so the card does not change size when the picture arrives.
    m_area->setFixedHeight(px(150));
    NetImageOptions options;
    options.size = NetImageSize::feed;
    options.radius = pxF(12);
    // The three children of the area are made in stacking order, as a later sibling lies on top:
    // the picture, then the overlay with the texts, then the veil with the spinner.
    m_picture = new NetImage(options, m_area);
    m_overlay = new BannerOverlay(m_picture, preview, m_area);
    m_veil = new QWidget(m_area);
    auto* veilRow = ui::hbox({ui::stretch(), new KitSpinner(16, QColor(Qt::white)), ui::gap(8),
                              coach_cards::plainLabel(AppLang::t(QStringLiteral("Generazione immagine…")), 12.5, 700, QColor(Qt::white)),
                              ui::stretch()});
    m_veil->setLayout(veilRow);
    // The overlay's background depends on whether the picture is showing, so it must be repainted
    // when that changes. Using the overlay as context ends the connection with it.
    connect(m_picture, &NetImage::shownChanged, m_overlay, [this] { m_overlay->update(); });
    // The three layers are in no layout, since they have to overlap; the event filter gives them
    // the area's size instead.
    m_area->installEventFilter(this);
    column->addWidget(m_area);

    QStringList chips;
    // A gift takes the place of the discount chip, even if a value is given too. The flag must be
    // a JSON true; the text "true" does not count.
    const QJsonValue gratis = preview.value(QLatin1String("gratis"));
    if (gratis.isBool() && gratis.toBool()) {
        chips << AppLang::t(QStringLiteral("GRATIS (omaggio)"));
    } else if (const std::optional<double> value = coach_cards::numberAt(preview, "discount_value")) {
        const QString v = coach_cards::discountAmount(textIn(preview, "discount_type"), *value);
        chips << AppLang::tArgs(QStringLiteral("Sconto {v}"), {{"v", v}});
    }
    if (!textIn(preview, "coupon").isEmpty()) chips << QStringLiteral("Coupon ") + textIn(preview, "coupon");
    if (!textIn(preview, "target_label").isEmpty()) chips << textIn(preview, "target_label");
    const QJsonValue firstTime = preview.value(QLatin1String("first_time_only"));
    if (firstTime.isBool() && firstTime.toBool()) chips << AppLang::t(QStringLiteral("Solo prima volta"));
    // m_chips is assigned only when there is something to show, so code using it must allow for
    // none.
    if (!chips.isEmpty()) {
        m_chips = new QWidget;
        auto* wrap = new WrapLayout(px(6), px(6), m_chips);
        QColor fill = AppColors::primary();
        fill.setAlpha(38);
        for (const QString& c : chips) wrap->addWidget(coach_cards::chip(c, ClientColors::textPrimary(), fill));
        column->addWidget(m_chips);
    }
    m_status = coach_cards::plainLabel(QString(), 12, 500, ClientColors::textSecondary());
    m_status->setObjectName(QStringLiteral("coachBannerStatus"));
    column->addWidget(m_status);

    // Three conditions keep a rebuilt card from asking again: there must be a prompt, no picture
    // known yet and no recorded failure. The outcome stored by startGeneration settles this for
    // later cards on the same action.
    if (!prompt().isEmpty() && resolvedImageUrl().isEmpty() && !failedDurably()) {
        // Set before the rebuild at the end, so the card shows its spinner from the first paint.
        m_generating = true;
        QPointer<CoachBannerCardBody> self(this);
        // Zero delay puts the start after the constructor has returned, on the next pass of the
        // event loop. If the widget is destroyed before that, the timer does not fire.
        QTimer::singleShot(0, this, [self] {
            if (self) self->startGeneration();
        });
    }
    rebuild();
}

// An empty result means there is nothing to generate, whether "prefill" or the prompt itself is
// missing.
QString CoachBannerCardBody::prompt() const {
    const QJsonValue prefill = m_action->value(QLatin1String("prefill"));
    return prefill.isObject() ? textIn(prefill.toObject(), "image_prompt") : QString();
}

// Reads the mark that startGeneration leaves in the action, so a failure is remembered beyond this
// widget's life when the action is saved.
bool CoachBannerCardBody::failedDurably() const {
    const QJsonValue prefill = m_action->value(QLatin1String("prefill"));
    if (!prefill.isObject()) return false;
    const QJsonValue failed = prefill.toObject().value(QLatin1String("image_gen_failed"));
    return failed.isBool() && failed.toBool();
}

// The sources go from the newest to the most indirect: this widget's own result, the action's
// "prefill", its "preview", then the cache of generated pictures. Empty text counts as not found
// at each step. An empty answer means no picture is known.
QString CoachBannerCardBody::resolvedImageUrl() const {
    if (m_generated && !m_generated->isEmpty()) return *m_generated;
    const QJsonObject prefill = m_action->value(QLatin1String("prefill")).toObject();
    if (!textIn(prefill, "image_url").isEmpty()) return textIn(prefill, "image_url");
    const QJsonObject preview = m_action->value(QLatin1String("preview")).toObject();
    if (!textIn(preview, "image_url").isEmpty()) return textIn(preview, "image_url");
    const QString p = prompt();
    // The cache is looked up by prompt through the REST client, so it needs both a prompt and a
    // container.
    if (!p.isEmpty() && m_container) {
        if (const auto cached = veylaBannerCached(*m_container->read(apiClientProvider), p)) return *cached;
    }
    return {};
}

QString CoachBannerCardBody::statusText() const {
    // Tested first, because a running generation outranks what is already stored; a picture that
    // exists then outranks a recorded failure.
    if (m_generating) return QStringLiteral("⏳ Sto generando l'immagine del banner…");
    if (!resolvedImageUrl().isEmpty())
        return QStringLiteral("🖼 Immagine generata dall'AI — nel composer puoi sostituirla o ritagliarla prima di pubblicare.");
    if (failedDurably()) return QStringLiteral("⚠️ Immagine non generata — la scegli nel composer.");
    return QStringLiteral("🖼 L'immagine la scegli nel composer, che si apre già compilato — pubblichi da lì.");
}

bool CoachBannerCardBody::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area && event->type() == QEvent::Resize) {
        const QRect area(QPoint(0, 0), m_area->size());
        m_picture->setGeometry(area);
        m_overlay->setGeometry(area);
        m_veil->setGeometry(area);
    }
    // The resize is only observed. Passing it on to the base class lets the area handle it as
    // usual.
    return QWidget::eventFilter(watched, event);
}

// Brings all widgets in line with the current state. It can be called at any time after the
// constructor has made them, and repeated calls with the same state change nothing visible.
void CoachBannerCardBody::rebuild() {
    const QString url = resolvedImageUrl();
    NetImageOptions options = m_picture->options();
    options.url = url.isEmpty() ? std::nullopt : std::optional<QString>(url);
    // The options are set only when the address differs, so a rebuild for another reason leaves
    // the present picture alone.
    if (options.url != m_picture->options().url) m_picture->setOptions(options);
    // The cast holds because the constructor makes m_overlay a BannerOverlay; assigning another
    // widget to it would break this line.
    static_cast<BannerOverlay*>(m_overlay)->veiled = m_generating;
    m_veil->setVisible(m_generating);
    m_status->setPlainText(statusText());
    // Repeats the event filter's work, so the layers also fit when no resize of the area has come
    // through yet.
    const QRect area(QPoint(0, 0), m_area->size());
    m_picture->setGeometry(area);
    m_overlay->setGeometry(area);
    m_veil->setGeometry(area);
    m_overlay->update();
}

void CoachBannerCardBody::startGeneration() {
    // Without a container there is no client to ask. The spinner is taken away, but no failure is
    // written to the action, so a later card with a container can still try.
    if (!m_container) {
        m_generating = false;
        rebuild();
        return;
    }
    // Everything the coroutine needs is copied out of the widget here, because the card may be
    // closed while the picture is being made.
    std::shared_ptr<ApiClient> api = m_container->read(apiClientProvider);
    const QPointer<CoachBannerCardBody> self(this);
    const CoachAction action = m_action;
    const std::function<void()> persist = m_persist;
    const QString asked = prompt();
    // The values go in as parameters, not captures: the lambda object is a temporary gone after
    // the call, and captures would go with it, while parameters are kept in the coroutine's own
    // frame.
    platform::runDetached([](std::shared_ptr<ApiClient> api, QString asked, CoachAction action, std::function<void()> persist,
                             QPointer<CoachBannerCardBody> self) -> QCoro::Task<void> {
        const std::optional<QString> url = co_await generateVeylaBannerImage(*api, asked);
        // Read after the wait, not before it, so changes made to "prefill" in the meantime are
        // kept.
        const QJsonValue prefillValue = action->value(QLatin1String("prefill"));
        if (prefillValue.isObject()) {
            QJsonObject prefill = prefillValue.toObject();
            // Success stores the address and drops both the prompt and any old failure mark, so
            // the next card finds a picture and has nothing left to generate.
            if (url && !url->isEmpty()) {
                prefill.insert(QStringLiteral("image_url"), *url);
                prefill.remove(QStringLiteral("image_prompt"));
                prefill.remove(QStringLiteral("image_gen_failed"));
            } else {
                // On failure the prompt stays, and this mark alone stops the next card from asking
                // again. An empty address counts as a failure too.
                prefill.insert(QStringLiteral("image_gen_failed"), true);
            }
            // QJsonObject is a value type, so the edits above touched a copy; without this insert
            // they would be lost.
            action->insert(QStringLiteral("prefill"), prefill);
            if (persist) persist();
        }
        // Checked only after the action is updated and saved, so the result is kept even when the
        // card has been closed. Everything below touches the widget and must stay behind this
        // test.
        if (!self) co_return;
        self->m_generated = url;
        // Cleared before the rebuild, which reads it to decide on the veil and the status text.
        self->m_generating = false;
        self->rebuild();
    }(api, asked, action, persist, self));
}
