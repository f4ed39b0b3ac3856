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

NetworkState& network_state();
void set_network_state(NetworkState* state);  // nullptr restores the system's

// 1 when online, else 0.
inline int is_online() { return network_state().is_online() ? 1 : 0; }

}  // namespace kasvel
