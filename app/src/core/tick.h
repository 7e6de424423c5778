#pragma once
// A change counter: increases by 1 whenever something it stands for may have
// changed (the language, the accent colour, the date format…). Its value means
// nothing besides change; listeners connect to `changed` with a context.

#include <QObject>

namespace core {

class Tick : public QObject {
    Q_OBJECT
public:
    int value() const { return m_value; }
    void increment() { Q_EMIT changed(++m_value); }

Q_SIGNALS:
    void changed(int value);

private:
    int m_value = 0;
};

}  // namespace core
