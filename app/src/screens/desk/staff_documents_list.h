#pragma once
// The rows of the documents desk, model/view: one list model of the current
// mode's rows and one view that paints them, as cards (the narrow layout's
// tiles) or as the lines of the wide table. Only the rows in view are
// painted; a keystroke replaces the model's rows and repaints what shows.
//
// The wide table frame (DocsTable) puts the header of four titles over the
// view, or the mode's empty icon and text when there are no rows. A click
// anywhere on a row reports it; rows are named by their texts for tests.

#include "models/staff_documents.h"

#include <QAbstractListModel>
#include <QJsonObject>
#include <QListView>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QStackedLayout;

namespace staff_docs {

// An expiry as read (the wide table's cell, the narrow card's line): a day written ISO ("2026-01-13") in
// the format in use ("13/01/2026"), any other text ("12 g rimasti") as it is.
QString expiryCellText(const QString& expiry);
// Its ink: the tone as it reads on the page (the warning yellow darkened in
// the light look).
QColor expiryInk(Tone tone);

}  // namespace staff_docs

class DocsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // The name shown (Qt::DisplayRole) and the row as JSON (RowRole).
    static constexpr int RowRole = Qt::UserRole + 1;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setRows(staff_docs::Mode mode, QList<QJsonObject> rows);
    const QList<QJsonObject>& rows() const { return m_rows; }
    staff_docs::Mode mode() const { return m_mode; }

private:
    staff_docs::Mode m_mode = staff_docs::Mode::documents;
    QList<QJsonObject> m_rows;
};

// The view of the rows: tiles (narrow) or table lines (wide).
class DocsListView : public QListView {
    Q_OBJECT
public:
    static constexpr double kTileHeight = 84;   // a card and the 8 px below it
    static constexpr double kLineHeight = 52;

    DocsListView(bool wide, QWidget* parent = nullptr);
    DocsListModel* rowsModel() const { return m_model; }
    bool wide() const { return m_wide; }
    // Grows to hold every row (the narrow page scrolls as a whole).
    void setFitsContent(bool fits);

    std::function<void(const QJsonObject&)> onRowClicked;

    // The texts a row shows, in order (for tests and for the accessible name).
    QStringList rowTexts(int row) const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    DocsListModel* m_model;
    bool m_wide;
    bool m_fits = false;
};

// The wide table: the header row of four titles (weights 4, 5, 3, 3) over
// the rows, or the empty icon and text.
class DocsTable : public QWidget {
    Q_OBJECT
public:
    explicit DocsTable(QWidget* parent = nullptr);
    void setContent(staff_docs::Mode mode, QList<QJsonObject> rows);
    DocsListView* view() const { return m_view; }
    bool showsEmpty() const;
    QString emptyText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* m_header;
    QList<QLabel*> m_titles;
    DocsListView* m_view;
    QWidget* m_empty;
    QLabel* m_emptyIcon;
    QLabel* m_emptyText;
    QStackedLayout* m_stack;
};

// The empty state of a mode (its icon and text), for both layouts.
struct DocsEmptyLook {
    QString icon;
    QString text;
};
DocsEmptyLook docsEmptyLook(staff_docs::Mode mode);
// The table's titles of a mode.
QStringList docsTableHeaders(staff_docs::Mode mode);
