#pragma once
// The desktop register of clients: a header of four titles with borders the
// staff member drags ("CLIENTE", "EMAIL", "STATO", "CERTIFICATO"), and one
// painted line per member (model/view: a search keystroke over thousands of
// members re-filters indexes and repaints the visible lines only). Each line
// has the avatar and name, the e-mail, the subscription badge, the
// certificate text, and two actions: quick check-in (disabled with "Check-in
// già fatto oggi" for members already in, busy while its request runs) and
// message. A click elsewhere on the line opens the member.
//
// The column weights come from "staff_clients_column_weights" (defaults 4, 5,
// 2, 3 when absent or unsound) and are written once, when a drag ends.

#include "models/desk_register.h"

#include <QAbstractListModel>
#include <array>
#include <QFont>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace core {
class Prefs;
}
class QFontMetrics;
class QListView;
class QStackedLayout;
class DeskClientTableHeader;

class DeskClientModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setRows(QList<desk_register::Row> rows);
    void setShown(QList<int> shown);
    // Marks the member of row `index` (of rows()) as checked in today; the
    // one line showing it is drawn again.
    void markCheckedIn(int index);
    // Marks every row whose member id is in `ids` and not yet marked; only
    // the lines that change are drawn again.
    void markCheckedIn(const QSet<QString>& ids);
    const desk_register::Row* rowAt(int line) const;
    const QList<desk_register::Row>& rows() const { return m_rows; }
    // Counts the lists set, so that what is kept per row knows when it is stale.
    int generation() const { return m_generation; }
    // How many times rows were looked up to be marked by member ids.
    int markingsByIds() const { return m_markingsByIds; }

private:
    QList<desk_register::Row> m_rows;
    int m_generation = 0;
    int m_markingsByIds = 0;
    QList<int> m_shown;
};

class DeskClientTable : public QWidget {
    Q_OBJECT
public:
    explicit DeskClientTable(std::shared_ptr<core::Prefs> prefs, QWidget* parent = nullptr);
    ~DeskClientTable() override;

    // What the columns' widths are measured over: the rows' badge labels and
    // certificate texts, each once, and their addresses up to the "@", each
    // once. Made from the rows alone (a worker thread may make them).
    struct RowTexts {
        QStringList badgeLabels, certLabels, mailNames;
    };
    static RowTexts rowTextsOf(const QList<desk_register::Row>& rows);
    void setRows(QList<desk_register::Row> rows);
    void setRows(QList<desk_register::Row> rows, RowTexts texts);
    // A turnstile check-in frame: the row of the member it names shows the
    // check-in (nothing else is read or built again). False when no one row
    // is that member's (the caller reads the list again).
    bool showCheckin(const QJsonObject& frame);
    // Whether the frame names someone listed (one row or several of one name).
    bool listsAnyoneOf(const QJsonObject& frame) const;
    // Today's check-ins by member id: their rows show the check-in.
    void showCheckins(const QSet<QString>& memberIds);
    void setFilter(std::optional<QString> filter, const QString& query);
    void setPending(const QSet<QString>& ids);
    bool isPending(const QString& id) const { return m_pending.contains(id); }

    // A line clicked, or the current line opened with Enter.
    std::function<void(const QJsonObject&)> onRowClicked;
    std::function<void(const QJsonObject&)> onCheckIn;
    std::function<void(const QJsonObject&)> onMessage;

    const desk_register::ColumnWeights& weights() const { return m_weights; }
    // The four columns' widths: the weights' shares of what the line leaves,
    // CLIENTE never under the 70 px a drag leaves a column, every column as
    // wide as its title where the line holds the four titles, and STATO as
    // wide as its widest whole badge as far as the others have room beyond
    // their needs (the badges' short forms count as a title), CERTIFICATO
    // then as wide as its widest whole text; EMAIL 0 while it is hidden.
    std::array<double, 4> columnWidths() const;
    // Whether the EMAIL column shows: only where it can show each address's
    // name before the "@" (up to 160 px of it) beside what the other cells
    // need; else it gives its room to the others and the address stays in
    // the line's tooltip and accessible description (and the member's record).
    bool emailShown() const;
    // The header's font, and the title it shows over column i now: the
    // whole one, "CERT." where the line cannot hold the whole titles side
    // by side with room for the badges' and certificates' short forms (cut
    // with "…" only where not even those fit); EMAIL hidden shows none.
    QFont headerFont() const;
    QString shownTitle(int column) const;
    int shownCount() const;
    // The register's first lines (the first rows it is given) are drawn in
    // two paints: the upper half of the view on the first paint that draws
    // lines, the rest on a turn of its own after it (all of a window's lines
    // shaped and drawn for the first time in one paint, with the desk
    // around them, went over a frame at the large gym). The delegate asks
    // for each line it would draw; later paints draw every line.
    bool drawsLineNow(const QRect& line);
    // How many lines the register has drawn so far (over all its paints).
    int linesDrawn() const { return m_linesDrawn; }
    QListView* view() const { return m_view; }
    DeskClientModel* model() const { return m_model; }
    // One drag step on the border after column i, and the drag's end (what the handles call).
    bool dragBorder(int column, double dx);
    void endDrag();

    // What the CLIENTE cell of a column that wide shows of a name: the whole
    // name when it fits, else the first name with the initials of the others
    // ("Giulia B."), else the first name alone, else its initial and the
    // surname ("F. Ricci"), else the surname. The initial squares show (on
    // every line) only where they leave the text a column's least width.
    struct NameCell {
        bool square = true;
        QString text;
    };
    static NameCell nameCell(const QString& name, const QFontMetrics& metrics, double columnWidth);
    // The font of the names and what line `line` shows now.
    QFont nameFont() const;
    NameCell shownName(int line) const;

    // What a STATO badge of a column that wide shows of its label: the
    // whole label beside its dot when it fits, else without the dot, else
    // its short form ("In scad." for "In scadenza") with the dot or
    // without, else its first letters with a point; never an ellipsis.
    struct BadgeCell {
        bool dot = true;
        QString text;
    };
    static BadgeCell badgeCell(const QString& label, const QFontMetrics& metrics, double columnWidth);
    // A known label's short form (empty: none).
    static QString badgeShortForm(const QString& label);
    // How much wider than its text a pill is, with or without the dot.
    static double badgePad(bool dot);
    // The font of the badges and what the badge of line `line` shows now.
    QFont badgeFont() const;
    BadgeCell shownBadge(int line) const;

    // What a CERTIFICATO cell of a column that wide shows of its text: the
    // whole text when it fits, else its short form ("Valido" for "Cert.
    // valido", "Da verif." for "Da verificare"); never a fragment with "…".
    static QString certCell(const QString& label, const QFontMetrics& metrics, double columnWidth);
    // A known certificate text's short form (empty: none).
    static QString certShortForm(const QString& label);
    // The font of the certificate texts and what line `line` shows now.
    QFont certFont() const;
    QString shownCert(int line) const;
    // The font of the addresses and what line `line` shows of its address
    // now (cut to the column with "…"; empty while EMAIL is hidden).
    QFont emailFont() const;
    QString shownEmail(int line) const;

    // Where a line's actions sit in a line of that width (view coordinates of the line).
    static QRectF checkInRect(const QRect& line);
    static QRectF messageRect(const QRect& line);
    // The tooltip of what sits at pos (viewport coordinates): "Check-in rapido",
    // "Check-in già fatto oggi" or "Messaggio"; elsewhere on a line, its
    // address while EMAIL is hidden; else empty.
    QString toolTipAt(const QPoint& pos) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The columns' widths with EMAIL or without it (0 wide, its gap given
    // to the others), the titles they show, and whether every cell has the
    // room it needs.
    struct Layout {
        std::array<double, 4> w{};
        bool shortTitles = false;
        bool email = true;
        bool fits = true;
    };
    Layout layout() const;
    Layout layoutWith(bool email) const;
    // What each column needs over shares that wide: its title, STATO and
    // CERTIFICATO their short forms, EMAIL a useful part of the addresses,
    // CLIENTE at least its least width.
    std::array<double, 4> needs(const std::array<double, 4>& shares, bool shortTitles, bool email) const;
    // The widest pill of the rows' badges without the dot: their whole
    // labels, or their short forms (the whole label where it has none).
    double widestBadge(bool shortForms) const;
    // The widest certificate text (or short form) of the rows.
    double widestCert(bool shortForms) const;
    // The width that shows every row's address up to its "@" (at most 160 px).
    double usefulEmail() const;
    void refreshShown();
    void clicked(const QPoint& pos);
    void openCurrent();

    std::shared_ptr<core::Prefs> m_prefs;
    desk_register::ColumnWeights m_weights;
    std::optional<QString> m_filter;
    QString m_query;
    QSet<QString> m_pending;
    QStringList m_badgeLabels;  // the rows' badge labels, each once
    QStringList m_certLabels;   // the rows' certificate texts, each once
    QStringList m_mailNames;    // the rows' addresses up to their "@", each once
    mutable std::optional<std::pair<QFont, double>> m_usefulEmail;  // for that font
    // What the layout was worked out for, and that layout.
    struct LayoutKey {
        int width = 0;
        double scale = 0;
        std::array<double, 4> weights{};
        QFont font, viewFont;
        quint64 rows = 0;
        bool operator==(const LayoutKey&) const = default;
    };
    quint64 m_rowsGeneration = 0;  // counts setRows
    // The first rows' paint in two halves: given rows once, the lower half
    // held until the turn after the first paint that draws lines.
    bool m_hadRows = false;
    bool m_lowerLinesHeld = false;
    bool m_lowerLinesQueued = false;
    int m_linesDrawn = 0;
    mutable std::optional<std::pair<LayoutKey, Layout>> m_layoutCache;
    DeskClientModel* m_model = nullptr;
    QListView* m_view = nullptr;
    DeskClientTableHeader* m_header = nullptr;
    QWidget* m_empty = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_tablePage = nullptr;
};
