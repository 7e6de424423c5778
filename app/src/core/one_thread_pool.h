#pragma once
// A pool of one thread of its own: its jobs run one after another, in the
// order they were given, and never on Qt's shared pool (which Qt's own
// image work on the UI thread splits into parts and waits for, so a slow
// job there would hold the UI thread). Made once, as a function's static:
//
//   QThreadPool& diskWriter() {
//       static core::OneThreadPool pool(QStringLiteral("imageDiskWriter"));
//       return pool;
//   }
//
// Its destructor waits for the job under way and those queued.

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
