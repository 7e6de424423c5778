/*
 * Lays out three credential buttons by hand, without a QLayout. One routine holds the geometry for
 * measuring and for moving: heightForWidth() runs it dry and resizeEvent() runs it with apply set,
 * so the reported height and the layout follow the same steps. Presses go out through the
 * constructor's callbacks, which the busy flag holds back.
 */
#include "widgets/client_record/credential_actions_row.h"

#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/app_button.h"

#include <QResizeEvent>

CredentialActionsRow::CredentialActionsRow(std::function<void(QWidget*)> onSend, std::function<void()> onReset,
                                           std::function<void()> onChangeUsername, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("credentialActionsRow"));
    m_send = new AppActionButton(AppLang::t(QStringLiteral("Invia credenziali")), {}, AppActionVariant::neutral, this);
    m_send->setObjectName(QStringLiteral("credentialsSend"));
    // The flag is read at press time, so a press that arrives while a flow runs does nothing. An
    // empty callback is skipped too.
    m_send->setOnPressed([this, onSend] {
        if (!m_busy && onSend) onSend(m_send);
    });
    m_reset = new AppActionButton(AppLang::t(QStringLiteral("Reimposta password")), {}, AppActionVariant::neutral, this);
    m_reset->setObjectName(QStringLiteral("credentialsReset"));
    m_reset->setOnPressed([this, onReset] {
        if (!m_busy && onReset) onReset();
    });
    m_username = new AppActionButton(AppLang::t(QStringLiteral("Cambia username")), {}, AppActionVariant::neutral, this);
    m_username->setObjectName(QStringLiteral("credentialsUsername"));
    m_username->setOnPressed([this, onChangeUsername] {
        if (!m_busy && onChangeUsername) onChangeUsername();
    });
    m_send->setIcon(AppIcons::message);
    m_reset->setIcon(AppIcons::shieldLock);
    m_username->setIcon(AppIcons::profile);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void CredentialActionsRow::setBusy(bool busy) {
    m_busy = busy;
    // Idle passes nullopt and not true, so this class then forces no enabled state.
    for (AppActionButton* b : {m_send, m_reset, m_username}) b->setEnabledOverride(busy ? std::optional<bool>(false) : std::nullopt);
}

void CredentialActionsRow::setKind(client_record::CredentialsLayout kind) {
    // The constructor sets the long labels that match the starting kind, so a first layout as a
    // row returns here, as does a resize within one kind.
    if (kind == m_kind && !m_reset->label().isEmpty()) return;
    m_kind = kind;
    const bool shortLabels = kind == client_record::CredentialsLayout::stackedShort;
    m_reset->setLabel(shortLabels ? AppLang::t(QStringLiteral("Password")) : AppLang::t(QStringLiteral("Reimposta password")));
    m_username->setLabel(shortLabels ? AppLang::t(QStringLiteral("Username")) : AppLang::t(QStringLiteral("Cambia username")));
}

int CredentialActionsRow::place(int width, bool apply) {
    const int gap = px(8);
    const int h = m_send->sizeHint().height();
    // The layout follows the logical width.
    const int logical = int(width / std::max(0.01, pxF(1)));
    const client_record::CredentialsLayout kind = client_record::credentialsLayoutFor(logical);
    if (apply) setKind(kind);
    if (kind == client_record::CredentialsLayout::row) {
        int x = 0;
        int y = 0;
        for (AppActionButton* b : {m_send, m_reset, m_username}) {
            const int w = b->sizeHint().width();
            // The test on x lets a button wider than the whole line stay at its start instead of
            // wrapping; std::min then cuts it to the width.
            if (x > 0 && x + w > width) {
                x = 0;
                y += h + gap;
            }
            if (apply) b->setGeometry(x, y, std::min(w, width), h);
            x += w + gap;
        }
        return y + h;
    }
    if (apply) {
        m_send->setGeometry(0, 0, width, h);
        const int half = (width - gap) / 2;
        m_reset->setGeometry(0, h + gap, half, h);
        // The last button takes the remainder, so no pixel is lost: width 401 and gap 8 give 196
        // and 197.
        m_username->setGeometry(half + gap, h + gap, width - half - gap, h);
    }
    return 2 * h + gap;
}

// With apply false place() moves no button and changes no label, which is what the const_cast
// relies on.
int CredentialActionsRow::heightForWidth(int width) const { return const_cast<CredentialActionsRow*>(this)->place(width, false); }

QSize CredentialActionsRow::sizeHint() const {
    const int w = m_send->sizeHint().width() + m_reset->sizeHint().width() + m_username->sizeHint().width() + 2 * px(8);
    return {w, heightForWidth(w)};
}

QSize CredentialActionsRow::minimumSizeHint() const { return {px(200), heightForWidth(px(200))}; }

void CredentialActionsRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(event->size().width(), true);
}
