/*
 * Builds the modal sheets and questions of the trainer library and hands each answer back as the
 * result of a coroutine. An empty optional means the user left without deciding, which callers
 * must keep apart from a real but empty or false answer. Widgets are created inside a builder or
 * just before the dialog is shown; choices made meanwhile live in shared pointers that the lines
 * and the waiting coroutine both hold. The two public pick functions differ only in a flag passed
 * to one common sheet.
 */
#include "screens/trainer/trainer_library_sheets.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/layout.h"
#include "widgets/library/library_table.h"
#include "utils/name_order.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace library_sheets {

namespace {

using L = QLatin1StringView;

QColor librarySheetBackground() { return ClientColors::isLight() ? QColor(Qt::white) : QColor(0x12, 0x12, 0x12); }

// A dense check-box line of a pick sheet: a tap, Return or Space (or a
// screen reader's press: it is a check box) toggles it.
class CheckLine : public KitPressable {
public:
    CheckLine(const QString& label, bool folderIcon, bool checked, std::function<void(bool)> onChanged, QWidget* parent = nullptr)
        : KitPressable(parent), m_label(label), m_folderIcon(folderIcon), m_checked(checked), m_onChanged(std::move(onChanged)) {
        setObjectName(QStringLiteral("libraryPickLine"));
        setFixedHeight(px(36));
        setAccessibleName(label);
        setOnPressed([this] { toggle(); });
    }
    bool isChecked() const { return m_checked; }
    QString label() const { return m_label; }
    // Every way of switching the line ends here. The state flips first, so the repaint, the
    // accessibility event and the callback all see the new value.
    void toggle() {
        m_checked = !m_checked;
        update();
        if (QAccessible::isActive()) {
            QAccessible::State changed;
            // In this event a set bit names the state that changed, not its new value, so it is
            // true when unticking as well. The value itself is given by accessibleChecked().
            changed.checked = true;
            QAccessibleStateChangeEvent event(this, changed);
            QAccessible::updateAccessibility(&event);
        }
        if (m_onChanged) m_onChanged(m_checked);
    }
    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    QString accessibleLabel() const override { return m_label; }
    std::optional<bool> accessibleChecked() const override { return m_checked; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hasFocus()) {
            p.setPen(QPen(AppColors::primary(), 1.5));
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), px(6), px(6));
        }
        library_paint::check(p, QRectF(px(4), 0, px(22), height()), m_checked ? LibraryTriState(true) : std::nullopt, 1.0);
        const QFont f = library_paint::font(13.5, 500);
        p.setFont(f);
        p.setPen(ClientColors::textPrimary());
        // With the folder glyph the text ends px(34) before the edge: the glyph begins at px(26)
        // from it, which leaves a gap of px(8). Without the glyph only a px(8) margin remains.
        const double right = m_folderIcon ? width() - px(34) : width() - px(8);
        p.drawText(QRectF(px(36), 0, right - px(36), height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(m_label, Qt::ElideRight, int(right - px(36))));
        if (m_folderIcon) paintLibraryFolderGlyph(p, QRectF(width() - px(26), (height() - px(16)) / 2.0, px(16), px(16)), AppColors::primary(), false);
    }
    // The focus ring is drawn in paintEvent above, so the base class is told not to count on its
    // own.
    bool paintsOwnFocusRing() const override { return true; }

private:
    QString m_label;
    bool m_folderIcon;
    bool m_checked;
    std::function<void(bool)> m_onChanged;
};

// Works on its own copy, so the caller's order is untouched. The stable sort keeps entries with
// equal names in the order they were given.
QList<QJsonObject> sortedByName(QList<QJsonObject> maps) {
    std::stable_sort(maps.begin(), maps.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return name_order::before(json::textOf(a.value(L("name"))), json::textOf(b.value(L("name"))));
    });
    return maps;
}

// The frame both pick sheets share: title, list (at most half the window), buttons.
QCoro::Task<std::optional<QStringList>> pickSheet(QWidget* context, QList<QJsonObject> entries, QStringList preselected, QString title,
                                                  bool folders) {
    // The ticks are made on this copy, shared by the lines and the confirm button. Closing the
    // sheet without confirming therefore changes nothing for the caller.
    auto working = std::make_shared<QStringList>(preselected);
    std::function<QWidget*(const DialogRoute<QStringList>&)> build = [=](const DialogRoute<QStringList>& route) -> QWidget* {
        auto* sheet = new QWidget;
        sheet->setObjectName(folders ? QStringLiteral("libraryPickFolders") : QStringLiteral("libraryPickSplits"));
        auto* column = new QVBoxLayout(sheet);
        column->setContentsMargins(px(20), px(20), px(20), px(16));
        column->setSpacing(px(12));
        column->addWidget(ui::text(title, ui::TextStyle::of(16, 700, ClientColors::textPrimary()), sheet));
        // Only the split sheet has a note for an empty list. The confirm button stays in that case
        // and returns the preselection as it was.
        if (entries.isEmpty() && !folders) {
            column->addWidget(ui::text(AppLang::t(QStringLiteral("Nessuna split disponibile")),
                                       ui::TextStyle::of(13, 500, ClientColors::textSecondary()), sheet));
        } else {
            auto* list = new QWidget;
            auto* lines = new QVBoxLayout(list);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(0);
            for (const QJsonObject& e : sortedByName(entries)) {
                const QString id = json::textOf(e.value(L("id")));
                const QJsonValue name = e.value(L("name"));
                const QString label = name.isString() ? name.toString() : AppLang::t(folders ? QStringLiteral("Cartella") : QStringLiteral("Split"));
                lines->addWidget(new CheckLine(label, folders, working->contains(id), [working, id](bool on) {
                    // Removing before appending keeps an id from being listed twice, and unticking
                    // clears duplicates that came with the preselection. An id that is unticked
                    // and ticked again moves to the end of the result.
                    working->removeAll(id);
                    if (on) working->append(id);
                }));
            }
            auto* scroll = new QScrollArea(sheet);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setWidget(list);
            ui::clearScrollArea(scroll);
            // Half the window's height is the limit; without a window a fixed height stands in.
            const int half = context && context->window() ? context->window()->height() / 2 : px(400);
            // px(36) must match the fixed height of CheckLine. With px(n) = n and a window 600
            // high, 5 entries give 5 * 36 + 4 = 184, while 20 would give 724 and are held at 300,
            // where the list scrolls. The same value as minimum and maximum fixes the height.
            scroll->setMaximumHeight(std::min(half, int(entries.size()) * px(36) + 4));
            scroll->setMinimumHeight(std::min(half, int(entries.size()) * px(36) + 4));
            column->addWidget(scroll);
        }
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(px(8));
        auto* confirm = new AppActionButton(AppLang::t(folders ? QStringLiteral("Aggiungi") : QStringLiteral("Salva")),
                                            [route, working] { route.pop(*working); }, AppActionVariant::primary);
        confirm->setObjectName(QStringLiteral("libraryPickConfirm"));
        buttons->addWidget(confirm, 1);
        if (folders) {
            // Leaves without a result, so the ticks made so far are dropped.
            auto* skip = new AppActionButton(AppLang::t(QStringLiteral("Salta")), [route] { route.dismiss(); });
            skip->setObjectName(QStringLiteral("libraryPickSkip"));
            buttons->addWidget(skip);
        }
        column->addLayout(buttons);
        return sheet;
    };
    AppSheetOptions options;
    options.forceCenter = true;
    options.isScrollControlled = true;
    const QColor background = librarySheetBackground();
    const std::optional<QStringList> picked = co_await showAppBottomSheet<QStringList>(context, std::move(build), background, options);
    co_return picked;
}

}  // namespace

// The colour is settled here, once: without one given, the primary text colour of that moment is
// used for both glyph and label.
ActionRow::ActionRow(const AppGlyph& icon, const QString& label, std::optional<QColor> color, std::function<void()> onTap, QWidget* parent)
    : KitPressable(parent), m_icon(icon), m_label(label), m_color(color.value_or(ClientColors::textPrimary())) {
    setObjectName(QStringLiteral("libraryActionRow"));
    setFixedHeight(px(44));
    setAccessibleName(label);
    setOnPressed(std::move(onTap));
}

void ActionRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover and keyboard focus share the same faint fill; only focus adds the coloured outline.
    if (isHovered() || hasFocus()) {
        p.setPen(hasFocus() ? QPen(AppColors::primary(), 1.5) : Qt::NoPen);
        p.setBrush(ClientColors::fg(0.04));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), px(10), px(10));
    }
    paintGlyph(p, QRectF(px(10), (height() - px(20)) / 2.0, px(20), px(20)), m_icon, m_color);
    const QFont f = library_paint::font(14, 600);
    p.setFont(f);
    p.setPen(m_color);
    p.drawText(QRectF(px(42), 0, width() - px(50), height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(m_label, Qt::ElideRight, width() - px(50)));
}

QWidget* metaChip(const AppGlyph& icon, const QString& text, QWidget* parent) {
    auto* chip = new QWidget(parent);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(4));
    row->addWidget(new AppGlyphIcon(icon, px(13), ClientColors::textSecondary(), chip));
    row->addWidget(ui::text(text, ui::TextStyle::of(12, 500, ClientColors::textSecondary()), chip));
    return chip;
}

// The layout reparents the element into the holder and the scroll area takes over the holder, so
// deleting the returned widget deletes the element with it.
QWidget* emptyTabNote(QWidget* element, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("libraryEmptyTabNote"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);  // the list scrolls even without overflow
    auto* holder = new QWidget;
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(px(40), px(60), px(40), px(60));
    box->addWidget(element, 0, Qt::AlignHCenter | Qt::AlignTop);
    // The stretch takes up the spare height, so the note stays near the top when the holder grows
    // to fill the scroll area.
    box->addStretch(1);
    holder->setMinimumHeight(px(240));
    scroll->setWidget(holder);
    ui::clearScrollArea(scroll);
    return scroll;
}

QCoro::Task<std::optional<QString>> showActionSheet(QWidget* context, QString title, QList<Action> actions) {
    std::function<QWidget*(const DialogRoute<QString>&)> build = [=](const DialogRoute<QString>& route) -> QWidget* {
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("libraryActionSheet"));
        auto* column = new QVBoxLayout(sheet);
        column->setContentsMargins(px(20), px(20), px(20), px(20));
        column->setSpacing(0);
        column->addWidget(ui::text(title, ui::TextStyle::of(18, 700, ClientColors::textPrimary()), sheet));
        column->addSpacing(px(16));
        for (const Action& a : actions) {
            // Each row copies its key, and a tap closes the sheet with that key as the result. The
            // caller compares it as plain text, so a key must match the spelling used there.
            auto* row = new ActionRow(a.icon, a.label, a.color, [route, key = a.key] { route.pop(key); }, sheet);
            column->addWidget(row);
        }
        column->addSpacing(px(8));
        return sheet;
    };
    AppSheetOptions options;
    options.forceCenter = true;
    options.shapeRadius = 20;
    const QColor background = librarySheetBackground();
    const std::optional<QString> chosen = co_await showAppBottomSheet<QString>(context, std::move(build), background, options);
    co_return chosen;
}

// Gives one of three answers: empty for cancelled, false for deleting the folders only, true for
// deleting their contents too. Callers have to test the optional itself before reading the value.
QCoro::Task<std::optional<bool>> confirmFoldersDelete(QWidget* context, int inside, QString what, QString keepNote, QString title) {
    // Shared because the check line writes it while the dialog is open and the coroutine reads it
    // after the dialog has closed.
    auto mark = std::make_shared<bool>(false);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("libraryDeleteQuestion"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(14));
    auto* message = ui::text(QString(), ui::TextStyle::of(13.5, 400, ClientColors::inkA(0.7)), content);
    message->setObjectName(QStringLiteral("libraryDeleteMessage"));
    message->setWordWrap(true);
    column->addWidget(message);
    // The note that the contents stay is shown only while there are contents and the mark is off.
    // With nothing inside, {k} becomes empty and trimmed() removes the space left before it.
    auto refresh = [=] {
        const QString note = inside > 0 && !*mark ? keepNote : QString();
        message->setText(inside > 0 && *mark ? AppLang::t(QStringLiteral("L'operazione non è annullabile."))
                                             : AppLang::tArgs(QStringLiteral("L'operazione non è annullabile. {k}"), {{"k", note}}).trimmed());
    };
    refresh();
    // With inside at 0 there is no check line, so the mark cannot be set and a confirmed question
    // returns false.
    if (inside > 0) {
        auto* line = new CheckLine(AppLang::tArgs(QStringLiteral("Elimina anche {n} {what} dentro"), {{"n", inside}, {"what", what}}), false,
                                   false, [mark, refresh](bool on) {
                                       *mark = on;
                                       refresh();
                                   });
        line->setObjectName(QStringLiteral("libraryDeleteContents"));
        column->addWidget(line);
        auto* sub = ui::text(AppLang::t(QStringLiteral("Comprese le sottocartelle. Se un elemento sta anche in un'altra cartella, sparisce anche da lì.")),
                             ui::TextStyle::of(12, 400, library_ink::faint()), content);
        sub->setWordWrap(true);
        column->addWidget(sub);
    }
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); });
        auto* del = new AppActionButton(AppLang::t(QStringLiteral("Elimina")), [route] { route.pop(true); }, AppActionVariant::danger);
        del->setObjectName(QStringLiteral("libraryDeleteConfirm"));
        return QList<QWidget*>{cancel, del};
    };
    const std::optional<bool> answer = co_await showAppDialog<bool>(context, title, content, options);
    // Cancel pops false while closing the dialog otherwise may give no value; both become the
    // empty answer, so that false can only mean a confirmed deletion without the contents.
    if (!answer || !*answer) co_return std::nullopt;
    co_return *mark;
}

QCoro::Task<std::optional<QStringList>> pickFoldersSheet(QWidget* context, QList<QJsonObject> folders, QStringList preselected, QString title) {
    // Not a coroutine itself: it moves its arguments into pickSheet, whose frame owns them for as
    // long as the sheet is open, and returns that task.
    return pickSheet(context, std::move(folders), std::move(preselected), std::move(title), true);
}

QCoro::Task<std::optional<QStringList>> pickSplitsSheet(QWidget* context, QList<QJsonObject> splits, QStringList preselected, QString title) {
    return pickSheet(context, std::move(splits), std::move(preselected), std::move(title), false);
}

}  // namespace library_sheets
