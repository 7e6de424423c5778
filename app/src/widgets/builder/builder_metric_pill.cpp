/*
 * Shows a value over its label and lets the user change it through a preset menu or an inline
 * editor. A tap goes to the menu if there are presets, else to the editor, and either way the
 * chosen or typed text ends in the commit callback. The pill never updates its own value: until
 * its owner builds a new one, it keeps drawing the old text. The editing flag decides what is
 * painted and keeps one edit from being committed twice.
 */
#include "widgets/builder/builder_metric_pill.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/app_menu.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

BuilderMetricPill::BuilderMetricPill(const QString& value, const QString& label, Commit onCommit, QStringList presets,
                                     QWidget* parent)
    : FocusPressable(parent), m_value(value), m_label(label), m_onCommit(std::move(onCommit)), m_presets(std::move(presets)) {
    setObjectName(QStringLiteral("builderMetricPill"));
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(label);
    setOnPressed([this] { onTap(); });
    m_editor = new QLineEdit(this);
    m_editor->setObjectName(QStringLiteral("builderMetricPillEditor"));
    m_editor->setAlignment(Qt::AlignCenter);
    m_editor->setFrame(false);
    m_editor->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_editor->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; border: none; padding: 0px; }")
                                .arg(ClientColors::textPrimary().name()));
    QFont f = font();
    f.setPixelSize(px(13));
    f.setWeight(QFont::Bold);
    m_editor->setFont(f);
    m_editor->hide();
    // The filter is how the pill learns that the editor lost focus or got Escape; Enter comes
    // through the signal below.
    m_editor->installEventFilter(this);
    connect(m_editor, &QLineEdit::returnPressed, this, [this] { commit(); });
}

QSize BuilderMetricPill::sizeHint() const { return {px(46), px(40)}; }

void BuilderMetricPill::onTap() {
    if (m_editing) return;
    if (!m_presets.isEmpty()) {
        openPresets();
        return;
    }
    startEditing();
}

// Runs on across the open menu, during which the pill may be destroyed, so a guarded pointer is
// checked before any member is touched again. Closing the menu without a choice commits nothing.
QCoro::Task<void> BuilderMetricPill::openPresets() {
    QPointer<BuilderMetricPill> self(this);
    QList<AppMenuEntry> entries;
    for (const QString& preset : m_presets) entries.append(ctxMenuRow(preset, preset));
    CtxMenuRowOptions custom;
    custom.icon = AppIcons::pen;
    // The key of this row shares one space with the preset texts, so no preset may be "__custom".
    entries.append(ctxMenuRow(AppLang::t(QStringLiteral("Personalizza")), QStringLiteral("__custom"), custom));
    QRect at = menuBelow(this);
    at.translate(0, -px(2));
    AppMenuConstraints limits{width(), std::max(width(), px(160))};
    const std::optional<QVariant> chosen = co_await showAppMenu(this, entries, at, limits);
    if (!self || !chosen) co_return;
    const QString key = chosen->toString();
    if (key == QLatin1String("__custom")) {
        startEditing();
        co_return;
    }
    if (m_onCommit) m_onCommit(key);
}

// Units and other text are dropped while ranges survive: "90 s" is edited as "90" and "8-12" stays
// as it is.
void BuilderMetricPill::startEditing() {
    QString digits;
    for (const QChar c : m_value)
        if (c.isDigit() || c == QLatin1Char('-')) digits.append(c);
    m_editing = true;
    m_editor->setText(digits);
    m_editor->selectAll();
    m_editor->setGeometry(rect().adjusted(px(2), px(2), -px(2), -px(2)));
    m_editor->show();
    update();
    // Focus is requested on the next turn of the event loop, when the tap or the closing menu has
    // finished its own focus handling. Losing focus right away would commit and end the edit.
    // Editing may also be over by then, hence the visibility check.
    QPointer<QLineEdit> editor(m_editor);
    QTimer::singleShot(0, m_editor, [editor] {
        if (editor && editor->isVisible()) editor->setFocus(Qt::OtherFocusReason);
    });
}

void BuilderMetricPill::commit() {
    if (!m_editing) return;
    const QString text = m_editor->text();
    // Cleared before hiding, because hiding a focused editor sends it a focus-out event, and the
    // filter would then commit a second time.
    m_editing = false;
    m_editor->hide();
    update();
    // The callback may lead to this pill being deleted, so it is touched afterwards only through
    // the guarded pointer. The text goes out even if it is empty or unchanged.
    QPointer<BuilderMetricPill> self(this);
    if (m_onCommit) m_onCommit(text);
    if (self) self->update();
}

bool BuilderMetricPill::eventFilter(QObject* watched, QEvent* event) {
    // The reason for the focus loss isn't looked at, so switching to another window commits as
    // well.
    if (watched == m_editor && event->type() == QEvent::FocusOut && m_editing) commit();
    if (watched == m_editor && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_editing) {
        // Escape drops the typed text: with the flag cleared first, the focus loss caused by
        // hiding doesn't commit it.
        m_editing = false;
        m_editor->hide();
        update();
        return true;
    }
    return FocusPressable::eventFilter(watched, event);
}

void BuilderMetricPill::resizeEvent(QResizeEvent* e) {
    FocusPressable::resizeEvent(e);
    // The editor isn't in a layout, so it has to follow the pill's size by hand while open.
    if (m_editing) m_editor->setGeometry(rect().adjusted(px(2), px(2), -px(2), -px(2)));
}

void BuilderMetricPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, px(10), px(10));
    p.fillPath(path, isHovered() || m_editing ? ClientColors::fg(0.08) : ClientColors::fg(0.045));
    p.setPen(QPen(m_editing ? AppColors::primary() : ClientColors::fg(0.08), 1));
    p.drawPath(path);
    // While editing, value and label are both left out, since the transparent editor covers the
    // pill and they would show through it.
    if (!m_editing) {
        QFont f = font();
        f.setPixelSize(px(13));
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(ClientColors::textPrimary());
        p.drawText(QRectF(0, px(3), width(), height() * 0.55), Qt::AlignHCenter | Qt::AlignBottom,
                   fontMetrics().elidedText(m_value, Qt::ElideRight, width() - px(4)));
    }
    QFont small = font();
    small.setPixelSize(px(9.5));
    small.setWeight(QFont::DemiBold);
    p.setFont(small);
    p.setPen(ClientColors::textSecondary());
    if (!m_editing) p.drawText(QRectF(0, height() * 0.58, width(), height() * 0.4), Qt::AlignHCenter | Qt::AlignTop, m_label);
    paintFocusMark(p, box, px(10));
}
