/*
 * Shows the desk's check-in rows and turns a click or key press on a waiting row into one
 * callback. The model holds the rows, one entered flag for the whole list and the set of pending
 * ids, and derives each row's state from them. The delegate paints from that state, and activate()
 * tests the same state before it calls out, so what is drawn and what can be pressed agree. The
 * list itself does not mark a row as pending: the owner does so through setPending, which also
 * starts and stops the spinner's loop.
 */
#include "screens/desk/staff_check_in_list.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/app_glyph.h"
#include "models/desk_member.h"
#include "platform/crash_reporting.h"
#include "services/image_cache.h"
#include "utils/person_labels.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/client_record_kit.h"
#include "widgets/network_image.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QtMath>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr int kCheckInRow = 60;  // logical px: 10 + the 40 px button of the compact sheet + 10
// An exclusive limit: a window 599 logical px wide is compact, one of 600 is not.
constexpr int kCheckInCompactBelow = 600;
const QString kEntered = QStringLiteral("entered");
const QString kPending = QStringLiteral("pending");
const QString kWaiting = QStringLiteral("waiting");

QFont checkInFont(const QFont& base, double size, int weight) {
    QFont f = base;
    // At least 1, because QFont refuses a pixel size of zero or less.
    f.setPixelSize(std::max(1, px(size)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Paints the rows; asks for the photos of the rows it paints.
class CheckInRowDelegate : public QStyledItemDelegate {
public:
    // The list's view pointer is still null while this runs, so the constructor only stores its
    // arguments; the view is first asked for when rows are measured or painted.
    CheckInRowDelegate(CheckInList* list, AppLoop* spin) : QStyledItemDelegate(list), m_list(list), m_spin(spin) {}

    // As wide as the viewport: the rows never reach under the scroll bar.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {m_list->view()->viewport()->width(), px(kCheckInRow)};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QJsonObject row = index.data(JsonRowListModel::RowRole).toJsonObject();
        const QString state = index.data(CheckInListModel::StateRole).toString();
        // All positions below start from the cut rectangle, the same one clicked() uses, so the
        // button is painted where it can be hit.
        const QRect r = m_list->fitted(option.rect);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The rule above every row but the first, under the texts only.
        if (index.row() > 0) {
            // 68 is the text's left edge (20 margin + 36 photo + 12 gap) and 88 adds the right
            // margin of 20: at a scale of 1, a 400 px row gets a rule from 68 to 380.
            p->fillRect(QRectF(r.left() + px(68), r.top(), std::max(0, r.width() - px(88)), 1), ClientColors::fg(0.08));
        }
        if (option.state & QStyle::State_HasFocus && m_list->view()->hasFocus()) {
            p->fillRect(r, ClientColors::fg(0.04));
        }

        const QString name = index.data(Qt::DisplayRole).toString();
        // QRect::center() rounds down, hence the + 1: a row from 0 with height 60 has its centre
        // at 29, and 30 puts the circle from 12 to 48.
        const QRectF avatar(r.left() + px(20), r.center().y() + 1 - px(18), px(36), px(36));
        QPainterPath circle;
        circle.addEllipse(avatar);
        const std::optional<QImage> picture = pictureFor(row);
        if (picture && !picture->isNull()) {
            // A nested save, so that the round clip ends with the photo and does not cut the texts
            // and the button.
            p->save();
            p->setClipPath(circle);
            // The picture covers the circle and the excess is clipped: one of 200 x 100 is drawn
            // 72 x 36 in a 36 px circle, with 18 px lost on each side.
            const QSizeF scaled = QSizeF(picture->size()).scaled(avatar.size(), Qt::KeepAspectRatioByExpanding);
            p->drawImage(QRectF(avatar.center().x() - scaled.width() / 2, avatar.center().y() - scaled.height() / 2,
                                scaled.width(), scaled.height()),
                         *picture);
            p->restore();
        } else {
            // The initial stands in whenever there is no usable picture: no photo in the row, or
            // none at hand yet.
            QColor fill = AppColors::primary();
            fill.setAlphaF(0.15f);
            p->fillPath(circle, fill);
            const QString trimmed = name.trimmed();
            p->setFont(checkInFont(option.font, 15, 700));
            p->setPen(AppColors::primary());
            p->drawText(avatar, Qt::AlignCenter, trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper());
        }

        const bool compact = m_list->compact();
        const QRectF button = CheckInList::buttonRect(r, compact);
        const double left = avatar.right() + px(12);
        // Never negative, even in a list too narrow for the photo and the button; both texts are
        // elided to this width.
        const double width = std::max(0.0, button.left() - left - px(12));
        const QString subtitle = CheckInListModel::subtitleOf(row);
        const bool dayPass = !dayPassLabel(row).isEmpty();
        const QFont nameFont = checkInFont(option.font, 15, 600);
        const QFont lineFont = checkInFont(option.font, 12, 500);
        const QFontMetricsF nameMetrics(nameFont), lineMetrics(lineFont);
        // Name and subtitle are centred as one block; without a subtitle the name alone sits in
        // the middle of the row.
        const double textHeight = nameMetrics.height() + (subtitle.isEmpty() ? 0 : px(2) + lineMetrics.height());
        double y = r.center().y() + 1 - textHeight / 2;
        p->setFont(nameFont);
        p->setPen(ClientColors::textPrimary());
        p->drawText(QRectF(left, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    nameMetrics.elidedText(name, Qt::ElideRight, width));
        if (!subtitle.isEmpty()) {
            y += nameMetrics.height() + px(2);
            p->setFont(lineFont);
            p->setPen(dayPass ? QColor(0xF5, 0x9E, 0x0B) : record_kit::mutedText());
            p->drawText(QRectF(left, y, width, lineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        lineMetrics.elidedText(subtitle, Qt::ElideRight, width));
        }

        if (state == kEntered) {
            const double s = px(22);
            // Only the button's centre is used here: an entered row has the bare tick, without a
            // disc behind it.
            paintGlyph(*p, QRectF(button.center().x() - s / 2, button.center().y() - s / 2, s, s), AppIcons::tickCircle,
                       QColor(0x4A, 0xDE, 0x80));
        } else if (state == kPending) {
            QColor fill = AppColors::primary();
            fill.setAlphaF(0.5f);
            p->setPen(Qt::NoPen);
            p->setBrush(fill);
            p->drawEllipse(button);
            const double s = px(16);
            // The phase comes from the list's one loop, so the spinners of all pending rows turn
            // in step.
            paintKitSpinner(*p, QRectF(button.center().x() - s / 2, button.center().y() - s / 2, s, s), Qt::white, pxF(2),
                            m_spin->phase());
        } else {
            // State_MouseOver holds for the whole row, so the pointer's own position decides
            // whether the button is hovered. The eventFilter's MouseMove branch requests the
            // repaint that keeps this current.
            const bool hovered = (option.state & QStyle::State_MouseOver) &&
                                 button.contains(m_list->view()->viewport()->mapFromGlobal(QCursor::pos()));
            const QColor accent = AppColors::primary();
            p->setPen(Qt::NoPen);
            p->setBrush(hovered ? accent.darker(112) : accent);
            p->drawEllipse(button);
            const double s = px(18);
            paintGlyph(*p, QRectF(button.center().x() - s / 2, button.center().y() - s / 2, s, s), AppIcons::tickCircle,
                       Qt::white);
        }
        p->restore();
    }

private:
    // The cached picture of the row's photo; a first paint asks for it once.
    std::optional<QImage> pictureFor(const QJsonObject& row) const {
        const QJsonValue value = row.value(QLatin1StringView("profile_picture"));
        // A null, missing or empty photo address ends here, so nothing is requested for it.
        if (!value.isString() || value.toString().isEmpty()) return std::nullopt;
        return m_pictures.picture(value.toString(), NetImageSize::avatarSm, 36);
    }

    CheckInList* m_list;
    AppLoop* m_spin;
    // Mutable because the look-up runs inside the const paint().
    mutable PaintedPictures m_pictures;
};

}  // namespace

// Rows without an id all get the empty string, so the look-ups by id cannot tell them apart.
QString CheckInListModel::idOf(const QJsonObject& row) { return desk_member::id(row).value_or(QString()); }

QString CheckInListModel::subtitleOf(const QJsonObject& row) {
    QString subtitle = dayPassLabel(row);
    // Only the first letter is raised; the rest keeps its case, unlike with a title-case
    // conversion.
    if (!subtitle.isEmpty()) return subtitle.left(1).toUpper() + subtitle.mid(1);
    return desk_member::checkInSubtitle(row);
}

QString CheckInListModel::displayText(const QJsonObject& row) const {
    return desk_member::nameOrUsername(row, QStringLiteral("Cliente"));
}

void CheckInListModel::setEntered(bool entered) {
    if (m_entered == entered) return;
    m_entered = entered;
    // An empty list has no last row, and index(-1) would give the signal an invalid range.
    if (!m_rows.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void CheckInListModel::setPending(const QSet<QString>& ids) {
    // The new set is in place before any signal goes out, so a view that reads data() in response
    // gets the new state. Only rows whose membership changed are signalled: going from {a, b} to
    // {b, c} repaints a and c, not b.
    const QSet<QString> before = std::exchange(m_pending, ids);
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString id = idOf(m_rows.at(i));
        if (before.contains(id) != m_pending.contains(id)) Q_EMIT dataChanged(index(i), index(i));
    }
}

QVariant CheckInListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const QJsonObject& row = m_rows.at(index.row());
    // Entered is tested first and holds for the whole list, so it hides a pending id that is still
    // in the set.
    if (role == StateRole) return m_entered ? kEntered : m_pending.contains(idOf(row)) ? kPending : kWaiting;
    if (role == Qt::AccessibleTextRole) {
        QStringList parts{displayText(row)};
        if (const QString line = subtitleOf(row); !line.isEmpty()) parts << line;
        // The spoken state follows the same order as StateRole; change the two together, or a
        // screen reader will announce something other than what is painted.
        parts << (m_entered ? QStringLiteral("Entrato") : m_pending.contains(idOf(row)) ? QStringLiteral("Check-in in corso")
                                                                                        : QStringLiteral("Check-in"));
        return parts.join(QStringLiteral(", "));
    }
    return JsonRowListModel::data(index, role);
}

CheckInList::CheckInList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("checkInList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_model = new CheckInListModel(this);
    // Created before the delegate, which keeps the pointer and reads the phase from it.
    m_spin = new AppLoop(this, 900);
    m_view = paintedRowListView(QStringLiteral("checkInListView"), m_model, new CheckInRowDelegate(this, m_spin));
    m_view->setAccessibleName(QStringLiteral("Clienti"));
    // Mouse events of an item view arrive at its viewport and key presses at the view itself, so
    // both need the filter.
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    column->addWidget(m_view);
    QPointer<CheckInList> self(this);
    connect(m_spin, &AppLoop::tick, this, [self] {
        // Only the rows whose request runs are painted again.
        if (!self) return;
        const QList<QJsonObject>& rows = self->m_model->rows();
        for (int i = 0; i < rows.size(); ++i)
            if (self->m_model->isPending(CheckInListModel::idOf(rows.at(i))))
                self->m_view->viewport()->update(self->m_view->visualRect(self->m_model->index(i)));
    });
    // The loaded address is ignored: any successful load repaints the visible rows, whether or not
    // the picture belongs to one of them.
    connect(&NetImage::cache(), &ImageCache::loadFinished, this, [self](const QString&, bool ok, int) {
        if (self && ok) self->m_view->viewport()->update();
    });
}

CheckInList::~CheckInList() = default;

void CheckInList::setRows(QList<QJsonObject> rows, bool entered, const QSet<QString>& pending) {
    // State goes in before the rows, so the new rows are read with their own state from the first
    // paint.
    m_model->setEntered(entered);
    m_model->setPending(pending);
    m_model->setRows(std::move(rows));
    // Called again for the spinner, which must be decided from the new rows. The model's set is
    // already equal by now, so this signals no row a second time.
    setPending(pending);
}

void CheckInList::setPending(const QSet<QString>& pending) {
    m_model->setPending(pending);
    bool any = false;
    // Only listed rows count: a request whose row a search has removed does not keep the loop
    // running, and an entered list never needs it.
    if (!m_model->entered())
        for (const QJsonObject& r : m_model->rows()) any = any || pending.contains(CheckInListModel::idOf(r));
    if (any && !m_spin->isRunning()) m_spin->start();
    if (!any && m_spin->isRunning()) m_spin->stop();
}

const QList<QJsonObject>& CheckInList::rows() const { return m_model->rows(); }

QStringList CheckInList::ids() const {
    QStringList out;
    for (const QJsonObject& r : m_model->rows()) out << CheckInListModel::idOf(r);
    return out;
}

QStringList CheckInList::names() const {
    QStringList out;
    // Read through the model's display role, so these are the names as painted, not the raw
    // fields.
    for (int i = 0; i < m_model->rowCount(); ++i) out << m_model->index(i).data(Qt::DisplayRole).toString();
    return out;
}

QString CheckInList::stateOf(const QString& id) const {
    const QList<QJsonObject>& rows = m_model->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (CheckInListModel::idOf(rows.at(i)) == id) return m_model->index(i).data(CheckInListModel::StateRole).toString();
    return {};
}

QString CheckInList::subtitleOf(const QString& id) const {
    for (const QJsonObject& r : m_model->rows())
        if (CheckInListModel::idOf(r) == id) return CheckInListModel::subtitleOf(r);
    return {};
}

// Measured on the window, not on this widget: a narrow list inside a wide window still gets the
// smaller button.
bool CheckInList::compact() const { return WindowMetrics::logicalWidth(window()) < kCheckInCompactBelow; }

QRect CheckInList::rowRect(const QString& id) const {
    const QList<QJsonObject>& rows = m_model->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (CheckInListModel::idOf(rows.at(i)) == id) return fitted(m_view->visualRect(m_model->index(i)));
    return {};
}

QRect CheckInList::fitted(QRect row) const {
    // Only a row that reaches past the viewport is shortened: one of 400 px from 0 in a 388 px
    // viewport becomes 388, while one of 300 stays as it is.
    row.setWidth(std::min(row.width(), m_view->viewport()->width() - row.left()));
    return row;
}

QRectF CheckInList::buttonRect(const QRect& row, bool compact) {
    const double side = px(compact ? 40 : 36);
    // right() is the last pixel inside the row, hence the + 1. At a scale of 1, a 400 x 60 row at
    // the origin has its button at x 344, y 12 with side 36, or at x 340, y 10 with side 40 when
    // compact.
    return QRectF(row.right() + 1 - px(20) - side, row.center().y() + 1 - side / 2, side, side);
}

bool CheckInList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) clicked(e->position().toPoint());
    } else if (watched == m_view->viewport() && event->type() == QEvent::MouseMove) {
        // The button's hover look follows the pointer.
        const QModelIndex index = m_view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index.isValid()) m_view->viewport()->update(m_view->visualRect(index));
    } else if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            // With no current row the index is invalid, which activate() ignores; the key is still
            // consumed, so the view does not handle it as well.
            activate(m_view->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CheckInList::clicked(const QPoint& pos) {
    const QModelIndex index = m_view->indexAt(pos);
    if (!index.isValid()) return;
    // A click elsewhere on the row does not check anyone in; the view still receives the event for
    // its own handling.
    if (!buttonRect(fitted(m_view->visualRect(index)), compact()).contains(pos)) return;
    activate(index);
}

void CheckInList::activate(const QModelIndex& index) {
    // The one gate for mouse and keyboard: once the owner has marked the row pending, a second
    // press does nothing.
    if (!index.isValid() || index.data(CheckInListModel::StateRole).toString() != kWaiting) return;
    // A copy, so the row stays valid if the callback replaces the list's rows while it runs.
    const QJsonObject row = m_model->rows().value(index.row());
    if (onCheckIn) onCheckIn(row);
}
