#pragma once

#include <QString>
#include <QThreadPool>

namespace core {

class OneThreadPool : public QThreadPool {
public:
    explicit OneThreadPool(const QString& name) {
        setMaxThreadCount(1);
        setObjectName(name);
    }
};

}  // namespace core
