/*
 * Lends SQLite connections through leases: Open takes an idle one or makes a new one, and the
 * lease's destructor gives it back or closes it. The lease refers to its pool, so the pool must
 * outlive it.
 */
#include "storage/ConnectionPool.h"

#include <sqlite3.h>

#include <exception>
#include <utility>

#include "storage/SqliteConnection.h"

namespace vc::storage {

ConnectionPool::Lease::Lease(ConnectionPool& pool, std::unique_ptr<SQLite::Database> connection)
    : pool_(pool),
      connection_(std::move(connection)),
      exceptions_at_start_(std::uncaught_exceptions()) {}

ConnectionPool::Lease::~Lease() {
  // Compared with the count at the start, so a lease opened during another exception's unwinding
  // is not taken for failed.
  const bool failed = std::uncaught_exceptions() > exceptions_at_start_;
  // SQLite leaves autocommit mode while a transaction is open.
  if (failed || !sqlite3_get_autocommit(connection_->getHandle())) return;  // closed here
  pool_.Return(std::move(connection_));
}

ConnectionPool::ConnectionPool(std::string path, std::chrono::milliseconds busy_timeout,
                               size_t max_idle)
    : path_(std::move(path)), busy_timeout_(busy_timeout), max_idle_(max_idle) {}

ConnectionPool::Lease ConnectionPool::Open() {
  {
    std::lock_guard lock(lock_);
    if (!idle_.empty()) {
      std::unique_ptr<SQLite::Database> connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(connection));
    }
  }
  // Opened after the lock is released, so a slow open does not block other threads.
  return Lease(*this, std::make_unique<SQLite::Database>(OpenConnection(path_, busy_timeout_)));
}

size_t ConnectionPool::IdleCount() const {
  std::lock_guard lock(lock_);
  return idle_.size();
}

void ConnectionPool::Return(std::unique_ptr<SQLite::Database> connection) {
  // Declared before the lock, hence destroyed after it.
  std::unique_ptr<SQLite::Database> surplus;  // closed outside the lock
  std::lock_guard lock(lock_);
  if (idle_.size() < max_idle_) {
    idle_.push_back(std::move(connection));
  } else {
    surplus = std::move(connection);
  }
}

}  // namespace vc::storage
