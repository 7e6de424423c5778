#pragma once
// The building blocks every client-management list shares (the owner's CRM
// tabs, the documents desk):
// - the client-status and subscription-bucket tables (label, hint, colour);
// - the chip row: a sideways-scrolling row of labelled counts, one selected;
// - the expiry-window button with its menu (7, 14, 30, 90 days, a custom
//   number of days through a small dialog, removal);
// - daysUntilIso: whole days from today's local midnight to a date's;
// - the one search rule of every CRM list (applyCrmSearch);
// - the list panel: search bar, then a spinner, an empty state or the rows
//   (a model/view list that paints only the rows in view, at most 440 px
//   high, scrolling inside beyond that);
// - the yellow attention banner.

#include <QAbstractListModel>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class AppSearchField;
class QLabel;
class QListView;
class QStackedWidget;
class QHBoxLayout;

namespace crm {

// One status or bucket of a table.
struct StatusMeta {
    QString key;
    QString label;
    QString hint;
    QColor color;
};

// "new", "active", "at_risk", "churning", "guest", "day".
const QList<StatusMeta>& pipStatusMeta();
// "trimester", "semester", "annual", "expiring", "expired".
const QList<StatusMeta>& abbBucketMeta();
// The entry of a key, none when the table has no such key.
std::optional<StatusMeta> pipStatus(const QString& key);
std::optional<StatusMeta> abbBucket(const QString& key);

// The fixed colours of the CRM (status colours carry meaning).
inline constexpr QRgb kGreen = 0xFF4ADE80;
inline constexpr QRgb kBlue = 0xFF60A5FA;
inline constexpr QRgb kYellow = 0xFFFACC15;
inline constexpr QRgb kDeepYellow = 0xFFEAB308;
inline constexpr QRgb kRed = 0xFFF87171;
inline constexpr QRgb kViolet = 0xFFA78BFA;
inline constexpr QRgb kAmber = 0xFFF59E0B;
inline constexpr QRgb kTeal = 0xFF2DD4BF;
inline constexpr QRgb kOrange = 0xFFFB923C;
inline constexpr QRgb kGrey = 0xFF6B7280;
inline constexpr QRgb kSlate = 0xFF94A3B8;
inline constexpr QRgb kNeutralGrey = 0xFF9E9E9E;

// The hairline of the CRM's cards and chips: the foreground at 6 %.
QColor border();
// The colour at the given opacity.
QColor tint(const QColor& color, double alpha);

// --- row values ------------------------------------------------------------------------

// A row's text value; the empty text when absent or not a text.
QString textOf(const QJsonObject& row, const char* key);
// Any value used as text: a text as it is, a number in its plain form, a
// boolean as "true"/"false"; the empty text for anything else.
QString anyText(const QJsonValue& value);
// The calendar day of an ISO date ("2025-03-05") or date-time: a date-time
// by its own day as written (asLocal false) or by its day in local time
// (asLocal true; one without an offset is local already). None when the
// text does not read.
std::optional<QDate> isoDay(const QString& text, bool asLocal);
// The first two characters of a name in upper case (the whole name when shorter).
QString initials(const QString& name);
// Two decimals with a decimal comma, no grouping ("12,50").
QString money(double amount);

// --- chips -----------------------------------------------------------------------------

struct ChipEntry {
    QString key;
    QString label;
    int count = 0;
    QColor color;
};

// How long a chip, a pipeline card or the expiry button takes to change its look.
inline constexpr int kSelectionMs = 200;

// A row 36 px high scrolling sideways, 8 px between chips; each chip shows
// its label and its count in a small badge (in the chip's colour from 1, grey
// at 0); the selected one is accent-tinted. A tap runs onTap with the key.
// With wasSelected (the selection the row showed before it was rebuilt), a
// chip whose selection changed moves from its old look to the new one over
// kSelectionMs. Chips are named "crmChip" with the properties "chipKey",
// "selected" and "selectionShown" (0 plain .. 1 selected, as painted).
QWidget* buildCrmBucketChips(const QList<ChipEntry>& entries, const std::function<bool(const QString&)>& isSelected,
                             const std::function<void(const QString&)>& onTap,
                             const std::function<bool(const QString&)>& wasSelected = {});

// --- expiry window ------------------------------------------------------------------------

// The fixed choices of the menu, in order.
inline const QList<int> kExpiryChoices{7, 14, 30, 90};
// The label of the button: "30g", or "Personalizzato" without a window.
QString expiryButtonLabel(std::optional<int> days);
// The custom dialog's rule: a trimmed whole number from 1 to 3650, else none.
std::optional<int> parseCustomExpiryDays(const QString& text);

// The button "Filtra per scadenza"; a tap opens the menu under it. A fixed
// entry runs onChange with its days; "Personalizzato…" awaits onCustom and
// applies its number; "Rimuovi filtro" (only with a window) runs onChange
// with none. With wasOn (whether the button showed a window before it was
// rebuilt) a change between plain and set moves over kSelectionMs. Named
// "crmExpiryFilter" with the properties "label" and "activeShown" (0..1).
QWidget* buildExpiryFilterButton(std::function<void(std::optional<int>)> onChange,
                                 std::function<QCoro::Task<std::optional<int>>()> onCustom, std::optional<int> current,
                                 std::optional<bool> wasOn = std::nullopt);
// The menu's values: the days as numbers, "custom", "remove".
QList<QPair<QVariant, QString>> expiryMenuChoices(std::optional<int> current);

// "Scadenza personalizzata": a numeric field pre-filled with current; Enter
// or "Applica" closes it with a valid number (anything else keeps it open),
// "Annulla" or a dismissal give none.
QCoro::Task<std::optional<int>> showCustomExpiryDaysDialog(QWidget* context, std::optional<int> current);

// A list's header row: the chips (taking the free width), the expiry button
// and any further controls after it. The custom choice of the button opens
// the custom-days dialog over dialogContext with the current window. Named
// "crmChipsAndFilter".
struct FilterRow {
    QList<ChipEntry> chips;
    std::function<bool(const QString&)> isSelected;
    std::function<bool(const QString&)> wasSelected;  // see buildCrmBucketChips
    std::function<void(const QString&)> onTap;
    std::optional<int> window;
    std::optional<bool> windowWasOn;  // see buildExpiryFilterButton
    std::function<void(std::optional<int>)> onWindow;
    QWidget* dialogContext = nullptr;
};
QWidget* buildFilterRow(const FilterRow& row, const QList<QWidget*>& trailing = {});

// Whole days from today's local midnight to the date's (a UTC value by its
// own UTC date), rounded toward zero; none for no text, a blank one or one
// that is not an ISO date or date-time.
std::optional<int> daysUntilIso(const std::optional<QString>& text);
std::optional<int> daysUntilIso(const std::optional<QString>& text, const QDate& today);

// --- search ------------------------------------------------------------------------------

// The rows (in their order) where one of the keys holds a text containing
// the trimmed, lower-cased query; the list itself for an empty query.
QList<QJsonObject> applyCrmSearch(const QList<QJsonObject>& rows, const QString& query, const QStringList& keys);
// The rule for one row, the query already trimmed and lower-cased (not empty).
bool crmRowMatches(const QJsonObject& row, const QString& loweredQuery, const QStringList& keys);

// --- the list panel ------------------------------------------------------------------------

// What one painted row shows.
struct RowLook {
    QString initials;
    QColor accent;        // the initials square (at 14 %) and its letters
    QString title;
    QString titleBadge;   // after the title in the accent colour (a streak "12 max"); empty: none
    QString subtitle;
    QColor subtitleColor; // invalid: grey
    QStringList extraLines;
    QList<QColor> extraColors;  // one per extra line; invalid: grey
    QString chip;         // trailing chip; empty: none
    QColor chipColor;
    bool chat = false;    // a chat button before the chip
    QColor chatColor;
};

// The rows of a list: the row maps and how each one looks (computed when a
// row is first painted, then kept until the rows change).
class RowModel : public QAbstractListModel {
    Q_OBJECT
public:
    using LookFn = std::function<RowLook(const QJsonObject&)>;
    explicit RowModel(LookFn look, QObject* parent = nullptr);
    void setRows(QList<QJsonObject> rows);
    const QList<QJsonObject>& rows() const { return m_rows; }
    const RowLook& lookAt(int row) const;
    // The room the looks take (one slot per row, kept for no longer list).
    size_t lookSlots() const { return m_looks.capacity(); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    LookFn m_look;
    QList<QJsonObject> m_rows;
    mutable std::vector<std::optional<RowLook>> m_looks;
};

struct ListPanelOptions {
    QColor accent;
    QString objectName;  // the panel's name
    // What a screen reader calls the list of rows ("Clienti" unless set).
    QString listName;
    RowModel::LookFn look;
    std::function<void(const QJsonObject&)> onOpen;
    std::function<void(const QJsonObject&)> onChat;
    std::function<void(const QString&)> onSearch;  // each edit of the search bar
};

// The box: the search bar ("Cerca cliente…", with a clear glyph while it
// holds text), a hairline, then one of the spinner ("crmListSpinner"),
// the empty state ("crmListEmpty") or the rows ("crmListRows").
class ListPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxListHeight = 440;
    explicit ListPanel(ListPanelOptions options, QWidget* parent = nullptr);

    // Shows the state: loading wins over rows; no rows shows the empty state.
    void present(QList<QJsonObject> rows, bool loading, bool searchGlyph, const QString& emptyText);
    void setAccent(const QColor& accent);
    AppSearchField* searchField() const { return m_search; }
    QListView* listView() const { return m_list; }
    RowModel* model() const { return m_model; }
    QString emptyText() const;
    bool showsSpinner() const;
    bool showsEmpty() const;
    // The looks of the rows shown, in order (what a person reads).
    QList<RowLook> looks() const;
    // A tap on a row (index), as the list delivers it.
    void openRow(int row);
    void chatRow(int row);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void updateClear();
    void fitHeight();

    ListPanelOptions m_options;
    AppSearchField* m_search = nullptr;
    QWidget* m_clear = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_spinner = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyText = nullptr;
    QWidget* m_emptyGlyph = nullptr;
    QListView* m_list = nullptr;
    RowModel* m_model = nullptr;
};

// The yellow banner: a warning glyph, "Certificati da verificare" and the
// subtitle; the whole box runs onTap. Named "crmAttentionBanner".
QWidget* buildCrmAttentionBanner(const QString& subtitle, std::function<void()> onTap);

}  // namespace crm
