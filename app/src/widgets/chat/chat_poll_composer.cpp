/*
 * Builds the sheet for writing a poll and turns what was typed into JSON. Edits to the question or
 * an option, and the adding or removal of a row, lead to refresh(), which derives placeholders,
 * button visibility and the create button's state from the fields, so no separate validity flag
 * has to be kept in step. m_options and m_rows are parallel lists: index i is the same option in
 * both. create() hands result() to the callback, which showPollComposer() wires to closing the
 * sheet with that value. pollPayloadFor() is a separate later step that gives the options ids and
 * adds an empty vote map.
 */
#include "widgets/chat/chat_poll_composer.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "platform/haptics.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/form_field.h"

#include "widgets/layout.h"

#include <QBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSet>

namespace {

QLabel* pollCaption(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont f = chat_look::font(11.5, 700);
    f.setLetterSpacing(QFont::AbsoluteSpacing, pxF(1.2));
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ClientColors::textSecondary());
    label->setPalette(pal);
    return label;
}

// The text button "Aggiungi opzione" in the accent colour.
class PollAddOption : public ChatTapBox {
public:
    // The tap callback goes to the base class and this class only adds the icon and label. It
    // doesn't check the option limit; addOption() does, and refresh() hides the button at that
    // limit.
    explicit PollAddOption(std::function<void()> onTap) : ChatTapBox(std::move(onTap)) {
        setObjectName(QStringLiteral("pollAddOption"));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(4), px(8), px(4), px(8));
        row->setSpacing(px(6));
        row->addWidget(new ChatIcon(QStringLiteral("plus-circle"), 18, AppColors::primary()));
        auto* label = new QLabel(AppLang::t(QStringLiteral("Aggiungi opzione")));
        label->setFont(chat_look::font(14, 600));
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, AppColors::primary());
        label->setPalette(pal);
        row->addWidget(label);
        row->addStretch(1);
    }
};

}  // namespace

PollComposerSheet::PollComposerSheet(std::function<void(const QJsonObject&)> onCreate, QWidget* parent)
    : QWidget(parent), m_onCreate(std::move(onCreate)) {
    setObjectName(QStringLiteral("pollComposer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(10), px(20), px(16));
    column->setSpacing(0);
    column->addWidget(chat_sheet::sheetHandle());
    column->addWidget(chat_sheet::sheetTitle(AppLang::t(QStringLiteral("Crea sondaggio"))));

    // Only the fields and the switch scroll. The title above and the create button below sit in
    // the outer column, so they stay in view even with ten option rows.
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("pollScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width, which is what lets the fields fill the row and the
    // subtitle wrap with the horizontal scroll bar switched off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget();
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(0, 0, px(2), px(8));
    inner->setSpacing(0);

    FormFieldLook questionLook;
    questionLook.fontPx = 15;
    m_question = formField(AppLang::t(QStringLiteral("Domanda")), QString(), questionLook);
    m_question->setObjectName(QStringLiteral("pollQuestion"));
    // The limit counts what is typed, before trimming, so leading and trailing spaces use up some
    // of the 300 characters.
    m_question->setMaxLength(kQuestionMax);
    connect(m_question, &QLineEdit::textChanged, this, [this] { refresh(); });
    inner->addWidget(m_question);
    inner->addSpacing(px(14));
    inner->addWidget(pollCaption(QStringLiteral("OPZIONI")));
    inner->addSpacing(px(8));
    auto* rows = new QWidget();
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(px(8));
    inner->addWidget(rows);
    m_duplicates = new QLabel(AppLang::t(QStringLiteral("Opzioni duplicate")));
    m_duplicates->setObjectName(QStringLiteral("pollDuplicates"));
    m_duplicates->setFont(chat_look::font(12.5, 600));
    QPalette dp = m_duplicates->palette();
    dp.setColor(QPalette::WindowText, ClientColors::danger());
    m_duplicates->setPalette(dp);
    m_duplicates->setContentsMargins(px(4), px(6), 0, 0);
    inner->addWidget(m_duplicates);
    // Created hidden or shown makes no difference here: the refresh() at the end of each
    // addOption() decides.
    m_add = new PollAddOption([this] { addOption(); });
    inner->addWidget(m_add);

    auto* switchRow = new QWidget();
    switchRow->setObjectName(QStringLiteral("pollMultipleRow"));
    auto* sr = new QHBoxLayout(switchRow);
    sr->setContentsMargins(0, px(8), 0, px(4));
    sr->setSpacing(px(12));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    auto* title = new QLabel(AppLang::t(QStringLiteral("Selezione multipla")));
    title->setFont(chat_look::font(15, 600));
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, ClientColors::textPrimary());
    title->setPalette(tp);
    auto* subtitle = new QLabel(AppLang::t(QStringLiteral("Chi vota può scegliere più opzioni")));
    subtitle->setFont(chat_look::font(12.5));
    subtitle->setWordWrap(true);
    QPalette sp = subtitle->palette();
    sp.setColor(QPalette::WindowText, ClientColors::textSecondary());
    subtitle->setPalette(sp);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    sr->addLayout(texts, 1);
    m_multiple = new AppSwitch(false);
    m_multiple->setObjectName(QStringLiteral("pollMultiple"));
    sr->addWidget(m_multiple, 0, Qt::AlignVCenter);
    inner->addWidget(switchRow);
    inner->addStretch(1);
    scroll->setWidget(body);
    ui::clearScrollArea(scroll);
    scroll->setMinimumHeight(px(380));
    column->addWidget(scroll, 1);

    column->addSpacing(px(12));
    m_create = new chat_sheet::FilledButton(AppLang::t(QStringLiteral("Crea sondaggio")), [this] { create(); });
    m_create->setObjectName(QStringLiteral("pollCreate"));
    column->addWidget(m_create);

    // Must stay after the widgets above are built: each addOption() ends in refresh(), which
    // dereferences m_add, m_duplicates and m_create. The last of the three calls leaves three
    // rows, one over the minimum, so the remove buttons start out visible.
    for (int i = 0; i < 3; ++i) addOption();
    setMinimumWidth(px(320));
}

QWidget* PollComposerSheet::optionRow(QLineEdit* field) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("pollOptionRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(6));
    line->addWidget(field, 1);
    // The position is looked up at tap time because indexes shift: after removing the first of
    // rows A, B, C, field C has moved from 2 to 1, and an index captured here would point at the
    // wrong row. A field already taken out of the list gives -1 and the tap does nothing. Field
    // and button share the row as parent, so the captured pointer lives as long as the button.
    auto* remove = new ChatTapBox([this, field] {
        const int at = int(m_options.indexOf(field));
        if (at >= 0) removeOption(at);
    });
    // refresh() and removeButtonOf() find the button by this name, so it has to change in all
    // three places together.
    remove->setObjectName(QStringLiteral("pollRemoveOption"));
    remove->setFixedSize(px(36), px(36));
    remove->setCursor(Qt::PointingHandCursor);
    auto* rl = new QHBoxLayout(remove);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(new ChatIcon(QStringLiteral("x-lg"), 16, ClientColors::fg(0.55)), 0, Qt::AlignCenter);
    line->addWidget(remove);
    return row;
}

QWidget* PollComposerSheet::removeButtonOf(int index) const {
    if (index < 0 || index >= m_rows.size()) return nullptr;
    QWidget* button = m_rows.at(index)->findChild<QWidget*>(QStringLiteral("pollRemoveOption"));
    // isHidden() reports only an explicit hide, so the button is also returned while the sheet
    // itself is not on screen yet; isVisible() would be false then.
    return button && !button->isHidden() ? button : nullptr;
}

// Does nothing at ten options, so callers need no check of their own.
void PollComposerSheet::addOption() {
    if (m_options.size() >= kMaxOptions) return;
    QLineEdit* field = formField(QString());
    field->setObjectName(QStringLiteral("pollOption"));
    field->setMaxLength(kOptionMax);
    connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
    QWidget* row = optionRow(field);
    // Both lists must have grown before refresh() runs, since it reads m_rows at every index of
    // m_options.
    m_options.append(field);
    m_rows.append(row);
    m_rowsLayout->addWidget(row);
    refresh();
}

// An index out of range is ignored, and so is a removal that would leave fewer than two rows: from
// three options one can go, from two none.
void PollComposerSheet::removeOption(int index) {
    if (index < 0 || index >= m_options.size() || m_options.size() <= kMinOptions) return;
    // Row and field leave their lists together, before refresh(), which keeps the indexes aligned
    // and renumbers the remaining placeholders. The field itself is a child of the row and goes
    // with it.
    QWidget* row = m_rows.takeAt(index);
    m_options.removeAt(index);
    m_rowsLayout->removeWidget(row);
    // Hiding takes the row off the screen at once. The deletion has to be deferred because this
    // call may come from the tap handler of the row's own remove button, which must not be
    // destroyed while it is running.
    row->hide();
    // Released after the next frame, when the row is no longer on screen.
    row->deleteLater();
    refresh();
}

// Blank fields are dropped, so positions here can differ from row numbers: " Roma ", "" and
// "Milano" give "Roma" at 0 and "Milano" at 1.
QStringList PollComposerSheet::validOptions() const {
    QStringList out;
    for (const QLineEdit* field : m_options) {
        const QString text = field->text().trimmed();
        if (!text.isEmpty()) out.append(text);
    }
    return out;
}

bool PollComposerSheet::hasDuplicates() const {
    QSet<QString> seen;
    for (const QString& option : validOptions()) {
        // Case folding makes "Roma" and "roma " collide, the space having been trimmed already.
        // Two empty fields never count as duplicates because validOptions() leaves them out.
        const QString key = option.toCaseFolded();
        if (seen.contains(key)) return true;
        seen.insert(key);
    }
    return false;
}

// Empty rows don't block creation: with three fields, two distinct texts and a question are
// enough. A question made only of spaces counts as missing.
bool PollComposerSheet::canCreate() const {
    return !m_question->text().trimmed().isEmpty() && validOptions().size() >= kMinOptions && !hasDuplicates();
}

// Performs no check itself; create() tests canCreate() first, so the callback receives only a poll
// that passed.
QJsonObject PollComposerSheet::result() const {
    return {{QStringLiteral("question"), m_question->text().trimmed()},
            {QStringLiteral("options"), QJsonArray::fromStringList(validOptions())},
            {QStringLiteral("multiple"), m_multiple->isOn()}};
}

void PollComposerSheet::create() {
    // Repeats the button's condition because create() is public and can be called without going
    // through the button.
    if (!canCreate()) return;
    Haptics::light();
    if (m_onCreate) m_onCreate(result());
}

void PollComposerSheet::refresh() {
    // Applies to all rows at once: going from three options to two hides both remaining remove
    // buttons, and adding a third brings them back.
    const bool removable = m_options.size() > kMinOptions;
    for (int i = 0; i < m_options.size(); ++i) {
        // Numbers are positions from 1, so after a removal the placeholders close the gap: rows 1,
        // 2, 3 without the second read 1, 2.
        m_options.at(i)->setPlaceholderText(AppLang::tArgs(QStringLiteral("Opzione {n}"), {{QStringLiteral("n"), i + 1}}));
        if (QWidget* remove = m_rows.at(i)->findChild<QWidget*>(QStringLiteral("pollRemoveOption")))
            remove->setVisible(removable);
    }
    m_add->setVisible(m_options.size() < kMaxOptions);
    m_duplicates->setVisible(hasDuplicates());
    m_create->setOn(canCreate());
}

// Gives no value for a null context, without opening anything, and otherwise waits until the sheet
// closes.
QCoro::Task<std::optional<QJsonObject>> showPollComposer(QWidget* context) {
    if (!context) co_return std::nullopt;
    const std::function<QWidget*(const DialogRoute<QJsonObject>&)> build = [](const DialogRoute<QJsonObject>& route) {
        // The route is captured by copy because the callback runs long after this builder has
        // returned, when the reference passed in may no longer be valid.
        return new PollComposerSheet([route](const QJsonObject& poll) { route.pop(poll); });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.centerOnDesktop = true;
    options.shapeRadius = 24;
    options.desktopMaxWidth = 520;
    SheetExtent extent;
    // Initial and maximum extent are the same, so the sheet starts at its upper bound.
    extent.initial = 0.8;
    extent.min = 0.5;
    extent.max = 0.8;
    options.extent = extent;
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    co_return co_await showAppBottomSheet<QJsonObject>(context, build, background, options);
}

// Does no validation: a missing question becomes an empty string and missing options an empty
// array. Ids follow the composed list, so "Roma" and "Milano" get 0 and 1 even if an empty field
// stood between them in the sheet.
QJsonObject pollPayloadFor(const QJsonObject& composed) {
    QJsonArray options;
    const QJsonArray texts = composed.value(QLatin1String("options")).toArray();
    for (qsizetype i = 0; i < texts.size(); ++i)
        options.append(QJsonObject{{QStringLiteral("id"), int(i)}, {QStringLiteral("text"), texts.at(i).toString()}});
    return {{QStringLiteral("question"), composed.value(QLatin1String("question")).toString()},
            {QStringLiteral("options"), options},
            {QStringLiteral("multiple"), composed.value(QLatin1String("multiple")) == QJsonValue(true)},
            {QStringLiteral("votes"), QJsonObject()}};
}
