#pragma once
// The data-sharing consent: the seven scopes a client may open to a
// professional, the scopes recommended for each professional role, and the
// sheet in which the client picks them. The sheet only collects the choice;
// its callers record it (ClientService::grantConsent) and report the outcome.
//
//   const auto choice = co_await showConsentDialog(this, name, QStringLiteral("trainer"));
//   if (!choice || choice->scopes.isEmpty()) co_return;   // nothing is sent
//   co_await service->grantConsent(professionalId, choice->scopes, choice->textVersion);

#include "icons/app_glyph.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class AppActionButton;
class AppSwitch;
class ElidedText;
class QLabel;

struct ConsentScope {
    QString key;
    QString title;        // in the active language
    AppGlyph icon;
    QString description;  // in the active language
};

// The seven scopes in their fixed order, with texts of the active language.
QList<ConsentScope> allConsentScopes();
// The scope of a key (none for a key the app does not know).
std::optional<ConsentScope> consentScopeFor(const QString& key);
// "nutritionist": weight, body composition, diet, health data; any other role the trainer set.
QStringList defaultScopesForRole(const QString& role);
// "Nutrizionista", "Trainer", "Trainer / Nutrizionista"; any other role unchanged.
QString consentRoleLabel(const QString& role);

struct ConsentChoice {
    QStringList scopes;  // in the order the client switched them on
    QString textVersion;
};

// Opens the sheet; none when the client closed it without confirming.
QCoro::Task<std::optional<ConsentChoice>> showConsentDialog(QWidget* context, const QString& professionalName,
                                                            const QString& professionalRole);

// The sheet's content. It pops the selected keys (a QStringList) on confirm.
class ConsentSheet : public QWidget {
    Q_OBJECT
public:
    ConsentSheet(const QString& professionalName, const QString& professionalRole, QWidget* parent = nullptr);

    QStringList selection() const { return m_selected; }
    bool noticeExpanded() const { return m_noticeExpanded; }
    QStringList suggestedScopes() const { return m_suggested; }
    void setScope(const QString& key, bool on);
    void toggleScope(const QString& key);
    void toggleNotice();
    // "Accetta tutti" / "Deseleziona tutti".
    void selectAllOrNone();

private:
    void refresh();

    QStringList m_selected;
    QStringList m_suggested;
    bool m_noticeExpanded = true;
    QLabel* m_notice = nullptr;
    AppGlyphIcon* m_chevron = nullptr;
    AppActionButton* m_selectAll = nullptr;
    AppActionButton* m_confirm = nullptr;
    struct Tile {
        QString key;
        AppGlyphIcon* icon;
        QLabel* title;
        AppSwitch* toggle;
    };
    QList<Tile> m_tiles;
};
