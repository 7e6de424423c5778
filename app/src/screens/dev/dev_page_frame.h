#pragma once
// The frame of the developer pages: the top bar (back arrow that pops the
// page, a 20 px title at weight 800) on the page background (0xFFF6F6F4 in
// the light look, 0xFF0A0A0A in the dark one) and one scrolling column of
// limited width, centred. The body is rebuilt on every accent, look or
// border change, so the pages always show the current tokens. The switch
// that shows the developer pages at all is devToolsEnabled()
// (config/dev_tools).

#include "config/dev_tools.h"

#include <QString>
#include <QWidget>
#include <functional>

class QVBoxLayout;

QColor devPageBackground();

class DevPageFrame : public QWidget {
    Q_OBJECT
public:
    // `build` fills the column (called again on every theme change).
    DevPageFrame(const QString& title, double maxWidth, std::function<void(QVBoxLayout*)> build, QWidget* parent = nullptr);
    void rebuild();
    QWidget* body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QVBoxLayout*)> m_build;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_column = nullptr;
    class QLabel* m_title = nullptr;
};

// The developer page's rows and sections, shared by the pages.
QWidget* devSectionHeading(const QString& title, const QString& note = QString());
