#include "widgets/desk/desk_member_list.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/background_pool.h"
#include "core/json.h"
#include "icons/app_glyph.h"
#include "models/desk_member.h"
#include "platform/crash_reporting.h"
#include "services/image_cache.h"
#include "widgets/client_record_kit.h"
#include "widgets/focus_ring.h"
#include "widgets/painted_list_setup.h"
#include "widgets/network_image.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QtMath>
#include <QFontMetricsF>
#include <QFutureWatcher>
#include <QHash>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace {

constexpr int kMemberCard = 60;  // logical px: 10 + the 40 px avatar + 10
constexpr int kMemberGap = 8;
constexpr int kMemberIcon = 36;

QFont deskMemberFont(const QFont& base, double size, int weight) {
    QFont f = base;
    f.setPixelSize(std::max(1, px(size)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Per member: the name, the username and the e-mail, lower-cased. Pure work
// over the members' values (no text is shaped): it runs on a worker.
QStringList searchTextsOf(const QList<QJsonObject>& members) {
    QStringList texts;
    texts.reserve(members.size());
    for (const QJsonObject& m : members)
        texts.append((json::textOf(m.value(QLatin1StringView("name"))) + QLatin1Char('\n') +
                      json::textOf(m.value(QLatin1StringView("username"))) + QLatin1Char('\n') +
                      json::textOf(m.value(QLatin1StringView("email"))))
                         .toLower());
    return texts;
}

// Paints the cards; asks for the photos of the cards it paints.
class DeskMemberDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), DeskMemberList::rowHeight()};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QJsonObject member = index.data(JsonRowListModel::RowRole).toJsonObject();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(0, 0, 0, -px(kMemberGap));
        QPainterPath outline;
        outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), px(14), px(14));
        p->fillPath(outline, ClientColors::surface());
        p->setPen(QPen(ClientColors::fg(0.08), 1));
        p->drawPath(outline);

        const QString name = desk_member::nameOrUsername(member, QStringLiteral("?"));
        const std::optional<QString> photo = desk_member::photo(member);
        const bool hasPhoto = desk_member::hasPhotoText(photo);
        // The avatar: 36 px, 4 px below the top of its 40 px place; the dot at its top right.
        const QRectF place(card.left() + px(12), card.center().y() - px(20), px(40), px(40));
        const QRectF avatar(place.left(), place.top() + px(4), px(36), px(36));
        const std::optional<QImage> picture = hasPhoto ? pictureFor(photo) : std::nullopt;
        QPainterPath square;
        square.addRoundedRect(avatar, px(36 * 0.28), px(36 * 0.28));
        if (picture && !picture->isNull()) {
            p->save();
            p->setClipPath(square);
            const QSizeF scaled = QSizeF(picture->size()).scaled(avatar.size(), Qt::KeepAspectRatioByExpanding);
            p->drawImage(QRectF(avatar.center().x() - scaled.width() / 2, avatar.center().y() - scaled.height() / 2,
                                scaled.width(), scaled.height()),
                         *picture);
            p->restore();
        } else {
            QLinearGradient fill(avatar.topLeft(), avatar.bottomRight());
            QColor end = AppColors::primary();
            end.setAlphaF(0.6f);
            fill.setColorAt(0, AppColors::primary());
            fill.setColorAt(1, end);
            p->fillPath(square, fill);
            p->setFont(deskMemberFont(option.font, 36 * 0.4, 900));
            p->setPen(Qt::white);
            p->drawText(avatar, Qt::AlignCenter, desk_member::initialOf(name));
        }
        if (!hasPhoto) {
            const QRectF dot(place.left() + px(28), place.top(), px(12), px(12));
            p->setPen(QPen(ClientColors::background(), 2));
            p->setBrush(ClientColors::danger());
            p->drawEllipse(dot.adjusted(1, 1, -1, -1));
        }

        // The name and the e-mail, cut to the room left by the icons.
        const auto* list = qobject_cast<const DeskMemberList*>(parent());
        const bool withActions = !list || list->actionsShown();
        const QRectF actions = DeskMemberList::actionsRect(card);
        const QRectF chat = list ? list->chatRectOf(card) : DeskMemberList::chatRect(card);
        const double left = place.right() + px(12);
        const double width = std::max(0.0, chat.left() - left - px(8));
        const QString email = json::textOf(member.value(QLatin1StringView("email")));
        const QFont nameFont = deskMemberFont(option.font, 14.5, 700);
        const QFont mailFont = deskMemberFont(option.font, 12, 400);
        const QFontMetricsF nameMetrics(nameFont), mailMetrics(mailFont);
        const double textHeight = nameMetrics.height() + (email.isEmpty() ? 0 : px(2) + mailMetrics.height());
        double y = card.center().y() - textHeight / 2;
        p->setFont(nameFont);
        p->setPen(ClientColors::textPrimary());
        p->drawText(QRectF(left, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    nameMetrics.elidedText(name, Qt::ElideRight, width));
        if (!email.isEmpty()) {
            y += nameMetrics.height() + px(2);
            p->setFont(mailFont);
            p->setPen(record_kit::mutedText());
            p->drawText(QRectF(left, y, width, mailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        mailMetrics.elidedText(email, Qt::ElideRight, width));
        }
        paintIcon(p, AppIcons::message, chat);
        if (withActions) paintIcon(p, AppIcons::setting, actions);
        // The card Enter opens, while the keyboard works the list.
        if ((option.state & QStyle::State_HasFocus) && focus_ring::visible(option.widget))
            focus_ring::paint(*p, QRectF(card), px(14));
        p->restore();
    }

private:
    static void paintIcon(QPainter* p, const AppGlyph& glyph, const QRectF& box) {
        const double size = px(18);
        paintGlyph(*p, QRectF(box.center().x() - size / 2, box.center().y() - size / 2, size, size), glyph,
                   ClientColors::textSecondary());
    }

    // The cached picture of the photo; a first paint asks for it once.
    std::optional<QImage> pictureFor(const std::optional<QString>& photo) const {
        return m_pictures.picture(photo, NetImageSize::avatarSm, 36);
    }

    mutable PaintedPictures m_pictures;
};

}  // namespace

QString DeskMemberListModel::displayText(const QJsonObject& row) const {
    return desk_member::nameOrUsername(row, QStringLiteral("?"));
}

DeskMemberList::DeskMemberList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("deskMemberList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_model = new DeskMemberListModel(this);
    m_view = paintedRowListView(QStringLiteral("staffMemberListView"), m_model, new DeskMemberDelegate(this));
    m_view->setUniformItemSizes(true);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->viewport()->setCursor(Qt::PointingHandCursor);
    m_view->viewport()->installEventFilter(this);
    // From the keyboard: Tab reaches the list (its first card current), the
    // arrows move the current card and the page scrolls to it, Return, Enter
    // and Space open it (the kit's row opening), the menu key opens its actions.
    m_view->setAccessibleName(QStringLiteral("Clienti"));
    m_view->installEventFilter(this);
    painted_list::RowOpening opening;
    opening.open = [this](const QModelIndex& index) {
        if (index.row() < m_model->rows().size() && onOpen) onOpen(m_model->rows().at(index.row()));
    };
    opening.delegatePaintsRing = true;
    opening.clickTakesFocus = true;
    painted_list::openRows(m_view, std::move(opening));
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (focus_ring::visible(m_view)) showInPage(current);
            });
    column->addWidget(m_view);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QPointer<DeskMemberList> self(this);
    connect(&NetImage::cache(), &ImageCache::loadFinished, this, [self](const QString&, bool ok, int) {
        if (self && ok) self->m_view->viewport()->update();
    });
}

DeskMemberList::~DeskMemberList() = default;

void DeskMemberList::setActionsShown(bool shown) {
    if (m_actionsShown == shown) return;
    m_actionsShown = shown;
    m_view->viewport()->update();
}

int DeskMemberList::rowHeight() { return px(kMemberCard) + px(kMemberGap); }

void DeskMemberList::setMembers(QList<QJsonObject> members) {
    const bool same = members.size() == m_all.size() && members.constData() == m_all.constData();
    if (!same) {
        m_all = std::move(members);
        ++m_listGeneration;
        // A new list, not a cleared one: a cleared list keeps the old one's room.
        m_searchTexts = QStringList();
        // Thousands of members at a large gym: their search texts are made
        // on a worker, not in a turn of the UI thread at the sign-in, or at
        // once by the first search that needs them before the worker ends.
        // The worker reads its own copy of the list (the members' values are
        // shared, and only read, on both threads).
        if (!m_all.isEmpty()) makeSearchTextsAside();
    }
    refilter();
}

void DeskMemberList::makeSearchTextsAside() {
    const quint64 generation = m_listGeneration;
    auto* watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // A list given since, or let go, or searched meanwhile: nothing to keep.
        if (generation != m_listGeneration || m_searchTexts.size() == m_all.size()) return;
        QStringList texts = watcher->result();
        if (texts.size() == m_all.size()) m_searchTexts = std::move(texts);
    });
    watcher->setFuture(QtConcurrent::run(&core::backgroundPool(), searchTextsOf, m_all));
}

void DeskMemberList::makeSearchTexts() {
    if (m_searchTexts.size() == m_all.size()) return;
    ++m_searchTextsMadeHere;
    m_searchTexts = searchTextsOf(m_all);
}

void DeskMemberList::release() {
    m_all = QList<QJsonObject>();
    ++m_listGeneration;
    m_searchTexts = QStringList();
    refilter();
}

void DeskMemberList::setFilter(std::optional<QString> subscription, std::optional<QString> certificate, const QString& query) {
    m_subscription = std::move(subscription);
    m_certificate = std::move(certificate);
    m_query = query;
    refilter();
}

void DeskMemberList::refilter() {
    // The search rule of desk_member::matchesClientSearch over the texts made once.
    const bool searching = m_query.size() >= 2;
    const QString needle = m_query.toLower();
    const bool chips = m_subscription || m_certificate;
    if (searching) makeSearchTexts();
    QList<QJsonObject> shown;
    if (!searching && !chips) {
        shown = m_all;
    } else {
        for (qsizetype i = 0; i < m_all.size(); ++i) {
            if (searching && !m_searchTexts.at(i).contains(needle)) continue;
            if (chips && !desk_member::matchesChipFilters(m_all.at(i), m_subscription, m_certificate)) continue;
            shown.append(m_all.at(i));
        }
    }
    m_model->setRows(std::move(shown));
    setFixedHeight(int(m_model->rows().size()) * rowHeight());
    updateGeometry();
}

const QList<QJsonObject>& DeskMemberList::members() const { return m_model->rows(); }

QStringList DeskMemberList::ids() const {
    QStringList out;
    out.reserve(m_model->rows().size());
    for (const QJsonObject& m : m_model->rows()) out.append(desk_member::id(m).value_or(QString()));
    return out;
}

int DeskMemberList::withoutPhoto() const {
    int n = 0;
    for (const QJsonObject& m : m_model->rows())
        if (!desk_member::hasPhotoText(desk_member::photo(m))) ++n;
    return n;
}

QSize DeskMemberList::sizeHint() const { return {px(320), int(m_model->rows().size()) * rowHeight()}; }

QRect DeskMemberList::cardRect(const QString& id) const {
    const QList<QJsonObject>& rows = m_model->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (desk_member::id(rows.at(i)).value_or(QString()) == id)
            return m_view->visualRect(m_model->index(i)).adjusted(0, 0, 0, -px(kMemberGap));
    return {};
}

QRectF DeskMemberList::actionsRect(const QRect& card) {
    const double size = px(kMemberIcon);
    return QRectF(card.right() + 1 - px(10) - size, card.center().y() - size / 2, size, size);
}

QRectF DeskMemberList::chatRect(const QRect& card) {
    const QRectF actions = actionsRect(card);
    return actions.translated(-actions.width() - px(2), 0);
}

bool DeskMemberList::eventFilter(QObject* watched, QEvent* event) {
    // A click: no ring (the kit's row opening hides it), and the page stays where the card was clicked.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) clicked(e->position().toPoint());
    }
    // Reached from the keyboard (a card is current then): the page scrolls to it.
    if (watched == m_view && event->type() == QEvent::FocusIn && focus_ring::visible(m_view)) showInPage(m_view->currentIndex());
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const int key = e->key();
        const bool menu = key == Qt::Key_Menu || (key == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier);
        if (menu) {
            const QModelIndex current = m_view->currentIndex();
            if (current.isValid() && onActions && m_actionsShown) onActions(m_model->rows().value(current.row()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DeskMemberList::showInPage(const QModelIndex& index) {
    if (!index.isValid()) return;
    // The list is as tall as its cards: the page around it scrolls.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(this)) continue;
        const QRect card = m_view->visualRect(index);
        const QPoint centre = m_view->viewport()->mapTo(area->widget(), card.center());
        // Kept a quarter of the view away from the edges: the shell's bottom bar floats over the page's end.
        area->ensureVisible(centre.x(), centre.y(), 0, std::max(card.height() / 2 + px(kMemberGap), area->viewport()->height() / 4));
        return;
    }
}

void DeskMemberList::clicked(const QPoint& pos) {
    const QModelIndex index = m_view->indexAt(pos);
    if (!index.isValid()) return;
    const QRect card = m_view->visualRect(index).adjusted(0, 0, 0, -px(kMemberGap));
    if (!card.contains(pos)) return;  // the gap between two cards
    const QJsonObject member = m_model->rows().value(index.row());
    if (chatRectOf(card).contains(pos)) {
        if (onChat) onChat(member);
    } else if (m_actionsShown && actionsRect(card).contains(pos)) {
        if (onActions) onActions(member);
    } else if (onOpen) {
        onOpen(member);
    }
}
