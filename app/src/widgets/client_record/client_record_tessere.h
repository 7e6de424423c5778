#pragma once
// The sports-body cards ("tessere") of the client record: the section with
// one card per membership card, and the sheet in which the owner or the
// desk records a card already issued by the body or a placeholder waiting
// for its number ("Da emettere"), or edits one. A save sends one POST (new
// card) or PATCH (existing card) and answers the server's reply, after
// which the record reloads.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QLabel;
class QLineEdit;
class AppDropdownFormField;
class IdentityTextField;
class TintedBox;

// The section: "Tessere (n)", "Emetti" for a manager, one card per entry.
// onChanged runs after a saved card (the record's reload).
QWidget* recordTessereSection(const QList<QJsonObject>& cards, bool manager, const QString& clientId,
                              core::ProviderContainer& container, std::function<void()> onChanged);

// The two-way switch of the card sheet: "Inserisci esistente" / "Da emettere".
class TesseraModeToggle : public QWidget {
    Q_OBJECT
public:
    TesseraModeToggle(bool pending, std::function<void(bool pending)> onChanged, QWidget* parent = nullptr);
    bool pending() const { return m_pending; }
    void setPending(bool pending);
    void setEnabledSwitch(bool enabled);
    // A tap on one segment (what a click does).
    void tapSegment(bool pending);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    bool m_pending;
    bool m_enabled = true;
    double m_look;
    std::function<void(bool)> m_onChanged;
};

// The card sheet's content. It loads the registry when created.
class EmitTesseraSheet : public QWidget {
    Q_OBJECT
public:
    EmitTesseraSheet(core::ProviderContainer& container, QString clientId, std::optional<QJsonObject> card,
                     std::function<void(std::optional<QJsonObject>)> close, QWidget* parent = nullptr);
    ~EmitTesseraSheet() override;

    bool isEdit() const { return m_card.has_value(); }
    bool loading() const { return m_loading; }
    bool submitting() const { return m_submitting; }
    bool pending() const { return m_pending; }
    QString submitLabel() const;
    std::optional<QString> chosenEps() const { return m_eps; }
    QString heldStatus() const { return m_status; }

    QCoro::Task<void> _bootstrap();
    QCoro::Task<void> _submit();

private:
    void buildForm();
    void refresh();

    core::ProviderContainer& m_container;
    QString m_clientId;
    std::optional<QJsonObject> m_card;
    std::function<void(std::optional<QJsonObject>)> m_close;
    QList<QJsonObject> m_registry;
    std::optional<QString> m_defaultEps;
    QString m_currentSeason;
    std::optional<QString> m_eps;
    QString m_status = QStringLiteral("Attiva");
    bool m_pending = false;
    bool m_loading = true;
    bool m_submitting = false;
    std::optional<QString> m_loadError;
    std::optional<QString> m_submitError;
    QWidget* m_body = nullptr;
    QWidget* m_closeButton = nullptr;
    TesseraModeToggle* m_toggle = nullptr;
    QLabel* m_modeHint = nullptr;
    AppDropdownFormField* m_epsField = nullptr;
    IdentityTextField* m_number = nullptr;
    QLabel* m_numberError = nullptr;
    IdentityTextField* m_discipline = nullptr;
    IdentityTextField* m_season = nullptr;
    IdentityTextField* m_expiry = nullptr;
    IdentityTextField* m_policy = nullptr;
    IdentityTextField* m_policyExpiry = nullptr;
    QWidget* m_statusBox = nullptr;
    AppDropdownFormField* m_statusField = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_submit = nullptr;
};

// Opens the card sheet (a new card without `card`); the server's reply after a save, none otherwise.
QCoro::Task<std::optional<QJsonObject>> showEmitTesseraSheet(QWidget* context, core::ProviderContainer& container, QString clientId,
                                                             std::optional<QJsonObject> card);
