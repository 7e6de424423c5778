#pragma once
// The sheet that announces a desktop update (shown by the root app when the
// update check answers one; at most one at a time).

#include "services/auto_update_service.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

// Opens the sheet in the window holding `context`; completes when it closes.
QCoro::Task<void> showUpdateAvailableSheet(QWidget* context, UpdateInfo info);

// The sheet's content (exposed for tests).
class UpdateSheet : public QWidget {
    Q_OBJECT
public:
    UpdateSheet(UpdateInfo info, std::function<void()> close, QWidget* parent = nullptr);
    const UpdateInfo& info() const { return m_info; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UpdateInfo m_info;
    bool m_busy = false;
    int m_step = 0;
};
