#pragma once
// The owner's "Impostazioni palestra" page ("/owner/settings"): the settings pages
// as a list beside the page above 1024 px, a list that pushes one page at a
// time below. The route's "section" ("fiscale", "payment_mode", "stripe")
// picks the page shown first.

#include <QString>
#include <QWidget>
#include <optional>

class OwnerSettingsContent;
class QStackedWidget;
class QVBoxLayout;
namespace core {
class ProviderContainer;
}

class OwnerSettingsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideAbove = 1024;
    OwnerSettingsScreen(core::ProviderContainer& container, std::optional<QString> section, QWidget* parent = nullptr);

    OwnerSettingsContent* content() const { return m_content; }
    bool wide() const { return m_wide; }
    // Narrow: whether a page is pushed over the list.
    bool pageOpen() const;
    void openPage(const QString& key);
    void backToList();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void rebuildNav();

    OwnerSettingsContent* m_content = nullptr;
    QWidget* m_nav = nullptr;
    QVBoxLayout* m_navColumn = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_wideHost = nullptr;
    QWidget* m_narrowList = nullptr;
    QWidget* m_narrowPage = nullptr;
    QVBoxLayout* m_narrowListColumn = nullptr;
    QVBoxLayout* m_narrowPageColumn = nullptr;
    QWidget* m_pageBar = nullptr;
    bool m_wide = true;
    bool m_pageOpen = false;
    bool m_laidOut = false;
};
