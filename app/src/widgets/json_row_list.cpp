#include "widgets/json_row_list.h"

#include <QAbstractItemDelegate>
#include <QListView>

void JsonRowListModel::setRows(QList<QJsonObject> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void JsonRowListModel::insertTop(const QJsonObject& row) {
    beginInsertRows({}, 0, 0);
    m_rows.prepend(row);
    endInsertRows();
}

int JsonRowListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant JsonRowListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const QJsonObject& row = m_rows.at(index.row());
    if (role == RowRole) return QVariant::fromValue(row);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return displayText(row);
    return {};
}

QListView* paintedRowListView(const QString& objectName, QAbstractItemModel* model, QAbstractItemDelegate* delegate) {
    auto* view = new QListView();
    view->setObjectName(objectName);
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->setFrameShape(QFrame::NoFrame);
    view->setUniformItemSizes(true);
    view->setMouseTracking(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->viewport()->setAutoFillBackground(false);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    return view;
}
