#pragma once
// "/loading": the loader, then the signed-in role's home ("/" redirects
// there by role). The role splash with its own start-up work takes this
// page's place when it arrives.

#include <QWidget>

class LoadingSplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoadingSplashScreen(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_dispatched = false;
};
