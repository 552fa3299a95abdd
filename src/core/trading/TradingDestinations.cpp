/*
 * Holds references to the connection store and copy groups, without owning either.
 */
#include "core/trading/TradingDestinations.h"

namespace vc::core {

TradingDestinations::TradingDestinations(ConnectionStore& connections, ICopyGroups& groups,
                                         QObject* parent)
    : QObject(parent), connections_(connections), groups_(groups) {}

}  // namespace vc::core
