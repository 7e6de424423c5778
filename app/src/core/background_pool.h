#pragma once
// The pool the program's own work off the UI thread runs on when its jobs
// may run side by side (a reply's decoding, a file read, an export): as many
// threads as the machine has cores, apart from Qt's shared pool. Qt's raster
// engine splits a tall blend or a large scale for the UI thread into parts
// on the shared pool and waits for them; a job of ours there (a large
// reply's decoding) would make a paint wait behind it.
//
//   QFuture<QByteArray> reading = QtConcurrent::run(&core::backgroundPool(), readFile, path);
//
// The application waits for its jobs and ends its threads as it ends.

class QThreadPool;

namespace core {

QThreadPool& backgroundPool();
// Its jobs running now.
int backgroundJobsUnderWay();

}  // namespace core
