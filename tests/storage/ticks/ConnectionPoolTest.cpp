/*
 * Tests how a pool of SQLite connections decides which to keep. Open hands out a lease, and the
 * end of the lease either returns the connection to the idle set or closes it. Inner scopes
 * therefore mark where each operation ends, and IdleCount is read after them.
 */
#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <optional>
#include <stdexcept>

#include "storage/ConnectionPool.h"

namespace vc::storage {
namespace {

using namespace std::chrono_literals;

class ConnectionPoolTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  ConnectionPool pool_{QDir(dir_.path()).filePath("pool.sqlite").toStdString(), 1000ms, 2};
};

TEST_F(ConnectionPoolTest, IdleConnectionsAreReusedUpToTheLimit) {
  sqlite3* first = nullptr;
  {
    ConnectionPool::Lease a = pool_.Open();
    ConnectionPool::Lease b = pool_.Open();
    ConnectionPool::Lease c = pool_.Open();
    EXPECT_NE(a->getHandle(), b->getHandle());
    // Leases end in reverse order, so c is returned first and takes one of the two idle places.
    first = c->getHandle();
  }
  EXPECT_EQ(pool_.IdleCount(), 2u);
  ConnectionPool::Lease again = pool_.Open();
  ConnectionPool::Lease other = pool_.Open();
  EXPECT_TRUE(again->getHandle() == first || other->getHandle() == first);
}

TEST_F(ConnectionPoolTest, AConnectionOfAFailedOperationIsClosed) {
  try {
    // The lease is destroyed while the exception unwinds, before the catch runs.
    ConnectionPool::Lease db = pool_.Open();
    db->exec("NOT SQL");
  } catch (const SQLite::Exception&) {
  }
  EXPECT_EQ(pool_.IdleCount(), 0u);
  {
    ConnectionPool::Lease db = pool_.Open();
    db->exec("BEGIN IMMEDIATE");  // left open: must not reach the next operation
  }
  EXPECT_EQ(pool_.IdleCount(), 0u);
  {
    ConnectionPool::Lease db = pool_.Open();
    db->exec("CREATE TABLE t (x)");
  }
  EXPECT_EQ(pool_.IdleCount(), 1u);
}

}  // namespace
}  // namespace vc::storage
