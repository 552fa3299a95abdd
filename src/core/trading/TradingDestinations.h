#pragma once

#include <QObject>
#include <memory>

#include "core/settings/ConnectionStore.h"
#include "core/trading/CopyGroupPorts.h"

namespace vc::core {

// Where the trading panels of every window may send orders besides paper and the two brokers:
// the saved connections that copy-group members name, and the copy groups. One for the whole
// application, used on the UI thread.
class TradingDestinations : public QObject {
  Q_OBJECT

 public:
  // Both outlive this object.
  TradingDestinations(ConnectionStore& connections, ICopyGroups& groups, QObject* parent = nullptr);

  ConnectionStore& Connections() const { return connections_; }
  ICopyGroups& Groups() const { return groups_; }

 signals:
  // Raised by the copy-groups editor on the UI thread once it saved or deleted groups.
  void GroupsChanged();

 private:
  ConnectionStore& connections_;
  ICopyGroups& groups_;
};

}  // namespace vc::core
