/*
 * Supplies the shared parts of the client lists: status tables, JSON readers, filter chips with an
 * expiry menu, text search and the panel that shows the rows. Rows travel as QJsonObject through
 * the search into RowModel, which turns them into RowLook values with the caller's function and
 * caches them for the delegate to paint. Chips and the expiry button take their state at
 * construction and report presses through callbacks, so a new state needs a new widget; the
 * earlier state is passed in so the look can fade from it. Row height, chip width and chat
 * position come from shared helpers, which keeps layout, painting and hit testing in step.
 */
#include "widgets/client_record/crm_kit.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "icons/iconsax_icon.h"
#include "models/client_record.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_switch.h"
#include "widgets/focus_keep.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/painted_list_setup.h"
#include "widgets/search_field.h"
#include "widgets/tinted_box.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTimeZone>
#include <QVBoxLayout>

#include <cmath>

namespace crm {

// --- tables --------------------------------------------------------------------------------

const QList<StatusMeta>& pipStatusMeta() {
    // Built on the first call and kept for the rest of the run, so the reference handed out stays
    // valid. Lookups match the first column; the day ranges are text to show, and no threshold is
    // worked out here.
    static const QList<StatusMeta> table{
        {QStringLiteral("new"), QStringLiteral("Nuovi"), QStringLiteral("< 14 giorni"), QColor::fromRgba(kGreen)},
        {QStringLiteral("active"), QStringLiteral("Attivi"), QStringLiteral("Coinvolti"), QColor::fromRgba(kBlue)},
        {QStringLiteral("at_risk"), QStringLiteral("A Rischio"), QStringLiteral("5-14 giorni inattivi"), QColor::fromRgba(kYellow)},
        {QStringLiteral("churning"), QStringLiteral("In Abbandono"), QStringLiteral("> 14 giorni inattivi"), QColor::fromRgba(kRed)},
        {QStringLiteral("guest"), QStringLiteral("Ospiti"), QStringLiteral("da un'altra tua palestra"), QColor::fromRgba(kViolet)},
        {QStringLiteral("day"), QStringLiteral("Giornalieri"), QStringLiteral("ingressi senza iscrizione"), QColor::fromRgba(kAmber)},
    };
    return table;
}

const QList<StatusMeta>& abbBucketMeta() {
    // As above, the month and day ranges are captions. Changing one does not move a subscription
    // to another bucket.
    static const QList<StatusMeta> table{
        {QStringLiteral("trimester"), QStringLiteral("Trimestrali"), QStringLiteral("≤ 3 mesi"), QColor::fromRgba(kYellow)},
        {QStringLiteral("semester"), QStringLiteral("Semestrali"), QStringLiteral("4–6 mesi"), QColor::fromRgba(kTeal)},
        {QStringLiteral("annual"), QStringLiteral("Annuali"), QStringLiteral("≥ 7 mesi"), QColor::fromRgba(kBlue)},
        {QStringLiteral("expiring"), QStringLiteral("In Scadenza"), QStringLiteral("≤ 30 giorni"), QColor::fromRgba(kOrange)},
        {QStringLiteral("expired"), QStringLiteral("Scaduti"), QStringLiteral("Cancellati"), QColor::fromRgba(kGrey)},
    };
    return table;
}

namespace {
// The match is exact and case-sensitive, and an unknown key gives none, so the caller must choose
// its own fallback. The entry is returned as a copy, apart from the shared table.
std::optional<StatusMeta> crmKitFind(const QList<StatusMeta>& table, const QString& key) {
    for (const StatusMeta& m : table)
        if (m.key == key) return m;
    return std::nullopt;
}
}  // namespace

std::optional<StatusMeta> pipStatus(const QString& key) { return crmKitFind(pipStatusMeta(), key); }
std::optional<StatusMeta> abbBucket(const QString& key) { return crmKitFind(abbBucketMeta(), key); }

QColor border() { return ClientColors::fg(0.06); }

QColor tint(const QColor& color, double alpha) {
    // The given alpha replaces the one the colour had and is not multiplied with it: a
    // half-transparent colour tinted at 0.10 comes out at 0.10.
    QColor out = color;
    out.setAlphaF(alpha);
    return out;
}

// --- row values ------------------------------------------------------------------------------

QString textOf(const QJsonObject& row, const char* key) {
    // A missing key, a null and a number all read as an empty text, so the caller cannot tell them
    // apart. anyText() is the reader for values that may be numbers or booleans.
    const QJsonValue v = row.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

QString anyText(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    // Fifteen significant digits keep whole numbers free of a decimal part and hide binary
    // rounding: 1234567 gives "1234567" and 0.1 gives "0.1". From 1e15 on, the 'g' format switches
    // to an exponent.
    if (value.isDouble()) return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, arrays, objects and undefined values end here as an empty text.
    return {};
}

namespace {

// The day written in a date-time read by its own day ("2026-03-10T23:59:59",
// with "Z" or "+01:00" or none): the day a full parse gives, without its
// time-zone lookups. None when the time is not a plain one (say "24:00"),
// which the full parse decides.
std::optional<QDate> writtenIsoDay(const QString& t) {
    // Sixteen characters is the length of "2026-03-10T23:59", the shortest form accepted here. The
    // size test comes first so that reading index 10 stays inside the text.
    if (t.size() < 16 || t.at(10) != QLatin1Char('T')) return std::nullopt;
    // The zone mark is cut off so that what remains can be checked as a clock time:
    // "23:59:59+01:00" becomes "23:59:59". The mark itself is not used, since the day wanted is
    // the one written.
    QStringView time = QStringView(t).mid(11);
    if (time.endsWith(QLatin1Char('Z'))) time.chop(1);
    else if (time.size() > 6 && (time.at(time.size() - 6) == QLatin1Char('+') || time.at(time.size() - 6) == QLatin1Char('-')) &&
             time.at(time.size() - 3) == QLatin1Char(':'))
        time.chop(6);
    if (time.startsWith(QLatin1String("24"))) return std::nullopt;  // the next day's midnight
    const QDate date = QDate::fromString(QStringView(t).left(10), Qt::ISODate);
    // A failed check is not an error for the caller: none sends isoDay() on to the full parse,
    // which has the last word.
    if (!date.isValid() || !QTime::fromString(time.toString(), Qt::ISODateWithMs).isValid()) return std::nullopt;
    return date;
}

}  // namespace

std::optional<QDate> isoDay(const QString& text, bool asLocal) {
    // The shape of the text picks the route. Ten characters are a bare date, which asLocal does
    // not shift; a date-time wanted by its own day tries the quick reader; the rest gets a full
    // parse. For "2026-03-10T23:30:00Z" the answer is 10 March, or 11 March with asLocal on a
    // clock one hour ahead of UTC.
    const QString t = text.trimmed();
    QDate date;
    if (t.size() == 10) {
        date = QDate::fromString(t, Qt::ISODate);
    } else if (const std::optional<QDate> written = asLocal ? std::nullopt : writtenIsoDay(t)) {
        date = *written;
    } else {
        QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        // The second format gets its try when the first refuses the text. If both refuse, the date
        // stays invalid and the function answers none.
        if (!dt.isValid()) dt = QDateTime::fromString(t, Qt::ISODate);
        if (dt.isValid()) date = asLocal ? dt.toLocalTime().date() : dt.date();
    }
    if (!date.isValid()) return std::nullopt;
    return date;
}

// As the member's record writes them: first and last name ("MC" for Michele Colombo).
QString initials(const QString& name) { return client_record::initials(name); }

QString money(double amount) {
    // QString::number writes a point whatever the system locale, so the swap to a comma has one
    // character to replace. No thousands mark or currency is added: 1234.5 gives "1234,50".
    return QString::number(amount, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// --- chips ----------------------------------------------------------------------------------

namespace {

// Runs a 0..1 look from `from` to `to` over kSelectionMs on the widget,
// keeping the shown value in `shown` and the property `name`; without a
// change the look stands at `to` at once.
void crmKitMoveLook(QWidget* w, double& shown, double from, double to, const char* name) {
    // The end value is written first, so an unchanged look returns with its final state and starts
    // no animation. A changed one is set back to the start value before the first frame is
    // painted.
    shown = to;
    w->setProperty(name, to);
    if (from == to) return;
    shown = from;
    w->setProperty(name, from);
    QPointer<QWidget> guard(w);
    // The animation writes through this address for its whole run, so `shown` must be a member of
    // w: the guard tells whether w still lives and nothing about other storage. `name` is kept as
    // a bare pointer as well, so callers pass string literals.
    double* value = &shown;
    AppAnim::run(
        w, kSelectionMs,
        [guard, value, from, to, name](double t) {
            if (!guard) return;
            *value = AppAnim::lerp(from, to, t);
            guard->setProperty(name, *value);
            guard->update();
        },
        QEasingCurve::Linear);
}

// A filter chip: its label and count, chosen or not; a press (a tap,
// Return, Enter, Space, a screen reader's press) picks it.
class CrmChip : public KitPressable {
public:
    CrmChip(ChipEntry entry, bool selected, bool wasSelected, std::function<void(const QString&)> onTap)
        : m_entry(std::move(entry)), m_selected(selected), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("crmChip"));
        setProperty("chipKey", m_entry.key);
        setProperty("selected", selected);
        setProperty("count", m_entry.count);
        // Built from the entry's key and not from its label or count, so a chip rebuilt with a new
        // count carries the same focus key.
        focus_keep::setKey(this, QStringLiteral("crmChip:") + m_entry.key);
        setFixedHeight(px(34));
        // A click picks without taking the focus; Tab reaches it.
        setFocusPolicy(Qt::TabFocus);
        // Without a callback no press handler is set. The key is read from m_entry and not from
        // the parameter, which was moved from above.
        if (m_onTap) setOnPressed([this] { m_onTap(m_entry.key); });
        // The chip is a new widget and knows nothing of the one it replaces, so the earlier state
        // comes in as an argument. Going from unselected to selected fades from 0 to 1; equal
        // states paint the final look at once.
        crmKitMoveLook(this, m_on, wasSelected ? 1.0 : 0.0, selected ? 1.0 : 0.0, "selectionShown");
    }
    QSize sizeHint() const override {
        const QFontMetricsF label(labelFont()), badge(badgeFont());
        // Left margin 12, label, gap 6, badge, right margin 8. paintEvent() places the label and
        // badge with the same figures, so both must change together. A label 50 wide with a
        // one-digit count in a badge of 22 asks for 98.
        const double w = 12 + label.horizontalAdvance(m_entry.label) + 6 + badgeWidth(badge) + 8;
        return QSize(int(std::ceil(w)), px(34));
    }
    // Never squeezed under its label and count: a row too narrow scrolls instead.
    QSize minimumSizeHint() const override { return sizeHint(); }
    // One of several filters: read with its count, checked while chosen.
    QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }
    QString accessibleLabel() const override { return m_entry.label + QStringLiteral(", ") + QString::number(m_entry.count); }
    std::optional<bool> accessibleChecked() const override { return m_selected; }

protected:
    double focusRingRadius() const override { return height() / 2.0; }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::primary();
        // The half-pixel inset keeps a pen one pixel wide inside the widget, where the outer half
        // of the line would otherwise be clipped.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double plainWidth = std::max(0.5, AppBorder::width());
        // m_on blends the pen's colour and its width together, from the plain border, never
        // thinner than 0.5, to an accent line of 1.
        p.setPen(QPen(AppAnim::mix(border(), accent, m_on), AppAnim::lerp(plainWidth, 1.0, m_on)));
        p.setBrush(AppAnim::mix(ClientColors::surface(), tint(accent, 0.10), m_on));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setFont(labelFont());
        p.setPen(AppAnim::mix(ClientColors::textSecondary(), accent, m_on));
        const QFontMetricsF fm(labelFont());
        const double labelW = fm.horizontalAdvance(m_entry.label);
        p.drawText(QRectF(12, 0, labelW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_entry.label);
        const QFontMetricsF bm(badgeFont());
        const double bw = badgeWidth(bm);
        const QRectF badge(12 + labelW + 6, (height() - 18) / 2.0, bw, 18);
        // A count of zero takes the tertiary text colour in place of the entry's own, for the
        // digit and, at 0.15 alpha, for the badge behind it.
        const QColor ink = m_entry.count > 0 ? m_entry.color : ClientColors::textTertiary();
        p.setPen(Qt::NoPen);
        p.setBrush(tint(ink, 0.15));
        p.drawRoundedRect(badge, 9, 9);
        p.setFont(badgeFont());
        p.setPen(ink);
        p.drawText(badge, Qt::AlignCenter, QString::number(m_entry.count));
    }

private:
    static QFont labelFont() { return ui::TextStyle::of(13, 600).font(); }
    static QFont badgeFont() { return ui::TextStyle::of(11, 700).font(); }
    double badgeWidth(const QFontMetricsF& fm) const {
        // The floor of 22 keeps a single digit in a pill and not a narrow sliver. Text 7 wide
        // would need 19 and gets 22; text 21 wide gets 33.
        return std::max(22.0, fm.horizontalAdvance(QString::number(m_entry.count)) + 12);
    }
    ChipEntry m_entry;
    bool m_selected;
    double m_on = 0;  // the selected look as painted, 0..1
    std::function<void(const QString&)> m_onTap;
};

}  // namespace

QWidget* buildCrmBucketChips(const QList<ChipEntry>& entries, const std::function<bool(const QString&)>& isSelected,
                             const std::function<void(const QString&)>& onTap, const std::function<bool(const QString&)>& wasSelected) {
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("crmChipRow"));
    scroll->setFixedHeight(px(36));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The inner widget fills the viewport but is not pressed below its minimum width, which the
    // chips hold at their full size. A row too narrow therefore scrolls, although both scroll bars
    // are hidden.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget();
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(px(8));
    for (const ChipEntry& e : entries) {
        const bool selected = isSelected && isSelected(e.key);
        // Without wasSelected the earlier state is taken to be the present one, so the chip
        // appears in its final look with no fade. An empty isSelected leaves the chips unselected.
        row->addWidget(new CrmChip(e, selected, wasSelected ? wasSelected(e.key) : selected, onTap));
    }
    // The stretch takes up the spare width, so the chips stay at the left at their own size.
    row->addStretch();
    scroll->setWidget(inner);
    ui::clearScrollArea(scroll);
    return scroll;
}

// --- expiry window ----------------------------------------------------------------------------

QString expiryButtonLabel(std::optional<int> days) {
    return days ? QString::number(*days) + QStringLiteral("g") : QStringLiteral("Personalizzato");
}

std::optional<int> parseCustomExpiryDays(const QString& text) {
    bool ok = false;
    // toInt() refuses empty text, letters, decimals and numbers too large for an int, and the
    // range 1 to 3650 includes both ends. " 45 " gives 45; "0", "4.5" and "3651" give none.
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > 3650) return std::nullopt;
    return n;
}

QList<QPair<QVariant, QString>> expiryMenuChoices(std::optional<int> current) {
    // The fixed windows carry an int as their value, the other two a string, so a reader has to
    // look at both kinds. openMenu() builds its own rows with the same texts, so an action added
    // here must be added there too.
    QList<QPair<QVariant, QString>> out;
    for (int d : kExpiryChoices) out.append({d, QStringLiteral("Entro %1 giorni").arg(d)});
    out.append({QStringLiteral("custom"), QStringLiteral("Personalizzato…")});
    // Removing is offered when there is a window to remove.
    if (current) out.append({QStringLiteral("remove"), QStringLiteral("Rimuovi filtro")});
    return out;
}

namespace {

// The expiry window's drop-down button ("Personalizzato", "30g"): a press
// opens the menu of windows.
class ExpiryFilterButton : public KitPressable {
public:
    ExpiryFilterButton(std::function<void(std::optional<int>)> onChange, std::function<QCoro::Task<std::optional<int>>()> onCustom,
                       std::optional<int> current, bool wasOn)
        : m_onChange(std::move(onChange)), m_onCustom(std::move(onCustom)), m_current(current) {
        setObjectName(QStringLiteral("crmExpiryFilter"));
        setProperty("label", expiryButtonLabel(current));
        focus_keep::setKey(this, QStringLiteral("crmExpiryFilter"));
        setToolTip(QStringLiteral("Filtra per scadenza"));
        setFixedHeight(px(34));
        setFocusPolicy(Qt::TabFocus);
        // The returned task is dropped here. A QCoro coroutine starts at once and runs to its end
        // without its Task object, so openMenu() itself has to cope with the button going away
        // while it waits.
        setOnPressed([this] { openMenu(); });
        crmKitMoveLook(this, m_on, wasOn ? 1.0 : 0.0, current ? 1.0 : 0.0, "activeShown");
    }
    QSize sizeHint() const override {
        const QFontMetricsF fm(font13());
        // Margin 10, calendar 16, gap 6, label, gap 6, arrow 12, margin 10. The first three make
        // up the 32 at which paintEvent() starts the label.
        return QSize(int(std::ceil(10 + 16 + 6 + fm.horizontalAdvance(expiryButtonLabel(m_current)) + 6 + 12 + 10)), px(34));
    }
    // A drop-down of its own: read with the window it shows.
    QAccessible::Role accessibleRole() const override { return QAccessible::ButtonMenu; }
    QString accessibleLabel() const override {
        return QStringLiteral("Scadenza: ") + (m_current ? QStringLiteral("entro %1 giorni").arg(*m_current) : expiryButtonLabel(m_current));
    }
    QCoro::Task<void> openMenu() {
        // The menu stays open across a co_await, during which the owner may rebuild the filter row
        // and delete this button. The pointer must be taken before that wait, since `this` cannot
        // be tested after it.
        QPointer<ExpiryFilterButton> self(this);
        const QColor accent = AppColors::primary();
        QList<AppMenuEntry> entries;
        for (int d : kExpiryChoices) {
            // An empty optional equals no number, so without a window no row is marked.
            const bool sel = m_current == d;
            CtxMenuRowOptions o;
            o.color = sel ? accent : ClientColors::textSecondary();
            if (sel) o.icon = AppIcons::tickCircle;
            else o.icon = AppIcons::calendar;
            // The row's value is the number as text, "30" for thirty days, beside the words
            // "custom" and "remove". The branches after the wait compare the two words first and
            // parse what is left.
            AppMenuEntry e = ctxMenuRow(QStringLiteral("Entro %1 giorni").arg(d), QString::number(d), o);
            entries.append(e);
        }
        entries.append(ctxMenuDivider());
        CtxMenuRowOptions custom;
        custom.color = ClientColors::textSecondary();
        custom.icon = AppIcons::pen;
        entries.append(ctxMenuRow(QStringLiteral("Personalizzato…"), QStringLiteral("custom"), custom));
        if (m_current) {
            entries.append(ctxMenuDivider());
            CtxMenuRowOptions remove;
            remove.color = QColor::fromRgba(kRed);
            remove.icon = AppIcons::trash;
            entries.append(ctxMenuRow(QStringLiteral("Rimuovi filtro"), QStringLiteral("remove"), remove));
        }
        const QRect where = menuBelow(this);
        std::optional<AppMenuConstraints> limits = AppMenuConstraints{px(200), px(280)};
        QCoro::Task<std::optional<QVariant>> menu = showAppMenu(this, entries, where, limits);
        const std::optional<QVariant> chosen = co_await std::move(menu);
        // A menu closed without a choice gives none and leaves the filter as it was. This test
        // also has to come before the first use of a member.
        if (!self || !chosen) co_return;
        const QString key = chosen->toString();
        if (key == QLatin1String("remove")) {
            if (m_onChange) m_onChange(std::nullopt);
        } else if (key == QLatin1String("custom")) {
            if (!m_onCustom) co_return;
            // Copied into the coroutine's own frame, because m_onChange goes when the button is
            // deleted and the dialog may outlast it. No member is read after the next wait.
            auto onChange = m_onChange;
            QCoro::Task<std::optional<int>> ask = m_onCustom();
            const std::optional<int> days = co_await std::move(ask);
            // The change runs on the owner's state even when this button was rebuilt meanwhile.
            if (days && onChange) onChange(days);
        } else {
            // A value that does not parse as a number is dropped without calling the owner.
            bool ok = false;
            const int d = key.toInt(&ok);
            if (ok && m_onChange) m_onChange(d);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::primary();
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(AppAnim::mix(border(), accent, m_on), AppAnim::lerp(std::max(0.5, AppBorder::width()), 1.0, m_on)));
        p.setBrush(AppAnim::mix(ClientColors::surface(), tint(accent, 0.10), m_on));
        p.drawRoundedRect(box, 10, 10);
        const QColor ink = AppAnim::mix(ClientColors::textSecondary(), accent, m_on);
        paintGlyph(p, QRectF(10, (height() - 16) / 2.0, 16, 16), AppIcons::calendar, ink);
        p.setFont(font13());
        p.setPen(ink);
        const QString label = expiryButtonLabel(m_current);
        const QFontMetricsF fm(font13());
        p.drawText(QRectF(32, 0, fm.horizontalAdvance(label) + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
        paintGlyph(p, QRectF(width() - 24, (height() - 12) / 2.0, 12, 12), AppIcons::chevronDown, ink);
    }
    double focusRingRadius() const override { return 10; }

private:
    static QFont font13() { return ui::TextStyle::of(13, 600).font(); }
    std::function<void(std::optional<int>)> m_onChange;
    std::function<QCoro::Task<std::optional<int>>()> m_onCustom;
    std::optional<int> m_current;
    double m_on = 0;  // the set look as painted, 0..1
};

QCoro::Task<std::optional<int>> crmKitAskDays(QPointer<QWidget> context, std::optional<int> current) {
    // The parent widget is held through a QPointer from the building of the row to the press,
    // which may be much later. If it has gone, the answer is none, which openMenu() treats like a
    // cancelled dialog.
    if (!context) co_return std::nullopt;
    QCoro::Task<std::optional<int>> ask = showCustomExpiryDaysDialog(context, current);
    co_return co_await std::move(ask);
}

}  // namespace

QWidget* buildExpiryFilterButton(std::function<void(std::optional<int>)> onChange,
                                 std::function<QCoro::Task<std::optional<int>>()> onCustom, std::optional<int> current,
                                 std::optional<bool> wasOn) {
    // When the earlier state is not given, the present one stands in for it, so start and end are
    // equal and the button does not fade.
    return new ExpiryFilterButton(std::move(onChange), std::move(onCustom), current, wasOn.value_or(current.has_value()));
}

QWidget* buildFilterRow(const FilterRow& f, const QList<QWidget*>& trailing) {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("crmChipsAndFilter"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(10));
    // The stretch of 1 gives the chips all the width the buttons leave, so on a narrow panel the
    // chips scroll and the buttons keep their size.
    row->addWidget(buildCrmBucketChips(f.chips, f.isSelected, f.onTap, f.wasSelected), 1);
    // The lambda below runs at a later press, when the FilterRow behind `f` may no longer exist.
    // It therefore captures copies of the context and the window and not the reference.
    QPointer<QWidget> context(f.dialogContext);
    const std::optional<int> window = f.window;
    row->addWidget(buildExpiryFilterButton(
        f.onWindow, [context, window] { return crmKitAskDays(context, window); }, f.window, f.windowWasOn));
    // Adding a widget to the layout makes it a child of the row, which then deletes it; the caller
    // must not delete it as well.
    for (QWidget* t : trailing) row->addWidget(t);
    return w;
}

QCoro::Task<std::optional<int>> showCustomExpiryDaysDialog(QWidget* context, std::optional<int> current) {
    auto* field = formField(QStringLiteral("es. 45"), current ? QString::number(*current) : QString());
    field->setObjectName(QStringLiteral("crmCustomDaysField"));
    // A hint for on-screen keyboards that a physical keyboard ignores. The rule itself is kept by
    // parseCustomExpiryDays() when the value is applied.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* content = new QWidget();
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(8));
    row->addWidget(field, 1);
    row->addWidget(ui::text(QStringLiteral("giorni"), ui::TextStyle::of(14, 500, ClientColors::textSecondary())));
    QPointer<QLineEdit> input(field);
    AppDialogOptions<int> options;
    options.actionsBuilder = [input](const DialogRoute<int>& route) {
        // One closure serves both the Return key and the "Applica" button. A text out of range
        // pops nothing, so the dialog stays open with what was typed; "Annulla" dismisses it
        // without a value.
        auto apply = [input, route] {
            if (!input) return;
            if (const std::optional<int> days = parseCustomExpiryDays(input->text())) route.pop(*days);
        };
        QObject::connect(input.data(), &QLineEdit::returnPressed, input.data(), apply);
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("crmCustomDaysCancel"));
        auto* ok = new AppActionButton(QStringLiteral("Applica"), apply, AppActionVariant::primary);
        ok->setObjectName(QStringLiteral("crmCustomDaysApply"));
        return QList<QWidget*>{cancel, ok};
    };
    // The field is not in a shown dialog yet, since showAppDialog() is called below. Focus is
    // asked for on the next turn of the event loop, and with the field as context the call is
    // dropped if the field is deleted first.
    QTimer::singleShot(0, field, [input] {
        if (input) input->setFocus();
    });
    QCoro::Task<std::optional<int>> shown = showAppDialog<int>(context, QStringLiteral("Scadenza personalizzata"), content, options);
    co_return co_await std::move(shown);
}

std::optional<int> daysUntilIso(const std::optional<QString>& text, const QDate& today) {
    // Missing text, blank text and an invalid day give none, which callers must keep apart from 0,
    // the value for a date that is today.
    if (!text || text->trimmed().isEmpty() || !today.isValid()) return std::nullopt;
    // A value marked UTC keeps its own UTC day; one with an offset its own day too.
    const std::optional<QDate> date = isoDay(*text, false);
    if (!date) return std::nullopt;
    // Whole calendar days, negative once the date has passed. With today at 2026-03-10,
    // "2026-03-15" gives 5, "2026-03-10" gives 0 and "2026-03-08" gives -2.
    return int(today.daysTo(*date));
}

std::optional<int> daysUntilIso(const std::optional<QString>& text) {
    // The overload that takes the day does the work; this one supplies the current date, so a
    // caller with a fixed day gets the same rules.
    return daysUntilIso(text, core::currentDate());
}

// --- search ----------------------------------------------------------------------------------

bool crmRowMatches(const QJsonObject& row, const QString& loweredQuery, const QStringList& keys) {
    // The value is lowered here but the query is not, so it must arrive in lower case or a capital
    // in it will not match. Values that are not strings are passed over, which means a number
    // stored as a number is not found.
    for (const QString& k : keys) {
        const QJsonValue v = row.value(k);
        if (v.isString() && v.toString().toLower().contains(loweredQuery)) return true;
    }
    return false;
}

QList<QJsonObject> applyCrmSearch(const QList<QJsonObject>& rows, const QString& query, const QStringList& keys) {
    // A blank query returns the rows as they came; otherwise matches keep their order. The query
    // is looked for as one piece within one field: " ROSSI " finds "Rossi", but "mario rossi"
    // finds nothing when the two names sit under separate keys.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return rows;
    QList<QJsonObject> out;
    for (const QJsonObject& row : rows)
        if (crmRowMatches(row, q, keys)) out.append(row);
    return out;
}

// --- the rows ---------------------------------------------------------------------------------

RowModel::RowModel(LookFn look, QObject* parent) : QAbstractListModel(parent), m_look(std::move(look)) {}

void RowModel::setRows(QList<QJsonObject> rows) {
    // The reset brackets both changes because the cache has to match the rows in length: lookAt()
    // uses the row number as an index into it without a check. Attached views drop their old
    // indexes with the reset.
    beginResetModel();
    m_rows = std::move(rows);
    // A fresh vector: assign would keep the capacity of a longer list (5,000 looks of a large gym).
    std::vector<std::optional<RowLook>>(size_t(m_rows.size())).swap(m_looks);
    endResetModel();
}

const RowLook& RowModel::lookAt(int row) const {
    // A look is made when first asked for and then kept until setRows() replaces the cache, so a
    // change in what the look function would answer is not seen before that. The row must be in
    // range, and the returned reference lasts until the next setRows(). Without a look function
    // the row is blank.
    std::optional<RowLook>& slot = m_looks[size_t(row)];
    if (!slot) slot = m_look ? m_look(m_rows.at(row)) : RowLook{};
    return *slot;
}

// A valid parent means the children of a row, and in a flat list rows have none.
int RowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant RowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    if (role == Qt::DisplayRole) return lookAt(index.row()).title;
    // Read as the row shows it: the name, then what is said of it.
    if (role == Qt::AccessibleTextRole) {
        const RowLook& look = lookAt(index.row());
        QStringList parts{look.title};
        // Blank parts are left out, so no comma stands alone: title "Anna", no badge, subtitle
        // "Attiva" and chip "5g" read as "Anna, Attiva, 5g".
        for (const QString& part : QStringList{look.titleBadge, look.subtitle} + look.extraLines + QStringList{look.chip})
            if (!part.trimmed().isEmpty()) parts << part.trimmed();
        return parts.join(QStringLiteral(", "));
    }
    return {};
}

namespace {

constexpr double kCrmRowPadX = 14;
constexpr double kCrmRowLine = 18;

// Lines the list lays out per turn of the event loop.
constexpr int kCrmLayoutBatch = 120;

double crmRowHeight(const RowLook& look) { return 20 + 20 + kCrmRowLine * (1 + look.extraLines.size()); }

QRectF crmChatRect(const QRectF& row, const RowLook& look, double chipWidth) {
    // Repeats the steps paint() takes from the right edge: margin 14, arrow 18 and gap 8, then the
    // chip and its gap of 8. With the edge at 400 and no chip the glyph spans 330 to 360; a chip
    // of 60 moves it to 262 to 292. If the two differ, taps miss the painted glyph.
    const double right = row.right() - kCrmRowPadX - 18 - 8 - (look.chip.isEmpty() ? 0 : chipWidth + 8);
    return QRectF(right - 30, row.center().y() - 15, 30, 30);
}

double crmChipWidth(const QString& chip) {
    if (chip.isEmpty()) return 0;
    // Eight pixels on each side of the text. The font must be the one paint() uses for the chip,
    // because this width also sets where the chat glyph starts.
    return QFontMetricsF(ui::TextStyle::of(11, 700).font()).horizontalAdvance(chip) + 16;
}

class CrmRowDelegate : public QStyledItemDelegate {
public:
    CrmRowDelegate(RowModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Asking for the height builds and caches the row's look, so the cost of the look function
        // falls in the layout batch that reaches the row.
        return QSize(option.rect.width(), int(crmRowHeight(m_model->lookAt(index.row()))));
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const RowLook& look = m_model->lookAt(index.row());
        const QRectF r = option.rect;
        // The view paints its rows with one painter, so pen, brush, font and hints are put back at
        // the end or they would leak into the next row.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver) p->fillRect(r, ClientColors::fg(0.03));
        // Hairline between rows.
        if (index.row() > 0) p->fillRect(QRectF(r.left(), r.top(), r.width(), 1), border());
        const QRectF square(r.left() + kCrmRowPadX, r.center().y() - 18, 36, 36);
        p->setPen(Qt::NoPen);
        p->setBrush(tint(look.accent, 0.14));
        p->drawRoundedRect(square, 10, 10);
        p->setFont(ui::TextStyle::of(13, 800).font());
        p->setPen(look.accent);
        p->drawText(square, Qt::AlignCenter, look.initials);

        const double chipW = crmChipWidth(look.chip);
        // `right` moves left past the arrow, the chip and the chat glyph in turn. What remains
        // between it and the initials square is the room for the text, so the order of these
        // blocks matters.
        double right = r.right() - kCrmRowPadX;
        // Arrow.
        paintGlyph(*p, QRectF(right - 16, r.center().y() - 8, 16, 16), AppIcons::chevronRight, ClientColors::textTertiary());
        right -= 18 + 8;
        if (!look.chip.isEmpty()) {
            const QRectF chip(right - chipW, r.center().y() - 11, chipW, 22);
            p->setPen(Qt::NoPen);
            p->setBrush(tint(look.chipColor, 0.14));
            p->drawRoundedRect(chip, 11, 11);
            p->setFont(ui::TextStyle::of(11, 700).font());
            p->setPen(look.chipColor);
            p->drawText(chip, Qt::AlignCenter, look.chip);
            right -= chipW + 8;
        }
        if (look.chat) {
            const QRectF chat = crmChatRect(r, look, chipW);
            const QList<AppGlyph> glyphs = iconsaxGlyphs(QStringLiteral("conversation-box"));
            for (const AppGlyph& g : glyphs) paintGlyph(*p, chat.adjusted(6, 6, -6, -6), g, look.chatColor);
            right = chat.left() - 8;
        }
        const double left = square.right() + 12;
        double y = r.top() + 20 - 2;
        const QFont titleFont = ui::TextStyle::of(14, 600).font();
        p->setFont(titleFont);
        p->setPen(ClientColors::textPrimary());
        const QFontMetricsF tm(titleFont);
        QString badgeText = look.titleBadge;
        // The 22 covers the gap of 8 after the title and the 14 from the flame's left edge to the
        // number. Taking it off the title's room beforehand lets a long name be cut while its
        // badge stays visible.
        const double badgeW = badgeText.isEmpty() ? 0 : QFontMetricsF(ui::TextStyle::of(12, 700).font()).horizontalAdvance(badgeText) + 22;
        const QString title = tm.elidedText(look.title, Qt::ElideRight, std::max(10.0, right - left - badgeW));
        p->drawText(QRectF(left, y, right - left, kCrmRowLine + 2), Qt::AlignLeft | Qt::AlignVCenter, title);
        if (!badgeText.isEmpty()) {
            // Measured from the shortened title, so the badge follows the text as painted and not
            // the full name.
            const double bx = left + tm.horizontalAdvance(title) + 8;
            paintGlyph(*p, QRectF(bx, y + 3, 12, 12), CommunityIcons::fireFilled, AppColors::primary());
            p->setFont(ui::TextStyle::of(12, 700).font());
            p->setPen(AppColors::primary());
            p->drawText(QRectF(bx + 14, y, badgeW, kCrmRowLine + 2), Qt::AlignLeft | Qt::AlignVCenter, badgeText);
        }
        y += kCrmRowLine + 1;
        const QFont sub = ui::TextStyle::of(12.5, 500).font();
        p->setFont(sub);
        const QFontMetricsF sm(sub);
        // A colour left unset is invalid, and the usual secondary ink takes its place.
        p->setPen(look.subtitleColor.isValid() ? look.subtitleColor : ClientColors::textSecondary());
        p->drawText(QRectF(left, y, right - left, kCrmRowLine), Qt::AlignLeft | Qt::AlignVCenter,
                    sm.elidedText(look.subtitle, Qt::ElideRight, right - left));
        for (int i = 0; i < look.extraLines.size(); ++i) {
            y += kCrmRowLine;
            // value() gives an invalid colour when there are fewer colours than lines, so the list
            // may be short or empty and those lines fall back to the secondary ink.
            const QColor c = look.extraColors.value(i);
            p->setPen(c.isValid() ? c : ClientColors::textSecondary());
            p->drawText(QRectF(left, y, right - left, kCrmRowLine), Qt::AlignLeft | Qt::AlignVCenter,
                        sm.elidedText(look.extraLines.at(i), Qt::ElideRight, right - left));
        }
        p->restore();
    }

private:
    RowModel* m_model;
};

// The list view of the panel: a tap opens the row, a tap on the chat glyph chats.
class CrmRowList : public QListView {
public:
    CrmRowList(RowModel* model, std::function<void(int)> open, std::function<void(int)> chat)
        : m_model(model), m_open(std::move(open)), m_chat(std::move(chat)) {
        setObjectName(QStringLiteral("crmListRows"));
        setModel(model);
        // A view does not own its delegate, so the list is passed as the parent that deletes it.
        setItemDelegate(new CrmRowDelegate(model, this));
        setUniformItemSizes(false);
        // Lines of different heights: the view asks each line its height to
        // lay them out. A large gym's thousands of lines are laid out a
        // batch per turn of the event loop (the first screen first), not all
        // in the turn that shows the list.
        setLayoutMode(QListView::Batched);
        setBatchSize(kCrmLayoutBatch);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setMouseTracking(true);
        viewport()->setAttribute(Qt::WA_Hover);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        viewport()->setCursor(Qt::PointingHandCursor);
        // From the keyboard and a screen reader: the current row opens.
        painted_list::openRows(this, {[this](const QModelIndex& index) {
                                          if (m_open && index.row() < m_model->rowCount()) m_open(index.row());
                                      },
                                      0, QMarginsF(1, 1, 1, 1)});
        // The list and its viewport each have a background of their own. Both are cleared so that
        // the rounded surface painted by ListPanel::paintEvent() shows through behind the rows.
        for (QWidget* w : {static_cast<QWidget*>(this), viewport()}) {
            QPalette clear = w->palette();
            clear.setColor(QPalette::Base, Qt::transparent);
            clear.setColor(QPalette::Window, Qt::transparent);
            w->setPalette(clear);
            w->setAutoFillBackground(false);
        }
    }
    // Where a point lands: (row, on the chat glyph).
    std::pair<int, bool> hit(const QPoint& pos) const {
        const QModelIndex index = indexAt(pos);
        // The space below the last row belongs to no index; -1 tells the caller to ignore the tap.
        if (!index.isValid()) return {-1, false};
        const RowLook& look = m_model->lookAt(index.row());
        // visualRect() answers in viewport coordinates, as the mouse position does, so the scroll
        // offset is already counted.
        const QRectF chat = crmChatRect(visualRect(index), look, crmChipWidth(look.chip));
        return {index.row(), look.chat && chat.contains(pos)};
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QListView::mouseReleaseEvent(e);
        if (e->button() != Qt::LeftButton) return;
        const auto [row, chat] = hit(e->position().toPoint());
        if (row < 0) return;
        // A tap on the glyph does not open the row, even when no chat callback is set.
        if (chat) {
            if (m_chat) m_chat(row);
        } else if (m_open) {
            m_open(row);
        }
    }

private:
    RowModel* m_model;
    std::function<void(int)> m_open;
    std::function<void(int)> m_chat;
};

}  // namespace

// --- the panel --------------------------------------------------------------------------------

ListPanel::ListPanel(ListPanelOptions options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
    setObjectName(m_options.objectName.isEmpty() ? QStringLiteral("crmListPanel") : m_options.objectName);
    setAttribute(Qt::WA_StyledBackground, false);
    auto* column = new QVBoxLayout(this);
    // One pixel on each side keeps the children off the border that paintEvent() draws.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    // Made before the search field, which takes it as an argument. Its handler reads m_search at
    // press time, when the field exists.
    auto* clear = new AppActionIconButton(AppIcons::close, [this] {
        m_search->setText(QString());
        // Passes the empty text to the owner, so that the rows shown are no longer held to the old
        // query.
        if (m_options.onSearch) m_options.onSearch(QString());
        updateClear();
    }, AppIconButtonLook{.ghost = true});
    clear->setObjectName(QStringLiteral("crmSearchClear"));
    clear->setButtonSize(26);
    clear->setIconSize(14);
    clear->setTip(QStringLiteral("Cancella"));
    m_clear = clear;
    m_search = new AppSearchField(QStringLiteral("Cerca cliente…"), [this](const QString& text) {
        updateClear();
        if (m_options.onSearch) m_options.onSearch(text);
    }, clear);
    m_search->setObjectName(QStringLiteral("crmSearchBar"));
    auto* searchWrap = new QWidget();
    auto* sw = new QHBoxLayout(searchWrap);
    sw->setContentsMargins(px(10), px(8), px(10), px(8));
    sw->addWidget(m_search);
    column->addWidget(searchWrap);
    column->addWidget(ui::hairline(QStringLiteral("crmListDivider")));

    m_stack = new QStackedWidget();
    m_spinner = new QWidget();
    m_spinner->setObjectName(QStringLiteral("crmListSpinner"));
    auto* sp = new QHBoxLayout(m_spinner);
    sp->setContentsMargins(0, px(24), 0, px(24));
    sp->addStretch();
    sp->addWidget(new KitSpinner(20, m_options.accent, 2));
    sp->addStretch();
    m_empty = new QWidget();
    m_empty->setObjectName(QStringLiteral("crmListEmpty"));
    auto* em = new QHBoxLayout(m_empty);
    em->setContentsMargins(px(20), px(20), px(20), px(20));
    em->setSpacing(px(10));
    em->addStretch();
    m_emptyGlyph = new AppGlyphIcon(AppIcons::users, 20, ClientColors::textTertiary());
    em->addWidget(m_emptyGlyph);
    m_emptyText = ui::text(QString(), ui::TextStyle::of(13.5, 500, ClientColors::textSecondary()));
    m_emptyText->setObjectName(QStringLiteral("crmListEmptyText"));
    m_emptyText->setWordWrap(true);
    // Room for two lines of text and 2 px to spare: a line spacing of 18 gives 38. A longer
    // message wraps but is cut after the second line.
    m_emptyText->setMaximumHeight(QFontMetrics(m_emptyText->font()).lineSpacing() * 2 + 2);
    em->addWidget(m_emptyText, 0);
    em->addStretch();
    // Must exist before the list, which receives it as a raw pointer and shares it with the
    // delegate. The panel is its parent.
    m_model = new RowModel(m_options.look, this);
    m_list = new CrmRowList(
        m_model, [this](int row) { openRow(row); }, [this](int row) { chatRow(row); });
    m_list->setAccessibleName(m_options.listName.isEmpty() ? QStringLiteral("Clienti") : m_options.listName);
    m_stack->addWidget(m_spinner);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_list);
    column->addWidget(m_stack);
    // The field starts empty, so this hides the clear button before the panel is first shown.
    updateClear();
}

void ListPanel::present(QList<QJsonObject> rows, bool loading, bool searchGlyph, const QString& emptyText) {
    // The rows go in first because the choice of page below reads their count. Loading wins over
    // both other pages, even when rows are present, and fitHeight() comes last since it measures
    // the page just chosen.
    m_model->setRows(std::move(rows));
    m_emptyText->setText(emptyText);
    // The cast relies on the constructor having stored an AppGlyphIcon in this member; another
    // kind of widget there would break it.
    static_cast<AppGlyphIcon*>(m_emptyGlyph)->setGlyph(searchGlyph ? AppIcons::search : AppIcons::users);
    if (loading) m_stack->setCurrentWidget(m_spinner);
    else if (m_model->rowCount() == 0) m_stack->setCurrentWidget(m_empty);
    else m_stack->setCurrentWidget(m_list);
    fitHeight();
}

void ListPanel::setAccent(const QColor& accent) {
    m_options.accent = accent;
    update();
}

void ListPanel::fitHeight() {
    QWidget* current = m_stack->currentWidget();
    int h = 0;
    if (current == m_list) {
        double total = 0;
        // The panel is as tall as its rows up to kMaxListHeight, and beyond that the list scrolls.
        // Adding stops once the limit is passed, so a long list does not build all its looks here:
        // were the limit 580, rows of 58 would stop it after eleven.
        for (int i = 0; i < m_model->rowCount() && total <= kMaxListHeight; ++i) total += crmRowHeight(m_model->lookAt(i));
        h = int(std::min<double>(kMaxListHeight, total));
    } else {
        // The spinner and the empty message take their natural height.
        h = current->sizeHint().height();
    }
    m_stack->setFixedHeight(std::max(1, h));
}

QString ListPanel::emptyText() const { return m_emptyText->text(); }
bool ListPanel::showsSpinner() const { return m_stack->currentWidget() == m_spinner; }
bool ListPanel::showsEmpty() const { return m_stack->currentWidget() == m_empty; }

QList<RowLook> ListPanel::looks() const {
    QList<RowLook> out;
    // Unlike painting, this builds the look of each row not yet cached, which costs time on a long
    // list.
    for (int i = 0; i < m_model->rowCount(); ++i) out.append(m_model->lookAt(i));
    return out;
}

void ListPanel::openRow(int row) {
    // The row number comes from a view event and is checked against the model before at() is
    // called, which must not get an index out of range. chatRow() keeps the same rule.
    if (row >= 0 && row < m_model->rowCount() && m_options.onOpen) m_options.onOpen(m_model->rows().at(row));
}

void ListPanel::chatRow(int row) {
    if (row >= 0 && row < m_model->rowCount() && m_options.onChat) m_options.onChat(m_model->rows().at(row));
}

void ListPanel::updateClear() { m_clear->setVisible(!m_search->text().isEmpty()); }

void ListPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(border(), 1));
    p.setBrush(ClientColors::surface());
    p.drawRoundedRect(box, 12, 12);
}

// --- the banner -------------------------------------------------------------------------------

QWidget* buildCrmAttentionBanner(const QString& subtitle, std::function<void()> onTap) {
    const QColor yellow = QColor::fromRgba(kDeepYellow);
    auto* box = new TintedBox({ClientColors::surface(), yellow, 1, 12});
    box->setObjectName(QStringLiteral("crmAttentionBanner"));
    box->setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(box);
    ui::padding(row, 14, 12);
    row->setSpacing(px(12));
    row->addWidget(new AppGlyphIcon(AppIcons::warning, 20, yellow), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(ui::text(QStringLiteral("Certificati da verificare"), ui::TextStyle::of(14, 700, yellow)));
    QColor soft = yellow;
    soft.setAlphaF(0.75);
    QLabel* sub = ui::text(subtitle, ui::TextStyle::of(12.5, 500, soft));
    sub->setObjectName(QStringLiteral("crmAttentionBannerText"));
    sub->setWordWrap(true);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    // Labels lie on top of the box and would receive the press in its place; made transparent to
    // the mouse, they let it reach the box's tap handler. This must come after addLayout(), since
    // the labels in `texts` become children of the box at that point and findChildren() would miss
    // them earlier.
    for (QLabel* l : box->findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

}  // namespace crm
