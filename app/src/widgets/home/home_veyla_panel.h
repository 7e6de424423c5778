#pragma once
// The dashboard's panel "Chiedi a Veyla": a one-line question box and three
// suggestions. Asking answers nothing here: the question becomes the coach
// chat's pending prompt and the coach opens (the side panel on wide
// windows, its page otherwise), which sends it once ready.

#include <QString>
#include <QWidget>

namespace core {
class ProviderContainer;
}
class QLineEdit;
class KitPressable;

class HomeVeylaPanel : public QWidget {
    Q_OBJECT
public:
    explicit HomeVeylaPanel(core::ProviderContainer& container, QWidget* parent = nullptr);

    struct Suggestion {
        QString label;
        QString question;
    };
    static QList<Suggestion> suggestions();

    // The one way a question leaves the panel: trimmed, empty does nothing.
    void _ask(const QString& text);
    bool hasText() const { return m_hasText; }
    QLineEdit* input() const { return m_input; }
    KitPressable* sendControl() const { return m_send; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void onTextChanged();
    core::ProviderContainer& m_container;
    QLineEdit* m_input;
    KitPressable* m_send;
    bool m_hasText = false;
};
