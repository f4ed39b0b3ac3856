#pragma once
// Whether the computer has a working network connection. Only "connected"
// or "not connected" matters to the program.

namespace kasvel {

class NetworkState {
 public:
  virtual ~NetworkState() = default;
  virtual bool is_online() = 0;
};

// Asks the system: Qt's network-information backend when one is available,
// else whether any interface other than loopback is up with an address.
class SystemNetworkState : public NetworkState {
 public:
  bool is_online() override;
};

}  // namespace kasvel
