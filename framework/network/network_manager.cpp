#include "framework/network/network_manager.h"

#include <thread>

#include <asio.hpp>

#include "framework/core/exception.h"

namespace framework {

struct NetworkManager::IoThread {
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> guard{asio::make_work_guard(io)};
  std::thread thread{[this] { io.run(); }};

  // Every channel has closed its sockets by now, so run() returns once their
  // aborted completions have run.
  ~IoThread() {
    guard.reset();
    thread.join();
  }
};

NetworkManager::NetworkManager() = default;

NetworkManager::~NetworkManager() { Shutdown(); }

NetworkChannel* NetworkManager::CreateNetworkChannel(const std::string& name, ServiceType serviceType,
                                                     std::unique_ptr<INetworkChannelHelper> channelHelper) {
  if (m_Channels.contains(name)) throw FrameworkException("Network channel '" + name + "' already exists.");
  if (!m_Io) m_Io = std::make_unique<IoThread>();
  auto channel = std::make_unique<NetworkChannel>(name, serviceType, std::move(channelHelper), m_Io->io, m_EventPool);
  NetworkChannel* result = channel.get();
  m_Channels.emplace(name, std::move(channel));
  return result;
}

NetworkChannel* NetworkManager::GetNetworkChannel(const std::string& name) const {
  auto it = m_Channels.find(name);
  return it == m_Channels.end() ? nullptr : it->second.get();
}

bool NetworkManager::DestroyNetworkChannel(const std::string& name) {
  auto it = m_Channels.find(name);
  if (it == m_Channels.end()) return false;
  std::unique_ptr<NetworkChannel> channel = std::move(it->second);
  m_Channels.erase(it);
  channel->Shutdown();
  // A channel may be destroyed from inside its own Update; free it afterwards.
  if (m_UpdateDepth > 0) {
    m_Destroyed.push_back(std::move(channel));
  }
  return true;
}

std::vector<NetworkChannel*> NetworkManager::GetAllNetworkChannels() const {
  std::vector<NetworkChannel*> result;
  result.reserve(m_Channels.size());
  for (const auto& [name, channel] : m_Channels) result.push_back(channel.get());
  return result;
}

void NetworkManager::Update(float elapseSeconds, float realElapseSeconds) {
  ++m_UpdateDepth;
  try {
    // Handlers may create and destroy channels: walk a snapshot.
    for (NetworkChannel* channel : GetAllNetworkChannels()) {
      if (!channel->IsShutdown()) channel->Update(elapseSeconds, realElapseSeconds);
    }
  } catch (...) {
    // A Lua error may pass through on its way to its protected call.
    if (--m_UpdateDepth == 0) m_Destroyed.clear();
    throw;
  }
  if (--m_UpdateDepth == 0) m_Destroyed.clear();
}

void NetworkManager::Shutdown() {
  while (!m_Channels.empty()) DestroyNetworkChannel(m_Channels.begin()->first);
  if (m_UpdateDepth == 0) m_Destroyed.clear();
  m_Io.reset();
}

}  // namespace framework
