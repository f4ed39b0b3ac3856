/*
 * Tells whether the computer is online: Qt's network-information backend answers when it loads and
 * knows, otherwise an interface that is up, running and not loopback must hold an address that is
 * neither loopback nor link-local.
 */
#include "network_state.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace kasvel {

bool SystemNetworkState::is_online() {
  // Loaded once per process; later calls reuse the result.
  static const bool has_backend = QNetworkInformation::loadDefaultBackend();
  if (has_backend) {
    if (auto* info = QNetworkInformation::instance()) {
      auto r = info->reachability();
      // Unknown falls through to the interface scan; reaching only a site counts as online.
      if (r != QNetworkInformation::Reachability::Unknown)
        return r == QNetworkInformation::Reachability::Online ||
               r == QNetworkInformation::Reachability::Site;
    }
  }
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    auto flags = iface.flags();
    if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
        (flags & QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : iface.addressEntries())
      if (!entry.ip().isLoopback() && !entry.ip().isLinkLocal()) return true;
  }
  return false;
}

}  // namespace kasvel
