#pragma once

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vc::storage {

// Open connections to one database file, kept between operations. Every operation still has a
// connection of its own for as long as it runs; only idle ones wait here. Keeping them open
// spares each operation opening the file and reading the schema, and spares a write-ahead
// database the checkpoint and removal of its journal that SQLite runs whenever the last
// connection to it closes.
class ConnectionPool {
 public:
  // A connection for one operation. It goes back to the pool when the lease ends, unless the
  // operation failed (the lease ends while an exception is thrown) or left a transaction open:
  // such a connection is closed.
  class Lease {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<SQLite::Database> connection);
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease();

    SQLite::Database& operator*() const { return *connection_; }
    SQLite::Database* operator->() const { return connection_.get(); }

   private:
    ConnectionPool& pool_;
    std::unique_ptr<SQLite::Database> connection_;
    int exceptions_at_start_;
  };

  ConnectionPool(std::string path, std::chrono::milliseconds busy_timeout, size_t max_idle);
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // An idle connection, or a new one (the file is created when missing).
  Lease Open();
  size_t IdleCount() const;

 private:
  void Return(std::unique_ptr<SQLite::Database> connection);

  std::string path_;
  std::chrono::milliseconds busy_timeout_;
  size_t max_idle_;
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<SQLite::Database>> idle_;
};

}  // namespace vc::storage
