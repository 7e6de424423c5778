#pragma once
// The feedback sheet: a bug report, an idea or a question, typed and sent to
// the platform with the desktop's platform name. A blank message is refused
// locally; a failed send keeps the sheet, the text and the kind.

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class PrimaryButton;
class QLabel;
class QPlainTextEdit;
namespace core {
class ProviderContainer;
}

// Opens the sheet on the window's overlay; ends when it closes.
QCoro::Task<void> showFeedbackSheet(QWidget* context, core::ProviderContainer& container);

class FeedbackSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 5000;

    // `drawsPanel`: the sheet paints its own panel (false inside a surface that has one).
    explicit FeedbackSheet(core::ProviderContainer& container, bool drawsPanel = true, QWidget* parent = nullptr);

    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    bool isSending() const { return m_sending; }
    QPlainTextEdit* messageField() const { return m_message; }
    // What "Invia" runs.
    void submit();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    core::ProviderContainer& m_container;
    QString m_kind = QStringLiteral("bug");
    bool m_sending = false;
    bool m_drawsPanel;
    QPlainTextEdit* m_message;
    QLabel* m_counter;
    PrimaryButton* m_send;
    QList<QWidget*> m_chips;
};
