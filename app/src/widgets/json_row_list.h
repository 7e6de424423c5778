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

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QString>

class QAbstractItemDelegate;
class QListView;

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
