#pragma once
// The lists of painted rows (notifications, conversations): a model over
// JSON rows and the plain list view that shows them through a delegate,
// with no frame, no selection, per-pixel scrolling and a transparent
// background. Only the rows in view are drawn.
//
// Usage:
//   class MyModel : public JsonRowListModel {
//       QString displayText(const QJsonObject& row) const override { return row["name"].toString(); }
//   };
//   QListView* view = paintedRowListView("myList", model, delegate);
//   auto* body = new RowListBody(notificationsShimmer(), emptyView, view);
//   body->showFor(loading, rows.isEmpty());

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QStackedWidget>

class QAbstractItemDelegate;
class QListView;
class QVBoxLayout;

class JsonRowListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The row itself, as a QJsonObject.
    static constexpr int RowRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<QJsonObject> rows);
    void insertTop(const QJsonObject& row);
    const QList<QJsonObject>& rows() const { return m_rows; }
    int rowCount(const QModelIndex& parent = {}) const override;
    // RowRole: the row; the display and accessible roles: displayText.
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    virtual QString displayText(const QJsonObject& row) const = 0;
    QList<QJsonObject> m_rows;
};

QListView* paintedRowListView(const QString& objectName, QAbstractItemModel* model, QAbstractItemDelegate* delegate);

// What such a list shows: its skeleton while loading, its empty view when
// there are no rows, else the list.
class RowListBody : public QStackedWidget {
    Q_OBJECT
public:
    RowListBody(QWidget* skeleton, QWidget* empty, QListView* list, QWidget* parent = nullptr);
    void showFor(bool loading, bool noRows);
    QWidget* skeleton() const { return m_skeleton; }
    QWidget* emptyView() const { return m_empty; }
    QListView* list() const { return m_list; }

private:
    QWidget* m_skeleton;
    QWidget* m_empty;
    QListView* m_list;
};

// Gives a list's page the page background and a column without margins or spacing.
QVBoxLayout* rowListPageColumn(QWidget* page);
