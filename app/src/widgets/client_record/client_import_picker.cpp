/*
 * Shows the previewed rows of a client file in two panes, the file's people and the chosen ones,
 * and turns the ticks into the selection the import sends. The choice is a set of positions in the
 * preview, separate from what search and filters show, so a hidden person stays chosen. State
 * changes end in refresh(), which recomputes the visible positions, resets both list models and
 * updates the labels and buttons; filter changes rebuild the chips first. The models read the
 * preview and the set in place, so both must outlive them. Confirming may pass through the plans
 * step before the done callback gets the result.
 */
#include "widgets/client_record/client_import_picker.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/http_client.h"
#include "core/provider_container.h"
#include "config/api_config.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/client_import_plans_step.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"
#include "utils/date_format_pref.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace ci = client_import;

namespace {

// The Italian literal is the lookup key, so rewording it also changes which translation is found.
QString pickerT(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// An unset date gives an empty text instead of a formatted invalid date.
QString pickerDay(const std::optional<QDateTime>& d) { return d ? formatDisplayDate(d->date()) : QString(); }

// Why a person cannot be ticked; empty when they can.
QString faultText(ci::RowFault fault) {
    switch (fault) {
    case ci::RowFault::unreadable: return pickerT("riga del file illeggibile");
    case ci::RowFault::repeated: return pickerT("riga del file ripetuta");
    case ci::RowFault::none: break;
    }
    return QString();
}

}  // namespace

// The rows of one pane: indexes into the preview's rows.
class ImportRowsModel : public QAbstractListModel {
public:
    // positionRole: the person's position in the preview, the key of a choice.
    enum Role { positionRole = Qt::UserRole + 1, lineRole, chosenRole, expiredRole, existingRole, noteRole, faultRole };
    // The preview is kept by reference and not copied, so it must outlive the model.
    ImportRowsModel(const ci::ImportPreview& preview, bool chosenPane, QObject* parent)
        : QAbstractListModel(parent), m_preview(preview), m_chosen(chosenPane) {}

    // Takes over a new list of positions and a pointer to the picker's set of choices. The set is
    // read live and no change signal is sent for single rows, so a change of the set must be
    // followed by a reset for the lists to repaint correctly.
    void reset(QList<int> indexes, const QSet<int>* selected, const QDateTime& now, bool completeExisting) {
        beginResetModel();
        m_indexes = std::move(indexes);
        m_selected = selected;
        m_now = now;
        m_complete = completeExisting;
        endResetModel();
    }
    // A list has no children, so a valid parent has zero rows, as Qt expects of a flat model.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_indexes.size()); }
    const ci::ImportRow& at(int i) const { return m_preview.rows.at(m_indexes.at(i)); }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_indexes.size()) return {};
        // The view's row number and the person's position differ as soon as a filter hides
        // someone. With positions 4 and 7 shown, view row 1 stands for position 7.
        const int position = m_indexes.at(index.row());
        const ci::ImportRow& r = m_preview.rows.at(position);
        // Without a plan in the file no row counts as expired, whatever the row itself holds.
        const bool expired = m_preview.fileHasPlan && ci::subExpired(r, m_now);
        switch (role) {
        case Qt::DisplayRole: return r.displayName;
        case positionRole: return position;
        // The set is null until the first reset, which reads as nobody chosen.
        case chosenRole: return m_selected && m_selected->contains(position);
        case faultRole: return faultText(r.rowFault);
        case expiredRole: return expired;
        case existingRole: return r.existing;
        // The chosen pane has lower rows with a single line of text, so it gets no second line.
        case lineRole: return m_chosen ? QString() : secondLine(r, expired);
        case noteRole:
            // The note tells what the import will do with someone already in the app. With
            // completion off it is "salta"; with it on, "completa" when there is something to add
            // and "già a posto" when there is not. New people get no note.
            if (!r.existing) return QString();
            if (!m_complete) return pickerT("salta");
            return r.adds.isEmpty() ? pickerT("già a posto") : pickerT("completa");
        default: return {};
        }
    }

private:
    // Joins the facts the file has, in a fixed order: what would be added, status, certificate,
    // plan, expiry, last access. A new active person with a valid certificate in a file without
    // plans or accesses reads "Attivo · cert. valido".
    QString secondLine(const ci::ImportRow& r, bool expired) const {
        QStringList parts;
        if (r.existing) {
            if (r.adds.isEmpty()) {
                parts << pickerT("niente da aggiungere");
            } else {
                QStringList adds;
                for (const QString& a : r.adds) adds << AppLang::t(a);
                parts << AppLang::tArgs(QStringLiteral("da aggiungere: {a}"), {{"a", adds.join(QStringLiteral(", "))}});
            }
        }
        // When the file has no status of its own, the status is left out for an expired
        // subscription, so that "Attivo" does not stand beside "scaduto il".
        if (!r.status.isEmpty() && (m_preview.fileHasStatus || !expired)) {
            if (r.status == QLatin1String("Active")) parts << pickerT("Attivo");
            else if (r.status == QLatin1String("Inactive")) parts << pickerT("Non attivo");
            else parts << r.status;
        }
        if (m_preview.fileHasCert) {
            const QString s = ci::certState(r, m_now);
            // Any state other than "valid" and "expired" counts as no certificate.
            parts << (s == QLatin1String("valid") ? pickerT("cert. valido")
                      : s == QLatin1String("expired") ? pickerT("cert. scaduto")
                                                      : pickerT("senza cert."));
        }
        if (m_preview.fileHasPlan && !r.planName.isEmpty()) parts << r.planName;
        if (m_preview.fileHasPlan && r.expiry)
            parts << AppLang::tArgs(expired ? QStringLiteral("scaduto il {d}") : QStringLiteral("scade il {d}"), {{"d", pickerDay(r.expiry)}});
        if (m_preview.fileHasLastSeen && r.lastSeen)
            parts << AppLang::tArgs(QStringLiteral("ultimo accesso {d}"), {{"d", pickerDay(r.lastSeen)}});
        return parts.join(QStringLiteral(" · "));
    }

    const ci::ImportPreview& m_preview;
    bool m_chosen;
    QList<int> m_indexes;
    // Belongs to the picker; the model reads it and does not change it.
    const QSet<int>* m_selected = nullptr;
    // One instant for the whole list, set at the reset, so a row cannot turn expired between two
    // paints.
    QDateTime m_now;
    bool m_complete = true;
};

namespace {

// Paints a file row (tick box, name, pills, second line) or a chosen row
// (name, note, a remove mark at the right).
class ImportRowDelegate : public QStyledItemDelegate {
public:
    ImportRowDelegate(bool chosenPane, QObject* parent) : QStyledItemDelegate(parent), m_chosen(chosenPane) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The height depends on the pane and not on the row. The lists are set to uniform item
        // sizes and measure one row for all, so a height that varied by content would misplace the
        // others.
        return QSize(100, int(px(m_chosen ? 36 : 52)));
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The view uses one painter for many rows; save and the closing restore keep pens, brushes
        // and fonts from leaking into the next row.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = option.rect;
        if (option.state & QStyle::State_MouseOver) p->fillRect(r, ClientColors::elevated());
        const QColor accent = AppColors::primary();
        const QColor red = QColor::fromRgba(0xFFEF4444);
        double x = r.left() + px(10);
        const bool chosen = index.data(ImportRowsModel::chosenRole).toBool();
        const bool expired = index.data(ImportRowsModel::expiredRole).toBool();
        const bool existing = index.data(ImportRowsModel::existingRole).toBool();
        const QString fault = index.data(ImportRowsModel::faultRole).toString();
        QFont nameFont = ui::TextStyle::of(13, 600).font();
        QFont smallFont = ui::TextStyle::of(11.5, 400).font();
        if (!m_chosen) {
            const QRectF box(x, r.top() + px(10), px(18), px(18));
            // A person who cannot be ticked gets a dashed box.
            QPen boxPen(chosen ? accent : ClientColors::textTertiary(), px(1.5));
            if (!fault.isEmpty()) boxPen.setStyle(Qt::DashLine);
            p->setPen(boxPen);
            p->setBrush(chosen ? accent : QColor(Qt::transparent));
            p->drawRoundedRect(box, px(4), px(4));
            if (chosen) {
                p->setPen(QPen(Qt::white, px(2)));
                // The tick is two strokes inside the box. At a scale of 1, in an 18 px box, it
                // runs from (4, 9) down to (7.5, 13) and up to (14, 5).
                p->drawLine(QPointF(box.left() + px(4), box.center().y()), QPointF(box.left() + px(7.5), box.bottom() - px(5)));
                p->drawLine(QPointF(box.left() + px(7.5), box.bottom() - px(5)), QPointF(box.right() - px(4), box.top() + px(5)));
            }
            // The 18 px of the box plus a gap of 12, so names start at the same x whether ticked
            // or not.
            x += px(30);
        }
        // The pills after the name, and the room they leave it: the name is cut
        // first, then a pill that would run into the remove cross is left out.
        QList<QPair<QString, QColor>> pills;
        if (m_chosen) {
            if (expired) pills.append({pickerT("scaduto"), red});
            const QString note = index.data(ImportRowsModel::noteRole).toString();
            // The colour is chosen by comparing the translated words, so this text must stay the
            // same as the one the model gives for "completa".
            if (!note.isEmpty()) pills.append({note, note == pickerT("completa") ? accent : ClientColors::textSecondary()});
        } else {
            if (!fault.isEmpty()) pills.append({fault, red});
            if (expired) pills.append({pickerT("abbonamento scaduto"), red});
            if (existing) pills.append({pickerT("già presente"), accent});
        }
        const QFont pillFont = ui::TextStyle::of(10, 700).font();
        const QFontMetricsF pillMetrics(pillFont);
        // Adds up the full room for the pills: for each its text, 12 px of padding and a 6 px gap.
        double pillsWidth = 0;
        for (const auto& pl : pills) pillsWidth += pillMetrics.horizontalAdvance(pl.first) + px(12) + px(6);
        // In the chosen pane 30 px stay free for the cross, which lies between 12 and 20 px from
        // the right edge.
        const double rightLimit = r.right() - (m_chosen ? px(30) : px(10));
        p->setFont(nameFont);
        p->setPen(ClientColors::textPrimary());
        const QString name = index.data(Qt::DisplayRole).toString();
        // At a scale of 1, take a 400 px file row from x 0 with one pill whose text is 60 px wide.
        // x is 40, the limit 390 and the pill needs 78, so the room is 390 - 40 - 8 - 78 = 264. A
        // 250 px name is then cut to 220, which is 55 % of the row. The floor of 48 px keeps the
        // start of a name readable beside wide pills.
        const double nameRoom = std::max<double>(px(48), rightLimit - x - px(8) - pillsWidth);
        const double nameW = std::min<double>({double(p->fontMetrics().horizontalAdvance(name)), r.width() * 0.55, nameRoom});
        const double top = r.top() + (m_chosen ? px(8) : px(7));
        // The extra pixel keeps a name that fits exactly from being shortened by rounding.
        p->drawText(QRectF(x, top, nameW + 1, px(20)), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(name, Qt::ElideRight, int(nameW + 1)));
        // The x at which the next pill starts. In the example above it is 40 + 220 + 8 = 268; the
        // 72 px pill ends at 340, inside the limit.
        double px2 = x + nameW + px(8);
        for (const auto& pl : pills) {
            const double w = pillMetrics.horizontalAdvance(pl.first) + px(12);
            // Leaves the loop, so the pills after this one are dropped too, even a shorter one.
            // The order in which they were appended is therefore their order of importance.
            if (px2 + w > rightLimit) break;
            p->setFont(pillFont);
            QColor fill = pl.second;
            // The background is the pill's own text colour at 15 %, so a pill needs just one
            // colour in the list.
            fill.setAlphaF(0.15f);
            p->setPen(Qt::NoPen);
            p->setBrush(fill);
            p->drawRoundedRect(QRectF(px2, top + px(2), w, px(16)), px(8), px(8));
            p->setPen(pl.second);
            p->drawText(QRectF(px2, top + px(2), w, px(16)), Qt::AlignCenter, pl.first);
            px2 += w + px(6);
        }
        if (m_chosen) {
            p->setPen(QPen(ClientColors::textTertiary(), px(1.6)));
            const QPointF c(r.right() - px(16), r.center().y());
            // The cross is only painted. The click is taken by the whole row, through the list's
            // clicked signal.
            p->drawLine(c + QPointF(-px(4), -px(4)), c + QPointF(px(4), px(4)));
            p->drawLine(c + QPointF(-px(4), px(4)), c + QPointF(px(4), -px(4)));
        } else {
            p->setFont(smallFont);
            p->setPen(ClientColors::textSecondary());
            const QString line = index.data(ImportRowsModel::lineRole).toString();
            p->drawText(QRectF(x, top + px(21), r.right() - x - px(10), px(18)), Qt::AlignLeft | Qt::AlignVCenter,
                        p->fontMetrics().elidedText(line, Qt::ElideRight, int(r.right() - x - px(10))));
        }
        p->setPen(ClientColors::border());
        p->drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()));
        p->restore();
    }

private:
    bool m_chosen;
};

// The delegate is a child of the list and goes with it. The model is not: setModel takes no
// ownership, and the picker deletes the models itself.
QListView* pickerList(ImportRowsModel* model, bool chosen, const QString& name) {
    auto* list = new QListView();
    list->setObjectName(name);
    list->setModel(model);
    list->setItemDelegate(new ImportRowDelegate(chosen, list));
    list->setUniformItemSizes(true);
    list->setMouseTracking(true);
    list->setFrameShape(QFrame::NoFrame);
    // Qt's own selection is off because the choice lives in the picker's set, which also holds
    // people the list does not show.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QPalette pal = list->palette();
    // Together with the viewport's background being off, this lets the surface of the sheet show
    // through the list.
    pal.setColor(QPalette::Base, Qt::transparent);
    list->setPalette(pal);
    list->viewport()->setAutoFillBackground(false);
    return list;
}

// One filter chip: the key under which its value is stored in the filters, the name shown while
// unset, and its options as pairs of stored value and shown text.
struct ChipDef {
    QString key;
    QString name;
    QList<QPair<QString, QString>> options;
};

}  // namespace

// Builds the widgets once; later changes only update them. The preview is parsed before the body
// runs, since the models bind to it. The first refresh must come last because it touches nearly
// all the widgets made here.
ClientImportPicker::ClientImportPicker(core::ProviderContainer& container, const QJsonObject& preview, Done done, QWidget* parent)
    : QWidget(parent), m_container(container), m_preview(ci::ImportPreview::fromJson(preview)), m_done(std::move(done)) {
    setObjectName(QStringLiteral("clientImportPicker"));
    // Made before the panes, which hand these models to their lists as they are built.
    m_fileModel = new ImportRowsModel(m_preview, false, this);
    m_chosenModel = new ImportRowsModel(m_preview, true, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<ClientImportPicker> self(this);
    m_bar = new AppModuleBar(pickerT("Importa clienti"), QStringLiteral(" "), {}, [self] {
        if (self) self->finish(std::nullopt);
    });
    column->addWidget(m_bar);
    m_tabs = new QWidget();
    auto* tabs = new QHBoxLayout(m_tabs);
    ui::padding(tabs, 16, 8);
    ui::spacing(tabs, 8);
    for (int i = 0; i < 2; ++i) {
        // The button has no label yet: refresh() finds it by its object name and sets the text and
        // the look. The press changes just the active tab, and refresh() decides which pane shows.
        auto* b = new AppActionButton(QString(), [self, i] {
            if (!self) return;
            self->m_tab = i;
            self->refresh();
        });
        b->setObjectName(QStringLiteral("importTab_%1").arg(i));
        tabs->addWidget(b);
    }
    tabs->addStretch(1);
    column->addWidget(m_tabs);
    QWidget* file = buildFilePane();
    QWidget* chosen = buildChosenPane();
    m_body = new QWidget();
    auto* body = new QHBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // refresh() reaches the file pane, the line and the chosen pane by their places 0, 1 and 2 in
    // this layout, so their order must not change. The stretch of 2 to 1 gives the file two thirds
    // of the width.
    body->addWidget(file, 2);
    body->addWidget(ui::hairline(), 0);
    body->addWidget(chosen, 1);
    column->addWidget(m_body, 1);
    column->addWidget(ui::hairline());
    auto* footer = new QHBoxLayout();
    ui::padding(footer, 16, 12);
    ui::spacing(footer, 10);
    m_footerLeft = new QWidget();
    m_footerLeft->setObjectName(QStringLiteral("importCompleteBox"));
    footer->addWidget(m_footerLeft, 1);
    auto* cancel = new AppActionButton(pickerT("Annulla"), [self] {
        if (self) self->finish(std::nullopt);
    });
    cancel->setObjectName(QStringLiteral("importCancel"));
    footer->addWidget(cancel);
    m_import = new AppActionButton(pickerT("Importa"), [self] {
        // confirm() may wait for the plans step, so it runs as a detached task and the press
        // returns at once.
        if (self) platform::runDetached(self->confirm());
    }, AppActionVariant::primary);
    m_import->setObjectName(QStringLiteral("importConfirm"));
    footer->addWidget(m_import);
    column->addLayout(footer);
    rebuildChips();
    refresh();
}

ClientImportPicker::~ClientImportPicker() {
    // The models read the preview, which goes before the children do.
    if (m_fileList) m_fileList->setModel(nullptr);
    if (m_chosenList) m_chosenList->setModel(nullptr);
    // Deleting a child by hand also takes it out of its parent's list, so QObject does not delete
    // it a second time.
    delete m_fileModel;
    delete m_chosenModel;
}

// Builds search, chips and the file's list, and sets the members refresh() and rebuildChips()
// later work on. The chip row stays empty here; rebuildChips() fills it.
QWidget* ClientImportPicker::buildFilePane() {
    auto* pane = new QWidget();
    pane->setObjectName(QStringLiteral("importFilePane"));
    auto* v = new QVBoxLayout(pane);
    ui::padding(v, 16, 12);
    ui::spacing(v, 10);
    auto* searchRow = new QHBoxLayout();
    ui::spacing(searchRow, 8);
    m_search = new QLineEdit();
    m_search->setObjectName(QStringLiteral("importSearch"));
    m_search->setPlaceholderText(pickerT("Cerca nome, e-mail, cellulare, codice fiscale"));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setClearButtonEnabled(true);
    // Qt's clear mark is a button without a text: a screen reader hears what it does.
    if (auto* clear = m_search->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) clear->setText(pickerT("Cancella"));
    m_search->setMinimumHeight(int(px(36)));
    // The colours are written with their alpha, so a translucent theme colour keeps its
    // transparency in the style sheet.
    m_search->setStyleSheet(QStringLiteral("QLineEdit#importSearch { border: 1px solid %1; border-radius: %2px; padding: 0 %3px; "
                                           "background: %4; color: %5; }")
                                .arg(ClientColors::border().name(QColor::HexArgb), QString::number(px(10)), QString::number(px(10)),
                                     ClientColors::elevated().name(QColor::HexArgb), ClientColors::textPrimary().name(QColor::HexArgb)));
    QPointer<ClientImportPicker> self(this);
    // Filters again at each change of the text; it is a local pass over the preview with no
    // request to the backend.
    connect(m_search, &QLineEdit::textChanged, this, [self](const QString& t) {
        if (self) self->setQuery(t);
    });
    searchRow->addWidget(m_search, 1);
    m_veyla = new AppActionButton(QStringLiteral("Veyla"), [self] {
        if (self) platform::runDetached(self->openVeylaSheet());
    });
    m_veyla->setObjectName(QStringLiteral("importVeyla"));
    m_veyla->setToolTip(QStringLiteral("Chiedi a Veyla"));
    searchRow->addWidget(m_veyla);
    v->addLayout(searchRow);
    // The filter chips wrap onto further lines when the pane is narrow (a
    // 800 or 1000 px window), each whole; the select button stays at the end.
    auto* chipRow = new QHBoxLayout();
    ui::spacing(chipRow, 8);
    m_chips = new QWidget();
    m_chips->setObjectName(QStringLiteral("importChips"));
    QSizePolicy chipsPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The height of the chips depends on the width they get. Without this flag the layout would
    // not ask for it, and wrapped lines could be cut off.
    chipsPolicy.setHeightForWidth(true);
    m_chips->setSizePolicy(chipsPolicy);
    new WrapLayout(int(px(6)), int(px(6)), m_chips);
    chipRow->addWidget(m_chips, 1, Qt::AlignTop);
    m_selectShown = new AppActionButton(QString(), [self] {
        if (self) self->selectVisible();
    });
    m_selectShown->setObjectName(QStringLiteral("importSelectShown"));
    // The label switches between select and deselect; the minimum keeps a short one from shrinking
    // the button under the pointer.
    m_selectShown->setMinimumWidth(int(px(170)));
    chipRow->addWidget(m_selectShown, 0, Qt::AlignTop);
    v->addLayout(chipRow);
    m_fileList = pickerList(m_fileModel, false, QStringLiteral("importFileList"));
    connect(m_fileList, &QListView::clicked, this, [self](const QModelIndex& index) {
        // Passes the position in the preview and not the view's row, which would name the wrong
        // person while a filter is on.
        if (self) self->toggle(index.data(ImportRowsModel::positionRole).toInt());
    });
    v->addWidget(m_fileList, 1);
    m_fileEmpty = ui::text(pickerT("Nessuno corrisponde ai filtri"), ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    m_fileEmpty->setObjectName(QStringLiteral("importFileEmpty"));
    m_fileEmpty->setAlignment(Qt::AlignCenter);
    // The list and this text have the same stretch and refresh() shows one of the two, so the text
    // takes the list's place.
    v->addWidget(m_fileEmpty, 1);
    return pane;
}

QWidget* ClientImportPicker::buildChosenPane() {
    auto* pane = new QWidget();
    pane->setObjectName(QStringLiteral("importChosenPane"));
    auto* v = new QVBoxLayout(pane);
    ui::padding(v, 16, 12);
    ui::spacing(v, 8);
    auto* head = new QHBoxLayout();
    m_chosenTitle = ui::text(QString(), ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
    m_chosenTitle->setObjectName(QStringLiteral("importChosenTitle"));
    head->addWidget(m_chosenTitle, 1);
    QPointer<ClientImportPicker> self(this);
    m_clear = new AppActionButton(pickerT("Svuota"), [self] {
        if (self) self->clearChoice();
    });
    m_clear->setObjectName(QStringLiteral("importClear"));
    head->addWidget(m_clear);
    v->addLayout(head);
    m_chosenList = pickerList(m_chosenModel, true, QStringLiteral("importChosenList"));
    connect(m_chosenList, &QListView::clicked, this, [self](const QModelIndex& index) {
        // The people in this pane are already chosen, so toggling one takes it out; a click
        // anywhere on the row does it.
        if (self) self->toggle(index.data(ImportRowsModel::positionRole).toInt());
    });
    v->addWidget(m_chosenList, 1);
    m_chosenEmpty = ui::text(pickerT("Scegli le persone dal file: appaiono qui. Puoi cercarle una a una, usare i filtri, o chiedere a Veyla."),
                             ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
    m_chosenEmpty->setWordWrap(true);
    m_chosenEmpty->setAlignment(Qt::AlignCenter);
    m_chosenEmpty->setObjectName(QStringLiteral("importChosenEmpty"));
    v->addWidget(m_chosenEmpty, 1);
    return pane;
}

// The visible people are part of the file's rows, so equal sizes mean nothing is hidden and the
// third figure is left out. With 120 rows, 30 of them in the app and 12 shown, it reads "120 nel
// file · 30 già nell'app · 12 mostrati".
QString ClientImportPicker::subtitle() const {
    QVariantMap args{{"n", int(m_preview.rows.size())}, {"e", m_preview.existingCount}};
    if (m_visible.size() != m_preview.rows.size()) {
        args.insert("v", int(m_visible.size()));
        return AppLang::tArgs(QStringLiteral("{n} nel file · {e} già nell'app · {v} mostrati"), args);
    }
    return AppLang::tArgs(QStringLiteral("{n} nel file · {e} già nell'app"), args);
}

// Brings the whole picker in line with its state and can be called at any time after construction.
// It does not rebuild the chips: a change of the filters must call rebuildChips() as well.
void ClientImportPicker::refresh() {
    // Read once, so the filter and both lists judge expiry against the same moment.
    const QDateTime now = m_container.clock().now();
    m_visible = ci::visibleRows(m_preview, m_query, m_filters, now);
    m_fileModel->reset(m_visible, &m_selected, now, m_completeExisting);
    QList<int> chosen;
    // Walks the positions instead of the set, because a QSet has no order; the chosen people thus
    // stand in the file's order.
    for (int i = 0; i < m_preview.rows.size(); ++i)
        if (m_selected.contains(i)) chosen.append(i);
    m_chosenModel->reset(chosen, &m_selected, now, m_completeExisting);
    if (m_bar) m_bar->setSubtitle(subtitle());
    m_fileList->setVisible(!m_visible.isEmpty());
    m_fileEmpty->setVisible(m_visible.isEmpty());
    m_chosenList->setVisible(!chosen.isEmpty());
    m_chosenEmpty->setVisible(chosen.isEmpty());
    m_chosenTitle->setText(AppLang::tArgs(QStringLiteral("Da importare ({n})"), {{"n", int(chosen.size())}}));
    m_clear->setVisible(!chosen.isEmpty());
    // Decides the button's label by the same rule selectVisible() uses to act: people who cannot
    // be ticked do not count as missing.
    bool allShownChosen = !m_visible.isEmpty();
    for (int i : m_visible)
        if (m_preview.rows.at(i).choosable() && !m_selected.contains(i)) {
            allShownChosen = false;
            break;
        }
    // The button takes its short label when the file pane is narrow. At a scale of 1 a wide picker
    // of 750 px leaves the pane 500, under 560, so "Seleziona"; one of 900 leaves 600, so
    // "Seleziona mostrati".
    const bool narrowPane = (m_wide ? width() * 2 / 3 : width()) < px(560);
    m_selectShown->setLabel(allShownChosen ? (narrowPane ? pickerT("Deseleziona") : pickerT("Deseleziona mostrati"))
                                           : (narrowPane ? pickerT("Seleziona") : pickerT("Seleziona mostrati")));
    m_selectShown->setEnabledOverride(!m_visible.isEmpty());
    m_veyla->setLabel(m_aiBusy ? QStringLiteral("Veyla…") : QStringLiteral("Veyla"));
    m_veyla->setEnabledOverride(!m_aiBusy);
    // Counts the whole choice, including people the current filter hides, since those are imported
    // too.
    const int n = int(m_selected.size());
    m_import->setLabel(n > 0 ? AppLang::tArgs(QStringLiteral("Importa {n}"), {{"n", n}}) : pickerT("Importa"));
    m_import->setEnabledOverride(n > 0);
    // Narrow: the two tabs above the pane of the active one.
    m_tabs->setVisible(!m_wide);
    if (auto* t0 = m_tabs->findChild<AppActionButton*>(QStringLiteral("importTab_0"))) {
        t0->setLabel(pickerT("Nel file"));
        t0->setVariant(m_tab == 0 ? AppActionVariant::primary : AppActionVariant::neutral);
    }
    if (auto* t1 = m_tabs->findChild<AppActionButton*>(QStringLiteral("importTab_1"))) {
        t1->setLabel(AppLang::tArgs(QStringLiteral("Scelti ({n})"), {{"n", n}}));
        t1->setVariant(m_tab == 1 ? AppActionVariant::primary : AppActionVariant::neutral);
    }
    if (auto* body = qobject_cast<QHBoxLayout*>(m_body->layout())) {
        QWidget* file = body->itemAt(0)->widget();
        QWidget* line = body->itemAt(1)->widget();
        QWidget* chosenPane = body->itemAt(2)->widget();
        // A wide window shows both panes and the line, whatever the tab; the active tab is kept
        // for when the window gets narrow again.
        file->setVisible(m_wide || m_tab == 0);
        line->setVisible(m_wide);
        chosenPane->setVisible(m_wide || m_tab == 1);
    }
    rebuildFooter();
}

// Makes the chips anew from the filters, so their text and colour match the values just set. Which
// chips appear depends on what the file contains.
void ClientImportPicker::rebuildChips() {
    QLayout* row = m_chips->layout();
    ui::clear(row);
    row->setContentsMargins(0, 0, 0, 0);
    QList<ChipDef> chips;
    // The key "status" serves two kinds of file. If the file has plans but no status, the same two
    // values are offered as a running or an expired subscription.
    if (m_preview.fileHasStatus || !m_preview.fileHasPlan)
        chips.append({"status", pickerT("Stato"), {{"active", pickerT("Attivi")}, {"inactive", pickerT("Non attivi")}}});
    else
        chips.append({"status", pickerT("Abbonamento"), {{"active", pickerT("In corso")}, {"inactive", pickerT("Scaduto")}}});
    if (m_preview.fileHasCert)
        chips.append({"cert", pickerT("Certificato"),
                      {{"valid", pickerT("Valido")}, {"expired", pickerT("Scaduto")}, {"missing", pickerT("Assente")}}});
    chips.append({"gender", pickerT("Genere"), {{"M", pickerT("Uomini")}, {"F", pickerT("Donne")}}});
    chips.append({"existing", pickerT("Presenza"),
                  {{"only_new", pickerT("Solo nuovi")},
                   {"only_existing", pickerT("Solo già presenti")},
                   {"existing_incomplete", pickerT("Già presenti da completare")}}});
    QPointer<ClientImportPicker> self(this);
    for (const ChipDef& c : chips) {
        QString label = c.name;
        // A set chip shows the chosen option instead of its name: certificate "expired" gives
        // "Scaduto ▾" in the accent look. A value outside the options keeps the name but still
        // gets the accent.
        const QString current = m_filters.value(c.key).toString();
        for (const auto& o : c.options)
            if (o.first == current) label = o.second;
        auto* chip = new AppActionButton(label + QStringLiteral(" ▾"), {},
                                         m_filters.contains(c.key) ? AppActionVariant::primary : AppActionVariant::neutral);
        chip->setObjectName(QStringLiteral("importChip_") + c.key);
        chip->setProperty("chipName", c.name);
        QPointer<AppActionButton> anchor(chip);
        const ChipDef def = c;
        chip->setOnPressed([self, anchor, def] {
            if (!self || !anchor) return;
            // The empty text stands for no filter. It is also what is marked as selected in the
            // menu when the key is unset.
            QList<QPair<QVariant, QString>> choices{{QString(), pickerT("Tutti")}};
            for (const auto& o : def.options) choices.append({o.first, o.second});
            AnchoredMenuOptions options;
            options.selected = self->m_filters.contains(def.key) ? self->m_filters.value(def.key) : QVariant(QString());
            // A coroutine lambda without captures: what it needs comes as parameters by value,
            // which are copied into its frame. Captures would stay in the lambda object, which is
            // gone when the press returns, while the menu is still open.
            auto run = [](QPointer<ClientImportPicker> picker, QPointer<AppActionButton> a, QString key,
                          QList<QPair<QVariant, QString>> items, AnchoredMenuOptions o) -> QCoro::Task<void> {
                const std::optional<QVariant> chosen = co_await showAnchoredMenu(a, items, o);
                // Closing the menu without a choice leaves the filter as it was. That differs from
                // choosing "Tutti", which arrives as an empty text and removes it.
                if (!picker || !chosen) co_return;
                const QString value = chosen->toString();
                picker->setFilter(key, value.isEmpty() ? QVariant() : QVariant(value));
            };
            platform::runDetached(run(self, anchor, def.key, choices, options));
        });
        row->addWidget(chip);
    }
    // Shown while the filters come from a sentence; it carries that sentence, and its cross drops
    // the filters.
    if (m_aiLabel) {
        auto* ai = new TintedBox({AppColors::primary().lighter(170), QColor(), 0, 999});
        ai->setObjectName(QStringLiteral("importAiChip"));
        QColor fill = AppColors::primary();
        fill.setAlphaF(0.15f);
        ai->setLook({fill, QColor(), 0, 999});
        auto* h = new QHBoxLayout(ai);
        ui::padding(h, 10, 4);
        ui::spacing(h, 6);
        h->addWidget(new AppGlyphIcon(AppIcons::special, 14, AppColors::primary()));
        h->addWidget(ui::text(*m_aiLabel, ui::TextStyle::of(12, 600, AppColors::primary())));
        auto* del = new AppActionIconButton(AppIcons::close, [self] {
            if (self) self->clearAiFilter();
        }, AppIconButtonLook{false, true});
        del->setObjectName(QStringLiteral("importAiChipDelete"));
        del->setButtonSize(22);
        del->setIconSize(12);
        h->addWidget(del);
        row->addWidget(ai);
    }
}

// Offers the switch for completing people already in the app, and only when the choice includes
// some. Otherwise the box stays empty, and its stretch keeps the buttons at the right.
void ClientImportPicker::rebuildFooter() {
    auto* layout = m_footerLeft->layout();
    if (!layout) {
        layout = new QVBoxLayout(m_footerLeft);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    ui::clear(layout);
    const int existing = ci::existingSelected(m_preview, m_selected);
    if (existing == 0) return;
    auto* row = new QHBoxLayout();
    ui::spacing(row, 8);
    auto* sw = new AppSwitch(m_completeExisting);
    sw->setObjectName(QStringLiteral("importCompleteSwitch"));
    QPointer<ClientImportPicker> self(this);
    sw->setOnToggled([self](bool on) {
        // The change rebuilds this footer and with it the very switch that is reporting. Queued,
        // it runs after the switch's handler has returned. The picker is tested twice, since it
        // may go in between.
        if (self) QMetaObject::invokeMethod(self, [self, on] { if (self) self->setCompleteExisting(on); }, Qt::QueuedConnection);
    });
    row->addWidget(sw);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    // One person has a wording of their own, because the plural sentence would not fit the number
    // 1.
    QLabel* title = ui::text(existing == 1 ? pickerT("Completa 1 già presente")
                                           : AppLang::tArgs(QStringLiteral("Completa i {n} già presenti"), {{"n", existing}}),
                             ui::TextStyle::of(13, 600, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("importCompleteTitle"));
    texts->addWidget(title);
    texts->addWidget(ui::text(m_completeExisting ? pickerT("Aggiunge solo quello che manca, non sovrascrive niente")
                                                 : pickerT("Spento: i già presenti vengono saltati"),
                              ui::TextStyle::of(11.5, 400, ClientColors::textSecondary())));
    row->addLayout(texts, 1);
    // The cast holds because this method is the one that gives the box its layout, and it makes a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(layout)->addLayout(row);
}

void ClientImportPicker::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Measures the window and not the picker, with the same 720 px limit that
    // showClientImportPicker() uses for the height.
    const bool wide = window() && window()->width() >= px(720);
    // Refreshes when the limit is crossed and not at each step of a resize, which would reset both
    // lists again and again.
    if (wide != m_wide) {
        m_wide = wide;
        refresh();
    }
}

void ClientImportPicker::setQuery(const QString& query) {
    m_query = query;
    refresh();
}

// An invalid or empty value removes the key, so the filters hold just conditions that are in
// force.
void ClientImportPicker::setFilter(const QString& key, const QVariant& value) {
    if (value.isValid() && !value.toString().isEmpty()) m_filters.insert(key, value);
    else m_filters.remove(key);
    // After a change by hand the sentence no longer describes the filters. The label goes, but the
    // other conditions that came from it stay.
    m_aiLabel.reset();
    rebuildChips();
    refresh();
}

// Ticks the people shown, or unticks them when those who can be ticked already are. With 0, 1 and
// 2 shown, 0 chosen and 2 unreadable, the first press adds 1 and the second removes 0 and 1.
// People hidden by the filter keep their state.
void ClientImportPicker::selectVisible() {
    if (m_visible.isEmpty()) return;
    // Settled in a pass of its own before anything changes; deciding while ticking would let the
    // first changes sway the rest.
    bool all = true;
    for (int i : m_visible)
        if (m_preview.rows.at(i).choosable() && !m_selected.contains(i)) all = false;
    for (int i : m_visible) {
        if (all) m_selected.remove(i);
        else if (m_preview.rows.at(i).choosable()) m_selected.insert(i);
    }
    refresh();
}

void ClientImportPicker::toggle(int position) {
    // Guards the list access below against a position outside the preview.
    if (position < 0 || position >= m_preview.rows.size()) return;
    // Taking out is possible for whoever is in the set; putting in is refused for a row with a
    // fault.
    if (m_selected.contains(position)) m_selected.remove(position);
    else if (m_preview.rows.at(position).choosable()) m_selected.insert(position);
    refresh();
}

void ClientImportPicker::clearChoice() {
    // Empties the whole choice, hidden people included; search and filters stay.
    m_selected.clear();
    refresh();
}

void ClientImportPicker::clearAiFilter() {
    // Clears the conditions set by chips as well, not just those read from the sentence. The
    // search text stays.
    m_filters.clear();
    m_aiLabel.reset();
    rebuildChips();
    refresh();
}

void ClientImportPicker::setCompleteExisting(bool on) {
    m_completeExisting = on;
    refresh();
}

// An answer without a usable filter shows the error and leaves the current filters in place. A
// usable one replaces them as a whole and is not merged; the search text goes on applying, and the
// choice does not change.
void ClientImportPicker::applyAiAnswer(const QJsonObject& response, const QString& sentence) {
    const QJsonValue filter = response.value(QStringLiteral("filter"));
    const ci::Filters read = filter.isObject() ? ci::filtersFromJson(filter.toObject()) : ci::Filters();
    if (read.isEmpty()) {
        showAppToast(this, pickerT("Veyla non ha capito la richiesta: prova a riformularla."), ToastOptions::errorIf(true));
        return;
    }
    m_filters = read;
    m_aiLabel = sentence;
    rebuildChips();
    refresh();
}

// Sends the sentence to the backend and applies the filter that comes back. One question runs at a
// time: a second one, or a blank sentence, ends at once. The sentence is taken by value so that it
// lives in the coroutine through the wait.
QCoro::Task<void> ClientImportPicker::askVeyla(QString sentence) {
    sentence = sentence.trimmed();
    if (sentence.isEmpty() || m_aiBusy) co_return;
    QPointer<ClientImportPicker> self(this);
    m_aiBusy = true;
    refresh();
    const std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    std::exception_ptr failure;
    QJsonObject answer;
    try {
        // Thrown inside the try so that a missing client takes the same way to the error toast as
        // a failed request.
        if (!api) throw std::runtime_error("no client");
        http::RequestOptions o;
        o.method = QStringLiteral("POST");
        o.path = ApiConfig::baseUrl() + QStringLiteral("/api/owner/import-clients/ai-filter");
        // The body holds the sentence and none of the file's rows; the filter that returns is
        // applied here, by visibleRows().
        o.body = QJsonObject{{QStringLiteral("query"), sentence}};
        const http::HttpResponse reply = co_await api->httpClient().fetch(o);
        answer = reply.map();
    } catch (...) {
        failure = std::current_exception();
    }
    // The picker may have been closed during the request; from here on its members are used.
    if (!self) co_return;
    if (failure) showAppToast(self, ci::errorText(failure), ToastOptions::errorIf(true));
    else self->applyAiAnswer(answer, sentence);
    // Reset after both outcomes. applyAiAnswer() has refreshed while the flag was still set, so
    // the refresh below is needed to free the button again.
    self->m_aiBusy = false;
    self->refresh();
}

QCoro::Task<void> ClientImportPicker::openVeylaSheet() {
    if (m_aiBusy) co_return;
    QPointer<ClientImportPicker> self(this);
    std::function<QWidget*(const DialogRoute<QString>&)> build = [](const DialogRoute<QString>& route) -> QWidget* {
        auto* box = new QWidget();
        box->setObjectName(QStringLiteral("veylaFilterSheet"));
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(new AppModuleBar(QStringLiteral("Chiedi a Veyla"), QString(), {}, [route] { route.dismiss(); }));
        auto* inner = new QVBoxLayout();
        ui::padding(inner, 20, 14);
        ui::spacing(inner, 12);
        QLabel* intro = ui::text(pickerT("Descrivi chi vuoi importare. Veyla trasforma la frase in un filtro sul file: i dati non escono dal dispositivo."),
                                 ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
        intro->setWordWrap(true);
        inner->addWidget(intro);
        auto* text = new QPlainTextEdit();
        text->setObjectName(QStringLiteral("veylaFilterText"));
        text->setPlaceholderText(pickerT("es. attivi con certificato valido, venuti negli ultimi 30 giorni"));
        text->setFixedHeight(int(px(84)));
        inner->addWidget(text);
        auto* examples = new QHBoxLayout();
        ui::spacing(examples, 6);
        for (const char* ex : {"Solo attivi", "Certificato scaduto", "Non ancora nell'app", "Iscritti negli ultimi 3 mesi"}) {
            const QString label = pickerT(ex);
            // An example answers the sheet at once with its translated label, which is then sent
            // like a typed sentence.
            auto* chip = new AppActionButton(label, [route, label] { route.pop(label); });
            chip->setObjectName(QStringLiteral("veylaExample"));
            examples->addWidget(chip);
        }
        examples->addStretch(1);
        inner->addLayout(examples);
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        auto* cancel = new AppActionButton(pickerT("Annulla"), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("veylaCancel"));
        buttons->addWidget(cancel);
        QPointer<QPlainTextEdit> field(text);
        // Pressing with an empty field closes the sheet with an empty sentence, which askVeyla()
        // then ignores.
        auto* go = new AppActionButton(pickerT("Filtra"), [route, field] { route.pop(field ? field->toPlainText() : QString()); },
                                       AppActionVariant::primary);
        go->setObjectName(QStringLiteral("veylaGo"));
        buttons->addWidget(go);
        inner->addLayout(buttons);
        v->addLayout(inner);
        // Queued because the field is not yet part of a shown window while the sheet is being
        // built.
        QMetaObject::invokeMethod(text, [field] { if (field) field->setFocus(); }, Qt::QueuedConnection);
        return box;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 480;
    options.isScrollControlled = true;
    const std::optional<QString> sentence = co_await showAppBottomSheet<QString>(this, build, ClientColors::surface(), options);
    if (!self || !sentence) co_return;
    co_await self->askVeyla(*sentence);
}

// Turns the ticks into the selection. The plans step comes in between when the chosen people bring
// plans to settle; leaving it without an answer returns to the picker with the choice intact.
QCoro::Task<void> ClientImportPicker::confirm() {
    if (m_selected.isEmpty()) co_return;
    QPointer<ClientImportPicker> self(this);
    const QList<ci::ImportPlanGroup> groups = ci::planGroups(m_preview, m_selected, m_completeExisting);
    // Stays unset when there are no plan groups, and the upload then carries no plan map.
    std::optional<QJsonObject> map;
    if (!groups.isEmpty()) {
        map = co_await showImportPlansStep(this, m_preview.existingPlans, groups, int(m_selected.size()));
        if (!self || !map) co_return;
    }
    ClientImportSelection s;
    // Positions in the preview are turned into the file's own row numbers, which is what the
    // import is sent.
    s.fileRows = ci::selectedFileRows(m_preview, m_selected);
    s.count = int(m_selected.size());
    s.updateExisting = m_completeExisting;
    s.planMap = map;
    finish(s);
}

void ClientImportPicker::finish(std::optional<ClientImportSelection> selection) {
    // After the press that asked for it has returned (the sheet goes with the picker).
    QPointer<ClientImportPicker> self(this);
    // With the picker as context, Qt drops the call if the picker is destroyed first.
    QTimer::singleShot(0, this, [self, selection] {
        if (self && self->m_done) self->m_done(selection);
    });
}

// Opens the picker as a sheet and completes with the selection, or with nothing when it is
// dismissed. The container is captured by pointer and must outlive the sheet.
QCoro::Task<std::optional<ClientImportSelection>> showClientImportPicker(QWidget* context, core::ProviderContainer& container,
                                                                         QJsonObject preview) {
    core::ProviderContainer* c = &container;
    const QWidget* window = context ? context->window() : nullptr;
    // A window 1000 px high gives 820 when it is at least 720 px wide at a scale of 1, else 900.
    // Without a context the height is 700.
    const int height = window ? int(window->height() * (window->width() >= px(720) ? 0.82 : 0.9)) : 700;
    std::function<QWidget*(const DialogRoute<ClientImportSelection>&)> build =
        [c, preview, height](const DialogRoute<ClientImportSelection>& route) -> QWidget* {
        auto* picker = new ClientImportPicker(*c, preview, [route](std::optional<ClientImportSelection> s) {
            if (s) route.pop(*s);
            else route.dismiss();
        });
        // With a fixed height the lists scroll inside the picker, and the sheet does not grow with
        // the number of rows.
        picker->setFixedHeight(height);
        return picker;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 1040;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    co_return co_await showAppBottomSheet<ClientImportSelection>(context, build, ClientColors::surface(), options);
}
