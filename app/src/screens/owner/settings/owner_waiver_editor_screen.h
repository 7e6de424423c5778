#pragma once
// The owner's editor of one waiver text ("adult", "minor" or "day"): the
// text in force, the backend's placeholders as chips that insert
// "{{name}}" where the cursor is, "Salva" (the stored text comes back and
// replaces what was typed; the platform's own text typed back returns the
// gym to it) and "Ripristina" (back to the platform's text). With unsaved
// changes, leaving asks first: the header's close, Escape, the mouse's
// back button and Alt+Left all go through the same question.
//
//   pushInPlace<bool>(this, new OwnerWaiverEditorScreen(container, "day"));
// Registered as the page "OwnerWaiverEditorScreen" (value "kind").

#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class AppModuleBar;
class QPlainTextEdit;
class QVBoxLayout;

class OwnerWaiverEditorScreen : public QWidget {
    Q_OBJECT
public:
    OwnerWaiverEditorScreen(core::ProviderContainer& container, QString kind, QWidget* parent = nullptr);
    ~OwnerWaiverEditorScreen() override;

    static QString titleOf(const QString& kind);
    // The "detail" string of an error's text (escaped quotes made plain); none without one.
    static std::optional<QString> _detail(const QString& errorText);

    QString kind() const { return m_kind; }
    bool loaded() const { return m_record.has_value(); }
    std::optional<QString> loadError() const { return m_loadError; }
    bool saving() const { return m_saving; }
    bool _dirty() const;
    QString text() const;
    QPlainTextEdit* editor() const { return m_editor; }

    QCoro::Task<void> _load();
    QCoro::Task<void> _save();
    QCoro::Task<void> _reset();
    void _insert(const QString& name);
    // Whether the page may close now (asks when the text is dirty).
    QCoro::Task<bool> _confirmLeave();
    // A close request from the header, Escape, the mouse or Alt+Left.
    void requestLeave();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void rebuildBody();
    void refreshState();
    void applyRecord(const QJsonObject& record);
    bool isLeaveKey(const QEvent* e) const;

    core::ProviderContainer& m_container;
    QString m_kind;
    std::optional<QJsonObject> m_record;
    std::optional<QString> m_loadError;
    bool m_saving = false;
    bool m_started = false;
    bool m_asking = false;
    QString m_savedText;
    AppModuleBar* m_bar = nullptr;
    AppActionButton* m_resetButton = nullptr;
    AppActionButton* m_saveButton = nullptr;
    QVBoxLayout* m_body = nullptr;
    QPlainTextEdit* m_editor = nullptr;
};
