#pragma once
// The owner's settings on the route "/owner/settings" (optional query
// "section"): wider than 1024 px the two-pane view of the settings frame in
// place; at 1024 px and less the page the section names, or the list of
// pages. The choice is made again when the width crosses 1024 px (the new
// view starts afresh).

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class OwnerSettingsContent;
class SettingsFrameView;
class QVBoxLayout;
namespace core {
class ProviderContainer;
}

class OwnerSettingsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideAbove = 1024;
    OwnerSettingsScreen(core::ProviderContainer& container, std::optional<QString> section, QWidget* parent = nullptr);

    // The content of the view shown.
    OwnerSettingsContent* content() const;
    SettingsFrameView* frame() const;
    bool wide() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout();

    core::ProviderContainer& m_container;
    std::optional<QString> m_section;
    QVBoxLayout* m_column = nullptr;
    QPointer<QWidget> m_frame;  // the SettingsFrameView shown
    bool m_wide = false;
    bool m_laidOut = false;
};
