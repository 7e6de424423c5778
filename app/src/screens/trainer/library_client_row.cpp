/*
 * Shows one client of the trainer's library as a compact row and turns a click, a key press or a
 * dropped plan into an assignment. The plus button, a click and Enter or Space all open the action
 * card, whose result string decides which picker or sheet follows; both pickers end in
 * assignWithSharing, which sends the request and then calls the assigned callback. A drop skips
 * card and pickers and goes straight to assignDroppedPlan. These flows are coroutines that wait
 * for the user and the network, so the row may be deleted while one is suspended: they work on
 * local copies, or check a QPointer to the row before touching it again.
 */
#include "screens/trainer/library_client_row.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "providers/trainer_data_providers.h"
#include "screens/trainer/assign_workout_dialog.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "utils/date_format_pref.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/builder_paint.h"
#include "widgets/client_record/client_full_details_sheet.h"
#include "widgets/elided_label.h"
#include "widgets/library/exercise_share_consent.h"
#include "widgets/focus_ring.h"
#include "widgets/layout.h"
#include "widgets/initial_avatar.h"
#include "widgets/library/library_form_fields.h"
#include "widgets/library/library_favourites.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"

#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace client_row_detail {

using L = QLatin1StringView;

// Takes the day from the first ten characters, so a timestamp such as "2024-05-10T23:30:00Z" stays
// 10 May in whatever time zone the app runs. Blank or unreadable text gives no date.
std::optional<QDate> dateOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (d.isValid()) return d;
    // Reached only when the first ten characters are not a date. Here the moment is converted to
    // local time before its day is taken, unlike above.
    const QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    if (dt.isValid()) return dt.toLocalTime().date();
    return std::nullopt;
}

// Two spellings of the status count, both compared exactly. Any other value, an empty one
// included, shows as active on the card.
bool atRisk(const TrainerClient& c) { return c.status == QLatin1String("A Rischio") || c.status == QLatin1String("at_risk"); }
// A missing split and an empty split name both mean "no plan". Callers dereference assignedSplit
// only after this has returned true, so the check for a value must stay here.
bool hasPlan(const TrainerClient& c) { return c.assignedSplit && !c.assignedSplit->isEmpty(); }
// The placeholder is for display only; the client's own name field stays empty.
QString shownName(const TrainerClient& c) { return c.name.isEmpty() ? AppLang::t(QStringLiteral("Cliente")) : c.name; }

// One full-width button of the action card: icon, label, chevron.
class AssignActionButton : public KitPressable {
public:
    // The height is fixed and the width expands, so the buttons stacked in the card's column all
    // take its full width.
    AssignActionButton(AppGlyph icon, const QString& label, std::function<void()> onPressed, bool isPrimary, QWidget* parent)
        : KitPressable(parent), m_label(label), m_icon(icon), m_primary(isPrimary) {
        setOnPressed(std::move(onPressed));
        setFixedHeight(px(46));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the antialiased edge of the rounded box inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = m_primary ? AppColors::primary() : ClientColors::fg(isHovered() ? 0.08 : 0.05);
        // Hover brightens the primary fill by 10 %; the secondary button instead goes from a 5 %
        // to an 8 % tint in the line above.
        if (m_primary && isHovered()) fill = fill.lighter(110);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, pxF(12), pxF(12));
        const QColor ink = m_primary ? QColor(Qt::white) : ClientColors::textPrimary();
        paintGlyph(p, QRectF(box.left() + pxF(14), box.center().y() - pxF(9), pxF(18), pxF(18)), m_icon, ink);
        p.setFont(ui::TextStyle::of(14, 700).font());
        p.setPen(ink);
        // The icon ends 32 units from the left (14 + 18) and the chevron starts 28 from the right,
        // so margins of 44 and 36 leave gaps of 12 and 8 around the label.
        p.drawText(box.adjusted(pxF(44), 0, -pxF(36), 0), Qt::AlignVCenter | Qt::AlignLeft, m_label);
        builder_paint::chevron(p, QRectF(box.right() - pxF(28), box.center().y() - pxF(7), pxF(14), pxF(14)),
                               m_primary ? QColor(255, 255, 255, 200) : ClientColors::textTertiary(), -90);
        focus_ring::paintIfVisible(p, this, pxF(12));
    }

private:
    QString m_label;
    AppGlyph m_icon;
    bool m_primary;
};

// The text is drawn as passed, without upper-casing, so callers hand it over in capitals.
QLabel* capsCaption(const QString& text, QWidget* parent) {
    ui::TextStyle s = ui::TextStyle::of(11, 800, ClientColors::textTertiary());
    s.letterSpacing = 0.8;
    return ui::text(text, s, parent);
}

// "PIANO CORRENTE" and what the client follows.
QWidget* planStatusBlock(const TrainerClient& client, QWidget* parent) {
    // Has three forms: plan name with an expiry line, plan name alone when there is no expiry, or
    // an italic note when there is no plan.
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("planStatusBlock"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(4));
    column->addWidget(capsCaption(QStringLiteral("PIANO CORRENTE"), block));
    if (hasPlan(client)) {
        QLabel* name = ui::text(*client.assignedSplit, ui::TextStyle::of(15, 800, ClientColors::textPrimary()), block);
        name->setObjectName(QStringLiteral("planStatusName"));
        column->addWidget(name);
        if (client.planExpiry && !client.planExpiry->isEmpty()) {
            // Text and colour come from the same phrase, so the urgency shown by the colour always
            // fits the wording.
            const ExpiryPhrase phrase = expiryPhrase(*client.planExpiry);
            QLabel* line = ui::text(phrase.text, ui::TextStyle::of(12.5, 600, phrase.color), block);
            line->setObjectName(QStringLiteral("planStatusExpiry"));
            column->addWidget(line);
        }
    } else {
        QLabel* none = ui::text(AppLang::t(QStringLiteral("Nessun piano assegnato")), ui::TextStyle::of(13, 500, ClientColors::textTertiary()), block);
        QFont f = none->font();
        f.setItalic(true);
        none->setFont(f);
        none->setObjectName(QStringLiteral("planStatusNone"));
        column->addWidget(none);
    }
    return block;
}

// The client action card: header, plan, three actions. Closes with "split", "workout" or "profile".
QWidget* actionCard(const TrainerClient& client) {
    // Built without a parent, because runCard hands the finished card to presentModal, which puts
    // it on the overlay.
    auto* card = new QWidget();
    card->setObjectName(QStringLiteral("clientActionCard"));
    // A bare QWidget needs this attribute for the style sheet below to draw its background and
    // border.
    card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the frame on the card itself; a rule without a selector would also
    // apply to the labels and buttons inside. HexArgb keeps the alpha of the translucent border
    // colour, which the plain hex form would drop.
    card->setStyleSheet(QStringLiteral("#clientActionCard { background: %1; border: 1px solid %2; border-radius: %3px; }")
                            .arg(ClientColors::surface().name(QColor::HexArgb), ClientColors::fg(0.1).name(QColor::HexArgb))
                            .arg(px(20)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(px(20), px(18), px(20), px(20));
    column->setSpacing(px(14));
    auto* header = new QHBoxLayout();
    header->setSpacing(px(12));
    header->addWidget(new InitialAvatar(client.name, 44, builder_paint::withAlpha(AppColors::primary(), 0.2), AppColors::primary(), card));
    auto* names = new QVBoxLayout();
    names->setSpacing(px(4));
    QLabel* name = ui::text(shownName(client), ui::TextStyle::of(16, 800, ClientColors::textPrimary()), card);
    // An explicit minimum replaces the label's own size hint, so a long name can shrink in the
    // layout instead of forcing the card wider.
    name->setMinimumWidth(px(60));
    names->addWidget(name);
    const bool risk = atRisk(client);
    const QColor badgeColor = risk ? ClientColors::danger() : ClientColors::success();
    QLabel* badge = ui::text(risk ? AppLang::t(QStringLiteral("A Rischio")) : AppLang::t(QStringLiteral("Attivo")),
                             ui::TextStyle::of(11.5, 700, badgeColor), card);
    badge->setObjectName(QStringLiteral("clientStatusBadge"));
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; padding: %3px %4px;")
                             .arg(builder_paint::withAlpha(badgeColor, 0.14).name(QColor::HexArgb))
                             .arg(px(8)).arg(px(2)).arg(px(8)));
    names->addWidget(badge, 0, Qt::AlignLeft);
    header->addLayout(names, 1);
    // Closes without a value, which runCard takes as "nothing chosen".
    auto* close = new AppCloseButton([card] { OverlayRoute::pop(card); }, AppLang::t(QStringLiteral("Chiudi")), card);
    close->setObjectName(QStringLiteral("clientCardClose"));
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    auto* rule = new QWidget(card);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::fg(0.08).name(QColor::HexArgb)));
    column->addWidget(rule);
    column->addWidget(planStatusBlock(client, card));
    // Builds the press handler for one result value. Only the pointer is captured, so the argument
    // must be a string literal, which lives as long as the program. The values must match the
    // strings runCard compares with.
    const auto action = [card](const char* value) { return [card, value] { OverlayRoute::pop(card, QString::fromLatin1(value)); }; };
    // The one primary button of the card. Only its label depends on the current plan; the result
    // is "split" either way.
    auto* split = new AssignActionButton(AppIcons::calendar,
                                         hasPlan(client) ? AppLang::t(QStringLiteral("Cambia Split")) : AppLang::t(QStringLiteral("Assegna Split")),
                                         action("split"), true, card);
    split->setObjectName(QStringLiteral("clientCardSplit"));
    auto* workout = new AssignActionButton(AppIcons::workout, AppLang::t(QStringLiteral("Assegna Workout (oggi)")), action("workout"), false, card);
    workout->setObjectName(QStringLiteral("clientCardWorkout"));
    auto* profile = new AssignActionButton(AppIcons::profile, AppLang::t(QStringLiteral("Vedi profilo cliente")), action("profile"), false, card);
    profile->setObjectName(QStringLiteral("clientCardProfile"));
    column->addWidget(split);
    column->addWidget(workout);
    column->addWidget(profile);
    return card;
}

// An entry of a picker sheet: tile, title, detail, trailing mark.
class PickTile : public KitPressable {
public:
    // The split flag selects the whole look: a calendar and a tick when selected for splits, a
    // dumbbell and a chevron for workouts. The marks follow the behaviour, since a workout tile
    // closes its sheet at once while a split tile only marks a choice to be confirmed.
    PickTile(bool split, const QString& title, const QString& detail, std::function<void()> onPressed, QWidget* parent)
        : KitPressable(parent), m_split(split), m_title(title), m_detail(detail) {
        setOnPressed(std::move(onPressed));
        setFixedHeight(px(56));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Changes this tile alone. Clearing the others is up to the owner of the list, as the press
    // handlers in showSplitPicker do.
    void setSelected(bool selected) {
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor accent = AppColors::primary();
        p.setBrush(m_selected ? builder_paint::withAlpha(accent, 0.12) : ClientColors::fg(isHovered() ? 0.07 : 0.04));
        p.setPen(m_selected ? QPen(accent, pxF(1.5)) : Qt::NoPen);
        p.drawRoundedRect(box, pxF(12), pxF(12));
        const QRectF tile(box.left() + pxF(10), box.center().y() - pxF(18), pxF(36), pxF(36));
        p.setPen(Qt::NoPen);
        p.setBrush(builder_paint::withAlpha(accent, 0.16));
        p.drawRoundedRect(tile, pxF(9), pxF(9));
        const QRectF mark = tile.adjusted(pxF(8), pxF(8), -pxF(8), -pxF(8));
        if (m_split) paintGlyph(p, mark, AppIcons::calendar, accent);
        else builder_paint::dumbbell(p, mark, accent);
        const double left = tile.right() + pxF(12);
        // The text starts 58 units from the box's left edge (10 + 36 + 12) and stops 40 before the
        // right one, 10 short of the trailing mark. A box 300 units wide leaves 202 for the title,
        // which is elided to fit.
        const double width = box.right() - pxF(40) - left;
        QFont title = ui::TextStyle::of(14, 700).font();
        p.setFont(title);
        p.setPen(ClientColors::textPrimary());
        const bool two = !m_detail.isEmpty();
        // With a detail line the title takes a 22-unit band near the top and the detail sits below
        // it; without one the title gets the full height and is centred.
        p.drawText(QRectF(left, two ? box.top() + pxF(8) : box.top(), width, two ? pxF(22) : box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(title).elidedText(m_title, Qt::ElideRight, int(width)));
        if (two) {
            p.setFont(ui::TextStyle::of(12, 500).font());
            p.setPen(ClientColors::textTertiary());
            p.drawText(QRectF(left, box.top() + pxF(29), width, pxF(18)), Qt::AlignLeft | Qt::AlignVCenter, m_detail);
        }
        const QRectF end(box.right() - pxF(30), box.center().y() - pxF(8), pxF(16), pxF(16));
        // A split tile has no trailing mark until it is selected, while a workout tile shows its
        // chevron all the time.
        if (m_split && m_selected) paintGlyph(p, end, AppIcons::tickCircle, accent);
        else if (!m_split) builder_paint::chevron(p, end, ClientColors::textTertiary(), -90);
        focus_ring::paintIfVisible(p, this, pxF(12));
    }

private:
    bool m_split;
    QString m_title;
    QString m_detail;
    bool m_selected = false;
};

// The frame of both picker sheets: title, note, then the given content.
QVBoxLayout* pickerFrame(QWidget* sheet, const QString& title, const QString& note, const DialogRoute<QString>& route) {
    // Returns the column with heading and note already in it, so the caller's widgets land below
    // them in the order they are added.
    sheet->setMinimumWidth(px(440));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(px(22), px(20), px(22), px(22));
    column->setSpacing(px(12));
    auto* head = new QHBoxLayout();
    QLabel* heading = ui::text(title, ui::TextStyle::of(17, 800, ClientColors::textPrimary()), sheet);
    heading->setObjectName(QStringLiteral("pickerTitle"));
    heading->setWordWrap(true);
    head->addWidget(heading, 1);
    // The route handle is copied into the handler, which runs long after this function has
    // returned. Dismissing passes no id, and both pickers stop when they get no result.
    head->addWidget(new AppCloseButton([route] { route.dismiss(); }, AppLang::t(QStringLiteral("Chiudi")), sheet), 0, Qt::AlignTop);
    column->addLayout(head);
    QLabel* sub = ui::text(note, ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()), sheet);
    sub->setWordWrap(true);
    column->addWidget(sub);
    return column;
}

QScrollArea* pickerList(QWidget* sheet, QWidget* context, QVBoxLayout** rows) {
    // Hands back two things: the scroll area to put into the sheet, and through rows the layout
    // that takes the tiles. Tiles should have area->widget() as parent, since that is the widget
    // the layout manages.
    QScrollArea* area = clearScrollArea(sheet);
    auto* inner = new QWidget();
    inner->setAutoFillBackground(false);
    *rows = new QVBoxLayout(inner);
    (*rows)->setContentsMargins(0, 0, px(4), 0);
    (*rows)->setSpacing(px(8));
    area->setWidget(inner);
    // The list takes at most 55 % of the window's height, 495 pixels in a window of 900, which
    // leaves room for the heading and the confirm button. Without a context widget a height of 800
    // units is assumed.
    const int windowHeight = context && context->window() ? context->window()->height() : px(800);
    area->setMaximumHeight(int(windowHeight * 0.55));
    return area;
}

// Shared by both pickers so that the two sheets keep the same shape and width.
AppSheetOptions pickerOptions() {
    AppSheetOptions o;
    o.centerOnDesktop = true;
    o.isScrollControlled = true;
    o.shapeRadius = 24;
    o.desktopMaxWidth = 480;
    return o;
}

}  // namespace client_row_detail

// Counts from today to the given day: with today at 10 May, 13 May gives 3, today 0 and 8 May -2.
// A missing or unreadable date gives no number, which callers must keep apart from 0.
std::optional<int> daysUntil(const std::optional<QString>& dateText) {
    if (!dateText) return std::nullopt;
    const std::optional<QDate> day = client_row_detail::dateOf(*dateText);
    if (!day) return std::nullopt;
    // Calendar days, so that a change of daylight-saving time in between never takes one off.
    return int(core::currentDate().daysTo(*day));
}

// The checks run from most to least urgent, and each relies on the ones before it. Three days past
// gives "scaduto da 3gg", 7 days left still gets the warning colour, and 8 days left falls through
// to the neutral text with the date.
ExpiryPhrase expiryPhrase(const QString& expiry) {
    const QString d = formatIsoDate(expiry);
    const std::optional<int> n = daysUntil(expiry);
    // An expiry that cannot be read as a date still appears, in whatever form formatIsoDate gives
    // it, but without a day count or an alarm colour.
    if (!n) return {QStringLiteral("scade ") + d, ClientColors::textTertiary()};
    // The count is negative here, so it is negated for the text: -3 reads as 3 days.
    if (*n < 0) return {QStringLiteral("scaduto da %1gg").arg(-*n), ClientColors::danger()};
    if (*n == 0) return {QStringLiteral("scade oggi"), ClientColors::danger()};
    if (*n <= 7) return {QStringLiteral("scade fra %1gg").arg(*n), ClientColors::warningText()};
    return {QStringLiteral("scade fra %1gg (%2)").arg(*n).arg(d), ClientColors::textTertiary()};
}

// The assigned split wins over the next workout, and the "no plan" text is the last resort. Empty
// strings are treated like missing values, so no half-filled line appears.
QString clientPlanLine(const TrainerClient& c) {
    if (client_row_detail::hasPlan(c)) {
        QString line = *c.assignedSplit;
        if (c.planExpiry && !c.planExpiry->isEmpty()) line += QStringLiteral(" · scade ") + formatIsoDate(c.planExpiry);
        return line;
    }
    if (c.nextWorkoutTitle && !c.nextWorkoutTitle->isEmpty())
        return AppLang::tArgs(QStringLiteral("Prossimo: {w} · {d}"),
                              {{QStringLiteral("w"), *c.nextWorkoutTitle}, {QStringLiteral("d"), formatIsoDate(c.nextWorkoutDate)}});
    return AppLang::t(QStringLiteral("Nessun piano"));
}

// Decides for enter, move and drop alike whether the dragged data can be assigned, and returns the
// whole payload if so. Broken JSON needs no check of its own: it parses to an empty object, whose
// type is then an empty string and is refused.
std::optional<QJsonObject> droppedPlanOf(const QMimeData* mime) {
    if (!mime || !mime->hasFormat(QLatin1String(kLibraryDragMime))) return std::nullopt;
    const QJsonObject payload = QJsonDocument::fromJson(mime->data(QLatin1String(kLibraryDragMime))).object();
    const QString type = payload.value(QLatin1String("type")).toString();
    if (type != QLatin1String("workout") && type != QLatin1String("split")) return std::nullopt;
    return payload;
}

CompactClientRow::CompactClientRow(core::ProviderContainer& container, TrainerClient client, std::shared_ptr<TrainerService> service,
                                   std::function<void()> onAssigned, QList<QJsonObject> splits, QWidget* parent)
    : QWidget(parent), m_container(container), m_client(std::move(client)), m_service(std::move(service)),
      m_onAssigned(std::move(onAssigned)), m_splits(std::move(splits)) {
    using namespace client_row_detail;
    // The constructor parameters have been moved into the members by now, so the body must read
    // m_client and not client. The texts are built once here, from that copy.
    setObjectName(QStringLiteral("compactClientRow"));
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt send the HoverEnter and HoverLeave events that event() uses to repaint the row.
    setAttribute(Qt::WA_Hover);
    // Lets the row take focus by Tab or click; without focus the keys handled in event() would
    // never arrive.
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(px(8), px(7), px(6), px(7));
    row->setSpacing(px(10));
    row->addWidget(new InitialAvatar(m_client.name, 32, ClientColors::fg(0.08), ClientColors::textPrimary(), this));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(3));
    auto* name = new ElidedLabel(shownName(m_client), this);
    ui::TextStyle::of(13.5, 700, ClientColors::textPrimary()).apply(name);
    name->setObjectName(QStringLiteral("clientRowName"));
    // Both labels elide, and the small minimum lets them shrink to 40 units in a narrow column
    // instead of pushing the button out.
    name->setMinimumWidth(px(40));
    texts->addWidget(name);
    const bool plan = hasPlan(m_client);
    m_plan = new ElidedLabel(clientPlanLine(m_client), this);
    // A plan is shown bold in the accent colour on a tinted pill; the next workout and the "no
    // plan" text stay light, grey and italic.
    ui::TextStyle::of(11.5, plan ? 700 : 500, plan ? AppColors::primary() : ClientColors::textTertiary()).apply(m_plan);
    m_plan->setObjectName(QStringLiteral("clientRowPlan"));
    m_plan->setMinimumWidth(px(40));
    if (plan) {
        m_plan->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; padding: %3px %4px;")
                                  .arg(builder_paint::withAlpha(AppColors::primary(), 0.13).name(QColor::HexArgb))
                                  .arg(px(7)).arg(px(1)).arg(px(7)));
    } else {
        QFont f = m_plan->font();
        f.setItalic(true);
        m_plan->setFont(f);
    }
    texts->addWidget(m_plan);
    row->addLayout(texts, 1);
    // The painter reads m_dragOver at each repaint, so the button changes together with the row
    // when a plan is dragged over it. It is a child of the row, so the captured pointer lives long
    // enough.
    m_button = new builder_paint::PaintedButton(
        [this](QPainter& p, const QRectF& box, bool hovered) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            const QColor accent = AppColors::primary();
            p.setBrush(m_dragOver ? builder_paint::withAlpha(accent, 0.22) : (hovered ? ClientColors::fg(0.07) : QColor(Qt::transparent)));
            p.drawRoundedRect(box, pxF(8), pxF(8));
            paintGlyph(p, box.adjusted(pxF(7), pxF(7), -pxF(7), -pxF(7)), AppIcons::add,
                       m_dragOver ? accent : ClientColors::textSecondary());
        },
        [this] { openAssign(); }, this);
    m_button->setObjectName(QStringLiteral("clientRowAssign"));
    m_button->setFixedSize(px(30), px(30));
    m_button->setToolTip(AppLang::t(QStringLiteral("Assegna")));
    row->addWidget(m_button);
}

void CompactClientRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Qt::transparent;
    // A drag takes precedence over hover, and the dashed outline below belongs to the drag state
    // alone.
    if (m_dragOver) fill = builder_paint::withAlpha(AppColors::primary(), 0.08);
    else if (underMouse()) fill = ClientColors::fg(0.04);
    p.setPen(m_dragOver ? QPen(builder_paint::withAlpha(AppColors::primary(), 0.6), pxF(1.2), Qt::DashLine) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), pxF(10), pxF(10));
    focus_ring::paintIfVisible(p, this, pxF(10));
}

// Hover, keys and focus are caught here before the normal dispatch. Hover and focus events still
// go on to QWidget::event, so the standard handling is kept.
bool CompactClientRow::event(QEvent* e) {
    // The fill depends on underMouse(), so entering and leaving both need a repaint.
    if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space) {
            openAssign();
            // Returning true ends the key's journey: neither this widget's key handler nor a
            // parent sees it, so Space cannot also scroll a surrounding list.
            return true;
        }
    }
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) focus_ring::noteFocus(this, static_cast<QFocusEvent*>(e));
    return QWidget::event(e);
}

// Acts on release and only inside the row, so moving off before letting go cancels the click.
void CompactClientRow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) openAssign();
}

// Drag state goes through here so that flag and painting stay in step. The early return saves
// repaints, and the button is updated as well because it draws the state itself.
void CompactClientRow::setDragOver(bool over) {
    if (m_dragOver == over) return;
    m_dragOver = over;
    m_button->update();
    update();
}

void CompactClientRow::dragEnterEvent(QDragEnterEvent* e) {
    if (droppedPlanOf(e->mimeData())) {
        // Accepting the enter event is what makes Qt go on to send move and drop events to this
        // row.
        e->acceptProposedAction();
        setDragOver(true);
    } else {
        e->ignore();
    }
}

// Each move is judged again from its data. The highlight needs no change, as dragEnterEvent has
// already set it.
void CompactClientRow::dragMoveEvent(QDragMoveEvent* e) {
    if (droppedPlanOf(e->mimeData())) e->acceptProposedAction();
    else e->ignore();
}

void CompactClientRow::dragLeaveEvent(QDragLeaveEvent*) { setDragOver(false); }

void CompactClientRow::dropEvent(QDropEvent* e) {
    // A drop ends the drag without a leave event, so the highlight has to be cleared here, whether
    // or not the payload is usable.
    setDragOver(false);
    const std::optional<QJsonObject> payload = droppedPlanOf(e->mimeData());
    if (!payload) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    // The task is not awaited: it runs on by itself after the event handler has returned. It takes
    // the payload by value, so the local one may go.
    dropPlan(*payload);
}

// Checks the type again instead of relying on the caller, and gives false for anything but a
// workout or a split. Otherwise the result is that of assignDroppedPlan.
QCoro::Task<bool> CompactClientRow::dropPlan(QJsonObject payload) {
    const QString type = payload.value(QLatin1String("type")).toString();
    if (type != QLatin1String("workout") && type != QLatin1String("split")) co_return false;
    QPointer<CompactClientRow> self(this);
    core::ProviderContainer* container = &m_container;
    // Everything the assignment needs is copied from the row before waiting, so nothing after the
    // co_await has to read a member.
    const TrainerClient client = m_client;
    std::function<void()> onAssigned = m_onAssigned;
    std::shared_ptr<TrainerService> service = m_service;
    QWidget* context = window();
    co_return co_await assignDroppedPlan(context, container, client, payload, onAssigned, service);
}

// Starts the flow and returns at once, which lets event handlers call it; they cannot wait for a
// coroutine.
void CompactClientRow::openAssign() { runCard(); }

// Shows the action card, waits until it is closed and then follows the chosen action. Closing the
// card without a choice ends the flow.
QCoro::Task<void> CompactClientRow::runCard() {
    using namespace client_row_detail;
    QPointer<CompactClientRow> self(this);
    OverlayHost* host = OverlayHost::of(this);
    // Checked before the card is built, because the card has no parent and nobody would delete it
    // if there were no host to show it on.
    if (!host || !host->isMounted()) co_return;
    QWidget* card = actionCard(m_client);
    // The card fades in while it slides up from 4 % of its height below its
    // place, 300 ms on a steep ease-out curve.
    auto rise = std::make_shared<double>(0.0);
    dialog_detail::ModalPresentation how;
    how.dim = QColor(0, 0, 0, 204);  // black 80 %
    how.placement = [rise](const QRect& area, QWidget* w) {
        // The card is 360 units wide, or the area less 24 if that is narrower.
        const int width = std::min(px(360), area.width() - px(24));
        // heightForWidth is -1 for a widget whose height does not depend on its width, and the
        // size hint then takes over. The cap of 85 % keeps the card within the area: at most 680
        // pixels out of 800.
        const int height = std::min(w->heightForWidth(width) > 0 ? w->heightForWidth(width) : w->sizeHint().height(), int(area.height() * 0.85));
        // For a card 500 pixels high the offset is 20 at the start, 10 when rise is 0.5 and 0 at
        // the end.
        const int below = int(std::lround(height * 0.04 * (1.0 - *rise)));
        return QRect(area.center().x() - width / 2, area.center().y() - height / 2 + below, width, height);
    };
    OverlayRoute* route = dialog_detail::presentModal(host, card, how);
    if (!route) co_return;
    auto* fade = new QGraphicsOpacityEffect(card);
    // Starts out invisible, so the card does not flash at full strength before the first animation
    // step.
    fade->setOpacity(0.0);
    card->setGraphicsEffect(fade);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The last point must be (1, 1), since an easing curve has to end at full progress.
    curve.addCubicBezierSegment(QPointF(0.16, 1.0), QPointF(0.3, 1.0), QPointF(1.0, 1.0));
    // The card and the host are held by guarded pointers because the card can be closed while it
    // is still moving. The new progress is stored first, so that the placement called for the
    // relayout works with it.
    AppAnim::run(card, kCardEntranceMs, [rise, card = QPointer<QWidget>(card), host = QPointer<OverlayHost>(host)](double t) {
        *rise = t;
        if (!card) return;
        if (t >= 1.0) card->setGraphicsEffect(nullptr);  // settled: painted directly again
        else if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(card->graphicsEffect())) effect->setOpacity(t);
        if (host) host->relayout();
    }, curve);
    const std::optional<QVariant> chosen = co_await route->result();
    // The row may have been removed while the card was open, so self is tested before any member
    // is used.
    if (!self || !chosen) co_return;
    const QString action = chosen->toString();
    if (action == QLatin1String("split")) {
        co_await showSplitPicker();
    } else if (action == QLatin1String("workout")) {
        co_await showWorkoutPicker();
    } else if (action == QLatin1String("profile")) {
        // The copy lives in the coroutine's frame and stays valid while the details sheet is open,
        // even if the row goes away.
        const QString id = m_client.id;
        QWidget* context = window();
        co_await showClientFullDetailsSheet(context, m_container, id);
    }
}

// Offers the loaded workouts and assigns the picked one for today. One tap on a tile is enough;
// there is no confirm step.
QCoro::Task<void> CompactClientRow::showWorkoutPicker() {
    using namespace client_row_detail;
    QPointer<CompactClientRow> self(this);
    const auto data = m_container.read(trainerDataProvider);
    // Data that is still loading or has failed counts as an empty list and leads to the same
    // notice as having no workouts.
    const QList<QJsonObject> workouts = data.hasValue() ? data.value().workouts : QList<QJsonObject>();
    if (workouts.isEmpty()) {
        showAppToast(this, AppLang::t(QStringLiteral("Nessun workout disponibile. Creane uno prima.")), ToastOptions::notice());
        co_return;
    }
    const TrainerClient client = m_client;
    // The builder owns copies of the list and the client and does not touch the row. The window is
    // held by a guarded pointer; if it is gone, pickerList uses its default height.
    std::function<QWidget*(const DialogRoute<QString>&)> build = [workouts, client, context = QPointer<QWidget>(window())](
                                                                     const DialogRoute<QString>& route) -> QWidget* {
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("workoutPickerSheet"));
        QVBoxLayout* column = pickerFrame(sheet, AppLang::tArgs(QStringLiteral("Assegna Workout a {c}"), {{QStringLiteral("c"), client.name}}),
                                          AppLang::t(QStringLiteral("Il workout viene assegnato alla data di oggi.")), route);
        QVBoxLayout* rows = nullptr;
        QScrollArea* area = pickerList(sheet, context, &rows);
        for (const QJsonObject& w : workouts) {
            const QString title = json::textOf(w.value(L("title")));
            const QJsonValue duration = w.value(L("duration"));
            // A missing or null duration leaves the detail empty, which makes the tile a
            // single-line one; 45 becomes "45 min".
            const QString detail = duration.isUndefined() || duration.isNull() ? QString() : json::textOf(duration) + QStringLiteral(" min");
            const QString id = json::textOf(w.value(L("id")));
            auto* tile = new PickTile(false, title.isEmpty() ? QStringLiteral("Workout") : title, detail, [route, id] { route.pop(id); },
                                      area->widget());
            tile->setObjectName(QStringLiteral("pickWorkout_") + id);
            rows->addWidget(tile);
        }
        // The stretch keeps a short list at the top instead of spreading its tiles over the
        // height.
        rows->addStretch(1);
        column->addWidget(area, 1);
        return sheet;
    };
    QWidget* context = window();
    const std::optional<QString> picked = co_await showAppBottomSheet<QString>(context, build, ClientColors::surface(), pickerOptions());
    if (!self || !picked) co_return;
    // Finds the workout again by the text form of its id. The loop does not stop at a match, so
    // with duplicate ids the last one counts.
    QJsonObject workout;
    for (const QJsonObject& w : workouts)
        if (json::textOf(w.value(L("id"))) == *picked) workout = w;
    QJsonObject body;
    // Sends the id as it stands in the workout's JSON, not the text used for comparing, so a
    // numeric id stays a number.
    body.insert(QStringLiteral("workout_id"), workout.value(L("id")));
    body.insert(QStringLiteral("client_id"), client.id);
    body.insert(QStringLiteral("date"), core::currentDate().toString(Qt::ISODate));
    const QString done = AppLang::tArgs(QStringLiteral("\"{w}\" assegnato a {c}"),
                                        {{QStringLiteral("w"), json::textOf(workout.value(L("title")))}, {QStringLiteral("c"), client.name}});
    QCoro::Task<void> send = assignWithSharing(context, client.name, QStringList{*picked}, body, false, done);
    co_await std::move(send);
}

// The common end of both pickers: gets the sharing extras, sends the request, then reports. The
// parameters are taken by value because the coroutine outlives the expressions that supplied them.
QCoro::Task<void> CompactClientRow::assignWithSharing(QWidget* context, QString clientName, QStringList workoutIds,
                                                      QJsonObject body, bool split, QString doneText) {
    using namespace client_row_detail;
    QPointer<CompactClientRow> self(this);
    core::ProviderContainer* container = &m_container;
    std::shared_ptr<TrainerService> service = m_service;
    std::function<void()> onAssigned = m_onAssigned;
    const std::optional<QJsonObject> extras = co_await exerciseShareExtras(context, container, clientName, workoutIds);
    // No extras object means stop, and nothing is sent. An empty object is different: the request
    // goes out with the body unchanged.
    if (!self || !extras) co_return;
    // Inserting replaces equal keys, so an extra wins over a body field of the same name.
    for (auto it = extras->begin(); it != extras->end(); ++it) body.insert(it.key(), it.value());
    try {
        if (split) {
            QCoro::Task<QJsonObject> request = service->assignSplit(body);
            co_await std::move(request);
        } else {
            QCoro::Task<void> request = service->assignWorkout(body);
            co_await std::move(request);
        }
    } catch (...) {
        // A failure of any kind ends here with an error message. The early return keeps the
        // assigned callback from running for a request that did not succeed.
        const QString error = apiErrorText(std::current_exception());
        if (self) assignmentToast(self, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), error}}), true);
        co_return;
    }
    // Uses the local copy, so the callback runs even if the row was deleted during the request.
    // The callback may itself lead to the row's removal, which is why self is tested again for the
    // message.
    if (onAssigned) onAssigned();
    if (self) assignmentToast(self, doneText);
}

// Works in two steps, unlike the workout picker: a tile only marks the split, and the confirm
// button closes the sheet. The splits are those given to the constructor, not a fresh read from
// the container.
QCoro::Task<void> CompactClientRow::showSplitPicker() {
    using namespace client_row_detail;
    QPointer<CompactClientRow> self(this);
    const QList<QJsonObject> splits = m_splits;
    if (splits.isEmpty()) {
        showAppToast(this, AppLang::t(QStringLiteral("Nessuno split disponibile. Creane uno prima.")), ToastOptions::notice());
        co_return;
    }
    const TrainerClient client = m_client;
    struct Choice {
        int weeks = 4;
        QString splitId;
    };
    // Shared between the sheet's handlers, which write it, and this coroutine, which reads it
    // after the sheet has closed. The sheet's own result says only that the choice was confirmed.
    auto choice = std::make_shared<Choice>();
    std::function<QWidget*(const DialogRoute<QString>&)> build = [splits, client, choice, context = QPointer<QWidget>(window())](
                                                                     const DialogRoute<QString>& route) -> QWidget* {
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("splitPickerSheet"));
        QVBoxLayout* column = pickerFrame(sheet, AppLang::tArgs(QStringLiteral("Assegna Split a {c}"), {{QStringLiteral("c"), client.name}}),
                                          AppLang::t(QStringLiteral("Scegli durata e split. Lo schedule viene generato per tutto il periodo.")),
                                          route);
        column->addWidget(capsCaption(QStringLiteral("DURATA"), sheet));
        // The stepper's callback needs the stepper, which does not exist until its constructor has
        // returned. The holder is an empty slot that the callback shares and that is filled right
        // afterwards; until then the callback only stores the number.
        auto holder = std::make_shared<QPointer<DurationWeeksStepper>>();
        auto* stepper = new DurationWeeksStepper(choice->weeks, 1, 52, [choice, holder](int weeks) {
            choice->weeks = weeks;
            if (*holder) (*holder)->setValue(weeks);
        }, sheet);
        *holder = stepper;
        stepper->setObjectName(QStringLiteral("splitPickerWeeks"));
        column->addWidget(stepper, 0, Qt::AlignLeft);
        column->addWidget(capsCaption(QStringLiteral("SPLIT"), sheet));
        QVBoxLayout* rows = nullptr;
        QScrollArea* area = pickerList(sheet, context, &rows);
        // Has no press handler at first, so it cannot confirm anything until a tile has been
        // pressed.
        auto* confirm = new AppActionButton(AppLang::t(QStringLiteral("Conferma")), {}, AppActionVariant::primary, sheet);
        confirm->setObjectName(QStringLiteral("splitPickerConfirm"));
        confirm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Shared by all press handlers, as each must reach every tile to move the selection.
        auto tiles = std::make_shared<QList<std::pair<QString, PickTile*>>>();
        for (const QJsonObject& s : splits) {
            const QString name = json::textOf(s.value(L("name")));
            const QJsonValue days = s.value(L("days_per_week"));
            const QString detail = days.isUndefined() || days.isNull() ? QString() : json::textOf(days) + QStringLiteral(" giorni/sett.");
            const QString id = json::textOf(s.value(L("id")));
            auto* tile = new PickTile(true, name.isEmpty() ? QStringLiteral("Split") : name, detail, {}, area->widget());
            tile->setObjectName(QStringLiteral("pickSplit_") + id);
            tiles->append({id, tile});
            rows->addWidget(tile);
        }
        for (auto& [id, tile] : *tiles) {
            // Records the split, moves the mark and arms the confirm button. The id is copied into
            // the handler, since the loop variable is only a reference into the list.
            tile->setOnPressed([choice, tiles, confirm, route, id = id] {
                choice->splitId = id;
                // Sets every tile, not just the pressed one, so the former selection is cleared in
                // the same pass.
                for (auto& [other, t] : *tiles) t->setSelected(other == id);
                // Pressing another tile just installs the same handler again; the chosen id
                // travels through choice and not through the popped value.
                confirm->setOnPressed([route] { route.pop(QStringLiteral("confirm")); });
                confirm->update();
            });
        }
        rows->addStretch(1);
        column->addWidget(area, 1);
        column->addWidget(confirm);
        return sheet;
    };
    QWidget* context = window();
    const std::optional<QString> confirmed = co_await showAppBottomSheet<QString>(context, build, ClientColors::surface(), pickerOptions());
    // Besides the row and the confirmation, the id must not be empty, so no request is built for a
    // split without one.
    if (!self || !confirmed || choice->splitId.isEmpty()) co_return;
    // As with workouts, the original object is looked up by id text and the last match counts, so
    // that the body can carry the id in its own JSON type.
    QJsonObject split;
    for (const QJsonObject& s : splits)
        if (json::textOf(s.value(L("id"))) == choice->splitId) split = s;
    QJsonObject body;
    body.insert(QStringLiteral("split_id"), split.value(L("id")));
    body.insert(QStringLiteral("client_id"), client.id);
    // The number of weeks at the moment of confirming: 4 unless the stepper was used, and the same
    // value goes into the success text.
    body.insert(QStringLiteral("duration_weeks"), choice->weeks);
    const QString done = AppLang::tArgs(QStringLiteral("\"{s}\" assegnata a {c} per {n} settimane"),
                                        {{QStringLiteral("s"), json::textOf(split.value(L("name")))},
                                         {QStringLiteral("c"), client.name},
                                         {QStringLiteral("n"), choice->weeks}});
    // Passes the ids of all workouts that workoutIdsOfSplit finds in the split, where the workout
    // picker passes a single one; the true flag selects assignSplit.
    QCoro::Task<void> send = assignWithSharing(context, client.name, workoutIdsOfSplit(split), body, true, done);
    co_await std::move(send);
}
