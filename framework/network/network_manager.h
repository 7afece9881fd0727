// The network manager: named channels over one shared I/O thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/network/network_channel.h"
#include "framework/network/network_channel_helper.h"
#include "framework/network/network_types.h"

namespace framework {

class EventPool;

// Main-thread only. The I/O thread starts with the first channel and stops
// at Shutdown; it runs every channel's socket work.
class NetworkManager {
 public:
  NetworkManager();
  ~NetworkManager();
  NetworkManager(const NetworkManager&) = delete;
  NetworkManager& operator=(const NetworkManager&) = delete;

  // Channel events go to `eventPool` (may be null: they are dropped). Applies
  // to channels created afterwards.
  void SetEventPool(EventPool* eventPool) { m_EventPool = eventPool; }

  // Creates a channel; the manager owns it and its helper, calls the helper's
  // Initialize at once and its Shutdown when the channel is destroyed.
  // Throws FrameworkException for a name in use, a null helper or a helper
  // whose header length is not positive.
  NetworkChannel* CreateNetworkChannel(const std::string& name, ServiceType serviceType,
                                       std::unique_ptr<INetworkChannelHelper> channelHelper);

  // The channel of that name, or null.
  NetworkChannel* GetNetworkChannel(const std::string& name) const;
  bool HasNetworkChannel(const std::string& name) const { return GetNetworkChannel(name) != nullptr; }

  // Closes and destroys the channel; false when there is none. Safe from an
  // event handler or packet handler of any channel: the channel reports
  // nothing after this call.
  bool DestroyNetworkChannel(const std::string& name);

  int NetworkChannelCount() const { return static_cast<int>(m_Channels.size()); }
  std::vector<NetworkChannel*> GetAllNetworkChannels() const;  // by name

  // Delivers each channel's events and packets, drives heart beats and sends.
  void Update(float elapseSeconds, float realElapseSeconds);

  // Destroys every channel and stops the I/O thread (waiting for it).
  void Shutdown();

 private:
  struct IoThread;

  EventPool* m_EventPool = nullptr;
  std::unique_ptr<IoThread> m_Io;  // declared before the channels: outlives them
  std::map<std::string, std::unique_ptr<NetworkChannel>> m_Channels;
  std::vector<std::unique_ptr<NetworkChannel>> m_Destroyed;  // freed when no Update is running
  int m_UpdateDepth = 0;
};

}  // namespace framework
