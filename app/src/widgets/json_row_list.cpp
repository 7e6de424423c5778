/*
 * Provides a flat list model over JSON objects, a list view set up for delegate-painted rows, and
 * a stack that switches between skeleton, empty state and list. The model hands the whole object
 * to the delegate through RowRole and offers plain text for display and accessibility.
 */
#include "widgets/json_row_list.h"

#include "config/client_colors.h"

#include <QAbstractItemDelegate>
#include <QListView>
#include <QVBoxLayout>

void JsonRowListModel::setRows(QList<QJsonObject> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void JsonRowListModel::insertTop(const QJsonObject& row) {
    // Announced before the row goes in, as Qt requires; unlike a reset, this lets views keep their
    // scroll position and state.
    beginInsertRows({}, 0, 0);
    m_rows.prepend(row);
    endInsertRows();
}

// A valid parent is a row, and rows have no children in a flat list.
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
    // The view takes ownership of neither model nor delegate; both must be kept alive by the
    // caller.
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->setFrameShape(QFrame::NoFrame);
    // The view measures one row and uses that size for all, so the delegate must give every row
    // the same height.
    view->setUniformItemSizes(true);
    // Lets the delegate see hover without a pressed button.
    view->setMouseTracking(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->viewport()->setAutoFillBackground(false);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    return view;
}

RowListBody::RowListBody(QWidget* skeleton, QWidget* empty, QListView* list, QWidget* parent)
    : QStackedWidget(parent), m_skeleton(skeleton), m_empty(empty), m_list(list) {
    addWidget(skeleton);
    addWidget(empty);
    addWidget(list);
}

void RowListBody::showFor(bool loading, bool noRows) {
    // Loading wins over emptiness, so the empty state doesn't flash before the first rows arrive.
    setCurrentWidget(loading ? m_skeleton : noRows ? m_empty : static_cast<QWidget*>(m_list));
}

QVBoxLayout* rowListPageColumn(QWidget* page) {
    // Without auto-fill a plain child widget would not paint the Window colour set below.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    page->setPalette(pal);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}
