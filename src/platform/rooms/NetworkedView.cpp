/*
 * Runs named calls on the local object and passes them to its counterparts through the RoomClient.
 * Rpc sends and then runs the local handler; OnRpc runs the handler for calls arriving from
 * others, dropping those for another view, those this client sent and names without a handler.
 */
#include "platform/rooms/NetworkedView.h"

#include <spdlog/spdlog.h>

#include "platform/rooms/RoomClient.h"

namespace SnapOpen::engine {

// Registering a name again replaces its handler.
void NetworkedView::RegisterRpc(const std::string& name, Handler handler) { handlers_[name] = std::move(handler); }

void NetworkedView::Rpc(const std::string& name, int argument) {
  RoomClient* client = Client();
  // Without a client the call still runs locally, with sender 0.
  const int self = client ? client->localPlayer().actorNumber : 0;
  if (client) client->Rpc(viewId, name, nlohmann::json::array({argument}));
  if (auto it = handlers_.find(name); it != handlers_.end()) it->second(argument, self);
}

void NetworkedView::OnRpc(int view, const std::string& name, const nlohmann::json& args, int sender) {
  if (view != viewId) return;
  RoomClient* client = Client();
  // This client ran its own call when it made it.
  if (client && sender == client->localPlayer().actorNumber) return;
  auto it = handlers_.find(name);
  if (it == handlers_.end()) return;
  if (args.size() != 1 || !args[0].is_number_integer() || args[0].get<std::int64_t>() < INT32_MIN ||
      args[0].get<std::int64_t>() > INT32_MAX) {
    spdlog::warn("the remote call {} from actor {} does not carry one 32-bit integer; ignored", name, sender);
    return;
  }
  it->second(args[0].get<int>(), sender);
}

}  // namespace SnapOpen::engine
