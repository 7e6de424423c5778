/*
 * Shows a filterable list of clients and turns a workout or split dropped on a row into a call to
 * onDropItem. The view's drag handlers keep the targeted row in m_dropRow, which the delegate
 * reads back to highlight it. A drop passes row and payload to the lambda set in the panel's
 * constructor, which finds the client in m_shown and the complete item in the trainer data. The
 * row number is a valid key because refresh() rebuilds m_shown and the model together, in the same
 * order.
 */
#include "screens/trainer/trainer_library_clients.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/trainer_data_providers.h"
#include "widgets/layout.h"
#include "widgets/library/library_table.h"
#include "widgets/library/library_table_view.h"
#include "widgets/search_field.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;
// Sits above Qt::UserRole, so the plan text can travel beside the name without clashing with Qt's
// own roles.
enum ClientRowRole { PlanRole = Qt::UserRole + 1 };

// Paints a row by hand, because its look depends on the view's drop row, which the style option
// doesn't carry. The view is also the delegate's parent, so m_view stays valid for the delegate's
// lifetime.
class ClientRowDelegate : public QStyledItemDelegate {
public:
    explicit ClientRowDelegate(TrainerLibraryClientsView* view) : QStyledItemDelegate(view), m_view(view) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {px(200), px(52)}; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(option.rect).adjusted(px(8), px(2), -px(8), -px(2));
        // The drop state is tested before hover, so a targeted row gets the outlined fill and not
        // the hover tint.
        const bool drop = m_view->dropRow() == index.row();
        if (drop) {
            QColor fill = AppColors::primary();
            fill.setAlphaF(0.10f);
            QColor border = AppColors::primary();
            border.setAlphaF(0.6f);
            p->setPen(QPen(border, 1));
            p->setBrush(fill);
            p->drawRoundedRect(r, px(10), px(10));
        } else if (option.state & QStyle::State_MouseOver) {
            p->setPen(Qt::NoPen);
            p->setBrush(ClientColors::fg(0.04));
            p->drawRoundedRect(r, px(10), px(10));
        }
        const QString name = index.data(Qt::DisplayRole).toString();
        const QRectF avatar(r.left() + px(8), r.center().y() - px(15), px(30), px(30));
        QColor a = AppColors::primary();
        a.setAlphaF(0.16f);
        p->setPen(Qt::NoPen);
        p->setBrush(a);
        p->drawEllipse(avatar);
        QFont initials = library_paint::font(11.5, 700);
        p->setFont(initials);
        p->setPen(AppColors::primary());
        QString letters;
        // Takes the first letter of at most two words: "one two three" gives "OT". Skipping empty
        // parts keeps double spaces from using up a word, and an empty name leaves the circle
        // blank.
        for (const QString& w : name.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 2)) letters += w.left(1).toUpper();
        p->drawText(avatar, Qt::AlignCenter, letters);
        const double x = avatar.right() + px(10);
        const QFont nameFont = library_paint::font(13, 600);
        p->setFont(nameFont);
        p->setPen(ClientColors::textPrimary());
        // The two text boxes stack without overlap: the name spans 7 to 26 and the plan 26 to 43,
        // within the 48 units left of a 52-unit row after the 2-unit insets.
        const QRectF nameBox(x, r.top() + px(7), r.right() - x - px(6), px(19));
        p->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, int(nameBox.width())));
        const QFont planFont = library_paint::font(11.5, 400);
        p->setFont(planFont);
        p->setPen(drop ? AppColors::primary() : ClientColors::textSecondary());
        // While the row is the target, the hint to release takes the place of the plan text; the
        // model is untouched, so the plan returns on the next repaint.
        const QString plan = drop ? AppLang::t(QStringLiteral("Rilascia per assegnare")) : index.data(PlanRole).toString();
        const QRectF planBox(x, r.top() + px(26), r.right() - x - px(6), px(17));
        p->drawText(planBox, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(planFont).elidedText(plan, Qt::ElideRight, int(planBox.width())));
        p->restore();
    }

private:
    TrainerLibraryClientsView* m_view;
};

// Folders can be dragged under the same payload format, so the type has to be checked; a drag with
// no payload is refused too.
bool isPlan(const std::optional<QJsonObject>& payload) {
    if (!payload) return false;
    const QString type = payload->value(L("type")).toString();
    return type == QLatin1String("workout") || type == QLatin1String("split");
}

}  // namespace

TrainerLibraryClientsView::TrainerLibraryClientsView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("libraryClientRows"));
    setAcceptDrops(true);
    // Drag events reach a scroll area through its viewport, so the viewport must accept drops as
    // well.
    viewport()->setAcceptDrops(true);
    // The delegate marks the whole row, so Qt's own insertion line is turned off.
    setDropIndicatorShown(false);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    setItemDelegate(new ClientRowDelegate(this));
}

// Refusing here ends the matter for this drag until it enters again, as Qt sends moves only after
// an accepted enter.
void TrainerLibraryClientsView::dragEnterEvent(QDragEnterEvent* e) {
    if (!isPlan(LibraryTableView::payloadOf(e->mimeData()))) {
        e->ignore();
        return;
    }
    // Entered anywhere: the moves decide per row.
    e->acceptProposedAction();
    const QModelIndex index = indexAt(e->position().toPoint());
    // -1 stands for no target, which is also the case over the empty space below the last row.
    m_dropRow = index.isValid() ? index.row() : -1;
    viewport()->update();
}

// Ignoring a move over empty space refuses only that position; later moves still arrive and can
// accept a row.
void TrainerLibraryClientsView::dragMoveEvent(QDragMoveEvent* e) {
    const QModelIndex index = indexAt(e->position().toPoint());
    const bool ok = index.isValid() && isPlan(LibraryTableView::payloadOf(e->mimeData()));
    const int row = ok ? index.row() : -1;
    // Moves arrive continuously, so the viewport is repainted only when the target changes.
    if (row != m_dropRow) {
        m_dropRow = row;
        viewport()->update();
    }
    if (ok) {
        // The drop is reported as a copy whatever action was proposed, so the drag's source
        // doesn't take it for a move out of the library.
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void TrainerLibraryClientsView::dragLeaveEvent(QDragLeaveEvent* e) {
    m_dropRow = -1;
    viewport()->update();
    e->accept();
}

// The base handler is not called, so the model stays as it is and the drop's only result is the
// onDrop call. The position and payload are checked again here, independently of the last move.
void TrainerLibraryClientsView::dropEvent(QDropEvent* e) {
    const QModelIndex index = indexAt(e->position().toPoint());
    const std::optional<QJsonObject> payload = LibraryTableView::payloadOf(e->mimeData());
    // The highlight is cleared before the callback and on refused drops too, so no row stays
    // marked.
    m_dropRow = -1;
    viewport()->update();
    if (!index.isValid() || !isPlan(payload)) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
    if (onDrop) onDrop(index.row(), *payload);
}

TrainerLibraryClients::TrainerLibraryClients(core::ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("libraryClients"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(12), 0, px(12), 0);
    column->setSpacing(px(8));
    auto* caption = ui::text(AppLang::t(QStringLiteral("Trascina un workout su un cliente per assegnarlo")),
                             ui::TextStyle::of(12, 500, ClientColors::textSecondary()), this);
    caption->setWordWrap(true);
    caption->setContentsMargins(px(8), 0, px(8), 0);
    column->addWidget(caption);
    m_search = new AppSearchField(AppLang::t(QStringLiteral("Cerca cliente...")), [this](const QString& t) {
        m_query = t;
        refresh();
    });
    m_search->setObjectName(QStringLiteral("libraryClientSearch"));
    column->addWidget(m_search);
    m_model = new QStandardItemModel(this);
    m_view = new TrainerLibraryClientsView(this);
    m_view->setModel(m_model);
    m_view->onDrop = [this](int row, QJsonObject payload) {
        // The row counts within the filtered list, so it indexes m_shown and not m_clients.
        if (row < 0 || row >= m_shown.size() || !onDropItem) return;
        const bool split = payload.value(L("type")).toString() == QLatin1String("split");
        const QString id = json::textOf(payload.value(L("id")));
        // The full map of the dropped item, from the trainer bundle.
        QJsonObject item = payload;
        const core::AsyncValue<TrainerProfile> data = m_container.read(trainerDataProvider);
        // The payload holds just a few fields, so the item with the same id replaces it. Without
        // loaded data or a matching id, the payload itself is passed on.
        if (data.hasValue())
            for (const QJsonObject& o : split ? data.value().splits : data.value().workouts)
                if (json::textOf(o.value(L("id"))) == id) item = o;
        onDropItem(m_shown[row], item, split);
    };
    column->addWidget(m_view, 1);
}

// The current search text stays in force for the new list.
void TrainerLibraryClients::setClients(const QList<TrainerClient>& clients) {
    m_clients = clients;
    refresh();
}

void TrainerLibraryClients::refresh() {
    m_shown.clear();
    // Both sides are lowercased and the query is trimmed, so " AN " finds "Joanna"; a query of
    // spaces alone shows the full list.
    const QString q = m_query.trimmed().toLower();
    for (const TrainerClient& c : m_clients)
        if (q.isEmpty() || c.name.toLower().contains(q)) m_shown.append(c);
    m_model->clear();
    for (const TrainerClient& c : m_shown) {
        auto* item = new QStandardItem(c.name);
        // An assigned split takes precedence over the plan field, which is used only when no split
        // is set.
        item->setData(c.assignedSplit.value_or(c.plan), PlanRole);
        m_model->appendRow(item);
    }
}
