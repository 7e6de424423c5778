#include "widgets/chat/chat_forward_picker.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "platform/haptics.h"
#include "services/image_cache.h"
#include "utils/chat_texts.h"
#include "utils/image_urls.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/network_image.h"
#include "widgets/search_field.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBoundaryFinder>

namespace {

QString forwardText(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

bool forwardIsGroup(const QJsonObject& m) { return m.value(QLatin1String("is_group")) == QJsonValue(true); }

QString forwardName(const QJsonObject& m) {
    const QJsonValue v = m.value(QLatin1String("other_user_name"));
    return v.isUndefined() || v.isNull() ? AppLang::t(QStringLiteral("Utente")) : json::textOf(v);
}

// The first character (grapheme) of the trimmed name in upper case, "?" for a blank name.
QString forwardInitial(const QJsonObject& m) {
    const QString name = forwardText(m, "other_user_name").trimmed();
    if (name.isEmpty()) return QStringLiteral("?");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

std::optional<QString> forwardPicture(const QJsonObject& m, bool medium) {
    const QString url = chat_texts::profilePictureUrl(m.value(QLatin1String("other_user_profile_picture")));
    if (url.isEmpty()) return std::nullopt;
    return medium ? avatarMd(url) : avatarSm(url);
}

// An avatar: the picture, else a group glyph or the name's initial on a faint disc.
void paintForwardAvatar(QPainter& p, const QRectF& box, const QJsonObject& m, bool medium, double glyph, double letter) {
    std::optional<QImage> picture;
    if (const std::optional<QString> url = forwardPicture(m, medium)) picture = NetImage::cache().image(*url);
    QPainterPath circle;
    circle.addEllipse(box);
    p.fillPath(circle, ClientColors::fg(0.08));
    if (picture && !picture->isNull()) {
        paintCircleCover(p, box, *picture);
        return;
    }
    if (forwardIsGroup(m)) {
        const double s = pxF(glyph);
        IconLibrary::paintTinted(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s),
                                 IconLibrary::setIconPath(QStringLiteral("people-fill")), ClientColors::fg(0.6));
        return;
    }
    p.setPen(ClientColors::fg(0.7));
    p.setFont(chat_look::font(letter, 700));
    p.drawText(box, Qt::AlignCenter, forwardInitial(m));
}

void paintTick(QPainter& p, const QRectF& box, const QColor& fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(box);
    const double s = box.width() * 0.62;
    IconLibrary::paintTinted(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s),
                             IconLibrary::setIconPath(QStringLiteral("check-lg")), Qt::white);
}

// A side action: a big filled or outlined button (one or two actions), or a round item (more).
class ForwardActionButton : public KitPressable {
public:
    ForwardActionButton(const ForwardAction& action, bool round, std::function<void()> onPressed)
        : m_action(action), m_round(round) {
        setObjectName(QStringLiteral("forwardAction"));
        setProperty("key", action.key);
        setToolTip(action.label);
        m_onPressed = std::move(onPressed);
        setSizePolicy(round ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (round)
            setFixedSize(px(88), px(96));
        else
            setFixedHeight(px(46));
        refreshLook();
    }
    QString label() const { return m_action.label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_round) {
            const QRectF disc((width() - pxF(52)) / 2, pxF(4), pxF(52), pxF(52));
            p.setPen(Qt::NoPen);
            p.setBrush(ClientColors::fg(isHovered() ? 0.1 : 0.06));
            p.drawEllipse(disc);
            const double s = pxF(22);
            IconLibrary::paintTinted(p, QRectF(disc.center().x() - s / 2, disc.center().y() - s / 2, s, s),
                                     IconLibrary::setIconPath(m_action.icon), ClientColors::textPrimary());
            p.setPen(ClientColors::textPrimary());
            p.setFont(chat_look::font(11.5));
            p.drawText(QRectF(0, disc.bottom() + pxF(6), width(), height() - disc.bottom() - pxF(6)),
                       Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_action.label);
            return;
        }
        QPainterPath path;
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        path.addRoundedRect(r, pxF(14), pxF(14));
        const QColor content = m_action.primary ? QColor(Qt::white) : ClientColors::textPrimary();
        if (m_action.primary) {
            p.fillPath(path, isHovered() ? AppColors::primary().lighter(108) : AppColors::primary());
        } else {
            if (isHovered()) p.fillPath(path, ClientColors::fg(0.04));
            p.setPen(QPen(AppBorder::controlColor(), std::max(1.0, pxF(AppBorder::width()))));
            p.drawPath(path);
        }
        const QFont font = chat_look::font(14, 700);
        const double s = pxF(18);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(m_action.label);
        const double total = s + pxF(8) + textWidth;
        const double x = (width() - total) / 2;
        IconLibrary::paintTinted(p, QRectF(x, (height() - s) / 2, s, s), IconLibrary::setIconPath(m_action.icon), content);
        p.setPen(content);
        p.setFont(font);
        p.drawText(QRectF(x + s + pxF(8), 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, m_action.label);
    }

private:
    ForwardAction m_action;
    bool m_round;
};

class ForwardDivider : public QWidget {
public:
    ForwardDivider() { setFixedHeight(std::max(1, px(1))); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), AppBorder::color());
    }
};

}  // namespace

// --- model and delegate ------------------------------------------------------------------

ForwardTargetModel::ForwardTargetModel(const QSet<QString>* selected, QObject* parent)
    : QAbstractListModel(parent), m_selected(selected) {}

void ForwardTargetModel::setRows(QList<QJsonObject> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ForwardTargetModel::selectionChanged() {
    if (!m_rows.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
}

int ForwardTargetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant ForwardTargetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const QJsonObject& m = m_rows.at(index.row());
    switch (role) {
    case TargetRole: return QVariant::fromValue(m);
    case KeyRole: return ForwardPickerSheet::targetKey(m);
    case SelectedRole: return m_selected && m_selected->contains(ForwardPickerSheet::targetKey(m));
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return forwardName(m);
    default: return {};
    }
}

void ForwardTargetModel::pictureArrived(const QString& url) {
    for (int i = 0; i < m_rows.size(); ++i) {
        if (forwardPicture(m_rows.at(i), false) == url || forwardPicture(m_rows.at(i), true) == url)
            Q_EMIT dataChanged(index(i), index(i));
    }
}

ForwardTargetDelegate::ForwardTargetDelegate(bool grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

QSize ForwardTargetDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    if (m_grid) return m_cell;
    return {option.rect.width(), px(60)};
}

void ForwardTargetDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QJsonObject m = index.data(ForwardTargetModel::TargetRole).value<QJsonObject>();
    const bool ticked = index.data(ForwardTargetModel::SelectedRole).toBool();
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (m_grid) {
        const double a = pxF(m_avatar);
        const QRectF ring(r.left() + (r.width() - a) / 2, r.top(), a, a);
        p->setPen(QPen(ticked ? AppColors::primary() : QColor(Qt::transparent), std::max(1.0, pxF(AppBorder::width() * 2))));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(ring.adjusted(1, 1, -1, -1));
        paintForwardAvatar(*p, ring.adjusted(pxF(3), pxF(3), -pxF(3), -pxF(3)), m, true, 26, 22);
        if (ticked) {
            const double b = pxF(22);
            paintTick(*p, QRectF(ring.right() - b - pxF(2), ring.bottom() - b - pxF(2), b, b), AppColors::primary());
        }
        const QFont font = chat_look::font(12.5, ticked ? 700 : 400);
        p->setFont(font);
        p->setPen(ticked ? AppColors::primary() : ClientColors::textPrimary());
        const QRectF nameBox(r.left(), ring.bottom() + pxF(6), r.width(), pxF(18));
        p->drawText(nameBox, Qt::AlignHCenter | Qt::AlignTop,
                    QFontMetrics(font).elidedText(forwardName(m), Qt::ElideRight, r.width()));
        p->restore();
        return;
    }
    const QRectF row = QRectF(r).adjusted(pxF(12), pxF(2), -pxF(12), -pxF(2));
    QPainterPath box;
    box.addRoundedRect(row, pxF(14), pxF(14));
    if (ticked) {
        QColor tint = AppColors::primary();
        tint.setAlphaF(0.08);
        p->fillPath(box, tint);
    } else if (option.state & QStyle::State_MouseOver) {
        p->fillPath(box, ClientColors::fg(0.04));
    }
    const double d = pxF(44);
    const QRectF avatar(row.left() + pxF(8), row.center().y() - d / 2, d, d);
    paintForwardAvatar(*p, avatar, m, false, 22, 17);
    const double mark = pxF(22);
    const QRectF markBox(row.right() - pxF(8) - mark, row.center().y() - mark / 2, mark, mark);
    if (ticked) {
        paintTick(*p, markBox, AppColors::primary());
    } else {
        p->setPen(QPen(ClientColors::fg(0.3), std::max(1.0, pxF(1.5))));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(markBox.adjusted(1, 1, -1, -1));
    }
    const QFont font = chat_look::font(15, 500);
    p->setFont(font);
    p->setPen(ClientColors::textPrimary());
    const double left = avatar.right() + pxF(12);
    const double width = std::max(0.0, markBox.left() - pxF(12) - left);
    p->drawText(QRectF(left, row.top(), width, row.height()), Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(font).elidedText(forwardName(m), Qt::ElideRight, int(width)));
    p->restore();
}

// --- the sheet ------------------------------------------------------------------------------

QString ForwardPickerSheet::targetKey(const QJsonObject& m) {
    if (forwardIsGroup(m)) {
        const QString id = forwardText(m, "id");
        return id.isEmpty() ? QString() : QStringLiteral("g:") + id;
    }
    return forwardText(m, "other_user_id");
}

QList<QJsonObject> ForwardPickerSheet::normalize(const std::optional<QJsonArray>& list, bool includeGroups) {
    QList<QJsonObject> out;
    if (!list) return out;
    QSet<QString> seen;
    for (const QJsonValue& v : *list) {
        if (!v.isObject()) continue;
        const QJsonObject m = v.toObject();
        if (forwardIsGroup(m) && !includeGroups) continue;
        const QString key = targetKey(m);
        if (key.isEmpty() || seen.contains(key)) continue;
        seen.insert(key);
        out.append(m);
    }
    return out;
}

QList<QJsonObject> ForwardPickerSheet::filter(const QList<QJsonObject>& targets, const QString& query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return targets;
    QList<QJsonObject> out;
    for (const QJsonObject& m : targets) {
        const QJsonValue name = m.value(QLatin1String("other_user_name"));
        if (name.isUndefined() || name.isNull()) continue;
        if (json::textOf(name).toLower().contains(q)) out.append(m);
    }
    return out;
}

ForwardPickerSheet::GridMetrics ForwardPickerSheet::gridMetrics(double w) {
    const int columns = std::clamp(int(std::floor((w - 24) / 104)), 3, 5);
    const double cell = (w - 24 - (columns - 1) * 6) / columns;
    const double avatar = std::clamp(cell - 8, 52.0, 78.0);
    return {columns, cell, avatar};
}

ForwardPickerSheet::ForwardPickerSheet(ForwardPickerSettings settings, std::function<void(const QJsonArray&)> onDone,
                                       QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings)), m_onDone(std::move(onDone)) {
    setObjectName(QStringLiteral("forwardPicker"));
    m_targets = normalize(m_settings.initial, m_settings.includeGroups);
    m_loading = m_targets.isEmpty();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, px(10), 0, px(12));
    column->setSpacing(0);
    auto* head = new QWidget();
    auto* hl = new QVBoxLayout(head);
    hl->setContentsMargins(px(20), 0, px(20), 0);
    hl->setSpacing(0);
    if (!m_settings.desktop) hl->addWidget(chat_sheet::sheetHandle());
    hl->addWidget(chat_sheet::sheetTitle(m_settings.title));
    m_search = new AppSearchField(AppLang::t(QStringLiteral("Cerca...")), [this](const QString& text) { setQuery(text); });
    m_search->setObjectName(QStringLiteral("forwardSearch"));
    hl->addWidget(m_search);
    hl->addSpacing(px(8));
    column->addWidget(head);

    m_body = new QStackedWidget();
    m_spinner = new QWidget();
    auto* sl = new QVBoxLayout(m_spinner);
    sl->addWidget(new KitSpinner(24, AppColors::primary(), 2), 0, Qt::AlignCenter);
    m_spinner->setObjectName(QStringLiteral("forwardSpinner"));
    m_empty = new QWidget();
    m_emptyLayout = new QVBoxLayout(m_empty);
    m_emptyLayout->setContentsMargins(0, 0, 0, 0);
    m_model = new ForwardTargetModel(&m_selected, this);
    m_delegate = new ForwardTargetDelegate(m_settings.grid, this);
    m_view = new QListView();
    m_view->setObjectName(QStringLiteral("forwardList"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalScrollBar()->setSingleStep(px(30));
    m_view->setAttribute(Qt::WA_TranslucentBackground);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setUniformItemSizes(true);
    if (m_settings.grid) {
        m_view->setViewMode(QListView::IconMode);
        m_view->setFlow(QListView::LeftToRight);
        m_view->setWrapping(true);
        m_view->setResizeMode(QListView::Adjust);
        m_view->setMovement(QListView::Static);
    }
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        toggle(index.data(ForwardTargetModel::KeyRole).toString());
    });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { prefetchVisible(); });
    m_pictures = connect(&NetImage::cache(), &ImageCache::loadFinished, this, [this](const QString& url, bool ok, int) {
        if (ok) m_model->pictureArrived(url);
    });
    // The grid keeps 12 px at the sides and 4 above and below.
    auto* listBox = new QWidget();
    auto* lb = new QVBoxLayout(listBox);
    lb->setContentsMargins(m_settings.grid ? px(12) : 0, m_settings.grid ? px(4) : 0, m_settings.grid ? px(12) : 0,
                           m_settings.grid ? px(4) : 0);
    lb->addWidget(m_view);
    m_listBox = listBox;
    for (QWidget* w : {m_spinner, m_empty, listBox}) m_body->addWidget(w);
    m_body->setMinimumHeight(px(380));
    column->addWidget(m_body, 1);

    m_bottom = new QWidget();
    auto* bl = new QVBoxLayout(m_bottom);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    m_divider = new ForwardDivider();
    bl->addWidget(m_divider);
    if (m_settings.grid && !m_settings.actions.isEmpty()) {
        m_actionsRow = new QWidget();
        m_actionsRow->setObjectName(QStringLiteral("forwardActions"));
        auto* ar = new QHBoxLayout(m_actionsRow);
        const bool round = m_settings.actions.size() > 2;
        ar->setContentsMargins(px(16), px(12), px(16), 0);
        ar->setSpacing(round ? 0 : px(10));
        if (round) ar->addStretch(1);
        for (const ForwardAction& a : m_settings.actions) {
            const QString key = a.key;
            ar->addWidget(new ForwardActionButton(a, round, [this, key] { chooseAction(key); }), round ? 0 : 1);
            if (round) ar->addStretch(1);
        }
        bl->addWidget(m_actionsRow);
    }
    m_sendBar = new QWidget();
    m_sendBar->setObjectName(QStringLiteral("forwardSendBar"));
    auto* sb = new QVBoxLayout(m_sendBar);
    sb->setContentsMargins(px(16), px(10), px(16), 0);
    sb->setSpacing(px(8));
    if (m_settings.grid) {
        m_note = new QLineEdit();
        m_note->setObjectName(QStringLiteral("forwardNote"));
        m_note->setPlaceholderText(AppLang::t(QStringLiteral("Scrivi un messaggio...")));
        m_note->setFrame(false);
        m_note->setFont(chat_look::font(14.5));
        m_note->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; padding: %2px 4px; }")
                                  .arg(ClientColors::textPrimary().name())
                                  .arg(px(6)));
        sb->addWidget(m_note);
    }
    m_send = new chat_sheet::FilledButton(QString(), [this] { send(); });
    m_send->setObjectName(QStringLiteral("forwardSend"));
    sb->addWidget(m_send);
    bl->addWidget(m_sendBar);
    column->addWidget(m_bottom);

    setMinimumWidth(px(320));
    refreshBody();
    refreshBottom();
    platform::runDetached(loadFresh());
}

ForwardPickerSheet::~ForwardPickerSheet() {
    if (m_pictures) disconnect(m_pictures);
}

QCoro::Task<void> ForwardPickerSheet::loadFresh() {
    if (!m_settings.loader) {
        m_loading = false;
        refreshBody();
        co_return;
    }
    QPointer<ForwardPickerSheet> self(this);
    // A copy in this frame: the loader's task may refer to its closure after the sheet is gone.
    const std::function<QCoro::Task<QJsonArray>()> loader = m_settings.loader;
    std::optional<QJsonArray> fresh;
    try {
        fresh = co_await loader();
    } catch (...) {
    }
    if (!self) co_return;
    m_loading = false;
    if (fresh) {
        m_targets = normalize(fresh, m_settings.includeGroups);
        QSet<QString> present;
        for (const QJsonObject& m : std::as_const(m_targets)) present.insert(targetKey(m));
        for (auto it = m_selected.begin(); it != m_selected.end();) {
            if (!present.contains(*it))
                it = m_selected.erase(it);
            else
                ++it;
        }
    } else {
        m_failed = m_targets.isEmpty();
    }
    refreshBody();
    refreshBottom();
    Q_EMIT targetsChanged();
}

QList<QJsonObject> ForwardPickerSheet::visibleTargets() const { return filter(m_targets, m_query); }

void ForwardPickerSheet::setQuery(const QString& text) {
    if (text == m_query) return;
    m_query = text;
    refreshBody();
}

void ForwardPickerSheet::toggle(const QString& key) {
    if (key.isEmpty()) return;
    Haptics::light();
    if (m_selected.contains(key))
        m_selected.remove(key);
    else
        m_selected.insert(key);
    m_model->selectionChanged();
    refreshBottom();
}

QString ForwardPickerSheet::emptyText() const { return m_body->currentWidget() == m_empty ? m_emptyText : QString(); }

void ForwardPickerSheet::refreshBody() {
    if (m_loading) {
        m_body->setCurrentWidget(m_spinner);
        return;
    }
    QList<QJsonObject> shown = visibleTargets();
    if (shown.isEmpty()) {
        const QString text = m_failed ? AppLang::t(QStringLiteral("Errore di caricamento"))
                             : !m_query.trimmed().isEmpty() ? AppLang::t(QStringLiteral("Nessun risultato"))
                                                            : AppLang::t(QStringLiteral("Nessuna conversazione"));
        if (text != m_emptyText || m_emptyLayout->count() == 0) {
            while (QLayoutItem* item = m_emptyLayout->takeAt(0)) {
                if (QWidget* w = item->widget()) w->deleteLater();
                delete item;
            }
            m_emptyText = text;
            m_emptyLayout->addWidget(chat_sheet::emptyState(text, m_failed ? QStringLiteral("exclamation-circle")
                                                                         : QStringLiteral("chat-dots")));
        }
        m_model->setRows({});
        m_body->setCurrentWidget(m_empty);
        return;
    }
    m_model->setRows(std::move(shown));
    m_body->setCurrentWidget(m_listBox);
    prefetchVisible();
}

bool ForwardPickerSheet::sendBarShown() const { return !m_sendBar->isHidden(); }

void ForwardPickerSheet::refreshBottom() {
    const int n = int(m_selected.size());
    if (m_settings.grid)
        m_send->setLabel(n == 1 ? AppLang::t(QStringLiteral("Invia"))
                                : AppLang::tArgs(QStringLiteral("Invia ({n})"), {{QStringLiteral("n"), n}}));
    else
        m_send->setLabel(n == 1 ? AppLang::t(QStringLiteral("Inoltra"))
                                : AppLang::tArgs(QStringLiteral("Inoltra ({n})"), {{QStringLiteral("n"), n}}));
    const bool withActions = m_actionsRow != nullptr;
    m_sendBar->setVisible(n > 0);
    if (m_actionsRow) m_actionsRow->setVisible(n == 0);
    m_divider->setVisible(withActions || n > 0);
    m_bottom->setVisible(withActions || n > 0);
}

void ForwardPickerSheet::send() {
    if (m_selected.isEmpty()) return;
    Haptics::light();
    QJsonArray out;
    for (const QJsonObject& m : std::as_const(m_targets))
        if (m_selected.contains(targetKey(m))) out.append(m);
    const QString note = m_note ? m_note->text().trimmed() : QString();
    if (!note.isEmpty()) out.append(QJsonObject{{QStringLiteral("__message__"), note}});
    if (m_onDone) m_onDone(out);
}

void ForwardPickerSheet::chooseAction(const QString& key) {
    if (m_onDone) m_onDone(QJsonArray{QJsonObject{{QStringLiteral("__action__"), key}}});
}

void ForwardPickerSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_settings.grid) return;
    const GridMetrics g = gridMetrics(double(width()) / pxF(1));
    m_delegate->setCell(QSize(int(pxF(g.cell)), int(pxF(g.avatar + 24))), int(g.avatar));
    m_view->setGridSize(QSize(int(pxF(g.cell + 6)), int(pxF(g.avatar + 24 + 10))));
    m_view->doItemsLayout();
}

void ForwardPickerSheet::prefetchVisible() {
    if (m_model->rows().isEmpty()) return;
    const QModelIndex first = m_view->indexAt(QPoint(px(20), px(10)));
    const int from = first.isValid() ? first.row() : 0;
    const int span = m_settings.grid ? 20 : 12;
    for (int i = from; i < std::min<int>(int(m_model->rows().size()), from + span); ++i) {
        const std::optional<QString> url = forwardPicture(m_model->rows().at(i), m_settings.grid);
        if (!url || NetImage::cache().image(*url)) continue;
        platform::runDetached([](QString u) -> QCoro::Task<void> {
            try {
                co_await NetImage::cache().load(u);
            } catch (...) {
            }
        }(*url));
    }
}

QCoro::Task<std::optional<QJsonArray>> showForwardPicker(QWidget* context, ForwardPickerSettings settings) {
    if (!context) co_return std::nullopt;
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.centerOnDesktop = true;
    options.shapeRadius = 24;
    SheetExtent extent;
    extent.initial = 0.72;
    extent.min = 0.4;
    extent.max = 0.72;
    options.extent = extent;
    settings.desktop = sheetShowsCentred(context, options);
    const std::function<QWidget*(const DialogRoute<QJsonArray>&)> build = [settings](const DialogRoute<QJsonArray>& route) {
        return new ForwardPickerSheet(settings, [route](const QJsonArray& result) { route.pop(result); });
    };
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    co_return co_await showAppBottomSheet<QJsonArray>(context, build, background, options);
}
