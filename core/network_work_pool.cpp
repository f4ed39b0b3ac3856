#include "network_work_pool.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace kasvel {

QThreadPool& network_work_pool() {
  static QPointer<QThreadPool> pool;
  if (!pool) {
    pool = new QThreadPool(QCoreApplication::instance());
    // Each thread mostly waits: more of them than cores costs nothing, and
    // a read behind a lock does not hold up the next one.
    pool->setMaxThreadCount(16);
  }
  return *pool;
}

}  // namespace kasvel
